#include "image/safe_file.h"

#include "core/file_write.h"
#include "core/stop_request.h"
#include "image/regular_file.h"
#include "image/work_dir.h"
#include "image/work_dir_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace safe_file {
namespace {

constexpr qint64 kChunk = 1 << 20;
// In the work directory: output/.pending-writes for the window.
QString journal_path() {
    return work_dir::dir() + QStringLiteral("/" ZE_PENDING_LIST);
}

Failure write_failure(const QString& subject, const QString& detail) {
    return Failure{Failure::Kind::WriteFailed, subject, detail};
}

// Syncs the folder that holds a renamed file, so the new name survives a power cut too.
void sync_folder(const QString& path) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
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
    if (!journal.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return write_failure(journal_path(), journal.errorString());
    const QByteArray line = QFile::encodeName(QFileInfo(temp).absoluteFilePath()) + '\n';
    if (!file_write::write_all(journal, line) || !close_checked(journal))
        return write_failure(journal_path(), journal.errorString());
    return std::nullopt;
}

void forget_pending(const QString& temp) {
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

// Opens a new temporary file beside the target, registered before anything is written to it.
Outcome<QString> open_temp(const QString& target, int mode, QFile& file) {
    file_write::ignore_file_size_signal();
    // A name that exists already is another run's file: draw again.
    do
        file.setFileName(file_write::temp_name(target));
    while (QFileInfo::exists(file.fileName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return write_failure(target, file.errorString());
    if (const std::optional<Failure> noted = note_pending(file.fileName())) {
        file.close();
        QFile::remove(file.fileName());
        return *noted;
    }
    if (!set_mode(file, mode)) {
        const QString reason = file_write::system_reason(errno);
        file.close();
        discard(file.fileName());
        return write_failure(target, reason);
    }
    return file.fileName();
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
        return write_failure(path, file_write::system_reason(errno));
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        return write_failure(path, QStringLiteral("Permission denied"));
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
        return write_failure(path, file.errorString());
    if (!file_write::write_all(file, bytes) || !close_checked(file)) {
        const QString reason = file.error() == QFileDevice::NoError
                                   ? file_write::system_reason(errno)
                                   : file.errorString();
        file.close();
        QFile::remove(path);
        return write_failure(path, reason);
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
                failure = Failure{Failure::Kind::ReadFailed, from, source.errorString()};
            break;
        }
        if (!file_write::write_all(file, chunk))
            failure = write_failure(target, file.errorString());
    }
    if (!failure && !close_checked(file))
        failure = write_failure(target, file.errorString());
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
        discard(temp.value());
        return write_failure(target, file.errorString());
    }
    return temp;
}

std::optional<Failure> commit(const QString& temp, const QString& target) {
    // A run asked to stop replaces nothing more.
    if (const int signal = stop_request::stop_signal()) {
        discard(temp);
        return write_failure(target,
                             QStringLiteral("stopped by ") + stop_request::signal_name(signal));
    }
    QFile file(temp);
    if (!file.open(QIODevice::ReadOnly) || !file_write::sync(file)) {
        const QString reason = file.errorString();
        discard(temp);
        return write_failure(target, reason);
    }
    file.close();
    if (const std::optional<QString> reason = file_write::rename_over(temp, target)) {
        discard(temp);
        return write_failure(target, *reason);
    }
    sync_folder(target);
    forget_pending(temp);
    return std::nullopt;
}

namespace {

// A tool stopped or killed while it filled `temp` may have left a temporary file of its own
// beside it, named after it.
void remove_tool_temp_files(const QFileInfo& temp) {
    const QDir folder = temp.dir();
    for (const QString& name :
         folder.entryList({QLatin1Char('.') + temp.fileName() + QStringLiteral(".tmp-*")},
                          QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
}

} // namespace

void discard(const QString& temp) {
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
    QFile journal(journal_path());
    if (!journal.open(QIODevice::ReadOnly))
        return;
    // Only names of our own pattern are removed, and beside each the temporary file that a
    // tool killed with it was writing for it.
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.tmp-[A-Za-z0-9]{6}$"));
    for (const QByteArray& line : journal.readAll().split('\n')) {
        const QFileInfo left(QFile::decodeName(line));
        if (line.isEmpty() || !ours.match(left.fileName()).hasMatch())
            continue;
        QFile::remove(left.filePath());
        remove_tool_temp_files(left);
    }
    journal.close();
    QFile::remove(journal_path());
}

} // namespace safe_file
