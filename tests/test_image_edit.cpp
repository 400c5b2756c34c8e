#include "image/image_edit.h"
#include "image/value_writer.h"
#include "workspace.h"

#include <QFileInfo>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_DECLARE_METATYPE(EditChange::Origin)

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kBin = QStringLiteral("samples/ze7560_lpddr4x.bin");

ImageEdit edit_of(const QString& path, const QString& chip = kChip) {
    OpenResult opened = open_image(path, chip);
    if (!opened.image.ok())
        qFatal("%s", qPrintable(opened.image.failure().describe()));
    Outcome<ImageEdit> edit = ImageEdit::start(std::move(opened.image.value()), chip);
    if (!edit.ok())
        qFatal("%s", qPrintable(edit.failure().describe()));
    return std::move(edit.value());
}

QStringList kinds_of(const QList<EditProblem>& problems) {
    QStringList kinds;
    for (const EditProblem& problem : problems)
        kinds.append(QString::number(static_cast<int>(problem.kind)));
    return kinds;
}

QString kind(EditProblem::Kind kind) {
    return QString::number(static_cast<int>(kind));
}

} // namespace

// The edit between an open and a write: every value checked by every rule of the chip, its
// journal, and the plan that decides before any tool runs what may be written.
class TestImageEdit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void every_value_is_checked_data();
    void every_value_is_checked();
    void the_waivers();
    void the_journal_walks_back_and_forth();
    void the_loader_chip_is_one_problem();
    void the_target_is_refused_before_any_tool_data();
    void the_target_is_refused_before_any_tool();
    void a_value_that_breaks_the_apply_text_is_never_written();

private:
    std::unique_ptr<Workspace> ws_;
};

void TestImageEdit::init() {
    ws_.reset();
    ws_ = std::make_unique<Workspace>();
    QVERIFY(ws_->isValid());
}

void TestImageEdit::every_value_is_checked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<EditChange::Origin>("origin");
    QTest::addColumn<QString>("problem"); // empty: none
    QTest::addColumn<QString>("rule");
    using Kind = EditProblem::Kind;
    const auto typed = EditChange::Origin::Typed;
    // An LPDDR4X row: never on the COMMON page, checked all the same.
    QTest::newRow("outside a range") << "lp4x_vref_ca"
                                     << "0x7f" << typed << kind(Kind::OutOfRange) << "0x0-0x3f";
    QTest::newRow("a bound") << "lp4x_vref_ca"
                             << "0x3f" << typed << QString() << QString();
    QTest::newRow("a word in a range row")
        << "row_bits_override"
        << "abc" << typed << kind(Kind::NotWholeNumber) << "0-18";
    QTest::newRow("a sign") << "rx_dqs_margin_ps"
                            << "+55" << typed << kind(Kind::Notation) << "0-200";
    QTest::newRow("a blank before") << "rx_dqs_margin_ps"
                                    << " 55" << typed << kind(Kind::Notation) << "0-200";
    QTest::newRow("a blank after") << "rx_dqs_margin_ps"
                                   << "55 " << typed << kind(Kind::Notation) << "0-200";
    QTest::newRow("not in the list")
        << "uart_baud"
        << "12345" << typed << kind(Kind::NotListed) << "115200|921600|1500000";
    QTest::newRow("in the list") << "uart_baud"
                                 << "115200" << typed << QString() << QString();
    QTest::newRow("a line break") << "rx_dqs_margin_ps"
                                  << "0\nrx_dqs_margin_ps=199" << typed
                                  << kind(Kind::ControlCharacter) << QString();
    QTest::newRow("a new name typed into a row the file lacks")
        << "ghost_free"
        << "7" << typed << QString() << QString();
    QTest::newRow("a name a command asks for and the image lacks")
        << "board_rev"
        << "2" << EditChange::Origin::Command << kind(Kind::UnknownName) << QString();
}

void TestImageEdit::every_value_is_checked() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(EditChange::Origin, origin);
    QFETCH(QString, problem);
    QFETCH(QString, rule);
    ImageEdit edit = edit_of(kBin);
    QVERIFY(edit.problems().isEmpty());
    QVERIFY(edit.store(name, value, origin));
    const QList<EditProblem> problems = edit.problems();
    QCOMPARE(kinds_of(problems), problem.isEmpty() ? QStringList() : QStringList{problem});
    if (!problem.isEmpty()) {
        QCOMPARE(problems.first().name, name);
        QCOMPARE(problems.first().value, value);
        QCOMPARE(problems.first().rule, rule);
    }
    // The file's own value is accepted again.
    if (edit.opened_values().contains(name)) {
        QVERIFY(edit.store(name, edit.opened_values().value(name), origin));
        QVERIFY(edit.problems().isEmpty());
    }
}

void TestImageEdit::the_waivers() {
    using Kind = EditProblem::Kind;
    for (Kind kind : {Kind::OutOfRange, Kind::NotListed, Kind::Notation, Kind::Fixed})
        QCOMPARE(waiver_of(kind), Waiver::ValueQuestion);
    for (Kind kind :
         {Kind::NotWholeNumber, Kind::RangeUnreadable, Kind::ControlCharacter, Kind::UnknownName})
        QCOMPARE(waiver_of(kind), Waiver::None);
    for (Kind kind : {Kind::HeaderChip, Kind::LoaderWithoutChip})
        QCOMPARE(waiver_of(kind), Waiver::ChipWarning);

    // A carried board value is accepted in its list as the file's own is; a range is not widened.
    ImageEdit edit = edit_of(kBin);
    edit.accept_listed(QStringLiteral("uart_baud"), QStringLiteral("12345"));
    edit.accept_listed(QStringLiteral("lp4x_vref_ca"), QStringLiteral("0x7f"));
    edit.store({{"uart_baud", "12345"}, {"lp4x_vref_ca", "0x7f"}}, EditChange::Origin::Carried);
    QCOMPARE(kinds_of(edit.problems()), QStringList{kind(Kind::OutOfRange)});
    // Nothing opened, nothing to write.
    QVERIFY(!plan_write(ImageEdit(), WriteRequest{}).writable());
    WritePlan plan =
        plan_write(edit, WriteRequest{ImageKind::DdrBin, WriteTarget::beside_input(), QString()});
    QVERIFY(plan.refusals.isEmpty());
    QVERIFY(!plan.writable());
    plan.waived.append(Waiver::ValueQuestion);
    QVERIFY(plan.writable());
}

void TestImageEdit::the_journal_walks_back_and_forth() {
    ImageEdit edit = edit_of(kBin);
    const DdrParamSet opened = edit.values();
    QVERIFY(edit.store(QStringLiteral("uart_baud"), QStringLiteral("115200"),
                       EditChange::Origin::Typed));
    QVERIFY(!edit.store(QStringLiteral("uart_baud"), QStringLiteral("115200"),
                        EditChange::Origin::Typed));
    // A carry is one step; a cleared new name leaves the set.
    QVERIFY(
        edit.store({{"rx_dqs_margin_ps", "55"}, {"ghost_free", "7"}}, EditChange::Origin::Carried));
    QCOMPARE(edit.last_change(QStringLiteral("ghost_free"))->origin, EditChange::Origin::Carried);
    QVERIFY(edit.store(QStringLiteral("ghost_free"), QString(), EditChange::Origin::Typed));
    QVERIFY(!edit.values().contains(QStringLiteral("ghost_free")));
    QCOMPARE(edit.journal().size(), 3);

    QCOMPARE(edit.undo().size(), 1);
    QCOMPARE(edit.values().value(QStringLiteral("ghost_free")), QStringLiteral("7"));
    QCOMPARE(edit.undo().size(), 2);
    QCOMPARE(edit.values().value(QStringLiteral("rx_dqs_margin_ps")), QStringLiteral("40"));
    QVERIFY(!edit.values().contains(QStringLiteral("ghost_free")));
    edit.undo();
    QCOMPARE(edit.values(), opened);
    QVERIFY(!edit.can_undo());
    QVERIFY(edit.undo().isEmpty());

    edit.redo();
    QCOMPARE(edit.values().value(QStringLiteral("uart_baud")), QStringLiteral("115200"));
    // A new change drops what could have been done again.
    edit.store(QStringLiteral("uart_baud"), QStringLiteral("921600"), EditChange::Origin::Typed);
    QVERIFY(!edit.can_redo());
    QCOMPARE(edit.journal().size(), 2);
    QCOMPARE(edit.values().value(QStringLiteral("rx_dqs_margin_ps")), QStringLiteral("40"));
}

void TestImageEdit::the_loader_chip_is_one_problem() {
    using Kind = EditProblem::Kind;
    const QString loader = QStringLiteral("samples/ze7560_boot_loader.bin");
    QVERIFY(edit_of(loader).problems().isEmpty());
    const QList<EditProblem> other_chip =
        edit_of(loader, QStringLiteral("ZU2600/ZU2601")).problems();
    QCOMPARE(kinds_of(other_chip), QStringList{kind(Kind::HeaderChip)});
    QCOMPARE(other_chip.first().value, QStringLiteral("7560"));
    QCOMPARE(other_chip.first().rule, QStringLiteral("ZU2600/ZU2601"));
    QCOMPARE(kinds_of(edit_of(loader, QStringLiteral("Other")).problems()),
             QStringList{kind(Kind::LoaderWithoutChip)});
    // A DDR bin has no header to doubt.
    QVERIFY(edit_of(kBin, QStringLiteral("ZU2600/ZU2601")).problems().isEmpty());
}

void TestImageEdit::the_target_is_refused_before_any_tool_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("kind");
    QTest::newRow("no name") << "" << static_cast<int>(Failure::Kind::NotFound);
    QTest::newRow("a folder") << "samples" << static_cast<int>(Failure::Kind::NotRegularFile);
    QTest::newRow("a FIFO") << "fifo.bin" << static_cast<int>(Failure::Kind::NotRegularFile);
    QTest::newRow("no folder") << "nowhere/x.bin" << static_cast<int>(Failure::Kind::NotFound);
    QTest::newRow("a second name") << "second.bin" << static_cast<int>(Failure::Kind::SeveralNames);
}

void TestImageEdit::the_target_is_refused_before_any_tool() {
    QFETCH(QString, target);
    QFETCH(int, kind);
#ifdef Q_OS_WIN
    if (target == QLatin1String("fifo.bin") || target == QLatin1String("second.bin"))
        QSKIP("the FIFO and the second name are made with POSIX calls");
#else
    QCOMPARE(::mkfifo("fifo.bin", 0600), 0);
    QCOMPARE(::link("samples/ze7560_lpddr4x.bin", "second.bin"), 0);
#endif
    ImageEdit edit = edit_of(kBin);
    // No tool may run: the stand-in is replaced by one that leaves a mark.
    ws_->write_script(QStringLiteral("resource/tools/dramkit"), "touch ran\nexit 1\n");
    edit.store(QStringLiteral("uart_baud"), QStringLiteral("115200"), EditChange::Origin::Command);
    const WritePlan plan =
        plan_write(edit, WriteRequest{ImageKind::DdrBin, WriteTarget::to(target), QString()});
    QCOMPARE(plan.refusals.size(), 1);
    QCOMPARE(static_cast<int>(plan.refusals.first().kind), kind);
    QVERIFY(plan.problems.isEmpty());
    const Outcome<Written> written = write_image(edit, plan);
    QVERIFY(!written.ok());
    QCOMPARE(static_cast<int>(written.failure().kind), kind);
    QVERIFY(!QFileInfo::exists(QStringLiteral("ran")));
}

// "0\nrx_dqs_margin_ps=199" would write an entry of its own into the apply text. The plan
// refuses it whatever is waived, and the read-back, which compares the fresh dump with the
// values asked for rather than with the apply text, refuses it as well.
void TestImageEdit::a_value_that_breaks_the_apply_text_is_never_written() {
    ImageEdit edit = edit_of(kBin);
    // The last entry of the apply text: its extra line is the one the tool keeps.
    const QString last = edit.values().entries().last().first;
    edit.store(last, QStringLiteral("0\nrx_dqs_margin_ps=199"), EditChange::Origin::Command);
    WritePlan plan =
        plan_write(edit, WriteRequest{ImageKind::DdrBin, WriteTarget::beside_input(), QString()});
    plan.waived = {Waiver::ValueQuestion, Waiver::ChipWarning};
    QVERIFY(!plan.writable());
    const Outcome<Written> refused = write_image(edit, plan);
    QVERIFY(!refused.ok());
    QCOMPARE(refused.failure().kind, Failure::Kind::ValuesRefused);
    QCOMPARE(refused.failure().parameter, last);
    const QString out = QStringLiteral("samples/ze7560_lpddr4x_new.bin");
    QVERIFY(!QFileInfo::exists(out));

    const Outcome<Written> read_back =
        write_values(edit.image(), edit.values(),
                     WriteRequest{ImageKind::DdrBin, WriteTarget::beside_input(), QString()});
    QVERIFY(!read_back.ok());
    QCOMPARE(read_back.failure().kind, Failure::Kind::VerifyMismatch);
    QVERIFY2(read_back.failure().detail.contains(QStringLiteral("rx_dqs_margin_ps: 40 => 199")),
             qPrintable(read_back.failure().detail));
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestImageEdit)
#include "test_image_edit.moc"
