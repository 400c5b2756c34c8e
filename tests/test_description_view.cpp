/*
 * Tests how get_description_view joins a chip's table with the generic one: rows of the asked DRAM
 * type are taken, their blanks are filled from the first generic row of the same name, and five
 * cells remain for the chosen language. Each test writes both tables through Fixture, may then
 * replace or remove one, and checks the rows, the labels or the Failure that comes back. Further
 * tests cover the all-types view, which leaves the chip table unread, and the reuse of tables
 * already decoded. One test repeats itself under an ordinary user when run as root.
 */
#include "gbk.h"
#include "ordinary_user.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTest>

#include <cerrno>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {

// The last column picks rows and is not shown; of the two descriptions before it a view shows one,
// which is why seven columns become five cells.
const QString kHeader =
    QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n");

// Rows 1 and 2 share a name: under the chip "Other" the later row's blanks take the first
// row's cells. Row 5 has a blank name, row 6 a type cell of one space, row 7 a name of one
// space.
const QString kGeneric =
    kHeader + QStringLiteral("dram_drv,,1-7,ohm,驱动强度,drive strength,LPDDR4\n"
                             "dram_drv,,,,,,LPDDR3\n"
                             "lp4_freq,,200|400|800,MHz,LPDDR4频率,LPDDR4 frequency,COMMON\n"
                             "ddr3_fix,,——,,固定值,fixed value,DDR3\n"
                             ",,,,分隔行,separator,COMMON\n"
                             "vendor_note,,,,厂商备注,vendor note, \n"
                             " ,,,,空格名,space name,DDR4\n");

// Everything blank; an own range and a unit of one space; a name the generic table lacks,
// typed and untyped; a second type for dram_drv with its own unit; an own Chinese description
// under a blank type; a blank name, whose blanks come from the first generic row of a blank
// name, past rows of other names.
const QString kChip = kHeader + QStringLiteral("lp4_freq,,,,,,\n"
                                               "dram_drv,,2-5, ,,,LPDDR4\n"
                                               "chip_only,,0-3,,芯片专有,chip only,LPDDR4\n"
                                               "chip_untyped,,0-1,,未归类,untyped,\n"
                                               "dram_drv,,,V,,,LPDDR3\n"
                                               "ddr3_fix,,,,自有说明,,\n"
                                               ",,,,,,COMMON\n");

// Relative, like the generic table's path: the same text goes to the workspace for writing and to
// the code under test for reading, so it works only while the workspace is the current folder.
const QString kChipPath = QStringLiteral("chip.csv");

const QStringList kTypes{"COMMON", "LPDDR5", "LPDDR4", "LPDDR4X", "LPDDR3",
                         "LPDDR2", "DDR4",   "DDR3",   "DDR2"};

void write_gbk(const Workspace& ws, const QString& relative, const QString& text) {
    ws.write_file(relative, to_gbk(text));
}

// A workspace whose generic table and chip table are the fixtures above.
struct Fixture {
    // Exists before the constructor body runs, so the files have a folder to go to. Each test
    // checks isValid() itself, because a QVERIFY in a constructor would leave only the
    // constructor.
    Workspace ws;
    Fixture() {
        write_gbk(ws, chip_table::generic_description_table(), kGeneric);
        write_gbk(ws, kChipPath, kChip);
    }
};

using Rows = QList<QStringList>;

// Runs the current test again as the unprivileged user `nobody`, for whom permission bits
// hold; true when it was handed on, with the child's verdict recorded here. The child is a copy
// of this program in a stage every user can enter, as the checkout may lie under /root.
bool handed_to_unprivileged_user() {
#ifdef Q_OS_WIN
    return false;
#else
    // An ordinary user needs no hand-over. This also ends the recursion, since the child arrives
    // here without root and runs the test body.
    if (!running_as_root())
        return false;
    const OpenStage stage({QCoreApplication::applicationFilePath()});
    // QVERIFY returns with no value, which a bool function does not accept, so it runs inside a
    // lambda. It then leaves only the lambda, and the check is repeated to leave the function,
    // with true so that the caller does not go on as root.
    [&] { QVERIFY2(stage.isValid(), "the test program and the stage could not be copied"); }();
    if (!stage.isValid())
        return true;
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Every user can enter the root folder, while the parent's current folder may be closed to the
    // child.
    child.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment env = stage.environment();
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    child.setProcessEnvironment(env);
    QStringList command = ordinary_user_launcher();
    // Naming the function makes the child run this one test and not the whole program.
    command << stage.program(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
            << QString::fromLatin1(QTest::currentTestFunction());
    // start() takes the argument list by reference, so it sees the list after takeFirst() has
    // removed the launcher, whatever the order of evaluation.
    child.start(command.takeFirst(), command);
    const bool ended = child.waitForFinished(60000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    [&] {
        QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        // A skipped test also exits with 0, so the totals line is searched to prove that the child
        // really ran the checks.
        QVERIFY2(output.contains(QStringLiteral(" 0 failed, 0 skipped")), qPrintable(output));
    }();
    return true;
#endif
}

} // namespace

class TestDescriptionView : public QObject {
    Q_OBJECT

private slots:
    void merged_rows_data();
    void merged_rows();
    void all_types_ignores_chip_data();
    void all_types_ignores_chip();
    void labels_data();
    void labels();
    void generic_name_column_not_first_data();
    void generic_name_column_not_first();
    void tables_are_decoded_once_for_each_state_of_their_file();
    void missing_table_data();
    void missing_table();
    void unusable_table_data();
    void unusable_table();
    void unreadable_table();
    void chip_name_header_not_in_generic_data();
    void chip_name_header_not_in_generic();
};

// Where the generic path is passed as the chip, the table is filled from itself, which is the case
// called Other; kChipPath gives a real merge of two tables. Expected cells that stay blank are one
// space, not empty.
void TestDescriptionView::merged_rows_data() {
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<Rows>("rows");

    const QString generic = chip_table::generic_description_table();
    const QStringList drv{"dram_drv", " ", "1-7", "ohm", "驱动强度"};
    const QStringList freq{"lp4_freq", " ", "200|400|800", "MHz", "LPDDR4频率"};

    QTest::newRow("Other LPDDR4") << generic << "LPDDR4"
                                  << "中文" << Rows{drv};
    QTest::newRow("Other second row of a name") << generic << "LPDDR3"
                                                << "中文" << Rows{drv};
    // Unlike the view of all types, the view of one type keeps rows with a blank name.
    QTest::newRow("Other COMMON keeps blank name")
        << generic << "COMMON"
        << "中文" << Rows{freq, {" ", " ", " ", " ", "分隔行"}};
    QTest::newRow("Other English")
        << generic << "DDR3"
        << "English" << Rows{{"ddr3_fix", " ", "——", " ", "fixed value"}};

    // The chip's lp4_freq row is blank even in its type, so COMMON itself must come from the
    // generic row before the rows can be picked by type.
    QTest::newRow("all blanks filled") << kChipPath << "COMMON"
                                       << "中文" << Rows{freq, {" ", " ", " ", " ", "分隔行"}};
    // chip_untyped is in the chip table but in no expected list: it has no type of its own and no
    // generic row to give one.
    QTest::newRow("own range kept, space unit filled, unknown name kept")
        << kChipPath << "LPDDR4"
        << "中文"
        << Rows{{"dram_drv", " ", "2-5", "ohm", "驱动强度"},
                {"chip_only", " ", "0-3", " ", "芯片专有"}};
    // The first generic dram_drv row is typed LPDDR4, yet it fills a chip row of LPDDR3: blanks
    // are matched by name alone. The range 1-7 and the description come from there, while the
    // chip's V stands in place of ohm.
    QTest::newRow("second type from first generic row, own unit kept")
        << kChipPath << "LPDDR3"
        << "English" << Rows{{"dram_drv", " ", "1-7", "V", "drive strength"}};
    QTest::newRow("blank type taken from generic, own description kept")
        << kChipPath << "DDR3"
        << "中文" << Rows{{"ddr3_fix", " ", "——", " ", "自有说明"}};
    QTest::newRow("blank type taken from generic, English from generic")
        << kChipPath << "DDR3"
        << "English" << Rows{{"ddr3_fix", " ", "——", " ", "fixed value"}};
    // A type without rows is a success with an empty list, not a failure.
    QTest::newRow("type without rows") << kChipPath << "LPDDR5"
                                       << "中文" << Rows{};
}

void TestDescriptionView::merged_rows() {
    QFETCH(QString, chip);
    QFETCH(QString, type);
    QFETCH(QString, language);
    QFETCH(Rows, rows);

    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    const Outcome<DescriptionView> result = get_description_view(chip, type, language);
    QVERIFY(result.ok());
    QCOMPARE(result.value().rows, rows);
    QCOMPARE(result.value().labels.size(), 5);
}

void TestDescriptionView::all_types_ignores_chip_data() {
    QTest::addColumn<QString>("chip");
    QTest::newRow("generic") << chip_table::generic_description_table();
    QTest::newRow("chip") << kChipPath;
    QTest::newRow("missing chip table") << QStringLiteral("no_such_chip.csv");
}

void TestDescriptionView::all_types_ignores_chip() {
    QFETCH(QString, chip);

    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    TraceCapture trace;
    const Outcome<DescriptionView> result = get_description_view(chip, "DRAM_TYPE_ALL", "English");
    QVERIFY(result.ok());
    // Seven generic rows give five: the two whose names are empty or one space are dropped, while
    // vendor_note stays although it has no type. The second dram_drv row keeps its blanks, since
    // this view fills nothing in.
    QCOMPARE(result.value().rows, (Rows{{"dram_drv", " ", "1-7", "ohm", "drive strength"},
                                        {"dram_drv", " ", " ", " ", " "},
                                        {"lp4_freq", " ", "200|400|800", "MHz", "LPDDR4 frequency"},
                                        {"ddr3_fix", " ", "——", " ", "fixed value"},
                                        {"vendor_note", " ", " ", " ", "vendor note"}}));
    // A missing table leaves a line in the trace, so in the row with the missing chip table an
    // empty trace shows that no attempt was made to read it.
    QCOMPARE(trace.text(), QString());
}

void TestDescriptionView::labels_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("labels");

    const QStringList chinese{"参数名", "参数值", "有效值", "单位", "参数说明"};
    // These are fixed texts and not header cells: the tables' headers hold none of the first four.
    const QStringList english{"name", "value", "effective value", "Unit", "params"};
    QTest::newRow("Chinese") << "LPDDR4"
                             << "中文" << chinese;
    QTest::newRow("not yet chosen") << "LPDDR4"
                                    << "null" << chinese;
    // Only the selector's exact text chooses English.
    QTest::newRow("english in lower case") << "LPDDR4"
                                           << "english" << chinese;
    QTest::newRow("English") << "LPDDR4"
                             << "English" << english;
    QTest::newRow("English, no rows") << "DDR4"
                                      << "English" << english;
    QTest::newRow("Chinese, no rows") << "DDR4"
                                      << "中文" << chinese;
    QTest::newRow("all types, Chinese") << "DRAM_TYPE_ALL"
                                        << "中文" << chinese;
    QTest::newRow("all types, English") << "DRAM_TYPE_ALL"
                                        << "English" << english;
}

void TestDescriptionView::labels() {
    QFETCH(QString, type);
    QFETCH(QString, language);
    QFETCH(QStringList, labels);

    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    const Outcome<DescriptionView> result = get_description_view(kChipPath, type, language);
    QVERIFY(result.ok());
    QCOMPARE(result.value().labels, labels);
}

void TestDescriptionView::generic_name_column_not_first_data() {
    QTest::addColumn<QString>("generic");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("language");
    QTest::addColumn<Rows>("rows");

    // The generic names stand under the chip table's first header, here in the second column;
    // the first one holds ids that match no name.
    const QString second =
        QStringLiteral("编号,参数名,有效值,单位,参数说明,params description,DRAM类型\n"
                       "1,dram_drv,1-7,ohm,驱动强度,drive strength,LPDDR4\n"
                       "2,ddr3_fix,——,,固定值,fixed value,DDR3\n");
    // Here in the column of the English descriptions, which a Chinese view does not show.
    const QString english = QStringLiteral("编号,参数值,有效值,单位,参数说明,参数名,DRAM类型\n"
                                           "1,,1-7,ohm,驱动强度,dram_drv,LPDDR4\n"
                                           "2,,——,,固定值,ddr3_fix,DDR3\n");
    // The second generic column, where values usually stand, now holds names, yet the value cell
    // stays one space: a name must not slip into it.
    QTest::newRow("unit and description filled")
        << second << "LPDDR4"
        << "中文"
        << Rows{{"dram_drv", " ", "2-5", "ohm", "驱动强度"},
                {"chip_only", " ", "0-3", " ", "芯片专有"}};
    QTest::newRow("type filled") << second << "DDR3"
                                 << "English" << Rows{{"ddr3_fix", " ", "——", " ", "fixed value"}};
    QTest::newRow("names where the unshown language stands")
        << english << "LPDDR4"
        << "中文"
        << Rows{{"dram_drv", " ", "2-5", "ohm", "驱动强度"},
                {"chip_only", " ", "0-3", " ", "芯片专有"}};
}

void TestDescriptionView::generic_name_column_not_first() {
    QFETCH(QString, generic);
    QFETCH(QString, type);
    QFETCH(QString, language);
    QFETCH(Rows, rows);

    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    write_gbk(fixture.ws, chip_table::generic_description_table(), generic);
    const Outcome<DescriptionView> result = get_description_view(kChipPath, type, language);
    QVERIFY(result.ok());
    QCOMPARE(result.value().rows, rows);
}

// Bytes this process has read from files so far.
qint64 bytes_read() {
    // The rchar line counts bytes returned by read calls, whether they came from disk or from the
    // page cache, so a second read of a cached file still shows.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // The six characters of the label are cut off, so "rchar: 4096" gives 4096; -1 stands for
        // a count that could not be had.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

void TestDescriptionView::tables_are_decoded_once_for_each_state_of_their_file() {
#ifdef Q_OS_WIN
    QSKIP("the bytes a process read are counted in Linux's /proc/self/io");
#endif
    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    // Rows of another type make the chip table far longer than what reading /proc takes.
    QString chip = kChip;
    // Each row takes at least 22 bytes, so the table passes 44,000 bytes and one more read of it
    // would far exceed the limit of 4096 below. No view asked here is of type DDR2, so the
    // expected row counts are not affected.
    for (int row = 0; row < 2000; ++row)
        chip += QStringLiteral("filler_%1,,0-1,,,,DDR2\n").arg(row);
    write_gbk(fixture.ws, kChipPath, chip);
    QCOMPARE(get_description_view(kChipPath, "LPDDR4", "中文").value().rows.size(), 2);

    // Other types and languages of the same chip are built from the rows already decoded.
    const qint64 before = bytes_read();
    QVERIFY(before >= 0);
    QCOMPARE(get_description_view(kChipPath, "LPDDR3", "English").value().rows.size(), 1);
    QCOMPARE(get_description_view(kChipPath, "DRAM_TYPE_ALL", "中文").value().rows.size(), 5);
    QVERIFY(read_description_tables(kChipPath).ok());
    // The margin is there because reading /proc/self/io adds to the same count.
    QVERIFY(bytes_read() - before < 4096);

    // A table written anew of another size is read again.
    write_gbk(fixture.ws, chip_table::generic_description_table(),
              kHeader + "dram_drv,,1-7,mA,电流,current,LPDDR4\n");
    // Both tables change before the next view, and its result tells both apart from the old ones:
    // mA stands only in the new generic table, and the old chip table would give the range 2-5 and
    // a second row.
    write_gbk(fixture.ws, kChipPath, kHeader + "dram_drv,,,,,,\n");
    QCOMPARE(get_description_view(kChipPath, "LPDDR4", "中文").value().rows,
             (Rows{{"dram_drv", " ", "1-7", "mA", "电流"}}));

    // So is one of the same size, written within the same clock tick, whose time then changed.
    const QString chip_file = fixture.ws.file(kChipPath);
    write_gbk(fixture.ws, kChipPath, kHeader + "dram_drv,,,ohm,,,\n");
    QFile written(chip_file);
    // ReadWrite keeps the content just written, where WriteOnly would empty the file; the file has
    // to be open for setFileTime().
    QVERIFY(written.open(QIODevice::ReadWrite));
    QVERIFY(written.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                QFileDevice::FileModificationTime));
    written.close();
    // The chip's own ohm wins over the generic mA, while range and description still come from the
    // generic table.
    QCOMPARE(get_description_view(kChipPath, "LPDDR4", "中文").value().rows,
             (Rows{{"dram_drv", " ", "1-7", "ohm", "电流"}}));
}

void TestDescriptionView::missing_table_data() {
    QTest::addColumn<bool>("generic_present");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("missing");

    const QString generic = chip_table::generic_description_table();
    QTest::newRow("chip table") << true << "no_such_chip.csv"
                                << "LPDDR4"
                                << "no_such_chip.csv";
    QTest::newRow("chip without a table") << true << ""
                                          << "LPDDR4"
                                          << "";
    // The chip table is present in this row and the next, so the failure has to name the generic
    // one.
    QTest::newRow("generic table") << false << kChipPath << "LPDDR4" << generic;
    QTest::newRow("generic table, all types") << false << kChipPath << "DRAM_TYPE_ALL" << generic;
}

void TestDescriptionView::missing_table() {
    QFETCH(bool, generic_present);
    QFETCH(QString, chip);
    QFETCH(QString, type);
    QFETCH(QString, missing);

    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    if (!generic_present)
        QVERIFY(QFile::remove(chip_table::generic_description_table()));
    TraceCapture trace;
    const Outcome<DescriptionView> result = get_description_view(chip, type, "中文");
    QVERIFY(!result.ok());
    QCOMPARE(result.failure().kind, Failure::Kind::TableMissing);
    QCOMPARE(result.failure().subject, missing);
    QVERIFY(result.failure().detail.isEmpty());
    QCOMPARE(trace.text(), QStringLiteral("get_cfg_file error, file_path not exist\n\n"));
}

void TestDescriptionView::unusable_table_data() {
    QTest::addColumn<bool>("in_generic");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    const QByteArray header = to_gbk(kHeader);
    const QByteArray row = "dram_drv,,1-7,ohm,x,drive,LPDDR4\n";
    // One name and 9999 further cells make the 10,000 that the message must report.
    QByteArray wide_row = "dram_drv";
    for (int i = 1; i < 10000; ++i)
        wide_row += ",1";
    QTest::newRow("three columns") << false << QByteArray("name,value,type\ndram_drv,1,LPDDR4\n")
                                   << "it has 3 columns, 7 expected";
    // Rows are counted without the header: the good dram_drv row is row 1, so the bad one is row
    // 2.
    QTest::newRow("10,000-cell row") << false << header + row + wide_row + "\n"
                                     << "row 2 has 10000 cells, 7 expected";
    // In GBK 0x81 opens a two-byte character, and 0x20 cannot be its second byte, which starts at
    // 0x40.
    QTest::newRow("row not GBK") << false << header + row + "lp4_freq,,,,\x81\x20,,COMMON\n"
                                 << "row 2 holds bytes that are not GBK";
    // Four bytes that GB18030 reads as one character, and GBK does not read at all.
    QTest::newRow("row in GB18030 only")
        << false << header + row + "lp4_freq,,,,\x81\x30\x81\x30,,COMMON\n"
        << "row 2 holds bytes that are not GBK";
    QTest::newRow("header not GBK, generic table")
        << true << "\x81 " + header + row << "its header row holds bytes that are not GBK";
}

void TestDescriptionView::unusable_table() {
    QFETCH(bool, in_generic);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);

    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    const QString path = in_generic ? chip_table::generic_description_table() : kChipPath;
    fixture.ws.write_file(path, bytes);
    // The view is asked of the chip table in every case, so for a broken generic table the failure
    // must name a file the caller did not pass.
    const Outcome<DescriptionView> result = get_description_view(kChipPath, "LPDDR4", "English");
    QVERIFY(!result.ok());
    QCOMPARE(result.failure().kind, Failure::Kind::TableUnusable);
    QCOMPARE(result.failure().subject, path);
    QCOMPARE(result.failure().describe(), path + QStringLiteral(": ") + problem);
}

// A table the user may not read is named with the system's reason.
void TestDescriptionView::unreadable_table() {
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no read permission for Qt to take away from a file");
#endif
    // Root reads a file whatever its permission bits, so without another user to run as there is
    // nothing to test.
    if (running_as_root() && !no_ordinary_user().isEmpty())
        QSKIP(qPrintable(no_ordinary_user()));
    if (handed_to_unprivileged_user())
        return;
    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    QVERIFY(QFile::setPermissions(kChipPath, QFileDevice::Permissions()));
    const Outcome<DescriptionView> result = get_description_view(kChipPath, "LPDDR4", "English");
    QVERIFY(!result.ok());
    QCOMPARE(result.failure().kind, Failure::Kind::TableUnusable);
    QCOMPARE(result.failure().subject, kChipPath);
    QCOMPARE(result.failure().cause, Failure::Cause::Unreadable);
    QCOMPARE(result.failure().system_error, EACCES);
    // The generic table alone still gives every type's view.
    QVERIFY(get_description_view(kChipPath, "DRAM_TYPE_ALL", "English").ok());
}

void TestDescriptionView::chip_name_header_not_in_generic_data() {
    QTest::addColumn<QString>("type");
    // Types without a row in the table are asked too: the table is refused as a whole, not row by
    // row.
    for (const QString& type : kTypes)
        QTest::newRow(qPrintable(type)) << type;
    QTest::newRow("DRAM_TYPE_ALL") << QStringLiteral("DRAM_TYPE_ALL");
}

void TestDescriptionView::chip_name_header_not_in_generic() {
    QFETCH(QString, type);

    // No generic column is headed "名称", so no blank of the chip table could ever be filled.
    Fixture fixture;
    QVERIFY(fixture.ws.isValid());
    write_gbk(fixture.ws, kChipPath,
              QStringLiteral("名称,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
                             "dram_drv,,,,,,\n"
                             "lp4_freq,,200|400,MHz,频率,frequency,COMMON\n"));
    TraceCapture trace;
    const Outcome<DescriptionView> result = get_description_view(kChipPath, type, "中文");
    // Unlike a missing table, this failure is told through the Outcome alone and leaves no trace
    // line.
    QCOMPARE(trace.text(), QString());
    if (type == QLatin1String("DRAM_TYPE_ALL")) {
        // The view of all types reads no chip table.
        QVERIFY(result.ok());
        QCOMPARE(result.value().rows.size(), 5);
        return;
    }
    QVERIFY(!result.ok());
    QCOMPARE(result.failure().kind, Failure::Kind::TableUnusable);
    QCOMPARE(result.failure().subject, kChipPath);
    QCOMPARE(result.failure().cause, Failure::Cause::NoNameColumn);
    // The detail carries the chip table's own name header, the one that found no match.
    QCOMPARE(result.failure().detail, QStringLiteral("名称"));
}

QTEST_GUILESS_MAIN(TestDescriptionView)
#include "test_description_view.moc"
