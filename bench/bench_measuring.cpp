// How often the editor measures its rows for one display: the rows measured (see RowMeasures)
// beside the rows shown plus the rows in view, for the ALL display and the open. At most one
// measuring pass is what the table asks for.

#include "bench_fixture.h"
#include "bench_paint.h"
#include "bench_plan.h"
#include "row_measures.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {

// The header's own width sampling measures these rows at each end of the table.
constexpr int kSampledRows = 100;
constexpr int kSizes[] = {2000, 8000};
constexpr int kMeasuredDisplays = 3;

int rows_in_view(const QTableWidget& table) {
    const QHeaderView& rows = *table.verticalHeader();
    const int first = rows.visualIndexAt(0);
    int last = rows.visualIndexAt(table.viewport()->height() - 1);
    if (last < 0)
        last = table.rowCount() - 1;
    return first < 0 ? 0 : last - first + 1;
}

// The rows measured in one display, the most of a few displays, each after a display of other
// rows (as a person opens a file after the ALL rows, or shows them after the COMMON rows: the
// rows' header changes its width with the number of digits) and let to settle to its last
// paint.
CaseResult measured(const QString& name, const QString& size, QTableWidget& table,
                    const std::function<void()>& before, const std::function<void()>& display) {
    RowMeasures measures(table);
    CaseResult result;
    result.name = name;
    result.size = size;
    result.unit = QStringLiteral("rows");
    result.target = 1.0;
    QList<double> counts;
    int passes = 0;
    for (int run = 0; run < kMeasuredDisplays; ++run) {
        const bool shown = bench_app().time_to_last_paint(table, before).has_value();
        drop_deferred();
        measures.reset();
        if (!shown || !bench_app().time_to_last_paint(table, display)) {
            result.failure = QStringLiteral("the table did not paint");
            return result;
        }
        drop_deferred();
        const int end = table.rowCount() - kSampledRows;
        counts.append(measures.measured(kSampledRows, end));
        passes = std::max(passes, measures.passes(kSampledRows, end));
        result.floor = end - kSampledRows + rows_in_view(table);
    }
    result.product = *std::max_element(counts.cbegin(), counts.cend());
    result.ratio = *result.product / *result.floor;
    result.runs = kMeasuredDisplays;
    result.name += QStringLiteral(" (%1 full passes)").arg(passes);
    std::printf("%-58s %-22s %.0f of %.0f, %d full passes\n", qPrintable(name), qPrintable(size),
                *result.product, *result.floor, passes);
    return result;
}

} // namespace

void add_measuring_cases(BenchPlan& plan) {
    for (int n : kSizes) {
        plan.add(QStringLiteral("passes/%1").arg(n), [n]() -> QList<CaseResult> {
            EditingFixture f(n);
            if (!f.ok()) {
                CaseResult failed;
                failed.name = QStringLiteral("rows measured per display");
                failed.size = QString::number(n);
                failed.failure = f.error();
                return {failed};
            }
            f.space().enter();
            Ui_login_ddrparam& editor = f.editor();
            QTableWidget& table = *editor.tableWidget;
            const QString ddr_bin = f.space().ddr_bin();
            const auto show = [&editor](const QString& type) {
                return [&editor, type] {
                    editor.show_ddr_params_tableWidget(bench_description_table(), type);
                };
            };
            const auto open = [&] {
                editor.lineEdit_ddrbin->setText(ddr_bin);
                editor.clicked_button_db_con();
            };
            return {measured(QStringLiteral("rows measured per display (ALL, after COMMON) ÷ "
                                            "rows shown and in view"),
                             f.size_text(), table, show(QStringLiteral("COMMON")),
                             show(QStringLiteral("DRAM_TYPE_ALL"))),
                    measured(QStringLiteral("rows measured per open (COMMON, after ALL) ÷ rows "
                                            "shown and in view"),
                             f.size_text(), table, show(QStringLiteral("DRAM_TYPE_ALL")), open)};
        });
    }
}
