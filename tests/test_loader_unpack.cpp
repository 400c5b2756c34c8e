/*
 * Checks how a loader is taken apart, at two levels. parse_unpack_listing is fed listings built in
 * memory and must map their lines to record entries; modify_ddr_bin::loader_unpack then runs
 * whole, with a scripted ldrjoin that prints a prepared listing.txt and a small binary image whose
 * header supplies the pack parameters. For the full runs the image, the listing and the script
 * must be in the workspace before the call, since the script reads the listing by a relative path.
 */
#include "image/modify_ddr_bin.h"
#include "image/unpack_listing.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// A stand-in ldrjoin that records its arguments, writes the components its prepared listing
// names into output/ and prints the listing.
const QByteArray kListingLdrjoin =
    "printf '%s\\n' \"$@\" > ldrjoin_args.txt\n"
    "sed -n 's/.*file=//p' listing.txt | while IFS= read -r f; do : > \"output/$f\"; done\n"
    "cat listing.txt\n";

// A loader image just long enough: tag "BOOT", chip bytes "0657", version 1.5, the 471 entry at
// offset 0 with a data delay of 0 and the 472 entry at offset 4 with a data delay of 9.
QByteArray small_loader() {
    // The fifth byte, 'f', is 102, the ussize that the trace test expects.
    QByteArray bytes("BOOTf", 5);
    // Zero filling supplies the fields not set below, among them the 471 entry's offset and delay.
    bytes.resize(64, '\0');
    // The chip bytes are stored back to front: "0657" comes out as 7560.
    bytes.replace(21, 4, "0657");
    // The minor version number comes before the major one, so 5 and 1 read as 1.5.
    bytes[6] = 5;
    bytes[7] = 1;
    bytes[32] = 4;
    // An entry keeps its data delay 53 bytes after its start, so the 472 entry at offset 4 has it
    // in byte 57. An image of 57 bytes ends just before it.
    bytes[4 + 53] = 9;
    return bytes;
}

// A listing of `count` lines whose naming lines are "file=" plus the given names.
QString listing(int count, int first_named, const QStringList& names, bool final_line_end = true) {
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        const int named = i - first_named;
        lines.append(named >= 0 && named < names.size()
                         ? QStringLiteral("  part %1 file=%2").arg(i).arg(names.at(named))
                         : QStringLiteral("info line %1").arg(i));
    }
    return lines.join(QLatin1Char('\n')) + (final_line_end ? QStringLiteral("\n") : QString());
}

// The order matters: by position these become 471, 472 and the three 473 entries.
const QStringList kNames = {"ddr.bin", "usb.bin", "FlashData.bin", "FlashBoot.bin", "misc.bin"};

// The mask keeps the permission, set-id and sticky bits and drops the file type. A failed stat
// gives -1, which no real mode equals.
int file_mode(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

} // namespace

class TestLoaderUnpack : public QObject {
    Q_OBJECT

private slots:
    void listing_layouts_data();
    void listing_layouts();
    void flash_components_in_entry_order_data();
    void flash_components_in_entry_order();
    void unpack_fills_the_record_and_traces_the_header();
    void unpack_fails_data();
    void unpack_fails();
};

void TestLoaderUnpack::listing_layouts_data() {
    QTest::addColumn<QString>("text");
    // 471, 472, 473 first, second, third; empty when the unpack must fail.
    QTest::addColumn<QStringList>("components");

    // An eight-line listing has only four components. The listing built for it still names
    // misc.bin on its last line, so the "null" shows that this line is not taken as a third 473
    // entry.
    const QStringList four = {"output/ddr.bin", "output/usb.bin", "output/FlashData.bin",
                              "output/FlashBoot.bin", "null"};
    const QStringList five = {"output/ddr.bin", "output/usb.bin", "output/FlashData.bin",
                              "output/FlashBoot.bin", "output/misc.bin"};
    QTest::newRow("eight lines") << listing(8, 3, kNames) << four;
    QTest::newRow("nine lines") << listing(9, 4, kNames) << five;
    QTest::newRow("ten lines, the last ignored")
        << listing(10, 4, kNames + QStringList{"extra.bin"}) << five;
    QTest::newRow("nine lines without final line end") << listing(9, 4, kNames, false) << five;
    // The carriage return must not end up in a file name.
    QTest::newRow("CR LF line ends")
        << listing(9, 4, kNames).replace(QLatin1String("\n"), QLatin1String("\r\n")) << five;
    QTest::newRow("blanks after file= belong to the name")
        << listing(8, 3, {" a b.bin ", "usb.bin", "c.bin", "d.bin"})
        << QStringList{"output/ a b.bin ", "output/usb.bin", "output/c.bin", "output/d.bin",
                       "null"};
    // The search for Error is case-sensitive, so neither error nor ERROR makes the listing fail.
    QTest::newRow("lower-case error is no error")
        << listing(8, 3, {"error.bin", "ERROR.bin", "c.bin", "d.bin"})
        << QStringList{"output/error.bin", "output/ERROR.bin", "output/c.bin", "output/d.bin",
                       "null"};
    // The word counts wherever it stands, even within a component's name.
    QTest::newRow("Error inside a file name")
        << listing(9, 4, {"ddr.bin", "usbError.bin", "c.bin", "d.bin", "e.bin"}) << QStringList();
    QTest::newRow("seven lines") << listing(7, 3, kNames) << QStringList();
    QTest::newRow("naming line without file=") << listing(8, 4, kNames) << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestLoaderUnpack::listing_layouts() {
    QFETCH(QString, text);
    QFETCH(QStringList, components);
    const Outcome<LoaderRecord> parsed = parse_unpack_listing(text);
    // An empty list stands for a failure, which must be a BadListing with a specific cause.
    if (components.isEmpty()) {
        QVERIFY(!parsed.ok());
        QCOMPARE(parsed.failure().kind, Failure::Kind::BadListing);
        QVERIFY(parsed.failure().cause != Failure::Cause::None);
        return;
    }
    // QVERIFY2 may build its message even when the check passes, so failure() is asked for only
    // when there is one.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.failure().describe()));
    const LoaderRecord* record = &parsed.value();
    QCOMPARE((QStringList{record->value(loader_key::k471), record->value(loader_key::k472),
                          record->value(loader_key::k473_1), record->value(loader_key::k473_2),
                          record->value(loader_key::k473_3)}),
             components);
    // The listing knows neither the pack parameters nor the loader's path; the parser leaves both
    // at "null" and loader_unpack fills them in.
    QCOMPARE(record->value(loader_key::kPackParams), QStringLiteral("null"));
    QCOMPARE(record->value(loader_key::kFilePath), QStringLiteral("null"));
}

void TestLoaderUnpack::flash_components_in_entry_order_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("flash_data");
    QTest::addColumn<QString>("flash_boot");

    QTest::newRow("one of each") << kNames << "output/FlashData.bin"
                                 << "output/FlashBoot.bin";
    // FlashData appears in the first and the fourth entry, and the fourth is kept. The choice goes
    // by the word in the path, not by the entry's number.
    QTest::newRow("the last carrier wins")
        << QStringList{"FlashData_a.bin", "b.bin", "FlashBoot_c.bin", "FlashData_d.bin", "e.bin"}
        << "output/FlashData_d.bin"
        << "output/FlashBoot_c.bin";
    // The two searches are independent, so one path can serve as both flash components.
    QTest::newRow("one path, both words")
        << QStringList{"a.bin", "b.bin", "c.bin", "d.bin", "FlashDataFlashBoot.bin"}
        << "output/FlashDataFlashBoot.bin"
        << "output/FlashDataFlashBoot.bin";
    QTest::newRow("none") << QStringList{"a.bin", "b.bin", "c.bin", "d.bin", "e.bin"} << "null"
                          << "null";
}

void TestLoaderUnpack::flash_components_in_entry_order() {
    QFETCH(QStringList, names);
    QFETCH(QString, flash_data);
    QFETCH(QString, flash_boot);
    // Nine lines from index 4 make all five names count; in an eight-line listing the fifth would
    // be ignored.
    const Outcome<LoaderRecord> parsed = parse_unpack_listing(listing(9, 4, names));
    QVERIFY(parsed.ok());
    const LoaderRecord* record = &parsed.value();
    QCOMPARE(record->value(loader_key::kFlashData), flash_data);
    QCOMPARE(record->value(loader_key::kFlashBoot), flash_boot);
}

void TestLoaderUnpack::unpack_fills_the_record_and_traces_the_header() {
    Workspace ws;
    QVERIFY(ws.isValid());
    // The blank in the folder name shows that the path reaches the tool as one argument: it must
    // fill a single line of ldrjoin_args.txt.
    ws.write_file(QStringLiteral("in dir/ldr.bin"), small_loader());
    const QByteArray text = listing(9, 4, kNames).toUtf8();
    ws.write_file(QStringLiteral("listing.txt"), text);
    ws.write_script(QStringLiteral("resource/tools/ldrjoin"), kListingLdrjoin);

    TraceCapture trace;
    const Outcome<LoaderRecord> unpacked =
        modify_ddr_bin::loader_unpack(QStringLiteral("in dir/ldr.bin"), QStringLiteral("ZU2600"));
    QVERIFY2(unpacked.ok(), qPrintable(unpacked.ok() ? QString() : unpacked.failure().describe()));
    const LoaderRecord* record = &unpacked.value();
    // The lists are compared in order, so this also fixes the order in which a record gives its
    // names.
    QCOMPARE(record->names(),
             (QStringList{loader_key::kPackParams, loader_key::k471, loader_key::k472,
                          loader_key::k473_1, loader_key::k473_2, loader_key::k473_3,
                          loader_key::kFlashData, loader_key::kFlashBoot, loader_key::kFilePath}));
    // These come from the image's header and not from the listing: 7560 from the chip bytes,
    // although ZU2600 was passed in, 1.5 from the version bytes and 9 from the 472 entry's data
    // delay.
    QCOMPARE(record->value(loader_key::kPackParams), QStringLiteral("-c -ZU7560 -v 1.5 -s 9 -r 0"));
    QCOMPARE(record->value(loader_key::k471), QStringLiteral("output/ddr.bin"));
    QCOMPARE(record->value(loader_key::kFlashData), QStringLiteral("output/FlashData.bin"));
    QCOMPARE(record->value(loader_key::kFilePath), QStringLiteral("in dir/ldr.bin"));

    QCOMPARE(ws.read_file(QStringLiteral("ldrjoin_args.txt")),
             QByteArray("unpack\n-i\nin dir/ldr.bin\n-o\noutput\n"));
    // The script writes into output/ but does not create it, so the folder has to exist before the
    // tool starts.
    QVERIFY(QFileInfo(QStringLiteral("output")).isDir());
    // A tool its owner can run keeps the mode it was given.
    QCOMPARE(file_mode(QStringLiteral("resource/tools/ldrjoin")), 0750);
    // The tool's listing is traced unchanged and comes first, then an empty line and the header
    // fields.
    QCOMPARE(trace.text(), QString::fromUtf8(text) + QStringLiteral("\n"
                                                                    "uiTag:  BOOT\n"
                                                                    "ussize:  102\n"
                                                                    "dwVersion:  1.5\n"
                                                                    "emSupportChip:  7560\n"
                                                                    "ucRc4Flag:  0\n"));
}

void TestLoaderUnpack::unpack_fails_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QByteArray>("loader");
    QTest::addColumn<QString>("reason");

    const QByteArray good = small_loader();
    QTest::newRow("missing tool") << QByteArray() << good
                                  << "resource/tools/ldrjoin: does not exist";
    // The listing is printed before the tool fails, yet the reason quotes only the last line, "bad
    // image".
    QTest::newRow("non-zero exit")
        << QByteArray("cat listing.txt\necho bad image\nexit 2\n") << good
        << "resource/tools/ldrjoin: exited with code 2: bad image";
    QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << good
                           << "resource/tools/ldrjoin: crashed";
    // The tool exits with 0 here, so the exit code alone is not enough to accept its output; the
    // reason names the loader instead of the tool.
    QTest::newRow("listing reports Error")
        << QByteArray("echo 'Error: not a loader'\n") << good
        << "ldr.bin: the unpack listing reports: Error: not a loader";
    // The tool and its listing succeed in this row and the next, so the failure comes from reading
    // the image itself. With 45 bytes the header lacks its last one.
    QTest::newRow("header cut short")
        << kListingLdrjoin << good.left(45)
        << "ldr.bin: the loader header needs 46 bytes, the file holds 45";
    // Bytes 0 to 56 hold the full header but not byte 57, the data delay of the 472 entry.
    QTest::newRow("entry cut short")
        << kListingLdrjoin << good.left(57) << "ldr.bin: the 472 entry at offset 4 is cut short";
}

void TestLoaderUnpack::unpack_fails() {
    QFETCH(QByteArray, script);
    QFETCH(QByteArray, loader);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_file(QStringLiteral("ldr.bin"), loader);
    ws.write_file(QStringLiteral("listing.txt"), listing(9, 4, kNames).toUtf8());
    // An empty script must mean that there is no tool at all, so one that came with the workspace
    // has to go first.
    QFile::remove(QStringLiteral("resource/tools/ldrjoin"));
    if (!script.isEmpty())
        ws.write_script(QStringLiteral("resource/tools/ldrjoin"), script);

    TraceCapture trace;
    // Only the failure is checked here; its reason is read from the trace.
    QVERIFY(!modify_ddr_bin::loader_unpack(QStringLiteral("ldr.bin")).ok());
    // A listing may have been traced earlier, so only the closing two lines are compared.
    QVERIFY2(trace.text().endsWith(QStringLiteral("ldrjoin unpack error\n") + reason + '\n'),
             qPrintable(trace.text()));
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included below
// it.
QTEST_GUILESS_MAIN(TestLoaderUnpack)
#include "test_loader_unpack.moc"
