#pragma once

#include "command.h"
#include "image_access.h"
#include "write_options.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What `set` and `apply` share: checking the values, writing (or, for a dry run, not) and
// reporting.
class EditRun {
public:
    using Edit = QPair<QString, QString>;

    // `path`: the file the engine opened; `shown`: FILE as the user gave it.
    EditRun(ChosenChip chip, QString path, QString shown);

    // Refuses, all in one message, names and values holding control characters, names the
    // image lacks and, unless forced, values the description tables do not allow; a loader
    // whose chip is unknown (its pack options depend on it) and a target zdk cannot name.
    // Then writes the image with the edits, unless a dry run. Throws ExitError.
    void store(const OpenedImage& image, const QList<Edit>& edits, const WriteOptions& options);

    // The change report, or with JSON the result object, with `extra` fields added.
    void print(const Command& command, const OpenedImage& image, const QJsonObject& extra) const;

private:
    ChosenChip chip_;
    QString path_;
    QString shown_;
    DdrParamSet before_;
    DdrParamSet after_;
    QString written_;
    // The file written, or for a dry run the one that would be.
    QString target_;
    QString report_;
    QStringList dropped_;
};
