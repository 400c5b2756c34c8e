/*
 * Runs zdk get as a separate process against a staged tool whose owner, mode and place are set by
 * each table row. Afterwards it looks at what is left on disk, then at the exit code and both
 * output streams. The helpers hand files to an unprivileged account when the test itself runs as
 * root, since root's rights would hide the permission effects under test.
 */
#include "ordinary_user.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The maker's tool as its owner keeps it: zdk, run by an ordinary user, leaves alone a tool it
// reaches through a link and one its owner can run, makes a staged tool copied in without
// execute bits runnable, and says so when a tool cannot be run.
class TestToolModes : public QObject {
    Q_OBJECT

private slots:
    void a_tool_keeps_the_mode_its_owner_gave_data();
    void a_tool_keeps_the_mode_its_owner_gave();
};

namespace {

constexpr uid_t kNobody = 65534;

// Does nothing and succeeds when not root: the files then already belong to the account that runs
// zdk.
bool hand_to_ordinary_user(const QString& path) {
    return !running_as_root() ||
           ::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0;
}

// stat follows links, so a link reports the mode of its target. The mask drops the file type bits,
// and a failed call gives 0, which no row expects.
mode_t mode_of(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

void TestToolModes::a_tool_keeps_the_mode_its_owner_gave_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("mode_after");
    QTest::addColumn<bool>("runs");

    // As the launcher links the maker's tool from the user's tools folder.
    QTest::newRow("private dramkit through a link") << "dramkit" << true << 0700 << 0700 << true;
    QTest::newRow("private ldrjoin through a link") << "ldrjoin" << true << 0700 << 0700 << true;
    // Behind a link the missing execute bit is left missing, and the run has to fail instead.
    QTest::newRow("dramkit through a link, not runnable")
        << "dramkit" << true << 0600 << 0600 << false;
    QTest::newRow("ldrjoin through a link, not runnable")
        << "ldrjoin" << true << 0644 << 0644 << false;
    // A tool copied over the staged one.
    QTest::newRow("staged dramkit runnable by its group")
        << "dramkit" << false << 0750 << 0750 << true;
    QTest::newRow("staged ldrjoin runnable by its owner only")
        << "ldrjoin" << false << 0700 << 0700 << true;
    // Execute is added just where read is granted: 0644 becomes 0755, while 0600 becomes 0700 and
    // stays closed to others.
    QTest::newRow("staged dramkit without execute bits")
        << "dramkit" << false << 0644 << 0755 << true;
    QTest::newRow("private staged ldrjoin without execute bits")
        << "ldrjoin" << false << 0600 << 0700 << true;
}

void TestToolModes::a_tool_keeps_the_mode_its_owner_gave() {
    QFETCH(QString, tool);
    QFETCH(bool, linked);
    QFETCH(int, mode);
    QFETCH(int, mode_after);
    QFETCH(bool, runs);

    const OpenStage stage({staged_dir() + QStringLiteral("/zdk")});
    QVERIFY(stage.isValid());
    const QString staged_tool = stage.program(QStringLiteral("resource/tools/") + tool);
    const QString own = stage.program(QStringLiteral("own"));
    const QString tmp = stage.program(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(own) && QDir().mkdir(tmp));
    // These serve as HOME and TMPDIR of the child process, so its account must be able to write
    // there.
    QVERIFY(hand_to_ordinary_user(own) && hand_to_ordinary_user(tmp));
    QString target = staged_tool;
    if (linked) {
        target = own + QLatin1Char('/') + tool;
        // The real file moves out of the stage and a link takes its old place, so zdk finds the
        // tool under the usual path.
        QVERIFY(QFile::rename(staged_tool, target));
        QVERIFY(QFile::link(target, staged_tool));
    }
    // Ownership decides the outcome: mode 0700 lets only the owner run the file, and an ordinary
    // user can change the mode only of a file it owns.
    QVERIFY(hand_to_ordinary_user(target));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode), 0);

    const QString image = tool == QLatin1String("dramkit")
                              ? QStringLiteral("samples/ze7560_lpddr4x.bin")
                              : QStringLiteral("samples/ze7560_boot_loader.bin");
    QStringList command = ordinary_user_launcher();
    command << stage.program(QStringLiteral("zdk")) << QStringLiteral("get")
            << QStringLiteral("--resources") << stage.program(QStringLiteral("resource"))
            << stage.program(image) << QStringLiteral("uart_baud");
    QProcess zdk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("HOME"), own);
    zdk.setProcessEnvironment(env);
    // start takes the arguments by reference, so it sees the list with the program name already
    // removed.
    zdk.start(command.takeFirst(), command);
    QVERIFY(zdk.waitForFinished(60000));
    const QString out = QString::fromLocal8Bit(zdk.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(zdk.readAllStandardError());

    // Checked before the outcome, because a refused run must leave the mode alone as well.
    QCOMPARE(mode_of(target), mode_t(mode_after));
    // A linked tool must still be a link, not a copy put in its place.
    QVERIFY(QFileInfo(staged_tool).isSymLink() == linked);
    if (runs) {
        QVERIFY2(zdk.exitStatus() == QProcess::NormalExit && zdk.exitCode() == 0, qPrintable(err));
        QCOMPARE(out, QStringLiteral("1500000\n"));
    } else {
        QCOMPARE(zdk.exitCode(), 3);
        // The file the user keeps, and why it cannot be run.
        const QString named = linked ? target : staged_tool;
        // The mode is printed as three octal digits, so 0600 reads as 600.
        QVERIFY2(
            err.contains(QStringLiteral("%1: the tool cannot be run: is not executable (mode %2)")
                             .arg(named)
                             .arg(mode, 3, 8, QLatin1Char('0'))),
            qPrintable(err));
        QVERIFY(out.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestToolModes)
#include "test_tool_modes.moc"
