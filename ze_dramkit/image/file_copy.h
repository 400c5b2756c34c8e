#pragma once

#include <QString>

// Copies a file to a path that does not exist yet, permission bits included. Empty on success,
// else why not ("FROM could not be copied to TO: REASON"); nothing is left at `to` then.
// A plain read and write: QFile::copy goes through a temporary file and costs several times
// more for the small images copied at every generation.
QString copy_file(const QString& from, const QString& to);
