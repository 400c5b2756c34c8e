/*
 * Drives the DDR parameter editor with synthetic input and checks the table, the message boxes,
 * the status line and the bins it writes. For each run init() builds a new workspace holding a
 * description table and a matching DDR bin; OpenEditor then opens the bin and turns parameter
 * names into clicks, keys and wheel turns. Table values reach res_dict when the shown DRAM type is
 * switched or a file is generated, so many tests do one of these between an edit and its check.
 * ModalAnswerer records the message boxes and supplies the answer, which therefore has to be set
 * before the action that raises a box. Written files are judged by what dump_with_dramkit() reads
 * from them.
 */
#include "app/find_bar.h"
#include "app/value_marks.h"
#include "editor_session.h"
#include "formats/ddr_bin_format.h"
#include "modal_answerer.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QUrl>
#include <QWindow>
#include <QtTest>

// Editing in the parameter table through real input: keys, wheel, mouse, drops and menus
// reach the editor window the way they reach it from a person, and what they leave behind is
// read from the DDR parameter set and from the files written.
class TableEditingTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init() ahead of each test function, and again for each data row, so no row sees
    // the files or edits of another.
    void init();
    // A slot ending in _data fills the rows for the test of the same name, which QtTest then runs
    // once per row; QFETCH in the test picks up the columns by name and type.
    void noAccidentalEdits_data();
    void noAccidentalEdits();
    void keysOpenTheList_data();
    void keysOpenTheList();
    void marksAndTooltips_data();
    void marksAndTooltips();
    void restoreFromMenu();
    void outOfRangeListedAfterGeneration_data();
    void outOfRangeListedAfterGeneration();
    void clearedNewEntryIsNotWritten();
    void percentInName();
    void findBar_data();
    void findBar();
    void boxesPaintedWhereTheirRowsAre_data();
    void boxesPaintedWhereTheirRowsAre();
    void dropsOntoPathFields_data();
    void dropsOntoPathFields();
    void enterInPathFields();
    void unwrittenEditsAsked_data();
    void unwrittenEditsAsked();
    void refusedReadBackKeepsTheLists_data();
    void refusedReadBackKeepsTheLists();
    void valueOutsideItsListIsInvalid_data();
    void valueOutsideItsListIsInvalid();
    void invalidLoaderValuesAskedBeforeOverwrite_data();
    void invalidLoaderValuesAskedBeforeOverwrite();
    void everyOpenAsksFirst_data();
    void everyOpenAsksFirst();
    void spaceStartsNoEdit();
    void undoAndRedo();
    void undoMendsARefusedValue();
    void keyboardWayThrough();
    void changedCellsShadedAlike();
    void generatedPathOnOneLine_data();
    void generatedPathOnOneLine();
    void reopenShowsFirstRow();

private:
    // Replaced in init(). The relative paths used throughout resolve against the current
    // directory, so the workspace has to stay in place for as long as a test's editor is at work.
    std::unique_ptr<Workspace> workspace_;
};

namespace {

// The generated copy of this bin lands beside it as samples/table_edit_new.bin, the name the tests
// look for after a generation.
const QString kBin = QStringLiteral("samples/table_edit.bin");
// Not written by the fixtures here: the loader tests use it as the workspace provides it, and read
// its bytes back through workspace_.
const QString kLoader = QStringLiteral("samples/ze7560_boot_loader.bin");
// The %2 looks like a QString::arg() placeholder, so text built by inserting this name and then
// calling arg() again would be damaged. percentInName() relies on that.
const QString kOdd = QStringLiteral("odd%2name");
// A second DDR bin, offered while the first one's edits are unwritten.
const QString kOther = QStringLiteral("samples/table_other.bin");

// Enough filler rows that the table scrolls.
constexpr int kFillers = 40;

// The fixture's DDR bin: the parameters the rows below describe, then fillers.
QVector<toolfmt::DdrParam> fixture_params() {
    using toolfmt::Notation;
    // This order differs from the description table's: lp4_freq comes first here and near the end
    // there. ghost_free and spare_sel, which the table describes, have no entry here, and that is
    // what makes a value typed for them a new parameter. Initial values lie inside their ranges
    // and lists, so an untouched table produces no mark and no question.
    QVector<toolfmt::DdrParam> params = {
        {"lp4_freq", 16, Notation::Decimal, 2112},
        {"uart_id", 8, Notation::Decimal, 2},
        {"dq_remap_ch0", 32, Notation::Hexadecimal, 0x76543210},
        {"lp2_freq", 16, Notation::Decimal, 0},
        {"channel_interleave_kb", 8, Notation::Decimal, 4},
        {"debug_level", 8, Notation::Decimal, 1},
        {"bus_width", 8, Notation::Decimal, 32},
        {"pd_idle", 32, Notation::Hexadecimal, 0x13},
        {"odd%2name", 8, Notation::Decimal, 5},
        {"ca_train_en", 8, Notation::Decimal, 1},
        {"gate_train_en", 8, Notation::Decimal, 1},
    };
    // Names run from filler_00 to filler_39, padded to two digits, each with its own index as
    // value. findBar() searches for filler_25, which therefore has to exist.
    for (int i = 0; i < kFillers; ++i)
        params.append({QStringLiteral("filler_%1").arg(i, 2, 10, QLatin1Char('0')), 8,
                       Notation::Decimal, static_cast<quint32>(i)});
    // After 11 described parameters and 40 fillers this is the 52nd. Its table row also follows
    // the fillers, so it is well out of view when the table is scrolled to the top.
    params.append({"read_train_en", 8, Notation::Decimal, 1});
    return params;
}

// The third column decides how a row is edited: 0|1|2|3 gives a combo box if the file has the
// parameter, 0-18 a bounded text value, an empty field free text, and the dash of dq_remap_ch0 a
// fixed row. The value column stays empty because values come from the bin. The row order matters:
// the arrow-key test counts six steps from uart_id down to pd_idle.
QString fixture_table() {
    QString csv = QStringLiteral(
        "参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
        "uart_id,,0|1|2|3,,串口编号,UART port,COMMON\n"
        "dq_remap_ch0,,——,,通道0 DQ重映射,channel 0 DQ remap,COMMON\n"
        "lp2_freq,,0|200|400|800,MHz,LPDDR2频率,LPDDR2 frequency,COMMON\n"
        "channel_interleave_kb,,4|8|16,KB,通道交织粒度,channel interleave size,COMMON\n"
        "debug_level,,0-18,,调试打印等级,debug print level,COMMON\n"
        "bus_width,,,bit,总线位宽,bus width,COMMON\n"
        "pd_idle,,0x0-0xffff,cycle,掉电空闲周期,power-down idle cycles,COMMON\n"
        "ghost_free,,,,镜像中没有的参数,parameter the image lacks,COMMON\n"
        "odd%2name,,0-18,,名字带百分号,name with a percent sign,COMMON\n"
        "ca_train_en,,,,CA训练,CA training,COMMON\n"
        "gate_train_en,,,,门控训练,gate training,COMMON\n"
        "spare_sel,,0|1|2,,备用选择,spare select,COMMON\n");
    // These rows have to match the fillers of fixture_params() in name and number; a row without
    // its parameter in the bin would turn up as one the file lacks.
    for (int i = 0; i < kFillers; ++i)
        csv += QStringLiteral("filler_%1,,,,填充,filler,COMMON\n").arg(i, 2, 10, QLatin1Char('0'));
    // read_train_en closes the COMMON rows, which makes it the target of Ctrl+End and the last
    // match for "train". bus_width is listed a second time under LPDDR4, so one edit can be
    // followed from one type's table into the other's, while lp4_freq is found under LPDDR4 alone.
    csv += QStringLiteral("read_train_en,,,,读训练,read training,COMMON\n"
                          "lp4_freq,,100-2400,MHz,LPDDR4频率,LPDDR4 frequency,LPDDR4\n"
                          "bus_width,,,bit,总线位宽,bus width,LPDDR4\n");
    return csv;
}

// Puts the parameter block at offset 4096, between filler bytes and 1024 zero bytes, so a reader
// has to locate it inside the file. Returns false when the block cannot be built or the file
// cannot be opened, for example because its folder does not exist.
bool write_fixture_bin(const QString& path) {
    QString error;
    const std::optional<QByteArray> block = toolfmt::build_param_block(fixture_params(), &error);
    if (!block)
        return false;
    // The file is closed, and its buffer flushed, when this object goes out of scope at the
    // return; a caller can open the bin straight afterwards.
    QFile out(path);
    return out.open(QIODevice::WriteOnly) &&
           out.write(QByteArray(4096, '\x5a') + *block + QByteArray(1024, '\x00')) > 0;
}

// Any language name other than "English" counts as Chinese in the expectations, in step with the
// names the data rows use.
bool is_english(const QString& language) {
    return language == QLatin1String("English");
}

// Chooses the expected text for the language under test. Both arguments are decoded as UTF-8, so
// the source has to stay in that encoding for the Chinese texts to match.
QString pick(const QString& language, const char* en, const char* zh) {
    return QString::fromUtf8(is_english(language) ? en : zh);
}

// The editor with the fixture opened and its window active, so keys reach the focus widget.
struct OpenEditor {
    // Members are initialised in this order, whatever the order of the initialiser list: the
    // session comes first because editor and table are references into it, and the answerer exists
    // before the constructor's body opens a file that might raise a box. Moving the references
    // above the session would bind them through an unbuilt object.
    EditorSession session;
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor;
    QTableWidget& table;

    // The defaults open kBin in Chinese, which is why many expectations below are Chinese texts
    // without a language column.
    explicit OpenEditor(const QString& language = QStringLiteral("中文"),
                        const QString& ddr_bin = kBin)
        : session(QStringLiteral("Other"), language)
        , editor(session.editor())
        , table(*session.editor().tableWidget) {
        // Without an active window QApplication::focusWidget() can be null, and key() and type()
        // send their events to exactly that widget.
        QApplication::setActiveWindow(&editor);
        session.confirm_ddr_bin(ddr_bin);
        // The table as a person first sees it: laid out, sized and painted.
        QTest::qWait(10);
        // Boxes raised while opening are forgotten here, so the counts a test makes start at zero.
        answerer.clear();
    }

    // Gives -1 for a name the shown type does not list. undoAndRedo() uses that to prove a row is
    // gone, and the lookups below turn it into a null result.
    int row(const QString& name) const { return row_of(table, name); }
    // Null when the row has no combo box, which includes an options row whose parameter the file
    // lacks: valueOutsideItsListIsInvalid() checks this for spare_sel.
    QComboBox* combo(const QString& name) const {
        return qobject_cast<QComboBox*>(table.cellWidget(row(name), 1));
    }
    // Null as long as the cell has no item, as for ghost_free before its first value. The tests
    // look a cell up again after a type switch, since the table is displayed anew and an earlier
    // pointer may no longer belong to it.
    QTableWidgetItem* cell(const QString& name) const { return table.item(row(name), 1); }

    // A click on the name cell, then Right: the keyboard's way onto a value cell.
    void go_to_value(const QString& name) {
        // The name cell is the one clicked because in an options row a combo box covers the value
        // cell and would take the click itself.
        const int r = row(name);
        // Scrolling has to come first: visualItemRect() gives viewport coordinates, and for a row
        // out of view the click would land outside the visible part of the table.
        table.scrollToItem(table.item(r, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier,
                          table.visualItemRect(table.item(r, 0)).center());
        // Moves from column 0 to column 1. The click has given the table the focus, so this key
        // reaches the table and not whatever was focused before.
        key(Qt::Key_Right);
    }
    // Keys go where a person's keys go: to the widget that has the keyboard focus.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The focus widget is looked up for each key, so a sequence follows the focus by itself:
        // after F2 the next keys go into the cell's line edit, after Return they go to the table
        // again.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // An empty text sends no key at all, which enter_value() relies on when it clears a cell.
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // Replaces a free-text value the way a person does: F2, select all, type, Enter.
    void enter_value(const QString& name, const QString& value) {
        // Works for text cells only; in an options row the tests go through the combo box or its
        // list instead.
        go_to_value(name);
        key(Qt::Key_F2);
        key(Qt::Key_A, Qt::ControlModifier);
        // Needed for an empty value: nothing is typed then, so the deletion alone has to leave the
        // editor empty before the commit.
        key(Qt::Key_Backspace);
        type(value);
        commit();
    }
    // Enter in an editor commits once the event loop has run, as it does for a person.
    void commit() {
        // The return key goes to the open line edit, which still has the focus here. Checks made
        // before the events below are processed could still see the old value.
        key(Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The wheel turned with the pointer over a widget; the window picks the widget under it.
    void wheel(QWidget* under_pointer, int clicks) {
        // The position is worked out at the time of the call, so a second turn over another box
        // aims at where the table has scrolled to by then.
        const QPointF at = QPointF(under_pointer->mapTo(&editor, under_pointer->rect().center()));
        // One notch is 120 units of angle delta, and a negative value scrolls down: 2 clicks give
        // -240, 40 clicks give -4800.
        QWheelEvent event(at, editor.mapToGlobal(at), QPoint(), QPoint(0, -120 * clicks),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor.windowHandle(), &event);
    }
    // A right click on the value cell, or on the combo box that covers it.
    // Through the window, which turns the click into the context menu request it sends to
    // the widget under the pointer.
    void right_click(const QString& name) {
        // Text cells are painted by the viewport and have no widget of their own, so the viewport
        // is the target unless the row has a box. The name has to be in the shown table, since its
        // cell's rectangle is taken first.
        QWidget* target = table.viewport();
        QPoint at = table.visualItemRect(cell(name)).center();
        if (QWidget* combo = table.cellWidget(row(name), 1)) {
            target = combo;
            at = combo->rect().center();
        }
        // Both targets use their own coordinates; mapTo() converts the point to the window's,
        // which is what a click on the window handle expects.
        QTest::mouseClick(editor.windowHandle(), Qt::RightButton, Qt::NoModifier,
                          target->mapTo(&editor, at));
    }
    void generate() {
        // Only the boxes of this generation remain for the checks, so seen().first() is the first
        // one it raised. An answer set before the call still has to apply, as the tests set Yes
        // first and then call generate().
        answerer.clear();
        // Presses the DDR-bin button. The loader has a button of its own, pushButton_ld_gen, which
        // the loader test clicks directly.
        QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
        // With the box closed the window manager makes the editor active again.
        QApplication::setActiveWindow(&editor);
    }
};

// Reads the parameter text a generation leaves behind; a file that is absent or cannot be opened
// gives an empty string.
QString apply_file() {
    QFile in(QStringLiteral("output/gen_param_new.txt"));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

// The style is checked as well because a brush that was never set still has a colour, so the
// colour alone does not show that something is painted.
bool marked(const QTableWidgetItem* cell, value_marks::Mark mark) {
    return cell->background().color() == value_marks::colour(mark) &&
           cell->background().style() != Qt::NoBrush;
}

// A combo box hides the cell beneath it, so its mark sits in its style sheet. The test searches
// for the colour in the #rrggbb form of QColor::name(); a style sheet that spelled the same colour
// differently would not be recognised.
bool marked(const QComboBox* combo, value_marks::Mark mark) {
    return combo->styleSheet().contains(value_marks::colour(mark).name());
}

// Asks for more than the absence of a colour: the tooltip with the file's value has to be gone
// too, so a mark removed only halfway fails.
bool unmarked(const QTableWidgetItem* cell) {
    return cell->background().style() == Qt::NoBrush && cell->toolTip().isEmpty();
}

// Answers the next popup menu by triggering the entry whose text it records.
struct MenuAnswer {
    // Stays empty until a menu has been caught, so a test can wait on it. It has to be cleared
    // before a second use, or the wait ends at once on the old text.
    QString seen;
    // Call this before the click that opens the menu: if the menu runs its own event loop, the
    // click does not return until something closes it, and this timer is what does. The callback
    // uses this object, which therefore has to live until the 50 ms are over.
    void arm() {
        QTimer::singleShot(50, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // The text is taken before the entry is triggered, while the menu and its actions
            // still exist.
            seen = menu->actions().value(0) ? menu->actions().first()->text() : QString();
            // A disabled entry is recorded but not chosen, which lets restoreFromMenu() read the
            // menu when there is nothing to restore.
            if (menu->actions().first()->isEnabled())
                menu->actions().first()->trigger();
            // Closed in both cases, since an open popup would take the input meant for the table.
            menu->close();
        });
    }
};

// A set with an options row far more often than the table has room for, so most of its combo
// boxes lie out of sight when it is shown.
const QString kManyBoxesBin = QStringLiteral("samples/table_many_boxes.bin");
// Keep this divisible by 3. The test expects kBoxRows + kBoxRows / 3 rows, here 300 + 100 = 400;
// with 301, the loop would add a 101st trim row while the division still gave 100.
constexpr int kBoxRows = 300;

// Writes bin and description table together from one loop so their names agree. It replaces the
// table init() wrote, so it has to run before the editor is created.
bool write_many_boxes_fixture() {
    using toolfmt::Notation;
    // lp4_freq belongs to LPDDR4 and is not part of the 400 COMMON rows; it gives the switch to
    // ALL something to add.
    QVector<toolfmt::DdrParam> params = {{"lp4_freq", 16, Notation::Decimal, 2112}};
    QString csv =
        QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n");
    // Every third options row is followed by a text row, so the order is box, text, box, box, box,
    // text and so on: three rows in four have a combo box, and a box drawn on the wrong row is
    // likely to cover a text cell.
    for (int i = 0; i < kBoxRows; ++i) {
        const QString name = QStringLiteral("odt_sel_%1").arg(i, 3, 10, QLatin1Char('0'));
        // The values cycle through 0 to 3, all in the list 0|1|2|3, so neighbouring boxes show
        // different numbers and a box painted one row off changes the picture.
        params.append({name, 8, Notation::Decimal, static_cast<quint32>(i % 4)});
        csv += QStringLiteral("%1,,0|1|2|3,,终端选择,termination select,COMMON\n").arg(name);
        if (i % 3 == 0) {
            const QString free = QStringLiteral("dly_trim_%1").arg(i, 3, 10, QLatin1Char('0'));
            // i % 200 stays within the row's range 0-255, so these cells carry no warning mark
            // that would have to be allowed for.
            params.append({free, 8, Notation::Decimal, static_cast<quint32>(i % 200)});
            csv += QStringLiteral("%1,,0-255,ps,延时微调,delay trim,COMMON\n").arg(free);
        }
    }
    csv += QStringLiteral("lp4_freq,,100-2400,MHz,LPDDR4频率,LPDDR4 frequency,LPDDR4\n");
    // The description table is written even if building the block fails further down; the result
    // covers the bin alone.
    write_description_table(QStringLiteral("resource/config/ddrbin_param.csv"), csv);
    QString error;
    const std::optional<QByteArray> block = toolfmt::build_param_block(params, &error);
    QFile out(kManyBoxesBin);
    // The block is tested first because the last operand dereferences it; the && chain stops
    // before that when it is empty.
    return block && out.open(QIODevice::WriteOnly) &&
           out.write(QByteArray(4096, '\x5a') + *block + QByteArray(1024, '\x00')) > 0;
}

// What the window shows on the screen, the table's part of it, beside the same part painted
// afresh from the widgets: a box left unpainted, or painted where its row no longer is,
// makes them differ.
bool table_on_screen_as_rendered(QWidget& window, const QTableWidget& table) {
    // Both pictures are cut to this rectangle, the viewport in window coordinates, so headers,
    // scroll bars and the rest of the form do not take part in the comparison.
    const QRect area(table.viewport()->mapTo(&window, QPoint()), table.viewport()->size());
    // The screen grab holds what was really painted, including anything stale; the widget grab
    // further down makes the widgets paint again and so shows what ought to be there.
    const QImage shown = window.screen()
                             ->grabWindow(window.winId())
                             .toImage()
                             .copy(area)
                             .convertToFormat(QImage::Format_RGB32);
    // Both are converted to RGB32 because images of different formats compare unequal even when
    // their pixels look the same.
    const QImage rendered =
        window.grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    // A platform that cannot grab the screen gives a null image, and that has to fail the check.
    // Callers poll this with QTRY_VERIFY, since the screen may lag behind the widgets.
    return !shown.isNull() && shown == rendered;
}

// Offers the file as a URL and as the matching text line, the way a file manager does. The path is
// taken relative to the current directory and made absolute first.
void drop_onto(QWidget& window, QWidget* field, const QString& path) {
    const QUrl url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(path));
    // May live on the stack because sendEvent() returns only after the event has been handled;
    // both events are finished before it is destroyed.
    QMimeData data;
    data.setUrls({url});
    data.setText(QString::fromUtf8(url.toEncoded()) + QStringLiteral("\r\n"));
    // Through the window system's entry, so Qt itself picks the widget under the pointer.
    const QPoint at = field->mapTo(&window, field->rect().center());
    // The enter event cannot be left out: Qt's widget window settles on the receiving widget when
    // the drag enters and delivers the drop to that one.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &drop);
}

} // namespace

void TableEditingTest::init() {
    // Releases the old workspace before the new one is built. Plain assignment would construct the
    // new one first, and for a moment two would exist.
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    // Written before the test body runs, and so before any editor is created that takes its rows
    // from it.
    write_description_table(QStringLiteral("resource/config/ddrbin_param.csv"), fixture_table());
    QVERIFY(write_fixture_bin(kBin));
}

// Each row names a gesture that in an ordinary table or combo box could change a value or open an
// editor by mistake.
void TableEditingTest::noAccidentalEdits_data() {
    QTest::addColumn<QString>("input");
    QTest::newRow("wheel over a combo box") << "wheel";
    QTest::newRow("arrow keys down and up the value column") << "arrows";
    QTest::newRow("typing on a fixed row") << "fixed";
    QTest::newRow("typing on an options value") << "options";
    QTest::newRow("type-ahead in the name column") << "names";
}

void TableEditingTest::noAccidentalEdits() {
    QFETCH(QString, input);
    OpenEditor open;
    // A copy of the set as loaded. It is first compared with an independent reading of the file,
    // so the later comparisons against it also say something about the file.
    const DdrParamSet opened = open.editor.res_dict;
    QCOMPARE(opened, dump_with_dramkit(kBin));
    QScrollBar* scroll = open.table.verticalScrollBar();
    // Without room to scroll, the wheel case could not tell a scrolled table from an ignored
    // event.
    QVERIFY(scroll->maximum() > 0);

    if (input == QLatin1String("wheel")) {
        QVERIFY(scroll->value() == 0);
        // A combo box normally steps through its entries on the wheel. With uart_id at 2 of 0 to
        // 3, two notches down would show up as another value.
        open.wheel(open.combo(QStringLiteral("uart_id")), 2);
        open.wheel(open.combo(QStringLiteral("lp2_freq")), 1);
        QVERIFY(scroll->value() > 0); // the table scrolled instead
    } else if (input == QLatin1String("arrows")) {
        open.go_to_value(QStringLiteral("uart_id"));
        // Six steps from row 0, uart_id: dq_remap_ch0, lp2_freq, channel_interleave_kb,
        // debug_level, bus_width, pd_idle. Three of the rows passed or started from have a combo
        // box that could have taken the arrow for itself.
        for (int i = 0; i < 6; ++i)
            open.key(Qt::Key_Down);
        QCOMPARE(open.table.currentRow(), open.row(QStringLiteral("pd_idle")));
        QCOMPARE(open.table.currentColumn(), 1);
        for (int i = 0; i < 6; ++i)
            open.key(Qt::Key_Up);
        // Out of the value column and back in, so that leaving and entering it sideways is covered
        // too.
        open.key(Qt::Key_Right);
        open.key(Qt::Key_Left);
        QCOMPARE(open.table.currentRow(), open.row(QStringLiteral("uart_id")));
    } else if (input == QLatin1String("fixed")) {
        open.go_to_value(QStringLiteral("dq_remap_ch0"));
        // Neither an editor nor the table's type-ahead search may react: the row has to stay
        // current, and the value is compared after the generation.
        open.type(QStringLiteral("8c1"));
        QCOMPARE(open.table.currentRow(), open.row(QStringLiteral("dq_remap_ch0")));
    } else if (input == QLatin1String("options")) {
        open.go_to_value(QStringLiteral("channel_interleave_kb"));
        // 8 and 16 are both entries of the list 4|8|16, so a box that accepted typing would no
        // longer show 4.
        open.type(QStringLiteral("816"));
        QCOMPARE(open.table.currentRow(), open.row(QStringLiteral("channel_interleave_kb")));
    } else {
        open.go_to_value(QStringLiteral("uart_id"));
        // Type-ahead stays available in the name column: "pd" jumps to pd_idle without touching a
        // value.
        open.key(Qt::Key_Left);
        open.type(QStringLiteral("pd"));
        QCOMPARE(open.table.currentRow(), open.row(QStringLiteral("pd_idle")));
        QCOMPARE(open.table.currentColumn(), 0);
    }

    // The boxes are checked before the generation, so a wrong display is reported as such and not
    // only as a difference in the written file.
    for (const char* name : {"uart_id", "lp2_freq", "channel_interleave_kb"})
        QCOMPARE(open.combo(QString::fromLatin1(name))->currentText(),
                 opened.value(QString::fromLatin1(name)));
    // A cell editor is created as a child of the viewport, so looking for a line edit there finds
    // one in any row.
    QVERIFY(!open.table.viewport()->findChild<QLineEdit*>()); // no editor was opened either
    open.generate();
    // Generation reads the table back, so equality here means that this step, too, left each value
    // in its original spelling.
    QCOMPARE(open.editor.res_dict, opened);
    // NULL in place of a list of changes is how the box reports that nothing was modified.
    QVERIFY(
        open.answerer.texts().value(0).endsWith(QStringLiteral("ddr parameter modified：\nNULL")));
    QCOMPARE(dump_with_dramkit(QStringLiteral("samples/table_edit_new.bin")), opened);
}

// Qt's key and modifier enums travel as int columns and are cast back in the test.
void TableEditingTest::keysOpenTheList_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
}

void TableEditingTest::keysOpenTheList() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    OpenEditor open;
    QComboBox* combo = open.combo(QStringLiteral("uart_id"));
    // On another cell the key opens nothing.
    open.go_to_value(QStringLiteral("bus_width"));
    open.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // bus_width has no list, so nothing may open, and the box of uart_id in particular must not
    // react to a key pressed on another row.
    QVERIFY(!combo->view()->isVisible());
    // Ends whatever the key may have started in the text cell, so the next step begins from the
    // table.
    open.key(Qt::Key_Escape);

    open.go_to_value(QStringLiteral("uart_id"));
    open.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Polled because a popup may need a few rounds of the event loop to appear.
    QTRY_VERIFY(combo->view()->isVisible());
    // These keys go to the list itself, which is what handles them while it is open. From 2, one
    // step down in 0|1|2|3 reaches 3.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QTRY_VERIFY(!combo->view()->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("3"));
    QVERIFY(marked(combo, value_marks::Mark::Changed));
    QCOMPARE(combo->toolTip(), QStringLiteral("原值：2"));

    // The keyboard is the table's again: Down moves on and changes nothing.
    open.key(Qt::Key_Down);
    QCOMPARE(open.table.currentRow(), open.row(QStringLiteral("dq_remap_ch0")));
    QCOMPARE(combo->currentText(), QStringLiteral("3"));

    // The choice is followed to its end: into res_dict through the read-back, then into the new
    // bin.
    open.generate();
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("uart_id")), QStringLiteral("3"));
    QCOMPARE(dump_with_dramkit(QStringLiteral("samples/table_edit_new.bin"))
                 .value(QStringLiteral("uart_id")),
             QStringLiteral("3"));
}

void TableEditingTest::marksAndTooltips_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Chinese") << "中文";
    QTest::newRow("English") << "English";
}

void TableEditingTest::marksAndTooltips() {
    QFETCH(QString, language);
    using value_marks::Mark;
    OpenEditor open(language);
    QTableWidget& table = open.table;
    QTableWidgetItem* bus_width = open.cell(QStringLiteral("bus_width"));
    // Taken before the first edit, so the later comparisons show that neither mark has touched the
    // font.
    const QFont font = bus_width->font();
    QVERIFY(unmarked(bus_width));

    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    QCOMPARE(bus_width->text(), QStringLiteral("16"));
    QVERIFY(marked(bus_width, Mark::Changed));
    QCOMPARE(bus_width->toolTip(), pick(language, "was: 32", "原值：32"));
    QCOMPARE(bus_width->font(), font); // marked by background, never by font

    // Out of range: the warning colour and the bounds, as soon as the edit is committed.
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("25"));
    QTableWidgetItem* debug_level = open.cell(QStringLiteral("debug_level"));
    QVERIFY(marked(debug_level, Mark::OutOfRange));
    // Both facts share one tooltip: the file's value on the first line, the limits on the second.
    // The warning colour takes the place of the Changed colour, although the value has changed as
    // well.
    QCOMPARE(debug_level->toolTip(),
             pick(language, "was: 1\nallowed range: 0-18", "原值：1\n有效值范围：0-18"));
    QCOMPARE(debug_level->font(), font);
    // 0x10000 is 65536, one above the upper bound 0xffff, which shows that hexadecimal bounds and
    // values are compared as numbers.
    open.enter_value(QStringLiteral("pd_idle"), QStringLiteral("0x10000"));
    QVERIFY(marked(open.cell(QStringLiteral("pd_idle")), Mark::OutOfRange));

    // Marks are made again at each display: after a type switch and back, they are there.
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    // bus_width is listed under both types, so its edit has to appear here as well, having
    // travelled through res_dict; lp4_freq was not edited and stays plain.
    QVERIFY(marked(open.cell(QStringLiteral("bus_width")), Mark::Changed));
    QVERIFY(unmarked(open.cell(QStringLiteral("lp4_freq"))));
    QTest::mouseClick(open.editor.pushButton_common, Qt::LeftButton);
    QVERIFY(marked(open.cell(QStringLiteral("bus_width")), Mark::Changed));
    QVERIFY(marked(open.cell(QStringLiteral("debug_level")), Mark::OutOfRange));
    QVERIFY(unmarked(open.cell(QStringLiteral("uart_id"))));

    // Set back by hand, the mark goes.
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("32"));
    QVERIFY(unmarked(open.cell(QStringLiteral("bus_width"))));
    // 18 is the upper end of 0-18 and still counts as allowed, so the cell changes from the
    // warning to the ordinary Changed mark.
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("18"));
    QVERIFY(marked(open.cell(QStringLiteral("debug_level")), Mark::Changed));
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("1"));
    QVERIFY(unmarked(open.cell(QStringLiteral("debug_level"))));

    // An options value is marked on its combo box, and unmarked when picked back.
    QComboBox* lp2 = open.combo(QStringLiteral("lp2_freq"));
    open.go_to_value(QStringLiteral("lp2_freq"));
    open.key(Qt::Key_F4);
    QTRY_VERIFY(lp2->view()->isVisible());
    // The list is 0|200|400|800 and starts at 0, so one step down gives 200; the step up further
    // on returns to the file's value.
    QTest::keyClick(lp2->view(), Qt::Key_Down);
    QTest::keyClick(lp2->view(), Qt::Key_Return);
    QCOMPARE(lp2->currentText(), QStringLiteral("200"));
    QVERIFY(marked(lp2, Mark::Changed));
    QCOMPARE(lp2->toolTip(), pick(language, "was: 0", "原值：0"));
    // The box is marked by a style sheet, which can affect a widget's font, so the family is
    // checked here.
    QCOMPARE(lp2->font().family(), QStringLiteral("Times"));
    open.key(Qt::Key_F4);
    QTRY_VERIFY(lp2->view()->isVisible());
    QTest::keyClick(lp2->view(), Qt::Key_Up);
    QTest::keyClick(lp2->view(), Qt::Key_Return);
    QVERIFY(!marked(lp2, Mark::Changed));
    QVERIFY(lp2->toolTip().isEmpty());

    // Tooltips: the name cell tells what the parameter is and allows; buttons say what they do.
    QCOMPARE(table.item(open.row(QStringLiteral("uart_id")), 0)->toolTip(),
             pick(language, "UART port\nallowed values: 0|1|2|3", "串口编号\n有效值：0|1|2|3"));
    QCOMPARE(table.item(open.row(QStringLiteral("bus_width")), 0)->toolTip(),
             pick(language, "bus width", "总线位宽"));
    QCOMPARE(open.editor.pushButton_db_gen->toolTip(),
             pick(language,
                  "Write the edited parameters into a new DDR bin, or into the file itself when "
                  "Overwrite File is selected",
                  "将修改后的参数写入新的ddr bin文件；选中覆盖原始文件时写入原文件"));
    QCOMPARE(open.editor.pushButton_lpddr4->toolTip(),
             pick(language, "Show the LPDDR4 parameters", "显示LPDDR4参数"));
    // Walks over all push buttons of the form, so a button added later without a tooltip fails
    // here and is named by its object name.
    for (QPushButton* button : open.editor.centralWidget()->findChildren<QPushButton*>())
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
}

void TableEditingTest::restoreFromMenu() {
    OpenEditor open(QStringLiteral("English"));
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    QComboBox* uart = open.combo(QStringLiteral("uart_id"));
    // Set directly because this test is about the menu; the box still has to notice the change for
    // the entry to have something to restore.
    uart->setCurrentText(QStringLiteral("0"));
    MenuAnswer answer;

    // Covers both kinds of value cell: right_click() aims at the viewport for bus_width and at the
    // combo box for uart_id.
    for (const QString& name : {QStringLiteral("bus_width"), QStringLiteral("uart_id")}) {
        answer.arm();
        open.right_click(name);
        QTRY_VERIFY(!answer.seen.isEmpty());
        // Makes the wait in the next round depend on the next menu and not on the text left from
        // this one.
        answer.seen.clear();
    }
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("32"));
    QVERIFY(unmarked(open.cell(QStringLiteral("bus_width"))));
    QCOMPARE(uart->currentText(), QStringLiteral("2"));
    QVERIFY(!marked(uart, value_marks::Mark::Changed));
    // Removing the mark must leave the box with the table's font.
    QCOMPARE(uart->font(), open.table.viewport()->font());

    // The entry names the file's value; with nothing to restore it cannot be chosen.
    answer.arm();
    open.right_click(QStringLiteral("bus_width"));
    QTRY_COMPARE(answer.seen, QStringLiteral("Restore the file's value: 32"));
    open.generate();
    // With both values restored, the generation again reports no modification.
    QVERIFY(open.answerer.texts().value(0).endsWith(QStringLiteral("NULL")));
}

// The two texts differ in punctuation as well as in words, with full-width signs in Chinese, so
// each is written out in full.
void TableEditingTest::outOfRangeListedAfterGeneration_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("both");
    QTest::addColumn<QString>("one");
    QTest::newRow("Chinese") << "中文"
                             << "超出有效值范围：debug_level 25（0-18）\n"
                                "超出有效值范围：pd_idle 0x10000（0x0-0xffff）"
                             << "超出有效值范围：pd_idle 0x10000（0x0-0xffff）";
    QTest::newRow("English") << "English"
                             << "outside the allowed range: debug_level 25 (0-18)\n"
                                "outside the allowed range: pd_idle 0x10000 (0x0-0xffff)"
                             << "outside the allowed range: pd_idle 0x10000 (0x0-0xffff)";
}

void TableEditingTest::outOfRangeListedAfterGeneration() {
    QFETCH(QString, language);
    QFETCH(QString, both);
    QFETCH(QString, one);
    OpenEditor open(language);
    // Out-of-range values are written when the engineer says so; the box names them again.
    open.enter_value(QStringLiteral("pd_idle"), QStringLiteral("0x10000"));
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("25"));
    // Stays in force for the later generation with pd_idle still out of range; it is not set again
    // there.
    open.answerer.set_box_answer(QMessageBox::Yes);
    open.generate();
    // First the question whether to write, then the report. Both have to list the same values.
    QCOMPARE(open.answerer.seen().size(), 2);
    QCOMPARE(open.answerer.seen().first().title, QStringLiteral("Warning"));
    QVERIFY(open.answerer.texts().first().contains(both));
    // pd_idle was edited first but is listed second: the order does not follow the order of the
    // edits.
    QVERIFY2(open.answerer.texts().last().endsWith(
                 QStringLiteral("debug_level: 1 => 25\npd_idle: 0x13 => 0x10000\n") + both),
             qPrintable(open.answerer.texts().last()));
    QCOMPARE(open.answerer.seen().last().title, QStringLiteral("Information"));

    // A value put back into its range leaves the list, also when it lies under another type.
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("5"));
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    // LPDDR4 is on display while debug_level and pd_idle are COMMON rows, so the range check has
    // to cover the stored set and not just the visible cells.
    open.generate();
    QVERIFY2(open.answerer.texts().last().endsWith(QStringLiteral("\n") + one),
             qPrintable(open.answerer.texts().last()));
    QVERIFY(!open.answerer.texts().first().contains(QStringLiteral("debug_level")));

    QTest::mouseClick(open.editor.pushButton_common, Qt::LeftButton);
    open.enter_value(QStringLiteral("pd_idle"), QStringLiteral("0x13"));
    open.generate();
    // With pd_idle back at 0x13, no question is needed and the report is the only box. debug_level
    // is still listed as 1 => 5: the comparison is with the opened file, not with the bin
    // generated a moment ago.
    QCOMPARE(open.answerer.seen().size(), 1);
    QVERIFY2(open.answerer.texts().first().endsWith(QStringLiteral("debug_level: 1 => 5\n")),
             qPrintable(open.answerer.texts().first()));
}

void TableEditingTest::clearedNewEntryIsNotWritten() {
    OpenEditor open;
    // The cell has no item at first, because the parameter exists in the description table but not
    // in the file.
    QCOMPARE(open.cell(QStringLiteral("ghost_free")), nullptr);
    open.go_to_value(QStringLiteral("ghost_free"));
    // No F2 here: typing on the empty cell opens its editor, with the 7 as its first character.
    open.type(QStringLiteral("7"));
    open.commit();
    QTableWidgetItem* ghost = open.cell(QStringLiteral("ghost_free"));
    QVERIFY(ghost);
    QVERIFY(marked(ghost, value_marks::Mark::Changed));
    QCOMPARE(ghost->toolTip(), QStringLiteral("新增：文件中没有该参数"));

    // Stored by a type switch, then cleared: the entry goes from the set and the file.
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    QTest::mouseClick(open.editor.pushButton_common, Qt::LeftButton);
    // The switch away and back has stored the new entry, so clearing it has to take something out
    // of the set, not merely leave the cell blank.
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("ghost_free")), QStringLiteral("7"));
    open.enter_value(QStringLiteral("ghost_free"), QString());
    QVERIFY(unmarked(open.cell(QStringLiteral("ghost_free"))));
    open.generate();
    QVERIFY(!open.editor.res_dict.contains(QStringLiteral("ghost_free")));
    QVERIFY(!apply_file().contains(QStringLiteral("ghost_free")));
    // The first box is already the report, so a cleared entry raises no warning and is not treated
    // as an invalid empty value.
    QCOMPARE(open.answerer.seen().first().title, QStringLiteral("Information"));
    QCOMPARE(dump_with_dramkit(QStringLiteral("samples/table_edit_new.bin")),
             dump_with_dramkit(kBin));

    // Typed and cleared before any read-back: never an entry at all.
    open.enter_value(QStringLiteral("ghost_free"), QStringLiteral("9"));
    // This time no type switch lies between, so res_dict has not held the 9; the result has to be
    // the same.
    open.enter_value(QStringLiteral("ghost_free"), QString());
    open.generate();
    QVERIFY(!apply_file().contains(QStringLiteral("ghost_free")));
    QCOMPARE(open.answerer.seen().first().title, QStringLiteral("Information"));

    // What was written is what the table shows: closing asks about no unwritten edit.
    open.answerer.clear();
    open.editor.close();
    QVERIFY(open.answerer.seen().isEmpty());
    QVERIFY(!open.editor.isVisible());
}

void TableEditingTest::percentInName() {
    // A name and a value holding % signs show exactly in the messages and the trace.
    OpenEditor open;
    TraceCapture trace;
    // Both strings contain a placeholder. If a message were built with one arg() call after
    // another, %1 in the value or %2 in the name could be replaced by a later argument.
    open.enter_value(kOdd, QStringLiteral("a%1b"));
    open.generate();
    QCOMPARE(open.session.status(),
             QStringLiteral("Error：参数odd%2name的值无效：a%1b（有效值：0-18）"));
    QVERIFY(trace.text().contains(QStringLiteral("invalid value: odd%2name a%1b 0-18\n")));
    // Text that is not a number is refused through the status line alone; a number outside the
    // range is put to the user in a box, as the next part shows.
    QVERIFY(open.answerer.seen().isEmpty());

    open.enter_value(kOdd, QStringLiteral("0x63"));
    QVERIFY(marked(open.cell(kOdd), value_marks::Mark::OutOfRange));
    QCOMPARE(open.cell(kOdd)->toolTip(), QStringLiteral("原值：5\n有效值范围：0-18"));
    QCOMPARE(open.table.item(open.row(kOdd), 0)->toolTip(),
             QStringLiteral("名字带百分号\n有效值：0-18"));
    open.answerer.set_box_answer(QMessageBox::Yes);
    open.generate();
    // 0x63 is 6 * 16 + 3 = 99. The trace and the written bin give the decimal number, while the
    // boxes repeat the text as typed.
    QVERIFY(trace.text().contains(QStringLiteral("odd%2name 99 0-18\n")));
    QCOMPARE(open.answerer.seen().size(), 2);
    QCOMPARE(open.answerer.texts().first(),
             QStringLiteral("以下参数值超出有效值范围或不在可选值中：\n"
                            "超出有效值范围：odd%2name 0x63（0-18）\n\n是否仍然写入？"));
    QVERIFY2(open.answerer.texts().last().endsWith(
                 QStringLiteral("odd%2name: 5 => 0x63\n超出有效值范围：odd%2name 0x63（0-18）")),
             qPrintable(open.answerer.texts().last()));
    QCOMPARE(dump_with_dramkit(QStringLiteral("samples/table_edit_new.bin")).value(kOdd),
             QStringLiteral("99"));
}

void TableEditingTest::findBar_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Chinese") << "中文";
    QTest::newRow("English") << "English";
}

void TableEditingTest::findBar() {
    QFETCH(QString, language);
    OpenEditor open(language);
    QTableWidget& table = open.table;
    // Kept to show at the end that closing the bar gives the table its full space back.
    const QRect table_at_rest = table.geometry();
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    auto* bar = open.editor.findChild<FindBar*>();
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());

    // Pressed while the table has the focus after the edit; the focus then has to move into the
    // bar's field, or the typing below would go to the table.
    open.key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->field());
    QCOMPARE(bar->field()->placeholderText(),
             pick(language, "Find parameter (Enter: next, Esc: close)",
                  "查找参数（回车：下一个，Esc：关闭）"));
    // A strip of its own below the table: the first row stays in sight.
    const QRect bar_at(bar->mapTo(&open.editor, QPoint()), bar->size());
    const QRect table_at(table.mapTo(&open.editor, QPoint()), table.size());
    QVERIFY(!bar_at.intersects(table_at));
    QVERIFY(bar_at.top() > table_at.bottom());
    QVERIFY(open.editor.centralWidget()->geometry().contains(bar_at));
    // The first row is still at the top edge of the viewport, so opening the bar has not scrolled
    // the table.
    QCOMPARE(table.rowAt(0), 0);

    // Capitals find the lower-case names, and the search runs while typing, without Enter.
    open.type(QStringLiteral("TRAIN"));
    QCOMPARE(table.currentRow(), open.row(QStringLiteral("ca_train_en")));
    QCOMPARE(table.currentColumn(), 0);
    QVERIFY(table.item(table.currentRow(), 0)->isSelected());
    // Enter steps through the three matches in table order and, after the last one, starts again
    // at the first.
    open.key(Qt::Key_Return);
    QCOMPARE(table.currentRow(), open.row(QStringLiteral("gate_train_en")));
    open.key(Qt::Key_Return);
    QCOMPARE(table.currentRow(), open.row(QStringLiteral("read_train_en")));
    open.key(Qt::Key_Return);
    QCOMPARE(table.currentRow(), open.row(QStringLiteral("ca_train_en")));

    // A row far down is brought to the middle of the view, not to its edge.
    open.key(Qt::Key_A, Qt::ControlModifier);
    open.type(QStringLiteral("filler_25"));
    const QRect found = table.visualItemRect(table.item(open.row(QStringLiteral("filler_25")), 0));
    QVERIFY(table.verticalScrollBar()->value() > 0);
    // The middle of the found row has to lie in the central third: in a viewport 300 pixels high,
    // strictly between 100 and 200.
    const int third = table.viewport()->height() / 3;
    QVERIFY2(found.center().y() > third && found.center().y() < 2 * third,
             qPrintable(QStringLiteral("row at %1 of %2")
                            .arg(found.center().y())
                            .arg(table.viewport()->height())));

    // No name anywhere: the bar says so and nothing stays highlighted.
    open.type(QStringLiteral("zz"));
    QCOMPARE(bar->note(), pick(language, "not found", "未找到"));
    QVERIFY(table.selectedItems().isEmpty());

    // A name only another DRAM type lists: that type is shown, through the read-back.
    open.key(Qt::Key_A, Qt::ControlModifier);
    // "lp" still fits lp2_freq of the type on display; from "lp4" on only lp4_freq fits, and the
    // view has to change to LPDDR4.
    open.type(QStringLiteral("lp4_f"));
    QVERIFY(bar->note().isEmpty());
    QCOMPARE(open.session.status(),
             pick(language,
                  "OK: get LPDDR4 parameter succeed，Creat ddr bin if completed modification.",
                  "OK: 获取LPDDR4参数成功，请完成配置完成后点击对应的【生成】按钮。"));
    QCOMPARE(table.currentRow(), open.row(QStringLiteral("lp4_freq")));
    // The 16 was typed under COMMON. It shows here only if the switch made by the bar reads the
    // table back like a click on the type button does.
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("16"));
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("bus_width")), QStringLiteral("16"));

    open.key(Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), &table);
    // The same rectangle as before the bar was opened.
    QCOMPARE(table.geometry(), table_at_rest);
    // Typing in the bar changed no value.
    open.generate();
    QVERIFY(open.answerer.texts().value(0).endsWith(QStringLiteral("bus_width: 32 => 16\n")));
}

// One constant for each way the visible rows can change; the switch in the test carries it out.
enum class TableMove { None, Wheel, CtrlEnd, FindBar, SwitchToAll, Resize };

void TableEditingTest::boxesPaintedWhereTheirRowsAre_data() {
    QTest::addColumn<TableMove>("move");
    // The picture is checked without any movement too, since most boxes lie out of view when the
    // table is first shown.
    QTest::newRow("as shown") << TableMove::None;
    QTest::newRow("wheel down") << TableMove::Wheel;
    QTest::newRow("Ctrl+End") << TableMove::CtrlEnd;
    QTest::newRow("find bar jump") << TableMove::FindBar;
    QTest::newRow("switch to ALL") << TableMove::SwitchToAll;
    QTest::newRow("window resized") << TableMove::Resize;
}

void TableEditingTest::boxesPaintedWhereTheirRowsAre() {
    QFETCH(TableMove, move);
    QVERIFY(write_many_boxes_fixture());
    OpenEditor open(QStringLiteral("English"), kManyBoxesBin);
    QTableWidget& table = open.table;
    // COMMON is the type shown after opening, so lp4_freq is not counted.
    QCOMPARE(table.rowCount(), kBoxRows + kBoxRows / 3);
    // Establishes that screen and widgets agree before the move; a difference found afterwards
    // then comes from the move.
    QTRY_VERIFY(table_on_screen_as_rendered(open.editor, table));

    const QString far_name = QStringLiteral("odt_sel_250");
    switch (move) {
    case TableMove::None:
        break;
    case TableMove::Wheel:
        open.wheel(table.viewport(), 40);
        break;
    case TableMove::CtrlEnd:
        // Gives the table the focus and a current cell in the first row, so Ctrl+End is handled by
        // the table and has a long way to go.
        open.go_to_value(QStringLiteral("odt_sel_000"));
        open.key(Qt::Key_End, Qt::ControlModifier);
        break;
    case TableMove::FindBar:
        open.go_to_value(QStringLiteral("odt_sel_000"));
        open.key(Qt::Key_F, Qt::ControlModifier);
        open.type(far_name);
        break;
    case TableMove::SwitchToAll:
        // Scrolled first, so the rows are rebuilt while the table is away from its top, where
        // boxes could be left at old positions.
        open.wheel(table.viewport(), 25);
        QTest::mouseClick(open.editor.pushButton_all, Qt::LeftButton);
        break;
    case TableMove::Resize:
        open.wheel(table.viewport(), 25);
        // 160 pixels more in height bring rows into view whose boxes had been out of sight.
        open.editor.resize(open.editor.size() + QSize(0, 160));
        break;
    }
    if (move == TableMove::FindBar)
        QCOMPARE(table.currentRow(), open.row(far_name));
    // Just these three moves are required to end away from the top; the others make no statement
    // about the scroll position.
    if (move == TableMove::Wheel || move == TableMove::CtrlEnd || move == TableMove::FindBar)
        QVERIFY(table.verticalScrollBar()->value() > 0);

    // The boxes of the rows in view are shown on their value cells, and some are in view.
    int in_view = 0;
    // Goes by the rows that touch the viewport and compares each box with the rectangle the model
    // index has now, which takes the scroll position into account.
    for (int row = 0; row < table.rowCount(); ++row) {
        QWidget* box = table.cellWidget(row, 1);
        const QRect cell = table.visualRect(table.model()->index(row, 1));
        if (!box || !table.viewport()->rect().intersects(cell))
            continue;
        ++in_view;
        QVERIFY2(box->isVisible(), qPrintable(table.item(row, 0)->text()));
        // Polled, because boxes may be placed only once the event loop runs after a scroll or
        // resize.
        QTRY_COMPARE(box->geometry(), cell);
    }
    // Guards against a loop that passes because it found no box to check.
    QVERIFY(in_view > 5);
    QTRY_VERIFY(table_on_screen_as_rendered(open.editor, table));
}

void TableEditingTest::dropsOntoPathFields_data() {
    QTest::addColumn<bool>("loader_field");
    QTest::newRow("DDR-bin field") << false;
    QTest::newRow("loader field") << true;
}

void TableEditingTest::dropsOntoPathFields() {
    QFETCH(bool, loader_field);
    // Built without OpenEditor, which would open kBin itself; here the drop has to be what loads
    // the file.
    EditorSession session(QStringLiteral("Other"), QStringLiteral("中文"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    // The drop is aimed at a widget's position, so the window has to be laid out and on the screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    // Confirming this word in the DDR-bin field brings out the loader field, the target of the
    // second row.
    if (loader_field)
        session.confirm_ddr_bin(QStringLiteral("quibex"));
    QLineEdit* field = loader_field ? editor.lineEdit_loader : editor.lineEdit_ddrbin;
    QVERIFY(field->isVisible());

    const QString path = loader_field ? kLoader : kBin;
    drop_onto(editor, field, path);
    // The field takes over the full path, not the relative one the test started from.
    QCOMPARE(field->text(), workspace_->file(path));
    QCOMPARE(session.status(),
             loader_field ? QStringLiteral("OK： 获取DDR参数，成功。请选择要配置的DDR类型。")
                          : QStringLiteral("OK：获取DDR参数，成功。请选择要修改参数的DDR类型。"));
    QVERIFY(!editor.res_dict.isEmpty());
    QVERIFY(editor.tableWidget->rowCount() > 0);
}

void TableEditingTest::enterInPathFields() {
    EditorSession session(QStringLiteral("Other"), QStringLiteral("中文"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    QApplication::setActiveWindow(&editor);
    QTest::mouseClick(editor.lineEdit_ddrbin, Qt::LeftButton);
    QTest::keyClicks(editor.lineEdit_ddrbin, kBin);
    // Sent to the focus widget rather than to the field by name, so it also shows that the click
    // put the focus there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(session.status(),
             QStringLiteral("OK：获取DDR参数，成功。请选择要修改参数的DDR类型。"));
    QCOMPARE(editor.res_dict, dump_with_dramkit(kBin));

    // Once the loader controls are out, the DDR-bin road stays closed to Enter as well.
    editor.lineEdit_ddrbin->selectAll();
    // Typing over the selected text replaces the old path; the word then brings out the loader
    // field and disables the DDR-bin button.
    QTest::keyClicks(editor.lineEdit_ddrbin, QStringLiteral("quibex"));
    QTest::keyClick(editor.lineEdit_ddrbin, Qt::Key_Return);
    QVERIFY(!editor.pushButton_db_con->isEnabled());
    QVERIFY(editor.lineEdit_loader->isVisible());
    editor.lineEdit_ddrbin->selectAll();
    QTest::keyClicks(editor.lineEdit_ddrbin, kBin);
    QTest::keyClick(editor.lineEdit_ddrbin, Qt::Key_Return);
    // The same path loaded a set a moment ago, so an empty set here shows that Enter was ignored
    // and did not merely fail.
    QVERIFY(editor.res_dict.isEmpty());

    QTest::mouseClick(editor.lineEdit_loader, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), kLoader);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(session.status(), QStringLiteral("OK： 获取DDR参数，成功。请选择要配置的DDR类型。"));
    QVERIFY(!editor.res_dict.isEmpty());
}

void TableEditingTest::unwrittenEditsAsked_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("by_return");
    QTest::newRow("return button, Chinese") << "中文" << true;
    QTest::newRow("closing the window, English") << "English" << false;
}

void TableEditingTest::unwrittenEditsAsked() {
    QFETCH(QString, language);
    QFETCH(bool, by_return);
    OpenEditor open(language);
    login& start = open.session.start();
    // Both ways out go through the same steps. The window is made active again at the end because
    // a box may have taken that from it, and the edits that follow need the keyboard focus.
    const auto leave = [&] {
        if (by_return)
            QTest::mouseClick(open.editor.pushButton_return, Qt::LeftButton);
        else
            open.editor.close();
        QApplication::setActiveWindow(&open.editor);
    };
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));

    // Cancel keeps everything as it was: the editor stays open, the start window stays hidden and
    // the 16 stays in its cell.
    open.answerer.set_box_answer(QMessageBox::Cancel);
    leave();
    QCOMPARE(open.answerer.seen().size(), 1);
    const SeenModal& box = open.answerer.seen().first();
    QCOMPARE(box.title, QStringLiteral("Warning"));
    QCOMPARE(box.icon, int(QMessageBox::Warning));
    QCOMPARE(box.text,
             pick(language, "The edited values have not been written to a file yet. Discard them?",
                  "修改的参数值尚未写入文件，是否放弃这些修改？"));
    QCOMPARE(box.buttons.size(), 2);
    QVERIFY(box.buttons.contains(pick(language, "Discard", "放弃修改")));
    QVERIFY(open.editor.isVisible());
    QVERIFY(!start.isVisible());
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("16"));

    // Written, the edits are safe: nothing is asked.
    open.generate();
    open.answerer.clear();
    // Changed to 0x20 and back to 0x13: what counts is whether the values differ from the written
    // ones, not whether something was typed. The answer is still Cancel, so a box appearing here
    // would keep the window open.
    open.enter_value(QStringLiteral("pd_idle"), QStringLiteral("0x20"));
    open.enter_value(QStringLiteral("pd_idle"), QStringLiteral("0x13"));
    leave();
    QVERIFY(open.answerer.seen().isEmpty());
    QVERIFY(!open.editor.isVisible());
    // The return button leads back to the start window; closing the editor does not open it.
    QCOMPARE(start.isVisible(), by_return);
    open.editor.show();

    // An edit after the generation is asked about again, and Discard lets the window go.
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("8"));
    open.answerer.set_box_answer(QMessageBox::Discard);
    leave();
    QCOMPARE(open.answerer.seen().size(), 1);
    QVERIFY(!open.editor.isVisible());
}

void TableEditingTest::refusedReadBackKeepsTheLists_data() {
    QTest::addColumn<bool>("by_generate");
    QTest::newRow("type switch") << false;
    QTest::newRow("generate") << true;
}

void TableEditingTest::refusedReadBackKeepsTheLists() {
    QFETCH(bool, by_generate);
    OpenEditor open;
    QTableWidget& table = open.table;
    const DdrParamSet opened = open.editor.res_dict;
    QComboBox* lp2 = open.combo(QStringLiteral("lp2_freq"));
    // A valid choice in a row above the bad one. A read-back that stored values row by row would
    // already have taken it when it reached debug_level.
    lp2->setCurrentText(QStringLiteral("400"));
    // A blank in a range row below three options rows: the read-back refuses it.
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral(" "));
    // Records name, value and number of entries for each box, for instance lp2_freq=400/4 for the
    // list 0|200|400|800. A box lost, reset or rebuilt with other entries changes the text.
    const auto lists = [&] {
        QStringList shown;
        for (int row = 0; row < table.rowCount(); ++row) {
            if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(row, 1)))
                shown.append(table.item(row, 0)->text() + QLatin1Char('=') + combo->currentText() +
                             QLatin1Char('/') + QString::number(combo->count()));
        }
        return shown;
    };
    const QStringList before = lists();
    // uart_id, lp2_freq and channel_interleave_kb; spare_sel has a list in the description table
    // but no box, as the file lacks it.
    QCOMPARE(before.size(), 3);

    if (by_generate)
        open.generate();
    else
        QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    // The blank appears between the colon and the bracket: the message shows the value as typed.
    QCOMPARE(open.session.status(),
             QStringLiteral("Error：参数debug_level的值无效： （有效值：0-18）"));
    QCOMPARE(lists(), before);
    // The item beneath the box still holds the file's 0: the 400 chosen in the box has not been
    // copied into the cell.
    QCOMPARE(open.cell(QStringLiteral("lp2_freq"))->text(), QStringLiteral("0"));
    // All or nothing: the valid 400 must not be in the set either, because another row was
    // refused.
    QCOMPARE(open.editor.res_dict, opened);
    QVERIFY(!QFile::exists(QStringLiteral("samples/table_edit_new.bin")));

    // Mended, the read-back goes through and takes the list's value.
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("1"));
    // Switching away and back proves both halves: the value is stored in the set, then shown again
    // from it.
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    QTest::mouseClick(open.editor.pushButton_common, Qt::LeftButton);
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("lp2_freq")), QStringLiteral("400"));
    QCOMPARE(open.combo(QStringLiteral("lp2_freq"))->currentText(), QStringLiteral("400"));
}

// The button texts are columns too, since the question is useful only if its two answers read
// clearly in each language.
void TableEditingTest::valueOutsideItsListIsInvalid_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("not_written");
    QTest::newRow("Chinese") << "中文"
                             << "以下参数值超出有效值范围或不在可选值中：\n"
                                "超出有效值范围：debug_level 40（0-18）\n"
                                "不在可选值中：spare_sel 99（0|1|2）\n\n是否仍然写入？"
                             << "仍然写入"
                             << "取消"
                             << "未写入：有参数值超出有效值范围或不在可选值中。";
    QTest::newRow("English") << "English"
                             << "These values lie outside their allowed range or list:\n"
                                "outside the allowed range: debug_level 40 (0-18)\n"
                                "not one of the allowed values: spare_sel 99 (0|1|2)\n\n"
                                "Write them anyway?"
                             << "Write anyway"
                             << "Cancel"
                             << "Nothing was written: values lie outside their allowed range or "
                                "list.";
}

void TableEditingTest::valueOutsideItsListIsInvalid() {
    QFETCH(QString, language);
    QFETCH(QString, question);
    QFETCH(QString, write);
    QFETCH(QString, cancel);
    QFETCH(QString, not_written);
    OpenEditor open(language);
    const QString written = QStringLiteral("samples/table_edit_new.bin");
    // An options row the file lacks has no list: typed text is checked against it all the same.
    QVERIFY(!open.combo(QStringLiteral("spare_sel")));
    // No box means that any text can be typed, so it is the check at the commit that has to
    // compare 99 with 0|1|2.
    open.enter_value(QStringLiteral("spare_sel"), QStringLiteral("99"));
    QTableWidgetItem* spare = open.cell(QStringLiteral("spare_sel"));
    QVERIFY(marked(spare, value_marks::Mark::OutOfRange));
    QCOMPARE(spare->toolTip(),
             pick(language, "new: the file has no such parameter\nallowed values: 0|1|2",
                  "新增：文件中没有该参数\n有效值：0|1|2"));
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("40"));
    // Carried to another type and back, still listed.
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);

    // No answer has been set, which counts as not agreeing: one box, a status message and no file.
    open.generate();
    QCOMPARE(open.answerer.seen().size(), 1);
    const SeenModal& asked = open.answerer.seen().first();
    QCOMPARE(asked.title, QStringLiteral("Warning"));
    QCOMPARE(asked.icon, int(QMessageBox::Warning));
    QCOMPARE(asked.text, question);
    QCOMPARE(asked.buttons.size(), 2);
    QVERIFY(asked.buttons.contains(write));
    QVERIFY(asked.buttons.contains(cancel));
    QCOMPARE(open.session.status(), not_written);
    QVERIFY(!QFile::exists(written));
    // The parameter text of the apply step must be absent as well, so the question has to come
    // before the first thing is written.
    QVERIFY(!QFile::exists(QStringLiteral("output/gen_param_new.txt")));

    // Shown again, the stored value has a list with it appended, and is marked all the same.
    QTest::mouseClick(open.editor.pushButton_common, Qt::LeftButton);
    QComboBox* spare_list = open.combo(QStringLiteral("spare_sel"));
    QVERIFY(spare_list);
    // The value was in the set by now, so the row gets a box, and 99 stays selectable although the
    // list has only 0, 1 and 2.
    QCOMPARE(spare_list->currentText(), QStringLiteral("99"));
    QVERIFY(marked(spare_list, value_marks::Mark::OutOfRange));

    // Confirmed, the values are stored as typed (the file has no place for a new name, so that
    // one is cleared first).
    MenuAnswer clear;
    // The menu entry that restores the file's value removes the parameter here, since the file has
    // none. That leaves debug_level as the one value to ask about.
    clear.arm();
    open.right_click(QStringLiteral("spare_sel"));
    QTRY_VERIFY(!clear.seen.isEmpty());
    open.answerer.set_box_answer(QMessageBox::Yes);
    open.generate();
    // The question for debug_level 40, then the report.
    QCOMPARE(open.answerer.seen().size(), 2);
    QVERIFY2(open.answerer.seen().last().title == QStringLiteral("Information"),
             qPrintable(open.answerer.texts().last()));
    QCOMPARE(dump_with_dramkit(written).value(QStringLiteral("debug_level")), QStringLiteral("40"));

    // Back in range, nothing is asked.
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("1"));
    // Withdraws the Yes, so a question raised by mistake could not be passed over unnoticed.
    open.answerer.set_box_answer(QMessageBox::NoButton);
    open.generate();
    QCOMPARE(open.answerer.seen().size(), 1);
    QCOMPARE(open.answerer.seen().first().title, QStringLiteral("Information"));
}

void TableEditingTest::invalidLoaderValuesAskedBeforeOverwrite_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Chinese") << "中文";
    QTest::newRow("English") << "English";
}

void TableEditingTest::invalidLoaderValuesAskedBeforeOverwrite() {
    QFETCH(QString, language);
    // The loader is opened through the DDR-bin field here, which also brings out the loader's own
    // generate button.
    OpenEditor open(language, kLoader);
    QVERIFY(open.editor.pushButton_ld_gen->isVisible());
    QApplication::setActiveWindow(&open.editor);
    // The complete bytes are kept, because the file in question is the original and any change to
    // it counts.
    const QByteArray loader = workspace_->read_file(kLoader);
    // Selects overwriting, so the generation targets kLoader itself and not a new file beside it.
    QTest::mouseClick(open.editor.radioButton, Qt::LeftButton);
    QVERIFY(open.editor.radioButton->isChecked());
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("25"));

    // Done by hand, as this test does not go through OpenEditor::generate(), which would press the
    // DDR-bin button.
    open.answerer.clear();
    QTest::mouseClick(open.editor.pushButton_ld_gen, Qt::LeftButton);
    QCOMPARE(open.answerer.seen().size(), 1);
    QCOMPARE(open.answerer.seen().first().title, QStringLiteral("Warning"));
    QVERIFY(open.answerer.texts().first().contains(QStringLiteral("debug_level 25")));
    // Unchanged byte for byte: the question comes before the original is touched.
    QCOMPARE(workspace_->read_file(kLoader), loader);

    open.answerer.clear();
    open.answerer.set_box_answer(QMessageBox::Yes);
    QTest::mouseClick(open.editor.pushButton_ld_gen, Qt::LeftButton);
    QCOMPARE(open.answerer.seen().size(), 2);
    QCOMPARE(open.answerer.seen().last().title, QStringLiteral("Information"));
    // The counterpart of the check above. It also shows that overwriting was in effect, since
    // otherwise the original would have stayed the same after Yes.
    QVERIFY(workspace_->read_file(kLoader) != loader);
}

// Each constant is one road to replacing the opened set; a new road in the editor needs a constant
// here and a case in the test.
enum class OpenBy {
    DropOnTable,
    DropOnWindow,
    EnterInField,
    OkButton,
    FileDialog,
    RevealAll,
    RevealLoader,
    LoaderField
};

void TableEditingTest::everyOpenAsksFirst_data() {
    QTest::addColumn<OpenBy>("by");
    QTest::newRow("drop on the table") << OpenBy::DropOnTable;
    QTest::newRow("drop on the window") << OpenBy::DropOnWindow;
    QTest::newRow("Enter in the path field") << OpenBy::EnterInField;
    QTest::newRow("OK button") << OpenBy::OkButton;
    QTest::newRow("file dialog") << OpenBy::FileDialog;
    QTest::newRow("bez_mugol") << OpenBy::RevealAll;
    QTest::newRow("quibex") << OpenBy::RevealLoader;
    QTest::newRow("loader path field") << OpenBy::LoaderField;
}

void TableEditingTest::everyOpenAsksFirst() {
    QFETCH(OpenBy, by);
    // QFile::copy() does not overwrite, so this depends on the workspace being new for each row.
    QVERIFY(QFile::copy(kBin, kOther));
    OpenEditor open;
    Ui_login_ddrparam& editor = open.editor;
    // The loader field appears only after the reveal word, and a loader has to be open before
    // there is an edit to lose. Both happen before the edit, so they raise no question.
    if (by == OpenBy::LoaderField) {
        open.session.confirm_ddr_bin(QStringLiteral("quibex"));
        open.session.confirm_loader(kLoader);
        QVERIFY(!editor.res_dict.isEmpty());
        QApplication::setActiveWindow(&editor);
    }
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    // Carries out the chosen road with the given path. The two reveal words are entered in place
    // of a path, so those cases ignore it.
    const auto act = [&](const QString& path) {
        QApplication::setActiveWindow(&editor);
        switch (by) {
        case OpenBy::DropOnTable:
            drop_onto(editor, open.table.viewport(), path);
            break;
        case OpenBy::DropOnWindow:
            open.session.drop_file(path);
            break;
        case OpenBy::EnterInField:
            // The field already shows the new path when the question comes, so after Cancel the
            // editor has to put the old one back.
            editor.lineEdit_ddrbin->setText(path);
            QTest::keyClick(editor.lineEdit_ddrbin, Qt::Key_Return);
            break;
        case OpenBy::OkButton:
            open.session.confirm_ddr_bin(path);
            break;
        case OpenBy::FileDialog:
            // The answer has to be in place before the click, because the click is what opens the
            // dialog.
            open.answerer.set_file_answer(workspace_->file(path));
            QTest::mouseClick(editor.pushButton_db_sel, Qt::LeftButton);
            break;
        case OpenBy::RevealAll:
            open.session.confirm_ddr_bin(QStringLiteral("bez_mugol"));
            break;
        case OpenBy::RevealLoader:
            open.session.confirm_ddr_bin(QStringLiteral("quibex"));
            break;
        case OpenBy::LoaderField:
            editor.lineEdit_loader->setText(path);
            QTest::keyClick(editor.lineEdit_loader, Qt::Key_Return);
            break;
        }
    };

    // Cancelled with another file given, the fields still name the file the table belongs to.
    const QString shown_ddr_bin = editor.lineEdit_ddrbin->text();
    const QString shown_loader = editor.lineEdit_loader->text();
    open.answerer.clear();
    open.answerer.set_box_answer(QMessageBox::Cancel);
    // kOther has a different name from the opened file, so a path field that was not put back
    // would show.
    act(kOther);
    QCOMPARE(open.answerer.seen().size(), 1);
    QCOMPARE(open.answerer.seen().first().text,
             QStringLiteral("修改的参数值尚未写入文件，是否放弃这些修改？"));
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("16"));
    QVERIFY(!editor.res_dict.isEmpty());
    // With the loader controls out, the DDR-bin button is disabled anyway, so that case is exempt.
    QVERIFY(editor.pushButton_db_con->isEnabled() || by == OpenBy::LoaderField);
    // The reveal must not have happened either: a cancelled word leaves the hidden controls
    // hidden.
    QVERIFY(!editor.pushButton_all->isVisible());
    QCOMPARE(editor.lineEdit_ddrbin->text(), shown_ddr_bin);
    QCOMPARE(editor.lineEdit_loader->text(), shown_loader);

    open.answerer.clear();
    open.answerer.set_box_answer(QMessageBox::Discard);
    // Reopening the same file is asked about like any other, since it would drop the edit just the
    // same.
    act(by == OpenBy::LoaderField ? kLoader : kBin);
    QCOMPARE(open.answerer.seen().value(0).text,
             QStringLiteral("修改的参数值尚未写入文件，是否放弃这些修改？"));
    if (by == OpenBy::RevealAll || by == OpenBy::RevealLoader) {
        // The reveal words open no file. After Discard the set is empty and the controls they
        // stand for are visible.
        QVERIFY(editor.res_dict.isEmpty());
        QVERIFY(editor.pushButton_all->isVisible() || editor.lineEdit_loader->isVisible());
    } else {
        QVERIFY(!editor.res_dict.isEmpty());
        // 32 is the file's value: the discarded 16 is gone and has not been carried into the new
        // set.
        QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("32"));
    }
}

void TableEditingTest::spaceStartsNoEdit() {
    OpenEditor open;
    open.go_to_value(QStringLiteral("bus_width"));
    open.key(Qt::Key_Space);
    // Other characters typed on a text cell open its editor, so Space has to be an exception here;
    // in an options row it opens the list.
    QVERIFY(!open.table.viewport()->findChild<QLineEdit*>());
    open.key(Qt::Key_Down);
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("32"));
    QVERIFY(unmarked(open.cell(QStringLiteral("bus_width"))));
    // F2 still edits, starting from the value.
    open.go_to_value(QStringLiteral("bus_width"));
    open.key(Qt::Key_F2);
    auto* editor = open.table.viewport()->findChild<QLineEdit*>();
    QVERIFY(editor && editor->isVisible());
    // F2 opens the editor on the present value, unlike typing, which replaces it.
    QCOMPARE(editor->text(), QStringLiteral("32"));
    // Leaves the editor without a commit, so the generation has no change to report.
    open.key(Qt::Key_Escape);
    open.generate();
    QVERIFY(open.answerer.texts().value(0).endsWith(QStringLiteral("NULL")));
}

void TableEditingTest::undoAndRedo() {
    OpenEditor open(QStringLiteral("English"));
    QComboBox* uart = open.combo(QStringLiteral("uart_id"));
    // Reaches the focus widget, so the table needs the focus; after a click on a button the test
    // gives it back with setFocus() first.
    const auto undo = [&] { open.key(Qt::Key_Z, Qt::ControlModifier); };
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    open.go_to_value(QStringLiteral("uart_id"));
    // Chosen with the keys, so the history has to take up an edit made in a list next to one typed
    // into a cell.
    open.key(Qt::Key_F4);
    QTRY_VERIFY(uart->view()->isVisible());
    QTest::keyClick(uart->view(), Qt::Key_Down);
    QTest::keyClick(uart->view(), Qt::Key_Return);
    QTRY_VERIFY(!uart->view()->isVisible());
    QCOMPARE(uart->currentText(), QStringLiteral("3"));

    undo();
    QCOMPARE(uart->currentText(), QStringLiteral("2"));
    QVERIFY(!marked(uart, value_marks::Mark::Changed));
    // The mark goes, the table's font stays.
    QCOMPARE(uart->font(), open.table.viewport()->font());
    // Newest first: uart_id has gone back to 2, and this second step takes bus_width from 16 to
    // 32.
    undo();
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("32"));
    QVERIFY(unmarked(open.cell(QStringLiteral("bus_width"))));
    // Redo runs the other way: bus_width returns to 16 first, then Ctrl+Y, the second key for
    // redo, brings uart_id back to 3.
    open.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("16"));
    QVERIFY(marked(open.cell(QStringLiteral("bus_width")), value_marks::Mark::Changed));
    open.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(uart->currentText(), QStringLiteral("3"));

    // A restore from the menu is one step as well.
    MenuAnswer answer;
    answer.arm();
    open.right_click(QStringLiteral("bus_width"));
    QTRY_VERIFY(!answer.seen.isEmpty());
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("32"));
    // Undoing the restore brings back the 16, not the state before it was typed.
    undo();
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("16"));

    // Across a type switch: a value the shown type lacks is undone in the set.
    open.enter_value(QStringLiteral("pd_idle"), QStringLiteral("0x20"));
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    // No row shows pd_idle under LPDDR4, so the undo has no cell to write to and its effect can be
    // seen in res_dict alone.
    QCOMPARE(open.row(QStringLiteral("pd_idle")), -1);
    open.table.setFocus();
    undo();
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("pd_idle")), QStringLiteral("0x13"));
    QTest::mouseClick(open.editor.pushButton_common, Qt::LeftButton);
    QCOMPARE(open.cell(QStringLiteral("pd_idle"))->text(), QStringLiteral("0x13"));
    open.table.setFocus();
    open.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(open.cell(QStringLiteral("pd_idle"))->text(), QStringLiteral("0x20"));
    open.generate();
    // Of all the steps, the three edits that remain are reported, each once and with the file's
    // value on the left, whatever went back and forth between.
    QVERIFY2(open.answerer.texts().value(0).endsWith(
                 QStringLiteral("uart_id: 2 => 3\nbus_width: 32 => 16\npd_idle: 0x13 => 0x20\n")),
             qPrintable(open.answerer.texts().value(0)));

    // Opening the file again starts a new history.
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("8"));
    open.answerer.set_box_answer(QMessageBox::Discard);
    open.session.confirm_ddr_bin(kBin);
    QApplication::setActiveWindow(&open.editor);
    open.table.setFocus();
    // Has to find nothing to undo: a step left from before would put an old bus_width or uart_id
    // into the newly opened set.
    undo();
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("32"));
    QCOMPARE(open.combo(QStringLiteral("uart_id"))->currentText(), QStringLiteral("2"));
}

// The edit holds a refused value from its commit on; an undo takes it back, and the read-back
// that refused it then goes through.
void TableEditingTest::undoMendsARefusedValue() {
    OpenEditor open;
    const DdrParamSet opened = open.editor.res_dict;
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    open.enter_value(QStringLiteral("debug_level"), QStringLiteral("x"));
    // The switch reads the table back, and that is where the x is refused.
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    QCOMPARE(open.session.status(),
             QStringLiteral("Error：参数debug_level的值无效：x（有效值：0-18）"));
    // bus_width 16 was valid but is not stored either: one refused value holds back the whole
    // read-back.
    QCOMPARE(open.editor.res_dict, opened);

    open.table.setFocus();
    // A single step takes away the x and nothing more, so the 16 typed before it stays.
    open.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(open.cell(QStringLiteral("debug_level"))->text(), QStringLiteral("1"));
    QCOMPARE(open.cell(QStringLiteral("bus_width"))->text(), QStringLiteral("16"));
    QTest::mouseClick(open.editor.pushButton_lpddr4, Qt::LeftButton);
    QCOMPARE(open.row(QStringLiteral("debug_level")), -1);
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("bus_width")), QStringLiteral("16"));
    QCOMPARE(open.editor.res_dict.value(QStringLiteral("debug_level")), QStringLiteral("1"));
}

void TableEditingTest::keyboardWayThrough() {
    EditorSession session(QStringLiteral("Other"), QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    QApplication::setActiveWindow(&editor);
    // The tab order and the first focus are checked next, and both depend on the window being
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QCOMPARE(QApplication::focusWidget(), editor.lineEdit_ddrbin);
    QTest::keyClicks(editor.lineEdit_ddrbin, kBin);
    QTest::keyClick(editor.lineEdit_ddrbin, Qt::Key_Return);
    QVERIFY(!editor.res_dict.isEmpty());
    QTableWidget& table = *editor.tableWidget;

    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    table.setFocus();
    // Row 1, value column. Down then has to move to row 2, which shows that arrow keys work inside
    // the table while Tab leaves it.
    table.setCurrentCell(1, 1);
    press(Qt::Key_Down);
    QCOMPARE(table.currentRow(), 2);
    // Tab and Ctrl+Tab leave the table, forward and back, along the form's order.
    press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), editor.radioButton);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), &table);
    // In many widgets Ctrl+Tab has a meaning of its own; here it leaves the table just as Tab
    // does.
    press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), editor.radioButton);
    table.setFocus();
    press(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), editor.pushButton_common);
    // Leaving and re-entering the table has not moved its current row.
    QCOMPARE(table.currentRow(), 2);

    // Enter or Space on a focused button presses it.
    editor.pushButton_lpddr4->setFocus();
    press(Qt::Key_Space);
    QCOMPARE(session.status(),
             QStringLiteral(
                 "OK: get LPDDR4 parameter succeed，Creat ddr bin if completed modification."));
    editor.pushButton_db_gen->setFocus();
    answerer.clear();
    // Return on a focused push button is not a press in every Qt style by default, so this checks
    // it apart from Space.
    press(Qt::Key_Return);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Information"));
    QVERIFY(QFile::exists(QStringLiteral("samples/table_edit_new.bin")));
}

void TableEditingTest::changedCellsShadedAlike() {
    OpenEditor open;
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    // One edited cell of each kind: bus_width is shaded through its item's background, uart_id
    // through its box's style sheet.
    open.combo(QStringLiteral("uart_id"))->setCurrentText(QStringLiteral("3"));
    // Away from the edited cells, so no selection colour lies over them.
    open.go_to_value(QStringLiteral("read_train_en"));
    // Moving to read_train_en has scrolled to the far end; the cells to be measured have to be in
    // view again.
    open.table.scrollToTop();
    QTest::qWait(10);
    const QColor shade = value_marks::colour(value_marks::Mark::Changed);
    // The share of a cell's pixels in the shade: as a person sees it, painted by the table.
    const auto shaded = [&](const QString& name) {
        const QRect cell = open.table.visualItemRect(open.cell(name));
        // Grabbing the viewport paints its child widgets too, so the combo box over the cell is
        // part of the picture.
        const QImage image = open.table.viewport()->grab(cell).toImage();
        int in_shade = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // The three channel differences are added up: 7 in each gives 21 and counts as the
                // shade, 8 in each gives 24 and does not. This allows for slight variation in
                // painting.
                if (qAbs(pixel.red() - shade.red()) + qAbs(pixel.green() - shade.green()) +
                        qAbs(pixel.blue() - shade.blue()) <
                    24)
                    ++in_shade;
            }
        }
        return double(in_shade) / (image.width() * image.height());
    };
    const double plain = shaded(QStringLiteral("bus_width"));
    const double options = shaded(QStringLiteral("uart_id"));
    // More than half, not all: the text, the frame and the arrow of a box take their share of the
    // pixels.
    QVERIFY2(plain > 0.5, qPrintable(QString::number(plain)));
    QVERIFY2(options > 0.5, qPrintable(QString::number(options)));
    // An unedited box as the counterpart, which shows that the measured colour comes from the mark
    // and not from the ordinary background.
    QVERIFY(shaded(QStringLiteral("lp2_freq")) < 0.1);
}

void TableEditingTest::generatedPathOnOneLine_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Chinese") << "中文";
    QTest::newRow("English") << "English";
}

void TableEditingTest::generatedPathOnOneLine() {
    QFETCH(QString, language);
    // A board build's folders: long names, with "-" and "_" where a line could break.
    const QString folder = QStringLiteral(
        "samples/board-bringup_2026-q4/ze7560-evb_rev-c/lpddr4x-2112mhz_tuning/run-07");
    // The folder has to exist before the copy, as QFile::copy() does not create one.
    QVERIFY(QDir().mkpath(folder));
    const QString bin = folder + QStringLiteral("/table_edit.bin");
    QVERIFY(QFile::copy(kBin, bin));
    OpenEditor open(language, bin);
    open.enter_value(QStringLiteral("bus_width"), QStringLiteral("16"));
    open.generate();
    QCOMPARE(open.answerer.seen().size(), 1);
    const SeenModal& box = open.answerer.seen().first();
    QCOMPARE(box.title, QStringLiteral("Information"));
    // The line break straight after the file name shows that nothing else shares the path's line.
    QVERIFY(box.text.contains(folder + QStringLiteral("/table_edit_new.bin\n")));
    QVERIFY(!box.wrapped);
}

// The moc file included at the end of this source is needed because the Q_OBJECT class is defined
// in a .cpp; the main() made here finds the test slots through it, including the one defined
// below.
QTEST_MAIN(TableEditingTest)
void TableEditingTest::reopenShowsFirstRow() {
    OpenEditor open;
    QTableWidget& table = open.table;
    // Down to the last row by keys, then the same file opened again by Enter in its field.
    open.go_to_value(QStringLiteral("gate_train_en"));
    open.key(Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The table really is scrolled down, so the 0 expected after reopening is a change and not the
    // state it started in.
    QVERIFY(table.verticalScrollBar()->value() > 0);
    // The field still holds kBin from the first opening. Nothing has been edited, so the file is
    // opened again without a question.
    QTest::keyClick(open.editor.lineEdit_ddrbin, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(table.verticalScrollBar()->value(), 0);
    // The scroll value alone says little about the layout, so the top left corner of the first
    // cell is checked to be in view as well.
    QVERIFY(table.viewport()->rect().contains(table.visualItemRect(table.item(0, 0)).topLeft()));
}

#include "test_table_editing.moc"
