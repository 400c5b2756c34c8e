#include "work_folder_claim.h"

#include "core/console_trace.h"
#include "image/work_folder_lock.h"
#include "login_texts.h"

#include <QMessageBox>

bool claim_work_folder(WorkFolderLock& lock) {
    const Outcome<WorkFolderLock::Claim> claim = lock.claim();
    if (!claim.ok()) {
        trace_line(QStringLiteral("work folder not locked: ") + claim.failure().describe());
        return true;
    }
    if (claim.value() == WorkFolderLock::Claim::Taken)
        return true;
    const QString folder = WorkFolderLock::folder();
    const QString text = QString::fromUtf8(login_text::kFolderInUse.en).arg(folder) +
                         QLatin1Char('\n') +
                         QString::fromUtf8(login_text::kFolderInUse.zh).arg(folder);
    trace_line(text);
    QMessageBox::critical(nullptr, QStringLiteral("Error"), text);
    return false;
}
