#include "core/failure.h"

#include <QFileDevice>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {

// The trace's English words for a cause; the data it names come from the fields.
QString cause_words(const Failure& f) {
    using Cause = Failure::Cause;
    switch (f.cause) {
    case Cause::None:
        return QString();
    case Cause::IsFolder:
        return QStringLiteral("is a folder");
    case Cause::NotFolder:
        return QStringLiteral("is not a folder");
    case Cause::IsLink:
        return QStringLiteral("is a link to %1").arg(f.other_path);
    case Cause::NotCreated:
        return QStringLiteral("could not be created");
    case Cause::NotDirectlyIn:
        return QStringLiteral("does not lie directly in %1").arg(f.other_path);
    case Cause::Missing:
        return QStringLiteral("does not exist");
    case Cause::NotRegular:
        return QStringLiteral("is not a regular file");
    case Cause::NoFlashData:
        return QStringLiteral("the loader has no flash-data component");
    case Cause::NoFlashBoot:
        return QStringLiteral("the loader has no flash-boot component");
    case Cause::NoLoaderOpened:
        return QStringLiteral("no loader image was opened");
    case Cause::NothingOpened:
        return QStringLiteral("no image was opened");
    case Cause::ListingReportsError:
        return QStringLiteral("the unpack listing reports: ") + f.detail;
    case Cause::ListingTooShort:
        return QStringLiteral("the unpack listing has %1 lines, too few to name the components")
            .arg(f.count);
    case Cause::ListingLineNamesNone:
        return QStringLiteral("line %1 of the unpack listing names no file: %2")
            .arg(f.line)
            .arg(f.detail);
    case Cause::ListingNameOutside:
        return QStringLiteral("line %1 of the unpack listing names no file directly in %2: %3")
            .arg(f.line)
            .arg(f.other_path, f.detail);
    case Cause::HeaderCutShort:
        return QStringLiteral("the loader header needs %1 bytes, the file holds %2")
            .arg(f.expected)
            .arg(f.count);
    case Cause::EntryCutShort:
        return QStringLiteral("the %1 entry at offset %2 is cut short").arg(f.detail).arg(f.count);
    case Cause::Crashed:
        return QStringLiteral("crashed");
    case Cause::PrintedTooMuch:
        return QStringLiteral("the tool printed more than %1 MB").arg(f.count);
    case Cause::Stopped:
        return QStringLiteral("stopped by ") + f.detail;
    case Cause::NotExecutable:
        return QStringLiteral("is not executable (mode %1)").arg(f.detail);
    case Cause::WroteNoDump:
        return QStringLiteral("it wrote no dump");
    case Cause::NoGbkDecoder:
        return QStringLiteral("this Qt has no GBK decoder");
    case Cause::WrongColumns:
        return QStringLiteral("it has %1 columns, %2 expected").arg(f.count).arg(f.expected);
    case Cause::HeaderNotGbk:
        return QStringLiteral("its header row holds bytes that are not GBK");
    case Cause::RowTooLong:
        return QStringLiteral("row %1 has %2 cells, %3 expected")
            .arg(f.line)
            .arg(f.count)
            .arg(f.expected);
    case Cause::RowNotGbk:
        return QStringLiteral("row %1 holds bytes that are not GBK").arg(f.line);
    case Cause::NoNameColumn:
        return QStringLiteral("the generic description table has no column \"%1\"").arg(f.detail);
    case Cause::Unreadable:
        return QStringLiteral("it cannot be read");
    case Cause::NoFileName:
        return QStringLiteral("no file name given");
    case Cause::FolderMissing:
        return QStringLiteral("the folder %1 does not exist").arg(f.other_path);
    case Cause::LockFileNotMade:
        return QStringLiteral("the lock file could not be made");
    case Cause::JournalNotKept:
        return QStringLiteral("the write journal cannot be kept");
    case Cause::ChangedSince:
        return QStringLiteral("it changed since");
    }
    return QString();
}

// Causes whose words carry the detail themselves.
bool cause_holds_detail(Failure::Cause cause) {
    using Cause = Failure::Cause;
    return cause == Cause::ListingReportsError || cause == Cause::ListingLineNamesNone ||
           cause == Cause::ListingNameOutside || cause == Cause::EntryCutShort ||
           cause == Cause::Stopped || cause == Cause::NoNameColumn || cause == Cause::NotExecutable;
}

} // namespace

QString system_error_text(int error) {
#ifdef Q_OS_WIN
    // Qt takes a number there for the system's own error code, not for an errno.
    return QString::fromLocal8Bit(std::strerror(error));
#else
    return qt_error_string(error);
#endif
}

Failure Failure::system(Kind kind, QString subject, int error) {
    Failure failure{kind, std::move(subject), system_error_text(error)};
    failure.system_error = error;
    return failure;
}

Failure Failure::of_reason(Kind kind, QString subject, QString reason) {
    const int error = errno;
    Failure failure{kind, std::move(subject), std::move(reason)};
#ifdef Q_OS_WIN
    // Qt's reasons there come from the system's own error codes, which are no errno.
    Q_UNUSED(error);
#else
    // Qt words an error number as qt_error_string does; any other text is Qt's own.
    if (error != 0 && failure.detail == qt_error_string(error))
        failure.system_error = error;
#endif
    return failure;
}

Failure Failure::of_file(Kind kind, QString subject, const QFileDevice& file) {
    return of_reason(kind, std::move(subject), file.errorString());
}

QString Failure::describe() const {
    QStringList reason;
    if (cause != Cause::None)
        reason << cause_words(*this);
    if (exit_code)
        reason << QStringLiteral("exited with code %1").arg(*exit_code);
    switch (kind) {
    case Kind::SeveralNames:
        reason << QString::number(count);
        break;
    case Kind::LockedByOther:
        reason << (detail.isEmpty() ? QStringLiteral("another program") : detail) +
                      (count > 0 ? QStringLiteral(" (process %1)").arg(count) : QString());
        break;
    default:
        if (system_error != 0)
            reason << system_error_text(system_error);
        else if (!detail.isEmpty() && !cause_holds_detail(cause))
            reason << detail;
        break;
    }
    if (!parameter.isEmpty())
        reason << QStringLiteral("the value of ") + parameter;
    if (!tool_line.isEmpty())
        reason << tool_line;
    const QString words = reason.join(QStringLiteral(": "));
    if (words.isEmpty())
        return subject;
    if (subject.isEmpty())
        return words;
    return subject + QStringLiteral(": ") + words;
}
