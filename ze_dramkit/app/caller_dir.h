#pragma once

#include <QString>

// The directory the launcher was started from. The installed launcher runs each window in a
// working folder of its own and names the caller's directory in ZE_DRAMKIT_CALLER_DIR, so that
// the paths a person types mean what they mean in that terminal. Run from the staged folder,
// without the variable, paths stay relative to the working directory as before.
namespace caller_dir {

inline constexpr char kVariable[] = "ZE_DRAMKIT_CALLER_DIR";
// The file in the working folder that lists the files written there for the user; the
// launcher keeps a folder that has it.
inline const QString kKeptList = QStringLiteral("kept_files");

// The caller's directory; empty when the program was not started by the launcher.
QString path();

// A typed relative path made absolute against the caller's directory; an empty, absolute or
// unlaunched path comes back as it is.
QString resolve(const QString& typed);

// The name to show for a file just written for the user. Launched, it is the absolute path,
// and a file inside the working folder is added to the kept list.
QString note_written(const QString& written);

} // namespace caller_dir
