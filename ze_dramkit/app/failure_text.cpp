#include "failure_text.h"

#include "core/engine_context.h"
#include "editor_texts.h"

#include <QStringList>

#include <cerrno>

namespace {

const LangText& kind_text(Failure::Kind kind) {
    using Kind = Failure::Kind;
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
    case Kind::ValuesRefused:
        return editor_text::kReasonValuesRefused;
    case Kind::WaitCancelled:
        return editor_text::kReasonWaitCancelled;
    case Kind::SyncFailed:
        return editor_text::kReasonSyncFailed;
    }
    return editor_text::kReasonBadListing;
}

// The words of a cause; nullptr for none.
const LangText* cause_text(Failure::Cause cause) {
    using Cause = Failure::Cause;
    namespace c = editor_text::cause;
    switch (cause) {
    case Cause::None:
        return nullptr;
    case Cause::IsFolder:
        return &c::kIsFolder;
    case Cause::NotFolder:
        return &c::kNotFolder;
    case Cause::IsLink:
        return &c::kIsLink;
    case Cause::NotCreated:
        return &c::kNotCreated;
    case Cause::NotDirectlyIn:
        return &c::kNotDirectlyIn;
    case Cause::Missing:
        return &c::kMissing;
    case Cause::NotRegular:
        return &c::kNotRegular;
    case Cause::NoFlashData:
        return &c::kNoFlashData;
    case Cause::NoFlashBoot:
        return &c::kNoFlashBoot;
    case Cause::NoLoaderOpened:
        return &c::kNoLoaderOpened;
    case Cause::NothingOpened:
        return &c::kNothingOpened;
    case Cause::ListingReportsError:
        return &c::kListingReportsError;
    case Cause::ListingTooShort:
        return &c::kListingTooShort;
    case Cause::ListingLineNamesNone:
        return &c::kListingLineNamesNone;
    case Cause::ListingNameOutside:
        return &c::kListingNameOutside;
    case Cause::HeaderCutShort:
        return &c::kHeaderCutShort;
    case Cause::EntryCutShort:
        return &c::kEntryCutShort;
    case Cause::Crashed:
        return &c::kCrashed;
    case Cause::PrintedTooMuch:
        return &c::kPrintedTooMuch;
    case Cause::Stopped:
        return &c::kStopped;
    case Cause::NotExecutable:
        return &c::kNotExecutable;
    case Cause::WroteNoDump:
        return &c::kWroteNoDump;
    case Cause::NoGbkDecoder:
        return &c::kNoGbkDecoder;
    case Cause::WrongColumns:
        return &c::kWrongColumns;
    case Cause::HeaderNotGbk:
        return &c::kHeaderNotGbk;
    case Cause::RowTooLong:
        return &c::kRowTooLong;
    case Cause::RowNotGbk:
        return &c::kRowNotGbk;
    case Cause::NoNameColumn:
        return &c::kNoNameColumn;
    case Cause::Unreadable:
        return &c::kUnreadable;
    case Cause::NoFileName:
        return &c::kNoFileName;
    case Cause::FolderMissing:
        return &c::kFolderMissing;
    case Cause::LockFileNotMade:
        return &c::kLockFileNotMade;
    case Cause::JournalNotKept:
        return &c::kJournalNotKept;
    case Cause::ChangedSince:
        return &c::kChangedSince;
    }
    return nullptr;
}

// Whether the cause's words show the detail themselves.
bool cause_shows_detail(const LangText& text) {
    return QByteArray(text.en).contains("%5");
}

QString system_words(int error, const QString& language) {
    namespace s = editor_text::system_error;
    const char* chinese = nullptr;
    switch (error) {
    case EACCES:
    case EPERM:
        chinese = s::kPermissionDenied;
        break;
    case ENOSPC:
        chinese = s::kNoSpace;
        break;
    case EFBIG:
        chinese = s::kFileTooLarge;
        break;
    case EROFS:
        chinese = s::kReadOnly;
        break;
#ifdef EDQUOT
    case EDQUOT:
        chinese = s::kQuotaExceeded;
        break;
#endif
    case ENOENT:
        chinese = s::kNoSuchFile;
        break;
    case EISDIR:
        chinese = s::kIsFolder;
        break;
    case ENOTDIR:
        chinese = s::kNotFolder;
        break;
    case EIO:
        chinese = s::kInputOutput;
        break;
    case ENOEXEC:
        chinese = s::kNotExecutableFormat;
        break;
    default:
        break;
    }
    if (chinese && !is_english(language))
        return QString::fromUtf8(chinese);
    return system_error_text(error);
}

} // namespace

QString reason_text(const Failure& failure, const QString& language) {
    const auto text = [&language](const LangText& words) { return pick_text(language, words); };
    QStringList parts;
    const LangText* cause = cause_text(failure.cause);
    if (cause) {
        parts << fill_markers(text(*cause), {failure.other_path, QString::number(failure.line),
                                             QString::number(failure.count),
                                             QString::number(failure.expected), failure.detail});
    }
    if (failure.exit_code)
        parts << text(editor_text::kReasonExitCode).arg(*failure.exit_code);
    switch (failure.kind) {
    case Failure::Kind::SeveralNames:
        parts << QString::number(failure.count);
        break;
    case Failure::Kind::LockedByOther:
    case Failure::Kind::WaitCancelled: {
        const QString program =
            failure.detail.isEmpty() ? text(editor_text::kReasonOtherProgram) : failure.detail;
        parts << (failure.count > 0 ? fill_markers(text(editor_text::kReasonProcess),
                                                   {program, QString::number(failure.count)})
                                    : program);
        break;
    }
    default:
        if (failure.system_error != 0)
            parts << system_words(failure.system_error, language);
        else if (!failure.detail.isEmpty() && !(cause && cause_shows_detail(*cause)))
            parts << failure.detail;
        break;
    }
    if (!failure.parameter.isEmpty())
        parts << fill_markers(text(editor_text::kReasonParameter), {failure.parameter});
    if (!failure.tool_line.isEmpty())
        parts << failure.tool_line;
    return parts.join(is_english(language) ? QStringLiteral(": ") : QStringLiteral("："));
}

QString failure_text(const Failure& failure, const QString& language) {
    return fill_markers(pick_text(language, kind_text(failure.kind)),
                        {failure.subject, reason_text(failure, language),
                         QString::number(engine_context().tool_time_limit_seconds)});
}
