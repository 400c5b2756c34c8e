#pragma once

#include "formats/ddr_bin_format.h"

#include <QString>
#include <QVector>
#include <optional>

// The DDR parameter catalogue (ddr_params.txt): "bin" lines naming the sample DDR bins, then
// one row per parameter with its width, notation, DRAM type and a value for each bin.
struct DdrBinSample {
    QString name; // written as <name>.bin
    qsizetype code_before = 0;
    qsizetype code_after = 0;
    QVector<toolfmt::DdrParam> params;
};

std::optional<QVector<DdrBinSample>> parse_catalogue(const QString& text, QString* error);

// The nine DRAM type names a parameter can belong to.
const QStringList& dram_types();
