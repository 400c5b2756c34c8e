#include "image_access.h"

#include "engine_failure.h"
#include "image/work_dir.h"
#include "output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// True when the private folder takes a file larger than any the tools write for `path`:
// asked only after a tool failed, so that a full disk never passes for a bad image.
bool work_dir_has_room(const QString& path) {
    const qint64 size = 2 * QFileInfo(path).size() + 64 * 1024;
    QFile probe(work_dir::dir() + QStringLiteral("/room-probe"));
    bool room = probe.open(QIODevice::WriteOnly);
    const QByteArray block(64 * 1024, '\0');
    for (qint64 written = 0; room && written < size; written += block.size())
        room = probe.write(block) == block.size();
    room = room && probe.flush();
    probe.close();
    probe.remove();
    return room;
}

// The input as zdk itself reads it: a tool's failure is the file's own only when this reads
// it whole without a fault.
std::optional<QString> input_fault(const QString& path) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly))
        return input.errorString();
    while (!input.atEnd()) {
        if (input.read(1 << 20).isEmpty() && input.error() != QFileDevice::NoError)
            return input.errorString();
    }
    if (input.error() != QFileDevice::NoError)
        return input.errorString();
    return std::nullopt;
}

// The tool's own line is left out: it names a file of the private folder that is gone.
ExitError no_room(const QString& shown, Failure failure) {
    failure.tool_line.clear();
    return ExitError{
        exit_status::kToolFailure,
        QStringLiteral("%1: not read: the temporary folder %2 has no room (%3)")
            .arg(shown, QDir::tempPath(), engine_failure::exit_error(failure).message)};
}

// A failure of the tool where zdk's own probe met a fault: the fault is what failed, not the
// file, and it is said with the tool's words.
void throw_if_probe_fails(const QString& path, const QString& shown, const Failure& failure) {
    if (!work_dir_has_room(path))
        throw no_room(shown, failure);
    if (const std::optional<QString> fault = input_fault(path))
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: not read: %2 (%3)")
                            .arg(shown, *fault, engine_failure::exit_error(failure).message)};
}

} // namespace

OpenedImage open_or_exit(const QString& path, const QString& chip, const QString& shown) {
    OpenResult opened = open_image(path, chip);
    if (opened.image.ok())
        return std::move(opened.image.value());
    Failure failure = opened.image.failure();
    if (failure.subject == path)
        failure.subject = shown;
    switch (opened.step) {
    case OpenStep::Refused:
        throw engine_failure::exit_error(failure);
    case OpenStep::Unpack:
        throw_if_probe_fails(path, shown, failure);
        throw engine_failure::unpack_error(failure, shown);
    case OpenStep::Dump:
        break;
    }
    throw_if_probe_fails(path, shown, failure);
    throw engine_failure::dump_error(failure, shown);
}

QString target_path(const WriteTarget& target, const QString& shown) {
    switch (target.kind) {
    case WriteTarget::Kind::InPlace:
        return shown;
    case WriteTarget::Kind::BesideInput:
        return modify_ddr_bin::output_path(shown);
    case WriteTarget::Kind::Path:
        break;
    }
    return target.path;
}

Written write_or_exit(const ImageEdit& edit, const WritePlan& plan, const QString& target) {
    Outcome<Written> written = write_image(edit, plan);
    if (written.ok())
        return std::move(written.value());
    const Failure& failure = written.failure();
    // A write or a tool that failed while the private folder had no room failed for that.
    const bool disk_or_tool =
        failure.kind == Failure::Kind::WriteFailed || failure.kind == Failure::Kind::ToolFailed;
    if (disk_or_tool && !work_dir_has_room(edit.image().path)) {
        // Which scratch file met the full disk is no concern of the user's.
        throw ExitError{exit_status::kToolFailure,
                        QStringLiteral("%1: not written: the temporary folder %2 has no room")
                            .arg(target, QDir::tempPath())};
    }
    throw engine_failure::write_error(failure, target);
}

void note_dropped(const Command& command, const QString& target, const QStringList& dropped,
                  bool written) {
    if (dropped.isEmpty() || command.json())
        return;
    output::write_error(
        QStringLiteral("zdk %1: %2: the new loader %3 %4 (only the 471, 472, "
                       "flash-data and flash-boot components are packed)\n")
            .arg(command.name(), target,
                 written ? QStringLiteral("leaves out") : QStringLiteral("would leave out"),
                 dropped.join(QStringLiteral(", "))));
}

void print_after_write(const QString& written, const std::function<void()>& print) {
    try {
        print();
    } catch (ExitError& error) {
        if (!written.isEmpty())
            error.message = QStringLiteral("%1 written; %2").arg(written, error.message);
        throw;
    }
}
