#pragma once

#include "params/csv_reader.h"

#include <QList>
#include <QString>
#include <QStringList>

// The five columns the parameter table shows for one chip, DRAM type and language:
// name, value, effective value, unit, description.
struct DescriptionView {
    QStringList labels;
    QList<QStringList> rows;
};

// The view, or the path of the description table that could not be used: missing when
// `problem` is empty, else unusable for the reason it gives.
struct DescriptionViewResult {
    DescriptionView view;
    QString failed_table;
    bool failed = false; // also for a table without a path, whose name is empty
    QString problem;
    bool ok() const { return !failed; }
};

DescriptionViewResult get_description_view(const QString& chip_table_path, const QString& dram_type,
                                           const QString& language);

// Why a table as read cannot describe parameters: not seven columns, a row longer than the
// header, or bytes that were not GBK. Empty when it can.
QString description_table_problem(const csv_reader::CsvSpans& table);

// The view from tables already read; `chip` is not looked at under "DRAM_TYPE_ALL". Any
// table gives five columns, whatever its shape.
DescriptionView build_description_view(const csv_reader::CsvSpans& generic,
                                       const csv_reader::CsvSpans& chip, const QString& dram_type,
                                       const QString& language);
