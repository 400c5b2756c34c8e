#include "image/modify_ddr_bin.h"
#include "image/work_dir.h"
#include "workspace.h"

#include <QtTest>

// The DDR parameter operations against the stand-in dramkit and the staged sample DDR bins.
class TestDdrParamsStandin : public QObject {
    Q_OBJECT

private slots:
    void dump_edit_write_and_report();
    void refused_values_fail_the_write();
};

void TestDdrParamsStandin::dump_edit_write_and_report() {
    Workspace ws;
    QVERIFY(ws.isValid());
    const QString bin = QStringLiteral("samples/ze7710_lpddr5.bin");
    const QByteArray original = ws.read_file(bin);

    const Outcome<DdrDump> dumped = modify_ddr_bin::get_ddr_params(bin, QStringLiteral("ZE7710"));
    QVERIFY(dumped.ok());
    const DdrDump& dump = dumped.value();
    QCOMPARE(dump.check_code, 0);
    QVERIFY(dump.params.size() > 100);
    QCOMPARE(dump.params.names().mid(0, 3), (QStringList{"lp5_freq", "lp4_freq", "lp4x_freq"}));
    const QString lp4 = dump.params.value(QStringLiteral("lp4_freq"));
    const QString lp5 = dump.params.value(QStringLiteral("lp5_freq"));
    // The expected report lists lp4_freq as changed, so the sample must start from something other
    // than 1866.
    QVERIFY(!lp4.isEmpty() && lp4 != QLatin1String("1866"));

    DdrParamSet edited = dump.params;
    edited.insert(QStringLiteral("lp4_freq"), QStringLiteral("1866"));
    edited.insert(QStringLiteral("lp5_freq"), QStringLiteral("3200"));
    const Outcome<QString> copy = modify_ddr_bin::update_ddr_bin(edited, bin);
    QVERIFY(copy.ok());
    QCOMPARE(copy.value(), QStringLiteral("samples/ze7710_lpddr5_new.bin"));
    // lp4_freq was edited first, yet lp5_freq heads the report: lines follow the dump's order.
    QCOMPARE(modify_ddr_bin::cpmpare_ddr_param(),
             QStringLiteral("ddr parameter modified\uFF1A\nlp5_freq: %1 => 3200\n"
                            "lp4_freq: %2 => 1866\n")
                 .arg(lp5, lp4));
    QCOMPARE(ws.read_file(bin), original);
    QCOMPARE(modify_ddr_bin::get_ddr_params(copy.value()).value().params, edited);

    // Passing false makes the input itself the target, so its own path comes back.
    const Outcome<QString> in_place = modify_ddr_bin::update_ddr_bin(edited, bin, false);
    QCOMPARE(in_place.value(), bin);
    QVERIFY(ws.read_file(bin) != original);
    QCOMPARE(modify_ddr_bin::get_ddr_params(bin).value().params, edited);
}

void TestDdrParamsStandin::refused_values_fail_the_write() {
    Workspace ws;
    QVERIFY(ws.isValid());
    const QString bin = QStringLiteral("samples/zu2600_ddr3.bin");
    DdrParamSet params = modify_ddr_bin::get_ddr_params(bin).value().params;
    QVERIFY(!params.isEmpty());
    const QByteArray original = ws.read_file(bin);
    params.insert(QStringLiteral("ddr3_freq"), QStringLiteral("99999999"));

    const Outcome<QString> outcome = modify_ddr_bin::update_ddr_bin(params, bin, false);
    QVERIFY(!outcome.ok());
    QVERIFY2(
        outcome.failure().describe().startsWith(work_dir::tool_path(QStringLiteral("dramkit")) +
                                                QStringLiteral(": exited with code ")),
        qPrintable(outcome.failure().describe()));
    QCOMPARE(ws.read_file(bin), original);
}

QTEST_GUILESS_MAIN(TestDdrParamsStandin)
#include "test_ddr_params_standin.moc"
