#pragma once

#include <QString>

// A synthetic DDR bin of N parameters with a generic and a chip description table of N rows,
// for timing the table views: <chip>_synthetic_<N>.bin, ddrbin_param.csv and
// ddrbin_param_<chip>.csv in the output directory. False, with the reason, on failure.
bool write_synthetic_set(int count, const QString& out_dir, const QString& chip, QString* error);
