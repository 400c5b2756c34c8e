#pragma once

#include "image/image_writer.h"
#include "image/opened_image.h"

#include <QString>

// How zdk reaches the engine's one open and one write: the chip it takes for a file, and the
// engine's failures as its exit errors.

// The chip for a file: `given` when not empty, else the first chip table row, in table order,
// that the chip name check accepts for the path; "Other" when no other row does.
QString chip_for_path(const QString& given, const QString& path);
// True when a chip table row other than "Other" is accepted for the path.
bool path_names_chip(const QString& path);

// The opened image; throws ExitError naming `path` when the open failed.
OpenedImage open_or_exit(const QString& path, const QString& chip);

// The file a write to `target` replaces, as the caller named it.
QString target_path(const OpenedImage& image, const WriteTarget& target);

// The write; throws ExitError naming the file that was to be written.
Written write_or_exit(const OpenedImage& image, const DdrParamSet& values,
                      const WriteRequest& request);
