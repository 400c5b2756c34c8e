#include "params/effective_value.h"

namespace effective_value {

bool is_options(const QString& text) {
    return text.contains(QLatin1Char('|'));
}

bool is_fixed(const QString& text) {
    return text.contains(QStringLiteral("——"));
}

bool is_range(const QString& text) {
    return text.contains(QLatin1Char('-'));
}

QStringList options(const QString& text) {
    return text.split(QLatin1Char('|'));
}

std::optional<qlonglong> parse_whole_number(const QString& text) {
    const bool hex = text.contains(QLatin1String("0x"));
    QString digits = text.trimmed();
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1Char('+'))) {
        digits.remove(0, 1);
    }
    if (hex && digits.startsWith(QLatin1String("0x")))
        digits.remove(0, 2);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits) {
        const bool ok = hex ? (c.isDigit() ||
                               (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
                            : c.isDigit();
        if (!ok || c.unicode() > 0x7f)
            return std::nullopt;
    }
    bool ok = false;
    const qlonglong magnitude = digits.toLongLong(&ok, hex ? 16 : 10);
    if (!ok)
        return std::nullopt;
    return negative ? -magnitude : magnitude;
}

std::optional<Range> parse_range(const QString& text) {
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return std::nullopt;
    const auto low = parse_whole_number(text.left(dash));
    const auto high = parse_whole_number(text.mid(dash + 1));
    if (!low || !high)
        return std::nullopt;
    return Range{*low, *high};
}

} // namespace effective_value
