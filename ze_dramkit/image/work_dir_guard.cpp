/*
 * Checks and clears entries of the scratch folder, so that neither the folder itself nor a name in
 * it leads a write elsewhere. The functions keep no state: each call looks at the disk afresh, and
 * its answer describes only that moment. An empty optional means go on, a filled one says what
 * stands in the way; holds() answers with a plain bool.
 */
#include "image/work_dir_guard.h"

#include "image/work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace work_dir {

namespace {

Failure unusable(Failure::Cause cause) {
    return Failure{Failure::Kind::WorkDirUnusable, cause, work_dir::dir()};
}

// Compares paths as text, with links left unresolved: for the folder output, output/a.bin matches
// and output/sub/a.bin does not.
bool directly_inside(const QFileInfo& entry, const QString& dir) {
    return entry.absolutePath() == QFileInfo(dir).absoluteFilePath();
}

} // namespace

std::optional<Failure> prepare() {
    const QFileInfo dir(work_dir::dir());
    // Asked first, because exists() and isDir() follow a link and would accept one that leads to a
    // real folder.
    if (dir.isSymLink()) {
        Failure link = unusable(Failure::Cause::IsLink);
        link.other_path = dir.symLinkTarget();
        return link;
    }
    if (dir.exists() && !dir.isDir())
        return unusable(Failure::Cause::NotFolder);
    if (!dir.exists() && !QDir().mkdir(work_dir::dir()))
        return unusable(Failure::Cause::NotCreated);
    return std::nullopt;
}

std::optional<Failure> clear_name(const QString& path) {
    const QFileInfo entry(path);
    // exists() follows a link and says no for a dangling one, which a tool would still follow.
    if (!entry.isSymLink() && !entry.exists())
        return std::nullopt;
    // A link to a folder goes on to remove(), which takes away the link and not the folder behind
    // it.
    if (entry.isDir() && !entry.isSymLink())
        return Failure{Failure::Kind::NotRegularFile, Failure::Cause::IsFolder, path};
    QFile file(path);
    if (!file.remove())
        return Failure::of_file(Failure::Kind::WriteFailed, path, file);
    return std::nullopt;
}

std::optional<Failure> remove_links() {
    // QDir::System is needed for dangling links, which the listing otherwise passes over.
    const QFileInfoList entries =
        QDir(work_dir::dir())
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        QFile link(entry.filePath());
        if (!link.remove())
            return Failure::of_file(Failure::Kind::WriteFailed, entry.filePath(), link);
    }
    return std::nullopt;
}

bool holds(const QString& path) {
    const QString dir = QFileInfo(work_dir::dir()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has an empty canonical form and is refused. The added slash keeps
    // a neighbour such as output2/a.bin from matching output.
    return !dir.isEmpty() && !file.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

std::optional<Failure> require_own_file(const QString& path, const QString& dir) {
    const QFileInfo entry(path);
    const auto refused = [&](Failure::Cause cause, const QString& other_path = QString()) {
        Failure failure{Failure::Kind::NotRegularFile, cause, path};
        failure.other_path = other_path;
        return failure;
    };
    if (!directly_inside(entry, dir))
        return refused(Failure::Cause::NotDirectlyIn, dir);
    if (entry.isSymLink())
        return refused(Failure::Cause::IsLink, entry.symLinkTarget());
    if (!entry.exists())
        return refused(Failure::Cause::Missing);
    if (!entry.isFile())
        return refused(Failure::Cause::NotRegular);
    return std::nullopt;
}

std::optional<Failure> check_scratch_target(const QString& path) {
    if (!directly_inside(QFileInfo(path), work_dir::dir()))
        return std::nullopt;
    return require_own_file(path);
}

} // namespace work_dir
