#pragma once

#include "editor_fields.h"
#include "image/opened_image.h"
#include "ui_ui_login_ddrparam.h"

class EditorNotifier;
class GuardedWrite;
class ImageEdit;
class OpenedFile;

// The road of a loader image through the editor window: the hidden loader controls, the
// loader's confirm that unpacks it and opens its DDR bin, and the packing of a new loader.
class LoaderRoad {
public:
    LoaderRoad(EditorFields& fields, Ui_ddrparam& form, OpenedFile& opened, const ImageEdit& edit,
               GuardedWrite& write, EditorNotifier& notifier);

    void clicked_button_ld_sel();
    void clicked_button_ld_con();
    void clicked_button_ld_gen();
    void reveal_loader_controls();
    // A file the DDR-bin field opened as a loader goes on as the loader field's open does.
    void hand_over_loader(OpenResult& opened);

private:
    void take_loader(OpenResult& opened);

    EditorFields& fields_;
    Ui_ddrparam& form_;
    ParameterTable& table_;
    OpenedFile& opened_;
    const ImageEdit& edit_;
    GuardedWrite& write_;
    EditorNotifier& notifier_;
};
