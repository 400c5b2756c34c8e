#include "cli/image_writer.h"

#include "cli/engine_failure.h"
#include "params/chip_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>

namespace {

// A file beside OUT that becomes OUT only once the tool has written it; removed otherwise, so a
// failed run leaves OUT as it was.
class StagedOutput {
public:
    // The new file takes the mode of `mode_of`, the input it replaces or stands for.
    StagedOutput(const QString& out, const QString& mode_of)
        : out_(out) {
        const QFileInfo info(out);
        QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".zdk-XXXXXX"));
        file.setAutoRemove(false);
        // Nothing has been tried yet: a folder that is missing or not writable is bad input.
        if (!file.open())
            throw bad_input(
                QStringLiteral("%1: cannot be created: %2").arg(out, file.errorString()));
        path_ = file.fileName();
        // The "user" flags are our own access, which setPermissions would take for the owner's.
        file.setPermissions(QFile::permissions(mode_of) &
                            ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser));
    }
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput() {
        if (!committed_)
            QFile::remove(path_);
    }

    const QString& path() const { return path_; }

    // A copy of `from` for the tool to write into.
    void fill_from(const QString& from) {
        QFile source(from);
        QFile target(path_);
        if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly) ||
            target.write(source.readAll()) != source.size() || !target.flush()) {
            throw engine_failure::exit_error(
                Failure{Failure::Kind::WriteFailed, out_, target.errorString()});
        }
    }

    void commit() {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(path_).toStdString(),
                                QFile::encodeName(out_).toStdString(), error);
        if (error) {
            throw engine_failure::exit_error(
                Failure{Failure::Kind::WriteFailed, out_, QString::fromStdString(error.message())});
        }
        committed_ = true;
    }

private:
    QString out_;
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

QString ImageWriter::write(const OpenedImage& image, const DdrParamSet& params,
                           const QString& chip) const {
    return image.is_loader() ? write_loader(image, params, chip) : write_ddr_bin(image, params);
}

QString ImageWriter::write_ddr_bin(const OpenedImage& image, const DdrParamSet& params) const {
    if (output_path_.isEmpty()) {
        const QString target = in_place_set_ ? image.path : modify_ddr_bin::output_path(image.path);
        return written_or_throw(modify_ddr_bin::update_ddr_bin(params, image.path, !in_place_set_),
                                target);
    }
    StagedOutput staged(output_path_, image.path);
    staged.fill_from(image.path);
    written_or_throw(modify_ddr_bin::update_ddr_bin(params, staged.path(), false), output_path_);
    staged.commit();
    return output_path_;
}

QString ImageWriter::write_loader(const OpenedImage& image, const DdrParamSet& params,
                                  const QString& chip) const {
    LoaderRecord record = *image.record;
    // As on the window's loader road: the 471 component is written in place, then packed.
    record.insert(
        loader_key::k471,
        written_or_throw(modify_ddr_bin::update_ddr_bin(params, image.ddr_bin, false), image.path));
    record.insert(loader_key::kPackParams,
                  record.value(loader_key::kPackParams) + QLatin1Char(' ') +
                      chip_table::loader_pack_extra(chip).value_or(QString()));
    if (output_path_.isEmpty()) {
        const QString target = in_place_set_ ? image.path : modify_ddr_bin::output_path(image.path);
        return written_or_throw(modify_ddr_bin::loader_pack(record, !in_place_set_), target);
    }
    StagedOutput staged(output_path_, image.path);
    record.insert(loader_key::kFilePath, staged.path());
    written_or_throw(modify_ddr_bin::loader_pack(record, false), output_path_);
    staged.commit();
    return output_path_;
}
