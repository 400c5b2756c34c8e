#pragma once

#include <QDialog>
#include <QString>

class QFormLayout;
class QLineEdit;
class QPushButton;

// The two files a carry needs besides the one open: the old release and the board's image of
// it, each typed, chosen with "..." or dropped onto its field.
class CarryDialog : public QDialog {
    Q_OBJECT
public:
    CarryDialog(const QString& language, QWidget* parent);

    // The paths as typed, made absolute against the caller's directory.
    QString old_release() const;
    QString board_image() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* add_path_row(QFormLayout& form, const QString& label, const QString& object_name);
    void update_ok();

    QLineEdit* old_release_ = nullptr;
    QLineEdit* board_image_ = nullptr;
    QPushButton* ok_ = nullptr;
};
