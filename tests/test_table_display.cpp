#include "app/busy_cursor.h"
#include "editor_session.h"
#include "formats/ddr_bin_format.h"
#include "workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <chrono>
#include <numeric>

// How the parameter table is laid out for each display: as sized to its contents, without the
// headers measuring the rows, and saying so while a display takes long.
class TableDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void looksSizedToItsContents_data();
    void looksSizedToItsContents();
    void followsShownValues_data();
    void followsShownValues();
    void slowDisplaySaysSo_data();
    void slowDisplaySaysSo();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

const QString kBin = QStringLiteral("samples/table_display.bin");
const QString kShippedBin = QStringLiteral("samples/ze7560_lpddr4x.bin");
const QString kShippedChip = QStringLiteral("ZE7560/ZE7561");
constexpr int kRows = 1100;
constexpr int kCommonRows = 600;
// Rows whose descriptions take three lines, or a script the other rows do not use.
constexpr int kLineBreakRow = 7;
constexpr int kOtherScriptRow = 11;

// Options rows with combo boxes, range rows, one fixed row, a few descriptions wider than the
// table, one of three lines and one in Devanagari.
bool write_fixture() {
    using toolfmt::Notation;
    QVector<toolfmt::DdrParam> params = {{"lp4_freq", 16, Notation::Decimal, 2112}};
    QString csv = QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
                                 "lp4_freq,,——,MHz,LPDDR4频率,LPDDR4 frequency,COMMON\n");
    for (int i = 1; i < kRows; ++i) {
        const QString name = QStringLiteral("drv_%1").arg(i, 3, 10, QLatin1Char('0'));
        params.append({name, 8, Notation::Decimal, static_cast<quint32>(i % 4)});
        const QString effective = i % 3 ? QStringLiteral("0|1|2|3") : QStringLiteral("0-255");
        const bool long_note = i % 50 == 0;
        QString chinese = QStringLiteral("驱动强度") +
                          (long_note ? QStringLiteral("：较长的设置说明").repeated(20) : QString());
        QString english =
            QStringLiteral("drive strength") +
            (long_note ? QStringLiteral(": a longer note on the setting").repeated(12) : QString());
        if (i == kLineBreakRow) {
            chinese = QStringLiteral("\"驱动强度\n第二行\n第三行\"");
            english = QStringLiteral("\"drive strength\nsecond line\nthird line\"");
        } else if (i == kOtherScriptRow) {
            chinese = english = QStringLiteral("चालक शक्ति");
        }
        const QString type = i < kCommonRows ? QStringLiteral("COMMON") : QStringLiteral("LPDDR4");
        csv += QStringLiteral("%1,,%2,ohm,%3,%4,%5\n").arg(name, effective, chinese, english, type);
    }
    write_description_table(QStringLiteral("resource/config/ddrbin_param.csv"), csv);
    QString error;
    const std::optional<QByteArray> block = toolfmt::build_param_block(params, &error);
    QFile out(kBin);
    return block && out.open(QIODevice::WriteOnly) &&
           out.write(QByteArray(4096, '\x5a') + *block + QByteArray(1024, '\x00')) > 0;
}

// The section sizes of a header, in order.
QList<int> sizes_of(const QHeaderView& header) {
    QList<int> sizes;
    for (int section = 0; section < header.count(); ++section)
        sizes.append(header.sectionSize(section));
    return sizes;
}

// Lets the events a display left behind run: its layouts, measuring and paints.
void settle() {
    for (int round = 0; round < 3; ++round) {
        QTest::qWait(30);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The table as it stands equals, in both headers' sizes and in every pixel, what Qt's own
// sizing to the contents makes of the same rows; the headers are left as they were.
void verify_sized_to_contents(QTableWidget& table) {
    QHeaderView& columns = *table.horizontalHeader();
    QHeaderView& rows = *table.verticalHeader();
    QCOMPARE(columns.sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(rows.sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(columns.stretchLastSection());
    const QList<int> widths = sizes_of(columns);
    const QList<int> heights = sizes_of(rows);
    const QImage shown = table.grab().toImage();
    // The long descriptions are cut at the view's edge, where the last column ends, unless the
    // columns before it are wider than the view already (a large font in a font with wide
    // glyphs).
    if (std::accumulate(widths.cbegin(), widths.cend() - 1, 0) < table.viewport()->width())
        QCOMPARE(std::accumulate(widths.cbegin(), widths.cend(), 0), table.viewport()->width());

    for (QHeaderView* header : {&columns, &rows}) {
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        QVERIFY(QMetaObject::invokeMethod(header, "resizeSections"));
    }
    settle();
    const QList<int> qt_widths = sizes_of(columns);
    const QList<int> qt_heights = sizes_of(rows);
    const QImage qt_shown = table.grab().toImage();
    // The one height, the rows' least, is what a row with a list's box needs of its own.
    const int one_height = rows.minimumSectionSize();
    rows.setMinimumSectionSize(0);
    QVERIFY(QMetaObject::invokeMethod(&rows, "resizeSections"));
    QList<int> box_rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.cellWidget(row, 1) && heights.at(row) == one_height)
            box_rows.append(rows.sectionSize(row));
    }
    rows.setMinimumSectionSize(one_height);
    QVERIFY(QMetaObject::invokeMethod(&rows, "resizeSections"));
    for (QHeaderView* header : {&columns, &rows})
        header->setSectionResizeMode(QHeaderView::Fixed);
    QCOMPARE(widths, qt_widths);
    QCOMPARE(heights, qt_heights);
    QCOMPARE(shown.size(), qt_shown.size());
    QVERIFY2(shown == qt_shown, "the table's pixels differ from those sized to contents");
    QVERIFY(!box_rows.isEmpty());
    QCOMPARE(*std::max_element(box_rows.cbegin(), box_rows.cend()), one_height);
    QCOMPARE(sizes_of(rows), heights);
}

// Counts the paints of a widget and of the widgets inside it.
class PaintCount : public QObject {
public:
    explicit PaintCount(const QWidget& watched)
        : watched_(watched) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            const auto* widget = static_cast<const QWidget*>(object);
            if (widget == &watched_ || watched_.isAncestorOf(widget))
                ++count_;
        }
        return false;
    }

private:
    const QWidget& watched_;
    int count_ = 0;
};

} // namespace

void TableDisplayTest::init() {
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
}

void TableDisplayTest::cleanup() {
    workspace_.reset();
    SlowWorkNotice::set_patience(std::chrono::milliseconds(200));
}

void TableDisplayTest::looksSizedToItsContents_data() {
    QTest::addColumn<bool>("shipped");
    QTest::addColumn<QString>("language");
    // The window's font in points; 0 for the desktop's own.
    QTest::addColumn<int>("points");
    QTest::newRow("shipped sample, English") << true << QStringLiteral("English") << 0;
    QTest::newRow("shipped sample, Chinese") << true << QStringLiteral("中文") << 0;
    QTest::newRow("synthetic, English") << false << QStringLiteral("English") << 0;
    QTest::newRow("synthetic, Chinese") << false << QStringLiteral("中文") << 0;
    // Texts taller than the list's box.
    QTest::newRow("shipped sample, large font") << true << QStringLiteral("中文") << 26;
    QTest::newRow("synthetic, large font") << false << QStringLiteral("English") << 26;
}

// Every row shown at the sizes and with the pixels Qt's sizing to contents gives, after the
// display and after the window was resized; rows of three lines are taller than the others.
void TableDisplayTest::looksSizedToItsContents() {
    QFETCH(bool, shipped);
    QFETCH(QString, language);
    QFETCH(int, points);
    if (!shipped)
        QVERIFY(write_fixture());
    const QFont desktop_font = QApplication::font();
    const auto restore_font = qScopeGuard([&desktop_font] { QApplication::setFont(desktop_font); });
    if (points) {
        QFont large = desktop_font;
        large.setPointSize(points);
        QApplication::setFont(large);
    }
    EditorSession session(shipped ? kShippedChip : QStringLiteral("Other"), language);
    Ui_login_ddrparam& editor = session.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTableWidget& table = *editor.tableWidget;
    session.confirm_ddr_bin(shipped ? kShippedBin : kBin);
    settle();
    QVERIFY(table.rowCount() > 0);
    verify_sized_to_contents(table);
    if (QTest::currentTestFailed())
        return;
    editor.clicked_button_all();
    settle();
    QVERIFY(table.rowCount() > (shipped ? 100 : kCommonRows));
    verify_sized_to_contents(table);
    if (QTest::currentTestFailed())
        return;
    if (!shipped) {
        QVERIFY(table.rowHeight(kLineBreakRow) > table.rowHeight(kLineBreakRow - 1));
        QCOMPARE(table.rowHeight(kLineBreakRow + 1), table.rowHeight(kLineBreakRow - 1));
    }

    editor.resize(editor.size() - QSize(40, 40));
    settle();
    verify_sized_to_contents(table);
    if (QTest::currentTestFailed())
        return;

    // The combo boxes stand on their value cells in the value cells' font.
    int row = 0;
    while (row < table.rowCount() && !table.cellWidget(row, 1))
        ++row;
    const QModelIndex first_box = table.model()->index(row, 1);
    auto* box = qobject_cast<QComboBox*>(table.indexWidget(first_box));
    QVERIFY(box);
    QCOMPARE(box->geometry(), table.visualRect(first_box));
    QCOMPARE(box->font().family(), QStringLiteral("Times"));
    QCOMPARE(box->font().pointSize(), 12);
    QCOMPARE(box->font().weight(), QFont::Black);
}

void TableDisplayTest::followsShownValues_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("wider") << QStringLiteral("a value far wider than the others");
    QTest::newRow("three lines") << QStringLiteral("12\n34\n56");
    QTest::newRow("back to one line") << QStringLiteral("3");
}

// A value typed into a cell sizes its column and its row as sizing to contents would; the
// three-line value is first typed and then replaced.
void TableDisplayTest::followsShownValues() {
    QFETCH(QString, value);
    QVERIFY(write_fixture());
    EditorSession session(QStringLiteral("Other"), QStringLiteral("English"));
    Ui_login_ddrparam& editor = session.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTableWidget& table = *editor.tableWidget;
    session.confirm_ddr_bin(kBin);
    settle();
    const int one_height = table.rowHeight(0);
    const int value_width = table.columnWidth(1);
    // Row 3 is a range row: a value cell with no combo box over it.
    QVERIFY(!table.cellWidget(3, 1));
    if (value == QLatin1String("3"))
        table.item(3, 1)->setText(QStringLiteral("12\n34\n56"));
    table.item(3, 1)->setText(value);
    settle();
    verify_sized_to_contents(table);
    if (QTest::currentTestFailed())
        return;
    if (value.contains(QLatin1Char('\n')))
        QVERIFY(table.rowHeight(3) > one_height);
    else
        QCOMPARE(table.rowHeight(3), one_height);
    if (value.size() > 20)
        QVERIFY(table.columnWidth(1) > value_width);
}

void TableDisplayTest::slowDisplaySaysSo_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<QString>("status");
    QTest::newRow("English, slow") << QStringLiteral("English") << true
                                   << QStringLiteral("Showing 1100 parameters, please wait…");
    QTest::newRow("Chinese, slow")
        << QStringLiteral("中文") << true << QStringLiteral("正在显示1100个参数，请稍候……");
    QTest::newRow("English, quick") << QStringLiteral("English") << false << QString();
}

// The patience is set to nothing, or to an hour, instead of making a display that slow.
void TableDisplayTest::slowDisplaySaysSo() {
    QFETCH(QString, language);
    QFETCH(bool, slow);
    QFETCH(QString, status);
    QVERIFY(write_fixture());
    EditorSession session(QStringLiteral("Other"), language);
    Ui_login_ddrparam& editor = session.editor();
    session.confirm_ddr_bin(kBin);
    settle();
    const QString before = editor.statusBar()->currentMessage();
    SlowWorkNotice::set_patience(slow ? std::chrono::milliseconds(0) : std::chrono::hours(1));

    bool shown = false;
    int table_paints = 0;
    int status_paints = 0;
    {
        const PaintCount table(*editor.tableWidget);
        const PaintCount status_bar(*editor.statusBar());
        shown = editor.show_ddr_params_tableWidget(
            QStringLiteral("resource/config/ddrbin_param.csv"), QStringLiteral("DRAM_TYPE_ALL"));
        table_paints = table.count();
        status_paints = status_bar.count();
    }
    QVERIFY(shown);
    // Nothing of the half-filled table is painted while the display runs.
    QCOMPARE(table_paints, 0);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (slow) {
        QVERIFY(cursor);
        QCOMPARE(cursor->shape(), Qt::WaitCursor);
        QCOMPARE(editor.statusBar()->currentMessage(), status);
        QVERIFY(status_paints > 0);
    } else {
        QVERIFY(!cursor);
        QCOMPARE(editor.statusBar()->currentMessage(), before);
    }
    // Once the display's paint has been handled the cursor is the window's own again.
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(TableDisplayTest)
#include "test_table_display.moc"
