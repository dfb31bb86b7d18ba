/*
 * Builds the file choice dialog's template on the first call and hands out that same object by
 * reference afterwards.
 */
#include "resources/core/mmd_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& editorFilesDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 191;
        d.caption = Tr("Files ...", "Dateien ...");
        // The row is the id's distance from EditorFileFirst: id 103 gives row 2 and the label
        // "3.". The end is inclusive, so 101 to 110 make ten rows.
        for (int id = EditorFileFirst; id <= EditorFileLast; ++id) {
            const int row = id - EditorFileFirst;
            d.controls.push_back(
                text(row, 0, Tr(QString::number(row + 1).append(QLatin1Char('.')).toUtf8().constData())));
            ControlTemplate name = control(id, ControlKind::ReadOnlyEdit, row, 1);
            name.width = 60;
            d.controls.push_back(name);
        }
        d.controls.push_back(button(IDOK, Tr("OK"), true));
        d.controls.push_back(button(IDCANCEL, Tr("Cancel", "Abbrechen")));
        d.controls.push_back(button(EditorAdd, Tr("Add", "Neu")));
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
