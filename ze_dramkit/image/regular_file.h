#pragma once

#include "core/failure.h"

#include <QString>
#include <optional>

class QFile;

// A file of the user's is read only when it is a regular file (or a link to one). A FIFO
// would block the opening thread for good, a device never ends, a directory holds no image.
namespace regular_file {

// NotFound when nothing is at the path, NotRegularFile for a FIFO, device, socket or
// directory; nothing when the path names a regular file. Nothing is opened to find out.
std::optional<Failure> refuse_special(const QString& path);

// Opens the file named by `file` for reading when it is a regular file. The open itself cannot
// block, even when a FIFO took the file's place after it was looked at.
std::optional<Failure> open_for_reading(QFile& file);

} // namespace regular_file
