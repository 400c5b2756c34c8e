#pragma once

#include "core/failure.h"
#include "exit_error.h"
#include "image/modify_ddr_bin.h"

// The one place where the engine's failures become zdk's English messages and exit statuses.
namespace engine_failure {

ExitError exit_error(const Failure& failure);

// Why a dump gave no parameters, named after `file`, the image the caller gave: a DDR-bin
// tool that ran and refused it says that it is no DDR bin, which is bad input.
Failure dump_failure(const Failure& failure, const QString& file);
// An unpack that gave no record, named after `loader`: a boot-image tool that ran and refused
// the file says that it is no loader image it can read, which is bad input.
Failure unpack_failure(const Failure& failure, const QString& loader);
// A write that did not happen, named after the file it was to write.
ExitError write_error(const Failure& failure, const QString& target);

} // namespace engine_failure
