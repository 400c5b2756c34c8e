#include "app/login.h"
#include "app/work_folder_claim.h"
#include "image/opened_image.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Docks and task bars match the window to its desktop entry by this id (the app_id on
    // Wayland); on X11 by WM_CLASS, the program's name, which the entry's StartupWMClass names.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.zenkora.ze_dramkit"));
    WorkFolderLock work_folder;
    if (!claim_work_folder(work_folder))
        return 1;
    end_interrupted_writes_at_start();
    login window;
    window.show();
    prepare_start_window(window);
    return app.exec();
}
