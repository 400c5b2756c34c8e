#include "app/busy_cursor.h"
#include "editor_session.h"
#include "modal_answerer.h"
#include "workspace.h"

#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QtTest>

#include <atomic>
#include <thread>

// The wait cursor around the tool runs of the real editor window. A tool run holds the GUI
// thread, so the cursor is read from a second thread while the tool waits for it; a wrapper
// placed in front of each tool announces the run and goes on only once the cursor is read.
class BusyCursorTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void setsAndRestores();
    void waitCursorWhileToolsRun_data();
    void waitCursorWhileToolsRun();
    void restoredAfterFailures_data();
    void restoredAfterFailures();

private:
    std::unique_ptr<Workspace> workspace_;
};

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kBin = QStringLiteral("samples/ze7560_lpddr4x.bin");
const QString kLoader = QStringLiteral("samples/ze7560_boot_loader.bin");
const QStringList kTools = {QStringLiteral("dramkit"), QStringLiteral("ldrjoin")};

constexpr int kNoOverride = -1;

int override_shape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : kNoOverride;
}

// Reads the application's cursor each time a watched tool says it runs, then lets it go on.
// The GUI thread sits in that tool run until the tool is let go, so nothing else touches the
// cursor while it is read.
class CursorWatch {
public:
    explicit CursorWatch(const QString& dir)
        : running_(dir + QStringLiteral("/tool_running"))
        , release_(dir + QStringLiteral("/tool_release"))
        , thread_([this] { watch(); }) {}
    ~CursorWatch() {
        stop_ = true;
        thread_.join();
    }
    CursorWatch(const CursorWatch&) = delete;
    CursorWatch& operator=(const CursorWatch&) = delete;

    // The cursor shape seen at each tool run since the last call.
    QList<int> take() {
        QMutexLocker lock(&mutex_);
        return std::exchange(shapes_, {});
    }

private:
    void watch() {
        while (!stop_) {
            if (!QFile::exists(running_)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const int shape = override_shape();
            {
                QMutexLocker lock(&mutex_);
                shapes_.append(shape);
            }
            QFile::remove(running_);
            QFile release(release_);
            release.open(QIODevice::WriteOnly);
        }
    }

    const QString running_;
    const QString release_;
    std::atomic<bool> stop_{false};
    QMutex mutex_;
    QList<int> shapes_;
    std::thread thread_;
};

// Puts a wrapper in front of a staged tool: it announces the run, waits (at most ten seconds)
// to be let go and then hands on to what is now TOOL.real.
bool watch_tool(const Workspace& ws, const QString& tool) {
    const QString path = QStringLiteral("resource/tools/") + tool;
    if (!QFile::rename(path, path + QStringLiteral(".real")))
        return false;
    QByteArray script = ": > 'DIR/tool_running'\n"
                        "i=0\n"
                        "while [ ! -e 'DIR/tool_release' ] && [ $i -lt 1000 ]; do\n"
                        "    sleep 0.01; i=$((i+1))\n"
                        "done\n"
                        "rm -f 'DIR/tool_release'\n"
                        "exec TOOL.real \"$@\"\n";
    script.replace("DIR", ws.path().toUtf8()).replace("TOOL", path.toUtf8());
    ws.write_script(path, script);
    return true;
}

// Every run seen, and at least one, had the wait cursor; none is left once the window is back.
void verify_runs_waited(CursorWatch& watch) {
    const QList<int> shapes = watch.take();
    QVERIFY(!shapes.isEmpty());
    for (int shape : shapes)
        QCOMPARE(shape, int(Qt::WaitCursor));
    QCOMPARE(override_shape(), kNoOverride);
}

} // namespace

void BusyCursorTest::init() {
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    for (const QString& tool : kTools)
        QVERIFY(watch_tool(*workspace_, tool));
}

void BusyCursorTest::cleanup() {
    // A cursor left over would be seen by the next test as its own.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void BusyCursorTest::setsAndRestores() {
    {
        BusyCursor busy;
        QCOMPARE(override_shape(), int(Qt::WaitCursor));
    }
    QCOMPARE(override_shape(), kNoOverride);

    // One set by someone else before stays once the tool run is over.
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    {
        BusyCursor busy;
        QCOMPARE(override_shape(), int(Qt::WaitCursor));
    }
    QCOMPARE(override_shape(), int(Qt::CrossCursor));
    QGuiApplication::restoreOverrideCursor();
    QCOMPARE(override_shape(), kNoOverride);
}

void BusyCursorTest::waitCursorWhileToolsRun_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loader");
    QTest::newRow("DDR bin") << kBin << false;
    QTest::newRow("loader") << kLoader << true;
}

void BusyCursorTest::waitCursorWhileToolsRun() {
    QFETCH(QString, file);
    QFETCH(bool, loader);
    CursorWatch watch(workspace_->path());
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();

    session.confirm_ddr_bin(file);
    QVERIFY(!editor.res_dict.isEmpty());
    verify_runs_waited(watch);

    answerer.clear();
    QTest::mouseClick(loader ? editor.pushButton_ld_gen : editor.pushButton_db_gen, Qt::LeftButton);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Information"));
    verify_runs_waited(watch);
}

void BusyCursorTest::restoredAfterFailures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("at_open");
    // What the watched wrapper hands on to; empty: the tool itself is gone and cannot start.
    QTest::addColumn<QByteArray>("failing");
    QTest::newRow("dump fails") << kBin << "dramkit" << true << QByteArray("exit 1\n");
    QTest::newRow("apply fails")
        << kBin << "dramkit" << false
        << QByteArray("if [ \"$1\" = -g ]; then exec resource/tools/dramkit.keep \"$@\"; fi\n"
                      "echo 'unknown parameter'; exit 2\n");
    QTest::newRow("unpack fails") << kLoader << "ldrjoin" << true << QByteArray("exit 3\n");
    QTest::newRow("pack fails") << kLoader << "ldrjoin" << false
                                << QByteArray("echo 'disk full'; exit 3\n");
    QTest::newRow("tool missing") << kBin << "dramkit" << true << QByteArray();
}

void BusyCursorTest::restoredAfterFailures() {
    QFETCH(QString, file);
    QFETCH(QString, tool);
    QFETCH(bool, at_open);
    QFETCH(QByteArray, failing);
    CursorWatch watch(workspace_->path());
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();

    const QString wrapper = QStringLiteral("resource/tools/") + tool;
    const auto break_tool = [&] {
        QVERIFY(
            QFile::rename(wrapper + QStringLiteral(".real"), wrapper + QStringLiteral(".keep")));
        if (failing.isEmpty())
            QVERIFY(QFile::remove(wrapper));
        else
            workspace_->write_script(wrapper + QStringLiteral(".real"), failing);
    };
    if (at_open) {
        break_tool();
        session.confirm_ddr_bin(file);
        QVERIFY(editor.res_dict.isEmpty());
    } else {
        session.confirm_ddr_bin(file);
        QVERIFY(!editor.res_dict.isEmpty());
        verify_runs_waited(watch);
        break_tool();
        answerer.clear();
        QTest::mouseClick(file == kLoader ? editor.pushButton_ld_gen : editor.pushButton_db_gen,
                          Qt::LeftButton);
    }
    QVERIFY(!answerer.seen().isEmpty());
    QCOMPARE(answerer.seen().last().title, QStringLiteral("Error"));
    if (failing.isEmpty())
        QCOMPARE(watch.take(), QList<int>());
    else
        verify_runs_waited(watch);
    QCOMPARE(override_shape(), kNoOverride);
}

QTEST_MAIN(BusyCursorTest)
#include "test_busy_cursor.moc"
