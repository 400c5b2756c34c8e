#pragma once

#include "core/failure.h"
#include "image/opened_image.h"
#include "image/write_journal.h"

#include <QString>

// Where a write goes: beside the input by the <name>_new.bin rule, over the input, or to a
// path of the caller's choice.
struct WriteTarget {
    enum class Kind { BesideInput, InPlace, Path };
    Kind kind = Kind::BesideInput;
    QString path; // for Kind::Path

    static WriteTarget beside_input() { return {Kind::BesideInput, QString()}; }
    static WriteTarget in_place() { return {Kind::InPlace, QString()}; }
    static WriteTarget to(const QString& path) { return {Kind::Path, path}; }
};

// What a write makes of an opened image: a DDR bin from the file it dumped (a loader's 471
// component for a loader), or a loader packed again with `pack_options`.
struct WriteRequest {
    ImageKind as = ImageKind::DdrBin;
    WriteTarget target;
    QString pack_options; // for a loader: the options split at white space for the pack
    // Waived only on the user's explicit word (zdk --no-verify, the window's "Write anyway").
    ReadBack read_back = ReadBack::Required;
    // Set when the user chose to write over a file that changed since it was opened.
    bool over_changed_input = false;
};

// A write that happened: the file written, as it is to be shown, and the change report of
// the values as opened against those written.
struct Written {
    QString path;
    QString report;
    // The input as it now is, when the write replaced it: the next write compares with this.
    std::optional<FileFingerprint> input_now;
};

// What a file written for the user may replace: nothing, or a regular file (or a link to one),
// in a folder that exists. A path that is empty, or names a device node, FIFO or folder, is
// refused.
std::optional<Failure> refuse_write_target(const QString& path);

// A text file of the user's (an export) replaced by `bytes` as images are: refused as above,
// else written beside it, every write checked, then renamed over it.
std::optional<Failure> write_user_file(const QString& path, const QByteArray& bytes);

// What the front ends do first of all: the writes into files in place that a run which died
// left unfinished are ended, each rolled back or kept as written.
std::vector<InterruptedWrite> end_interrupted_writes();

// Every refusal before a write, then the write, in this order: a target that is empty or
// exists and is not a regular file (nor a link to one), over the input another writer of the
// same file (its lock, waited for a bounded time), an input changed since it was opened (checked
// again just before the rename), a component of the work folder that is no longer ours, a file the
// user cannot write; for a loader its 471 component written in place, then the pack; the read-back
// of the new file and the commit. A failure leaves every file of the user as it was.
Outcome<Written> write_image(const OpenedImage& image, const DdrParamSet& values,
                             const WriteRequest& request);
