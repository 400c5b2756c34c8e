// The description view from two tables of any content (generic NUL chip NUL type selector):
// always five labels and five cells per row, and never more rows than the tables hold.
#include "fuzz_support.h"

#include "params/csv_reader.h"
#include "params/description_view.h"

#include <QStringList>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QStringList kTypes{"COMMON", "LPDDR5", "LPDDR4", "LPDDR4X", "LPDDR3",
                                    "LPDDR2", "DDR4",   "DDR3",   "DDR2",    "DRAM_TYPE_ALL"};
    const QList<QByteArray> parts = fuzz::pieces(fuzz::bytes_of(data, size), 3);
    const CsvTable generic = csv_reader::parse(csv_reader::decode_gbk(parts.value(0)));
    const CsvTable chip = csv_reader::parse(csv_reader::decode_gbk(parts.value(1)));
    const QByteArray selector = parts.value(2);
    const int choice = selector.isEmpty() ? 0 : static_cast<quint8>(selector.at(0));
    const QString type = kTypes.at(choice % kTypes.size());
    const QString language = choice & 0x80 ? QStringLiteral("English") : QStringLiteral("中文");

    const DescriptionView view = build_description_view(generic, chip, type, language);
    FUZZ_CHECK(view.labels.size() == 5);
    for (const QStringList& row : view.rows)
        FUZZ_CHECK(row.size() == 5);
    // Every table row but the header gives at most one view row.
    const CsvTable& source = type == kTypes.last() ? generic : chip;
    FUZZ_CHECK(view.rows.size() <= source.rows.size());
    return 0;
}
