#pragma once

#include <QString>
#include <QStringList>

namespace toolfmt {

// The tool's arguments after its name. On Windows as the system holds them, in UTF-16: the
// narrow argv there has only the characters of the ANSI code page.
QStringList arguments(int argc, char** argv);

// One line of the tools' output on standard output, UTF-8, ended by LF and flushed, so a caller
// that captures the output sees every line even when the tool stops right after it.
void print_line(const QString& line);

} // namespace toolfmt
