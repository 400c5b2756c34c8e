#pragma once

#include "params/csv_table.h"

#include <QByteArray>
#include <QString>

// Reading description tables: GBK bytes, comma-separated cells with RFC 4180 quoting
// (a quoted cell may hold commas, doubled quotes and line breaks).
namespace csv_reader {

// Bytes that are not valid GBK become the replacement character, a lead byte cut off at the
// end included; empty without a GBK codec.
QString decode_gbk(const QByteArray& bytes);

// The first row is the header; empty lines are skipped and a row shorter than the header is
// padded with empty cells, a longer one keeps its cells. CR LF, LF and a lone CR all end a row
// outside quotes.
CsvTable parse(const QString& text);

} // namespace csv_reader
