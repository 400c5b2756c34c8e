#include "image/work_dir.h"

#include <QFile>
#include <QSysInfo>

namespace work_dir {

bool is_linux() {
    return QSysInfo::kernelType().compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0;
}

QString tool_path(const QString& tool) {
    if (is_linux())
        return QStringLiteral("resource/tools/") + tool;
    return QStringLiteral("resource\\tools\\") + tool + QStringLiteral(".exe");
}

void make_tool_executable(const QString& path) {
    if (!is_linux())
        return;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
}

} // namespace work_dir
