/*
 * Runs the external ldrjoin on sample loaders and on small made-up components, then judges it by
 * exit state, printed listing and files left behind. Successful runs are checked through the
 * unpack listing, a full unpack, pack and unpack circle, and the header bytes of a packed loader.
 * Refusals are checked with bad options and with damaged copies of a sample. The helpers at the
 * top hold the shared knowledge of the loader layout: the header offsets, the table entries and
 * the CRC in the last four bytes. Test paths are relative, so a Workspace has to exist before the
 * tool is run.
 */
#include "core/tool_runner.h"
#include "formats/byte_order.h"
#include "formats/crc32.h"
#include "image/work_dir.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace toolfmt;

namespace {

ToolRun ldrjoin(const QStringList& arguments) {
    return run_tool(work_dir::tool_path(QStringLiteral("ldrjoin")), arguments);
}

// The output must end with a line end, because the last piece is dropped unseen: "a\nb\n" splits
// into a, b and an empty piece, leaving two lines. Without the final line end a real line would be
// lost.
QStringList listing_lines(const ToolRun& run) {
    QStringList lines = run.output.split(QLatin1Char('\n'));
    lines.removeLast(); // the empty piece after the final line end
    return lines;
}

// The 5 is the length of "file=", and the name is taken to run to the end of the line. Callers
// first make sure the mark is there, since a missing one would yield a wrong piece of the line
// instead of an error.
QString file_named_by(const QString& line) {
    return line.mid(line.indexOf(QLatin1String("file=")) + 5);
}

// Plain char may be signed, so a delay byte of 200 could otherwise read as -56.
quint8 byte_at(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint8>(bytes.at(at));
}

// The pack options as the editor rebuilds them from a loader's header bytes.
QString pack_options_from(const QByteArray& loader, const QString& family) {
    // The four chip characters are stored last first in bytes 21 to 24, so they are read
    // downwards: the bytes 0657 give 7560. The family letters are not among these four, hence the
    // separate parameter.
    QString chip;
    for (int at = 24; at >= 21; --at)
        chip += QLatin1Char(loader.at(at));
    QString options = QStringLiteral("-c -%1%2 -v %3.%4")
                          .arg(family, chip)
                          .arg(byte_at(loader, 7))
                          .arg(byte_at(loader, 6));
    // The tag is four bytes long including the trailing space. The BOOT layout is the default and
    // needs no option.
    if (loader.left(4) == "LDR ")
        options += QStringLiteral(" -n");
    // The header describes three tables in six-byte records at 25, 31 and 37: an entry count, a
    // four-byte little-endian offset and an entry size. The offsets at 26 and 32 therefore lead to
    // the first 471 and 472 entries, whose byte 53 holds the delay.
    const quint8 delay_471 = byte_at(loader, read_le(loader, 26, 4) + 53);
    const quint8 delay_472 = byte_at(loader, read_le(loader, 32, 4) + 53);
    // A zero delay is left out, so a loader packed without -d or -s gives back the same option
    // text it was packed with.
    if (delay_471 != 0)
        options += QStringLiteral(" -d %1").arg(delay_471);
    if (delay_472 != 0)
        options += QStringLiteral(" -s %1").arg(delay_472);
    // The RC4 choice is kept as two flag bytes, the first counting 1 and the second 2: flags 1 and
    // 1 give 3, flags 0 and 1 give 2. If either byte is above 1, the pair is treated as 0.
    const quint8 first = byte_at(loader, 44);
    const quint8 second = byte_at(loader, 45);
    const int rc4 = (first > 1 || second > 1) ? 0 : first + 2 * second;
    return options + QStringLiteral(" -r %1").arg(rc4);
}

// Recomputes the trailing CRC over everything before it, so that a deliberately damaged image gets
// past the CRC check and reaches the check a test is aimed at. The argument is a copy, so the
// caller's image stays as it was. The image must hold at least four bytes.
QByteArray resealed(QByteArray loader) {
    write_le(&loader, loader.size() - 4, 4, crc32(loader.constData(), loader.size() - 4));
    return loader;
}

// Three small component files, named as the entries will be.
QStringList write_components(const Workspace& ws) {
    // FlashData.bin has the same bytes as the DDR bin, as in the sample loaders. The returned list
    // is ready to append to a pack command; -3 is repeated, once per loader component.
    ws.write_file(QStringLiteral("in/ze7560_ddr_v1.00.bin"), "ddr bin stand-in");
    ws.write_file(QStringLiteral("in/usbplug.bin"), "usb plug stand-in");
    ws.write_file(QStringLiteral("in/FlashData.bin"), "ddr bin stand-in");
    ws.write_file(QStringLiteral("in/FlashBoot.bin"), QByteArray(300, 'b'));
    return {QStringLiteral("-1"), QStringLiteral("in/ze7560_ddr_v1.00.bin"),
            QStringLiteral("-2"), QStringLiteral("in/usbplug.bin"),
            QStringLiteral("-3"), QStringLiteral("in/FlashData.bin"),
            QStringLiteral("-3"), QStringLiteral("in/FlashBoot.bin")};
}

} // namespace

class TestToolLdrjoin : public QObject {
    Q_OBJECT
private slots:
    void unpack_listing_layouts_data();
    void unpack_listing_layouts();
    void pack_unpack_round_trip_data();
    void pack_unpack_round_trip();
    void packed_header_bytes_data();
    void packed_header_bytes();
    void pack_refusals_data();
    void pack_refusals();
    void unpack_refusals_data();
    void unpack_refusals();
};

void TestToolLdrjoin::unpack_listing_layouts_data() {
    QTest::addColumn<QString>("loader");
    QTest::addColumn<int>("line_count");
    QTest::addColumn<int>("first_naming_line");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("ddr_bin");
    QTest::newRow("BOOT, two loader components")
        << "samples/ze7560_boot_loader.bin" << 8 << 3
        << QStringList{"ze7560_ddr_v1.00.bin", "ze7560_usbplug_v1.02.bin", "FlashData.bin",
                       "FlashBoot.bin"}
        << "samples/ze7560_lpddr4x.bin";
    QTest::newRow("LDR, three loader components")
        << "samples/zu2600_ldr_loader.bin" << 9 << 4
        << QStringList{"zu2600_ddr_v1.10.bin", "zu2600_usbplug_v1.03.bin", "FlashData.bin",
                       "FlashBoot.bin", "FlashTrust.bin"}
        << "samples/zu2600_ddr3.bin";
}

void TestToolLdrjoin::unpack_listing_layouts() {
    QFETCH(QString, loader);
    QFETCH(int, line_count);
    QFETCH(int, first_naming_line);
    QFETCH(QStringList, files);
    QFETCH(QString, ddr_bin);
    Workspace ws;
    QVERIFY(ws.isValid());

    const ToolRun run = ldrjoin({QStringLiteral("unpack"), QStringLiteral("-i"), loader,
                                 QStringLiteral("-o"), QStringLiteral("output")});
    QVERIFY2(run.succeeded(), qPrintable(run.failure_reason()));
    QVERIFY(run.output.endsWith(QLatin1Char('\n')));
    // Success has to show in the text as well as in the exit state, because the refusal tests take
    // the word Error as the mark of a failure.
    QVERIFY(!run.output.contains(QLatin1String("Error")));
    const QStringList lines = listing_lines(run);
    QCOMPARE(lines.size(), line_count);
    // Each line is checked both ways: inside the expected block it must name its file, and outside
    // it must not contain the mark at all. The name is only cut out once the mark is known to be
    // there.
    for (int i = 0; i < lines.size(); ++i) {
        const bool naming = i >= first_naming_line && i < first_naming_line + files.size();
        QCOMPARE(lines[i].contains(QLatin1String("file=")), naming);
        if (naming)
            QCOMPARE(file_named_by(lines[i]), files[i - first_naming_line]);
    }
    for (const QString& file : files)
        QVERIFY2(QFile::exists(QStringLiteral("output/") + file), qPrintable(file));
    // The 471 and the flash-data component are the DDR bin itself.
    const QByteArray ddr = ws.read_file(ddr_bin);
    QCOMPARE(ws.read_file(QStringLiteral("output/") + files[0]), ddr);
    QCOMPARE(ws.read_file(QStringLiteral("output/FlashData.bin")), ddr);
}

void TestToolLdrjoin::pack_unpack_round_trip_data() {
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("options");
    QTest::newRow("BOOT") << "samples/ze7560_boot_loader.bin"
                          << "ZE"
                          << "-c -ZE7560 -v 1.0 -r 0";
    QTest::newRow("LDR with delays and RC4") << "samples/zu2600_ldr_loader.bin"
                                             << "ZU"
                                             << "-c -ZU2600 -v 2.16 -n -d 5 -s 10 -r 3";
}

void TestToolLdrjoin::pack_unpack_round_trip() {
    QFETCH(QString, loader);
    QFETCH(QString, family);
    QFETCH(QString, options);
    Workspace ws;
    QVERIFY(ws.isValid());
    // Confirms the header reading against the known options of the sample first, so a later
    // mismatch points at the packed file and not at the helper.
    QCOMPARE(pack_options_from(ws.read_file(loader), family), options);

    const ToolRun unpacked = ldrjoin({QStringLiteral("unpack"), QStringLiteral("-i"), loader,
                                      QStringLiteral("-o"), QStringLiteral("output")});
    QVERIFY(unpacked.succeeded());
    QStringList files;
    // The names are taken from the listing, not from the folder, because their order decides the
    // flags below.
    for (const QString& line : listing_lines(unpacked)) {
        if (line.contains(QLatin1String("file=")))
            files.append(file_named_by(line));
    }
    QStringList pack{QStringLiteral("pack")};
    pack += options.split(QLatin1Char(' '));
    const QStringList flags{QStringLiteral("-1"), QStringLiteral("-2")};
    // The listing puts the 471 component first, the 472 component second and the loader components
    // after them. Four files thus get -1, -2, -3 and -3.
    for (int i = 0; i < files.size(); ++i)
        pack << (i < 2 ? flags[i] : QStringLiteral("-3")) << QStringLiteral("output/") + files[i];
    pack << QStringLiteral("-o") << QStringLiteral("new.bin");
    const ToolRun packed = ldrjoin(pack);
    QVERIFY2(packed.succeeded(), qPrintable(packed.failure_reason()));

    // The new loader is compared by its options and its components, not byte by byte with the
    // sample, so other header content may differ.
    QCOMPARE(pack_options_from(ws.read_file(QStringLiteral("new.bin")), family), options);
    QVERIFY(ldrjoin({QStringLiteral("unpack"), QStringLiteral("-i"), QStringLiteral("new.bin"),
                     QStringLiteral("-o"), QStringLiteral("again")})
                .succeeded());
    for (const QString& file : files) {
        QCOMPARE(ws.read_file(QStringLiteral("again/") + file),
                 ws.read_file(QStringLiteral("output/") + file));
    }
    // The loop above only looks for the expected files; the count also catches an extra one.
    QCOMPARE(QDir(QStringLiteral("again")).entryList(QDir::Files).size(), files.size());
}

void TestToolLdrjoin::packed_header_bytes_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QByteArray>("chip_bytes");
    QTest::addColumn<int>("delay_471");
    QTest::addColumn<int>("delay_472");
    QTest::addColumn<int>("rc4_first");
    QTest::addColumn<int>("rc4_second");
    QTest::newRow("BOOT, rc4 0") << "-c -ZE7560 -v 1.0 -r 0" << QByteArray("BOOT") << 1 << 0
                                 << QByteArray("0657") << 0 << 0 << 0 << 0;
    QTest::newRow("rc4 1") << "-c -ZEABCD -v 1.5 -r 1" << QByteArray("BOOT") << 1 << 5
                           << QByteArray("DCBA") << 0 << 0 << 1 << 0;
    QTest::newRow("rc4 2, 472 delay") << "-c -ZU2100 -v 1.2 -s 5 -r 2" << QByteArray("BOOT") << 1
                                      << 2 << QByteArray("0012") << 0 << 5 << 0 << 1;
    // A delay of 200 does not fit in a signed byte, and minor version 16 must be stored as the
    // plain number 16, not as decimal digits in hex.
    QTest::newRow("LDR, rc4 3, both delays")
        << "-c -ZU2600 -v 2.16 -n -d 200 -s 10 -r 3" << QByteArray("LDR ") << 2 << 16
        << QByteArray("0062") << 200 << 10 << 1 << 1;
}

void TestToolLdrjoin::packed_header_bytes() {
    QFETCH(QString, options);
    QFETCH(QByteArray, tag);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QByteArray, chip_bytes);
    QFETCH(int, delay_471);
    QFETCH(int, delay_472);
    QFETCH(int, rc4_first);
    QFETCH(int, rc4_second);
    Workspace ws;
    QVERIFY(ws.isValid());

    QStringList pack{QStringLiteral("pack")};
    pack << options.split(QLatin1Char(' ')) << write_components(ws) << QStringLiteral("-o")
         << QStringLiteral("new.bin");
    const ToolRun run = ldrjoin(pack);
    QVERIFY2(run.succeeded(), qPrintable(run.failure_reason()));
    const QByteArray bytes = ws.read_file(QStringLiteral("new.bin"));

    QCOMPARE(bytes.left(4), tag);
    // The header size. Unpack reports 103 when this byte is 0x67, so 0x66 means 102 bytes.
    QCOMPARE(byte_at(bytes, 4), quint8(0x66));
    QCOMPARE(byte_at(bytes, 5), quint8(0));
    QCOMPARE(int(byte_at(bytes, 6)), minor);
    QCOMPARE(int(byte_at(bytes, 7)), major);
    QCOMPARE(bytes.mid(21, 4), chip_bytes);
    QCOMPARE(int(byte_at(bytes, 44)), rc4_first);
    QCOMPARE(int(byte_at(bytes, 45)), rc4_second);
    // Each pair is the position of a table record and the delay expected in its first entry.
    // Loader entries have no delay option, so theirs must be 0.
    const int tables[3][2] = {{25, delay_471}, {31, delay_472}, {37, 0}};
    for (const auto& [at, delay] : tables) {
        const int count = byte_at(bytes, at);
        const qsizetype first = read_le(bytes, at + 1, 4);
        const int size = byte_at(bytes, at + 5);
        // An entry must reach past byte 53, or the delay read below would belong to something
        // else. All entries of the table must also end inside the file.
        QVERIFY(size >= 54);
        QVERIFY(first + count * size <= bytes.size());
        QCOMPARE(int(byte_at(bytes, first + 53)), delay);
    }
    // Two -3 components were given, so the loader table holds two entries.
    QCOMPARE(int(byte_at(bytes, 37)), 2);
    QCOMPARE(read_le(bytes, bytes.size() - 4, 4), crc32(bytes.constData(), bytes.size() - 4));
}

void TestToolLdrjoin::pack_refusals_data() {
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("reason");
    // Begins with a space because the rows append it to their options and the whole text is later
    // split at single spaces; a doubled space would turn into an empty argument.
    const QString files = QStringLiteral(" -1 in/ze7560_ddr_v1.00.bin -2 in/usbplug.bin -3 "
                                         "in/FlashData.bin -3 in/FlashBoot.bin -o new.bin");
    QTest::newRow("missing component")
        << "-c -ZE7560 -v 1.0 -r 0 -1 in/ze7560_ddr_v1.00.bin -2 in/none.bin -3 "
           "in/FlashData.bin -o new.bin"
        << "in/none.bin does not exist";
    QTest::newRow("unknown option") << "-c -ZE7560 -v 1.0 -x -r 0" + files << "unknown option '-x'";
    QTest::newRow("rc4 beyond 3") << "-c -ZE7560 -v 1.0 -r 4" + files << "'4' for option -r";
    QTest::newRow("version without minor") << "-c -ZE7560 -v 1 -r 0" + files << "option -v";
    QTest::newRow("chip without hyphen") << "-c ZE7560 -v 1.0 -r 0" + files << "option -c";
    QTest::newRow("short chip code") << "-c -ZE756 -v 1.0 -r 0" + files << "option -c";
    // Splitting happens at spaces only, so the line end stays inside the -c value. A check by a
    // pattern ending in $ could let it through, as $ also matches before a final line end.
    QTest::newRow("chip with a line end") << "-c -ZE7560\n -v 1.0 -r 0" + files << "option -c";
    QTest::newRow("delay beyond a byte") << "-c -ZE7560 -v 1.0 -d 256 -r 0" + files << "option -d";
    QTest::newRow("no chip") << "-v 1.0 -r 0" + files << "option -c is missing";
    QTest::newRow("no output") << "-c -ZE7560 -v 1.0 -r 0 -1 in/usbplug.bin -2 in/usbplug.bin "
                                  "-3 in/FlashBoot.bin"
                               << "option -o is missing";
    // The option stands last on the command line, so there is nothing after it to be taken as its
    // value.
    QTest::newRow("value missing") << "-c -ZE7560 -v 1.0 -r 0" + files + " -s"
                                   << "option -s needs a value";
    // Entries are named after their files, so one file given as both the 471 and a loader
    // component makes two entries with the same name.
    QTest::newRow("same entry name twice")
        << "-c -ZE7560 -v 1.0 -r 0 -1 in/FlashData.bin -2 in/usbplug.bin -3 in/FlashData.bin "
           "-o new.bin"
        << "used twice";
}

void TestToolLdrjoin::pack_refusals() {
    QFETCH(QString, options);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    write_components(ws);

    const ToolRun run =
        ldrjoin(QStringList{QStringLiteral("pack")} + options.split(QLatin1Char(' ')));
    // A tool that could not be started would also fail, so the test insists that it ran and
    // refused by itself.
    QVERIFY(run.started);
    QVERIFY(run.exit_code != 0);
    QVERIFY2(run.output.contains(QLatin1String("Error")) && run.output.contains(reason),
             qPrintable(run.output));
    // A refused pack must not leave a partial loader that could be mistaken for a finished one.
    QVERIFY(!QFile::exists(QStringLiteral("new.bin")));
}

void TestToolLdrjoin::unpack_refusals_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("reason");

    // No Workspace exists while the rows are built, so the sample is reached through the staged
    // folder.
    QFile sample(staged_dir() + QStringLiteral("/samples/ze7560_boot_loader.bin"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray good = sample.readAll();

    QByteArray lower_tag = good;
    lower_tag.replace(0, 4, "boot");
    QByteArray big_header = good;
    big_header[4] = 0x67;
    // One bit is flipped in the middle and the CRC is left alone, so the CRC check has to notice
    // it.
    QByteArray flipped = good;
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x40);
    // The 472 table offset is set to the file length, which is the first position past the end.
    QByteArray far_table = good;
    write_le(&far_table, 32, 4, static_cast<quint32>(good.size()));
    QByteArray long_component = good;
    // The offset at 38 leads to loader entry 0. The four bytes before its delay byte are set to
    // the length of the whole file, more than the component can have inside it.
    const qsizetype first_loader = read_le(good, 38, 4);
    write_le(&long_component, first_loader + 49, 4, static_cast<quint32>(good.size()));

    // Rows that aim at a check other than the CRC are resealed; the flipped and the truncated
    // image keep their mismatch on purpose.
    QTest::newRow("wrong tag") << "l.bin" << resealed(lower_tag) << "tag is not BOOT or LDR";
    QTest::newRow("header size") << "l.bin" << resealed(big_header) << "header size 103";
    QTest::newRow("bad CRC") << "l.bin" << flipped << "CRC mismatch";
    QTest::newRow("truncated") << "l.bin" << good.left(good.size() - 100) << "CRC mismatch";
    QTest::newRow("too short for a header") << "l.bin" << good.left(60) << "too few";
    QTest::newRow("table outside the file") << "l.bin" << resealed(far_table) << "472 table";
    QTest::newRow("component outside the file")
        << "l.bin" << resealed(long_component) << "loader entry 0";
    // An empty image means that nothing is written and the target is used as it is: an existing
    // sample, a folder or a missing name.
    QTest::newRow("DDR bin, not a loader")
        << "samples/ze7560_lpddr4x.bin" << QByteArray() << "not a loader image";
    QTest::newRow("directory") << "samples" << QByteArray() << "is not a regular file";
    QTest::newRow("missing file") << "none.bin" << QByteArray() << "does not exist";
}

void TestToolLdrjoin::unpack_refusals() {
    QFETCH(QString, target);
    QFETCH(QByteArray, image);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    if (!image.isEmpty())
        ws.write_file(target, image);

    const ToolRun run = ldrjoin({QStringLiteral("unpack"), QStringLiteral("-i"), target,
                                 QStringLiteral("-o"), QStringLiteral("output")});
    QVERIFY(run.started);
    QVERIFY(run.exit_code != 0);
    QVERIFY2(run.output.contains(QLatin1String("Error")) && run.output.contains(reason),
             qPrintable(run.output));
    // The listing is also empty when the folder does not exist, so the tool may refuse before or
    // after creating it.
    QVERIFY(QDir(QStringLiteral("output")).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestToolLdrjoin)
#include "test_tool_ldrjoin.moc"
