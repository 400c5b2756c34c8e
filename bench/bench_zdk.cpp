// zdk get, set and diff on synthetic sets of 133 and 8,000 parameters, each beside the floor
// program making the same tool runs.

#include "bench_fixture.h"
#include "bench_paint.h"
#include "bench_plan.h"

#include <QLocale>
#include <QProcess>

namespace {

constexpr int kZdkSizes[] = {133, 8000};

// True only when the program started, ended without a crash and returned the expected status. The
// exit code means something only after a normal exit, hence the order of the tests. The wait has
// no time limit.
bool run_program(const QString& program, const QStringList& arguments, int expected_status) {
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == expected_status;
}

// One command to measure, with its argument lists for the product and for the floor. The lists are
// functions because they depend on the workspace, and lambdas without captures convert to these
// plain pointers.
struct ZdkCase {
    const char* label;
    double target;
    // It applies to both programs: with differing files a diff has to return 1, and a 0 would
    // count as a failed run.
    int status; // diff of a DDR bin and its edited copy reports differences
    QStringList (*zdk)(const BenchWorkspace&);
    QStringList (*floor)(const BenchWorkspace&);
};

QString resources(const BenchWorkspace& space) {
    return space.path() + QStringLiteral("/resource");
}

QString dramkit(const BenchWorkspace& space) {
    return resources(space) + QStringLiteral("/tools/dramkit");
}

// The two lists of a case ask for the same work but differ in form: zdk is given the resource
// folder, while the floor takes the path of the tool itself right after the command.
const ZdkCase kCases[] = {
    {"zdk get", 1.2, 0,
     [](const BenchWorkspace& s) {
         return QStringList{QStringLiteral("get"), s.ddr_bin(), QStringLiteral("lp4x_freq"),
                            QStringLiteral("--resources"), resources(s)};
     },
     [](const BenchWorkspace& s) {
         return QStringList{QStringLiteral("get"), dramkit(s), s.ddr_bin(),
                            QStringLiteral("lp4x_freq")};
     }},
    {"zdk set", 1.3, 0,
     [](const BenchWorkspace& s) {
         return QStringList{QStringLiteral("set"), s.ddr_bin(), QStringLiteral("lp4x_freq=2000"),
                            QStringLiteral("--resources"), resources(s)};
     },
     [](const BenchWorkspace& s) {
         return QStringList{QStringLiteral("set"), dramkit(s), s.ddr_bin(),
                            QStringLiteral("lp4x_freq=2000")};
     }},
    {"zdk diff", 1.2, 1,
     [](const BenchWorkspace& s) {
         return QStringList{QStringLiteral("diff"), s.ddr_bin(), s.new_ddr_bin(),
                            QStringLiteral("--resources"), resources(s)};
     },
     [](const BenchWorkspace& s) {
         return QStringList{QStringLiteral("diff"), dramkit(s), s.ddr_bin(), s.new_ddr_bin()};
     }},
};

// Wall time of the whole process, its start included. An unexpected status gives no value, so a
// program that fails early cannot pass for a fast one.
std::optional<double> timed_run(const QString& program, const QStringList& arguments, int status) {
    const BenchClock::time_point start = BenchClock::now();
    if (!run_program(program, arguments, status))
        return std::nullopt;
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// Runs the three commands on one workspace of n parameters. If the workspace or the preparing set
// fails, a single failed row stands for all three.
QList<CaseResult> zdk_cases(int n) {
    const QString size = QLocale(QLocale::English).toString(n);
    const BenchWorkspace space(n);
    const QString zdk = QStringLiteral(ZE_STAGE_DIR "/zdk");
    space.enter();
    // Both kinds of diff need the edited copy that a set writes.
    if (!space.ok() ||
        !run_program(zdk,
                     {QStringLiteral("set"), space.ddr_bin(), QStringLiteral("lp4x_freq=2000"),
                      QStringLiteral("--resources"), resources(space)},
                     0)) {
        CaseResult result;
        result.name = QStringLiteral("zdk");
        result.size = size;
        // The workspace's own error comes first, since the set is not even tried when the
        // workspace is not ok.
        result.failure = space.ok() ? QStringLiteral("zdk set failed") : space.error();
        return {result};
    }
    QList<CaseResult> results;
    for (const ZdkCase& c : kCases) {
        // The argument lists are built once, outside the timed lambdas, so that the figures hold
        // only the program runs.
        const QStringList product = c.zdk(space);
        const QStringList floor = c.floor(space);
        results += run_pairs(
            QString::fromLatin1(c.label), size, target_at(n, c.target), bench_pairs(),
            [&] { return timed_run(zdk, product, c.status); },
            [&] { return timed_run(QStringLiteral(ZE_ZDK_FLOOR), floor, c.status); });
    }
    return results;
}

} // namespace

void add_zdk_cases(BenchPlan& plan) {
    for (int n : kZdkSizes)
        plan.add(QStringLiteral("zdk/%1").arg(n), [n]() { return zdk_cases(n); });
}
