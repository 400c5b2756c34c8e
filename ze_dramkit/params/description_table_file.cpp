#include "params/description_table_file.h"

#include "core/console_trace.h"
#include "params/csv_reader.h"

#include <QFile>
#include <QFileInfo>

Outcome<CsvTable> read_description_table(const QString& file_path) {
    if (!QFileInfo::exists(file_path)) {
        trace_line(QStringLiteral("get_cfg_file error, file_path not exist"));
        trace_line(QString());
        return Failure{Failure::Kind::TableMissing, file_path, QString()};
    }
    // A Qt without any GBK codec would read every table as empty.
    const csv_reader::GbkCodec codec = csv_reader::available_gbk_codec();
    if (codec == csv_reader::GbkCodec::None)
        return Failure{Failure::Kind::TableUnusable, Failure::Cause::NoGbkDecoder, file_path};
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        Failure failure = Failure::of_file(Failure::Kind::TableUnusable, file_path, file);
        failure.cause = Failure::Cause::Unreadable;
        return failure;
    }
    return csv_reader::parse(csv_reader::decode_gbk(file.readAll(), codec));
}
