#pragma once

#include <QString>

// Captures what the process writes to standard output (the console trace) while it lives.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // Everything written since the capture began, decoded as UTF-8.
    QString text() const;

private:
    int saved_stdout_ = -1;
    int capture_fd_ = -1;
};
