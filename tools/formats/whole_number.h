#pragma once

#include <QString>
#include <optional>

namespace toolfmt {

// An unsigned whole number as the tools accept it: decimal digits, or "0x" and hexadecimal
// digits; no sign, no white space. No value, and the reason in *error, when the text is not
// such a number or the number needs more than width_bits (at most 32) bits.
std::optional<quint32> parse_whole_number(const QString& text, int width_bits, QString* error);

} // namespace toolfmt
