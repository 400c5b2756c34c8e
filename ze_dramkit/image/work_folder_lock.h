#pragma once

#include "core/failure.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class OwnerLock;

// One running instance per working folder: the scratch files in output/ have fixed names, so
// a second instance would pack the first one's components into its loader. The owner is the
// instance that holds the system's lock on output/.ze_dramkit.lock, so a lock file nobody
// holds (left by a kill or a power cut, empty or not) is taken over at once.
class WorkFolderLock {
public:
    enum class Claim {
        Taken,    // this instance owns the folder until the lock is destroyed
        InUse,    // another running instance owns it
        Unusable, // output/ cannot hold a lock; failure() says why
    };

    WorkFolderLock();
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

    // A lock left by an instance that was killed is taken over, however old it is; a lock of
    // a running instance is never taken, however long it has run. Before a takeover every
    // tool group the killed instance noted must have ended (waited for up to `leftover_wait`,
    // InUse while one still runs), and then the scratch files it left are removed, so
    // nothing of its loader mixes with the next one's. Taking the folder removes the temporary
    // files that a killed run left beside their targets.
    Claim claim(std::chrono::milliseconds leftover_wait = std::chrono::seconds(10));
    const Failure& failure() const { return failure_; }

    // The working folder as the messages name it.
    static QString folder();
    // The lock file, inside the work directory: output/.ze_dramkit.lock for the window.
    static QString lock_file();

private:
    std::unique_ptr<OwnerLock> lock_;
    Failure failure_{Failure::Kind::WorkDirUnusable, QString(), QString()};
};
