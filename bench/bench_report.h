#pragma once

#include "bench_pairs.h"

#include <QList>
#include <QString>

// docs/performance.md: how to run the benchmark, what each case measures against which floor,
// the targets, and the table of this run with the machine it was measured on.
QString performance_report(const QList<CaseResult>& results);
