#pragma once

#include "image_access.h"
#include "write_options.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What `set` and `apply` share: choosing the chip, checking the values, writing and reporting.
class EditRun {
public:
    using Edit = QPair<QString, QString>;

    // The chip is --chip, else the one the path names, else "Other".
    EditRun(const QString& given_chip, const QString& path);

    const QString& chip() const { return chip_; }

    // Refuses a loader whose chip was neither given nor named by its path (its pack options
    // depend on the chip), names the image lacks and, unless forced, values the description
    // tables do not allow, all of them in one message; then writes the image with the edits and
    // prints the change report. Throws ExitError.
    void store(const OpenedImage& image, const QList<Edit>& edits,
               const WriteOptions& options) const;

private:
    QString given_chip_;
    QString path_;
    QString chip_;
};
