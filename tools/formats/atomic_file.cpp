#include "formats/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace toolfmt {

namespace {

// Opens without waiting on a FIFO that took the file's place after it was looked at.
bool open_regular(QFile& in, QString* error) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(in.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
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
    ::close(fd);
#else
    if (in.open(QIODevice::ReadOnly))
        return true;
#endif
    *error = QStringLiteral("cannot read %1: %2").arg(in.fileName(), in.errorString());
    return false;
}

} // namespace

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes beside the target and renames, carrying over the target's permissions.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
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
    if (info.size() > max_size) {
        *error = QStringLiteral("%1 holds %2 bytes, more than the %3 this tool reads")
                     .arg(path)
                     .arg(info.size())
                     .arg(max_size);
        return std::nullopt;
    }
    QFile in(path);
    if (!open_regular(in, error))
        return std::nullopt;
    // Read one byte past the limit: the size looked at before may no longer hold.
    QByteArray bytes = in.read(max_size + 1);
    if (bytes.size() > max_size) {
        *error = QStringLiteral("%1 holds more than the %2 bytes this tool reads")
                     .arg(path)
                     .arg(max_size);
        return std::nullopt;
    }
    if (!in.atEnd() || in.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace toolfmt
