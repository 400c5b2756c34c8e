/*
 * Opens the file once through the regular-file check, takes size and time, then reads the bytes
 * for the hash; a failure at any step returns a Failure instead of a half-filled print.
 */
#include "image/file_fingerprint.h"

#include "image/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#endif

Outcome<FileFingerprint> FileFingerprint::of(const QString& path) {
    QFile file(path);
    if (std::optional<Failure> refused = regular_file::open_for_reading(file))
        return *refused;
    FileFingerprint print;
#ifndef Q_OS_WIN
    struct stat info {};
    if (::fstat(file.handle(), &info) != 0)
        return Failure::system(Failure::Kind::ReadFailed, path, errno);
    print.size = info.st_size;
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005, already near the 32-bit
    // limit.
    print.modified_ns = qint64{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
#else
    const QFileInfo info(path);
    print.size = info.size();
    print.modified_ns = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Failure::of_file(Failure::Kind::ReadFailed, path, file);
    print.hash = qHashBits(bytes.constData(), static_cast<size_t>(bytes.size()), 0);
    return print;
}
