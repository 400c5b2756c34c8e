/*
 * Sends text to stdout by byte count, so embedded NULs are written too.
 */
#include "image/console_trace.h"

#include <cstdio>

void trace_line(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
