/*
 * Measures peak memory by starting this same program again as a child, once for the editor and
 * once for the plain floor table of each pair. The child shows its rows, settles its events and
 * prints one peak_kib line, which the parent reads from standard output and turns into MiB. The
 * figure is a high-water mark that does not fall when memory is freed, so a process cannot be used
 * for a second measurement. A child that fails ends as an empty measurement.
 */
#include "bench_memory.h"

#include "bench_fixture.h"
#include "bench_plan.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <cstdio>

namespace {

constexpr int kMemoryPairs = 3;
constexpr int kMemorySizes[] = {kShippedSample, 2000, 8000};

// Takes the number from the VmHWM line, so "VmHWM:   51200 kB" gives 51200. The -1 for a missing
// file or line is printed as it is, and the parent's digits-only pattern then finds no match.
qlonglong peak_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Handling events can post new ones, hence several rounds. Deferred deletions are sent explicitly
// because processEvents() leaves them pending when no event loop is running.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An empty table would pass for a very cheap one, so it ends the child with a failing exit code.
int report(qsizetype rows_shown) {
    if (rows_shown == 0) {
        std::fprintf(stderr, "memory child showed no rows\n");
        return 1;
    }
    std::printf("peak_kib=%lld\n", peak_kib());
    return 0;
}

int show_in_editor(const QString& ddr_bin) {
    EditorSession session(kBenchChip, kBenchLanguage);
    session.editor().lineEdit_ddrbin->setText(ddr_bin);
    session.editor().clicked_button_db_con();
    session.editor().clicked_button_all();
    settle();
    return report(session.editor().tableWidget->rowCount());
}

int show_floor(const QString& ddr_bin) {
    QList<FloorRow> rows;
    QStringList labels;
    {
        // The values and the view end with this block, before the table is built; labels and rows
        // are what it hands on.
        const DdrParamSet values =
            modify_ddr_bin::get_ddr_params(ddr_bin, kBenchChip).value().params;
        const Outcome<DescriptionView> all = get_description_view(
            bench_description_table(), QStringLiteral("DRAM_TYPE_ALL"), kBenchLanguage);
        if (!all.ok())
            return report(0);
        labels = all.value().labels;
        rows = floor_rows(all.value(), values);
    }
    // The editor window's size and its table's place in it.
    FloorTable floor(QSize(1179, 913), QRect(10, 150, 1151, 741));
    floor.show_rows(labels, rows, FloorTable::Cells::combo_boxes);
    settle();
    return report(floor.table().rowCount());
}

std::optional<double> peak_mib_of_child(const QString& mode, const BenchWorkspace& space) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kMemoryChildFlag), mode, space.path(), space.ddr_bin()});
    // There is no time limit here. The exit code has meaning only after a normal exit, so that is
    // tested first.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromLatin1(child.readAllStandardOutput());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("peak_kib=(\\d+)")).match(out);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble() / 1024.0;
}

} // namespace

int run_memory_child(int argc, char** argv) {
    // The platform is chosen while QApplication is constructed, so this must come before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString mode = QString::fromLocal8Bit(argv[2]);
    QDir::setCurrent(QString::fromLocal8Bit(argv[3]));
    const QString ddr_bin = QString::fromLocal8Bit(argv[4]);
    return mode == QLatin1String("product") ? show_in_editor(ddr_bin) : show_floor(ddr_bin);
}

void add_memory_cases(BenchPlan& plan) {
    for (int n : kMemorySizes) {
        plan.add(QStringLiteral("memory/%1").arg(n), [n]() -> QList<CaseResult> {
            const BenchWorkspace space(n);
            const QString size = n == kShippedSample ? QStringLiteral("shipped sample")
                                                     : QLocale(QLocale::English).toString(n);
            const QString name = QStringLiteral("memory (peak, ALL shown)");
            if (!space.ok()) {
                CaseResult result;
                result.name = name;
                result.size = size;
                result.failure = space.error();
                return {result};
            }
            // Both sides share one workspace, which outlives the pairs. The target is 1.3 at 2,000
            // rows and 2.0 at 8,000.
            return {run_pairs(
                name, size, target_at(n, 1.3), kMemoryPairs,
                [&] { return peak_mib_of_child(QStringLiteral("product"), space); },
                [&] { return peak_mib_of_child(QStringLiteral("floor"), space); }, false)};
        });
    }
}
