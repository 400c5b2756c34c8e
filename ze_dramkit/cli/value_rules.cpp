#include "cli/value_rules.h"

#include "cli/dram_types.h"
#include "cli/engine_failure.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/effective_value.h"

#include <QSet>

namespace {

enum ViewColumn { kName = 0, kEffective = 2 };
// A description table names its parameter in its first column.
constexpr qsizetype kTableName = 0;

// The rows that name one of `names` in the column `name_column`, in file order. The merge takes
// a parameter's blanks from the first generic row of its name, which the kept rows still hold.
CsvTable rows_naming(const CsvTable& table, qsizetype name_column, const QSet<QString>& names) {
    CsvTable kept;
    kept.header = table.header;
    for (const QStringList& row : table.rows) {
        if (name_column >= 0 && name_column < row.size() && names.contains(row.at(name_column)))
            kept.rows.append(row);
    }
    return kept;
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
    const Outcome<DescriptionTables> tables =
        read_description_tables(chip_table::description_table(chip));
    if (!tables.ok())
        throw engine_failure::exit_error(tables.failure());
    // Only the rows of the values asked for are merged, once for each of the nine types.
    const QSet<QString> asked(names.cbegin(), names.cend());
    const CsvTable& chip_rows = tables.value().chip;
    const CsvTable& generic_rows = tables.value().generic;
    const CsvTable own = rows_naming(chip_rows, kTableName, asked);
    const CsvTable generic = rows_naming(
        generic_rows, generic_rows.header.indexOf(chip_rows.header.at(kTableName)), asked);
    ValueRules rules;
    for (const QString& type : kDramTypes) {
        const DescriptionView view =
            build_description_view(generic, own, type, QStringLiteral("English"));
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
