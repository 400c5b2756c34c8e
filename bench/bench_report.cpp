/*
 * Turns the results of a run into one Markdown page: the machine, the fixed text on method and
 * targets, then a table with one row per CaseResult in the order given. Nothing is measured or
 * written to disk here; performance_report() returns the page as a string. A missing figure or
 * ratio becomes a dash, and the verdict comes from the unrounded result, not from the printed
 * text. The machine's load is read while the page is built, so the call belongs after the cases.
 */
#include "bench_report.h"

#include "bench_plan.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QtGlobal>

namespace {

// Takes the first "model name" line, so "model name : Foo 3000" gives "Foo 3000". Where the file
// can't be opened or has no such line, as on many ARM kernels, the architecture, such as "arm64",
// stands in.
QString cpu_model() {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // MultilineOption lets ^ and $ match at each line; without it ^ would match only at the
        // start of the whole file, whose first line is normally another field.
        const QRegularExpression model(QStringLiteral("^model name\\s*:\\s*(.+)$"),
                                       QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = model.match(QString::fromLatin1(cpuinfo.readAll()));
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return QSysInfo::currentCpuArchitecture();
}

QString load_average() {
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (!loadavg.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(loadavg.readAll()).section(QLatin1Char(' '), 0, 0);
}

QString figure(const std::optional<double>& value, const QString& unit) {
    if (!value)
        return QStringLiteral("—");
    // Rows are whole counts. Otherwise 3.14159 prints as 3.14 and 45.678 as 45.7; the choice is
    // made before rounding, so 9.996 prints as 10.00.
    const int decimals = unit == QLatin1String("rows") ? 0 : *value < 10 ? 2 : 1;
    return QStringLiteral("%1 %2").arg(*value, 0, 'f', decimals).arg(unit);
}

QString number(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

// %1 is the one place marker, filled with the pair count by performance_report(). The other
// numbers are plain text: a change to kPaintQuiet, to target_at() or to a case's own pair count
// doesn't reach them, so the sentence that states it must be edited too.
const char* const kMethod =
    "## Running it\n\n"
    "`make bench` builds the program in Release (`build-bench/`, with `-DZE_BENCH=ON`), starts "
    "a private Xvfb and writes this page; it takes 5 to 7 minutes. `build-bench/bench/ze_bench` "
    "runs by hand under `xvfb-run -a` too: `--only=editing/2000` runs the groups whose name "
    "holds the text (`xcb/editing/8000`, `growth`, `startup`, `memory`, `zdk`...; several "
    "separated by commas), `--pairs=N` runs N pairs per case, `--profile-product=<case>` and "
    "`--profile-floor=<case>` run one side of a case for a profiler, and `--markdown=<file>` "
    "writes the page.\n\n"
    "## How a case is measured\n\n"
    "Product and floor run as back-to-back pairs, the order turning at every pair; the ratio is "
    "the median of the per-pair ratios (its quartiles beside it), the two time columns the "
    "medians of each side. Pairs per case: %1, except the prices of the combo boxes and of "
    "resize-to-contents (5), growth (3) and memory (3). The editing cases run the real editor "
    "window, shown, twice: on Qt's offscreen platform, and on the xcb platform under Xvfb (the "
    "rows marked xcb), in a child process, with the floor's window beside the editor and the "
    "pointer moved over the timed table through XTEST before each timing, where a person's "
    "click leaves it. A display, switch, open or resize is timed from the call of its handler "
    "to the end of the last paint of the table, the one after which the table paints nothing "
    "for 100 ms (those 100 ms are not counted). Synthetic sets come from `samplegen "
    "synthetic`; the shipped sample is `samples/ze7560_lpddr4x.bin` with the shipped "
    "description tables.\n\n"
    "## The cases and their floors\n\n"
    "- **table display (ALL)**: `show_ddr_params_tableWidget` with every row. Floor: a "
    "`QTableWidget` of the editor's table size in a window of the editor's size, filled with "
    "the same rows, items and combo boxes in the same font (the boxes made in the hidden "
    "viewport and shown with it), the rows' header Fixed at the one row height (measured once, "
    "on a row of its own, before any timing), the columns sized to their contents once with "
    "the last one stretching: the look's least cost.\n"
    "- **type switch (ALL to ALL)**: the ALL button's handler, read-back included. Floor: the "
    "display floor after reading every text and combo box of the table, as a read-back must.\n"
    "- **resize by 40 px (ALL shown)**: the editor window made 40 px wider and higher, then "
    "smaller again, every row shown. Floor: the floor's window and table resized alike.\n"
    "- **price of the combo boxes** and **price of resize-to-contents** (context): the display "
    "floor beside the same table with plain items only; and the floor with both headers sized "
    "to their contents (every row measured, as Qt's ResizeToContents does) beside the same "
    "table left with Interactive headers at Qt's default sizes.\n"
    "- **open (COMMON)**: the path confirmed, to the COMMON rows painted. Floor: the stand-in "
    "`dramkit` dumping the DDR bin, then the display floor with the COMMON rows.\n"
    "- **description view (COMMON)**: no floor; its target is a share of the open at the same "
    "size (the product's open in the floor column).\n"
    "- **generate**: to the change report's box painted. Floor: the stand-in applying the "
    "parameter file to the new DDR bin and dumping it once to verify, then a plain "
    "`QMessageBox::information` with the product's text, timed alike.\n"
    "- **ALL display growth** (30,000 and 65,535 parameters): the display of every row, "
    "beside one at 8,000 in a second editor, the order turning; the floor column holds the "
    "time at 8,000 scaled linearly to the size.\n"
    "- **ALL view: longest time the window paints nothing** (context, no target): three clicks "
    "on ALL with every row shown at 30,000 and 65,535 (the handler called as the click calls "
    "it, read-back included); the longest stretch from the click to the window's last paint in "
    "which no widget of the window painted, the status line included: what a person sees as a "
    "frozen window.\n"
    "- **start-up**: from starting the process to the first drawing into its window after the "
    "window is mapped, seen by the X server's DAMAGE extension. Floor: a main window of the "
    "start window's size with one label holding its Chinese prompt, so that it loads a font "
    "for Chinese text as the start window must.\n"
    "- **memory**: the peak resident size of a fresh process that opens the DDR bin and shows "
    "every row. Floor: a fresh process showing the same rows in the display floor's table.\n"
    "- **user path** (context): on xcb the editor window, the path typed, OK clicked through "
    "the X server, to the last paint of the table; the floor column is the stand-in's dump "
    "alone.\n"
    "- **zdk get, set and diff**: the command line. Floor: `ze_zdk_floor`, a bare QtCore "
    "program making the same stand-in runs.\n\n"
    "## Targets\n\n"
    "Judged on the xcb rows, where users run the window (the offscreen rows beside them, on "
    "the platform the profiles are taken on): every case within 1.3 times its floor at the "
    "shipped sample and 2,000 parameters (zdk get and diff at 133 within 1.2), within twice "
    "it at 8,000, the users' sizes ending at a few thousand; the growth per row at 30,000 and "
    "65,535 within 1.3 times that at 8,000. The context rows have none.\n\n";
} // namespace

QString performance_report(const QList<CaseResult>& results) {
    QString out;
    out += QStringLiteral("# Performance\n\n");
    out += QStringLiteral("Written by `make bench` (Release build, `bench/`). Machine: %1, %2 "
                          "cores, load average %3 at the end of the run; %4; Qt %5.\n\n")
               .arg(cpu_model())
               .arg(QThread::idealThreadCount())
               .arg(load_average(), QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
    // Reads the count now in force, so a run with a changed count states that one.
    out += QString::fromUtf8(kMethod).arg(bench_pairs());
    out += QStringLiteral("## The last run\n\n");
    // The title row, the alignment row and the row format below must keep the same eight columns;
    // the last, the verdict, has no title.
    out += QStringLiteral("| case | size | product | floor | ratio | quartiles | target | |\n");
    out += QStringLiteral("|---|---|---:|---:|---:|---|---:|---|\n");
    for (const CaseResult& result : results) {
        // met() is false without a target, so context has to be tested first or such a line would
        // read as missed.
        const bool context = result.target <= 0;
        QString verdict = context        ? QStringLiteral("context")
                          : result.met() ? QStringLiteral("met")
                                         : QStringLiteral("**missed**");
        // Replaces whichever verdict was chosen: a failed case with no ratio would otherwise read
        // as missed, and a failed context line as plain context.
        if (!result.failure.isEmpty())
            verdict = QStringLiteral("**failed**: ") + result.failure;
        // Both ends are needed: 1.12 and 1.31 give "1.12–1.31", one alone gives a dash.
        const QString quartiles =
            result.ratio_low && result.ratio_high
                ? QStringLiteral("%1–%2").arg(number(result.ratio_low), number(result.ratio_high))
                : QStringLiteral("—");
        // All eight texts go in through one arg() call, which fills the markers in a single pass.
        // With chained calls a "%3" inside a case name or failure text would be taken for a
        // marker.
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                   .arg(result.name, result.size, figure(result.product, result.unit),
                        figure(result.floor, result.unit), number(result.ratio), quartiles,
                        context ? QStringLiteral("—") : QStringLiteral("≤ %1").arg(result.target),
                        verdict);
    }
    return out;
}
