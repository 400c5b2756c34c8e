/*
 * Keeps links and foreign entries out of the work directory by asking the file system about each
 * path. prepare, clear_name and remove_links make the folder ready before a tool writes, while
 * require_own_file and check_scratch_target judge a single path. A result without a value means
 * the check passed. Each answer holds only for the moment of the call, so a check belongs right
 * before the use it protects.
 */
#include "image/work_dir_guard.h"

#include "image/work_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace work_dir {

namespace {

Failure unusable(const QString& detail) {
    return Failure{Failure::Kind::WorkDirUnusable, work_dir::dir(), detail};
}

// Compares the parent folder as text without resolving links: for output/a/b the parent is
// output/a, which does not match output.
bool directly_inside(const QFileInfo& entry, const QString& dir) {
    return entry.absolutePath() == QFileInfo(dir).absoluteFilePath();
}

} // namespace

std::optional<Failure> prepare() {
    const QFileInfo dir(work_dir::dir());
    // Tested first because exists() and isDir() follow a link and would accept one that leads to a
    // folder.
    if (dir.isSymLink())
        return unusable(QStringLiteral("is a link to %1").arg(dir.symLinkTarget()));
    if (dir.exists() && !dir.isDir())
        return unusable(QStringLiteral("is not a folder"));
    if (!dir.exists() && !QDir().mkdir(work_dir::dir()))
        return unusable(QStringLiteral("could not be created"));
    return std::nullopt;
}

std::optional<Failure> clear_name(const QString& path) {
    const QFileInfo entry(path);
    // exists() follows a link and says no for a dangling one, which a tool would still follow.
    if (!entry.isSymLink() && !entry.exists())
        return std::nullopt;
    // A link to a folder is not refused: remove() deletes the link itself and leaves its target
    // alone.
    if (entry.isDir() && !entry.isSymLink())
        return Failure{Failure::Kind::NotRegularFile, path, QStringLiteral("is a folder")};
    QFile file(path);
    if (!file.remove())
        return Failure{Failure::Kind::WriteFailed, path, file.errorString()};
    return std::nullopt;
}

std::optional<Failure> remove_links() {
    // QDir::System is needed for dangling links to be listed too.
    const QFileInfoList entries =
        QDir(work_dir::dir())
            .entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            continue;
        QFile link(entry.filePath());
        if (!link.remove())
            return Failure{Failure::Kind::WriteFailed, entry.filePath(), link.errorString()};
    }
    return std::nullopt;
}

bool holds(const QString& path) {
    const QString dir = QFileInfo(work_dir::dir()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    // A path that does not exist has an empty canonical form and gives false. The added '/' keeps
    // /w/output2/x from passing as inside /w/output.
    return !dir.isEmpty() && !file.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

std::optional<Failure> require_own_file(const QString& path, const QString& dir) {
    const QFileInfo entry(path);
    const auto refused = [&](const QString& detail) {
        return Failure{Failure::Kind::NotRegularFile, path, detail};
    };
    if (!directly_inside(entry, dir))
        return refused(QStringLiteral("does not lie directly in %1").arg(dir));
    // Comes before exists(), which follows links and would report a dangling one as missing.
    if (entry.isSymLink())
        return refused(QStringLiteral("is a link to %1").arg(entry.symLinkTarget()));
    if (!entry.exists())
        return refused(QStringLiteral("does not exist"));
    if (!entry.isFile())
        return refused(QStringLiteral("is not a regular file"));
    return std::nullopt;
}

std::optional<Failure> check_scratch_target(const QString& path) {
    if (!directly_inside(QFileInfo(path), work_dir::dir()))
        return std::nullopt;
    return require_own_file(path);
}

} // namespace work_dir
