#pragma once

#include "image/image_writer.h"
#include "image/target_lock.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <memory>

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
    ReadBack read_back() const { return read_back_; }
    // The whole read-modify-write holds the input's lock, from the open to the rename, so runs
    // at once on one file take turns instead of undoing each other, and a run that writes a
    // new file from it reads it between two writes. Throws ExitError naming the other writer
    // after the bounded wait.
    std::unique_ptr<TargetLock> lock_input(const QString& path) const;

private:
    QCommandLineOption output_{{QStringLiteral("o"), QStringLiteral("output")},
                               QStringLiteral("Write the new image to OUT."),
                               QStringLiteral("OUT")};
    QCommandLineOption in_place_{QStringLiteral("in-place"),
                                 QStringLiteral("Write over the input file.")};
    QCommandLineOption force_{QStringLiteral("force"),
                              QStringLiteral("Store the values as given, without checking them "
                                             "against the description tables.")};
    QCommandLineOption no_verify_{
        QStringLiteral("no-verify"),
        QStringLiteral("Keep the new image even when a fresh dump of it does not repeat every "
                       "value written (for a maker's tool that writes values in a form of its "
                       "own); the trace says the read-back was waived.")};
    QCommandLineOption dry_run_option_{QStringLiteral("dry-run"),
                                       QStringLiteral("Every check and the change report; "
                                                      "nothing is written.")};
    WriteTarget target_;
    bool forced_ = false;
    bool dry_run_ = false;
    ReadBack read_back_ = ReadBack::Required;
};
