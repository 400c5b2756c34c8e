#include "engine_failure.h"

namespace engine_failure {

namespace {

int status_of(Failure::Kind kind) {
    switch (kind) {
    case Failure::Kind::NotFound:
    case Failure::Kind::NotRegularFile:
    case Failure::Kind::ReadFailed:
    case Failure::Kind::NoParameters:
    case Failure::Kind::BadListing:
    case Failure::Kind::LoaderInWorkDir:
    case Failure::Kind::TableMissing:
    case Failure::Kind::TableUnusable:
        return exit_status::kBadInput;
    case Failure::Kind::ToolUnrunnable:
    case Failure::Kind::ToolFailed:
    case Failure::Kind::ToolTimedOut:
    case Failure::Kind::WriteFailed:
    case Failure::Kind::SeveralNames:
    case Failure::Kind::LockedByOther:
    case Failure::Kind::ChangedSinceOpened:
    case Failure::Kind::VerifyMismatch:
    case Failure::Kind::WorkDirUnusable:
    case Failure::Kind::WaitCancelled:
    case Failure::Kind::SyncFailed:
        break;
    }
    return exit_status::kToolFailure;
}

QString reason_of(Failure::Kind kind) {
    switch (kind) {
    case Failure::Kind::ToolUnrunnable:
        return QStringLiteral("the tool is missing or cannot be started");
    case Failure::Kind::ToolFailed:
        return QStringLiteral("the tool failed");
    case Failure::Kind::ToolTimedOut:
        return QStringLiteral("the tool did not finish in time");
    case Failure::Kind::NotFound:
        return QStringLiteral("no such file");
    case Failure::Kind::NotRegularFile:
        return QStringLiteral("not a regular file");
    case Failure::Kind::ReadFailed:
        return QStringLiteral("cannot be read");
    case Failure::Kind::WriteFailed:
        return QStringLiteral("could not be written");
    case Failure::Kind::SeveralNames:
        return QString();
    case Failure::Kind::LockedByOther:
        return QStringLiteral("being written by another program");
    case Failure::Kind::ChangedSinceOpened:
        return QStringLiteral("changed while zdk ran");
    case Failure::Kind::VerifyMismatch:
        return QStringLiteral("the written file does not hold what was asked");
    case Failure::Kind::NoParameters:
        return QStringLiteral("not a DDR bin or loader image");
    case Failure::Kind::BadListing:
        return QStringLiteral("not a loader image the boot-image tool can unpack");
    case Failure::Kind::LoaderInWorkDir:
        return QStringLiteral("a loader inside the work folder cannot be opened");
    case Failure::Kind::WorkDirUnusable:
        return QStringLiteral("the work folder cannot be used");
    case Failure::Kind::TableMissing:
        return QStringLiteral("description table not found");
    case Failure::Kind::TableUnusable:
        return QStringLiteral("description table cannot be used");
    case Failure::Kind::WaitCancelled:
        return QStringLiteral("the wait for another writer was given up");
    case Failure::Kind::SyncFailed:
        return QStringLiteral("written, but the folder could not be synced");
    }
    return QString();
}

} // namespace

// The general form is "subject: reason: detail", where an empty subject or detail drops out with
// its colon. Subject a.bin, kind ReadFailed and detail "Permission denied" give "a.bin: cannot be
// read: Permission denied" with status 2.
ExitError exit_error(const Failure& failure) {
    if (failure.kind == Failure::Kind::SeveralNames) {
        return ExitError{status_of(failure.kind),
                         QStringLiteral("%1 has %2 names; write a new file instead")
                             .arg(failure.subject, failure.detail)};
    }
    QString message = failure.subject.isEmpty()
                          ? reason_of(failure.kind)
                          : failure.subject + QStringLiteral(": ") + reason_of(failure.kind);
    // Every value the read-back missed, one a line under the file's.
    if (failure.kind == Failure::Kind::VerifyMismatch)
        message += QStringLiteral(" (asked => read back):\n  ") +
                   QString(failure.detail).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    else if (!failure.detail.isEmpty())
        message += QStringLiteral(": ") + failure.detail;
    return ExitError{status_of(failure.kind), message};
}

namespace {

// Only the refusal code judges the file: a tool that crashed judged nothing, and any other
// code may be a full disk or a read error met inside the tool (the stand-ins exit 3 then; a
// maker's tool whose codes are not known is taken at no code as a refusal).
bool refused_the_file(const Failure& failure) {
    return failure.kind == Failure::Kind::ToolFailed && failure.exit_code == kToolRefusedCode;
}

} // namespace

// A refusal changes kind here, which moves the exit status from 3 to 2. Kinds not handled below,
// such as a timeout, pass through with their own subject and detail.
Failure dump_failure(const Failure& failure, const QString& file) {
    if (refused_the_file(failure)) {
        return Failure{Failure::Kind::NoParameters, file,
                       QStringLiteral("the DDR-bin tool refused it: ") + failure.detail};
    }
    // The kind stays the same, but subject and detail are replaced so that the message names the
    // caller's file.
    if (failure.kind == Failure::Kind::NoParameters) {
        return Failure{Failure::Kind::NoParameters, file,
                       QStringLiteral("the DDR-bin tool found no parameters in it")};
    }
    return failure;
}

// Only a refusal is recast; a crash or a timeout keeps its kind and so still ends with status 3.
Failure unpack_failure(const Failure& failure, const QString& loader) {
    if (refused_the_file(failure)) {
        return Failure{Failure::Kind::BadListing, loader,
                       QStringLiteral("the boot-image tool refused it: ") + failure.detail};
    }
    return failure;
}

ExitError write_error(const Failure& failure, const QString& target) {
    // The file holds the new content; only its name may not survive a power cut.
    if (failure.kind == Failure::Kind::SyncFailed)
        return ExitError{exit_status::kToolFailure,
                         target +
                             QStringLiteral(": written, but the folder could not be "
                                            "synced: ") +
                             failure.detail};
    ExitError error = exit_error(failure);
    if (failure.subject != target)
        error.message = target + QStringLiteral(": not written: ") + error.message;
    return error;
}

} // namespace engine_failure
