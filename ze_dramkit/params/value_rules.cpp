#include "params/value_rules.h"

#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/dram_types.h"
#include "params/effective_value.h"

#include <QSet>

namespace {

enum ViewColumn { kName = 0, kEffective = 2 };

// The language only chooses the description column, which the rules do not read.
const QString kAnyLanguage = QStringLiteral("English");

// The rows of `table` whose cell `column` is one of `names`, in file order: a merge looks a
// name up among the rows of that name alone, so these give the names' rules as the whole
// tables would, without ten views of thousands of rows for a command that sets a few.
CsvTable rows_naming(const CsvTable& table, qsizetype column, const QSet<QString>* names) {
    if (column < 0 || !names)
        return table;
    CsvTable kept;
    kept.header = table.header;
    for (const QStringList& row : table.rows) {
        if (column < row.size() && names->contains(row.at(column)))
            kept.rows.append(row);
    }
    return kept;
}

// The tool's notation: no sign, no white space, the "0x" prefix only in front.
bool in_tool_notation(const QString& value) {
    const bool hex = value.startsWith(QLatin1String("0x"));
    const QStringView digits = hex ? QStringView(value).mid(2) : QStringView(value);
    if (digits.isEmpty())
        return false;
    for (const QChar c : digits) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(hex && letter))
            return false;
    }
    return true;
}

} // namespace

namespace value_rules {

std::optional<ValueProblem> check(const QString& effective, const QString& value,
                                  const QString& file_value, const QStringList& also_listed) {
    using Kind = ValueProblem::Kind;
    if (effective_value::is_options(effective)) {
        if (effective_value::options(effective).contains(value) || value == file_value ||
            also_listed.contains(value))
            return std::nullopt;
        return ValueProblem{Kind::NotListed, effective};
    }
    if (effective_value::is_fixed(effective) && value != file_value)
        return ValueProblem{Kind::Fixed, effective};
    if (!effective_value::is_range(effective))
        return std::nullopt;
    const auto range = effective_value::parse_range(effective);
    if (!range)
        return ValueProblem{Kind::RangeUnreadable, effective};
    const auto number = effective_value::parse_whole_number(value);
    if (!number)
        return ValueProblem{Kind::NotWholeNumber, effective};
    if (!range->contains(*number))
        return ValueProblem{Kind::OutOfRange, effective};
    return std::nullopt;
}

bool stops_read_back(const ValueProblem& problem) {
    return problem.kind == ValueProblem::Kind::NotWholeNumber ||
           problem.kind == ValueProblem::Kind::RangeUnreadable;
}

bool holds_control_character(QStringView text) {
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

} // namespace value_rules

Outcome<ValueRules> ValueRules::for_chip(const QString& chip, const QStringList& names) {
    const QSet<QString> asked(names.cbegin(), names.cend());
    return for_names(chip, &asked);
}

Outcome<ValueRules> ValueRules::for_chip(const QString& chip) {
    return for_names(chip, nullptr);
}

Outcome<ValueRules> ValueRules::for_names(const QString& chip, const QSet<QString>* names) {
    const Outcome<DescriptionTables> tables =
        read_description_tables(chip_table::description_table(chip));
    if (!tables.ok())
        return tables.failure();
    const CsvTable& whole_own = tables.value().chip;
    const CsvTable own = rows_naming(whole_own, 0, names);
    const CsvTable generic =
        rows_naming(tables.value().generic,
                    whole_own.header.isEmpty()
                        ? 0
                        : tables.value().generic.header.indexOf(whole_own.header.first()),
                    names);
    ValueRules rules;
    for (const QString& type : kDramTypes) {
        for (const QStringList& row : build_description_view(generic, own, type, kAnyLanguage).rows)
            rules.effective_values_[row.at(kName)].append(row.at(kEffective));
    }
    // A name no merged row lists is shown, and so checked, by the generic table alone.
    QHash<QString, QStringList> generic_only;
    for (const QStringList& row :
         build_description_view(generic, own, kAllDramTypes, kAnyLanguage).rows) {
        if (!rules.effective_values_.contains(row.at(kName)))
            generic_only[row.at(kName)].append(row.at(kEffective));
    }
    rules.effective_values_.insert(generic_only);
    return rules;
}

std::optional<ValueProblem> ValueRules::problem(const QString& name, const QString& value,
                                                const QString& file_value,
                                                const QStringList& also_listed) const {
    const QStringList effective_values = effective_values_.value(name);
    for (const QString& effective : effective_values) {
        if (std::optional<ValueProblem> found =
                value_rules::check(effective, value, file_value, also_listed))
            return found;
    }
    for (const QString& effective : effective_values) {
        if (effective_value::is_range(effective) && !in_tool_notation(value))
            return ValueProblem{ValueProblem::Kind::Notation, effective};
    }
    return std::nullopt;
}
