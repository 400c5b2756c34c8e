// The start-up floor: a main window of the start window's size holding one line of text, shown
// at once. The text matters: Qt sets up the system's fonts only when a first text is laid out.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(487, 385);
    window.setCentralWidget(new QLabel(QStringLiteral("DDR")));
    window.show();
    return app.exec();
}
