#include "image/regular_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace regular_file {

std::optional<Failure> refuse_special(const QString& path) {
    const QFileInfo info(path);
    // QFileInfo follows links, so a link whose target is gone ends here as NotFound.
    if (!info.exists())
        return Failure{Failure::Kind::NotFound, path, QString()};
    if (!info.isFile())
        return Failure{Failure::Kind::NotRegularFile, path, QString()};
    return std::nullopt;
}

std::optional<Failure> open_for_reading(QFile& file) {
    const QString path = file.fileName();
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Failure::system(
            error == ENOENT ? Failure::Kind::NotFound : Failure::Kind::ReadFailed, path, error);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Failure{Failure::Kind::NotRegularFile, path, QString()};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        Failure failure = Failure::of_file(Failure::Kind::ReadFailed, path, file);
        ::close(fd);
        return failure;
    }
    return std::nullopt;
#else
    if (const std::optional<Failure> refused = refuse_special(path))
        return refused;
    if (!file.open(QIODevice::ReadOnly))
        return Failure::of_file(Failure::Kind::ReadFailed, path, file);
    return std::nullopt;
#endif
}

} // namespace regular_file
