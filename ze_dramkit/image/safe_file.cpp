#include "image/safe_file.h"

#include "core/console_trace.h"
#include "core/file_write.h"
#include "core/owner_lock.h"
#include "core/stop_request.h"
#include "image/regular_file.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"
#include "image/write_journal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/xattr.h>
#endif

namespace safe_file {
namespace {

constexpr qint64 kChunk = 1 << 20;

// ".NAME.tmp-PID-XXXXXX" and the target's own suffix, so a tool given the temporary file
// still meets a name ending in .bin. The process id only tells the user whose file it is:
// whether its writer still works is told by the lock the writer holds on it.
const QRegularExpression& our_temp_name() {
    static const QRegularExpression pattern(
        QStringLiteral("^\\..+\\.tmp-([0-9]+)-[A-Za-z0-9]{6}(\\.[A-Za-z0-9]+)?$"));
    return pattern;
}

// In the work directory: output/.pending-writes for the window.
QString journal_path() {
    return work_dir::dir() + QStringLiteral("/" ZE_PENDING_LIST);
}

Failure write_failure(const QString& subject, int error) {
    return Failure::system(Failure::Kind::WriteFailed, subject, error);
}

// After a failed write, sync or close of `file`: Qt's reason, or the system's where Qt saw none.
Failure write_failure(const QString& subject, const QFile& file) {
    const int error = errno;
    if (file.error() == QFileDevice::NoError)
        return write_failure(subject, error);
    errno = error;
    return Failure::of_file(Failure::Kind::WriteFailed, subject, file);
}

// Short enough that a tool may still name a temporary file of its own after ours, and that the
// temporary file of a temporary file is no longer.
constexpr int kTempNameMax = file_write::kNameMax - 55;

// `folder`: empty for the current folder, else ending in '/'.
QString temp_name(const QString& folder, const QString& target_name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString letters;
    for (int i = 0; i < 6; ++i)
        letters += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    QString suffix = QFileInfo(target_name).suffix();
    if (suffix.size() > 8)
        suffix.clear();
    const QString tail = QStringLiteral(".tmp-%1-").arg(QCoreApplication::applicationPid()) +
                         letters + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return folder + QLatin1Char('.') +
           file_write::shortened_name(target_name,
                                      kTempNameMax - 1 - int(QFile::encodeName(tail).size())) +
           tail;
}

// The temporary files of this run, each held by the lock that tells other runs it is alive.
QHash<QString, std::shared_ptr<OwnerLock>>& held_temps() {
    static QHash<QString, std::shared_ptr<OwnerLock>> held;
    return held;
}

void hold(const QString& temp) {
#ifdef Q_OS_WIN
    // Windows replaces no file that is open, and the tool renames its own file over ours: the
    // run's process, named in the file's name, tells whether it lives (left_by_dead_run).
    held_temps().insert(QFileInfo(temp).absoluteFilePath(), nullptr);
#else
    auto lock = std::make_shared<OwnerLock>(temp, OwnerLock::Mode::Existing);
    lock->try_take();
    held_temps().insert(QFileInfo(temp).absoluteFilePath(), lock);
#endif
}

void let_go(const QString& temp) {
    held_temps().remove(QFileInfo(temp).absoluteFilePath());
}

// A temporary file whose writer is gone: nobody holds it, and it was not written in the last
// seconds. A tool that renames its own file over ours leaves the writer's hold on the file it
// replaced until the writer, a moment later, holds the new one.
bool left_by_dead_run(const QFileInfo& temp) {
    constexpr qint64 kRenameGraceMs = 10000;
#ifdef Q_OS_WIN
    const qint64 pid = our_temp_name().match(temp.fileName()).captured(1).toLongLong();
    if (const HANDLE writer = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid))) {
        const bool works = ::WaitForSingleObject(writer, 0) == WAIT_TIMEOUT;
        ::CloseHandle(writer);
        if (works)
            return false;
    } else if (::GetLastError() == ERROR_ACCESS_DENIED) {
        return false;
    }
#else
    if (OwnerLock::is_held(temp.filePath()))
        return false;
#endif
    return temp.lastModified().msecsTo(QDateTime::currentDateTime()) > kRenameGraceMs;
}

// Syncs the folder that holds a renamed file, so the new name survives a power cut too. The
// file is written by then: a failure here says so (SyncFailed).
std::optional<Failure> sync_folder(const QString& path) {
#ifndef Q_OS_WIN
    const QString folder = QFileInfo(path).absolutePath();
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not list (0333) cannot be asked to sync at all; the
    // rename is made, and failing it would report a write that happened as not done.
    if (fd < 0 && errno == EACCES)
        return std::nullopt;
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return Failure::system(Failure::Kind::SyncFailed, folder, error);
    }
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
    return std::nullopt;
}

bool set_mode(QFile& file, int mode) {
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    Q_UNUSED(mode);
    return true;
#else
    return ::fchmod(file.handle(), static_cast<mode_t>(mode)) == 0;
#endif
}

// Closes the file and tells whether everything written reached it.
bool close_checked(QFile& file) {
    file.close();
    return file.error() == QFileDevice::NoError;
}

std::optional<Failure> note_pending(const QString& temp) {
    if (std::optional<Failure> unusable = work_dir::prepare())
        return unusable;
    QFile journal(journal_path());
#ifndef Q_OS_WIN
    // A link planted at the list's name would carry the line into someone else's file.
    const int fd = ::open(QFile::encodeName(journal_path()).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        const QFileInfo entry(journal_path());
        if (entry.isSymLink()) {
            Failure link{Failure::Kind::NotRegularFile, Failure::Cause::IsLink, journal_path()};
            link.other_path = entry.symLinkTarget();
            return link;
        }
        return write_failure(journal_path(), error);
    }
    if (!journal.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                      QFileDevice::AutoCloseHandle)) {
        Failure failure = write_failure(journal_path(), journal);
        ::close(fd);
        return failure;
    }
#else
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return write_failure(journal_path(), journal);
#endif
    const QByteArray line = QFile::encodeName(QFileInfo(temp).absoluteFilePath()) + '\n';
    if (!file_write::write_all(journal, line) || !close_checked(journal))
        return write_failure(journal_path(), journal);
    return std::nullopt;
}

void forget_pending(const QString& temp) {
    if (QFileInfo(journal_path()).isSymLink())
        return;
    QFile journal(journal_path());
    if (!journal.open(QIODevice::ReadOnly))
        return;
    const QByteArray done = QFile::encodeName(QFileInfo(temp).absoluteFilePath());
    QByteArray kept;
    for (const QByteArray& line : journal.readAll().split('\n')) {
        if (!line.isEmpty() && line != done)
            kept += line + '\n';
    }
    journal.close();
    if (kept.isEmpty()) {
        QFile::remove(journal_path());
        return;
    }
    // Written aside and renamed over the list: a write that fails (a full disk) keeps the old
    // list, and with it the files still in flight; the done one is merely listed too long.
    const QString fresh = journal_path() + QStringLiteral(".new");
    QFile::remove(fresh);
    if (!write_file(fresh, kept, false))
        file_write::rename_over(fresh, journal_path());
}

// A tool stopped or killed while it filled `temp` may have left a temporary file of its own
// beside it, named after it.
void remove_tool_temp_files(const QFileInfo& temp) {
    const QDir folder = temp.dir();
    for (const QString& name :
         folder.entryList({QLatin1Char('.') + temp.fileName() + QStringLiteral(".tmp-*")},
                          QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

// The temporary files of runs that died in `folder`, with what their tools left beside them.
void remove_dead_runs_temp_files(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral(".*.tmp-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QFileInfo left(dir.filePath(name));
        if (!our_temp_name().match(name).hasMatch() ||
            held_temps().contains(left.absoluteFilePath()) || !left_by_dead_run(left))
            continue;
        QFile::remove(left.filePath());
        remove_tool_temp_files(left);
    }
}

#ifndef Q_OS_WIN
// A write into a folder the user may not write: only the file itself can take the new bytes.
bool folder_refuses_but_file_takes(const QString& target, int error) {
    return error == EACCES && ::access(QFile::encodeName(target).constData(), W_OK) == 0 &&
           QFileInfo(target).isFile();
}
#endif

// Opens a new temporary file beside the target, registered before anything is written to it.
// Where the folder takes no new file but the target itself may be written, the temporary file
// lies in the work directory instead, and commit() writes it into the target.
Outcome<QString> open_temp(const QString& target, int mode, QFile& file) {
    file_write::ignore_file_size_signal();
    const QFileInfo target_info(target);
    remove_dead_runs_temp_files(target_info.absolutePath());
    // The folder form of the target, so the temporary name reads as the target's does.
    const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')) + 1);
    QString in = folder;
    while (true) {
        // A name that exists already is another run's file: draw again.
        do
            file.setFileName(temp_name(in, target_info.fileName()));
        while (QFileInfo::exists(file.fileName()));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
#ifndef Q_OS_WIN
        const int error = errno;
        if (in == folder && folder_refuses_but_file_takes(target, error)) {
            if (std::optional<Failure> unusable = work_dir::prepare())
                return *unusable;
            in = work_dir::dir() + QLatin1Char('/');
            continue;
        }
#endif
        return write_failure(target, file);
    }
    hold(file.fileName());
    if (const std::optional<Failure> noted = note_pending(file.fileName())) {
        let_go(file.fileName());
        file.close();
        QFile::remove(file.fileName());
        return *noted;
    }
    if (!set_mode(file, mode)) {
        const int error = errno;
        file.close();
        discard(file.fileName());
        return write_failure(target, error);
    }
    return file.fileName();
}

bool beside(const QString& temp, const QString& target) {
    return QFileInfo(temp).absolutePath() == QFileInfo(target).absolutePath();
}

#ifdef Q_OS_LINUX
// The extended attributes a user's file carries for its owner: user.* and the access ACL.
// Security labels are the system's to set, not ours.
void copy_attributes(const QByteArray& from, int to) {
    const ssize_t size = ::listxattr(from.constData(), nullptr, 0);
    if (size <= 0)
        return;
    QByteArray names(size, '\0');
    const ssize_t listed = ::listxattr(from.constData(), names.data(), names.size());
    if (listed <= 0)
        return;
    names.truncate(listed);
    for (const QByteArray& name : names.split('\0')) {
        if (!name.startsWith("user.") && name != "system.posix_acl_access")
            continue;
        const ssize_t length = ::getxattr(from.constData(), name.constData(), nullptr, 0);
        if (length < 0)
            continue;
        QByteArray value(length, '\0');
        const ssize_t got = ::getxattr(from.constData(), name.constData(), value.data(), length);
        if (got >= 0)
            ::fsetxattr(to, name.constData(), value.constData(), static_cast<size_t>(got), 0);
    }
}
#endif

// The replaced file's owner, group, mode, ACL and user attributes onto the temporary file, as
// far as this process may give them: a user who is not root keeps the owner only when it is
// they, and the group only when they belong to it.
void keep_identity(QFile& temp, const QString& target) {
#ifndef Q_OS_WIN
    struct stat info {};
    const QByteArray name = QFile::encodeName(target);
    if (::stat(name.constData(), &info) != 0)
        return;
    // Each step is as far as this process may go; what it may not give, the file goes without.
    if (::fchown(temp.handle(), info.st_uid, info.st_gid) != 0 &&
        ::fchown(temp.handle(), static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Neither owner nor group: the temporary file keeps this user's.
    }
    ::fchmod(temp.handle(), info.st_mode & 07777);
#ifdef Q_OS_LINUX
    copy_attributes(name, temp.handle());
#endif
#else
    Q_UNUSED(temp);
    Q_UNUSED(target);
#endif
}

// A folder that takes no new file: the verified bytes go into the file itself, which keeps
// every name and attribute it has, through the write journal, so that no instant of the write
// leaves the file half written for good.
std::optional<Failure> write_into(const QString& temp, const QString& target) {
    QFile source(temp);
    if (!source.open(QIODevice::ReadOnly)) {
        Failure failure = Failure::of_file(Failure::Kind::ReadFailed, temp, source);
        discard(temp);
        return failure;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    std::optional<Failure> failure = write_journal::write_into(target, bytes);
    discard(temp);
    return failure;
}

} // namespace

QString resolved_target(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

std::optional<Failure> refuse_unwritable(const QString& path) {
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), F_OK) == 0 && ::access(name.constData(), W_OK) != 0)
        return write_failure(path, errno);
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        return write_failure(path, EACCES);
#endif
    return std::nullopt;
}

std::optional<Failure> refuse_several_names(const QString& path) {
#ifndef Q_OS_WIN
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_nlink > 1) {
        Failure several{Failure::Kind::SeveralNames, path};
        several.count = static_cast<qint64>(info.st_nlink);
        return several;
    }
#else
    // NTFS has hard links too; their count is asked of an open handle.
    const HANDLE file = ::CreateFileW(
        reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    if (known && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && info.nNumberOfLinks > 1) {
        Failure several{Failure::Kind::SeveralNames, path};
        several.count = static_cast<qint64>(info.nNumberOfLinks);
        return several;
    }
#endif
    return std::nullopt;
}

std::optional<Failure> write_file(const QString& path, const QByteArray& bytes, bool text_mode) {
    file_write::ignore_file_size_signal();
    QFile file(path);
    QIODevice::OpenMode open_mode =
        QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered;
    if (text_mode)
        open_mode |= QIODevice::Text;
    if (!file.open(open_mode))
        return write_failure(path, file);
    if (!file_write::write_all(file, bytes) || !close_checked(file)) {
        Failure failure = write_failure(path, file);
        file.close();
        QFile::remove(path);
        return failure;
    }
    return std::nullopt;
}

Outcome<QString> temp_copy(const QString& from, const QString& target, int mode) {
    QFile source(from);
    // A FIFO put in the input's place since it was opened must not block the copy.
    if (std::optional<Failure> refused = regular_file::open_for_reading(source))
        return *refused;
    QFile file;
    Outcome<QString> temp = open_temp(target, mode, file);
    if (!temp.ok())
        return temp;
    std::optional<Failure> failure;
    while (!failure) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty()) {
            if (!source.atEnd())
                failure = Failure::of_file(Failure::Kind::ReadFailed, from, source);
            break;
        }
        if (!file_write::write_all(file, chunk))
            failure = write_failure(target, file);
    }
    if (!failure && !close_checked(file))
        failure = write_failure(target, file);
    if (failure) {
        file.close();
        discard(temp.value());
        return *failure;
    }
    return temp;
}

Outcome<QString> temp_file(const QString& target, int mode) {
    QFile file;
    Outcome<QString> temp = open_temp(target, mode, file);
    if (temp.ok() && !close_checked(file)) {
        Failure failure = write_failure(target, file);
        discard(temp.value());
        return failure;
    }
    return temp;
}

std::optional<Failure> replace_with(const QString& path, const QByteArray& bytes) {
    const QString target = resolved_target(path);
    if (const std::optional<Failure> refused = refuse_unwritable(target))
        return refused;
    int mode = 0644;
#ifndef Q_OS_WIN
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<int>(0666 & ~mask);
#endif
    QFile file;
    const Outcome<QString> temp = open_temp(target, mode, file);
    if (!temp.ok())
        return temp.failure();
    if (!file_write::write_all(file, bytes) || !close_checked(file)) {
        Failure failure = write_failure(path, file);
        file.close();
        discard(temp.value());
        return failure;
    }
    return commit(temp.value(), target);
}

std::optional<Failure> commit(const QString& temp, const QString& target) {
    // A run asked to stop replaces nothing more.
    if (const int signal = stop_request::stop_signal()) {
        discard(temp);
        Failure stopped{Failure::Kind::WriteFailed, Failure::Cause::Stopped, target};
        stopped.detail = stop_request::signal_name(signal);
        return stopped;
    }
    if (!beside(temp, target))
        return write_into(temp, target);
    // A rename would give the new content to this name only and leave the old one under the
    // others.
    if (std::optional<Failure> several = refuse_several_names(target)) {
        discard(temp);
        return several;
    }
    QFile file(temp);
#ifdef Q_OS_WIN
    // Windows flushes only a file opened for writing.
    const QIODevice::OpenMode sync_mode = QIODevice::ReadWrite;
#else
    const QIODevice::OpenMode sync_mode = QIODevice::ReadOnly;
#endif
    if (!file.open(sync_mode)) {
        Failure failure = write_failure(target, file);
        discard(temp);
        return failure;
    }
    keep_identity(file, target);
    if (!file_write::sync(file)) {
        const int error = errno;
        discard(temp);
        return write_failure(target, error);
    }
    file.close();
    if (const int error = file_write::rename_over(temp, target)) {
        discard(temp);
        return write_failure(target, error);
    }
    let_go(temp);
    forget_pending(temp);
    return sync_folder(target);
}

void hold_again(const QString& temp) {
    if (held_temps().contains(QFileInfo(temp).absoluteFilePath()))
        hold(temp);
}

void discard(const QString& temp) {
    let_go(temp);
    QFile::remove(temp);
    remove_tool_temp_files(QFileInfo(temp));
    forget_pending(temp);
}

int file_mode(const QString& path) {
#ifdef Q_OS_WIN
    return QFileInfo(path).isWritable() ? 0666 : 0444;
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return static_cast<int>(info.st_mode & 07777);
#endif
}

namespace {

// The private folders in which a killed run was reading back a new file.
void remove_left_scratch_folders() {
    QDir work(work_dir::dir());
    for (const QString& name : work.entryList({QStringLiteral(".verify-*")},
                                              QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
        QDir(work.filePath(name)).removeRecursively();
}

} // namespace

void remove_left_temp_files() {
    remove_left_scratch_folders();
    remove_dead_runs_temp_files(QDir::currentPath());
    if (QFileInfo(journal_path()).isSymLink())
        return;
    QFile journal(journal_path());
    if (!journal.open(QIODevice::ReadOnly))
        return;
    // Only names of our own pattern are removed, and beside each the temporary file that a
    // tool killed with it was writing for it.
    for (const QByteArray& line : journal.readAll().split('\n')) {
        const QFileInfo left(QFile::decodeName(line));
        if (line.isEmpty() || !our_temp_name().match(left.fileName()).hasMatch())
            continue;
        QFile::remove(left.filePath());
        remove_tool_temp_files(left);
    }
    journal.close();
    QFile::remove(journal_path());
}

} // namespace safe_file
