#pragma once

#include "bench_report.h"

#include <QList>

// zdk get, set and diff on synthetic sets of 133 and 8,000 parameters, each beside the floor
// program making the same tool runs.
void register_zdk(int repetitions);
QList<Comparison> zdk_comparisons();
