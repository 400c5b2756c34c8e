#pragma once

#include "core/failure.h"
#include "params/csv_table.h"

#include <QList>
#include <QString>
#include <QStringList>

// The five columns the parameter table shows for one chip, DRAM type and language:
// name, value, effective value, unit, description.
struct DescriptionView {
    QStringList labels;
    QList<QStringList> rows;
};

// The view, or the description table that could not be used, as the failure's subject:
// TableMissing when it could not be read, TableUnusable with the reason as its detail.
Outcome<DescriptionView> get_description_view(const QString& chip_table_path,
                                              const QString& dram_type, const QString& language);

// The generic description table and the chip's, each read and checked as the view checks them.
struct DescriptionTables {
    CsvTable generic;
    CsvTable chip;
};
Outcome<DescriptionTables> read_description_tables(const QString& chip_table_path);

// Why a table as read cannot describe parameters: not seven columns, a row longer than the
// header, or bytes that were not GBK. Empty when it can.
QString description_table_problem(const CsvTable& table);

// The view from tables already read; `chip` is not looked at under "DRAM_TYPE_ALL". Any
// table gives five columns, whatever its shape.
DescriptionView build_description_view(const CsvTable& generic, const CsvTable& chip,
                                       const QString& dram_type, const QString& language);
