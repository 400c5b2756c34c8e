#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property that must hold for every input; a violation is a finding like a crash.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__,             \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

inline QByteArray bytes_of(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Several inputs from one: the pieces between NUL bytes, at most `count` of them.
inline QList<QByteArray> pieces(const QByteArray& bytes, qsizetype count) {
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() + 1 < count) {
        const qsizetype nul = bytes.indexOf('\0', from);
        if (nul < 0)
            break;
        parts.append(bytes.mid(from, nul - from));
        from = nul + 1;
    }
    parts.append(bytes.mid(from));
    return parts;
}

// Qt's warnings about odd input would only slow the fuzzer down.
inline void silence_qt() {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

} // namespace fuzz
