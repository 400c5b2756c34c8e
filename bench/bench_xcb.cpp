/*
 * Runs the editing cases again under X by starting this same program as a child for each size,
 * since a Qt application's platform is fixed when it is constructed. The child, run_xcb_child(),
 * runs its own plan and prints each CaseResult as a line; the parent, xcb_cases(), reads the lines
 * back and returns them as its own results. line_of() and result_of() are the two ends of that
 * format and must agree on field order, count and markers.
 */
#include "bench_xcb.h"

#include "bench_fixture.h"
#include "bench_paint.h"
#include "bench_plan.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int kXcbSizes[] = {kShippedSample, 2000, 8000};
// Stands for an absent figure and for an empty failure text, so that "no value" and 0 stay apart.
const QString kNone = QStringLiteral("-");

QString field(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 12) : kNone;
}

std::optional<double> figure_of(const QString& text) {
    if (text == kNone)
        return std::nullopt;
    return text.toDouble();
}

// One line of the table as a line of text, its fields separated by tabs.
QString line_of(const CaseResult& r) {
    return QStringList{QStringLiteral("result"),
                       r.name,
                       r.size,
                       r.unit,
                       field(r.product),
                       field(r.floor),
                       field(r.ratio),
                       field(r.ratio_low),
                       field(r.ratio_high),
                       QString::number(r.runs),
                       QString::number(r.target),
                       QString::number(int{r.target_is_share}),
                       r.failure.isEmpty() ? kNone : r.failure}
        .join(QLatin1Char('\t'));
}

std::optional<CaseResult> result_of(const QString& line) {
    const QStringList f = line.split(QLatin1Char('\t'));
    // The marker and twelve fields. Other output of the child, blank lines included, fails here
    // and is dropped.
    if (f.size() != 13 || f.at(0) != QLatin1String("result"))
        return std::nullopt;
    CaseResult r;
    r.name = QStringLiteral("xcb: ") + f.at(1);
    r.size = f.at(2);
    r.unit = f.at(3);
    r.product = figure_of(f.at(4));
    r.floor = figure_of(f.at(5));
    r.ratio = figure_of(f.at(6));
    r.ratio_low = figure_of(f.at(7));
    r.ratio_high = figure_of(f.at(8));
    r.runs = f.at(9).toInt();
    r.target = f.at(10).toDouble();
    r.target_is_share = f.at(11) == QLatin1String("1");
    r.failure = f.at(12) == kNone ? QString() : f.at(12);
    return r;
}

QList<CaseResult> xcb_cases(int n) {
    CaseResult failed;
    failed.name = QStringLiteral("xcb: editing cases");
    failed.size = n == kShippedSample ? QStringLiteral("shipped sample")
                                      : QLocale(QLocale::English).toString(n);
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        failed.failure = QStringLiteral("no X display (run under xvfb-run)");
        return {failed};
    }
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kXcbChildFlag), QStringLiteral("editing/%1").arg(n),
                 QString::number(bench_pairs())});
    // Waits without a time limit, and is false too when the child could not start. A failed child
    // loses all its lines; one failure row stands for the size.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        failed.failure = QStringLiteral("the xcb child failed");
        return {failed};
    }
    QList<CaseResult> results;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        if (const std::optional<CaseResult> result = result_of(line)) {
            std::printf("%-58s %-22s %s\n", qPrintable(result->name), qPrintable(result->size),
                        result->failure.isEmpty() ? "done" : qPrintable(result->failure));
            results.append(*result);
        }
    }
    if (results.isEmpty()) {
        failed.failure = QStringLiteral("the xcb child reported nothing");
        return {failed};
    }
    return results;
}

} // namespace

int run_xcb_child(int argc, char** argv) {
    // Must come before the application object, which picks its platform when constructed.
    qputenv("QT_QPA_PLATFORM", "xcb");
    BenchApplication app(argc, argv);
    // A count that does not parse becomes 0 and is raised to 1.
    set_bench_pairs(std::max(1, QByteArray(argv[3]).toInt()));
    BenchPlan plan;
    // Only the editing cases: "editing/2000" is also contained in "xcb/editing/2000", so with the
    // xcb groups in this plan the child would start children of its own without end.
    add_editing_cases(plan);
    const QList<CaseResult> results = plan.run(QString::fromLocal8Bit(argv[2]));
    // The lines come after the cases' own output, each on a line of its own.
    std::fflush(stdout);
    for (const CaseResult& result : results)
        std::printf("\n%s\n", line_of(result).toUtf8().constData());
    return 0;
}

void add_xcb_cases(BenchPlan& plan) {
    // n is captured by value because the groups run after this loop has ended.
    for (int n : kXcbSizes)
        plan.add(QStringLiteral("xcb/editing/%1").arg(n), [n]() { return xcb_cases(n); });
}
