/*
 * Reads a catalogue of sample DDR bins, laid out as a table with one row per parameter and one
 * value column per bin. A bin line opens a new column, and each later parameter row adds one
 * DdrParam to every bin known by then. The order of the bin lines thus decides which value belongs
 * to which bin. The first bad line ends the parse with its number and a reason.
 */
#include "formats/sample_catalogue.h"

#include "formats/description_lines.h"
#include "formats/whole_number.h"

using namespace toolfmt;

const QStringList& dram_types() {
    static const QStringList types{
        QStringLiteral("COMMON"),  QStringLiteral("LPDDR5"), QStringLiteral("LPDDR4"),
        QStringLiteral("LPDDR4X"), QStringLiteral("LPDDR3"), QStringLiteral("LPDDR2"),
        QStringLiteral("DDR4"),    QStringLiteral("DDR3"),   QStringLiteral("DDR2")};
    return types;
}

namespace {

// With key "code_before" the field "code_before=16" gives 16. Another key, a negative number or
// text that is not a number gives no value.
std::optional<qsizetype> size_field(const QString& field, const QString& key) {
    if (!field.startsWith(key + QLatin1Char('=')))
        return std::nullopt;
    bool ok = false;
    const qsizetype size = field.mid(key.size() + 1).toLongLong(&ok);
    return ok && size >= 0 ? std::optional<qsizetype>(size) : std::nullopt;
}

} // namespace

std::optional<QVector<DdrBinSample>> parse_catalogue(const QString& text, QString* error) {
    QVector<DdrBinSample> bins;
    for (const DescriptionLine& line : description_lines(text)) {
        const QStringList& fields = line.fields;
        // Sets the error and returns nullopt, so each check can report and leave the function in
        // one return statement.
        const auto bad = [&](const QString& why) {
            *error = QStringLiteral("line %1: %2").arg(line.number).arg(why);
            return std::nullopt;
        };
        if (fields[0] == QLatin1String("bin")) {
            if (fields.size() != 4)
                return bad(QStringLiteral("expected: bin <name> code_before=N code_after=N"));
            const auto before = size_field(fields[2], QStringLiteral("code_before"));
            const auto after = size_field(fields[3], QStringLiteral("code_after"));
            if (!before || !after)
                return bad(QStringLiteral("bad code sizes"));
            // A bin starts without parameters and receives only the rows that follow its line.
            bins.append({fields[1], *before, *after, {}});
            continue;
        }
        // Four fixed fields and one value per bin so far: after two bin lines a row needs six
        // fields.
        if (fields.size() != 4 + bins.size())
            return bad(QStringLiteral("expected name, width, notation, type and %1 values")
                           .arg(bins.size()));
        DdrParam param;
        param.name = fields[0];
        param.width_bits = fields[1].toInt();
        if (fields[2] != QLatin1String("dec") && fields[2] != QLatin1String("hex"))
            return bad(QStringLiteral("notation must be dec or hex"));
        param.notation =
            fields[2] == QLatin1String("hex") ? Notation::Hexadecimal : Notation::Decimal;
        // The type is checked but not kept, as DdrParam has no member for it.
        if (!dram_types().contains(fields[3]))
            return bad(QStringLiteral("unknown DRAM type %1").arg(fields[3]));
        // One param serves all bins: name, width and notation stay the same and only the value
        // changes before each append. Field 4 + b belongs to bin b.
        for (qsizetype b = 0; b < bins.size(); ++b) {
            const QString& text_value = fields[4 + b];
            QString why;
            const std::optional<quint32> value =
                parse_whole_number(text_value, param.width_bits, &why);
            if (!value)
                return bad(QStringLiteral("%1: %2").arg(param.name, why));
            // format_value needs the value in place before the texts are compared. In hex notation
            // "0x1F" differs from the "0x1f" it writes, so that row is refused and the message
            // gives the expected spelling.
            param.value = *value;
            // The catalogue is what the params tables quote, so it must read as the dump does.
            if (format_value(param) != text_value)
                return bad(QStringLiteral("%1: write %2 as %3")
                               .arg(param.name, text_value, format_value(param)));
            bins[b].params.append(param);
        }
    }
    // Text that is empty or holds only comments ends up here, so a returned list has at least one
    // bin.
    if (bins.isEmpty()) {
        *error = QStringLiteral("no bin line");
        return std::nullopt;
    }
    return bins;
}
