#include "params/csv_reader.h"

#include <QStringDecoder>
#include <QtAlgorithms>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#include <emmintrin.h>
#define ZE_CSV_SSE2 1
#else
#define ZE_CSV_SSE2 0
#endif

namespace csv_reader {

namespace {

// Widens the ASCII bytes from `from` on, up to the first byte of a multi-byte character or the
// end; returns where it stopped. GBK's single bytes below 0x80 are ASCII.
const char* widen_ascii(const char* from, const char* end, char16_t*& out) {
#if ZE_CSV_SSE2
    const __m128i zero = _mm_setzero_si128();
    while (end - from >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
        from += 16;
        out += 16;
    }
#endif
    while (from < end && static_cast<unsigned char>(*from) < 0x80)
        *out++ = static_cast<char16_t>(*from++);
    return from;
}

// The end of a run of bytes for the codec that starts at a byte of 0x80 or more: just past the
// next ASCII byte. That byte is the trail of a character or one of its own, so the codec holds
// nothing back at the run's end and the runs decode as the whole text would.
const char* codec_run_end(const char* from, const char* end) {
    ++from;
    while (from < end && static_cast<unsigned char>(*from) >= 0x80)
        ++from;
    return from < end ? from + 1 : end;
}

} // namespace

QString decode_gbk(const QByteArray& bytes) {
    // Description tables are mostly ASCII: those bytes are widened here and only the runs
    // around the Chinese texts go through the codec, which is several times slower.
    QStringDecoder decoder("GBK");
    // A Qt without the codec decodes nothing, as the codec alone would.
    if (!decoder.isValid())
        return QString();
    QString text(decoder.requiredSpace(bytes.size() + 1), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const char* from = bytes.constData();
    const char* const end = from + bytes.size();
    while (from < end) {
        from = widen_ascii(from, end, out);
        if (from == end)
            break;
        const char* const run_end = codec_run_end(from, end);
        out = reinterpret_cast<char16_t*>(decoder.appendToBuffer(
            reinterpret_cast<QChar*>(out), QByteArrayView(from, run_end - from)));
        from = run_end;
    }
    // A lead byte cut off at the end of the file is held back by the codec; one more line end
    // flushes it as the replacement character instead of dropping it.
    out = reinterpret_cast<char16_t*>(
        decoder.appendToBuffer(reinterpret_cast<QChar*>(out), QByteArrayView("\n")));
    --out;
    text.truncate(out - begin);
    return text;
}

namespace {

// A comma or a line end ends a plain cell; a quote inside one is literal.
bool ends_cell(char16_t c) {
    // Most characters of a table sort after the comma, so one comparison settles them.
    return c <= u',' && (c == u',' || c == u'\n' || c == u'\r');
}

const char16_t* plain_end(const char16_t* from, const char16_t* end) {
#if ZE_CSV_SSE2
    // Eight characters at a time: the scan for the cell's end is most of the work of reading
    // a large table.
    const __m128i comma = _mm_set1_epi16(',');
    const __m128i line_feed = _mm_set1_epi16('\n');
    const __m128i carriage_return = _mm_set1_epi16('\r');
    for (; end - from >= 8; from += 8) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi16(chars, comma),
                                          _mm_or_si128(_mm_cmpeq_epi16(chars, line_feed),
                                                       _mm_cmpeq_epi16(chars, carriage_return)));
        if (const int mask = _mm_movemask_epi8(hits))
            return from + qCountTrailingZeroBits(static_cast<quint32>(mask)) / 2;
    }
#endif
    while (from < end && !ends_cell(*from))
        ++from;
    return from;
}

bool is_line_end(char16_t c) {
    return c == u'\n' || c == u'\r';
}

// CR LF is one line end, like a lone CR or LF.
const char16_t* after_line_end(const char16_t* at, const char16_t* end) {
    return *at == u'\r' && at + 1 < end && at[1] == u'\n' ? at + 2 : at + 1;
}

} // namespace

// Cells are views into the text, so reading a table costs no allocation per cell: tables of
// thousands of rows are read at every display. Only a quoted cell is copied, to drop its quotes.
class RowSplitter {
public:
    explicit RowSplitter(const QString& text) { spans_.text_ = text; }

    CsvSpans split() && {
        const char16_t* at = reinterpret_cast<const char16_t*>(spans_.text_.constData());
        const char16_t* const end = at + spans_.text_.size();
        bool row_open = false;
        while (at < end) {
            // A line end where a row would start is an empty line.
            if (!row_open && is_line_end(*at)) {
                at = after_line_end(at, end);
                continue;
            }
            row_open = true;
            at = *at == u'"' ? quoted_cell(at, end) : plain_cell(at, end);
            if (at == end)
                break;
            if (*at == u',') {
                ++at;
                if (at == end)
                    spans_.cells_.append(QStringView());
                continue;
            }
            at = after_line_end(at, end);
            end_row();
            row_open = false;
        }
        if (row_open)
            end_row();
        return std::move(spans_);
    }

private:
    const char16_t* plain_cell(const char16_t* from, const char16_t* end) {
        const char16_t* const to = plain_end(from, end);
        spans_.cells_.append(QStringView(from, to));
        return to;
    }

    // Inside quotes everything up to the next quote belongs to the cell; a doubled quote is
    // one quote, a single one ends the quoting. What follows the closing quote up to the next
    // comma or line end joins the cell as it stands.
    const char16_t* quoted_cell(const char16_t* at, const char16_t* end) {
        QString cell;
        ++at;
        while (at < end) {
            const QStringView rest(at, end);
            const qsizetype quote = rest.indexOf(u'"');
            if (quote < 0) {
                cell.append(rest);
                at = end;
                break;
            }
            cell.append(rest.first(quote));
            at += quote + 1;
            if (at < end && *at == u'"') {
                cell.append(u'"');
                ++at;
                continue;
            }
            const char16_t* const tail_end = plain_end(at, end);
            cell.append(QStringView(at, tail_end));
            at = tail_end;
            break;
        }
        // The characters stay where they are when the list grows, so the view holds.
        spans_.unquoted_.append(std::move(cell));
        spans_.cells_.append(QStringView(spans_.unquoted_.last()));
        return at;
    }

    void end_row() {
        spans_.row_starts_.append(row_start_);
        row_start_ = spans_.cells_.size();
    }

    CsvSpans spans_;
    qsizetype row_start_ = 0;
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
