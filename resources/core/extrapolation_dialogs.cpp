/*
 * Describes the results display of the extrapolation window as a constant template, built on the
 * first call and shared by reference afterwards.
 */
#include "resources/core/extrapolation_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& extrapolationResults()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 3700;
        d.caption = Tr("Extrapolation Results", "Extrapolation Ergebnisse");
        d.controls = {text(0, 0, Tr("Mn [g/mol] :")), control(11, ControlKind::Static, 0, 1),
                      text(1, 0, Tr("Mw [g/mol] :")), control(12, ControlKind::Static, 1, 1),
                      text(2, 0, Tr("Mz [g/mol] :")), control(13, ControlKind::Static, 2, 1),
                      text(3, 0, Tr("Mw/Mn :")),      control(14, ControlKind::Static, 3, 1),
                      text(4, 0, Tr("Mz/Mw :")),      control(15, ControlKind::Static, 4, 1),
                      button(IDOK, Tr("OK"), true)};
        // The test goes by id with both ends included, so 11 and 15 get the width too, while a
        // field added as 16 would not. The loop needs a reference, since a copy would lose the
        // width.
        for (auto& c : d.controls)
            if (c.id >= 11 && c.id <= 15) c.width = 14;
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
