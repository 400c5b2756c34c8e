/*
 * Runs sample loaders through unpack, DDR parameter dump, edit, apply, pack and a second unpack,
 * then compares the resulting component files with bytes kept from earlier steps. The loader
 * record carries the paths from step to step, and the applied DDR bin goes back into it under the
 * 471 key before packing. Both unpacks write to the same output/ names, so bytes must be read
 * before the second one replaces them. A further test checks that a sample that is no loader is
 * refused.
 */
#include "image/modify_ddr_bin.h"
#include "workspace.h"

#include <QtTest>

// Unpack, edit the DDR bin, pack and unpack again, with the stand-in tools and sample loaders.
class TestLoaderRoundtrip : public QObject {
    Q_OBJECT

private slots:
    void unpack_edit_pack_unpack_data();
    void unpack_edit_pack_unpack();
    void a_file_that_is_no_loader_does_not_unpack();
};

void TestLoaderRoundtrip::unpack_edit_pack_unpack_data() {
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("third_473");

    // The text "null" is the record's value for a component the loader lacks; here that is the
    // third 473 entry.
    QTest::newRow("BOOT, eight-line listing") << "samples/ze7560_boot_loader.bin"
                                              << "ZE7560/ZE7561"
                                              << "-c -ZE7560 -v 1.0 -r 0"
                                              << "null";
    QTest::newRow("LDR, nine-line listing") << "samples/zu2600_ldr_loader.bin"
                                            << "ZU2600/ZU2601"
                                            << "-c -ZU2600 -v 2.16 -n -d 5 -s 10 -r 3"
                                            << "output/FlashTrust.bin";
}

void TestLoaderRoundtrip::unpack_edit_pack_unpack() {
    QFETCH(QString, loader);
    QFETCH(QString, chip);
    QFETCH(QString, options);
    QFETCH(QString, third_473);
    Workspace ws;
    QVERIFY(ws.isValid());

    Outcome<LoaderRecord> unpacked = modify_ddr_bin::loader_unpack(loader, chip);
    // The message may be evaluated even when the check passes, so failure() is asked for only on a
    // failed outcome.
    QVERIFY2(unpacked.ok(), qPrintable(unpacked.ok() ? QString() : unpacked.failure().describe()));
    LoaderRecord* record = &unpacked.value();
    QCOMPARE(record->value(loader_key::kPackParams), options);
    QCOMPARE(record->value(loader_key::k473_3), third_473);
    QCOMPARE(record->value(loader_key::kFlashData), QStringLiteral("output/FlashData.bin"));
    QCOMPARE(record->value(loader_key::kFlashBoot), QStringLiteral("output/FlashBoot.bin"));
    const QString ddr = record->value(loader_key::k471);
    const QString usbplug = record->value(loader_key::k472);
    const QByteArray usbplug_bytes = ws.read_file(usbplug);
    const QByteArray flash_boot_bytes = ws.read_file(QStringLiteral("output/FlashBoot.bin"));

    const Outcome<DdrDump> dumped = modify_ddr_bin::get_ddr_params(ddr, chip);
    QVERIFY(dumped.ok());
    const DdrDump& dump = dumped.value();
    QCOMPARE(dump.check_code, 0);
    DdrParamSet edited = dump.params;
    const QString name = edited.names().first();
    // Guarantees a real change whatever the sample holds: 800 becomes 933, and another value
    // becomes 800.
    edited.insert(name, edited.value(name) == QLatin1String("800") ? QStringLiteral("933")
                                                                   : QStringLiteral("800"));
    const Outcome<QString> applied = modify_ddr_bin::update_ddr_bin(edited, ddr, false);
    QVERIFY(applied.ok());
    record->insert(loader_key::k471, applied.value());

    const Outcome<QString> packed = modify_ddr_bin::loader_pack(*record);
    QVERIFY(packed.ok());
    QCOMPARE(packed.value(), modify_ddr_bin::output_path(loader));
    const QByteArray edited_ddr = ws.read_file(ddr);

    const Outcome<LoaderRecord> unpacked_again =
        modify_ddr_bin::loader_unpack(packed.value(), chip);
    QVERIFY(unpacked_again.ok());
    const LoaderRecord* again = &unpacked_again.value();
    QCOMPARE(again->value(loader_key::kPackParams), options);
    QCOMPARE(again->value(loader_key::k471), ddr);
    // Both rows expect "null", even the one that began with output/FlashTrust.bin: the third 473
    // component is not carried into the packed loader.
    QCOMPARE(again->value(loader_key::k473_3), QStringLiteral("null"));
    QCOMPARE(ws.read_file(ddr), edited_ddr);
    QCOMPARE(ws.read_file(usbplug), usbplug_bytes);
    // The packed loader holds the edited DDR bin as its FlashData component too, so the comparison
    // is with edited_ddr and not with the FlashData.bin of the first unpack.
    QCOMPARE(ws.read_file(QStringLiteral("output/FlashData.bin")), edited_ddr);
    QCOMPARE(ws.read_file(QStringLiteral("output/FlashBoot.bin")), flash_boot_bytes);
    QCOMPARE(modify_ddr_bin::get_ddr_params(ddr).value().params, edited);
}

void TestLoaderRoundtrip::a_file_that_is_no_loader_does_not_unpack() {
    Workspace ws;
    QVERIFY(ws.isValid());
    // The check and the unpack have to agree on the same file, while a real loader still passes
    // the check.
    QVERIFY(!modify_ddr_bin::check_if_loadr_file(QStringLiteral("samples/ze7710_lpddr5.bin")));
    QVERIFY(modify_ddr_bin::check_if_loadr_file(QStringLiteral("samples/ze7560_boot_loader.bin")));
    QVERIFY(!modify_ddr_bin::loader_unpack(QStringLiteral("samples/ze7710_lpddr5.bin")).ok());
}

QTEST_GUILESS_MAIN(TestLoaderRoundtrip)
#include "test_loader_roundtrip.moc"
