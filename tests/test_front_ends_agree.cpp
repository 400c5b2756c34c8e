/*
 * Drives the editor window with simulated keys and clicks, runs zdk on the same input, and
 * compares the bytes, the values and the refusals. init() gives each data row a fresh Workspace,
 * and the tests use relative paths, which the zdk child resolves from the same working directory.
 * The Window helper bundles the session, the automatic answers to dialogs and the keyboard steps,
 * while zdk() reduces a run to its exit code. In the table of refusals the window runs first and
 * is gone before zdk starts; the row's verdict word chooses the checks for both.
 */
#include "app/value_marks.h"
#include "editor_session.h"
#include "modal_answerer.h"
#include "workspace.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

// The window and zdk open and write through the same engine: the same edit gives the same
// bytes, and what one refuses the other refuses too.
class FrontEndsAgreeTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sameEditSameBytes_data();
    void sameEditSameBytes();
    void windowRefusesTargetThatIsNoFile();
    void oneTableOfRefusals_data();
    void oneTableOfRefusals();

private:
    // Rebuilt in init(), which Qt Test calls ahead of each data row, so no row starts from files
    // that another row wrote.
    std::unique_ptr<Workspace> workspace_;
};

namespace {

// Runs the staged zdk to its end and returns its exit code, or -1 when it does not start, crashes
// or needs more than 60 seconds. No check expects -1, so such a run cannot pass for a refusal,
// which is 2. The child inherits the environment, and with it the SOURCE_DATE_EPOCH set in init().
int zdk(const QStringList& arguments) {
    QProcess process;
    process.start(staged_dir() + QStringLiteral("/zdk"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

const QString kChip = QStringLiteral("ZE7560/ZE7561");
const QString kBin = QStringLiteral("samples/ze7560_lpddr4x.bin");
// Where the window writes its result for kBin: beside the input, with .bin turned into _new.bin.
// The refusal cases put a hard link or a FIFO here in advance, so it has to follow the same naming
// as written_by_window.
const QString kBinOut = QStringLiteral("samples/ze7560_lpddr4x_new.bin");
const QString kLoader = QStringLiteral("samples/ze7560_boot_loader.bin");
// Has no folder part, because the same string finds the fixture and names its copy in the
// workspace.
const QString kRelease2 = QStringLiteral("ze7560_lpddr4x_r2.bin");

// The editor window with a file open, driven by a person's keys and clicks.
struct Window {
    // Members are initialised in the order of declaration, and the two references below are taken
    // from the session, so it has to come first.
    EditorSession session;
    ModalAnswerer answerer;
    Ui_login_ddrparam& editor;
    QTableWidget& table;

    // Opens the file only after the answerer exists, so that dialogs raised by the open get an
    // answer. The window is activated a second time because such a dialog can take the activation,
    // and without an active window there is no focus widget for key() to send to.
    Window(const QString& chip, const QString& file)
        : session(chip, QStringLiteral("English"))
        , editor(session.editor())
        , table(*session.editor().tableWidget) {
        QApplication::setActiveWindow(&editor);
        session.confirm_ddr_bin(file);
        QTest::qWait(10);
        QApplication::setActiveWindow(&editor);
    }

    // Sends to whatever has the focus at that moment, not to the table: once F2 has opened a
    // cell's editor, the same call reaches that editor.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    // Needs a row that is shown, since row_of() gives -1 for the others and the table has no item
    // there. The click lands on the name in column 0, and the Right key moves on to the value in
    // column 1.
    void go_to_value(const QString& name) {
        const int r = row_of(table, name);
        // The rectangle of a row scrolled out of sight lies outside the viewport, so the row is
        // brought into view before its centre is clicked.
        table.scrollToItem(table.item(r, 0));
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier,
                          table.visualItemRect(table.item(r, 0)).center());
        key(Qt::Key_Right);
    }
    // F2, select all, type, Enter.
    void enter_value(const QString& name, const QString& value) {
        go_to_value(name);
        key(Qt::Key_F2);
        // Selecting and deleting the old text makes the cell hold exactly what is typed, wherever
        // F2 has left the cursor.
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        QTest::keyClicks(QApplication::focusWidget(), value);
        key(Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The carry from the value menu, its two files typed into the dialog.
    // False when the menu did not offer it.
    bool carry(const QString& old_release, const QString& board) {
        // The answer is stored now and runs later, while the dialog opened from the menu is
        // waiting. It captures both paths by value, so it does not depend on the arguments of this
        // call.
        answerer.set_dialog_answer([=](QDialog& dialog) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("old_release")),
                             old_release);
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("board_image")), board);
            QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        // The menu needs some row to open on; uart_id serves for that, whichever value is to be
        // carried.
        return choose_from_value_menu(editor, table, row_of(table, QStringLiteral("uart_id")),
                                      QStringLiteral("Carry over changes…"));
    }
    // Forgets the modals seen so far before the click, so that asked() and texts() afterwards
    // speak of this attempt only. The loader button being visible is the sign that a loader is
    // open.
    void generate() {
        answerer.clear();
        QPushButton* button = editor.pushButton_ld_gen->isVisible() ? editor.pushButton_ld_gen
                                                                    : editor.pushButton_db_gen;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::setActiveWindow(&editor);
    }
    // Recognises the question by its two buttons, so an error or information box does not count.
    // It tells that the question was shown, not how it was answered.
    bool asked() const {
        for (const SeenModal& seen : answerer.seen()) {
            if (seen.buttons.contains(QStringLiteral("Write anyway")) &&
                seen.buttons.contains(QStringLiteral("Cancel")))
                return true;
        }
        return false;
    }
};

} // namespace

void FrontEndsAgreeTest::init() {
    // A loader's header holds the time it was packed: the two packs of a case share it.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    // Destroys the old workspace before the next one is built; the assignment alone would
    // construct the new one first and have both alive for a moment.
    workspace_.reset();
    workspace_ = std::make_unique<Workspace>();
    QVERIFY(workspace_->isValid());
}

void FrontEndsAgreeTest::sameEditSameBytes_data() {
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("chip");
    QTest::newRow("DDR bin") << "ze7560_lpddr4x.bin"
                             << "ZE7560/ZE7561";
    QTest::newRow("loader") << "ze7560_boot_loader.bin"
                            << "ZE7560/ZE7561";
}

// Makes one edit, uart_baud=115200, in the window and through zdk set, then compares the two
// outputs byte for byte. zdk works on a copy made before the window opens the source, so neither
// run reads what the other has touched.
void FrontEndsAgreeTest::sameEditSameBytes() {
    QFETCH(QString, sample);
    QFETCH(QString, chip);
    const QString source = QStringLiteral("samples/") + sample;
    const QString copy = QStringLiteral("by_zdk_") + sample;
    QVERIFY(QFile::copy(source, copy));

    EditorSession session(chip, QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(source);
    Ui_login_ddrparam& editor = session.editor();
    QTableWidget& table = *editor.tableWidget;
    const int row = row_of(table, QStringLiteral("uart_baud"));
    QVERIFY(row >= 0);
    // An options row is edited through its list, as a person does.
    if (auto* combo = qobject_cast<QComboBox*>(table.cellWidget(row, 1)))
        combo->setCurrentText(QStringLiteral("115200"));
    else
        table.item(row, 1)->setText(QStringLiteral("115200"));
    // Read after the open, because the kind of file opened decides which generate button is shown.
    const bool loader = editor.pushButton_ld_gen->isVisible();
    QTest::mouseClick(loader ? editor.pushButton_ld_gen : editor.pushButton_db_gen, Qt::LeftButton);
    const QString by_window =
        QString(source).replace(QStringLiteral(".bin"), QStringLiteral("_new.bin"));
    QVERIFY2(QFileInfo::exists(by_window), qPrintable(session.status()));

    QCOMPARE(zdk({QStringLiteral("set"), copy, QStringLiteral("uart_baud=115200"),
                  QStringLiteral("--chip"), chip, QStringLiteral("-o"), QStringLiteral("zdk.bin")}),
             0);
    QCOMPARE(workspace_->read_file(QStringLiteral("zdk.bin")), workspace_->read_file(by_window));
    // The two outputs would also be equal if neither front end had applied the edit; a difference
    // from the source rules that out.
    QVERIFY(workspace_->read_file(by_window) != workspace_->read_file(source));
}

// Puts a FIFO where the window would write and expects a single error box that names it.
// Afterwards the FIFO must still stand there, so replacing it with a regular file does not pass,
// and the input must keep its bytes.
void FrontEndsAgreeTest::windowRefusesTargetThatIsNoFile() {
    const QString bin = QStringLiteral("samples/ze7560_lpddr4x.bin");
    const QString fifo = QStringLiteral("samples/ze7560_lpddr4x_new.bin");
#ifdef Q_OS_WIN
    QSKIP("Windows has no named pipe in the file system to put in the target's place");
#else
    // Opening a FIFO for writing normally waits until a reader opens it, so the target's kind has
    // to be checked before it is opened, or the window would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QByteArray before = workspace_->read_file(bin);

    EditorSession session(QStringLiteral("ZE7560/ZE7561"), QStringLiteral("English"));
    ModalAnswerer answerer;
    session.confirm_ddr_bin(bin);
    // Drops what the open has shown, so the one box counted below comes from the generate.
    answerer.clear();
    QTest::mouseClick(session.editor().pushButton_db_gen, Qt::LeftButton);
    QVERIFY2(session.status().startsWith(QStringLiteral("Error")), qPrintable(session.status()));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, QStringLiteral("Error"));
    QVERIFY2(answerer.texts().first().contains(fifo), qPrintable(answerer.texts().first()));
    QVERIFY(QFileInfo::exists(fifo) && !QFileInfo(fifo).isFile());
    QCOMPARE(workspace_->read_file(bin), before);
#endif
}

// Each row an input of the kind that reached a tool, or a file, unasked in one front end:
// through the window's generate and through zdk, with the same verdict. "asked": the window
// asks (Cancel writes nothing, Write anyway hands the value to the tool) and zdk exits 2
// unless --force; "refused": nothing written by either, whatever is waived (a name no table
// describes cannot even be entered in the window); "written": both write. The loader whose
// header names another chip is the one difference: the window warns once and goes on, zdk
// refuses it.
void FrontEndsAgreeTest::oneTableOfRefusals_data() {
    // The input column says how the value gets in, and the verdict is matched as text. Words that
    // begin with "asked" share the window's question branch; a word that no branch names ends in
    // the branch that expects a written file, while zdk is expected to exit 0 for "written" alone.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("outside a range") << "type"
                                     << "rx_dqs_margin_ps"
                                     << "250"
                                     << "asked";
    // The stand-in tool refuses it itself, once it is handed over.
    QTest::newRow("not in the tool's notation") << "type"
                                                << "rx_dqs_margin_ps"
                                                << " 55"
                                                << "asked, the tool refuses";
    QTest::newRow("a word in a range row") << "type"
                                           << "row_bits_override"
                                           << "abc"
                                           << "refused";
    QTest::newRow("a word undone into a row not shown") << "undo"
                                                        << "row_bits_override"
                                                        << "abc"
                                                        << "refused";
    // As lines of name=value text this would read as two assignments, rx_dqs_margin_ps=0 and then
    // rx_dqs_margin_ps=199, so the line break itself has to be refused.
    QTest::newRow("a control character") << "paste"
                                         << "rx_dqs_margin_ps"
                                         << "0\nrx_dqs_margin_ps=199"
                                         << "refused";
    QTest::newRow("a carried value outside a range") << "carry"
                                                     << "lp4x_vref_ca"
                                                     << "0x7f"
                                                     << "asked";
    // A value missing from a list is not a range violation: it is carried without the mark and
    // written without a question.
    QTest::newRow("a carried board value not in a list") << "carry"
                                                         << "uart_baud"
                                                         << "12345"
                                                         << "written";
    QTest::newRow("a name no table describes") << "absent"
                                               << "board_rev"
                                               << "2"
                                               << "refused";
    QTest::newRow("a loader's header naming another chip") << "header chip"
                                                           << "uart_baud"
                                                           << "115200"
                                                           << "warned";
    // Both names lead to one file, so bytes written in place through one of them would show up
    // under the other.
    QTest::newRow("a target with two names") << "hard link"
                                             << "uart_baud"
                                             << "115200"
                                             << "refused";
    QTest::newRow("a FIFO target") << "fifo"
                                   << "uart_baud"
                                   << "115200"
                                   << "refused";
}

void FrontEndsAgreeTest::oneTableOfRefusals() {
    QFETCH(QString, input);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, verdict);
    const bool carry = input == QLatin1String("carry");
    const bool loader = input == QLatin1String("header chip");
    const QString source = carry ? kRelease2 : loader ? kLoader : kBin;
    const QString written_by_window =
        QString(source).replace(QStringLiteral(".bin"), QStringLiteral("_new.bin"));
    // A carry takes three files: kBin as the old release, board.bin as that release with one value
    // changed, and the second release, which receives the change. With lp4x_vref_ca=0x7f zdk
    // writes board.bin only because of --force.
    if (carry) {
        QVERIFY(QFile::copy(fixture_file(kRelease2), kRelease2));
        QCOMPARE(
            zdk({QStringLiteral("set"), kBin, name + QLatin1Char('=') + value,
                 QStringLiteral("--force"), QStringLiteral("-o"), QStringLiteral("board.bin")}),
            0);
    }
    // zdk normally gets a target of its own, so the window's output is not in its way; the link
    // and FIFO cases point both front ends at kBinOut.
    QString zdk_target = QStringLiteral("zdk.bin");
#ifdef Q_OS_WIN
    if (input == QLatin1String("hard link") || input == QLatin1String("fifo"))
        QSKIP("the second name and the FIFO are made with POSIX calls");
#else
    if (input == QLatin1String("hard link")) {
        QVERIFY(QFile::copy(kBin, QStringLiteral("other.bin")));
        // The link is made to a copy, so the sample that serves as input keeps a single name.
        QCOMPARE(::link("other.bin", QFile::encodeName(kBinOut).constData()), 0);
        zdk_target = kBinOut;
    } else if (input == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(kBinOut).constData(), 0644), 0);
        zdk_target = kBinOut;
    }
#endif
    // Holds the bytes of a target that exists beforehand, as in the hard link case. The isFile()
    // test keeps the FIFO from being opened, where reading would wait for a writer; for it and for
    // a missing target the value is empty.
    const QByteArray target_before = QFileInfo(written_by_window).isFile()
                                         ? workspace_->read_file(written_by_window)
                                         : QByteArray();

    // The window.
    {
        // Lives in this block only, so it is destroyed before zdk runs. The loader is opened under
        // a chip other than the one its header names, which brings up the warning.
        Window window(loader ? QStringLiteral("ZU2600/ZU2601") : kChip, source);
        QVERIFY(!window.editor.res_dict.isEmpty());
        if (loader) {
            // One chip check box for the open, then the packing note; the loader stays open.
            QStringList warnings = window.answerer.texts().filter(QStringLiteral("please check"));
            QCOMPARE(warnings.size(), 1);
        }
        window.answerer.clear();
        if (input == QLatin1String("type") || input == QLatin1String("hard link") ||
            input == QLatin1String("fifo") || loader) {
            if (auto* combo = qobject_cast<QComboBox*>(
                    window.table.cellWidget(row_of(window.table, name), 1)))
                combo->setCurrentText(value);
            else
                window.enter_value(name, value);
            // What the question would name is marked as soon as it is typed.
            if (input == QLatin1String("type")) {
                // The typed rows all carry the same mark, 250 as well as " 55" and "abc", though
                // generate treats them differently.
                const QTableWidgetItem* cell = window.table.item(row_of(window.table, name), 1);
                QCOMPARE(cell->background().color(),
                         value_marks::colour(value_marks::Mark::OutOfRange));
            }
        } else if (input == QLatin1String("undo")) {
            // Leaves a bad value where no cell shows it: abc is entered, 9 replaces it, the view
            // is switched so that the row disappears, and Ctrl+Z takes back the 9. res_dict then
            // holds abc again, and generate has to refuse it.
            window.enter_value(name, value);
            window.enter_value(name, QStringLiteral("9"));
            QTest::mouseClick(window.editor.pushButton_lpddr4x, Qt::LeftButton);
            QCOMPARE(row_of(window.table, name), -1);
            window.table.setFocus();
            window.key(Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(window.editor.res_dict.value(name), value);
        } else if (input == QLatin1String("paste")) {
            // Set on the item directly, so the value arrives in one piece with its line break,
            // without passing through the cell's editor.
            window.table.item(row_of(window.table, name), 1)->setText(value);
        } else if (carry) {
            QVERIFY(window.carry(kBin, QStringLiteral("board.bin")));
            QCOMPARE(window.editor.res_dict.value(name), value);
            // A carried value of a row not shown is marked once its type is.
            if (row_of(window.table, name) < 0)
                QTest::mouseClick(window.editor.pushButton_lpddr4x, Qt::LeftButton);
            const QTableWidgetItem* cell = window.table.item(row_of(window.table, name), 1);
            QVERIFY(cell);
            // Ties the mark to the verdict: 0x7f for lp4x_vref_ca must be marked and 12345 for
            // uart_baud must not, though both came in by the same carry.
            const bool out_of_range =
                cell->background().color() == value_marks::colour(value_marks::Mark::OutOfRange);
            QCOMPARE(out_of_range, verdict == QLatin1String("asked"));
        } else {
            QTest::mouseClick(window.editor.pushButton_all, Qt::LeftButton);
            QCOMPARE(row_of(window.table, name), -1);
        }
        window.generate();
        // Existence alone does not prove a write, because the hard link target is there from the
        // start; its bytes must have changed too.
        const bool written = QFileInfo(written_by_window).isFile() &&
                             workspace_->read_file(written_by_window) != target_before;
        if (verdict.startsWith(QLatin1String("asked"))) {
            // In the first attempt the question must appear and no file may come out. For the
            // first row the text looked for is "outside the allowed range: rx_dqs_margin_ps 250
            // (", while a value with a leading space is worded as "not a number".
            QVERIFY2(window.asked(), qPrintable(window.answerer.texts().join('|')));
            // The question words each value by its kind.
            const QString line =
                (value.startsWith(QLatin1Char(' ')) ? QStringLiteral("not a number: %1 %2 (")
                                                    : QStringLiteral("outside the allowed range: "
                                                                     "%1 %2 ("))
                    .arg(name, value);
            QVERIFY2(window.answerer.texts().join('|').contains(line),
                     qPrintable(window.answerer.texts().join('|')));
            QVERIFY(!written);
            // generate() clears the answerer after this line, so the second attempt counts on
            // clear() keeping the chosen answer.
            window.answerer.set_button_answer(QStringLiteral("Write anyway"));
            window.generate();
            if (verdict == QLatin1String("asked")) {
                QVERIFY2(QFileInfo::exists(written_by_window), qPrintable(window.session.status()));
                // Compared as text, so the spelling has to survive as well: 0x7f must come back as
                // 0x7f, not as 127.
                QCOMPARE(dump_with_dramkit(written_by_window).value(name), value);
            } else {
                QVERIFY2(window.session.status().contains(QStringLiteral("exited with code")),
                         qPrintable(window.session.status()));
            }
        } else if (input == QLatin1String("absent")) {
            // Comes ahead of the "refused" branch although the row has that verdict: the window
            // never received the name and so has nothing to refuse. What counts is that neither
            // res_dict nor the generated file knows it.
            QVERIFY(!window.asked());
            QVERIFY(!window.editor.res_dict.contains(name));
            QVERIFY(!dump_with_dramkit(written_by_window).contains(name));
        } else if (verdict == QLatin1String("refused")) {
            QVERIFY(!window.asked());
            QVERIFY2(!written, qPrintable(window.session.status()));
            QVERIFY2(window.session.status().startsWith(QStringLiteral("Error")),
                     qPrintable(window.session.status()));
        } else {
            // Both "written" and "warned" end here. A loader's output is not dumped, so for it the
            // check stops at the file having been written.
            QVERIFY(!window.asked());
            QVERIFY2(written, qPrintable(window.session.status()));
            if (!loader)
                QCOMPARE(dump_with_dramkit(written_by_window).value(name), value);
        }
    }

    // zdk, from the same input to the same kind of target.
    QStringList arguments =
        carry ? QStringList{QStringLiteral("carry"), kBin, QStringLiteral("board.bin"), source}
              : QStringList{QStringLiteral("set"), source, name + QLatin1Char('=') + value};
    arguments << QStringLiteral("-o") << zdk_target << QStringLiteral("--chip")
              << (loader ? QStringLiteral("ZU2600") : QStringLiteral("ZE7560"));
    // "asked" gives 2 as well, because this run does not have --force, and so does "warned", since
    // zdk refuses the mismatch that the window only reports.
    const int expected = verdict == QLatin1String("written") ? 0 : 2;
    // The dry run goes first and has to foresee the exit code of the real run that follows.
    QCOMPARE(zdk(arguments + QStringList{QStringLiteral("--dry-run")}), expected);
    QCOMPARE(zdk(arguments), expected);
    // In the link and FIFO cases the target exists anyway, so finding it proves nothing; only
    // zdk.bin counts as written.
    const bool zdk_wrote = QFileInfo(zdk_target).isFile() && zdk_target == QLatin1String("zdk.bin");
    QCOMPARE(zdk_wrote, expected == 0);
    // Only what may be asked about is waived by --force.
    if (verdict == QLatin1String("asked"))
        QCOMPARE(zdk(arguments + QStringList{QStringLiteral("--force")}), 0);
    else if (verdict == QLatin1String("asked, the tool refuses"))
        QCOMPARE(zdk(arguments + QStringList{QStringLiteral("--force")}), 3);
    else if (verdict == QLatin1String("refused"))
        QCOMPARE(zdk(arguments + QStringList{QStringLiteral("--force")}), 2);
}

QTEST_MAIN(FrontEndsAgreeTest)
#include "test_front_ends_agree.moc"
