#include "app/empty_delegate.h"
#include "editor_session.h"
#include "modal_answerer.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QStatusBar>
#include <QtTest>

// The DDR-bin road through the real editor window: open, edit, switch types, generate,
// with the staged dramkit and sample DDR bins in a private working directory.
class DdrbinRoadTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by another.
    void init();
    // Qt Test pairs a slot ending in _data with the slot of the same name without it and runs that
    // one once per row. Renaming one half breaks the pair.
    void openShowsCommonTable_data();
    void openShowsCommonTable();
    void tableCells();
    void typeButtonsFollowFrequencies_data();
    void typeButtonsFollowFrequencies();
    void editsSurviveTypeSwitchAndReachNewFile();
    void invalidRangeValueStopsGenerate_data();
    void invalidRangeValueStopsGenerate();
    void lineBreakInACellStopsGenerate_data();
    void lineBreakInACellStopsGenerate();
    void overwriteWritesInputItself();
    void generateWithoutChangesAndTwice();
    void openFailures_data();
    void openFailures();
    void fileDialog();
    void drops_data();
    void drops();
    void revealAllButton();
    void typeSwitchWithEmptySet();
    void failingApplyIsNoSuccess_data();
    void failingApplyIsNoSuccess();
    void missingTableAndTool();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

// The first half of this name matches the ze7560 in kBin, so opening that file raises no chip
// warning. The description table used with it is ddrbin_param_ze7560.csv.
const QString kChip = QStringLiteral("ZE7560/ZE7561");
// Kept relative because the window repeats the path as given in its status and boxes, and those
// texts are compared exactly.
const QString kBin = QStringLiteral("samples/ze7560_lpddr4x.bin");

// A small description table whose rows cover every kind of effective value.
const QString kTable =
    QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
                   "uart_baud,,9600-3000000,bps,串口波特率,UART baud rate,COMMON\n"
                   "debug_level,,0|1|2|3,,调试打印等级,debug print level,COMMON\n"
                   "ch_count,,1|2,,通道数,channel count,COMMON\n"
                   "cs_map,,0x1|0x3,,片选映射,chip select map,COMMON\n"
                   "dq_remap_ch0,,——,,通道0 DQ重映射,channel 0 DQ remap,COMMON\n"
                   "pd_idle,,0x0-0xffff,cycle,掉电空闲周期,power-down idle cycles,COMMON\n"
                   "bus_width,,,bit,总线位宽,bus width,COMMON\n"
                   "ghost_param,,0|1,,镜像中没有的参数,parameter the image lacks,COMMON\n"
                   "lp4_freq,,100-2400,MHz,LPDDR4频率,LPDDR4 frequency,LPDDR4\n"
                   "debug_level,,0|1|2|3,,调试打印等级,debug print level,LPDDR4\n");

// Heads the change report in both languages. What follows is either one line per changed parameter
// or the word NULL.
const QString kReport = QStringLiteral("ddr parameter modified：\n");

// A file that cannot be opened gives an empty array, which differs from the 32 bytes of a real
// SHA-256 digest.
QByteArray file_hash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Gives null when the value cell holds no widget or one that is not a combo box; tableCells relies
// on that to show that ghost_param has no list.
QComboBox* combo_at(QTableWidget& table, const QString& name) {
    return qobject_cast<QComboBox*>(table.cellWidget(row_of(table, name), 1));
}

// The row must already have an item in the value column. ghost_param has none, so tableCells fills
// that cell with setItem instead.
void set_value(QTableWidget& table, const QString& name, const QString& value) {
    table.item(row_of(table, name), 1)->setText(value);
}

} // namespace

void DdrbinRoadTest::init() {
    // Destroys the old workspace before the next one is built. The assignment alone would
    // construct the new one first and run the old destructor afterwards, with both alive in
    // between.
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    // The same rows go under the general name and two chip names, so row counts do not depend on
    // the chip chosen: eight COMMON rows and two LPDDR4 rows, with debug_level in both groups.
    write_description_table(QStringLiteral("resource/config/ddrbin_param.csv"), kTable);
    write_description_table(QStringLiteral("resource/config/ddrbin_param_ze7560.csv"), kTable);
    write_description_table(QStringLiteral("resource/config/ddrbin_param_ze7710.csv"), kTable);
}

void DdrbinRoadTest::openShowsCommonTable_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("status");

    QTest::newRow("Chinese, matching chip")
        << "中文" << kChip << QStringList() << "OK：获取DDR参数，成功。请选择要修改参数的DDR类型。";
    QTest::newRow("English, matching chip")
        << "English" << kChip << QStringList()
        << "OK：get DDR prameter succeed, please select dram type which need modify.";
    // kBin contains ze7560 and not ze7710, so this chip draws a warning. The open still succeeds
    // after it, as the unchanged status shows.
    QTest::newRow("Chinese, chip not in path")
        << "中文"
        << "ZE7710" << QStringList{"请确认所选文件是否为【ZE7710】ddr bin文件。如果不是，请重选。"}
        << "OK：获取DDR参数，成功。请选择要修改参数的DDR类型。";
    QTest::newRow("English, chip not in path")
        << "English"
        << "ZE7710" << QStringList{"please check file is [ZE7710] ddr bin, reselect if not."}
        << "OK：get DDR prameter succeed, please select dram type which need modify.";
    // "Other" names no particular chip, so there is nothing to look for in the path.
    QTest::newRow("generic chip never warns")
        << "中文"
        << "Other" << QStringList() << "OK：获取DDR参数，成功。请选择要修改参数的DDR类型。";
}

void DdrbinRoadTest::openShowsCommonTable() {
    QFETCH(QString, language);
    QFETCH(QString, chip);
    QFETCH(QStringList, boxes);
    QFETCH(QString, status);

    EditorSession session(chip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);

    // An exact comparison, so an empty list also proves that no box appeared.
    QCOMPARE(answerer.texts(), boxes);
    for (const SeenModal& box : answerer.seen()) {
        QCOMPARE(box.title, QStringLiteral("Warning"));
        // The warning is answered before the outcome reaches the status bar.
        QVERIFY(box.status != status);
    }
    QCOMPARE(session.status(), status);
    Ui_login_ddrparam& editor = session.editor();
    QCOMPARE(editor.ddr_bin_file_path, kBin);
    QCOMPARE(editor.res_dict.value(QStringLiteral("uart_baud")), QStringLiteral("1500000"));
    QVERIFY(editor.res_dict.size() >= 100);
    // Rows keep the order of the description table. debug_level appears once, because its second
    // row belongs to LPDDR4, and ghost_param is listed although the dump has no value for it.
    QCOMPARE(column_texts(*editor.tableWidget, 0),
             QStringList({"uart_baud", "debug_level", "ch_count", "cs_map", "dq_remap_ch0",
                          "pd_idle", "bus_width", "ghost_param"}));
    QVERIFY(editor.pushButton_db_gen->isEnabled());
    QVERIFY(editor.pushButton_common->isEnabled());
    // isHidden() reports the button's own hidden state, whereas isVisible() would also be false
    // merely because a parent is not shown.
    QVERIFY(editor.pushButton_ld_gen->isHidden());
}

void DdrbinRoadTest::tableCells() {
    EditorSession session(QStringLiteral("ZE7710"), QStringLiteral("English"));
    ModalAnswerer answerer;
    // This sample holds 4 for ch_count, outside the table's 1|2, which is what produces the
    // appended combo box entry checked below.
    session.confirm_ddr_bin(QStringLiteral("samples/ze7710_lpddr5.bin"));
    QTableWidget& table = *session.editor().tableWidget;

    QCOMPARE(table.columnCount(), 5);
    QStringList labels;
    for (int column = 0; column < 5; ++column)
        labels.append(table.horizontalHeaderItem(column)->text());
    // Five of the seven CSV fields' worth of information is shown: the description comes from the
    // column of the window's language, and the DRAM type serves to select rows.
    QCOMPARE(labels, QStringList({"name", "value", "effective value", "Unit", "params"}));
    // ghost_param reads as an empty string because its value cell was never filled.
    QCOMPARE(column_texts(table, 1),
             QStringList({"1500000", "1", "4", "0x3", "0x67452301", "13", "64", ""}));
    // A row of options shows just "|" here, since its choices are in the combo box, and a blank
    // CSV field shows as a single space. Ranges and the "——" mark appear as written.
    QCOMPARE(column_texts(table, 2),
             QStringList({"9600-3000000", "|", "|", "|", "——", "0x0-0xffff", " ", "|"}));
    QCOMPARE(column_texts(table, 3), QStringList({"bps", " ", " ", " ", " ", "cycle", "bit", " "}));
    QCOMPARE(table.item(0, 4)->text(), QStringLiteral("UART baud rate"));

    // An options row offers its values; a current value outside them is appended and chosen.
    QComboBox* channels = combo_at(table, QStringLiteral("ch_count"));
    QVERIFY(channels);
    QStringList entries;
    for (int i = 0; i < channels->count(); ++i)
        entries.append(channels->itemText(i));
    QCOMPARE(entries, QStringList({"1", "2", "4"}));
    QCOMPARE(channels->currentText(), QStringLiteral("4"));
    // Without an edit field the user can pick a listed value but not type another one.
    QVERIFY(!channels->isEditable());
    QCOMPARE(channels->font().family(), QStringLiteral("Times"));
    QCOMPARE(combo_at(table, QStringLiteral("cs_map"))->currentText(), QStringLiteral("0x3"));

    // A name the image lacks gets no value cell and no combo box.
    QCOMPARE(combo_at(table, QStringLiteral("ghost_param")), nullptr);
    QCOMPARE(table.item(row_of(table, QStringLiteral("ghost_param")), 1), nullptr);

    // The "——" mark makes a value read-only: the item is enabled but neither editable nor
    // selectable.
    const QTableWidgetItem* fixed = table.item(row_of(table, QStringLiteral("dq_remap_ch0")), 1);
    QCOMPARE(fixed->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    // bus_width has no effective value in the table, so any text can be typed and the cell stays
    // an ordinary editable item.
    const QTableWidgetItem* free_value = table.item(row_of(table, QStringLiteral("bus_width")), 1);
    QVERIFY(free_value->flags() & Qt::ItemIsEditable);
    QCOMPARE(free_value->font().family(), QStringLiteral("Times"));
    QCOMPARE(free_value->font().pointSize(), 12);
    QCOMPARE(free_value->font().weight(), QFont::Black);

    for (int column = 0; column < 5; ++column) {
        // The cast gives null for another delegate or for none, so the flag is false for column 1
        // alone, the one column whose cells are meant to be edited.
        const bool empty = qobject_cast<EmptyDelegate*>(table.itemDelegateForColumn(column));
        QCOMPARE(empty, column != 1);
    }
    QVERIFY(table.alternatingRowColors());
    QVERIFY(table.horizontalHeader()->stretchLastSection());
    // One height for rows with and without a list, that of the list's box, while the rows
    // still size to their contents.
    QCOMPARE(table.verticalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    for (int row = 0; row < table.rowCount(); ++row) {
        // Row 0 is a plain text row and the following rows hold combo boxes, so comparing with it
        // covers both kinds.
        QCOMPARE(table.rowHeight(row), table.rowHeight(0));
        if (QWidget* box = table.cellWidget(row, 1))
            QVERIFY(box->sizeHint().height() <= table.rowHeight(row));
    }

    // Text typed into the empty cell becomes a new entry at the end of the set.
    Ui_login_ddrparam& editor = session.editor();
    const qsizetype before = editor.res_dict.size();
    // There is no item to call setText on, so a new one is put in; the table takes ownership of
    // it.
    table.setItem(row_of(table, QStringLiteral("ghost_param")), 1,
                  new QTableWidgetItem(QStringLiteral("1")));
    // Clicking the button of the type already shown still reads the cells back into res_dict,
    // which is how the typed value gets there.
    QTest::mouseClick(editor.pushButton_common, Qt::LeftButton);
    QCOMPARE(editor.res_dict.size(), before + 1);
    QCOMPARE(editor.res_dict.entries().last(),
             DdrParamSet::Entry(QStringLiteral("ghost_param"), QStringLiteral("1")));
}

void DdrbinRoadTest::typeButtonsFollowFrequencies_data() {
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QStringList>("enabled");
    // The enabled names must be listed in the order in which the test visits the buttons, from
    // LPDDR5 down to DDR2, not in the order of the dump. That is why DDR4 stands before DDR3 in
    // the next row.
    QTest::newRow("LPDDR4/4X") << kBin << QStringList{"LPDDR4", "LPDDR4X"};
    QTest::newRow("DDR3/DDR4") << "samples/ze6100_ddr4.bin" << QStringList{"DDR4", "DDR3"};
}

void DdrbinRoadTest::typeButtonsFollowFrequencies() {
    QFETCH(QString, bin);
    QFETCH(QStringList, enabled);
    // The rows open bins of different chips, and "Other" keeps the chip warning out of the way.
    EditorSession session(QStringLiteral("Other"), QStringLiteral("中文"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(bin);
    Ui_login_ddrparam& e = session.editor();
    QStringList actual;
    for (QPushButton* button :
         {e.pushButton_lpddr5, e.pushButton_lpddr4, e.pushButton_lpddr4x, e.pushButton_lpddr3,
          e.pushButton_lpddr2, e.pushButton_ddr4, e.pushButton_ddr3, e.pushButton_ddr2}) {
        if (button->isEnabled())
            actual.append(button->text());
    }
    QCOMPARE(actual, enabled);
    // These two buttons are not tied to one memory type, so they are enabled whichever types the
    // bin holds.
    QVERIFY(e.pushButton_common->isEnabled());
    QVERIFY(e.pushButton_all->isEnabled());
}

void DdrbinRoadTest::editsSurviveTypeSwitchAndReachNewFile() {
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    TraceCapture trace;
    session.confirm_ddr_bin(kBin);
    Ui_login_ddrparam& editor = session.editor();
    QTableWidget& table = *editor.tableWidget;

    // On a combo box that is not editable, setCurrentText selects the entry with that text and
    // does nothing when there is none. "3" works because the table offers 0|1|2|3.
    combo_at(table, QStringLiteral("debug_level"))->setCurrentText(QStringLiteral("3"));
    set_value(table, QStringLiteral("bus_width"), QStringLiteral("16"));
    // Well formed but above the limit of 3000000. Such a value is kept and asked about at
    // generate, unlike a malformed one, which stops the read-back.
    set_value(table, QStringLiteral("uart_baud"), QStringLiteral("5000000"));

    // The switch stores the COMMON cells in res_dict before it redraws the table for LPDDR4, so
    // the three edits above must survive it.
    QTest::mouseClick(editor.pushButton_lpddr4, Qt::LeftButton);
    QCOMPARE(session.status(),
             QStringLiteral("OK: 获取LPDDR4参数成功，请完成配置完成后点击对应的【生成】按钮。"));
    QCOMPARE(column_texts(table, 0), QStringList({"lp4_freq", "debug_level"}));
    // debug_level is one parameter listed under two types. The edit made in the COMMON view shows
    // here because both rows take their value from the same res_dict entry.
    QCOMPARE(combo_at(table, QStringLiteral("debug_level"))->currentText(), QStringLiteral("3"));
    // The out-of-range value leaves a trace line of name, value and range, but the switch goes
    // ahead all the same.
    QVERIFY(trace.text().contains(QStringLiteral("uart_baud 5000000 9600-3000000\n")));
    // 0x7d0 is 7*256 + 13*16 = 2000, inside the decimal range 100-2400, so the question before
    // writing names uart_baud alone.
    set_value(table, QStringLiteral("lp4_freq"), QStringLiteral("0x7d0"));

    QTest::mouseClick(editor.pushButton_common, Qt::LeftButton);
    QCOMPARE(table.item(row_of(table, QStringLiteral("bus_width")), 1)->text(),
             QStringLiteral("16"));
    QCOMPARE(table.item(row_of(table, QStringLiteral("uart_baud")), 1)->text(),
             QStringLiteral("5000000"));

    // The value outside its range is asked about before anything is written.
    answerer.clear();
    // The answer has to be in place before the click, because the box opens and is answered while
    // the click is still being handled.
    answerer.set_box_answer(QMessageBox::Yes);
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    const QString written = QStringLiteral("samples/ze7560_lpddr4x_new.bin");
    QCOMPARE(session.status(), QStringLiteral("OK：生成ddr bin，成功。文件路径为：") + written);
    // The first box asks about the value outside its range; the second reports the result.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Warning"));
    QCOMPARE(answerer.seen().first().text,
             QStringLiteral("以下参数值超出有效值范围或不在可选值中：\n"
                            "超出有效值范围：uart_baud 5000000（9600-3000000）\n\n是否仍然写入？"));
    QCOMPARE(answerer.seen().last().title, QStringLiteral("Information"));
    // Report lines follow the dump's order, not the order of the edits.
    const DdrParamSet before = dump_with_dramkit(kBin);
    // Builds the expected lines from a dump of the input, which still holds the old values because
    // the output went to a new file. Each line quotes the new value as it was typed, for example
    // "lp4_freq: <old> => 0x7d0".
    QStringList expected_lines;
    for (const auto& entry : before.entries()) {
        const QString changed = entry.first == QLatin1String("lp4_freq")      ? "0x7d0"
                                : entry.first == QLatin1String("uart_baud")   ? "5000000"
                                : entry.first == QLatin1String("debug_level") ? "3"
                                : entry.first == QLatin1String("bus_width")   ? "16"
                                                                              : QString();
        if (!changed.isEmpty())
            expected_lines.append(entry.first + ": " + entry.second + " => " + changed + "\n");
    }
    // The value written outside its range is listed under the report.
    QCOMPARE(answerer.seen().last().text, QStringLiteral("生成ddr bin，成功。文件路径为：") +
                                              written + "\n\n" + kReport +
                                              expected_lines.join(QString()) +
                                              "超出有效值范围：uart_baud 5000000（9600-3000000）");

    const DdrParamSet after = dump_with_dramkit(written);
    QCOMPARE(after.value(QStringLiteral("debug_level")), QStringLiteral("3"));
    QCOMPARE(after.value(QStringLiteral("bus_width")), QStringLiteral("16"));
    QCOMPARE(after.value(QStringLiteral("uart_baud")), QStringLiteral("5000000"));
    // The hexadecimal text comes back in decimal: the bin stores the number, not the spelling.
    QCOMPARE(after.value(QStringLiteral("lp4_freq")), QStringLiteral("2000"));
    // ghost_param was in the table but its cell stayed empty, so it adds no entry to the written
    // file.
    QCOMPARE(after.size(), before.size());
    // The combo boxes stay in place after generating.
    QVERIFY(combo_at(table, QStringLiteral("debug_level")));
    QCOMPARE(dump_with_dramkit(kBin), before);
}

void DdrbinRoadTest::invalidRangeValueStopsGenerate_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("status");
    // The message repeats the value exactly as typed, capital X included, followed by the range
    // from the table.
    QTest::newRow("Chinese") << "中文"
                             << "Error：参数pd_idle的值无效：0X10（有效值：0x0-0xffff）";
    QTest::newRow("English")
        << "English"
        << "Error: invalid value of pd_idle: 0X10 (effective value: 0x0-0xffff)";
}

void DdrbinRoadTest::invalidRangeValueStopsGenerate() {
    QFETCH(QString, language);
    QFETCH(QString, status);
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    Ui_login_ddrparam& editor = session.editor();
    // A valid edit placed beside the bad one. It lets the test see below that a stopped read-back
    // stores none of the cells.
    set_value(*editor.tableWidget, QStringLiteral("bus_width"), QStringLiteral("8"));
    // As a number this would be 16, well inside 0x0-0xffff. It is refused for its spelling, since
    // the 0x prefix is accepted in lower case elsewhere in these tests.
    set_value(*editor.tableWidget, QStringLiteral("pd_idle"), QStringLiteral("0X10"));
    answerer.clear();

    // Created after the open, so the captured text belongs to the clicks that follow.
    TraceCapture trace;
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(), status);
    // A malformed value is not offered as a "write anyway?" question; the status bar alone reports
    // it.
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("samples/ze7560_lpddr4x_new.bin")));
    QVERIFY(trace.text().contains(QStringLiteral("pd_idle 0X10 0x0-0xffff")));
    // The set keeps its values: nothing of the stopped read-back was stored.
    QCOMPARE(editor.res_dict.value(QStringLiteral("bus_width")), QStringLiteral("32"));

    // A type switch stops in the same way and shows no other type.
    QTest::mouseClick(editor.pushButton_lpddr4, Qt::LeftButton);
    QCOMPARE(session.status(), status);
    // pd_idle is a COMMON row and has no LPDDR4 counterpart, so finding it proves that the table
    // was not redrawn.
    QVERIFY(row_of(*editor.tableWidget, QStringLiteral("pd_idle")) >= 0);
}

void DdrbinRoadTest::lineBreakInACellStopsGenerate_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("status");
    // The second line has the form of an entry of its own, which would change bus_width if it
    // passed through unchecked.
    QTest::newRow("Chinese, line break") << "中文"
                                         << "0x10\nbus_width=8"
                                         << "Error：参数pd_idle的值含有换行符或其他控制字符";
    // Converting a plain character literal to QString ends at the first NUL, so the NUL is
    // appended as a QChar to make it part of the value.
    QTest::newRow("English, NUL") << "English" << QStringLiteral("0x10") + QChar(0)
                                  << "Error: the value of pd_idle holds a line break or other "
                                     "control character";
}

// A cell pasted from two lines would write a second entry into the apply text.
void DdrbinRoadTest::lineBreakInACellStopsGenerate() {
    QFETCH(QString, language);
    QFETCH(QString, value);
    QFETCH(QString, status);
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    Ui_login_ddrparam& editor = session.editor();
    set_value(*editor.tableWidget, QStringLiteral("pd_idle"), value);
    answerer.clear();

    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    // The message names the parameter but leaves out the value, whose line break would otherwise
    // end up in the status bar.
    QCOMPARE(session.status(), status);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("samples/ze7560_lpddr4x_new.bin")));
    // Still the 32 of the dump, not the 8 carried by the pasted second line.
    QCOMPARE(editor.res_dict.value(QStringLiteral("bus_width")), QStringLiteral("32"));
}

void DdrbinRoadTest::overwriteWritesInputItself() {
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    Ui_login_ddrparam& editor = session.editor();
    combo_at(*editor.tableWidget, QStringLiteral("cs_map"))->setCurrentText(QStringLiteral("0x1"));
    // With this radio button checked the output path is the input path; by default a file with the
    // suffix _new is written beside it.
    editor.radioButton->setChecked(true);
    answerer.clear();
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);

    QCOMPARE(session.status(), QStringLiteral("OK：Create ddr bin succeed. file path: ") + kBin);
    // A single box, because the new value is one of the listed options and there is nothing to ask
    // about. The box and the status bar word the result differently, hence the two separate
    // literals.
    QCOMPARE(answerer.texts(), QStringList({QStringLiteral("Crete ddr bin succeed, file path: ") +
                                            kBin + "\n\n" + kReport + "cs_map: 0x3 => 0x1\n"}));
    QVERIFY(!QFile::exists(QStringLiteral("samples/ze7560_lpddr4x_new.bin")));
    QCOMPARE(dump_with_dramkit(kBin).value(QStringLiteral("cs_map")), QStringLiteral("0x1"));
}

void DdrbinRoadTest::generateWithoutChangesAndTwice() {
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    Ui_login_ddrparam& editor = session.editor();
    const QString prefix =
        QStringLiteral("生成ddr bin，成功。文件路径为：samples/ze7560_lpddr4x_new.bin\n\n");

    answerer.clear();
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    // With no changed parameter the report holds NULL in place of the lines, and the file is still
    // generated.
    QCOMPARE(answerer.texts(), QStringList({prefix + kReport + "NULL"}));

    set_value(*editor.tableWidget, QStringLiteral("bus_width"), QStringLiteral("16"));
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    set_value(*editor.tableWidget, QStringLiteral("uart_baud"), QStringLiteral("115200"));
    answerer.clear();
    QTest::mouseClick(editor.pushButton_db_gen, Qt::LeftButton);
    // The last run lists bus_width again although the run before had already written 16 to the
    // same output. Changes are counted against the input bin, which keeps its 32, and not against
    // the previous output. The lines follow the dump, so uart_baud comes first although it was
    // edited last.
    QCOMPARE(
        answerer.texts(),
        QStringList({prefix + kReport + "uart_baud: 1500000 => 115200\nbus_width: 32 => 16\n"}));
}

void DdrbinRoadTest::openFailures_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("boxes");

    QTest::newRow("missing file") << "中文"
                                  << "samples/none.bin"
                                  << "Error：文件不存在，请检查文件路径是否正确。" << QStringList();
    QTest::newRow("missing file, English")
        << "English"
        << "samples/none.bin"
        << "Error: file does not exist，please check file path." << QStringList();
    QTest::newRow("path with a space after it")
        << "中文" << kBin + " "
        << "Error：文件不存在，请检查文件路径是否正确。" << QStringList();
    QTest::newRow("not a DDR bin")
        << "中文"
        << "resource/config/ddrbin_param.csv"
        << "ERROR： 获取DDR参数，失败。请检查所选文件是否为ddr bin文件。"
        << QStringList{"获取DDR参数，失败。请检查所选文件是否为ddr bin文件。\n"
                       "resource/tools/dramkit 退出码为2：dramkit: "
                       "resource/config/ddrbin_param.csv: no DDR parameter block (marker "
                       "ZKDDRPRM not found)"};
    QTest::newRow("not a DDR bin, English")
        << "English"
        << "resource/config/ddrbin_param.csv"
        << "ERROR: get DDR parameter fail, please check file is ddr bin."
        << QStringList{"get DDR parameter fail, please check file is ddr bin.\n"
                       "resource/tools/dramkit exited with code 2: dramkit: "
                       "resource/config/ddrbin_param.csv: no DDR parameter block (marker "
                       "ZKDDRPRM not found)"};
    QTest::newRow("a directory") << "中文"
                                 << "samples"
                                 << "Error：不是普通文件：samples"
                                 << QStringList{"Error：不是普通文件：samples"};
}

void DdrbinRoadTest::openFailures() {
    QFETCH(QString, language);
    QFETCH(QString, path);
    QFETCH(QString, status);
    QFETCH(QStringList, boxes);

    EditorSession session(QStringLiteral("Other"), language);
    ModalAnswerer answerer;
    // A successful open comes first so that there are values and rows for the failing open to act
    // on.
    session.confirm_ddr_bin(kBin);
    const QStringList shown = column_texts(*session.editor().tableWidget, 0);
    answerer.clear();

    session.confirm_ddr_bin(path);
    QCOMPARE(session.status(), status);
    QCOMPARE(answerer.texts(), boxes);
    // A failed open empties the set, so values of the earlier file cannot be written into the path
    // that has just failed.
    QVERIFY(session.editor().res_dict.isEmpty());
    // The table keeps the earlier file's rows, and generate then has nothing to write.
    QCOMPARE(column_texts(*session.editor().tableWidget, 0), shown);
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(), language == QLatin1String("English")
                                   ? QStringLiteral("Error: DDR parameter is NULL.")
                                   : QStringLiteral("Error: DDR配置参数为空，请先读取"));
}

void DdrbinRoadTest::fileDialog() {
    EditorSession session(kChip, QStringLiteral("中文"));
    ModalAnswerer answerer;
    // The dialog is answered with a full path, and that same full path must then appear in the
    // line edit.
    answerer.set_file_answer(workspace_->file(kBin));
    QTest::mouseClick(session.editor().pushButton_db_sel, Qt::LeftButton);
    QCOMPARE(answerer.seen().first().class_name, QStringLiteral("QFileDialog"));
    QCOMPARE(answerer.seen().first().title, QStringLiteral("选择文件"));
    QCOMPARE(answerer.seen().first().name_filters,
             QStringList({"binary file(*.bin)", "All Files(*)"}));
    QCOMPARE(session.editor().lineEdit_ddrbin->text(), workspace_->file(kBin));
    QCOMPARE(session.status(),
             QStringLiteral("OK：获取DDR参数，成功。请选择要修改参数的DDR类型。"));

    // With an empty answer the line edit is cleared and the empty path goes through the normal
    // open, which ends in the missing-file error instead of keeping the earlier file.
    answerer.set_file_answer(QString());
    QTest::mouseClick(session.editor().pushButton_db_sel, Qt::LeftButton);
    QVERIFY(session.editor().lineEdit_ddrbin->text().isEmpty());
    QVERIFY(session.editor().res_dict.isEmpty());
    QCOMPARE(session.status(), QStringLiteral("Error：文件不存在，请检查文件路径是否正确。"));
    // The eight COMMON rows of the first open stay on screen although the set behind them is now
    // empty.
    QCOMPARE(session.editor().tableWidget->rowCount(), 8);
}

void DdrbinRoadTest::drops_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("space") << "my ddr.bin";
    QTest::newRow("hash and percent") << "ddr#2 100%.bin";
    QTest::newRow("Chinese") << "内存参数.bin";
}

void DdrbinRoadTest::drops() {
    QFETCH(QString, name);
    const QString path = QStringLiteral("samples/") + name;
    // The copy has a name without a chip in it but the same content, so the open must succeed once
    // the path is decoded properly.
    QVERIFY(QFile::copy(kBin, path));

    EditorSession session(QStringLiteral("Other"), QStringLiteral("中文"));
    ModalAnswerer answerer;
    TraceCapture trace;
    session.drop_file(path);
    QCOMPARE(session.editor().lineEdit_ddrbin->text(), workspace_->file(path));
    QCOMPARE(session.status(),
             QStringLiteral("OK：获取DDR参数，成功。请选择要修改参数的DDR类型。"));
    QVERIFY(trace.text().startsWith(QStringLiteral("拖入文件路径：\nfile://")));

    // Dropped text that is no URL is used as a path after its trailing line break is removed, and
    // then fails as a missing file.
    session.drop_text(QStringLiteral("not a file\r\n"));
    QCOMPARE(session.editor().lineEdit_ddrbin->text(), QStringLiteral("not a file"));
    QCOMPARE(session.status(), QStringLiteral("Error：文件不存在，请检查文件路径是否正确。"));
}

void DdrbinRoadTest::revealAllButton() {
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    session.confirm_ddr_bin(kBin);
    const QString before = session.status();
    // This text acts as a command and not as a path: it shows and enables the button for all
    // types, empties the set and leaves the status bar alone, with no missing-file error.
    session.confirm_ddr_bin(QStringLiteral("bez_mugol"));
    QVERIFY(editor.pushButton_all->isVisible());
    QVERIFY(editor.pushButton_all->isEnabled());
    QVERIFY(editor.res_dict.isEmpty());
    QCOMPARE(session.status(), before);

    // The set was emptied just now, so the button has nothing to show until a bin is opened again.
    QTest::mouseClick(editor.pushButton_all, Qt::LeftButton);
    QCOMPARE(session.status(),
             QStringLiteral(
                 "Error: DDR parameter is NULL，please reselect ddr bin which you need modify."));
    session.confirm_ddr_bin(kBin);
    QTest::mouseClick(editor.pushButton_all, Qt::LeftButton);
    QCOMPARE(session.status(),
             QStringLiteral("OK: get DRAM_TYPE_ALL parameter succeed，Creat ddr bin "
                            "if completed modification."));
    // Eight COMMON rows plus two LPDDR4 rows; debug_level is listed twice because rows are not
    // merged by name.
    QCOMPARE(editor.tableWidget->rowCount(), 10);
}

void DdrbinRoadTest::typeSwitchWithEmptySet() {
    EditorSession session(kChip, QStringLiteral("中文"));
    // Calls the slot directly, before a file has been opened. kTable has no DDR4 rows either, but
    // the empty set is what gets reported, and the table stays without rows.
    session.editor().clicked_button_dram_type(QStringLiteral("DDR4"));
    QCOMPARE(session.status(),
             QStringLiteral("Error: DDR配置参数为空，请先选择要修改原始的文件。"));
    QCOMPARE(session.editor().tableWidget->rowCount(), 0);
}

void DdrbinRoadTest::failingApplyIsNoSuccess_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("box");
    // The wording around the exit code follows the window's language, while the text printed by
    // the tool is passed on untranslated.
    const QString reason =
        QStringLiteral("resource/tools/dramkit exited with code 2: unknown parameter");
    // The tool's own words as it printed them, after our reason in the box's language.
    const QString reason_zh = QStringLiteral("resource/tools/dramkit 退出码为2：unknown parameter");
    QTest::newRow("Chinese") << "中文"
                             << "Error：生成ddr bin，失败：" + reason_zh
                             << "生成ddr bin，失败：" + reason_zh;
    QTest::newRow("English") << "English"
                             << "Error: Create ddr bin fail: " + reason
                             << "Create ddr bin fail: " + reason;
}

void DdrbinRoadTest::failingApplyIsNoSuccess() {
    QFETCH(QString, language);
    QFETCH(QString, status);
    QFETCH(QString, box);
    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    // Taken before the tool is replaced, so the comparison at the end covers the whole failed
    // generate.
    const QByteArray input = file_hash(kBin);
    // Dumps still work; the apply fails the way a tool that rejects the file does.
    QVERIFY(QFile::rename(QStringLiteral("resource/tools/dramkit"),
                          QStringLiteral("resource/tools/dramkit.real")));
    // The script hands calls starting with -g, the dumps, to the renamed tool; exec replaces the
    // shell, so that tool's own exit code is returned. Other calls print a message and exit with
    // 2.
    workspace_->write_script(
        QStringLiteral("resource/tools/dramkit"),
        "if [ \"$1\" = -g ]; then exec resource/tools/dramkit.real \"$@\"; fi\n"
        "echo 'unknown parameter'; exit 2\n");
    answerer.clear();
    // No cell was edited, yet the apply still runs, which is why the failure shows up here.
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(), status);
    QCOMPARE(answerer.texts(), QStringList({box}));
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
    QCOMPARE(file_hash(kBin), input);
    QVERIFY(!QFile::exists(QStringLiteral("samples/ze7560_lpddr4x_new.bin")));
}

void DdrbinRoadTest::missingTableAndTool() {
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    // Removed while the window is open: the type switch below fails on it, so the description
    // table is read again at each switch and not kept from the open.
    QVERIFY(QFile::remove(QStringLiteral("resource/config/ddrbin_param_ze7560.csv")));
    QTest::mouseClick(session.editor().pushButton_lpddr4, Qt::LeftButton);
    QCOMPARE(session.status(), QStringLiteral("Error: description table not found: "
                                              "resource/config/ddrbin_param_ze7560.csv"));
    // The failed switch leaves the eight COMMON rows in place.
    QCOMPARE(session.editor().tableWidget->rowCount(), 8);

    // Another file opened without its table: the rows shown are the first file's, so
    // nothing may be generated from them into the second one.
    answerer.clear();
    // The table looked for is still the ze7560 one: it follows the chip the session was started
    // with, not the name of the opened file.
    session.confirm_ddr_bin(QStringLiteral("samples/ze7710_lpddr5.bin"));
    QCOMPARE(session.status(), QStringLiteral("Error: description table not found: "
                                              "resource/config/ddrbin_param_ze7560.csv"));
    QVERIFY(session.editor().res_dict.isEmpty());
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(session.status(), QStringLiteral("Error: DDR parameter is NULL."));
    QVERIFY(!QFile::exists(QStringLiteral("samples/ze7710_lpddr5_new.bin")));

    // A DDR-bin tool that cannot run is named as such.
    QVERIFY(QFile::remove(QStringLiteral("resource/tools/dramkit")));
    answerer.clear();
    // The description table is still missing here too, yet the tool is what gets reported: the
    // dump comes before the table lookup.
    session.confirm_ddr_bin(kBin);
    QCOMPARE(
        session.status(),
        QStringLiteral("ERROR: cannot run resource/tools/dramkit, please check the installation."));
    // kBin matches the session's chip, so no chip warning joins this box.
    QCOMPARE(answerer.texts(),
             QStringList({"cannot run resource/tools/dramkit, please check the installation."}));
}

// Widgets need a QApplication, which this macro creates. The .moc include below is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(DdrbinRoadTest)
#include "test_ddrbin_road.moc"
