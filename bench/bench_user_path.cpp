/*
 * Times a real click on OK up to the last paint of the editor's table, beside the dump tool run
 * alone. The parent case prepares a workspace and starts this same executable with the child flag.
 * The child runs the editor on the xcb platform and prints the seconds of each pair to standard
 * output, which the parent parses into milliseconds and medians. The argument order and the "pair"
 * line are a contract between the two halves, so a change to one needs the same change in the
 * other.
 */
#include "bench_user_path.h"

#include "bench_fixture.h"
#include "bench_paint.h"
#include "bench_plan.h"
#include "bench_x_input.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

namespace {

constexpr int kUserPathSizes[] = {kShippedSample, 2000};

// The tool and output paths are relative, so this relies on the child having made the workspace
// its current directory. A failed run gives no value instead of a short time.
std::optional<double> timed_dump(const QString& ddr_bin) {
    const BenchClock::time_point start = BenchClock::now();
    if (!run_tool_alone(QStringLiteral("resource/tools/dramkit"),
                        {QStringLiteral("-g"), QStringLiteral("output/gen_param.txt"), ddr_bin}))
        return std::nullopt;
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

QList<CaseResult> user_path_case(int n) {
    const QString name = QStringLiteral("user path on xcb: click on OK to the table painted; "
                                        "floor column: the dump alone");
    CaseResult result;
    result.name = name;
    result.size = n == kShippedSample ? QStringLiteral("shipped sample")
                                      : QLocale(QLocale::English).toString(n);
    const BenchWorkspace space(n);
    if (!space.ok()) {
        result.failure = space.error();
        return {result};
    }
    // Checked before the child starts, because Qt's xcb platform cannot come up without a display
    // and the row would then show only a general child failure.
    if (!qEnvironmentVariableIsSet("DISPLAY")) {
        result.failure = QStringLiteral("no X display (run under xvfb-run)");
        return {result};
    }
    QProcess child;
    // Only standard error is passed through, so the child's messages reach the user while standard
    // output stays readable for the parser below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kUserPathChildFlag), space.path(), space.ddr_bin(),
                 QString::number(bench_pairs())});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        result.failure = QStringLiteral("the xcb child failed");
        return {result};
    }
    // With the multiline option the anchors match at each line, so other output between the pair
    // lines is skipped.
    const QRegularExpression line(QStringLiteral("^pair (\\S+) (\\S+)$"),
                                  QRegularExpression::MultilineOption);
    QList<double> opens, dumps, ratios;
    auto matches = line.globalMatch(QString::fromLatin1(child.readAllStandardOutput()));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        opens.append(match.captured(1).toDouble() * 1000.0);
        dumps.append(match.captured(2).toDouble() * 1000.0);
        // Ratios are taken within a pair, and their median need not equal the ratio of the
        // medians. Opens of 120, 300 and 130 over dumps of 100, 200 and 130 give 1.2, 1.5 and 1.0,
        // so the median is 1.2, while the medians 130 and 130 would give 1.0.
        ratios.append(opens.last() / dumps.last());
    }
    if (opens.size() != bench_pairs()) {
        result.failure = QStringLiteral("the xcb child reported %1 pairs").arg(opens.size());
        return {result};
    }
    result.product = median(opens);
    result.floor = median(dumps);
    result.ratio = median(ratios);
    result.runs = bench_pairs();
    std::printf("%-58s %-22s done\n", qPrintable(name), qPrintable(result.size));
    return {result};
}

} // namespace

int run_user_path_child(int argc, char** argv) {
    // Qt picks its platform while the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    BenchApplication app(argc, argv);
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    const QString ddr_bin = QString::fromLocal8Bit(argv[3]);
    const int pairs = QByteArray(argv[4]).toInt();
    EditorSession session(kBenchChip, kBenchLanguage);
    Ui_login_ddrparam& editor = session.editor();
    // The click goes to a screen position, so the window must be on the screen before the first
    // one.
    if (!QTest::qWaitForWindowExposed(&editor)) {
        std::fprintf(stderr, "the editor window was not shown\n");
        return 1;
    }
    XInput clicker;
    if (!clicker.ok()) {
        std::fprintf(stderr, "the X server has no XTEST extension\n");
        return 1;
    }
    QTableWidget& table = *editor.tableWidget;
    QPushButton& ok = *editor.pushButton_db_con;
    // Connected after the window's own handler, so it runs when the open has been handled.
    QObject::connect(&ok, &QPushButton::clicked, &app, [&app] { app.handled(); });
    auto open = [&]() -> std::optional<double> {
        editor.lineEdit_ddrbin->setText(ddr_bin);
        // The X server takes screen coordinates, hence the mapping from the button's own.
        const QPoint centre = ok.mapToGlobal(ok.rect().center());
        const auto seconds = app.time_to_last_paint(
            table, [&] { clicker.click(centre); }, true);
        drop_deferred();
        // A paint alone does not prove that the file was opened. Without parameters or table rows
        // the time is dropped and the child gives up.
        if (editor.res_dict.isEmpty() || table.rowCount() == 0)
            return std::nullopt;
        return seconds;
    };
    for (int pair = 0; pair < pairs; ++pair) {
        std::optional<double> opened, dumped;
        // Even pairs open first and odd pairs dump first, so that warm caches or a drift in
        // machine load do not favour one side.
        if (pair % 2 == 0) {
            opened = open();
            dumped = timed_dump(ddr_bin);
        } else {
            dumped = timed_dump(ddr_bin);
            opened = open();
        }
        if (!opened || !dumped) {
            std::fprintf(stderr, "the open or the dump failed\n");
            return 1;
        }
        std::printf("pair %.6f %.6f\n", *opened, *dumped);
    }
    return 0;
}

void add_user_path_cases(BenchPlan& plan) {
    for (int n : kUserPathSizes)
        plan.add(QStringLiteral("user-path/%1").arg(n), [n]() { return user_path_case(n); });
}
