#pragma once

#include <benchmark/benchmark.h>

#include <QList>
#include <QMap>
#include <QString>

// Keeps the median of every benchmark while the console shows the runs as usual.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Median time in milliseconds, or the median of the named counter.
    std::optional<double> median(const QString& name, const char* counter = nullptr) const;
    QStringList failures() const { return failures_; }

private:
    struct Median {
        double milliseconds = 0;
        QMap<QString, double> counters;
    };
    QMap<QString, Median> medians_;
    QStringList failures_;
};

// One line of the table: a case, its floor and the ratio it must stay within.
struct Comparison {
    QString case_name;
    QString size;
    QString case_benchmark;
    QString floor_benchmark;
    double target = 0;             // 0: a line for context, with no target of its own
    const char* counter = nullptr; // a counter instead of time
    QString unit = QStringLiteral("ms");
};

struct ComparisonResult {
    Comparison comparison;
    std::optional<double> case_median, floor_median;
    std::optional<double> ratio() const;
    bool met() const;
};

QList<ComparisonResult> compare(const MedianCollector& medians, const QList<Comparison>& list);

// The table in Markdown, with the machine it was measured on and how.
QString performance_report(const QList<ComparisonResult>& results, const QStringList& failures,
                           int repetitions);
