/*
 * Prints a file's parameters next to their descriptions as aligned text, CSV or JSON. The options
 * are checked and the chip chosen before the image is opened; the chip's description table then
 * gives the rows, and the file's own values are written into their value column. The text and CSV
 * forms print those rows as they stand, while JSON goes back to the parameters to tell a missing
 * value from an empty one.
 */
#include "show_command.h"

#include "engine_failure.h"
#include "image_access.h"
#include "output.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/dram_types.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Positions of cells within a view row; as_json's list of keys follows the same order, so the two
// must change together.
enum Column { kName = 0, kValue = 1 };

QString choice(const QCommandLineParser& parser, const QCommandLineOption& option,
               const QStringList& allowed) {
    // An option left out yields its default here, which is checked like a typed value. The
    // comparison is exact, so EN is refused where en is allowed.
    const QString value = parser.value(option);
    if (!allowed.contains(value)) {
        throw bad_input(
            QStringLiteral("--%1 %2: expected one of %3")
                .arg(option.names().first(), value, allowed.join(QStringLiteral(", "))));
    }
    return value;
}

QString csv_cell(const QString& cell) {
    // Only a comma, a quote or a newline forces quoting. Inner quotes are doubled before the outer
    // pair is added: a"b,c becomes "a""b,c".
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) &&
        !cell.contains(QLatin1Char('\n')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString as_csv(const DescriptionView& view) {
    QString text;
    // The labels go in as an ordinary first row, so they are quoted by the same rule as the data.
    for (const QStringList& row : QList<QStringList>{view.labels} + view.rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append(csv_cell(cell));
        text += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text;
}

// Columns padded to their widest cell; the description, last, is not padded.
QString as_text(const DescriptionView& view) {
    const QList<QStringList> rows = QList<QStringList>{view.labels} + view.rows;
    // There is one width per label, so no row may hold more cells than there are labels, or the
    // indexing below runs past the end.
    QList<qsizetype> widths(view.labels.size(), 0);
    for (const QStringList& row : rows) {
        for (qsizetype column = 0; column + 1 < row.size(); ++column)
            widths[column] = std::max(widths[column], row.at(column).size());
    }
    QString text;
    for (const QStringList& row : rows) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            // Two spaces separate a column from the next: with a widest cell of 6, each cell is
            // padded to 8.
            line += column + 1 < row.size() ? row.at(column).leftJustified(widths[column] + 2)
                                            : row.at(column);
        }
        // Trimming drops the padding that would trail a row whose last cell is empty.
        text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

// A value the file lacks is null; a cell the table leaves empty is an empty string, whatever
// marker the view shows in it.
QJsonArray as_json(const DescriptionView& view, const DdrParamSet& params) {
    static const QStringList keys = {QStringLiteral("name"), QStringLiteral("value"),
                                     QStringLiteral("effective_value"), QStringLiteral("unit"),
                                     QStringLiteral("description")};
    QJsonArray rows;
    for (const QStringList& row : view.rows) {
        QJsonObject object;
        // Both bounds are needed: cells beyond the five keys are ignored, and a shorter row simply
        // lacks the later keys.
        for (qsizetype column = 0; column < keys.size() && column < row.size(); ++column) {
            const QString cell = row.at(column).trimmed().isEmpty() ? QString() : row.at(column);
            object.insert(keys.at(column), cell);
        }
        const QString name = row.at(kName);
        // This replaces the value the loop has just inserted. The cell holds text whether or not
        // the file has the parameter, so only the parameter set can decide between a string and
        // null.
        object.insert(keys.at(kValue),
                      params.contains(name) ? QJsonValue(params.value(name)) : QJsonValue());
        rows.append(object);
    }
    return rows;
}

} // namespace

ShowCommand::ShowCommand()
    : Command(QStringLiteral("show"),
              QStringLiteral("FILE [--chip C] [--type T|ALL] [--lang en|zh] "
                             "[--format text|csv|json]"),
              QStringLiteral("The description view of the file's parameters: name, value, "
                             "allowed values, unit, description."),
              true, {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")}) {}

void ShowCommand::add_options(QCommandLineParser& parser) {
    parser.addOption(type_);
    parser.addOption(lang_);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("DDR bin or loader; - for standard input."));
}

int ShowCommand::run(const QCommandLineParser& parser) {
    const QString shown = positionals(parser, 1, 1).first();
    const QString type = choice(parser, type_, kDramTypes + QStringList{QStringLiteral("ALL")});
    const QString lang = choice(parser, lang_, {QStringLiteral("en"), QStringLiteral("zh")});
    const ChosenChip chip = chip_for(parser, shown);
    const OpenedImage image = open_or_exit(input_path(shown), chip.name, shown);
    check_loader_chip(image, chip);

    // The typed words are translated to what the view expects: ALL to its own constant, and en or
    // zh to the language's name. The JSON output still reports the type as typed.
    Outcome<DescriptionView> result = get_description_view(
        chip_table::description_table(chip.name),
        type == QLatin1String("ALL") ? kAllDramTypes : type,
        lang == QLatin1String("en") ? QStringLiteral("English") : QStringLiteral("中文"));
    if (!result.ok())
        throw engine_failure::exit_error(result.failure());
    // A reference into result, so the rows are changed in place and result must outlive every use
    // of view.
    DescriptionView& view = result.value();
    // The value column shows the file's values, as the parameter table does.
    for (QStringList& row : view.rows)
        row[kValue] = image.params.value(row.at(kName));

    if (json()) {
        print_json(shown, image, chip.name,
                   {{QStringLiteral("type"), type},
                    {QStringLiteral("rows"), as_json(view, image.params)}});
    } else {
        output::write(format() == QLatin1String("csv") ? as_csv(view) : as_text(view));
    }
    return exit_status::kOk;
}
