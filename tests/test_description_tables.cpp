#include "image/modify_ddr_bin.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/effective_value.h"
#include "workspace.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

namespace {

const QStringList kHeader{"参数名",  "参数值", "有效值", "单位", "参数说明", "params description",
                          "DRAM类型"};
const QStringList kTypes{"COMMON", "LPDDR5", "LPDDR4", "LPDDR4X", "LPDDR3",
                         "LPDDR2", "DDR4",   "DDR3",   "DDR2"};

bool blank(const QString& cell) {
    return cell.isEmpty() || cell == QLatin1String(" ");
}

// Each shipped table, keyed by the chip that uses it.
void add_chip_rows() {
    QTest::addColumn<QString>("chip");
    for (const QString& chip : chip_table::chip_names())
        QTest::newRow(qPrintable(chip)) << chip;
}

} // namespace

class TestDescriptionTables : public QObject {
    Q_OBJECT

private slots:
    void table_is_plain_gbk_with_seven_columns_data() { add_chip_rows(); }
    void table_is_plain_gbk_with_seven_columns();
    void effective_values_are_well_formed_data() { add_chip_rows(); }
    void effective_values_are_well_formed();
    void chip_rows_are_described_generically_data() { add_chip_rows(); }
    void chip_rows_are_described_generically();
    void views_carry_units_and_both_descriptions_data() { add_chip_rows(); }
    void views_carry_units_and_both_descriptions();
};

void TestDescriptionTables::table_is_plain_gbk_with_seven_columns() {
    QFETCH(QString, chip);
    Workspace ws;
    QVERIFY(ws.isValid());
    const QString path = chip_table::description_table(chip);

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    QStringDecoder decoder("GBK");
    const QString text = decoder(file.readAll());
    QVERIFY(!decoder.hasError());
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    // The reader pads short rows, so the plain seven-cell layout is checked on the raw lines.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.count(QLatin1Char(',')) == 6 && !line.contains(QLatin1Char('"')),
                 qPrintable(line));

    const std::optional<CsvTable> table = modify_ddr_bin::get_cfg_file(path);
    QVERIFY(table);
    QCOMPARE(table->header, kHeader);
    QVERIFY(!table->rows.isEmpty());
}

void TestDescriptionTables::effective_values_are_well_formed() {
    QFETCH(QString, chip);
    Workspace ws;
    QVERIFY(ws.isValid());
    const std::optional<CsvTable> table =
        modify_ddr_bin::get_cfg_file(chip_table::description_table(chip));
    QVERIFY(table);

    for (const QStringList& row : table->rows) {
        const QString& effective = row.at(2);
        const QString& type = row.at(6);
        QVERIFY2(blank(type) || kTypes.contains(type), qPrintable(row.join(',')));
        if (effective_value::is_options(effective)) {
            for (const QString& option : effective_value::options(effective))
                QVERIFY2(effective_value::parse_whole_number(option), qPrintable(effective));
        } else if (effective_value::is_range(effective)) {
            const std::optional<effective_value::Range> range =
                effective_value::parse_range(effective);
            QVERIFY2(range && range->low < range->high, qPrintable(effective));
        }
    }
}

void TestDescriptionTables::chip_rows_are_described_generically() {
    QFETCH(QString, chip);
    Workspace ws;
    QVERIFY(ws.isValid());
    const std::optional<CsvTable> generic =
        modify_ddr_bin::get_cfg_file(chip_table::generic_description_table());
    const std::optional<CsvTable> table =
        modify_ddr_bin::get_cfg_file(chip_table::description_table(chip));
    QVERIFY(generic && table);

    QSet<QString> described;
    for (const QStringList& row : generic->rows)
        described.insert(row.at(0));
    for (const QStringList& row : table->rows)
        QVERIFY2(described.contains(row.at(0)), qPrintable(row.at(0)));
}

void TestDescriptionTables::views_carry_units_and_both_descriptions() {
    QFETCH(QString, chip);
    Workspace ws;
    QVERIFY(ws.isValid());
    const QString path = chip_table::description_table(chip);

    int types_with_rows = 0;
    for (const QString& type : kTypes) {
        const DescriptionViewResult chinese = get_description_view(path, type, "中文");
        const DescriptionViewResult english = get_description_view(path, type, "English");
        QVERIFY(chinese.ok() && english.ok());
        QCOMPARE(chinese.view.rows.size(), english.view.rows.size());
        if (type == QLatin1String("COMMON"))
            QVERIFY(!chinese.view.rows.isEmpty());
        if (chinese.view.rows.isEmpty())
            continue;
        ++types_with_rows;

        bool has_unit = false;
        for (qsizetype i = 0; i < chinese.view.rows.size(); ++i) {
            const QStringList& zh = chinese.view.rows.at(i);
            const QStringList& en = english.view.rows.at(i);
            QVERIFY2(!blank(zh.at(0)) && !blank(zh.at(4)) && !blank(en.at(4)),
                     qPrintable(type + QLatin1Char(' ') + zh.at(0)));
            QVERIFY2(zh.at(4) != en.at(4), qPrintable(zh.at(0)));
            has_unit = has_unit || !blank(zh.at(3));
        }
        QVERIFY2(has_unit, qPrintable(type));
    }
    QVERIFY(types_with_rows >= 3);
}

QTEST_GUILESS_MAIN(TestDescriptionTables)
#include "test_description_tables.moc"
