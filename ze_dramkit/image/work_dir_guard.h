#pragma once

#include "core/failure.h"
#include "image/work_dir.h"

#include <QString>
#include <optional>

// Keeping the scratch folder output/ our own: a real folder, nothing written through a link.
namespace work_dir {

// Creates output/ (one level) when it is missing. WorkDirUnusable when it is a link, is not
// a folder or cannot be made: a link would carry every scratch write somewhere else.
std::optional<Failure> prepare();

// Empties a scratch name before a tool writes it: a file or a link there, a dangling link
// included, is removed, so the tool makes a new file and never writes through a link.
std::optional<Failure> clear_name(const QString& path);

// Removes every link directly inside output/, before a tool writes names of its own choosing.
std::optional<Failure> remove_links();

// True when the path, links resolved, lies inside output/ at any depth.
bool holds(const QString& path);

// A path that names an entry directly inside `dir` must be a regular file there, not a
// link; nothing when it is one. NotRegularFile otherwise, its cause saying what it is.
std::optional<Failure> require_own_file(const QString& path, const QString& dir = work_dir::dir());

// A DDR bin about to be written in place: when it lies directly in output/ (a component of an
// opened loader) it must still be a regular file there; a user's file elsewhere passes.
std::optional<Failure> check_scratch_target(const QString& path);

} // namespace work_dir
