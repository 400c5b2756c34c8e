/*
 * Builds failure records and turns them into one line of English. A cause selects a pattern with
 * numbered markers, fill_markers puts the record's fields into it, and describe joins that with
 * the exit code, system error, parameter and tool output. The factory functions fill in the system
 * error number when they know it, and describe then prefers that number's text to the stored
 * detail.
 */
#include "core/failure.h"

#include <QFileDevice>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {

// The trace's English words for a cause; the data it names come from the fields.
QString cause_words(const Failure& f) {
    // The order of this list fixes what the markers in cause_pattern mean: %1 the other path, %2
    // the line, %3 the count, %4 the expected number, %5 the detail. Reordering it would put the
    // wrong data into every pattern that has a marker.
    return fill_markers(cause_pattern(f.cause),
                        {f.other_path, QString::number(f.line), QString::number(f.count),
                         QString::number(f.expected), f.detail});
}

// Causes whose words carry the detail themselves.
bool cause_holds_detail(Failure::Cause cause) {
    // Lets describe avoid printing the detail twice, once inside the pattern and once after it.
    return cause_pattern(cause).contains(QLatin1String("%5"));
}

} // namespace

// Returns the pattern with its markers still unfilled. A new pattern must keep the marker numbers
// used by cause_words, and one that shows the detail must do so through %5, because
// cause_holds_detail looks for exactly that.
QString cause_pattern(Failure::Cause cause) {
    using Cause = Failure::Cause;
    switch (cause) {
    case Cause::None:
        return QString();
    case Cause::IsFolder:
        return QStringLiteral("is a folder");
    case Cause::NotFolder:
        return QStringLiteral("is not a folder");
    case Cause::IsLink:
        return QStringLiteral("is a link to %1");
    case Cause::NotCreated:
        return QStringLiteral("could not be created");
    case Cause::NotDirectlyIn:
        return QStringLiteral("does not lie directly in %1");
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
        return QStringLiteral("the unpack listing reports: %5");
    case Cause::ListingTooShort:
        return QStringLiteral("the unpack listing has %3 lines, too few to name the components");
    case Cause::ListingLineNamesNone:
        return QStringLiteral("line %2 of the unpack listing names no file: %5");
    case Cause::ListingNameOutside:
        return QStringLiteral("line %2 of the unpack listing names no file directly in %1: %5");
    case Cause::HeaderCutShort:
        // The unit of %3 changes with the cause: bytes held here, an offset in the next case,
        // megabytes for PrintedTooMuch, lines or cells elsewhere. Whoever sets count must set it
        // in the unit its pattern names.
        return QStringLiteral("the loader header needs %4 bytes, the file holds %3");
    case Cause::EntryCutShort:
        return QStringLiteral("the %5 entry at offset %3 is cut short");
    case Cause::Crashed:
        return QStringLiteral("crashed");
    case Cause::PrintedTooMuch:
        return QStringLiteral("the tool printed more than %3 MB");
    case Cause::Stopped:
        return QStringLiteral("stopped by %5");
    case Cause::NotExecutable:
        return QStringLiteral("is not executable (mode %5)");
    case Cause::WroteNoDump:
        return QStringLiteral("it wrote no dump");
    case Cause::NoGbkDecoder:
        return QStringLiteral("this Qt has no GBK decoder");
    case Cause::WrongColumns:
        return QStringLiteral("it has %3 columns, %4 expected");
    case Cause::HeaderNotGbk:
        return QStringLiteral("its header row holds bytes that are not GBK");
    case Cause::RowTooLong:
        return QStringLiteral("row %2 has %3 cells, %4 expected");
    case Cause::RowNotGbk:
        return QStringLiteral("row %2 holds bytes that are not GBK");
    case Cause::NoNameColumn:
        return QStringLiteral("the generic description table has no column \"%5\"");
    case Cause::Unreadable:
        return QStringLiteral("it cannot be read");
    case Cause::NoFileName:
        return QStringLiteral("no file name given");
    case Cause::FolderMissing:
        return QStringLiteral("the folder %1 does not exist");
    case Cause::LockFileNotMade:
        return QStringLiteral("the lock file could not be made");
    case Cause::JournalNotKept:
        return QStringLiteral("the write journal cannot be kept");
    case Cause::ChangedSince:
        return QStringLiteral("it changed since");
    }
    return QString();
}

// Replaces each marker by its own number, whichever others the pattern contains. With QString::arg
// the lowest marker present would take the first value, so "row %2 has %3 cells" would get the
// path as its row. Inserted values are not scanned again, so a file name containing "%5" stays
// intact.
QString fill_markers(const QString& pattern, const QStringList& values) {
    QString text;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Markers have a single digit: "%12" is marker 1 followed by a 2. A percent sign at the
        // end, before a non-digit or before 0 gives a negative index and is copied as ordinary
        // text, as is a number beyond the list.
        const int index = i + 1 < pattern.size() ? pattern.at(i + 1).digitValue() - 1 : -1;
        if (pattern.at(i) == QLatin1Char('%') && index >= 0 && index < values.size()) {
            text += values.at(index);
            // Skips the digit as well, which would otherwise be copied after the value.
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    return text;
}

QString system_error_text(int error) {
#ifdef Q_OS_WIN
    // Qt takes a number there for the system's own error code, not for an errno.
    return QString::fromLocal8Bit(std::strerror(error));
#else
    return qt_error_string(error);
#endif
}

// Keeps both the number and its text, so the detail is readable even to code that ignores
// system_error.
Failure Failure::system(Kind kind, QString subject, int error) {
    Failure failure{kind, std::move(subject), system_error_text(error)};
    failure.system_error = error;
    return failure;
}

// Must be called straight after the failed operation, while errno still belongs to it. The number
// is kept only if the reason is exactly the system's text for it; otherwise errno may be left over
// from something unrelated, and the reason stands as plain detail.
Failure Failure::of_reason(Kind kind, QString subject, QString reason) {
    // Read first, because building the strings below may allocate memory and change errno.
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
    // Tests whether a code is present, not its value, so an exit with code 0 is reported too.
    if (exit_code)
        reason << QStringLiteral("exited with code %1").arg(*exit_code);
    switch (kind) {
    case Kind::SeveralNames:
        reason << QString::number(count);
        break;
    // For this kind, detail is the holder's name and count its process number. "zdk" with 412
    // gives "zdk (process 412)"; with neither known, the text is "another program".
    case Kind::LockedByOther:
        reason << (detail.isEmpty() ? QStringLiteral("another program") : detail) +
                      (count > 0 ? QStringLiteral(" (process %1)").arg(count) : QString());
        break;
    default:
        // The number wins over the detail, which for failures made by system() is the same text
        // and would only repeat it.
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
    // With no reason the subject stands alone, and with no subject the reason does, so no stray
    // colon appears. If both are empty, so is the result.
    if (words.isEmpty())
        return subject;
    if (subject.isEmpty())
        return words;
    return subject + QStringLiteral(": ") + words;
}
