// The editing paths in the editor window on Qt's offscreen platform: display, type switch and
// open of the parameter table, the description view, generation, and the growth of the display
// with the size of the set.

#include "bench_fixture.h"
#include "bench_paint.h"
#include "bench_plan.h"

#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTableWidget>
#include <algorithm>

namespace {

// kShippedSample is 0, so the first group is named "editing/0" and runs on the shipped DDR bin;
// the other two sizes get a synthetic one with that many parameters.
constexpr int kSizes[] = {kShippedSample, 2000, 8000};
constexpr int kGrowthSizes[] = {30000, 65535};
constexpr int kGrowthRuns = 3;
// Divides n in growth_case to scale the floor side. The case name there spells out 8,000, so the
// two have to change together.
constexpr int kBaselineSize = 8000;
// An upper limit, taken with std::min against bench_pairs(): the default 15 pairs become 5 here,
// while --pairs=2 stays at 2.
constexpr int kContextPairs = 5;
// The resize is timed where a display takes long enough for a measuring pass to show.
constexpr int kResizeFrom = 2000;
// The case name in resize_case spells out 40 px, so it has to change with this value.
constexpr int kResizeStep = 40;

const QString kAll = QStringLiteral("DRAM_TYPE_ALL");
// A relative path, as are the output/ files given to the tool: they resolve only while the
// fixture's workspace is the working directory, so space().enter() has to come before the cases.
const QString kDramkit = QStringLiteral("resource/tools/dramkit");
const QString kEditedValue = QStringLiteral("7");

// Turns a run that did not end in the expected state into one without a time, so a display that
// stopped short cannot count as a fast one. The caller has already taken its time and made its
// check when drop_deferred() runs, so that cost stays out of the measurement.
std::optional<double> expecting(const std::optional<double>& seconds, bool as_expected) {
    drop_deferred();
    return as_expected ? seconds : std::nullopt;
}

CaseResult failed(const QString& name, const QString& size, const QString& why) {
    CaseResult result;
    result.name = name;
    result.size = size;
    result.failure = why;
    return result;
}

// Gives the first free-text value of the table a new value, so the change report has a line.
bool edit_one_value(QTableWidget& table) {
    for (int row = 0; row < table.rowCount(); ++row) {
        QTableWidgetItem* value = table.item(row, 1);
        // Skips rows without a value item, rows whose value sits in a combo box, and fixed values,
        // whose flags are exactly ItemIsEnabled. A cell that already reads 7 is passed over too,
        // because setting it again would change nothing and leave the report without its line.
        if (value && !table.cellWidget(row, 1) && value->flags() != Qt::ItemIsEnabled &&
            value->text() != kEditedValue) {
            value->setText(kEditedValue);
            return true;
        }
    }
    // Reached for an empty table as well; generate_cases then reports a failed case instead of
    // timing a generation without changes.
    return false;
}

// A window made 40 px larger, or smaller again, with every row shown: the table is laid out
// and painted anew, and nothing of it measured again.
CaseResult resize_case(EditingFixture& f) {
    BenchApplication& app = bench_app();
    Ui_login_ddrparam& editor = f.editor();
    QTableWidget& table = *editor.tableWidget;
    FloorTable& floor = f.floor();
    // Both tables are filled before the timing starts, so the runs below pay for the resize alone
    // and not for creating rows.
    editor.show_ddr_params_tableWidget(bench_description_table(), kAll);
    floor.show_rows(f.all_labels, f.all_rows, FloorTable::Cells::combo_boxes);
    // Each side keeps its own step, captured by reference so that the sign lasts from run to run.
    // A window 1000 px wide goes to 1040, back to 1000, and so on, whichever side run_pairs calls
    // first.
    int product_by = kResizeStep;
    int floor_by = kResizeStep;
    return run_pairs(
        QStringLiteral("resize by 40 px (ALL shown)"), f.size_text(),
        target_at(f.space().count(), 1.3), bench_pairs(),
        [&] {
            // Worked out before the clock starts and compared afterwards: a resize that the window
            // refused or clipped gives no time.
            const QSize wanted = editor.size() + QSize(product_by, product_by);
            const auto seconds = app.time_to_last_paint(table, [&] { editor.resize(wanted); });
            // The sign turns even when the run gave no time, so the window does not keep growing
            // over the runs.
            product_by = -product_by;
            return expecting(seconds,
                             editor.size() == wanted && table.rowCount() == f.all_rows.size());
        },
        [&] {
            const QSize wanted = floor.window().size() + QSize(floor_by, floor_by);
            const auto seconds =
                app.time_to_last_paint(floor.window(), [&] { floor.resize_by(floor_by); });
            floor_by = -floor_by;
            return expecting(seconds, floor.window().size() == wanted);
        });
}

QList<CaseResult> table_cases(EditingFixture& f) {
    BenchApplication& app = bench_app();
    Ui_login_ddrparam& editor = f.editor();
    QTableWidget& table = *editor.tableWidget;
    FloorTable& floor = f.floor();
    const QString size = f.size_text();
    const qsizetype all_rows = f.all_rows.size();
    const qsizetype common_rows = f.common_rows.size();
    QList<CaseResult> results;

    // Kept as a named measure; the row count is read after the last paint and must match the rows
    // prepared for the floor from the same data.
    const Measure display = [&] {
        const auto seconds = app.time_to_last_paint(
            table, [&] { editor.show_ddr_params_tableWidget(bench_description_table(), kAll); });
        return expecting(seconds, table.rowCount() == all_rows);
    };
    auto floor_display = [&](FloorTable::Cells cells,
                             FloorTable::Sizing sizing = FloorTable::Sizing::fixed_rows) {
        // Returns a closure that outlives this call, so cells and sizing are copied into it; f,
        // app and floor are references to objects that last through table_cases.
        return [&f, &app, &floor, all_rows, cells, sizing] {
            const auto seconds = app.time_to_last_paint(
                floor.window(), [&] { floor.show_rows(f.all_labels, f.all_rows, cells, sizing); });
            return expecting(seconds, floor.table().rowCount() == all_rows);
        };
    };
    const double target = target_at(f.space().count(), 1.3);
    results += run_pairs(QStringLiteral("table display (ALL)"), size, target, bench_pairs(),
                         display, floor_display(FloorTable::Cells::combo_boxes));
    // Both sides are floor tables and no editor code is timed, so the ratio shows what the boxes
    // alone add to the same items.
    results += run_pairs(QStringLiteral("price of the combo boxes: floor ÷ the floor with plain "
                                        "items"),
                         size, 0, std::min(kContextPairs, bench_pairs()),
                         floor_display(FloorTable::Cells::combo_boxes),
                         floor_display(FloorTable::Cells::plain_items));
    // Again floor against floor. With Sizing::none, show_rows returns before any measuring of
    // contents, so the ratio holds the whole cost of sizing both headers.
    results +=
        run_pairs(QStringLiteral("price of resize-to-contents: the floor with both "
                                 "headers sized to contents ÷ with Interactive headers"),
                  size, 0, std::min(kContextPairs, bench_pairs()),
                  floor_display(FloorTable::Cells::combo_boxes, FloorTable::Sizing::to_contents),
                  floor_display(FloorTable::Cells::combo_boxes, FloorTable::Sizing::none));

    // Relies on the display case before it: the editor's table still holds the ALL rows, which
    // makes this a switch from ALL to ALL.
    results += run_pairs(
        QStringLiteral("type switch (ALL to ALL)"), size, target, bench_pairs(),
        [&] {
            const auto seconds =
                app.time_to_last_paint(table, [&] { editor.clicked_button_all(); });
            return expecting(seconds, table.rowCount() == all_rows);
        },
        [&] {
            const auto seconds = app.time_to_last_paint(floor.window(), [&] {
                // Has to come before show_rows, which empties the table first; afterwards the old
                // rows could no longer be read.
                read_every_text(floor.table());
                floor.show_rows(f.all_labels, f.all_rows, FloorTable::Cells::combo_boxes);
            });
            return expecting(seconds, floor.table().rowCount() == all_rows);
        });

    if (f.space().count() >= kResizeFrom)
        results += resize_case(f);

    const QString ddr_bin = f.space().ddr_bin();
    const int count = f.space().count();
    results += run_pairs(
        QStringLiteral("open (COMMON)"), size, target, bench_pairs(),
        [&] {
            const auto seconds = app.time_to_last_paint(table, [&] {
                editor.lineEdit_ddrbin->setText(ddr_bin);
                editor.clicked_button_db_con();
            });
            // Two checks, because the table shows only the COMMON rows: res_dict must hold every
            // parameter of the DDR bin, and the table the expected part of them.
            return expecting(seconds,
                             editor.res_dict.size() == count && table.rowCount() == common_rows);
        },
        [&] {
            // Declared outside the timed lambda so that the tool's outcome can still be checked
            // after the clock has stopped.
            bool dumped = false;
            const auto seconds = app.time_to_last_paint(floor.window(), [&] {
                dumped =
                    run_tool_alone(kDramkit, {QStringLiteral("-g"),
                                              QStringLiteral("output/gen_param.txt"), ddr_bin});
                floor.show_rows(f.common_labels, f.common_rows, FloorTable::Cells::combo_boxes);
            });
            return expecting(seconds, dumped && floor.table().rowCount() == common_rows);
        });

    // The description view is weighed against the open it is part of.
    QList<double> views;
    // The check comes after the end time and is not measured. A failed view ends the loop early,
    // and the short list is what marks the case as failed below.
    for (int run = 0; run < bench_pairs(); ++run) {
        const BenchClock::time_point start = BenchClock::now();
        const Outcome<DescriptionView> view = get_description_view(
            bench_description_table(), QStringLiteral("COMMON"), kBenchLanguage);
        const BenchClock::time_point end = BenchClock::now();
        if (!view.ok() || view.value().rows.size() != common_rows)
            break;
        views.append(std::chrono::duration<double, std::milli>(end - start).count());
    }
    CaseResult share;
    share.name = QStringLiteral("description view (COMMON) ÷ the open");
    share.size = size;
    share.target = 0.10;
    share.target_is_share = true;
    share.product = median(views);
    // Takes the product time of the open, so this block has to follow directly after that case; a
    // case added in between would become the divisor. A view of 2 ms in an open of 40 ms gives
    // 0.05, within the target of 0.10.
    share.floor = results.last().product;
    share.runs = static_cast<int>(views.size());
    // Comes before the division: with no views at all, or an open without a time, the optionals
    // are not read.
    if (views.size() != bench_pairs() || !share.floor)
        share.failure = QStringLiteral("the case failed");
    else
        share.ratio = *share.product / *share.floor;
    results += share;
    return results;
}

QList<CaseResult> generate_cases(EditingFixture& f) {
    BenchApplication& app = bench_app();
    Ui_login_ddrparam& editor = f.editor();
    const QString size = f.size_text();
    const QString name = QStringLiteral("generate (to the information box painted)");
    // The open comes first because the edit needs a filled table, and the || skips the edit when
    // the open fails.
    if (!f.open() || !edit_one_value(*editor.tableWidget))
        return {failed(name, size, QStringLiteral("no value to edit"))};
    QString text;
    // A first generation writes the new DDR bin and apply file that the floor's tool runs use.
    app.time_to_box_painted([&] { editor.clicked_button_db_gen(); }, &text);
    // The edited value stays in the table, so each later generation should give this same report.
    // The text serves both as the expected result of the product runs and as the content of the
    // floor's box.
    if (!text.contains(QStringLiteral(" => ") + kEditedValue))
        return {failed(name, size, QStringLiteral("the change report misses the edited value"))};
    const QString target = f.space().new_ddr_bin();
    return {run_pairs(
        name, size, target_at(f.space().count(), 1.3), bench_pairs(),
        [&] {
            QString shown;
            const auto seconds =
                app.time_to_box_painted([&] { editor.clicked_button_db_gen(); }, &shown);
            return expecting(seconds, shown == text);
        },
        [&] {
            bool ran = false;
            const auto seconds = app.time_to_box_painted([&] {
                // The second run reads back the DDR bin that the first was given, and && skips it
                // when the first fails.
                ran = run_tool_alone(kDramkit,
                                     {QStringLiteral("output/gen_param_new.txt"), target}) &&
                      run_tool_alone(kDramkit, {QStringLiteral("-g"),
                                                QStringLiteral("output/bench_verify.txt"), target});
                // Shown even when a tool run failed, so the wait for a painted box still ends; ran
                // then discards the time.
                QMessageBox::information(&editor, QStringLiteral("Information"), text,
                                         QMessageBox::Ok);
            });
            return expecting(seconds, ran);
        })};
}

// Each display of every row at n beside one at 8,000 in a second editor, the order turning,
// so that a slower stretch of a busy machine weighs on both sides of the ratio.
QList<CaseResult> growth_case(int n) {
    const QString size = QLocale(QLocale::English).toString(n);
    const QString name = QStringLiteral("ALL display growth: time per row ÷ that at 8,000");
    // Both fixtures stay alive through the case, each with an editor and a workspace of its own.
    EditingFixture baseline(kBaselineSize);
    if (!baseline.ok())
        return {failed(name, size, baseline.error())};
    EditingFixture f(n);
    if (!f.ok())
        return {failed(name, size, f.error())};
    const auto display_all = [](EditingFixture& fixture) {
        // The runs alternate between two workspaces, so each enters its own first, before the
        // clock starts.
        fixture.space().enter();
        Ui_login_ddrparam& editor = fixture.editor();
        QTableWidget& table = *editor.tableWidget;
        const auto seconds = bench_app().time_to_last_paint(
            table, [&] { editor.show_ddr_params_tableWidget(bench_description_table(), kAll); });
        return expecting(seconds, table.rowCount() == fixture.all_rows.size());
    };
    // The floor side is the display at 8,000 scaled to n rows: the time that growing linearly
    // from 8,000 would give.
    const double scale = static_cast<double>(n) / kBaselineSize;
    QList<CaseResult> results{run_pairs(
        name, size, 1.3, kGrowthRuns, [&] { return display_all(f); },
        [&]() -> std::optional<double> {
            // For n = 30,000 the scale is 3.75: a baseline display of 0.2 s gives a floor of 0.75
            // s, and a display of 0.9 s then has a ratio of 1.2, under the 1.3 target.
            const std::optional<double> seconds = display_all(baseline);
            return seconds ? std::optional<double>(*seconds * scale) : std::nullopt;
        })};

    // What a person sees of a click on ALL with every row shown: the longest the window stays
    // as it was, or half-painted, from the click's handler, read-back included, to its last
    // paint. A figure to know, with no target: a user meets a few thousand rows.
    f.space().enter();
    Ui_login_ddrparam& editor = f.editor();
    double longest_gap = 0;
    int runs = 0;
    for (int run = 0; run < kGrowthRuns; ++run) {
        // Watches the whole editor window and not just its table. The time itself is only checked
        // for being there; the figure comes from longest_gap().
        const auto seconds =
            bench_app().time_to_last_paint(editor, [&] { editor.clicked_button_all(); });
        drop_deferred();
        if (!seconds || editor.tableWidget->rowCount() != f.all_rows.size())
            break;
        // Keeps the worst gap over the runs, not a median. It is held in seconds and turned into
        // milliseconds for the result.
        longest_gap = std::max(longest_gap, bench_app().longest_gap().value_or(0));
        ++runs;
    }
    CaseResult frozen;
    frozen.name = QStringLiteral("ALL view: longest time the window paints nothing, from the "
                                 "click to the last paint");
    frozen.size = size;
    frozen.product = longest_gap * 1000;
    frozen.runs = runs;
    if (runs != kGrowthRuns)
        frozen.failure = QStringLiteral("the case failed");
    results += frozen;
    return results;
}

} // namespace

void add_editing_cases(BenchPlan& plan) {
    for (int n : kSizes) {
        // The plan runs its groups later, so n is copied. The fixture is made inside the lambda,
        // and a group that --only leaves out never builds one.
        plan.add(QStringLiteral("editing/%1").arg(n), [n]() -> QList<CaseResult> {
            EditingFixture f(n);
            if (!f.ok())
                return {failed(QStringLiteral("editing cases"), QString::number(n), f.error())};
            f.space().enter();
            // Stored first to fix the order: C++ does not say which operand of + is evaluated
            // first, and generate_cases edits a value and writes new files, which the table cases
            // should not meet.
            QList<CaseResult> results = table_cases(f);
            return results + generate_cases(f);
        });
    }
    for (int n : kGrowthSizes)
        plan.add(QStringLiteral("growth/%1").arg(n), [n]() { return growth_case(n); });
}
