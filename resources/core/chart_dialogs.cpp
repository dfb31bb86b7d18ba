/*
 * Describes four small dialogs of the chart windows as grids of labels and controls. Each template
 * is built on the first call of its function and shared by reference afterwards, so it holds the
 * initial layout and no user input. Control numbers repeat between the dialogs, 101 being the
 * diagram title in one and the printer list in another, and must be used with the right dialog.
 */
#include "resources/core/chart_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& captionDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 140;
        d.caption = Tr("Caption", "Beschriftung");
        auto field = [](int id, int row) {
            ControlTemplate c = control(id, ControlKind::Edit, row, 1);
            c.width = 50;
            return c;
        };
        d.controls = {text(0, 0, Tr("Diagram Title:", "Diagramm Titel:")),
                      field(CaptionTitle, 0),
                      text(1, 0, Tr("X Axis Title:", "X Achse Titel:")),
                      field(CaptionXTitle, 1),
                      text(2, 0, Tr("Y Axis Title:", "Y Achse Titel:")),
                      field(CaptionYTitle, 2),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

const DialogTemplate& printerSetupDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 107;
        d.caption = Tr("Printer Setup", "Drucker einrichten");
        ControlTemplate printers = control(SetupPrinter, ControlKind::ComboBox, 0, 1, Tr(), 2);
        printers.width = 40;
        ControlTemplate portrait = control(SetupPortrait, ControlKind::Radio, 1, 1, Tr("&Portrait", "&Hochformat"));
        // Both orientations carry group 1, which makes them alternatives to each other. Neither is
        // preselected here.
        portrait.group = 1;
        ControlTemplate landscape = control(SetupLandscape, ControlKind::Radio, 1, 2, Tr("&Landscape", "&Querformat"));
        landscape.group = 1;
        ControlTemplate copies = control(SetupCopies, ControlKind::Edit, 2, 1);
        // The field is narrow but sets no limit on the number typed; the range of copies has to be
        // checked where the field is read.
        copies.width = 5;
        d.controls = {text(0, 0, Tr("&Printer:", "&Drucker:")),
                      printers,
                      text(1, 0, Tr("Orientation:", "Ausrichtung:")),
                      portrait,
                      landscape,
                      text(2, 0, Tr("&Copies:", "&Kopien:")),
                      copies,
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

const DialogTemplate& printProgressDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 509;
        d.caption = Tr("Print", "Drucken");
        // Cancel is the one button here and gets the flag that the other dialogs give to their OK
        // button.
        d.controls = {text(0, 0, Tr("The chart is being printed.", "Das Diagramm wird gedruckt.")),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"), true)};
        return d;
    }();
    return t;
}

// A notice of an icon and a text without any button, so the user has nothing to press and the code
// that shows it also has to take it away.
const DialogTemplate& printingDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 503;
        d.caption = Tr("Printing...", "Ausdruck in Arbeit ...");
        d.controls = {control(-1, ControlKind::Icon, 0, 0), text(0, 1, Tr("Printing...", "Ausdruck in Arbeit ..."))};
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
