/*
 * Drives modify_ddr_bin::loader_pack with shell scripts in place of ldrjoin and dramkit, and
 * checks the command line, the files on disk, the returned path and the traced failure. A test
 * creates its Workspace first, then the scripts, then a record from unpacked_record, because the
 * record's paths are relative and count on the workspace being the current directory. The pack
 * script leaves its arguments in ldrjoin_args.txt, so the presence of that file also tells whether
 * a pack got as far as the tool.
 */
#include "image/modify_ddr_bin.h"
#include "image/unpack_listing.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QtTest>

namespace {

// A stand-in ldrjoin that records a pack's arguments one per line and writes the output
// file; the unpack that reads the new loader back lists its 471 component.
const QByteArray kRecordingLdrjoin =
    "if [ \"$1\" = unpack ]; then cp output/ddr.bin \"$5/ddr.bin\"\n"
    "  printf 'u\\nu\\nu\\nfile=ddr.bin\\nfile=usb.bin\\nfile=FlashData.bin\\n"
    "file=FlashBoot.bin\\nu\\n'; exit 0; fi\n"
    "printf '%s\\n' \"$@\" > ldrjoin_args.txt\n"
    "for last; do :; done\nprintf PACKED > \"$last\"\n";
// The dump of the read-back 471 component: empty, as no apply file asks for anything here.
const QByteArray kEmptyDumpDramkit = ": > \"$2\"\n";

// The script's unpack branch exits before it records anything, so the file still holds the pack's
// arguments after the read-back. One line is one argument, which holds only while no argument
// contains a line end.
QStringList recorded_arguments(const Workspace& ws) {
    QString text = QString::fromUtf8(ws.read_file(QStringLiteral("ldrjoin_args.txt")));
    // The last argument ends with a line end too; without the chop the split would add an empty
    // string, and last() would no longer be the output path.
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// A record as the loader road hands it over, with components unpacked into output/.
LoaderRecord unpacked_record(const Workspace& ws, const QString& loader_path) {
    // The 471 file and the flash data file differ in content, so FlashData.bin alone shows whether
    // the pack copied 471 over it.
    ws.write_file(QStringLiteral("output/ddr.bin"), "EDITED DDR");
    ws.write_file(QStringLiteral("output/usb.bin"), "USB");
    ws.write_file(QStringLiteral("output/FlashData.bin"), "OLD DDR");
    ws.write_file(QStringLiteral("output/FlashBoot.bin"), "BOOT");
    ws.write_file(loader_path, "LOADER");
    LoaderRecord record = new_loader_record();
    // The double blank, the tab and the trailing blank must not turn into empty arguments: this
    // text has to split into -c, -ZE7560, -v, 1.5, -n, -r and 0.
    record.insert(loader_key::kPackParams, QStringLiteral("-c -ZE7560  -v 1.5 -n\t-r 0 "));
    record.insert(loader_key::k471, QStringLiteral("output/ddr.bin"));
    record.insert(loader_key::k472, QStringLiteral("output/usb.bin"));
    record.insert(loader_key::k473_1, QStringLiteral("output/FlashData.bin"));
    record.insert(loader_key::k473_2, QStringLiteral("output/FlashBoot.bin"));
    // The flash keys repeat paths already held by the 473 entries, so a change to FlashData.bin
    // reaches the tool through the first -3 argument.
    record.insert(loader_key::kFlashData, QStringLiteral("output/FlashData.bin"));
    record.insert(loader_key::kFlashBoot, QStringLiteral("output/FlashBoot.bin"));
    record.insert(loader_key::kFilePath, loader_path);
    return record;
}

} // namespace

class TestLoaderPack : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once per row, so
    // the two names must change together.
    void pack_arguments_and_output_path_data();
    void pack_arguments_and_output_path();
    void flash_data_shared_with_471_is_left_alone();
    void pack_needs_both_flash_components_data();
    void pack_needs_both_flash_components();
    void failed_pack_is_a_failure_data();
    void failed_pack_is_a_failure();
};

void TestLoaderPack::pack_arguments_and_output_path_data() {
    QTest::addColumn<QString>("loader");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("output");

    // With renaming, a .bin ending gives way to _new.bin, while another extension stays and gets
    // _new.bin appended. Without renaming, the loader itself is the output.
    QTest::newRow("beside, .bin") << "img/ldr.bin" << true << "img/ldr_new.bin";
    QTest::newRow("beside, other extension") << "img/ldr.img" << true << "img/ldr.img_new.bin";
    QTest::newRow("over the loader") << "img/ldr.bin" << false << "img/ldr.bin";
}

void TestLoaderPack::pack_arguments_and_output_path() {
    QFETCH(QString, loader);
    QFETCH(bool, rename);
    QFETCH(QString, output);
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_script(QStringLiteral("resource/tools/ldrjoin"), kRecordingLdrjoin);
    ws.write_script(QStringLiteral("resource/tools/dramkit"), kEmptyDumpDramkit);

    const Outcome<QString> outcome =
        modify_ddr_bin::loader_pack(unpacked_record(ws, loader), rename);
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value(), output);
    // The tool packs into a temporary file beside the output, which then replaces it.
    const QStringList arguments = recorded_arguments(ws);
    // The last argument is left out here because part of the temporary name varies from run to
    // run; it is checked by its pattern below. No third -3 appears, as the record was given only
    // two 473 components.
    QCOMPARE(arguments.mid(0, arguments.size() - 1),
             (QStringList{"pack", "-c", "-ZE7560", "-v", "1.5", "-n", "-r", "0", "-1",
                          "output/ddr.bin", "-2", "output/usb.bin", "-3", "output/FlashData.bin",
                          "-3", "output/FlashBoot.bin", "-o"}));
    const QFileInfo out(output);
    // Sharing the output's folder keeps both names on one file system, where a rename can replace
    // the output in one step.
    QCOMPARE(QFileInfo(arguments.last()).path(), out.path());
    // For img/ldr_new.bin the name has to start with .ldr_new.bin.tmp- and is hidden by its
    // leading dot.
    QVERIFY2(QFileInfo(arguments.last()).fileName().startsWith('.' + out.fileName() + ".tmp-"),
             qPrintable(arguments.last()));
    QVERIFY(!QFile::exists(arguments.last()));
    QCOMPARE(ws.read_file(output), QByteArray("PACKED"));
    // The edited 471 content has replaced the old flash data, while its source below is unchanged.
    QCOMPARE(ws.read_file(QStringLiteral("output/FlashData.bin")), QByteArray("EDITED DDR"));
    QCOMPARE(ws.read_file(QStringLiteral("output/ddr.bin")), QByteArray("EDITED DDR"));
}

void TestLoaderPack::flash_data_shared_with_471_is_left_alone() {
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_script(QStringLiteral("resource/tools/ldrjoin"), kRecordingLdrjoin);
    ws.write_script(QStringLiteral("resource/tools/dramkit"), kEmptyDumpDramkit);
    LoaderRecord record = unpacked_record(ws, QStringLiteral("ldr.bin"));
    // Now 471 and the flash data are one file. Copying it onto itself could empty it, and taking
    // output/ddr.bin instead would bring in EDITED DDR; the old bytes rule out both.
    record.insert(loader_key::k471, QStringLiteral("output/FlashData.bin"));

    QVERIFY(modify_ddr_bin::loader_pack(record).ok());
    QCOMPARE(ws.read_file(QStringLiteral("output/FlashData.bin")), QByteArray("OLD DDR"));
}

void TestLoaderPack::pack_needs_both_flash_components_data() {
    QTest::addColumn<QString>("missing");
    // The cause travels as an int, which a test table can hold without registering the enum as a
    // metatype.
    QTest::addColumn<int>("cause");

    QTest::newRow("no flash data")
        << loader_key::kFlashData << static_cast<int>(Failure::Cause::NoFlashData);
    QTest::newRow("no flash boot")
        << loader_key::kFlashBoot << static_cast<int>(Failure::Cause::NoFlashBoot);
}

void TestLoaderPack::pack_needs_both_flash_components() {
    QFETCH(QString, missing);
    QFETCH(int, cause);
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_script(QStringLiteral("resource/tools/ldrjoin"), kRecordingLdrjoin);
    LoaderRecord record = unpacked_record(ws, QStringLiteral("ldr.bin"));
    // The text "null" is how a record marks a component it does not have.
    record.insert(missing, QStringLiteral("null"));

    TraceCapture trace;
    const Outcome<QString> outcome = modify_ddr_bin::loader_pack(record);
    QVERIFY(!outcome.ok());
    QCOMPARE(static_cast<int>(outcome.failure().cause), cause);
    // Neither the tool nor the copy into FlashData.bin may run before both flash components are
    // known to be there.
    QVERIFY(!QFile::exists(QStringLiteral("ldrjoin_args.txt")));
    QCOMPARE(ws.read_file(QStringLiteral("output/FlashData.bin")), QByteArray("OLD DDR"));
    QCOMPARE(trace.text(),
             QStringLiteral("ldrjoin pack failed: ") + outcome.failure().describe() + '\n');
    QVERIFY(trace.text().contains(QStringLiteral(": the loader has no flash-")));
}

void TestLoaderPack::failed_pack_is_a_failure_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<bool>("ddr_present");
    QTest::addColumn<QString>("reason");

    // An empty script means that no tool is installed for the row.
    QTest::newRow("missing tool") << QByteArray() << true
                                  << "resource/tools/ldrjoin: does not exist";
    QTest::newRow("non-zero exit") << QByteArray("echo no room for the image\nexit 1\n") << true
                                   << "resource/tools/ldrjoin: exited with code 1: no room for "
                                      "the image";
    // The shell sends the signal to itself, so the process ends by a signal and not with an exit
    // code.
    QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << true
                           << "resource/tools/ldrjoin: crashed";
    // This script would succeed, so the failure can only come from the absent 471 file.
    QTest::newRow("471 component gone")
        << kRecordingLdrjoin << false << "output/ddr.bin: does not exist";
}

void TestLoaderPack::failed_pack_is_a_failure() {
    QFETCH(QByteArray, script);
    QFETCH(bool, ddr_present);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    // Clears any ldrjoin the workspace came with, or the row without a script would find a tool.
    QFile::remove(QStringLiteral("resource/tools/ldrjoin"));
    if (!script.isEmpty())
        ws.write_script(QStringLiteral("resource/tools/ldrjoin"), script);
    const LoaderRecord record = unpacked_record(ws, QStringLiteral("ldr.bin"));
    if (!ddr_present)
        QFile::remove(QStringLiteral("output/ddr.bin"));

    TraceCapture trace;
    const Outcome<QString> outcome = modify_ddr_bin::loader_pack(record);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.failure().describe(), reason);
    // Only the row without a 471 file uses a script that records, so there this proves the tool
    // was not started for the pack.
    QVERIFY(!QFile::exists(QStringLiteral("ldrjoin_args.txt")));
    // Nothing is left beside the loader: no new file, no temporary one.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"ldr.bin"}));
    // Only the end is compared, which leaves room for anything traced before the failure.
    QVERIFY(trace.text().endsWith(QStringLiteral("ldrjoin pack failed: ") + reason + '\n'));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLoaderPack)
#include "test_loader_pack.moc"
