#pragma once

#include "cli/opened_image.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// Where `set` and `apply` write: beside the input by the <name>_new.bin rule, over the input,
// or to a path of the caller's choice.
class ImageWriter {
public:
    // Adds -o/--output, --in-place and --force.
    void add_options(QCommandLineParser& parser);
    // Throws ExitError when -o and --in-place are both given.
    void read_options(const QCommandLineParser& parser);
    bool forced() const { return forced_; }

    // Writes the parameters of `apply_text`, an apply file's text, into a new image of
    // `image`'s kind and returns its path. A loader is packed again with its rebuilt pack
    // options and `chip`'s extra ones. Throws ExitError.
    QString write(const OpenedImage& image, const QString& apply_text, const QString& chip) const;

private:
    QString write_ddr_bin(const OpenedImage& image, const QString& apply_text) const;
    QString write_loader(const OpenedImage& image, const QString& apply_text,
                         const QString& chip) const;

    QCommandLineOption output_{{QStringLiteral("o"), QStringLiteral("output")},
                               QStringLiteral("Write the new image to OUT."),
                               QStringLiteral("OUT")};
    QCommandLineOption in_place_{QStringLiteral("in-place"),
                                 QStringLiteral("Write over the input file.")};
    QCommandLineOption force_{QStringLiteral("force"),
                              QStringLiteral("Store the values as given, without checking them "
                                             "against the description tables.")};
    QString output_path_;
    bool in_place_set_ = false;
    bool forced_ = false;
};
