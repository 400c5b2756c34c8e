#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>

class QFileDevice;

// Why an engine operation did not do its work. The engine only fills it in; each front end
// words the kind, the cause and the fields in its own language: nothing of it is a sentence
// to be read back.
struct Failure {
    enum class Kind {
        ToolUnrunnable,     // the tool is missing or cannot be started
        ToolFailed,         // it crashed or exited non-zero
        ToolTimedOut,       // killed after the time limit
        NotFound,           // nothing exists at the path
        NotRegularFile,     // a FIFO, device, socket or directory where a file belongs
        ReadFailed,         // the system's reason in system_error or detail
        WriteFailed,        // the system's reason, such as ENOSPC
        SeveralNames,       // a file with more hard links than one; count: how many
        LockedByOther,      // another writer holds it; detail: its program, count: its process
        ChangedSinceOpened, // the file on disk is no longer the one that was opened
        VerifyMismatch,     // the new file does not hold what was asked; detail: the values
        NoParameters,       // a dump that ran but gave no parameter
        BadListing,         // the unpack listing names no usable component
        LoaderInWorkDir,
        WorkDirUnusable, // the work folder cannot be made, is a link, or is in use elsewhere
        TableMissing,
        TableUnusable,
        ValuesRefused, // a write whose values hold a problem nobody waived; parameter: the name
        WaitCancelled, // the user gave up waiting for another writer; detail: that writer
        SyncFailed,    // written, but its folder could not be synced; subject: the folder
    };

    // What exactly was found, where a kind has more than one cause. The fields each cause
    // uses are named beside it.
    enum class Cause {
        None,
        // A path in the work folder or of an unpacked component.
        IsFolder,
        NotFolder,
        IsLink, // other_path: where the link leads
        NotCreated,
        NotDirectlyIn, // other_path: the folder it belongs in
        Missing,
        NotRegular,
        // A loader and the boot-image tool's unpack listing.
        NoFlashData,
        NoFlashBoot,
        NoLoaderOpened,
        NothingOpened,
        ListingReportsError,  // detail: the listing's line that reports it
        ListingTooShort,      // count: the listing's lines
        ListingLineNamesNone, // line, detail: that line
        ListingNameOutside,   // line, other_path: the folder, detail: the name
        HeaderCutShort,       // expected: the header's bytes, count: the file's
        EntryCutShort,        // detail: "471" or "472", count: the entry's offset
        // A tool run.
        Crashed,
        PrintedTooMuch, // count: the most kept, in MB
        Stopped,        // detail: the signal's name
        NotExecutable,  // detail: the file's mode in octal
        WroteNoDump,    // exited with 0 and wrote no dump: the tool failed, the input is not judged
        // A description table.
        NoGbkDecoder,
        WrongColumns, // count: the header's columns, expected
        HeaderNotGbk,
        RowTooLong,   // line: the row, count: its cells, expected
        RowNotGbk,    // line: the row
        NoNameColumn, // detail: the column's heading
        Unreadable,   // the system's reason in system_error or detail
        // A write.
        NoFileName,
        FolderMissing, // other_path: the folder
        LockFileNotMade,
        JournalNotKept, // the write journal beside it cannot be kept
        ChangedSince,   // a file changed since the interrupted write into it
    };

    Failure(Kind kind, QString subject = QString(), QString detail = QString())
        : kind(kind)
        , subject(std::move(subject))
        , detail(std::move(detail)) {}
    Failure(Kind kind, Cause cause, QString subject)
        : kind(kind)
        , cause(cause)
        , subject(std::move(subject)) {}

    // A failure whose reason is the system's error number `error`.
    static Failure system(Kind kind, QString subject, int error);
    // A failure of a Qt call that just failed with `reason`, the error text it gives: the
    // error number behind it when the reason is the system's text for it, else the reason as
    // the detail. `of_file` takes the reason from a file.
    static Failure of_reason(Kind kind, QString subject, QString reason);
    static Failure of_file(Kind kind, QString subject, const QFileDevice& file);

    Kind kind;
    Cause cause = Cause::None;
    QString subject; // the path of the file, folder or tool concerned
    // Data, never words: the tool's or the system's own text, a NAME=VALUE list, a name.
    QString detail;
    int system_error = 0;         // the errno behind it; 0 with the system's text in detail
    std::optional<int> exit_code; // what the tool exited with, when it ran to its end
    QString tool_line;            // the line of the tool's output that gives its reason
    QString parameter;            // the parameter concerned
    QString other_path;           // a second path: a link's target, a folder
    int line = 0;                 // a line of a listing, a row of a table (from 1)
    qint64 count = 0;             // how many: lines, columns, cells, bytes, names
    qint64 expected = 0;          // how many there should have been

    // One English sentence for the console trace: "SUBJECT: REASON".
    QString describe() const;
};

// A cause in English words: %1 the second path, %2 the line or row, %3 the count, %4 the count
// expected, %5 the data found. Empty for no cause.
QString cause_pattern(Failure::Cause cause);

// Each marker %1..%9 of `pattern` by its own value and in one pass, so that a value holding
// "%2" stays as it is.
QString fill_markers(const QString& pattern, const QStringList& values);

// The words of a system error number as the system gives them, such as "No space left on
// device".
QString system_error_text(int error);

// A value or the failure that prevented it.
template <typename T> class Outcome {
public:
    Outcome(T value)
        : state_(std::move(value)) {}
    Outcome(Failure failure)
        : state_(std::move(failure)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    const T& value() const { return std::get<T>(state_); }
    T& value() { return std::get<T>(state_); }
    const Failure& failure() const { return std::get<Failure>(state_); }

private:
    std::variant<T, Failure> state_;
};
