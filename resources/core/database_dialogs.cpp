/*
 * Builds the control layouts of the structure display, the search dialog and the one-line input
 * dialog, and hands out references to them. Each function keeps its template in a local static
 * filled by a lambda that is called on the spot, so the template is made on the first call, stays
 * const and lives until the program ends. The code only describes controls; it neither shows a
 * dialog nor reads a field.
 */
#include "resources/core/database_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& structureDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 500;
        d.caption = Tr("Structure ...", "Strukturanzeige");
        // Rows 0 to 3 pair a label with an empty static; the list in row 5 stands under its
        // heading in row 4.
        d.controls = {text(0, 0, Tr("Filename :", "Dateiname:")),
                      control(1401, ControlKind::Static, 0, 1),
                      text(1, 0, Tr("Last Update :", "Letzte Aktualisierung:")),
                      control(1402, ControlKind::Static, 1, 1),
                      text(2, 0, Tr("Records :", "Anzahl Sätze")),
                      control(1403, ControlKind::Static, 2, 1),
                      text(3, 0, Tr("Size :", "Satzgröße:")),
                      control(1404, ControlKind::Static, 3, 1),
                      text(4, 0, Tr("Nr   Fieldname   Type  Length   Dec", "Nr   Feldname      Typ  Länge   Dez"), 2),
                      control(1405, ControlKind::ListBox, 5, 0, Tr(), 2),
                      button(IDOK, Tr("OK"), true)};
        // Index 9 is list box 1405: four pairs take 0 to 7 and the heading takes 8, so a control
        // inserted before it shifts this index.
        d.controls[9].width = 42;
        return d;
    }();
    return t;
}

const DialogTemplate& findDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 501;
        d.caption = Tr("Find String", "Begriff suchen");
        d.controls = {text(0, 0, Tr("Search String :", "Suchausdruck")),
                      control(1501, ControlKind::Edit, 0, 1),
                      text(1, 0, Tr("Field", "Feld")),
                      control(1502, ControlKind::ListBox, 1, 1),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        d.controls[1].width = 30;
        return d;
    }();
    return t;
}

const DialogTemplate& inputDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = InputDialogId;
        d.monolingual = true;
        d.controls = {control(InputPromptId, ControlKind::Static, 0, 0), control(InputEditId, ControlKind::Edit, 1, 0),
                      button(IDOK, Tr("OK"), true), button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        // Index 1 is the edit, after the prompt at 0.
        d.controls[1].width = 20;
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
