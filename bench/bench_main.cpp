// Times every editing path of the program beside its floor, prints the table and, with
// --markdown=<file>, writes it there as the whole page. --only=<text> runs the
// case groups whose name holds the text ("editing/2000" also runs "xcb/editing/2000", the same
// cases on X; "growth", "startup", "memory"...; several texts separated by commas,
// "editing/8000,growth"), and --pairs=<n> runs n pairs per case instead of 15.
// --profile-product=<case> and --profile-floor=<case> run one side of the cases whose name
// begins so (see set_profile), offscreen, after one run that is not counted.
// A new case file defines add_<its>_cases(BenchPlan&) (declared in bench_plan.h) and adds one
// line to the plan below.

#include "bench_memory.h"
#include "bench_paint.h"
#include "bench_plan.h"
#include "bench_report.h"
#include "bench_user_path.h"
#include "bench_xcb.h"

#include <QFile>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc == 5 && QByteArray(argv[1]) == kMemoryChildFlag)
        return run_memory_child(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == kUserPathChildFlag)
        return run_user_path_child(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == kXcbChildFlag)
        return run_xcb_child(argc, argv);
    QString markdown, only;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--markdown="))
            markdown = QString::fromLocal8Bit(arg.mid(11));
        else if (arg.startsWith("--only="))
            only = QString::fromLocal8Bit(arg.mid(7));
        else if (arg.startsWith("--profile-product="))
            set_profile(QString::fromLocal8Bit(arg.mid(18)), false);
        else if (arg.startsWith("--profile-floor="))
            set_profile(QString::fromLocal8Bit(arg.mid(16)), true);
        else if (arg.startsWith("--pairs="))
            set_bench_pairs(std::max(1, arg.mid(8).toInt()));
    }

    qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);

    BenchPlan plan;
    add_editing_cases(plan);
    add_xcb_cases(plan);
    add_user_path_cases(plan);
    add_startup_cases(plan);
    add_memory_cases(plan);
    add_zdk_cases(plan);
    const QList<CaseResult> results = plan.run(only);

    const QString report = performance_report(results);
    std::printf("\n%s", report.toUtf8().constData());
    if (!markdown.isEmpty()) {
        QFile out(markdown);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) ||
            out.write(report.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(markdown));
            return 1;
        }
    }
    return 0;
}
