/*
 * Copies in chunks from a regular source file to a newly created target, then sets the mode and
 * flushes. The first error text lands in `reason`, which ends the loop and skips the later steps.
 * A single exit then closes the target and, on failure, removes it.
 */
#include "image/file_copy.h"

#include "image/regular_file.h"

#include <QFile>

namespace {

constexpr qint64 kChunk = 1 << 20;

QString failure(const QString& from, const QString& to, const QString& reason) {
    return QStringLiteral("%1 could not be copied to %2: %3").arg(from, to, reason);
}

} // namespace

QString copy_file(const QString& from, const QString& to) {
    QFile source(from);
    if (const std::optional<Failure> refused = regular_file::open_for_reading(source))
        return failure(from, to,
                       refused->detail.isEmpty() ? QStringLiteral("not a regular file")
                                                 : refused->detail);
    QFile target(to);
    // NewOnly fails when the name exists, so the removal below only hits a file created here.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failure(from, to, target.errorString());
    QString reason;
    while (reason.isEmpty()) {
        const QByteArray chunk = source.read(kChunk);
        if (chunk.isEmpty()) {
            // An empty chunk is either the end or a read error; atEnd tells them apart.
            if (!source.atEnd())
                reason = source.errorString();
            break;
        }
        if (target.write(chunk) != chunk.size())
            reason = target.errorString();
    }
    // The "user" flags are the caller's own access, which setPermissions would take for the
    // owner's: only the owner, group and other bits are the file's mode.
    const QFile::Permissions mode =
        source.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    if (reason.isEmpty() && !target.setPermissions(mode))
        reason = target.errorString();
    // Writes are buffered, so a late error may surface only here; close() returns nothing.
    if (reason.isEmpty() && !target.flush())
        reason = target.errorString();
    target.close();
    if (!reason.isEmpty()) {
        target.remove();
        return failure(from, to, reason);
    }
    return QString();
}
