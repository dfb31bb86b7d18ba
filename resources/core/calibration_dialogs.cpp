/*
 * Builds the two templates of the calibration window, each on the first call, and returns the same
 * object by reference from then on. A control number has meaning only together with its dialog:
 * 101 is the standard's K in the transformation and the degree in the polynomial dialog.
 */
#include "resources/core/calibration_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& transformationDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 502;
        d.caption = Tr("Transformation", "Transformation");
        // Each constant gets an edit field in column 1, in the row of its label. The numbers
        // follow the rows, 101 in row 1 to 104 in row 4.
        auto field = [](int id, int row) {
            ControlTemplate c = control(id, ControlKind::Edit, row, 1);
            c.width = 14;
            return c;
        };
        // The frame takes row 0 with its heading, so the labels and fields begin in row 1.
        ControlTemplate frame = control(-1, ControlKind::GroupBox, 0, 0,
                                        Tr("Enter Staudinger-Mark-Houwink Constants :",
                                           "Geben sie die Staudinger-Mark-Houwink Konstanten ein :"),
                                        2);
        d.controls = {frame,
                      text(1, 0, Tr("SMH - K (Standard) :")),
                      field(TransformKStandard, 1),
                      text(2, 0, Tr("SMH - a (Standard) :")),
                      field(TransformAStandard, 2),
                      text(3, 0, Tr("SMH - K (Sample) :")),
                      field(TransformKSample, 3),
                      text(4, 0, Tr("SMH - a (Sample) :")),
                      field(TransformASample, 4),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen")),
                      button(IDHELP, Tr("Help", "Hilfe"))};
        return d;
    }();
    return t;
}

const DialogTemplate& polynomialDegreeDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 503;
        d.caption = Tr("Least-Squares Polynomial", "Ausgleichspolynom");
        // Sets up the box without any entries; the degrees to choose from are not part of this
        // template.
        ControlTemplate degree = control(PolynomialDegree, ControlKind::ComboBox, 0, 1);
        degree.width = 8;
        d.controls = {text(0, 0, Tr("Degree of the polynomial :", "Grad des Polynoms :")), degree,
                      button(IDOK, Tr("OK"), true), button(IDCANCEL, Tr("Cancel", "Abbrechen")),
                      button(IDHELP, Tr("Help", "Hilfe"))};
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
