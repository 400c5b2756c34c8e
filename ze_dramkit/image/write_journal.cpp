/*
 * Replaces a file's content in place while keeping a way back. write_into() reads the old bytes,
 * has keep() store them with the new ones in a journal entry, and only then lets overwrite() touch
 * the target; the entry is removed once the target holds one content or the other whole. recover()
 * goes through the entries in the same folder, and recover_entry() judges from the target's
 * present bytes whether to keep, roll back or leave it. Both sides meet only in the entry format
 * and the locks, so encode() and decode() must change together.
 */
#include "image/write_journal.h"

#include "core/console_trace.h"
#include "core/file_write.h"
#include "core/owner_lock.h"
#include "image/target_lock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace write_journal {
namespace {

// One entry: a header line, the target, both sizes and both digests, the two contents, then
// the end line. An entry only ever appears whole: it is written under a part name, synced and
// renamed.
const QByteArray kMagic = QByteArrayLiteral("ze_dramkit write journal 1");
const QByteArray kEnd = QByteArrayLiteral("\nend\n");

struct Entry {
    QString target;
    QByteArray old_bytes;
    QByteArray new_bytes;
};

// Hex digits hold no space or line break, so a digest can stand in a header line that decode()
// splits at the space.
QByteArray digest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The target is written in hex because a file name may itself contain a line break, which would
// shift every header line after it. The contents need no escaping, since decode() cuts them out by
// size.
QByteArray encode(const Entry& entry) {
    return kMagic + '\n' + QFile::encodeName(entry.target).toHex() + '\n' +
           QByteArray::number(entry.old_bytes.size()) + ' ' + digest(entry.old_bytes) + '\n' +
           QByteArray::number(entry.new_bytes.size()) + ' ' + digest(entry.new_bytes) + '\n' +
           entry.old_bytes + entry.new_bytes + kEnd;
}

// Accepts an entry only when its start, its end, its sizes and both digests agree; anything else
// gives nothing, which recover_entry() takes as an entry whose write never began.
std::optional<Entry> decode(const QByteArray& data) {
    if (!data.startsWith(kMagic + '\n') || !data.endsWith(kEnd))
        return std::nullopt;
    qsizetype at = kMagic.size() + 1;
    // Without a further line break this returns an empty line and leaves `at` where it is; the
    // checks for an empty target and for two fields per line then refuse the entry.
    const auto next_line = [&]() {
        const qsizetype end = data.indexOf('\n', at);
        if (end < 0)
            return QByteArray();
        const QByteArray line = data.mid(at, end - at);
        at = end + 1;
        return line;
    };
    Entry entry;
    entry.target = QFile::decodeName(QByteArray::fromHex(next_line()));
    const QList<QByteArray> old_line = next_line().split(' ');
    const QList<QByteArray> new_line = next_line().split(' ');
    if (entry.target.isEmpty() || old_line.size() != 2 || new_line.size() != 2)
        return std::nullopt;
    const qsizetype old_size = old_line[0].toLongLong();
    const qsizetype new_size = new_line[0].toLongLong();
    // The sizes must account for the data to the last byte. With 3 old and 4 new bytes, `at` plus
    // 3 + 4 + 5 for the end line has to equal the data's size, so mid() below never returns a
    // shortened content.
    if (old_size < 0 || new_size < 0 || at + old_size + new_size + kEnd.size() != data.size())
        return std::nullopt;
    entry.old_bytes = data.mid(at, old_size);
    entry.new_bytes = data.mid(at + old_size, new_size);
    if (digest(entry.old_bytes) != old_line[1] || digest(entry.new_bytes) != new_line[1])
        return std::nullopt;
    return entry;
}

Failure failed(const QString& subject, const QString& reason, int error = 0) {
    Failure failure{Failure::Kind::WriteFailed, subject, reason};
    failure.system_error = error;
    return failure;
}

// Syncing the file alone does not make its name durable: after a rename the folder has to be
// synced too, or a power cut may lose the new name. On Windows this does nothing and reports
// success.
std::optional<Failure> sync_folder(const QString& folder) {
#ifndef Q_OS_WIN
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        // Saved before close(), which may set errno anew.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return failed(folder, file_write::system_reason(error), error);
    }
    ::close(fd);
#else
    Q_UNUSED(folder);
#endif
    return std::nullopt;
}

// `bytes` over the file's own, from its first byte, then cut to their length and synced:
// never an empty file on the way, and a repeat after a kill does the same again.
std::optional<Failure> overwrite(const QString& target, const QByteArray& bytes) {
    QFile file(target);
    // ReadWrite leaves the present bytes in place, whereas WriteOnly alone would make QFile
    // truncate the file on opening. The resize comes after the write for the same reason: 6 bytes
    // over a file of 10 leave it 10 long until the tail is cut.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return failed(target, file.errorString());
    if (!file_write::write_all(file, bytes) || !file.resize(bytes.size()) ||
        !file_write::sync(file)) {
        const int error = errno;
        const QString reason = file.error() == QFileDevice::NoError
                                   ? file_write::system_reason(error)
                                   : file.errorString();
        return failed(target, reason, error);
    }
    file.close();
    if (file.error() != QFileDevice::NoError)
        return failed(target, file.errorString());
    return std::nullopt;
}

std::optional<QByteArray> read_whole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // readAll() returns what it got even when reading fails midway, so the error is asked for
    // separately. A partial content taken as the old one would make a later roll-back shorten the
    // user's file.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// The journal entry written whole, or why it could not be; `hold` holds it from its first byte,
// so that no other run takes it for one of a run that died.
Outcome<QString> keep(const Entry& entry, std::unique_ptr<OwnerLock>& hold) {
    const QString dir = folder();
    if (!QDir().mkpath(dir))
        return failed(dir, QStringLiteral("the write journal cannot be made"));
    // Milliseconds and eight hex digits, so a random 255 gives 000000ff. Should the name exist all
    // the same, NewOnly makes the open fail instead of writing over another entry.
    const QString name = QStringLiteral("%1-%2")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    const QString part = dir + QStringLiteral("/.") + name + QStringLiteral(".part");
    const QString kept = dir + QLatin1Char('/') + name + QStringLiteral(".journal");
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return failed(part, file.errorString());
    hold = std::make_unique<OwnerLock>(part, OwnerLock::Mode::Existing);
    hold->try_take();
    if (!file_write::write_all(file, encode(entry)) || !file_write::sync(file)) {
        const int error = errno;
        file.close();
        QFile::remove(part);
        return failed(dir,
                      QStringLiteral("the write journal cannot be kept: ") +
                          file_write::system_reason(error),
                      error);
    }
    file.close();
    if (const std::optional<QString> reason = file_write::rename_over(part, kept)) {
        QFile::remove(part);
        return failed(dir, QStringLiteral("the write journal cannot be kept: ") + *reason);
    }
    // The entry must survive a power cut before the target is touched. If that cannot be ensured,
    // it is removed again and the caller gives up with the target unchanged.
    if (std::optional<Failure> unsynced = sync_folder(dir)) {
        QFile::remove(kept);
        return *unsynced;
    }
    return kept;
}

// One entry of a run that died; nothing when it was another's still at work.
std::optional<InterruptedWrite> recover_entry(const QString& path) {
    // The writer holds its entry while it works.
    OwnerLock entry_lock(path, OwnerLock::Mode::Existing);
    // Any result but Taken, a failed attempt included, leaves the entry on disk and unreported.
    if (entry_lock.try_take() != OwnerLock::Result::Taken)
        return std::nullopt;
    const std::optional<QByteArray> data = read_whole(path);
    const std::optional<Entry> entry = data ? decode(*data) : std::nullopt;
    if (!entry) {
        // A part or a damaged entry: renamed into place only once whole and synced, so the
        // write it stood for never began.
        QFile::remove(path);
        return std::nullopt;
    }
    TargetLock lock(entry->target);
    // The target's lock is not waited for: when it cannot be had at once, the entry stays for a
    // later run.
    if (lock.acquire(std::chrono::milliseconds(0)))
        return std::nullopt;
    // RolledBack is the starting value, so a target that still equals the old content is reported
    // as such without being written.
    InterruptedWrite ended{entry->target, InterruptedWrite::Ending::RolledBack, QString(),
                           QString()};
    // Returns before the entry is removed below, so the old content can still be had from
    // `kept_in`.
    const auto left = [&](const QString& reason) {
        ended.ending = InterruptedWrite::Ending::Left;
        ended.reason = reason;
        ended.kept_in = path;
        return ended;
    };
    const std::optional<QByteArray> now = read_whole(entry->target);
    if (!now)
        return left(QStringLiteral("it cannot be read"));
    if (*now == entry->new_bytes) {
        ended.ending = InterruptedWrite::Ending::Finished;
    } else if (*now != entry->old_bytes) {
        // A write cut short holds, byte by byte, the new content or the old.
        bool cut = now->size() <= qMax(entry->old_bytes.size(), entry->new_bytes.size());
        // With old AAAA and new BBBBBB, a target BBAA passes, each byte being one or the other at
        // its place, and is rolled back; BBXA fails at the X and is left alone, so a later edit is
        // not overwritten.
        for (qsizetype i = 0; cut && i < now->size(); ++i)
            cut = (i < entry->new_bytes.size() && now->at(i) == entry->new_bytes.at(i)) ||
                  (i < entry->old_bytes.size() && now->at(i) == entry->old_bytes.at(i));
        if (!cut)
            return left(QStringLiteral("it changed since"));
        if (std::optional<Failure> failure = overwrite(entry->target, entry->old_bytes))
            return left(failure->detail);
    }
    // Reached only with the target whole, old or new. A kill just before this line does no harm:
    // the next run finds the same content and comes to the same ending.
    QFile::remove(path);
    return ended;
}

} // namespace

QString folder() {
    // A relative XDG_STATE_HOME is to be ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The fallback hangs on the home folder and not on the working folder, so a run started
    // elsewhere finds the same entries.
    if (state.isEmpty() || QDir::isRelativePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/ze_dramkit/journal");
}

std::optional<Failure> write_into(const QString& target, const QByteArray& bytes) {
    const std::optional<QByteArray> old_bytes = read_whole(target);
    if (!old_bytes)
        return failed(target, QStringLiteral("its content cannot be read to be kept"));
    // Lives until the function returns, so a recover() in another run passes over this entry while
    // the target is being written.
    std::unique_ptr<OwnerLock> hold;
    // The path is stored absolute because recovery may run from another working folder, where a
    // relative one would name a different file.
    const Outcome<QString> kept =
        keep(Entry{QFileInfo(target).absoluteFilePath(), *old_bytes, bytes}, hold);
    if (!kept.ok())
        return kept.failure();
    trace_line(QStringLiteral("%1 takes no new file: the new content is written into %2 itself, "
                              "its old content kept in %3")
                   .arg(QFileInfo(target).path(), target, kept.value()));
    // The caller gets the failure of the first write even when putting the old content back
    // succeeds.
    if (std::optional<Failure> failure = overwrite(target, bytes)) {
        // Put back at once; when even that fails, the entry stays for the next run.
        if (!overwrite(target, *old_bytes))
            QFile::remove(kept.value());
        return failure;
    }
    QFile::remove(kept.value());
    return std::nullopt;
}

std::vector<InterruptedWrite> recover() {
    std::vector<InterruptedWrite> ended;
    const QDir dir(folder());
    if (!dir.exists())
        return ended;
    // The second pattern finds the parts that keep() left before its rename. Their names begin
    // with a dot, hence QDir::Hidden.
    const QStringList entries =
        dir.entryList({QStringLiteral("*.journal"), QStringLiteral(".*.part")},
                      QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : entries) {
        if (std::optional<InterruptedWrite> one = recover_entry(dir.filePath(name))) {
            trace_line(QStringLiteral("interrupted write of %1 ended (%2)")
                           .arg(one->file, one->ending == InterruptedWrite::Ending::Finished
                                               ? QStringLiteral("finished")
                                           : one->ending == InterruptedWrite::Ending::RolledBack
                                               ? QStringLiteral("rolled back")
                                               : QStringLiteral("left: ") + one->reason));
            ended.push_back(*one);
        }
    }
    return ended;
}

} // namespace write_journal
