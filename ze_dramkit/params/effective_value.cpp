/*
 * Sorts effective-value texts by the marks they contain and turns numbers and ranges into
 * qlonglong for comparison. parse_range and same_value both rest on parse_whole_number, so a
 * change to the notation it accepts shifts bounds and equality together.
 */
#include "params/effective_value.h"

namespace effective_value {

bool is_options(const QString& text) {
    return text.contains(QLatin1Char('|'));
}

// These dashes are not the ASCII hyphen is_range looks for, so "——" alone is no range.
bool is_fixed(const QString& text) {
    return text.contains(QStringLiteral("——"));
}

bool is_range(const QString& text) {
    return text.contains(QLatin1Char('-'));
}

QStringList options(const QString& text) {
    return text.split(QLatin1Char('|'));
}

std::optional<qlonglong> parse_whole_number(QStringView text) {
    // Views into the text throughout: the read-back of a table of thousands of rows parses a
    // number and a range for each.
    const bool hex = text.contains(u"0x");
    QStringView digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(u'-')) {
        negative = true;
        digits = digits.sliced(1);
    } else if (digits.startsWith(u'+')) {
        digits = digits.sliced(1);
    }
    // The sign is already off, so "-0x10" becomes "10" here and ends as -16; a bare "0x" leaves
    // nothing and gives no value.
    if (hex && digits.startsWith(u"0x"))
        digits = digits.sliced(2);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        const bool ok = hex ? (c.isDigit() ||
                               (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                            : c.isDigit();
        // isDigit also accepts digits of other scripts, which the ASCII bound turns away.
        if (!ok || c.unicode() > 0x7f)
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

bool same_value(QStringView a, QStringView b) {
    if (a == b)
        return true;
    const std::optional<qlonglong> a_number = parse_whole_number(a);
    const std::optional<qlonglong> b_number = a_number ? parse_whole_number(b) : std::nullopt;
    return b_number && *a_number == *b_number;
}

std::optional<Range> parse_range(QStringView text) {
    // Each side picks its own base: "10-0x20" gives 10 to 32. A leading minus is taken as the
    // separator, so "-5-10" has an empty low side and no value.
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return std::nullopt;
    const auto low = parse_whole_number(text.first(dash));
    const auto high = parse_whole_number(text.sliced(dash + 1));
    if (!low || !high)
        return std::nullopt;
    return Range{*low, *high};
}

} // namespace effective_value
