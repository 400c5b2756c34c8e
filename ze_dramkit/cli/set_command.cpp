/*
 * Turns NAME=VALUE arguments into one edit of a DDR bin or loader. Control runs from argument
 * parsing through the choice of chip and the lock on the input to an EditRun, which opens,
 * changes, writes and reports. writer_ carries the write options through that path, so it must be
 * read before the lock and the write use it. A malformed argument throws before the input is
 * locked or opened.
 */
#include "set_command.h"

#include "edit_run.h"
#include "exit_error.h"

SetCommand::SetCommand()
    : Command(QStringLiteral("set"),
              QStringLiteral("FILE NAME=VALUE... [-o OUT | --in-place] [--force] [--dry-run] "
                             "[--chip C]"),
              QStringLiteral("Writes a new DDR bin or loader with the values changed (by default "
                             "FILE's <name>_new.bin beside it) and prints the change report."),
              true) {}

void SetCommand::add_options(QCommandLineParser& parser) {
    writer_.add_options(parser);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("DDR bin or loader."));
    parser.addPositionalArgument(QStringLiteral("NAME=VALUE"),
                                 QStringLiteral("The values to store."),
                                 QStringLiteral("NAME=VALUE..."));
}

int SetCommand::run(const QCommandLineParser& parser) {
    QStringList arguments = positionals(parser, 2);
    writer_.read_options(parser);
    const QString shown = arguments.takeFirst();
    QList<EditRun::Edit> edits;
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // Both a missing sign (-1) and an empty name (0, as in "=5") are refused. The split is at
        // the first sign, so "a=b=c" stores "b=c" under "a", and "a=" passes on an empty value.
        if (equals <= 0)
            throw bad_input(QStringLiteral("%1: expected NAME=VALUE").arg(argument));
        edits.append({argument.left(equals), argument.mid(equals + 1)});
    }
    // The unpack builds the pack options from the chip, so it is chosen before the file is read.
    const ChosenChip chip = chip_for(parser, shown);
    const QString path = input_path(shown);
    // Taken before the open below and kept in a local until run returns, so the read, the change
    // and the write all fall under one lock.
    const std::unique_ptr<TargetLock> lock = writer_.lock_input(path);
    EditRun edit(chip, path, shown);
    edit.start(open_or_exit(path, chip.name, shown));
    edit.edit().store(edits, EditChange::Origin::Command);
    edit.write(writer_);
    edit.print(*this, QJsonObject{{QStringLiteral("dry_run"), writer_.dry_run()}});
    return exit_status::kOk;
}
