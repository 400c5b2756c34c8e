#include "app/login.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    login window;
    window.show();
    prepare_start_window(window);
    return app.exec();
}
