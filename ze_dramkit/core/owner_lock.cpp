#include "core/owner_lock.h"

#include "core/file_write.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The process id, then the program: the layout the lock files had before, which tools that
// look at them still read.
QByteArray holder_line() {
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) + '\n';
}

#ifdef Q_OS_WIN
// Far past any content, so the lock never stands in the way of reading or writing the file.
OVERLAPPED lock_range() {
    OVERLAPPED range{};
    range.OffsetHigh = 0x7fffffff;
    return range;
}

// A lock file of our own is written (its holder); an existing file is only read, so that one
// this user may not write is locked all the same.
HANDLE open_handle(const QString& path, bool create) {
    return ::CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()),
                         create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

} // namespace

OwnerLock::OwnerLock(QString path, Mode mode)
    : path_(std::move(path))
    , mode_(mode) {}

OwnerLock::~OwnerLock() {
    release();
}

OwnerLock::Result OwnerLock::try_take() {
    if (held())
        return Result::Taken;
    const bool own = mode_ == Mode::Own;
#ifndef Q_OS_WIN
    const QByteArray name = QFile::encodeName(path_);
    // The previous holder may remove the file, or rename another over it, between our open
    // and our lock: the lock is then on a file that is no longer the name's, and the name is
    // opened anew.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd =
            ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (own ? O_CREAT : 0), 0666);
        // Another user's lock file, or a file this user may only read, is locked all the same.
        if (fd < 0 && (errno == EACCES || errno == EISDIR || errno == ETXTBSY))
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            error_ = errno;
            return Result::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error_ = errno;
            ::close(fd);
            return error_ == EWOULDBLOCK ? Result::Busy : Result::Failed;
        }
        // A file renamed over the name while we waited (the previous writer's new file) is
        // locked anew, under the name as it now is.
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) != 0 || ::lstat(name.constData(), &named) != 0 ||
            opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        handle_ = fd;
        if (own)
            write_holder();
        return Result::Taken;
    }
    error_ = EAGAIN;
    return Result::Failed;
#else
    HANDLE handle = open_handle(path_, own);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD failed = ::GetLastError();
        error_ = file_write::last_error_number();
        // A lock file its holder is removing cannot be opened until it is gone.
        return own && (failed == ERROR_ACCESS_DENIED || failed == ERROR_SHARING_VIOLATION)
                   ? Result::Busy
                   : Result::Failed;
    }
    OVERLAPPED range = lock_range();
    if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &range)) {
        const DWORD failed = ::GetLastError();
        error_ = file_write::last_error_number();
        ::CloseHandle(handle);
        return failed == ERROR_LOCK_VIOLATION ? Result::Busy : Result::Failed;
    }
    handle_ = reinterpret_cast<qintptr>(handle);
    if (own)
        write_holder();
    return Result::Taken;
#endif
}

void OwnerLock::write_holder() {
    const QByteArray line = holder_line();
#ifndef Q_OS_WIN
    const int fd = static_cast<int>(handle_);
    // Only the name for a waiter's message: a lock file that could not take it stays valid.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, line.constData(), line.size(), 0);
    }
#else
    HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    DWORD written = 0;
    ::SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    ::SetEndOfFile(handle);
    ::WriteFile(handle, line.constData(), static_cast<DWORD>(line.size()), &written, nullptr);
#endif
}

void OwnerLock::release() {
    if (!held())
        return;
#ifndef Q_OS_WIN
    // Removed while still held, so that nobody takes a file that is about to go.
    if (mode_ == Mode::Own)
        ::unlink(QFile::encodeName(path_).constData());
    ::close(static_cast<int>(handle_));
#else
    HANDLE handle = reinterpret_cast<HANDLE>(handle_);
    if (mode_ == Mode::Own)
        ::DeleteFileW(reinterpret_cast<const wchar_t*>(path_.utf16()));
    OVERLAPPED range = lock_range();
    ::UnlockFileEx(handle, 0, 1, 0, &range);
    ::CloseHandle(handle);
#endif
    handle_ = kNoHandle;
}

OwnerLock::Holder OwnerLock::holder_of(const QString& path) {
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.read(512)).split(QLatin1Char('\n'));
    const qint64 pid = lines.value(0).trimmed().toLongLong();
    if (pid <= 0)
        return {};
    return {lines.value(1).trimmed(), pid};
}

bool OwnerLock::is_held(const QString& path) {
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Another user's file this one may not read cannot be asked: it counts as held.
    if (fd < 0)
        return errno == EACCES;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
#else
    HANDLE handle = open_handle(path, false);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_ACCESS_DENIED && QFileInfo::exists(path);
    OVERLAPPED range = lock_range();
    const bool held = !::LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range);
    if (!held)
        ::UnlockFileEx(handle, 0, 1, 0, &range);
    ::CloseHandle(handle);
    return held;
#endif
}
