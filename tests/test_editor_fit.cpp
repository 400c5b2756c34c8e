#include "editor_session.h"
#include "modal_answerer.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// The editor window on a screen smaller than its form (a 2560x1440 display at scale 2 offers
// 1280x720), and resized by the user: the table follows the window, and every control, the
// status bar and the table's scroll bar stay in reach.
class EditorFitTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void startsWithinTheScreen_data();
    void startsWithinTheScreen();
    void tableFollowsTheWindow_data();
    void tableFollowsTheWindow();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kBin = QStringLiteral("samples/ze7560_lpddr4x.bin");
const QSize kForm(1179, 913);
const QRect kFormTable(10, 120, 1151, 741);

QList<QWidget*> shown_controls(Ui_login_ddrparam& editor) {
    QList<QWidget*> shown;
    for (QWidget* child :
         editor.centralWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden())
            shown.append(child);
    }
    return shown;
}

// Every control lies inside the window and on no other one, so each can be seen and clicked
// (the form lets the path fields touch their "..." buttons by a pixel).
void check_all_reachable(Ui_login_ddrparam& editor) {
    const QRect area = editor.centralWidget()->rect();
    const QList<QWidget*> shown = shown_controls(editor);
    for (QWidget* control : shown) {
        QVERIFY2(area.contains(control->geometry()), qPrintable(control->objectName()));
        for (QWidget* other : shown) {
            if (other != control)
                QVERIFY2(
                    !control->geometry().adjusted(1, 1, -1, -1).intersects(other->geometry()),
                    qPrintable(control->objectName() + QLatin1Char('/') + other->objectName()));
        }
    }
}

} // namespace

void EditorFitTest::init() {
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
}

void EditorFitTest::startsWithinTheScreen_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Chinese") << "中文";
    QTest::newRow("English") << "English";
}

void EditorFitTest::startsWithinTheScreen() {
    QFETCH(QString, language);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(screen.size(), QSize(1280, 720));
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    session.confirm_ddr_bin(kBin);
    QVERIFY(!editor.res_dict.isEmpty());
    session.confirm_ddr_bin(QStringLiteral("quibex"));
    session.confirm_loader(QStringLiteral("samples/ze7560_boot_loader.bin"));
    QVERIFY(editor.lineEdit_pack_args->isVisible());

    QVERIFY2(screen.contains(editor.frameGeometry()),
             qPrintable(QStringLiteral("%1x%2")
                            .arg(editor.frameGeometry().width())
                            .arg(editor.frameGeometry().height())));
    // The status bar, where most failures are told, is on the screen.
    QStatusBar* status = editor.statusBar();
    QVERIFY(status->isVisible());
    QVERIFY(screen.contains(QRect(status->mapToGlobal(QPoint()), status->size())));
    check_all_reachable(editor);
    // The table took what the window lost, and its scroll bar is in sight.
    QCOMPARE(editor.tableWidget->width(), kFormTable.width() - (kForm.width() - editor.width()));
    QVERIFY(editor.tableWidget->height() < kFormTable.height());
    QScrollBar* scroll = editor.tableWidget->verticalScrollBar();
    QVERIFY(scroll->isVisible());
    QVERIFY(scroll->maximum() > 0);
    QVERIFY(editor.rect().contains(QRect(scroll->mapTo(&editor, QPoint()), scroll->size())));
}

void EditorFitTest::tableFollowsTheWindow_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximised");
    QTest::newRow("maximised") << QSize() << true;
    QTest::newRow("wider and lower") << QSize(1260, 600) << false;
    QTest::newRow("as small as it goes") << QSize(300, 200) << false;
}

void EditorFitTest::tableFollowsTheWindow() {
    QFETCH(QSize, size);
    QFETCH(bool, maximised);
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    session.confirm_ddr_bin(QStringLiteral("bez_mugol"));
    session.confirm_ddr_bin(kBin);
    QVERIFY(editor.pushButton_all->isVisible());

    // At the form's size, the form's geometry; the right-hand controls measured from the table.
    editor.resize(kForm);
    QCOMPARE(editor.tableWidget->geometry(), kFormTable);
    const auto from_right = [&](QWidget* control) {
        return editor.tableWidget->geometry().right() - control->geometry().left();
    };
    const int return_at = from_right(editor.pushButton_return);
    const int all_at = from_right(editor.pushButton_all);
    const int logo_at = from_right(editor.label_ze_logo);
    const QRect generate = editor.pushButton_db_gen->geometry();
    const int below_table =
        editor.centralWidget()->height() - editor.tableWidget->geometry().bottom();

    if (maximised)
        editor.showMaximized();
    else
        editor.resize(size);
    QTRY_VERIFY(maximised ? editor.isMaximized()
                          : editor.size() == size.expandedTo(editor.minimumSize()));
    QCoreApplication::processEvents();
    if (maximised)
        QVERIFY(editor.width() > kForm.width() || editor.height() < kForm.height());

    QCOMPARE(editor.tableWidget->width(), kFormTable.width() + editor.width() - kForm.width());
    QCOMPARE(editor.centralWidget()->height() - editor.tableWidget->geometry().bottom(),
             below_table);
    QCOMPARE(from_right(editor.pushButton_return), return_at);
    QCOMPARE(from_right(editor.pushButton_all), all_at);
    QCOMPARE(from_right(editor.label_ze_logo), logo_at);
    QCOMPARE(editor.pushButton_db_gen->geometry(), generate);
    check_all_reachable(editor);
    QVERIFY(editor.tableWidget->verticalScrollBar()->isVisible());

    // Back at the form's size, back at the form's geometry.
    editor.showNormal();
    editor.resize(kForm);
    QTRY_COMPARE(editor.tableWidget->geometry(), kFormTable);
    QCOMPARE(editor.pushButton_return->geometry(), QRect(1080, 10, 75, 23));
    QCOMPARE(editor.lineEdit_pack_args->geometry(), QRect(700, 60, 311, 20));
}

// The small screen must exist before the application does.
int main(int argc, char** argv) {
    // Named relative to the current folder: a Windows drive's colon would end the option.
    QTemporaryDir config(QStringLiteral("ze_screens-XXXXXX"));
    const QString screens =
        QDir::current().relativeFilePath(config.filePath(QStringLiteral("screens.json")));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "scaled", "x": 0, "y": 0, "width": 1280,
                      "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit());
    QApplication app(argc, argv);
    EditorFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_editor_fit.moc"
