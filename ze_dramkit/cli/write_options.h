#pragma once

#include "image/image_writer.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

// The options of the commands that write (set, apply and any later one): where (-o OUT,
// --in-place, else beside the input by the <name>_new.bin rule), whether the values are
// checked (--force skips it) and whether anything is written at all (--dry-run).
class WriteOptions {
public:
    void add_options(QCommandLineParser& parser);
    // Throws ExitError when -o and --in-place are both given, or -o names no file.
    void read_options(const QCommandLineParser& parser);
    bool forced() const { return forced_; }
    bool dry_run() const { return dry_run_; }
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
    QCommandLineOption dry_run_option_{QStringLiteral("dry-run"),
                                       QStringLiteral("Every check and the change report; "
                                                      "nothing is written.")};
    WriteTarget target_;
    bool forced_ = false;
    bool dry_run_ = false;
};
