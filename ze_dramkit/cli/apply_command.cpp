/*
 * Sets the values of a saved parameter text in another DDR bin or loader. The text is read and
 * checked in full before the image is locked and opened, so a bad set ends the run without the
 * image being touched. Its entries are then split into names the image has, which go to EditRun,
 * and names it lacks, which either refuse the whole run or are reported as skipped. Refusals are
 * thrown, and Command::execute turns them into the message and the exit status.
 */
#include "apply_command.h"

#include "edit_run.h"
#include "engine_failure.h"
#include "image/ddr_param_file.h"
#include "output.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStringDecoder>

namespace {

// A saved set: "name=value" lines, blank lines allowed, between an export's first and last
// line or written by hand. Refused when it is no text: a NUL byte, a line without '=', a name
// that is not UTF-8 (a value keeps its bytes, as a dump does); and an export without its last
// line, which was cut short.
DdrParamSet saved_set(const QByteArray& whole, const QString& shown) {
    if (whole.contains('\0'))
        throw bad_input(QStringLiteral("%1: not a parameter file: it holds NUL bytes").arg(shown));
    const std::optional<QByteArray> kept = ddr_param_file::saved_lines(whole);
    if (!kept)
        throw bad_input(QStringLiteral("%1: a zdk export without its last line \"end\": it was "
                                       "cut short")
                            .arg(shown));
    const QByteArray& bytes = *kept;
    const QList<QByteArray> lines = bytes.split('\n');
    // This loop only checks; the entries themselves are read by parse_param_text afterwards. The
    // line number in the refusal counts from 1 within the text that saved_lines returned.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // Text that ends in a newline needs this too: "a=1\n" splits into "a=1" and an empty
        // piece.
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype equals = line.indexOf('=');
        // Only the bytes before the first '=' are decoded, so in "a=b=c" the name is "a", and odd
        // bytes in the value do no harm. Stateless makes a sequence cut off at the end of the name
        // an error rather than something held back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString name = utf8(line.left(equals < 0 ? line.size() : equals));
        if (equals < 0 || utf8.hasError()) {
            throw bad_input(QStringLiteral("%1: not a parameter file: line %2 is no "
                                           "name=value line in UTF-8")
                                .arg(shown)
                                .arg(i + 1));
        }
    }
    const DdrParamSet saved = modify_ddr_bin::parse_param_text(ddr_param_file::param_text(bytes));
    // Text of nothing but blank lines passes the loop above and is refused here.
    if (saved.isEmpty())
        throw bad_input(QStringLiteral("%1: no name=value lines in it").arg(shown));
    return saved;
}

} // namespace

// The final `true` is uses_chip: it registers --chip and lets chip_for read it.
ApplyCommand::ApplyCommand()
    : Command(QStringLiteral("apply"),
              QStringLiteral("FILE PARAMS.txt [-o OUT | --in-place] [--force] [--dry-run] "
                             "[--chip C]"),
              QStringLiteral("Carries a saved set (zdk export) over to another image; a name the "
                             "image lacks is refused, or with --force skipped and listed."),
              true) {}

void ApplyCommand::add_options(QCommandLineParser& parser) {
    writer_.add_options(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("DDR bin or loader."));
    parser.addPositionalArgument(QStringLiteral("PARAMS.txt"),
                                 QStringLiteral("name=value lines, as zdk export writes them; - "
                                                "for standard input."));
}

int ApplyCommand::run(const QCommandLineParser& parser) {
    const QStringList arguments = positionals(parser, 2, 2);
    writer_.read_options(parser);
    const QString shown = arguments.at(0);
    const QString params_shown = arguments.at(1);
    // Standard input is a single stream and can supply only one of the two.
    if (shown == QLatin1String("-") && params_shown == QLatin1String("-"))
        throw bad_input(QStringLiteral("FILE and PARAMS.txt cannot both be standard input"));
    const QString params_path = input_path(params_shown);
    const QFileInfo params_info(params_path);
    // A missing file, a folder and a file that cannot be read each get their own kind of failure.
    // All three name the argument as it was typed, not the path that input_path made of it.
    if (!params_info.exists())
        throw engine_failure::exit_error(Failure{Failure::Kind::NotFound, params_shown, QString()});
    if (!params_info.isFile()) {
        throw engine_failure::exit_error(
            Failure{Failure::Kind::NotRegularFile, params_shown, QString()});
    }
    QFile params_file(params_path);
    if (!params_file.open(QIODevice::ReadOnly)) {
        throw engine_failure::exit_error(
            Failure{Failure::Kind::ReadFailed, params_shown, params_file.errorString()});
    }
    const DdrParamSet saved = saved_set(params_file.readAll(), params_shown);

    // The chip is looked for in the name as typed, since input_path may return a different one.
    const ChosenChip chip = chip_for(parser, shown);
    const QString path = input_path(shown);
    // Taken before the image is read and held until run() returns, so that the content edited is
    // still the content written over.
    const std::unique_ptr<TargetLock> lock = writer_.lock_input(path);
    const OpenedImage image = open_or_exit(path, chip.name, shown);
    check_loader_chip(image, chip);
    // With a=1 and b=2 saved and an image that has only a, `edits` gets a=1 and `left_out` gets b.
    QList<EditRun::Edit> edits;
    QStringList left_out;
    for (const DdrParamSet::Entry& entry : saved.entries()) {
        if (image.params.contains(entry.first))
            edits.append(entry);
        else
            left_out.append(entry.first);
    }
    // Refused before EditRun exists, so one unknown name without --force means that none of the
    // other values is set either.
    if (!left_out.isEmpty() && !writer_.forced()) {
        throw bad_input(QStringLiteral("%1 is left as it was: %2 names parameters it lacks "
                                       "(--force skips them):\n  %3")
                            .arg(shown, params_shown, left_out.join(QStringLiteral("\n  "))));
    }
    EditRun edit(chip, path, shown);
    edit.store(image, edits, writer_);
    // In JSON the same names stand in the "skipped" field instead.
    if (!json()) {
        for (const QString& name : left_out)
            output::write_error(
                QStringLiteral("zdk apply: skipped, not in %1: %2\n").arg(shown, name));
    }
    edit.print(*this, image,
               QJsonObject{{QStringLiteral("dry_run"), writer_.dry_run()},
                           {QStringLiteral("params"), params_shown},
                           {QStringLiteral("skipped"), QJsonArray::fromStringList(left_out)}});
    return exit_status::kOk;
}
