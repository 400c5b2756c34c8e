#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QString>

// What a file was when it was opened or dumped, to tell before a write whether anything else
// has changed it since: its size, its modification time to the nanosecond and a hash of its
// bytes, the last for a change that kept both (a tool that restores the time, a coarse clock).
// The hash tells this process's own two looks at a file apart, nothing more: no secret is at
// stake, so a fast one serves.
struct FileFingerprint {
    qint64 size = -1;
    qint64 modified_ns = 0;
    size_t hash = 0;

    bool operator==(const FileFingerprint& other) const {
        return size == other.size && modified_ns == other.modified_ns && hash == other.hash;
    }
    bool operator!=(const FileFingerprint& other) const { return !(*this == other); }

    // Read through one open of a regular file, so size, time and bytes belong together.
    static Outcome<FileFingerprint> of(const QString& path);
};
