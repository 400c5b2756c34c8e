#include "image/modify_ddr_bin.h"
#include "image/safe_file.h"
#include "image/write_verify.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>

using Entries = QList<DdrParamSet::Entry>;
// Lets the enum be used as a test data column.
Q_DECLARE_METATYPE(write_verify::ReadBack)

namespace {

// A stand-in dramkit that records its arguments (a dump's in dump_args.txt, an apply's in
// dramkit_args.txt), marks the DDR bin it was asked to apply to, and dumps the values it was
// last asked to apply, or a two-line dump before any apply.
const QByteArray kRecordingDramkit =
    "if [ \"$1\" = -g ]; then printf '%s\\n' \"$@\" > dump_args.txt\n"
    "  if [ -f applied.txt ]; then grep -v '^end$' applied.txt > \"$2\";\n"
    "  else printf 'a=1\\nb=2\\n' > \"$2\"; fi\n"
    "else printf '%s\\n' \"$@\" > dramkit_args.txt; cp \"$1\" applied.txt\n"
    "  printf APPLIED >> \"$2\"; fi\n"
    "echo done\n";

// The script prints one argument per line, so an argument with spaces comes back as one entry. The
// last line end is cut off first, or the split would add an empty entry.
QStringList recorded_arguments(const Workspace& ws,
                               const QString& file = QStringLiteral("dramkit_args.txt")) {
    QString text = QString::fromUtf8(ws.read_file(file));
    text.chop(1);
    return text.split(QLatin1Char('\n'));
}

// Returns the permission bits together with the set-id and sticky bits, or -1 when the file can't
// be examined; no real mode equals -1.
int file_mode(const QString& path) {
    struct stat info {};
    if (stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// Inserts in the order given, which matters because the tests compare entries by position as well
// as by content.
DdrParamSet params_of(const Entries& entries) {
    DdrParamSet set;
    for (const auto& entry : entries)
        set.insert(entry.first, entry.second);
    return set;
}

} // namespace

class TestDdrParams : public QObject {
    Q_OBJECT

private slots:
    void chip_name_check_data();
    void chip_name_check();
    void reading_rule_data();
    void reading_rule();
    void reading_a_file_with_mixed_line_ends();
    void output_path_rule_data();
    void output_path_rule();
    void dump_runs_the_tool_and_traces_it();
    void dump_leaves_no_stale_parameters();
    void dump_without_a_runnable_tool();
    void apply_file_holds_the_set_and_end();
    void write_into_a_copy_or_in_place();
    void copy_keeps_bytes_and_mode();
    void write_fails_when_the_tool_fails_data();
    void write_fails_when_the_tool_fails();
    void broken_write_runs_no_tool_data();
    void broken_write_runs_no_tool();
    void change_report_data();
    void change_report();
    void read_back_compare_data();
    void read_back_compare();
    void read_back_waived_only_when_asked_data();
    void read_back_waived_only_when_asked();
    void a_copy_changes_alone();
};

// Code 0 means that the path fits the chip, -1 that it doesn't. The chip name is looked for in
// lower case anywhere in the path, directories included, and either half of a pair will do.
void TestDdrParams::chip_name_check_data() {
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("code");

    QTest::newRow("pair, first name") << "ZE7560/ZE7561"
                                      << "bins/ze7560_ddr.bin" << 0;
    QTest::newRow("pair, second name") << "ZE7560/ZE7561"
                                       << "ze7561.bin" << 0;
    // The path isn't lowered to match: ZE7560_ddr.bin doesn't contain ze7560.
    QTest::newRow("pair, upper case only") << "ZE7560/ZE7561"
                                           << "ZE7560_ddr.bin" << -1;
    QTest::newRow("single, directory holds it") << "ZE7710"
                                                << "/data/ze7710/ddr.bin" << 0;
    QTest::newRow("single, upper case only") << "ZE7710"
                                             << "/data/ZE7710_ddr.bin" << -1;
    QTest::newRow("single, other chip") << "ZE7710"
                                        << "ze7560.bin" << -1;
    QTest::newRow("Other") << "Other"
                           << "anything.bin" << 0;
    // Other and NULL accept any path. The exemption depends on case, so "null" on the next row is
    // looked for as a chip name and not found.
    QTest::newRow("NULL") << "NULL"
                          << "anything.bin" << 0;
    QTest::newRow("null is a chip name") << "null"
                                         << "anything.bin" << -1;
}

void TestDdrParams::chip_name_check() {
    QFETCH(QString, chip);
    QFETCH(QString, path);
    QFETCH(int, code);
    QCOMPARE(modify_ddr_bin::check_chip_name(chip, path), code);
}

void TestDdrParams::reading_rule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Entries>("expected");

    // Nothing is trimmed: the name keeps the space after it and the value the space before it, so
    // a set can be written back as it was read.
    QTest::newRow("spaces around =") << "tRCD = 18\n" << Entries{{"tRCD ", " 18"}};
    // The line is split at the first = only.
    QTest::newRow("second = stays in the value") << "mr=a=b\n" << Entries{{"mr", "a=b"}};
    QTest::newRow("repeated name keeps its place") << "x=1\ny=2\nx=3\n"
                                                   << Entries{{"x", "3"}, {"y", "2"}};
    // A later value replaces the earlier one in place: a=3 stays first, b goes from 2 through 5 to
    // 6 in second place, then c and d follow.
    QTest::newRow("names repeated among others")
        << "a=1\nb=2\na=3\nc=4\nb=5\nb=6\nd=7\n"
        << Entries{{"a", "3"}, {"b", "6"}, {"c", "4"}, {"d", "7"}};
    // The closing "end" needs no special case here, as it has no = and is skipped like a comment
    // or an empty line.
    QTest::newRow("lines without = are skipped") << "# dump\n\nx=1\nend\n" << Entries{{"x", "1"}};
    QTest::newRow("last line without line end is kept")
        << "a=1\nb=2" << Entries{{"a", "1"}, {"b", "2"}};
    QTest::newRow("closing end without line end") << "a=1\nend" << Entries{{"a", "1"}};
    QTest::newRow("empty text") << "" << Entries{};
    QTest::newRow("CR LF") << "a=1\r\nb=2\r\n" << Entries{{"a", "1"}, {"b", "2"}};
    QTest::newRow("lone CR") << "a=1\rb=2\r" << Entries{{"a", "1"}, {"b", "2"}};
}

void TestDdrParams::reading_rule() {
    QFETCH(QString, text);
    QFETCH(Entries, expected);
    // Compares the ordered entries, so a value kept in the wrong place fails too.
    QCOMPARE(modify_ddr_bin::parse_param_text(text).entries(), expected);
}

void TestDdrParams::reading_a_file_with_mixed_line_ends() {
    Workspace ws;
    QVERIFY(ws.isValid());
    // All three line ends in one file: CR LF after a, a lone CR after b's value, and none after c.
    ws.write_file(QStringLiteral("dump.txt"), "a=1\r\nb=2\rc=3");
    QCOMPARE(modify_ddr_bin::read_param_file(QStringLiteral("dump.txt")).entries(),
             (Entries{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    // A file that isn't there reads as an empty set, so this function alone can't tell a caller
    // that the file was missing.
    QVERIFY(modify_ddr_bin::read_param_file(QStringLiteral("missing.txt")).isEmpty());
}

// Only ".bin" in lower case at the very end is replaced. Anything else gets "_new.bin" appended,
// so d.BIN becomes d.BIN_new.bin, and in each row the output differs from the input.
void TestDdrParams::output_path_rule_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow(".bin replaced") << "dir/d.bin"
                                   << "dir/d_new.bin";
    QTest::newRow("upper-case extension") << "d.BIN"
                                          << "d.BIN_new.bin";
    QTest::newRow("no extension") << "d"
                                  << "d_new.bin";
    QTest::newRow("other extension") << "img/ldr.img"
                                     << "img/ldr.img_new.bin";
    QTest::newRow(".bin not at the end") << "d.bin.bak"
                                         << "d.bin.bak_new.bin";
}

void TestDdrParams::output_path_rule() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(modify_ddr_bin::output_path(path), expected);
}

void TestDdrParams::dump_runs_the_tool_and_traces_it() {
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_script(QStringLiteral("resource/tools/dramkit"), kRecordingDramkit);
    // The spaces check the quoting: the tool must get the path as one argument, while the trace
    // shows it in quotes.
    const QString bin = QStringLiteral("my bins/ze7710 board.bin");

    TraceCapture trace;
    const Outcome<DdrDump> dump = modify_ddr_bin::get_ddr_params(bin, QStringLiteral("ZE7710"));

    QVERIFY(dump.ok());
    QCOMPARE(dump.value().params.entries(), (Entries{{"a", "1"}, {"b", "2"}}));
    // The path contains ze7710, so the name check passes. Its code travels with the dump.
    QCOMPARE(dump.value().check_code, 0);
    QCOMPARE(recorded_arguments(ws, QStringLiteral("dump_args.txt")),
             (QStringList{"-g", "output/gen_param.txt", bin}));
    // The trace opens with the chip and the path, then gives the command line, the tool's output
    // and an empty line.
    QCOMPARE(trace.text(), QStringLiteral("ZE7710 my bins/ze7710 board.bin\n"
                                          "resource/tools/dramkit -g output/gen_param.txt "
                                          "\"my bins/ze7710 board.bin\"\n"
                                          "done\n\n"));
    // A tool its owner can run keeps the mode it was given.
    QCOMPARE(file_mode(QStringLiteral("resource/tools/dramkit")), 0750);
}

void TestDdrParams::dump_leaves_no_stale_parameters() {
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_file(QStringLiteral("output/gen_param.txt"), "stale=1\n");
    ws.write_script(QStringLiteral("resource/tools/dramkit"), "echo refused; exit 1\n");

    const Outcome<DdrDump> dump = modify_ddr_bin::get_ddr_params(QStringLiteral("ze7710.bin"),
                                                                 QStringLiteral("ZE7560/ZE7561"));
    QVERIFY(!dump.ok());
    QCOMPARE(dump.failure().kind, Failure::Kind::ToolFailed);
    QCOMPARE(dump.failure().exit_code, std::optional<int>(1));
    QCOMPARE(dump.failure().tool_line, QStringLiteral("refused"));
    QVERIFY(!QFile::exists(QStringLiteral("output/gen_param.txt")));
}

void TestDdrParams::dump_without_a_runnable_tool() {
    Workspace ws;
    QVERIFY(ws.isValid());
    QFile::remove(QStringLiteral("resource/tools/dramkit"));

    TraceCapture trace;
    const Outcome<DdrDump> dump = modify_ddr_bin::get_ddr_params(QStringLiteral("d.bin"));
    QVERIFY(!dump.ok());
    QCOMPARE(dump.failure().kind, Failure::Kind::ToolUnrunnable);
    QCOMPARE(dump.failure().subject, QStringLiteral("resource/tools/dramkit"));
    QCOMPARE(dump.failure().cause, Failure::Cause::Missing);
    QVERIFY(trace.text().contains(
        QStringLiteral("dramkit dump failed: resource/tools/dramkit: does not exist\n")));
}

void TestDdrParams::apply_file_holds_the_set_and_end() {
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));
    ws.write_file(QStringLiteral("d.bin"), "BIN");
    ws.write_script(QStringLiteral("resource/tools/dramkit"), kRecordingDramkit);

    // Covers the awkward values: spaces around the =, an = inside a value, and an empty value.
    const DdrParamSet set = params_of({{"tRCD ", " 18"}, {"mr", "a=b"}, {"lp4_freq", ""}});
    // The recording script dumps what it was last given, so the read-back after the write finds
    // each value and the update succeeds.
    QVERIFY(modify_ddr_bin::update_ddr_bin(set, QStringLiteral("d.bin")).ok());
    // One name=value line per entry in the set's order, then "end" with no line end after it.
    QCOMPARE(ws.read_file(QStringLiteral("output/gen_param_new.txt")),
             QByteArray("tRCD = 18\nmr=a=b\nlp4_freq=\nend"));
}

void TestDdrParams::write_into_a_copy_or_in_place() {
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));
    ws.write_script(QStringLiteral("resource/tools/dramkit"), kRecordingDramkit);
    ws.write_file(QStringLiteral("bins/d.bin"), "ORIGINAL");
    // An older output already in place. It must be replaced and not built upon, which the expected
    // ORIGINALAPPLIED shows below.
    ws.write_file(QStringLiteral("bins/d_new.bin"), "STALE COPY");
    const DdrParamSet set = params_of({{"a", "1"}});

    // The tool writes a temporary file beside the target, which then replaces the target.
    const QRegularExpression copy_temp(
        QStringLiteral("^bins/\\.d_new\\.bin\\.tmp-\\d+-\\w{6}\\.bin$"));
    // By default the input stays as it is and the path returned is that of the new file.
    const Outcome<QString> copy = modify_ddr_bin::update_ddr_bin(set, QStringLiteral("bins/d.bin"));
    QVERIFY(copy.ok());
    QCOMPARE(copy.value(), QStringLiteral("bins/d_new.bin"));
    QStringList arguments = recorded_arguments(ws);
    QCOMPARE(arguments.size(), 2);
    QCOMPARE(arguments.first(), QStringLiteral("output/gen_param_new.txt"));
    QVERIFY2(copy_temp.match(arguments.last()).hasMatch(), qPrintable(arguments.last()));
    // The read-back dumps a copy in the work directory, named like the target.
    const QStringList dump = recorded_arguments(ws, QStringLiteral("dump_args.txt"));
    // Argument 1 is the file that -g writes to; it must lie in the read-back's own directory and
    // not overwrite output/gen_param.txt.
    QVERIFY2(QRegularExpression(QStringLiteral("^output/\\.verify-\\w+/gen_param\\.txt$"))
                 .match(dump.value(1))
                 .hasMatch(),
             qPrintable(dump.join(' ')));
    QCOMPARE(dump.last(), QFileInfo(dump.value(1)).path() + QStringLiteral("/d_new.bin"));
    QCOMPARE(ws.read_file(QStringLiteral("bins/d_new.bin")), QByteArray("ORIGINALAPPLIED"));
    QCOMPARE(ws.read_file(QStringLiteral("bins/d.bin")), QByteArray("ORIGINAL"));
    // The temporary file became the target, so nothing is left under its old name.
    QVERIFY(!QFile::exists(arguments.last()));

    const QRegularExpression in_place_temp(
        QStringLiteral("^bins/\\.d\\.bin\\.tmp-\\d+-\\w{6}\\.bin$"));
    // With false as the third argument the input itself is the target, but the tool still works on
    // a temporary file beside it.
    const Outcome<QString> in_place =
        modify_ddr_bin::update_ddr_bin(set, QStringLiteral("bins/d.bin"), false);
    QVERIFY(in_place.ok());
    QCOMPARE(in_place.value(), QStringLiteral("bins/d.bin"));
    arguments = recorded_arguments(ws);
    QCOMPARE(arguments.first(), QStringLiteral("output/gen_param_new.txt"));
    QVERIFY2(in_place_temp.match(arguments.last()).hasMatch(), qPrintable(arguments.last()));
    QCOMPARE(ws.read_file(QStringLiteral("bins/d.bin")), QByteArray("ORIGINALAPPLIED"));
    // QDir::Hidden is needed because the temporary names start with a dot.
    QCOMPARE(QDir(QStringLiteral("bins")).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"d.bin", "d_new.bin"}));
}

void TestDdrParams::copy_keeps_bytes_and_mode() {
    Workspace ws;
    QVERIFY(ws.isValid());
    // More than one chunk of the copy, with a pattern that shows a chunk lost or repeated.
    QByteArray image;
    // 3 << 19 is 1,572,864 bytes, or 1.5 MiB. The text counts up as "0,1,2,", so no two stretches
    // of it are alike.
    for (int i = 0; image.size() < (3 << 19); ++i)
        image += QByteArray::number(i) + ',';
    ws.write_file(QStringLiteral("big.bin"), image);

    // The directory dir doesn't exist, and the temporary file has to be made beside the target.
    // The failure names the target, not the temporary path.
    const Outcome<QString> copy =
        safe_file::temp_copy(QStringLiteral("big.bin"), QStringLiteral("dir/copy.bin"), 0640);
    QVERIFY(!copy.ok());
    QCOMPARE(copy.failure().kind, Failure::Kind::WriteFailed);
    QCOMPARE(copy.failure().subject, QStringLiteral("dir/copy.bin"));

    // An existing target, to show that temp_copy leaves it alone until commit.
    ws.write_file(QStringLiteral("copy.bin"), "KEEP");
    const Outcome<QString> temp =
        safe_file::temp_copy(QStringLiteral("big.bin"), QStringLiteral("copy.bin"), 0640);
    QVERIFY(temp.ok());
    QVERIFY(temp.value().startsWith(QStringLiteral(".copy.bin.tmp-")));
    QCOMPARE(ws.read_file(temp.value()), image);
    // The mode is the one asked for, not that of the source.
    QCOMPARE(file_mode(temp.value()), 0640);
    QCOMPARE(ws.read_file(QStringLiteral("copy.bin")), QByteArray("KEEP"));
    // commit reports success as an empty optional. The temporary file takes the target's name and
    // no longer exists under its own.
    QCOMPARE(safe_file::commit(temp.value(), QStringLiteral("copy.bin")), std::nullopt);
    QCOMPARE(ws.read_file(QStringLiteral("copy.bin")), image);
    QVERIFY(!QFile::exists(temp.value()));

    const Outcome<QString> gone =
        safe_file::temp_copy(QStringLiteral("gone.bin"), QStringLiteral("new.bin"), 0600);
    QVERIFY(!gone.ok());
    // A missing source is told apart from a target that can't be written, which gave WriteFailed
    // above.
    QCOMPARE(gone.failure().kind, Failure::Kind::NotFound);
    // Neither failed copy may leave a temporary file, hidden ones included.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"big.bin", "copy.bin"}));
}

void TestDdrParams::write_fails_when_the_tool_fails_data() {
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing tool") << QByteArray() << "resource/tools/dramkit: does not exist";
    QTest::newRow("non-zero exit")
        << QByteArray("echo checksum mismatch\nexit 3\n")
        << "resource/tools/dramkit: exited with code 3: checksum mismatch";
    QTest::newRow("crash") << QByteArray("kill -SEGV $$\n") << "resource/tools/dramkit: crashed";
}

void TestDdrParams::write_fails_when_the_tool_fails() {
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));
    ws.write_file(QStringLiteral("d.bin"), "BIN");
    // Removed in each case, so the row's script, if it has one, is the only dramkit there is.
    QFile::remove(QStringLiteral("resource/tools/dramkit"));
    if (!script.isEmpty())
        ws.write_script(QStringLiteral("resource/tools/dramkit"), script);

    TraceCapture trace;
    const Outcome<QString> outcome =
        modify_ddr_bin::update_ddr_bin(params_of({{"a", "1"}}), QStringLiteral("d.bin"));
    QVERIFY(!outcome.ok());
    // describe gives the subject and then the detail after a colon; for a missing tool it is the
    // subject alone.
    QCOMPARE(outcome.failure().describe(), reason);
    QVERIFY(!QFile::exists(QStringLiteral("d_new.bin")));
    QCOMPARE(ws.read_file(QStringLiteral("d.bin")), QByteArray("BIN"));
    QVERIFY(trace.text().contains(QStringLiteral("dramkit apply failed: ") + reason + '\n'));
    // No unchanged copy is left to pass for a generated file, no temporary file either.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"d.bin"}));
}

// Both breaks come before the tool is needed: the input can't be read, or the set can't be written
// out for the tool.
void TestDdrParams::broken_write_runs_no_tool_data() {
    QTest::addColumn<bool>("input_exists");
    QTest::addColumn<bool>("apply_file_writable");
    QTest::addColumn<QString>("reason");

    // Each reason is just the start of the message, as the text after the colon depends on the
    // error met.
    QTest::newRow("input gone") << false << true << "d.bin: ";
    QTest::newRow("apply file not writable") << true << false << "output/gen_param_new.txt: ";
}

void TestDdrParams::broken_write_runs_no_tool() {
    QFETCH(bool, input_exists);
    QFETCH(bool, apply_file_writable);
    QFETCH(QString, reason);
    Workspace ws;
    QVERIFY(ws.isValid());
    QDir().mkdir(QStringLiteral("output"));
    // A directory with the apply file's name makes opening it for writing fail, even for a user
    // whom file permissions don't hold back.
    if (!apply_file_writable)
        QDir().mkdir(QStringLiteral("output/gen_param_new.txt"));
    if (input_exists)
        ws.write_file(QStringLiteral("d.bin"), "BIN");
    ws.write_script(QStringLiteral("resource/tools/dramkit"), kRecordingDramkit);

    TraceCapture trace;
    const Outcome<QString> outcome =
        modify_ddr_bin::update_ddr_bin(params_of({{"a", "1"}}), QStringLiteral("d.bin"));
    QVERIFY(!outcome.ok());
    QVERIFY2(outcome.failure().describe().startsWith(reason),
             qPrintable(outcome.failure().describe()));
    // The recording script writes this file whenever it is asked to apply, so its absence shows
    // that the step was never reached.
    QVERIFY(!QFile::exists(QStringLiteral("dramkit_args.txt")));
    QVERIFY(trace.text().contains(QStringLiteral("dramkit apply failed: ") + reason));
}

void TestDdrParams::change_report_data() {
    QTest::addColumn<QByteArray>("dump");
    QTest::addColumn<QByteArray>("apply");
    QTest::addColumn<QString>("report");

    // With no difference the heading is followed by the word NULL and no line end.
    QTest::newRow("nothing changed") << QByteArray("a=1\nb=2\n") << QByteArray("a=1\nb=2\nend")
                                     << QStringLiteral("ddr parameter modified\uFF1A\nNULL");
    // Follows the dump's order a, b, c, not the apply file's c, b, a. 16 and 0x10 count as a
    // change because texts are compared here, "2 " differs from "2" by its space, and new is left
    // out because the dump doesn't have it.
    QTest::newRow("dump order, texts compared exactly")
        << QByteArray("a=16\nb=2\nc=3\n") << QByteArray("c=4\nb=2 \na=0x10\nnew=9\nend")
        << QStringLiteral("ddr parameter modified\uFF1A\na: 16 => 0x10\nb: 2 => 2 \nc: 3 => 4\n");
    // Both sides end with a at 5, so a is unchanged; only b, from 2 to 3, is reported.
    QTest::newRow("a repeated name: first place, last value")
        << QByteArray("a=1\nb=2\na=5\n") << QByteArray("b=3\na=1\na=5\nend")
        << QStringLiteral("ddr parameter modified\uFF1A\nb: 2 => 3\n");
    // A name missing from the apply file is reported with nothing after the arrow.
    QTest::newRow("missing from the apply file, CR LF and lone CR")
        << QByteArray("a=1\r\nb=2\rc=3") << QByteArray("a=1\r\nc=3\rend")
        << QStringLiteral("ddr parameter modified\uFF1A\nb: 2 => \n");
}

void TestDdrParams::change_report() {
    QFETCH(QByteArray, dump);
    QFETCH(QByteArray, apply);
    QFETCH(QString, report);
    Workspace ws;
    QVERIFY(ws.isValid());
    // cpmpare_ddr_param takes no arguments and reads both sides from these fixed paths, so they
    // must be in place before the call.
    ws.write_file(QStringLiteral("output/gen_param.txt"), dump);
    ws.write_file(QStringLiteral("output/gen_param_new.txt"), apply);
    QCOMPARE(modify_ddr_bin::cpmpare_ddr_param(), report);
    // The same report from the sets a caller holds in memory.
    QCOMPARE(
        modify_ddr_bin::change_report(modify_ddr_bin::parse_param_text(QString::fromUtf8(dump)),
                                      modify_ddr_bin::parse_param_text(QString::fromUtf8(apply))),
        report);
}

// The read-back after a write: every value asked for must come back, as the same text or the
// same whole number; the failure lists each one that did not, with what came back.
void TestDdrParams::read_back_compare_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("held");
    QTest::addColumn<QString>("missing");

    QTest::newRow("same texts") << "a=1\nb=x\n"
                                << "a=1\nb=x\n"
                                << "";
    // Held names that weren't asked for are ignored, and so is the order.
    QTest::newRow("another order, more held") << "a=1\nb=2\n"
                                              << "c=9\nb=2\na=1\n"
                                              << "";
    // Equal as numbers: 0x3 is 3, 0xa is 10 and -0x10 is -16. The change report, by contrast,
    // treats such spellings as different.
    QTest::newRow("the same numbers written otherwise") << "a=0x3\nb=10\nc=-0x10\n"
                                                        << "a=3\nb=0xa\nc=-16\n"
                                                        << "";
    // 0x10 is 16, so 15 is a real difference; the message shows both values as they were written.
    QTest::newRow("a number that differs") << "a=1\nb=0x10\n"
                                           << "a=1\nb=15\n"
                                           << "b: 0x10 => 15";
    QTest::newRow("a text that differs") << "a=1\nb=on\n"
                                         << "a=1\nb=off\n"
                                         << "b: on => off";
    // 3x is not a whole number, so the texts are compared, and the leading 3 doesn't make it
    // match.
    QTest::newRow("a text beside a number") << "a=3x\n"
                                            << "a=3\n"
                                            << "a: 3x => 3";
    QTest::newRow("a name not held") << "a=1\nb=2\n"
                                     << "a=1\n"
                                     << "b: 2 => ?";
    QTest::newRow("an empty value held as empty") << "a=\n"
                                                  << "a=\n"
                                                  << "";
    // An empty value and an absent name are not the same: the absent one is shown as ? and fails.
    QTest::newRow("an empty value not held") << "a=\n"
                                             << "b=\n"
                                             << "a:  => ?";
    // Lists a, b and d as they were asked for, although the held side has d first; c matches and
    // is left out.
    QTest::newRow("every difference, in the order asked") << "a=1\nb=2\nc=3\nd=4\n"
                                                          << "d=40\nc=3\na=10\n"
                                                          << "a: 1 => 10\nb: 2 => ?\nd: 4 => 40";
    QTest::newRow("a repeated name counts with its last value") << "a=1\na=2\n"
                                                                << "a=2\n"
                                                                << "";
    // The held set keeps the last value, 5, so the earlier matching 1 doesn't count.
    QTest::newRow("a held repeat counts with its last value") << "a=1\n"
                                                              << "a=1\na=5\n"
                                                              << "a: 1 => 5";
}

void TestDdrParams::read_back_compare() {
    QFETCH(QString, asked);
    QFETCH(QString, held);
    QFETCH(QString, missing);
    const std::optional<Failure> failure = write_verify::compare(
        modify_ddr_bin::parse_param_text(asked), modify_ddr_bin::parse_param_text(held),
        QStringLiteral("boards/x.bin"));
    // An empty expectation means that compare must find no failure. The return is needed because
    // the checks below read the failure.
    if (missing.isEmpty()) {
        QVERIFY2(!failure, failure ? qPrintable(failure->detail) : "");
        return;
    }
    // Ends the test here if there is no failure, before the lines below look into it.
    QVERIFY(failure);
    QCOMPARE(failure->kind, Failure::Kind::VerifyMismatch);
    QCOMPARE(failure->subject, QStringLiteral("boards/x.bin"));
    QCOMPARE(failure->detail, missing);
}

void TestDdrParams::read_back_waived_only_when_asked_data() {
    QTest::addColumn<write_verify::ReadBack>("read_back");
    QTest::newRow("required") << write_verify::ReadBack::Required;
    QTest::newRow("waived") << write_verify::ReadBack::Waived;
}

// A tool that wrote a value in its own spelling: the new file replaces the target only when
// the user waived the read-back, and the trace says so.
void TestDdrParams::read_back_waived_only_when_asked() {
    QFETCH(write_verify::ReadBack, read_back);
    Workspace ws;
    QVERIFY(ws.isValid());
    ws.write_file(QStringLiteral("board.bin"), "OLD");
    const Outcome<QString> temp = safe_file::temp_file(QStringLiteral("board.bin"), 0644);
    QVERIFY(temp.ok());
    ws.write_file(temp.value(), "NEW");
    // Describes a tool that started and exited with 0, so the read-back is the only thing that can
    // hold the new file back.
    ToolRun run;
    run.started = true;
    run.exit_code = 0;
    // Takes the place of the real read-back and reports a mismatch whatever the file holds, so the
    // two rows differ in the waiver alone.
    const auto mismatch = [](const QString&, const QString& shown) -> std::optional<Failure> {
        return Failure{Failure::Kind::VerifyMismatch, shown, QStringLiteral("a: 1 => 0x01")};
    };
    TraceCapture trace;
    const std::optional<Failure> failure =
        write_verify::keep_if_verified(run, mismatch, temp.value(), QStringLiteral("board.bin"),
                                       QStringLiteral("board.bin"), read_back);
    const bool waived = read_back == write_verify::ReadBack::Waived;
    // Required returns the mismatch and leaves OLD in place; Waived returns no failure and NEW
    // takes over.
    QCOMPARE(failure.has_value(), !waived);
    QCOMPARE(ws.read_file(QStringLiteral("board.bin")),
             waived ? QByteArray("NEW") : QByteArray("OLD"));
    // Gone in both cases: moved over the target when waived, removed when the write was refused.
    QVERIFY(!QFile::exists(temp.value()));
    QCOMPARE(trace.text().contains(QStringLiteral("read-back waived: board.bin")), waived);
}

// A set and its copy share their storage until one changes: whatever is set on the copy,
// the same value, a new one, a new name, the original keeps what it held.
void TestDdrParams::a_copy_changes_alone() {
    const DdrParamSet original = params_of({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    DdrParamSet copy = original;
    // Setting a value that is already there must leave both sets equal.
    copy.insert("b", "2");
    QCOMPARE(copy.entries(), original.entries());
    copy.insert("b", "20");
    copy.insert("d", "4");
    // Set again after real changes: a must keep its first place and not move behind d.
    copy.insert("a", "1");
    QCOMPARE(copy.entries(), (Entries{{"a", "1"}, {"b", "20"}, {"c", "3"}, {"d", "4"}}));
    QCOMPARE(copy.value("b"), QStringLiteral("20"));
    QCOMPARE(copy.value("d"), QStringLiteral("4"));
    // The original has neither the 20 nor d, though the copy was made from it by plain assignment.
    QCOMPARE(original.entries(), (Entries{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    QCOMPARE(original.value("b"), QStringLiteral("2"));
    QVERIFY(!original.contains("d"));
    // Removing the first entry moves the others up in the copy. c must still be found there by
    // name, and the original must keep a.
    copy.remove("a");
    QCOMPARE(copy.value("c"), QStringLiteral("3"));
    QCOMPARE(original.value("a"), QStringLiteral("1"));
    QCOMPARE(original.value("c"), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TestDdrParams)
#include "test_ddr_params.moc"
