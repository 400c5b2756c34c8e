#pragma once

#include "image/modify_ddr_bin.h"

#include <QString>

// Writing the parameter apply file, the set that the DDR-bin tool is to put into a DDR bin.
// Both parameter text files are read back with modify_ddr_bin::read_param_file.
namespace ddr_param_file {

// One "name=value" line per entry in the set's order, then "end" without a line end.
QString apply_text(const DdrParamSet& params);

// Writes the apply text in text mode (CR LF on Windows); empty on success, else why not.
QString write_apply_file(const QString& path, const DdrParamSet& params);

} // namespace ddr_param_file
