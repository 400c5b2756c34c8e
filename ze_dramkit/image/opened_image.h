#pragma once

#include "core/failure.h"
#include "image/file_fingerprint.h"
#include "image/loader_header.h"
#include "image/modify_ddr_bin.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

enum class ImageKind { DdrBin, Loader };

// How the caller names a file: any image, which the loader test sends down the loader road,
// or a loader image, which the boot-image tool alone judges.
enum class OpenAs { AnyImage, Loader };

// A DDR bin or loader image whose parameters the maker's tools have dumped.
struct OpenedImage {
    QString path; // the file opened, as the caller named it
    ImageKind kind = ImageKind::DdrBin;
    DdrParamSet params; // the dump as read
    // The file dumped and written by a DDR-bin write: `path`, or a loader's 471 component.
    QString ddr_bin;
    std::optional<LoaderRecord> record; // a loader's components and its rebuilt pack options
    std::optional<LoaderHeader> header;
    // The file as it was when it was opened: a write refuses to follow a change made since.
    FileFingerprint fingerprint;

    bool is_loader() const { return kind == ImageKind::Loader; }
};

// The steps an open goes through, in order; a failure names the one it came from.
enum class OpenStep { Refused, Unpack, Dump };

// What an open gave: the image, or the failure and the step that gave it. The kind is known
// once the loader test has run; the chip name check is advice on the DDR bin dumped, made
// whatever the dump gave, and 0 when the open stopped before it.
struct OpenResult {
    Outcome<OpenedImage> image;
    OpenStep step = OpenStep::Refused;
    ImageKind kind = ImageKind::DdrBin;
    int check_code = 0;
};

// Every step and refusal of an open, in one place and in this order: nothing at the path, not
// a regular file, not readable, the work folder, the loader test, a loader's unpack and header,
// the dump of its DDR bin and the chip name check. `chip` chooses the family prefix of a
// loader's pack options and the chip check. A dump without any parameter is a failure.
OpenResult open_image(const QString& path, const QString& chip, OpenAs as = OpenAs::AnyImage);

// The parameters of a second image read while another stays open for editing, as a carry or a
// comparison reads them: a loader is unpacked into a scratch folder of its own inside the work
// folder, removed again, so the components of the image being edited stay as they are.
Outcome<DdrParamSet> read_params_aside(const QString& path, const QString& chip);

// The pack options a loader opened for `chip` is packed again with: the options rebuilt from
// its header, one blank, and the chip's extra options.
QString pack_options_for(const OpenedImage& image, const QString& chip);

class OwnerLock;

// One running instance per working folder: the scratch files in output/ have fixed names, so
// a second instance would pack the first one's components into its loader. The owner is the
// instance that holds the system's lock on output/.ze_dramkit.lock, so a lock file nobody
// holds (left by a kill or a power cut, empty or not) is taken over at once.
class WorkFolderLock {
public:
    enum class Claim {
        Taken, // this instance owns the folder until the lock is destroyed
        InUse, // another running instance owns it
    };

    WorkFolderLock();
    ~WorkFolderLock();
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;

    // A lock left by an instance that was killed is taken over, however old it is; a lock of
    // a running instance is never taken, however long it has run. Before a takeover every
    // tool group the killed instance noted must have ended (waited for up to `leftover_wait`,
    // InUse while one still runs), and then the scratch files it left are removed, so
    // nothing of its loader mixes with the next one's. Taking the folder removes the temporary
    // files that a killed run left beside their targets. WorkDirUnusable when output/ cannot
    // hold a lock.
    Outcome<Claim> claim(std::chrono::milliseconds leftover_wait = std::chrono::seconds(10));

    // The working folder as the messages name it.
    static QString folder();
    // The lock file, inside the work directory: output/.ze_dramkit.lock for the window.
    static QString lock_file();

private:
    std::unique_ptr<OwnerLock> lock_;
};
