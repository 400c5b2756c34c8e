#pragma once

#include "cli/image_writer.h"
#include "cli/opened_image.h"
#include "cli/value_rules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <future>

// What `set` and `apply` share: choosing the chip, checking the values, writing and reporting.
class EditRun {
public:
    using Edit = QPair<QString, QString>;

    // The chip is --chip, else the one the path names, else "Other". Unless forced, the chip's
    // rules for `names` are read in the background while the image is unpacked and dumped.
    EditRun(const QString& given_chip, const QString& path, const QStringList& names, bool forced);

    const QString& chip() const { return chip_; }

    // Refuses a loader whose chip was neither given nor named by its path (its pack options
    // depend on the chip), names the image lacks and, unless forced, values the description
    // tables do not allow, all of them in one message; then writes the image with the edits and
    // prints the change report. Throws ExitError.
    void store(const OpenedImage& image, const QList<Edit>& edits, const ImageWriter& writer);

private:
    QString given_chip_;
    QString path_;
    QString chip_;
    std::future<ValueRules> rules_;
};
