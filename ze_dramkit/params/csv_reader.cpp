#include "params/csv_reader.h"

#include <QStringDecoder>
#include <QTextCodec>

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

class RowSplitter {
public:
    explicit RowSplitter(const QString& text)
        : text_(text) {}

    QList<QStringList> split() && {
        bool row_open = false;
        while (at_ < text_.size()) {
            // A line end where a row would start is an empty line.
            if (!row_open && is_line_end(text_.at(at_))) {
                skip_line_end();
                continue;
            }
            row_open = true;
            row_.append(text_.at(at_) == u'"' ? quoted_cell() : plain_text().toString());
            if (at_ == text_.size())
                break;
            if (text_.at(at_) == u',') {
                ++at_;
                if (at_ == text_.size())
                    row_.append(QString());
                continue;
            }
            skip_line_end();
            rows_.append(std::move(row_));
            row_ = QStringList();
            row_open = false;
        }
        if (row_open)
            rows_.append(std::move(row_));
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
    // comma or line end joins the cell as it stands.
    QString quoted_cell() {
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
        return cell;
    }

    // CR LF is one line end, like a lone CR or LF.
    void skip_line_end() {
        const bool crlf =
            text_.at(at_) == u'\r' && at_ + 1 < text_.size() && text_.at(at_ + 1) == u'\n';
        at_ += crlf ? 2 : 1;
    }

    const QString& text_;
    qsizetype at_ = 0;
    QStringList row_;
    QList<QStringList> rows_;
};

} // namespace

CsvTable parse(const QString& text) {
    CsvTable table;
    QList<QStringList> rows = RowSplitter(text).split();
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
