#include "image/work_dir.h"

#include "core/engine_context.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

namespace work_dir {

QString dir() {
    return engine_context().work_dir;
}

QString dump_file() {
    return dir() + QStringLiteral("/gen_param.txt");
}

QString apply_file() {
    return dir() + QStringLiteral("/gen_param_new.txt");
}

bool is_linux() {
    return QSysInfo::kernelType().compare(QLatin1String("linux"), Qt::CaseInsensitive) == 0;
}

QString tool_path(const QString& tool) {
    const QString folder = engine_context().tool_dir;
    if (is_linux())
        return folder + QLatin1Char('/') + tool;
    return QDir::toNativeSeparators(folder) + QLatin1Char('\\') + tool + QStringLiteral(".exe");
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
