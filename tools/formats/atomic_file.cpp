#include "formats/atomic_file.h"

#include "core/file_write.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toolfmt {
namespace {

// Set when a system call failed the last read or write; a refusal leaves it clear.
int system_fault = 0;

void note_fault(int error) {
    system_fault = error != 0 ? error : EIO;
}

// The file written replaces the target with the target's own mode.
bool keep_mode(QFile& file, const QString& path) {
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    Q_UNUSED(path);
    return true;
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return true;
    return ::fchmod(file.handle(), info.st_mode & 07777) == 0;
#endif
}

// Opens without waiting on a FIFO that took the file's place after it was looked at.
bool open_regular(QFile& in, QString* error) {
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(in.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        note_fault(errno);
        *error = QStringLiteral("cannot read %1: %2")
                     .arg(in.fileName(), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        *error = QStringLiteral("%1 is not a regular file").arg(in.fileName());
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    note_fault(errno);
    ::close(fd);
#else
    if (in.open(QIODevice::ReadOnly))
        return true;
    note_fault(EIO);
#endif
    *error = QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString());
    return false;
}

} // namespace

int fault_code() {
    return system_fault != 0 ? kSystemFaultCode : kRefusedCode;
}

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error) {
    file_write::ignore_file_size_signal();
    // Every step is checked on its own: a buffered write that fails for want of space is
    // otherwise only seen, if at all, when the file is closed.
    QFile out;
    do
        out.setFileName(file_write::temp_name(path));
    while (QFileInfo::exists(out.fileName()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        note_fault(errno);
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    QString reason;
    if (!file_write::write_all(out, bytes)) {
        note_fault(errno);
        reason = out.errorString();
    } else if (!keep_mode(out, path) || !file_write::sync(out)) {
        note_fault(errno);
        reason = file_write::system_reason(errno);
    }
    if (reason.isEmpty()) {
        out.close();
        if (out.error() != QFileDevice::NoError) {
            note_fault(errno);
            reason = out.errorString();
        }
    }
    if (reason.isEmpty()) {
        reason = file_write::rename_over(out.fileName(), path).value_or(QString());
        if (!reason.isEmpty())
            note_fault(errno);
    }
    if (!reason.isEmpty()) {
        out.close();
        QFile::remove(out.fileName());
        *error = QStringLiteral("cannot write %1: %2").arg(path, reason);
        return false;
    }
    return true;
}

std::optional<QByteArray> read_whole_file(const QString& path, QString* error, qint64 max_size) {
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(path);
        return std::nullopt;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("%1 is not a regular file").arg(path);
        return std::nullopt;
    }
    const auto too_large = [&](qint64 size) {
        *error = QStringLiteral("%1 holds %2 bytes, more than the %3 this tool reads")
                     .arg(path)
                     .arg(size)
                     .arg(max_size);
        return std::nullopt;
    };
    if (info.size() > max_size)
        return too_large(info.size());
    QFile in(path);
    if (!open_regular(in, error))
        return std::nullopt;
    // The size the file system gives is not trusted: a device or a growing file reads on.
    QByteArray bytes;
    for (;;) {
        const QByteArray chunk = in.read(1 << 20);
        if (in.error() != QFileDevice::NoError) {
            note_fault(errno);
            *error = QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
            return std::nullopt;
        }
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > max_size)
            return too_large(bytes.size());
    }
    return bytes;
}

} // namespace toolfmt
