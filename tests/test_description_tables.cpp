/*
 * Holds the shipped description tables to the rules the parameter views depend on. Four of the
 * five tests run once for each chip name: they check a table's raw layout, its effective values
 * and types, that the generic table knows its names, and the Chinese and English views built from
 * it. The fifth runs once for each sample bin, dumps its parameters and looks them up in the
 * generic table and then in the views of the bin's own chip table.
 */
#include "gbk.h"
#include "image/modify_ddr_bin.h"
#include "params/chip_table.h"
#include "params/description_view.h"
#include "params/effective_value.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QTest>

namespace {

// The tests below read raw rows by position: 0 is the name, 2 the effective value and 6 the type.
// Those indexes hold only because the header is compared with this list, order included.
const QStringList kHeader{"参数名",  "参数值", "有效值", "单位", "参数说明", "params description",
                          "DRAM类型"};
const QStringList kTypes{"COMMON", "LPDDR5", "LPDDR4", "LPDDR4X", "LPDDR3",
                         "LPDDR2", "DDR4",   "DDR3",   "DDR2"};

// An empty table cell comes out of a view as one space, so both forms count as blank.
bool blank(const QString& cell) {
    return cell.isEmpty() || cell == QLatin1String(" ");
}

// The DRAM types a DDR bin supports: those whose frequency is not "0".
const QList<QPair<QString, QString>> kFrequencyOfType{
    {"LPDDR5", "lp5_freq"}, {"LPDDR4", "lp4_freq"}, {"LPDDR4X", "lp4x_freq"},
    {"LPDDR3", "lp3_freq"}, {"LPDDR2", "lp2_freq"}, {"DDR4", "ddr4_freq"},
    {"DDR3", "ddr3_freq"},  {"DDR2", "ddr2_freq"}};

// Whether a value as the DDR-bin tool dumps it is one the effective value offers.
bool allows(const QString& effective, const QString& value) {
    // For a list the value must equal one entry as text: with 200|400|800, the value 400 is
    // allowed and 300 is not.
    if (effective_value::is_options(effective))
        return effective_value::options(effective).contains(value);
    // Either parse can fail and leave its optional empty, which gives false, so a broken range or
    // a value that does not parse fails the test instead of passing.
    if (effective_value::is_range(effective)) {
        const std::optional<effective_value::Range> range = effective_value::parse_range(effective);
        const std::optional<qlonglong> number = effective_value::parse_whole_number(value);
        return range && number && range->contains(*number);
    }
    return true;
}

QString context(const QString& bin, const QString& name, const QString& value) {
    return bin + QLatin1Char(' ') + name + QLatin1Char('=') + value;
}

// Each shipped table, keyed by the chip that uses it.
void add_chip_rows() {
    QTest::addColumn<QString>("chip");
    for (const QString& chip : chip_table::chip_names())
        QTest::newRow(qPrintable(chip)) << chip;
}

} // namespace

// Qt Test runs a slot once for every row added by the slot of the same name plus _data, so the two
// names must change together.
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
    void sample_parameters_are_described_data();
    void sample_parameters_are_described();
};

// Checks the raw lines first: six commas and no quotation mark mean that a line splits into seven
// cells without any quoting rule. The parsed header is compared after that.
void TestDescriptionTables::table_is_plain_gbk_with_seven_columns() {
    QFETCH(QString, chip);
    Workspace ws;
    QVERIFY(ws.isValid());
    const QString path = chip_table::description_table(chip);

    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    bool clean = false;
    const QString text = from_gbk(file.readAll(), &clean);
    QVERIFY(clean);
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
        // A blank type is allowed because a view takes the missing type from the generic table's
        // row of that name.
        QVERIFY2(blank(type) || kTypes.contains(type), qPrintable(row.join(',')));
        if (effective_value::is_options(effective)) {
            for (const QString& option : effective_value::options(effective))
                QVERIFY2(effective_value::parse_whole_number(option), qPrintable(effective));
        } else if (effective_value::is_range(effective)) {
            const std::optional<effective_value::Range> range =
                effective_value::parse_range(effective);
            // The comparison is strict: 1-7 passes, while a range with equal ends such as 3-3
            // fails.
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

    // A name missing from this set would leave the chip row's blanks with no generic row to fill
    // them. Only names are compared, so repeated names do no harm.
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
        const Outcome<DescriptionView> chinese = get_description_view(path, type, "中文");
        const Outcome<DescriptionView> english = get_description_view(path, type, "English");
        QVERIFY(chinese.ok() && english.ok());
        const QList<QStringList>& zh_rows = chinese.value().rows;
        const QList<QStringList>& en_rows = english.value().rows;
        // Equal sizes are what allow one index to address the same parameter in both lists below.
        QCOMPARE(zh_rows.size(), en_rows.size());
        if (type == QLatin1String("COMMON"))
            QVERIFY(!zh_rows.isEmpty());
        if (zh_rows.isEmpty())
            continue;
        ++types_with_rows;

        bool has_unit = false;
        for (qsizetype i = 0; i < zh_rows.size(); ++i) {
            const QStringList& zh = zh_rows.at(i);
            const QStringList& en = en_rows.at(i);
            QVERIFY2(!blank(zh.at(0)) && !blank(zh.at(4)) && !blank(en.at(4)),
                     qPrintable(type + QLatin1Char(' ') + zh.at(0)));
            QVERIFY2(zh.at(4) != en.at(4), qPrintable(zh.at(0)));
            has_unit = has_unit || !blank(zh.at(3));
        }
        QVERIFY2(has_unit, qPrintable(type));
    }
    // COMMON is already counted, so this asks for at least two DRAM types with rows.
    QVERIFY(types_with_rows >= 3);
}

void TestDescriptionTables::sample_parameters_are_described_data() {
    QTest::addColumn<QString>("bin");
    const QStringList bins =
        QDir(staged_dir() + QStringLiteral("/samples")).entryList({"*.bin"}, QDir::Files);
    bool any = false;
    for (const QString& bin : bins) {
        if (bin.endsWith(QLatin1String("_loader.bin")))
            continue;
        QTest::newRow(qPrintable(bin)) << bin;
        any = true;
    }
    // Without samples a row with a null name is added, and the test fails on its isEmpty() check,
    // so an empty folder cannot pass for a good result.
    if (!any)
        QTest::newRow("no sample DDR bins staged") << QString();
}

void TestDescriptionTables::sample_parameters_are_described() {
    QFETCH(QString, bin);
    QVERIFY(!bin.isEmpty());
    Workspace ws;
    QVERIFY(ws.isValid());
    const Outcome<DdrDump> dumped =
        modify_ddr_bin::get_ddr_params(QStringLiteral("samples/") + bin);
    QVERIFY(dumped.ok());
    const DdrDump& dump = dumped.value();

    const std::optional<CsvTable> generic =
        modify_ddr_bin::get_cfg_file(chip_table::generic_description_table());
    QVERIFY(generic);
    QHash<QString, QStringList> generic_row;
    for (const QStringList& row : generic->rows) {
        // The first row of a name wins, as it does when a view fills blanks; a bare insert would
        // let a later row replace it.
        if (!generic_row.contains(row.at(0)))
            generic_row.insert(row.at(0), row);
    }
    for (const auto& [name, value] : dump.params.entries()) {
        // Has to come first: for an unknown name value() returns an empty list, and at(2) would be
        // out of range.
        QVERIFY2(generic_row.contains(name), qPrintable(context(bin, name, value)));
        QVERIFY2(allows(generic_row.value(name).at(2), value),
                 qPrintable(context(bin, name, value)));
    }

    // The sample's chip table shows each parameter of COMMON and of every supported type,
    // with a value that its own effective value allows.
    const QString chip_path = QStringLiteral("resource/config/ddrbin_param_%1.csv")
                                  .arg(bin.section(QLatin1Char('_'), 0, 0));
    QStringList types{"COMMON"};
    for (const auto& [type, frequency] : kFrequencyOfType) {
        // A frequency the dump does not hold counts as 0, so its type is left out.
        if (dump.params.value(frequency, "0") != QLatin1String("0"))
            types.append(type);
    }
    QVERIFY(types.size() > 1);
    for (const QString& type : types) {
        const Outcome<DescriptionView> result = get_description_view(chip_path, type, "English");
        QVERIFY2(result.ok(), qPrintable(chip_path));
        QHash<QString, QString> effective_of;
        for (const QStringList& row : result.value().rows)
            effective_of.insert(row.at(0), row.at(2));
        for (const auto& [name, value] : dump.params.entries()) {
            // The type is that of the name's first generic row; parameters of other types are
            // checked in their own pass, if the bin supports that type at all.
            if (generic_row.value(name).value(6) != type)
                continue;
            QVERIFY2(effective_of.contains(name),
                     qPrintable(type + ": " + context(bin, name, value)));
            QVERIFY2(allows(effective_of.value(name), value),
                     qPrintable(type + ": " + context(bin, name, value)));
        }
    }
}

QTEST_GUILESS_MAIN(TestDescriptionTables)
#include "test_description_tables.moc"
