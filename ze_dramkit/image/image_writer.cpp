#include "image/image_writer.h"

#include "core/engine_context.h"
#include "image/safe_file.h"
#include "image/target_lock.h"
#include "image/unpack_listing.h"
#include "image/work_dir_guard.h"

#include <QFileInfo>

namespace {

// A temporary file beside a path of the caller's choice (beside the file it links to, for a
// link) that becomes that path only once the engine has written and checked it; discarded
// otherwise.
class StagedOutput {
public:
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    StagedOutput(StagedOutput&& other) noexcept
        : target_(std::move(other.target_))
        , path_(std::move(other.path_)) {
        other.path_.clear();
    }
    ~StagedOutput() {
        if (!path_.isEmpty())
            safe_file::discard(path_);
    }

    // Holds a copy of `input` when `copy_input`, for the tool to write into; else it is empty.
    static Outcome<StagedOutput> make(const QString& out, const QString& input, bool copy_input) {
        const QString target = safe_file::resolved_target(out);
        if (const std::optional<Failure> refused = safe_file::refuse_unwritable(target))
            return *refused;
        // A new file is its owner's to write; a replaced one keeps its mode.
        const int mode = QFileInfo::exists(target) ? safe_file::file_mode(target)
                                                   : (safe_file::file_mode(input) | 0600) & 0777;
        const Outcome<QString> temp = copy_input ? safe_file::temp_copy(input, target, mode)
                                                 : safe_file::temp_file(target, mode);
        if (!temp.ok())
            return temp.failure();
        return StagedOutput(target, temp.value());
    }

    const QString& path() const { return path_; }

    std::optional<Failure> commit() {
        const QString temp = std::exchange(path_, QString());
        return safe_file::commit(temp, target_);
    }

private:
    StagedOutput(QString target, QString path)
        : target_(std::move(target))
        , path_(std::move(path)) {}

    QString target_;
    QString path_;
};

// A step that wrote a temporary or scratch file in full and failed only to sync its folder:
// the user's file is committed later, and that commit's sync is the one that counts.
bool failed_beyond_sync(const Outcome<QString>& step) {
    return !step.ok() && step.failure().kind != Failure::Kind::SyncFailed;
}

// The file a target names, as shown to the user.
QString target_path(const QString& input, const WriteTarget& target) {
    switch (target.kind) {
    case WriteTarget::Kind::BesideInput:
        return modify_ddr_bin::output_path(input);
    case WriteTarget::Kind::InPlace:
        return input;
    case WriteTarget::Kind::Path:
        break;
    }
    return target.path;
}

// The input as it was opened, or ChangedSinceOpened: another window, a build script's zdk or
// an editor wrote it since, and writing now would undo that.
std::optional<Failure> refuse_changed(const OpenedImage& image) {
    const Outcome<FileFingerprint> now = FileFingerprint::of(image.path);
    if (!now.ok())
        return now.failure();
    if (now.value() != image.fingerprint)
        return Failure{Failure::Kind::ChangedSinceOpened, image.path, QString()};
    return std::nullopt;
}

Outcome<QString> write_ddr_bin(const OpenedImage& image, const DdrParamSet& values,
                               const WriteTarget& target, const WriteChecks& checks) {
    switch (target.kind) {
    case WriteTarget::Kind::BesideInput:
        return modify_ddr_bin::update_ddr_bin(values, image.ddr_bin, true, checks);
    case WriteTarget::Kind::InPlace:
        // A component of an opened loader must still be a file of the work folder.
        if (std::optional<Failure> stray = work_dir::check_scratch_target(image.ddr_bin))
            return *stray;
        return modify_ddr_bin::update_ddr_bin(values, image.ddr_bin, false, checks);
    case WriteTarget::Kind::Path:
        break;
    }
    Outcome<StagedOutput> staged = StagedOutput::make(target.path, image.ddr_bin, true);
    if (!staged.ok())
        return staged.failure();
    const Outcome<QString> written =
        modify_ddr_bin::update_ddr_bin(values, staged.value().path(), false, checks);
    if (failed_beyond_sync(written))
        return written.failure();
    if (std::optional<Failure> failure = staged.value().commit())
        return *failure;
    return target.path;
}

Outcome<QString> write_loader(const OpenedImage& image, const DdrParamSet& values,
                              const WriteRequest& request, const WriteChecks& checks) {
    if (!image.record)
        return Failure{Failure::Kind::BadListing, image.path,
                       QStringLiteral("no loader image was opened")};
    LoaderRecord record = *image.record;
    // The components are written in place: one swapped for a link since the unpack would
    // carry the write outside the work folder.
    if (std::optional<Failure> stray = check_unpacked_components(record))
        return *stray;
    // A loader the user cannot write is refused before any tool has run.
    if (request.target.kind == WriteTarget::Kind::InPlace) {
        if (std::optional<Failure> refused = safe_file::refuse_unwritable(image.path))
            return *refused;
    }
    // The 471 component is always written in place; the target is the loader's.
    const Outcome<QString> component =
        modify_ddr_bin::update_ddr_bin(values, image.ddr_bin, false, {checks.read_back, {}});
    if (failed_beyond_sync(component))
        return component.failure();
    record.insert(loader_key::k471, image.ddr_bin);
    record.insert(loader_key::kPackParams, request.pack_options);
    if (request.target.kind != WriteTarget::Kind::Path)
        return modify_ddr_bin::loader_pack(
            record, request.target.kind == WriteTarget::Kind::BesideInput, checks);
    Outcome<StagedOutput> staged = StagedOutput::make(request.target.path, image.path, false);
    if (!staged.ok())
        return staged.failure();
    record.insert(loader_key::kFilePath, staged.value().path());
    const Outcome<QString> packed = modify_ddr_bin::loader_pack(record, false, checks);
    if (failed_beyond_sync(packed))
        return packed.failure();
    if (std::optional<Failure> failure = staged.value().commit())
        return *failure;
    return request.target.path;
}

} // namespace

std::vector<InterruptedWrite> end_interrupted_writes() {
    return write_journal::recover();
}

std::optional<Failure> refuse_write_target(const QString& path) {
    if (path.isEmpty())
        return Failure{Failure::Kind::NotFound, QString(), QStringLiteral("no file name given")};
    // A link is followed: the file it points to is the one that would be replaced.
    const QFileInfo info(safe_file::resolved_target(path));
    if (info.exists() && !info.isFile())
        return Failure{Failure::Kind::NotRegularFile, path, QString()};
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return Failure{Failure::Kind::NotFound, path,
                       QStringLiteral("the folder %1 does not exist").arg(folder.filePath())};
    return std::nullopt;
}

std::optional<Failure> write_user_file(const QString& path, const QByteArray& bytes) {
    if (std::optional<Failure> refused = refuse_write_target(path))
        return refused;
    return safe_file::replace_with(path, bytes);
}

Outcome<Written> write_image(const OpenedImage& image, const DdrParamSet& values,
                             const WriteRequest& request) {
    const bool loader = request.as == ImageKind::Loader;
    const QString input = loader ? image.path : image.ddr_bin;
    const QString target = target_path(input, request.target);
    if (std::optional<Failure> refused = refuse_write_target(target))
        return *refused;
    // A file read, changed and written back has one writer at a time: a second window or a
    // build script's zdk waits its turn. A write of a new file from it takes its turn too, so
    // that it reads the input between two writes of it, not in the middle of one.
    TargetLock lock(input);
    if (std::optional<Failure> busy =
            lock.acquire(std::chrono::seconds(engine_context().write_lock_wait_seconds)))
        return *busy;
    // The user's own file is read and written here (a loader's DDR bin comes from the work
    // folder): nobody may have changed it since it was opened, up to the rename.
    WriteChecks checks{request.read_back, {}};
    if ((loader || !image.is_loader()) && !request.over_changed_input) {
        if (std::optional<Failure> changed = refuse_changed(image))
            return *changed;
        checks.before_commit = [&image] { return refuse_changed(image); };
    }
    const Outcome<QString> written = loader ? write_loader(image, values, request, checks)
                                            : write_ddr_bin(image, values, request.target, checks);
    if (!written.ok())
        return written.failure();
    Written result{written.value(), modify_ddr_bin::change_report(image.params, values),
                   std::nullopt};
    if (request.target.kind == WriteTarget::Kind::InPlace ||
        TargetLock::resolved(target) == TargetLock::resolved(image.path)) {
        Outcome<FileFingerprint> now = FileFingerprint::of(image.path);
        if (now.ok())
            result.input_now = now.value();
    }
    return result;
}
