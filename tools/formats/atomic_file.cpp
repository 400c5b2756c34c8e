#include "formats/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace toolfmt {

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error) {
    // QSaveFile writes beside the target and renames, carrying over the target's permissions.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> read_whole_file(const QString& path, QString* error, qint64 max_size) {
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(path);
        return std::nullopt;
    }
    if (info.isDir()) {
        *error = QStringLiteral("%1 is a directory").arg(path);
        return std::nullopt;
    }
    if (info.size() > max_size) {
        *error = QStringLiteral("%1 holds %2 bytes, more than the %3 this tool reads")
                     .arg(path)
                     .arg(info.size())
                     .arg(max_size);
        return std::nullopt;
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, in.errorString());
        return std::nullopt;
    }
    return in.readAll();
}

} // namespace toolfmt
