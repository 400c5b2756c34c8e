/*
 * Checks FileFingerprint, TargetLock and write_image on real files, with a second process holding
 * the lock where a test needs one. That process is this same executable: start_holder runs it with
 * ZE_HOLD_LOCK set, and main then takes the lock instead of running the tests and prints "held". A
 * test reads that line before it goes on, since until then the lock may still be free. init writes
 * a new board.bin for every row, and cleanup kills a remaining holder before the workspace goes.
 */
#include "core/engine_context.h"
#include "editor_session.h"
#include "image/file_fingerprint.h"
#include "image/image_edit.h"
#include "image/image_writer.h"
#include "image/target_lock.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// The two guards of a read-modify-write: the fingerprint that tells whether a file changed
// since it was read, and the lock that keeps a second writer out meanwhile, held here by a
// second process as another zdk or window would hold it; and every guard of a write as the
// write applies them, one after the other.
class WriteGuardsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fingerprintSeesEveryChange_data();
    void fingerprintSeesEveryChange();
    void fingerprintRefusesASpecialFile();
    void lockHeldByAnotherProcessIsWaitedForThenNamed();
    void lockOfADeadHolderIsTakenOver();
    void lockWaitsForAHolderThatFinishes();
    void writeAppliesItsGuardsInOrder_data();
    void writeAppliesItsGuardsInOrder();

private:
    QProcess* start_holder(const QString& target, int hold_ms = 0);

    std::unique_ptr<Workspace> ws_;
    // Owned by the class and not by the test, so that cleanup can still end the process when a
    // failed check has left the test early.
    std::unique_ptr<QProcess> holder_;
};

namespace {

const QString kTarget = QStringLiteral("board.bin");
constexpr int kPatienceMs = 20000;

// ReadWrite opens the file without emptying it, as WriteOnly would, so the time changes and the
// bytes stay.
void set_time(const QString& path, const QDateTime& when) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime time_of(const QString& path) {
    return QFileInfo(path).lastModified();
}

} // namespace

void WriteGuardsTest::init() {
    ws_ = std::make_unique<Workspace>();
    QVERIFY(ws_->isValid());
    ws_->write_file(kTarget, "DDR bin bytes, version one");
}

void WriteGuardsTest::cleanup() {
    if (holder_) {
        holder_->kill();
        holder_->waitForFinished();
        holder_.reset();
    }
    ws_.reset();
}

// A hold_ms of 0 means until killed. The child gets a copy of the system environment plus two
// variables, because setProcessEnvironment replaces the whole set. holder_ keeps ownership of the
// returned process, and a second call would destroy the first holder. A timeout is not reported
// here; callers notice it when they read no "held".
QProcess* WriteGuardsTest::start_holder(const QString& target, int hold_ms) {
    holder_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZE_HOLD_LOCK"), target);
    environment.insert(QStringLiteral("ZE_HOLD_MS"), QString::number(hold_ms));
    holder_->setProcessEnvironment(environment);
    holder_->start(QCoreApplication::applicationFilePath(), {});
    holder_->waitForReadyRead(kPatienceMs);
    return holder_.get();
}

// Empty bytes leave the file as it is, and keep_time puts the earlier time back after a write.
// "version one" and "version two" both make 26 bytes, so in the second row size and time agree and
// the content alone was altered; the added "+" makes 27.
void WriteGuardsTest::fingerprintSeesEveryChange_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("keep_time");
    QTest::addColumn<bool>("same");
    QTest::newRow("untouched") << QByteArray() << true << true;
    QTest::newRow("same size, same time, other bytes")
        << QByteArray("DDR bin bytes, version two") << true << false;
    QTest::newRow("same bytes, written again")
        << QByteArray("DDR bin bytes, version one") << false << false;
    QTest::newRow("grown, time kept") << QByteArray("DDR bin bytes, version one+") << true << false;
}

void WriteGuardsTest::fingerprintSeesEveryChange() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, keep_time);
    QFETCH(bool, same);
    // Ten seconds back, so that a rewrite gets a clearly different time even where the file system
    // stores times coarsely.
    const QDateTime earlier = time_of(kTarget).addSecs(-10);
    set_time(kTarget, earlier);
    const Outcome<FileFingerprint> before = FileFingerprint::of(kTarget);
    QVERIFY(before.ok());
    QCOMPARE(before.value().size, qint64{26});
    if (!bytes.isEmpty())
        ws_->write_file(kTarget, bytes);
    if (keep_time)
        set_time(kTarget, earlier);
    const Outcome<FileFingerprint> after = FileFingerprint::of(kTarget);
    QVERIFY(after.ok());
    QCOMPARE(after.value() == before.value(), same);
}

void WriteGuardsTest::fingerprintRefusesASpecialFile() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no named pipe in the file system");
#else
    QCOMPARE(::mkfifo("fifo.bin", 0600), 0);
    // Opening a FIFO to read normally blocks until a writer comes, and none comes here, so the
    // refusal has to rest on the kind of file, not on its content.
    const Outcome<FileFingerprint> print = FileFingerprint::of(QStringLiteral("fifo.bin"));
    QVERIFY(!print.ok());
    QCOMPARE(print.failure().kind, Failure::Kind::NotRegularFile);
#endif
}

void WriteGuardsTest::lockHeldByAnotherProcessIsWaitedForThenNamed() {
    QProcess* holder = start_holder(kTarget);
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    TargetLock lock(kTarget);
    QElapsedTimer clock;
    clock.start();
    const std::optional<Failure> refused = lock.acquire(std::chrono::milliseconds(300));
    // Shows that acquire waited instead of refusing at once; 250 against the 300 asked for leaves
    // room for timer inaccuracy.
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(refused);
    QCOMPARE(refused->kind, Failure::Kind::LockedByOther);
    QCOMPARE(refused->subject, kTarget);
    QCOMPARE(refused->detail, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QCOMPARE(refused->count, holder->processId());
    QVERIFY(QFile::exists(TargetLock::lock_file(kTarget)));
    QCOMPARE(TargetLock::lock_file(QStringLiteral("boards/x.bin")),
             QStringLiteral("boards/.x.bin.lock"));
}

void WriteGuardsTest::lockOfADeadHolderIsTakenOver() {
    QProcess* holder = start_holder(kTarget);
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    holder->kill();
    QVERIFY(holder->waitForFinished());
    // The killed holder leaves its lock file behind, yet acquire succeeds below without waiting.
    // The file's existence therefore does not mean that the lock is held; release then removes it.
    QVERIFY(QFile::exists(TargetLock::lock_file(kTarget)));
    TargetLock lock(kTarget);
    QCOMPARE(lock.acquire(std::chrono::milliseconds(0)), std::nullopt);
    lock.release();
    QVERIFY(!QFile::exists(TargetLock::lock_file(kTarget)));
}

void WriteGuardsTest::lockWaitsForAHolderThatFinishes() {
    QProcess* holder = start_holder(kTarget, 400);
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    TargetLock lock(kTarget);
    QCOMPARE(lock.acquire(std::chrono::milliseconds(kPatienceMs)), std::nullopt);
    // The holder may have exited already, and waitForFinished returns false for a process that is
    // not running, so the state is asked first.
    QCOMPARE(holder->state() == QProcess::NotRunning || holder->waitForFinished(kPatienceMs), true);
    QCOMPARE(holder->exitCode(), 0);
}

namespace {

// Bits that a row can combine: HeldLock | ChangedInput is 6. A single fault is cast to int in the
// rows because the column is declared as int.
enum Fault { SpecialTarget = 1, HeldLock = 2, ChangedInput = 4 };

} // namespace

void WriteGuardsTest::writeAppliesItsGuardsInOrder_data() {
    QTest::addColumn<bool>("in_place");
    QTest::addColumn<int>("faults");
    QTest::addColumn<int>("refused"); // Failure::Kind, or -1 for a write that happens
    const int not_regular = int(Failure::Kind::NotRegularFile);
    const int locked = int(Failure::Kind::LockedByOther);
    const int changed = int(Failure::Kind::ChangedSinceOpened);
    QTest::newRow("a FIFO target before the lock")
        << false << (SpecialTarget | HeldLock) << not_regular;
    QTest::newRow("the lock before the fingerprint, in place")
        << true << (HeldLock | ChangedInput) << locked;
    QTest::newRow("the lock before the fingerprint, to a new file")
        << false << (HeldLock | ChangedInput) << locked;
    QTest::newRow("the fingerprint, in place") << true << int(ChangedInput) << changed;
    QTest::newRow("the fingerprint, to a new file") << false << int(ChangedInput) << changed;
    QTest::newRow("nothing in the way, in place") << true << 0 << -1;
    QTest::newRow("nothing in the way, to a new file") << false << 0 << -1;
}

// Each guard met through write_image itself, alone and behind the one before it: a write that
// skipped the lock or the fingerprint fails here.
void WriteGuardsTest::writeAppliesItsGuardsInOrder() {
    QFETCH(bool, in_place);
    QFETCH(int, faults);
    QFETCH(int, refused);
    EngineContext context = engine_context();
    const EngineContext before = context;
    // No waiting, so a held lock is refused at once. The context is shared by the process, hence
    // the saved copy that is put back after the write.
    context.write_lock_wait_seconds = 0;
    set_engine_context(context);
    const QString input = QStringLiteral("samples/ze7560_lpddr4x.bin");
    OpenResult opened = open_image(input, QStringLiteral("Other"));
    QVERIFY(opened.image.ok());
    const QString target = in_place ? input : QStringLiteral("board_out.bin");
    if (faults & SpecialTarget) {
#ifdef Q_OS_WIN
        QSKIP("Windows has no named pipe in the file system");
#else
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
#endif
    }
    // Must come after open_image, which saw the old time. The bytes stay the same; the later time
    // alone has to count as a change.
    if (faults & ChangedInput)
        set_time(input, time_of(input).addSecs(10));
    // The holder locks the input even in rows that write to board_out.bin: a write to a new file
    // is expected to respect the lock of the file it was read from.
    if (faults & HeldLock)
        QCOMPARE(start_holder(input)->readLine().trimmed(), QByteArray("held"));
    const QByteArray input_before = ws_->read_file(input);
    Outcome<ImageEdit> edit = ImageEdit::start(opened.image.value(), QStringLiteral("Other"));
    QVERIFY(edit.ok());
    edit.value().store(QStringLiteral("uart_baud"), QStringLiteral("115200"),
                       EditChange::Origin::Command);
    WriteRequest request;
    request.target = in_place ? WriteTarget::in_place() : WriteTarget::to(target);
    const Outcome<Written> written = write_image(edit.value(), plan_write(edit.value(), request));
    set_engine_context(before);
    if (refused < 0) {
        QVERIFY2(written.ok(), qPrintable(written.ok() ? QString() : written.failure().describe()));
        QCOMPARE(dump_with_dramkit(target).value(QStringLiteral("uart_baud")),
                 QStringLiteral("115200"));
        return;
    }
    QVERIFY(!written.ok());
    QCOMPARE(int(written.failure().kind), refused);
    QCOMPARE(ws_->read_file(input), input_before);
    // A refused write to a new file must leave no regular file there; the FIFO of the first row
    // passes because isFile is false for it. In place, the target is the input, compared above.
    QVERIFY(!QFileInfo(target).isFile() || in_place);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The second writer of the lock tests: holds the lock for ZE_HOLD_MS, or until killed.
    if (qEnvironmentVariableIsSet("ZE_HOLD_LOCK")) {
        TargetLock lock(qEnvironmentVariable("ZE_HOLD_LOCK"));
        // acquire returns a Failure when it is refused and nothing when it has the lock, so a true
        // result means no lock.
        if (lock.acquire(std::chrono::milliseconds(0)))
            return 2;
        std::fputs("held\n", stdout);
        // stdout is a pipe here and therefore buffered; without the flush the parent would not see
        // the line until the holder ended.
        std::fflush(stdout);
        const int hold_ms = qEnvironmentVariableIntValue("ZE_HOLD_MS");
        QThread::msleep(hold_ms > 0 ? static_cast<unsigned long>(hold_ms) : 600000UL);
        return 0;
    }
    WriteGuardsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_write_guards.moc"
