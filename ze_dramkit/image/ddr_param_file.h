#pragma once

#include "image/modify_ddr_bin.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

// Writing the parameter apply file, the set that the DDR-bin tool is to put into a DDR bin.
// Both parameter text files are read back with read_param_text and param_lines.
namespace ddr_param_file {

using ParamLine = QPair<QStringView, QStringView>;

// Name and value of every line that holds a '=', as views into the text, in file order and
// repeats included. CR LF, LF and a lone CR each end a line.
QList<ParamLine> param_lines(QStringView text);

// The text of a parameter file, read as bytes in the local encoding; empty when unreadable.
QString read_param_text(const QString& path);

// One "name=value" line per entry in the set's order, then "end" without a line end.
QString apply_text(const DdrParamSet& params);

// Writes the apply text in text mode (CR LF on Windows); empty on success, else why not.
QString write_apply_file(const QString& path, const DdrParamSet& params);

} // namespace ddr_param_file
