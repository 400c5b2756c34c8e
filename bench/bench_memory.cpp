#include "bench_memory.h"

#include "bench_bare_table.h"
#include "bench_fixture.h"

#include "app/empty_delegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <cstdio>

namespace {

qlonglong peak_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    const QRegularExpressionMatch match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

int report(int rows_shown, int expected) {
    if (rows_shown != expected) {
        std::fprintf(stderr, "memory child showed %d rows, not %d\n", rows_shown, expected);
        return 1;
    }
    std::printf("peak_kib=%lld\n", peak_kib());
    return 0;
}

int show_in_editor(const QString& ddr_bin, int count) {
    EditorSession session(kBenchChip, kBenchLanguage);
    session.editor().lineEdit_ddrbin->setText(ddr_bin);
    session.editor().clicked_button_db_con();
    session.editor().clicked_button_all();
    settle();
    return report(session.editor().tableWidget->rowCount(), count);
}

int show_bare(const QString& ddr_bin, int count) {
    QList<BareRow> rows;
    QStringList labels;
    {
        const DdrParamSet values = modify_ddr_bin::get_ddr_params(ddr_bin, kBenchChip).params;
        const Outcome<DescriptionView> all = get_description_view(
            bench_description_table(), QStringLiteral("DRAM_TYPE_ALL"), kBenchLanguage);
        labels = all.value().labels;
        rows = bare_rows(all.value(), values);
    }
    // The editor window's table: same size, in a window of the editor's size.
    QMainWindow window;
    window.resize(1179, 913);
    auto* table = new QTableWidget(&window);
    table->setGeometry(10, 120, 1151, 741);
    window.show();
    fill_bare_table(*table, labels, rows, new EmptyDelegate(&window));
    settle();
    return report(table->rowCount(), count);
}

} // namespace

int run_memory_child(int argc, char** argv, const QString& mode, const QString& workspace,
                     int count) {
    const bool product = mode == QLatin1String("product");
    QApplication app(argc, argv);
    QDir::setCurrent(workspace);
    const QString ddr_bin = QStringLiteral("synthetic/ze7560_synthetic_%1.bin").arg(count);
    return product ? show_in_editor(ddr_bin, count) : show_bare(ddr_bin, count);
}

std::optional<double> peak_mib_of_child(const QString& mode, const QString& workspace, int count) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kMemoryChildFlag), mode, workspace, QString::number(count)});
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
