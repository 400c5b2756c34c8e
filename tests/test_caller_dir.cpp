/*
 * Drives the real editor window with a caller's directory named in the environment, and checks
 * where typed paths lead, where generated files land and what the status line and message boxes
 * say. Two separate folders are set up for each test: the workspace, which is the current
 * directory, and the caller's folder with the samples under board/, so a path resolved against the
 * wrong one is noticed. A typical test opens a session, confirms a file, changes a table value and
 * clicks a generate button, while a ModalAnswerer closes the boxes that come up. The kept list in
 * the workspace shows whether a result was recorded as one to keep.
 */
#include "app/caller_dir.h"
#include "editor_session.h"
#include "modal_answerer.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The caller's directory through the real editor window: started by the launcher, a typed
// relative path means the terminal's directory, everywhere the window uses it; started from
// the staged folder, typed paths stay relative to the working directory.
class CallerDirTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedDdrBinResolvesAgainstCaller();
    void typedLoaderResolvesAgainstCaller_data();
    void typedLoaderResolvesAgainstCaller();
    void ddrBinFromLoaderLandsBesideLoader();
    void unrecordedKeepIsReported_data();
    void unrecordedKeepIsReported();
    void hiddenWordsStayWords();
    void fileDialogStartsInCaller();
    void withoutLauncherNothingChanges();

private:
    std::unique_ptr<Workspace> workspace_;
    // Stands for the terminal's directory; it lies outside the workspace and is never made
    // current.
    std::unique_ptr<QTemporaryDir> caller_;
};

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kBin = QStringLiteral("ze7560_lpddr4x.bin");
const QString kLoader = QStringLiteral("ze7560_boot_loader.bin");
// The values the tests enter fit these ranges: 115200, 57600 and the lower bound 9600 for
// uart_baud, and 3 for debug_level.
const QString kTable =
    QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
                   "uart_baud,,9600-3000000,bps,串口波特率,UART baud rate,COMMON\n"
                   "debug_level,,0|1|2|3,,调试打印等级,debug print level,COMMON\n");

// Column 1 holds the value. The name must be in the table: row_of gives -1 for an unknown one, and
// item() then returns null.
void set_value(QTableWidget& table, const QString& name, const QString& value) {
    table.item(row_of(table, name), 1)->setText(value);
}

} // namespace

// Runs before each test function and each data row. The workspace has to come first, because it
// sets the current directory that the relative table paths below depend on.
void CallerDirTest::init() {
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    write_description_table(QStringLiteral("resource/config/ddrbin_param.csv"), kTable);
    write_description_table(QStringLiteral("resource/config/ddrbin_param_ze7560.csv"), kTable);
    caller_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(caller_->path()).mkdir(QStringLiteral("board")));
    for (const QString& name : {kBin, kLoader})
        QVERIFY(QFile::copy(workspace_->file(QStringLiteral("samples/") + name),
                            caller_->filePath(QStringLiteral("board/") + name)));
    // The variable is in place before a test opens its window; withoutLauncherNothingChanges takes
    // it away again.
    qputenv(caller_dir::kVariable, caller_->path().toUtf8());
}

// Qt Test calls this after a failed test too, so the process-wide variable cannot leak into the
// next one.
void CallerDirTest::cleanup() {
    qunsetenv(caller_dir::kVariable);
    workspace_.reset();
    caller_.reset();
}

void CallerDirTest::typedDdrBinResolvesAgainstCaller() {
    const QString absolute = caller_->filePath(QStringLiteral("board/") + kBin);
    // The _new rule puts the suffix before the extension: ze7560_lpddr4x.bin gives
    // ze7560_lpddr4x_new.bin.
    const QString written = caller_->filePath(QStringLiteral("board/ze7560_lpddr4x_new.bin"));
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    TraceCapture trace;
    // The detour through board/.. checks that the stored path is cleaned as well as made absolute.
    session.confirm_ddr_bin(QStringLiteral("board/../board/") + kBin);
    QCOMPARE(session.editor().ddr_bin_file_path, absolute);
    QCOMPARE(session.status(),
             QStringLiteral("OK：获取DDR参数，成功。请选择要修改参数的DDR类型。"));
    QVERIFY(answerer.seen().isEmpty()); // the chip name check saw the sample's real name
    QVERIFY2(trace.text().contains(absolute), qPrintable(trace.text()));

    set_value(*session.editor().tableWidget, QStringLiteral("debug_level"), QStringLiteral("3"));
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(), QStringLiteral("OK：生成ddr bin，成功。文件路径为：") + written);
    // More text follows the path in the box, so only the start is compared; the line break proves
    // that the path ends there.
    QVERIFY(answerer.texts().last().startsWith(QStringLiteral("生成ddr bin，成功。文件路径为：") +
                                               written + QLatin1Char('\n')));
    QVERIFY(QFile::exists(written));
    // A board folder here would mean that the typed path had been taken against the working
    // directory.
    QVERIFY(!QFile::exists(workspace_->file(QStringLiteral("board"))));
    // Written beside the caller's file, nothing in the working folder needs keeping.
    QVERIFY(!QFile::exists(workspace_->file(caller_dir::kKeptList)));
}

// A loader can be typed into either field, and both rows have to reach the same state.
void CallerDirTest::typedLoaderResolvesAgainstCaller_data() {
    QTest::addColumn<bool>("loader_field");
    QTest::newRow("DDR-bin field") << false;
    QTest::newRow("loader field") << true;
}

void CallerDirTest::typedLoaderResolvesAgainstCaller() {
    QFETCH(bool, loader_field);
    const QString absolute = caller_->filePath(QStringLiteral("board/") + kLoader);
    const QString written = caller_->filePath(QStringLiteral("board/ze7560_boot_loader_new.bin"));
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    if (loader_field) {
        // This word reveals the loader field, which confirm_loader then types into.
        session.confirm_ddr_bin(QStringLiteral("quibex"));
        session.confirm_loader(QStringLiteral("board/") + kLoader);
    } else {
        session.confirm_ddr_bin(QStringLiteral("board/") + kLoader);
    }
    // Even when typed into the DDR-bin field, the file is recognised as a loader and its path is
    // kept here.
    QCOMPARE(session.editor().loader_file_path, absolute);
    QCOMPARE(session.status(),
             QStringLiteral("OK: get DDR parameter succeed, please select dram type which need "
                            "modify"));

    set_value(*session.editor().tableWidget, QStringLiteral("debug_level"), QStringLiteral("3"));
    QTest::mouseClick(session.editor().pushButton_ld_gen, Qt::LeftButton);
    // The colon before the path is the full-width one in the English text too.
    QCOMPARE(session.status(), QStringLiteral("OK: Create loader succeed, file path：") + written);
    QVERIFY(QFile::exists(written));
    QVERIFY(!QFile::exists(workspace_->file(caller_dir::kKeptList)));
}

void CallerDirTest::ddrBinFromLoaderLandsBesideLoader() {
    // The DDR bin made from a loader's component goes beside the loader, where the user can
    // find it, named in full; the working folder keeps nothing of the user's.
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(QStringLiteral("board/") + kLoader);
    // The component taken out of the loader lies in the working folder under a relative path. The
    // result must not land beside it, which the check for output/ze7560_ddr_v1.00_new.bin below
    // confirms.
    QCOMPARE(session.editor().ddr_bin_file_path, QStringLiteral("output/ze7560_ddr_v1.00.bin"));
    set_value(*session.editor().tableWidget, QStringLiteral("uart_baud"), QStringLiteral("115200"));
    answerer.clear();
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    // The name comes from the loader, not from the component: ze7560_boot_loader.bin gives
    // ze7560_boot_loader_ddr_new.bin.
    const QString written =
        caller_->filePath(QStringLiteral("board/ze7560_boot_loader_ddr_new.bin"));
    QCOMPARE(session.status(), QStringLiteral("OK：生成ddr bin，成功。文件路径为：") + written);
    QVERIFY(answerer.texts().first().contains(written));
    // Dumping the written file shows that the edit reached its bytes and not just the table.
    QCOMPARE(dump_with_dramkit(written).value(QStringLiteral("uart_baud")),
             QStringLiteral("115200"));
    QVERIFY(!QFile::exists(workspace_->file(caller_dir::kKeptList)));
    QVERIFY(!QFile::exists(QStringLiteral("output/ze7560_ddr_v1.00_new.bin")));

    // Without the overwrite choice an earlier one stays and the next takes the _new rule again;
    // with it, the earlier one is replaced.
    set_value(*session.editor().tableWidget, QStringLiteral("uart_baud"), QStringLiteral("57600"));
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    // The first result is already there, so the suffix is added once more: _ddr_new.bin becomes
    // _ddr_new_new.bin.
    const QString second =
        caller_->filePath(QStringLiteral("board/ze7560_boot_loader_ddr_new_new.bin"));
    QCOMPARE(dump_with_dramkit(second).value(QStringLiteral("uart_baud")), QStringLiteral("57600"));
    QCOMPARE(dump_with_dramkit(written).value(QStringLiteral("uart_baud")),
             QStringLiteral("115200"));
    // With this button checked the third run returns to the first name, and its 115200 gives way
    // to 9600.
    session.editor().radioButton->setChecked(true);
    set_value(*session.editor().tableWidget, QStringLiteral("uart_baud"), QStringLiteral("9600"));
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(), QStringLiteral("OK：生成ddr bin，成功。文件路径为：") + written);
    QCOMPARE(dump_with_dramkit(written).value(QStringLiteral("uart_baud")), QStringLiteral("9600"));
}

void CallerDirTest::unrecordedKeepIsReported_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("disk_full");
    // Holds %1 for the written path and stops at the opening bracket, where the system's reason
    // follows; box_line stops there too.
    QTest::addColumn<QString>("status_start");
    QTest::addColumn<QString>("box_line");
    // A full disk takes the open but fails the write; a folder in the list's place fails the
    // open.
    const QString zh_status = QStringLiteral("Warning：已写入%1，但无法记录为保留文件（");
    const QString zh_box = QStringLiteral("无法将该文件记录为保留文件（");
    const QString en_status = QStringLiteral("Warning: %1 was written, but could not be recorded "
                                             "as kept (");
    const QString en_box = QStringLiteral("The file could not be recorded as kept (");
    QTest::newRow("zh, disk full") << QStringLiteral("中文") << true << zh_status << zh_box;
    QTest::newRow("zh, list not a file") << QStringLiteral("中文") << false << zh_status << zh_box;
    QTest::newRow("en, disk full") << QStringLiteral("English") << true << en_status << en_box;
}

void CallerDirTest::unrecordedKeepIsReported() {
    // The launcher removes a working folder whose file it was never told about; the window
    // must not call that a plain success.
    QFETCH(QString, language);
    QFETCH(bool, disk_full);
    QFETCH(QString, status_start);
    QFETCH(QString, box_line);
    const QString list = workspace_->file(caller_dir::kKeptList);
#ifdef Q_OS_WIN
    // On Windows this leaves the row that puts a folder in the list's place.
    if (disk_full)
        QSKIP("the full disk is a link to Linux's /dev/full");
#endif
    if (disk_full)
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), list));
    else
        QVERIFY(QDir().mkdir(list));
    // A DDR bin the user keeps inside the working folder itself, named by its full path.
    const QString mine = QDir::current().absoluteFilePath(QStringLiteral("mine.bin"));
    QVERIFY(QFile::copy(QStringLiteral("samples/") + kBin, mine));
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    // The result mine_new.bin lands inside the working folder, which is why it needs recording;
    // results beside the caller's own files leave no list at all.
    session.confirm_ddr_bin(mine);
    // Opening mine.bin may bring up a box of its own, as its name tells no chip. Clearing here
    // leaves the count of one below to the generate click.
    answerer.clear();
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    const QString written = QDir::current().absoluteFilePath(QStringLiteral("mine_new.bin"));
    QVERIFY(QFile::exists(written));
    // The system's reason in the window's language.
    const QString full = language == QLatin1String("English")
                             ? QStringLiteral("No space left on device")
                             : QStringLiteral("磁盘空间不足");
    // For the folder case the reason's wording is left open: with an empty string the comparisons
    // end at the opening bracket.
    const QString reason = disk_full ? full : QString();
    QVERIFY2(session.status().startsWith(status_start.arg(written) + reason),
             qPrintable(session.status()));
    QCOMPARE(answerer.seen().size(), 1);
    const SeenModal& box = answerer.seen().first();
    // The file itself was written, so the box is a warning and not an error.
    QCOMPARE(box.icon, int(QMessageBox::Warning));
    QVERIFY2(box.text.contains(written) && box.text.contains(box_line + reason),
             qPrintable(box.text));
}

void CallerDirTest::hiddenWordsStayWords() {
    // A caller's directory may well hold a file of the same name; the words still reveal.
    QFile(caller_->filePath(QStringLiteral("quibex"))).open(QIODevice::WriteOnly);
    // Only quibex exists as a file in the caller's directory, so the second word below is the one
    // that has to win over a real file.
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(QStringLiteral("bez_mugol"));
    QVERIFY(session.editor().pushButton_all->isVisible());
    session.confirm_ddr_bin(QStringLiteral("quibex"));
    QVERIFY(session.editor().lineEdit_loader->isVisible());
    QVERIFY(answerer.seen().isEmpty());
}

void CallerDirTest::fileDialogStartsInCaller() {
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    // The answer has to be ready before the click, because the dialog is modal and holds the click
    // until it is closed.
    answerer.set_file_answer(caller_->filePath(QStringLiteral("board/") + kBin));
    QTest::mouseClick(session.editor().pushButton_db_sel, Qt::LeftButton);
    QCOMPARE(answerer.seen().first().class_name, QStringLiteral("QFileDialog"));
    // Canonical paths are compared, since the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(answerer.seen().first().directory).canonicalPath(),
             QDir(caller_->path()).canonicalPath());
    QCOMPARE(session.editor().ddr_bin_file_path,
             caller_->filePath(QStringLiteral("board/") + kBin));
}

void CallerDirTest::withoutLauncherNothingChanges() {
    // init() has set the variable, so it has to go before the window opens.
    qunsetenv(caller_dir::kVariable);
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(QStringLiteral("board/") + kBin);
    // The sample under board/ exists in the caller's folder alone, so the same typed path now
    // finds nothing.
    QCOMPARE(session.status(), QStringLiteral("Error：文件不存在，请检查文件路径是否正确。"));

    session.confirm_ddr_bin(QStringLiteral("samples/") + kBin);
    // The path stays exactly as typed and is not made absolute.
    QCOMPARE(session.editor().ddr_bin_file_path, QStringLiteral("samples/") + kBin);
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(),
             QStringLiteral("OK：生成ddr bin，成功。文件路径为：samples/ze7560_lpddr4x_new.bin"));

    // An empty answer cancels the dialog, which is still recorded together with its start
    // directory.
    answerer.set_file_answer(QString());
    QTest::mouseClick(session.editor().pushButton_db_sel, Qt::LeftButton);
    QCOMPARE(QDir(answerer.seen().last().directory).canonicalPath(),
             QDir::current().canonicalPath());
    // The result does lie in the working folder this time, yet without the variable no list is
    // written.
    QVERIFY(!QFile::exists(workspace_->file(caller_dir::kKeptList)));
}

QTEST_MAIN(CallerDirTest)
#include "test_caller_dir.moc"
