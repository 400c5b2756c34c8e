#include "editor_session.h"
#include "modal_answerer.h"
#include "ordinary_user.h"
#include "trace_capture.h"
#include "workspace.h"

#include "core/engine_context.h"
#include "core/owner_lock.h"
#include "image/modify_ddr_bin.h"
#include "image/opened_image.h"
#include "image/safe_file.h"

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <QTableWidget>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// What the window says after a write went wrong, and what the disk then holds: the user's
// files as they were, no temporary file left, and the real reason in the status bar and box.
namespace {

const QString kChip = QStringLiteral("ZU2600/ZU2601");
const QString kBin = QStringLiteral("samples/zu2600_ddr3.bin");
const QString kLoader = QStringLiteral("samples/zu2600_ldr_loader.bin");
const QString kDisk = QStringLiteral("disk");
const QString kNoParamsStatus =
    QStringLiteral("ERROR: get DDR parameter fail, please check file is ddr bin.");
const QString kNoParamsBox =
    QStringLiteral("get DDR parameter fail, please check file is ddr bin.");

const QString kTable =
    QStringLiteral("参数名,参数值,有效值,单位,参数说明,params description,DRAM类型\n"
                   "uart_baud,,9600-3000000,bps,串口波特率,UART baud rate,COMMON\n"
                   "bus_width,,,bit,总线位宽,bus width,COMMON\n");

// The stand-ins moved aside, for fake tools that hand the steps they do not fake on to them.
const QString kRealDramkit = QStringLiteral("resource/tools/dramkit.real");
const QString kRealLdrjoin = QStringLiteral("resource/tools/ldrjoin.real");
// exec replaces the shell, so script text added after this fragment runs only for calls that are
// not dumps.
const QByteArray kDumpByRealDramkit =
    "if [ \"$1\" = -g ]; then exec resource/tools/dramkit.real \"$@\"; fi\n";
// The empty loop walks over the arguments and leaves the last one in $last, which is where the
// pack call names its output. The pack fakes write to "$last".
const QByteArray kUnpackByRealLdrjoin =
    "if [ \"$1\" = unpack ]; then exec resource/tools/ldrjoin.real \"$@\"; fi\n"
    "for last; do :; done\n";

enum class Road { DdrBin, Loader };

// How a generation is made to go wrong. A failing fake tool first damages the file it was
// given, as a real tool that dies half-way does.
enum class Fault {
    FullDisk,
    FailingTool,
    FileSizeLimit,
    ToolChangesNothing,
    ReadOnlyInput,
    ReadOnlyTarget,
    NameTooLong, // a name the file system takes, too long once "_new" is added for the new file
};

// A DDR bin named with the 255 characters of ext4 and tmpfs, whose new file's name passes them.
const QString kLongBin =
    QStringLiteral("samples/zu2600_") + QString(244, QLatin1Char('x')) + QStringLiteral(".bin");

// How a dump is made to go wrong.
enum class DumpFault { PartialThenExit, PartialThenCrash, FullDisk, UnwritableWorkFolder };

} // namespace

// The macro specialises a Qt template and has to stand at global scope, so the unnamed namespace
// is closed before it and opened again after. The declared types can then serve as test data
// columns.
Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(DumpFault)

namespace {

// A small tmpfs mounted for one test, filled on request so that no further byte fits.
class SmallDisk {
public:
    // The path is made absolute so that fill() and the unmount do not depend on the current folder
    // at that time.
    explicit SmallDisk(const QString& dir)
        : dir_(QDir(dir).absolutePath()) {
        QDir().mkpath(dir_);
        QProcess mount;
        // With the channels merged, what mount prints to its error output becomes the refusal
        // text.
        mount.setProcessChannelMode(QProcess::MergedChannels);
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k,mode=0755"), QStringLiteral("tmpfs"), dir_});
        // waitForFinished() also returns false when mount could not be started, so a missing
        // program counts as not mounted.
        mounted_ = mount.waitForFinished() && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
        refusal_ = QString::fromLocal8Bit(mount.readAll()).trimmed();
    }
    ~SmallDisk() {
        // A lazy unmount detaches the folder even while something still has a file open on it.
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_});
    }
    bool mounted() const { return mounted_; }
    QString refusal() const { return refusal_; }

    void fill() const {
        QFile filler(dir_ + QStringLiteral("/filler"));
        // Without buffering, each write goes straight to the disk and its return value shows at
        // once that the space is gone.
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        // Single bytes use up what is left when a whole 4096-byte page no longer fits.
        while (filler.write("f", 1) == 1) {
        }
    }

private:
    QString dir_;
    bool mounted_ = false;
    QString refusal_;
};

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives the same empty result as an empty one, so a caller that
    // must tell them apart also asks whether the file exists.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int mode_of(const QString& path) {
    struct stat info {};
    // lstat does not follow links: for a link this is the mode of the link itself, so pass the
    // path of the real file.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0
               ? static_cast<int>(info.st_mode & 07777)
               : -1;
}

QStringList temp_files(const QString& dir) {
    // The temporary names begin with a dot, as in .zu2600_ddr3.bin.tmp- plus six characters, and
    // QDir leaves such files out unless Hidden is given.
    return QDir(dir).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden);
}

// Sets the file's times `seconds` back, as if it had been left there that long ago.
bool set_age(const QString& path, int seconds) {
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

// Sets a value as a person would: typed into its cell, or picked from its option list.
void set_value(QTableWidget& table, const QString& name, const QString& value) {
    const int row = row_of(table, name);
    // Column 1 holds the value, either in a combo box or in a plain item. A combo box that is not
    // editable keeps its old choice when its list lacks the text.
    if (auto* options = qobject_cast<QComboBox*>(table.cellWidget(row, 1)))
        options->setCurrentText(value);
    else
        table.item(row, 1)->setText(value);
}

// The workspace of a test: the real stand-ins beside the places of fake ones, and a small
// description table for the chip.
void prepare(const Workspace& ws) {
    QFile::copy(QStringLiteral("resource/tools/dramkit"), kRealDramkit);
    QFile::copy(QStringLiteral("resource/tools/ldrjoin"), kRealLdrjoin);
    write_description_table(QStringLiteral("resource/config/ddrbin_param_zu2600.csv"), kTable);
    // An unprivileged user's workspace is its own, readable by others as a home folder is.
    QFile::setPermissions(ws.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                         QFileDevice::ExeOther);
}

// Runs the current row again in a child started through `launcher` (which ends with the
// program to start), and records the child's verdict. The child is a copy of this program in
// a stage every user can enter.
void run_row_in_child(const QStringList& launcher) {
    const OpenStage stage({QCoreApplication::applicationFilePath()});
    QVERIFY2(stage.isValid(), "the test program and the stage could not be copied");
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment env = stage.environment();
    env.insert(QStringLiteral("HOME"), QDir::tempPath());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(env);
    QStringList arguments = launcher.mid(1);
    arguments << stage.program(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
              << QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                             QString::fromLatin1(QTest::currentDataTag()));
    child.start(launcher.first(), arguments);
    const bool ended = child.waitForFinished(300000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral(" 0 failed, 0 skipped")) &&
                 output.contains(QStringLiteral("PASS   : TestSafeWrites::")),
             qPrintable(output));
}

// Runs the current row again as the unprivileged user `nobody`, for whom permission bits
// hold; true when it was handed on (the caller then stops), with its verdict recorded.
bool handed_to_unprivileged_user() {
    if (!running_as_root())
        return false;
    if (!no_ordinary_user().isEmpty()) {
        QTest::qSkip(qPrintable(no_ordinary_user()), __FILE__, __LINE__);
        return true;
    }
    run_row_in_child(ordinary_user_launcher());
    return true;
}

// An ordinary user may not mount a tmpfs, but is root in a user and mount namespace of its
// own: the row runs again there. Tells whether `disk` is mounted at `dir` here (as root), the
// row was handed on, or it cannot have a small disk at all (`refusal` says why, for a skip).
enum class SmallDiskHere { Yes, HandedOn, Refused };
SmallDiskHere small_disk_here(const QString& dir, std::optional<SmallDisk>* disk,
                              QString* refusal) {
    if (geteuid() == 0) {
        // Built inside the caller's optional, so the mount lasts as long as the caller's variable
        // and not just for this call.
        disk->emplace(dir);
        if ((*disk)->mounted())
            return SmallDiskHere::Yes;
        *refusal = QStringLiteral("tmpfs refused: ") + (*disk)->refusal();
        return SmallDiskHere::Refused;
    }
    // Within the new namespaces the user id is mapped to 0, so the child takes the root branch
    // above and mounts the tmpfs itself.
    const QStringList launcher{QStringLiteral("unshare"), QStringLiteral("--user"),
                               QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                               QStringLiteral("--")};
    QProcess probe;
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // Tries the launcher on a harmless command first. A system that forbids such namespaces then
    // leads to a skip and not to a failed child run.
    probe.start(launcher.first(), launcher.mid(1) << QStringLiteral("true"));
    if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0) {
        // If unshare could not be started there is no output, and the QProcess error is given
        // instead.
        const QString said = QString::fromLocal8Bit(probe.readAll()).trimmed();
        *refusal = QStringLiteral("no mount namespace for an ordinary user: ") +
                   (said.isEmpty() ? probe.errorString() : said);
        return SmallDiskHere::Refused;
    }
    run_row_in_child(launcher);
    return SmallDiskHere::HandedOn;
}

} // namespace

class TestSafeWrites : public QObject {
    Q_OBJECT

private slots:
    void generationFaults_data();
    void generationFaults();
    void dumpFaults_data();
    void dumpFaults();
    void hungToolIsStopped();
    void overwriteKeepsTheFilesIdentity();
    void bytesThatAreNotTextSurvive();
    void killedGenerationLeavesNoHalfFile();
    void startRemovesOnlyDeadRunsTemporaries();
    void pendingListSurvivesAFailedRewrite();
};

void TestSafeWrites::generationFaults_data() {
    QTest::addColumn<Road>("road");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("language");

    const QString bin_fail = QStringLiteral("Error: Create ddr bin fail: ");
    const QString ldr_fail = QStringLiteral("Error: Create loader fail: ");
    const QString english = QStringLiteral("English");
    QTest::newRow("full disk, overwrite")
        << Road::DdrBin << Fault::FullDisk << true
        << bin_fail + "No space left on device: disk/zu2600_ddr3.bin" << english;
    QTest::newRow("full disk, new file")
        << Road::DdrBin << Fault::FullDisk << false
        << bin_fail + "No space left on device: disk/zu2600_ddr3_new.bin" << english;
    QTest::newRow("failing tool, earlier new file kept")
        << Road::DdrBin << Fault::FailingTool << false
        << bin_fail + "resource/tools/dramkit exited with code 1: dramkit: half written" << english;
    QTest::newRow("failing tool, overwrite")
        << Road::DdrBin << Fault::FailingTool << true
        << bin_fail + "resource/tools/dramkit exited with code 1: dramkit: half written" << english;
    QTest::newRow("file size limit")
        << Road::DdrBin << Fault::FileSizeLimit << false
        << bin_fail + "File too large: samples/zu2600_ddr3_new.bin" << english;
    QTest::newRow("tool that changes nothing")
        << Road::DdrBin << Fault::ToolChangesNothing << false
        << bin_fail + "the new file does not hold what was written (written => read back):\n"
                      "bus_width: 32 => 16"
        << english;
    QTest::newRow("read-only input, new file")
        << Road::DdrBin << Fault::ReadOnlyInput << false
        << "OK：Create ddr bin succeed. file path: samples/zu2600_ddr3_new.bin" << english;
    QTest::newRow("read-only input, overwrite")
        << Road::DdrBin << Fault::ReadOnlyTarget << true
        << bin_fail + "Permission denied: samples/zu2600_ddr3.bin" << english;
    QTest::newRow("loader, failing pack tool, earlier new file kept")
        << Road::Loader << Fault::FailingTool << false
        << ldr_fail + "resource/tools/ldrjoin exited with code 1: ldrjoin: Error: half written"
        << english;
    QTest::newRow("loader, failing pack tool, overwrite")
        << Road::Loader << Fault::FailingTool << true
        << ldr_fail + "resource/tools/ldrjoin exited with code 1: ldrjoin: Error: half written"
        << english;
    QTest::newRow("loader, pack tool that changes nothing")
        << Road::Loader << Fault::ToolChangesNothing << false
        << ldr_fail + "the new file does not hold what was written (written => read back):\n"
                      "bus_width: 32 => 16"
        << english;
    QTest::newRow("loader, read-only loader, overwrite")
        << Road::Loader << Fault::ReadOnlyTarget << true
        << ldr_fail + "Permission denied: samples/zu2600_ldr_loader.bin" << english;
    // The engine's own reasons and the system's in Chinese; a tool's words as it printed them.
    const QString bin_fail_zh = QStringLiteral("Error：生成ddr bin，失败：");
    const QString ldr_fail_zh = QStringLiteral("Error：生成loader，失败：");
    const QString chinese = QStringLiteral("中文");
    QTest::newRow("full disk, overwrite, Chinese")
        << Road::DdrBin << Fault::FullDisk << true
        << bin_fail_zh + "磁盘空间不足：disk/zu2600_ddr3.bin" << chinese;
    QTest::newRow("failing tool, overwrite, Chinese")
        << Road::DdrBin << Fault::FailingTool << true
        << bin_fail_zh + "resource/tools/dramkit 退出码为1：dramkit: half written" << chinese;
    QTest::newRow("file size limit, Chinese")
        << Road::DdrBin << Fault::FileSizeLimit << false
        << bin_fail_zh + "文件过大：samples/zu2600_ddr3_new.bin" << chinese;
    QTest::newRow("read-only input, overwrite, Chinese")
        << Road::DdrBin << Fault::ReadOnlyTarget << true
        << bin_fail_zh + "权限不足：samples/zu2600_ddr3.bin" << chinese;
    QTest::newRow("loader, failing pack tool, overwrite, Chinese")
        << Road::Loader << Fault::FailingTool << true
        << ldr_fail_zh + "resource/tools/ldrjoin 退出码为1：ldrjoin: Error: half written"
        << chinese;
    // A system error without Chinese words of the window's own is the system's text, framed
    // in Chinese: no sentence of the engine's in English.
    QTest::newRow("name too long for the new file, Chinese")
        << Road::DdrBin << Fault::NameTooLong << false
        << bin_fail_zh + qt_error_string(ENAMETOOLONG) + "：" +
               modify_ddr_bin::output_path(kLongBin)
        << chinese;
}

void TestSafeWrites::generationFaults() {
    QFETCH(Road, road);
    QFETCH(Fault, fault);
    QFETCH(bool, overwrite);
    QFETCH(QString, status);
    QFETCH(QString, language);
    const bool read_only = fault == Fault::ReadOnlyInput || fault == Fault::ReadOnlyTarget;
    if (read_only && handed_to_unprivileged_user())
        return;

    Workspace ws;
    QVERIFY(ws.isValid());
    prepare(ws);
    std::optional<SmallDisk> disk;
    QString input = road == Road::DdrBin ? kBin : kLoader;
    if (fault == Fault::FullDisk) {
        QString refusal;
        const SmallDiskHere here = small_disk_here(kDisk, &disk, &refusal);
        if (here != SmallDiskHere::Yes) {
            if (here == SmallDiskHere::Refused)
                QSKIP(qPrintable(refusal));
            return;
        }
        input = kDisk + QStringLiteral("/zu2600_ddr3.bin");
        QVERIFY(QFile::copy(kBin, input));
    }
    if (fault == Fault::NameTooLong) {
        input = kLongBin;
        QVERIFY(QFile::copy(kBin, input));
    }
    const QString made = QString(input).replace(QStringLiteral(".bin"), QStringLiteral("_new.bin"));
    if (read_only)
        QVERIFY(QFile::setPermissions(input, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther));

    EditorSession session(kChip, language);
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor = session.editor();
    session.confirm_ddr_bin(input);
    QPushButton* generate =
        road == Road::DdrBin ? editor.pushButton_db_gen : editor.pushButton_ld_gen;
    QVERIFY2(generate->isEnabled(), qPrintable(session.status()));
    set_value(*editor.tableWidget, QStringLiteral("bus_width"), QStringLiteral("32"));
    // An earlier good generation, which a failed one must leave as it is.
    if (fault == Fault::FailingTool && !overwrite) {
        QTest::mouseClick(generate, Qt::LeftButton);
        QVERIFY2(QFile::exists(made), qPrintable(session.status()));
    }
    editor.radioButton->setChecked(overwrite);
    const QByteArray input_before = file_bytes(input);
    const QByteArray made_before = file_bytes(made);
    const bool made_existed = QFile::exists(made);

    const QString tool = road == Road::DdrBin ? QStringLiteral("resource/tools/dramkit")
                                              : QStringLiteral("resource/tools/ldrjoin");
    const QByteArray hand_on = road == Road::DdrBin ? kDumpByRealDramkit : kUnpackByRealLdrjoin;
    const QByteArray target = road == Road::DdrBin ? "\"$2\"" : "\"$last\"";
    if (fault == Fault::FailingTool)
        ws.write_script(tool, hand_on + ": > " + target + "\necho '" +
                                  (road == Road::DdrBin ? "dramkit" : "ldrjoin: Error") +
                                  ": half written'\nexit 1\n");
    if (fault == Fault::ToolChangesNothing)
        ws.write_script(tool, hand_on + (road == Road::DdrBin
                                             ? QByteArray("exit 0\n")
                                             : "cp " + kLoader.toUtf8() + " " + target + "\n"));
    if (fault == Fault::FullDisk)
        disk->fill();

    struct rlimit saved {};
    if (fault == Fault::FileSizeLimit) {
        // Under `ulimit -f 8`: the apply file fits, a copy of the DDR bin does not.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        small.rlim_cur = 8192;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    answerer.clear();
    QTest::mouseClick(generate, Qt::LeftButton);
    if (fault == Fault::FileSizeLimit)
        setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(session.status(), status);
    QCOMPARE(answerer.seen().size(), 1);
    const QString dir = QFileInfo(input).path();
    QCOMPARE(temp_files(dir), QStringList());
    if (fault == Fault::ReadOnlyInput) {
        // The new file is its owner's to write, whatever the input's mode; it holds the edit.
        QCOMPARE(mode_of(made), 0644);
        QCOMPARE(dump_with_dramkit(made).value(QStringLiteral("bus_width")), QStringLiteral("32"));
        QCOMPARE(file_bytes(input), input_before);
        return;
    }
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
    QCOMPARE(
        answerer.texts().first(),
        status.mid(language == QLatin1String("English") ? 7 : QStringLiteral("Error：").size()));
    QVERIFY(file_bytes(input) == input_before);
    QCOMPARE(QFile::exists(made), made_existed);
    QVERIFY(file_bytes(made) == made_before);
    if (fault == Fault::ReadOnlyTarget)
        QVERIFY2(!QFile::exists(QStringLiteral("output/gen_param_new.txt")),
                 "a tool ran before the unwritable target was refused");
}

void TestSafeWrites::dumpFaults_data() {
    QTest::addColumn<Road>("road");
    QTest::addColumn<DumpFault>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("partial dump, then exit 3")
        << Road::DdrBin << DumpFault::PartialThenExit
        << "resource/tools/dramkit exited with code 3: dramkit: read error";
    QTest::newRow("partial dump, then a crash")
        << Road::DdrBin << DumpFault::PartialThenCrash << "resource/tools/dramkit crashed";
    QTest::newRow("loader, partial dump, then exit 3")
        << Road::Loader << DumpFault::PartialThenExit
        << "resource/tools/dramkit exited with code 3: dramkit: read error";
    QTest::newRow("full disk")
        << Road::DdrBin << DumpFault::FullDisk
        << "resource/tools/dramkit exited with code 3: dramkit: cannot write "
           "output/gen_param.txt: No space left on device";
    QTest::newRow("unwritable work folder") << Road::DdrBin << DumpFault::UnwritableWorkFolder
                                            << "Permission denied: output/gen_param.txt";
}

void TestSafeWrites::dumpFaults() {
    QFETCH(Road, road);
    QFETCH(DumpFault, fault);
    QFETCH(QString, reason);
    if (fault == DumpFault::UnwritableWorkFolder && handed_to_unprivileged_user())
        return;

    Workspace ws;
    QVERIFY(ws.isValid());
    prepare(ws);
    std::optional<SmallDisk> disk;
    if (fault == DumpFault::FullDisk) {
        QString refusal;
        // The tmpfs is mounted over the work folder itself, so the dump file is what finds no
        // room.
        const SmallDiskHere here = small_disk_here(QStringLiteral("output"), &disk, &refusal);
        if (here != SmallDiskHere::Yes) {
            if (here == SmallDiskHere::Refused)
                QSKIP(qPrintable(refusal));
            return;
        }
        disk->fill();
    }
    if (fault == DumpFault::UnwritableWorkFolder) {
        QVERIFY(QDir().mkdir(QStringLiteral("output")));
        // Mode 0505 lets the owner list and enter the folder but not create a file in it.
        QVERIFY(QFile::setPermissions(QStringLiteral("output"),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::ExeOther));
    }
    // A tool that writes part of a good dump and then fails is no dump at all.
    const QByteArray partial = "lp2_freq=400\nddr3_freq=800\nbus_width=16\n";
    // The three lines look like a good dump, so only the exit code, or the crash in the next case,
    // can tell that it is incomplete.
    if (fault == DumpFault::PartialThenExit)
        ws.write_script(QStringLiteral("resource/tools/dramkit"),
                        "printf '" + partial + "' > \"$2\"\necho 'dramkit: read error'\nexit 3\n");
    if (fault == DumpFault::PartialThenCrash)
        ws.write_script(QStringLiteral("resource/tools/dramkit"),
                        "printf '" + partial + "' > \"$2\"\nkill -SEGV $$\n");

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    TraceCapture trace;
    session.confirm_ddr_bin(road == Road::DdrBin ? kBin : kLoader);

    QCOMPARE(session.status(), kNoParamsStatus);
    // The status bar keeps the general message, while the box adds the real reason on a second
    // line.
    QCOMPARE(answerer.texts(), QStringList{kNoParamsBox + QLatin1Char('\n') + reason});
    // None of the values from the partial dump may have been taken over.
    QVERIFY(session.editor().res_dict.isEmpty());
    QVERIFY(!session.editor().pushButton_db_gen->isEnabled());
    // The loader road is tried one step further: without parameters the click must be refused, and
    // no new loader may appear.
    if (road == Road::Loader) {
        QTest::mouseClick(session.editor().pushButton_ld_gen, Qt::LeftButton);
        QCOMPARE(session.status(), QStringLiteral("Error: DDR parameter is NULL"));
        QVERIFY(!QFile::exists(QStringLiteral("samples/zu2600_ldr_loader_new.bin")));
    }
    // The partial dump is removed, so a later step cannot read it as a complete one.
    QVERIFY(!QFile::exists(QStringLiteral("output/gen_param.txt")));
    QVERIFY2(trace.text().contains(QStringLiteral("dramkit dump failed: ")),
             qPrintable(trace.text()));
}

void TestSafeWrites::hungToolIsStopped() {
    Workspace ws;
    QVERIFY(ws.isValid());
    prepare(ws);
    ws.write_script(QStringLiteral("resource/tools/dramkit"), "exec sleep 100000\n");
    // The limit the user meets is 120 s; the box names whatever the context holds.
    EngineContext context;
    QCOMPARE(context.tool_time_limit_seconds, 120);
    context.tool_time_limit_seconds = 1;
    set_engine_context(context);

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    set_engine_context(EngineContext());
    QCOMPARE(session.status(), kNoParamsStatus);
    QCOMPARE(answerer.texts(),
             QStringList{kNoParamsBox + QStringLiteral("\nresource/tools/dramkit did not finish "
                                                       "within 1 s")});
}

void TestSafeWrites::overwriteKeepsTheFilesIdentity() {
    Workspace ws;
    QVERIFY(ws.isValid());
    prepare(ws);
    const QString real = QStringLiteral("boards/zu2600_ddr3.bin");
    const QString link = QStringLiteral("samples/board.bin");
    QVERIFY(QDir().mkdir(QStringLiteral("boards")));
    QVERIFY(QFile::copy(kBin, real));
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup));
    QVERIFY(QFile::link(QStringLiteral("../boards/zu2600_ddr3.bin"), link));

    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    TraceCapture trace;
    session.confirm_ddr_bin(link);
    set_value(*session.editor().tableWidget, QStringLiteral("bus_width"), QStringLiteral("32"));
    session.editor().radioButton->setChecked(true);
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);

    QCOMPARE(session.status(), QStringLiteral("OK：Create ddr bin succeed. file path: ") + link);
    // The link stays a link; the file it points to is the one written, with its own mode.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(real).absoluteFilePath());
    QCOMPARE(mode_of(real), 0640);
    QCOMPARE(dump_with_dramkit(real).value(QStringLiteral("bus_width")), QStringLiteral("32"));
    QCOMPARE(temp_files(QStringLiteral("boards")), QStringList());
    QCOMPARE(temp_files(QStringLiteral("samples")), QStringList());
    // The tool wrote a temporary file beside the real one, which a fresh dump read back.
    const QRegularExpression verified(
        QStringLiteral("\nverify: \\S*/boards/\\.zu2600_ddr3\\.bin\\.tmp-\\d+-\\w{6}\\.bin\n"
                       "dramkit: \\S+: parameter block at "));
    QVERIFY2(verified.match(trace.text()).hasMatch(), qPrintable(trace.text()));
}

void TestSafeWrites::bytesThatAreNotTextSurvive() {
    Workspace ws;
    QVERIFY(ws.isValid());
    prepare(ws);
    // A dump that carries a unit in Latin-1 ("µs"); the real tool writes what it knows.
    ws.write_script(QStringLiteral("resource/tools/dramkit"),
                    "if [ \"$1\" = -g ]; then resource/tools/dramkit.real \"$@\" || exit 1\n"
                    "  printf 'unit=\\265s\\n' >> \"$2\"; exit 0; fi\n"
                    "cp \"$1\" applied.txt\n"
                    "grep -v '^unit=' \"$1\" > known.txt\n"
                    "exec resource/tools/dramkit.real known.txt \"$2\"\n");

    // At apply time the script first keeps what it was given as applied.txt, then passes the real
    // tool a copy without the unit line.
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    QVERIFY(session.editor().pushButton_db_gen->isEnabled());
    answerer.clear();
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);

    QCOMPARE(session.status(),
             QStringLiteral("OK：Create ddr bin succeed. file path: samples/zu2600_ddr3_new.bin"));
    // Octal 265 is the single byte 0xB5, which is not valid UTF-8 by itself. Decoding the dump as
    // UTF-8 and encoding it again would change it. On failure the last 40 bytes are shown in hex.
    QVERIFY2(file_bytes(QStringLiteral("applied.txt")).contains("\nunit=\265s\n"),
             file_bytes(QStringLiteral("applied.txt")).right(40).toHex().constData());
    // No cell was edited, so the list of modified parameters reads NULL although a file was
    // generated.
    QCOMPARE(answerer.texts(),
             QStringList{QStringLiteral("Crete ddr bin succeed, file path: "
                                        "samples/zu2600_ddr3_new.bin\n\nddr parameter "
                                        "modified：\nNULL")});
}

void TestSafeWrites::killedGenerationLeavesNoHalfFile() {
    Workspace ws;
    QVERIFY(ws.isValid());
    prepare(ws);
    // The apply damages its target and then hangs until it is killed with the program.
    ws.write_script(QStringLiteral("resource/tools/dramkit"),
                    kDumpByRealDramkit + "printf X >> \"$2\"\necho $$ > apply.pid\n"
                                         "exec sleep 100000\n");
    const QByteArray input_before = file_bytes(kBin);

    QProcess program;
    program.setWorkingDirectory(ws.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZE_GENERATE_AND_HANG"), QStringLiteral("1"));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QStringLiteral("apply.pid")) &&
                                 !file_bytes(QStringLiteral("apply.pid")).isEmpty(),
                             60000);
    const pid_t tool = file_bytes(QStringLiteral("apply.pid")).trimmed().toInt();
    ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ::kill(tool, SIGKILL);
    QVERIFY(program.waitForFinished());

    QVERIFY(!QFile::exists(QStringLiteral("samples/zu2600_ddr3_new.bin")));
    QCOMPARE(file_bytes(kBin), input_before);
    QCOMPARE(temp_files(QStringLiteral("samples")).size(), 1);

    // The next start, once it owns the work folder, clears what the killed run left.
    WorkFolderLock next_start;
    QCOMPARE(next_start.claim().value(), WorkFolderLock::Claim::Taken);
    QCOMPARE(temp_files(QStringLiteral("samples")), QStringList());
    QVERIFY(!QFile::exists(QStringLiteral("samples/zu2600_ddr3_new.bin")));
    QCOMPARE(file_bytes(kBin), input_before);
}

// A zdk killed in the working folder left a temporary file there; a run still at work has one
// too, and holds its lock. The window at start, once it owns its folder, tells them apart by
// that lock, whatever process id the names carry: one written in the last seconds is kept as
// well, for a tool may just have renamed its own file over it.
void TestSafeWrites::startRemovesOnlyDeadRunsTemporaries() {
    Workspace ws;
    QVERIFY(ws.isValid());
    const qint64 self = QCoreApplication::applicationPid();
    const QString left = QStringLiteral(".board.bin.tmp-%1-aB3dE9.bin").arg(self);
    const QString busy = QStringLiteral(".board.bin.tmp-1-Zz81Lp.bin");
    const QString fresh = QStringLiteral(".board.bin.tmp-1-Fr35hh.bin");
    ws.write_file(left, "half");
    ws.write_file(QStringLiteral(".") + left + QStringLiteral(".tmp-Qq12Ww"), "tool's half");
    ws.write_file(busy, "in flight");
    ws.write_file(fresh, "just renamed");
    for (const QString& name :
         {left, QStringLiteral(".") + left + QStringLiteral(".tmp-Qq12Ww"), busy})
        QVERIFY(set_age(name, 600));
    QProcess working;
    working.start(QStringLiteral("flock"), {QStringLiteral("--no-fork"), busy,
                                            QStringLiteral("sleep"), QStringLiteral("30")});
    QVERIFY(working.waitForStarted());
    QTRY_VERIFY(OwnerLock::is_held(busy));

    WorkFolderLock start;
    QCOMPARE(start.claim().value(), WorkFolderLock::Claim::Taken);
    const QStringList kept = temp_files(QStringLiteral("."));
    working.kill();
    working.waitForFinished();
    QCOMPARE(kept, (QStringList{fresh, busy}));
}

// Three files in flight, and the pending list cannot be written out again when one of them is
// done (here a file-size limit below the list's size; a full disk alike): the list still names
// the other two, which the next start removes.
void TestSafeWrites::pendingListSurvivesAFailedRewrite() {
    Workspace ws;
    QVERIFY(ws.isValid());
    // The long name makes the list outgrow the limit set below: each target path has 133
    // characters, so two entries already exceed 200 bytes.
    const QString name = QStringLiteral("samples/") + QString(120, QLatin1Char('b'));
    QStringList temps;
    for (const QString& target : {name + QStringLiteral("1.bin"), name + QStringLiteral("2.bin"),
                                  name + QStringLiteral("3.bin")}) {
        // Each call creates its file at once, as the count of three after the loop shows.
        const Outcome<QString> temp = safe_file::temp_file(target, 0644);
        QVERIFY(temp.ok());
        temps << temp.value();
    }
    QCOMPARE(temp_files(QStringLiteral("samples")).size(), 3);

    struct rlimit saved {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 200;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The file itself is still removed, since deleting needs no new bytes; it is the shorter list
    // that does not fit under the limit.
    safe_file::discard(temps.first());
    // Lifted before the checks, so that a failing one cannot leave the limit in force.
    setrlimit(RLIMIT_FSIZE, &saved);

    QCOMPARE(temp_files(QStringLiteral("samples")).size(), 2);
    // Finds the other two through the pending list, so an emptied or truncated list would leave
    // them on the disk.
    safe_file::remove_left_temp_files();
    QCOMPARE(temp_files(QStringLiteral("samples")), QStringList());
}

namespace {

// The program of killedGenerationLeavesNoHalfFile: opens the DDR bin in the current folder and
// generates, with a tool that never returns.
int generate_and_hang() {
    EditorSession session(kChip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(kBin);
    set_value(*session.editor().tableWidget, QStringLiteral("bus_width"), QStringLiteral("32"));
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    // Reached only if the click returns; normally the parent kills the program while the apply is
    // still hanging.
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked before QTest runs; otherwise the child would start the whole test suite again. Both
    // paths need the QApplication created above, as they open widgets.
    if (qEnvironmentVariableIsSet("ZE_GENERATE_AND_HANG"))
        return generate_and_hang();
    TestSafeWrites test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_safe_writes.moc"
