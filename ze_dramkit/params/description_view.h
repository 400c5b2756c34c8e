#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The five columns the parameter table shows for one chip, DRAM type and language:
// name, value, effective value, unit, description.
struct DescriptionView {
    QStringList labels;
    QList<QStringList> rows;
};

// The view, or the path of the description table that could not be read.
struct DescriptionViewResult {
    DescriptionView view;
    QString missing_table;
    bool ok() const { return missing_table.isEmpty(); }
};

DescriptionViewResult get_description_view(const QString& chip_table_path, const QString& dram_type,
                                           const QString& language);
