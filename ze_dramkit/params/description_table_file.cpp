#include "params/description_table_file.h"

#include "core/console_trace.h"
#include "params/csv_reader.h"

#include <QFile>
#include <QFileInfo>

std::optional<CsvTable> read_description_table(const QString& file_path,
                                               const QList<qsizetype>& unread,
                                               const csv_reader::RowChooser& choose) {
    if (!QFileInfo::exists(file_path)) {
        trace_line(QStringLiteral("get_cfg_file error, file_path not exist"));
        trace_line(QString());
        return std::nullopt;
    }
    // Without any GBK codec every table would read as empty.
    const csv_reader::GbkCodec codec = csv_reader::available_gbk_codec();
    if (codec == csv_reader::GbkCodec::None) {
        trace_line(QStringLiteral("get_cfg_file error, no GBK decoder for: ") + file_path);
        trace_line(QString());
        return std::nullopt;
    }
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly)) {
        trace_line(QStringLiteral("get_cfg_file error, file_path not readable: ") + file_path);
        trace_line(QString());
        return std::nullopt;
    }
    return csv_reader::parse(csv_reader::decode_gbk(file.readAll(), codec), unread, choose);
}
