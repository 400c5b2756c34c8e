#pragma once

#include "image/image_edit.h"
#include "image/image_writer.h"
#include "image/opened_image.h"

#include "command.h"

#include <QString>
#include <functional>

// How zdk reaches the engine's one open and one write, with the engine's failures as its exit
// errors: the user's file named, never a file of the run's private folder.

// The opened image; throws ExitError naming `shown`, the file as the user gave it. A tool that
// failed on the file while the private folder had no room is a disk failure, not bad input.
OpenedImage open_or_exit(const QString& path, const QString& chip, const QString& shown);

// The file a write to `target` replaces, as the user knows it: `shown` is FILE as given.
QString target_path(const WriteTarget& target, const QString& shown);

// The write; throws ExitError naming `target`, the file that was to be written as the user
// knows it, and, where the DDR-bin tool names a line of the apply text, the parameter on it.
Written write_or_exit(const ImageEdit& edit, const WritePlan& plan, const QString& target);

// Names on standard error, as a fact even with --quiet, the components of a loader that the
// new loader `target` leaves out (`written` false: would leave out, for a dry run); nothing
// with JSON, whose result carries them as `dropped`.
void note_dropped(const Command& command, const QString& target, const QStringList& dropped,
                  bool written);

// Runs `print`, the output of a run that wrote `written` (empty when nothing was): a result
// lost on standard output still says that the file was written. Throws ExitError.
void print_after_write(const QString& written, const std::function<void()>& print);
