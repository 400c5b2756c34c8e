#include "editor_session.h"
#include "modal_answerer.h"
#include "workspace.h"

#include <QComboBox>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// The window and zdk open and write through the same engine: the same edit gives the same
// bytes, and a target that is no regular file is refused by both.
class FrontEndsAgreeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sameEditSameBytes_data();
    void sameEditSameBytes();
    void windowRefusesTargetThatIsNoFile();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

int zdk(const QStringList& arguments) {
    QProcess process;
    process.start(staged_dir() + QStringLiteral("/zdk"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace

void FrontEndsAgreeTest::init() {
    // A loader's header holds the time it was packed: the two packs of a case share it.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
}

void FrontEndsAgreeTest::sameEditSameBytes_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("chip");
    QTest::newRow("DDR bin") << "ze7560_lpddr4x.bin"
                             << "ZE7560/ZE7561";
    QTest::newRow("loader") << "ze7560_boot_loader.bin"
                            << "ZE7560/ZE7561";
}

void FrontEndsAgreeTest::sameEditSameBytes() {
    QFETCH(QString, sample);
    QFETCH(QString, chip);
    const QString source = QStringLiteral("samples/") + sample;
    const QString copy = QStringLiteral("by_zdk_") + sample;
    QVERIFY(QFile::copy(source, copy));

    EditorSession session(chip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(source);
    Ui_login_ddrparam& editor = session.editor();
    QTableWidget& table = *editor.tableWidget;
    const int row = row_of(table, QStringLiteral("uart_baud"));
    QVERIFY(row >= 0);
    // An options row is edited through its list, as a person does.
    if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(row, 1)))
        combo->setCurrentText(QStringLiteral("115200"));
    else
        table.item(row, 1)->setText(QStringLiteral("115200"));
    const bool loader = editor.pushButton_ld_gen->isVisible();
    QTest::mouseClick(loader ? editor.pushButton_ld_gen : editor.pushButton_db_gen, Qt::LeftButton);
    const QString by_window =
        QString(source).replace(QStringLiteral(".bin"), QStringLiteral("_new.bin"));
    QVERIFY2(QFileInfo::exists(by_window), qPrintable(session.status()));

    QCOMPARE(zdk({QStringLiteral("set"), copy, QStringLiteral("uart_baud=115200"),
                  QStringLiteral("--chip"), chip, QStringLiteral("-o"), QStringLiteral("zdk.bin")}),
             0);
    QCOMPARE(workspace_->read_file(QStringLiteral("zdk.bin")), workspace_->read_file(by_window));
    QVERIFY(workspace_->read_file(by_window) != workspace_->read_file(source));
}

void FrontEndsAgreeTest::windowRefusesTargetThatIsNoFile() {
    const QString bin = QStringLiteral("samples/ze7560_lpddr4x.bin");
    const QString fifo = QStringLiteral("samples/ze7560_lpddr4x_new.bin");
#ifdef Q_OS_WIN
    QSKIP("Windows has no named pipe in the file system to put in the target's place");
#else
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QByteArray before = workspace_->read_file(bin);

    EditorSession session(QStringLiteral("ZE7560/ZE7561"), QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(bin);
    answerer.clear();
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QVERIFY2(session.status().startsWith(QStringLiteral("Error")), qPrintable(session.status()));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
    QVERIFY2(answerer.texts().first().contains(fifo), qPrintable(answerer.texts().first()));
    QVERIFY(QFileInfo::exists(fifo) && !QFileInfo(fifo).isFile());
    QCOMPARE(workspace_->read_file(bin), before);
#endif
}

QTEST_MAIN(FrontEndsAgreeTest)
#include "test_front_ends_agree.moc"
