#include "image/file_fingerprint.h"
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
// second process as another zdk or window would hold it.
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

private:
    QProcess* start_holder(const QString& target, int hold_ms = 0);

    std::unique_ptr<Workspace> ws_;
    std::unique_ptr<QProcess> holder_;
};

namespace {

const QString kTarget = QStringLiteral("board.bin");
constexpr int kPatienceMs = 20000;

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
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(refused);
    QCOMPARE(refused->kind, Failure::Kind::LockedByOther);
    QCOMPARE(refused->subject, kTarget);
    QCOMPARE(refused->detail,
             QStringLiteral("%1 (process %2)")
                 .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                 .arg(holder->processId()));
    QVERIFY(QFile::exists(TargetLock::lock_file(kTarget)));
    QCOMPARE(TargetLock::lock_file(QStringLiteral("boards/x.bin")),
             QStringLiteral("boards/.x.bin.lock"));
}

void WriteGuardsTest::lockOfADeadHolderIsTakenOver() {
    QProcess* holder = start_holder(kTarget);
    QCOMPARE(holder->readLine().trimmed(), QByteArray("held"));
    holder->kill();
    QVERIFY(holder->waitForFinished());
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
    QCOMPARE(holder->state() == QProcess::NotRunning || holder->waitForFinished(kPatienceMs), true);
    QCOMPARE(holder->exitCode(), 0);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The second writer of the lock tests: holds the lock for ZE_HOLD_MS, or until killed.
    if (qEnvironmentVariableIsSet("ZE_HOLD_LOCK")) {
        TargetLock lock(qEnvironmentVariable("ZE_HOLD_LOCK"));
        if (lock.acquire(std::chrono::milliseconds(0)))
            return 2;
        std::fputs("held\n", stdout);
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
