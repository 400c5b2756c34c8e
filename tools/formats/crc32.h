#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace toolfmt {

// The common CRC-32 (reflected polynomial 0xEDB88320, initial and final value all ones), the
// check that guards both the DDR parameter block and the loader image.
quint32 crc32(const char* data, qsizetype size);
inline quint32 crc32(const QByteArray& bytes) {
    return crc32(bytes.constData(), bytes.size());
}

} // namespace toolfmt
