/*
 * Prepares what the editing cases run on. BenchWorkspace fills a private folder with either the
 * shipped DDR bin or a synthetic one with matching description tables, and EditingFixture enters
 * that folder, opens the bin in an editor and derives the floor's rows from the same data.
 * Failures are kept as an error text, and an empty text means ok, so callers must check ok()
 * before using the rest. Paths are relative, so the workspace has to be the working directory
 * whenever the editor or a tool runs.
 */
#include "bench_fixture.h"

#include "params/chip_table.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QTest>

const QString kBenchChip = QStringLiteral("ZE7560/ZE7561");
const QString kBenchLanguage = QStringLiteral("中文");

namespace {

const QString kShippedDdrBin = QStringLiteral("samples/ze7560_lpddr4x.bin");

} // namespace

QString bench_description_table() {
    return chip_table::description_table(kBenchChip);
}

bool run_tool_alone(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments, QIODevice::ReadOnly);
    // Waits without a time limit. A program that cannot start, crashes, returns a nonzero code or
    // prints nothing gives false.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0 && !process.readAllStandardOutput().isEmpty();
}

BenchWorkspace::BenchWorkspace(int count)
    : count_(count)
    , shipped_(count == kShippedSample) {
    if (!workspace_.isValid()) {
        error_ = QStringLiteral("workspace could not be made");
        return;
    }
    if (shipped()) {
        ddr_bin_ = kShippedDdrBin;
        if (!QFile::exists(workspace_.file(ddr_bin_)))
            error_ = QStringLiteral("no shipped sample ") + ddr_bin_;
        return;
    }
    const QString out = workspace_.file(QStringLiteral("synthetic"));
    QProcess samplegen;
    samplegen.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    samplegen.start(
        QStringLiteral(ZE_SAMPLEGEN),
        {QStringLiteral("synthetic"), QString::number(count), out, QStringLiteral("ze7560")});
    if (!samplegen.waitForFinished(-1) || samplegen.exitCode() != 0) {
        error_ = QStringLiteral("samplegen failed: ") + QString::fromLocal8Bit(samplegen.readAll());
        return;
    }
    for (const QString& table :
         {QStringLiteral("ddrbin_param.csv"), QStringLiteral("ddrbin_param_ze7560.csv")}) {
        const QString target = workspace_.file(QStringLiteral("resource/config/") + table);
        // QFile::copy refuses to overwrite, so the table already there has to go first.
        QFile::remove(target);
        if (!QFile::copy(out + QLatin1Char('/') + table, target)) {
            error_ = QStringLiteral("cannot install ") + table;
            return;
        }
    }
    ddr_bin_ = QStringLiteral("synthetic/ze7560_synthetic_%1.bin").arg(count);
}

QString BenchWorkspace::new_ddr_bin() const {
    QString target = ddr_bin_;
    // Swaps the last four characters, so the path must end in ".bin": samples/ze7560_lpddr4x.bin
    // becomes samples/ze7560_lpddr4x_new.bin.
    return target.replace(target.size() - 4, 4, QStringLiteral("_new.bin"));
}

void BenchWorkspace::enter() const {
    QDir::setCurrent(workspace_.path());
}

EditingFixture::EditingFixture(int count)
    : space_(count)
    , session_(kBenchChip, kBenchLanguage) {
    if (!space_.ok()) {
        error_ = space_.error();
        return;
    }
    space_.enter();
    if (!open()) {
        error_ = QStringLiteral("the DDR bin did not open: ") + session_.status();
        return;
    }
    // The sample's size is known only after the first open. From here on count() is the real
    // number, while shipped() stays true.
    if (space_.shipped())
        space_.set_count(static_cast<int>(editor().res_dict.size()));
    const Outcome<DescriptionView> all = get_description_view(
        bench_description_table(), QStringLiteral("DRAM_TYPE_ALL"), kBenchLanguage);
    const Outcome<DescriptionView> common =
        get_description_view(bench_description_table(), QStringLiteral("COMMON"), kBenchLanguage);
    if (!all.ok() || !common.ok()) {
        error_ = QStringLiteral("no description view");
        return;
    }
    all_labels = all.value().labels;
    all_rows = floor_rows(all.value(), editor().res_dict);
    common_labels = common.value().labels;
    common_rows = floor_rows(common.value(), editor().res_dict);
    const QWidget& shown = *editor().tableWidget;
    // Made only when all the steps above succeeded, so floor() has nothing to return after an
    // early error. The table gets the same offset and size as the editor's.
    floor_ = std::make_unique<FloorTable>(
        editor().size(), QRect(shown.mapTo(&editor(), QPoint(0, 0)), shown.size()));
    // On X the floor's window stands beside the editor, so that the pointer can rest over
    // either table without the other window covering it.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        floor_->window().move(editor().frameGeometry().right() + 20, 0);
        if (!QTest::qWaitForWindowExposed(&editor()) ||
            !QTest::qWaitForWindowExposed(&floor_->window()))
            error_ = QStringLiteral("the windows were not shown on X");
    }
}

bool EditingFixture::open() {
    editor().lineEdit_ddrbin->setText(space_.ddr_bin());
    editor().clicked_button_db_con();
    // True only during the constructor's first open of the shipped sample, when no number exists
    // to compare with; later opens must yield exactly count() parameters.
    if (space_.count() == kShippedSample)
        return !editor().res_dict.isEmpty();
    return editor().res_dict.size() == space_.count();
}

QString EditingFixture::size_text() const {
    const QString number = QLocale(QLocale::English).toString(space_.count());
    return space_.shipped() ? number + QStringLiteral(" (shipped sample)") : number;
}
