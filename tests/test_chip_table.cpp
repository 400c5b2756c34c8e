/*
 * Pins the chip table: the order of the chip names, the description table of each and the answers
 * for a name it doesn't hold. rows runs once per chip with the data from rows_data, so a chip
 * added, moved or renamed has to be changed here too.
 */
#include "params/chip_table.h"

#include <QTest>

class TestChipTable : public QObject {
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void unknown_chip_has_no_row();
};

void TestChipTable::rows_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("table");

    const QList<QPair<QString, QString>> kRows{
        {"ZE7710", "resource/config/ddrbin_param_ze7710.csv"},
        {"ZE7560/ZE7561", "resource/config/ddrbin_param_ze7560.csv"},
        {"ZE7520", "resource/config/ddrbin_param_ze7520.csv"},
        {"ZE6900", "resource/config/ddrbin_param_ze6900.csv"},
        {"ZE6300/ZE62ah", "resource/config/ddrbin_param_ze6300.csv"},
        {"ZE6600", "resource/config/ddrbin_param_ze6600.csv"},
        {"ZE6200/QB20", "resource/config/ddrbin_param_ze6200.csv"},
        {"ZE6100", "resource/config/ddrbin_param_ze6100.csv"},
        {"ZE5800", "resource/config/ddrbin_param_ze5800.csv"},
        {"ZE5200", "resource/config/ddrbin_param_ze5200.csv"},
        {"ZE3400", "resource/config/ddrbin_param_ze3400.csv"},
        {"ZU2600/ZU2601", "resource/config/ddrbin_param_zu2600.csv"},
        {"ZU2100", "resource/config/ddrbin_param_zu2100.csv"},
        {"Other", "resource/config/ddrbin_param.csv"},
    };
    // The index in kRows is the expected position in chip_names, so the order of the rows above is
    // part of the test.
    for (int position = 0; position < kRows.size(); ++position) {
        const auto& [chip, table] = kRows.at(position);
        QTest::newRow(qPrintable(chip)) << position << chip << table;
    }
}

void TestChipTable::rows() {
    QFETCH(int, position);
    QFETCH(QString, chip);
    QFETCH(QString, table);

    // Matches the 14 entries of kRows. Without the count, a chip added at the end of the table
    // would go unnoticed.
    QCOMPARE(chip_table::chip_names().size(), 14);
    QCOMPARE(chip_table::chip_names().at(position), chip);
    QCOMPARE(chip_table::description_table(chip), table);
    // Every chip supports loader editing, with no extra pack options.
    const std::optional<QString> extra = chip_table::loader_pack_extra(chip);
    // Checked before the value is read: an empty optional means an unknown chip, an empty string a
    // known one without extra options.
    QVERIFY(extra.has_value());
    QCOMPARE(*extra, QString());
}

void TestChipTable::unknown_chip_has_no_row() {
    // Lookup takes the whole name: ZE7560 is half of the key ZE7560/ZE7561 and finds nothing.
    QCOMPARE(chip_table::description_table("ZE7560"), QString());
    QVERIFY(!chip_table::loader_pack_extra("ZE7560"));
    // The same file as the row named Other uses.
    QCOMPARE(chip_table::generic_description_table(),
             QStringLiteral("resource/config/ddrbin_param.csv"));
}

QTEST_GUILESS_MAIN(TestChipTable)
#include "test_chip_table.moc"
