#include "formats/synthetic_set.h"

#include "formats/atomic_file.h"
#include "formats/sample_catalogue.h"
#include "formats/stand_in_image.h"

#include <QStringConverter>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QTextCodec>
#endif

using namespace toolfmt;

namespace {

// The position matters: entry i becomes row i and takes DRAM type 1 + i, so entry 0 gets the
// second type. The eight entries use up indices 1 to 8 of the nine types.
const QStringList kFrequencyNames{QStringLiteral("lp5_freq"),  QStringLiteral("lp4_freq"),
                                  QStringLiteral("lp4x_freq"), QStringLiteral("lp3_freq"),
                                  QStringLiteral("lp2_freq"),  QStringLiteral("ddr4_freq"),
                                  QStringLiteral("ddr3_freq"), QStringLiteral("ddr2_freq")};

// Only param reaches the bin; the other three fields go into the description tables.
struct SyntheticRow {
    DdrParam param;
    QString effective;
    QString unit;
    QString type;
};

// Row i: a quarter are options, a tenth fixed, the rest alternate between ranges (decimal
// and hexadecimal bounds) and free values; the types cycle through all nine.
SyntheticRow row_for(int i) {
    SyntheticRow row;
    row.type = dram_types().at(i % dram_types().size());
    row.param.width_bits = 16;
    if (i < kFrequencyNames.size()) {
        row.param.name = kFrequencyNames.at(i);
        row.param.value = 800 + 100 * static_cast<quint32>(i);
        row.effective = QStringLiteral("0-3200");
        row.unit = QStringLiteral("MHz");
        row.type = dram_types().at(1 + i);
        return row;
    }
    row.param.name =
        QStringLiteral("syn_%1_%2").arg(row.type.toLower()).arg(i, 5, 10, QLatin1Char('0'));
    if (i % 4 == 0) {
        row.param.value = 1;
        row.effective = QStringLiteral("0|1|2");
    } else if (i % 10 == 1) {
        // These indices are odd, so the options test above takes none of them. The value repeats
        // every 50 rows: row 61 gets 11.
        row.param.value = static_cast<quint32>(i % 50);
        row.effective = QStringLiteral("——");
    } else if (i % 3 == 0) {
        row.param.notation = Notation::Hexadecimal;
        // Wraps to stay within the stated bounds: row 303 gets 303 - 256 = 47, or 0x2f.
        row.param.value = static_cast<quint32>(i % 0x100);
        row.effective = QStringLiteral("0x0-0xff");
        row.unit = QStringLiteral("code");
    } else if (i % 3 == 1) {
        row.param.value = static_cast<quint32>(i % 1000);
        row.effective = QStringLiteral("0-1000");
        row.unit = QStringLiteral("ps");
    } else {
        row.param.value = static_cast<quint32>(i % 4096);
    }
    return row;
}

QByteArray gbk_table(const QVector<SyntheticRow>& rows, bool chip_table, QString* error) {
    QStringList lines{
        QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型")};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SyntheticRow& row = rows[i];
        // Every third chip row leaves unit and descriptions to the generic table.
        const bool defer = chip_table && i % 3 == 2;
        lines.append(QStringList{
            row.param.name, format_value(row.param), row.effective, defer ? QString() : row.unit,
            defer ? QString() : QStringLiteral("合成参数 %1").arg(i),
            defer ? QString() : QStringLiteral("synthetic parameter %1").arg(i), row.type}
                         .join(QLatin1Char(',')));
    }
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QStringEncoder encoder("GBK");
    if (encoder.isValid())
        return encoder.encode(text);
#ifdef Q_OS_WIN
    // Qt for Windows has no ICU: GBK is only in Core5Compat's codecs.
    if (QTextCodec* compat = QTextCodec::codecForName("GBK"))
        return compat->fromUnicode(text);
#endif
    *error = QStringLiteral("no GBK encoder available");
    return {};
}

} // namespace

bool write_synthetic_set(int count, const QString& out_dir, const QString& chip, QString* error) {
    // Also turns away zero and negative counts. With exactly eight, the set holds the frequency
    // rows alone.
    if (count < kFrequencyNames.size()) {
        *error = QStringLiteral("a synthetic set needs at least %1 parameters")
                     .arg(kFrequencyNames.size());
        return false;
    }
    QVector<SyntheticRow> rows;
    QVector<DdrParam> params;
    for (int i = 0; i < count; ++i) {
        rows.append(row_for(i));
        params.append(rows.last().param);
    }
    const std::optional<QByteArray> bin =
        build_ddr_bin(params, 16384, 4096, QStringLiteral("synthetic"), error);
    if (!bin)
        return false;
    const QByteArray generic = gbk_table(rows, false, error);
    const QByteArray chip_rows = gbk_table(rows, true, error);
    if (generic.isEmpty() || chip_rows.isEmpty())
        return false;
    const QString base = out_dir + QLatin1Char('/');
    return write_file_atomically(base + QStringLiteral("%1_synthetic_%2.bin").arg(chip).arg(count),
                                 *bin, error) &&
           write_file_atomically(base + QStringLiteral("ddrbin_param.csv"), generic, error) &&
           write_file_atomically(base + QStringLiteral("ddrbin_param_%1.csv").arg(chip), chip_rows,
                                 error);
}
