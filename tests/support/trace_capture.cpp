/*
 * Points the standard output descriptor at a temporary file, reads that file on request, and
 * replays it to the real output at the end.
 */
#include "trace_capture.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

TraceCapture::TraceCapture() {
    // Text still buffered from earlier would otherwise land in the capture.
    std::fflush(stdout);
    char name[] = "/tmp/ze_trace_XXXXXX";
    capture_fd_ = mkstemp(name);
    if (capture_fd_ < 0)
        return;
    // The nameless file lives on until its last descriptor closes.
    unlink(name);
    saved_stdout_ = dup(STDOUT_FILENO);
    dup2(capture_fd_, STDOUT_FILENO);
}

TraceCapture::~TraceCapture() {
    // Hand everything on to the real output, so test failures logged meanwhile are seen.
    const QByteArray captured = text().toUtf8();
    if (saved_stdout_ >= 0) {
        dup2(saved_stdout_, STDOUT_FILENO);
        close(saved_stdout_);
        std::fwrite(captured.constData(), 1, static_cast<size_t>(captured.size()), stdout);
        std::fflush(stdout);
    }
    if (capture_fd_ >= 0)
        close(capture_fd_);
}

QString TraceCapture::text() const {
    std::fflush(stdout);
    if (capture_fd_ < 0)
        return QString();
    QByteArray bytes;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // pread leaves the file offset alone, which stdout shares through dup2, so later output
        // still goes to the end.
        const ssize_t n = pread(capture_fd_, buffer, sizeof buffer, offset);
        if (n <= 0)
            break;
        bytes.append(buffer, n);
        offset += n;
    }
    return QString::fromUtf8(bytes);
}
