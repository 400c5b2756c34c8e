#pragma once

#include "core/failure.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class QLockFile;

// One read-modify-write of a user's file at a time, the window's overwrite and zdk's
// --in-place alike: a lock file ".NAME.lock" beside the target, held from the check that
// the file is unchanged to the rename. A holder that died leaves a lock that the next one
// takes over. Where the folder takes no new file, the target itself is locked instead.
class TargetLock {
public:
    explicit TargetLock(const QString& target);
    ~TargetLock();
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // Waits up to `wait` for another holder to finish; a target this process holds already is
    // taken again at once. LockedByOther when that holder is still there after the wait: its
    // program as the detail and its process id as the count, where the lock names them.
    std::optional<Failure> acquire(std::chrono::milliseconds wait);
    void release();

    // The lock file for `target`.
    static QString lock_file(const QString& target);

private:
    std::optional<Failure> take(std::chrono::milliseconds wait);
    std::optional<Failure> lock_target_itself(std::chrono::milliseconds wait);

    QString target_;
    std::unique_ptr<QLockFile> lock_;
    int target_fd_ = -1;
    bool nested_ = false; // this process held the target already
};
