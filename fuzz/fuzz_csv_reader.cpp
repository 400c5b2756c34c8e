// Description table bytes: GBK decoding (the same as the codec alone) and the CSV rows, and the
// check that tells a table the view cannot use.
#include "fuzz_support.h"

#include "params/csv_reader.h"
#include "params/description_view.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytes_of(data, size);
    const QString text = csv_reader::decode_gbk(bytes);
    // The ASCII fast path decodes as the codec does over the whole text.
    QStringDecoder codec("GBK");
    QString alone = codec(bytes);
    const QString flushed = codec(QByteArrayView("\n"));
    alone += flushed.chopped(1);
    FUZZ_CHECK(text == alone);
    const CsvTable table = csv_reader::parse(text);
    for (const QStringList& row : table.rows)
        FUZZ_CHECK(row.size() >= table.header.size());
    const QString problem = description_table_problem(csv_reader::split(text));
    if (problem.isEmpty()) {
        FUZZ_CHECK(table.header.size() == 7);
        for (const QStringList& row : table.rows)
            FUZZ_CHECK(row.size() == 7);
    }
    return 0;
}
