#pragma once

#include "ui_ui_login.h"

#include <QMainWindow>
#include <memory>

class Ui_login_ddrparam;

// The start window: chip platform and language, then a fresh editor window on submit.
class login : public QMainWindow, public Ui_MainWindow {
    Q_OBJECT
public:
    login();
    ~login() override;

    // The current editor window; none before the first submit.
    Ui_login_ddrparam* editor() const { return ddrparam.get(); }

public slots:
    void language_change();
    void login_enter();

private:
    std::unique_ptr<Ui_login_ddrparam> ddrparam;
};

// What the program entry does once the start window is shown: the temporary files of a killed
// run removed, the logo, both selectors with their entries, font and style, and the two
// connections.
void prepare_start_window(login& window);
