#pragma once

#include <QString>
#include <optional>

// What the table holds against a value: the one place the window asks whether a value is
// allowed under its row's effective value (options, range, fixed).
enum class ValueProblem {
    None,
    NotANumber,   // a range row whose value or bounds are no whole number: nothing can be stored
    OutsideRange, // a number below or above the row's bounds
    NotAnOption,  // not one of the row's allowed values
};

// `file_value` is the opened file's own value of the parameter, if it has one: on an options
// row it is always accepted, as the list shows it beside the allowed values.
ValueProblem value_problem(const QString& effective, const QString& value,
                           const std::optional<QString>& file_value);
