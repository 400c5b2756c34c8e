#pragma once

#include <QString>

class QMimeData;

// The path a drop names: the first local file among the dropped URLs, fully decoded; for
// data without such a URL, its plain text without trailing line ends.
QString dropped_path(const QMimeData& data);
