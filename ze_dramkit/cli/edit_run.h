#pragma once

#include "cli/image_writer.h"
#include "cli/opened_image.h"

#include <QList>
#include <QPair>
#include <QString>

// What `set` and `apply` share: choosing the chip, checking the values, writing and reporting.
namespace edit_run {

using Edit = QPair<QString, QString>;

// The chip the values are checked against and a loader is packed for: --chip, else the one
// the path names, else "Other". A loader needs a named chip: its pack options depend on it.
QString chip_for_edit(const QString& given, const QString& path, bool is_loader);

// Refuses names the image lacks and, unless forced, values its description tables do not
// allow (all of them in one message); writes the image with the edits and prints the change
// report. Throws ExitError.
void store(const OpenedImage& image, const QList<Edit>& edits, const QString& chip,
           const ImageWriter& writer);

} // namespace edit_run
