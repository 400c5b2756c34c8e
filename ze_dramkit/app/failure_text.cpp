/*
 * Turns a failure of the engine into one sentence: its kind selects a pattern, the window's
 * language selects the half of it, and the failure's subject and detail fill the markers. Nothing
 * is kept between calls.
 */
#include "failure_text.h"

#include "core/engine_context.h"
#include "editor_texts.h"
#include "reason_words.h"

namespace {

const LangText& reason_text(Failure::Kind kind) {
    using Kind = Failure::Kind;
    // There is no default branch, so a compiler that checks enum switches can point out a newly
    // added kind that has no text here.
    switch (kind) {
    case Kind::ToolUnrunnable:
        return editor_text::kReasonToolUnrunnable;
    case Kind::ToolFailed:
        return editor_text::kReasonToolFailed;
    case Kind::ToolTimedOut:
        return editor_text::kReasonToolTimedOut;
    case Kind::NotFound:
        return editor_text::kReasonNotFound;
    case Kind::NotRegularFile:
        return editor_text::kReasonNotRegularFile;
    case Kind::ReadFailed:
        return editor_text::kReasonReadFailed;
    case Kind::WriteFailed:
        return editor_text::kReasonWriteFailed;
    case Kind::SeveralNames:
        return editor_text::kReasonSeveralNames;
    case Kind::LockedByOther:
        return editor_text::kReasonLockedByOther;
    case Kind::ChangedSinceOpened:
        return editor_text::kReasonChangedSinceOpened;
    case Kind::VerifyMismatch:
        return editor_text::kReasonVerifyMismatch;
    case Kind::NoParameters:
        return editor_text::kReasonNoParameters;
    case Kind::BadListing:
        return editor_text::kReasonBadListing;
    case Kind::LoaderInWorkDir:
        return editor_text::kReasonLoaderInWorkDir;
    case Kind::WorkDirUnusable:
        return editor_text::kReasonWorkDirUnusable;
    case Kind::TableMissing:
        return editor_text::kReasonTableMissing;
    case Kind::TableUnusable:
        return editor_text::kReasonTableUnusable;
    case Kind::WaitCancelled:
        return editor_text::kReasonWaitCancelled;
    case Kind::SyncFailed:
        return editor_text::kReasonSyncFailed;
    }
    // Reached only by a value outside the cases above; its pattern "%1: %2" shows subject and
    // detail without claiming a cause.
    return editor_text::kReasonBadListing;
}

} // namespace

QString failure_text(const Failure& failure, const QString& language) {
    // Each marker by its own number and in one pass: not every text uses all three, and a
    // path or a tool's words holding "%2" stay as they are.
    const QString pattern = pick_text(language, reason_text(failure.kind));
    // The order is the marker numbering: %1 is index 0, %2 index 1, %3 index 2. A fourth value
    // also needs the digit limit below raised.
    const QString values[] = {failure.subject, reason_words(failure.detail, language),
                              QString::number(engine_context().tool_time_limit_seconds)};
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // At the last character the digit is a null QChar, which is below '1', so a trailing "%"
        // is copied as it stands; so is "%4".
        const QChar digit = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (pattern.at(i) == QLatin1Char('%') && digit >= QLatin1Char('1') &&
            digit <= QLatin1Char('3')) {
            // With "%2: %1", subject "/a%2.bin" and detail "denied", the result is "denied:
            // /a%2.bin", because inserted text is never scanned again.
            text += values[digit.unicode() - '1'];
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}
