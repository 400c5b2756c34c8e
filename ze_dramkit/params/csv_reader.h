#pragma once

#include "params/csv_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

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

// Which cells of a row after the header are made. A row that `wanted` turns down (it is shown
// the row's cells as they stand) gets only its `kept` columns; its other cells are left empty,
// so that the row still holds as many cells as the text gives it.
struct RowChoice {
    std::function<bool(const QList<QStringView>& cells)> wanted;
    QList<qsizetype> kept;
};
// Gives the choice for the rows of a table once its header is read.
using RowChooser = std::function<RowChoice(const QStringList& header)>;

// The first row is the header; empty lines are skipped and a row shorter than the header is
// padded with empty cells, a longer one keeps its cells. CR LF, LF and a lone CR all end a row
// outside quotes. The table tells whether the text held a replacement character.
// The cells of the `unread` columns after the header are left empty, for a reader that never
// looks at them, and so are those of the rows turned down by the choice that `choose` makes from
// the header; a text that holds a replacement character is read whole all the same.
CsvTable parse(const QString& text, const QList<qsizetype>& unread = {},
               const RowChooser& choose = {});

} // namespace csv_reader
