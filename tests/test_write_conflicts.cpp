/*
 * Presses the editor window's write button while another program has changed the file, holds its
 * lock or alters what gets written, then checks the boxes shown, the window's state and the file
 * on disk. The _data slots supply the rows, and init gives every row a new Workspace, so an
 * overwritten sample or a replaced tool does not reach the next one. Where a box is expected,
 * ModalAnswerer needs its answer before the click, because the write and its boxes run inside the
 * click. The relative paths need the workspace as current directory.
 */
#include "editor_session.h"
#include "modal_answerer.h"
#include "trace_capture.h"
#include "workspace.h"

#include "core/owner_lock.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The window meets another writer of its file: a build script's zdk that wrote the file after
// the window opened it or writes it still, and a maker's tool whose read-back disputes a value.
class WriteConflictsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void changedOnDiskIsAsked_data();
    void changedOnDiskIsAsked();
    void disputedReadBackOffersWriteAnyway_data();
    void disputedReadBackOffersWriteAnyway();
    void aWaitForAnotherWriterShowsACancel_data();
    void aWaitForAnotherWriterShowsACancel();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kBin = QStringLiteral("samples/ze7560_lpddr4x.bin");

// Reads the value from the file itself through dump_with_dramkit, so that the window's own
// res_dict is not taken as proof of what was written.
QString value_of(const QString& file, const QString& name) {
    return dump_with_dramkit(file).value(name);
}

} // namespace

void WriteConflictsTest::init() {
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
}

// An empty answer marks the cancel rows. baud_after is what the file must hold at the end: 115200
// where the script's write survives, 1500000 where the window's value replaces it.
void WriteConflictsTest::changedOnDiskIsAsked_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("baud_after");
    const QString zdk_baud = QStringLiteral("115200");
    QTest::newRow("cancel") << "English" << QString() << zdk_baud;
    QTest::newRow("overwrite") << "English"
                               << "Overwrite"
                               << "1500000";
    QTest::newRow("reload") << "English"
                            << "Reload" << zdk_baud;
    QTest::newRow("cancel, Chinese") << "中文" << QString() << zdk_baud;
    QTest::newRow("overwrite, Chinese") << "中文"
                                        << "覆盖"
                                        << "1500000";
}

void WriteConflictsTest::changedOnDiskIsAsked() {
    QFETCH(QString, language);
    QFETCH(QString, answer);
    QFETCH(QString, baud_after);
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    QCOMPARE(session.editor().res_dict.value(QStringLiteral("uart_baud")),
             QStringLiteral("1500000"));

    // A build script writes the file in place while the window holds it open.
    QProcess zdk;
    zdk.start(staged_dir() + QStringLiteral("/zdk"),
              {QStringLiteral("set"), workspace_->file(kBin), QStringLiteral("uart_baud=115200"),
               QStringLiteral("--in-place")});
    QVERIFY(zdk.waitForFinished(60000));
    QCOMPARE(zdk.exitCode(), 0);
    // The reference for the cancel and reload rows. Comparing all bytes shows that the window
    // wrote nothing, which an equal uart_baud alone would not.
    const QByteArray by_zdk = workspace_->read_file(kBin);

    answerer.clear();
    answerer.set_button_answer(answer);
    // With radioButton checked the write goes back into kBin; the other tests leave it alone and
    // look for samples/ze7560_lpddr4x_new.bin.
    session.editor().radioButton->setChecked(true);
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QVERIFY(!answerer.seen().isEmpty());
    const SeenModal& question = answerer.seen().first();
    QCOMPARE(question.title, QStringLiteral("Warning"));
    QVERIFY2(question.text.contains(workspace_->file(kBin)) || question.text.contains(kBin),
             qPrintable(question.text));
    const bool english = language == QLatin1String("English");
    QCOMPARE(question.buttons.size(), 3);
    for (const QString& button : english ? QStringList{"Cancel", "Overwrite", "Reload"}
                                         : QStringList{"取消", "覆盖", "重新加载"})
        QVERIFY2(question.buttons.contains(button), qPrintable(question.buttons.join(',')));

    QCOMPARE(value_of(kBin, QStringLiteral("uart_baud")), baud_after);
    // The branches compare with English labels. That holds for the Chinese rows because cancel is
    // empty in both languages and overwrite falls to the last branch; a Chinese reload row would
    // land there too.
    if (answer.isEmpty()) {
        QCOMPARE(workspace_->read_file(kBin), by_zdk);
        QVERIFY(session.status().startsWith(QStringLiteral("Error")));
    } else if (answer == QLatin1String("Reload")) {
        // Opened again: the table and the set hold what the script wrote.
        QCOMPARE(workspace_->read_file(kBin), by_zdk);
        QCOMPARE(session.editor().res_dict.value(QStringLiteral("uart_baud")), baud_after);
    } else {
        QCOMPARE(answerer.seen().last().title, QStringLiteral("Information"));
        // Written over the script's file, the window's next write needs no question.
        answerer.clear();
        QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Information"));
    }
}

void WriteConflictsTest::disputedReadBackOffersWriteAnyway_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("the default keeps the file") << QString();
    QTest::newRow("write anyway") << "Write anyway";
}

void WriteConflictsTest::disputedReadBackOffersWriteAnyway() {
    QFETCH(QString, answer);
    // The maker's tool writes every baud rate as 9600.
    QVERIFY(QFile::rename(QStringLiteral("resource/tools/dramkit"),
                          QStringLiteral("resource/tools/dramkit.real")));
    // The script takes the tool's name and hands the work to dramkit.real. Unless the first
    // argument is -g, it edits a copy of that input, so a line uart_baud=115200 reaches the real
    // tool as uart_baud=9600. Calls that begin with -g pass through unchanged.
    workspace_->write_script(QStringLiteral("resource/tools/dramkit"),
                             "if [ \"$1\" != -g ]; then\n"
                             "  sed 's/^uart_baud=.*/uart_baud=9600/' \"$1\" > \"$1.tidied\"\n"
                             "  exec resource/tools/dramkit.real \"$1.tidied\" \"$2\"\n"
                             "fi\n"
                             "exec resource/tools/dramkit.real \"$@\"\n");
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    QTableWidget& table = *session.editor().tableWidget;
    const int row = row_of(table, QStringLiteral("uart_baud"));
    QVERIFY(row >= 0);
    // The cell may hold a combo box or a plain item. A combo box that is not editable ignores
    // setCurrentText for a text outside its list, so 115200 must be one of its entries.
    if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(row, 1)))
        combo->setCurrentText(QStringLiteral("115200"));
    else
        table.item(row, 1)->setText(QStringLiteral("115200"));

    answerer.clear();
    answerer.set_button_answer(answer);
    TraceCapture trace;
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    const SeenModal& box = answerer.seen().first();
    QCOMPARE(box.title, QStringLiteral("Error"));
    QVERIFY2(box.text.contains(QStringLiteral("uart_baud: 115200 => 9600")), qPrintable(box.text));
    QVERIFY(box.buttons.contains(QStringLiteral("Write anyway")));
    const QString written = QStringLiteral("samples/ze7560_lpddr4x_new.bin");
    if (answer.isEmpty()) {
        QVERIFY(!QFile::exists(written));
        QVERIFY(!trace.text().contains(QStringLiteral("read-back waived")));
        return;
    }
    // Writing anyway keeps the tool's value, not the table's: the file holds 9600, and the trace
    // names the file whose read-back was waived.
    QCOMPARE(value_of(written, QStringLiteral("uart_baud")), QStringLiteral("9600"));
    QVERIFY(trace.text().contains(QStringLiteral("read-back waived: ") + written));
    QCOMPARE(answerer.seen().last().title, QStringLiteral("Information"));
}

void WriteConflictsTest::aWaitForAnotherWriterShowsACancel_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("close");
    QTest::newRow("Cancel") << "English" << false;
    QTest::newRow("Cancel, Chinese") << "中文" << false;
    QTest::newRow("closing the window") << "English" << true;
}

// A build script holds the file: the window's write waits with a wait cursor and says for whom
// beside a Cancel, and nothing else of the window answers; Cancel, or closing the window, ends
// the wait without a write and without a box.
void WriteConflictsTest::aWaitForAnotherWriterShowsACancel() {
    QFETCH(QString, language);
    QFETCH(bool, close);
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    const QString lock =
        QFileInfo(kBin).absolutePath() + QStringLiteral("/.ze7560_lpddr4x.bin.lock");
    QFile named(lock);
    // The window builds "buildscript (process 4242)" from these two lines, number first. 4 digits,
    // 11 letters and 2 line ends make the 17 bytes; the real holder of the lock is the flock
    // process.
    QVERIFY(named.open(QIODevice::WriteOnly) && named.write("4242\nbuildscript\n") == 17);
    named.close();
    QProcess holder;
    // --no-fork makes flock turn into sleep instead of starting it as a child, so kill() below
    // ends the very process that holds the lock. A child would keep the lock after its parent
    // died.
    holder.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), lock,
                                           QStringLiteral("sleep"), QStringLiteral("60")});
    QVERIFY(holder.waitForStarted());
    // waitForStarted says that the process runs, not that it has the lock. A click before that
    // could write at once, with no wait to look at.
    QTRY_VERIFY(OwnerLock::is_held(lock));

    Ui_login_ddrparam& editor = session.editor();
    bool seen = false;
    bool wait_cursor = false;
    bool rest_disabled = false;
    QString said;
    QTimer look;
    look.setInterval(10);
    // The click below returns when the wait is over, so this timer has to look at the window from
    // inside it. What it finds is stored and checked later: a failed QVERIFY here would leave just
    // the lambda while the wait went on.
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* cancel = editor.statusBar()->findChild<QPushButton*>(
            QStringLiteral("pushButton_lock_wait_cancel"));
        if (seen || !cancel || !cancel->isVisible())
            return;
        seen = true;
        wait_cursor = QGuiApplication::overrideCursor() &&
                      QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        rest_disabled = !editor.centralWidget()->isEnabled() && cancel->isEnabled();
        said = editor.statusBar()->findChild<QLabel*>(QStringLiteral("label_lock_wait"))->text() +
               QLatin1Char('|') + cancel->text();
        if (close)
            editor.close();
        else
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    look.start();
    answerer.clear();
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    look.stop();
    // The holder dies after the click has returned, so the wait cannot have ended because the lock
    // came free.
    holder.kill();
    holder.waitForFinished();

    QVERIFY(seen);
    QVERIFY(wait_cursor);
    QVERIFY(rest_disabled);
    const bool english = language == QLatin1String("English");
    const QString& file = kBin;
    QCOMPARE(said, english ? QStringLiteral("Waiting for buildscript (process 4242) to finish "
                                            "writing %1 (up to 30 s)|Cancel")
                                 .arg(file)
                           : QStringLiteral(
                                 "正在等待buildscript (process 4242)完成写入%1（最多30秒）|取消")
                                 .arg(file));
    QCOMPARE(answerer.seen().size(), 0);
    QVERIFY(!QFile::exists(QStringLiteral("samples/ze7560_lpddr4x_new.bin")));
    QVERIFY(editor.centralWidget()->isEnabled());
    // The button must be gone, not merely hidden, since findChild finds hidden children too. A
    // leftover one would also be found by the next wait.
    QVERIFY(!editor.statusBar()->findChild<QPushButton*>(
        QStringLiteral("pushButton_lock_wait_cancel")));
    if (close) {
        // Polled, because the window may finish closing after the click has returned.
        QTRY_VERIFY(!editor.isVisible());
        return;
    }
    QVERIFY2(session.status().contains(
                 english ? QStringLiteral("the wait for buildscript (process "
                                          "4242) to finish writing it was "
                                          "cancelled")
                         : QStringLiteral("已取消等待buildscript (process 4242)完成写入")),
             qPrintable(session.status()));
    QVERIFY(editor.isVisible());
}

QTEST_MAIN(WriteConflictsTest)
#include "test_write_conflicts.moc"
