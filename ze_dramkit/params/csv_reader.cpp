#include "params/csv_reader.h"

#include <QStringDecoder>
#include <QTextCodec>

#include <algorithm>
#include <vector>

namespace csv_reader {

namespace {

QTextCodec* compat_gbk_codec() {
    return QTextCodec::codecForName("GBK");
}

} // namespace

GbkCodec available_gbk_codec() {
    if (QStringDecoder("GBK").isValid())
        return GbkCodec::QtDecoder;
    return compat_gbk_codec() ? GbkCodec::Core5Compat : GbkCodec::None;
}

QString decode_gbk(const QByteArray& bytes, GbkCodec codec) {
    if (codec == GbkCodec::Core5Compat) {
        QTextCodec* compat = compat_gbk_codec();
        if (!compat)
            return QString();
        // As with Qt's decoder below, a line end after the text makes a lead byte cut off at
        // the end the replacement character.
        QString text = compat->toUnicode(bytes + '\n');
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text;
    }
    QStringDecoder decoder("GBK");
    if (codec != GbkCodec::QtDecoder || !decoder.isValid())
        return QString();
    QString text = decoder(bytes);
    // The decoder holds back a lead byte cut off at the end of the file; one more line end
    // flushes it as the replacement character instead of dropping it.
    text += decoder(QByteArrayView("\n"));
    text.chop(1);
    return text;
}

namespace {

bool is_line_end(QChar c) {
    return c == u'\n' || c == u'\r';
}

// The few texts a column keeps repeating (a unit, a DRAM type, a range) are made once and
// shared by every cell that holds them, instead of one string a cell. A column whose first
// cells hardly repeat, such as the names, stops being looked at.
class RepeatedCells {
public:
    QString cell(QStringView text) {
        if (!looking_ || text.isEmpty() || text.size() > kLongest)
            return text.toString();
        for (const QString& seen : seen_) {
            if (seen == text) {
                ++hits_;
                return seen;
            }
        }
        ++misses_;
        if (misses_ >= kTrial && misses_ > hits_)
            looking_ = false;
        QString made = text.toString();
        if (seen_.size() < kKept)
            seen_.append(made);
        return made;
    }

private:
    static constexpr qsizetype kLongest = 32;
    static constexpr qsizetype kKept = 12;
    static constexpr int kTrial = 32;

    QList<QString> seen_;
    int hits_ = 0;
    int misses_ = 0;
    bool looking_ = true;
};

class RowSplitter {
public:
    RowSplitter(const QString& text, const QList<qsizetype>& unread, const RowChooser& choose)
        : text_(text)
        , choose_(choose) {
        for (const qsizetype column : unread) {
            if (column >= static_cast<qsizetype>(unread_.size()))
                unread_.resize(column + 1);
            unread_[column] = true;
        }
    }

    QList<QStringList> split() && {
        bool row_open = false;
        while (at_ < text_.size()) {
            // A line end where a row would start is an empty line.
            if (!row_open && is_line_end(text_.at(at_))) {
                skip_line_end();
                continue;
            }
            row_open = true;
            cells_.append(text_.at(at_) == u'"' ? quoted_cell() : plain_text());
            if (at_ == text_.size())
                break;
            if (text_.at(at_) == u',') {
                ++at_;
                if (at_ == text_.size())
                    cells_.append(QStringView());
                continue;
            }
            skip_line_end();
            end_row();
            row_open = false;
        }
        if (row_open)
            end_row();
        return std::move(rows_);
    }

private:
    // A comma or a line end ends a plain cell; a quote inside one is literal.
    QStringView plain_text() {
        const qsizetype from = at_;
        while (at_ < text_.size() && text_.at(at_) != u',' && !is_line_end(text_.at(at_)))
            ++at_;
        return QStringView(text_).sliced(from, at_ - from);
    }

    // Inside quotes everything up to the next quote belongs to the cell; a doubled quote is
    // one quote, a single one ends the quoting. What follows the closing quote up to the next
    // comma or line end joins the cell as it stands. The cell is kept until its row ends.
    QStringView quoted_cell() {
        QString cell;
        ++at_;
        while (at_ < text_.size()) {
            const qsizetype quote = text_.indexOf(u'"', at_);
            if (quote < 0) {
                cell += QStringView(text_).sliced(at_);
                at_ = text_.size();
                break;
            }
            cell += QStringView(text_).sliced(at_, quote - at_);
            at_ = quote + 1;
            if (at_ < text_.size() && text_.at(at_) == u'"') {
                cell += u'"';
                ++at_;
                continue;
            }
            cell += plain_text();
            break;
        }
        quoted_.append(std::move(cell));
        return quoted_.last();
    }

    // The header is read whole; a row the choice turns down keeps only its kept columns.
    void end_row() {
        const bool header = rows_.isEmpty();
        const bool whole = header || !choice_.wanted || choice_.wanted(cells_);
        QStringList row;
        row.reserve(std::max(width_, cells_.size()));
        for (qsizetype column = 0; column < cells_.size(); ++column) {
            const bool made =
                header || (is_read(column) && (whole || choice_.kept.contains(column)));
            row.append(made ? column_cells(column).cell(cells_.at(column)) : QString());
        }
        if (header) {
            width_ = row.size();
            if (choose_)
                choice_ = choose_(row);
        }
        rows_.append(std::move(row));
        cells_.clear();
        quoted_.clear();
    }

    bool is_read(qsizetype column) const {
        return column >= static_cast<qsizetype>(unread_.size()) || !unread_[column];
    }

    // CR LF is one line end, like a lone CR or LF.
    void skip_line_end() {
        const bool crlf =
            text_.at(at_) == u'\r' && at_ + 1 < text_.size() && text_.at(at_ + 1) == u'\n';
        at_ += crlf ? 2 : 1;
    }

    RepeatedCells& column_cells(qsizetype column) {
        if (column >= static_cast<qsizetype>(columns_.size()))
            columns_.resize(column + 1);
        return columns_[column];
    }

    const QString& text_;
    const RowChooser& choose_;
    RowChoice choice_;
    std::vector<bool> unread_;
    std::vector<RepeatedCells> columns_;
    qsizetype at_ = 0;
    qsizetype width_ = 0;
    // The row being split: its cells as they stand in the text, or in `quoted_`.
    QList<QStringView> cells_;
    QList<QString> quoted_;
    QList<QStringList> rows_;
};

} // namespace

CsvTable parse(const QString& text, const QList<qsizetype>& unread, const RowChooser& choose) {
    CsvTable table;
    table.may_hold_replacement = text.contains(QChar(QChar::ReplacementCharacter));
    // Bytes that are not GBK are looked for in every cell, so such a text is read whole.
    QList<QStringList> rows = table.may_hold_replacement
                                  ? RowSplitter(text, {}, RowChooser()).split()
                                  : RowSplitter(text, unread, choose).split();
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
