#include "core/tool_groups.h"

#include <QDir>
#include <QFile>
#include <QList>

#ifdef Q_OS_WIN
#include <QHash>
#include <QMutex>
#include <QProcess>

#include <windows.h>

#include <tlhelp32.h>
#else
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
#else
// The tool's own process: with its job, the processes it started end when the program that
// held them does, so a killed program's tool is the one that may outlive it for a moment.
bool has_live_process(qint64 group) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(group));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

// The job of each running tool, by the tool's process id. A stop request may reach for one
// from the console's handler thread.
QMutex jobs_mutex;
QHash<qint64, HANDLE>& jobs() {
    static QHash<qint64, HANDLE> held;
    return held;
}

// A suspended process has one thread, its first.
bool resume(DWORD pid) {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    bool resumed = false;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Thread32First(snapshot, &entry); more && !resumed;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid)
            continue;
        const HANDLE thread = ::OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (thread) {
            resumed = ::ResumeThread(thread) != static_cast<DWORD>(-1);
            ::CloseHandle(thread);
        }
    }
    ::CloseHandle(snapshot);
    return resumed;
}
#endif

} // namespace

#ifdef Q_OS_WIN
void start_held(QProcess& process) {
    process.setCreateProcessArgumentsModifier(
        [](QProcess::CreateProcessArguments* arguments) { arguments->flags |= CREATE_SUSPENDED; });
}

bool hold(const QProcess& process) {
    const DWORD pid = static_cast<DWORD>(process.processId());
    const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
    const HANDLE tool = ::OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, pid);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    const bool held =
        job && tool &&
        ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) &&
        ::AssignProcessToJobObject(job, tool);
    if (held) {
        const QMutexLocker lock(&jobs_mutex);
        jobs().insert(pid, job);
    } else {
        if (tool)
            ::TerminateProcess(tool, 1);
        if (job)
            ::CloseHandle(job);
    }
    if (tool)
        ::CloseHandle(tool);
    return held && resume(pid);
}
#endif

void note(const QString& work_dir, qint64 group) {
#ifndef Q_OS_WIN
    // Never through a link planted at the name.
    const int fd = ::open(QFile::encodeName(note_path(work_dir, group)).constData(),
                          O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
#else
    QFile file(note_path(work_dir, group));
    if (file.open(QIODevice::WriteOnly))
        file.close();
#endif
}

void forget(const QString& work_dir, qint64 group) {
    QFile::remove(note_path(work_dir, group));
}

QList<qint64> alive(const QString& work_dir) {
    QList<qint64> groups;
    for (const qint64 group : noted(work_dir)) {
        if (has_live_process(group))
            groups.append(group);
    }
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
    // Closing the job ends every process in it.
    Q_UNUSED(signal);
    const QMutexLocker lock(&jobs_mutex);
    if (const HANDLE job = jobs().take(group)) {
        ::TerminateJobObject(job, 1);
        ::CloseHandle(job);
    }
#endif
}

} // namespace tool_groups
