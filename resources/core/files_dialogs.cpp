/*
 * Lays out the program's file dialog and the message that ends an import. The two uses of the file
 * dialog come from one builder and differ only in dialog id and caption, so code that handles the
 * controls can serve both. Each accessor keeps its finished template in a local static.
 */
#include "resources/core/files_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

namespace {

DialogTemplate fileDialog(int id, Tr caption)
{
    DialogTemplate t;
    t.id = id;
    t.caption = std::move(caption);
    ControlTemplate name = control(FileDlgName, ControlKind::Edit, 0, 1, Tr(), 2);
    name.width = 40;
    ControlTemplate files = control(FileDlgFiles, ControlKind::ListBox, 3, 0, Tr(), 2);
    files.width = 24;
    ControlTemplate dirs = control(FileDlgDirectories, ControlKind::ListBox, 3, 2);
    dirs.width = 20;
    // The lists start in columns 0 and 2 of row 3, below their labels in row 2. The ampersand
    // letters differ within each language: N, F, D, H in English and N, D, V, H in German.
    t.controls = {
        text(0, 0, Tr("File&name:", "Datei&name:")),
        name,
        text(1, 0, Tr("Directory:", "Verzeichnis:")),
        control(FileDlgPath, ControlKind::Static, 1, 1, Tr(), 2),
        text(2, 0, Tr("&Files:", "&Dateien:"), 2),
        text(2, 2, Tr("&Directories:", "&Verzeichnisse:")),
        files,
        dirs,
        button(IDOK, Tr("OK"), true),
        button(IDCANCEL, Tr("Cancel", "Abbrechen")),
        button(IDHELP, Tr("&Help", "&Hilfe")),
    };
    return t;
}

}  // namespace

const DialogTemplate& filesDialog()
{
    static const DialogTemplate t = fileDialog(100, Tr("Files", "Dateien"));
    return t;
}

const DialogTemplate& conversionDialog()
{
    static const DialogTemplate t = fileDialog(101, Tr("Select File for Conversion", "Import"));
    return t;
}

const DialogTemplate& importDoneDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 110;
        d.caption = Tr("Done", "Beendet");
        d.controls = {control(-1, ControlKind::Icon, 0, 0),
                      text(0, 1, Tr("Conversion done...", "Konvertierung beendet...")), button(IDOK, Tr("OK"), true)};
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
