/*
 * Words an already detected problem with a value as one line for the user, choosing the sentence
 * by the kind of problem and checking nothing itself.
 */
#include "value_refusal.h"

QString value_refusal(const QString& name, const QString& value, const QString& file_value,
                      const ValueProblem& problem) {
    const QString given = QStringLiteral("%1=%2").arg(name, value);
    switch (problem.kind) {
    case ValueProblem::Kind::NotListed:
        // Both texts go into a single arg call, so a %2 typed inside the value stays as it is;
        // chained calls would replace it.
        return QStringLiteral("%1: not one of the allowed values %2").arg(given, problem.effective);
    case ValueProblem::Kind::Fixed:
        return QStringLiteral("%1: the value of %2 is fixed at %3").arg(given, name, file_value);
    case ValueProblem::Kind::RangeUnreadable:
        return QStringLiteral("%1: the allowed range %2 cannot be read")
            .arg(given, problem.effective);
    case ValueProblem::Kind::NotWholeNumber:
        return QStringLiteral("%1: not a whole number (allowed: %2)").arg(given, problem.effective);
    case ValueProblem::Kind::Notation:
        return QStringLiteral("%1: not written as the DDR-bin tool reads numbers, decimal digits "
                              "or 0x and hexadecimal digits (allowed: %2)")
            .arg(given, problem.effective);
    // Leaves the switch for the return below, which also covers any kind without a case.
    case ValueProblem::Kind::OutOfRange:
        break;
    }
    return QStringLiteral("%1: outside the allowed range %2").arg(given, problem.effective);
}
