#include "cli/value_rules.h"

#include "cli/dram_types.h"
#include "cli/engine_failure.h"
#include "params/chip_table.h"
#include "params/description_table_file.h"
#include "params/description_view.h"
#include "params/effective_value.h"

namespace {

enum ViewColumn { kName = 0, kEffective = 2 };

// Read once for all nine types, with the same refusals as the description view.
csv_reader::CsvSpans usable_table(const QString& path) {
    DescriptionViewResult failed;
    failed.failed = true;
    failed.failed_table = path;
    std::optional<csv_reader::CsvSpans> table = read_description_table(path);
    if (!table)
        throw engine_failure::exit_error(engine_failure::view_failure(failed));
    failed.problem = description_table_problem(*table);
    if (!failed.problem.isEmpty())
        throw engine_failure::exit_error(engine_failure::view_failure(failed));
    return std::move(*table);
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

ValueRules ValueRules::for_chip(const QString& chip) {
    const csv_reader::CsvSpans generic = usable_table(chip_table::generic_description_table());
    const csv_reader::CsvSpans own = usable_table(chip_table::description_table(chip));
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
                            const DdrParamSet& current) const {
    const QString now = current.value(name);
    for (const QString& effective : effective_values_.value(name)) {
        const QString why = row_refusal(name, value, now, effective);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}
