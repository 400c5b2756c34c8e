#pragma once

#include "core/failure.h"
#include "params/csv_table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The five columns the parameter table shows for one chip, DRAM type and language:
// name, value, effective value, unit, description.
struct DescriptionView {
    QStringList labels;
    QList<QStringList> rows;
};

// The view, or the description table that could not be used, as the failure's subject:
// TableMissing when nothing is at its path, TableUnusable with the reason as its detail.
// Each table is decoded once for each state of its file on disk and the views are built from
// the rows kept, so a table changed while the program runs is read again at the next call.
Outcome<DescriptionView> get_description_view(const QString& chip_table_path,
                                              const QString& dram_type, const QString& language);

// The generic description table and the chip's, each read and checked as the view checks them
// (and kept as the view keeps them).
struct DescriptionTables {
    CsvTable generic;
    CsvTable chip;
};
Outcome<DescriptionTables> read_description_tables(const QString& chip_table_path);

// Why the table read from `path` cannot describe parameters: not seven columns, a row longer
// than the header, or bytes that were not GBK; TableUnusable with that cause.
std::optional<Failure> description_table_problem(const CsvTable& table, const QString& path);

// The view from tables already read; `chip` is not looked at under "DRAM_TYPE_ALL". Any
// table gives five columns, whatever its shape.
DescriptionView build_description_view(const CsvTable& generic, const CsvTable& chip,
                                       const QString& dram_type, const QString& language);
