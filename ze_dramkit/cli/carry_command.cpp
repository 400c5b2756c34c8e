/*
 * Carries a board's tuning from one maker release to the next by comparing three images. run()
 * first refuses what the arguments alone rule out, then reads OLD, BOARD and NEW in that order.
 * carry_merge sorts the parameters into carried, already there, kept from the release and in
 * conflict, and a single EditRun stores the resulting values and writes them. The free functions
 * turn the merge into text or JSON, apart from prefer_choice, which reads --prefer. A conflict
 * left unsettled is still reported in full, but nothing is written and the exit status says so.
 */
#include "carry_command.h"

#include "edit_run.h"
#include "exit_error.h"
#include "image/carry_merge.h"
#include "image_access.h"
#include "output.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kNone = QStringLiteral("(none)");

// A parameter the image lacks prints as "(none)", which keeps it apart from one whose value is
// empty.
QString shown(const std::optional<QString>& value) {
    return value.value_or(kNone);
}

// Null stands for a parameter the image lacks; an empty value stays an empty string.
QJsonValue json_value(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// With the read-back waived, each entry also gives what the written file holds.
QJsonArray json_entries(const QList<CarryEntry>& entries,
                        const std::optional<DdrParamSet>& held = std::nullopt) {
    QJsonArray array;
    for (const CarryEntry& entry : entries) {
        QJsonObject object{{QStringLiteral("name"), entry.name},
                           {QStringLiteral("old"), json_value(entry.old_value)},
                           {QStringLiteral("board"), json_value(entry.board_value)},
                           {QStringLiteral("new"), json_value(entry.new_value)}};
        // The key is there only when a held set was passed. Within it, null means that the written
        // file lacks the parameter.
        if (held) {
            object.insert(QStringLiteral("held"), held->contains(entry.name)
                                                      ? QJsonValue(held->value(entry.name))
                                                      : QJsonValue());
        }
        array.append(object);
    }
    return array;
}

QString three_values(const CarryEntry& entry) {
    return QStringLiteral("%1: old %2, board %3, new %4")
        .arg(entry.name, shown(entry.old_value), shown(entry.board_value), shown(entry.new_value));
}

// At least one of the old and new values must be set, as the missing one decides the wording: no
// old value and new 5 gives "release added: NAME=5", old 5 and no new value gives "release
// removed: NAME=5", and with both it is a change.
QString release_line(const CarryEntry& entry) {
    if (!entry.old_value)
        return QStringLiteral("release added: %1=%2\n").arg(entry.name, *entry.new_value);
    if (!entry.new_value)
        return QStringLiteral("release removed: %1=%2\n").arg(entry.name, *entry.old_value);
    return QStringLiteral("release: %1: %2 => %3\n")
        .arg(entry.name, *entry.old_value, *entry.new_value);
}

// Shared by the full report and the quiet one, so a conflict reads the same in both.
QString conflict_prefix(CarryPrefer prefer) {
    return prefer == CarryPrefer::Board     ? QStringLiteral("conflict, board's value taken: ")
           : prefer == CarryPrefer::Release ? QStringLiteral("conflict, release's value kept: ")
                                            : QStringLiteral("conflict: ");
}

// Conflicts come last, next to the closing lines that run() adds. A carried entry must have a
// board value and an already-there entry a new value, as both are read unchecked; the old value of
// a carried entry may be missing.
QString as_text(const CarryMerge& merge, CarryPrefer prefer) {
    QString text;
    for (const CarryEntry& entry : merge.carried)
        text += QStringLiteral("carried: %1: %2 => %3\n")
                    .arg(entry.name, shown(entry.old_value), *entry.board_value);
    for (const CarryEntry& entry : merge.already_there)
        text += QStringLiteral("already there: %1=%2\n").arg(entry.name, *entry.new_value);
    for (const CarryEntry& entry : merge.release_kept)
        text += release_line(entry);
    for (const CarryEntry& entry : merge.conflicts)
        text += conflict_prefix(prefer) + three_values(entry) + QLatin1Char('\n');
    return text;
}

// Leaving the option out gives None, which lets conflicts stop the run. A value that is given must
// match exactly: "Board" or an empty one is refused, not taken as None.
CarryPrefer prefer_choice(const QCommandLineParser& parser, const QCommandLineOption& option) {
    if (!parser.isSet(option))
        return CarryPrefer::None;
    const QString value = parser.value(option);
    if (value == QLatin1String("board"))
        return CarryPrefer::Board;
    if (value == QLatin1String("release"))
        return CarryPrefer::Release;
    throw bad_input(QStringLiteral("--prefer %1: expected board or release").arg(value));
}

} // namespace

CarryCommand::CarryCommand()
    : Command(QStringLiteral("carry"),
              QStringLiteral("OLD BOARD NEW [-o OUT | --in-place] [--prefer board|release] "
                             "[--force] [--chip C] [--dry-run] [--format text|json]"),
              QStringLiteral("Carries a board's changes to release OLD onto release NEW, keeping "
                             "the maker's other changes (by default NEW's <name>_new.bin)."),
              true) {}

void CarryCommand::add_options(QCommandLineParser& parser) {
    writer_.add_options(parser);
    parser.addOption(prefer_);
    parser.addPositionalArgument(QStringLiteral("OLD"),
                                 QStringLiteral("The maker's release the board was tuned from."));
    parser.addPositionalArgument(QStringLiteral("BOARD"),
                                 QStringLiteral("The board's tuned image of OLD."));
    parser.addPositionalArgument(
        QStringLiteral("NEW"), QStringLiteral("The maker's new release, to carry the tuning to."));
}

int CarryCommand::run(const QCommandLineParser& parser) {
    const QStringList paths = positionals(parser, 3, 3);
    writer_.read_options(parser);
    const CarryPrefer prefer = prefer_choice(parser, prefer_);
    const QString& board_path = paths.at(1);
    const QString& new_path = paths.at(2);
    const bool over_board = writer_.target().kind == WriteTarget::Kind::InPlace;
    // The default target takes its name from NEW, and standard input has no name to take.
    if (new_path == QLatin1String("-") && writer_.target().kind == WriteTarget::Kind::BesideInput)
        throw bad_input(QStringLiteral("NEW from standard input is written only to -o or, with "
                                       "--in-place, over BOARD"));
    if (over_board && board_path == QLatin1String("-"))
        throw bad_input(QStringLiteral("--in-place writes over BOARD, here standard input; name "
                                       "the file to write with -o"));
    // One chip, from --chip or NEW's file name, serves to open all three images, so their
    // parameters are compared under the same chip. The names of OLD and BOARD are not searched for
    // one.
    const ChosenChip chosen = chip_for(parser, new_path);
    const QString& chip = chosen.name;

    // Each dump is held in memory; NEW is opened last, as a loader's components stay in the
    // work directory until it is packed again. Over BOARD, the board's file is locked before
    // it is read, so that no other writer's change to it is undone.
    const DdrParamSet old_release = open_or_exit(input_path(paths.at(0)), chip, paths.at(0)).params;
    const QString board_input = input_path(board_path);
    // A path that input_path changed is not the file the user named, so writing over it would not
    // reach BOARD. This is settled before anything is locked.
    if (over_board && board_input != board_path) {
        throw bad_input(QStringLiteral("%1: written only to a file named with -o, as zdk reaches "
                                       "this input through a name of its own")
                            .arg(board_path));
    }
    const std::unique_ptr<TargetLock> lock = writer_.lock_input(board_input);
    const OpenedImage board = open_or_exit(board_input, chip, board_path);
    const QString new_input = input_path(new_path);
    EditRun edit(chosen, new_input, new_path);
    edit.start(open_or_exit(new_input, chip, new_path));
    const OpenedImage& image = edit.edit().image();
    const auto kind_name = [](const OpenedImage& opened) {
        return opened.is_loader() ? QStringLiteral("a loader") : QStringLiteral("a DDR bin");
    };
    // Only writing over BOARD needs equal kinds. With any other target a DDR bin's tuning may go
    // onto a loader or the other way round, as the merge compares parameters alone.
    if (over_board && board.kind != image.kind) {
        throw bad_input(QStringLiteral("%1 is %2 and %3 %4: --in-place writes NEW's kind over "
                                       "BOARD only; write the carry with -o")
                            .arg(board_path, kind_name(board), new_path, kind_name(image)));
    }
    // The run was built with NEW as its input; this names BOARD as the file to write over, once
    // its kind is known to match.
    if (over_board)
        edit.write_over(board, board_path);

    // For one parameter, as old, board, new: 1, 2, 1 is carried as 2; 1, 2, 2 is already there; 1,
    // 1, 3 keeps the release's 3; 1, 2, 3 is a conflict.
    const CarryMerge merge = carry_merge(old_release, board.params, image.params);
    const DdrParamSet values = merge.settled(prefer);
    // Stopping is no early return: the steps below still run for the report, and this flag holds
    // back the write and picks the exit status. With --prefer given, conflicts do not stop the
    // run.
    const bool stopped = prefer == CarryPrefer::None && !merge.conflicts.isEmpty();
    // The board's own value stands as NEW's does: neither is refused as not listed.
    for (const CarryEntry& entry : merge.carried + merge.conflicts) {
        // A conflict can also come from a parameter the board lacks, and then there is no value to
        // accept.
        if (entry.board_value)
            edit.edit().accept_listed(entry.name, *entry.board_value);
    }
    // Only values that differ from NEW's become edits. With board 2 and new 3 in conflict,
    // preferring the board stores 2, while preferring the release leaves 3 as it is and adds no
    // edit.
    QList<EditRun::Edit> carried;
    for (const DdrParamSet::Entry& entry : values.entries()) {
        if (entry.second != image.params.value(entry.first))
            carried.append(entry);
    }
    // Done even when conflicts stop the run; only the write after it is left out.
    edit.edit().store(carried, EditChange::Origin::Carried);
    if (!stopped)
        edit.write(writer_);
    const QString target = edit.target(writer_);
    // Stays empty when nothing was written, which JSON shows as null and the text report as "would
    // write".
    const QString& written = edit.written();
    const QStringList& dropped = edit.dropped();
    edit.say_values_not_held(*this);

    if (json()) {
        // Only carried and conflicting entries get the held values, as those are the ones whose
        // value in NEW this run may change.
        QJsonObject fields{
            {QStringLiteral("old"), paths.at(0)},
            {QStringLiteral("board"), board_path},
            {QStringLiteral("carried"), json_entries(merge.carried, edit.held())},
            {QStringLiteral("already_there"), json_entries(merge.already_there)},
            {QStringLiteral("release_kept"), json_entries(merge.release_kept)},
            {QStringLiteral("conflicts"), json_entries(merge.conflicts, edit.held())},
            {QStringLiteral("prefer"), prefer == CarryPrefer::Board     ? QJsonValue("board")
                                       : prefer == CarryPrefer::Release ? QJsonValue("release")
                                                                        : QJsonValue()},
            {QStringLiteral("dry_run"), writer_.dry_run()},
            {QStringLiteral("target"), target},
            {QStringLiteral("written"), written.isEmpty() ? QJsonValue() : QJsonValue(written)}};
        if (image.is_loader())
            fields.insert(QStringLiteral("dropped"), QJsonArray::fromStringList(dropped));
        print_after_write(written, [&] { print_json(new_path, image, chip, fields); });
        // The result says it all: JSON on standard output, nothing else on either stream.
        return stopped ? exit_status::kConflicts : exit_status::kOk;
    }
    if (!quiet()) {
        QString text = as_text(merge, prefer);
        // After a stop there is no target line, since neither "written" nor "would write" would be
        // true.
        if (!stopped)
            text += (written.isEmpty() ? QStringLiteral("would write: %1\n")
                                       : QStringLiteral("written: %1\n"))
                        .arg(target);
        print_after_write(written, [&text] { output::write(text); });
    } else {
        // Quiet drops the report, not the conflicts: each one still has its line.
        for (const CarryEntry& entry : merge.conflicts)
            output::write_error(QStringLiteral("zdk carry: %1%2\n")
                                    .arg(conflict_prefix(prefer), three_values(entry)));
    }
    // Skipped after a stop, when no file is made that could lack anything. The last argument tells
    // a real write from a dry run.
    if (!stopped)
        note_dropped(*this, target, dropped, !written.isEmpty());
    // --prefer settles a value only for a parameter NEW has. This line says so for the rest, with
    // --quiet as well; without --prefer the conflict's own line already shows new as "(none)".
    for (const CarryEntry& entry : merge.conflicts) {
        if (prefer != CarryPrefer::None && !entry.new_value)
            output::write_error(QStringLiteral("zdk carry: %1 is not in %2; the board's value %3 "
                                               "is not added back\n")
                                    .arg(entry.name, new_path, shown(entry.board_value)));
    }
    // The JSON branch returns the same status, so a script can tell a conflict from success in
    // either format.
    if (stopped) {
        output::write_error(QStringLiteral("zdk carry: %1 conflict(s) between the board and %2; "
                                           "nothing written (--prefer board|release settles "
                                           "them)\n")
                                .arg(merge.conflicts.size())
                                .arg(new_path));
        return exit_status::kConflicts;
    }
    return exit_status::kOk;
}
