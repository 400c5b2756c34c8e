#include "params/csv_reader.h"

#include <QStringDecoder>

#include <utility>

namespace csv_reader {

QString decode_gbk(const QByteArray& bytes) {
    QStringDecoder decoder("GBK");
    QString text = decoder(bytes);
    // A lead byte cut off at the end of the file is held back by the decoder; one more line
    // end flushes it as the replacement character instead of dropping it.
    const QString flushed = decoder(QByteArrayView("\n"));
    text += flushed.chopped(1);
    return text;
}

namespace {

class RowSplitter {
public:
    explicit RowSplitter(const QString& text)
        : text_(text) {}

    QList<QStringList> rows() {
        for (pos_ = 0; pos_ < text_.size(); ++pos_) {
            const QChar c = text_.at(pos_);
            if (in_quotes_)
                quoted_char(c);
            else
                plain_char(c);
        }
        if (line_has_content_)
            end_row();
        return rows_;
    }

private:
    void quoted_char(QChar c) {
        if (c != QLatin1Char('"')) {
            take_run([](QChar next) { return next == QLatin1Char('"'); });
        } else if (next_is(QLatin1Char('"'))) {
            cell_ += c;
            ++pos_;
        } else {
            in_quotes_ = false;
        }
    }

    void plain_char(QChar c) {
        if (c == QLatin1Char('"') && cell_.isEmpty() && !cell_quoted_) {
            in_quotes_ = cell_quoted_ = line_has_content_ = true;
        } else if (c == QLatin1Char(',')) {
            end_cell();
            line_has_content_ = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && next_is(QLatin1Char('\n')))
                ++pos_;
            if (line_has_content_)
                end_row();
        } else {
            take_run([](QChar next) {
                return next == QLatin1Char(',') || next == QLatin1Char('"') ||
                       next == QLatin1Char('\r') || next == QLatin1Char('\n');
            });
            line_has_content_ = true;
        }
    }

    // Appends the character at pos_ and the ordinary ones after it in one piece: a cell is
    // then one allocation, not one per character.
    template <typename IsSpecial> void take_run(IsSpecial is_special) {
        qsizetype end = pos_ + 1;
        while (end < text_.size() && !is_special(text_.at(end)))
            ++end;
        cell_ += QStringView(text_).mid(pos_, end - pos_);
        pos_ = end - 1;
    }

    bool next_is(QChar c) const { return pos_ + 1 < text_.size() && text_.at(pos_ + 1) == c; }

    void end_cell() {
        row_.append(std::exchange(cell_, QString()));
        cell_quoted_ = false;
    }

    void end_row() {
        end_cell();
        rows_.append(std::exchange(row_, QStringList()));
        line_has_content_ = false;
    }

    const QString& text_;
    qsizetype pos_ = 0;
    QString cell_;
    QStringList row_;
    QList<QStringList> rows_;
    bool in_quotes_ = false;
    bool cell_quoted_ = false;
    bool line_has_content_ = false;
};

} // namespace

CsvTable parse(const QString& text) {
    QList<QStringList> rows = RowSplitter(text).rows();
    CsvTable table;
    if (rows.isEmpty())
        return table;
    table.header = rows.takeFirst();
    for (QStringList& row : rows) {
        if (row.size() < table.header.size())
            row.resize(table.header.size());
    }
    table.rows = std::move(rows);
    return table;
}

} // namespace csv_reader
