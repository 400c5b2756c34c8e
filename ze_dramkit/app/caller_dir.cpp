/*
 * Translates between the directory a person started the launcher from and the working folder the
 * program runs in. It all depends on one environment variable, which path() reads afresh at each
 * call: when that is empty, resolve returns its input, ddr_bin_beside_loader returns no path and
 * note_written records nothing.
 */
#include "caller_dir.h"

#include "image/modify_ddr_bin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace caller_dir {

QString path() {
    return qEnvironmentVariable(kVariable);
}

QString resolve(const QString& typed) {
    const QString caller = path();
    if (caller.isEmpty() || typed.isEmpty() || QDir::isAbsolutePath(typed))
        return typed;
    // With the caller in /home/a, "../b.bin" becomes /home/b.bin; cleanPath works on the text
    // alone.
    return QDir::cleanPath(QDir(caller).absoluteFilePath(typed));
}

QString ddr_bin_beside_loader(const QString& loader, bool overwrite) {
    if (path().isEmpty())
        return QString();
    const QString suffix = QStringLiteral(".bin");
    // The suffix match is case-sensitive: x.bin gives x_ddr_new.bin, but x.BIN gives
    // x.BIN_ddr_new.bin.
    const QString stem = loader.endsWith(suffix) ? loader.chopped(suffix.size()) : loader;
    QString target = stem + QStringLiteral("_ddr_new.bin");
    while (!overwrite && QFileInfo::exists(target))
        target = modify_ddr_bin::output_path(target);
    return target;
}

Noted note_written(const QString& written) {
    if (path().isEmpty())
        return {written, std::nullopt};
    const QString absolute = QFileInfo(written).absoluteFilePath();
    // The closing slash keeps a sibling folder such as work2 from passing for work. Both sides are
    // canonical, so symbolic links do not hide a match.
    const QString folder = QDir::current().canonicalPath() + QLatin1Char('/');
    if (!QFileInfo(absolute).canonicalFilePath().startsWith(folder))
        return {absolute, std::nullopt};
    // A line that never reached the disk would let the next start remove the folder.
    QFile kept(kKeptList);
    const QByteArray line = absolute.toUtf8() + '\n';
    if (!kept.open(QIODevice::Append | QIODevice::Text) || kept.write(line) != line.size() ||
        !kept.flush())
        return {absolute, Failure::of_file(Failure::Kind::WriteFailed, kKeptList, kept)};
    return {absolute, std::nullopt};
}

} // namespace caller_dir
