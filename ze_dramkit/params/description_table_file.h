#pragma once

#include "params/csv_reader.h"

#include <QString>
#include <optional>

// Reads a description table file (GBK) into views of its cells. A path where nothing exists
// writes the console line and gives no table, as get_cfg_file does, which wraps this.
std::optional<csv_reader::CsvSpans> read_description_table(const QString& file_path);
