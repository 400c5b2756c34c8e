/*
 * Drives the editor window, the staged program and the staged tools as real processes against a
 * throwaway workspace, and judges them by comparing folder snapshots taken before and after. Paths
 * are mostly relative, so the current directory has to be the workspace while a test runs, and
 * child programs are started in that same directory. Helpers plant links and special files, wait
 * with a time limit, and read the window's status together with its message boxes. Expected
 * refusals are compared as text, and the snapshots then show whether anything was written. The
 * test binary has a second role: with ZE_OPEN_LOADER set, main() runs no tests and acts as a
 * window that another test process kills.
 */
#include "app/work_folder_claim.h"
#include "core/tool_runner.h"
#include "editor_session.h"
#include "image/opened_image.h"
#include "modal_answerer.h"
#include "trace_capture.h"
#include "workspace.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

// Address sanitizer reserves terabytes of address space, so a limit on it would stop the tools.
#if defined(__SANITIZE_ADDRESS__)
#define ZE_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZE_UNDER_ASAN
#endif
#endif

// The working folder belongs to one running instance and its output/ to the program alone:
// a second instance, links planted in output/, a hostile unpack listing, a loader kept in
// output/ and special files are all refused through the real windows, the staged program and
// the staged stand-ins, with nothing outside output/ changed.
class WorkFolderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each row of
    // a data table, so a row sees nothing of the row before it.
    void init();
    void cleanup();
    void secondInstanceIsRefused();
    void lockOfKilledInstanceIsTakenOver();
    // Qt Test calls a slot named with the suffix _data first to fill the table, then runs the slot
    // without the suffix once per row. QFETCH finds a column by name, and its type must match the
    // one given to addColumn.
    void lockFileNobodyHoldsIsTakenOver_data();
    void lockFileNobodyHoldsIsTakenOver();
    void killedInstancesLateToolCannotMixIntoTheNextLoader();
    void scratchWritesFollowNoLink_data();
    void scratchWritesFollowNoLink();
    void workFolderThatIsALinkIsRefused();
    void hostileListingFailsTheUnpack_data();
    void hostileListingFailsTheUnpack();
    void loaderInsideOutputIsRefused_data();
    void loaderInsideOutputIsRefused();
    void specialFileRefusedByTheWindow_data();
    void specialFileRefusedByTheWindow();
    void specialFileRefusedByTheStandIns_data();
    void specialFileRefusedByTheStandIns();

private:
    // Replaced in init() for each run and released in cleanup(), after the programs that use it as
    // their working directory have ended.
    std::unique_ptr<Workspace> workspace_;
    // Owns the processes made by start_program(). A failed QVERIFY returns from the test at once,
    // so they are killed and deleted in cleanup() and not at the end of a test.
    QList<QProcess*> programs_;
};

namespace {

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kDdrBin = QStringLiteral("samples/ze7560_lpddr4x.bin");
const QString kLoader = QStringLiteral("samples/ze7560_boot_loader.bin");
const QString kDdrComponent = QStringLiteral("output/ze7560_ddr_v1.00.bin");
// Bystander file that the planted links point to. A write that follows such a link changes its
// bytes, which a snapshot of outside/ then shows.
const QString kVictim = QStringLiteral("outside/victim.bin");
// Limits one wait to 20 seconds, not a whole test; a test with several waits can take a multiple
// of it. HangGuard also lets this time pass before it steps in.
constexpr int kPatienceMs = 20000;

// A file that cannot be opened reads the same as an empty one, so a caller to whom the difference
// matters checks existence separately.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry under a folder: a file with its bytes, a link with its target.
QMap<QString, QByteArray> tree(const QString& dir) {
    QMap<QString, QByteArray> entries;
    // System is needed to list dangling links, FIFOs and sockets, and Hidden to list names that
    // begin with a dot. Links to folders are listed but not entered, because FollowSymlinks is not
    // set.
    QDirIterator it(dir, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The link test has to come first: isFile() follows a link, so a link to a file would
        // otherwise be recorded with its target's bytes and a swap of file for link could go
        // unnoticed.
        if (info.isSymLink())
            entries.insert(path, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile())
            entries.insert(path, read_all(path));
        else
            entries.insert(path, "<dir>");
    }
    return entries;
}

// Spins the event loop until the condition holds or the patience runs out.
bool wait_until(const std::function<bool()>& condition) {
    // The condition is tested before the deadline, so one that already holds returns at once, and
    // one that comes true during the last 20 ms pause still counts.
    QDeadlineTimer deadline(kPatienceMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Takes the first line of the lock file as a process id: "55\nze_dramkit\n" gives 55. An absent or
// empty file gives 0.
qint64 lock_owner() {
    const QByteArray text = read_all(WorkFolderLock::lock_file());
    return text.left(text.indexOf('\n')).toLongLong();
}

// A hang fails the test instead of freezing it: past its time the guard opens the FIFO for
// writing, which releases a reader stuck in open(), and kills the tools this process started.
class HangGuard {
public:
    // The thread starts in the constructor body, not in the initializer list: thread_ is declared
    // before the mutex, the condition variable and the flags it uses, and by now they are all
    // built.
    explicit HangGuard(const QString& fifo = QString())
        : fifo_(QFile::encodeName(fifo)) {
        thread_ = std::thread([this] {
            // The loop holds the mutex except while it waits, so finish() can set done_ only
            // between two rounds of releasing.
            std::unique_lock<std::mutex> lock(mutex_);
            // The first wait lasts the full 20 seconds; after the guard has stepped in once, it
            // repeats every 200 ms until finish() is called.
            auto wait = std::chrono::milliseconds(kPatienceMs);
            // Released once, the program may block on the next open or tool: keep releasing.
            while (!done_cv_.wait_for(lock, wait, [this] { return done_; })) {
                fired_ = true;
                wait = std::chrono::milliseconds(200);
                if (!fifo_.isEmpty()) {
                    // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads,
                    // so the guard cannot get stuck itself. When a reader waits in open(), this
                    // succeeds, and the close() that follows gives that reader an end of file.
                    const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
                kill_children();
            }
        });
    }
    // Covers a test that returns early on a failed check: destroying a std::thread that is still
    // joinable would terminate the whole process.
    ~HangGuard() { finish(); }

    // True when the guard had to step in.
    bool finish() {
        {
            // done_ is set under the mutex so that the change cannot fall between the thread's
            // test of it and its going to sleep, where the notification would be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        // The test makes a second call harmless: a test calls finish() for its result, and the
        // destructor calls it again.
        if (thread_.joinable())
            thread_.join();
        // Read after the join, so the answer is final: the thread can no longer step in.
        return fired_;
    }

private:
    // Finds direct children by walking /proc and comparing parent ids; a grandchild is not matched
    // while its own parent lives.
    static void kill_children() {
        const QString self = QString::number(getpid());
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString& pid : pids) {
            const QByteArray stat = read_all(QStringLiteral("/proc/%1/stat").arg(pid));
            // pid (comm) state ppid ...: the name may hold blanks, so read after its ')'.
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            // For "1234 (my tool) S 987 ..." the text after the last ')' and one blank is "S 987
            // ...", so field 0 is the state and field 1 the parent id. An entry without a readable
            // stat file splits into a single empty field and is passed over by the size test.
            if (fields.size() > 1 && fields.at(1) == self.toLatin1())
                ::kill(pid.toInt(), SIGKILL);
        }
    }

    QByteArray fifo_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    // Guarded by mutex_.
    bool done_ = false;
    std::atomic<bool> fired_{false};
};

// A private X server for the one check that needs a real window system: closing the error box
// of a second program and reading its title.
class PrivateDisplay {
public:
    // With -displayfd 1 the server picks a free display number itself and writes it to its
    // standard output, so parallel runs do not clash over a fixed number. Each early return leaves
    // connection_ null, which isValid() reports.
    PrivateDisplay() {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("800x600x24")});
        server_.setStandardErrorFile(QProcess::nullDevice());
        server_.start();
        if (!server_.waitForStarted(kPatienceMs))
            return;
        // Waits for a whole line, as the number may arrive in pieces. A timeout or the server's
        // exit ends the loop, and the number is then empty.
        while (!server_.canReadLine() && server_.waitForReadyRead(kPatienceMs)) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty())
            return;
        // An output line of "99" becomes the display name ":99".
        name_ = QStringLiteral(":") + QString::fromLatin1(number);
        connection_ = xcb_connect(QFile::encodeName(name_).constData(), nullptr);
        // xcb_connect() returns an object even when it fails; the error has to be asked for, and
        // the failed connection still has to be disconnected to free it.
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
        }
    }
    ~PrivateDisplay() {
        if (connection_)
            xcb_disconnect(connection_);
        server_.kill();
        // kill() only sends the signal; waiting here reaps the server before its QProcess is
        // destroyed.
        server_.waitForFinished();
    }

    bool isValid() const { return connection_ != nullptr; }
    QString name() const { return name_; }

    // The titles of the windows shown on the display, by window.
    QMap<xcb_window_t, QByteArray> shown_windows() const {
        // Needs a valid display, since the connection is used without a check. No window manager
        // runs on this server to wrap windows in frames, so a program's top-level windows are
        // direct children of the root.
        QMap<xcb_window_t, QByteArray> shown;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        // A reply from xcb is heap memory owned by the caller, hence the std::free() on each path
        // that got one. The null error argument means a failed request shows up just as a null
        // reply.
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root), nullptr);
        if (!tree)
            return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // A window may vanish between the tree query and this request; the reply is then null
            // and the window counts as not shown. Windows that exist but are not mapped are left
            // out too.
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            // The length is counted in units of 32 bits, so 256 allows a title of up to 1024
            // bytes.
            xcb_get_property_reply_t* title = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, children[i], XCB_ATOM_WM_NAME,
                                 XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                nullptr);
            // The value carries no terminating zero, so its length is passed along. A window whose
            // title cannot be read is still listed, with an empty title, and so still counts as
            // shown.
            shown.insert(children[i],
                         title ? QByteArray(static_cast<const char*>(xcb_get_property_value(title)),
                                            xcb_get_property_value_length(title))
                               : QByteArray());
            std::free(title);
        }
        std::free(tree);
        return shown;
    }

    // What a window manager sends when the user clicks the close button of a window.
    void ask_to_close(xcb_window_t window) const {
        // The close request is a client message of type WM_PROTOCOLS in 32-bit format, with
        // WM_DELETE_WINDOW as its first data word. The program receives it as an ordinary close
        // and can end by itself, unlike with a kill.
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the X server delivers the event to the client that created the
        // window.
        xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        // No reply is awaited here, so without the flush the event could stay in xcb's output
        // buffer while the test waits for the program to end.
        xcb_flush(connection_);
    }

private:
    xcb_atom_t atom(const char* name) const {
        // The 0 asks the server to create the atom if it does not exist yet, so the result does
        // not depend on whether the program has already used the name.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    }

    QProcess server_;
    QString name_;
    // Stays null unless the connection was made and found free of errors; isValid() rests on this
    // alone.
    xcb_connection_t* connection_ = nullptr;
};

// QVERIFY returns from the function it stands in, so a failure here is recorded but the calling
// test runs on. The same holds for the two helpers below.
void make_fifo(const QString& path) {
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
}

// Binding creates the entry in the file system, and the entry outlives the close(), so what
// remains is a socket file that nobody listens on.
void make_socket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The strict comparison keeps one byte for the terminating zero, which the zeroed structure
    // supplies: with a field of 108 bytes a path may have 107.
    QVERIFY(static_cast<size_t>(name.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), name.size());
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0);
    ::close(fd);
}

// The target is stored as given, and a relative one resolves from the folder that holds the link:
// "../outside/victim.bin" in output/ means outside/victim.bin. The link call fails on an existing
// name, so a file in its place is removed first; this is how a component gets swapped for a link.
void plant_link(const QString& link, const QString& target) {
    QFile::remove(link);
    QVERIFY2(QFile::link(target, link), qPrintable(link));
}

// Puts the status first and the box texts after it, so comparing with a list of two checks the
// status line, the box text and that exactly one box appeared.
QStringList status_and_boxes(EditorSession& session, const ModalAnswerer& answerer) {
    return QStringList{session.status()} + answerer.texts();
}

} // namespace

// A failed check in here keeps Qt Test from running the test function on a half-made workspace.
void WorkFolderTest::init() {
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
    QVERIFY(QDir().mkdir(QStringLiteral("outside")));
    QVERIFY(QFile::copy(kDdrBin, kVictim));
}

// Runs after failed tests too. The programs end before the workspace goes, because it is their
// working directory and they might still write into it.
void WorkFolderTest::cleanup() {
    for (QProcess* program : programs_) {
        program->kill();
        program->waitForFinished();
        delete program;
    }
    programs_.clear();
    workspace_.reset();
}

namespace {

// The returned process belongs to the list, so the caller must not delete it. It is appended
// before it starts, which means cleanup() also covers one that failed to start.
QProcess* start_program(QList<QProcess*>& programs, const QString& platform,
                        const QString& display = QString()) {
    auto* program = new QProcess;
    programs.append(program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
        // On a real window system Qt asks the session bus about accessibility, and libdbus
        // keeps a buffer to the end: not ours, so the leak checker of a sanitizer build is
        // told to pass over it. The file lies outside the working folder, which must not change.
        static QTemporaryDir suppressions_dir;
        // The folder is static, so it lasts until the test process ends, and later calls write the
        // same content to the same name.
        const QString suppressions = suppressions_dir.filePath(QStringLiteral("lsan.supp"));
        QFile file(suppressions);
        if (file.open(QIODevice::WriteOnly))
            file.write("leak:libdbus-1.so\n");
        // Replaces an inherited LSAN_OPTIONS for the child; the second option keeps the list of
        // applied suppressions out of its output.
        environment.insert(
            QStringLiteral("LSAN_OPTIONS"),
            QStringLiteral("suppressions=%1:print_suppressions=0").arg(suppressions));
    }
    program->setProcessEnvironment(environment);
    // The program is started from the staged folder but runs in the workspace, so two programs
    // started this way compete for the same working folder.
    program->setWorkingDirectory(QDir::currentPath());
    program->start(staged_dir() + QStringLiteral("/ze_dramkit"), {});
    program->waitForStarted(kPatienceMs);
    return program;
}

} // namespace

void WorkFolderTest::secondInstanceIsRefused() {
    QProcess* first = start_program(programs_, QStringLiteral("offscreen"));
    // The first program has to have written its id before the snapshot below; otherwise its own
    // start would later look like a change made by the second.
    QVERIFY(wait_until([&] { return lock_owner() == first->processId(); }));
    const QMap<QString, QByteArray> before = tree(QDir::currentPath());
    const QString folder = QDir::currentPath();
    // arg() fills both places marked %1, so the English and the Chinese line name the same folder.
    const QString text = QStringLiteral("Error: another instance is using the folder %1\n"
                                        "Error：另一个实例正在使用文件夹%1")
                             .arg(folder);

    {
        // The program entry's own claim, made here so the box can be read.
        ModalAnswerer answerer;
        WorkFolderLock lock;
        // The answerer already exists at this point because the box opens and closes within this
        // call.
        QVERIFY(!claim_work_folder(lock));
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answerer.seen().first().text, text);
    }

    // The staged program itself, started second: its box closed as a person closes it.
    PrivateDisplay display;
    QVERIFY2(display.isValid(), "Xvfb did not start");
    QProcess* second = start_program(programs_, QStringLiteral("xcb"), display.name());
    QMap<xcb_window_t, QByteArray> shown;
    // The lambda stores each result in shown, so the window used below comes from the very query
    // that ended the wait.
    QVERIFY(wait_until([&] {
        shown = display.shown_windows();
        return !shown.isEmpty();
    }));
    // One entry in the list means that the error box is the single window on the display and that
    // no main window opened beside it.
    QCOMPARE(shown.values(), QList<QByteArray>{"Error"});
    display.ask_to_close(shown.firstKey());
    QVERIFY(second->waitForFinished(kPatienceMs));
    // The exit code says something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    QVERIFY(QString::fromUtf8(second->readAllStandardOutput()).contains(text));

    // Covers the whole working folder, output/ included: the refused start may neither add, remove
    // nor rewrite a file. The two checks after it show that the first program still runs and is
    // still named as owner.
    QCOMPARE(tree(QDir::currentPath()), before);
    QCOMPARE(lock_owner(), first->processId());
    QCOMPARE(first->state(), QProcess::Running);
}

void WorkFolderTest::lockOfKilledInstanceIsTakenOver() {
    QProcess* killed = start_program(programs_, QStringLiteral("offscreen"));
    QVERIFY(wait_until([&] { return lock_owner() == killed->processId(); }));
    // A kill gives the program no chance to tidy up. The check for the lock file two lines down
    // makes sure there is really something left to take over.
    killed->kill();
    QVERIFY(killed->waitForFinished(kPatienceMs));
    QVERIFY(QFile::exists(WorkFolderLock::lock_file()));

    QProcess* next = start_program(programs_, QStringLiteral("offscreen"));
    // The file still names the killed process at first, so the wait ends when the id changes to
    // that of the new one.
    QVERIFY2(wait_until([&] { return lock_owner() == next->processId(); }),
             "the lock of the killed instance blocked the next one");
    QCOMPARE(next->state(), QProcess::Running);
}

void WorkFolderTest::lockFileNobodyHoldsIsTakenOver_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("removal_lock");
    QTest::newRow("empty, as a power cut leaves it") << QByteArray() << false;
    QTest::newRow("empty, beside a removal lock of a killed start") << QByteArray() << true;
    // Whichever process has the id 55 on this machine, if any, does not hold the file, so the
    // number must not count as an owner.
    QTest::newRow("of a process id of another namespace")
        << QByteArray("55\nze_dramkit\n") << false;
}

// No process holds the lock file, whatever it holds: the next start takes the folder at once.
void WorkFolderTest::lockFileNobodyHoldsIsTakenOver() {
    QFETCH(QByteArray, content);
    QFETCH(bool, removal_lock);
    // mkdir() fails on an existing folder, so this also checks that the workspace starts without
    // output/. The folder has to exist before the lock file is written.
    QVERIFY(QDir().mkdir(QStringLiteral("output")));
    workspace_->write_file(WorkFolderLock::lock_file(), content);
    if (removal_lock)
        workspace_->write_file(WorkFolderLock::lock_file() + QStringLiteral(".rmlock"),
                               "77\nze_dramkit\n");
    QProcess* next = start_program(programs_, QStringLiteral("offscreen"));
    QVERIFY2(wait_until([&] { return lock_owner() == next->processId(); }),
             "a lock file nobody holds kept the window from starting");
    QCOMPARE(next->state(), QProcess::Running);
    // Applies to all rows: a planted removal lock has to be cleared away, and a start without one
    // may not leave one behind.
    QVERIFY(!QFileInfo::exists(WorkFolderLock::lock_file() + QStringLiteral(".rmlock")));
}

namespace {

// The loader that the next instance opens, and its chip.
const QString kSecondLoader = QStringLiteral("samples/zu2600_ldr_loader.bin");
const QString kSecondChip = QStringLiteral("ZU2600/ZU2601");

// Gone, or dead and only waiting to be reaped by an init that is slow to do so.
bool process_gone(pid_t pid) {
    // Signal 0 delivers nothing and just tests whether the process can be signalled. In the stat
    // text the state follows the command name, so a dead but unreaped process reads like "4321
    // (sh) Z 1 ...".
    return ::kill(pid, 0) != 0 ||
           read_all(QStringLiteral("/proc/%1/stat").arg(pid)).contains(") Z ");
}

// The components of a loader as the stand-in unpacks it into `into`.
QMap<QString, QByteArray> components_of(const QString& loader, const QString& into) {
    // Reports no failure of its own: an unpack that writes nothing gives an empty map, which the
    // caller has to check. Keys are bare file names, so they can be appended to another folder's
    // path.
    QDir().mkpath(into);
    run_tool(staged_dir() + QStringLiteral("/resource/tools/ldrjoin"),
             {QStringLiteral("unpack"), QStringLiteral("-i"), loader, QStringLiteral("-o"), into});
    QMap<QString, QByteArray> parts;
    for (const QString& name : QDir(into).entryList(QDir::Files))
        parts.insert(name, read_all(into + QLatin1Char('/') + name));
    return parts;
}

} // namespace

// A window is killed while its unpack still runs, and the unpack's own child writes the
// components later; the next window in the folder must not take the folder over before that
// child is gone, and must then start from an output/ with nothing of the killed window's.
void WorkFolderTest::killedInstancesLateToolCannotMixIntoTheNextLoader() {
    const QMap<QString, QByteArray> first_parts = components_of(kLoader, QStringLiteral("parts_a"));
    const QMap<QString, QByteArray> second_parts =
        components_of(kSecondLoader, QStringLiteral("parts_b"));
    // With an empty map the loops at the end of the test would pass without having compared
    // anything.
    QVERIFY(!first_parts.isEmpty() && !second_parts.isEmpty());
    const QByteArray real =
        (staged_dir() + QStringLiteral("/resource/tools/ldrjoin")).toLocal8Bit();
    // Without ZE_SLOW_UNPACK the script hands over to the real tool. With it, a background child
    // sleeps 1.5 seconds and then unpacks, while the script writes that child's id to late.pid and
    // waits. The variable is put into the killed window's environment alone, so the second
    // opening, made in this process, unpacks without the delay.
    workspace_->write_script(QStringLiteral("resource/tools/ldrjoin"),
                             "if [ -z \"$ZE_SLOW_UNPACK\" ]; then exec " + real +
                                 " \"$@\"; fi\n(sleep 1.5; " + real +
                                 " \"$@\" > /dev/null) &\necho $! > late.pid\nwait\n");

    // Not in programs_, but still cleaned up on an early return: the destructor of QProcess kills
    // a running process and waits for it.
    QProcess killed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZE_OPEN_LOADER"), kLoader);
    environment.insert(QStringLiteral("ZE_SLOW_UNPACK"), QStringLiteral("1"));
    killed.setProcessEnvironment(environment);
    killed.setStandardOutputFile(QProcess::nullDevice());
    // Starts this same test binary; ZE_OPEN_LOADER sends its main() down the road of the window to
    // be killed.
    killed.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(killed.waitForStarted(kPatienceMs));
    // The shell creates late.pid before echo fills it, so the wait is for content and not for mere
    // existence.
    QVERIFY(wait_until([] { return !read_all(QStringLiteral("late.pid")).trimmed().isEmpty(); }));
    const pid_t late = static_cast<pid_t>(read_all(QStringLiteral("late.pid")).trimmed().toInt());
    ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
    QVERIFY(killed.waitForFinished(kPatienceMs));

    WorkFolderLock lock;
    // The time allowed has to outlast the late child's sleep of 1.5 seconds and its unpack, since
    // the folder may not be handed over before that child is gone.
    QCOMPARE(lock.claim(std::chrono::milliseconds(kPatienceMs)).value(),
             WorkFolderLock::Claim::Taken);
    EditorSession session(kSecondChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_loader(kSecondLoader);
    // Whatever the killed window's unpack had still to write has been written by now.
    QVERIFY(wait_until([late] { return process_gone(late); }));
    // Names that occur in both loaders are where a late write would do its damage unseen, so the
    // bytes are compared and not just the names.
    for (auto part = second_parts.cbegin(); part != second_parts.cend(); ++part)
        QVERIFY2(read_all(QStringLiteral("output/") + part.key()) == part.value(),
                 qPrintable(part.key()));
    // Covers the names that just the first loader has: such a file in output/ could come only from
    // the killed window.
    for (const QString& name : first_parts.keys()) {
        if (!second_parts.contains(name))
            QVERIFY2(!QFile::exists(QStringLiteral("output/") + name), qPrintable(name));
    }
}

// Says when the link appears. BeforeOpening has it in place when the input is opened; AfterOpening
// puts it there between opening and the click on generate, replacing a file of that name if
// opening left one.
enum class Plant { BeforeOpening, AfterOpening };
// Registers the enum with Qt's metatype system, through which data columns store and fetch their
// values.
Q_DECLARE_METATYPE(Plant)

void WorkFolderTest::scratchWritesFollowNoLink_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Plant>("plant");
    // True where the click must still succeed in spite of the link, false where it must be refused
    // with a message naming the link.
    QTest::addColumn<bool>("generated");

    // Nothing exists at this target, so a write that follows the link would create a new file in
    // outside/. The other target tests the overwriting of an existing file.
    const QString dangling = QStringLiteral("../outside/planted.txt");
    const QString victim = QStringLiteral("../") + kVictim;
    QTest::newRow("dump file, dangling link")
        << kDdrBin << "output/gen_param.txt" << dangling << Plant::BeforeOpening << true;
    QTest::newRow("dump file, link to a file")
        << kDdrBin << "output/gen_param.txt" << victim << Plant::BeforeOpening << true;
    QTest::newRow("apply file, dangling link")
        << kDdrBin << "output/gen_param_new.txt" << dangling << Plant::AfterOpening << true;
    QTest::newRow("flash-boot component")
        << kLoader << "output/FlashBoot.bin" << victim << Plant::BeforeOpening << true;
    QTest::newRow("471 component, dangling link")
        << kLoader << kDdrComponent << dangling << Plant::BeforeOpening << true;
    QTest::newRow("471 component swapped for a link after opening")
        << kLoader << kDdrComponent << victim << Plant::AfterOpening << false;
    QTest::newRow("flash-data component swapped for a link after opening")
        << kLoader << "output/FlashData.bin" << victim << Plant::AfterOpening << false;
    QTest::newRow("pending list, link to a file")
        << kDdrBin << "output/.pending-writes" << victim << Plant::AfterOpening << false;
}

void WorkFolderTest::scratchWritesFollowNoLink() {
    QFETCH(QString, input);
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(Plant, plant);
    QFETCH(bool, generated);
    QVERIFY(QDir().mkdir(QStringLiteral("output")));
    const QMap<QString, QByteArray> outside = tree(QStringLiteral("outside"));
    // Selects the button to click; both kinds of input are opened through the same field.
    const bool loader = input == kLoader;

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    if (plant == Plant::BeforeOpening)
        plant_link(link, target);
    session.confirm_ddr_bin(input);
    // Opening has to succeed even with a link already planted; with nothing loaded, the click
    // below would prove nothing about writing.
    QVERIFY2(!session.editor().res_dict.isEmpty(), qPrintable(session.status()));
    if (plant == Plant::AfterOpening)
        plant_link(link, target);
    answerer.clear();
    QTest::mouseClick(loader ? session.editor().pushButton_ld_gen
                             : session.editor().pushButton_db_gen,
                      Qt::LeftButton);

    // Checked before the status, and in all rows: whether the run succeeds or is refused, outside/
    // keeps its entries and bytes.
    QCOMPARE(tree(QStringLiteral("outside")), outside);
    const QString status = session.status();
    // Compares both ways: a row that expects success must show OK, and a row that expects refusal
    // must not.
    QVERIFY2(status.startsWith(QStringLiteral("OK")) == generated, qPrintable(status));
    if (!generated) {
        // Either wording will do, as long as it names the planted link.
        QVERIFY2(status.contains(link + QStringLiteral(": is a link to")) ||
                     status.endsWith(QStringLiteral("not a regular file: ") + link),
                 qPrintable(status));
        QVERIFY(!QFile::exists(QStringLiteral("samples/ze7560_boot_loader_new.bin")));
    }
}

void WorkFolderTest::workFolderThatIsALinkIsRefused() {
    plant_link(QStringLiteral("output"), QStringLiteral("outside"));
    const QMap<QString, QByteArray> outside = tree(QStringLiteral("outside"));
    // The message names the link's target as an absolute path, although the link itself holds the
    // relative name "outside".
    const QString refusal =
        QStringLiteral("Error: the work folder output cannot be used: is a link to %1")
            .arg(QFileInfo(QStringLiteral("outside")).absoluteFilePath());

    for (const QString& input : {kDdrBin, kLoader}) {
        EditorSession session(kChip, QStringLiteral("English"));
        ModalAnswerer answerer;
        session.confirm_ddr_bin(input);
        // The same text twice stands for the status line and a single box.
        QCOMPARE(status_and_boxes(session, answerer), (QStringList{refusal, refusal}));
        QVERIFY(session.editor().res_dict.isEmpty());
    }
    WorkFolderLock lock;
    // The claim made without a window has to fail as an error of its own kind; a plain "not taken"
    // would read as another instance being at work.
    const Outcome<WorkFolderLock::Claim> claim = lock.claim();
    QVERIFY(!claim.ok());
    QCOMPARE(claim.failure().kind, Failure::Kind::WorkDirUnusable);
    // Stands last so that it covers the two openings as well as the claim.
    QCOMPARE(tree(QStringLiteral("outside")), outside);
}

void WorkFolderTest::hostileListingFailsTheUnpack_data() {
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("reason");

    // The first three lines of the short layout, then the four naming lines and a closing one.
    const QByteArray head = "ldrjoin unpack\\ntag=BOOT\\nchip=ZE7560\\n";
    const QByteArray tail = "472 file=usb.bin\\nloader file=FlashData.bin\\n"
                            "loader file=FlashBoot.bin\\nunpacked 4 components\\n";
    QTest::newRow("471 name leads out of output")
        << head + "471 file=../outside/victim.bin\\n" + tail << QByteArray()
        << "line 3 of the unpack listing names no file directly in output: "
           "../outside/victim.bin";
    QTest::newRow("a line end and file= inside a component name")
        << head + "471 file=ddr\\r x file=../outside/victim.bin\\n" + tail << QByteArray()
        << "line 4 of the unpack listing names no file directly in output: "
           "../outside/victim.bin";
    QTest::newRow("an absolute name") << head + "471 file=/etc/passwd\\n" + tail << QByteArray()
                                      << "names no file directly in output: /etc/passwd";
    QTest::newRow("dot dot") << head + "471 file=..\\n" + tail << QByteArray()
                             << "names no file directly in output: ..";
    QTest::newRow("named file not written") << head + "471 file=ghost.bin\\n" + tail << QByteArray()
                                            << "output/ghost.bin: does not exist";
    // The extra commands run after the components are copied and before the listing is printed, so
    // the tool itself replaces a good file by a link.
    QTest::newRow("named file is a link the tool made")
        << head + "471 file=ddr.bin\\n" + tail
        << QByteArray("rm -f output/ddr.bin; ln -s ../outside/victim.bin output/ddr.bin\n")
        << "output/ddr.bin: is a link to";
    QTest::newRow("named file is a folder")
        << head + "471 file=ddr.bin\\n" + tail
        << QByteArray("rm -f output/ddr.bin; mkdir output/ddr.bin\n")
        << "output/ddr.bin: is not a regular file";
}

void WorkFolderTest::hostileListingFailsTheUnpack() {
    QFETCH(QByteArray, listing);
    QFETCH(QByteArray, extra);
    QFETCH(QString, reason);
    // A stand-in that writes plain components and prints the listing a hostile loader gives.
    workspace_->write_script(
        QStringLiteral("resource/tools/ldrjoin"),
        "mkdir -p output\n"
        "for f in ddr.bin usb.bin FlashData.bin FlashBoot.bin; do cp samples/ze7560_lpddr4x.bin "
        "output/$f; done\n" +
            extra + "printf '" + listing + "'\n");
    const QMap<QString, QByteArray> outside = tree(QStringLiteral("outside"));

    // Set up before the session so that the trace of the whole opening is available to the checks
    // below.
    TraceCapture trace;
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kLoader);
    // The reason on the box's second line, naming the loader.
    const QStringList shown = status_and_boxes(session, answerer);
    // Two texts are the status line and one box. The status holds the general message alone; the
    // exact reason is expected in the box and in the trace.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.first(),
             QStringLiteral("Error: loader unpack fail, please check file is loader."));
    const QStringList box = shown.last().split(QLatin1Char('\n'));
    QCOMPARE(box.size(), 2);
    QCOMPARE(box.first(), QStringLiteral("loader unpack fail, please check file is loader."));
    QVERIFY2(box.last().contains(reason), qPrintable(box.last()));
    QVERIFY2(trace.text().contains(QStringLiteral("ldrjoin unpack error\n")) &&
                 trace.text().contains(reason),
             qPrintable(trace.text()));
    QVERIFY(session.editor().res_dict.isEmpty());
    QVERIFY(!session.editor().loader_params_dict);
    // With nothing loaded, a click on generate must not touch outside/ either; the comparison
    // below covers both the opening and the click.
    QTest::mouseClick(session.editor().pushButton_ld_gen, Qt::LeftButton);
    QCOMPARE(tree(QStringLiteral("outside")), outside);
}

// The ways in which a user can hand a path to the window: typed into one of two fields, or dropped
// while the window is on either road.
enum class Road { DdrBinField, LoaderField, DropOnDdrBinRoad, DropOnLoaderRoad };
Q_DECLARE_METATYPE(Road)

namespace {

void open_through(EditorSession& session, Road road, const QString& path) {
    switch (road) {
    case Road::DdrBinField:
        session.confirm_ddr_bin(path);
        break;
    case Road::LoaderField:
        // Confirming a plain word first is what puts the window on the loader road; it is the sole
        // difference between the two kinds of drop. It must raise no box, because the callers
        // expect exactly one for the whole call.
        session.confirm_ddr_bin(QStringLiteral("quibex"));
        session.confirm_loader(path);
        break;
    case Road::DropOnDdrBinRoad:
        session.drop_file(path);
        break;
    case Road::DropOnLoaderRoad:
        session.confirm_ddr_bin(QStringLiteral("quibex"));
        session.drop_file(path);
        break;
    }
}

} // namespace

void WorkFolderTest::loaderInsideOutputIsRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("refusal"); // %1: the path as the window got it

    const QString en = QStringLiteral(
        "Error: the loader image lies in the work folder output; move it elsewhere: %1");
    const QString zh = QStringLiteral("Error：loader文件位于工作目录output中，请移到别处：%1");
    // Unpacking writes a component of this very name into output/, so the input would be
    // overwritten by a part of itself.
    QTest::newRow("named like its own component, DDR-bin field")
        << "output/FlashBoot.bin" << Road::DdrBinField << "English" << en;
    QTest::newRow("loader field, Chinese")
        << "output/keep/ldr.bin" << Road::LoaderField << "中文" << zh;
    QTest::newRow("dropped") << "output/ldr.bin" << Road::DropOnLoaderRoad << "English" << en;
    // The path does not begin with output/, so comparing its text is not enough; the link has to
    // be resolved to find where the loader lies.
    QTest::newRow("a link from outside into output")
        << "samples/into_output.bin" << Road::DdrBinField << "English" << en;
}

void WorkFolderTest::loaderInsideOutputIsRefused() {
    QFETCH(QString, path);
    QFETCH(Road, road);
    QFETCH(QString, language);
    QFETCH(QString, refusal);
    // The place of the real file. For samples/into_output.bin this is output/kept_loader.bin, and
    // the path itself becomes a link to it; in the other rows both are the same.
    const QString kept = path.startsWith(QStringLiteral("output/"))
                             ? path
                             : QStringLiteral("output/kept_loader.bin");
    QVERIFY(QDir().mkpath(QFileInfo(kept).path()));
    QVERIFY(QFile::copy(kLoader, kept));
    if (kept != path)
        plant_link(path, QFileInfo(kept).absoluteFilePath());
    // Taken after the loader is in place and before the window exists, so an unpack or a tidying
    // of output/ would show as a difference.
    const QMap<QString, QByteArray> before = tree(QStringLiteral("output"));

    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    open_through(session, road, path);
    // A drop hands over the file's absolute path.
    const QString shown =
        road == Road::DropOnLoaderRoad ? QDir::current().absoluteFilePath(path) : path;
    // For the link, the message shows the path as it was entered and not the file it leads to.
    QCOMPARE(status_and_boxes(session, answerer),
             (QStringList{refusal.arg(shown), refusal.arg(shown)}));
    QVERIFY(session.editor().res_dict.isEmpty());
    QCOMPARE(tree(QStringLiteral("output")), before);
}

// None is for table rows that need no special file; make_special() then returns an empty path.
enum class Special { None, Fifo, Folder, Socket, Device };
Q_DECLARE_METATYPE(Special)

namespace {

// Makes the special file and gives the path that names it.
QString make_special(Special kind, const QString& in_workspace) {
    switch (kind) {
    case Special::None:
        return QString();
    case Special::Fifo:
        make_fifo(in_workspace);
        break;
    case Special::Folder:
        QDir().mkdir(in_workspace);
        break;
    case Special::Socket:
        make_socket(in_workspace);
        break;
    case Special::Device:
        // Uses a device that already exists, since making a device node takes special rights; the
        // given name is ignored. It can be read without end, so a reader that waits for the end of
        // the file would not finish.
        return QStringLiteral("/dev/zero");
    }
    return in_workspace;
}

} // namespace

void WorkFolderTest::specialFileRefusedByTheWindow_data() {
    QTest::addColumn<Special>("kind");
    QTest::addColumn<Road>("road");
    QTest::addColumn<QString>("language");

    // Opening a FIFO for reading blocks until somebody writes, so these rows show that the type is
    // checked before the open.
    QTest::newRow("FIFO, DDR-bin field") << Special::Fifo << Road::DdrBinField << "English";
    QTest::newRow("FIFO, loader field") << Special::Fifo << Road::LoaderField << "中文";
    QTest::newRow("FIFO dropped") << Special::Fifo << Road::DropOnDdrBinRoad << "English";
    QTest::newRow("FIFO dropped on the loader road")
        << Special::Fifo << Road::DropOnLoaderRoad << "English";
    QTest::newRow("folder, loader field") << Special::Folder << Road::LoaderField << "English";
    QTest::newRow("socket, DDR-bin field") << Special::Socket << Road::DdrBinField << "中文";
    QTest::newRow("device, DDR-bin field") << Special::Device << Road::DdrBinField << "English";
    QTest::newRow("device dropped") << Special::Device << Road::DropOnDdrBinRoad << "English";
    QTest::newRow("device, loader field") << Special::Device << Road::LoaderField << "English";
}

void WorkFolderTest::specialFileRefusedByTheWindow() {
    QFETCH(Special, kind);
    QFETCH(Road, road);
    QFETCH(QString, language);
    const QString path = make_special(kind, QStringLiteral("in.bin"));
    const bool dropped = road == Road::DropOnDdrBinRoad || road == Road::DropOnLoaderRoad;
    // An absolute path such as /dev/zero passes through absoluteFilePath() unchanged, so the
    // device rows show the same path whether typed or dropped.
    const QString shown = dropped ? QDir::current().absoluteFilePath(path) : path;
    const QString refusal = language == QLatin1String("English")
                                ? QStringLiteral("Error: not a regular file: ") + shown
                                : QStringLiteral("Error：不是普通文件：") + shown;

    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    // Started just before the opening, so its time limit covers that alone. Without a FIFO it gets
    // an empty path and can still kill a tool that hangs.
    HangGuard guard(kind == Special::Fifo ? path : QString());
    open_through(session, road, path);
    // Stops the guard before the results are compared. A hang that the guard broke up fails here,
    // even if the window then showed the right refusal.
    QVERIFY2(!guard.finish(), "opening the special file hung");
    QCOMPARE(status_and_boxes(session, answerer), (QStringList{refusal, refusal}));
    QVERIFY(session.editor().res_dict.isEmpty());
}

void WorkFolderTest::specialFileRefusedByTheStandIns_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Special>("kind");
    QTest::addColumn<QString>("reason");

    // Placeholder in the argument lists; the test puts the real path in its place once the special
    // file exists.
    const QString special = QStringLiteral("SPECIAL");
    const QString refused = QStringLiteral("is not a regular file");
    const QStringList pack = {"pack", "-c", "-ZE7560", "-v", "1.0", "-r", "0"};
    const QStringList loaders = {"-3", "data.bin", "-3", "boot.bin"};
    // Three kinds times five commands give fifteen rows, in which the special file takes each
    // input place in turn; the row after the loop makes sixteen.
    for (const Special kind : {Special::Fifo, Special::Device, Special::Socket}) {
        const char* name = kind == Special::Fifo     ? "FIFO"
                           : kind == Special::Device ? "device"
                                                     : "socket";
        QTest::addRow("dramkit dump of a %s", name)
            << "dramkit" << QStringList{"-g", "output/dump.txt", special} << kind << refused;
        QTest::addRow("dramkit apply file a %s", name)
            << "dramkit" << QStringList{special, "work.bin"} << kind << refused;
        QTest::addRow("dramkit apply into a %s", name)
            << "dramkit" << QStringList{"apply.txt", special} << kind << refused;
        QTest::addRow("ldrjoin unpack of a %s", name)
            << "ldrjoin" << QStringList{"unpack", "-i", special, "-o", "output"} << kind << refused;
        QTest::addRow("ldrjoin pack of a %s component", name)
            << "ldrjoin"
            << pack + QStringList{"-1", special, "-2", "usb.bin", "-o", "out.bin"} + loaders << kind
            << refused;
    }
    // The file has 65 * 1024 * 1024 = 68157440 bytes, one MiB above the limit of 64 * 1024 * 1024
    // = 67108864.
    QTest::newRow("ldrjoin pack of a component past the size limit")
        << "ldrjoin"
        << pack + QStringList{"-1", "work.bin", "-2", "huge.bin", "-o", "out.bin"} + loaders
        << Special::None << "huge.bin holds 68157440 bytes, more than the 67108864";
}

void WorkFolderTest::specialFileRefusedByTheStandIns() {
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    QFETCH(Special, kind);
    QFETCH(QString, reason);
    // The other components are ordinary files with real content, so a failure can be put down to
    // the one odd argument.
    for (const char* component : {"work.bin", "usb.bin", "data.bin", "boot.bin"})
        QVERIFY(QFile::copy(kDdrBin, QString::fromLatin1(component)));
    workspace_->write_file(QStringLiteral("apply.txt"), "uart_baud=115200\nend");
    // Sparse: 65 MiB of zeros that take no disk.
    workspace_->write_file(QStringLiteral("huge.bin"), QByteArray());
    QVERIFY(QFile::resize(QStringLiteral("huge.bin"), 65LL * 1024 * 1024));
    const QString path = make_special(kind, QStringLiteral("special"));
    // Rows of kind None do not contain the placeholder, so their empty path is not inserted
    // anywhere.
    arguments.replaceInStrings(QStringLiteral("SPECIAL"), path);
    // Kept for comparison at the end: work.bin is the file an apply would modify, and a refused
    // run must leave it as it was.
    const QByteArray work = read_all(QStringLiteral("work.bin"));

    QProcess run;
    // Merged so that the reason is found whichever of the two streams the tool writes it to.
    run.setProcessChannelMode(QProcess::MergedChannels);
#ifndef ZE_UNDER_ASAN
    // A stand-in that reads a device without end fails on its memory, not the machine's.
    run.setChildProcessModifier([] {
        // 2ULL << 30 is 2147483648 bytes. The function runs in the child between fork and exec, so
        // the limit binds the tool and not the test process.
        const rlim_t two_gib = 2ULL << 30;
        const rlimit limit{two_gib, two_gib};
        ::setrlimit(RLIMIT_AS, &limit);
    });
#endif
    run.start(QStringLiteral("resource/tools/") + tool, arguments);
    QVERIFY(run.waitForStarted(kPatienceMs));
    const bool ended = run.waitForFinished(kPatienceMs);
    // A tool stuck on a FIFO is ended here, before the check below can return from the test, so no
    // process is left behind in the workspace.
    if (!ended) {
        run.kill();
        run.waitForFinished();
    }
    QVERIFY2(ended, "the stand-in did not finish");
    const QString output = QString::fromUtf8(run.readAll());
    // A crash or a kill by signal does not pass as a refusal: the tool has to exit by itself, with
    // a code other than 0 and the expected reason.
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QVERIFY(run.exitCode() != 0);
    QVERIFY2(output.contains(reason), qPrintable(output));
    QCOMPARE(read_all(QStringLiteral("work.bin")), work);
    QVERIFY(!QFile::exists(QStringLiteral("out.bin")));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The killed window of killedInstancesLateToolCannotMixIntoTheNextLoader: claims the folder
    // as the program does and opens a loader, whose unpack it never sees end.
    if (qEnvironmentVariableIsSet("ZE_OPEN_LOADER")) {
        // Declared first, so it outlives the session below and the folder stays claimed for as
        // long as the window works in it.
        WorkFolderLock lock;
        const Outcome<WorkFolderLock::Claim> claim = lock.claim();
        if (!claim.ok() || claim.value() != WorkFolderLock::Claim::Taken)
            return 2;
        EditorSession session(kChip, QStringLiteral("English"));
        ModalAnswerer answerer;
        // Meant to be cut short by the kill during the unpack. The return below is reached when
        // the opening ends before that, while 2 above means that the folder could not be claimed.
        session.confirm_loader(qEnvironmentVariable("ZE_OPEN_LOADER"));
        return 1;
    }
    WorkFolderTest test;
    // Tells Qt Test where the test's source lies, which it uses when looking up test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_work_folder.moc"
