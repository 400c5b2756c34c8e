#include "image/target_lock.h"

#include "core/engine_context.h"
#include "core/owner_lock.h"
#include "core/stop_request.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

namespace {

// The targets this process holds, with how many of its locks hold each: zdk holds its input
// from the open to the write, and the write takes the same lock again.
QHash<QString, int>& held_here() {
    static QHash<QString, int> held;
    return held;
}

// Short enough that a stop or a Cancel is answered at once, and runs queued on one file follow
// each other closely.
constexpr unsigned long kPollMs = 20;

} // namespace

TargetLock::TargetLock(const QString& target)
    : shown_(target)
    , target_(resolved(target)) {}

TargetLock::~TargetLock() {
    release();
}

QString TargetLock::resolved(const QString& target) {
    const QFileInfo info(target);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A new file: its folder resolved, so that every name of that folder meets one lock.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

QString TargetLock::lock_file(const QString& target) {
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return target.left(slash + 1) + QLatin1Char('.') + target.mid(slash + 1) +
           QStringLiteral(".lock");
}

std::optional<Failure> TargetLock::acquire(std::chrono::milliseconds wait) {
    release();
    const auto held = held_here().find(target_);
    if (held != held_here().end()) {
        ++*held;
        nested_ = true;
        return std::nullopt;
    }
    const QDeadlineTimer deadline(wait);
    announced_ = false;
    // A file the system cannot lock, so the other lock alone stands.
    const auto unlockable = [](const std::optional<Failure>& failure) {
        return failure && failure->kind == Failure::Kind::WriteFailed && failure->system_error != 0;
    };
    lock_ = std::make_unique<OwnerLock>(lock_file(target_));
    std::optional<Failure> failure = wait_for(*lock_, lock_file(target_), deadline, wait);
    // No lock file can be made beside it (a folder the user may not write, a name at the
    // system's length limit): the target itself is locked, as every writer locks it after
    // the lock file, so one that can make the lock file and one that cannot still take
    // turns. A new target has nothing to protect yet; its write meets the same fault and
    // names it.
    if (unlockable(failure)) {
        failure.reset();
        lock_.reset();
    }
#ifdef Q_OS_WIN
    // Windows replaces no file that is open, and a writer that made the lock file replaces the
    // target: only one that could not make it locks the file itself, and writes into it.
    const bool lock_itself = !lock_;
#else
    const bool lock_itself = true;
#endif
    if (!failure && lock_itself && QFileInfo::exists(target_)) {
        itself_ = std::make_unique<OwnerLock>(target_, OwnerLock::Mode::Existing);
        failure = wait_for(*itself_, target_, deadline, wait);
        if (unlockable(failure)) {
            failure.reset();
            itself_.reset();
        }
    }
    if (failure) {
        lock_.reset();
        itself_.reset();
        return failure;
    }
    held_here().insert(target_, 1);
    held_ = true;
    return std::nullopt;
}

std::optional<Failure> TargetLock::wait_for(OwnerLock& lock, const QString& lock_path,
                                            const QDeadlineTimer& deadline,
                                            std::chrono::milliseconds wait) {
    const EngineContext& context = engine_context();
    while (true) {
        switch (lock.try_take()) {
        case OwnerLock::Result::Taken:
            return std::nullopt;
        case OwnerLock::Result::Failed:
            return Failure::system(Failure::Kind::WriteFailed, lock_path, lock.error());
        case OwnerLock::Result::Busy:
            break;
        }
        const OwnerLock::Holder holder = OwnerLock::holder_of(lock_path);
        if (const int signal = stop_request::stop_signal()) {
            Failure stopped{Failure::Kind::WriteFailed, Failure::Cause::Stopped, shown_};
            stopped.detail = stop_request::signal_name(signal);
            return stopped;
        }
        const auto by_holder = [&holder, this](Failure::Kind kind) {
            Failure failure{kind, shown_, holder.program};
            failure.count = holder.pid;
            return failure;
        };
        if (deadline.hasExpired())
            return by_holder(Failure::Kind::LockedByOther);
        if (context.on_lock_wait &&
            !context.on_lock_wait(
                {shown_, holder.program, holder.pid,
                 static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(wait).count()),
                 !announced_}))
            return by_holder(Failure::Kind::WaitCancelled);
        announced_ = true;
        QThread::msleep(kPollMs);
    }
}

void TargetLock::release() {
    if (nested_ || held_) {
        const auto held = held_here().find(target_);
        if (held != held_here().end() && --*held == 0)
            held_here().erase(held);
    }
    nested_ = false;
    held_ = false;
    itself_.reset();
    lock_.reset();
}
