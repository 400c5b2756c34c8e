// The start-up floor: a main window of the start window's size holding one line of text, shown
// at once. The text matters: Qt sets up the system's fonts only when a first text is laid out,
// and the start window's Chinese prompt needs a font for Chinese on top of the default one.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(487, 385);
    window.setCentralWidget(new QLabel(QStringLiteral("请选择芯片平台：")));
    window.show();
    return app.exec();
}
