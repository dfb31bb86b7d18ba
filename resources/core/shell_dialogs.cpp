/*
 * Supplies three fixed dialog descriptions as data: two boxes of icon and text, and an entry form
 * whose controls are computed in loops. Each function keeps its template in a function-local
 * static, filled by a lambda on the first call and returned by const reference, so callers share
 * one object that stays valid until the program's static objects are destroyed. Texts that differ
 * between the languages carry the English wording first and the German second.
 */
#include "resources/core/shell_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& infoBox()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 1;
        d.caption = Tr("Info");
        d.controls = {control(-1, ControlKind::Icon, 0, 0),
                      text(0, 1, Tr("ELVANO II 4 Windows")),
                      text(1, 1,
                           Tr("Evaluation of size-exclusion chromatography runs\nwith concentration and "
                              "light-scattering detection",
                              "Auswertung von Läufen der Größenausschlusschromatographie\nmit Konzentrations- "
                              "und Lichtstreudetektion")),
                      text(2, 1,
                           Tr("Developed 1993 - 2026 by the ELVANO team", "Entwickelt 1993 - 2026 vom ELVANO-Team")),
                      text(3, 1, Tr("Version 4.0")),
                      button(IDOK, Tr("OK"), true)};
        // The information box has one number for both languages.
        d.monolingual = true;
        return d;
    }();
    return t;
}

const DialogTemplate& aboutBox()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 104;
        d.caption = Tr("About ELVANO 4 Windows", "Über ELVANO 4 Windows");
        d.controls = {control(-1, ControlKind::Icon, 0, 0, Tr(), 1), text(0, 1, Tr("ELVANO II 4 Windows")),
                      text(1, 1, Tr("2026, the ELVANO team", "2026, das ELVANO-Team")),
                      text(2, 1,
                           Tr("Contact: the ELVANO team of your laboratory", "Kontakt: das ELVANO-Team Ihres Labors")),
                      button(IDOK, Tr("OK"), true)};
        return d;
    }();
    return t;
}

const DialogTemplate& calibrationValues()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 1001;
        d.caption = Tr("Enter Calibration Values...", "Kalibrierwerte eingeben ...");
        // The entry form is filled by appending, so the order of the push_back calls is the order
        // of the controls in the template.
        auto& c = d.controls;
        // Two blocks of eight rows: Nr., Mp / g/mol, v / ml.
        for (int block = 0; block < 2; ++block) {
            // The blocks start at columns 0 and 4 and use three columns each, which leaves column
            // 3 free between them.
            const int col = block * 4;
            c.push_back(text(0, col, Tr("Nr.:")));
            c.push_back(text(0, col + 1, Tr("Mp / g/mol")));
            c.push_back(text(0, col + 2, Tr("v / ml")));
            for (int r = 0; r < 8; ++r) {
                // Numbering runs on across the blocks: block 1 with r = 0 gives row 9, and the
                // last row is 16. The grid position uses r + 1 instead, because the headings
                // occupy grid row 0.
                const int row = block * 8 + r + 1;
                c.push_back(text(r + 1, col, Tr(QString::number(row).toUtf8().constData())));
                // The ids follow from the running number: row 9 gets 209 for Mp and 109 for v.
                // With 16 rows the ranges 201 to 216 and 101 to 116 stay apart; 100 or more rows
                // would make them overlap.
                ControlTemplate mp = control(200 + row, ControlKind::Edit, r + 1, col + 1, Tr("0.00"));
                mp.width = 12;
                ControlTemplate v = control(100 + row, ControlKind::Edit, r + 1, col + 2, Tr("0.00"));
                v.width = 8;
                c.push_back(mp);
                c.push_back(v);
            }
        }
        c.push_back(button(IDOK, Tr("OK"), true));
        c.push_back(button(IDCANCEL, Tr("Cancel", "Abbrechen")));
        c.push_back(button(IDHELP, Tr("Help", "Hilfe")));
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
