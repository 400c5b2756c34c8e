#pragma once

#include "params/csv_reader.h"
#include "params/csv_table.h"

#include <QList>
#include <QString>
#include <optional>

// Reads a description table file (GBK). A path where nothing exists writes the console line
// "get_cfg_file error, file_path not exist" and gives no table; modify_ddr_bin::get_cfg_file
// hands this on. The cells of the `unread` columns, and those of the rows turned down by
// the choice `choose` makes, are left empty (see csv_reader::parse).
std::optional<CsvTable> read_description_table(const QString& file_path,
                                               const QList<qsizetype>& unread = {},
                                               const csv_reader::RowChooser& choose = {});
