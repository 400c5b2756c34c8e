#pragma once

#include "core/failure.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class OwnerLock;
class QDeadlineTimer;

// One read-modify-write of a user's file at a time, the window's overwrite and zdk's
// --in-place alike: a lock file ".NAME.lock" beside the file, held from the open or the check
// that the file is unchanged to the rename. Whatever name reaches the file (a link, a relative
// path) the lock is the resolved file's. Its owner is whoever holds the system's lock on it,
// so one that died, left it empty or runs in another process namespace stands in nobody's way.
// The file itself is locked too, after the lock file, which is all a writer can lock where no
// lock file can be made beside it.
class TargetLock {
public:
    explicit TargetLock(const QString& target);
    ~TargetLock();
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // Waits up to `wait` for another holder to finish, telling the engine context's
    // on_lock_wait as it waits; a file this process holds already is taken again at once.
    // LockedByOther names that holder when it is still there after the wait; a stop request
    // ends the wait at once (WriteFailed), and so does on_lock_wait's no (WaitCancelled).
    std::optional<Failure> acquire(std::chrono::milliseconds wait);
    void release();

    // The file a lock for `target` is taken on: the resolved file, absolute.
    static QString resolved(const QString& target);
    // The lock file for `target`.
    static QString lock_file(const QString& target);

private:
    std::optional<Failure> wait_for(OwnerLock& lock, const QString& lock_path,
                                    const QDeadlineTimer& deadline, std::chrono::milliseconds wait);

    QString shown_;                     // the name as given, for the failures
    QString target_;                    // the resolved file
    std::unique_ptr<OwnerLock> lock_;   // the lock file, where one can be made
    std::unique_ptr<OwnerLock> itself_; // the target itself, where it exists
    bool held_ = false;
    bool nested_ = false;    // this process held the target already
    bool announced_ = false; // the wait was told to the context
};
