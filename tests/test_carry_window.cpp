/*
 * Drives the editor window through its menu, dialogs, keys and buttons, and checks what the table
 * shows, what the status line says and what ends up in files. Before each test init makes a new
 * workspace with both release 2 images and a board image tuned from release 1. An Editor then
 * opens a file, and its ModalAnswerer must be given its answers before the click that brings up a
 * dialog, because that click does not return until the dialog closes. The window's res_dict holds
 * the values of all DRAM types while the table shows one type at a time, so the tests look at
 * both.
 */
#include "app/value_marks.h"
#include "core/tool_runner.h"
#include "editor_session.h"
#include "image/image_writer.h"
#include "image/opened_image.h"
#include "modal_answerer.h"
#include "workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QtTest>

#include <memory>

// The editor's carry, through the real window: release 2 of the ZE7560 sample open, the board's
// tuning of release 1 carried onto it from the table's menu, and a comparison with the board.
class TestCarryWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and around each data row, so no
    // file written by one run is seen by the next.
    void init();
    void cleanup();
    void carried_values_are_shown_before_anything_is_written_data();
    void carried_values_are_shown_before_anything_is_written();
    void the_board_s_value_is_taken_and_generate_writes_what_is_shown();
    void undo_takes_the_whole_carry_back();
    void a_carry_onto_a_loader_leaves_its_components_alone();
    void compare_marks_every_differing_row();

private:
    std::unique_ptr<Workspace> ws_;
};

namespace {

// The file names are relative and are made absolute with QDir::current(), so the tests depend on
// the workspace being the current directory.
const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kRelease1 = QStringLiteral("samples/ze7560_lpddr4x.bin");
const QString kRelease2 = QStringLiteral("ze7560_lpddr4x_r2.bin");
const QString kBoard = QStringLiteral("board.bin");

// The board's tuning of release 1: two COMMON values carried, one LPDDR4X value carried, the
// change release 2 made too, one it changed otherwise and one it dropped.
const QList<QPair<QString, QString>> kTuning = {
    {"rx_dqs_margin_ps", "55"}, {"uart_baud", "115200"},    {"lp4x_phy_odt_ohm", "80"},
    {"lp4x_vref_dq", "0x16"},   {"train_retry_count", "4"}, {"dump_regs_on_fail", "0"}};

// Makes a tuned copy of a release by the same open, edit and write steps an image normally takes.
// It serves both kinds of image: pack options stay empty for a plain one and are taken from the
// image itself for a loader. False means that the image did not open, the edit did not start or
// the write failed.
bool tune(const QString& release_1, const QString& board) {
    const OpenResult opened = open_image(release_1, kChip);
    if (!opened.image.ok())
        return false;
    const OpenedImage& image = opened.image.value();
    Outcome<ImageEdit> edit = ImageEdit::start(image, kChip);
    if (!edit.ok())
        return false;
    edit.value().store(kTuning, EditChange::Origin::Command);
    WriteRequest request{image.kind, WriteTarget::to(board), QString()};
    if (image.is_loader())
        request.pack_options = pack_options_for(image, kChip);
    return write_image(edit.value(), plan_write(edit.value(), request)).ok();
}

// Any language other than English selects the Chinese text.
QString pick(const QString& language, const char* en, const char* zh) {
    return QString::fromUtf8(language == QLatin1String("English") ? en : zh);
}

// One component of a loader, as the boot-image tool unpacks it.
QByteArray component(const QString& loader, const QString& name) {
    // Unpacks into a directory that is deleted on return, so the bytes are read out first. If the
    // tool fails or the loader has no such component, the result is an empty array.
    QTemporaryDir into;
    run_tool(QStringLiteral("resource/tools/ldrjoin"),
             {QStringLiteral("unpack"), QStringLiteral("-i"), loader, QStringLiteral("-o"),
              into.path()});
    QFile in(into.filePath(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The style is checked as well as the colour because a brush that was never set still reports a
// colour.
bool marked(const QTableWidgetItem* cell, value_marks::Mark mark) {
    return cell && cell->background().style() != Qt::NoBrush &&
           cell->background().color() == value_marks::colour(mark);
}

// A leftover tooltip counts as a mark too. A missing cell is neither marked nor unmarked, so a
// wrong name fails both checks.
bool unmarked(const QTableWidgetItem* cell) {
    return cell && cell->background().style() == Qt::NoBrush && cell->toolTip().isEmpty();
}

void drop_onto(QWidget& field, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
    QMimeData data;
    data.setUrls({url});
    // The file is offered as a URL and also as encoded text with a line end. A field that merely
    // inserted the text would hold a file URL and not the local path that the tests expect.
    data.setText(QString::fromUtf8(url.toEncoded()) + QStringLiteral("\r\n"));
    // Through the window system's entry, so Qt itself picks the widget under the pointer.
    QWidget& window = *field.window();
    const QPoint at = field.mapTo(&window, field.rect().center());
    // The enter event has to come first, since Qt picks the target widget on it and sends the drop
    // there. sendEvent returns after delivery, so the events and their data can live on the stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &drop);
}

// The editor with a file open, its window active so that clicks reach it as a person's do.
struct Editor {
    // Declared before the two references because members are initialised in this order and both
    // refer into the session.
    EditorSession session;
    ModalAnswerer answerer;
    Ui_login_ddrparam& window;
    QTableWidget& table;

    Editor(const QString& language, const QString& file, bool loader = false)
        : session(kChip, language)
        , window(session.editor())
        , table(*session.editor().tableWidget) {
        QApplication::setActiveWindow(&window);
        if (loader)
            session.confirm_loader(file);
        else
            session.confirm_ddr_bin(file);
        // Lets pending window events run. The clear after it drops dialogs seen while opening, so
        // seen() starts with those the test itself causes.
        QTest::qWait(10);
        answerer.clear();
    }

    int row(const QString& name) const { return row_of(table, name); }
    QTableWidgetItem* cell(const QString& name) const { return table.item(row(name), 1); }
    // A row with a choice list shows its value in a combo box and not in the item's text, so the
    // combo is asked first. A row with neither gives an empty string.
    QString value(const QString& name) const {
        if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(row(name), 1)))
            return combo->currentText();
        return cell(name) ? cell(name)->text() : QString();
    }

    // A right click on the value of NAME and a click on the menu entry that reads `entry`;
    // false when the menu had no such entry.
    bool choose_from_menu(const QString& name, const QString& entry) {
        return choose_from_value_menu(window, table, row(name), entry);
    }

    // The carry from the menu, its two files dropped onto the dialog's fields or typed in.
    bool carry(const QString& old_release, const QString& board, bool by_drop) {
        // Runs later, while the dialog is open inside choose_from_menu. The paths are captured by
        // value because the answerer keeps the function after this call has returned.
        answerer.set_dialog_answer([=](QDialog& dialog) {
            auto* old_field = dialog.findChild<QLineEdit*>(QStringLiteral("old_release"));
            auto* board_field = dialog.findChild<QLineEdit*>(QStringLiteral("board_image"));
            if (by_drop) {
                drop_onto(*old_field, old_release);
                drop_onto(*board_field, board);
            } else {
                QTest::keyClicks(old_field, old_release);
                QTest::keyClicks(board_field, board);
            }
            QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
            // A disabled OK would ignore the click and leave the modal dialog waiting, so the
            // dialog is rejected instead.
            if (ok->isEnabled())
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                dialog.reject();
        });
        // The result tells only that the menu had the entry, not that values were carried; the
        // callers check that through the values and the status.
        return choose_from_menu(
            QStringLiteral("uart_id"),
            pick(session.editor().language, "Carry over changes…", "沿用修改…"));
    }
};

} // namespace

void TestCarryWindow::init() {
    ws_ = std::make_unique<Workspace>();
    QVERIFY(ws_->isValid());
    // Only the release 2 images are copied here; the tests find the release 1 images under samples
    // in the workspace.
    for (const QString name : {"ze7560_lpddr4x_r2.bin", "ze7560_r2_boot_loader.bin"})
        QVERIFY(QFile::copy(fixture_file(name), ws_->file(name)));
    QVERIFY(tune(kRelease1, ws_->file(kBoard)));
}

void TestCarryWindow::cleanup() {
    ws_.reset();
}

void TestCarryWindow::carried_values_are_shown_before_anything_is_written_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("by_drop");
    QTest::newRow("中文, files dropped") << "中文" << true;
    QTest::newRow("English, paths typed") << "English" << false;
}

void TestCarryWindow::carried_values_are_shown_before_anything_is_written() {
    QFETCH(QString, language);
    QFETCH(bool, by_drop);
    Editor editor(language, kRelease2);
    QCOMPARE(editor.value("train_retry_count"), QStringLiteral("5"));
    QVERIFY(editor.carry(kRelease1, kBoard, by_drop));

    const QList<SeenModal>& seen = editor.answerer.seen();
    // The carry dialog first, then the warning about conflicts.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.at(0).title, pick(language, "Carry over changes", "沿用修改"));
    QCOMPARE(seen.at(1).title, QStringLiteral("Warning"));
    QCOMPARE(seen.at(1).icon, int(QMessageBox::Warning));
    QCOMPARE(seen.at(1).text,
             pick(language,
                  "The board and the new release both changed these parameters; they keep the "
                  "new release's value:\n\n"
                  "dump_regs_on_fail: old release 1, board 0, new release (none)\n"
                  "train_retry_count: old release 3, board 4, new release 5",
                  "以下参数在板卡镜像和新版本中都被修改，保留新版本的值：\n\n"
                  "dump_regs_on_fail：旧版本1，板卡0，新版本（无）\n"
                  "train_retry_count：旧版本3，板卡4，新版本5"));
    const QString board_path = QDir::current().absoluteFilePath(kBoard);
    // The six tuned names add up as 3 + 1 + 2: rx_dqs_margin_ps, uart_baud and lp4x_phy_odt_ohm
    // carried, lp4x_vref_dq already there, train_retry_count and dump_regs_on_fail in conflict.
    // The path reads as it was entered, absolute after a drop and relative when typed.
    QCOMPARE(editor.session.status(),
             pick(language,
                  "OK: 3 value(s) carried over from %1, 1 already there, 2 conflict(s); nothing "
                  "is written until you generate.",
                  "OK：已从%1沿用3个值，1个已相同，2个冲突；点击【生成】后才写入文件。")
                 .arg(by_drop ? board_path : kBoard));

    // Carried values carry the change mark, naming where they came from.
    QCOMPARE(editor.value("rx_dqs_margin_ps"), QStringLiteral("55"));
    QVERIFY(marked(editor.cell("rx_dqs_margin_ps"), value_marks::Mark::Changed));
    QCOMPARE(editor.cell("rx_dqs_margin_ps")->toolTip(),
             pick(language, "was: 40\ncarried over from the board's image %1 (old release: 40)",
                  "原值：40\n沿用自板卡镜像%1（旧版本：40）")
                 .arg(by_drop ? board_path : kBoard));
    QCOMPARE(editor.value("uart_baud"), QStringLiteral("115200"));
    // A conflict keeps release 2's value, in a colour of its own.
    QCOMPARE(editor.value("train_retry_count"), QStringLiteral("5"));
    QVERIFY(marked(editor.cell("train_retry_count"), value_marks::Mark::Conflict));
    QCOMPARE(editor.cell("train_retry_count")->toolTip(),
             pick(language, "conflict: old release 3, board 4, new release 5",
                  "冲突：旧版本3，板卡4，新版本5"));
    QVERIFY(unmarked(editor.cell("uart_id")));

    // Other DRAM types have their carried values too.
    QTest::mouseClick(editor.window.pushButton_lpddr4x, Qt::LeftButton);
    QCOMPARE(editor.value("lp4x_phy_odt_ohm"), QStringLiteral("80"));
    QVERIFY(marked(editor.cell("lp4x_phy_odt_ohm"), value_marks::Mark::Changed));
    QCOMPARE(editor.value("lp4x_vref_dq"), QStringLiteral("0x16"));
    // The release already had the board's value, so nothing was changed and there is no mark.
    QVERIFY(unmarked(editor.cell("lp4x_vref_dq")));

    // Nothing is written, and leaving asks about the carried values.
    QCOMPARE(QDir().entryList({"*_new.bin"}, QDir::Files), QStringList());
    // Without the clear, texts() would also hold the dialogs of the carry. Cancel has to keep the
    // window open, which the last check confirms.
    editor.answerer.clear();
    editor.answerer.set_box_answer(QMessageBox::Cancel);
    editor.window.close();
    QCOMPARE(editor.answerer.texts(),
             QStringList{pick(language,
                              "The edited values have not been written to a file yet. Discard "
                              "them?",
                              "修改的参数值尚未写入文件，是否放弃这些修改？")});
    QVERIFY(editor.window.isVisible());
}

void TestCarryWindow::the_board_s_value_is_taken_and_generate_writes_what_is_shown() {
    Editor editor(QStringLiteral("English"), kRelease2);
    QVERIFY(editor.carry(kRelease1, kBoard, false));
    // uart_baud was carried without a conflict, so its menu does not offer the choice.
    QVERIFY(!editor.choose_from_menu("uart_baud", "Take the board's value"));
    QVERIFY(editor.choose_from_menu("train_retry_count", "Take the board's value"));
    QCOMPARE(editor.value("train_retry_count"), QStringLiteral("4"));
    QVERIFY(marked(editor.cell("train_retry_count"), value_marks::Mark::Changed));
    QVERIFY(!editor.cell("train_retry_count")->toolTip().contains("conflict"));

    editor.answerer.clear();
    QTest::mouseClick(editor.window.pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(editor.answerer.seen().size(), 1);
    QCOMPARE(editor.answerer.seen().at(0).title, QStringLiteral("Information"));
    const DdrParamSet written = dump_with_dramkit(QStringLiteral("ze7560_lpddr4x_r2_new.bin"));
    QCOMPARE(written, editor.window.res_dict);
    QCOMPARE(written.value("train_retry_count"), QStringLiteral("4"));
    QCOMPARE(written.value("rx_dqs_margin_ps"), QStringLiteral("55"));
    QCOMPARE(written.value("uart_baud"), QStringLiteral("115200"));
    QCOMPARE(written.value("lp4x_phy_odt_ohm"), QStringLiteral("80"));
    // Release 2's own value; the board has 13 but never changed it from release 1, so it is not
    // carried.
    QCOMPARE(written.value("pd_idle"), QStringLiteral("10"));
    QCOMPARE(written.value("phy_trim_reserved"), QStringLiteral("0x5a5a0001"));
    QVERIFY(!written.contains("dump_regs_on_fail"));
}

// Ctrl+Z walks the edit's journal, where a carry is one step over every DRAM type.
void TestCarryWindow::undo_takes_the_whole_carry_back() {
    Editor editor(QStringLiteral("English"), kRelease2);
    const DdrParamSet opened = editor.window.res_dict;
    QVERIFY(editor.carry(kRelease1, kBoard, false));
    QCOMPARE(editor.window.res_dict.value("lp4x_phy_odt_ohm"), QStringLiteral("80"));
    // The key goes to whichever widget has the focus after setFocus, as a typed key would. This
    // needs the active window that Editor sets up.
    const auto keys = [&](Qt::Key key) {
        editor.table.setFocus();
        QTest::keyClick(QApplication::focusWidget(), key, Qt::ControlModifier);
    };

    keys(Qt::Key_Z);
    QCOMPARE(editor.value("rx_dqs_margin_ps"), QStringLiteral("40"));
    QVERIFY(unmarked(editor.cell("rx_dqs_margin_ps")));
    // This value is not in the table while COMMON is shown, so res_dict is checked before
    // switching to its type.
    QCOMPARE(editor.window.res_dict.value("lp4x_phy_odt_ohm"), opened.value("lp4x_phy_odt_ohm"));
    QTest::mouseClick(editor.window.pushButton_lpddr4x, Qt::LeftButton);
    QCOMPARE(editor.value("lp4x_phy_odt_ohm"), opened.value("lp4x_phy_odt_ohm"));
    QCOMPARE(editor.window.res_dict, opened);

    // Made again, the carry is back under the type shown and under the others.
    keys(Qt::Key_Y);
    QCOMPARE(editor.value("lp4x_phy_odt_ohm"), QStringLiteral("80"));
    QTest::mouseClick(editor.window.pushButton_common, Qt::LeftButton);
    QCOMPARE(editor.value("rx_dqs_margin_ps"), QStringLiteral("55"));
    QVERIFY(marked(editor.cell("rx_dqs_margin_ps"), value_marks::Mark::Changed));
}

// The old release and the board are loaders too: reading them must not unpack over the
// components of the loader open, which the generation packs again.
void TestCarryWindow::a_carry_onto_a_loader_leaves_its_components_alone() {
    QVERIFY(tune(QStringLiteral("samples/ze7560_boot_loader.bin"),
                 ws_->file(QStringLiteral("board_loader.bin"))));
    Editor editor(QStringLiteral("English"), QStringLiteral("ze7560_r2_boot_loader.bin"), true);
    QVERIFY(editor.carry(QStringLiteral("samples/ze7560_boot_loader.bin"),
                         QStringLiteral("board_loader.bin"), false));
    QCOMPARE(editor.value("rx_dqs_margin_ps"), QStringLiteral("55"));
    QCOMPARE(editor.value("train_retry_count"), QStringLiteral("5"));

    editor.answerer.clear();
    QTest::mouseClick(editor.window.pushButton_ld_gen, Qt::LeftButton);
    QCOMPARE(editor.answerer.seen().size(), 1);
    QCOMPARE(editor.answerer.seen().at(0).title, QStringLiteral("Information"));
    const OpenResult reopened = open_image(QStringLiteral("ze7560_r2_boot_loader_new.bin"), kChip);
    QVERIFY(reopened.image.ok());
    const DdrParamSet written = reopened.image.value().params;
    QCOMPARE(written, editor.window.res_dict);
    QCOMPARE(written.value("train_retry_count"), QStringLiteral("5"));
    QCOMPARE(written.value("rx_dqs_margin_ps"), QStringLiteral("55"));
    QVERIFY(written.contains("phy_trim_reserved"));
    // Release 2's flash boot code went into the new loader, not that of the loaders read.
    const QByteArray flash_boot = component("ze7560_r2_boot_loader.bin", "FlashBoot.bin");
    // Checked before the comparison, because component gives an empty array on failure and two
    // empty arrays would compare as equal.
    QCOMPARE(flash_boot.size(), 102400);
    QCOMPARE(component("ze7560_r2_boot_loader_new.bin", "FlashBoot.bin"), flash_boot);
    QVERIFY(!QDir(QStringLiteral("output"))
                 .entryList({".aside-*"}, QDir::AllEntries | QDir::Hidden)
                 .size());
}

void TestCarryWindow::compare_marks_every_differing_row() {
    Editor editor(QStringLiteral("中文"), kRelease2);
    const QString board_path = QDir::current().absoluteFilePath(kBoard);
    // Set before the menu is used, since the file question comes up during that click.
    editor.answerer.set_file_answer(board_path);
    QVERIFY(editor.choose_from_menu("uart_id", "与文件比较…"));
    // uart_baud, rx_dqs_margin_ps, train_retry_count, pd_idle, lp4x_phy_odt_ohm differ, and
    // the board lacks phy_trim_reserved.
    QCOMPARE(editor.session.status(), QStringLiteral("OK：有6个参数与%1不同").arg(board_path));
    QVERIFY(marked(editor.cell("pd_idle"), value_marks::Mark::Compared));
    QCOMPARE(editor.cell("pd_idle")->toolTip(), QStringLiteral("%1中的值：13").arg(board_path));
    QVERIFY(marked(editor.cell("train_retry_count"), value_marks::Mark::Compared));
    QVERIFY(unmarked(editor.cell("uart_id")));
    // Comparing only marks the row; the open file's 10 stays and the board's 13 appears in the
    // tooltip alone.
    QCOMPARE(editor.value("pd_idle"), QStringLiteral("10"));

    QVERIFY(editor.choose_from_menu("uart_id", "清除比较标记"));
    QCOMPARE(editor.session.status(), QStringLiteral("OK：已清除比较标记"));
    QVERIFY(unmarked(editor.cell("pd_idle")));
    QVERIFY(unmarked(editor.cell("train_retry_count")));
    // After the marks are cleared, the menu must still offer a new comparison.
    QVERIFY(editor.choose_from_menu("uart_id", "与文件比较…"));
}

// Widgets need the QApplication that this macro creates; a QCoreApplication would not do.
QTEST_MAIN(TestCarryWindow)
#include "test_carry_window.moc"
