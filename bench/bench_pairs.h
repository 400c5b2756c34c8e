#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

// One measurement: a figure (seconds, or MiB for memory), no value when the case failed.
using Measure = std::function<std::optional<double>()>;

// One line of the table.
struct CaseResult {
    QString name;
    QString size;
    QString unit = QStringLiteral("ms");
    std::optional<double> product, floor;        // medians
    std::optional<double> ratio;                 // median of the per-pair ratios
    std::optional<double> ratio_low, ratio_high; // their quartiles
    int runs = 0;
    double target = 0;            // 0: a line for context, with no target of its own
    bool target_is_share = false; // the target is a share of the floor column, not a ratio
    QString failure;

    bool met() const { return ratio && target > 0 && *ratio <= target; }
};

std::optional<double> median(QList<double> values);

// A profile run: only the cases whose name begins with the given text run, and of those only
// one side, each run inside profiled_run() so a profiler can collect that alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='profiled_run*').
void set_profile(const QString& case_prefix, bool floor_side);
std::optional<double> profiled_run(const Measure& measure);

// Runs product and floor back to back, pairs times, the order turning at every pair, and takes
// the median of the per-pair ratios. Figures in seconds are shown in milliseconds.
CaseResult run_pairs(const QString& name, const QString& size, double target, int pairs,
                     const Measure& product, const Measure& floor, bool seconds = true);
