#pragma once

#include <QString>
#include <QtGlobal>

// The process groups of the tools a program is running, noted in its work directory: a
// program killed outright cannot end them, so whoever takes over the work directory must first
// see them gone. One empty file per group, ".tool-group-PGID".
namespace tool_groups {

// Notes a running tool's group in `work_dir`; nothing when the folder does not exist yet.
void note(const QString& work_dir, qint64 group);
void forget(const QString& work_dir, qint64 group);

// The groups noted in `work_dir` that still hold a process.
QList<qint64> alive(const QString& work_dir);

// Removes every note in `work_dir`, once none of its groups is alive.
void clear(const QString& work_dir);

// Sends `signal` to every process of a tool's group.
void signal_group(qint64 group, int signal);

} // namespace tool_groups
