/*
 * Runs the staged zdk binary as a child process and checks its exit status, its two output streams
 * and the files it leaves, for a three-way carry of settings from OLD and BOARD onto NEW. Each
 * test starts from the workspace init fills, derives its board with make_board and runs carry
 * through zdk(); stored values are read back with value_in, which is another zdk run. Tests that
 * expect nothing to be written take files() once the board exists and compare it after the carry.
 * Bare file names resolve against the directory the child inherits, so the command lines rely on
 * that being the workspace.
 */
#include "core/tool_runner.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <memory>

// zdk carry run as a script runs it: release 1 of the ZE7560 sample, a board tuned from it with
// zdk set, and release 2 (train_retry_count 3 -> 5, lp4x_vref_dq 0x14 -> 0x16, pd_idle 13 -> 10,
// dump_regs_on_fail dropped, phy_trim_reserved added).
class TestZdkCarry : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after each test function, and around each data row of
    // one, so no test sees files another has made.
    void init();
    void cleanup();

    void release_2_gets_the_board_s_changes_and_keeps_its_own();
    void a_conflict_stops_with_nothing_written();
    // A slot ending in _data fills the table for the slot of the same name without that ending,
    // which then runs once per row. The two names must stay in step.
    void prefer_settles_every_conflict_data();
    void prefer_settles_every_conflict();
    void dry_run_reports_and_writes_nothing_data();
    void dry_run_reports_and_writes_nothing();
    void json_has_the_file_kind_chip_and_the_carry();
    void no_verify_gives_what_the_file_holds();
    void in_place_writes_each_board_s_own_file();
    void in_place_over_a_board_of_another_kind_is_refused();
    void in_place_leaves_a_board_changed_during_the_run_alone();
    void quiet_still_names_each_conflict();
    void a_loader_is_carried_through_its_471_component();
    void carried_values_are_checked_as_set_checks_them_data();
    void carried_values_are_checked_as_set_checks_them();
    void bad_usage_is_refused_data();
    void bad_usage_is_refused();

private:
    // Outcome of one zdk run. In these tests status 0 is success, 1 is an open conflict or a diff
    // that found differences, 2 is a refused request or an unknown setting, and 3 is a result that
    // failed its check or a board file that changed meanwhile.
    struct Run {
        // Stays -1 when the process did not start, crashed or ran past the time limit, so such a
        // run matches none of the expected codes.
        int status = -1;
        QString out;
        QString err;
        QString chip; // the note of the chip chosen, taken off the front of `err`
    };

    Run zdk(const QStringList& arguments);
    // The board: release 1 with `edits` stored by zdk set, as board.bin.
    void make_board(const QStringList& edits, const QString& from = "ze7560_lpddr4x.bin",
                    const QString& as = "board.bin");
    // Gives the trimmed output of zdk get, or the text <exit N> when get fails, so one QCOMPARE
    // can also assert that a setting is absent.
    QString value_in(const QString& file, const QString& name);
    QByteArray hash(const QString& path) const;
    QStringList files() const;
    QString file(const QString& name) const { return ws_->file(name); }
    // One component of a loader, as the boot-image tool unpacks it.
    QByteArray component(const QString& loader, const QString& name) const;

    std::unique_ptr<Workspace> ws_;
    // Lies inside the workspace but is handed only to the child processes, so whatever is found in
    // it was left by a zdk run or a tool it started.
    QString tmp_;
};

void TestZdkCarry::init() {
    ws_ = std::make_unique<Workspace>();
    QVERIFY(ws_->isValid());
    tmp_ = ws_->file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp_));
    // The release files sit at the top of the workspace because files() lists only that level.
    // QFile::copy does not overwrite, so this also depends on the workspace being new.
    QVERIFY(QFile::copy(file("samples/ze7560_lpddr4x.bin"), file("ze7560_lpddr4x.bin")));
    for (const QString name : {"ze7560_lpddr4x_r2.bin", "ze7560_r2_boot_loader.bin"})
        QVERIFY(QFile::copy(fixture_file(name), file(name)));
}

void TestZdkCarry::cleanup() {
    // Runs left nothing in their temporary folder.
    QVERIFY(QDir(tmp_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Comes after the check because tmp_ is inside the workspace and would be gone with it.
    ws_.reset();
}

TestZdkCarry::Run TestZdkCarry::zdk(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set for the child alone: the test's own temporary folders, such as the one in component(),
    // stay out of tmp_ and cannot upset the check in cleanup.
    environment.insert(QStringLiteral("TMPDIR"), tmp_);
    process.setProcessEnvironment(environment);
    process.start(staged_dir() + QStringLiteral("/zdk"), arguments);
    Run run;
    // A timeout or a crash leaves status at -1. The output is still collected below, so a failing
    // check can show what the run had printed.
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    // The note of the chip chosen, the first line of a command that uses one, is checked apart.
    static const QRegularExpression note(QStringLiteral("^zdk \\w+: chip ([^\n]*)\n"));
    // The pattern has no multiline option, so ^ matches only at the very start of the text. A chip
    // line further down stays in err and fails the tests that expect it empty.
    const QRegularExpressionMatch chip = note.match(run.err);
    if (chip.hasMatch()) {
        run.chip = chip.captured(1);
        // The match starts at 0, so removing its length takes off exactly the first line with its
        // newline, and err then holds only what the tests compare.
        run.err.remove(0, chip.capturedLength());
    }
    return run;
}

void TestZdkCarry::make_board(const QStringList& edits, const QString& from, const QString& as) {
    // The edits come before the options as name=value words. --force lets a test store a value the
    // checks would reject, such as rx_dqs_margin_ps=250, which carry then has to judge.
    const Run run = zdk(QStringList{"set", from} + edits + QStringList{"-o", as, "--force"});
    QVERIFY2(run.status == 0, qPrintable(run.err));
}

QString TestZdkCarry::value_in(const QString& image, const QString& name) {
    const Run run = zdk({QStringLiteral("get"), image, name});
    // The exit code is kept in the text so that a missing setting, <exit 2>, is told apart from a
    // run that failed in another way, for instance <exit -1>.
    return run.status == 0 ? run.out.trimmed() : QStringLiteral("<exit %1>").arg(run.status);
}

QByteArray TestZdkCarry::hash(const QString& path) const {
    QFile in(path);
    // An unreadable file gives an empty array, which differs from the 32-byte digest of a file
    // that is merely empty.
    return in.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

QByteArray TestZdkCarry::component(const QString& loader, const QString& name) const {
    // The unpacked files are read into memory before this folder is deleted at the end of the
    // function. A component that was not unpacked comes back as an empty array.
    QTemporaryDir into;
    run_tool(file("resource/tools/ldrjoin"), {QStringLiteral("unpack"), QStringLiteral("-i"),
                                              file(loader), QStringLiteral("-o"), into.path()});
    QFile in(into.filePath(name));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QStringList TestZdkCarry::files() const {
    QStringList list;
    // entryList sorts by name by default, so two lists can be compared directly. Each entry pairs
    // the name with the content hash, so an added, removed or altered file shows up, and hidden
    // files are included to catch a leftover with a leading dot. Subfolders are not looked into.
    for (const QString& name : QDir(ws_->path()).entryList(QDir::Files | QDir::Hidden))
        list.append(name + QLatin1Char(' ') + QString::fromLatin1(hash(file(name)).toHex()));
    return list;
}

// The documented scenario: export and apply put release 1's defaults back, carry does not.
void TestZdkCarry::release_2_gets_the_board_s_changes_and_keeps_its_own() {
    // Both settings differ from release 1 only on the board: uart_baud is 1500000 in OLD and NEW
    // but 115200 here, so the board's value is the one to carry. Where only the release moved, as
    // with train_retry_count 3, 3, 5, its value stays.
    make_board({"uart_baud=115200", "rx_dqs_margin_ps=55"});
    const Run run = zdk({"carry", "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.chip, QStringLiteral("ZE7560/ZE7561 (file name)"));
    // The whole text is compared, so the order of the lines is part of the check: the carried ones
    // first, then what the release changed, then the file written.
    QCOMPARE(run.out, QStringLiteral("carried: uart_baud: 1500000 => 115200\n"
                                     "carried: rx_dqs_margin_ps: 40 => 55\n"
                                     "release: train_retry_count: 3 => 5\n"
                                     "release: pd_idle: 13 => 10\n"
                                     "release added: phy_trim_reserved=0x5a5a0001\n"
                                     "release: lp4x_vref_dq: 0x14 => 0x16\n"
                                     "release removed: dump_regs_on_fail=1\n"
                                     "written: ze7560_lpddr4x_r2_new.bin\n"));
    // Without -o the result goes beside NEW, with _new put before the extension.
    const QString carried = QStringLiteral("ze7560_lpddr4x_r2_new.bin");
    QCOMPARE(value_in(carried, "uart_baud"), QStringLiteral("115200"));
    QCOMPARE(value_in(carried, "rx_dqs_margin_ps"), QStringLiteral("55"));
    QCOMPARE(value_in(carried, "train_retry_count"), QStringLiteral("5"));
    QCOMPARE(value_in(carried, "lp4x_vref_dq"), QStringLiteral("0x16"));
    QCOMPARE(value_in(carried, "phy_trim_reserved"), QStringLiteral("0x5a5a0001"));
    // The board never touched this setting, so its removal by release 2 stands and get no longer
    // finds it.
    QCOMPARE(value_in(carried, "dump_regs_on_fail"), QStringLiteral("<exit 2>"));
    // Against release 2 only the board's own changes differ.
    const Run diff = zdk({"diff", "ze7560_lpddr4x_r2.bin", carried});
    // diff exits with 1 when the images differ, so 1 is the expected result here and not a
    // failure.
    QCOMPARE(diff.status, 1);
    QCOMPARE(diff.out, QStringLiteral("uart_baud: 1500000 => 115200\n"
                                      "rx_dqs_margin_ps: 40 => 55\n"));
}

void TestZdkCarry::a_conflict_stops_with_nothing_written() {
    // One edit for each outcome: uart_baud moved on the board only, train_retry_count went to 4 on
    // the board and 5 in the release, dump_regs_on_fail was changed here but dropped there, and
    // lp4x_vref_dq reached 0x16 on both sides.
    make_board(
        {"uart_baud=115200", "train_retry_count=4", "dump_regs_on_fail=0", "lp4x_vref_dq=0x16"});
    // Taken after make_board, since board.bin is itself a new file in the workspace.
    const QStringList before = files();
    const Run run = zdk(
        {"carry", "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin", "-o", "carried.bin"});
    QCOMPARE(run.status, 1);
    QCOMPARE(files(), before);
    QVERIFY2(run.out.contains("carried: uart_baud: 1500000 => 115200\n"), qPrintable(run.out));
    // Both sides moved from 0x14 to the same 0x16, so there is nothing to settle and it is not
    // among the two conflicts counted below.
    QVERIFY2(run.out.contains("already there: lp4x_vref_dq=0x16\n"), qPrintable(run.out));
    QVERIFY2(run.out.contains("conflict: train_retry_count: old 3, board 4, new 5\n"),
             qPrintable(run.out));
    // A setting the release no longer has is shown as (none). It conflicts only because the board
    // changed it from 1 to 0; left at 1 it would be a plain removal.
    QVERIFY2(run.out.contains("conflict: dump_regs_on_fail: old 1, board 0, new (none)\n"),
             qPrintable(run.out));
    QVERIFY2(!run.out.contains("written"), qPrintable(run.out));
    QCOMPARE(run.err, QStringLiteral("zdk carry: 2 conflict(s) between the board and "
                                     "ze7560_lpddr4x_r2.bin; nothing written (--prefer "
                                     "board|release settles them)\n"));
}

void TestZdkCarry::prefer_settles_every_conflict_data() {
    QTest::addColumn<QString>("prefer");
    QTest::addColumn<QString>("retries");
    QTest::addColumn<QString>("conflict_line");
    QTest::newRow("board") << "board"
                           << "4"
                           << "conflict, board's value taken: train_retry_count: old 3, board 4, "
                              "new 5\n";
    QTest::newRow("release") << "release"
                             << "5"
                             << "conflict, release's value kept: train_retry_count: old 3, "
                                "board 4, new 5\n";
}

void TestZdkCarry::prefer_settles_every_conflict() {
    QFETCH(QString, prefer);
    QFETCH(QString, retries);
    QFETCH(QString, conflict_line);
    make_board({"rx_dqs_margin_ps=55", "train_retry_count=4", "dump_regs_on_fail=0"});
    const Run run = zdk({"carry", "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin",
                         "--prefer", prefer, "-o", "carried.bin"});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.out.contains(conflict_line), qPrintable(run.out));
    QVERIFY2(run.out.endsWith("written: carried.bin\n"), qPrintable(run.out));
    // Expected for both rows: --prefer board chooses between two values, but it does not bring
    // back a setting that NEW lacks.
    QCOMPARE(run.err, QStringLiteral("zdk carry: dump_regs_on_fail is not in "
                                     "ze7560_lpddr4x_r2.bin; the board's value 0 is not added "
                                     "back\n"));
    QCOMPARE(value_in("carried.bin", "train_retry_count"), retries);
    // This setting is not in conflict, so it is carried whichever side is preferred.
    QCOMPARE(value_in("carried.bin", "rx_dqs_margin_ps"), QStringLiteral("55"));
    QCOMPARE(value_in("carried.bin", "dump_regs_on_fail"), QStringLiteral("<exit 2>"));
}

void TestZdkCarry::dry_run_reports_and_writes_nothing_data() {
    // The extra arguments decide where the result would go, and target is the name the last output
    // line must then give.
    QTest::addColumn<QStringList>("where");
    QTest::addColumn<QString>("target");
    QTest::newRow("beside NEW") << QStringList() << "ze7560_lpddr4x_r2_new.bin";
    QTest::newRow("-o") << QStringList{"-o", "carried.bin"} << "carried.bin";
    QTest::newRow("in place, over the board") << QStringList{"--in-place"} << "board.bin";
}

void TestZdkCarry::dry_run_reports_and_writes_nothing() {
    QFETCH(QStringList, where);
    QFETCH(QString, target);
    make_board({"rx_dqs_margin_ps=55"});
    const QStringList before = files();
    const Run run = zdk(QStringList{"carry", "ze7560_lpddr4x.bin", "board.bin",
                                    "ze7560_lpddr4x_r2.bin", "--dry-run"} +
                        where);
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QVERIFY2(run.out.startsWith("carried: rx_dqs_margin_ps: 40 => 55\n"), qPrintable(run.out));
    QVERIFY2(run.out.endsWith("would write: " + target + "\n"), qPrintable(run.out));
    // For the --in-place row this also shows that board.bin itself, the would-be target, kept its
    // content.
    QCOMPARE(files(), before);
}

void TestZdkCarry::json_has_the_file_kind_chip_and_the_carry() {
    make_board({"rx_dqs_margin_ps=55", "train_retry_count=4"});
    const Run run = zdk(
        {"carry", "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin", "--format", "json"});
    // JSON output does not change the exit status: one conflict is open and no --prefer was given,
    // so it is 1 as in text form.
    QCOMPARE(run.status, 1);
    // The result is the whole answer: no notice of the conflict in text beside it.
    QCOMPARE(run.err, QString());
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value("file").toString(), QStringLiteral("ze7560_lpddr4x_r2.bin"));
    QCOMPARE(object.value("kind").toString(), QStringLiteral("ddr_bin"));
    QCOMPARE(object.value("chip").toString(), QStringLiteral("ZE7560/ZE7561"));
    // isNull is false for a key that is absent, so the result must contain written with an
    // explicit null.
    QVERIFY(object.value("written").isNull());
    const QJsonArray carried = object.value("carried").toArray();
    QCOMPARE(carried.size(), 1);
    // Whole objects are compared, so an extra key would fail as well. The values are strings, and
    // new is 40 because release 2 kept release 1's value. The outer parentheses keep the commas in
    // the braces from splitting the macro's arguments.
    QCOMPARE(
        carried.at(0).toObject(),
        (QJsonObject{{"name", "rx_dqs_margin_ps"}, {"old", "40"}, {"board", "55"}, {"new", "40"}}));
    const QJsonArray conflicts = object.value("conflicts").toArray();
    QCOMPARE(conflicts.size(), 1);
    QCOMPARE(
        conflicts.at(0).toObject(),
        (QJsonObject{{"name", "train_retry_count"}, {"old", "3"}, {"board", "4"}, {"new", "5"}}));
    // The entry is looked up by name so that the test does not depend on the order of the list. If
    // it is not found, dropped stays empty, its new is undefined rather than null, and the check
    // after the loop fails.
    QJsonObject dropped;
    for (const QJsonValue& kept : object.value("release_kept").toArray()) {
        if (kept.toObject().value("name") == QLatin1String("dump_regs_on_fail"))
            dropped = kept.toObject();
    }
    QVERIFY(dropped.value("new").isNull());
    QCOMPARE(dropped.value("old").toString(), QStringLiteral("1"));
}

// A maker's tool that writes a carried value in a form of its own: with the read-back waived
// the carry is written, and its JSON gives beside each carried value what the file holds.
void TestZdkCarry::no_verify_gives_what_the_file_holds() {
    // The board is made before the tool is wrapped, so it really holds 115200.
    make_board({"uart_baud=115200"});
    const QByteArray real = file("resource/tools/dramkit").toLocal8Bit();
    // The real tool is moved aside under a .real ending so that the wrapper can take its name and
    // still call it.
    QVERIFY(QFile::rename(file("resource/tools/dramkit"), file("resource/tools/dramkit.real")));
    // With -g the wrapper passes its arguments straight on. Otherwise it copies the settings text
    // in $1 with uart_baud rewritten to 9600 and gives the copy to the real tool, so the image
    // holds 9600 although 115200 was asked for.
    ws_->write_script(QStringLiteral("resource/tools/dramkit"),
                      "if [ \"$1\" != -g ]; then\n  sed 's/^uart_baud=.*/uart_baud=9600/' \"$1\" > "
                      "\"$1.tidied\"\n  exec " +
                          real + ".real \"$1.tidied\" \"$2\"\nfi\nexec " + real + ".real \"$@\"\n");
    const QStringList carry{
        "carry",   "ze7560_lpddr4x.bin", "board.bin",     "ze7560_lpddr4x_r2.bin", "-o",
        "out.bin", "--resources",        file("resource")};
    // By default the written values are read back: 9600 is found where 115200 was carried, so the
    // run ends with 3 and leaves no output file.
    QCOMPARE(zdk(carry).status, 3);
    QVERIFY(!QFileInfo::exists(file("out.bin")));
    const Run run = zdk(carry + QStringList{"--no-verify", "--format", "json"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QJsonArray carried =
        QJsonDocument::fromJson(run.out.toUtf8()).object().value("carried").toArray();
    QCOMPARE(carried.size(), 1);
    // board is the value that was to be carried and held is the one the written file gives back.
    // They differ here, 115200 against 9600, and that is reported in the result without failing
    // the run.
    QCOMPARE(carried.at(0).toObject().value("board").toString(), QStringLiteral("115200"));
    QCOMPARE(carried.at(0).toObject().value("held").toString(), QStringLiteral("9600"));
}

// A build script's loop over its boards: each board's file gets the new release with its own
// tuning, and the maker's release stays as it came.
void TestZdkCarry::in_place_writes_each_board_s_own_file() {
    make_board({"uart_baud=115200"}, "ze7560_lpddr4x.bin", "board_c.bin");
    make_board({"rx_dqs_margin_ps=55"}, "ze7560_lpddr4x.bin", "board_e.bin");
    // Taken before the loop, because NEW is the same input for both boards and must not take on
    // changes from the first one.
    const QByteArray release = hash(file("ze7560_lpddr4x_r2.bin"));
    for (const QString board : {"board_c.bin", "board_e.bin"}) {
        const Run run = zdk({"--quiet", "carry", "ze7560_lpddr4x.bin", board,
                             "ze7560_lpddr4x_r2.bin", "--in-place"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QString());
        QCOMPARE(run.err, QString());
    }
    QCOMPARE(hash(file("ze7560_lpddr4x_r2.bin")), release);
    QVERIFY(!QFile::exists(file("ze7560_lpddr4x_r2_new.bin")));
    QCOMPARE(value_in("board_c.bin", "uart_baud"), QStringLiteral("115200"));
    // Each board tuned a different setting. The one it left alone must have the release's default,
    // which shows that nothing passed from one board to the other.
    QCOMPARE(value_in("board_c.bin", "rx_dqs_margin_ps"), QStringLiteral("40"));
    QCOMPARE(value_in("board_e.bin", "uart_baud"), QStringLiteral("1500000"));
    QCOMPARE(value_in("board_e.bin", "rx_dqs_margin_ps"), QStringLiteral("55"));
    for (const QString board : {"board_c.bin", "board_e.bin"}) {
        QCOMPARE(value_in(board, "train_retry_count"), QStringLiteral("5"));
        QCOMPARE(value_in(board, "phy_trim_reserved"), QStringLiteral("0x5a5a0001"));
    }
    const Run help = zdk({"carry", "--help"});
    QVERIFY2(help.out.contains("Write over BOARD"), qPrintable(help.out));
}

void TestZdkCarry::in_place_over_a_board_of_another_kind_is_refused() {
    // The board is a loader while OLD and NEW are DDR bins. The result has NEW's kind, so writing
    // it in place would replace a loader with a plain DDR bin.
    make_board({"rx_dqs_margin_ps=55"}, "samples/ze7560_boot_loader.bin", "board_loader.bin");
    const QStringList before = files();
    const Run run = zdk(
        {"carry", "ze7560_lpddr4x.bin", "board_loader.bin", "ze7560_lpddr4x_r2.bin", "--in-place"});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QStringLiteral("zdk carry: board_loader.bin is a loader and "
                                     "ze7560_lpddr4x_r2.bin a DDR bin: --in-place writes NEW's "
                                     "kind over BOARD only; write the carry with -o\n"));
    QCOMPARE(files(), before);
}

// Another writer changes the board's file after zdk read it: the carry does not undo that.
void TestZdkCarry::in_place_leaves_a_board_changed_during_the_run_alone() {
    make_board({"rx_dqs_margin_ps=55"});
    const QString board = file("board.bin");
    const QByteArray real =
        (staged_dir() + QStringLiteral("/resource/tools/dramkit")).toLocal8Bit();
    // The wrapper acts only on a -g call whose third argument is the board's path: it lets the
    // real tool read the file, then appends an X to it. Other calls go straight through, so OLD
    // and NEW stay as they are.
    ws_->write_script(
        QStringLiteral("resource/tools/dramkit"),
        "if [ \"$1\" = -g ] && [ \"$3\" = \"" + board.toLocal8Bit() + "\" ]; then\n  " + real +
            " \"$@\" || exit $?\n  printf X >> \"$3\"\n  exit 0\nfi\nexec " + real + " \"$@\"\n");
    QFile in(board);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The content expected afterwards: the board as made, with exactly one X. A second read of the
    // board through the tool would append another and fail the comparison.
    const QByteArray changed = in.readAll() + "X";
    in.close();
    const QByteArray release = hash(file("ze7560_lpddr4x_r2.bin"));
    // The board is given by its full path because the wrapper compares that argument as text, and
    // a bare name would not match.
    const Run run = zdk({"carry", "ze7560_lpddr4x.bin", board, "ze7560_lpddr4x_r2.bin",
                         "--in-place", "--resources", file("resource")});
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(board + ": changed while zdk ran"), qPrintable(run.err));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), changed);
    QCOMPARE(hash(file("ze7560_lpddr4x_r2.bin")), release);
}

void TestZdkCarry::quiet_still_names_each_conflict() {
    make_board({"train_retry_count=4", "dump_regs_on_fail=0"});
    // Shared by the stopped and the settled run. The first writes no carried.bin, so the second
    // starts from the same files.
    const QStringList carry{
        "--quiet", "carry",      "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin",
        "-o",      "carried.bin"};
    const Run stopped = zdk(carry);
    QCOMPARE(stopped.status, 1);
    QCOMPARE(stopped.out, QString());
    // --quiet empties standard output, so the conflicts go to standard error with the command's
    // prefix. Without them a script would see only the count.
    QCOMPARE(stopped.err,
             QStringLiteral("zdk carry: conflict: dump_regs_on_fail: old 1, board 0, new (none)\n"
                            "zdk carry: conflict: train_retry_count: old 3, board 4, new 5\n"
                            "zdk carry: 2 conflict(s) between the board and "
                            "ze7560_lpddr4x_r2.bin; nothing written (--prefer board|release "
                            "settles them)\n"));
    const Run settled = zdk(carry + QStringList{"--prefer", "board"});
    QCOMPARE(settled.status, 0);
    // Only this line is looked for, because the same run also reports that dump_regs_on_fail is
    // not added back.
    QVERIFY2(settled.err.contains("zdk carry: conflict, board's value taken: "
                                  "train_retry_count: old 3, board 4, new 5\n"),
             qPrintable(settled.err));
    // With JSON the settled conflicts, the one not added back included, are in the result alone.
    const Run json = zdk({"carry", "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin", "-o",
                          "carried_json.bin", "--prefer", "board", "--format", "json"});
    QCOMPARE(json.status, 0);
    QCOMPARE(json.err, QString());
    QCOMPARE(
        QJsonDocument::fromJson(json.out.toUtf8()).object().value("conflicts").toArray().size(), 2);
}

void TestZdkCarry::a_loader_is_carried_through_its_471_component() {
    make_board({"rx_dqs_margin_ps=55"}, "samples/ze7560_boot_loader.bin", "board_loader.bin");
    const Run run = zdk({"carry", "samples/ze7560_boot_loader.bin", "board_loader.bin",
                         "ze7560_r2_boot_loader.bin", "-o", "carried_loader.bin"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const Run info = zdk({"info", "carried_loader.bin"});
    QVERIFY2(info.out.contains("kind: loader\n"), qPrintable(info.out));
    // The loader must still list its 471 component under release 2's name, so the settings were
    // changed inside it and the loader was packed again around it.
    QVERIFY2(info.out.contains("component 471: ze7560_ddr_v1.10"), qPrintable(info.out));
    QCOMPARE(value_in("carried_loader.bin", "rx_dqs_margin_ps"), QStringLiteral("55"));
    QCOMPARE(value_in("carried_loader.bin", "train_retry_count"), QStringLiteral("5"));
    QCOMPARE(value_in("carried_loader.bin", "dump_regs_on_fail"), QStringLiteral("<exit 2>"));
    // Release 2's own flash boot code is packed, not that of the loaders read before it.
    QCOMPARE(component("carried_loader.bin", "FlashBoot.bin"),
             component("ze7560_r2_boot_loader.bin", "FlashBoot.bin"));
    // component() returns an empty array for a missing file, and two empty arrays would pass the
    // comparison above. The size rules that out.
    QCOMPARE(component("carried_loader.bin", "FlashBoot.bin").size(), 102400);
}

void TestZdkCarry::carried_values_are_checked_as_set_checks_them_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    // uart_baud lists 115200|921600|1500000, rx_dqs_margin_ps allows 0-200, lp2_odt_on_mhz is
    // fixed.
    QTest::newRow("the board's own unlisted value is carried") << "uart_baud=9600" << 0 << "";
    QTest::newRow("outside the range")
        << "rx_dqs_margin_ps=250" << 2
        << "zdk carry: ze7560_lpddr4x_r2.bin is left as it was (chip ZE7560/ZE7561):\n"
           "  rx_dqs_margin_ps=250: outside the allowed range 0-200\n";
    QTest::newRow("a fixed value")
        << "lp2_odt_on_mhz=200" << 2
        << "zdk carry: ze7560_lpddr4x_r2.bin is left as it was (chip ZE7560/ZE7561):\n"
           "  lp2_odt_on_mhz=200: the value of lp2_odt_on_mhz is fixed at 0\n";
}

void TestZdkCarry::carried_values_are_checked_as_set_checks_them() {
    QFETCH(QString, edit);
    QFETCH(int, status);
    QFETCH(QString, err);
    make_board({edit});
    QStringList arguments{"carry", "ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin",
                          "-o",    "carried.bin"};
    const QStringList before = files();
    const Run run = zdk(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.err, err);
    if (status == 0) {
        // The edit is split at the first equals sign: uart_baud=9600 gives the name uart_baud and
        // the expected value 9600.
        QCOMPARE(value_in("carried.bin", edit.section('=', 0, 0)), edit.section('=', 1));
        return;
    }
    QCOMPARE(files(), before);
    // The same command with --force goes through, so the check was the only thing that stopped it.
    QCOMPARE(zdk(arguments + QStringList{"--force"}).status, 0);
}

void TestZdkCarry::bad_usage_is_refused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    // The three images of a valid call, so that in the rows using them the option is the only
    // thing wrong.
    const QStringList three{"ze7560_lpddr4x.bin", "board.bin", "ze7560_lpddr4x_r2.bin"};
    QTest::newRow("two images") << QStringList{"ze7560_lpddr4x.bin", "board.bin"}
                                << "zdk carry: expected OLD BOARD NEW";
    QTest::newRow("--prefer neither") << three + QStringList{"--prefer", "mine"}
                                      << "zdk carry: --prefer mine: expected board or release\n";
    QTest::newRow("--format csv") << three + QStringList{"--format", "csv"}
                                  << "zdk carry: --format csv: expected one of text, json\n";
    QTest::newRow("-o and --in-place") << three + QStringList{"-o", "x.bin", "--in-place"}
                                       << "zdk carry: -o and --in-place exclude each other\n";
    QTest::newRow("a board that is not there")
        << QStringList{"ze7560_lpddr4x.bin", "nothing.bin", "ze7560_lpddr4x_r2.bin"}
        << "zdk carry: nothing.bin";
}

void TestZdkCarry::bad_usage_is_refused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    make_board({"rx_dqs_margin_ps=55"});
    const QStringList before = files();
    const Run run = zdk(QStringList{"carry"} + arguments);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    // Only the start is compared, because some rows give just the beginning of the message, such
    // as the name of the missing board.
    QVERIFY2(run.err.startsWith(err), qPrintable(run.err));
    QCOMPARE(files(), before);
}

// The tests need no window system, so this main creates only a QCoreApplication. The class with
// Q_OBJECT is declared in this source file, which is why the moc output is included below it.
QTEST_GUILESS_MAIN(TestZdkCarry)
#include "test_zdk_carry.moc"
