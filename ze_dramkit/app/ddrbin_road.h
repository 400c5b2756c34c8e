#pragma once

#include "editor_fields.h"
#include "ui_ui_login_ddrparam.h"

class EditorNotifier;
class GuardedWrite;
class ImageEdit;
class LoaderRoad;
class OpenedFile;

// The road of a DDR bin through the editor window: choosing or typing its path, the confirm
// that opens it (a loader image goes on to the loader road) and the generation of a new one.
class DdrBinRoad {
public:
    DdrBinRoad(EditorFields& fields, Ui_ddrparam& form, OpenedFile& opened, const ImageEdit& edit,
               GuardedWrite& write, LoaderRoad& loader, EditorNotifier& notifier);

    void clicked_button_db_sel();
    void clicked_button_db_con();
    void clicked_button_db_gen();

private:
    EditorFields& fields_;
    Ui_ddrparam& form_;
    ParameterTable& table_;
    OpenedFile& opened_;
    const ImageEdit& edit_;
    GuardedWrite& write_;
    LoaderRoad& loader_;
    EditorNotifier& notifier_;
};
