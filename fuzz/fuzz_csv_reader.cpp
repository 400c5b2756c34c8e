// Description table bytes: GBK decoding and the CSV rows, and the check that tells a table the
// view cannot use.
#include "fuzz_support.h"

#include "params/csv_reader.h"
#include "params/description_view.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silence_qt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CsvTable table = csv_reader::parse(csv_reader::decode_gbk(fuzz::bytes_of(data, size)));
    for (const QStringList& row : table.rows)
        FUZZ_CHECK(row.size() >= table.header.size());
    if (!description_table_problem(table, QString())) {
        FUZZ_CHECK(table.header.size() == 7);
        for (const QStringList& row : table.rows) {
            FUZZ_CHECK(row.size() == 7);
            for (const QString& cell : row)
                FUZZ_CHECK(!cell.contains(QChar(QChar::ReplacementCharacter)));
        }
    }
    return 0;
}
