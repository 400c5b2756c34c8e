#include "app/login.h"
#include "app/work_folder_claim.h"
#include "image/work_folder_lock.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    WorkFolderLock work_folder;
    if (!claim_work_folder(work_folder))
        return 1;
    end_interrupted_writes_at_start();
    login window;
    window.show();
    prepare_start_window(window);
    return app.exec();
}
