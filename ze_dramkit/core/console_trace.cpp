/*
 * Writes trace lines to one stream shared by the whole program; set_trace_stream swaps it without
 * closing the old one.
 */
#include "core/console_trace.h"

namespace {

std::FILE* trace_stream = stdout;

} // namespace

void set_trace_stream(std::FILE* stream) {
    trace_stream = stream;
}

void trace_line(const QString& text) {
    if (!trace_stream)
        return;
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), trace_stream);
    std::fputc('\n', trace_stream);
    std::fflush(trace_stream);
}
