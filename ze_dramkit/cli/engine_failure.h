#pragma once

#include "core/failure.h"
#include "exit_error.h"
#include "image/modify_ddr_bin.h"

// The one place where the engine's failures become zdk's English messages and exit statuses.
namespace engine_failure {

// The exit code with which a tool says that it refuses the file it was given.
constexpr int kToolRefusedCode = 2;

ExitError exit_error(const Failure& failure);

// Why a dump gave no parameters, named after `file`, the image the caller gave: a DDR-bin
// tool that ran and refused it with the refusal code says that it is no DDR bin, which is bad
// input. The caller asks this only once its own probe of the work folder and the input found
// nothing wrong.
Failure dump_failure(const Failure& failure, const QString& file);
// An unpack that gave no record, named after `loader`: a boot-image tool that ran and refused
// the file with the refusal code says that it is no loader image it can read, which is bad
// input; asked as dump_failure is.
Failure unpack_failure(const Failure& failure, const QString& loader);
// A write that did not happen, named after the file it was to write.
ExitError write_error(const Failure& failure, const QString& target);

} // namespace engine_failure
