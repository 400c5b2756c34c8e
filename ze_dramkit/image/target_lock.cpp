#include "image/target_lock.h"

#include "core/file_write.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

TargetLock::TargetLock(const QString& target)
    : target_(target) {}

TargetLock::~TargetLock() {
    release();
}

QString TargetLock::lock_file(const QString& target) {
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return target.left(slash + 1) + QLatin1Char('.') + target.mid(slash + 1) +
           QStringLiteral(".lock");
}

std::optional<Failure> TargetLock::acquire(std::chrono::milliseconds wait) {
    release();
    lock_ = std::make_unique<QLockFile>(lock_file(target_));
    // A write takes seconds; a lock is stale only when its holder is gone, never by age.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(static_cast<int>(wait.count())))
        return std::nullopt;
    const QLockFile::LockError error = lock_->error();
    if (error == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        lock_->getLockInfo(&pid, &host, &program);
        lock_.reset();
        return Failure{Failure::Kind::LockedByOther, target_,
                       QStringLiteral("%1 (process %2)")
                           .arg(program.isEmpty() ? QStringLiteral("another program") : program)
                           .arg(pid)};
    }
    lock_.reset();
    if (error == QLockFile::PermissionError)
        return lock_target_itself(wait);
    return Failure{Failure::Kind::WriteFailed, lock_file(target_),
                   QStringLiteral("the lock file could not be made")};
}

std::optional<Failure> TargetLock::lock_target_itself(std::chrono::milliseconds wait) {
#ifndef Q_OS_WIN
    target_fd_ = ::open(QFile::encodeName(target_).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (target_fd_ < 0)
        return Failure{Failure::Kind::WriteFailed, target_, file_write::system_reason(errno)};
    const QDeadlineTimer deadline(wait);
    while (::flock(target_fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            const int error = errno;
            ::close(target_fd_);
            target_fd_ = -1;
            if (error == EWOULDBLOCK)
                return Failure{Failure::Kind::LockedByOther, target_,
                               QStringLiteral("another program")};
            return Failure{Failure::Kind::WriteFailed, target_, file_write::system_reason(error)};
        }
        QThread::msleep(20);
    }
    return std::nullopt;
#else
    Q_UNUSED(wait);
    return Failure{Failure::Kind::WriteFailed, lock_file(target_),
                   QStringLiteral("Permission denied")};
#endif
}

void TargetLock::release() {
    lock_.reset();
#ifndef Q_OS_WIN
    if (target_fd_ >= 0) {
        ::close(target_fd_);
        target_fd_ = -1;
    }
#endif
}
