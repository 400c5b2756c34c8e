#include "params/csv_reader.h"

#include <QStringDecoder>

namespace csv_reader {

QString decode_gbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    QString text = decoder(bytes);
    // A lead byte cut off at the end of the file is held back by the decoder; one more line
    // end flushes it as the replacement character instead of dropping it.
    const QString flushed = decoder(QByteArrayView("\n"));
    if (!flushed.isEmpty())
        text += flushed.chopped(1);
    return text;
}

// Cells are views into the text, so reading a table costs no allocation per cell: tables of
// thousands of rows are read at every display. Only a quoted cell is copied, to drop its quotes.
class RowSplitter {
public:
    explicit RowSplitter(const QString& text) { spans_.text_ = text; }

    CsvSpans split() && {
        const QString& text = spans_.text_;
        const qsizetype size = text.size();
        while (pos_ < size) {
            if (in_quotes_) {
                quoted_run();
                continue;
            }
            const qsizetype run = pos_;
            while (pos_ < size && !is_special(text.at(pos_)))
                ++pos_;
            if (pos_ > run) {
                append(run, pos_ - run);
                line_has_content_ = true;
            }
            if (pos_ < size)
                special_char(text.at(pos_));
            ++pos_;
        }
        if (line_has_content_)
            end_row();
        return std::move(spans_);
    }

private:
    static bool is_special(QChar c) {
        return c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\r') ||
               c == QLatin1Char('\n');
    }

    // Text from the source joins the cell's span while it runs on from it; anything else
    // makes the cell a copy of its own.
    void append(qsizetype from, qsizetype length) {
        if (!owned_ && length_ == 0)
            start_ = from;
        if (!owned_ && start_ + length_ == from) {
            length_ += length;
            return;
        }
        if (!owned_) {
            owned_ = true;
            cell_ = spans_.text_.mid(start_, length_);
        }
        cell_.append(QStringView(spans_.text_).sliced(from, length));
    }

    bool cell_empty() const { return owned_ ? cell_.isEmpty() : length_ == 0; }

    // Inside quotes everything up to the next quote belongs to the cell; a doubled quote is
    // one quote, a single one ends the quoting.
    void quoted_run() {
        const QString& text = spans_.text_;
        const qsizetype quote = text.indexOf(QLatin1Char('"'), pos_);
        const qsizetype end = quote < 0 ? text.size() : quote;
        cell_.append(QStringView(text).sliced(pos_, end - pos_));
        pos_ = end;
        if (quote < 0)
            return;
        if (next_is(QLatin1Char('"'))) {
            cell_ += QLatin1Char('"');
            ++pos_;
        } else {
            in_quotes_ = false;
        }
        ++pos_;
    }

    void special_char(QChar c) {
        if (c == QLatin1Char('"')) {
            if (cell_empty() && !cell_quoted_) {
                in_quotes_ = cell_quoted_ = owned_ = true;
                cell_.clear();
            } else {
                append(pos_, 1);
            }
            line_has_content_ = true;
        } else if (c == QLatin1Char(',')) {
            end_cell();
            line_has_content_ = true;
        } else {
            if (c == QLatin1Char('\r') && next_is(QLatin1Char('\n')))
                ++pos_;
            if (line_has_content_)
                end_row();
        }
    }

    bool next_is(QChar c) const {
        return pos_ + 1 < spans_.text_.size() && spans_.text_.at(pos_ + 1) == c;
    }

    void end_cell() {
        if (owned_) {
            // The characters stay where they are when the list grows, so the view holds.
            spans_.unquoted_.append(std::move(cell_));
            spans_.cells_.append(QStringView(spans_.unquoted_.last()));
            cell_ = QString();
        } else {
            spans_.cells_.append(QStringView(spans_.text_).sliced(start_, length_));
        }
        owned_ = cell_quoted_ = false;
        length_ = 0;
    }

    void end_row() {
        end_cell();
        spans_.row_starts_.append(row_start_);
        row_start_ = spans_.cells_.size();
        line_has_content_ = false;
    }

    CsvSpans spans_;
    qsizetype pos_ = 0;
    qsizetype row_start_ = 0;
    qsizetype start_ = 0;
    qsizetype length_ = 0;
    QString cell_;
    bool owned_ = false;
    bool in_quotes_ = false;
    bool cell_quoted_ = false;
    bool line_has_content_ = false;
};

CsvSpans split(const QString& text) {
    return RowSplitter(text).split();
}

namespace {

QStringList row_texts(const CsvSpans& spans, qsizetype row, qsizetype at_least) {
    QStringList texts;
    const qsizetype cells = spans.cell_count(row);
    texts.reserve(std::max(cells, at_least));
    for (qsizetype column = 0; column < cells; ++column)
        texts.append(spans.cell(row, column).toString());
    while (texts.size() < at_least)
        texts.append(QString());
    return texts;
}

} // namespace

CsvTable parse(const QString& text) {
    return to_table(split(text));
}

CsvTable to_table(const CsvSpans& spans) {
    CsvTable table;
    if (spans.row_count() == 0)
        return table;
    table.header = row_texts(spans, 0, 0);
    table.rows.reserve(spans.row_count() - 1);
    for (qsizetype row = 1; row < spans.row_count(); ++row)
        table.rows.append(row_texts(spans, row, table.header.size()));
    return table;
}

} // namespace csv_reader
