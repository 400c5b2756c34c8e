#pragma once

#include "params/csv_table.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// Reading description tables: GBK bytes, comma-separated cells with RFC 4180 quoting
// (a quoted cell may hold commas, doubled quotes and line breaks).
namespace csv_reader {

class RowSplitter;

// Bytes that are not valid GBK become the replacement character; empty without a GBK codec.
QString decode_gbk(const QByteArray& bytes);

// Every row of a table, header first, as views into the decoded text: a reader that keeps few
// of the cells pays for those alone. Empty lines are skipped; rows keep their own lengths.
class CsvSpans {
public:
    qsizetype row_count() const { return row_starts_.size(); }
    // The whole decoded text, of which every cell holds a part.
    QStringView text() const { return text_; }
    // No cells for a row the table does not have, so an empty table reads as a blank header.
    qsizetype cell_count(qsizetype row) const {
        return row < row_starts_.size() ? row_end(row) - row_starts_.at(row) : 0;
    }
    // The cell's text; an empty view past the row's end, like a padded cell.
    QStringView cell(qsizetype row, qsizetype column) const {
        return column < cell_count(row) ? cells_.at(row_starts_.at(row) + column) : QStringView();
    }

private:
    friend class RowSplitter;
    qsizetype row_end(qsizetype row) const {
        return row + 1 < row_starts_.size() ? row_starts_.at(row + 1) : cells_.size();
    }

    QString text_;
    QList<QString> unquoted_; // quoted cells, once their quotes are taken off
    QList<QStringView> cells_;
    QList<qsizetype> row_starts_;
};

CsvSpans split(const QString& text);

// The first row is the header; empty lines are skipped and a row shorter than the header is
// padded with empty cells. CR LF, LF and a lone CR all end a row outside quotes.
CsvTable parse(const QString& text);
CsvTable to_table(const CsvSpans& spans);

} // namespace csv_reader
