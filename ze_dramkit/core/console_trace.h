#pragma once

#include <QString>

#include <cstdio>

// The console trace: free-form lines for the engineer who started the program from a terminal.
// UTF-8, one line end appended, flushed at once so the lines interleave correctly with anything
// a tool prints.
void trace_line(const QString& text);

// Where the trace goes: standard output unless a front end chooses otherwise; nullptr drops it
// (zdk keeps standard output for its results).
void set_trace_stream(std::FILE* stream);
