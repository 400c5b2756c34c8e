#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Writing files so that a failure never leaves a user's file changed: every new content goes
// to a temporary file beside its target (".NAME.tmp-XXXXXX"), which is synced and renamed over
// the target only once it is known to be good. Temporary files in flight are listed in the
// work directory, so a start after a killed run can remove them.
namespace safe_file {

// The file a write to `path` must replace: the file a symbolic link points to, else `path`.
QString resolved_target(const QString& path);

// A failure when the user cannot write the existing file at `path` ("Permission denied").
std::optional<Failure> refuse_unwritable(const QString& path);

// Writes `bytes` as the whole new content of a scratch file, checking every write and the
// close. Nothing of the user's lives in a scratch file, so it is not synced: it is read back
// at once, and after a power cut it is written anew. `text_mode` writes CR LF line ends on
// Windows.
std::optional<Failure> write_file(const QString& path, const QByteArray& bytes, bool text_mode);

// Copies `from` into a new temporary file beside `target`, with the permission bits `mode`.
// The result is the temporary file's path, in the folder form of `target`.
Outcome<QString> temp_copy(const QString& from, const QString& target, int mode);

// An empty temporary file beside `target` with the permission bits `mode`, for a tool to fill.
Outcome<QString> temp_file(const QString& target, int mode);

// Syncs the temporary file and renames it over `target`; on failure it is removed.
std::optional<Failure> commit(const QString& temp, const QString& target);

// Removes a temporary file that is not to become anything, with the temporary file a tool
// stopped halfway left beside it.
void discard(const QString& temp);

// The permission bits of a file (0 when it cannot be read).
int file_mode(const QString& path);

// Removes the temporary files that a run killed before it could finish left behind.
void remove_left_temp_files();

} // namespace safe_file
