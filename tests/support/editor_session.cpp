/*
 * Drives the program's windows from tests through the widgets a user would touch. Constructing a
 * session picks chip and language in the start window and presses its button; the methods then act
 * on the window that editor() returns, confirming files, dropping data and reading the status bar.
 * The free functions work on any table or file: they read cells, write GBK description tables, get
 * a DDR bin's parameters through dramkit, and pick an entry from a value's context menu.
 */
#include "editor_session.h"

#include "core/tool_runner.h"
#include "gbk.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Both choices must be set before the click that uses them. On a combo box that cannot be edited,
// setCurrentText changes nothing when no entry has that text.
EditorSession::EditorSession(const QString& chip, const QString& language) {
    start_.show();
    prepare_start_window(start_);
    start_.comboBox->setCurrentText(chip);
    start_.comboBox_2->setCurrentText(language);
    QTest::mouseClick(start_.pushButton, Qt::LeftButton);
}

void EditorSession::confirm_ddr_bin(const QString& path) {
    editor().lineEdit_ddrbin->setText(path);
    QTest::mouseClick(editor().pushButton_db_con, Qt::LeftButton);
}

void EditorSession::confirm_loader(const QString& path) {
    editor().lineEdit_loader->setText(path);
    // Calls the handler directly, so unlike the mouse click in confirm_ddr_bin it runs even while
    // the button is disabled.
    editor().clicked_button_ld_con();
}

namespace {

// Takes ownership of data, which must come from new. The events hold only the pointer, so it is
// deleted after both have been handled; sendEvent returns only then.
void drop(Ui_login_ddrparam& editor, QMimeData* data) {
    // A drop reaches only the widget that accepted the drag entering it, as with a real drag.
    QDragEnterEvent enter(QPoint(500, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &enter);
    QDropEvent event(QPointF(500, 20), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &event);
    delete data;
}

} // namespace

void EditorSession::drop_file(const QString& path) {
    // File managers offer the URL list and its plain-text form.
    const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
    auto* data = new QMimeData;
    data->setUrls({url});
    data->setText(QString::fromUtf8(url.toEncoded()) + QStringLiteral("\r\n"));
    drop(editor(), data);
}

// Offers plain text with no URL list, so the path has to come from the text.
void EditorSession::drop_text(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    drop(editor(), data);
}

QString EditorSession::status() {
    return editor().statusBar()->currentMessage();
}

QStringList column_texts(const QTableWidget& table, int column) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem* item = table.item(row, column);
        // A cell without an item gives an empty string, which keeps each list index equal to its
        // row number.
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

// Compares the first column and returns the first matching row, or -1.
int row_of(const QTableWidget& table, const QString& name) {
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.item(row, 0) && table.item(row, 0)->text() == name)
            return row;
    }
    return -1;
}

void write_description_table(const QString& path, const QString& csv_text) {
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(to_gbk(csv_text));
}

DdrParamSet dump_with_dramkit(const QString& ddr_bin) {
    QTemporaryDir scratch;
    const QString dump = scratch.filePath(QStringLiteral("dump.txt"));
    // The tool's path is relative, so the current directory must be the one that holds resource/.
    run_tool(QStringLiteral("resource/tools/dramkit"), {QStringLiteral("-g"), dump, ddr_bin});
    QFile in(dump);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return modify_ddr_bin::parse_param_text(QString::fromUtf8(in.readAll()));
}

bool choose_from_value_menu(QWidget& window, QTableWidget& table, int row, const QString& entry) {
    bool found = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopping first prevents a second pick, and the stopped timer is also the sign that a
        // menu was seen.
        poll.stop();
        for (QAction* action : menu->actions()) {
            if (action->text() == entry && action->isEnabled()) {
                found = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        // Without this the menu's loop would go on, and the click that opened it would not return.
        menu->close();
    });
    poll.start();
    // The row has to be scrolled into view first, as the click position is taken from where the
    // cell is shown.
    table.scrollToItem(table.item(row, 0));
    QWidget* target = table.viewport();
    QPoint at = table.visualItemRect(table.item(row, 1)).center();
    // A widget set on the cell covers it, so the click is aimed at that widget's own centre.
    if (QWidget* combo = table.cellWidget(row, 1)) {
        target = combo;
        at = combo->rect().center();
    }
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      target->mapTo(&window, at));
    // The menu runs its own loop inside the click; a menu that never opened leaves no entry.
    const bool menu_seen = QTest::qWaitFor([&] { return !poll.isActive(); }, 2000);
    QApplication::setActiveWindow(&window);
    return menu_seen && found;
}
