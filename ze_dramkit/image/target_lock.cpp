#include "image/target_lock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QThread>

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// The targets this process holds, with how many of its locks hold each: zdk holds its input
// from the open to the write, and the write takes the same lock again.
QHash<QString, int>& held_here() {
    static QHash<QString, int> held;
    return held;
}

} // namespace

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
    const auto held = held_here().find(lock_file(target_));
    if (held != held_here().end()) {
        ++*held;
        nested_ = true;
        return std::nullopt;
    }
    std::optional<Failure> failure = take(wait);
    if (!failure)
        held_here().insert(lock_file(target_), 1);
    return failure;
}

std::optional<Failure> TargetLock::take(std::chrono::milliseconds wait) {
    lock_ = std::make_unique<QLockFile>(lock_file(target_));
    // A write takes seconds; a lock is stale only when its holder is gone, never by age.
    lock_->setStaleLockTime(0);
    // Polled at a short step: QLockFile's own wait doubles its sleeps, so runs queued on one
    // file would each sleep far longer than the one before them takes.
    const QDeadlineTimer deadline(wait);
    while (!lock_->tryLock(0)) {
        if (lock_->error() != QLockFile::LockFailedError || deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    if (lock_->isLocked())
        return std::nullopt;
    const QLockFile::LockError error = lock_->error();
    if (error == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString program;
        lock_->getLockInfo(&pid, &host, &program);
        lock_.reset();
        Failure locked{Failure::Kind::LockedByOther, target_, program};
        locked.count = pid;
        return locked;
    }
    lock_.reset();
    // No lock file can be made beside it (a folder the user may not write, a full disk): an
    // existing target is locked itself; a new one has nothing to protect yet, and its write
    // meets the same fault and names it.
    if (!QFileInfo::exists(target_))
        return std::nullopt;
    return lock_target_itself(wait);
}

std::optional<Failure> TargetLock::lock_target_itself(std::chrono::milliseconds wait) {
#ifndef Q_OS_WIN
    target_fd_ = ::open(QFile::encodeName(target_).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (target_fd_ < 0)
        return Failure::system(Failure::Kind::WriteFailed, target_, errno);
    const QDeadlineTimer deadline(wait);
    while (::flock(target_fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK || deadline.hasExpired()) {
            const int error = errno;
            ::close(target_fd_);
            target_fd_ = -1;
            if (error == EWOULDBLOCK)
                return Failure{Failure::Kind::LockedByOther, target_};
            return Failure::system(Failure::Kind::WriteFailed, target_, error);
        }
        QThread::msleep(20);
    }
    return std::nullopt;
#else
    Q_UNUSED(wait);
    return Failure::system(Failure::Kind::WriteFailed, lock_file(target_), EACCES);
#endif
}

void TargetLock::release() {
    const bool holding = nested_ || lock_ || target_fd_ >= 0;
    if (holding) {
        const auto held = held_here().find(lock_file(target_));
        if (held != held_here().end() && --*held == 0)
            held_here().erase(held);
    }
    nested_ = false;
    lock_.reset();
#ifndef Q_OS_WIN
    if (target_fd_ >= 0) {
        ::close(target_fd_);
        target_fd_ = -1;
    }
#endif
}
