#include "core/console_trace.h"
#include "core/engine_context.h"
#include "core/tool_groups.h"
#include "core/tool_runner.h"
#include "workspace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <QThread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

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

#ifdef Q_OS_WIN
using pid_t = qint64;

bool alive(pid_t pid) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

// Windows runs no shell script: the tool is this program, which starts a child of its own that
// writes into output/ after two seconds, and then exits or hangs.
QString tool_that(bool hangs) {
    qputenv("ZE_BE_TOOL", hangs ? "hang" : "exit");
    return QCoreApplication::applicationFilePath();
}
#else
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
#endif

pid_t pid_in(const Workspace& ws, const QString& file) {
    return static_cast<pid_t>(ws.read_file(file).trimmed().toInt());
}

// This program started again to run `tool` through run_tool; `tool` and `child` are the
// process ids the tool wrote once it and its child run, and their group is noted in output/.
bool start_program_running(QProcess& program, const QString& tool_program, const Workspace& ws,
                           pid_t& tool, pid_t& child) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZE_RUN_TOOL"), tool_program);
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {});
    if (!program.waitForStarted())
        return false;
    QDeadlineTimer deadline(10000);
    while (!(QFile::exists(QStringLiteral("child.pid")) &&
             pid_in(ws, QStringLiteral("child.pid")) > 0)) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    tool = pid_in(ws, QStringLiteral("tool.pid"));
    child = pid_in(ws, QStringLiteral("child.pid"));
    return true;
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
    qunsetenv("ZE_BE_TOOL");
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
#ifdef Q_OS_WIN
    Q_UNUSED(ending);
    const QString tool = tool_that(timed_out);
#else
    ws_->write_script(QStringLiteral("tool"),
                      "(sleep 2; echo late > output/late.bin) &\necho $! > child.pid\n" + ending);
    const QString tool = QStringLiteral("./tool");
#endif
    QElapsedTimer clock;
    clock.start();
    const ToolRun run = run_tool(tool, {});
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
#ifdef Q_OS_WIN
    QSKIP("the endless tool is a shell script running yes");
#endif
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

#ifdef Q_OS_WIN
// A program killed outright closes its tool's job, which ends the tool and its child at once.
void ToolRunsTest::killedProgramTakesItsToolAlong() {
    QProcess program;
    pid_t tool = 0;
    pid_t child = 0;
    QVERIFY(start_program_running(program, tool_that(true), *ws_, tool, child));
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>{tool});

    program.kill();
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!alive(tool) && !alive(child), 2000);
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>());
}
#else
// A program killed outright cannot end its tool; the kernel does, and the tool's group is still
// noted in the work folder while a child of it lives on, for whoever takes the folder over.
void ToolRunsTest::killedProgramTakesItsToolAlong() {
    ws_->write_script(QStringLiteral("tool"), "echo $$ > tool.pid\n(exec sleep 3) &\n"
                                              "echo $! > child.pid\nexec sleep 1000\n");
    QProcess program;
    pid_t tool = 0;
    pid_t child = 0;
    QVERIFY(start_program_running(program, QStringLiteral("./tool"), *ws_, tool, child));
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>{tool});

    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    QVERIFY(program.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!alive(tool), 2000);
    QVERIFY(alive(child));
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>{tool});
    QTRY_VERIFY_WITH_TIMEOUT(!alive(child), 5000);
    QCOMPARE(tool_groups::alive(QStringLiteral("output")), QList<qint64>());
}
#endif

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
#ifdef Q_OS_WIN
    // The child of the Windows runs' tool.
    if (qEnvironmentVariableIsSet("ZE_BE_CHILD")) {
        QThread::sleep(2);
        QFile late(QStringLiteral("output/late.bin"));
        return late.open(QIODevice::WriteOnly) && late.write("late") == 4 ? 0 : 1;
    }
#endif
    // The program of killedProgramTakesItsToolAlong: runs one tool, with no time limit to speak
    // of, until it is killed.
    if (qEnvironmentVariableIsSet("ZE_RUN_TOOL")) {
        const QString tool = qEnvironmentVariable("ZE_RUN_TOOL");
        qunsetenv("ZE_RUN_TOOL");
        run_tool(tool, {});
        return 1;
    }
#ifdef Q_OS_WIN
    // The tool of the Windows runs.
    if (qEnvironmentVariableIsSet("ZE_BE_TOOL")) {
        const auto note = [](const QString& name, qint64 pid) {
            QFile file(name);
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(pid)) > 0;
        };
        qputenv("ZE_BE_CHILD", "1");
        qint64 child = 0;
        if (!note(QStringLiteral("tool.pid"), QCoreApplication::applicationPid()) ||
            !QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QString(),
                                     &child) ||
            !note(QStringLiteral("child.pid"), child))
            return 1;
        if (qEnvironmentVariable("ZE_BE_TOOL") == QLatin1String("hang"))
            QThread::sleep(1000);
        return 0;
    }
#endif
    ToolRunsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_tool_runs.moc"
