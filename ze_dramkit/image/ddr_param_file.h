#pragma once

#include "image/modify_ddr_bin.h"

#include <QString>

// The two parameter text files that the DDR-bin tool and this program hand each other: one
// "name=value" line per parameter, other lines ignored.
namespace ddr_param_file {

// Lines without "=" are skipped; the name runs to the first "=", the value to the line end,
// nothing trimmed. A repeated name keeps its first place and takes the later value.
DdrParamSet parse(const QString& text);

// The file parsed, its LF, CR LF and lone CR line ends alike; a missing or unreadable file gives the empty set.
DdrParamSet read(const QString& path);

// One "name=value" line per entry in the set's order, then "end" without a line end.
QString apply_text(const DdrParamSet& params);

// Writes the apply text in text mode (CR LF on Windows); empty on success, else why not.
QString write_apply_file(const QString& path, const DdrParamSet& params);

} // namespace ddr_param_file
