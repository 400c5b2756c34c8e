#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The low-level steps of writing a file that replaces another in one go, shared by the
// program's safe writes and the stand-in tools' own: a temporary name beside the target,
// checked writes, a sync and a rename over the target.
namespace file_write {

// The system's words for an error number, such as "No space left on device".
QString system_reason(int error_number);

// A fresh temporary name beside `target`: ".NAME.tmp-XXXXXX" in the target's folder, as the
// stand-in tools name theirs (the program's own carry its process id, see safe_file), NAME
// shortened where the whole would pass the longest name allowed.
QString temp_name(const QString& target);

// `name` cut to at most `bytes` bytes in the file system's encoding, at a character's edge:
// a temporary name made from the longest name the system allows must still be one it allows.
QString shortened_name(const QString& name, int bytes);

// The longest file name the systems allow, in bytes.
constexpr int kNameMax = 255;

// Past a file-size limit the kernel kills a writer with SIGXFSZ; ignored, the write fails
// with "File too large" and is reported like any other.
void ignore_file_size_signal();

// Writes all of `bytes`. A short write (the disk filled, a size limit) is followed by another
// one, which then fails with the reason that the short one did not give.
bool write_all(QFile& file, const QByteArray& bytes);

// Flushes the open file's contents to the disk, with what is needed to read them back (its
// size), not its times.
bool sync(QFile& file);

// Renames `from` over `to` in one step: 0, or the error number when it could not (on Windows
// the system's error taken to its errno).
int rename_over(const QString& from, const QString& to);

// The error number of the system call that just failed: errno, or on Windows the system's last
// error taken to the errno of the same meaning, so that every failure carries one kind of number.
int last_error_number();

} // namespace file_write
