#include "engine_failure.h"

#include <QStringList>

namespace engine_failure {

namespace {

std::function<QString(const QString&)>& path_names() {
    static std::function<QString(const QString&)> names;
    return names;
}

QString named(const QString& path) {
    return path_names() && !path.isEmpty() ? path_names()(path) : path;
}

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
    case Failure::Kind::ValuesRefused:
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

QString kind_words(Failure::Kind kind) {
    switch (kind) {
    case Failure::Kind::ToolUnrunnable:
        return QStringLiteral("the tool cannot be run");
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
    case Failure::Kind::ValuesRefused:
        return QStringLiteral("not written: a value may not be written");
    case Failure::Kind::WaitCancelled:
        return QStringLiteral("the wait for another writer was given up");
    case Failure::Kind::SyncFailed:
        return QStringLiteral("written, but the folder could not be synced");
    }
    return QString();
}

} // namespace

QString reason_of(const Failure& failure) {
    QStringList parts;
    const QString pattern = cause_pattern(failure.cause);
    if (!pattern.isEmpty()) {
        parts << fill_markers(pattern, {named(failure.other_path), QString::number(failure.line),
                                        QString::number(failure.count),
                                        QString::number(failure.expected), failure.detail});
    }
    if (failure.exit_code)
        parts << QStringLiteral("exited with code %1").arg(*failure.exit_code);
    if (failure.kind == Failure::Kind::LockedByOther ||
        failure.kind == Failure::Kind::WaitCancelled) {
        parts << holder_words(failure.detail, failure.count);
    } else if (failure.system_error != 0) {
        parts << system_error_text(failure.system_error);
    } else if (!failure.detail.isEmpty() && !pattern.contains(QLatin1String("%5")) &&
               failure.kind != Failure::Kind::VerifyMismatch) {
        parts << failure.detail;
    }
    if (!failure.parameter.isEmpty())
        parts << QStringLiteral("the value of ") + failure.parameter;
    if (!failure.tool_line.isEmpty())
        parts << failure.tool_line;
    return parts.join(QStringLiteral(": "));
}

namespace {

// A tool that ran to its end and said no judged the file; one that crashed judged nothing.
// Only the refusal code judges the file: a tool that crashed judged nothing, and any other
// code may be a full disk or a read error met inside the tool (the stand-ins exit 3 then; a
// maker's tool whose codes are not known is taken at no code as a refusal).
bool refused_the_file(const Failure& failure) {
    return failure.kind == Failure::Kind::ToolFailed && failure.exit_code == kToolRefusedCode;
}

} // namespace

void set_path_names(std::function<QString(const QString&)> names) {
    path_names() = std::move(names);
}

QString holder_words(const QString& program, qint64 pid) {
    const QString named = program.isEmpty() ? QStringLiteral("another program") : program;
    return pid > 0 ? QStringLiteral("%1 (process %2)").arg(named).arg(pid) : named;
}

ExitError exit_error(const Failure& failure) {
    const QString subject = named(failure.subject);
    if (failure.kind == Failure::Kind::SeveralNames) {
        return ExitError{status_of(failure.kind),
                         QStringLiteral("%1 has %2 names; write a new file instead")
                             .arg(subject)
                             .arg(failure.count)};
    }
    QString message = subject.isEmpty() ? kind_words(failure.kind)
                                        : subject + QStringLiteral(": ") + kind_words(failure.kind);
    const QString reason = reason_of(failure);
    if (!reason.isEmpty())
        message += QStringLiteral(": ") + reason;
    // Every value the read-back missed, one a line under the file's.
    if (failure.kind == Failure::Kind::VerifyMismatch)
        message += QStringLiteral(" (asked => read back):\n  ") +
                   QString(failure.detail).replace(QLatin1Char('\n'), QStringLiteral("\n  "));
    return ExitError{status_of(failure.kind), message};
}

ExitError dump_error(const Failure& failure, const QString& file) {
    const QString not_ddr_bin =
        file + QStringLiteral(": ") + kind_words(Failure::Kind::NoParameters);
    if (refused_the_file(failure)) {
        return ExitError{exit_status::kBadInput,
                         not_ddr_bin + QStringLiteral(": the DDR-bin tool refused it: ") +
                             reason_of(failure)};
    }
    if (failure.kind == Failure::Kind::NoParameters) {
        return ExitError{exit_status::kBadInput,
                         not_ddr_bin +
                             QStringLiteral(": the DDR-bin tool found no parameters in it")};
    }
    return exit_error(failure);
}

ExitError unpack_error(const Failure& failure, const QString& loader) {
    if (refused_the_file(failure)) {
        return ExitError{exit_status::kBadInput,
                         loader + QStringLiteral(": ") + kind_words(Failure::Kind::BadListing) +
                             QStringLiteral(": the boot-image tool refused it: ") +
                             reason_of(failure)};
    }
    return exit_error(failure);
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
    if (named(failure.subject) != target)
        error.message = target + QStringLiteral(": not written: ") + error.message;
    return error;
}

} // namespace engine_failure
