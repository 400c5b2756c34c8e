#include "cli/image_writer.h"

#include "cli/engine_failure.h"
#include "params/chip_table.h"

#include "image/safe_file.h"

#include <QFileInfo>

namespace {

// A temporary file beside OUT (beside the file it links to, for a link) that becomes OUT
// only once the engine has written and checked it; discarded otherwise, so a failed run leaves
// OUT as it was. Written the engine's safe way, as every file of the user is.
class StagedOutput {
public:
    // Holds a copy of `input` when `copy_input`, for the tool to write into; else it is empty.
    StagedOutput(const QString& out, const QString& input, bool copy_input)
        : out_(out)
        , target_(safe_file::resolved_target(out)) {
        const QFileInfo folder(QFileInfo(target_).absolutePath());
        // Nothing has been tried yet: a folder that is not there is bad input.
        if (!folder.isDir()) {
            throw bad_input(QStringLiteral("%1: cannot be created: the folder %2 does not exist")
                                .arg(out, folder.filePath()));
        }
        if (const std::optional<Failure> refused = safe_file::refuse_unwritable(target_))
            throw engine_failure::write_error(*refused, out_);
        // A new file is its owner's to write; a replaced one keeps its mode.
        const int mode = QFileInfo::exists(target_) ? safe_file::file_mode(target_)
                                                    : (safe_file::file_mode(input) | 0600) & 0777;
        const Outcome<QString> temp = copy_input ? safe_file::temp_copy(input, target_, mode)
                                                 : safe_file::temp_file(target_, mode);
        if (!temp.ok())
            throw engine_failure::write_error(temp.failure(), out_);
        path_ = temp.value();
    }
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput() {
        if (!committed_)
            safe_file::discard(path_);
    }

    const QString& path() const { return path_; }

    void commit() {
        committed_ = true;
        if (const std::optional<Failure> failure = safe_file::commit(path_, target_))
            throw engine_failure::write_error(*failure, out_);
    }

private:
    QString out_;
    QString target_;
    QString path_;
    bool committed_ = false;
};

QString written_or_throw(const Outcome<QString>& outcome, const QString& target) {
    if (!outcome.ok())
        throw engine_failure::write_error(outcome.failure(), target);
    return outcome.value();
}

} // namespace

void ImageWriter::add_options(QCommandLineParser& parser) {
    parser.addOption(output_);
    parser.addOption(in_place_);
    parser.addOption(force_);
}

void ImageWriter::read_options(const QCommandLineParser& parser) {
    output_path_ = parser.value(output_);
    in_place_set_ = parser.isSet(in_place_);
    forced_ = parser.isSet(force_);
    if (!output_path_.isEmpty() && in_place_set_)
        throw bad_input(QStringLiteral("-o and --in-place exclude each other"));
}

QString ImageWriter::write(const OpenedImage& image, const QString& apply_text,
                           const QString& chip) const {
    return image.is_loader() ? write_loader(image, apply_text, chip)
                             : write_ddr_bin(image, apply_text);
}

QString ImageWriter::write_ddr_bin(const OpenedImage& image, const QString& apply_text) const {
    if (output_path_.isEmpty()) {
        const QString target = in_place_set_ ? image.path : modify_ddr_bin::output_path(image.path);
        return written_or_throw(
            modify_ddr_bin::update_ddr_bin_with_text(apply_text, image.path, !in_place_set_),
            target);
    }
    StagedOutput staged(output_path_, image.path, true);
    written_or_throw(modify_ddr_bin::update_ddr_bin_with_text(apply_text, staged.path(), false),
                     output_path_);
    staged.commit();
    return output_path_;
}

QString ImageWriter::write_loader(const OpenedImage& image, const QString& apply_text,
                                  const QString& chip) const {
    LoaderRecord record = *image.record;
    // As on the window's loader road: the 471 component is written in place, then packed.
    record.insert(loader_key::k471, written_or_throw(modify_ddr_bin::update_ddr_bin_with_text(
                                                         apply_text, image.ddr_bin, false),
                                                     image.path));
    record.insert(loader_key::kPackParams,
                  record.value(loader_key::kPackParams) + QLatin1Char(' ') +
                      chip_table::loader_pack_extra(chip).value_or(QString()));
    if (output_path_.isEmpty()) {
        const QString target = in_place_set_ ? image.path : modify_ddr_bin::output_path(image.path);
        return written_or_throw(modify_ddr_bin::loader_pack(record, !in_place_set_), target);
    }
    StagedOutput staged(output_path_, image.path, false);
    record.insert(loader_key::kFilePath, staged.path());
    written_or_throw(modify_ddr_bin::loader_pack(record, false), output_path_);
    staged.commit();
    return output_path_;
}
