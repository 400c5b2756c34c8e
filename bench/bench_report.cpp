#include "bench_report.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QtGlobal>

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const QString name = QString::fromStdString(run.run_name.function_name);
        if (run.error_occurred) {
            failures_.append(name + QStringLiteral(": ") +
                             QString::fromStdString(run.error_message));
            continue;
        }
        if (run.aggregate_name != "median")
            continue;
        Median median;
        median.milliseconds = run.GetAdjustedRealTime() *
                              benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                              benchmark::GetTimeUnitMultiplier(run.time_unit);
        for (const auto& [key, counter] : run.counters)
            median.counters.insert(QString::fromStdString(key), counter.value);
        medians_.insert(name, median);
    }
    ConsoleReporter::ReportRuns(runs);
}

std::optional<double> MedianCollector::median(const QString& name, const char* counter) const {
    const auto found = medians_.constFind(name);
    if (found == medians_.cend())
        return std::nullopt;
    if (!counter)
        return found->milliseconds;
    const auto value = found->counters.constFind(QString::fromLatin1(counter));
    if (value == found->counters.cend())
        return std::nullopt;
    return *value;
}

std::optional<double> ComparisonResult::ratio() const {
    if (!case_median || !floor_median || *floor_median <= 0)
        return std::nullopt;
    return *case_median / *floor_median;
}

bool ComparisonResult::met() const {
    const std::optional<double> value = ratio();
    return value && *value <= comparison.target;
}

QList<ComparisonResult> compare(const MedianCollector& medians, const QList<Comparison>& list) {
    QList<ComparisonResult> results;
    for (const Comparison& comparison : list) {
        results.append({comparison, medians.median(comparison.case_benchmark, comparison.counter),
                        medians.median(comparison.floor_benchmark, comparison.counter)});
    }
    return results;
}

namespace {

QString cpu_model() {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        const QRegularExpression model(QStringLiteral("^model name\\s*:\\s*(.+)$"),
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = model.match(QString::fromLatin1(cpuinfo.readAll()));
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

QString figure(const std::optional<double>& value, const QString& unit) {
    return value ? QStringLiteral("%1 %2").arg(*value, 0, 'f', *value < 10 ? 2 : 1).arg(unit)
                 : QStringLiteral("failed");
}

} // namespace

QString performance_report(const QList<ComparisonResult>& results, const QStringList& failures,
                           int repetitions) {
    QString out;
    out += QStringLiteral("# Performance\n\n");
    out += QStringLiteral("Written by `make bench` (Release build, `bench/`). Machine: %1, %2 "
                          "cores; %3; Qt %4.\n\n")
               .arg(cpu_model())
               .arg(QThread::idealThreadCount())
               .arg(QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
    out += QStringLiteral(
               "Each figure is the median of %1 repetitions. The windows run on Qt's offscreen "
               "platform and are shown, so the header's resize to contents and the repaint run "
               "in full; each display is timed until the events it posted are handled. "
               "Start-up runs the programs on the xcb platform under Xvfb and stops the clock "
               "when the X server maps their first window. Synthetic sets come from "
               "`samplegen synthetic`; the table shows every row (the ALL button) in the "
               "display, type switch and memory cases, and the COMMON rows after an open. "
               "A generation is timed from the click until its information box is created, "
               "so the box itself is not counted. The program and the in-process cases keep "
               "freed heap memory mapped, as the program sets up its heap at start.\n\n")
               .arg(repetitions);
    out += QStringLiteral("| case | size | case median | floor median | ratio | target | |\n");
    out += QStringLiteral("|---|---|---:|---:|---:|---:|---|\n");
    for (const ComparisonResult& result : results) {
        const std::optional<double> ratio = result.ratio();
        const bool context = result.comparison.target <= 0;
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 |\n")
                   .arg(result.comparison.case_name, result.comparison.size,
                        figure(result.case_median, result.comparison.unit),
                        figure(result.floor_median, result.comparison.unit),
                        ratio ? QString::number(*ratio, 'f', 2) : QStringLiteral("—"),
                        context ? QStringLiteral("—")
                                : QStringLiteral("≤ %1").arg(result.comparison.target),
                        context        ? QStringLiteral("context")
                        : result.met() ? QStringLiteral("met")
                                       : QStringLiteral("**missed**"));
    }
    if (!failures.isEmpty()) {
        out += QStringLiteral("\nBenchmarks that failed:\n\n");
        for (const QString& failure : failures)
            out += QStringLiteral("- %1\n").arg(failure);
    }
    return out;
}
