#pragma once

#include <QString>
#include <QtGlobal>

class QProcess;

// The process groups of the tools a program is running, noted in its work directory: a
// program killed outright cannot end them, so whoever takes over the work directory must first
// see them gone. One empty file per group, ".tool-group-PGID".
//
// Windows has no process groups: there a tool's group is its process id, and the processes it
// starts are held with it in a job object that ends them all when it closes, with the run or
// with the program if that is killed.
namespace tool_groups {

#ifdef Q_OS_WIN
// Has `process` start suspended, so that nothing of its tree runs outside the job.
void start_held(QProcess& process);
// Puts the started tool into a job object of its own and lets it run; false when it cannot be
// held (the tool is then ended).
bool hold(const QProcess& process);
#endif

// Notes a running tool's group in `work_dir`; nothing when the folder does not exist yet.
void note(const QString& work_dir, qint64 group);
void forget(const QString& work_dir, qint64 group);

// The groups noted in `work_dir` that still hold a process.
QList<qint64> alive(const QString& work_dir);

// Removes every note in `work_dir`, once none of its groups is alive.
void clear(const QString& work_dir);

// Sends `signal` to every process of a tool's group; on Windows every signal ends the job.
void signal_group(qint64 group, int signal);

} // namespace tool_groups
