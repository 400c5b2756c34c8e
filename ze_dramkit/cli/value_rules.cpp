#include "cli/value_rules.h"

#include "cli/dram_types.h"
#include "cli/engine_failure.h"
#include "params/chip_table.h"
#include "params/csv_reader.h"
#include "params/description_view.h"
#include "params/effective_value.h"

#include <QFile>
#include <QSet>

namespace {

enum ViewColumn { kName = 0, kEffective = 2 };
// A description table names its parameter in its first column and has seven.
constexpr qsizetype kTableName = 0;
constexpr qsizetype kTableColumns = 7;

// The rows that name one of `names` in the column `name_column`, in file order. The merge takes
// a parameter's blanks from the first generic row of its name, which the kept rows still hold.
CsvTable rows_naming(const CsvTable& table, qsizetype name_column, const QSet<QStringView>& names) {
    CsvTable kept;
    kept.header = table.header;
    for (const QStringList& row : table.rows) {
        if (name_column >= 0 && name_column < row.size() && names.contains(row.at(name_column)))
            kept.rows.append(row);
    }
    return kept;
}

// A description table without a quote in it holds one row per line and one cell per comma, so
// the rows of a few names are found without splitting thousands of rows into cells. A table
// that is not that plain, or not sound (unreadable, not GBK, a row of more than seven cells,
// a header of fewer), is left to the whole read, which names the fault.
class PlainTable {
public:
    explicit PlainTable(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        text_ = csv_reader::decode_gbk(file.readAll());
        // Each replacement character marks bytes that were not GBK.
        if (text_.isEmpty() || text_.contains(QLatin1Char('"')) ||
            text_.contains(QChar(QChar::ReplacementCharacter)))
            return;
        const char16_t* chars = QStringView(text_).utf16();
        const qsizetype size = text_.size();
        for (qsizetype start = 0; start < size;) {
            qsizetype end = start;
            qsizetype commas = 0;
            // Commas and line ends lie below every letter, digit and GBK character.
            for (; end < size; ++end) {
                const char16_t c = chars[end];
                if (c > u',')
                    continue;
                if (c == u'\n' || c == u'\r')
                    break;
                commas += c == u',';
            }
            // An empty line is no row; more than six commas is a row too long.
            if (end > start) {
                if (commas >= kTableColumns)
                    return;
                rows_.append(QStringView(text_).sliced(start, end - start));
            }
            start = end + 1;
        }
        sound_ = !rows_.isEmpty() && rows_.first().count(u',') == kTableColumns - 1;
    }

    bool sound() const { return sound_; }
    // The header's cells; the table is sound.
    QStringList header() const { return cells(rows_.first()); }

    // The header and the rows whose cell `name_column` is one of `names`, as a table.
    CsvTable rows_naming(qsizetype name_column, const QSet<QStringView>& names) const {
        QString kept = rows_.first().toString() + QLatin1Char('\n');
        for (qsizetype row = 1; row < rows_.size(); ++row) {
            const QStringView line = rows_.at(row);
            qsizetype from = 0;
            for (qsizetype column = 0; column < name_column && from >= 0; ++column) {
                from = line.indexOf(u',', from);
                from = from < 0 ? from : from + 1;
            }
            // A row too short for the name column has an empty cell there, as the reader pads it.
            const qsizetype to = from < 0 ? from : line.indexOf(u',', from);
            const QStringView name =
                from < 0 ? QStringView() : line.sliced(from, (to < 0 ? line.size() : to) - from);
            if (names.contains(name)) {
                kept += line;
                kept += QLatin1Char('\n');
            }
        }
        return csv_reader::parse(kept);
    }

private:
    static QStringList cells(QStringView row) {
        QStringList list;
        for (const QStringView cell : row.split(u','))
            list.append(cell.toString());
        return list;
    }

    QString text_;
    QList<QStringView> rows_;
    bool sound_ = false;
};

struct AskedRows {
    CsvTable chip;
    CsvTable generic;
};

// The rows of both tables that name one of `names`: from the plain tables when both are, else
// from the whole read, which also names whatever is wrong with either.
AskedRows asked_rows(const QString& chip_path, const QSet<QStringView>& names) {
    const PlainTable chip(chip_path);
    const PlainTable generic(chip_table::generic_description_table());
    if (chip.sound() && generic.sound()) {
        const qsizetype name_column = generic.header().indexOf(chip.header().at(kTableName));
        if (name_column >= 0)
            return {chip.rows_naming(kTableName, names), generic.rows_naming(name_column, names)};
    }
    const Outcome<DescriptionTables> tables = read_description_tables(chip_path);
    if (!tables.ok())
        throw engine_failure::exit_error(tables.failure());
    const CsvTable& chip_rows = tables.value().chip;
    const CsvTable& generic_rows = tables.value().generic;
    return {rows_naming(chip_rows, kTableName, names),
            rows_naming(generic_rows, generic_rows.header.indexOf(chip_rows.header.at(kTableName)),
                        names)};
}

QString row_refusal(const QString& name, const QString& value, const QString& current,
                    const QString& effective) {
    const QString given = QStringLiteral("%1=%2").arg(name, value);
    if (effective_value::is_options(effective)) {
        if (effective_value::options(effective).contains(value))
            return QString();
        return QStringLiteral("%1: not one of the allowed values %2").arg(given, effective);
    }
    if (effective_value::is_fixed(effective)) {
        if (value == current)
            return QString();
        return QStringLiteral("%1: the value of %2 is fixed at %3").arg(given, name, current);
    }
    if (!effective_value::is_range(effective))
        return QString();
    const auto range = effective_value::parse_range(effective);
    if (!range)
        return QStringLiteral("%1: the allowed range %2 cannot be read").arg(given, effective);
    const auto number = effective_value::parse_whole_number(value);
    if (!number)
        return QStringLiteral("%1: not a whole number (allowed: %2)").arg(given, effective);
    if (!range->contains(*number))
        return QStringLiteral("%1: outside the allowed range %2").arg(given, effective);
    return QString();
}

} // namespace

ValueRules ValueRules::for_chip(const QString& chip, const QStringList& names) {
    // Only the rows of the values asked for are merged, once for each of the nine types.
    QSet<QStringView> asked;
    asked.reserve(names.size());
    for (const QString& name : names)
        asked.insert(name);
    const AskedRows rows = asked_rows(chip_table::description_table(chip), asked);
    ValueRules rules;
    for (const QString& type : kDramTypes) {
        const DescriptionView view =
            build_description_view(rows.generic, rows.chip, type, QStringLiteral("English"));
        for (const QStringList& row : view.rows)
            rules.effective_values_[row.at(kName)].append(row.at(kEffective));
    }
    return rules;
}

QString ValueRules::refusal(const QString& name, const QString& value,
                            const ParamText& current) const {
    const QString now = current.value(name).toString();
    for (const QString& effective : effective_values_.value(name)) {
        const QString why = row_refusal(name, value, now, effective);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}
