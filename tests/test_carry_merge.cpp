/*
 * Checks how a merge of an old release, a board's set and a new release sorts each parameter, and
 * that the merged set comes through a real write. The small tests feed text through set_of into
 * carry_merge and compare the result as text and name lists, without touching files. The two
 * loader tests work on images in a Workspace of their own: one stores the merge in the newer
 * loader, writes it and opens it again, the other reads a second loader while the first is open.
 * The new release is the base of each merge, so the merged set has its names and its order.
 */
#include "image/carry_merge.h"
#include "image/image_edit.h"
#include "image/opened_image.h"
#include "workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {

DdrParamSet set_of(const QString& lines) {
    return modify_ddr_bin::parse_param_text(lines);
}

// Entries come out in the set's order with their values as spelled, so one string comparison
// covers order, names and spelling: 0x10 and 16 differ here although the merge takes them as
// equal.
QString lines_of(const DdrParamSet& set) {
    QString text;
    for (const DdrParamSet::Entry& entry : set.entries())
        text += entry.first + QLatin1Char('=') + entry.second + QLatin1Char('\n');
    return text;
}

// Keeps the order of the entries, so the comparisons also fix the order in which the merge reports
// names.
QStringList names(const QList<CarryEntry>& entries) {
    QStringList list;
    for (const CarryEntry& entry : entries)
        list.append(entry.name);
    return list;
}

} // namespace

// The three-way rule that carries a board's tuning from one maker release onto the next.
class TestCarryMerge : public QObject {
    Q_OBJECT

private slots:
    void the_rule_data();
    void the_rule();
    void a_conflict_keeps_all_three_values();
    void prefer_settles_every_conflict_one_way();
    void a_loader_carries_through_its_471_component();
    void reading_aside_leaves_the_open_loader_s_components();
};

// Qt Test runs this before the_rule, which it finds by the name without _data, and then calls
// the_rule once per row. Values follow the order of the columns, and names and types must match
// the QFETCH lines. A plain literal fits a QString column because Qt Test stores it as a QString.
void TestCarryMerge::the_rule_data() {
    QTest::addColumn<QString>("old_release");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("new_release");
    QTest::addColumn<QString>("merged");
    QTest::addColumn<QStringList>("carried");
    QTest::addColumn<QStringList>("already_there");
    QTest::addColumn<QStringList>("release_kept");
    QTest::addColumn<QStringList>("conflicts");

    const QString old_release = QStringLiteral("a=1\nb=2\nc=3\n");
    QTest::newRow("nothing changed")
        << old_release << old_release << old_release << old_release << QStringList()
        << QStringList() << QStringList() << QStringList();
    QTest::newRow("carried: the release kept the old value")
        << old_release << "a=1\nb=7\nc=3\n"
        << old_release << "a=1\nb=7\nc=3\n"
        << QStringList{"b"} << QStringList() << QStringList() << QStringList();
    QTest::newRow("already there: the release made the board's change")
        << old_release << "a=1\nb=7\nc=3\n"
        << "a=1\nb=7\nc=3\n"
        << "a=1\nb=7\nc=3\n"
        << QStringList() << QStringList{"b"} << QStringList() << QStringList();
    QTest::newRow("conflict: both changed the name")
        << old_release << "a=1\nb=7\nc=3\n"
        << "a=1\nb=8\nc=3\n"
        << "a=1\nb=8\nc=3\n"
        << QStringList() << QStringList() << QStringList() << QStringList{"b"};
    // The board's 7 has no line to go to, since the merged set takes its names from the release,
    // so b is reported as a conflict.
    QTest::newRow("conflict: the release dropped the name")
        << old_release << "a=1\nb=7\nc=3\n"
        << "a=1\nc=3\n"
        << "a=1\nc=3\n"
        << QStringList() << QStringList() << QStringList() << QStringList{"b"};
    // The order b, d, c counts: b (2 to 5) and d (added) follow the release's order, and the
    // dropped c comes after them. The board's c=3 equals the old value, so dropping it is no
    // conflict.
    QTest::newRow("the maker's changes stay where the board changed nothing")
        << old_release << "a=9\nb=2\nc=3\n"
        << "a=1\nb=5\nd=4\n"
        << "a=9\nb=5\nd=4\n"
        << QStringList{"a"} << QStringList() << QStringList{"b", "d", "c"} << QStringList();
    QTest::newRow("a name the board lacks is no change of the board's")
        << old_release << "a=1\nc=3\n"
        << "a=1\nb=5\nc=3\n"
        << "a=1\nb=5\nc=3\n"
        << QStringList() << QStringList() << QStringList{"b"} << QStringList();
    // Without an old value the board's x=1 still counts as a change. The release has no x, so it
    // becomes a conflict and stays out of the merged set.
    QTest::newRow("a name only the board has: the release has no place for it")
        << old_release << "a=1\nb=2\nc=3\nx=1\n"
        << old_release << old_release << QStringList() << QStringList() << QStringList()
        << QStringList{"x"};
    // 1 and 0x1 are the same number, so x is already there, and the merged set keeps the release's
    // spelling.
    QTest::newRow("a name the board and the release added alike")
        << old_release << "a=1\nb=2\nc=3\nx=1\n"
        << "a=1\nb=2\nc=3\nx=0x1\n"
        << "a=1\nb=2\nc=3\nx=0x1\n"
        << QStringList() << QStringList{"x"} << QStringList() << QStringList();
    // Compared as text, 16 and 0x10 would look like a change by the release and make v a conflict.
    // The carried value keeps the board's spelling.
    QTest::newRow("whole numbers: 0x10 is the old 16, so the board's value is carried")
        << "v=16\n"
        << "v=0x18\n"
        << "v=0x10\n"
        << "v=0x18\n"
        << QStringList{"v"} << QStringList() << QStringList() << QStringList();
    QTest::newRow("whole numbers: the board's 0x10 is no change of 16")
        << "v=16\n"
        << "v=0x10\n"
        << "v=0x12\n"
        << "v=0x12\n"
        << QStringList() << QStringList() << QStringList{"v"} << QStringList();
    QTest::newRow("whole numbers: the release's 24 is the board's 0x18")
        << "v=16\n"
        << "v=0x18\n"
        << "v=24\n"
        << "v=24\n"
        << QStringList() << QStringList{"v"} << QStringList() << QStringList();
    QTest::newRow("text compares as text")
        << "m=ddr4\n"
        << "m=DDR4\n"
        << "m=ddr4\n"
        << "m=DDR4\n"
        << QStringList{"m"} << QStringList() << QStringList() << QStringList();
    // c=6 takes the place the release gives c, and b stays before a although the old release and
    // the board have a first.
    QTest::newRow("the merged set keeps the release's order")
        << old_release << "c=6\na=1\nb=2\n"
        << "c=3\nb=2\na=1\n"
        << "c=6\nb=2\na=1\n"
        << QStringList{"c"} << QStringList() << QStringList() << QStringList();
}

void TestCarryMerge::the_rule() {
    QFETCH(QString, old_release);
    QFETCH(QString, board);
    QFETCH(QString, new_release);
    QFETCH(QString, merged);
    QFETCH(QStringList, carried);
    QFETCH(QStringList, already_there);
    QFETCH(QStringList, release_kept);
    QFETCH(QStringList, conflicts);

    const CarryMerge merge = carry_merge(set_of(old_release), set_of(board), set_of(new_release));
    QCOMPARE(lines_of(merge.merged), merged);
    QCOMPARE(names(merge.carried), carried);
    QCOMPARE(names(merge.already_there), already_there);
    // A maker's change under a name the board changed too is its conflict or already there.
    QCOMPARE(names(merge.release_kept), release_kept);
    QCOMPARE(names(merge.conflicts), conflicts);
}

// b (2, 7, 8) comes before d (4, 5, none) because names the release still has are reported first.
// A dropped name has an empty optional as its new value, which keeps it apart from a name whose
// value is an empty string.
void TestCarryMerge::a_conflict_keeps_all_three_values() {
    const CarryMerge merge =
        carry_merge(set_of("b=2\nd=4\n"), set_of("b=7\nd=5\n"), set_of("b=8\n"));
    QCOMPARE(merge.conflicts.size(), 2);
    const CarryEntry& changed = merge.conflicts.at(0);
    QCOMPARE(changed.old_value, std::optional<QString>("2"));
    QCOMPARE(changed.board_value, std::optional<QString>("7"));
    QCOMPARE(changed.new_value, std::optional<QString>("8"));
    const CarryEntry& dropped = merge.conflicts.at(1);
    QCOMPARE(dropped.name, QStringLiteral("d"));
    QCOMPARE(dropped.board_value, std::optional<QString>("5"));
    QVERIFY(!dropped.new_value);
}

// a goes from 1 to 3 under each preference, because it is carried and not in conflict. For b, None
// and Release leave the release's 8, and Board puts in 7.
void TestCarryMerge::prefer_settles_every_conflict_one_way() {
    const CarryMerge merge =
        carry_merge(set_of("a=1\nb=2\nd=4\n"), set_of("a=3\nb=7\nd=5\n"), set_of("a=1\nb=8\n"));
    QCOMPARE(lines_of(merge.settled(CarryPrefer::None)), QStringLiteral("a=3\nb=8\n"));
    QCOMPARE(lines_of(merge.settled(CarryPrefer::Release)), QStringLiteral("a=3\nb=8\n"));
    // The name the release dropped is not added back.
    QCOMPARE(lines_of(merge.settled(CarryPrefer::Board)), QStringLiteral("a=3\nb=7\n"));
}

// Release 2 of the ZE7560 BOOT loader under a board's loader made from release 1: the merged
// set goes into release 2's 471 component and the loader is packed again with its options.
void TestCarryMerge::a_loader_carries_through_its_471_component() {
    Workspace ws;
    QVERIFY(ws.isValid());
    QVERIFY(QFile::copy(fixture_file(QStringLiteral("ze7560_r2_boot_loader.bin")),
                        ws.file(QStringLiteral("ze7560_r2_boot_loader.bin"))));
    const QString chip = QStringLiteral("ZE7560/ZE7561");
    const OpenResult old_release =
        open_image(ws.file(QStringLiteral("samples/ze7560_boot_loader.bin")), chip);
    QVERIFY(old_release.image.ok());
    DdrParamSet tuned = old_release.image.value().params;
    // The one difference between tuned and old_values, so this name alone should be carried.
    tuned.insert(QStringLiteral("rx_dqs_margin_ps"), QStringLiteral("55"));
    const DdrParamSet old_values = old_release.image.value().params;

    const OpenResult new_release =
        open_image(ws.file(QStringLiteral("ze7560_r2_boot_loader.bin")), chip);
    QVERIFY(new_release.image.ok());
    const OpenedImage& image = new_release.image.value();
    QVERIFY(image.is_loader());
    const CarryMerge merge = carry_merge(old_values, tuned, image.params);
    QCOMPARE(names(merge.carried), QStringList{"rx_dqs_margin_ps"});
    QVERIFY(merge.conflicts.isEmpty());

    const QString out = ws.file(QStringLiteral("board_r2_loader.bin"));
    Outcome<ImageEdit> edit = ImageEdit::start(image, chip);
    QVERIFY(edit.ok());
    QVERIFY(edit.value().store(merge.merged.entries(), EditChange::Origin::Carried));
    // The plan is made after the store, so that it is drawn up from an edit that already holds the
    // merged values.
    const Outcome<Written> written = write_image(
        edit.value(), plan_write(edit.value(), WriteRequest{ImageKind::Loader, WriteTarget::to(out),
                                                            pack_options_for(image, chip)}));
    // The message can be built even when the check passes, so failure() is asked for only if the
    // write failed.
    QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().describe()));
    const OpenResult reopened = open_image(out, chip);
    QVERIFY(reopened.image.ok());
    QVERIFY(reopened.image.value().is_loader());
    const DdrParamSet result = reopened.image.value().params;
    QCOMPARE(result.value(QStringLiteral("rx_dqs_margin_ps")), QStringLiteral("55"));
    QCOMPARE(result.value(QStringLiteral("train_retry_count")), QStringLiteral("5"));
    QCOMPARE(result.value(QStringLiteral("lp4x_vref_dq")), QStringLiteral("0x16"));
    QVERIFY(!result.contains(QStringLiteral("dump_regs_on_fail")));
    // Comparing the whole set also catches a change made by packing to a name not checked above.
    QCOMPARE(result, merge.merged);
}

// The editor reads the old release and the board while the new release stays open: the
// components of the loader open must still be release 2's when it is packed again.
void TestCarryMerge::reading_aside_leaves_the_open_loader_s_components() {
    Workspace ws;
    QVERIFY(ws.isValid());
    QVERIFY(QFile::copy(fixture_file(QStringLiteral("ze7560_r2_boot_loader.bin")),
                        ws.file(QStringLiteral("ze7560_r2_boot_loader.bin"))));
    const QString chip = QStringLiteral("ZE7560/ZE7561");
    const OpenResult open = open_image(ws.file(QStringLiteral("ze7560_r2_boot_loader.bin")), chip);
    QVERIFY(open.image.ok());
    // Path of an unpacked component on disk. Its size is taken here and again after the other
    // loader is read, to show that the file was left in place.
    const QString flash_boot = open.image.value().record->value(loader_key::kFlashBoot);
    QCOMPARE(QFileInfo(flash_boot).size(), 102400);

    const Outcome<DdrParamSet> old_release =
        read_params_aside(ws.file(QStringLiteral("samples/ze7560_boot_loader.bin")), chip);
    QVERIFY(old_release.ok());
    QCOMPARE(old_release.value().value(QStringLiteral("train_retry_count")), QStringLiteral("3"));
    QCOMPARE(QFileInfo(flash_boot).size(), 102400);
    // On Unix a name with a leading dot is hidden, so without QDir::Hidden the list would be empty
    // even if a directory had been left behind.
    QCOMPARE(QDir(ws.file(QStringLiteral("output")))
                 .entryList({QStringLiteral(".aside-*")}, QDir::AllEntries | QDir::Hidden),
             QStringList());

    const Outcome<DdrParamSet> missing =
        read_params_aside(ws.file(QStringLiteral("no_such_board.bin")), chip);
    QVERIFY(!missing.ok());
    QCOMPARE(missing.failure().kind, Failure::Kind::NotFound);
}

// Runs with a QCoreApplication, which is enough as no widget is made here. The .moc include below
// is needed because the Q_OBJECT class is defined in a .cpp.
QTEST_GUILESS_MAIN(TestCarryMerge)
#include "test_carry_merge.moc"
