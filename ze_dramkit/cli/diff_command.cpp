/*
 * Compares the parameters of two images by name and prints the result as text or JSON. run() opens
 * both inputs, compare() sorts the parameters into changed, only in A and only in B, and as_text()
 * or as_json() renders that. The same result decides the exit status. Values are compared as
 * strings, so 16 and 0x10 count as different.
 */
#include "diff_command.h"

#include "exit_error.h"
#include "image_access.h"
#include "output.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// A parameter both sides have, with its value on each side.
struct Difference {
    QString name;
    QString a;
    QString b;
};

// Differences in A's order, then the names only B has, in B's order.
struct SetDiff {
    QList<Difference> changed;
    QList<DdrParamSet::Entry> only_a;
    QList<DdrParamSet::Entry> only_b;

    bool empty() const { return changed.isEmpty() && only_a.isEmpty() && only_b.isEmpty(); }
};

// The first pass settles the names A has, shared ones included, so the second only looks for names
// missing from A. With A holding x=1, y=2 and B holding y=3, z=4, y is changed, x is only in A and
// z only in B.
SetDiff compare(const DdrParamSet& a, const DdrParamSet& b) {
    SetDiff diff;
    for (const DdrParamSet::Entry& entry : a.entries()) {
        // Presence is tested before the value, so that a missing name is not reported as a changed
        // one.
        if (!b.contains(entry.first))
            diff.only_a.append(entry);
        else if (b.value(entry.first) != entry.second)
            diff.changed.append({entry.first, entry.second, b.value(entry.first)});
    }
    for (const DdrParamSet::Entry& entry : b.entries()) {
        if (!a.contains(entry.first))
            diff.only_b.append(entry);
    }
    return diff;
}

// Equal sets give an empty string, so the text form then has no lines at all.
QString as_text(const SetDiff& diff) {
    QString text;
    for (const Difference& difference : diff.changed)
        text += QStringLiteral("%1: %2 => %3\n").arg(difference.name, difference.a, difference.b);
    for (const DdrParamSet::Entry& entry : diff.only_a)
        text += QStringLiteral("only in A: %1=%2\n").arg(entry.first, entry.second);
    for (const DdrParamSet::Entry& entry : diff.only_b)
        text += QStringLiteral("only in B: %1=%2\n").arg(entry.first, entry.second);
    return text;
}

QJsonArray entries(const QList<DdrParamSet::Entry>& list) {
    QJsonArray array;
    for (const DdrParamSet::Entry& entry : list)
        array.append(QJsonObject{{QStringLiteral("name"), entry.first},
                                 {QStringLiteral("value"), entry.second}});
    return array;
}

// `b` is the path of the second input; print_json() already gives the first as `file`.
QJsonObject as_json(const SetDiff& diff, const QString& b) {
    QJsonArray changed;
    for (const Difference& difference : diff.changed)
        changed.append(QJsonObject{{QStringLiteral("name"), difference.name},
                                   {QStringLiteral("a"), difference.a},
                                   {QStringLiteral("b"), difference.b}});
    // The three lists are present even when empty, so a reader can rely on the keys.
    return QJsonObject{{QStringLiteral("b"), b},
                       {QStringLiteral("changed"), changed},
                       {QStringLiteral("only_in_a"), entries(diff.only_a)},
                       {QStringLiteral("only_in_b"), entries(diff.only_b)}};
}

} // namespace

// The final false means the command has no --chip: each chip comes from the file name alone, and
// no note of it is printed.
DiffCommand::DiffCommand()
    : Command(QStringLiteral("diff"), QStringLiteral("A B [--format text|json]"),
              QStringLiteral("The parameters whose values differ between A and B, and those "
                             "only one side has. Exit status 1 when they differ."),
              false) {}

void DiffCommand::add_options(QCommandLineParser& parser) {
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("DDR bin or loader."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("DDR bin or loader."));
}

int DiffCommand::run(const QCommandLineParser& parser) {
    const QStringList paths = positionals(parser, 2, 2);
    // Standard input can be read only once, so it can serve one side at most.
    if (paths.at(0) == QLatin1String("-") && paths.at(1) == QLatin1String("-"))
        throw bad_input(QStringLiteral("A and B cannot both be standard input"));
    // Each dump is held in memory, so the second one may reuse the work directory.
    const ChosenChip chip = chip_for(parser, paths.at(0));
    const OpenedImage a = open_or_exit(input_path(paths.at(0)), chip.name, paths.at(0));
    // Each side gets the chip of its own file name, since A and B may belong to different chips.
    // Only A's chip appears in the JSON result.
    const QString b_chip = chip_for(parser, paths.at(1)).name;
    const DdrParamSet b = open_or_exit(input_path(paths.at(1)), b_chip, paths.at(1)).params;
    const SetDiff diff = compare(a.params, b);
    if (json())
        print_json(paths.at(0), a, chip.name, as_json(diff, paths.at(1)));
    else
        output::write(as_text(diff));
    // The status is the same for both formats, so a script can test it without reading the output.
    return diff.empty() ? exit_status::kOk : exit_status::kDiffers;
}
