#include "image/work_folder_lock.h"

#include "image/safe_file.h"
#include "image/work_dir_guard.h"

#include <QDir>
#include <QLockFile>

QString WorkFolderLock::lock_file() {
    return work_dir::dir() + QStringLiteral("/.ze_dramkit.lock");
}

WorkFolderLock::WorkFolderLock() = default;

WorkFolderLock::~WorkFolderLock() = default;

WorkFolderLock::Claim WorkFolderLock::claim() {
    if (const std::optional<Failure> unusable = work_dir::prepare()) {
        failure_ = *unusable;
        return Claim::Unusable;
    }
    lock_ = std::make_unique<QLockFile>(lock_file());
    // Age says nothing here: an editing session may run for days. Staleness comes only from
    // the owner's process being gone.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        // The folder is ours now: a run killed in the middle of a generation left its
        // temporary files beside their targets.
        safe_file::remove_left_temp_files();
        return Claim::Taken;
    }
    if (lock_->error() == QLockFile::LockFailedError)
        return Claim::InUse;
    failure_ = Failure{Failure::Kind::WorkDirUnusable, lock_file(),
                       lock_->error() == QLockFile::PermissionError
                           ? QStringLiteral("Permission denied")
                           : QStringLiteral("the lock file could not be made")};
    return Claim::Unusable;
}

QString WorkFolderLock::folder() {
    return QDir::toNativeSeparators(QDir::currentPath());
}
