#pragma once

#include "core/failure.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Why a value may not be stored for a parameter, by its effective value.
struct ValueProblem {
    enum class Kind {
        NotListed,       // an options row that does not list it
        Fixed,           // a fixed row, and not the file's own value
        NotWholeNumber,  // a range row, and no whole number
        RangeUnreadable, // a range row whose bounds are no whole numbers
        OutOfRange,      // a range row, and a number outside its bounds
        Notation,        // a range row, and a number the DDR-bin tool cannot read
    };
    Kind kind;
    QString effective; // the effective value that refused it
};

// What a value may be. The window marks with it and zdk refuses with it: one rule.
namespace value_rules {

// The rule of one description row. `file_value` is the value the opened file holds: an options
// row keeps it, as the table appends it to the list, and a fixed row allows nothing else.
// `also_listed` are further values an options row takes (a carried board's own value).
// Free text and blank rows allow anything.
std::optional<ValueProblem> check(const QString& effective, const QString& value,
                                  const QString& file_value, const QStringList& also_listed = {});

// True for problems that stop a read-back of the table: a range it cannot compare with.
bool stops_read_back(const ValueProblem& problem);

// True when a name or value holds a line break, NUL or other control character: the apply
// text has one entry a line, so such a value would write entries of its own.
bool holds_control_character(QStringView text);

} // namespace value_rules

// The rules of every parameter that the chip's description tables describe: a value must
// satisfy each merged row of its name over the nine DRAM types; a name those rows do not list
// is checked against the generic table's rows, as the ALL view shows them.
class ValueRules {
public:
    // The rules of `names`, the parameters a command stores.
    static Outcome<ValueRules> for_chip(const QString& chip, const QStringList& names);
    // The rules of every parameter the chip's tables describe.
    static Outcome<ValueRules> for_chip(const QString& chip);

    // The first problem of NAME=VALUE for a file that holds `file_value`; none when it may be
    // stored. Where a row gives a range, the value must also be written as the DDR-bin tool
    // reads numbers: decimal digits, or "0x" and hexadecimal digits.
    std::optional<ValueProblem> problem(const QString& name, const QString& value,
                                        const QString& file_value,
                                        const QStringList& also_listed = {}) const;

    // The effective values of the merged rows of `name`, one per DRAM type that lists it.
    QStringList effective_values(const QString& name) const {
        return effective_values_.value(name);
    }

private:
    static Outcome<ValueRules> for_names(const QString& chip, const QSet<QString>* names);

    QHash<QString, QStringList> effective_values_;
};
