#include "write_options.h"

#include "exit_error.h"

void WriteOptions::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addOption(in_place_);
    parser.addOption(force_);
    parser.addOption(dry_run_option_);
}

void WriteOptions::read_options(const QCommandLineParser& parser) {
    forced_ = parser.isSet(force_);
    dry_run_ = parser.isSet(dry_run_option_);
    const bool in_place = parser.isSet(in_place_);
    if (parser.isSet(output_)) {
        if (in_place)
            throw bad_input(QStringLiteral("-o and --in-place exclude each other"));
        const QString path = parser.value(output_);
        // An unset variable in a script would write beside the input.
        if (path.isEmpty())
            throw bad_input(QStringLiteral("-o: an empty file name"));
        if (path == QLatin1String("-"))
            throw bad_input(QStringLiteral("-o -: an image is not written to standard output"));
        target_ = WriteTarget::to(path);
    } else {
        target_ = in_place ? WriteTarget::in_place() : WriteTarget::beside_input();
    }
}
