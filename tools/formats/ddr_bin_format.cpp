/*
 * Parses, builds and patches parameter blocks: a head with marker, version, entry count and
 * entries length, then the entries, then a CRC over all the block's earlier bytes.
 * read_param_block finds a block in an image, checks it and records where each value lies.
 * store_values later uses those offsets to overwrite the values in the same image and renew the
 * CRC, while build_param_block makes a block from nothing and dump_text renders parsed parameters
 * as text. params and value_offsets run in parallel, so neither may be reordered or resized alone.
 */
#include "formats/ddr_bin_format.h"

#include "formats/byte_order.h"
#include "formats/crc32.h"

#include <QSet>

namespace toolfmt {
namespace {

// Allows 0x21 to 0x7E without '=', so a name survives toLatin1 unchanged and a name=value line
// splits in the right place.
bool valid_name(const QString& name) {
    if (name.isEmpty() || name.size() > kDdrNameMaxLength)
        return false;
    for (QChar c : name) {
        if (c.unicode() > 0x7E || c.unicode() <= 0x20 || c == QLatin1Char('='))
            return false;
    }
    return true;
}

bool valid_width(int width_bits) {
    return width_bits == 8 || width_bits == 16 || width_bits == 32;
}

QString hex32(quint32 value) {
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0'));
}

// Walks the entries behind the block head; the caller has checked that they lie in the image.
bool read_entries(const QByteArray& image, qsizetype begin, qsizetype end, int count,
                  DdrParamBlock* block, QString* error) {
    QSet<QString> seen;
    qsizetype at = begin;
    for (int i = 0; i < count; ++i) {
        // Captures by reference, so the message gives the position reached when it is called: the
        // start of the entry at first, the width byte once the name has been passed.
        const auto malformed = [&](const QString& what) {
            *error = QStringLiteral("malformed parameter %1 at offset 0x%2: %3")
                         .arg(i)
                         .arg(at, 0, 16)
                         .arg(what);
            return false;
        };
        if (at + 1 > end)
            return malformed(QStringLiteral("entries end early"));
        const int name_length = static_cast<quint8>(image[at]);
        // The 2 stands for the width and notation bytes, so both can be read below without a
        // further check. A name of 3 characters needs 6 bytes here.
        if (at + 1 + name_length + 2 > end)
            return malformed(QStringLiteral("entries end early"));
        DdrParam param;
        param.name = QString::fromLatin1(image.mid(at + 1, name_length));
        if (!valid_name(param.name))
            return malformed(QStringLiteral("bad name"));
        if (seen.contains(param.name))
            return malformed(QStringLiteral("'%1' occurs twice").arg(param.name));
        seen.insert(param.name);
        at += 1 + name_length;
        const int width_bytes = static_cast<quint8>(image[at]);
        const int notation = static_cast<quint8>(image[at + 1]);
        // The file stores the width in bytes: 4 becomes 32 bits, while 3 becomes 24 and is
        // refused.
        param.width_bits = 8 * width_bytes;
        if (!valid_width(param.width_bits))
            return malformed(QStringLiteral("width of %1 bytes").arg(width_bytes));
        if (notation > 1)
            return malformed(QStringLiteral("unknown notation %1").arg(notation));
        param.notation = static_cast<Notation>(notation);
        at += 2;
        if (at + width_bytes > end)
            return malformed(QStringLiteral("entries end early"));
        param.value = read_le(image, at, width_bytes);
        // Counted from the start of the image, not of the block, because store_values writes
        // straight into the image.
        block->value_offsets.append(at);
        block->params.append(param);
        at += width_bytes;
    }
    // The count and the entries length in the head must agree; bytes left over after the last
    // entry are an error.
    if (at != end) {
        *error = QStringLiteral("malformed parameter block: %1 bytes after the last parameter")
                     .arg(end - at);
        return false;
    }
    return true;
}

} // namespace

QString format_value(const DdrParam& param) {
    if (param.notation == Notation::Hexadecimal)
        return QStringLiteral("0x") + QString::number(param.value, 16);
    return QString::number(param.value);
}

std::optional<DdrParamBlock> read_param_block(const QByteArray& image, QString* error) {
    // Only the first occurrence of the marker is tried; if the block there is refused, no later
    // one is looked for.
    const qsizetype offset = image.indexOf(QByteArray(kDdrBlockMarker, kDdrBlockMarkerSize));
    if (offset < 0) {
        *error = QStringLiteral("no DDR parameter block (marker %1 not found)")
                     .arg(QLatin1String(kDdrBlockMarker));
        return std::nullopt;
    }
    // Must precede the read_le calls, which do no bounds checks themselves.
    if (offset + kDdrBlockHeadSize > image.size()) {
        *error = QStringLiteral("truncated parameter block: its head ends past the file");
        return std::nullopt;
    }
    const quint32 version = read_le(image, offset + 8, 2);
    const int count = static_cast<int>(read_le(image, offset + 10, 2));
    const qsizetype entries_length = read_le(image, offset + 12, 4);
    if (version != kDdrBlockVersion) {
        *error = QStringLiteral("unsupported parameter block version %1").arg(version);
        return std::nullopt;
    }
    const qsizetype entries_begin = offset + kDdrBlockHeadSize;
    const qsizetype crc_at = entries_begin + entries_length;
    // The 4 is the stored CRC, which follows the entries and is not part of entries_length.
    if (entries_length > image.size() || crc_at + 4 > image.size()) {
        *error = QStringLiteral("truncated parameter block: %1 bytes of parameters and the CRC "
                                "do not fit in the file")
                     .arg(entries_length);
        return std::nullopt;
    }
    DdrParamBlock block;
    block.offset = offset;
    block.size = crc_at + 4 - offset;
    block.crc = read_le(image, crc_at, 4);
    // Covers the head, marker included, as well as the entries. It is compared before the entries
    // are walked, so a damaged block is reported as a CRC mismatch rather than as a malformed
    // parameter.
    const quint32 computed = crc32(image.constData() + offset, crc_at - offset);
    if (computed != block.crc) {
        *error = QStringLiteral("parameter block CRC mismatch: stored %1, computed %2")
                     .arg(hex32(block.crc), hex32(computed));
        return std::nullopt;
    }
    if (!read_entries(image, entries_begin, crc_at, count, &block, error))
        return std::nullopt;
    return block;
}

std::optional<QByteArray> build_param_block(const QVector<DdrParam>& params, QString* error) {
    QByteArray entries;
    QSet<QString> seen;
    for (const DdrParam& param : params) {
        if (!valid_name(param.name) || seen.contains(param.name)) {
            *error = QStringLiteral("parameter name '%1' cannot be stored").arg(param.name);
            return std::nullopt;
        }
        seen.insert(param.name);
        // A value of 256 with 8 bits leaves 1 after the shift and is refused. Width 32 skips the
        // shift, since shifting a 32-bit value by 32 is undefined, and every quint32 fits anyway.
        if (!valid_width(param.width_bits) ||
            (param.width_bits < 32 && param.value >> param.width_bits != 0)) {
            *error = QStringLiteral("value of '%1' does not fit its width").arg(param.name);
            return std::nullopt;
        }
        const QByteArray name = param.name.toLatin1();
        entries.append(static_cast<char>(name.size()));
        entries.append(name);
        entries.append(static_cast<char>(param.width_bits / 8));
        entries.append(static_cast<char>(param.notation));
        append_le(&entries, param.width_bits / 8, param.value);
    }
    // The head keeps the count in two bytes.
    if (params.size() > 0xFFFF) {
        *error = QStringLiteral("%1 parameters do not fit in one block").arg(params.size());
        return std::nullopt;
    }
    QByteArray block(kDdrBlockMarker, kDdrBlockMarkerSize);
    append_le(&block, 2, kDdrBlockVersion);
    append_le(&block, 2, static_cast<quint32>(params.size()));
    append_le(&block, 4, static_cast<quint32>(entries.size()));
    block.append(entries);
    // The CRC is computed before append_le grows the block, so it covers exactly the bytes that
    // read_param_block checks.
    append_le(&block, 4, crc32(block));
    return block;
}

// The image must be the one the block was read from, with params in their original order and
// widths. Values are overwritten in place, so the image keeps its size.
void store_values(QByteArray* image, DdrParamBlock* block) {
    for (qsizetype i = 0; i < block->params.size(); ++i) {
        const DdrParam& param = block->params[i];
        write_le(image, block->value_offsets[i], param.width_bits / 8, param.value);
    }
    // block->size includes the CRC, hence the 4. The sum must be taken after the loop above, or it
    // would cover the old values.
    const qsizetype crc_at = block->offset + block->size - 4;
    block->crc = crc32(image->constData() + block->offset, crc_at - block->offset);
    write_le(image, crc_at, 4, block->crc);
}

// Writes no closing "end" line, which parse_apply_text requires, so a dump needs that line added
// before it can serve as an apply file.
QByteArray dump_text(const DdrParamBlock& block) {
    QByteArray text;
    for (const DdrParam& param : block.params)
        text += param.name.toLatin1() + '=' + format_value(param).toLatin1() + '\n';
    return text;
}

} // namespace toolfmt
