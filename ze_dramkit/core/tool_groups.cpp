#include "core/tool_groups.h"

#include <QDir>
#include <QFile>
#include <QList>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tool_groups {
namespace {

const QString kPrefix = QStringLiteral(".tool-group-");

QString note_path(const QString& work_dir, qint64 group) {
    return work_dir + QLatin1Char('/') + kPrefix + QString::number(group);
}

QList<qint64> noted(const QString& work_dir) {
    QList<qint64> groups;
    for (const QString& name : QDir(work_dir).entryList(
             {kPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System)) {
        bool number = false;
        const qint64 group = name.mid(kPrefix.size()).toLongLong(&number);
        if (number && group > 1)
            groups.append(group);
    }
    return groups;
}

#ifdef Q_OS_LINUX
// A group lives while a process of it runs; a dead one waiting to be reaped writes nothing.
// Not every init reaps orphans at once, so the kernel's view of the group is not enough.
bool has_live_process(qint64 group) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (entry.isEmpty() || !entry.at(0).isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == group)
            return true;
    }
    return false;
}
#elif !defined(Q_OS_WIN)
bool has_live_process(qint64 group) {
    // EPERM: a process of the group lives on under another user.
    return ::kill(static_cast<pid_t>(-group), 0) == 0 || errno == EPERM;
}
#endif

} // namespace

void note(const QString& work_dir, qint64 group) {
#ifndef Q_OS_WIN
    // Never through a link planted at the name.
    const int fd = ::open(QFile::encodeName(note_path(work_dir, group)).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
#else
    Q_UNUSED(work_dir);
    Q_UNUSED(group);
#endif
}

void forget(const QString& work_dir, qint64 group) {
    QFile::remove(note_path(work_dir, group));
}

QList<qint64> alive(const QString& work_dir) {
    QList<qint64> groups;
#ifndef Q_OS_WIN
    for (const qint64 group : noted(work_dir)) {
        if (has_live_process(group))
            groups.append(group);
    }
#else
    Q_UNUSED(work_dir);
#endif
    return groups;
}

void clear(const QString& work_dir) {
    for (const qint64 group : noted(work_dir))
        forget(work_dir, group);
}

void signal_group(qint64 group, int signal) {
#ifndef Q_OS_WIN
    if (group > 1)
        ::kill(static_cast<pid_t>(-group), signal);
#else
    Q_UNUSED(group);
    Q_UNUSED(signal);
#endif
}

} // namespace tool_groups
