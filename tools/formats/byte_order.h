/*
 * Converts between unsigned values and runs of one to four little-endian bytes, whatever the byte
 * order of the host.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Little-endian fields of the DDR parameter block and the loader image.
namespace toolfmt {

// Starts at the highest byte: with width 2, the bytes 34 12 become 0x12, then 0x1234.
inline quint32 read_le(const QByteArray& bytes, qsizetype offset, int width) {
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[offset + i]);
    return value;
}

inline void write_le(QByteArray* bytes, qsizetype offset, int width, quint32 value) {
    for (int i = 0; i < width; ++i)
        (*bytes)[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

inline void append_le(QByteArray* bytes, int width, quint32 value) {
    const qsizetype at = bytes->size();
    // Grows first, because write_le overwrites bytes in place.
    bytes->resize(at + width);
    write_le(bytes, at, width, value);
}

} // namespace toolfmt
