#pragma once

#include "core/failure.h"
#include "params/csv_table.h"

#include <QString>

// Reads a description table file (GBK) as it is on disk now. A path where nothing exists
// writes the console line "get_cfg_file error, file_path not exist" and fails as TableMissing;
// a file that cannot be read, or a Qt without a GBK codec, fails as TableUnusable with the
// reason. modify_ddr_bin::get_cfg_file hands this on.
Outcome<CsvTable> read_description_table(const QString& file_path);
