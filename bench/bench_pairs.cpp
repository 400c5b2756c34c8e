/*
 * Turns repeated runs of a product and its floor into one result with medians and quartiles. Two
 * settings are kept for the whole program and have to be made before the cases run: the number of
 * pairs, which callers fetch and pass in, and the profile choice, which run_pairs() reads itself.
 * In a profile run no figures are computed.
 */
#include "bench_pairs.h"
#include "bench_plan.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Interpolates between the two nearest sorted values. For 10, 20, 30, 40 and q 0.25 the position
// is 0.75, giving 10 × 0.25 + 20 × 0.75 = 17.5. q must lie between 0 and 1.
std::optional<double> quantile(QList<double> values, double q) {
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const double position = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<qsizetype>(position);
    // Keeps the upper index in range for a single value or for q = 1.
    const qsizetype above = std::min(below + 1, values.size() - 1);
    const double weight = position - static_cast<double>(below);
    return values.at(below) * (1 - weight) + values.at(above) * weight;
}

void progress(const CaseResult& result) {
    std::printf("%-58s %-22s %s\n", qPrintable(result.name), qPrintable(result.size),
                result.failure.isEmpty() ? "done" : qPrintable(result.failure));
    std::fflush(stdout);
}

int pairs_per_case = 15;
// The name prefix to profile, and true for the floor side.
std::optional<std::pair<QString, bool>> profile;

} // namespace

int bench_pairs() {
    return pairs_per_case;
}

void set_bench_pairs(int pairs) {
    pairs_per_case = pairs;
}

void set_profile(const QString& case_prefix, bool floor_side) {
    profile = std::make_pair(case_prefix, floor_side);
}

// Kept out of line so the profiler finds a function of this name to switch on.
__attribute__((noinline)) std::optional<double> profiled_run(const Measure& measure) {
    return measure();
}

std::optional<double> median(QList<double> values) {
    return quantile(std::move(values), 0.5);
}

CaseResult run_pairs(const QString& name, const QString& size, double target, int pairs,
                     const Measure& product, const Measure& floor, bool seconds) {
    CaseResult result;
    result.name = name;
    result.size = size;
    result.target = target;
    if (!seconds)
        result.unit = QStringLiteral("MiB");
    if (profile) {
        result.failure = QStringLiteral("not run in a profile run");
        if (name.startsWith(profile->first)) {
            result.failure = QStringLiteral("profiled");
            // A first run outside the count does what the fixture left pending.
            (profile->second ? floor : product)();
            for (int run = 0; run < pairs; ++run)
                profiled_run(profile->second ? floor : product);
        }
        progress(result);
        return result;
    }
    // Scales the shown figures only: 0.25 s becomes 250 ms, while ratios come from the raw values.
    const double scale = seconds ? 1000.0 : 1.0;
    QList<double> products, floors, ratios;
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<double> p, f;
        if (pair % 2 == 0) {
            p = product();
            f = p ? floor() : std::nullopt;
        } else {
            f = floor();
            p = f ? product() : std::nullopt;
        }
        // A floor of zero cannot be divided by, so it ends the case like a failed run. Figures of
        // earlier pairs are then left out of the result.
        if (!p || !f || *f <= 0) {
            result.failure =
                !p ? QStringLiteral("the case failed") : QStringLiteral("the floor failed");
            break;
        }
        products.append(*p * scale);
        floors.append(*f * scale);
        ratios.append(*p / *f);
    }
    if (result.failure.isEmpty()) {
        result.product = median(products);
        result.floor = median(floors);
        // Not the ratio of the two medians: the pairs 10/5, 12/10 and 20/8 have ratios 2, 1.2 and
        // 2.5 with median 2, while the medians 12 and 8 would give 1.5.
        result.ratio = median(ratios);
        result.ratio_low = quantile(ratios, 0.25);
        result.ratio_high = quantile(ratios, 0.75);
        result.runs = pairs;
    }
    progress(result);
    return result;
}
