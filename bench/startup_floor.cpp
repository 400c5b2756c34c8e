// The start-up floor: an empty main window of the start window's size, shown at once.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(487, 385);
    window.show();
    return app.exec();
}
