#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace toolfmt {

// How a stand-in ends when it cannot do its work: 2 when it refuses the file (missing, of the
// wrong kind, too large, not what it reads), 3 when the system failed it (a full disk, a read
// error, no file handle left), as fault_code() tells after a failure of the two below.
constexpr int kRefusedCode = 2;
constexpr int kSystemFaultCode = 3;
int fault_code();

// Writes a temporary file beside the target and renames it into place, so a reader never sees
// half a file; an existing target keeps its permission bits. False, with the reason, on failure.
bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error);

// The whole file, or no value with the reason: missing, not a regular file (a FIFO, device,
// socket or directory is refused before it is opened), unreadable, or larger than `max_size`
// bytes, however little its size claims (a device says 0 and never ends).
std::optional<QByteArray> read_whole_file(const QString& path, QString* error, qint64 max_size);

} // namespace toolfmt
