/*
 * Runs the staged zdk as a child process on workspace copies of sample images and checks its exit
 * code, both output streams and the files it leaves behind. init() makes a fresh workspace with
 * its own TMPDIR and state folder, a test sends command lines through start() and finish() (zdk()
 * is both in one), and cleanup() demands an empty TMPDIR. The exit codes expected are 0 for
 * success, 1 for a diff that found differences, 2 for refused input, 3 for a failed tool or write,
 * and 128 plus the number of a stop signal. Failures are made on purpose: shell scripts take the
 * place of a tool, strace injects system-call errors, small tmpfs mounts run full and setpriv
 * changes the user. Where the machine does not allow such a set-up, the test skips itself. Helpers
 * in the anonymous namespaces hold locks, age files and question the shell completions.
 */
#include "core/owner_lock.h"
#include "ordinary_user.h"
#include "params/chip_table.h"
#include "params/dram_types.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

// The staged zdk run as a script runs it, on copies of the samples in a private folder: each
// run gets its own TMPDIR, which must be empty again when it ends.
class TestZdk : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // A slot whose name ends in _data fills the table of the slot without that ending. QtTest
    // calls the second once for each row, with init() and cleanup() around each call, so no row
    // sees files left by the row before it.
    void info_names_the_kind_data();
    void info_names_the_kind();
    void get_prints_values_one_a_line_data();
    void get_prints_values_one_a_line();
    void show_gives_the_description_view();
    void help_version_and_verbose();
    void set_writes_where_asked_data();
    void set_writes_where_asked();
    void an_output_link_stays_a_link();
    void set_refuses_what_the_tables_do_not_allow_data();
    void set_refuses_what_the_tables_do_not_allow();
    void rules_hold_in_tables_of_every_shape_data();
    void rules_hold_in_tables_of_every_shape();
    void force_stores_what_was_given();
    void a_file_s_own_values_are_written_back();
    void only_regular_files_are_written();
    void chip_comes_from_the_option_the_path_or_other();
    void loaders_need_a_chip_to_be_packed();
    void diff_exit_status_tells_whether_sets_differ();
    void diff_reads_each_dump_by_the_set_rule_data();
    void diff_reads_each_dump_by_the_set_rule();
    void export_then_apply_carries_the_values_over();
    void bad_input_is_refused_and_left_unchanged_data();
    void bad_input_is_refused_and_left_unchanged();
    void a_failed_write_leaves_every_file_as_it_was_data();
    void a_failed_write_leaves_every_file_as_it_was();
    void sixteen_runs_at_once_each_write_their_own_file();
    void a_stop_signal_ends_the_run_and_leaves_nothing_data();
    void a_stop_signal_ends_the_run_and_leaves_nothing();
    void a_killed_run_takes_its_tool_along_and_the_next_run_clears_up();
    void export_fails_loudly_when_its_bytes_do_not_arrive_data();
    void export_fails_loudly_when_its_bytes_do_not_arrive();
    void in_place_keeps_owner_mode_acl_and_attributes();
    void a_file_with_several_names_is_refused_data();
    void a_file_with_several_names_is_refused();
    void a_writable_file_in_a_locked_folder_is_written_into();
    void writers_that_can_and_cannot_make_a_lock_file_take_turns();
    void an_interrupted_write_in_place_is_ended_by_the_next_run_data();
    void an_interrupted_write_in_place_is_ended_by_the_next_run();
    void a_mismatched_read_back_names_every_value();
    void sixteen_in_place_runs_on_one_file_all_keep_their_edit();
    void in_place_and_output_runs_through_a_link_take_turns();
    void a_lock_file_nobody_holds_stands_in_no_ones_way_data();
    void a_lock_file_nobody_holds_stands_in_no_ones_way();
    void a_wait_for_another_writer_is_said_and_a_signal_ends_it_data();
    void a_wait_for_another_writer_is_said_and_a_signal_ends_it();
    void a_private_folder_lives_while_its_run_holds_it();
    void a_run_in_another_process_namespace_keeps_its_folder();
    void a_fault_inside_the_tool_is_no_bad_image_data();
    void a_fault_inside_the_tool_is_no_bad_image();
    void a_name_as_long_as_the_system_allows_is_written_data();
    void a_name_as_long_as_the_system_allows_is_written();
    void a_folder_sync_that_fails_after_the_rename_says_written();
    void a_file_changed_during_the_run_is_left_alone();
    void no_verify_keeps_what_the_read_back_disputes();
    void a_pipeline_gets_nothing_wrong_and_nothing_silent_data();
    void a_pipeline_gets_nothing_wrong_and_nothing_silent();
    void json_results_share_one_shape();
    void a_full_temporary_folder_is_no_bad_image();
    void no_failure_names_a_temporary_file();
    void an_unwritable_folder_fails_set_and_export_alike();
    void names_and_dump_bytes_that_are_not_utf8_are_kept();
    void a_full_standard_output_is_a_failure();
    void bash_completes_commands_options_chips_and_types_data();
    void bash_completes_commands_options_chips_and_types();
    void completions_offer_every_option_of_zdk_help();
    void zsh_offers_the_global_options_and_chips_in_the_case_typed();

private:
    // What one finished run gave back. `bytes` is kept beside `out` because decoding as UTF-8
    // replaces bytes that are not valid UTF-8; a test about such bytes, like the one with 0xE9 in
    // a value, has to compare `bytes`.
    struct Run {
        // Stays -1 when the process could not be started, did not end in time or died of a signal,
        // so such a run matches no expected exit code. A run that caught a stop signal ends
        // normally and reports 128 plus the signal's number.
        int status = -1;
        QByteArray bytes; // standard output as it came
        QString out;
        QString err;
        QString chip; // the note of the chip chosen, taken off the front of `err`
    };

    // The environment of a zdk run: the test's TMPDIR (or `tmpdir`) and write journal; `traced`

    // for a run under strace, where a leak checker cannot work.

    QProcessEnvironment run_environment(const QString& tmpdir = QString(),

                                        bool traced = false) const;

    // Returns at once, so several runs can be in flight together. The QProcess belongs to the test
    // object until finish() schedules its deletion; each pointer should therefore go to finish()
    // once and not be used afterwards.
    QProcess* start(const QStringList& arguments, const QString& tmpdir = QString());
    Run finish(QProcess* process);
    Run zdk(const QStringList& arguments);
    // The sample inside the workspace. Tests that edit an image in place do so on what copy_of()
    // returns, so the sample can still serve as the reference later in the same test.
    QString sample(const QString& name) const {
        return ws_->file(QStringLiteral("samples/") + name);
    }
    QString copy_of(const QString& name, const QString& as);
    QByteArray hash(const QString& path) const;
    QString value_in(const QString& file, const QString& name);

    std::unique_ptr<Workspace> ws_;
    // TMPDIR of the runs. cleanup() requires it to be empty, so a test that puts something in here
    // by hand, such as a private folder it keeps alive, must take it out again itself.
    QString tmp_;
    // When set, zdk runs through setpriv with these options, as another user.
    QStringList run_as_;
    // zdk and the stage copied where another user can reach them, as the checkout may lie
    // under /root; made for the first run as another user.
    std::unique_ptr<OpenStage> open_stage_;
    QString zdk_for_others();
    QString state_; // XDG_STATE_HOME of the runs
};

// Makes the readable copy at the first call and hands out the same one until cleanup() drops it.
// An invalid stage gives an empty path, so a test can check the result before it starts a run with
// run_as_ set.
QString TestZdk::zdk_for_others() {
    if (!open_stage_)
        open_stage_ =
            std::make_unique<OpenStage>(QStringList{staged_dir() + QStringLiteral("/zdk")});
    return open_stage_->isValid() ? open_stage_->program(QStringLiteral("zdk")) : QString();
}

// QtTest calls this before each test and each data row. A failed check here keeps the test itself
// from running, so the tests may take the workspace, tmp_ and state_ as given.
void TestZdk::init() {
    ws_ = std::make_unique<Workspace>();
    QVERIFY(ws_->isValid());
    tmp_ = ws_->file(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(tmp_));
    state_ = ws_->file(QStringLiteral("state"));
    QVERIFY(QDir().mkpath(state_));
    // mkpath() is subject to the umask, so the mode is set explicitly. Runs started through
    // setpriv as user 65534 keep their write journal in this folder and need write access to it.
    QCOMPARE(::chmod(QFile::encodeName(state_).constData(), 0777), 0);
}

// A failed check or a skip returns from a test at once, past any line that would have put run_as_
// back. Clearing it here keeps the next test from running as another user by accident.
void TestZdk::cleanup() {
    run_as_.clear();
    open_stage_.reset();
    // Runs left nothing in their temporary folder, and never used the caller's output/.
    QVERIFY(QDir(tmp_).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral("output"))));
    // Dropped last, because the two checks above still take their paths from it.
    ws_.reset();
}

// Starts from the caller's whole environment, so PATH and sanitizer settings carry over, and then
// overrides what the tests control. An empty `tmpdir` means tmp_; the tests with a full or foreign
// temporary folder pass their own.
QProcessEnvironment TestZdk::run_environment(const QString& tmpdir, bool traced) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), tmpdir.isEmpty() ? tmp_ : tmpdir);
    // The write journal of the test's own, open to the other user of the tests that need one.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state_);
    // The new option goes behind the caller's own, joined by a colon, so it has the last word
    // while the others stay in force. ASAN_OPTIONS=abort_on_error=1 becomes
    // abort_on_error=1:detect_leaks=0; with nothing set, the value is detect_leaks=0 alone.
    if (traced) {
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) +
                               QStringLiteral("detect_leaks=0"));
    }
    return environment;
}

// With run_as_ set, the command line becomes setpriv, its options, the readable copy of zdk, then
// the arguments. setpriv replaces itself with the program it starts, so the process id of the
// QProcess is still that of zdk, and a signal sent to it reaches zdk. A failed start is not
// reported here; it shows as status -1 in finish().
QProcess* TestZdk::start(const QStringList& arguments, const QString& tmpdir) {
    auto* process = new QProcess(this);
    process->setProcessEnvironment(run_environment(tmpdir));
    if (run_as_.isEmpty())
        process->start(staged_dir() + QStringLiteral("/zdk"), arguments);
    else
        process->start(QStringLiteral("setpriv"),
                       run_as_ + QStringList{zdk_for_others()} + arguments);
    return process;
}

// Waits up to 60 s and turns the process into a Run. The status is taken only from a normal exit,
// so a crash and a timeout both leave -1. Output that was redirected to a file does not come back
// here: `bytes` and `out` are then empty.
TestZdk::Run TestZdk::finish(QProcess* process) {
    Run run;
    if (process->waitForFinished(60000) && process->exitStatus() == QProcess::NormalExit)
        run.status = process->exitCode();
    run.bytes = process->readAllStandardOutput();
    run.out = QString::fromUtf8(run.bytes);
    run.err = QString::fromUtf8(process->readAllStandardError());
    // Takes the chip note off the front, so that tests can compare `err` with the exact text they
    // expect. From "zdk set: chip ZE7560/ZE7561 (file name)" the chip becomes "ZE7560/ZE7561 (file
    // name)" and the line leaves `err`. Without the multi-line option, ^ matches only at the very
    // start, so a note further down stays where it is and makes an exact comparison fail.
    static const QRegularExpression note(QStringLiteral("^zdk \\w+: chip ([^\n]*)\n"));
    const QRegularExpressionMatch chip = note.match(run.err);
    if (chip.hasMatch()) {
        run.chip = chip.captured(1);
        run.err.remove(0, chip.capturedLength());
    }
    // Deleted later by the event loop rather than here, so the pointer is still valid for the
    // caller's current statement.
    process->deleteLater();
    return run;
}

TestZdk::Run TestZdk::zdk(const QStringList& arguments) {
    return finish(start(arguments));
}

// QFile::copy() refuses to overwrite, so an earlier file of that name is removed first. Folders in
// `as` must already exist. An empty string means the copy failed; the name `as` matters, since zdk
// may choose the chip from it.
QString TestZdk::copy_of(const QString& name, const QString& as) {
    const QString target = ws_->file(as);
    QFile::remove(target);
    if (!QFile::copy(sample(name), target))
        return QString();
    return target;
}

// SHA-256 of the whole file. One that cannot be opened gives an empty array, which differs from
// any real 32-byte digest, so a file that vanished during a run does not pass for an unchanged
// one.
QByteArray TestZdk::hash(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Reads the value back through `zdk get`, as a user would. When that run fails, the result is a
// text such as "<exit 2>", so a failed comparison shows the exit code in the place of the value.
// It is a run of its own and goes through run_as_ like the others, which is why tests clear
// run_as_ before they call it.
QString TestZdk::value_in(const QString& file, const QString& name) {
    const Run run = zdk({QStringLiteral("get"), file, name});
    return run.status == 0 ? run.out.trimmed() : QStringLiteral("<exit %1>").arg(run.status);
}

void TestZdk::info_names_the_kind_data() {
    QTest::addColumn<QString>("file");
    // Each entry has to equal one whole printed line, not merely occur in the output: "parameters:
    // 133" would not accept a count of 1330.
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("DDR bin") << "ze7560_lpddr4x.bin"
                             << QStringList{"kind: DDR bin", "parameters: 133"};
    QTest::newRow("BOOT loader") << "ze7560_boot_loader.bin"
                                 << QStringList{"kind: loader",
                                                "uiTag: BOOT",
                                                "pack options: -c -ZE7560 -v 1.0 -r 0",
                                                "component 471: ze7560_ddr_v1.00.bin",
                                                "component flash data: FlashData.bin",
                                                "component flash boot: FlashBoot.bin"};
    QTest::newRow("LDR loader") << "zu2600_ldr_loader.bin"
                                << QStringList{
                                       "kind: loader", "dwVersion: 2.16",
                                       "pack options: -c -ZU2600 -v 2.16 -n -d 5 -s 10 -r 3",
                                       "component 473 third: FlashTrust.bin"};
}

// Checks the listing twice: once with the staged tools, in text, and once with --resources, in
// JSON. The second run shows that the option, and not the stage, then decides which tool is named
// and what is given as its origin.
void TestZdk::info_names_the_kind() {
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    const Run run = zdk({QStringLiteral("info"), sample(file)});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    const QStringList printed = run.out.split(QLatin1Char('\n'));
    QCOMPARE(printed.first(), QStringLiteral("file: ") + sample(file));
    for (const QString& line : lines)
        QVERIFY2(printed.contains(line), qPrintable(line + QStringLiteral(" in\n") + run.out));
    // The image's checksum and the tools that read it, as a build log records them.
    QFile image(sample(file));
    QVERIFY(image.open(QIODevice::ReadOnly));
    // Computed here from the file's bytes, so the printed checksum is compared with an independent
    // result and not with a constant that would have to change with the sample.
    const QString sha256 = QString::fromLatin1(
        QCryptographicHash::hash(image.readAll(), QCryptographicHash::Sha256).toHex());
    QVERIFY2(printed.contains("sha256: " + sha256), qPrintable(run.out));
    const QString staged_tools = staged_dir() + QStringLiteral("/resource/tools/");
    QVERIFY2(printed.contains("tool dramkit: " + staged_tools + "dramkit (stand-in)"),
             qPrintable(run.out));
    // Two yes-or-no answers are compared: the listing names ldrjoin exactly when the sample is a
    // loader. For ze7560_lpddr4x.bin both are false, so a line about a tool that the run has no
    // use for would fail the test.
    QCOMPARE(printed.contains("tool ldrjoin: " + staged_tools + "ldrjoin (stand-in)"),
             file.contains(QLatin1String("loader")));
    const Run named = zdk({QStringLiteral("info"), sample(file), QStringLiteral("--resources"),
                           ws_->file(QStringLiteral("resource")), QStringLiteral("--format"),
                           QStringLiteral("json")});
    const QJsonObject result = QJsonDocument::fromJson(named.out.toUtf8()).object();
    QCOMPARE(result["sha256"].toString(), sha256);
    QCOMPARE(result["tools"]["dramkit"]["path"].toString(),
             ws_->file(QStringLiteral("resource/tools/dramkit")));
    QCOMPARE(result["tools"]["dramkit"]["origin"].toString(), QStringLiteral("from --resources"));
}

void TestZdk::get_prints_values_one_a_line_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("DDR bin") << "ze7560_lpddr4x.bin"
                             << "1500000\n2112\n0x3\n";
    QTest::newRow("loader") << "ze7560_boot_loader.bin"
                            << "1500000\n2112\n0x3\n";
    QTest::newRow("other DDR bin") << "ze7710_lpddr5.bin"
                                   << "1500000\n2112\n0x3\n";
}

// Values come back in the order the names were asked for. The spelling counts too: cs_map has to
// read 0x3, not 3. The loader row expects the same three values as the DDR bin row, so reading
// through a loader must make no difference.
void TestZdk::get_prints_values_one_a_line() {
    QFETCH(QString, file);
    QFETCH(QString, expected);
    const Run run = zdk({QStringLiteral("get"), sample(file), QStringLiteral("uart_baud"),
                         QStringLiteral("lp4x_freq"), QStringLiteral("cs_map")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, expected);
    QCOMPARE(run.err, QString());
}

void TestZdk::show_gives_the_description_view() {
    const QString file = sample(QStringLiteral("ze7560_lpddr4x.bin"));
    const Run text = zdk({QStringLiteral("show"), file});
    QCOMPARE(text.status, 0);
    const QStringList lines = text.out.split(QLatin1Char('\n'));
    // simplified() folds the padding between aligned columns into single spaces, so the check does
    // not depend on how wide the columns happen to be.
    QCOMPARE(lines.first().simplified(), QStringLiteral("name value effective value Unit params"));
    QCOMPARE(lines.at(3).simplified(), QStringLiteral("lp4x_freq 2112 0-2112 MHz LPDDR4X on the "
                                                      "ZE7560 runs at most 2112 MHz"));

    const Run csv = zdk({QStringLiteral("show"), file, QStringLiteral("--format"),
                         QStringLiteral("csv"), QStringLiteral("--lang"), QStringLiteral("zh")});
    QCOMPARE(csv.status, 0);
    QCOMPARE(csv.out.section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("参数名,参数值,有效值,单位,参数说明"));

    const Run json =
        zdk({QStringLiteral("show"), file, QStringLiteral("--format"), QStringLiteral("json"),
             QStringLiteral("--type"), QStringLiteral("LPDDR4X")});
    QCOMPARE(json.status, 0);
    const QJsonArray rows =
        QJsonDocument::fromJson(json.out.toUtf8()).object()[QStringLiteral("rows")].toArray();
    // Without rows the loop below would check no name at all, so an empty array is ruled out
    // first.
    QVERIFY(!rows.isEmpty());
    QJsonObject odt;
    // One pass does two jobs: it keeps the row of lp4x_dram_odt_ohm for the checks that follow,
    // and it requires that each name begins with "lp4". That prefix covers lp4_ and lp4x_ names
    // alike, so rows of another DRAM type would be caught.
    for (const QJsonValue row : rows) {
        if (row[QStringLiteral("name")] == QStringLiteral("lp4x_dram_odt_ohm"))
            odt = row.toObject();
        QVERIFY(row[QStringLiteral("name")].toString().startsWith(QStringLiteral("lp4")));
    }
    QCOMPARE(odt[QStringLiteral("value")].toString(), QStringLiteral("48"));
    QCOMPARE(odt[QStringLiteral("unit")].toString(), QStringLiteral("Ω"));

    // ALL is the generic table whatever the chip: the DDR2 rows show on an LPDDR4X chip too.
    const Run all = zdk({QStringLiteral("show"), file, QStringLiteral("--type"),
                         QStringLiteral("ALL"), QStringLiteral("--format"), QStringLiteral("csv")});
    QCOMPARE(all.status, 0);
    // The line break in front ties the match to the start of a CSV row, so the name cannot be
    // found inside some other cell.
    QVERIFY(all.out.contains(QStringLiteral("\nddr2_ocd_en,0,")));

    const Run bad_type =
        zdk({QStringLiteral("show"), file, QStringLiteral("--type"), QStringLiteral("LPDDR9")});
    // A type that is not in the list counts as wrong use: exit code 2, and the message lists what
    // would have been accepted.
    QCOMPARE(bad_type.status, 2);
    QVERIFY(bad_type.err.contains(QStringLiteral("--type LPDDR9: expected one of COMMON")));
}

void TestZdk::help_version_and_verbose() {
    const Run version = zdk({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QCOMPARE(version.out, QStringLiteral("zdk 1.0.2\n"));

    const Run help = zdk({QStringLiteral("set"), QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.startsWith(QStringLiteral(
        "Usage: zdk set FILE NAME=VALUE... [-o OUT | --in-place] [--force] [--dry-run] "
        "[--chip C]\n")));
    QVERIFY(help.out.contains(QStringLiteral("--in-place")));

    // The trace and the tools' output go to standard error, the result alone to standard output.
    const Run verbose = zdk({QStringLiteral("get"), sample(QStringLiteral("ze7560_lpddr4x.bin")),
                             QStringLiteral("uart_baud"), QStringLiteral("--verbose")});
    QCOMPARE(verbose.status, 0);
    // The bare value has to be all there is, so a script that captures the result still works when
    // --verbose is switched on for a look at the trace.
    QCOMPARE(verbose.out, QStringLiteral("1500000\n"));
    QVERIFY(verbose.err.contains(QStringLiteral("/dramkit -g ")));
    QVERIFY(verbose.err.contains(QStringLiteral("/gen_param.txt")));
}

void TestZdk::set_writes_where_asked_data() {
    QTest::addColumn<QString>("sample");
    // `where` holds the extra arguments, with '@' in front of a name that lies in the workspace.
    // `written` is the file that must hold the result: without an option ze7560_in.bin gives
    // ze7560_in_new.bin beside it.
    QTest::addColumn<QStringList>("where");
    QTest::addColumn<QString>("written");
    QTest::newRow("DDR bin beside") << "ze7560_lpddr4x.bin" << QStringList{} << "ze7560_in_new.bin";
    QTest::newRow("DDR bin -o") << "ze7560_lpddr4x.bin" << QStringList{"-o", "@out.bin"}
                                << "out.bin";
    QTest::newRow("DDR bin in place")
        << "ze7560_lpddr4x.bin" << QStringList{"--in-place"} << "ze7560_in.bin";
    QTest::newRow("loader beside")
        << "ze7560_boot_loader.bin" << QStringList{} << "ze7560_in_new.bin";
    QTest::newRow("loader -o") << "ze7560_boot_loader.bin" << QStringList{"-o", "@out.bin"}
                               << "out.bin";
    QTest::newRow("loader in place")
        << "ze7560_boot_loader.bin" << QStringList{"--in-place"} << "ze7560_in.bin";
}

void TestZdk::set_writes_where_asked() {
    QFETCH(QString, sample);
    QFETCH(QStringList, where);
    QFETCH(QString, written);
    const QString input = copy_of(sample, QStringLiteral("ze7560_in.bin"));
    QVERIFY(!input.isEmpty());
    const QByteArray before = hash(input);
    // The table rows are built before a workspace exists for the test, so they cannot hold its
    // path. "@out.bin" becomes the workspace path of out.bin here, while "-o" and "--in-place"
    // pass through unchanged.
    for (QString& argument : where) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = ws_->file(argument.mid(1));
    }

    const Run run =
        zdk(QStringList{QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                        QStringLiteral("lp4x_freq=1866")} +
            where);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The report does not follow the command line: uart_baud was given first, yet lp4x_freq is
    // expected first. A change of that order would break this exact comparison.
    QCOMPARE(run.out, QStringLiteral("ddr parameter modified：\nlp4x_freq: 2112 => 1866\n"
                                     "uart_baud: 1500000 => 115200\n"));
    const QString out = ws_->file(written);
    QCOMPARE(value_in(out, QStringLiteral("uart_baud")), QStringLiteral("115200"));
    QCOMPARE(value_in(out, QStringLiteral("lp4x_freq")), QStringLiteral("1866"));
    // The result must be of the same kind as the input. A loader whose inner DDR bin was edited
    // has to come out as a loader again, not as the bare DDR bin.
    QCOMPARE(zdk({QStringLiteral("info"), out}).out.contains(QStringLiteral("kind: loader")),
             sample.contains(QStringLiteral("loader")));
    // For --in-place the two paths are the same and the content is meant to change, so the hash is
    // compared only when a separate file was asked for.
    if (out != input)
        QCOMPARE(hash(input), before);
    // Nothing but the result is left beside it.
    QStringList expected{QStringLiteral("ze7560_in.bin")};
    if (out != input)
        expected.append(QFileInfo(out).fileName());
    // The second pattern, together with QDir::Hidden, brings dot files with zdk in their name into
    // the list, so a forgotten temporary file fails the comparison. Both lists are sorted because
    // only the names matter.
    QStringList present = QDir(ws_->path())
                              .entryList({QStringLiteral("*.bin"), QStringLiteral(".*zdk*")},
                                         QDir::Files | QDir::Hidden);
    expected.sort();
    present.sort();
    QCOMPARE(present, expected);
}

void TestZdk::an_output_link_stays_a_link() {
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("boards"))));
    ws_->write_file(QStringLiteral("boards/a.bin"), "an older build\n");
    QVERIFY(QFile::link(ws_->file(QStringLiteral("boards/a.bin")),
                        ws_->file(QStringLiteral("current.bin"))));
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=921600"),
                         QStringLiteral("-o"), ws_->file(QStringLiteral("current.bin"))});
    QCOMPARE(run.status, 0);
    QVERIFY(QFileInfo(ws_->file(QStringLiteral("current.bin"))).isSymLink());
    QCOMPARE(value_in(ws_->file(QStringLiteral("boards/a.bin")), QStringLiteral("uart_baud")),
             QStringLiteral("921600"));
    // The folder of the link's target is listed with hidden files, since that is another place
    // where a temporary or lock file could be left lying.
    QCOMPARE(QDir(ws_->file(QStringLiteral("boards"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("a.bin")});
}

void TestZdk::set_refuses_what_the_tables_do_not_allow_data() {
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("reason");
    QTest::newRow("option not allowed")
        << "uart_baud=115201"
        << "uart_baud=115201: not one of the allowed values 115200|921600|1500000";
    // 2120 is 8 above the chip's upper limit of 2112. The row pairs it with the exact range in the
    // message, so the limit must come from the chip's own table.
    QTest::newRow("outside the chip's range") << "lp4x_freq=2120"
                                              << "lp4x_freq=2120: outside the allowed range 0-2112";
    QTest::newRow("not a whole number") << "lp4x_freq=fast"
                                        << "lp4x_freq=fast: not a whole number (allowed: 0-2112)";
    QTest::newRow("fixed row") << "pll_ref_mhz=25"
                               << "pll_ref_mhz=25: the value of pll_ref_mhz is fixed at 24";
    // 0x1ffffffff needs 33 bits and so lies just beyond a 32-bit range. The expected message also
    // keeps the limits in hexadecimal, as a range written that way should be told.
    QTest::newRow("hex range takes hex") << "addr_hash_mask=0x1ffffffff"
                                         << "outside the allowed range 0x0-0xffffffff";
}

void TestZdk::set_refuses_what_the_tables_do_not_allow() {
    QFETCH(QString, assignment);
    QFETCH(QString, reason);
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const QByteArray before = hash(input);
    // Each run also carries a good assignment, uart_id=3. One bad value must refuse the whole
    // command: nothing is written, not even the good part.
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_id=3"), assignment});
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(input + QStringLiteral(" is left as it was (chip ZE7560/ZE7561)")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // Only the offending assignment may be named; listing uart_id as well would send the user
    // looking for an error that is not there.
    QVERIFY(!run.err.contains(QStringLiteral("uart_id")));
    QCOMPARE(hash(input), before);
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral("ze7560_in_new.bin"))));
}

void TestZdk::rules_hold_in_tables_of_every_shape_data() {
    // `lp4x_row` replaces the chip's own row, `appended` goes in as a further row at the end, and
    // `crlf` turns all line ends into CR LF. A row may span several lines of text when a quoted
    // cell holds a line break.
    QTest::addColumn<QByteArray>("lp4x_row");
    QTest::addColumn<QByteArray>("appended");
    QTest::addColumn<bool>("crlf");
    QTest::addColumn<QString>("reason");
    // 2100 lies inside the staged table's 0-2112 but outside 0-2000. A refusal with this text
    // therefore proves that the edited row was parsed and used, whatever shape it had.
    const QString narrowed = "lp4x_freq=2100: outside the allowed range 0-2000";
    QTest::newRow("plain") << QByteArray("lp4x_freq,,0-2000,,,,COMMON") << QByteArray() << false
                           << narrowed;
    QTest::newRow("CR LF and empty lines")
        << QByteArray("lp4x_freq,,0-2000,,,,COMMON\n\n") << QByteArray("\n\n") << true << narrowed;
    // The cells hold what quoting is for: commas, doubled quotes that stand for one quote, and a
    // line break. A parser that splits at each comma or line end would lose the range in the third
    // cell.
    QTest::newRow("quoted cells")
        << QByteArray("\"lp4x_freq\",,\"0-2000\",,\"fast, \"\"really\"\"\nfast\",,COMMON")
        << QByteArray() << false << narrowed;
    // The quoted cell "a, b" holds a comma of its own. Read as one cell the row has the seven that
    // are needed; split at that comma it would have eight and make the table unusable.
    QTest::newRow("a quote in another row")
        << QByteArray("lp4x_freq,,0-2000,,,,COMMON") << QByteArray("board_note,,,,\"a, b\",,COMMON")
        << false << narrowed;
    // Seven commas make eight cells. The row has nothing to do with lp4x_freq, yet the table as a
    // whole is refused: a file with one malformed row is not trusted for its other rows.
    QTest::newRow("a row of eight cells elsewhere")
        << QByteArray("lp4x_freq,,0-2000,,,,COMMON") << QByteArray("board_note,,,,,,COMMON,8")
        << false << "description table cannot be used: row 98 has 8 cells, 7 expected";
    // 0x81 opens a two-byte character in GBK and a space cannot be its second byte, so the cell
    // cannot be decoded. As with the row of eight cells, the whole table is refused and the row's
    // number is told.
    QTest::newRow("bytes that are not GBK elsewhere")
        << QByteArray("lp4x_freq,,0-2000,,,,COMMON") << QByteArray("board_note,,,,\x81 ,,COMMON")
        << false << "description table cannot be used: row 98 holds bytes that are not GBK";
}

// Builds a complete resource folder in the workspace out of the staged tools and tables, edits one
// table there and points zdk at it with --resources. The stage itself is not touched, so other
// tests are not affected.
void TestZdk::rules_hold_in_tables_of_every_shape() {
    QFETCH(QByteArray, lp4x_row);
    QFETCH(QByteArray, appended);
    QFETCH(bool, crlf);
    QFETCH(QString, reason);
    const QString staged = staged_dir() + QStringLiteral("/resource/");
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("tables/config"))));
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("tables/tools"))));
    for (const QString& tool : {QStringLiteral("dramkit"), QStringLiteral("ldrjoin")})
        QVERIFY(QFile::copy(staged + QStringLiteral("tools/") + tool,
                            ws_->file(QStringLiteral("tables/tools/") + tool)));
    for (const QString& table : QDir(staged + QStringLiteral("config")).entryList(QDir::Files))
        QVERIFY(QFile::copy(staged + QStringLiteral("config/") + table,
                            ws_->file(QStringLiteral("tables/config/") + table)));
    // The chip's own row of lp4x_freq narrows its range; the rest of the table stays.
    QFile original(staged + QStringLiteral("config/ddrbin_param_ze7560.csv"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QList<QByteArray> rows = original.readAll().split('\n');
    // Splitting a text that ends in a line break leaves an empty last element. It is removed so
    // that an appended row follows the last real one directly; an empty line in between would come
    // from the test and not from the row under test.
    while (rows.last().isEmpty())
        rows.removeLast();
    // Guards the set-up. If no row began with lp4x_freq, the table would keep its wide range, and
    // the failure that followed would point at zdk and not at the table.
    bool replaced = false;
    for (QByteArray& row : rows) {
        if (row.startsWith("lp4x_freq,")) {
            row = lp4x_row;
            replaced = true;
        }
    }
    QVERIFY(replaced);
    if (!appended.isEmpty())
        rows.append(appended);
    // Joined with plain line breaks first and converted afterwards, so that breaks inside the
    // replaced and the appended row become CR LF as well.
    QByteArray text = rows.join('\n') + '\n';
    if (crlf)
        text.replace('\n', "\r\n");
    ws_->write_file(QStringLiteral("tables/config/ddrbin_param_ze7560.csv"), text);

    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const Run refused = zdk({QStringLiteral("set"), input, QStringLiteral("lp4x_freq=2100"),
                             QStringLiteral("--resources"), ws_->file(QStringLiteral("tables"))});
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(reason), qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral("ze7560_in_new.bin"))));
    // An unusable table allows nothing, so there is no accepted value left to try for these rows.
    if (reason.startsWith(QLatin1String("description table")))
        return;
    // 2000 is the upper limit itself, so this also checks that the range includes its end. Storing
    // it shows that the refusal above was about the value and not about the edited table.
    const Run allowed = zdk({QStringLiteral("set"), input, QStringLiteral("lp4x_freq=2000"),
                             QStringLiteral("--resources"), ws_->file(QStringLiteral("tables"))});
    QCOMPARE(allowed.status, 0);
    QCOMPARE(value_in(ws_->file(QStringLiteral("ze7560_in_new.bin")), QStringLiteral("lp4x_freq")),
             QStringLiteral("2000"));
}

// --force lifts the limits of the tables: 2120 beyond 0-2112 and 25 for a row fixed at 24 are both
// stored. The second half of the test shows where forcing ends.
void TestZdk::force_stores_what_was_given() {
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("lp4x_freq=2120"),
                         QStringLiteral("pll_ref_mhz=25"), QStringLiteral("--force")});
    QCOMPARE(run.status, 0);
    const QString out = ws_->file(QStringLiteral("ze7560_in_new.bin"));
    QCOMPARE(value_in(out, QStringLiteral("lp4x_freq")), QStringLiteral("2120"));
    QCOMPARE(value_in(out, QStringLiteral("pll_ref_mhz")), QStringLiteral("25"));

    // A name the image does not carry cannot be stored, forced or not; nor can a range row
    // take what is no number, nor a value break the apply text's lines.
    const QList<QPair<QString, QString>> never = {
        {"board_rev=2", "board_rev: no such parameter in " + input},
        {"rx_dqs_margin_ps=abc", "rx_dqs_margin_ps=abc: not a whole number"},
        {"rx_dqs_margin_ps=0\nrx_dqs_margin_ps=199",
         "rx_dqs_margin_ps=0\\u000arx_dqs_margin_ps=199: a line break"}};
    // Each edit is tried twice, as a dry run and as a run that would write (--quiet only cuts the
    // talk). The refusal has to be the same, so a dry run can be relied on to predict the real
    // one.
    for (const auto& [edit, refusal] : never) {
        for (const QString& dry : {QStringLiteral("--dry-run"), QStringLiteral("--quiet")}) {
            const Run refused =
                zdk({QStringLiteral("set"), input, edit, QStringLiteral("--force"), dry});
            QCOMPARE(refused.status, 2);
            QVERIFY2(refused.err.contains(refusal), qPrintable(refused.err));
        }
    }
}

// A value outside a row's list that the file already holds is the file's own: the window keeps
// it in the list, and zdk writes it back as well.
void TestZdk::a_file_s_own_values_are_written_back() {
    // uart_id allows 0|1|2|3|4, so the 7 gets into board.bin only with --force. The later apply
    // carries no --force and still has to succeed with the 7, because the file already holds it; 8
    // is neither in the list nor in the file and is refused.
    const QString board =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("board.bin"));
    QCOMPARE(zdk({QStringLiteral("set"), board, QStringLiteral("uart_id=7"),
                  QStringLiteral("--force"), QStringLiteral("--in-place")})
                 .status,
             0);
    const QString params = ws_->file(QStringLiteral("board.txt"));
    QCOMPARE(zdk({QStringLiteral("export"), board, QStringLiteral("-o"), params}).status, 0);
    const QString again = ws_->file(QStringLiteral("again.bin"));
    const Run applied = zdk({QStringLiteral("apply"), board, params, QStringLiteral("-o"), again});
    QCOMPARE(applied.err, QString());
    QCOMPARE(applied.status, 0);
    QCOMPARE(value_in(again, QStringLiteral("uart_id")), QStringLiteral("7"));
    // Another value outside the list is still refused.
    const Run refused = zdk({QStringLiteral("set"), board, QStringLiteral("uart_id=8")});
    QCOMPARE(refused.status, 2);
    QVERIFY(
        refused.err.contains(QStringLiteral("uart_id=8: not one of the allowed values 0|1|2|3|4")));
}

// A device node, a FIFO or a folder where the new image would go stays as it is, and so does an
// empty -o; nothing is written and the run does not block on the FIFO.
void TestZdk::only_regular_files_are_written() {
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const QString fifo = ws_->file(QStringLiteral("pipe.bin"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // The empty string stands for an empty -o. The other two are a FIFO and an existing folder;
    // the device node joins them only when the test runs as root and could make it.
    QStringList targets{fifo, ws_->file(QStringLiteral("samples")), QString()};
    const QString device = ws_->file(QStringLiteral("null.bin"));
    // Only root may make a device node; the same character device as /dev/null, in our folder.
    if (::geteuid() == 0 &&
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.append(device);
    const QByteArray before = hash(input);
    // Both writing commands get each target. Opening a FIFO for writing blocks until somebody
    // reads from it, and nobody does here: a run that opened it would hang until finish() gives up
    // and show as status -1, not 2.
    for (const QString& target : targets) {
        for (const QString& command : {QStringLiteral("set"), QStringLiteral("export")}) {
            QStringList arguments{command, input};
            if (command == QLatin1String("set"))
                arguments.append(QStringLiteral("uart_baud=115200"));
            arguments << QStringLiteral("-o") << target;
            const Run run = zdk(arguments);
            QVERIFY2(run.status == 2, qPrintable(target + QLatin1Char(' ') + run.err));
            QCOMPARE(run.out, QString());
        }
    }
    // The FIFO must still be there and still not be a regular file. A temporary file renamed over
    // it would exist too, but as a regular one.
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));
    // Checked only when the node was made above. The type is read with stat(), since a file
    // renamed onto the name would have replaced the device without any error.
    if (targets.contains(device)) {
        struct stat node {};
        QCOMPARE(::stat(QFile::encodeName(device).constData(), &node), 0);
        QVERIFY(S_ISCHR(node.st_mode));
    }
    QCOMPARE(hash(input), before);
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral("ze7560_in_new.bin"))));
}

void TestZdk::chip_comes_from_the_option_the_path_or_other() {
    // 2120 MHz is beyond the ZE7560 table's 0-2112 but within the generic table's 0-2133.
    const QString second_name =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7561_x.bin"));
    // ze7561 is the second name in the table row ZE7560/ZE7561. Either name in the file name has
    // to lead to that row, and the message then shows both.
    const Run by_path = zdk({QStringLiteral("set"), second_name, QStringLiteral("lp4x_freq=2120")});
    QCOMPARE(by_path.status, 2);
    QVERIFY(by_path.err.contains(QStringLiteral("(chip ZE7560/ZE7561)")));

    // The bytes are the same as before and only the name differs. Without a chip in it the generic
    // table applies and 2120 is accepted, so it is the name and not the content that picks the
    // table.
    const QString unnamed =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("board.bin"));
    const Run generic = zdk({QStringLiteral("set"), unnamed, QStringLiteral("lp4x_freq=2120")});
    QCOMPARE(generic.status, 0);
    QCOMPARE(value_in(ws_->file(QStringLiteral("board_new.bin")), QStringLiteral("lp4x_freq")),
             QStringLiteral("2120"));

    // The same file with the same value is refused once --chip names the stricter table, so the
    // option decides where the name says nothing.
    const Run by_option = zdk({QStringLiteral("set"), unnamed, QStringLiteral("lp4x_freq=2120"),
                               QStringLiteral("--chip"), QStringLiteral("ZE7560/ZE7561")});
    QCOMPARE(by_option.status, 2);
    QVERIFY(by_option.err.contains(QStringLiteral("outside the allowed range 0-2112")));
}

// boot.bin names no chip. A DDR bin could then be checked by the generic table, but a loader also
// needs the chip's packing options, so set has to refuse before it writes anything.
void TestZdk::loaders_need_a_chip_to_be_packed() {
    const QString loader =
        copy_of(QStringLiteral("zu2600_ldr_loader.bin"), QStringLiteral("boot.bin"));
    const QByteArray before = hash(loader);
    const Run refused = zdk({QStringLiteral("set"), loader, QStringLiteral("uart_baud=115200")});
    QCOMPARE(refused.status, 2);
    QVERIFY(
        refused.err.contains(loader + QStringLiteral(": a loader is packed again with its "
                                                     "chip's options; name the chip with --chip")));
    QCOMPARE(hash(loader), before);
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral("boot_new.bin"))));

    const Run packed = zdk({QStringLiteral("set"), loader, QStringLiteral("uart_baud=115200"),
                            QStringLiteral("--chip"), QStringLiteral("ZU2600/ZU2601")});
    QCOMPARE(packed.status, 0);
    // Packed again with the same header: info on both differs only in the file named and its
    // checksum.
    static const QRegularExpression checksum(QStringLiteral("^sha256: "));
    QStringList info_new = zdk({QStringLiteral("info"), ws_->file(QStringLiteral("boot_new.bin")),
                                QStringLiteral("--chip"), QStringLiteral("ZU2600/ZU2601")})
                               .out.split(QLatin1Char('\n'));
    QStringList info_old = zdk({QStringLiteral("info"), loader, QStringLiteral("--chip"),
                                QStringLiteral("ZU2600/ZU2601")})
                               .out.split(QLatin1Char('\n'));
    // removeIf() returns how many lines it dropped, so this both takes out the checksum, which
    // must differ, and proves that each listing had exactly one.
    QCOMPARE(info_new.removeIf([](const QString& line) { return line.contains(checksum); }), 1);
    QCOMPARE(info_old.removeIf([](const QString& line) { return line.contains(checksum); }), 1);
    QVERIFY(
        info_new.contains(QStringLiteral("pack options: -c -ZU2600 -v 2.16 -n -d 5 -s 10 -r 3")));
    // Only the 471, 472, flash-data and flash-boot components are packed again.
    const int header_lines =
        int(info_old.indexOf(QStringLiteral("component 471: zu2600_ddr_v1.10.bin")));
    // indexOf() gives -1 when the line is absent. Without this check the mid() calls below would
    // take a negative length, which means the whole rest of the list.
    QVERIFY(header_lines > 0);
    QCOMPARE(info_new.mid(1, header_lines - 1), info_old.mid(1, header_lines - 1));
    QCOMPARE(value_in(ws_->file(QStringLiteral("boot_new.bin")), QStringLiteral("uart_baud")),
             QStringLiteral("115200"));
}

// Follows the custom of diff(1): 0 for equal, 1 for different, 2 for trouble. The code alone must
// let a script tell a difference from a file that could not be read.
void TestZdk::diff_exit_status_tells_whether_sets_differ() {
    const QString ze7560 = sample(QStringLiteral("ze7560_lpddr4x.bin"));
    // The BOOT loader carries this very DDR bin as its 471 component.
    const Run same =
        zdk({QStringLiteral("diff"), ze7560, sample(QStringLiteral("ze7560_boot_loader.bin"))});
    QCOMPARE(same.status, 0);
    QCOMPARE(same.out, QString());

    const Run text =
        zdk({QStringLiteral("diff"), ze7560, sample(QStringLiteral("ze7710_lpddr5.bin"))});
    QCOMPARE(text.status, 1);
    QVERIFY(text.out.startsWith(QStringLiteral("lp5_freq: 0 => 2736\nuart_iomux: 0 => 1\n")));

    const Run json =
        zdk({QStringLiteral("diff"), ze7560, sample(QStringLiteral("ze7710_lpddr5.bin")),
             QStringLiteral("--format"), QStringLiteral("json")});
    QCOMPARE(json.status, 1);
    const QJsonObject diff = QJsonDocument::fromJson(json.out.toUtf8()).object();
    const QJsonObject first = diff[QStringLiteral("changed")].toArray().first().toObject();
    QCOMPARE(first[QStringLiteral("name")].toString(), QStringLiteral("lp5_freq"));
    QCOMPARE(first[QStringLiteral("b")].toString(), QStringLiteral("2736"));
    QCOMPARE(diff[QStringLiteral("only_in_a")].toArray().size(), 0);
    // The text form prints one line for each change, so its line count must equal the length of
    // the JSON array. A line about a name that only one side has would break the equality.
    QCOMPARE(text.out.count(QLatin1Char('\n')), diff[QStringLiteral("changed")].toArray().size());

    const Run missing =
        zdk({QStringLiteral("diff"), ze7560, ws_->file(QStringLiteral("none.bin"))});
    QCOMPARE(missing.status, 2);
}

void TestZdk::diff_reads_each_dump_by_the_set_rule_data() {
    // `a` and `b` are the two parameter dumps as raw bytes and `report` is the exact text
    // expected. An empty report also means exit code 0.
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QString>("report");
    // A name with an empty value still counts as present. Side A has b= and side B has d=, so both
    // are reported as one-sided, while c differs in value. The order expected is changes first,
    // then A's own names, then B's.
    QTest::newRow("empty values and names one side lacks")
        << QByteArray("a=1\nb=\nc=3\n") << QByteArray("a=1\nc=4\nd=\n")
        << "c: 3 => 4\nonly in A: b=\nonly in B: d=\n";
    // An empty value and 0 are different values. The two spaces in "a:  => 0" are right: the old
    // value between them is empty.
    QTest::newRow("an empty value against a filled one")
        << QByteArray("a=\nb=2\n") << QByteArray("a=0\nb=2\n") << "a:  => 0\n";
    // In a=1, b=2, a=5 the last line for a name wins, so A holds a=5 and equals B. Comparing line
    // by line would report a difference here.
    QTest::newRow("a repeated name counts with its last value")
        << QByteArray("a=1\nb=2\na=5\n") << QByteArray("a=5\nb=2\n") << "";
    QTest::newRow("the same set in another order")
        << QByteArray("a=1\nb=2\nc=3\n") << QByteArray("c=3\na=1\nb=2\n") << "";
    // x=7 stands between names that both sides share, and y=8 follows them in B. The comparison
    // has to find b and c again after x, instead of calling everything from there on different.
    QTest::newRow("orders part and meet again")
        << QByteArray("a=1\nx=7\nb=2\nc=3\n") << QByteArray("a=1\nb=2\nc=4\ny=8\n")
        << "c: 3 => 4\nonly in A: x=7\nonly in B: y=8\n";
}

void TestZdk::diff_reads_each_dump_by_the_set_rule() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(QString, report);
    // A stand-in whose "DDR bin" is its own dump, so each side's lines are exactly as given.
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("texts/config"))));
    // Shows the shape of a dump call: -g, then the dump to write, then the image to read. Copying
    // the third argument to the second makes the image its own dump. Any other call fails the
    // first test, so the script exits with an error.
    ws_->write_script(QStringLiteral("texts/tools/dramkit"),
                      "[ \"$1\" = -g ] && cp \"$3\" \"$2\" && echo dumped\n");
    ws_->write_file(QStringLiteral("a.bin"), a);
    ws_->write_file(QStringLiteral("b.bin"), b);
    const Run run = zdk({QStringLiteral("diff"), ws_->file(QStringLiteral("a.bin")),
                         ws_->file(QStringLiteral("b.bin")), QStringLiteral("--resources"),
                         ws_->file(QStringLiteral("texts"))});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, report);
    // The expected status follows from the report: an empty report belongs to 0, anything else to
    // 1.
    QCOMPARE(run.status, report.isEmpty() ? 0 : 1);
}

void TestZdk::export_then_apply_carries_the_values_over() {
    const QString params = ws_->file(QStringLiteral("ze7710.txt"));
    const Run exported = zdk({QStringLiteral("export"), sample(QStringLiteral("ze7710_lpddr5.bin")),
                              QStringLiteral("-o"), params});
    QCOMPARE(exported.status, 0);
    QByteArray lines = ws_->read_file(QStringLiteral("ze7710.txt"));
    QVERIFY(lines.startsWith("# zdk export\nlp5_freq=2736\nlp4_freq=2112\n"));
    QVERIFY(lines.endsWith("\nend\n"));
    // One heading line, 133 parameters and the closing "end" make 135 line breaks.
    QCOMPARE(lines.count('\n'), 135);
    // Without -o the same bytes go to standard output, so a redirected export and one written with
    // -o are interchangeable.
    QCOMPARE(
        zdk({QStringLiteral("export"), sample(QStringLiteral("ze7710_lpddr5.bin"))}).out.toUtf8(),
        lines);
    // chopped(4) drops "end" and its line break, board_rev=7 goes in as the last parameter, and
    // the closing line is put back. Without it the file would be refused as cut short before its
    // names were looked at.
    const QByteArray with_rev = lines.chopped(4) + "board_rev=7\nend\n";
    ws_->write_file(QStringLiteral("ze7710.txt"), with_rev);

    const QString target =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_board.bin"));
    const QByteArray before = hash(target);
    // The ZE7560 table stops LPDDR5 at 2400 MHz: carried over only with --force.
    const Run refused = zdk({QStringLiteral("apply"), target, params, QStringLiteral("--chip"),
                             QStringLiteral("ze7560")});
    QCOMPARE(refused.status, 2);
    QVERIFY(refused.err.contains(QStringLiteral("names parameters it lacks (--force skips them):"
                                                "\n  board_rev\n")));
    // The unknown name is taken out again so that the run gets as far as the range check: 2736 is
    // beyond the 2400 that the target's chip allows for lp5_freq.
    ws_->write_file(QStringLiteral("ze7710.txt"), lines);
    const Run out_of_range = zdk({QStringLiteral("apply"), target, params});
    QCOMPARE(out_of_range.status, 2);
    QVERIFY(out_of_range.err.contains(
        QStringLiteral("lp5_freq=2736: outside the allowed range 0-2400")));
    ws_->write_file(QStringLiteral("ze7710.txt"), with_rev);
    QCOMPARE(hash(target), before);

    // --force now does both at once: it skips board_rev, which it says on standard error, and
    // stores 2736 in spite of the range. The target keeps its content, since -o names another
    // file.
    const QString out = ws_->file(QStringLiteral("carried.bin"));
    const Run applied = zdk({QStringLiteral("apply"), target, params, QStringLiteral("-o"), out,
                             QStringLiteral("--force")});
    QCOMPARE(applied.status, 0);
    QVERIFY(
        applied.out.startsWith(QStringLiteral("ddr parameter modified：\nlp5_freq: 0 => 2736\n")));
    QCOMPARE(applied.err, QStringLiteral("zdk apply: skipped, not in ") + target +
                              QStringLiteral(": board_rev\n"));
    QCOMPARE(hash(target), before);
    // After the forced apply the new image and the exporting one hold the same set, though they
    // began as images of different chips.
    const Run diff =
        zdk({QStringLiteral("diff"), out, sample(QStringLiteral("ze7710_lpddr5.bin"))});
    QCOMPARE(diff.out, QString());
    QCOMPARE(diff.status, 0);

    // An export cut short (a full disk under a shell's >) lacks its last line: refused.
    ws_->write_file(QStringLiteral("ze7710.txt"), lines.left(lines.indexOf("uart_baud")));
    const Run cut = zdk({QStringLiteral("apply"), target, params, QStringLiteral("--force"),
                         QStringLiteral("--in-place")});
    // --force does not lift this refusal. The values that did arrive may all be good, but the file
    // gives no sign of how many are lacking.
    QCOMPARE(cut.status, 2);
    QCOMPARE(cut.err, QStringLiteral("zdk apply: %1: a zdk export without its last line "
                                     "\"end\": it was cut short\n")
                          .arg(params));
    QCOMPARE(hash(target), before);
}

void TestZdk::bad_input_is_refused_and_left_unchanged_data() {
    QTest::addColumn<QStringList>("arguments");
    // 2 stands for something wrong with what the caller gave; the row with the absent tool expects
    // 3. In `arguments` a leading '@' stands for the workspace, in `message` each '@' does.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QStringList set_baud{"set", "@ze7560_in.bin", "uart_baud=115200"};
    QTest::newRow("no such file") << QStringList{"set", "@none.bin", "uart_baud=115200"} << 2
                                  << "zdk set: @none.bin: no such file\n";
    QTest::newRow("a folder") << QStringList{"get", "@samples", "uart_baud"} << 2
                              << "zdk get: @samples: not a regular file\n";
    QTest::newRow("a FIFO") << QStringList{"info", "@fifo.bin"} << 2
                            << "zdk info: @fifo.bin: not a regular file\n";
    // notes.bin is an ordinary readable file, so only the tool can tell that it is no image. The
    // message must carry the tool's own exit code on to the user.
    QTest::newRow("not an image") << QStringList{"set", "@notes.bin", "uart_baud=115200"} << 2
                                  << "zdk set: @notes.bin: not a DDR bin or loader image: the "
                                     "DDR-bin tool refused it: exited with code 2: ";
    QTest::newRow("unknown chip") << set_baud + QStringList{"--chip", "ZE9999"} << 2
                                  << "zdk set: unknown chip ZE9999; the chip table names ZE7710,";
    QTest::newRow("unusable description table")
        << set_baud + QStringList{"--resources", "@broken"} << 2
        << "zdk set: @broken/config/ddrbin_param_ze7560.csv: description table cannot be used: "
           "it has 2 columns, 7 expected\n";
    QTest::newRow("missing description table")
        << QStringList{"show", "@ze7560_in.bin", "--chip", "ZE7710", "--resources", "@broken"} << 2
        << "zdk show: @broken/config/ddrbin_param_ze7710.csv: description table not found\n";
    QTest::newRow("value that does not parse")
        << QStringList{"set", "@ze7560_in.bin", "lp4x_freq=0x8G0"} << 2
        << "zdk set: @ze7560_in.bin is left as it was (chip ZE7560/ZE7561):\n"
           "  lp4x_freq=0x8G0: not a whole number (allowed: 0-2112)\n";
    QTest::newRow("no equals sign") << QStringList{"set", "@ze7560_in.bin", "uart_baud"} << 2
                                    << "zdk set: uart_baud: expected NAME=VALUE\n";
    QTest::newRow("unknown parameter") << QStringList{"get", "@ze7560_in.bin", "uart_speed"} << 2
                                       << "zdk get: @ze7560_in.bin: no parameter uart_speed\n";
    QTest::newRow("unknown option") << QStringList{"get", "@ze7560_in.bin", "uart_baud", "--fast"}
                                    << 2 << "zdk get: Unknown option 'fast'.";
    QTest::newRow("output folder missing") << set_baud + QStringList{"-o", "@nowhere/x.bin"} << 2
                                           << "zdk set: @nowhere/x.bin: no such file: the folder ";
    QTest::newRow("export folder missing")
        << QStringList{"export", "@ze7560_in.bin", "-o", "@nowhere/p.txt"} << 2
        << "zdk export: @nowhere/p.txt: no such file: the folder ";
    QTest::newRow("two outputs") << set_baud + QStringList{"-o", "@x.bin", "--in-place"} << 2
                                 << "zdk set: -o and --in-place exclude each other\n";
    QTest::newRow("missing arguments") << QStringList{"diff", "@ze7560_in.bin"} << 2
                                       << "zdk diff: expected A B [--format text|json]";
    QTest::newRow("unknown command")
        << QStringList{"patch", "@ze7560_in.bin"} << 2 << "zdk: unknown command patch\n";
    // The notools folder has all the tables but nothing in its tools folder. The caller's input is
    // in order here and the installation is not, hence 3.
    QTest::newRow("missing tool") << set_baud + QStringList{"--resources", "@notools"} << 3
                                  << "zdk set: @notools/tools/dramkit: the tool cannot be run: "
                                     "does not exist\n";
    // Points --resources one level too deep, into the tools folder. The message says what was
    // looked for there and not found.
    QTest::newRow("resources without tables")
        << set_baud + QStringList{"--resources", "@notools/tools"} << 2
        << "zdk set: @notools/tools: no tools folder in it\n";
    QTest::newRow("resource folder missing") << set_baud + QStringList{"--resources", "@nowhere"}
                                             << 2 << "zdk set: @nowhere: no such resource folder\n";
}

void TestZdk::bad_input_is_refused_and_left_unchanged() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    ws_->write_file(QStringLiteral("notes.bin"), "board notes, not an image\n");
    QCOMPARE(mkfifo(qPrintable(ws_->file(QStringLiteral("fifo.bin"))), 0600), 0);
    QVERIFY(QDir(ws_->file(QStringLiteral("resource"))).removeRecursively() ||
            !QFileInfo::exists(ws_->file(QStringLiteral("resource"))));
    // Two resource folders with the full set of tables. `broken` also gets both tools and has two
    // of its tables spoilt below; `notools` keeps an empty tools folder, so the only thing wrong
    // with it is the lack of tools.
    for (const QString& folder : {QStringLiteral("broken"), QStringLiteral("notools")}) {
        QVERIFY(QDir().mkpath(ws_->file(folder + QStringLiteral("/tools"))));
        QVERIFY(QDir().mkpath(ws_->file(folder + QStringLiteral("/config"))));
        for (const QString& table :
             QDir(staged_dir() + QStringLiteral("/resource/config")).entryList(QDir::Files))
            QVERIFY(QFile::copy(staged_dir() + QStringLiteral("/resource/config/") + table,
                                ws_->file(folder + QStringLiteral("/config/") + table)));
    }
    for (const QString& tool : {QStringLiteral("dramkit"), QStringLiteral("ldrjoin")})
        QVERIFY(QFile::copy(staged_dir() + QStringLiteral("/resource/tools/") + tool,
                            ws_->file(QStringLiteral("broken/tools/") + tool)));
    // Written over the good copy: a table of two columns where seven are needed. The ZE7710 table
    // is then removed, which gives the row about a table that is not found.
    ws_->write_file(QStringLiteral("broken/config/ddrbin_param_ze7560.csv"), "name,value\nx,y\n");
    QFile::remove(ws_->file(QStringLiteral("broken/config/ddrbin_param_ze7710.csv")));

    for (QString& argument : arguments) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = ws_->file(argument.mid(1));
    }
    // The same expansion as for the arguments, but at each '@', since a message may hold several
    // paths.
    message.replace(QLatin1Char('@'), ws_->path() + QLatin1Char('/'));
    const QByteArray before = hash(input);
    const QByteArray notes_before = hash(ws_->file(QStringLiteral("notes.bin")));

    const Run run = zdk(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QString());
    // Compared from its start only, because several rows leave off before a part that may vary,
    // such as the tool's own words or the list of chips.
    QVERIFY2(run.err.startsWith(message), qPrintable(run.err));
    QCOMPARE(hash(input), before);
    QCOMPARE(hash(ws_->file(QStringLiteral("notes.bin"))), notes_before);
    // The patterns cover the default output name, the name given with -o and all dot files, so
    // neither a half-made result nor a temporary or lock file may remain after a refusal.
    const QStringList written =
        QDir(ws_->path())
            .entryList({QStringLiteral("*_new.bin"), QStringLiteral("x.bin"), QStringLiteral(".*")},
                       QDir::Files | QDir::Hidden);
    QCOMPARE(written, QStringList());
}

void TestZdk::a_failed_write_leaves_every_file_as_it_was_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("tool");
    // The rows cover both tools and both ways of naming a target: a fresh file beside the input
    // and an existing file that must survive.
    QTest::addColumn<QStringList>("where");
    QTest::addColumn<QString>("target");
    // Each stand-in does its reading work and fails the write it is asked for.
    QTest::newRow("DDR bin beside") << "ze7560_lpddr4x.bin"
                                    << "dramkit" << QStringList{} << "ze7560_in_new.bin";
    QTest::newRow("DDR bin -o over a file")
        << "ze7560_lpddr4x.bin"
        << "dramkit" << QStringList{"-o", "@old.bin"} << "old.bin";
    QTest::newRow("loader beside, pack fails") << "ze7560_boot_loader.bin"
                                               << "ldrjoin" << QStringList{} << "ze7560_in_new.bin";
    QTest::newRow("loader -o, pack fails")
        << "ze7560_boot_loader.bin"
        << "ldrjoin" << QStringList{"-o", "@old.bin"} << "old.bin";
}

void TestZdk::a_failed_write_leaves_every_file_as_it_was() {
    QFETCH(QString, sample);
    QFETCH(QString, tool);
    QFETCH(QStringList, where);
    QFETCH(QString, target);
    const QString input = copy_of(sample, QStringLiteral("ze7560_in.bin"));
    ws_->write_file(QStringLiteral("old.bin"), "the caller's own file\n");
    const QString real = staged_dir() + QStringLiteral("/resource/tools/") + tool;
    // The first argument by which the script knows a reading call: -g for dramkit, unpack for
    // ldrjoin. Those calls go on to the real tool, so zdk gets its dump; any other call prints an
    // error and exits with 1. The failure thus comes only when the new image is being made.
    const QByteArray reading = tool == QLatin1String("dramkit") ? "-g" : "unpack";
    ws_->write_script(QStringLiteral("resource/tools/") + tool,
                      "if [ \"$1\" = " + reading + " ]; then exec " + real.toLocal8Bit() +
                          " \"$@\"; fi\necho 'disk full' >&2\nexit 1\n");
    for (QString& argument : where) {
        if (argument.startsWith(QLatin1Char('@')))
            argument = ws_->file(argument.mid(1));
    }
    const QByteArray before = hash(input);
    const QByteArray old_before = hash(ws_->file(QStringLiteral("old.bin")));

    const Run run =
        zdk(QStringList{QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                        QStringLiteral("--resources"), ws_->file(QStringLiteral("resource"))} +
            where);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.out, QString());
    // The message has to name the file the user asked for, the tool and its exit code. Only the
    // end is compared, since other text may stand before it.
    QVERIFY2(run.err.endsWith(QStringLiteral("zdk set: ") + ws_->file(target) +
                              QStringLiteral(": not written: ") +
                              ws_->file(QStringLiteral("resource/tools/")) + tool +
                              QStringLiteral(": the tool failed: exited with code 1\n")),
             qPrintable(run.err));
    QCOMPARE(hash(input), before);
    QCOMPARE(hash(ws_->file(QStringLiteral("old.bin"))), old_before);
    // Lists all plain and hidden files at the top of the workspace. Exactly the two files from
    // before the run may be there, for the default target as well as for -o.
    QStringList present = QDir(ws_->path()).entryList(QDir::Files | QDir::Hidden);
    present.sort();
    QCOMPARE(present, (QStringList{QStringLiteral("old.bin"), QStringLiteral("ze7560_in.bin")}));
}

// All runs share one TMPDIR and one folder, and each has values of its own: run 5 asks for
// lp4x_freq=1605 and rx_dqs_margin_ps=105. If two runs shared a work file, a value would turn up
// in the wrong image.
void TestZdk::sixteen_runs_at_once_each_write_their_own_file() {
    QList<QProcess*> runs;
    for (int i = 0; i < 16; ++i) {
        const QString copy = copy_of(QStringLiteral("ze7560_lpddr4x.bin"),
                                     QStringLiteral("ze7560_board%1.bin").arg(i));
        QVERIFY(!copy.isEmpty());
        runs.append(
            start({QStringLiteral("set"), copy, QStringLiteral("lp4x_freq=%1").arg(1600 + i),
                   QStringLiteral("rx_dqs_margin_ps=%1").arg(100 + i)}));
    }
    // The processes were all started before the first wait, so they overlap. The order of waiting
    // does not matter for the result.
    for (int i = 0; i < runs.size(); ++i) {
        const Run run = finish(runs.at(i));
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("ddr parameter modified：\nlp4x_freq: 2112 => %1\n"
                                         "rx_dqs_margin_ps: 40 => %2\n")
                              .arg(1600 + i)
                              .arg(100 + i));
    }
    for (int i = 0; i < 16; ++i) {
        const Run check =
            zdk({QStringLiteral("get"), ws_->file(QStringLiteral("ze7560_board%1_new.bin").arg(i)),
                 QStringLiteral("lp4x_freq"), QStringLiteral("rx_dqs_margin_ps"),
                 QStringLiteral("uart_baud")});
        // uart_baud was not edited, so it must still be 1500000 in each output; a value from
        // another run's work file or a damaged image would show in one of the three lines.
        QCOMPARE(check.out, QStringLiteral("%1\n%2\n1500000\n").arg(1600 + i).arg(100 + i));
    }
}

void TestZdk::a_stop_signal_ends_the_run_and_leaves_nothing_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("tool");
    // Held as int because that is what QFETCH reads back and what the expected status, 128 plus
    // the signal, is computed from.
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM during the DDR bin's apply") << "ze7560_lpddr4x.bin"
                                                        << "dramkit" << int{SIGTERM};
    QTest::newRow("SIGINT during the DDR bin's apply") << "ze7560_lpddr4x.bin"
                                                       << "dramkit" << int{SIGINT};
    QTest::newRow("SIGHUP during the loader's pack") << "ze7560_boot_loader.bin"
                                                     << "ldrjoin" << int{SIGHUP};
}

// A pipeline cancelled while zdk waits for a tool: the tool has half written its output and a
// temporary file of its own beside it, and then hangs.
void TestZdk::a_stop_signal_ends_the_run_and_leaves_nothing() {
    QFETCH(QString, sample);
    QFETCH(QString, tool);
    QFETCH(int, signal);
    const QString input = copy_of(sample, QStringLiteral("ze7560_in.bin"));
    const QString real = staged_dir() + QStringLiteral("/resource/tools/") + tool;
    const QByteArray reading = tool == QLatin1String("dramkit") ? "-g" : "unpack";
    const QByteArray started = ws_->file(QStringLiteral("resource/tool.pid")).toLocal8Bit();
    // The script passes reading calls on. For a writing call the loop leaves the last argument in
    // `out`; half a file goes there and another under a hidden name beside it. The process id is
    // written to a second name and then moved, so the test cannot read it half written. exec turns
    // the shell into sleep under the same id, so that id stays the one to watch.
    ws_->write_script(QStringLiteral("resource/tools/") + tool,
                      "if [ \"$1\" = " + reading + " ]; then exec " + real.toLocal8Bit() +
                          " \"$@\"; fi\n"
                          "for out in \"$@\"; do :; done\n"
                          "printf half > \"$out\"\n"
                          "printf half > \"$(dirname \"$out\")/.$(basename \"$out\").tmp-Zq81Lp\"\n"
                          "echo $$ > " +
                          started + ".new && mv " + started + ".new " + started +
                          "\nexec sleep 60\n");
    const QByteArray before = hash(input);

    QProcess* process =
        start({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
               QStringLiteral("--resources"), ws_->file(QStringLiteral("resource"))});
    // Waits until the tool has written its halves and hangs. A signal sent earlier could meet zdk
    // before it had started the tool and would test something else.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QString::fromLocal8Bit(started)), 30000);
    const pid_t tool_pid =
        static_cast<pid_t>(ws_->read_file(QStringLiteral("resource/tool.pid")).trimmed().toInt());
    QVERIFY(tool_pid > 0);
    // The signal goes to zdk alone and not to its process group, unlike Ctrl+C in a terminal. If
    // the tool ends, it is zdk that ended it.
    QCOMPARE(::kill(static_cast<pid_t>(process->processId()), signal), 0);
    const Run run = finish(process);

    // The shell's convention for a run ended by a signal: SIGINT (2) gives 130, SIGTERM (15) gives
    // 143, SIGHUP (1) gives 129.
    QCOMPARE(run.status, 128 + signal);
    QCOMPARE(run.out, QString());
    const QString name = signal == SIGTERM  ? QStringLiteral("SIGTERM")
                         : signal == SIGINT ? QStringLiteral("SIGINT")
                                            : QStringLiteral("SIGHUP");
    QCOMPARE(run.err, QStringLiteral("zdk set: stopped by %1\n").arg(name));
    // The hung tool was stopped with the run, and nothing of either is left beside the input.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(tool_pid, 0) != 0, 10000);
    QCOMPARE(hash(input), before);
    // The hidden files are listed too, so both halves the tool wrote, the one in zdk's file and
    // the one under its own name, must be gone.
    QCOMPARE(QDir(ws_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("ze7560_in.bin")});
}

namespace {

// Gone, or dead and only waiting to be reaped by an init that is slow to do so.
bool process_gone(pid_t pid) {
    // In /proc/PID/stat the state letter follows the program's name in parentheses, so ") Z "
    // marks a zombie. kill() with signal 0 sends nothing and only asks whether the id exists. A
    // stat file that cannot be opened counts as gone, as the process may end between the two
    // questions.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return ::kill(pid, 0) != 0 || !stat.open(QIODevice::ReadOnly) ||
           stat.readAll().contains(") Z ");
}

// Names everything in the folder, not only dot files: plain files, folders, and through
// QDir::System also FIFOs, devices and broken links. An empty list therefore means a really empty
// folder, or one that is not there.
QStringList hidden_entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                               QDir::System);
}

// Another program that holds the lock on `path` (flock(1), as a build script would) until it
// is killed; nothing when it could not be started.
std::unique_ptr<QProcess> hold_lock(const QString& path) {
    // --no-fork makes flock turn into the sleep, so one process holds the lock and killing it
    // releases the lock. With a fork, the sleeping child would inherit the open file and keep the
    // lock after its parent was killed.
    auto holder = std::make_unique<QProcess>();
    holder->start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), path,
                                            QStringLiteral("sleep"), QStringLiteral("60")});
    if (!holder->waitForStarted())
        return nullptr;
    // A started process need not have the lock yet, so this polls for up to 10 s. When the time
    // runs out the holder is returned all the same; a caller that depends on the lock can ask
    // OwnerLock::is_held() again.
    QDeadlineTimer deadline(10000);
    while (!OwnerLock::is_held(path) && !deadline.hasExpired())
        QThread::msleep(10);
    return holder;
}

// Waits for the end after the kill, so a lock the process held is free when this returns.
void stop(QProcess* process) {
    process->kill();
    process->waitForFinished();
}

// Traces a trivial program instead of looking for the binary: strace may be installed and still be
// forbidden to trace, as in many containers. Tests that inject faults skip when this is false.
bool strace_runs() {
    QProcess probe;
    probe.start(QStringLiteral("strace"), {QStringLiteral("-qq"), QStringLiteral("true")});
    return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit &&
           probe.exitCode() == 0;
}

// Sets the file's times `seconds` back, as if it had been left there that long ago.
bool age(const QString& path, int seconds) {
    // The first entry is the access time, the second the modification time; both get the same
    // moment. age(path, 60) makes the file look a minute old.
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// A small tmpfs of its own, unmounted when the test ends: a full disk that is real.
class SmallDisk {
public:
    // Mounting takes root. A failure does not throw but shows in mounted(), which a test has to
    // check before it goes on, or it would fill the workspace's own disk.
    explicit SmallDisk(const QString& at)
        : at_(QFile::encodeName(at)) {
        QDir().mkpath(at);
        mounted_ = ::mount("tmpfs", at_.constData(), "tmpfs", 0, "size=256k") == 0;
    }
    // MNT_DETACH takes the mount out of the tree even while some process still has a file open on
    // it, so the workspace folder can be removed afterwards. Without a mount there is nothing to
    // undo.
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Writes a filler until the disk refuses more.
    void fill() const {
        // Unbuffered, so each write reaches the file system and its refusal is seen at once.
        // Blocks of 4096 bytes take most of the room, then single bytes take what a whole block no
        // longer fits into.
        QFile filler(QFile::decodeName(at_) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) > 0) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) > 0) {
        }
    }

private:
    QByteArray at_;
    bool mounted_ = false;
};

// One entry of an access ACL in the form the kernel keeps in an extended attribute: tag and
// permissions as 16-bit numbers and the id as a 32-bit one, all little-endian. Tag 0x02, read (4)
// and user 1234 (0x04d2) give the bytes 02 00 04 00 d2 04 00 00.
QByteArray acl_entry(quint16 tag, quint16 perm, quint32 id) {
    QByteArray entry(8, '\0');
    qToLittleEndian(tag, entry.data());
    qToLittleEndian(perm, entry.data() + 2);
    qToLittleEndian(id, entry.data() + 4);
    return entry;
}

// An attribute that is absent, unsupported or larger than the 4096-byte buffer gives an empty
// array. The value is cut to the size the kernel reports, so the zero bytes behind it do not take
// part in comparisons.
QByteArray xattr_of(const QString& path, const char* name) {
    QByteArray value(4096, '\0');
    const ssize_t size =
        ::getxattr(QFile::encodeName(path).constData(), name, value.data(), value.size());
    return size < 0 ? QByteArray() : value.left(size);
}

} // namespace

// SIGKILL cannot be caught, so the run cannot tidy up: its tool must still die with it, and
// the next run writing in the same folder, and every next run, remove what it left.
void TestZdk::a_killed_run_takes_its_tool_along_and_the_next_run_clears_up() {
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QString real = staged_dir() + QStringLiteral("/resource/tools/dramkit");
    const QByteArray started = ws_->file(QStringLiteral("resource/tool.pid")).toLocal8Bit();
    // Dumps work as usual. The writing call gets the parameters first and the image second, leaves
    // a hidden file beside that image, reports its process id and hangs, so the kill comes with
    // zdk in the middle of its write.
    ws_->write_script(QStringLiteral("resource/tools/dramkit"),
                      "if [ \"$1\" = -g ]; then exec " + real.toLocal8Bit() +
                          " \"$@\"; fi\n"
                          "printf half > \"$(dirname \"$2\")/.$(basename \"$2\").tmp-Zq81Lp\"\n"
                          "echo $$ > " +
                          started + ".new && mv " + started + ".new " + started +
                          "\nexec sleep 60\n");
    const QByteArray before = hash(input);
    QProcess* killed =
        start({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
               QStringLiteral("--resources"), ws_->file(QStringLiteral("resource"))});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QString::fromLocal8Bit(started)), 30000);
    const pid_t tool =
        static_cast<pid_t>(ws_->read_file(QStringLiteral("resource/tool.pid")).trimmed().toInt());
    QCOMPARE(::kill(static_cast<pid_t>(killed->processId()), SIGKILL), 0);
    // Only waits for the end and schedules the deletion; the status of a killed run is -1 and says
    // nothing more.
    finish(killed);
    QTRY_VERIFY_WITH_TIMEOUT(process_gone(tool), 5000);
    // Two files remain in the folder: the copy zdk was having written and the one the tool put
    // beside it. One private folder remains in TMPDIR. These counts prove that there is something
    // for the next run to clear.
    QCOMPARE(hidden_entries(ws_->path()).filter(QStringLiteral(".tmp-")).size(), 2);
    QCOMPARE(hidden_entries(tmp_).size(), 1);
    // Nobody holds them; a file a tool wrote in the last seconds may still be in a live run's
    // hands between the tool's rename and the run's next hold, so these are made older.
    for (const QString& name : hidden_entries(ws_->path()).filter(QStringLiteral(".tmp-")))
        QVERIFY(age(ws_->file(name), 60));

    // Writes to another name in the same folder, so clearing up must cover what lies in the folder
    // and not just leftovers of the file now being written.
    const Run next = zdk({QStringLiteral("set"), input, QStringLiteral("debug_level=2"),
                          QStringLiteral("-o"), ws_->file(QStringLiteral("other.bin"))});
    QCOMPARE(next.err, QString());
    QCOMPARE(next.status, 0);
    QCOMPARE(hash(input), before);
    QCOMPARE(hidden_entries(ws_->path()).filter(QStringLiteral(".tmp-")), QStringList());
    QCOMPARE(hidden_entries(tmp_), QStringList());
}

void TestZdk::export_fails_loudly_when_its_bytes_do_not_arrive_data() {
    // `into` picks the way out: "-o" for a file, ">" for standard output into a file on the full
    // disk, "device" for standard output into the device node. In `message` the '@' stands for the
    // mounted disk, not for the workspace.
    QTest::addColumn<QString>("into");
    QTest::addColumn<QString>("message");
    QTest::newRow("-o on a full disk, over a good export")
        << "-o"
        << "zdk export: @/board.txt: could not be written: No space left on device\n";
    QTest::newRow("standard output into a file on a full disk")
        << ">"
        << "zdk export: standard output: write error: No space left on device\n";
    QTest::newRow("standard output into a full device")
        << "device"
        << "zdk export: standard output: write error: No space left on device\n";
}

void TestZdk::export_fails_loudly_when_its_bytes_do_not_arrive() {
    QFETCH(QString, into);
    QFETCH(QString, message);
    if (::geteuid() != 0)
        QSKIP("mounting a small disk and making a device node take root");
    const QString disk_path = ws_->file(QStringLiteral("disk"));
    SmallDisk disk(disk_path);
    QVERIFY(disk.mounted());
    const QString board = disk_path + QStringLiteral("/board.txt");
    const QString input = sample(QStringLiteral("ze7560_lpddr4x.bin"));
    // A complete export is made while the disk still has room. It is the file that the failing run
    // must not damage, and its content is kept for the comparison at the end.
    QCOMPARE(zdk({QStringLiteral("export"), input, QStringLiteral("-o"), board}).status, 0);
    const QByteArray good = ws_->read_file(QStringLiteral("disk/board.txt"));
    QVERIFY(good.contains("uart_baud=1500000\n"));
    const QString device = disk_path + QStringLiteral("/full");
    // The node has to be made before fill(), as a full disk may have no room for a new entry. It
    // is the same character device as /dev/full, which answers each write with "No space left on
    // device".
    QCOMPARE(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
    disk.fill();

    QProcess* process = nullptr;
    if (into == QLatin1String("-o")) {
        process = start({QStringLiteral("export"), input, QStringLiteral("-o"), board});
    } else {
        // start() has no way to redirect, so this process is set up by hand with the same
        // environment. Its standard output goes straight to the file and finish() sees none of it.
        auto* redirected = new QProcess(this);
        redirected->setProcessEnvironment(run_environment());
        redirected->setStandardOutputFile(
            into == QLatin1String(">") ? disk_path + QStringLiteral("/piped.txt") : device);
        redirected->start(staged_dir() + QStringLiteral("/zdk"), {QStringLiteral("export"), input});
        process = redirected;
    }
    const Run run = finish(process);
    QCOMPARE(run.status, 3);
    QCOMPARE(run.err, QString(message).replace(QLatin1Char('@'), disk_path));
    // The earlier export is byte for byte the same, so the new one was not written over it in
    // place, and no temporary file is left on the disk.
    QCOMPARE(ws_->read_file(QStringLiteral("disk/board.txt")), good);
    QCOMPARE(hidden_entries(disk_path).filter(QStringLiteral(".tmp-")), QStringList());
}

// Run as root on a file of nobody's, as an administrator tunes a board's file in place.
void TestZdk::in_place_keeps_owner_mode_acl_and_attributes() {
    if (::geteuid() != 0)
        QSKIP("giving a file to another user takes root");
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QByteArray name = QFile::encodeName(input);
    QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    // Five bytes without a terminating zero. Not every file system takes user attributes, and
    // without them the test cannot say anything, so it is skipped.
    if (::setxattr(name.constData(), "user.board", "rev-b", 5, 0) != 0)
        QSKIP("the test folder's file system keeps no user attributes");
    // user::rw-, user:1234:r--, group::r--, mask::r--, other::---
    QByteArray acl(4, '\0');
    // The attribute starts with a 4-byte version number, 2, and the entries follow.
    qToLittleEndian(quint32{2}, acl.data());
    // The kernel wants the entries in the order of their tags: owner, named user, owning group,
    // mask, others. Only the entry of a named user has a real id; the others carry 0xffffffff.
    acl += acl_entry(0x01, 6, 0xffffffff) + acl_entry(0x02, 4, 1234) +
           acl_entry(0x04, 4, 0xffffffff) + acl_entry(0x10, 4, 0xffffffff) +
           acl_entry(0x20, 0, 0xffffffff);
    const bool acls = ::setxattr(name.constData(), "system.posix_acl_access", acl.constData(),
                                 acl.size(), 0) == 0;
    // What the kernel gives back is the reference, not the bytes that were passed in, so the
    // comparison after the run is like with like.
    const QByteArray acl_set = xattr_of(input, "system.posix_acl_access");

    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                         QStringLiteral("--in-place")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(value_in(input, QStringLiteral("uart_baud")), QStringLiteral("115200"));
    // A run as root that made a new file and renamed it would by itself leave root as the owner.
    // Owner, group and mode must therefore have been carried over to the new file.
    struct stat info {};
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(info.st_uid, uid_t{65534});
    QCOMPARE(info.st_gid, gid_t{65534});
    // With an ACL the middle digit shows the mask: rw- for the owner, r-- for the mask and nothing
    // for others is 0640, the same mode that was set by chmod.
    QCOMPARE(info.st_mode & 07777, mode_t{0640});
    QCOMPARE(xattr_of(input, "user.board"), QByteArray("rev-b"));
    if (acls)
        QCOMPARE(xattr_of(input, "system.posix_acl_access"), acl_set);
}

void TestZdk::a_file_with_several_names_is_refused_data() {
    QTest::addColumn<bool>("in_place");
    QTest::newRow("--in-place") << true;
    QTest::newRow("-o onto the other name") << false;
}

// A rename would give the new values to one name and leave the old under the other: refused
// before any tool runs, so a dry run says so as well.
void TestZdk::a_file_with_several_names_is_refused() {
    QFETCH(bool, in_place);
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QString other = ws_->file(QStringLiteral("other.bin"));
    // A hard link: two names for one file. Either name would do for reading, but replacing one by
    // a rename would split the pair.
    QCOMPARE(::link(QFile::encodeName(input).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = hash(input);
    const QStringList where = in_place ? QStringList{QStringLiteral("--in-place")}
                                       : QStringList{QStringLiteral("-o"), other};
    // The dry run comes first. Both must end with the same code and the same words, since a dry
    // run that passed would promise something the real run then refuses.
    for (const QStringList& dry : {QStringList{QStringLiteral("--dry-run")}, QStringList()}) {
        const Run run =
            zdk(QStringList{QStringLiteral("set"), input, QStringLiteral("uart_baud=115200")} +
                where + dry);
        QCOMPARE(run.status, 2);
        // The file named is the one that would be written, which with -o is the second name and
        // not the input.
        QCOMPARE(run.err, QStringLiteral("zdk set: %1 has 2 names; write a new file instead\n")
                              .arg(in_place ? input : other));
        QCOMPARE(run.out, QString());
    }
    QCOMPARE(hash(input), before);
    QCOMPARE(hash(other), before);
    QCOMPARE(hidden_entries(ws_->path()).filter(QStringLiteral(".tmp-")), QStringList());
}

// A file of mode 0666 in root's 0755 folder, changed by nobody: no temporary file can lie beside
// it, so the new content is verified in a scratch copy and then written into the file itself.
void TestZdk::a_writable_file_in_a_locked_folder_is_written_into() {
    if (::geteuid() != 0)
        QSKIP("running zdk as another user takes root");
    if (!no_ordinary_user().isEmpty())
        QSKIP(qPrintable(no_ordinary_user()));
    QVERIFY(!zdk_for_others().isEmpty());
    // User 65534 must be able to pass through the workspace to reach the input, and to make its
    // private folder in TMPDIR. The folder `locked` stays root's, so it can be entered but takes
    // no new file from that user.
    QCOMPARE(::chmod(QFile::encodeName(ws_->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(tmp_).constData(), 0777), 0);
    QVERIFY(QDir().mkdir(ws_->file(QStringLiteral("locked"))));
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("locked/board.bin"));
    QCOMPARE(::chmod(QFile::encodeName(input).constData(), 0666), 0);
    // Kept for the inode number. Writing into a file keeps it, replacing the file by a rename
    // gives another.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(input).constData(), &before), 0);

    run_as_ = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups")};
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                         QStringLiteral("--in-place"), QStringLiteral("--verbose")});
    // Cleared before value_in(), so that the check reads as the test's own user.
    run_as_.clear();
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY2(
        run.err.contains(QStringLiteral(" takes no new file: the new content is written into ")),
        qPrintable(run.err));
    QCOMPARE(value_in(input, QStringLiteral("uart_baud")), QStringLiteral("115200"));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(input).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    // Neither a temporary file nor a lock file beside the image, which the user could not have
    // made there anyway.
    QCOMPARE(hidden_entries(ws_->file(QStringLiteral("locked"))), QStringList{"board.bin"});

    // Where no journal can be kept, the file is not written at all.
    QVERIFY(QDir(state_).removeRecursively() && QDir().mkpath(state_));
    QCOMPARE(::chmod(QFile::encodeName(state_).constData(), 0755), 0);
    run_as_ = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups")};
    const Run refused = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=921600"),
                             QStringLiteral("--in-place")});
    run_as_.clear();
    QCOMPARE(refused.status, 3);
    QVERIFY2(refused.err.startsWith(QStringLiteral("zdk set: %1: not written: ").arg(input)) &&
                 refused.err.contains(QStringLiteral("the write journal cannot be kept")),
             qPrintable(refused.err));
    QCOMPARE(value_in(input, QStringLiteral("uart_baud")), QStringLiteral("115200"));
}

// In root's 0755 folder root's runs can make the lock file beside a 0666 file and nobody's
// cannot: every writer locks the file itself too, so all of them take turns and keep their edit.
void TestZdk::writers_that_can_and_cannot_make_a_lock_file_take_turns() {
    if (::geteuid() != 0)
        QSKIP("running zdk as another user takes root");
    QCOMPARE(::chmod(QFile::encodeName(ws_->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(tmp_).constData(), 0777), 0);
    QVERIFY(QDir().mkdir(ws_->file(QStringLiteral("locked"))));
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("locked/board.bin"));
    QCOMPARE(::chmod(QFile::encodeName(input).constData(), 0666), 0);
    // Eight different parameters, one for each run. A run that read the file before another had
    // written it would put back the other's old value, and that edit would be absent from the
    // final export.
    const QStringList edits = {"uart_id=3",     "uart_iomux=1",           "uart_baud=115200",
                               "debug_level=3", "debug_print_training=1", "dump_regs_on_fail=0",
                               "cmd_2t_mode=1", "train_retry_count=5"};
    QList<QProcess*> runs;
    // The odd-numbered runs go as user 65534, the even ones as root. start() has used run_as_ by
    // the time it returns, so it can be cleared at once without touching the run that is under
    // way.
    for (qsizetype i = 0; i < edits.size(); ++i) {
        if (i % 2 == 1)
            run_as_ = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")};
        runs << start({QStringLiteral("set"), input, edits.at(i), QStringLiteral("--in-place")});
        run_as_.clear();
    }
    for (QProcess* process : runs) {
        const Run run = finish(process);
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }
    // An export begins with a heading line, so each parameter has a line break on both sides.
    // Matching with both breaks makes the comparison exact: uart_id=3 is not found in uart_id=30.
    const QString held = zdk({QStringLiteral("export"), input}).out;
    for (const QString& edit : edits)
        QVERIFY2(held.contains(QLatin1Char('\n') + edit + QLatin1Char('\n')), qPrintable(edit));
}

void TestZdk::an_interrupted_write_in_place_is_ended_by_the_next_run_data() {
    // `call` is the system call at which SIGKILL strikes, `changed_since` whether another program
    // writes the file before the next run, `value` the uart_baud that run must print and `said`
    // its message.
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("changed_since");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("said");
    // Killed as the first write into the file begins, the image may hold anything between old and
    // new, so the old content comes back: 1500000.
    QTest::newRow("killed at its first byte")
        << "write" << false << "1500000"
        << "a write into it was interrupted and has been rolled back; it holds its old content";
    // The sync comes after all bytes were written. The content is then complete, so it is kept and
    // 115200 is read.
    QTest::newRow("killed after its last byte")
        << "fdatasync" << false << "115200"
        << "a write into it was interrupted after its last byte; it holds the new content";
    // Another program wrote the file before the next run: its bytes are not undone.
    QTest::newRow("killed, then written by another program")
        << "write" << true << "1500000"
        << "a write into it was interrupted and cannot be ended (it changed since); its old "
           "content is kept in ";
}

// nobody writes a file of mode 0666 in root's folder in place and is killed in the middle: the
// next run, before anything else, ends the write from the journal and says how.
void TestZdk::an_interrupted_write_in_place_is_ended_by_the_next_run() {
    QFETCH(QString, call);
    QFETCH(bool, changed_since);
    QFETCH(QString, value);
    QFETCH(QString, said);
    if (::geteuid() != 0)
        QSKIP("running zdk as another user takes root");
    if (!strace_runs())
        QSKIP("the kill is placed with strace, which cannot run here");
    QCOMPARE(::chmod(QFile::encodeName(ws_->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(QFile::encodeName(tmp_).constData(), 0777), 0);
    QVERIFY(QDir().mkdir(ws_->file(QStringLiteral("locked"))));
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("locked/board.bin"));
    QCOMPARE(::chmod(QFile::encodeName(input).constData(), 0666), 0);

    // Built by hand, because strace has to come first on the command line, before setpriv;
    // `traced` switches off the leak check, which does not work under a tracer.
    auto* killed = new QProcess(this);
    killed->setProcessEnvironment(run_environment(QString(), true));
    // -P limits the trace to calls on the input file, so writes to the journal or to standard
    // error are not hit. when=1 takes the first such call, and -f follows setpriv into zdk.
    killed->start(QStringLiteral("strace"),
                  {"-f", "-qq", "-o", ws_->file(QStringLiteral("strace.log")), "-P", input, "-e",
                   "trace=" + call, "-e", "inject=" + call + ":signal=SIGKILL:when=1", "setpriv",
                   "--reuid=65534", "--regid=65534", "--clear-groups",
                   staged_dir() + QStringLiteral("/zdk"), "set", input, "uart_baud=115200",
                   "--in-place"});
    QVERIFY(killed->waitForFinished(60000));
    // Proves that the kill took place. Without it, a run that had simply succeeded would go on to
    // the checks below with nothing to mend.
    QVERIFY2(ws_->read_file(QStringLiteral("strace.log")).contains("killed by SIGKILL"),
             qPrintable(ws_->read_file(QStringLiteral("strace.log"))));
    delete killed;
    const QString journal = state_ + QStringLiteral("/ze_dramkit/journal");
    // Exactly one journal entry must have outlived the killed run; it is what the next run works
    // from. Its name is kept for the message of the row where the entry stays.
    const QStringList entries = QDir(journal).entryList({QStringLiteral("*.journal")}, QDir::Files);
    QCOMPARE(entries.size(), 1);
    QByteArray other;
    // WriteOnly truncates, so the file now holds a whole image of another chip. Neither rolling
    // back nor completing the write would be right: both would destroy these bytes.
    if (changed_since) {
        other = ws_->read_file(QStringLiteral("samples/ze7710_lpddr5.bin"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(other) == other.size());
    }

    run_as_ = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups")};
    // Only a reading command, so the clearing up does not wait for the next write. It runs as the
    // same user as the killed run.
    const Run next = zdk({QStringLiteral("get"), input, QStringLiteral("uart_baud")});
    run_as_.clear();
    if (changed_since)
        said += journal + QLatin1Char('/') + entries.first();
    QCOMPARE(next.err, QStringLiteral("zdk get: %1: %2\n").arg(input, said));
    QCOMPARE(next.out, value + QLatin1Char('\n'));
    // A write that was ended needs its journal entry no more. When the file changed since, the
    // entry must stay, as it holds the only copy of the old content, and the message gives its
    // path.
    QCOMPARE(QDir(journal).entryList(QDir::Files | QDir::Hidden),
             changed_since ? entries : QStringList());
    if (changed_since)
        QCOMPARE(ws_->read_file(QStringLiteral("locked/board.bin")), other);
    // The dead run's private folder went with the next run.
    QCOMPARE(hidden_entries(tmp_), QStringList());
}

// A maker's tool that writes a value otherwise: every differing name, with both values.
void TestZdk::a_mismatched_read_back_names_every_value() {
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QString real = staged_dir() + QStringLiteral("/resource/tools/dramkit");
    // The tool applies its own spelling of two values.
    ws_->write_script(QStringLiteral("resource/tools/dramkit"),
                      "if [ \"$1\" = -g ]; then exec " + real.toLocal8Bit() +
                          " \"$@\"; fi\nsed 's/^uart_baud=.*/uart_baud=9600/; "
                          "s/^debug_level=.*/debug_level=7/' \"$1\" > \"$1.tidied\"\nexec " +
                          real.toLocal8Bit() + " \"$1.tidied\" \"$2\"\n");
    const QByteArray before = hash(input);
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                         QStringLiteral("debug_level=3"), QStringLiteral("--in-place"),
                         QStringLiteral("--resources"), ws_->file(QStringLiteral("resource"))});
    QCOMPARE(run.status, 3);
    QCOMPARE(run.err, QStringLiteral("zdk set: %1: the written file does not hold what was asked "
                                     "(asked => read back):\n  uart_baud: 115200 => 9600\n"
                                     "  debug_level: 3 => 7\n")
                          .arg(input));
    // The reading back comes before the new file takes the old one's place, so even --in-place
    // leaves the image as it was.
    QCOMPARE(hash(input), before);
}

// Each run writes a different name into the same file: every run that reports success must
// find its edit in the file afterwards, whatever the others did meanwhile.
void TestZdk::sixteen_in_place_runs_on_one_file_all_keep_their_edit() {
    const QString shared =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("shared.bin"));
    QStringList numeric;
    // Picks the first sixteen parameters whose value is a plain decimal number, so that one can be
    // added to it. toInt() does not take 0x3 in base 10, and the heading has no equals sign, so
    // such lines are passed over.
    const Run exported = zdk({QStringLiteral("export"), shared});
    for (const QString& line : exported.out.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        bool number = false;
        line.mid(equals + 1).toInt(&number);
        if (equals > 0 && number)
            numeric << line;
        if (numeric.size() == 16)
            break;
    }
    QCOMPARE(numeric.size(), 16);
    QList<QProcess*> runs;
    QStringList edits;
    for (const QString& line : numeric) {
        const QString name = line.section(QLatin1Char('='), 0, 0);
        // One more than the present value, so each edit is a real change. --force is needed since
        // the next number may lie outside the row's list or range, as 2113 would for a limit of
        // 2112.
        edits << name + QLatin1Char('=') +
                     QString::number(line.section(QLatin1Char('='), 1).toInt() + 1);
        runs << start({QStringLiteral("set"), shared, edits.last(), QStringLiteral("--in-place"),
                       QStringLiteral("--force")});
    }
    for (QProcess* process : runs) {
        const Run run = finish(process);
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }
    const QString held = zdk({QStringLiteral("export"), shared}).out;
    // Collected instead of checked one by one, so a failure shows all lost edits at once and not
    // just the first.
    QStringList lost;
    for (const QString& edit : edits) {
        if (!held.contains(QLatin1Char('\n') + edit + QLatin1Char('\n')) &&
            !held.startsWith(edit + QLatin1Char('\n')))
            lost << edit;
    }
    QCOMPARE(lost, QStringList());
}

// Four in-place runs through a link and four through the real name, and eight runs that write
// a new file from it through either name: one lock, so every one exits 0 and every edit holds.
void TestZdk::in_place_and_output_runs_through_a_link_take_turns() {
    const QString shared =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("shared.bin"));
    const QString link = ws_->file(QStringLiteral("alias.bin"));
    QVERIFY(QFile::link(shared, link));
    const QStringList in_place = {"uart_id=3",     "uart_iomux=1",           "uart_baud=115200",
                                  "debug_level=3", "debug_print_training=1", "dump_regs_on_fail=0",
                                  "cmd_2t_mode=1", "train_retry_count=5"};
    QList<QProcess*> runs;
    // Even runs use the link, odd ones the real name. If each spelling led to a lock of its own,
    // two writers could work on one file together. The runs with -o read the same file while it is
    // being edited, and each writes an output of its own.
    for (qsizetype i = 0; i < in_place.size(); ++i) {
        const QString& name = i % 2 == 0 ? link : shared;
        runs << start({QStringLiteral("set"), name, in_place.at(i), QStringLiteral("--in-place")});
        runs << start({QStringLiteral("set"), name,
                       QStringLiteral("rx_dqs_margin_ps=%1").arg(50 + i), QStringLiteral("-o"),
                       ws_->file(QStringLiteral("out%1.bin").arg(i))});
    }
    for (QProcess* process : runs) {
        const Run run = finish(process);
        QVERIFY2(run.status == 0, qPrintable(run.err));
    }
    // In-place runs through the link must have written the file behind it and left the link itself
    // alone.
    QVERIFY(QFileInfo(link).isSymLink());
    const QString held = zdk({QStringLiteral("export"), shared}).out;
    for (const QString& edit : in_place)
        QVERIFY2(held.contains(QLatin1Char('\n') + edit + QLatin1Char('\n')), qPrintable(edit));
    // Run i asked for 50 + i, so out3.bin has to hold 53; a mixed-up output would show by its
    // number.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(value_in(ws_->file(QStringLiteral("out%1.bin").arg(i)),
                          QStringLiteral("rx_dqs_margin_ps")),
                 QString::number(50 + i));
}

void TestZdk::a_lock_file_nobody_holds_stands_in_no_ones_way_data() {
    // The lines of a lock file as another run may leave them: a process id, the program's name and
    // sometimes a host name. Here nobody holds a lock on the file, so none of it may count.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty, as a power cut leaves it") << QByteArray();
    QTest::newRow("of a run in another process namespace") << QByteArray("55\nzdk\nhost\n");
    // The id belongs to this very test, so the process does exist, but it never locked the file.
    // Asking only whether the id is alive would make zdk wait for a process that has nothing to do
    // with it.
    QTest::newRow("of a killed run whose id another process took")
        << QByteArray::number(QCoreApplication::applicationPid()) + "\nzdk\n";
}

void TestZdk::a_lock_file_nobody_holds_stands_in_no_ones_way() {
    QFETCH(QByteArray, content);
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    // The lock of in.bin is the hidden file .in.bin.lock in the same folder. It is put there by
    // hand, with no process holding it.
    ws_->write_file(QStringLiteral(".in.bin.lock"), content);
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                         QStringLiteral("--in-place")});
    // An empty standard error also means that the run did not announce a wait. Afterwards the old
    // lock file must be gone, not left for the next run to puzzle over.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(value_in(input, QStringLiteral("uart_baud")), QStringLiteral("115200"));
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral(".in.bin.lock"))));
}

void TestZdk::a_wait_for_another_writer_is_said_and_a_signal_ends_it_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("name");
    QTest::newRow("Ctrl+C") << int(SIGINT) << "SIGINT";
    QTest::newRow("a cancelled pipeline") << int(SIGTERM) << "SIGTERM";
    QTest::newRow("a closed terminal") << int(SIGHUP) << "SIGHUP";
}

// A build script holds the file: zdk says once whom it waits for, and a stop signal ends the
// wait while that writer still works, leaving nothing behind.
void TestZdk::a_wait_for_another_writer_is_said_and_a_signal_ends_it() {
    QFETCH(int, signal);
    QFETCH(QString, name);
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QByteArray before = hash(input);
    const QString lock = ws_->file(QStringLiteral(".in.bin.lock"));
    // The two lines are the process id and the program name that the waiting message is expected
    // to quote. Whether the lock is held is a separate matter: the flock process below does that.
    ws_->write_file(QStringLiteral(".in.bin.lock"), "4242\nbuildscript\n");
    const std::unique_ptr<QProcess> holder = hold_lock(lock);
    QVERIFY(holder && OwnerLock::is_held(lock));

    QProcess* waiting = start({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                               QStringLiteral("--in-place")});
    QByteArray said;
    // Each read takes what has arrived off the channel, so the pieces are added up in `said`; the
    // word looked for may come in any of them. The signal must not be sent before the wait has
    // begun.
    QTRY_VERIFY_WITH_TIMEOUT((said += waiting->readAllStandardError()).contains("waiting"), 30000);
    QCOMPARE(::kill(static_cast<pid_t>(waiting->processId()), signal), 0);
    const Run run = finish(waiting);
    // The other writer is still at work, so it was the signal that ended the wait and not a
    // released lock.
    QCOMPARE(holder->state(), QProcess::Running);
    stop(holder.get());
    QCOMPARE(run.status, 128 + signal);
    // Joins what was read during the wait with what finish() found. The chip note is then taken
    // out here, because finish() only looks at the front of its own part. The exact comparison
    // also shows that the wait was announced only once.
    QString all = QString::fromUtf8(said) + run.err;
    all.remove(QRegularExpression(QStringLiteral("^zdk set: chip [^\n]*\n")));
    QCOMPARE(all, QStringLiteral("zdk: waiting for %1, which buildscript (process 4242) is writing "
                                 "(up to 600 s; Ctrl+C stops)\nzdk set: stopped by %2\n")
                      .arg(input, name));
    QCOMPARE(hash(input), before);
    QCOMPARE(hidden_entries(ws_->path()).filter(QStringLiteral(".tmp-")), QStringList());
}

// A zdk in another process namespace has process ids of its own: its private folder, named
// after an id nothing on this side has, lives while it holds the folder's lock.
void TestZdk::a_private_folder_lives_while_its_run_holds_it() {
    const QString alive = tmp_ + QStringLiteral("/zdk-55-AbCdEf");
    const QString dead = tmp_ + QStringLiteral("/zdk-56-XyZ123");
    // Both folders are made alike, each with a .alive file; the only difference will be the lock
    // on one of them. The decision must therefore come from the lock and not from the id in the
    // folder's name.
    for (const QString& folder : {alive, dead}) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/work")));
        QFile file(folder + QStringLiteral("/.alive"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const std::unique_ptr<QProcess> holder = hold_lock(alive + QStringLiteral("/.alive"));
    QVERIFY(holder);
    // Any run clears up, even one that only reads. The locked folder must stay and the other must
    // go.
    const Run run = zdk({QStringLiteral("info"), sample(QStringLiteral("ze7560_lpddr4x.bin"))});
    QCOMPARE(run.status, 0);
    QVERIFY(QFileInfo(alive + QStringLiteral("/work")).isDir());
    QVERIFY(!QFileInfo::exists(dead));
    stop(holder.get());
    // Removed by the test itself, since cleanup() insists on an empty TMPDIR.
    QVERIFY(QDir(alive).removeRecursively());
}

// A zdk under unshare -p waits for a writer: a zdk on the host side, to which its process id
// means nothing, leaves its private folder alone, and it finishes its write once the writer
// is done.
void TestZdk::a_run_in_another_process_namespace_keeps_its_folder() {
    if (::geteuid() != 0)
        QSKIP("a process namespace of its own takes root");
    QProcess probe;
    // Tries the namespace with a trivial program first, because it can be forbidden even to root,
    // for example in a container.
    probe.start(QStringLiteral("unshare"), {"-p", "-f", "--mount-proc", "true"});
    if (!probe.waitForFinished() || probe.exitCode() != 0)
        QSKIP("unshare -p cannot make a process namespace here");
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QString lock = ws_->file(QStringLiteral(".in.bin.lock"));
    // Holding the image's lock from outside keeps the run in the namespace waiting, with its
    // private folder in use, for as long as the test needs.
    const std::unique_ptr<QProcess> holder = hold_lock(lock);
    QVERIFY(holder && OwnerLock::is_held(lock));

    auto* inside = new QProcess(this);
    inside->setProcessEnvironment(run_environment());
    // Some processes first, so that the run's id inside is none that the test gives it here.
    inside->start(QStringLiteral("unshare"),
                  {"-p", "-f", "--mount-proc", "sh", "-c",
                   "for i in 1 2 3 4 5 6 7 8 9 10; do /bin/true; done; \"$0\" \"$@\"",
                   staged_dir() + QStringLiteral("/zdk"), "set", input, "uart_baud=115200",
                   "--in-place"});
    QByteArray said;
    // Once the wait is announced the run has its private folder, which the next lines count.
    QTRY_VERIFY_WITH_TIMEOUT((said += inside->readAllStandardError()).contains("waiting"), 30000);
    const QStringList folders = QDir(tmp_).entryList({QStringLiteral("zdk-*")}, QDir::Dirs);
    QCOMPARE(folders.size(), 1);

    const Run host = zdk({QStringLiteral("info"), sample(QStringLiteral("ze7560_lpddr4x.bin"))});
    QCOMPARE(host.status, 0);
    // The list is the same as before the host-side run: the foreign folder is still there, and the
    // host-side run has removed its own.
    QCOMPARE(QDir(tmp_).entryList({QStringLiteral("zdk-*")}, QDir::Dirs), folders);

    // The lock becomes free and the waiting run can go on. Its success shows that the files in its
    // private folder were still there.
    stop(holder.get());
    const Run run = finish(inside);
    QVERIFY2(run.status == 0, qPrintable(QString::fromUtf8(said) + run.err));
    QCOMPARE(value_in(input, QStringLiteral("uart_baud")), QStringLiteral("115200"));
}

void TestZdk::a_fault_inside_the_tool_is_no_bad_image_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QStringList>("fault");
    // At the sync, where a full disk shows when the blocks are allocated late.
    const QStringList no_room{"-e", "trace=fdatasync,fsync", "-e",
                              "inject=fdatasync,fsync:error=ENOSPC"};
    // Only reads of the input file fail. Without -P the tool's own start, which reads its shared
    // libraries, would fail first and it would never reach the image.
    const QStringList read_error{"-P", "@in", "-e", "trace=read", "-e", "inject=read:error=EIO"};
    // EMFILE when opening the input: too many files are open. The image is fine, so a script must
    // not be told otherwise. -P again limits the fault to that one path.
    const QStringList no_handle{"-P",           "@in", "-e",
                                "trace=openat", "-e",  "inject=openat:error=EMFILE"};
    QTest::newRow("dump, full disk") << "dramkit"
                                     << "ze7560_lpddr4x.bin" << no_room;
    QTest::newRow("dump, read error") << "dramkit"
                                      << "ze7560_lpddr4x.bin" << read_error;
    QTest::newRow("dump, no file handle left") << "dramkit"
                                               << "ze7560_lpddr4x.bin" << no_handle;
    QTest::newRow("unpack, full disk") << "ldrjoin"
                                       << "ze7560_boot_loader.bin" << no_room;
    QTest::newRow("unpack, read error") << "ldrjoin"
                                        << "ze7560_boot_loader.bin" << read_error;
}

// ENOSPC, EIO or EMFILE met inside the tool while zdk's own probe finds the folder and the
// input sound: the tool's fault code makes it exit 3, never "not a DDR bin or loader image".
void TestZdk::a_fault_inside_the_tool_is_no_bad_image() {
    QFETCH(QString, tool);
    QFETCH(QString, sample);
    QFETCH(QStringList, fault);
    if (!strace_runs())
        QSKIP("the faults are injected with strace, which cannot run here");
    const QString input = copy_of(sample, QStringLiteral("in.bin"));
    // Here "@in" stands for the whole path of the input, not for the workspace. It is replaced in
    // each option of the list.
    fault.replaceInStrings(QStringLiteral("@in"), input);
    QByteArray options;
    // Each option goes into the script in single quotes, so the shell passes brackets, commas and
    // equals signs on to strace as they are.
    for (const QString& option : fault)
        options += " '" + option.toLocal8Bit() + "'";
    // A leak checker cannot work under a tracer, so a sanitizer build's tool runs without one.
    ws_->write_script(QStringLiteral("resource/tools/") + tool,
                      "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"\n"
                      "exec strace -f -qq -o '" +
                          ws_->file(QStringLiteral("strace.log")).toLocal8Bit() + "'" + options +
                          " '" +
                          (staged_dir() + QStringLiteral("/resource/tools/") + tool).toLocal8Bit() +
                          "' \"$@\"\n");
    const QByteArray before = hash(input);
    const Run run = zdk({QStringLiteral("info"), input, QStringLiteral("--resources"),
                         ws_->file(QStringLiteral("resource"))});
    // Without an injected fault the rest would prove nothing, so the log must show that one took
    // place.
    QVERIFY2(ws_->read_file(QStringLiteral("strace.log")).contains("(INJECTED)"),
             "no fault was injected");
    // Exit code 3 tells a script to look at the machine and not at the image. The tool's own code
    // has to appear in the message too.
    QVERIFY2(run.status == 3, qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral(": the tool failed: exited with code 3")),
             qPrintable(run.err));
    QCOMPARE(hash(input), before);
}

void TestZdk::a_name_as_long_as_the_system_allows_is_written_data() {
    QTest::addColumn<QString>("name");
    const QString suffix = QStringLiteral(".bin");
    // Seven bytes of prefix, 244 letters and four of suffix make 255, the longest name common
    // Linux file systems take. The second row gets there with 7 + 80 * 3 + 4 + 4.
    QTest::newRow("255 ASCII bytes")
        << QStringLiteral("ze7560_") + QString(255 - 7 - 4, QLatin1Char('a')) + suffix;
    // 3-byte characters: a name cut to fit must not end in half of one.
    QTest::newRow("255 bytes of UTF-8")
        << QStringLiteral("ze7560_") + QString(80, QChar(0x677F)) + QStringLiteral("abcd") + suffix;
}

void TestZdk::a_name_as_long_as_the_system_allows_is_written() {
    QFETCH(QString, name);
    // Counted in encoded bytes, as the limit is one of bytes and not of characters. It also guards
    // the arithmetic in the table.
    QCOMPARE(QFile::encodeName(name).size(), 255);
    // A temporary or lock name made by adding something to 255 bytes would be too long to create,
    // so such names have to be shortened. The run must work for a file replaced in place as well
    // as for a new one.
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), name);
    QVERIFY(!input.isEmpty());
    const Run in_place = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                              QStringLiteral("--in-place")});
    QVERIFY2(in_place.status == 0, qPrintable(in_place.err));
    QCOMPARE(value_in(input, QStringLiteral("uart_baud")), QStringLiteral("115200"));
    const QString other = ws_->file(QStringLiteral("out/") + name);
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("out"))));
    const Run output = zdk({QStringLiteral("set"), input, QStringLiteral("debug_level=3"),
                            QStringLiteral("-o"), other});
    QVERIFY2(output.status == 0, qPrintable(output.err));
    QCOMPARE(value_in(other, QStringLiteral("debug_level")), QStringLiteral("3"));
    QCOMPARE(hidden_entries(ws_->path()).filter(QStringLiteral(".tmp-")), QStringList());
}

// The new file is renamed into place and only the folder's sync fails: the run says the file
// is written, and the file holds the new value.
void TestZdk::a_folder_sync_that_fails_after_the_rename_says_written() {
    if (!strace_runs())
        QSKIP("the fault is injected with strace, which cannot run here");
    const QString input = copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("in.bin"));
    const QString out = ws_->file(QStringLiteral("out.bin"));
    auto* process = new QProcess(this);
    process->setProcessEnvironment(run_environment(QString(), true));
    // -P names the folder, so only the sync of the folder itself gets the error; the sync of the
    // new file still works. That places the fault after the rename.
    process->start(QStringLiteral("strace"),
                   {"-f", "-qq", "-o", ws_->file(QStringLiteral("strace.log")), "-P", ws_->path(),
                    "-e", "trace=fsync", "-e", "inject=fsync:error=EIO",
                    staged_dir() + QStringLiteral("/zdk"), "set", input, "uart_baud=115200", "-o",
                    out, "--quiet"});
    const Run run = finish(process);
    QVERIFY2(ws_->read_file(QStringLiteral("strace.log")).contains("(INJECTED)"),
             "no fault was injected");
    QCOMPARE(run.err, QStringLiteral("zdk set: %1: written, but the folder could not be synced: "
                                     "Input/output error\n")
                          .arg(out));
    // Still a failure, because the new name might not survive a power cut. The wording, and the
    // value read back, tell the caller that the file is nevertheless there.
    QCOMPARE(run.status, 3);
    QCOMPARE(value_in(out, QStringLiteral("uart_baud")), QStringLiteral("115200"));
}

// Something that takes no lock (an editor, a copy) writes the file while zdk works on it: the
// run stops before the rename and leaves that writer's bytes as they are.
void TestZdk::a_file_changed_during_the_run_is_left_alone() {
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const QByteArray real =
        (staged_dir() + QStringLiteral("/resource/tools/dramkit")).toLocal8Bit();
    // Singles out the dump of the user's own file, recognised by its path as third argument: the
    // real tool reads it, then one byte is added. All other calls go straight through. zdk
    // therefore holds values from before the change when it comes to replace the file.
    ws_->write_script(
        QStringLiteral("resource/tools/dramkit"),
        "if [ \"$1\" = -g ] && [ \"$3\" = \"" + input.toLocal8Bit() + "\" ]; then\n  " + real +
            " \"$@\" || exit $?\n  printf X >> \"$3\"\n  exit 0\nfi\nexec " + real + " \"$@\"\n");
    const QByteArray changed = ws_->read_file(QStringLiteral("ze7560_in.bin")) + "X";
    const Run run = zdk({QStringLiteral("set"), input, QStringLiteral("uart_baud=115200"),
                         QStringLiteral("--in-place"), QStringLiteral("--resources"),
                         ws_->file(QStringLiteral("resource"))});
    QCOMPARE(run.status, 3);
    QVERIFY2(run.err.contains(input + QStringLiteral(": changed while zdk ran")),
             qPrintable(run.err));
    // The extra byte must still be there. Replacing the file now would drop what the other program
    // wrote.
    QCOMPARE(ws_->read_file(QStringLiteral("ze7560_in.bin")), changed);
}

// A maker's tool that writes a value in a form of its own fails the read-back, which lists
// the value; --no-verify keeps the file all the same, and still looks: what the file holds is
// said on standard error, reported, and given as "held" in the JSON.
void TestZdk::no_verify_keeps_what_the_read_back_disputes() {
    const QString input =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const QByteArray real =
        (staged_dir() + QStringLiteral("/resource/tools/dramkit")).toLocal8Bit();
    ws_->write_script(QStringLiteral("resource/tools/dramkit"),
                      "if [ \"$1\" != -g ]; then\n  sed 's/^uart_baud=.*/uart_baud=9600/' \"$1\" > "
                      "\"$1.tidied\"\n  exec " +
                          real + " \"$1.tidied\" \"$2\"\nfi\nexec " + real + " \"$@\"\n");
    const QString out = ws_->file(QStringLiteral("out.bin"));
    const QStringList arguments{QStringLiteral("set"),
                                input,
                                QStringLiteral("uart_baud=115200"),
                                QStringLiteral("-o"),
                                out,
                                QStringLiteral("--resources"),
                                ws_->file(QStringLiteral("resource"))};
    // First without the waiver: the same command must fail with 3 and leave no output, so that
    // what follows is the effect of --no-verify alone.
    const Run refused = zdk(arguments);
    QCOMPARE(refused.status, 3);
    QVERIFY2(refused.err.contains(QStringLiteral("uart_baud: 115200 => 9600")),
             qPrintable(refused.err));
    QVERIFY(!QFileInfo::exists(out));
    const Run waived = zdk(arguments + QStringList{QStringLiteral("--no-verify")});
    QCOMPARE(waived.status, 0);
    QCOMPARE(value_in(out, QStringLiteral("uart_baud")), QStringLiteral("9600"));
    QVERIFY2(waived.err.contains(QStringLiteral("zdk set: %1 holds uart_baud=9600, not 115200 as "
                                                "asked\n")
                                     .arg(out)),
             qPrintable(waived.err));
    // The report gives what the file really holds, 9600, and not the 115200 that was asked for, so
    // a log of standard output is true as well.
    QVERIFY2(waived.out.contains(QStringLiteral("uart_baud: 1500000 => 9600\n")),
             qPrintable(waived.out));

    // Takes away the result of the run before, so the JSON run makes its own file anew.
    QFile::remove(out);
    const Run json =
        zdk(arguments + QStringList{QStringLiteral("--no-verify"), QStringLiteral("--format"),
                                    QStringLiteral("json")});
    QCOMPARE(json.status, 0);
    // In JSON the difference is part of the result: "to" is what was asked, "held" is what was
    // found. The sentence on standard error must then not appear as well.
    QVERIFY2(!json.err.contains(QStringLiteral("holds")), qPrintable(json.err));
    const QJsonArray changes = QJsonDocument::fromJson(json.out.toUtf8())
                                   .object()
                                   .value(QStringLiteral("changes"))
                                   .toArray();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().toObject().value(QStringLiteral("to")).toString(),
             QStringLiteral("115200"));
    QCOMPARE(changes.first().toObject().value(QStringLiteral("held")).toString(),
             QStringLiteral("9600"));
}

void TestZdk::a_pipeline_gets_nothing_wrong_and_nothing_silent_data() {
    // A loader written again without its third 473 component says so, as a fact, on stderr.
    const QString zu_dropped = QStringLiteral(
        "=zdk set: @out.bin: the new loader leaves out FlashTrust.bin (only the 471, 472, "
        "flash-data and flash-boot components are packed)\n");
    QTest::addColumn<QStringList>("arguments");
    // Goes to standard input. A value that begins with '@' names a workspace file whose bytes are
    // sent instead. An empty `chip` means that no note about the chip may be printed.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("written");
    // `out` and `err` are held exactly when they begin with '=', else contained; `written` is
    // the one file the run may add.
    const QStringList in{"set", "@ze7560_in.bin"};
    const QString kept = "@ze7560_in.bin is left as it was (chip ZE7560/ZE7561):\n  ";
    const QString report = "=ddr parameter modified：\nuart_baud: 1500000 => 115200\n";
    const QString zu_report = "=ddr parameter modified：\nuart_baud: 115200 => 1500000\n";
    // The words in brackets tell how the chip was found: from the file name, from --chip, or not
    // at all.
    const QString file_chip = "ZE7560/ZE7561 (file name)";

    QTest::newRow("newline inside a value")
        << in + QStringList{"mem_test_pattern=0x1\necc_en=7\ninit_timeout_ms=5", "-o", "@inj.bin"}
        << QByteArray() << 2 << "="
        << kept + "mem_test_pattern=0x1\\u000aecc_en=7\\u000ainit_timeout_ms=5: a line break or "
                  "other control character in the name or value\n"
        << file_chip << "";
    QTest::newRow("carriage return, forced")
        << in + QStringList{"uart_baud=115200\r", "--force"} << QByteArray() << 2 << "="
        << "uart_baud=115200\\u000d: a line break" << file_chip << "";
    QTest::newRow("tab in a name")
        << in + QStringList{"uart\tbaud=115200"} << QByteArray() << 2 << "="
        << "uart\\u0009baud=115200: a line break" << file_chip << "";
    // The text is split because a hexadecimal escape takes in all hex digits that follow: written
    // in one piece, the two zeros would become part of the escape. The byte 0x01 sits between 1152
    // and 00.
    QTest::newRow("control character from a parameter file")
        << QStringList{"apply", "@ze7560_in.bin", "-"}
        << QByteArray("uart_baud=1152\x01"
                      "00\n")
        << 2 << "="
        << "uart_baud=1152\\u000100: a line break" << file_chip << "";

    // The folder says ze7710, the file says ze7560. 2133 is beyond the 2112 of the ZE7560 table,
    // so the refusal shows that the file's own name decides and the folder does not.
    QTest::newRow("folder naming another chip")
        << QStringList{"set", "@ze7710_tree/ze7560_lpddr4x.bin", "lp4x_freq=2133"} << QByteArray()
        << 2 << "="
        << "lp4x_freq=2133: outside the allowed range 0-2112" << file_chip << "";
    // With two chips in one name either choice could be wrong, so zdk must ask for --chip. No chip
    // note is expected, since none was chosen.
    QTest::newRow("two chips named")
        << QStringList{"set", "@ze7560_or_ze7710.bin", "uart_baud=115200"} << QByteArray() << 2
        << "="
        << "=zdk set: @ze7560_or_ze7710.bin: the file name names the chips ZE7710 and "
           "ZE7560/ZE7561; name the chip with --chip\n"
        << ""
        << "";
    QTest::newRow("upper case name")
        << QStringList{"set", "@ZE7560_UPPER.bin", "lp4x_freq=2120"} << QByteArray() << 2 << "="
        << "outside the allowed range 0-2112" << file_chip << "";
    QTest::newRow("second name in any case")
        << QStringList{"set", "@board.bin", "lp4x_freq=2120", "--chip", "ze7561"} << QByteArray()
        << 2 << "="
        << "(chip ZE7560/ZE7561)"
        << "ZE7560/ZE7561 (--chip)"
        << "";
    QTest::newRow("loader in a folder naming another chip")
        << QStringList{"set", "@chips/ze6100-builds/zu2600_ldr.bin", "uart_baud=1500000", "-o",
                       "@out.bin"}
        << QByteArray() << 0 << zu_report << zu_dropped << "ZU2600/ZU2601 (file name)"
        << "out.bin";
    // boot.bin is a loader for chip code 2600, as its header says. Packing it with the options of
    // another chip has to be refused even though --chip asked for that.
    QTest::newRow("loader of another chip")
        << QStringList{"set", "@boot.bin", "uart_baud=115200", "--chip", "ZE7560"} << QByteArray()
        << 2 << "="
        << "@boot.bin: the loader's header names the chip code 2600, not chip ZE7560/ZE7561 "
           "(--chip)"
        << "ZE7560/ZE7561 (--chip)"
        << "";
    QTest::newRow("loader by the second name")
        << QStringList{"set",    "@boot.bin", "uart_baud=1500000", "--chip",
                       "zu2601", "-o",        "@out.bin"}
        << QByteArray() << 0 << zu_report << zu_dropped << "ZU2600/ZU2601 (--chip)"
        << "out.bin";
    // --quiet silences the note and the report but not a loss: a component that the new loader
    // would not contain is still named. In a dry run the sentence says "would leave out" and names
    // the default output file.
    QTest::newRow("quiet still says what a loader would lose")
        << QStringList{"set",    "@boot.bin", "uart_baud=115200", "--chip",
                       "zu2600", "--dry-run", "--quiet"}
        << QByteArray() << 0 << "="
        << "=zdk set: @boot_new.bin: the new loader would leave out FlashTrust.bin (only the "
           "471, 472, flash-data and flash-boot components are packed)\n"
        << ""
        << "";
    QTest::newRow("quiet says neither chip nor report")
        << in + QStringList{"uart_baud=115200", "--quiet"} << QByteArray() << 0 << "="
        << "="
        << ""
        << "ze7560_in_new.bin";

    // The misspelt name is intended. A name the image lacks must stop the run and be shown, since
    // skipping it silently would leave the user believing that the value was set.
    QTest::newRow("typo in a parameter file")
        << QStringList{"apply", "@ze7560_in.bin", "-"} << QByteArray("uart_buad=115200\n") << 2
        << "="
        << "@ze7560_in.bin is left as it was: - names parameters it lacks (--force skips "
           "them):\n  uart_buad\n"
        << file_chip << "";
    // Nothing is trimmed around the equals sign: the name is "uart_baud" with a space behind it,
    // which no parameter has. The message keeps the space, so the cause can be seen.
    QTest::newRow("spaces around =")
        << QStringList{"apply", "@ze7560_in.bin", "@spaced.txt"} << QByteArray() << 2 << "="
        << "lacks (--force skips them):\n  uart_baud \n"
        << file_chip << "";
    QTest::newRow("a DDR bin as the parameter file")
        << QStringList{"apply", "@ze7560_in.bin", "@ze7560_in.bin"} << QByteArray() << 2 << "="
        << "=zdk apply: @ze7560_in.bin: not a parameter file: it holds NUL bytes\n"
        << ""
        << "";
    QTest::newRow("a name that is not UTF-8")
        << QStringList{"apply", "@ze7560_in.bin", "-"} << QByteArray("uart_baud=115200\nb\xe9=1\n")
        << 2 << "="
        << "=zdk apply: -: not a parameter file: line 2 is no name=value line in UTF-8\n"
        << ""
        << "";
    QTest::newRow("forced, the missing names skipped")
        << QStringList{"apply", "@ze7560_in.bin", "-", "--force"}
        << QByteArray("uart_buad=1\nuart_baud=115200\n") << 0 << report
        << "=zdk apply: skipped, not in @ze7560_in.bin: uart_buad\n"
        << file_chip << "ze7560_in_new.bin";

    // A leading space and a minus zero both have a numeric value inside the range. They are
    // refused for their spelling, because the DDR-bin tool would not read them in the same way.
    QTest::newRow("a space before a number")
        << in + QStringList{"lp4x_freq= 50"} << QByteArray() << 2 << "="
        << "lp4x_freq= 50: not written as the DDR-bin tool reads numbers" << file_chip << "";
    QTest::newRow("minus zero") << in + QStringList{"lp4x_freq=-0"} << QByteArray() << 2 << "="
                                << "lp4x_freq=-0: not written as the DDR-bin tool" << file_chip
                                << "";
    // No table rule limits mem_test_pattern, so the text gets as far as the tool, and the tool
    // refuses it. That makes it exit code 3, with the tool's own explanation in the message.
    QTest::newRow("the tool refuses a free value")
        << in + QStringList{"mem_test_pattern=hello"} << QByteArray() << 3 << "="
        << "/tools/dramkit: the tool failed: exited with code 2: the value of mem_test_pattern: "
           "dramkit: mem_test_pattern: 'hello' is not a whole number\n"
        << file_chip << "";

    QTest::newRow("a dump tool that crashed")
        << in + QStringList{"uart_baud=115200", "--resources", "@crash"} << QByteArray() << 3 << "="
        << "@crash/tools/dramkit: the tool failed: crashed" << file_chip << "";
    // Code 2 is the tool's way of refusing a file, so here the image is to blame and zdk exits
    // with 2. The row after the next one has the same words with code 1 and expects 3.
    QTest::newRow("a dump tool that refused the file")
        << QStringList{"get", "@ze7560_in.bin", "uart_baud", "--resources", "@refuse"}
        << QByteArray() << 2 << "="
        << "@ze7560_in.bin: not a DDR bin or loader image: the DDR-bin tool refused it: exited "
           "with code 2: not a DDR bin"
        << ""
        << "";
    // A code that is not the refusal code may be a fault inside the tool: the image is not
    // called bad.
    QTest::newRow("a dump tool that failed with a code of its own")
        << QStringList{"get", "@ze7560_in.bin", "uart_baud", "--resources", "@unknown"}
        << QByteArray() << 3 << "="
        << "@unknown/tools/dramkit: the tool failed: exited with code 1: not a DDR bin"
        << ""
        << "";
    // A tool that reports success but writes nothing must not pass for an image without
    // parameters.
    QTest::newRow("a dump tool that wrote no dump is the tool's failure")
        << QStringList{"get", "@ze7560_in.bin", "uart_baud", "--resources", "@silent"}
        << QByteArray() << 3 << "="
        << "=zdk get: @silent/tools/dramkit: the tool failed: it wrote no dump: exited with "
           "code 0\n"
        << ""
        << "";
    QTest::newRow("an unpack listing too short to name the components")
        << QStringList{"info", "@boot.bin", "--resources", "@short"} << QByteArray() << 2 << "="
        << "=zdk info: @boot.bin: not a loader image the boot-image tool can unpack: the unpack "
           "listing has 2 lines, too few to name the components\n"
        << "Other (no chip in the file name)"
        << "";
    QTest::newRow("export to a file and as JSON")
        << QStringList{"export", "@ze7560_in.bin", "-o", "@p.txt", "--format", "json"}
        << QByteArray() << 2 << "="
        << "give one of them"
        << ""
        << "";
    QTest::newRow("empty -o") << in + QStringList{"uart_baud=115200", "-o", ""} << QByteArray() << 2
                              << "="
                              << "=zdk set: -o: an empty file name\n"
                              << ""
                              << "";
    QTest::newRow("empty export -o")
        << QStringList{"export", "@ze7560_in.bin", "-o", ""} << QByteArray() << 2 << "="
        << "=zdk export: -o: an empty file name\n"
        << ""
        << "";
    QTest::newRow("empty --resources")
        << QStringList{"get", "@ze7560_in.bin", "uart_baud", "--resources", ""} << QByteArray() << 2
        << "="
        << "=zdk get: --resources: an empty folder name\n"
        << ""
        << "";
    QTest::newRow("empty FILE") << QStringList{"info", ""} << QByteArray() << 2 << "="
                                << "an empty argument"
                                << ""
                                << "";

    QTest::newRow("dry run") << in + QStringList{"uart_baud=115200", "--dry-run"} << QByteArray()
                             << 0 << report << "=" << file_chip << "";
    // The dry run goes through the same checks: 115201 is refused here just as in a real run.
    QTest::newRow("dry run of a refused value")
        << in + QStringList{"uart_baud=115201", "--dry-run"} << QByteArray() << 2 << "="
        << "uart_baud=115201: not one of the allowed values" << file_chip << "";
    QTest::newRow("dry run onto a folder")
        << in + QStringList{"uart_baud=115200", "--dry-run", "-o", "@samples"} << QByteArray() << 2
        << "="
        << "@samples: not a regular file" << file_chip << "";
    // The image arrives on standard input, where there is no file name to take a chip from; --chip
    // supplies it.
    QTest::newRow("show from standard input")
        << QStringList{"show", "-", "--chip", "ZE7560", "--format", "csv"}
        << QByteArray("@ze7560_in.bin") << 0 << "\nlp4x_freq,2112,0-2112,"
        << "="
        << "ZE7560/ZE7561 (--chip)"
        << "";
    QTest::newRow("export to standard output from standard input")
        << QStringList{"export", "-", "-o", "-"} << QByteArray("@ze7560_in.bin") << 0
        << "uart_baud=1500000\n"
        << "="
        << ""
        << "";
    // With --quiet and --verbose together the trace is still printed, and the result on standard
    // output stays the bare value.
    QTest::newRow("global options before the command")
        << QStringList{"--verbose", "--quiet", "get", "@ze7560_in.bin", "uart_baud"} << QByteArray()
        << 0 << "=1500000\n"
        << "/dramkit -g "
        << ""
        << "";
    QTest::newRow("help for a command")
        << QStringList{"help", "apply"} << QByteArray() << 0 << "Usage: zdk apply FILE PARAMS.txt"
        << "="
        << ""
        << "";
    // -v is refused rather than taken for a version or for verbose; the version has -V, which a
    // later row checks.
    QTest::newRow("-v is no version") << QStringList{"-v"} << QByteArray() << 2 << "="
                                      << "zdk: unknown option -v\n"
                                      << ""
                                      << "";
    QTest::newRow("an unknown option is called one")
        << QStringList{"--bogus"} << QByteArray() << 2 << "="
        << "zdk: unknown option --bogus\n"
        << ""
        << "";
    // One command line for every command: ZDK="zdk --chip $C".
    QTest::newRow("--chip before get")
        << QStringList{"--chip", "ZE7560", "get", "@ze7560_in.bin", "uart_baud"} << QByteArray()
        << 0 << "=1500000\n"
        << "="
        << ""
        << "";
    QTest::newRow("--chip before diff")
        << QStringList{"--chip=ze7561", "diff", "@ze7560_in.bin", "@ze7560_in.bin"} << QByteArray()
        << 0 << "="
        << "="
        << ""
        << "";
    QTest::newRow("--chip before export")
        << QStringList{"--chip", "ZE7560", "export", "@ze7560_in.bin"} << QByteArray() << 0
        << "uart_baud=1500000\n"
        << "="
        << ""
        << "";
    // get needs no chip for its work, yet a wrong one is an error all the same, so a typing
    // mistake in a shared command line does not go unnoticed.
    QTest::newRow("an unknown --chip is refused by every command")
        << QStringList{"--chip", "ZE9999", "get", "@ze7560_in.bin", "uart_baud"} << QByteArray()
        << 2 << "="
        << "zdk get: unknown chip ZE9999; "
        << ""
        << "";
    QTest::newRow("-V is the version") << QStringList{"-V"} << QByteArray() << 0 << "=zdk 1.0.2\n"
                                       << "="
                                       << ""
                                       << "";
    QTest::newRow("info says the chip and why") << QStringList{"info", "@board.bin"} << QByteArray()
                                                << 0 << "\nchip: Other (no chip in the file name)\n"
                                                << "="
                                                << "Other (no chip in the file name)"
                                                << "";
}

void TestZdk::a_pipeline_gets_nothing_wrong_and_nothing_silent() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, chip);
    QFETCH(QString, written);
    const QString image =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("ze7710_tree"))));
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("chips/ze6100-builds"))));
    // Pairs of sample and target, parted by a colon. The content of a copy says nothing of its
    // name here: several targets are the same image under names that lead to different chips.
    const QStringList copies = {
        QStringLiteral("ze7560_lpddr4x.bin:ze7710_tree/ze7560_lpddr4x.bin"),
        QStringLiteral("ze7560_lpddr4x.bin:ze7560_or_ze7710.bin"),
        QStringLiteral("ze7560_lpddr4x.bin:ZE7560_UPPER.bin"),
        QStringLiteral("ze7560_lpddr4x.bin:board.bin"),
        QStringLiteral("zu2600_ldr_loader.bin:chips/ze6100-builds/zu2600_ldr.bin"),
        QStringLiteral("zu2600_ldr_loader.bin:boot.bin")};
    for (const QString& copy : copies)
        QVERIFY(!copy_of(copy.section(QLatin1Char(':'), 0, 0), copy.section(QLatin1Char(':'), 1))
                     .isEmpty());
    ws_->write_file(QStringLiteral("spaced.txt"), "uart_baud = 115200\n");
    // Five resource folders with good tables, each spoilt only by one script in the place of a
    // tool below. Whatever goes wrong in such a row comes from that tool's behaviour.
    for (const QString& folder :
         {QStringLiteral("crash"), QStringLiteral("refuse"), QStringLiteral("unknown"),
          QStringLiteral("silent"), QStringLiteral("short")}) {
        QVERIFY(QDir().mkpath(ws_->file(folder + QStringLiteral("/config"))));
        for (const QString& table :
             QDir(staged_dir() + QStringLiteral("/resource/config")).entryList(QDir::Files))
            QVERIFY(QFile::copy(staged_dir() + QStringLiteral("/resource/config/") + table,
                                ws_->file(folder + QStringLiteral("/config/") + table)));
    }
    // The shell kills itself with SIGSEGV, so zdk sees a process ended by a signal and not one
    // that exited with a code.
    ws_->write_script(QStringLiteral("crash/tools/dramkit"), "kill -SEGV $$\n");
    ws_->write_script(QStringLiteral("refuse/tools/dramkit"), "echo 'not a DDR bin'\nexit 2\n");
    ws_->write_script(QStringLiteral("unknown/tools/dramkit"), "echo 'not a DDR bin'\nexit 1\n");
    ws_->write_script(QStringLiteral("silent/tools/dramkit"), "exit 0\n");
    ws_->write_script(QStringLiteral("short/tools/ldrjoin"), "printf 'unpacking\\ndone\\n'\n");
    // Takes its text by value, so the rows' strings stay as they are and the replaced copy is
    // returned.
    const auto at = [this](QString text) {
        return text.replace(QLatin1Char('@'), ws_->path() + QLatin1Char('/'));
    };
    for (QString& argument : arguments)
        argument = at(argument);
    if (input.startsWith('@'))
        input = ws_->read_file(QString::fromUtf8(input.mid(1)));
    // Taken after all set-up files exist, so any difference later on was made by the run.
    const QStringList before = QDir(ws_->path()).entryList(QDir::Files | QDir::Hidden);
    const QByteArray image_before = hash(image);

    QProcess* process = start(arguments);
    process->write(input);
    // Ends the input. A command that reads from "-" would otherwise wait for more until finish()
    // gives up.
    process->closeWriteChannel();
    const Run run = finish(process);
    QCOMPARE(run.status, status);
    // With '=' in front the whole text must match, otherwise the expected part must occur
    // somewhere. A lone "=" thus demands an empty stream, while an empty expectation would accept
    // anything.
    const auto holds = [&at](const QString& got, const QString& expected) {
        return expected.startsWith(QLatin1Char('=')) ? got == at(expected.mid(1))
                                                     : got.contains(at(expected));
    };
    QVERIFY2(holds(run.out, out), qPrintable(run.out));
    QVERIFY2(holds(run.err, err), qPrintable(run.err));
    QCOMPARE(run.chip, chip);
    // Only the trace that --verbose asks for names the private folder.
    QVERIFY2(arguments.contains("--verbose") || !run.err.contains(tmp_), qPrintable(run.err));
    QCOMPARE(hash(image), image_before);
    QStringList after = QDir(ws_->path()).entryList(QDir::Files | QDir::Hidden);
    // The one file the row allows is taken out of the list, and its absence is a failure too. What
    // remains must equal the list from before, so an unannounced file fails the row.
    if (!written.isEmpty())
        QVERIFY2(after.removeOne(written), qPrintable(written));
    QCOMPARE(after, before);
}

// One shape: file, kind and chip, then the command's fields; a missing value is null and no
// empty-cell marker leaks out; an error is a JSON object on standard error.
void TestZdk::json_results_share_one_shape() {
    const QString image =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const QByteArray before = hash(image);
    const QString json = QStringLiteral("--format=json");
    // Each command asks for JSON, and they all share one image, so file, kind and chip must be the
    // same in all seven results.
    const QList<QStringList> commands = {{"info", image, json},
                                         {"get", image, "uart_baud", json},
                                         {"show", image, json, "--type", "ALL"},
                                         {"export", image, json},
                                         {"diff", image, sample("ze7710_lpddr5.bin"), json},
                                         {"set", image, "uart_baud=115200", "--dry-run", json},
                                         {"apply", image, "-", "--dry-run", json}};
    QHash<QString, QJsonObject> results;
    for (const QStringList& arguments : commands) {
        QProcess* process = start(arguments);
        // Meant for `apply -`, the one command here that reads standard input. The others get the
        // same bytes and must not be disturbed by them.
        process->write("uart_baud=921600\n");
        process->closeWriteChannel();
        const Run run = finish(process);
        // diff reports by its exit code that the two files differ, which is a result and not a
        // failure.
        QVERIFY2(run.status == 0 || (arguments.first() == "diff" && run.status == 1),
                 qPrintable(run.err));
        QCOMPARE(run.err, QString());
        // The chip and its reason are fields of the object. A note on standard error as well would
        // be noise for a program that reads the result.
        QCOMPARE(run.chip, QString());
        QJsonParseError error{};
        const QJsonObject object = QJsonDocument::fromJson(run.bytes, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object[QStringLiteral("file")].toString(), image);
        QCOMPARE(object[QStringLiteral("kind")].toString(), QStringLiteral("ddr_bin"));
        QCOMPARE(object[QStringLiteral("chip")].toString(), QStringLiteral("ZE7560/ZE7561"));
        results.insert(arguments.first(), object);
    }
    QCOMPARE(results["info"]["chip_reason"].toString(), QStringLiteral("file name"));
    QCOMPARE(results["get"]["values"][0]["value"].toString(), QStringLiteral("1500000"));
    QCOMPARE(results["export"]["params"].toArray().size(), 133);
    QCOMPARE(results["diff"]["changed"][0]["name"].toString(), QStringLiteral("lp5_freq"));
    QCOMPARE(results["set"]["changes"][0]["to"].toString(), QStringLiteral("115200"));
    // A dry run writes nothing, and the field is there with null instead of being left out.
    QVERIFY(results["set"]["written"].isNull());
    QCOMPARE(results["apply"]["changes"][0]["to"].toString(), QStringLiteral("921600"));
    // Counts rows without a value. null must be the only sign of that: a cell holding a single
    // space is how an empty table cell could leak through, and each key is checked for it.
    int missing = 0;
    for (const QJsonValue row : results["show"]["rows"].toArray()) {
        missing += row["value"].isNull() ? 1 : 0;
        for (const QString& key : row.toObject().keys())
            QVERIFY2(row[key].isNull() || row[key].toString() != QStringLiteral(" "),
                     qPrintable(key));
    }
    QVERIFY(missing > 0); // the ALL view lists DDR2 rows this LPDDR4X bin lacks
    QCOMPARE(hash(image), before);

    // A refusal leaves standard output empty and puts one JSON object on standard error, whose
    // "exit" repeats the process's own code.
    const Run refused = zdk({"set", image, "uart_baud=115201", json});
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.out, QString());
    const QJsonObject error = QJsonDocument::fromJson(refused.err.toUtf8()).object();
    QCOMPARE(error["file"].toString(), image);
    QCOMPARE(error["exit"].toInt(), 2);
    QVERIFY(error["error"].toString().contains("uart_baud=115201: not one of the allowed values"));

    // A wrong option is found before any image is read. The answer must be JSON even so, although
    // --format stands behind the wrong option.
    const Run usage = zdk({"get", image, "uart_baud", "--fast", "--format", "json"});
    QCOMPARE(usage.status, 2);
    const QJsonObject unknown = QJsonDocument::fromJson(usage.err.toUtf8()).object();
    QVERIFY(unknown["error"].toString().startsWith("Unknown option 'fast'."));
    QCOMPARE(unknown["exit"].toInt(), 2);

    // Before any command is found, as after: the refusal is one JSON object, without the usage.
    for (const QStringList& arguments :
         {QStringList{"--format", "json", "bogus"}, QStringList{"bogus", "--format=json"},
          QStringList{"--format", "json"}, QStringList{"--format", "json", "--bogus"}}) {
        const Run refused = zdk(arguments);
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.out, QString());
        QJsonParseError parsed{};
        const QJsonObject object = QJsonDocument::fromJson(refused.err.toUtf8(), &parsed).object();
        QVERIFY2(parsed.error == QJsonParseError::NoError, qPrintable(refused.err));
        QCOMPARE(object["exit"].toInt(), 2);
        // No command got as far as a file, so the field is null.
        QVERIFY(object["file"].isNull());
        QVERIFY(!object["error"].toString().isEmpty());
    }
}

// A script must never reject a good image because the disk was full: a small tmpfs, filled,
// as the temporary folder.
void TestZdk::a_full_temporary_folder_is_no_bad_image() {
    const QString full = ws_->file(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(full));
    // Tried with the mount program and skipped when refused, so the test does not insist on root
    // by itself.
    if (QProcess::execute(QStringLiteral("mount"),
                          {"-t", "tmpfs", "-o", "size=64k", "tmpfs", full}) != 0)
        QSKIP("mounting a tmpfs is not permitted here");
    // Unmounts on each way out, including a failed check, which returns from the middle of the
    // test; the workspace could not be removed with the mount still in it.
    const auto unmount = qScopeGuard([&full] { QProcess::execute("umount", {full}); });
    QFile filler(full + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    // The file is buffered, so write() alone may succeed with the data still in memory. flush()
    // brings the refusal of the full disk to light and ends the loop.
    while (filler.write(QByteArray(4096, 'x')) > 0 && filler.flush()) {
    }
    filler.close();
    // What the filler left, down to the last block, goes to a second file.
    QFile rest(full + QStringLiteral("/rest"));
    QVERIFY(rest.open(QIODevice::WriteOnly));
    while (rest.write("x", 1) == 1 && rest.flush()) {
    }
    rest.close();
    const QString image =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    const QByteArray before = hash(image);
    // Two reading commands and one writing command, among them one that has to unpack a loader.
    // None of them can make its work files in this folder.
    for (const QStringList& arguments :
         QList<QStringList>{{"get", image, "uart_baud"},
                            {"set", image, "uart_baud=115200"},
                            {"info", sample("ze7560_boot_loader.bin")}}) {
        const Run run = finish(start(arguments, full));
        QCOMPARE(run.status, 3);
        QCOMPARE(run.out, QString());
        // The image was not even looked at, so it must not be blamed; and the user is not to be
        // shown the name of zdk's private folder either.
        QVERIFY2(!run.err.contains(QStringLiteral("not a DDR bin")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(full + QStringLiteral("/zdk-")), qPrintable(run.err));
    }
    QCOMPARE(hash(image), before);
    QVERIFY(!QFileInfo::exists(ws_->file(QStringLiteral("ze7560_in_new.bin"))));
}

// Every way a write fails on the way (a full disk under the target, a full TMPDIR at each
// step, a read-back that disputes the file, a full standard output) is told of the user's
// file, never of a temporary one beside it or in the private folder.
void TestZdk::no_failure_names_a_temporary_file() {
    if (::geteuid() != 0)
        QSKIP("mounting a tmpfs and making /dev/full need root");
    // Makes a workspace folder and mounts a tmpfs of `kib` KiB on it. An empty string means the
    // mount failed, which the caller must check, since otherwise the runs would meet an ordinary
    // folder with room in it.
    const auto mount = [this](const QString& name, int kib) {
        const QString folder = ws_->file(name);
        QDir().mkpath(folder);
        const bool mounted =
            QProcess::execute(
                QStringLiteral("mount"),
                {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(kib), "tmpfs", folder}) == 0;
        return mounted ? folder : QString();
    };
    const QString image =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    // The forms that temporary names take: files beside the target, the private folder, the work
    // file and the dump inside it. None may appear in a message.
    static const QRegularExpression temporary(
        QStringLiteral("\\.tmp-|\\.verify-|\\.aside-|/zdk-[0-9]+-|work file|gen_param"));
    // A failed check inside this lambda returns only from the lambda. The test is marked as failed
    // but goes on with the next case, so one run can show several failures.
    const auto check = [&](const Run& run, const QString& target) {
        QVERIFY2(run.status == 3, qPrintable(run.err));
        QVERIFY2(!run.err.contains(temporary), qPrintable(run.err));
        QVERIFY2(run.err.contains(target), qPrintable(run.err));
    };

    // The target's disk fills while the tool writes the copy it was given, then before the copy.
    const QString full = mount(QStringLiteral("full"), 64);
    if (full.isEmpty())
        QSKIP("mounting a tmpfs is not permitted here");
    // Covers both folders on each way out. fulltmp is normally unmounted at the end of each round;
    // a second umount then fails without harm, as its result is not used.
    const auto unmount = qScopeGuard([this] {
        for (const char* folder : {"full", "fulltmp"})
            QProcess::execute("umount", {ws_->file(QString::fromLatin1(folder))});
    });
    // Leaves at most 44 of the 64 KiB for the new image. Later another 8 KiB go, on top of the
    // copy that is to be edited in place, so that the failure comes at an earlier step.
    ws_->write_file(QStringLiteral("full/filler"), QByteArray(20 * 1024, 'x'));
    const QString over = full + QStringLiteral("/o1_ze7560.bin");
    check(zdk({"set", image, "uart_baud=115200", "-o", over}), over);
    QVERIFY(QFile::copy(image, full + QStringLiteral("/ip_ze7560.bin")));
    ws_->write_file(QStringLiteral("full/filler2"), QByteArray(8 * 1024, 'x'));
    check(zdk({"set", full + QStringLiteral("/ip_ze7560.bin"), "uart_baud=115200", "--in-place"}),
          full + QStringLiteral("/ip_ze7560.bin"));

    // A TMPDIR too small at each step: the apply text, the read-back copy, the read-back dump.
    const QString new_file = ws_->file(QStringLiteral("o2.bin"));
    // The sizes move the point of failure: a larger TMPDIR lets the run get further before it is
    // full. Each round mounts afresh, so nothing is carried over from the size before.
    for (const int kib : {8, 12, 24, 40}) {
        const QString tmpdir = mount(QStringLiteral("fulltmp"), kib);
        QVERIFY(!tmpdir.isEmpty());
        check(finish(start({"set", image, "uart_baud=115200", "-o", new_file}, tmpdir)), new_file);
        QProcess::execute("umount", {tmpdir});
    }

    // A maker's tool that writes the value its own way: the read-back refuses the file.
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("liar/config"))));
    for (const QString& table :
         QDir(staged_dir() + QStringLiteral("/resource/config")).entryList(QDir::Files))
        QVERIFY(QFile::copy(staged_dir() + QStringLiteral("/resource/config/") + table,
                            ws_->file(QStringLiteral("liar/config/") + table)));
    // Passes dumps on, but changes uart_baud to 9600 in the parameter text before the real tool
    // writes it. The tool reports success and the reading back finds 9600 where 115200 was asked
    // for.
    ws_->write_script(QStringLiteral("liar/tools/dramkit"),
                      "if [ \"$1\" != -g ]; then\n"
                      "  sed 's/^uart_baud=.*/uart_baud=9600/' \"$1\" > \"$1.tidied\"\n"
                      "  exec \"" +
                          staged_dir().toUtf8() +
                          "/resource/tools/dramkit\" \"$1.tidied\" \"$2\"\n"
                          "fi\n"
                          "exec \"" +
                          staged_dir().toUtf8() + "/resource/tools/dramkit\" \"$@\"\n");
    const QString liar = ws_->file(QStringLiteral("liar_ze7560.bin"));
    for (const QStringList& where : {QStringList{"-o", liar}, QStringList{"--in-place"}}) {
        // The -o case can use the shared image, as it is only read. The in-place case gets a copy
        // of its own, and the message then has to name that copy.
        const QString input =
            where.contains("-o") ? image : copy_of("ze7560_lpddr4x.bin", "liar_in.bin");
        const Run run = zdk(QStringList{"set", input, "uart_baud=115200", "--resources",
                                        ws_->file(QStringLiteral("liar"))} +
                            where);
        check(run, where.contains("-o") ? liar : input);
        QVERIFY2(run.err.contains("uart_baud: 115200 => 9600"), qPrintable(run.err));
    }

    // Standard output that takes nothing, after the file was written.
    const QString device = ws_->file(QStringLiteral("devfull"));
    QVERIFY(::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0);
    auto* process = new QProcess(this);
    process->setProcessEnvironment(run_environment());
    process->setStandardOutputFile(device);
    process->start(staged_dir() + QStringLiteral("/zdk"),
                   {"set", image, "uart_baud=115200", "-o", new_file});
    // The file was complete before the report could not be printed. The message must say so, or
    // the caller would take the run for one that changed nothing.
    check(finish(process), new_file + QStringLiteral(" written; "));
    QVERIFY(QFile::remove(device));
}

// As the engineer they are, not as root: a folder they may not write into.
void TestZdk::an_unwritable_folder_fails_set_and_export_alike() {
    if (::geteuid() != 0)
        QSKIP("needs root to run zdk as another user");
    if (!no_ordinary_user().isEmpty())
        QSKIP(qPrintable(no_ordinary_user()));
    QVERIFY(!zdk_for_others().isEmpty());
    const QString image =
        copy_of(QStringLiteral("ze7560_lpddr4x.bin"), QStringLiteral("ze7560_in.bin"));
    // rodir belongs to root, so user 65534 can enter it but not create anything there. Its TMPDIR
    // is its own, so that the failure can only come from the target folder.
    const QString rodir = ws_->file(QStringLiteral("rodir"));
    const QString own_tmp = ws_->file(QStringLiteral("nobody_tmp"));
    QVERIFY(QDir().mkpath(rodir) && QDir().mkpath(own_tmp));
    QVERIFY(::chown(QFile::encodeName(own_tmp).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(ws_->path()).constData(), 0755) == 0);
    // set and export write by different commands but must fail alike: code 3, nothing on standard
    // output, and a message that names the folder the user gave.
    for (const QStringList& arguments :
         QList<QStringList>{{"set", image, "uart_baud=115200", "-o", rodir + "/y.bin"},
                            {"export", image, "-o", rodir + "/p.txt"}}) {
        auto* process = new QProcess(this);
        process->setProcessEnvironment(run_environment(own_tmp));
        process->start(QStringLiteral("setpriv"), QStringList{"--reuid=65534", "--regid=65534",
                                                              "--clear-groups", zdk_for_others()} +
                                                      arguments);
        const Run run = finish(process);
        QCOMPARE(run.status, 3);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains(rodir + QLatin1Char('/')), qPrintable(run.err));
    }
    QCOMPARE(QDir(rodir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// A file name as the system gives it, and a dump's bytes as they are: the stand-in's "DDR bin"
// is its own dump, so the value holds the byte 0xE9 that no UTF-8 text holds.
void TestZdk::names_and_dump_bytes_that_are_not_utf8_are_kept() {
    const QByteArray folder = QFile::encodeName(ws_->path());
    // Copied under a plain name and then renamed by the system call, because a path held in a
    // QString cannot carry the lone byte 0xE9 through the UTF-8 encoding of file names.
    QVERIFY(QFile::copy(sample(QStringLiteral("ze7560_lpddr4x.bin")),
                        ws_->file(QStringLiteral("plain.bin"))));
    QVERIFY(::rename(QFile::encodeName(ws_->file(QStringLiteral("plain.bin"))).constData(),
                     (folder + "/caf\xe9_ze7560.bin").constData()) == 0);
    QVERIFY(QDir().mkpath(ws_->file(QStringLiteral("texts/config"))));
    ws_->write_script(QStringLiteral("texts/tools/dramkit"),
                      "[ \"$1\" = -g ] && cp \"$3\" \"$2\" && echo dumped\n");
    // The value ends in the byte 0xE9. The script above copies this file as its own dump, so the
    // byte reaches zdk unchanged.
    ws_->write_file(QStringLiteral("latin.bin"), "board_note=caf\xe9\nuart_baud=1500000\n");
    const QByteArray zdk_path = QFile::encodeName(staged_dir() + QStringLiteral("/zdk"));
    // printf's octal \351 is 0xE9, so the shell makes the raw name itself and the script text
    // stays plain ASCII. Four runs are chained with &&, so the first failure ends the script with
    // its exit code.
    const QByteArray script = "cd '" + folder + "' && '" + zdk_path +
                              "' get \"$(printf 'caf\\351_ze7560.bin')\" uart_baud && '" +
                              zdk_path +
                              "' --quiet set \"$(printf 'caf\\351_ze7560.bin')\" "
                              "uart_baud=115200 -o out.bin && '" +
                              zdk_path + "' get latin.bin board_note --resources texts && '" +
                              zdk_path + "' export latin.bin --resources texts";
    auto* process = new QProcess(this);
    process->setProcessEnvironment(run_environment());
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    const Run run = finish(process);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // In order: the value of the first get, nothing from the quiet set, the note from the second
    // get, then the whole export. Compared as bytes, since decoding would replace 0xE9.
    QCOMPARE(run.bytes, QByteArray("1500000\ncaf\xe9\n# zdk export\nboard_note=caf\xe9\n"
                                   "uart_baud=1500000\nend\n"));
    QCOMPARE(value_in(ws_->file(QStringLiteral("out.bin")), QStringLiteral("uart_baud")),
             QStringLiteral("115200"));
    // Removed by its raw name, for the same reason that it had to be made by one.
    QCOMPARE(::unlink((folder + "/caf\xe9_ze7560.bin").constData()), 0);
}

// A pipe or disk that takes no more: the result is not silently lost. The device is ours, the
// same character device as /dev/full, in the test's folder.
void TestZdk::a_full_standard_output_is_a_failure() {
    const QString full = ws_->file(QStringLiteral("full"));
    if (::geteuid() != 0 ||
        ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        QSKIP("only root may make the device node");
    const QString out = ws_->file(QStringLiteral("out.bin"));
    const QString sample_bin = sample(QStringLiteral("ze7560_lpddr4x.bin"));
    const QString lost = QStringLiteral("standard output: write error: No space left on device\n");
    // A result lost on the way out fails the run; a file written before it is said to be there.
    const QList<std::pair<QStringList, QString>> runs = {
        {{"export", sample_bin}, "zdk export: " + lost},
        {{"set", sample_bin, "uart_baud=115200", "-o", out},
         "zdk set: " + out + " written; " + lost},
        {{"--quiet", "carry", sample_bin, sample_bin, sample_bin, "-o", out, "--format", "json"},
         QString()},
    };
    // Three commands print to a device that takes nothing. Each must end with 3, as a result that
    // got lost is no success even when the file was written.
    for (const auto& [arguments, err] : runs) {
        auto* process = new QProcess(this);
        process->setProcessEnvironment(run_environment());
        process->setStandardOutputFile(full);
        process->start(staged_dir() + QStringLiteral("/zdk"), arguments);
        const Run run = finish(process);
        QCOMPARE(run.status, 3);
        if (err.isEmpty()) {
            // With JSON the failure too is JSON, and it says the file was written.
            const QJsonObject error = QJsonDocument::fromJson(run.err.toUtf8()).object();
            // The JSON error carries the message without the line break that ends the text form,
            // hence trimmed().
            QCOMPARE(error["error"].toString(), out + " written; " + lost.trimmed());
        } else {
            QCOMPARE(run.err, err);
        }
    }
    // carry ran last and wrote to the same out.bin as set had before it. All its three inputs are
    // the same sample, so the value is that sample's 1500000 and no longer 115200.
    QCOMPARE(value_in(out, QStringLiteral("uart_baud")), QStringLiteral("1500000"));
    QVERIFY(QFile::remove(full));
}

void TestZdk::bash_completes_commands_options_chips_and_types_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("expected");
    // A table row may hold several names for one chip, as ZE7560/ZE7561 does. Each is offered as a
    // word of its own, in the order of the table.
    QStringList chips;
    for (const QString& row : chip_table::chip_names())
        chips += row.split(QLatin1Char('/'));
    QTest::newRow("commands") << "zdk " << QStringList{"info",   "show",  "get",   "set", "diff",
                                                       "export", "apply", "carry", "help"};
    QTest::newRow("carry's sides")
        << "zdk carry a.bin b.bin c.bin --prefer " << QStringList{"board", "release"};
    QTest::newRow("after a global option") << "zdk --verbose se" << QStringList{"set"};
    QTest::newRow("every chip of the table") << "zdk set x.bin --chip " << chips;
    QTest::newRow("a chip begun") << "zdk info x.bin --chip ZU26"
                                  << QStringList{"ZU2600", "ZU2601"};
    // What is typed in lower case is completed in lower case; an offer in capitals would not
    // continue the word that was begun.
    QTest::newRow("a chip begun in lower case")
        << "zdk set x.bin --chip ze62" << QStringList{"ze62ah", "ze6200"};
    QTest::newRow("a chip before the command")
        << "zdk --chip zu2" << QStringList{"zu2600", "zu2601", "zu2100"};
    QTest::newRow("the global options")
        << "zdk --" << QStringList{"--verbose", "--quiet", "--resources", "--format",
                                   "--chip",    "--help",  "--version"};
    QTest::newRow("the read-back waived") << "zdk carry a b c --no" << QStringList{"--no-verify"};
    QTest::newRow("every DRAM type") << "zdk show x.bin --type " << kDramTypes + QStringList{"ALL"};
    QTest::newRow("write options") << "zdk apply x.bin p.txt --d" << QStringList{"--dry-run"};
    // get writes nothing, so it has no --dry-run. An empty list is the right answer here, not an
    // accident.
    QTest::newRow("no write options for get") << "zdk get x.bin --d" << QStringList{};
    QTest::newRow("formats of show")
        << "zdk show x.bin --format " << QStringList{"text", "csv", "json"};
}

// The completion the package installs, run by bash on the words of a command line.
void TestZdk::bash_completes_commands_options_chips_and_types() {
    QFETCH(QString, line);
    QFETCH(QStringList, expected);
    // bash gets the completion file as $0 and the command line as $1. A line that ends in a space
    // begins a new, empty word: "zdk " gives the words zdk and an empty one, with COMP_CWORD 1.
    // "zdk --verbose se" has three words and COMP_CWORD 2, the unfinished "se".
    const QString script = QStringLiteral(
        "source \"$0\"; read -ra COMP_WORDS <<< \"$1\"; COMP_CWORD=${#COMP_WORDS[@]}; "
        "[[ $1 == *' ' ]] && COMP_WORDS+=('') || COMP_CWORD=$((COMP_CWORD - 1)); _zdk; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"");
    QProcess bash;
    bash.setWorkingDirectory(ws_->path());
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), script, QStringLiteral(ZE_COMPLETIONS_DIR "/zdk"), line});
    QVERIFY(bash.waitForFinished(10000));
    QCOMPARE(bash.readAllStandardError(), QByteArray());
    // With no offers, printf still prints one empty line; dropping empty parts turns that into an
    // empty list.
    QStringList offered = QString::fromUtf8(bash.readAllStandardOutput())
                              .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The order is compared as well, so the offers must follow the order of the table and of the
    // help.
    QCOMPARE(offered, expected);
}

namespace {

// "-o --output", "--force": the options of a help text's Options section.
QStringList options_of_help(const QString& help) {
    // Two captures: the short form, if there is one, and the long form. "  -o, --output" gives
    // both, "  --force" gives an empty first capture, which is removed before the list is
    // returned.
    static const QRegularExpression entry(QStringLiteral("^  (?:(-\\w), )?(--[\\w-]+)"));
    QStringList options;
    // Takes the text from behind the heading up to the first empty line, so options mentioned in
    // examples further down are not counted.
    const QString section =
        help.section(QStringLiteral("Options:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    for (const QString& line : section.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            options << match.captured(1) << match.captured(2);
    }
    options.removeAll(QString());
    return options;
}

// What bash offers for a command line, as TestZdk::bash_completes... runs it.
QStringList bash_offers(const QString& line) {
    const QString script = QStringLiteral(
        "source \"$0\"; read -ra COMP_WORDS <<< \"$1\"; COMP_CWORD=${#COMP_WORDS[@]}; "
        "[[ $1 == *' ' ]] && COMP_WORDS+=('') || COMP_CWORD=$((COMP_CWORD - 1)); _zdk; "
        "printf '%s\\n' \"${COMPREPLY[@]}\"");
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), script, QStringLiteral(ZE_COMPLETIONS_DIR "/zdk"), line});
    // No check of the outcome: if bash is lacking or hangs, the list comes back empty and the
    // caller's comparison fails with the option it was looking for.
    bash.waitForFinished(10000);
    return QString::fromUtf8(bash.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs the zsh completion with _arguments and compadd standing in, which print what they were
// given: each _arguments call as a line "_arguments" and its descriptors, each compadd its words;
// `then` runs after it, in the completion function, where its arrays are set.
QStringList zsh_descriptors(const QStringList& words, const QString& then = QString()) {
    // Inside a zsh function $0 is the function's own name, so the path of the completion file is
    // saved in `completion` first. _arguments returns 1, as it does when it has added no match. -f
    // keeps the user's start-up files out, so the result does not depend on them.
    const QString script =
        QStringLiteral("_arguments() { print -r -- _arguments; print -rl -- \"$@\"; return 1 }; "
                       "compadd() { print -rl -- compadd \"$@\" }; "
                       "completion=$0; _zdk() { source $completion; %1 }; words=(\"$@\"); _zdk")
            .arg(then);
    QProcess zsh;
    zsh.start(QStringLiteral("zsh"), QStringList{QStringLiteral("-f"), QStringLiteral("-c"), script,
                                                 QStringLiteral(ZE_COMPLETIONS_DIR "/_zdk")} +
                                         words);
    zsh.waitForFinished(10000);
    return QString::fromUtf8(zsh.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The option an _arguments descriptor offers: "(-o --output)-o[...]:OUT:_files" offers -o.
QString option_of_descriptor(const QString& descriptor) {
    // The bracketed list of excluded options in front is skipped, and the option has to be
    // followed directly by '['. A descriptor without an option, such as one for a plain argument,
    // gives an empty string.
    static const QRegularExpression option(QStringLiteral("^(?:\\([^)]*\\))?(-{1,2}[\\w-]+)\\["));
    return option.match(descriptor).captured(1);
}

} // namespace

// Made by the build from zdk's own help: an option a command gains is offered by both shells
// without anyone editing them.
void TestZdk::completions_offer_every_option_of_zdk_help() {
    if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
        QSKIP("no zsh here (make test installs it)");
    const QString overview = zdk({QStringLiteral("help")}).out;
    QStringList commands;
    // A command line in the overview: two spaces, a name in small letters, then at least two
    // spaces before its description. Multi-line matching is needed because ^ has to match at each
    // line.
    static const QRegularExpression command(QStringLiteral("^  ([a-z]+)  "),
                                            QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(overview.section(QStringLiteral("Commands:\n"), 1));
         it.hasNext();)
        commands << it.next().captured(1);
    commands.removeAll(QStringLiteral("help"));
    // If the layout of the help changed and the pattern found nothing, the loop below would pass
    // without checking anything. This makes such a change visible.
    QVERIFY(commands.size() >= 8);
    for (const QString& name : commands) {
        const QStringList options = options_of_help(zdk({QStringLiteral("help"), name}).out);
        // Each command has --resources, so its absence means that the options were not read from
        // the help correctly.
        QVERIFY2(options.contains(QStringLiteral("--resources")), qPrintable(name));
        QStringList offered;
        // Both beginnings are tried and their offers put together, as the help names short and
        // long options and each is to be found under one of them.
        for (const QString& begun : {QStringLiteral("-"), QStringLiteral("--")})
            offered += bash_offers(QStringLiteral("zdk %1 x.bin %2").arg(name, begun));
        QStringList descriptors = zsh_descriptors({name});
        // The descriptors of the command's own _arguments call, after the global one.
        descriptors = descriptors.mid(descriptors.lastIndexOf(QStringLiteral("_arguments")) + 1);
        QStringList zsh_offered;
        for (const QString& descriptor : descriptors)
            zsh_offered << option_of_descriptor(descriptor);
        // Checked in one direction: what the help names must be offered. An offer that goes beyond
        // the help is not a failure here.
        for (const QString& option : options) {
            QVERIFY2(offered.contains(option),
                     qPrintable(QStringLiteral("bash: zdk %1 %2").arg(name, option)));
            QVERIFY2(zsh_offered.contains(option),
                     qPrintable(QStringLiteral("zsh: zdk %1 %2").arg(name, option)));
        }
    }
}

void TestZdk::zsh_offers_the_global_options_and_chips_in_the_case_typed() {
    if (QStandardPaths::findExecutable(QStringLiteral("zsh")).isEmpty())
        QSKIP("no zsh here (make test installs it)");
    // Before a command: the options the usage line names, which zdk takes there.
    const QString usage = zdk({QStringLiteral("help")}).out.section(QLatin1Char('\n'), 0, 0);
    // An option in the usage line that stands directly behind an opening bracket: "[--chip C]"
    // gives --chip.
    static const QRegularExpression global(QStringLiteral("\\[(--[\\w-]+)"));
    QStringList globals;
    for (auto it = global.globalMatch(usage); it.hasNext();)
        globals << it.next().captured(1);
    QVERIFY(globals.contains(QStringLiteral("--chip")) &&
            globals.contains(QStringLiteral("--format")));
    // No words at all stands for the place before any command. The first line printed is the word
    // _arguments itself, so mid(1) leaves the descriptors.
    const QStringList descriptors = zsh_descriptors({});
    QStringList offered;
    for (const QString& descriptor : descriptors.mid(1))
        offered << option_of_descriptor(descriptor);
    for (const QString& option : globals)
        QVERIFY2(offered.contains(option), qPrintable(option));

    QStringList chips;
    for (const QString& row : chip_table::chip_names())
        chips += row.split(QLatin1Char('/'));
    // Runs the chip function of the completion with nothing typed: the names come in the table's
    // own case. The dash in front of the expected list is the argument that compadd gets before
    // the words.
    const QStringList none_typed =
        zsh_descriptors({QStringLiteral("info")}, QStringLiteral("PREFIX=; _zdk_chips"));
    QCOMPARE(none_typed.mid(none_typed.lastIndexOf(QStringLiteral("compadd")) + 1),
             QStringList{QStringLiteral("-")} + chips);
    // With "ze" typed the whole list is offered in lower case, names beginning with zu included.
    // Picking out those that fit the prefix is the work of the real compadd, which the function
    // printing here does not do.
    const QStringList lower =
        zsh_descriptors({QStringLiteral("info")}, QStringLiteral("PREFIX=ze; _zdk_chips"));
    QStringList expected{QStringLiteral("-")};
    for (const QString& chip : chips)
        expected << chip.toLower();
    QCOMPARE(lower.mid(lower.lastIndexOf(QStringLiteral("compadd")) + 1), expected);
}

// Makes a main() with a QCoreApplication, so the test needs no display. The class is declared in
// this source file and not in a header, so the generated moc code has to be included at its end.
QTEST_GUILESS_MAIN(TestZdk)
#include "test_zdk.moc"
