// The start-up floor: an empty main window of the start window's size, shown at once. With
// --text the window holds one line of text, the least a window with words in it does more: Qt
// sets up the system's fonts only when a first text is laid out.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(487, 385);
    if (app.arguments().contains(QStringLiteral("--text")))
        window.setCentralWidget(new QLabel(QStringLiteral("DDR")));
    window.show();
    return app.exec();
}
