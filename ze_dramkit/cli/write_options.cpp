/*
 * Translates the command-line switches of a writing command into a target, a read-back mode and
 * two flags, and takes the lock on the input. The options must be registered with the parser
 * before it parses, and read_options must run before the accessors are used, since until then they
 * return defaults.
 */
#include "write_options.h"

#include "engine_failure.h"
#include "exit_error.h"

#include "core/engine_context.h"

void WriteOptions::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addOption(in_place_);
    parser.addOption(force_);
    parser.addOption(no_verify_);
    parser.addOption(dry_run_option_);
}

void WriteOptions::read_options(const QCommandLineParser& parser) {
    forced_ = parser.isSet(force_);
    read_back_ = parser.isSet(no_verify_) ? ReadBack::Waived : ReadBack::Required;
    dry_run_ = parser.isSet(dry_run_option_);
    const bool in_place = parser.isSet(in_place_);
    // Conflicting or unusable -o values throw before target_ is assigned, though the flags above
    // have already been set by then.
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

std::unique_ptr<TargetLock> WriteOptions::lock_input(const QString& path) const {
    auto lock = std::make_unique<TargetLock>(path);
    // acquire hands back a failure when the lock was not obtained, and an empty optional means it
    // is held. The caller owns the result and must keep it until its write is done.
    if (std::optional<Failure> busy =
            lock->acquire(std::chrono::seconds(engine_context().write_lock_wait_seconds)))
        throw engine_failure::exit_error(*busy);
    return lock;
}
