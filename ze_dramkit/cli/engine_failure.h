#pragma once

#include "core/failure.h"
#include "exit_error.h"

#include <QString>
#include <functional>

// The one place where the engine's failures become zdk's English messages and exit statuses,
// worded from their fields.
namespace engine_failure {

// How a path of the engine's is named to the user: the run's session names the files of its
// private folder as the user knows them. Unset, a path is named as it stands.
void set_path_names(std::function<QString(const QString&)> names);

// The exit code with which a tool says that it refuses the file it was given.
constexpr int kToolRefusedCode = 2;

// The holder of a lock as the messages name it: "PROGRAM (process PID)".
QString holder_words(const QString& program, qint64 pid);

// The reason after a kind's words: what was found, the tool's exit, the system's error or the
// data, the parameter and the tool's own line.
QString reason_of(const Failure& failure);

ExitError exit_error(const Failure& failure);

// Why a dump gave no parameters, named after `file`, the image the caller gave: a DDR-bin
// tool that ran and refused it with the refusal code says that it is no DDR bin, which is bad
// input. The caller asks this only once its own probe of the work folder and the input found
// nothing wrong.
ExitError dump_error(const Failure& failure, const QString& file);
// An unpack that gave no record, named after `loader`: a boot-image tool that ran and refused
// the file with the refusal code says that it is no loader image it can read, which is bad
// input; asked as dump_error is.
ExitError unpack_error(const Failure& failure, const QString& loader);
// A write that did not happen, named after the file it was to write.
ExitError write_error(const Failure& failure, const QString& target);

} // namespace engine_failure
