/*
 * Words a refused edit as a single message, with one sentence for each kind of problem. The switch
 * picks the sentence and the fields of the problem fill it, but what those fields mean depends on
 * the kind. Names and values with control characters go through visible() first; the other kinds
 * insert their text as it stands.
 */
#include "value_refusal.h"

namespace {

// A control character shown as its code, so that the message itself stays one line.
QString visible(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        if (value_rules::holds_control_character(QStringView(&c, 1)))
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

} // namespace

// file_value is used for a fixed parameter alone, and chip_reason for a header that disagrees with
// the chosen chip alone; for other kinds they have no effect on the result.
QString value_refusal(const EditProblem& problem, const QString& file_value, const QString& shown,
                      const QString& chip_reason) {
    // The form of arg() that takes several strings replaces its markers in one pass, so a value
    // such as "5%1" is inserted literally and not filled in again.
    const QString given = QStringLiteral("%1=%2").arg(problem.name, problem.value);
    using Kind = EditProblem::Kind;
    switch (problem.kind) {
    case Kind::ControlCharacter:
        return QStringLiteral("%1=%2: a line break or other control character in the name or "
                              "value")
            .arg(visible(problem.name), visible(problem.value));
    case Kind::UnknownName:
        return QStringLiteral("%1: no such parameter in %2").arg(problem.name, shown);
    // Here value holds the chip code read from the header and rule the chip it was compared with,
    // not a parameter's value and its limits.
    case Kind::HeaderChip:
        return QStringLiteral("%1: the loader's header names the chip code %2, not chip %3 (%4); "
                              "name its chip with --chip")
            .arg(shown, problem.value, problem.rule, chip_reason);
    case Kind::LoaderWithoutChip:
        return QStringLiteral("%1: a loader is packed again with its chip's options; name the "
                              "chip with --chip")
            .arg(shown);
    case Kind::NotListed:
        return QStringLiteral("%1: not one of the allowed values %2").arg(given, problem.rule);
    case Kind::Fixed:
        return QStringLiteral("%1: the value of %2 is fixed at %3")
            .arg(given, problem.name, file_value);
    case Kind::RangeUnreadable:
        return QStringLiteral("%1: the allowed range %2 cannot be read").arg(given, problem.rule);
    case Kind::NotWholeNumber:
        return QStringLiteral("%1: not a whole number (allowed: %2)").arg(given, problem.rule);
    case Kind::Notation:
        return QStringLiteral("%1: not written as the DDR-bin tool reads numbers, decimal digits "
                              "or 0x and hexadecimal digits (allowed: %2)")
            .arg(given, problem.rule);
    // Leaves the switch for the sentence after it. With no default label, a compiler that warns
    // about unhandled enumerators can point out a newly added kind.
    case Kind::OutOfRange:
        break;
    }
    return QStringLiteral("%1: outside the allowed range %2").arg(given, problem.rule);
}
