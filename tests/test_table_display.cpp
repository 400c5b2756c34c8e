#include "app/busy_cursor.h"
#include "editor_session.h"
#include "formats/ddr_bin_format.h"
#include "row_measures.h"
#include "workspace.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <chrono>
#include <numeric>

// How the parameter table is laid out for each display: sized to its contents with one
// measuring pass over the rows, and saying so while a display takes long.
class TableDisplayTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void measuresEachRowOnce_data();
    void measuresEachRowOnce();
    void sizedToItsContents_data();
    void sizedToItsContents();
    void slowDisplaySaysSo_data();
    void slowDisplaySaysSo();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

const QString kBin = QStringLiteral("samples/table_display.bin");
// More than the 200 rows the vertical header measures again for its own width, so that the rows
// between its first and last 100 are measured by the passes alone; the COMMON rows number
// three digits, all of them four, so that showing them all widens the rows' header.
constexpr int kRows = 1100;
constexpr int kCommonRows = 600;
constexpr int kSampledRows = 100;

// Options rows with combo boxes, range rows, one fixed row, and a few descriptions wider than
// the table.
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
        const QString chinese =
            QStringLiteral("驱动强度") +
            (long_note ? QStringLiteral("：较长的设置说明").repeated(20) : QString());
        const QString english =
            QStringLiteral("drive strength") +
            (long_note ? QStringLiteral(": a longer note on the setting").repeated(12) : QString());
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

int rows_in_view(const QTableWidget& table) {
    const QHeaderView& rows = *table.verticalHeader();
    const int first = rows.visualIndexAt(0);
    int last = rows.visualIndexAt(table.viewport()->height() - 1);
    if (last < 0)
        last = table.rowCount() - 1;
    return first < 0 ? 0 : last - first + 1;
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

enum class Shown { Open, SwitchToAll, SwitchAgain };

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

Q_DECLARE_METATYPE(Shown)

void TableDisplayTest::init() {
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    QVERIFY(write_fixture());
}

void TableDisplayTest::cleanup() {
    workspace_.reset();
    SlowWorkNotice::set_patience(std::chrono::milliseconds(200));
}

void TableDisplayTest::measuresEachRowOnce_data() {
    QTest::addColumn<Shown>("display");
    QTest::newRow("open") << Shown::Open;
    QTest::newRow("switch to ALL") << Shown::SwitchToAll;
    QTest::newRow("ALL shown again") << Shown::SwitchAgain;
}

void TableDisplayTest::measuresEachRowOnce() {
    QFETCH(Shown, display);
    EditorSession session(QStringLiteral("Other"), QStringLiteral("English"));
    Ui_login_ddrparam& editor = session.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTableWidget& table = *editor.tableWidget;
    RowMeasures measures(table);
    if (display != Shown::Open) {
        session.confirm_ddr_bin(kBin);
        settle();
    }
    if (display == Shown::SwitchAgain) {
        editor.clicked_button_all();
        settle();
    }

    measures.reset();
    if (display == Shown::Open)
        session.confirm_ddr_bin(kBin);
    else
        editor.clicked_button_all();
    settle();
    const int shown = display == Shown::Open ? kCommonRows : kRows;
    QCOMPARE(table.rowCount(), shown);
    const int end = shown - kSampledRows;
    QCOMPARE(measures.passes(kSampledRows, end), 1);
    QVERIFY2(measures.measured(kSampledRows, end) <= end - kSampledRows + rows_in_view(table),
             qPrintable(QString::number(measures.measured(kSampledRows, end))));
}

void TableDisplayTest::sizedToItsContents_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("English");
    QTest::newRow("Chinese") << QStringLiteral("中文");
}

// What the table shows after one pass is what Qt's own sizing to the contents gives.
void TableDisplayTest::sizedToItsContents() {
    QFETCH(QString, language);
    EditorSession session(QStringLiteral("Other"), language);
    Ui_login_ddrparam& editor = session.editor();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QTableWidget& table = *editor.tableWidget;
    session.confirm_ddr_bin(kBin);
    settle();
    editor.clicked_button_all();
    settle();

    QHeaderView& columns = *table.horizontalHeader();
    QHeaderView& rows = *table.verticalHeader();
    QCOMPARE(columns.sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(rows.sectionResizeMode(0), QHeaderView::ResizeToContents);
    QVERIFY(columns.stretchLastSection());
    const QList<int> widths = sizes_of(columns);
    const QList<int> heights = sizes_of(rows);
    // The long descriptions are cut at the view's edge, where the last column ends.
    QCOMPARE(std::accumulate(widths.cbegin(), widths.cend(), 0), table.viewport()->width());
    // What the headers themselves make of their contents, each in its own mode.
    for (QHeaderView* header : {&columns, &rows})
        QVERIFY(QMetaObject::invokeMethod(header, "resizeSections"));
    QCOMPARE(sizes_of(columns), widths);
    QCOMPARE(sizes_of(rows), heights);

    // The combo boxes stand on their value cells in the value cells' font.
    const QModelIndex first_box = table.model()->index(1, 1);
    auto* box = qobject_cast<QComboBox*>(table.indexWidget(first_box));
    QVERIFY(box);
    QCOMPARE(box->geometry(), table.visualRect(first_box));
    QCOMPARE(box->font().family(), QStringLiteral("Times"));
    QCOMPARE(box->font().pointSize(), 12);
    QCOMPARE(box->font().weight(), QFont::Black);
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
