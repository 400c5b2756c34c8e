#include "image/opened_image.h"

#include "core/console_trace.h"
#include "core/file_write.h"
#include "core/owner_lock.h"
#include "core/tool_groups.h"
#include "image/safe_file.h"
#include "image/work_dir_guard.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

namespace {

// Waits for the tool groups a killed instance left running; false when one outlives the wait.
bool leftover_tools_ended(std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    while (!tool_groups::alive(work_dir::dir()).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Everything in output/ but the lock and the list of temporary files in flight, which the
// start goes through next: components, dumps and apply files of the killed instance's loader.
void remove_left_scratch(const QString& lock_file) {
    const QString pending = QStringLiteral(ZE_PENDING_LIST);
    const QFileInfoList entries =
        QDir(work_dir::dir())
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == pending ||
            entry.absoluteFilePath() == QFileInfo(lock_file).absoluteFilePath())
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
    trace_line(QStringLiteral("work folder taken over from a killed instance: ") + work_dir::dir() +
               QStringLiteral(" cleared"));
}

} // namespace

QString WorkFolderLock::lock_file() {
    return work_dir::dir() + QStringLiteral("/.ze_dramkit.lock");
}

WorkFolderLock::WorkFolderLock() = default;

WorkFolderLock::~WorkFolderLock() = default;

Outcome<WorkFolderLock::Claim> WorkFolderLock::claim(std::chrono::milliseconds leftover_wait) {
    if (const std::optional<Failure> unusable = work_dir::prepare())
        return *unusable;
    // A lock file that is there before the claim was left by a killed instance, or is held.
    const bool left_behind = QFileInfo::exists(lock_file());
    lock_ = std::make_unique<OwnerLock>(lock_file());
    switch (lock_->try_take()) {
    case OwnerLock::Result::Taken:
        // Left by a window of an earlier release killed while it removed a stale lock.
        QFile::remove(lock_file() + QStringLiteral(".rmlock"));
        if (left_behind) {
            if (!leftover_tools_ended(leftover_wait)) {
                lock_->release();
                return Claim::InUse;
            }
            remove_left_scratch(lock_file());
        }
        tool_groups::clear(work_dir::dir());
        // The folder is ours now: a run killed in the middle of a generation left its
        // temporary files beside their targets.
        safe_file::remove_left_temp_files();
        return Claim::Taken;
    case OwnerLock::Result::Busy:
        return Claim::InUse;
    case OwnerLock::Result::Failed:
        break;
    }
    if (const int error = lock_->error())
        return Failure::system(Failure::Kind::WorkDirUnusable, lock_file(), error);
    return Failure{Failure::Kind::WorkDirUnusable, Failure::Cause::LockFileNotMade, lock_file()};
}

QString WorkFolderLock::folder() {
    return QDir::toNativeSeparators(QDir::currentPath());
}
