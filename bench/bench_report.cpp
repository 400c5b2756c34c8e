/*
 * Builds the whole performance report as one Markdown string: the machine, the method text, a
 * table with one row for each result, and the closing note carried over from an earlier report.
 * closing_note_of() has to read the old report before it is overwritten, and its result is passed
 * to performance_report(). The machine's facts are read during that call, so it belongs after the
 * last case, or the load average would not be the one at the end of the run. Nothing is written to
 * disk here.
 */
#include "bench_report.h"

#include "bench_plan.h"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>
#include <QtGlobal>

namespace {

// The file repeats the model for each processor, and the first match is taken. Where the file or
// that line is missing, the architecture's name stands in, so the report has some text in this
// place.
QString cpu_model() {
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly)) {
        // MultilineOption lets ^ and $ match at each line; without it the pattern could match only
        // at the very start of the file.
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
    // The first field is the one-minute average: "0.52 0.40 0.31 1/523 4242" gives "0.52".
    return QString::fromLatin1(loadavg.readAll()).section(QLatin1Char(' '), 0, 0);
}

// Small figures get more decimals: 9.876 becomes "9.88 ms", 12.34 becomes "12.3 ms", and row
// counts have none. The limit is tested before rounding, so 9.996 prints as "10.00 ms". A missing
// value becomes a dash, which keeps the table cell filled.
QString figure(const std::optional<double>& value, const QString& unit) {
    if (!value)
        return QStringLiteral("—");
    const int decimals = unit == QLatin1String("rows") ? 0 : *value < 10 ? 2 : 1;
    return QStringLiteral("%1 %2").arg(*value, 0, 'f', decimals).arg(unit);
}

QString number(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 2) : QStringLiteral("—");
}

// A template for QString::arg(), whose %1 is the number of pairs; another percent sign followed by
// a digit would be taken for a placeholder too. It is decoded as Latin-1, so keep it to ASCII: a
// dash or an accented letter would come out as several wrong characters. The blank line at its end
// is needed for Markdown to see the table that follows. Numbers such as the 3 memory pairs, the
// 100 ms and the 100 rows left out are plain text, so they must be changed together with
// kMemoryPairs, kPaintQuiet and kSampledRows.
const char* const kMethod =
    "Product and floor run as back-to-back pairs, the order turning at every pair; the ratio is "
    "the median of the per-pair ratios (its quartiles beside it), the two time columns the "
    "medians of each side. Pairs per case: %1, except the prices of the combo boxes and of "
    "resize-to-contents (5), growth (3) and memory (3). The editing cases run the real editor "
    "window, shown, twice: on Qt's offscreen platform, and again on the xcb platform under Xvfb "
    "(the rows marked xcb), in a child process of the benchmark, with the floor's window beside "
    "the editor and the pointer moved over the timed table through XTEST before each timing, "
    "where a person's click leaves it. A display, switch or open is timed from the call of its "
    "handler to the end of the last paint of the table, the one after which the table paints "
    "nothing for 100 ms (those 100 ms are not counted). Display and type switch show every row "
    "(the ALL button), the open shows the COMMON rows. Synthetic sets come from `samplegen "
    "synthetic`; the shipped sample is `samples/ze7560_lpddr4x.bin` with the shipped "
    "description tables. Start-up and the user path run on the xcb platform under Xvfb. "
    "Targets: at the shipped sample and 2,000 parameters every case within 1.3 times its floor "
    "(zdk get and diff at 133 within 1.2), at 8,000 within twice it.\n\n"
    "The floors:\n\n"
    "- **table display** and **type switch**: a `QTableWidget` of the editor's table size in a "
    "window of the editor's size, filled with the same rows, items and combo boxes in the same "
    "font (the boxes made in the hidden viewport and shown with it, each handing its first "
    "repaint to the viewport, so the boxes are painted in one pass), both headers Interactive "
    "and then sized to their contents in one pass (columns, then rows), timed to its last paint "
    "like the product; the switch floor first reads every text and combo box of the table, as a "
    "read-back must.\n"
    "- **price of the combo boxes** and **price of resize-to-contents** (context): that floor "
    "beside the same table with plain items only, and beside the same table left with "
    "Interactive headers at Qt's default sizes, so the cost of what the table must have is in "
    "sight.\n"
    "- **open**: the stand-in `dramkit` dumping the DDR bin, then the display floor with the "
    "COMMON rows.\n"
    "- **description view**: no floor; its target is a share of the open at the same size "
    "(product open median in the floor column).\n"
    "- **generate**: the stand-in applying the parameter file to the new DDR bin and dumping it "
    "once to verify, then a plain `QMessageBox::information` with the product's text, timed "
    "like the product from the start to the end of the box's last paint.\n"
    "- **rows measured per display**: no time; the rows the editor measures in one display (a "
    "style on the rows' header counts its section measurements, each made beside one "
    "`sizeHintForRow`), the most of three displays, each after one of other rows (the ALL rows "
    "after the COMMON rows, the open after the ALL rows), beside the rows shown plus the rows in "
    "view; the first and last 100 rows are left out of both, as the header measures them again "
    "whenever it works out its own width. The full passes are in the case's name.\n"
    "- **ALL display growth**: no floor; 3 pairs, each a display of every row at 30,000 or "
    "65,535 parameters beside one at 8,000 in a second editor, the order turning; the floor "
    "column holds the display time at 8,000 scaled linearly to the size.\n"
    "- **start-up**: from starting the process to the first drawing into its window after the "
    "window is mapped, seen by the X server's DAMAGE extension; the floor is a main window of "
    "the start window's size with one label holding the start window's Chinese prompt, so that "
    "it loads a font for Chinese text as the start window must.\n"
    "- **memory**: the peak resident size of a fresh process that opens the DDR bin and shows "
    "every row; the floor is a fresh process showing the same rows in the display floor's "
    "table.\n"
    "- **user path** (context): a child process of the benchmark on the xcb platform runs the "
    "editor window, types the path, clicks OK through the X server (XTEST) and stops at the "
    "last paint of the table; the floor column is the stand-in's dump alone.\n"
    "- **zdk get, set and diff**: the floor is `ze_zdk_floor`, a bare QtCore program making the "
    "same stand-in runs.\n\n";

} // namespace

// Cuts at the first place the heading's text occurs, so the generated part must not contain that
// text, or the next run would keep old output from there on.
QString closing_note_of(const QString& report) {
    const qsizetype at = report.indexOf(QLatin1String(kClosingNoteHeading));
    return at < 0 ? QString() : report.mid(at);
}

QString performance_report(const QList<CaseResult>& results, const QString& closing_note) {
    QString out;
    out += QStringLiteral("# Performance\n\n");
    out += QStringLiteral("Written by `make bench` (Release build, `bench/`). Machine: %1, %2 "
                          "cores, load average %3 at the end of the run; %4; Qt %5.\n\n")
               .arg(cpu_model())
               .arg(QThread::idealThreadCount())
               .arg(load_average(), QSysInfo::prettyProductName(), QString::fromLatin1(qVersion()));
    // Uses the pair count in force now, so a changed count shows up in the text.
    out += QString::fromLatin1(kMethod).arg(bench_pairs());
    out += QStringLiteral("| case | size | product | floor | ratio | quartiles | target | |\n");
    // The colons align the figures to the right. The header, this line and the row template below
    // must agree on eight columns.
    out += QStringLiteral("|---|---|---:|---:|---:|---|---:|---|\n");
    for (const CaseResult& result : results) {
        const bool context = result.target <= 0;
        // met() is false when there is no ratio, so a line with a target but no ratio counts as
        // missed unless it also carries a failure.
        QString verdict = context        ? QStringLiteral("context")
                          : result.met() ? QStringLiteral("met")
                                         : QStringLiteral("**missed**");
        // A failure replaces the verdict whatever the target, including that of a context line.
        if (!result.failure.isEmpty())
            verdict = QStringLiteral("**failed**: ") + result.failure;
        // Needs both quartiles. Lines with a ratio from a single comparison, such as the measured
        // rows, have none and show a dash.
        const QString quartiles =
            result.ratio_low && result.ratio_high
                ? QStringLiteral("%1–%2").arg(number(result.ratio_low), number(result.ratio_high))
                : QStringLiteral("—");
        // All eight texts are filled in one pass, so a percent sign in a case's name stays as it
        // is. A vertical bar in a name or failure text would start a new cell. A target of 1.3
        // prints as "≤ 1.3" and 2.0 as "≤ 2".
        out += QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 |\n")
                   .arg(result.name, result.size, figure(result.product, result.unit),
                        figure(result.floor, result.unit), number(result.ratio), quartiles,
                        context ? QStringLiteral("—") : QStringLiteral("≤ %1").arg(result.target),
                        verdict);
    }
    // The added line break leaves a blank line between table and heading. The note is later cut
    // from its heading on, so these breaks do not pile up from run to run.
    if (!closing_note.isEmpty())
        out += QLatin1Char('\n') + closing_note;
    return out;
}
