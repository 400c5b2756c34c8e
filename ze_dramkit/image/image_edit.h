#pragma once

#include "core/failure.h"
#include "image/image_writer.h"
#include "image/opened_image.h"
#include "params/value_rules.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Why a value of an edit, or the edit as a whole, may not be written as it stands.
struct EditProblem {
    enum class Kind {
        ControlCharacter,  // a line break, NUL or other control character in the value
        UnknownName,       // a command stored a name the image lacks
        NotWholeNumber,    // a range row, and no whole number
        RangeUnreadable,   // a range row whose bounds are no whole numbers
        OutOfRange,        // a range row, and a number outside its bounds
        Notation,          // a range row, and a number the DDR-bin tool cannot read
        NotListed,         // an options row that does not list it
        Fixed,             // a fixed row changed
        HeaderChip,        // a loader whose header names a chip the chosen chip is not
        LoaderWithoutChip, // a loader edited without a named chip: its pack options need one
    };
    Kind kind;
    QString name;  // the parameter; empty for the two chip kinds
    QString value; // the value; for HeaderChip the header's chip code
    QString rule;  // the effective value that refused it; for the chip kinds the chosen chip

    bool operator==(const EditProblem& other) const {
        return kind == other.kind && name == other.name && value == other.value &&
               rule == other.rule;
    }
};

// Who may let a problem through. Values the user was asked about: the window's "Write
// anyway", zdk's --force. The chip: the window's chip check box, which warns and goes on; zdk
// has no such word, as --chip naming the header's chip takes the problem away.
enum class Waiver { None, ValueQuestion, ChipWarning };
Waiver waiver_of(EditProblem::Kind kind);

// One value changed in an edit: none before when the set lacked the name, none after when
// the change took the name out again.
struct EditChange {
    enum class Origin { Typed, Restored, Carried, BoardTaken, Command };
    QString name;
    std::optional<QString> before;
    std::optional<QString> after;
    Origin origin = Origin::Typed;
};

// An opened image being edited: its values as they now stand, the journal of their changes
// (undo and redo walk it; a carry is one step), and their problems by the chip's rules over
// every merged row of every DRAM type, whether or not a front end ever showed the row.
class ImageEdit {
public:
    // An edit with nothing opened: no values, no problems.
    ImageEdit() = default;
    ImageEdit(OpenedImage image, QString chip, ValueRules rules);
    // The edit of `image` under the rules of `chip`'s description tables.
    static Outcome<ImageEdit> start(OpenedImage image, const QString& chip);

    bool is_open() const { return opened_; }
    const OpenedImage& image() const { return image_; }
    const QString& chip() const { return chip_; }
    const DdrParamSet& values() const { return values_; }
    const DdrParamSet& opened_values() const { return image_.params; }
    // The input as it is after a write replaced it: the next write compares with this.
    void input_rewritten(const FileFingerprint& now) { image_.fingerprint = now; }

    // Stores the values as one step of the journal; a value of no text for a name the file
    // lacks takes the name out again. A redo history is dropped. False when nothing changed.
    bool store(const QList<QPair<QString, QString>>& values, EditChange::Origin origin);
    bool store(const QString& name, const QString& value, EditChange::Origin origin);
    // A value that NAME's list takes whatever the tables list: a carried board's own value.
    void accept_listed(const QString& name, const QString& value);

    bool can_undo() const { return done_ > 0; }
    bool can_redo() const { return done_ < journal_.size(); }
    // The changes of the step put back or made again; none when there is none.
    QList<EditChange> undo();
    QList<EditChange> redo();
    // Every step made, oldest first; the first `steps_done()` of them stand.
    const QList<QList<EditChange>>& journal() const { return journal_; }
    qsizetype steps_done() const { return done_; }
    // The last standing change of NAME, with the origin the marks of a carry read.
    std::optional<EditChange> last_change(const QString& name) const;

    // Every problem, the chip's first, then the values' in the set's order.
    QList<EditProblem> problems() const;
    // The chip's problems of an image opened for `chip`: a loader whose header names another
    // chip, or a loader without a named chip.
    static QList<EditProblem> chip_problems(const OpenedImage& image, const QString& chip);
    // The problems NAME=VALUE would have: a value a table shows before it is stored.
    QList<EditProblem> problems_of(const QString& name, const QString& value) const;

private:
    void put(const QString& name, const std::optional<QString>& value);

    bool opened_ = false;
    OpenedImage image_;
    QString chip_;
    ValueRules rules_;
    DdrParamSet values_;
    QList<QList<EditChange>> journal_;
    qsizetype done_ = 0;
    QHash<QString, QStringList> also_listed_;
};

// A write as it would go: what it writes, the file it replaces, and every problem and
// refusal known before any tool runs. Only a plan whose problems the user waived is written.
struct WritePlan {
    WriteRequest request;
    QString target;              // the file the write replaces, as the engine names it
    QList<EditProblem> problems; // the edit's problems
    QList<Failure> refusals;     // the target's: never waived
    QList<Waiver> waived;        // the user's word on the problems of these waivers
    DdrParamSet values;          // what is written

    // The problems that still stop the write: those whose waiver was not given.
    QList<EditProblem> unwaived() const;
    bool writable() const { return refusals.isEmpty() && unwaived().isEmpty(); }
};

// The plan of writing `edit` as `request` asks, made without running a tool.
WritePlan plan_write(const ImageEdit& edit, const WriteRequest& request);

// Writes a plan of `edit`: the edit is planned again with the plan's waivers, and a plan that
// is not writable is refused before any tool runs, its first refusal or ValuesRefused. The
// read-back compares a fresh dump with the values asked for. When the read-back was waived
// the written file is dumped all the same: `held` gives what it holds and the report is made
// from it.
Outcome<Written> write_image(const ImageEdit& edit, const WritePlan& plan);
