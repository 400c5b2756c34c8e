#include "bench_fixture.h"

#include "app/empty_delegate.h"
#include "params/chip_table.h"

#include <QDir>
#include <QFile>
#include <QProcess>

const QString kBenchChip = QStringLiteral("ZE7560/ZE7561");
const QString kBenchLanguage = QStringLiteral("中文");

QString bench_description_table() {
    return chip_table::description_table(kBenchChip);
}

SyntheticWorkspace::SyntheticWorkspace(int count)
    : count_(count) {
    if (!workspace_.isValid()) {
        error_ = QStringLiteral("workspace could not be made");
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
        QFile::remove(target);
        if (!QFile::copy(out + QLatin1Char('/') + table, target)) {
            error_ = QStringLiteral("cannot install ") + table;
            return;
        }
    }
    ddr_bin_ = QStringLiteral("synthetic/ze7560_synthetic_%1.bin").arg(count);
}

void SyntheticWorkspace::enter() const {
    QDir::setCurrent(workspace_.path());
}

EditingFixture::EditingFixture(int count)
    : space_(count)
    , session_(kBenchChip, kBenchLanguage) {
    if (!space_.ok()) {
        error_ = space_.error();
        return;
    }
    no_editor_ = new EmptyDelegate(&editor());
    space_.enter();
    if (!open()) {
        error_ = QStringLiteral("the synthetic DDR bin did not open: ") + session_.status();
        return;
    }
    const Outcome<DescriptionView> all = get_description_view(
        bench_description_table(), QStringLiteral("DRAM_TYPE_ALL"), kBenchLanguage);
    const Outcome<DescriptionView> common =
        get_description_view(bench_description_table(), QStringLiteral("COMMON"), kBenchLanguage);
    all_labels = all.value().labels;
    all_rows = bare_rows(all.value(), editor().res_dict);
    common_labels = common.value().labels;
    common_rows = bare_rows(common.value(), editor().res_dict);
}

bool EditingFixture::open() {
    editor().lineEdit_ddrbin->setText(space_.ddr_bin());
    editor().clicked_button_db_con();
    return editor().res_dict.size() == space_.count();
}
