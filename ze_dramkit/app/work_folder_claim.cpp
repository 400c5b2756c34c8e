/*
 * Lets start-up go on or stops it over the working folder, and reports how interrupted writes
 * ended. Both functions send one text, English first and then Chinese, to the trace and to a
 * message box without a parent window. Only the claim has a result the caller must act on.
 */
#include "work_folder_claim.h"

#include "core/console_trace.h"
#include "failure_text.h"
#include "image/image_writer.h"
#include "image/opened_image.h"
#include "login_texts.h"

#include <QDir>
#include <QMessageBox>

bool claim_work_folder(WorkFolderLock& lock) {
    const Outcome<WorkFolderLock::Claim> claim = lock.claim();
    if (!claim.ok()) {
        trace_line(QStringLiteral("work folder not locked: ") + claim.failure().describe());
        return true;
    }
    // A claim that failed has already returned true above, so what passes this line is a folder
    // that another instance holds.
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

void end_interrupted_writes_at_start() {
    QStringList lines;
    for (const InterruptedWrite& write : end_interrupted_writes()) {
        const QString file = QDir::toNativeSeparators(write.file);
        const QString kept = QDir::toNativeSeparators(write.kept_in);
        // Each write gives one line per language: two interrupted writes make four lines, each
        // English line followed by its Chinese one.
        for (const bool english : {true, false}) {
            switch (write.ending) {
            case InterruptedWrite::Ending::RolledBack:
                lines << QString::fromUtf8(english ? login_text::kWriteRolledBack.en
                                                   : login_text::kWriteRolledBack.zh)
                             .arg(file);
                break;
            case InterruptedWrite::Ending::Finished:
                lines << QString::fromUtf8(english ? login_text::kWriteFinished.en
                                                   : login_text::kWriteFinished.zh)
                             .arg(file);
                break;
            case InterruptedWrite::Ending::Left:
                // Only this ending reads `why`, and it does so unchecked, so a write that is Left
                // must carry its reason.
                lines << QString::fromUtf8(english ? login_text::kWriteLeft.en
                                                   : login_text::kWriteLeft.zh)
                             .arg(file,
                                  reason_text(*write.why, english ? QStringLiteral("English")
                                                                  : QStringLiteral("中文")),
                                  kept);
                break;
            }
        }
    }
    // With nothing interrupted there is neither a trace line nor a box, so an ordinary start stays
    // silent.
    if (lines.isEmpty())
        return;
    trace_line(lines.join(QLatin1Char('\n')));
    QMessageBox::information(nullptr, QStringLiteral("Information"), lines.join(QLatin1Char('\n')));
}
