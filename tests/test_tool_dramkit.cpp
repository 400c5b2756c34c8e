/*
 * Runs the dramkit executable as a separate process and judges it by exit code, output text and
 * the files it leaves. With `-g`, a dump path and a bin, it writes the DDR parameters as
 * name=value lines; with an apply file and a bin, it writes edited values back into the bin.
 * Sample bins cover dumping and the dump, apply, dump round trip, while a small image built in
 * memory supplies the refusal cases. Each test builds its Workspace before touching a relative
 * path, and creates output/ before asking for a dump.
 */
#include "core/tool_runner.h"
#include "formats/byte_order.h"
#include "formats/crc32.h"
#include "formats/ddr_bin_format.h"
#include "formats/stand_in_image.h"
#include "image/work_dir.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace toolfmt;

namespace {

const QString kDump = QStringLiteral("output/gen_param.txt");
const QString kApply = QStringLiteral("output/gen_param_new.txt");

ToolRun dramkit(const QStringList& arguments) {
    return run_tool(work_dir::tool_path(QStringLiteral("dramkit")), arguments);
}

// Order and widths matter to the refusal tests: index 0 is the 16-bit lp4_freq and index 1 the
// 8-bit uart_id, and rows refer to both by index or name. The build result is dereferenced at
// once, so the list has to stay one that build_ddr_bin accepts.
QByteArray fixture_bin() {
    const QVector<DdrParam> params{
        {QStringLiteral("lp4_freq"), 16, Notation::Decimal, 1560},
        {QStringLiteral("uart_id"), 8, Notation::Decimal, 2},
        {QStringLiteral("cs_map"), 8, Notation::Hexadecimal, 0x3},
        {QStringLiteral("boot_flags"), 32, Notation::Hexadecimal, 0x11},
    };
    QString error;
    return *build_ddr_bin(params, 64, 32, QStringLiteral("fixture"), &error);
}

// Gives -1 when the marker is absent, so it suits only images known to hold a block. The marker is
// passed with its size and needs no terminating zero.
qsizetype block_offset(const QByteArray& image) {
    return image.indexOf(QByteArray(kDdrBlockMarker, kDdrBlockMarkerSize));
}

// A tampered block made to look intact again, so the check behind the CRC is reached.
QByteArray resealed(QByteArray image) {
    const qsizetype at = block_offset(image);
    // The little-endian length at offset 12 covers what lies between the head and the CRC. With a
    // length of 40, the CRC sits 40 bytes after the head, and it is computed over everything from
    // the marker up to itself. Reseal after the last edit, or the sum is stale again.
    const qsizetype crc_at = at + kDdrBlockHeadSize + read_le(image, at + 12, 4);
    write_le(&image, crc_at, 4, crc32(image.constData() + at, crc_at - at));
    return image;
}

// Empty parts are dropped so that the final newline does not count as a line when a test expects
// exactly one.
QStringList output_lines(const ToolRun& run) {
    return run.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// QtTest pairs a slot with the one of the same name plus `_data`, and runs it once for each row
// added there, so both names must change together.
class TestToolDramkit : public QObject {
    Q_OBJECT
private slots:
    void dump_of_each_sample_data();
    void dump_of_each_sample();
    void dump_apply_dump_round_trip_data();
    void dump_apply_dump_round_trip();
    void dump_refuses_bad_images_data();
    void dump_refuses_bad_images();
    void apply_refuses_bad_files_data();
    void apply_refuses_bad_files();
};

void TestToolDramkit::dump_of_each_sample_data() {
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QStringList>("frequencies");
    QTest::newRow("lpddr4x") << "samples/ze7560_lpddr4x.bin"
                             << QStringList{"lp4_freq=2112", "lp4x_freq=2112", "lp5_freq=0"};
    QTest::newRow("lpddr5") << "samples/ze7710_lpddr5.bin"
                            << QStringList{"lp5_freq=2736", "lp4x_freq=2112", "ddr4_freq=0"};
    QTest::newRow("ddr4") << "samples/ze6100_ddr4.bin"
                          << QStringList{"ddr4_freq=1056", "ddr3_freq=924", "lp4_freq=0"};
    QTest::newRow("lpddr3") << "samples/ze3400_lpddr3.bin"
                            << QStringList{"lp3_freq=933", "lp2_freq=528", "ddr3_freq=0"};
    QTest::newRow("ddr3") << "samples/zu2600_ddr3.bin"
                          << QStringList{"ddr3_freq=800", "ddr2_freq=400", "lp2_freq=400"};
}

void TestToolDramkit::dump_of_each_sample() {
    QFETCH(QString, bin);
    QFETCH(QStringList, frequencies);
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));

    const ToolRun run = dramkit({QStringLiteral("-g"), kDump, bin});
    QVERIFY2(run.succeeded(), qPrintable(run.failure_reason()));
    const QByteArray dump = ws.read_file(kDump);
    // Checked on the raw bytes, because the split below would hide a missing final newline.
    QVERIFY(dump.endsWith('\n'));
    QVERIFY(!dump.contains('\r'));
    const QStringList lines =
        QString::fromLatin1(dump).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 100);

    static const QRegularExpression line_form(
        QStringLiteral("^[a-z][a-z0-9_]*=(0x[0-9a-f]+|[0-9]+)$"));
    QStringList names;
    for (const QString& line : lines) {
        QVERIFY2(line_form.match(line).hasMatch(), qPrintable(line));
        names.append(line.section(QLatin1Char('='), 0, 0));
    }
    // Whole names are counted, so lp4x_freq does not pass for lp4_freq. A memory type the bin does
    // not run still needs its line, as with lp5_freq=0.
    for (const char* name : {"lp5_freq", "lp4_freq", "lp4x_freq", "lp3_freq", "lp2_freq",
                             "ddr4_freq", "ddr3_freq", "ddr2_freq"})
        QCOMPARE(names.count(QLatin1String(name)), 1);
    for (const QString& frequency : frequencies)
        QVERIFY2(lines.contains(frequency), qPrintable(frequency));
}

void TestToolDramkit::dump_apply_dump_round_trip_data() {
    QTest::addColumn<QByteArray>("line_end");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR LF") << QByteArray("\r\n");
}

void TestToolDramkit::dump_apply_dump_round_trip() {
    QFETCH(QByteArray, line_end);
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));
    const QString bin = QStringLiteral("samples/ze7560_lpddr4x.bin");
    const QFileDevice::Permissions mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    QVERIFY(QFile::setPermissions(bin, mode));
    // Read back instead of reusing `mode`, since Qt also reports flags for the current user that
    // were not in the requested set.
    const QFileDevice::Permissions permissions = QFile::permissions(bin);
    const QStringList files = QDir(QStringLiteral("samples")).entryList(QDir::Files);

    QVERIFY(dramkit({QStringLiteral("-g"), kDump, bin}).succeeded());
    const QByteArrayList before = ws.read_file(kDump).split('\n');

    // A hexadecimal value for a decimal parameter is stored and dumped back in decimal.
    const QHash<QByteArray, QByteArray> edits{
        {"lp4_freq", "1866"}, {"cs_map", "0x1"}, {"uart_baud", "0x1c200"}};
    // Differs from the edits only for uart_baud: 0x1c200 is 65536 + 49152 + 512 = 115200.
    const QHash<QByteArray, QByteArray> dumped_as{
        {"lp4_freq", "1866"}, {"cs_map", "0x1"}, {"uart_baud", "115200"}};
    QByteArray apply;
    QByteArrayList expected;
    for (const QByteArray& line : before) {
        // The dump ends in a newline, so the split yields an empty last element that is no
        // parameter.
        if (line.isEmpty())
            continue;
        const QByteArray name = line.left(line.indexOf('='));
        apply += edits.contains(name) ? name + '=' + edits[name] : line;
        apply += line_end;
        // Expected lines carry no line ending of their own: the second dump must use LF even when
        // the apply file used CR LF.
        expected.append(dumped_as.contains(name) ? name + '=' + dumped_as[name] : line);
    }
    // The closing line has no line ending, so the tool must accept `end` right at the end of the
    // file.
    apply += "end";
    ws.write_file(kApply, apply);

    const ToolRun run = dramkit({kApply, bin});
    QVERIFY2(run.succeeded(), qPrintable(run.failure_reason()));
    // Unedited lines are applied too but repeat the current value, so only the three edits count.
    QVERIFY(run.output.contains(QLatin1String("3 of")));
    QCOMPARE(QFile::permissions(bin), permissions);
    // The temporary file beside the bin has been renamed into place, not left behind.
    QCOMPARE(QDir(QStringLiteral("samples")).entryList(QDir::Files), files);

    QVERIFY(dramkit({QStringLiteral("-g"), kDump, bin}).succeeded());
    QCOMPARE(ws.read_file(kDump), expected.join('\n') + '\n');
}

void TestToolDramkit::dump_refuses_bad_images_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("reason");

    const QByteArray good = fixture_bin();
    const qsizetype at = block_offset(good);
    QString error;
    const DdrParamBlock block = *read_param_block(good, &error);

    QByteArray flipped = good;
    // Turns uart_id from 2 into 3, a value that is valid in itself, so only the CRC can give the
    // change away.
    flipped[block.value_offsets[1]] = static_cast<char>(flipped[block.value_offsets[1]] ^ 1);
    QByteArray newer = good;
    // The CRC is left stale here, so getting the version message requires the version check to
    // come before the CRC check.
    newer[at + 8] = 2;
    QByteArray odd_width = good;
    // Damages the entry two bytes before its value, then goes through resealed(); otherwise the
    // CRC mismatch would be reported first.
    odd_width[block.value_offsets[0] - 2] = 3;

    QTest::newRow("no marker") << "d.bin" << stand_in_code(512, QStringLiteral("code"))
                               << "no DDR parameter block";
    QTest::newRow("bad CRC") << "d.bin" << flipped << "CRC mismatch";
    // Ten bytes from the marker end before the length field at offset 12, so the block size cannot
    // even be read.
    QTest::newRow("cut in the head") << "d.bin" << good.left(at + 10) << "truncated";
    QTest::newRow("cut in the entries") << "d.bin" << good.left(at + 30) << "truncated";
    QTest::newRow("CRC missing") << "d.bin" << good.left(at + block.size - 2) << "truncated";
    QTest::newRow("unknown version") << "d.bin" << newer << "version 2";
    QTest::newRow("bad entry") << "d.bin" << resealed(odd_width) << "malformed parameter 0";
    QTest::newRow("directory") << "samples" << QByteArray() << "is not a regular file";
    QTest::newRow("missing file") << "none.bin" << QByteArray() << "does not exist";
    // A device whose size reads 0 and that never ends: refused, not read past the limit.
    QTest::newRow("endless device") << "/dev/zero" << QByteArray() << "/dev/zero";
}

void TestToolDramkit::dump_refuses_bad_images() {
    QFETCH(QString, target);
    QFETCH(QByteArray, image);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));
    // Rows with an empty image name a target that must stay as it is: a directory, a missing file
    // or a device.
    if (!image.isEmpty())
        ws.write_file(target, image);

    const ToolRun run = dramkit({QStringLiteral("-g"), kDump, target});
    // Tells a tool that never launched apart from one that ran and refused.
    QVERIFY(run.started);
    QVERIFY(run.exit_code != 0);
    const QStringList lines = output_lines(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    // A refusal must not leave a dump behind, not even an empty one.
    QVERIFY(!QFile::exists(kDump));
}

void TestToolDramkit::apply_refuses_bad_files_data() {
    QTest::addColumn<QByteArray>("apply");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown name") << QByteArray("uart_id=1\nlp9_freq=1\nend")
                                  << "'lp9_freq' is not";
    // 256 is the first value past the 8-bit maximum of 255, just as 0x10000 below is the first
    // past 65535.
    QTest::newRow("8 bits too wide") << QByteArray("uart_id=256\nend") << "does not fit in 8 bits";
    QTest::newRow("16 bits too wide")
        << QByteArray("lp4_freq=0x10000\nend") << "does not fit in 16 bits";
    // Too large even for a 64-bit integer, so the parser has to report the overflow against the
    // parameter's width, not wrap or call it a malformed number.
    QTest::newRow("beyond 64 bits")
        << QByteArray("boot_flags=99999999999999999999999\nend") << "does not fit in 32 bits";
    QTest::newRow("letters") << QByteArray("uart_id=two\nend") << "not a whole number";
    QTest::newRow("negative") << QByteArray("uart_id=-1\nend") << "not a whole number";
    QTest::newRow("blank around") << QByteArray("uart_id= 1\nend") << "not a whole number";
    QTest::newRow("empty value") << QByteArray("uart_id=\nend") << "not a whole number";
    QTest::newRow("bare 0x") << QByteArray("cs_map=0x\nend") << "not a whole number";
    // Two valid lines come before the bad one; with the unchanged-bin check in the test, this
    // shows that nothing is written until the whole file has been accepted.
    QTest::newRow("late error") << QByteArray("uart_id=1\ncs_map=0x2\nuart_id=x\nend") << "line 3";
    QTest::newRow("no end") << QByteArray("uart_id=1\n") << "no closing line 'end'";
    QTest::newRow("no equals") << QByteArray("uart_id 1\nend") << "not name=value";
}

void TestToolDramkit::apply_refuses_bad_files() {
    QFETCH(QByteArray, apply);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    const QByteArray image = fixture_bin();
    ws.write_file(QStringLiteral("d.bin"), image);
    ws.write_file(kApply, apply);

    const ToolRun run = dramkit({kApply, QStringLiteral("d.bin")});
    QVERIFY(run.started);
    QVERIFY(run.exit_code != 0);
    const QStringList lines = output_lines(run);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(reason), qPrintable(lines.first()));
    // Compared byte for byte, so a partly applied file would show.
    QCOMPARE(ws.read_file(QStringLiteral("d.bin")), image);
}

// The class is declared in this source file, so its generated moc code has to be included here,
// after the declaration.
QTEST_GUILESS_MAIN(TestToolDramkit)
#include "test_tool_dramkit.moc"
