/*
 * Supplies the steps for putting a new file in an old one's place: a caller picks a temporary name
 * in the target's folder, fills that file, syncs it and renames it over the target. Syncing before
 * the rename keeps the name from pointing at contents not yet on disk. Failures come back as false
 * or an errno, which system_reason puts into words.
 */
#include "core/file_write.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <mutex>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace file_write {

QString system_reason(int error_number) {
    return QString::fromLocal8Bit(std::strerror(error_number));
}

QString temp_name(const QString& target) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(62)]);
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString tail = QStringLiteral(".tmp-") + suffix;
    // The tail is 11 ASCII characters and the leading dot one more, so NAME keeps at most 255 - 1
    // - 11 = 243 bytes. Without a slash in the target, slash is -1: the folder part is empty and
    // NAME is the whole target.
    return target.left(slash + 1) + QLatin1Char('.') +
           shortened_name(target.mid(slash + 1), kNameMax - 1 - int(tail.size())) + tail;
}

QString shortened_name(const QString& name, int bytes) {
    QString kept = name;
    // The limit counts encoded bytes, not QChars: in UTF-8, 200 letters of two bytes each are cut
    // to 121 for a limit of 243.
    while (!kept.isEmpty() && QFile::encodeName(kept).size() > bytes) {
        kept.chop(1);
        // Never half of a surrogate pair.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    return kept;
}

void ignore_file_size_signal() {
#ifndef Q_OS_WIN
    static std::once_flag once;
    // The disposition belongs to the whole process; setting it once leaves alone a handler
    // installed later.
    std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
#endif
}

bool write_all(QFile& file, const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as failure too, or the loop could spin without progress. Empty input never
        // gets here and succeeds.
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool sync(QFile& file) {
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#elif defined(Q_OS_LINUX)
    return ::fdatasync(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

int rename_over(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const QString from_native = QDir::toNativeSeparators(QFileInfo(from).absoluteFilePath());
    const QString to_native = QDir::toNativeSeparators(QFileInfo(to).absoluteFilePath());
    const auto from_name = reinterpret_cast<const wchar_t*>(from_native.utf16());
    const auto to_name = reinterpret_cast<const wchar_t*>(to_native.utf16());
    // The replaced file's attributes go to its successor, as the POSIX path keeps the mode. The
    // access list is the folder's, as for any new file there: ReplaceFileW would keep the old
    // one, but refuses while a writer's lock holds the new file open.
    const DWORD kept = ::GetFileAttributesW(to_name);
    // Copied before the move, while the old file still exists. Read-only is left out of the mask,
    // and a failure here does not stop the replacement.
    if (kept != INVALID_FILE_ATTRIBUTES && !(kept & FILE_ATTRIBUTE_DIRECTORY))
        ::SetFileAttributesW(from_name,
                             kept & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                     FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    if (::MoveFileExW(from_name, to_name, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    // Read at once, since another system call could overwrite the last error.
    return last_error_number();
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    return errno;
#endif
}

int last_error_number() {
#ifdef Q_OS_WIN
    switch (::GetLastError()) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    // Unlisted errors become EIO, so the original Windows code is lost to the caller.
    default:
        return EIO;
    }
#else
    return errno;
#endif
}

} // namespace file_write
