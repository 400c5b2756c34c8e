/*
 * Judges a value by the form of its row's effective value: a list of options, a range, or neither,
 * in which case every value passes.
 */
#include "app/value_problem.h"

#include "params/effective_value.h"

ValueProblem value_problem(const QString& effective, const QString& value,
                           const std::optional<QString>& file_value) {
    if (effective_value::is_options(effective)) {
        // Tested before the list, so the file's own value passes even when the options leave it
        // out.
        if (file_value && value == *file_value)
            return ValueProblem::None;
        return effective_value::options(effective).contains(value) ? ValueProblem::None
                                                                   : ValueProblem::NotAnOption;
    }
    if (!effective_value::is_range(effective))
        return ValueProblem::None;
    const auto range = effective_value::parse_range(effective);
    const auto number = effective_value::parse_whole_number(value);
    if (!range || !number)
        return ValueProblem::NotANumber;
    return range->contains(*number) ? ValueProblem::None : ValueProblem::OutsideRange;
}
