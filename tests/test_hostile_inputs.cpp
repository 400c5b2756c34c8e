/*
 * Feeds damaged, oversized and oddly named files, broken description tables, a read-only folder
 * and a very long dump to the editor window, then checks the status line, the message boxes and
 * the files left behind. The tests share a pattern: init() makes a fresh workspace with an input
 * folder, snapshot() records the input, the editor opens it and in some tests generates, and a
 * second snapshot shows what changed. The answerer is created before the file is opened, so that a
 * modal dialog gets an answer instead of holding up the run.
 */
#include "core/tool_runner.h"
#include "editor_session.h"
#include "formats/byte_order.h"
#include "formats/crc32.h"
#include "gbk.h"
#include "modal_answerer.h"
#include "params/chip_table.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTableWidget>
#include <QtTest>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Damaged, odd and oversized inputs through the real editor window and the real stand-ins.
// Each must end in a clear message, leave its input as it was and write no output.
class HostileInputsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void refusedInput_data();
    void refusedInput();
    void awkwardPathOpensAndWrites_data();
    void awkwardPathOpensAndWrites();
    void unusableDescriptionTable_data();
    void unusableDescriptionTable();
    void unwritableOutputDirectory();
    void dumpOf100000Lines();

private:
    // Released and rebuilt in init(), so a tool or table that one row has replaced does not reach
    // the next.
    std::unique_ptr<Workspace> workspace_;
};

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kDdrBin = QStringLiteral("samples/ze7560_lpddr4x.bin");
const QString kLoader = QStringLiteral("samples/ze7560_boot_loader.bin");
// Most inputs go into a folder of their own, where the list of names starts with the input alone
// and a leftover stands out.
const QString kInputDir = QStringLiteral("in");

// The status line and the box carry the same sentence, the status with a prefix. These texts are
// compared exactly, so spelling, spaces and full-width punctuation are part of what is expected.
const QString kNoParamsStatus =
    QStringLiteral("ERROR: get DDR parameter fail, please check file is ddr bin.");
const QString kNoParamsBox =
    QStringLiteral("get DDR parameter fail, please check file is ddr bin.");
const QString kNoParamsStatusZh =
    QStringLiteral("ERROR： 获取DDR参数，失败。请检查所选文件是否为ddr bin文件。");
const QString kUnpackStatus =
    QStringLiteral("Error: loader unpack fail, please check file is loader.");
const QString kUnpackBox = QStringLiteral("loader unpack fail, please check file is loader.");
const QString kParamsObtained =
    QStringLiteral("OK：get DDR prameter succeed, please select dram type which need modify.");

// Road picks the field through which the path is entered, Shape what is created under that path.
enum class Road { DdrBinField, LoaderField };
enum class Shape { File, Directory, Sparse200MB };

// Reads from the staged directory and not from the workspace, because Qt Test calls a data
// function before init() has prepared a workspace for its rows. A file that cannot be opened gives
// an empty array.
QByteArray staged_sample(const QString& relative) {
    QFile file(staged_dir() + QLatin1Char('/') + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Recomputes the CRC over everything but the last four bytes and stores it in those four, least
// significant byte first. Without this an altered loader would be refused for its CRC, and the
// damage under test would not be reached. The loader is passed by value, so the caller's bytes
// stay as they were; it must have at least four.
QByteArray resealed(QByteArray loader) {
    toolfmt::write_le(&loader, loader.size() - 4, 4,
                      toolfmt::crc32(loader.constData(), loader.size() - 4));
    return loader;
}

// What the test compares before and after: the input's bytes and every name beside it.
struct Snapshot {
    QByteArray hash;
    QStringList entries;
    bool operator==(const Snapshot& other) const {
        return hash == other.hash && entries == other.entries;
    }
};

// For a directory or an unreadable file the hash stays empty and the names alone are compared.
// They are the names in the folder that holds the input, hidden ones included, so an output or
// temporary file left there makes two snapshots differ. QDir sorts by name by default, which keeps
// the order stable.
Snapshot snapshot(const QString& input) {
    Snapshot shot;
    QFile file(input);
    if (QFileInfo(input).isFile() && file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        // Hashed from the open file piece by piece, so the 200 MB input is not held in memory as a
        // whole.
        hash.addData(&file);
        shot.hash = hash.result();
    }
    shot.entries = QDir(QFileInfo(input).absolutePath())
                       .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return shot;
}

// The loader road takes two steps in a fixed order: a word is confirmed in the DDR bin field
// first, then the path goes to the loader field. The other road is a single call.
void open_through(EditorSession& session, Road road, const QString& path) {
    if (road == Road::LoaderField) {
        session.confirm_ddr_bin(QStringLiteral("quibex"));
        session.confirm_loader(path);
    } else {
        session.confirm_ddr_bin(path);
    }
}

} // namespace

void HostileInputsTest::init() {
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    QVERIFY(QDir().mkdir(kInputDir));
}

// The damaged samples start from intact ones, so each is wrong in a chosen respect and reaches the
// check meant for it.
void HostileInputsTest::refusedInput_data() {
    QTest::addColumn<Shape>("shape");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box");

    const QByteArray loader = staged_sample(kLoader);
    QByteArray far_entries = loader;
    // Puts values past the end into two four-byte fields, at offsets 26 and 32. For a loader of
    // 5000 bytes the first would be 6000. The second lies near the top of the 32-bit range, where
    // adding a length can wrap around: 0xfffffff0 plus 16 gives 0.
    toolfmt::write_le(&far_entries, 26, 4, static_cast<quint32>(loader.size() + 1000));
    toolfmt::write_le(&far_entries, 32, 4, 0xfffffff0u);
    QByteArray bad_loader_crc = loader;
    // Flips the lowest bit of the last byte, which belongs to the stored CRC, so the contents are
    // intact and the CRC alone disagrees.
    bad_loader_crc[loader.size() - 1] = static_cast<char>(bad_loader_crc[loader.size() - 1] ^ 1);
    QByteArray bad_ddr_crc = staged_sample(kDdrBin);
    const qsizetype block = bad_ddr_crc.indexOf("ZKDDRPRM");
    // The reverse case: one bit changes 40 bytes after the start of the marker, and the stored CRC
    // is left alone. This relies on the sample containing the marker.
    bad_ddr_crc[block + 40] = static_cast<char>(bad_ddr_crc[block + 40] ^ 0x10);
    // Begins like a loader and goes on with 300 bytes from a fixed formula (11, 84, 157 and so
    // on), so that each run sees the same garbage.
    QByteArray garbage = "BOOTf";
    for (int i = 0; i < 300; ++i)
        garbage.append(static_cast<char>((i * 73 + 11) % 256));

    const Road ddr = Road::DdrBinField;
    const Road ldr = Road::LoaderField;
    const Shape file = Shape::File;
    QTest::newRow("empty file") << file << QByteArray() << ddr << "English" << kNoParamsStatus
                                << kNoParamsBox;
    QTest::newRow("empty file, loader field")
        << file << QByteArray() << ldr << "English" << kUnpackStatus << kUnpackBox;
    // One byte short of "BOOTf", so the file is treated as a DDR bin and gets the DDR message,
    // while the next row, entered in the same field, goes to the loader unpack.
    QTest::newRow("four bytes") << file << QByteArray("BOOT") << ddr << "中文" << kNoParamsStatusZh
                                << "获取DDR参数，失败。请检查所选文件是否为ddr bin文件。";
    QTest::newRow("BOOTf and garbage")
        << file << garbage << ddr << "English" << kUnpackStatus << kUnpackBox;
    QTest::newRow("loader entries past its end")
        << file << resealed(far_entries) << ddr << "English" << kUnpackStatus << kUnpackBox;
    QTest::newRow("loader with a bad CRC") << file << bad_loader_crc << ddr << "中文"
                                           << "Error：解包失败，请检查该文件是否为loader文件。"
                                           << "解包失败，请检查该文件是否为loader文件。";
    QTest::newRow("DDR bin with a bad CRC")
        << file << bad_ddr_crc << ddr << "English" << kNoParamsStatus << kNoParamsBox;
    // Contains the path that refusedInput() builds for its input, so the two have to be changed
    // together.
    const QString not_regular = QStringLiteral("Error: not a regular file: in/ze7560.bin");
    QTest::newRow("directory") << Shape::Directory << QByteArray() << ddr << "English"
                               << not_regular << not_regular;
    QTest::newRow("directory, loader field")
        << Shape::Directory << QByteArray() << ldr << "English" << not_regular << not_regular;
    QTest::newRow("200 MB of zeros") << Shape::Sparse200MB << QByteArray() << ddr << "English"
                                     << kNoParamsStatus << kNoParamsBox;
}

// Creates the input in the shape asked for, opens it through the chosen field, and expects one
// error box, no parameters loaded, a disabled generate button and an unchanged folder.
void HostileInputsTest::refusedInput() {
    QFETCH(Shape, shape);
    QFETCH(QByteArray, bytes);
    QFETCH(Road, road);
    QFETCH(QString, language);
    QFETCH(QString, status);
    QFETCH(QString, box);

    const QString input = kInputDir + QStringLiteral("/ze7560.bin");
    if (shape == Shape::Directory) {
        QVERIFY(QDir().mkdir(input));
    } else {
        workspace_->write_file(input, bytes);
        // Sparse: the zeros take no disk, and the workspace takes the file away afterwards.
        if (shape == Shape::Sparse200MB)
            QVERIFY(QFile::resize(input, 200LL * 1024 * 1024));
    }
    const Snapshot before = snapshot(input);

    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    // Times the open alone; creating the input and hashing it before and after stay outside the
    // measured span.
    QElapsedTimer clock;
    clock.start();
    open_through(session, road, input);
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(session.status(), status);
    QCOMPARE(answerer.texts().size(), 1);
    // A file the tool refuses: the tool's own words on a second line of the box.
    const QStringList lines = answerer.texts().first().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), box);
    if (!box.startsWith(QStringLiteral("Error: not a regular file: "))) {
        // The box text tells which tool was run: "DDR" occurs in the DDR bin messages of both
        // languages and in neither of the loader messages.
        const QString tool = box.contains(QStringLiteral("DDR")) ? QStringLiteral("dramkit")
                                                                 : QStringLiteral("ldrjoin");
        const QString words = tool == QLatin1String("dramkit") ? QStringLiteral("dramkit: ")
                                                               : QStringLiteral("ldrjoin: Error: ");
        QCOMPARE(lines.size(), 2);
        const QString exited = language == QLatin1String("English")
                                   ? QStringLiteral("exited with code 2: ")
                                   : QStringLiteral("退出码为2：");
        // For an English DDR row the line has to begin "resource/tools/dramkit exited with code 2:
        // dramkit: in/ze7560.bin". What follows is left open, since the tool's reason differs from
        // row to row.
        QVERIFY2(
            lines.last().startsWith(
                QStringLiteral("resource/tools/%1 %2%3in/ze7560.bin").arg(tool, exited, words)),
            qPrintable(lines.last()));
    } else {
        // The message for a directory is the window's own, with no tool's words to add on a second
        // line.
        QCOMPARE(lines.size(), 1);
    }
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
    QVERIFY(session.editor().res_dict.isEmpty());
    QVERIFY(!session.editor().pushButton_db_gen->isEnabled());
    QVERIFY(snapshot(input) == before);
    // The loader test reads five bytes and the stand-in refuses the size unread.
    QVERIFY2(elapsed < 10000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed)));
}

void HostileInputsTest::awkwardPathOpensAndWrites_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("written");

    // Folder and file name combine a leading dash, a space and Chinese characters; the output must
    // keep them and gain _new before the extension.
    const QString dir = QStringLiteral("-样品 目录/");
    QTest::newRow("DDR bin") << kDdrBin << kParamsObtained
                             << dir + QStringLiteral("-ze7560 板 1_new.bin");
    QTest::newRow("loader") << kLoader
                            << QStringLiteral("OK: get DDR parameter succeed, please select dram "
                                              "type which need modify")
                            << dir + QStringLiteral("-ze7560 板 1_new.bin");
}

void HostileInputsTest::awkwardPathOpensAndWrites() {
    QFETCH(QString, sample);
    QFETCH(QString, status);
    QFETCH(QString, written);

    // Relative, so the path itself begins with "-" on the tools' command lines.
    const QString input = QStringLiteral("-样品 目录/-ze7560 板 1.bin");
    QVERIFY(QDir().mkdir(QStringLiteral("-样品 目录")));
    QVERIFY(QFile::copy(sample, input));
    const Snapshot before = snapshot(input);

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    session.confirm_ddr_bin(input);
    QCOMPARE(session.status(), status);
    QVERIFY(editor.tableWidget->rowCount() > 0);

    answerer.clear();
    const bool loader = sample == kLoader;
    QTest::mouseClick(loader ? editor.pushButton_ld_gen : editor.pushButton_db_gen, Qt::LeftButton);
    // The success message ends with the path written, so this also checks that the output landed
    // beside the input under the expected name.
    QVERIFY2(session.status().endsWith(written), qPrintable(session.status()));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Information"));
    // Compares the hash alone, because the new file has by now joined the names beside the input.
    QCOMPARE(snapshot(input).hash, before.hash);

    // The new file is whole: the stand-ins read it back like its input.
    if (loader) {
        QVERIFY(run_tool(QStringLiteral("resource/tools/ldrjoin"),
                         {QStringLiteral("unpack"), QStringLiteral("-i"), written,
                          QStringLiteral("-o"), QStringLiteral("check")})
                    .succeeded());
    } else {
        // No value was edited, so the new file has to give the same parameters as its input.
        QCOMPARE(dump_with_dramkit(written), dump_with_dramkit(input));
    }
}

void HostileInputsTest::unusableDescriptionTable_data() {
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("problem");

    // The seven column names of a usable header. The rows that reuse it are refused for what comes
    // after it.
    const QByteArray header =
        to_gbk(QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n"));
    // One name followed by 9,999 further cells makes the 10,000 that the message has to report.
    QByteArray wide = "bus_width";
    for (int i = 1; i < 10000; ++i)
        wide += ",x";
    const QString english = QStringLiteral("English");
    const QString chinese = QStringLiteral("中文");
    const QByteArray three = "name,value,type\nbus_width,,COMMON\n";
    QTest::newRow("three columns") << three << english << "it has 3 columns, 7 expected";
    // Each reason in the window's language: no English sentence of the engine's in Chinese.
    QTest::newRow("three columns, Chinese") << three << chinese << "它有3列，应为7列";
    // In GBK 0x7f cannot be the second byte of a character and 0xff occurs in none. The row has
    // its seven cells, so the encoding is the one thing wrong with it.
    QTest::newRow("invalid GBK") << header +
                                        "bus_width,,8|16|32,bit,\x81\x7f\xff,bus width,COMMON\n"
                                 << english << "row 1 holds bytes that are not GBK";
    // Rows are counted from 1 after the header: the sound pd_idle row is row 1, so the wide one
    // must be reported as row 2.
    QTest::newRow("10,000-cell row") << header + "pd_idle,,0-15,,,idle,COMMON\n" + wide + "\n"
                                     << english << "row 2 has 10000 cells, 7 expected";
    QTest::newRow("10,000-cell row, Chinese")
        << header + "pd_idle,,0-15,,,idle,COMMON\n" + wide + "\n"
        << chinese << "第2行有10000个单元格，应为7个";
    // Blank cells and types would find no generic row: the view would silently lose rows.
    const QByteArray unnamed =
        to_gbk(QStringLiteral("名称,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
                              "bus_width,,,,,,\n"));
    QTest::newRow("first header not in generic table")
        << unnamed << english << "the generic description table has no column \"名称\"";
    QTest::newRow("first header not in generic table, Chinese")
        << unnamed << chinese << "通用参数描述表中没有“名称”列";
}

// Replaces the description table of the chip before the session is created. The DDR bin is an
// intact sample, so the table is the only thing that can be at fault, and the status must name
// both its path and the problem.
void HostileInputsTest::unusableDescriptionTable() {
    QFETCH(QByteArray, table);
    QFETCH(QString, language);
    QFETCH(QString, problem);

    const QString table_path = chip_table::description_table(kChip);
    workspace_->write_file(table_path, table);
    const QString input = kInputDir + QStringLiteral("/ze7560.bin");
    QVERIFY(QFile::copy(kDdrBin, input));
    const Snapshot before = snapshot(input);

    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(input);
    const QString message = language == QLatin1String("English")
                                ? QStringLiteral("Error: description table %1 cannot be used: %2")
                                : QStringLiteral("Error：参数描述表%1无法使用：%2");
    QCOMPARE(session.status(), message.arg(table_path, problem));
    QCOMPARE(session.editor().tableWidget->rowCount(), 0);
    QVERIFY(snapshot(input) == before);
}

void HostileInputsTest::unwritableOutputDirectory() {
#ifdef Q_OS_WIN
    QSKIP("Windows keeps no owner-only permission bits on a folder for Qt to set");
#else
    if (geteuid() == 0)
        QSKIP("running as root, who may write into any directory");
#endif
    const QString input = kInputDir + QStringLiteral("/ze7560.bin");
    QVERIFY(QFile::copy(kDdrBin, input));
    const Snapshot before = snapshot(input);

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(input);
    QCOMPARE(session.status(), kParamsObtained);
    const QFileDevice::Permissions writable = QFile::permissions(kInputDir);
    // Write permission goes only after the open has succeeded, so the failure belongs to the
    // generate. The owner keeps read and execute, which lets the folder be listed and the input be
    // read while no file can be created in it.
    QVERIFY(QFile::setPermissions(kInputDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    answerer.clear();
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    // The snapshot is taken and the permissions are given back before the next check, because a
    // failed QVERIFY returns from the function at once and would leave the folder read-only.
    const Snapshot after = snapshot(input);
    QFile::setPermissions(kInputDir, writable);

    QVERIFY2(session.status().startsWith(QStringLiteral("Error: Create ddr bin fail: ")),
             qPrintable(session.status()));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
    QVERIFY(after == before);
}

void HostileInputsTest::dumpOf100000Lines() {
    // The real dramkit dumps, then the dump grows to 100,000 lines of names it does not know,
    // lines without "=" and names that come back with new values.
    const DdrParamSet real = dump_with_dramkit(kDdrBin);
    QByteArray bulk;
    for (qsizetype line = real.size(); line < 100000; ++line) {
        if (line % 10 == 0)
            bulk += "a line without an equals sign\n";
        else
            bulk +=
                "bulk_" + QByteArray::number(line % 40000) + '=' + QByteArray::number(line) + '\n';
    }
    workspace_->write_file(QStringLiteral("bulk.txt"), bulk);
    // A wrapper takes the tool's name, so the editor runs it in the tool's place. It saves the
    // real exit status first, since the commands after it would overwrite that, and appends the
    // bulk to the file named by the second argument when the first is -g. Other calls just pass
    // through.
    QVERIFY(QFile::rename(QStringLiteral("resource/tools/dramkit"),
                          QStringLiteral("resource/tools/dramkit.real")));
    workspace_->write_script(QStringLiteral("resource/tools/dramkit"),
                             "\"$(dirname \"$0\")/dramkit.real\" \"$@\"; status=$?\n"
                             "[ \"$1\" = -g ] && cat bulk.txt >> \"$2\"\n"
                             "exit $status\n");
    const QString input = kInputDir + QStringLiteral("/ze7560.bin");
    QVERIFY(QFile::copy(kDdrBin, input));
    const Snapshot before = snapshot(input);

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    session.confirm_ddr_bin(input);
    QCOMPARE(session.status(), kParamsObtained);
    QCOMPARE(workspace_->read_file(QStringLiteral("output/gen_param.txt")).count('\n'), 100000);
    // Of the 40,000 possible numbers a tenth are multiples of ten and never become names, which
    // leaves 36,000. Lines without an equals sign must add nothing, and a repeated name counts
    // once, with its last value.
    QCOMPARE(editor.res_dict.size(), real.size() + 36000);
    QCOMPARE(editor.res_dict.value(QStringLiteral("bulk_20001")), QStringLiteral("60001"));

    // The real apply refuses the names the DDR bin lacks; the refused copy does not stay.
    answerer.clear();
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    QVERIFY2(session.status().startsWith(QStringLiteral("Error: Create ddr bin fail: ")) &&
                 session.status().contains(QStringLiteral("is not a parameter of this DDR bin")),
             qPrintable(session.status()));
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(snapshot(input) == before);
}

QTEST_MAIN(HostileInputsTest)
#include "test_hostile_inputs.moc"
