#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Writing files so that a failure never leaves a user's file changed: every new content goes
// to a temporary file beside its target (".NAME.tmp-PID-XXXXXX.SUFFIX"), which is synced and
// renamed over the target only once it is known to be good, with the replaced file's owner,
// group, mode, ACL and user attributes. Temporary files in flight are listed in the work
// directory, so a start after a killed run can remove them; the writer holds a lock on each
// while it works, so any later write into the same folder removes those of runs that died.
namespace safe_file {

// The file a write to `path` must replace: the file a symbolic link points to, else `path`.
QString resolved_target(const QString& path);

// A failure when the user cannot write the existing file at `path` ("Permission denied").
std::optional<Failure> refuse_unwritable(const QString& path);

// SeveralNames when the file at `path` has more than one hard link: replacing it would split
// them, the other names keeping the old content.
std::optional<Failure> refuse_several_names(const QString& path);

// Writes `bytes` as the whole new content of a scratch file, checking every write and the
// close. Nothing of the user's lives in a scratch file, so it is not synced: it is read back
// at once, and after a power cut it is written anew. `text_mode` writes CR LF line ends on
// Windows.
std::optional<Failure> write_file(const QString& path, const QByteArray& bytes, bool text_mode);

// Copies `from` into a new temporary file beside `target`, with the permission bits `mode`.
// The result is the temporary file's path, in the folder form of `target`. When the folder
// takes no new file but `target` is a file the user may write, the temporary file lies in the
// work directory and commit() writes it into `target` itself.
Outcome<QString> temp_copy(const QString& from, const QString& target, int mode);

// An empty temporary file beside `target` with the permission bits `mode`, for a tool to fill.
Outcome<QString> temp_file(const QString& target, int mode);

// A whole file of the user's (an export) replaced by `bytes` the same way: written into a
// temporary file beside it, every write checked, then committed. A new file gets the bits any
// new file of the user's gets: 0666 less the umask.
std::optional<Failure> replace_with(const QString& path, const QByteArray& bytes);

// Syncs the temporary file and renames it over `target`, and syncs the folder; on failure it
// is removed. SyncFailed when only the folder's sync failed: the file is written. A target with
// several names is refused. A temporary file in the work directory (see temp_copy) is written into
// `target` instead.
std::optional<Failure> commit(const QString& temp, const QString& target);

// Holds `temp` again after a tool ran on it: a tool that renamed its own file over it left
// the hold on the file it replaced.
void hold_again(const QString& temp);

// Removes a temporary file that is not to become anything, with the temporary file a tool
// stopped halfway left beside it.
void discard(const QString& temp);

// The permission bits of a file (0 when it cannot be read).
int file_mode(const QString& path);

// Removes the temporary files that a run killed before it could finish left behind: those on
// the window's pending list and those of dead runs in the current folder.
void remove_left_temp_files();

} // namespace safe_file
