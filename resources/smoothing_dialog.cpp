/*
 * Supplies the template of the smoothing dialog, in which a text shows the grade set on a scroll
 * bar; the template is built once and shared by all callers.
 */
#include "smoothing_dialog.h"

using namespace platform;

namespace res {

const DialogTemplate& smoothingDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 112;
        d.caption = Tr("Smoothing with FFT", "Glättung durch FFT");
        // The grade is made apart from the list because its width is set afterwards. It starts as
        // "1" and has to have room for the largest grade, 100.
        ControlTemplate grade = control(SmoothingGrade, ControlKind::Static, 0, 1, Tr("1"));
        grade.width = 4;
        d.controls = {text(0, 0, Tr("Grade of Smoothing", "Grad der Glättung")),
                      grade,
                      text(1, 0, Tr("0 %")),
                      control(SmoothingScroll, ControlKind::ScrollBar, 1, 1),
                      text(1, 2, Tr("100 %")),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

}  // namespace res
