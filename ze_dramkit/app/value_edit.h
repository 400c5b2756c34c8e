#pragma once

#include <QString>
#include <QUndoCommand>
#include <functional>

// One value of the opened set changed by the user (typed, picked, restored). It names the
// parameter rather than a table row, so it still applies after a switch to another DRAM type.
class ValueEdit : public QUndoCommand {
public:
    using Put = std::function<void(const QString& name, const QString& value)>;

    // Pushed after the edit was made in the table; the first redo therefore does nothing.
    ValueEdit(const QString& name, const QString& before, const QString& after, Put put);

    void undo() override;
    void redo() override;

private:
    QString name_;
    QString before_;
    QString after_;
    Put put_;
    bool done_ = true;
};
