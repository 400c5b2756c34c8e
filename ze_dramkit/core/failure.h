#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <variant>

// Why an engine operation did not do its work. The engine only fills it in; each front end
// turns the kind into its own words (the windows in both languages, zdk in English), inserting
// `subject` (the file, folder or tool concerned) and `detail` (the tool's own words, the
// system's reason, the name and value that did not match) as they stand.
struct Failure {
    enum class Kind {
        ToolUnrunnable,     // the tool is missing or cannot be started
        ToolFailed,         // it crashed or exited non-zero; detail: its reason
        ToolTimedOut,       // killed after the time limit
        NotFound,           // nothing exists at the path
        NotRegularFile,     // a FIFO, device, socket or directory where a file belongs
        ReadFailed,         // detail: the system's reason
        WriteFailed,        // detail: the system's reason, such as "No space left on device"
        SeveralNames,       // a file with more hard links than one; detail: how many
        LockedByOther,      // another writer holds the file; detail: that writer
        ChangedSinceOpened, // the file on disk is no longer the one that was opened
        VerifyMismatch,     // the written file does not hold what was asked; detail: NAME=VALUE
        NoParameters,       // a dump that ran but gave no parameter
        BadListing,         // the unpack listing names no usable component
        LoaderInWorkDir,
        WorkDirUnusable, // the work folder cannot be made, is a link, or is in use elsewhere
        TableMissing,
        TableUnusable,
        WaitCancelled, // the user gave up waiting for another writer; detail: that writer
        SyncFailed,    // written, but its folder could not be synced; subject: the folder
    };

    Failure(Kind kind, QString subject = QString(), QString detail = QString())
        : kind(kind)
        , subject(std::move(subject))
        , detail(std::move(detail)) {}

    Kind kind;
    QString subject; // the path of the file, folder or tool concerned
    QString detail;
    // The fields a front end words a failure from, each empty where it does not apply.
    int system_error = 0;         // the errno (or the Windows error) behind it
    std::optional<int> exit_code; // what the tool exited with, when it ran to its end
    QString tool_line;            // the line of the tool's output that gives its reason
    QString parameter;            // the parameter concerned

    // One English sentence for the console trace and the command line: "SUBJECT: DETAIL".
    QString describe() const {
        if (detail.isEmpty())
            return subject;
        if (subject.isEmpty())
            return detail;
        return subject + QStringLiteral(": ") + detail;
    }
};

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
