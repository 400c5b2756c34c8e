#include "image_access.h"

#include "engine_failure.h"
#include "image/work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// True when the private folder takes a file larger than any the tools write for `path`:
// asked only after a tool failed, so that a full disk never passes for a bad image.
bool work_dir_has_room(const QString& path) {
    // A 1 MiB file asks for 2 MiB + 64 KiB, which the loop below writes as 33 blocks of 64 KiB.
    const qint64 size = 2 * QFileInfo(path).size() + 64 * 1024;
    QFile probe(work_dir::dir() + QStringLiteral("/room-probe"));
    bool room = probe.open(QIODevice::WriteOnly);
    // Real blocks are written because merely setting a file's size can succeed without taking any
    // disk space.
    const QByteArray block(64 * 1024, '\0');
    for (qint64 written = 0; room && written < size; written += block.size())
        room = probe.write(block) == block.size();
    // QFile buffers its writes, so a full disk may show only when the buffer is flushed.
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

// A failure of the tool where zdk's own probe met a fault: the fault is what failed, not the
// file, and it is said with the tool's words.
void throw_if_probe_fails(const QString& path, const QString& shown, const Failure& failure);

ExitError no_room(const QString& shown, const Failure& failure) {
    return ExitError{exit_status::kToolFailure,
                     QStringLiteral("%1: not read: the temporary folder %2 has no room (%3)")
                         .arg(shown, QDir::tempPath(), failure.describe())};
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
        throw engine_failure::exit_error(engine_failure::unpack_failure(failure, shown));
    case OpenStep::Dump:
        break;
    }
    throw_if_probe_fails(path, shown, failure);
    throw engine_failure::exit_error(engine_failure::dump_failure(failure, shown));
}

namespace {

void throw_if_probe_fails(const QString& path, const QString& shown, const Failure& failure) {
    if (!work_dir_has_room(path))
        throw no_room(shown, failure);
    if (const std::optional<QString> fault = input_fault(path))
        throw ExitError{
            exit_status::kToolFailure,
            QStringLiteral("%1: not read: %2 (%3)").arg(shown, *fault, failure.describe())};
}

} // namespace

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

Written write_or_exit(const OpenedImage& image, const DdrParamSet& values,
                      const WriteRequest& request, const QString& target) {
    Outcome<Written> written = write_image(image, values, request);
    if (written.ok())
        return std::move(written.value());
    Failure failure = written.failure();
    // The apply text holds the values in the set's order, one a line.
    static const QRegularExpression line(QStringLiteral(": line (\\d+)"));
    const QString apply = work_dir::apply_file();
    // Without the apply path in the detail, indexOf gives -1 and this offset means nothing; the
    // contains() test below then discards the match.
    const QRegularExpressionMatch at =
        line.match(failure.detail, failure.detail.indexOf(apply) + apply.size());
    if (failure.detail.contains(apply) && at.hasMatch() &&
        at.capturedStart() == failure.detail.indexOf(apply) + apply.size()) {
        const int index = at.captured(1).toInt() - 1;
        const QString name = values.entries().value(index).first;
        failure.detail.replace(failure.detail.indexOf(apply), apply.size() + at.capturedLength(),
                               QStringLiteral("the value of %1").arg(name));
    }
    throw engine_failure::write_error(failure, target);
}
