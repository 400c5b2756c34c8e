#include "app/caller_dir.h"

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
    return QDir::cleanPath(QDir(caller).absoluteFilePath(typed));
}

QString note_written(const QString& written) {
    if (path().isEmpty())
        return written;
    const QString absolute = QFileInfo(written).absoluteFilePath();
    const QString folder = QDir::current().canonicalPath() + QLatin1Char('/');
    if (QFileInfo(absolute).canonicalFilePath().startsWith(folder)) {
        QFile kept(kKeptList);
        if (kept.open(QIODevice::Append | QIODevice::Text))
            kept.write(absolute.toUtf8() + '\n');
    }
    return absolute;
}

} // namespace caller_dir
