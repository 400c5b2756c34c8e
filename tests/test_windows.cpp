/*
 * Builds the start window and the editor window and checks them as a user meets them: texts,
 * places, focus, and the way from one window to the other. Most tests choose a chip and a language
 * in the start window, click its button and inspect the editor that w.editor() then returns. Each
 * test makes its own windows, while the workspace is shared by the whole run. The last test opens
 * no window and compares the wording of failures in both languages.
 */
#include "app/failure_text.h"
#include "app/login.h"
#include "app/login_ddrparam.h"
#include "modal_answerer.h"
#include "params/chip_table.h"
#include "workspace.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

#include <cerrno>

// The start window and a fresh editor window as the program builds them, run inside a
// workspace so the images resolve as they do from the staged folder.
class WindowsTest : public QObject {
    Q_OBJECT

private slots:
    void startWindowAtStart();
    void formGeometry_data();
    void formGeometry();
    void languageSwitch();
    void submit_data();
    void submit();
    void returnKeepsChoicesAndResubmitIsFresh();
    void enterPressesFocusedButton();
    void closingEditorEndsProgram();
    void messageBoxes_data();
    void messageBoxes();
    void everyCauseHasChineseWords();

private:
    // Made with the test object and kept until the run ends, so it serves every slot;
    // startWindowAtStart checks that it is valid.
    Workspace workspace_;
};

namespace {

// Shows the window before preparing it, in the constructor, so a test that declares one can use it
// on the next line. The window goes when the test's scope ends.
struct StartedWindow {
    login window;
    StartedWindow() {
        window.show();
        prepare_start_window(window);
    }
};

// Asks isHidden and not isVisible, because a child of a window that is not shown is invisible
// without having been hidden itself. Looking at direct children only keeps out the inner parts of
// the table. Names come in the order of the children, so callers compare order as well.
QStringList hidden_names(QWidget* root) {
    QStringList names;
    for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isHidden())
            names.append(child->objectName());
    }
    return names;
}

// isEnabled is also false below a disabled parent, so disabling the whole central widget would
// list every child here.
QStringList disabled_names(QWidget* root) {
    QStringList names;
    for (QWidget* child : root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isEnabled())
            names.append(child->objectName());
    }
    return names;
}

} // namespace

void WindowsTest::startWindowAtStart() {
    QVERIFY(workspace_.isValid());
    StartedWindow started;
    login& w = started.window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Zenkora Dramkit V1.01"));
    QCOMPARE(w.size(), QSize(487, 385));
    QVERIFY(!w.windowIcon().isNull());

    QStringList chips;
    for (int i = 0; i < w.comboBox->count(); ++i)
        chips.append(w.comboBox->itemText(i));
    QCOMPARE(chips, chip_table::chip_names());
    // The count and the two end names pin the chip table itself; comparing with chip_names alone
    // would still pass if the table lost an entry.
    QCOMPARE(chips.size(), 14);
    QCOMPARE(chips.first(), QStringLiteral("ZE7710"));
    QCOMPARE(chips.last(), QStringLiteral("Other"));
    QCOMPARE(w.comboBox->currentText(), QStringLiteral("ZE7710"));
    QVERIFY(!w.comboBox->isEditable());
    // family returns the name asked for, not the font the system found for it, so this holds on a
    // machine without Times.
    QCOMPARE(w.comboBox->font().family(), QStringLiteral("Times"));
    QCOMPARE(w.comboBox->font().pointSize(), 12);
    QCOMPARE(w.comboBox->font().weight(), QFont::Black);
    QCOMPARE(w.comboBox->styleSheet(), QStringLiteral("QComboBox{margin:3px};"));

    QCOMPARE(w.comboBox_2->count(), 2);
    QCOMPARE(w.comboBox_2->itemText(0), QStringLiteral("中文"));
    QCOMPARE(w.comboBox_2->itemText(1), QStringLiteral("English"));
    QCOMPARE(w.comboBox_2->currentText(), QStringLiteral("中文"));
    QVERIFY(!w.comboBox_2->isEditable());
    QCOMPARE(w.comboBox_2->styleSheet(), QStringLiteral("QComboBox{margin:3px};"));
    // The language selector must have no font of its own, unlike the chip selector above, and so
    // equals the application's font for its class.
    QCOMPARE(w.comboBox_2->font(), QApplication::font(w.comboBox_2));

    QCOMPARE(w.label->text(), QStringLiteral("请选择芯片平台："));
    QCOMPARE(w.pushButton->text(), QStringLiteral("确认"));
    QCOMPARE(w.label_2->text(), QStringLiteral("Language"));
    QVERIFY(w.label_ze_logo->text().isEmpty());
    // A label whose image could not be loaded has a null pixmap, so this also shows that the logo
    // was found.
    QVERIFY(!w.label_ze_logo->pixmap().isNull());
    QVERIFY(w.label_ze_logo->hasScaledContents());
    QVERIFY(w.statusbar->currentMessage().isEmpty());
}

// The two lists run in parallel: the name at index i belongs to the rectangle at index i, given as
// x, y, width and height. The order of names is itself under test, as creation order and as focus
// order, so a row must not be sorted for looks.
void WindowsTest::formGeometry_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<QRect>>("geometry");

    QTest::newRow("start window") << "login"
                                  << QStringList{"label",         "comboBox", "pushButton",
                                                 "label_ze_logo", "label_2",  "comboBox_2"}
                                  << QList<QRect>{{70, 110, 171, 16}, {70, 140, 361, 31},
                                                  {190, 190, 75, 23}, {340, 270, 93, 45},
                                                  {20, 20, 71, 31},   {100, 20, 91, 31}};
    // Names stand three to a line and rectangles four, so lines do not match up. The thirteenth of
    // each belongs together: tableWidget opens the fifth line of names and {10, 120, 1151, 741}
    // the fourth line of rectangles. A widget added to the form needs an entry at the same index
    // in both.
    QTest::newRow("editor window")
        << "editor" << QStringList{"pushButton_db_con",  "lineEdit_ddrbin",    "pushButton_db_gen",
                                   "pushButton_lpddr4",  "pushButton_lpddr4x", "pushButton_lpddr5",
                                   "lineEdit_loader",    "pushButton_ld_gen",  "pushButton_ld_con",
                                   "pushButton_db_sel",  "pushButton_ld_sel",  "pushButton_common",
                                   "tableWidget",        "pushButton_ddr3",    "pushButton_lpddr3",
                                   "pushButton_ddr4",    "pushButton_ddr2",    "pushButton_lpddr2",
                                   "pushButton_all",     "label_chip_name",    "label_ze_logo",
                                   "lineEdit_pack_args", "radioButton",        "pushButton_return"}
        << QList<QRect>{
               {400, 30, 75, 23},    {10, 30, 341, 21},  {540, 30, 141, 23}, {170, 90, 75, 23},
               {250, 90, 75, 23},    {90, 90, 75, 23},   {10, 60, 341, 21},  {540, 60, 141, 23},
               {400, 60, 75, 23},    {350, 30, 31, 21},  {350, 60, 31, 21},  {10, 90, 75, 23},
               {10, 120, 1151, 741}, {570, 90, 75, 23},  {330, 90, 75, 23},  {490, 90, 75, 23},
               {650, 90, 75, 23},    {410, 90, 75, 23},  {1080, 90, 75, 23}, {10, 10, 331, 16},
               {1070, 40, 93, 45},   {700, 60, 311, 20}, {700, 30, 171, 21}, {1080, 10, 75, 23}};
}

void WindowsTest::formGeometry() {
    QFETCH(QString, form);
    QFETCH(QStringList, order);
    QFETCH(QList<QRect>, geometry);

    login start;
    Ui_login_ddrparam editor;
    // The casts give both branches the common base type, without which the conditional has no
    // single type. Both windows exist in each row, but only the chosen one is shown.
    QMainWindow* window = form == QLatin1String("login") ? static_cast<QMainWindow*>(&start)
                                                         : static_cast<QMainWindow*>(&editor);
    window->show();
    QWidget* central = window->centralWidget();
    QCOMPARE(central->objectName(), QStringLiteral("centralwidget"));
    // With no layout, nothing but the form's own coordinates places the widgets.
    QVERIFY(central->layout() == nullptr);

    QStringList created;
    // Qt keeps children in the order they were added to the parent, so the names come out in
    // creation order.
    for (QWidget* child : central->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        created.append(child->objectName());
    QCOMPARE(created, order);

    // At start, on a screen that holds it, each widget is where the form puts it; the start
    // window keeps that when enlarged (the editor's growth is tested with its table).
    const auto check_geometry = [&] {
        for (int i = 0; i < order.size(); ++i) {
            // The lookup finds a widget for each name, since the comparison of created with order
            // has already passed. A failed check in here leaves only the lambda; the failure is
            // recorded and the slot goes on.
            QWidget* child = central->findChild<QWidget*>(order.at(i));
            QCOMPARE(child->geometry(), geometry.at(i));
        }
    };
    // Only the editor's size is pinned here; that of the start window is checked in
    // startWindowAtStart.
    QCOMPARE(window->size(), form == QLatin1String("login") ? window->size() : QSize(1179, 913));
    check_geometry();
    if (form == QLatin1String("login")) {
        // Any widget tied to the window's edges would move or grow now.
        window->resize(window->size() + QSize(300, 200));
        check_geometry();
    }

    // The keyboard focus follows the creation order.
    QWidget* first = central->findChild<QWidget*>(order.first());
    QStringList focus;
    QWidget* widget = first;
    // The focus chain is a ring through all widgets of the window, including the window itself and
    // the inner parts of compound widgets, so only direct children of the central widget are
    // noted. The test stands at the end because the walk begins on the widget that also ends it.
    do {
        if (widget->parentWidget() == central)
            focus.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != first);
    QCOMPARE(focus, order);
}

void WindowsTest::languageSwitch() {
    StartedWindow started;
    login& w = started.window;
    // Selecting the entry is enough to change the texts; no button is pressed.
    w.comboBox_2->setCurrentText(QStringLiteral("English"));
    QCOMPARE(w.label->text(), QStringLiteral("Select the chip platform: "));
    QCOMPARE(w.pushButton->text(), QStringLiteral("submit"));
    QCOMPARE(w.label_2->text(), QStringLiteral("Language"));
    // The title and the chip names do not depend on the language.
    QCOMPARE(w.windowTitle(), QStringLiteral("Zenkora Dramkit V1.01"));
    QCOMPARE(w.comboBox->itemText(0), QStringLiteral("ZE7710"));

    // Going back shows that the Chinese texts are set again and are not just the ones the form
    // started with.
    w.comboBox_2->setCurrentText(QStringLiteral("中文"));
    QCOMPARE(w.label->text(), QStringLiteral("请选择芯片平台："));
    QCOMPARE(w.pushButton->text(), QStringLiteral("确认"));
}

void WindowsTest::submit_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QStringList>("texts"); // ddr placeholder, confirm, gen, ld gen, return, radio
    QTest::addColumn<QString>("status");

    const QStringList chinese{"请选择或输入文件路径", "确定", "生成ddr bin",
                              "生成loader",           "返回", "覆盖原始文件"};
    const QStringList english{"Select ddr bin file", "submit", "Create ddr bin",
                              "Create loader",       "Return", "Overwrite File"};
    // This chip is a single entry with a slash in its name, and the editor must receive it whole
    // rather than split in two.
    QTest::newRow("Chinese, two-name chip")
        << "中文"
        << "ZE7560/ZE7561" << chinese
        << "Ready: 请点击【...】选择要修改的文件或者输入文件路径后点击【确认】";
    QTest::newRow("English, generic chip")
        << "English"
        << "Other" << english << "Ready: clicked [...] to select ddr bin file";
    QTest::newRow("English, first chip")
        << "English"
        << "ZE7710" << english << "Ready: clicked [...] to select ddr bin file";
}

void WindowsTest::submit() {
    QFETCH(QString, language);
    QFETCH(QString, chip);
    QFETCH(QStringList, texts);
    QFETCH(QString, status);

    StartedWindow started;
    login& w = started.window;
    // In a selector that is not editable, a text missing from the list leaves the choice as it
    // was. The later check of chip_name would catch such a slip in a row.
    w.comboBox->setCurrentText(chip);
    w.comboBox_2->setCurrentText(language);
    // The click is handled before mouseClick returns, so the editor can be fetched on the next
    // statement.
    QTest::mouseClick(w.pushButton, Qt::LeftButton);

    Ui_login_ddrparam* editor = w.editor();
    QVERIFY(editor);
    // The start window is out of sight but still alive, which the return button relies on.
    QVERIFY(!w.isVisible());
    QVERIFY(editor->isVisible());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Zenkora Dramkit V1.01"));
    QCOMPARE(editor->size(), QSize(1179, 913));
    QCOMPARE(editor->chip_name, chip);
    QCOMPARE(editor->language, language);
    QCOMPARE(editor->label_chip_name->text(), QStringLiteral("CHIP:") + chip);
    QVERIFY(!editor->label_ze_logo->pixmap().isNull());
    QVERIFY(editor->label_ze_logo->hasScaledContents());

    // Gathered in the order of the texts column; a change to one list needs the same change in the
    // other.
    QCOMPARE(
        QStringList({editor->lineEdit_ddrbin->placeholderText(), editor->pushButton_db_con->text(),
                     editor->pushButton_db_gen->text(), editor->pushButton_ld_gen->text(),
                     editor->pushButton_return->text(), editor->radioButton->text()}),
        texts);
    QCOMPARE(editor->statusBar()->currentMessage(), status);
    // Texts without an English version, and those that are the same in both languages.
    QCOMPARE(editor->lineEdit_loader->placeholderText(),
             QStringLiteral("请选择或输入loader文件路径"));
    QCOMPARE(editor->pushButton_ld_con->text(), QStringLiteral("确定"));
    QCOMPARE(editor->pushButton_db_sel->text(), QStringLiteral("..."));
    QCOMPARE(editor->pushButton_all->text(), QStringLiteral("ALL"));
    QCOMPARE(editor->pushButton_lpddr4x->text(), QStringLiteral("LPDDR4X"));

    // No file chosen is held as the word null, not as an empty string, so a test with isEmpty
    // would take it for a path.
    QCOMPARE(editor->ddr_bin_file_path, QStringLiteral("null"));
    QCOMPARE(editor->loader_file_path, QStringLiteral("null"));
    QCOMPARE(editor->loader_pack_extra, QStringLiteral("null"));
    QVERIFY(editor->res_dict.isEmpty());
    // The optional must hold a dictionary and that dictionary must be empty. The left side guards
    // the access on the right.
    QVERIFY(editor->loader_params_dict.has_value() && editor->loader_params_dict->isEmpty());

    QWidget* central = editor->centralWidget();
    // At the start the loader controls are out of sight. These lists follow the creation order
    // given in formGeometry_data, so names have to be kept in that order.
    QCOMPARE(hidden_names(central),
             QStringList({"lineEdit_loader", "pushButton_ld_gen", "pushButton_ld_con",
                          "pushButton_ld_sel", "pushButton_all", "lineEdit_pack_args"}));
    // pushButton_all is in both lists, so showing it is not enough to make it usable; it must be
    // enabled too.
    QCOMPARE(disabled_names(central),
             QStringList({"pushButton_db_gen", "pushButton_lpddr4", "pushButton_lpddr4x",
                          "pushButton_lpddr5", "pushButton_common", "pushButton_ddr3",
                          "pushButton_lpddr3", "pushButton_ddr4", "pushButton_ddr2",
                          "pushButton_lpddr2", "pushButton_all"}));
    // Hidden, yet enabled: the opposite of pushButton_db_gen, which is in view but disabled.
    QVERIFY(editor->pushButton_ld_gen->isEnabled());
    QVERIFY(editor->lineEdit_ddrbin->text().isEmpty());
    QVERIFY(!editor->radioButton->isChecked());
    QCOMPARE(editor->tableWidget->rowCount(), 0);
    QCOMPARE(editor->tableWidget->columnCount(), 0);
    QVERIFY(editor->acceptDrops());
}

void WindowsTest::returnKeepsChoicesAndResubmitIsFresh() {
    StartedWindow started;
    login& w = started.window;
    w.comboBox->setCurrentText(QStringLiteral("ZU2100"));
    w.comboBox_2->setCurrentText(QStringLiteral("English"));
    QTest::mouseClick(w.pushButton, Qt::LeftButton);
    Ui_login_ddrparam* first = w.editor();
    // Leaves traces in the first editor, a path and a status text, that must not turn up in the
    // second.
    first->lineEdit_ddrbin->setText(QStringLiteral("some/path.bin"));
    first->statusBar()->showMessage(QStringLiteral("something else"));

    QTest::mouseClick(first->pushButton_return, Qt::LeftButton);
    // Reads the editor after the click that left it, so the return button must not delete it on
    // the spot.
    QVERIFY(!first->isVisible());
    QVERIFY(w.isVisible());
    // The choices survive because the same start window is shown again, with its language still
    // applied.
    QCOMPARE(w.comboBox->currentText(), QStringLiteral("ZU2100"));
    QCOMPARE(w.comboBox_2->currentText(), QStringLiteral("English"));
    QCOMPARE(w.label->text(), QStringLiteral("Select the chip platform: "));

    w.comboBox->setCurrentText(QStringLiteral("Other"));
    QTest::mouseClick(w.pushButton, Qt::LeftButton);
    // Fetched anew, since the pointer to the first editor need not be the current one after a
    // second submit. Freshness is judged by content: the new chip, an empty path and the opening
    // status text.
    Ui_login_ddrparam* second = w.editor();
    QVERIFY(second->isVisible());
    QCOMPARE(second->label_chip_name->text(), QStringLiteral("CHIP:Other"));
    QVERIFY(second->lineEdit_ddrbin->text().isEmpty());
    QCOMPARE(second->tableWidget->rowCount(), 0);
    QCOMPARE(second->statusBar()->currentMessage(),
             QStringLiteral("Ready: clicked [...] to select ddr bin file"));
}

void WindowsTest::enterPressesFocusedButton() {
    StartedWindow started;
    login& w = started.window;
    QApplication::setActiveWindow(&w);
    // Key events go to the focus widget, and there is none until the window is active, so the test
    // has to wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The keyboard's road: Tab from the selectors onto the submit button, then Enter.
    w.comboBox->setFocus(Qt::TabFocusReason);
    // The limit of five keeps the loop from running on when Tab never reaches the button; the
    // comparison after it then fails. By the focus order checked in formGeometry, the button comes
    // right after the chip selector.
    for (int tabs = 0; tabs < 5 && QApplication::focusWidget() != w.pushButton; ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.pushButton);
    // Push buttons are auto-default in dialogs but not in a main window, so a response to Enter
    // cannot be taken for granted here.
    QTest::keyClick(w.pushButton, Qt::Key_Return);
    QVERIFY(w.editor());
    QVERIFY(w.editor()->isVisible());
    QVERIFY(!w.isVisible());
}

void WindowsTest::closingEditorEndsProgram() {
    StartedWindow started;
    QTest::mouseClick(started.window.pushButton, Qt::LeftButton);
    Ui_login_ddrparam* editor = started.window.editor();
    // A timer of zero only queues the close until exec below runs its loop. Closed directly, the
    // window would be gone before there was a loop to end.
    QTimer::singleShot(0, editor, [editor] { editor->close(); });
    // Ends the loop with code 99 after ten seconds if closing the editor does not, so the test
    // fails instead of hanging.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool timed_out = false;
    connect(&watchdog, &QTimer::timeout, [&timed_out] {
        timed_out = true;
        QApplication::exit(99);
    });
    watchdog.start(10000);
    const int code = QApplication::exec();
    QVERIFY(!timed_out);
    // Qt quits with 0 when the last visible window closes; the hidden start window must not keep
    // the program running.
    QCOMPARE(code, 0);
}

void WindowsTest::messageBoxes_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("title");
    // The icon travels as an int, the form in which it is compared with the box that was seen.
    QTest::addColumn<int>("icon");
    QTest::newRow("warning") << 0 << "Warning" << int(QMessageBox::Warning);
    QTest::newRow("information") << 1 << "Information" << int(QMessageBox::Information);
    QTest::newRow("error") << 2 << "Error" << int(QMessageBox::Critical);
}

void WindowsTest::messageBoxes() {
    QFETCH(int, which);
    QFETCH(QString, title);
    QFETCH(int, icon);

    Ui_login_ddrparam editor;
    // Set by hand, because this editor is made without the start window that normally passes the
    // language on.
    editor.language = QStringLiteral("English");
    editor.show();
    // Has to be in place before the box opens: a modal box holds up its caller until somebody
    // answers it.
    ModalAnswerer answerer;
    // Chinese and English mixed, with the row's number at the end, so the box must show the
    // message unaltered and must be the one this row asked for.
    const QString text = QStringLiteral("请确认 message %1").arg(which);
    if (which == 0)
        editor.show_warning_message(text);
    else if (which == 1)
        editor.show_information_message(text);
    else
        editor.show_error_message(text);

    // Checked before first() is used, which needs a list that is not empty.
    QCOMPARE(answerer.seen().size(), 1);
    const SeenModal& box = answerer.seen().first();
    QCOMPARE(box.class_name, QStringLiteral("QMessageBox"));
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.buttons.size(), 1);
}

// Every cause of a failure, its fields filled, is worded in Chinese: none of the English
// words of its English text reach the Chinese window, save the names both languages share.
void WindowsTest::everyCauseHasChineseWords() {
    const QStringList shared = {"loader", "flash", "data", "boot", "GBK", "Qt", "MB"};
    // From the first cause after None to the last one of the enumeration.
    for (int c = int(Failure::Cause::IsFolder); c <= int(Failure::Cause::LockFileNotMade); ++c) {
        // The loop steps through the enumeration by number, so a new cause is covered only if it
        // stands between the two named ends. The kind stays the same throughout; only the cause
        // varies.
        Failure failure{Failure::Kind::BadListing, Failure::Cause(c), QStringLiteral("a.bin")};
        // The values are chosen so that they add no word to the comparison below: /w yields the
        // single letter w, which is skipped, and the digits yield nothing.
        failure.other_path = QStringLiteral("/w");
        failure.detail = QStringLiteral("471");
        failure.line = 3;
        failure.count = 9;
        failure.expected = 7;
        const QString english = reason_text(failure, QStringLiteral("English"));
        const QString chinese = reason_text(failure, QStringLiteral("中文"));
        QVERIFY2(!chinese.isEmpty() && chinese != english, qPrintable(english));
        for (const QString& word :
             english.split(QRegularExpression(QStringLiteral("[^A-Za-z]+")), Qt::SkipEmptyParts)) {
            // contains looks for a piece of text, so a short English word would also be found
            // inside a longer Latin one. The shared names are matched by exact case.
            if (word.size() > 1 && !shared.contains(word))
                QVERIFY2(!chinese.contains(word), qPrintable(english + " / " + chinese));
        }
    }
    // A system error without words of the window's own is the system's text.
    const Failure loop = Failure::system(Failure::Kind::ReadFailed, QStringLiteral("a.bin"), ELOOP);
    // ELOOP stands for the errors passed through: even the Chinese window shows the system's text.
    QCOMPARE(reason_text(loop, QStringLiteral("中文")), system_error_text(ELOOP));
    // ENOSPC is the contrast, an error for which the window has Chinese words of its own.
    const Failure full =
        Failure::system(Failure::Kind::WriteFailed, QStringLiteral("a.bin"), ENOSPC);
    QCOMPARE(reason_text(full, QStringLiteral("中文")), QStringLiteral("磁盘空间不足"));
}

// Creates a full QApplication, which widgets need, so a Qt platform plugin must be available where
// this runs.
QTEST_MAIN(WindowsTest)
#include "test_windows.moc"
