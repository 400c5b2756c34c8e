#pragma once

#include "params/csv_table.h"

#include <QByteArray>
#include <QString>

// Reading description tables: GBK bytes, comma-separated cells with RFC 4180 quoting
// (a quoted cell may hold commas, doubled quotes and line breaks).
namespace csv_reader {

// Qt's own GBK decoder exists only where Qt was built with ICU (not in Qt's Windows
// installers); Core5Compat's codec brings GBK of its own.
enum class GbkCodec { QtDecoder, Core5Compat, None };
GbkCodec available_gbk_codec();

// Bytes that are not valid GBK become the replacement character, a lead byte cut off at the
// end included; empty when the codec is not there.
QString decode_gbk(const QByteArray& bytes, GbkCodec codec = available_gbk_codec());

// The first row is the header; empty lines are skipped and a row shorter than the header is
// padded with empty cells, a longer one keeps its cells. CR LF, LF and a lone CR all end a row
// outside quotes.
CsvTable parse(const QString& text);

} // namespace csv_reader
