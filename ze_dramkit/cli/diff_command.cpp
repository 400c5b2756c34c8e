#include "cli/diff_command.h"

#include "cli/exit_error.h"
#include "cli/opened_image.h"
#include "cli/output.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

struct Difference {
    QStringView name;
    QStringView a;
    QStringView b;
};

// Differences in A's order, then the names only B has, in B's order; views into both dumps.
struct SetDiff {
    QList<Difference> changed;
    QList<ParamText::Entry> only_a;
    QList<ParamText::Entry> only_b;

    bool empty() const { return changed.isEmpty() && only_a.isEmpty() && only_b.isEmpty(); }
};

SetDiff compare(const ParamText& a, const ParamText& b) {
    SetDiff diff;
    for (qsizetype place = 0; place < a.size(); ++place) {
        const ParamText::Entry& entry = a.entries().at(place);
        const QStringView other = b.value(entry.first, place);
        if (other.isNull())
            diff.only_a.append(entry);
        else if (other != entry.second)
            diff.changed.append({entry.first, entry.second, other});
    }
    for (qsizetype place = 0; place < b.size(); ++place) {
        const ParamText::Entry& entry = b.entries().at(place);
        if (a.value(entry.first, place).isNull())
            diff.only_b.append(entry);
    }
    return diff;
}

QString as_text(const SetDiff& diff) {
    QString text;
    for (const Difference& difference : diff.changed)
        text += QStringLiteral("%1: %2 => %3\n").arg(difference.name, difference.a, difference.b);
    for (const ParamText::Entry& entry : diff.only_a)
        text += QStringLiteral("only in A: %1=%2\n").arg(entry.first, entry.second);
    for (const ParamText::Entry& entry : diff.only_b)
        text += QStringLiteral("only in B: %1=%2\n").arg(entry.first, entry.second);
    return text;
}

QJsonArray entries(const QList<ParamText::Entry>& list) {
    QJsonArray array;
    for (const ParamText::Entry& entry : list)
        array.append(QJsonObject{{QStringLiteral("name"), entry.first.toString()},
                                 {QStringLiteral("value"), entry.second.toString()}});
    return array;
}

QJsonDocument as_json(const SetDiff& diff, const QString& a, const QString& b) {
    QJsonArray changed;
    for (const Difference& difference : diff.changed)
        changed.append(QJsonObject{{QStringLiteral("name"), difference.name.toString()},
                                   {QStringLiteral("a"), difference.a.toString()},
                                   {QStringLiteral("b"), difference.b.toString()}});
    return QJsonDocument(QJsonObject{{QStringLiteral("a"), a},
                                     {QStringLiteral("b"), b},
                                     {QStringLiteral("changed"), changed},
                                     {QStringLiteral("only_in_a"), entries(diff.only_a)},
                                     {QStringLiteral("only_in_b"), entries(diff.only_b)}});
}

} // namespace

DiffCommand::DiffCommand()
    : Command(QStringLiteral("diff"), QStringLiteral("A B [--format text|json]"),
              QStringLiteral("The parameters whose values differ between A and B, and those "
                             "only one side has. Exit status 1 when they differ."),
              false) {}

void DiffCommand::add_options(QCommandLineParser& parser) {
    parser.addOption(format_);
    parser.addPositionalArgument(QStringLiteral("A"), QStringLiteral("DDR bin or loader."));
    parser.addPositionalArgument(QStringLiteral("B"), QStringLiteral("DDR bin or loader."));
}

int DiffCommand::run(const QCommandLineParser& parser) {
    const QStringList paths = positionals(parser, 2, 2);
    const QString format = parser.value(format_);
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        throw bad_input(QStringLiteral("--format %1: expected text or json").arg(format));
    // Each dump is held in memory, so the second one may reuse the work directory.
    const ParamText a = open_image(paths.at(0), chip_for_path(QString(), paths.at(0))).params;
    const ParamText b = open_image(paths.at(1), chip_for_path(QString(), paths.at(1))).params;
    const SetDiff diff = compare(a, b);
    if (format == QLatin1String("json"))
        output::write_json(as_json(diff, paths.at(0), paths.at(1)));
    else
        output::write(as_text(diff));
    return diff.empty() ? exit_status::kOk : exit_status::kDiffers;
}
