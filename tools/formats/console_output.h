#pragma once

#include <QString>

namespace toolfmt {

// One line of the tools' output on standard output, UTF-8, ended by LF and flushed, so a caller
// that captures the output sees every line even when the tool stops right after it.
void print_line(const QString& line);

} // namespace toolfmt
