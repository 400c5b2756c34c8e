#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// A write that a run which died left unfinished, as the next run ended it.
struct InterruptedWrite {
    enum class Ending {
        RolledBack, // the file holds its old content (again)
        Finished,   // the new content was all in: kept
        Left,       // left as it is: changed since, or unreadable; `reason` says which
    };
    QString file;
    Ending ending = Ending::RolledBack;
    QString reason;  // for Left, and for a roll-back that failed
    QString kept_in; // for Left: the journal entry that still holds the old content
};

// Writing into a file in place, where its folder takes no new file and no rename can replace
// it: a rollback journal of the user's own keeps the file's old bytes and the new ones, synced,
// before the first byte goes into the file, and the file is written over without being
// truncated first. Whenever the writer dies, the next run of zdk or of the window by the same
// user puts the file back as it was, or keeps it when the new bytes were all in.
namespace write_journal {

// $XDG_STATE_HOME/ze_dramkit/journal, by default ~/.local/state/ze_dramkit/journal.
QString folder();

// Writes `bytes` as the whole new content of `target`. When no journal can be kept the file is
// left untouched and the failure names why.
std::optional<Failure> write_into(const QString& target, const QByteArray& bytes);

// Ends the writes that runs which died left in the journal, and says what became of each.
std::vector<InterruptedWrite> recover();

} // namespace write_journal
