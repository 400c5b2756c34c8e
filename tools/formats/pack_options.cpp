/*
 * Turns the arguments of the pack command into PackOptions in one pass from left to right. Each
 * option that takes a value also consumes the next argument, which goes to a small parser or is
 * stored as a file name. The set of options already seen serves twice: it catches repeats during
 * the pass and missing options after it. Any failure discards the options gathered so far and
 * returns only the reason.
 */
#include "formats/pack_options.h"

#include "formats/loader_format.h"
#include "formats/whole_number.h"

#include <QRegularExpression>
#include <QSet>

namespace toolfmt {
namespace {

// "-ZE1234" gives family "ZE" and chip code "1234". The dot in the pattern takes nearly any
// character, so plain_ascii narrows the last four to what the header may hold.
bool parse_chip(const QString& value, PackOptions* options) {
    // \z, not $: a dollar would also match before a final line end and accept it.
    static const QRegularExpression pattern(QStringLiteral("\\A-([A-Z]{2})(.{4})\\z"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch() || !plain_ascii(match.captured(2)))
        return false;
    options->family = match.captured(1);
    options->chip_code = match.captured(2);
    return true;
}

// The halves are separate numbers, not a decimal fraction: "1.10" is major 1, minor 10. Each must
// fit in a byte, and a half written with 0x is refused.
bool parse_version(const QString& value, PackOptions* options) {
    const QStringList parts = value.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    QString ignored;
    const std::optional<quint32> major = parse_whole_number(parts[0], 8, &ignored);
    const std::optional<quint32> minor = parse_whole_number(parts[1], 8, &ignored);
    if (!major || !minor || parts[0].startsWith(QLatin1String("0x")) ||
        parts[1].startsWith(QLatin1String("0x")))
        return false;
    options->version_major = static_cast<int>(*major);
    options->version_minor = static_cast<int>(*minor);
    return true;
}

// The target keeps its old value when the text is not a number of at most 8 bits.
bool parse_byte(const QString& value, int* target) {
    QString ignored;
    const std::optional<quint32> number = parse_whole_number(value, 8, &ignored);
    if (!number)
        return false;
    *target = static_cast<int>(*number);
    return true;
}

} // namespace

std::optional<PackOptions> parse_pack_options(const QStringList& arguments, QString* error) {
    PackOptions options;
    QSet<QString> seen;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        // Handled before the value check because it takes no value. It is not entered in seen, so
        // repeating it changes nothing.
        if (option == QLatin1String("-n")) {
            options.ldr_tag = true;
            continue;
        }
        static const QStringList with_value{
            QStringLiteral("-c"), QStringLiteral("-v"), QStringLiteral("-d"),
            QStringLiteral("-s"), QStringLiteral("-r"), QStringLiteral("-1"),
            QStringLiteral("-2"), QStringLiteral("-3"), QStringLiteral("-o")};
        if (!with_value.contains(option)) {
            *error = QStringLiteral("unknown option '%1'").arg(option);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("option %1 needs a value").arg(option);
            return std::nullopt;
        }
        // Only -3 may be repeated, once per loader file, and loader_files keeps the order given.
        if (option != QLatin1String("-3") && seen.contains(option)) {
            *error = QStringLiteral("option %1 is given twice").arg(option);
            return std::nullopt;
        }
        seen.insert(option);
        // The next argument is the value even if it begins with a dash, which -c depends on. The
        // increment keeps the loop from reading it as an option.
        const QString value = arguments[++i];
        bool ok = true;
        if (option == QLatin1String("-c")) {
            ok = parse_chip(value, &options);
        } else if (option == QLatin1String("-v")) {
            ok = parse_version(value, &options);
        } else if (option == QLatin1String("-d")) {
            ok = parse_byte(value, &options.delay_471);
        } else if (option == QLatin1String("-s")) {
            ok = parse_byte(value, &options.delay_472);
        } else if (option == QLatin1String("-r")) {
            // parse_byte lets through 0 to 255, so the range 0 to 3 is tested on the stored
            // result.
            ok = parse_byte(value, &options.rc4) && options.rc4 <= 3;
        } else if (option == QLatin1String("-1")) {
            options.file_471 = value;
        } else if (option == QLatin1String("-2")) {
            options.file_472 = value;
        } else if (option == QLatin1String("-3")) {
            options.loader_files.append(value);
        } else {
            // Only -o is left here, since with_value has already turned away unknown options. A
            // new entry in that list needs its own branch above.
            options.output = value;
        }
        if (!ok) {
            *error = QStringLiteral("bad value '%1' for option %2").arg(value, option);
            return std::nullopt;
        }
    }
    // The options not listed, -d, -s, -r and -n, are optional and keep the defaults of
    // PackOptions.
    for (const char* required : {"-c", "-v", "-1", "-2", "-3", "-o"}) {
        if (!seen.contains(QLatin1String(required))) {
            *error = QStringLiteral("option %1 is missing").arg(QLatin1String(required));
            return std::nullopt;
        }
    }
    return options;
}

} // namespace toolfmt
