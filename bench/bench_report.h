#pragma once

#include "bench_pairs.h"

#include <QList>
#include <QString>

// The marker from which docs/performance.md keeps its hand-written closing note across runs.
inline constexpr char kClosingNoteHeading[] = "## Closing note";

// The table in Markdown, with the machine it was measured on, how, and what each floor is;
// closing_note (from kClosingNoteHeading on, or empty) is kept at the end.
QString performance_report(const QList<CaseResult>& results, const QString& closing_note);

// The closing note of an earlier report, from its heading to the end; empty when it has none.
QString closing_note_of(const QString& report);
