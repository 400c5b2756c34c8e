/*
 * Builds reproducible filler bytes from a seed text and puts a parameter block between two
 * stretches of them, each stretch with its own seed suffix.
 */
#include "formats/stand_in_image.h"

#include "formats/crc32.h"

namespace toolfmt {

QByteArray stand_in_code(qsizetype size, const QString& seed) {
    QByteArray bytes(size, '\0');
    // Xorshift maps zero to zero for ever, so the low bit is forced on to keep the state moving,
    // whatever the checksum is.
    quint32 state = crc32(seed.toUtf8()) | 1u;
    for (qsizetype i = 0; i < size; ++i) {
        // xorshift32: cheap and the same on every platform
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const char byte = static_cast<char>(state >> 24);
        bytes[i] = byte == kDdrBlockMarker[0] ? '\0' : byte;
    }
    return bytes;
}

std::optional<QByteArray> build_ddr_bin(const QVector<DdrParam>& params, qsizetype code_before,
                                        qsizetype code_after, const QString& seed, QString* error) {
    const std::optional<QByteArray> block = build_param_block(params, error);
    if (!block)
        return std::nullopt;
    return stand_in_code(code_before, seed + QLatin1String("/head")) + *block +
           stand_in_code(code_after, seed + QLatin1String("/tail"));
}

} // namespace toolfmt
