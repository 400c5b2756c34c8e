#include "write_options.h"

#include "exit_error.h"

void WriteOptions::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addOption(in_place_);
    parser.addOption(force_);
}

void WriteOptions::read_options(const QCommandLineParser& parser) {
    forced_ = parser.isSet(force_);
    const bool in_place = parser.isSet(in_place_);
    if (parser.isSet(output_)) {
        if (in_place)
            throw bad_input(QStringLiteral("-o and --in-place exclude each other"));
        target_ = WriteTarget::to(parser.value(output_));
    } else {
        target_ = in_place ? WriteTarget::in_place() : WriteTarget::beside_input();
    }
}
