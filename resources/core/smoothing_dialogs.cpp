/*
 * Describes the dialogs around smoothing and fitting of signal data: a choice of the grade, a
 * display of fit results and a question about changed data. Each template is built once, on the
 * first call of its function, and then shared by const reference. The last two end in a Yes/No
 * choice rather than OK and Cancel, since they ask whether data become the new raw data.
 */
#include "resources/core/smoothing_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& fftSmoothingDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 112;
        d.caption = Tr("Smoothing with FFT", "Glättung durch FFT");
        // The grade and the bar are built before the list because their widths are set after
        // control() returns; the list takes copies, so a width changed later would not reach the
        // template.
        ControlTemplate grade = control(SmoothGradeText, ControlKind::Static, 0, 1, Tr("1"));
        grade.width = 4;
        // The bar sits in column 1 of row 1, between the "0 %" text in column 0 and the "100 %"
        // text in column 2.
        ControlTemplate bar = control(SmoothGradeScroll, ControlKind::ScrollBar, 1, 1);
        bar.width = 30;
        d.controls = {text(0, 0, Tr("Grade of Smoothing", "Grad der Glättung")),
                      grade,
                      text(1, 0, Tr("0 %")),
                      bar,
                      text(1, 2, Tr("100 %")),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

const DialogTemplate& gaussResultsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 114;
        d.caption = Tr("Results...", "Ergebnisse");
        // Makes one result field, always in column 1 and 16 wide. The caller passes the row, which
        // must equal that of the label in column 0: GaussWidth goes to row 2, beside "Width:".
        auto value = [](int id, int row) {
            ControlTemplate c = control(id, ControlKind::Static, row, 1);
            c.width = 16;
            return c;
        };
        d.controls = {text(0, 0, Tr("Gauss Deviation Parameters:", "Gauß-Verteilungsparameter:"), 2),
                      text(1, 0, Tr("Median:", "Median:")),
                      value(GaussMedian, 1),
                      text(2, 0, Tr("Width:", "Breite:")),
                      value(GaussWidth, 2),
                      text(3, 0, Tr("Area:", "Fläche:")),
                      value(GaussArea, 3),
                      text(4, 0,
                           Tr("Accept these Data as new Raw Data Set ?", "Diese Daten als neue Rohdaten übernehmen ?"),
                           2),
                      button(IDYES, Tr("&Yes", "&Ja"), true),
                      button(IDNO, Tr("&No", "&Nein"))};
        return d;
    }();
    return t;
}

const DialogTemplate& changesOptionsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 116;
        d.caption = Tr("Changes - Options", "Änderungen - Optionen");
        // Yes gets the same true argument as the OK button of the smoothing dialog, and No goes
        // without it.
        d.controls = {control(-1, ControlKind::Icon, 0, 0),
                      text(0, 1, Tr("The Signal Data have been changed !", "Die Signaldaten wurden geändert !")),
                      text(1, 1,
                           Tr("Accept these Changes as new Raw Data ?",
                              "Diese Änderungen als neue Rohdaten übernehmen ?")),
                      button(IDYES, Tr("&Yes", "&Ja"), true), button(IDNO, Tr("&No", "&Nein"))};
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
