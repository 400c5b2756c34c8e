#include "run_session.h"

#include "core/console_trace.h"
#include "core/engine_context.h"
#include "core/file_write.h"
#include "core/owner_lock.h"
#include "engine_failure.h"
#include "exit_error.h"
#include "output.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "image/ddr_param_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#ifndef Q_OS_WIN
#include <filesystem>
#include <unistd.h>
#endif

namespace {

const QStringList kTools = {QStringLiteral("dramkit"), QStringLiteral("ldrjoin")};

QString folder_in(const QString& parent, const QString& sub) {
    const QString folder = QDir::cleanPath(parent + QLatin1Char('/') + sub);
    if (!QFileInfo(folder).isDir())
        throw bad_input(QStringLiteral("%1: no %2 folder in it").arg(parent, sub));
    return folder;
}

// The user's data folder. The XDG rules ignore a relative XDG_DATA_HOME, which Qt would take
// as it stands, relative to wherever zdk runs.
QString data_home() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isRelativePath(xdg))
        return QDir::homePath() + QStringLiteral("/.local/share");
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

#ifdef Q_OS_WIN
const QString kToolSuffix = QStringLiteral(".exe");
#else
const QString kToolSuffix;
#endif

// The per-user tools folder: on Windows under the user's local application data.
QString users_tools_folder() {
    return data_home() + QStringLiteral("/ze_dramkit/tools/");
}

// Whatever lies there under the tool's name is taken, so that one that cannot be run is
// reported when it is run, never passed over for the stand-in.
bool users_tool_present(const QString& tool) {
    const QFileInfo users(users_tools_folder() + tool + kToolSuffix);
    return users.exists() || users.isSymLink();
}

#ifdef Q_OS_WIN
// Every file of `from` into `into`, over what is there: a Windows program finds its DLLs
// beside it, so a tool goes with its folder's.
bool copy_files(const QString& from, const QString& into) {
    for (const QFileInfo& file : QDir(from).entryInfoList(QDir::Files)) {
        const QString placed = into + QLatin1Char('/') + file.fileName();
        QFile::remove(placed);
        if (!QFile::copy(file.filePath(), placed))
            return false;
    }
    return true;
}
#endif

// As the launcher sets up a window's folder: the maker's own tool, when the user put it in
// the per-user tools folder, takes the place of the installed stand-in. Windows links need a
// privilege users lack, so there the folder holds copies of the tools with their DLLs, each
// tool noted in `copies` with its source for the messages.
QString linked_tools(const QString& into, const QString& installed,
                     QHash<QString, QString>& copies) {
    if (!QDir().mkdir(into))
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: the private tools folder cannot be made").arg(into)};
#ifdef Q_OS_WIN
    const bool users = users_tool_present(kTools.at(0)) || users_tool_present(kTools.at(1));
    const bool done =
        copy_files(installed, into) && (!users || copy_files(users_tools_folder(), into));
    if (!done)
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: the tools cannot be copied into %2")
                            .arg(users_tools_folder(), into)};
    for (const QString& tool : kTools) {
        const QString chosen = users_tool_present(tool)
                                   ? users_tools_folder() + tool + kToolSuffix
                                   : installed + QLatin1Char('/') + tool + kToolSuffix;
        copies.insert(into + QLatin1Char('/') + tool + kToolSuffix,
                      QDir::toNativeSeparators(chosen));
    }
#else
    Q_UNUSED(copies);
    for (const QString& tool : kTools) {
        const QFileInfo users(users_tools_folder() + tool);
        const QString chosen = users_tool_present(tool) ? users.absoluteFilePath()
                                                        : installed + QLatin1Char('/') + tool;
        if (!QFile::link(chosen, into + QLatin1Char('/') + tool))
            throw ExitError{exit_status::kToolFailure,
                            QStringLiteral("%1: cannot be linked into %2").arg(chosen, into)};
    }
#endif
    return into;
}

#ifdef Q_OS_WIN
// Windows gives each user a temporary folder of their own.
bool is_this_users(const QFileInfo&) {
    return true;
}
#else
bool is_this_users(const QFileInfo& entry) {
    return entry.ownerId() == ::geteuid();
}
#endif

// The file whose lock a run holds while it works: its folder is alive exactly as long.
QString alive_file(const QString& folder) {
    return folder + QStringLiteral("/.alive");
}

// A run killed outright leaves its private folder; this user's folders whose run is gone go.
// Gone means nobody holds the folder's lock, whatever process ids say: a run in another
// process namespace has ids of its own. A folder not locked yet is a run just starting, or one
// killed before it could lock it, which a minute tells apart.
void remove_folders_of_dead_runs() {
    const QDir temp(QDir::tempPath());
    for (const QFileInfo& entry :
         temp.entryInfoList({QStringLiteral("zdk-*-??????")}, QDir::Dirs | QDir::NoSymLinks)) {
        const QStringList parts = entry.fileName().split(QLatin1Char('-'));
        bool number = false;
        if (parts.size() == 3)
            parts.at(1).toLongLong(&number);
        if (!number || !is_this_users(entry))
            continue;
        const QString alive = alive_file(entry.filePath());
        const bool dead = QFileInfo::exists(alive)
                              ? !OwnerLock::is_held(alive)
                              : entry.lastModified().secsTo(QDateTime::currentDateTime()) > 60;
        if (dead)
            QDir(entry.filePath()).removeRecursively();
    }
}

// "zdk-PID-XXXXXX": the process id tells the user whose folder it is.
QString private_folder_template() {
    remove_folders_of_dead_runs();
    return QDir::tempPath() +
           QStringLiteral("/zdk-%1-XXXXXX").arg(QCoreApplication::applicationPid());
}

} // namespace

RunSession::RunSession(const QString& resources, bool verbose)
    : resources_given_(!resources.isEmpty())
    , root_(private_folder_template()) {
    set_trace_stream(verbose ? stderr : nullptr);
    if (!resources.isEmpty() && !QFileInfo(resources).isDir())
        throw bad_input(QStringLiteral("%1: no such resource folder").arg(resources));
    if (!root_.isValid() || !QDir(root_.path()).mkdir(QStringLiteral("work"))) {
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: no private work folder could be made: %2")
                            .arg(QDir::tempPath(), root_.errorString())};
    }
    // Locked under another name and then renamed: no other run ever sees the file unlocked.
    const QString locking = alive_file(root_.path()) + QStringLiteral(".new");
    QFile made(locking);
    const bool created = made.open(QIODevice::WriteOnly);
    // Closed before the rename: Windows renames no file that a handle without shared deletion,
    // as QFile opens them, holds.
    made.close();
    alive_ = std::make_unique<OwnerLock>(locking, OwnerLock::Mode::Existing);
    if (!created || alive_->try_take() != OwnerLock::Result::Taken ||
        !QFile::rename(locking, alive_file(root_.path())))
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: the private work folder cannot be locked: %2")
                            .arg(root_.path(), file_write::system_reason(alive_->error()))};

    EngineContext context;
    context.work_dir = root_.filePath(QStringLiteral("work"));
    // A build script's runs on one file take turns; a window that writes it waits its turn too.
    context.write_lock_wait_seconds = 600;
    // Said once, so that a run that seems to hang tells whom it waits for.
    context.on_lock_wait = [](const LockWait& wait) {
        if (wait.first)
            output::write_error(
                QStringLiteral("zdk: waiting for %1, which %2 is writing (up to %3 s; Ctrl+C "
                               "stops)\n")
                    .arg(wait.file, engine_failure::holder_words(wait.program, wait.pid))
                    .arg(wait.limit_seconds));
        return true;
    };
    // Staged, resource/ lies beside the program; installed, the tools lie under lib/ and the
    // description tables under share/.
    const QString here = QCoreApplication::applicationDirPath();
    const QString lib_tools = here + QStringLiteral("/../lib/ze_dramkit/tools");
    if (!resources.isEmpty()) {
        context.tool_dir = folder_in(resources, QStringLiteral("tools"));
        context.config_dir = folder_in(resources, QStringLiteral("config"));
    } else if (QFileInfo(here + QStringLiteral("/resource/tools")).isDir()) {
        context.tool_dir = here + QStringLiteral("/resource/tools");
#ifdef Q_OS_WIN
        // Unzipped, the program has no launcher to put the maker's tools in their place.
        if (users_tool_present(kTools.at(0)) || users_tool_present(kTools.at(1)))
            context.tool_dir =
                linked_tools(root_.filePath(QStringLiteral("tools")), context.tool_dir, links_);
#endif
        context.config_dir = here + QStringLiteral("/resource/config");
    } else if (QFileInfo(lib_tools).isDir()) {
        context.tool_dir = linked_tools(root_.filePath(QStringLiteral("tools")),
                                        QDir::cleanPath(lib_tools), links_);
        context.config_dir = QDir::cleanPath(here + QStringLiteral("/../share/ze_dramkit/config"));
    } else {
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: no resource/ beside the program and no installed "
                                       "../lib/ze_dramkit/tools; name the resource folder with "
                                       "--resources")
                            .arg(here)};
    }
    set_engine_context(context);
    engine_failure::set_path_names([this](const QString& path) { return shown_path(path); });
}

RunSession::~RunSession() {
    engine_failure::set_path_names({});
#ifdef Q_OS_WIN
    // Windows removes no folder that holds an open file, so there the lock goes first: a run
    // that then takes the folder for a dead one's only removes it as well.
    alive_.reset();
#endif
    // Removed while still held, so that no other run takes it for a dead one's halfway.
    root_.remove();
}

RunSession::ToolInUse RunSession::tool_in_use(const QString& name) const {
    const QFileInfo tool(engine_context().tool_dir + QLatin1Char('/') + name);
    // Installed, the private tools folder links to the tool chosen.
    const QString path = tool.isSymLink() && tool.dir().absolutePath().startsWith(root_.path())
                             ? tool.symLinkTarget()
                             : tool.absoluteFilePath();
    const QString own =
        QFileInfo(data_home() + QStringLiteral("/ze_dramkit/tools")).absoluteFilePath();
    if (QFileInfo(path).absolutePath() == own)
        return {path, QStringLiteral("maker's")};
    return {path,
            resources_given_ ? QStringLiteral("from --resources") : QStringLiteral("stand-in")};
}

bool RunSession::holds_foreign_bytes(const QString& path) {
    for (const QChar c : path) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            return true;
    }
    return false;
}

QString RunSession::reachable(const QString& path) {
    if (!holds_foreign_bytes(path))
        return path;
#ifdef Q_OS_WIN
    // Windows names are UTF-16 as Qt takes them: none holds bytes that did not decode.
    return path;
#else
    QByteArray target = ddr_param_file::param_bytes(path);
    // The current folder as the system names it, which may itself not be UTF-8.
    if (!target.startsWith('/'))
        target = QByteArray::fromStdString(std::filesystem::current_path().native()) + '/' + target;
    const QString link = root_.filePath(QStringLiteral("path%1").arg(links_.size()));
    if (::symlink(target.constData(), QFile::encodeName(link).constData()) != 0)
        throw ExitError{
            exit_status::kToolFailure,
            QStringLiteral("%1: cannot be reached through the private folder").arg(path)};
    links_.insert(link, path);
    return link;
#endif
}

QString RunSession::standard_input_copy() {
    const QString copy = root_.filePath(QStringLiteral("stdin"));
    QFile in;
    QFile out(copy);
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        throw ExitError{
            exit_status::kToolFailure,
            QStringLiteral("standard input cannot be copied: %1").arg(out.errorString())};
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("standard input cannot be copied into %1: %2")
                            .arg(QDir::tempPath(), out.errorString())};
    }
    return copy;
}

QString RunSession::shown_path(const QString& path) const {
    for (auto link = links_.begin(); link != links_.end(); ++link) {
        if (path == link.key() || path.startsWith(link.key() + QLatin1Char('_')))
            return link.value() + path.mid(link.key().size());
    }
    const QString root = root_.path() + QLatin1Char('/');
    if (path == root + QStringLiteral("stdin"))
        return QStringLiteral("standard input");
    if (path.startsWith(root + QStringLiteral("tools/"))) {
        const QString installed = QFileInfo(path).symLinkTarget();
        if (!installed.isEmpty())
            return installed;
    }
    if (path.startsWith(root)) {
        QString inside = path.mid(root.size());
        if (inside.startsWith(QStringLiteral("work/")))
            inside = inside.mid(5);
        return QStringLiteral("zdk's work file ") + inside;
    }
    // A temporary file beside a target, ".NAME.tmp-XXXXXX" (the tools') or
    // ".NAME.tmp-PID-XXXXXX.SUFFIX" (the engine's), is the target to the user.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    const qsizetype temp = name.indexOf(QLatin1String(".tmp-"));
    if (!name.startsWith(QLatin1Char('.')) || temp <= 1)
        return path;
    const QString tail = name.mid(temp + 5);
    const bool ours =
        tail.size() >= 6 && std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('.');
        });
    return ours ? path.left(slash + 1) + name.mid(1, temp - 1) : path;
}
