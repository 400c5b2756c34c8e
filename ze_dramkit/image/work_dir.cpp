#include "image/work_dir.h"

#include "core/engine_context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
#ifdef Q_OS_UNIX
    if (!is_linux())
        return;
    // Opened without following a link in the folder's name or the tool's: a link leads to a
    // file of the user's own (the maker's tool in the tools folder), whose mode is theirs.
    const QFileInfo tool(path);
    const int folder = ::open(QFile::encodeName(tool.path()).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    const int fd = ::openat(folder, QFile::encodeName(tool.fileName()).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(folder);
    if (fd < 0)
        return;
    struct stat info {};
    // A tool its owner can run keeps its mode; one copied in without execute bits becomes
    // runnable by those who may read it, so a private tool stays private.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & S_IXUSR) == 0) {
        mode_t mode = (info.st_mode & 07777 & ~(S_ISUID | S_ISGID | S_ISVTX)) | S_IXUSR;
        if (info.st_mode & S_IRGRP)
            mode |= S_IXGRP;
        if (info.st_mode & S_IROTH)
            mode |= S_IXOTH;
        ::fchmod(fd, mode);
    }
    ::close(fd);
#else
    Q_UNUSED(path);
#endif
}

} // namespace work_dir
