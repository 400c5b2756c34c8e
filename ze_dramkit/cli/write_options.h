#pragma once

#include "image/image_writer.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The options of the commands that write: where (-o OUT, --in-place, else beside the input by
// the <name>_new.bin rule) and whether the values are checked (--force skips it).
class WriteOptions {
public:
    void add_options(QCommandLineParser& parser);
    // Throws ExitError when -o and --in-place are both given.
    void read_options(const QCommandLineParser& parser);
    bool forced() const { return forced_; }
    const WriteTarget& target() const { return target_; }

private:
    QCommandLineOption output_{{QStringLiteral("o"), QStringLiteral("output")},
                               QStringLiteral("Write the new image to OUT."),
                               QStringLiteral("OUT")};
    QCommandLineOption in_place_{QStringLiteral("in-place"),
                                 QStringLiteral("Write over the input file.")};
    QCommandLineOption force_{QStringLiteral("force"),
                              QStringLiteral("Store the values as given, without checking them "
                                             "against the description tables.")};
    WriteTarget target_;
    bool forced_ = false;
};
