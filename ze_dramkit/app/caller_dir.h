#pragma once

#include "core/failure.h"

#include <QString>
#include <optional>

// The directory the launcher was started from. The installed launcher runs each window in a
// working folder of its own and names the caller's directory in ZE_DRAMKIT_CALLER_DIR, so that
// the paths a person types mean what they mean in that terminal. Run from the staged folder,
// without the variable, paths stay relative to the working directory as before.
namespace caller_dir {

inline constexpr char kVariable[] = "ZE_DRAMKIT_CALLER_DIR";
// The file in the working folder that lists the files written there for the user; the
// launcher keeps a folder that has it. The build names it for the launcher as well.
inline const QString kKeptList = QStringLiteral(ZE_KEPT_LIST);

// A file just written for the user: the name to show, and why it could not be listed as kept
// (none when it was, or needed no listing).
struct Noted {
    QString shown;
    std::optional<Failure> unkept;
};

// The caller's directory; empty when the program was not started by the launcher.
QString path();

// A typed relative path made absolute against the caller's directory; an empty, absolute or
// unlaunched path comes back as it is.
QString resolve(const QString& typed);

// Where a DDR bin made from an opened loader goes when the launcher started the window: beside
// the loader, as <loader name>_ddr_new.bin, never into the hidden working folder. Without the
// overwrite choice an existing file of that name stays, and the new one takes the _new rule
// again (<loader name>_ddr_new_new.bin, ...). Empty when the window was not launched.
QString ddr_bin_beside_loader(const QString& loader, bool overwrite);

// Notes a file just written for the user. Launched, the name shown is the absolute path, and
// a file inside the working folder is added to the kept list.
Noted note_written(const QString& written);

} // namespace caller_dir
