#pragma once

#include "bench_pairs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>

// Product and floor run this many times each, as back-to-back pairs; --pairs=N changes it
// for a profile run.
int bench_pairs();
void set_bench_pairs(int pairs);

// A group of cases that share a fixture; it returns its lines of the table.
using CaseGroup = std::function<QList<CaseResult>()>;

class BenchPlan {
public:
    void add(const QString& name, CaseGroup group) { groups_.append({name, std::move(group)}); }
    // Runs the groups whose name contains one of the comma-separated texts of filter, in the
    // plan's order (all of them when the filter is empty).
    QList<CaseResult> run(const QString& filter) {
        const QStringList wanted = filter.split(QLatin1Char(','));
        QList<CaseResult> results;
        for (const auto& [name, group] : groups_) {
            if (std::any_of(wanted.cbegin(), wanted.cend(),
                            [&name](const QString& text) { return name.contains(text); }))
                results += group();
        }
        return results;
    }

private:
    QList<std::pair<QString, CaseGroup>> groups_;
};

// Targets follow the users' sizes: up to the few thousand parameters a user meets a case keeps
// within `target` of its floor; beyond them (8,000) within twice its floor.
inline double target_at(int count, double target) {
    return count > 2000 ? 2.0 : target;
}

// Each case file adds its groups; a new file needs a line here and one in bench_main.cpp.
void add_editing_cases(BenchPlan& plan);
void add_xcb_cases(BenchPlan& plan);
void add_startup_cases(BenchPlan& plan);
void add_memory_cases(BenchPlan& plan);
void add_user_path_cases(BenchPlan& plan);
void add_zdk_cases(BenchPlan& plan);
