#include "core/console_trace.h"
#include "core/engine_context.h"
#include "core/tool_groups.h"
#include "core/tool_runner.h"
#include "workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <unistd.h>

// A tool run ends with everything the tool started: its own children go when it exits, when it
// passes the time limit and when it prints without end, and a killed program takes its tool
// along. The time limit comes from the engine context, so these runs take a second, not 120.
class ToolRunsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toolGroupEndsWithTheRun_data();
    void toolGroupEndsWithTheRun();
    void endlessOutputIsCut();
    void killedProgramTakesItsToolAlong();

private:
    std::unique_ptr<Workspace> ws_;
};

namespace {

// A process is gone once it no longer exists or only waits, dead, to be reaped.
bool alive(pid_t pid) {
    if (pid <= 0 || ::kill(pid, 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

pid_t pid_in(const Workspace& ws, const QString& file) {
    return static_cast<pid_t>(ws.read_file(file).trimmed().toInt());
}

} // namespace

void ToolRunsTest::init() {
    ws_ = std::make_unique<Workspace>();
    QVERIFY(ws_->isValid());
    QVERIFY(QDir().mkdir(QStringLiteral("output")));
    EngineContext context;
    context.tool_time_limit_seconds = 1;
    set_engine_context(context);
    set_trace_stream(nullptr);
}

void ToolRunsTest::cleanup() {
    set_engine_context(EngineContext());
    set_trace_stream(stdout);
    ws_.reset();
}

void ToolRunsTest::toolGroupEndsWithTheRun_data() {
    QTest::addColumn<QByteArray>("ending");
    QTest::addColumn<bool>("timed_out");
    QTest::newRow("the tool exits, its child works on") << QByteArray("exit 0\n") << false;
    QTest::newRow("the tool hangs past the limit") << QByteArray("exec sleep 1000\n") << true;
}

// The child writes into output/ a while after the tool is done: no write may come after the
// run, which would put one run's files under the next run's names.
void ToolRunsTest::toolGroupEndsWithTheRun() {
    QFETCH(QByteArray, ending);
    QFETCH(bool, timed_out);
    ws_->write_script(QStringLiteral("tool"),
                      "(sleep 2; echo late > output/late.bin) &\necho $! > child.pid\n" + ending);
    QElapsedTimer clock;
    clock.start();
    const ToolRun run = run_tool(QStringLiteral("./tool"), {});
    QVERIFY2(clock.elapsed() < 1900, "the run waited for the tool's child");
    QCOMPARE(run.timed_out, timed_out);
    QCOMPARE(run.succeeded(), !timed_out);
    const pid_t child = pid_in(*ws_, QStringLiteral("child.pid"));
    QVERIFY(child > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 1000);
    QTest::qWait(1500);
    QVERIFY(!QFile::exists(QStringLiteral("output/late.bin")));
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>());
    QCOMPARE(QDir(QStringLiteral("output"))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
             QStringList());
}

void ToolRunsTest::endlessOutputIsCut() {
    ws_->write_script(QStringLiteral("tool"), "exec yes 0123456789abcdef\n");
    const ToolRun run = run_tool(QStringLiteral("./tool"), {});
    QVERIFY(!run.succeeded());
    QVERIFY(!run.timed_out);
    QCOMPARE(run.failure().kind, Failure::Kind::ToolFailed);
    QCOMPARE(run.failure().cause, Failure::Cause::PrintedTooMuch);
    QCOMPARE(run.failure().count, kToolOutputLimitMB);
    QVERIFY(!run.failure().exit_code);
    QCOMPARE(run.output.size(), kToolOutputLimitMB * 1024 * 1024);
}

// A program killed outright cannot end its tool; the kernel does, and the tool's group is still
// noted in the work folder while a child of it lives on, for whoever takes the folder over.
void ToolRunsTest::killedProgramTakesItsToolAlong() {
    ws_->write_script(QStringLiteral("tool"), "echo $$ > tool.pid\n(exec sleep 3) &\n"
                                              "echo $! > child.pid\nexec sleep 1000\n");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZE_RUN_TOOL"), QStringLiteral("./tool"));
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("child.pid")) &&
                                 pid_in(*ws_, QStringLiteral("child.pid")) > 0,
                             10000);
    const pid_t tool = pid_in(*ws_, QStringLiteral("tool.pid"));
    const pid_t child = pid_in(*ws_, QStringLiteral("child.pid"));
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>{tool});

    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!alive(tool), 2000);
    QVERIFY(alive(child));
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>{tool});
    QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 5000);
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program of killedProgramTakesItsToolAlong: runs one tool, with no time limit to speak
    // of, until it is killed.
    if (qEnvironmentVariableIsSet("ZE_RUN_TOOL")) {
        run_tool(qEnvironmentVariable("ZE_RUN_TOOL"), {});
        return 1;
    }
    ToolRunsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_tool_runs.moc"
