/*
 * Computes a CRC-32 one byte at a time from a table that is built on the first call and then
 * reused.
 */
#include "formats/crc32.h"

#include <array>

namespace toolfmt {
namespace {

std::array<quint32, 256> make_table() {
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        // Eight single-bit steps are folded into each entry.
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

} // namespace

quint32 crc32(const char* data, qsizetype size) {
    static const std::array<quint32, 256> table = make_table();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<quint8>(data[i])) & 0xFFu] ^ (crc >> 8);
    // Empty input gives 0.
    return crc ^ 0xFFFFFFFFu;
}

} // namespace toolfmt
