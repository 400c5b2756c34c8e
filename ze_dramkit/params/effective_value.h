#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// The effective-value column of a description table: what a parameter allows.
// "a|b|c" lists options, "——" marks a fixed value, "low-high" a range; the range and the
// fixed test are independent, so "——" together with a "-" is both.
namespace effective_value {

bool is_options(const QString& text);
bool is_fixed(const QString& text);
bool is_range(const QString& text);

// The pieces between the bars, as they stand: not trimmed, empty pieces kept.
QStringList options(const QString& text);

// A whole number with white space around it ignored and an optional leading minus:
// hexadecimal when the text contains "0x" (the prefix may stand before the digits),
// decimal otherwise. No value when the text is not such a number.
std::optional<qlonglong> parse_whole_number(QStringView text);

// Two values of one parameter are the same when their texts are, or when both are whole
// numbers by the rule above and equal: a tool may write 0x10 back for 16.
bool same_value(QStringView a, QStringView b);

struct Range {
    qlonglong low = 0;
    qlonglong high = 0;
    bool contains(qlonglong value) const { return value >= low && value <= high; }
};

// The bounds either side of the first "-"; no value when either is not a whole number.
std::optional<Range> parse_range(QStringView text);

} // namespace effective_value
