/*
 * Describes the dialogs of the signal windows and derives their context menu from the frame menu.
 * Each dialog function lays out its controls on a grid of rows and columns once, in a static made
 * on the first call, and then returns a reference to that same object; texts carry both languages,
 * so one template serves both. childMenu is instead rebuilt on each call: it passes the popups of
 * frameMenu through filtered, which asks inChildMenu about each command. A command added to the
 * frame therefore appears in the context menu only when its number is also listed here.
 */
#include "resources/ui/signals_dialogs.h"

#include <algorithm>

#include "resources/ui/menus.h"

using namespace elvano::platform;

namespace elvano::resources::ui {

namespace {

// The default column 1 stands beside a label in column 0; the light-scattering dialog passes 3 for
// its second pair of columns.
ControlTemplate field(int id, int row, int col = 1)
{
    ControlTemplate c = control(id, ControlKind::Edit, row, col);
    c.width = 16;
    return c;
}

// The label is the same in both languages. Radios made here share group 1, which is enough while a
// dialog holds a single set of choices, as with the three sigma limits.
ControlTemplate radio(int id, int row, int col, const char* label)
{
    ControlTemplate c = control(id, ControlKind::Radio, row, col, Tr(label));
    c.group = 1;
    return c;
}

}  // namespace

const DialogTemplate& openOptionsDialog()
{
    // The lambda runs once, even when several threads make the first call together. The finished
    // object is const and shared, so a caller that wants a variant must copy it.
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 115;
        d.caption = Tr("Open Options", "Optionen Öffnen");
        d.controls = {control(OpenConcentration, ControlKind::Check, 0, 0,
                              Tr("Load Concentration Signal Data", "Konzentrationssignal laden")),
                      control(OpenLalls, ControlKind::Check, 1, 0, Tr("Load Lalls Signal Data", "Lalls Signal laden")),
                      button(IDOK, Tr("OK"), true), button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

// Rows 5 to 7 stack the three sigma radios under one label in row 5, which is why the model line
// starts at row 8. A further radio would mean moving that line down.
const DialogTemplate& concParameterDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 130;
        d.caption = Tr("Concentration - Signal Parameter ...", "Konzentrations - Signal Parameter ...");
        // The title and the model box are built ahead of the list because they need a width of 24
        // instead of the 16 that field() gives. Their rows, 4 and 8, must match the button and the
        // label placed beside them in the list.
        ControlTemplate title = control(ConcCalibrationTitle, ControlKind::ReadOnlyEdit, 4, 1);
        title.width = 24;
        ControlTemplate model = control(ConcCalibrationModel, ControlKind::ComboBox, 8, 1);
        model.width = 24;
        d.controls = {text(0, 0, Tr("Loop Volume [µl] :", "Loop Volumen [µl] :")),
                      field(ConcLoopVolume, 0),
                      text(1, 0, Tr("Sample Conc [mg/ml] :", "Konzentration [mg/ml] :")),
                      field(ConcConcentration, 1),
                      text(2, 0, Tr("Flow Rate [ml/min] :", "Durchfluß [ml/min] :")),
                      field(ConcFlowRate, 2),
                      text(3, 0, Tr("Detector Lag [µl] : ", "Detektorversatz [µl] : ")),
                      field(ConcDetectorLag, 3),
                      control(ConcCalibrationButton, ControlKind::Button, 4, 0,
                              Tr("Calibration File", "Kalibrier Datei")),
                      title,
                      text(5, 0, Tr("Signal / Noise Limit :", "Signal / Noise Grenze :")),
                      radio(ConcSigma15, 5, 1, "1.5 Sigma"),
                      radio(ConcSigma2, 6, 1, "2 Sigma"),
                      radio(ConcSigma3, 7, 1, "3 Sigma"),
                      text(8, 0, Tr("Calibration model :", "Kalibriermodell :")),
                      model,
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen")),
                      button(IDHELP, Tr("Help", "Hilfe"))};
        return d;
    }();
    return t;
}

// Labels and fields stand in two pairs of columns, 0 and 1 on the left, 2 and 3 on the right. The
// control numbers overlap those of the concentration dialog with other meanings: 111 is the flow
// rate here but the concentration there. Only the Lalls constants may be used with this template.
const DialogTemplate& lallsParameterDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 135;
        d.caption = Tr("Lalls Signal Parameter...", "Lalls Signal Parameter...");
        d.controls = {text(0, 0, Tr("Loop Volume [µl]    : ", "Loop Volumen [µl] :")),
                      field(LallsLoopVolume, 0),
                      text(1, 0, Tr("Sample Conc: [mg/ml] :", "Konzentration [mg/ml] :")),
                      field(LallsConcentration, 1),
                      text(2, 0, Tr("Flow Rate [ml/min] :", "Durchfluß [ml/min] :")),
                      field(LallsFlowRate, 2),
                      text(3, 0, Tr("Detector Lag [µl]    : ", "Detektorversatz [µl]    : ")),
                      field(LallsDetectorLag, 3),
                      text(4, 0, Tr("Dn/Dc :         [ml/g]  :")),
                      field(LallsDndc, 4),
                      text(5, 0, Tr("A2 - Value [ml*mol/g] :", "A2 - Wert [ml*mol/g] :")),
                      field(LallsA2, 5),
                      text(0, 2, Tr("G0 [mV]                   :")),
                      field(LallsG0, 0, 3),
                      text(1, 2, Tr("Att. Constant           :", "Abschwächungskonstante :")),
                      field(LallsAttenuation, 1, 3),
                      text(2, 2, Tr("Refractive Index     :", "Brechungsindex     :")),
                      field(LallsRefractiveIndex, 2, 3),
                      text(3, 2, Tr("Scattering Angle [°]    :", "Streuwinkel [°]    :")),
                      field(LallsAngle, 3, 3),
                      text(4, 2, Tr("1 / (Sigma' L')             : ")),
                      field(LallsSigmaL, 4, 3),
                      text(6, 0, Tr("Signal / Noise Limit :", "Signal / Noise Grenze :")),
                      radio(LallsSigma15, 6, 1, "1.5 Sigma"),
                      radio(LallsSigma2, 7, 1, "2 Sigma"),
                      radio(LallsSigma3, 8, 1, "3 Sigma"),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen")),
                      button(IDHELP, Tr("Help", "Hilfe"))};
        return d;
    }();
    return t;
}

const DialogTemplate& limitsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 117;
        d.caption = Tr("Set Limits", "Grenzen setzen");
        // k counts the limits from 0 to 3 and must be the same for a bar and its label, while row
        // is the place on the grid; the two differ because rows 0 and 3 hold headings. For the
        // third limit, k = 2 and row = 4 give bar 107 and label 7003. The ids of each kind must
        // therefore stay consecutive.
        auto bar = [](int k, int row) {
            ControlTemplate c = control(LimitBar1 + k, ControlKind::ScrollBar, row, 1);
            c.width = 30;
            return c;
        };
        // The limit beside each bar; a field, so that a limit can be typed.
        auto label = [](int k, int row) {
            ControlTemplate c = control(LimitLabel1 + k, ControlKind::Edit, row, 2);
            c.width = 6;
            return c;
        };
        d.controls = {text(0, 0, Tr("Left Side:", "Linke Seite:")),
                      text(1, 0, Tr("Left Limit:", "Linke Grenze:")),
                      bar(0, 1),
                      label(0, 1),
                      text(2, 0, Tr("Right Limit:", "Rechte Grenze:")),
                      bar(1, 2),
                      label(1, 2),
                      text(3, 0, Tr("Right Side :", "Rechte Seite :")),
                      text(4, 0, Tr("Left Limit", "Linke Grenze")),
                      bar(2, 4),
                      label(2, 4),
                      text(5, 0, Tr("Right Limit", "Rechte Grenze")),
                      bar(3, 5),
                      label(3, 5),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen")),
                      button(IDHELP, Tr("Help", "Hilfe"))};
        return d;
    }();
    return t;
}

namespace {

// Compares plain command numbers, so a command that is renumbered in the register drops out of the
// context menu until this list follows. The order of the list has no effect; the frame menu sets
// the order of the items.
bool inChildMenu(int command)
{
    static const int list[] = {103,  104,  31,   105,  107,  24321, 500,  503, 501, 756, 1001, 1002, 1003,
                               1004, 1005, 1010, 1011, 1012, 1013,  1014, 45,  60,  717, 46,   44,   10};
    return std::find(std::begin(list), std::end(list), command) != std::end(list);
}

// Keeps the items of the child menu; drops popups left empty and separators
// left at an end or doubled.
std::vector<MenuItem> filtered(const std::vector<MenuItem>& items)
{
    std::vector<MenuItem> out;
    for (const MenuItem& item : items) {
        switch (item.kind) {
        case MenuItem::Command:
            if (inChildMenu(item.command)) out.push_back(item);
            break;
        case MenuItem::Separator:
            // A separator is taken only after something else, so none can lead and no two can
            // meet. For a kept command, a separator, a dropped command, a separator and a kept
            // command, the second separator is refused and one remains between the two commands.
            if (!out.empty() && out.back().kind != MenuItem::Separator) out.push_back(item);
            break;
        case MenuItem::Popup: {
            MenuItem p = item;
            // The copy keeps the popup's label, and only its items are replaced. Filtering comes
            // before the test for emptiness, so a popup whose nested popups have all fallen away
            // disappears as well.
            p.items = filtered(item.items);
            if (!p.items.empty()) out.push_back(std::move(p));
            break;
        }
        }
    }
    while (!out.empty() && out.back().kind == MenuItem::Separator) out.pop_back();
    return out;
}

}  // namespace

// The top level passes through the same filter as the nested levels, so a frame popup without a
// kept command vanishes whole. Only the id and the popups are set; the needs of the frame menu are
// not carried over.
MenuTemplate childMenu(int languageOffset)
{
    const MenuTemplate frame = frameMenu(languageOffset);
    MenuTemplate m;
    // Tests the offset in the same way as frameMenu, so an unknown offset gives id 1000 together
    // with the English order of popups.
    m.id = languageOffset == German ? 1100 : 1000;
    m.popups = filtered(frame.popups);
    return m;
}

}  // namespace elvano::resources::ui
