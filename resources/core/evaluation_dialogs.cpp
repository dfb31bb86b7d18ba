/*
 * Lays out the two result displays and the peak limits input of the eluogram windows as constant
 * templates. Each result row is a label plus an empty static that carries a field id, and a small
 * helper gives these statics one column and width. Both result dialogs use the same ids for the
 * averages they share, so a field is found by its id and not by its row. Each template is built on
 * the first call and returned by reference from then on.
 */
#include "resources/core/evaluation_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

namespace {

// Makes the empty output field of a result row. The row passed here has to equal the row of the
// label written before it, as nothing links the two otherwise.
ControlTemplate value(int id, int row)
{
    ControlTemplate c = control(id, ControlKind::Static, row, 1);
    c.width = 24;
    return c;
}

}  // namespace

const DialogTemplate& calibrationResultsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 133;
        // A calibration of narrow standards (lg Mp over v), not a universal one.
        d.caption = Tr("Calibration - Results", "Kalibrierung - Ergebnisse");
        // The ids do not follow the rows: ResultMp is 17 but stands in row 9, and ResultModel is
        // 19 in row 11. Moving a line means changing the row of both label and field, while the id
        // stays.
        d.controls = {text(0, 0, Tr("Input File :", "Eingabedatei :")),
                      value(ResultInputFile, 0),
                      text(1, 0, Tr("Calibration File :", "Kalibrierdatei :")),
                      value(ResultCalibrationFile, 1),
                      text(2, 0, Tr("Peak Start [ml] :")),
                      value(ResultPeakStart, 2),
                      text(3, 0, Tr("Peak End  [ml] :")),
                      value(ResultPeakEnd, 3),
                      text(4, 0, Tr("Mn [g/mol] :")),
                      value(ResultMn, 4),
                      text(5, 0, Tr("Mw [g/mol] :")),
                      value(ResultMw, 5),
                      text(6, 0, Tr("Mz [g/mol] :")),
                      value(ResultMz, 6),
                      text(7, 0, Tr("Mw/Mn :")),
                      value(ResultMwMn, 7),
                      text(8, 0, Tr("Mz/Mw :")),
                      value(ResultMzMw, 8),
                      text(9, 0, Tr("Mp [g/mol] :")),
                      value(ResultMp, 9),
                      text(10, 0, Tr("Mv [g/mol] :")),
                      value(ResultMv, 10),
                      text(11, 0, Tr("Calibration Model :", "Kalibriermodell :")),
                      value(ResultModel, 11),
                      button(IDOK, Tr("OK"), true)};
        return d;
    }();
    return t;
}

const DialogTemplate& lallsResultsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 134;
        d.caption = Tr("Results ", "Ergebnisse");
        // ResultIntegral takes row 3 here, so ResultMwMn stands in row 4 and not in row 7 as in
        // the calibration results; its id is 14 in both.
        d.controls = {text(0, 0, Tr("Mn [g/mol] :")),
                      value(ResultMn, 0),
                      text(1, 0, Tr("Mw [g/mol] :")),
                      value(ResultMw, 1),
                      text(2, 0, Tr("Mz [g/mol] :")),
                      value(ResultMz, 2),
                      text(3, 0, Tr("Integral E(v) dv :")),
                      value(ResultIntegral, 3),
                      text(4, 0, Tr("Mw/Mn :")),
                      value(ResultMwMn, 4),
                      text(5, 0, Tr("Mz/Mw :")),
                      value(ResultMzMw, 5),
                      text(6, 0, Tr("Limits :", "Grenzen :")),
                      value(ResultLimitsUsed, 6),
                      button(IDOK, Tr("OK"), true)};
        return d;
    }();
    return t;
}

const DialogTemplate& peakLimitsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 136;
        d.caption = Tr("Peak Limits", "Peakgrenzen");
        // The two edits are finished before the list is filled, because the list takes copies: a
        // width set on start or end afterwards would not reach the dialog.
        ControlTemplate start = control(LimitsStart, ControlKind::Edit, 0, 1);
        start.width = 12;
        ControlTemplate end = control(LimitsEnd, ControlKind::Edit, 1, 1);
        end.width = 12;
        d.controls = {text(0, 0, Tr("Peak Start [ml] :", "Peakanfang [ml] :")),
                      start,
                      text(1, 0, Tr("Peak End  [ml] :", "Peakende  [ml] :")),
                      end,
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
