#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace toolfmt {

// Writes a temporary file beside the target and renames it into place, so a reader never sees
// half a file; an existing target keeps its permission bits. False, with the reason, on failure.
bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error);

// The whole file, or no value with the reason: missing, not a regular file (a FIFO, device,
// socket or directory is refused before it is opened), unreadable, or larger than `max_size`
// bytes, however little its size claims (a device says 0 and never ends).
std::optional<QByteArray> read_whole_file(const QString& path, QString* error, qint64 max_size);

} // namespace toolfmt
