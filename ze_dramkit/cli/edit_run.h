#pragma once

#include "command.h"
#include "image/image_edit.h"
#include "image_access.h"
#include "write_options.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

// What `set`, `apply` and `carry` share: the engine's edit of the image, the plan of its
// write with the problems the options waive, writing it (or, for a dry run, not) and
// reporting.
class EditRun {
public:
    using Edit = QPair<QString, QString>;

    // `path`: the file the engine opened; `shown`: FILE as the user gave it.
    EditRun(ChosenChip chip, QString path, QString shown);

    // The edit of `image` by the chip's rules. Throws ExitError when its tables cannot be read.
    void start(const OpenedImage& image);
    ImageEdit& edit() { return edit_; }

    // Refuses, all in one message, every problem of the edit that the options do not waive
    // (--force waives those a user may be asked about) and every refusal of the target, and a
    // target zdk cannot name; then writes the image, unless a dry run. Throws ExitError.
    void write(const WriteOptions& options);

    // Writes over `board`, opened from the file the user named `board_shown`, in place of
    // the options' target: the write refuses to follow a change made to it since it was opened.
    void write_over(const OpenedImage& board, QString board_shown);

    // The file written, as the user names it; empty for a dry run.
    const QString& written() const { return written_; }
    QString target(const WriteOptions& options) const;
    // What the written file holds, when its read-back was waived.
    const std::optional<DdrParamSet>& held() const { return held_; }
    // A loader's components the new loader leaves out (or, for a dry run, would).
    const QStringList& dropped() const { return dropped_; }
    // With the read-back waived, every value the written file holds other than asked, one
    // line each on standard error (never with JSON), for `command`.
    void say_values_not_held(const Command& command) const;

    // The change report, or with JSON the result object, with `extra` fields added.
    void print(const Command& command, const QJsonObject& extra) const;

private:
    ChosenChip chip_;
    QString path_;
    QString shown_;
    ImageEdit edit_;
    QString written_;
    // For a dry run, the file that would be written.
    QString dry_target_;
    QString report_;
    std::optional<DdrParamSet> held_;
    QStringList dropped_;
    const OpenedImage* replaced_ = nullptr;
    QString replaced_shown_;
};
