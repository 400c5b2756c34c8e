#pragma once

#include <QString>

// The console trace: free-form lines on standard output for the engineer who started the
// program from a terminal. UTF-8, one line end appended, flushed at once so the lines
// interleave correctly with anything a tool prints.
void trace_line(const QString& text);
