/*
 * Checks the characters first, then converts and compares with the width's limit. The check is
 * needed because Qt's own conversion also takes signs and surrounding white space.
 */
#include "formats/whole_number.h"

namespace toolfmt {
namespace {

bool all_digits(QStringView digits, int base) {
    // Refuses a bare 0x, which leaves no digits after the prefix.
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        const bool decimal = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const bool hex_letter = (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
                                (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!decimal && !(base == 16 && hex_letter))
            return false;
    }
    return true;
}

} // namespace

std::optional<quint32> parse_whole_number(const QString& text, int width_bits, QString* error) {
    const bool hex = text.startsWith(QLatin1String("0x"));
    const QStringView digits = hex ? QStringView(text).mid(2) : QStringView(text);
    const int base = hex ? 16 : 10;
    if (!all_digits(digits, base)) {
        *error = QStringLiteral("'%1' is not a whole number").arg(text);
        return std::nullopt;
    }
    bool in_range = false;
    const qulonglong value = digits.toULongLong(&in_range, base);
    // For 16 bits the limit is 65535, so 65536 is refused. The 64-bit constant keeps the shift
    // defined at a width of 32.
    const qulonglong limit = (1ULL << width_bits) - 1;
    if (!in_range || value > limit) {
        *error = QStringLiteral("%1 does not fit in %2 bits").arg(text).arg(width_bits);
        return std::nullopt;
    }
    return static_cast<quint32>(value);
}

} // namespace toolfmt
