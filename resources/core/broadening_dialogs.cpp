/*
 * Describes two dialogs as grids of labels and controls, each built on the first call and then
 * returned by reference. The results dialog sets measured averages beside corrected ones by
 * placing both in the same row. The column spreading dialog takes the parameters of a straight
 * line for sigma, or a list of runs to measure them from. The control numbers, not the positions,
 * are what other code has to agree on.
 */
#include "resources/core/broadening_dialogs.h"

#include "resources/core/evaluation_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

namespace {

// An empty static control to be filled with a result. Column 1 gets a width of 24, which also has
// to hold file names and the model, and column 2 gets 12 for a corrected number. A call without a
// column, such as value(ResultMn, 5), lands in column 1.
ControlTemplate value(int id, int row, int col = 1)
{
    ControlTemplate c = control(id, ControlKind::Static, row, col);
    c.width = col == 1 ? 24 : 12;
    return c;
}

}  // namespace

const DialogTemplate& broadeningResultsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = BroadeningResultsDialogId;
        d.caption = Tr("Universal Calibration - Results (band broadening corrected)",
                       "Universelle Kalibrierung - Ergebnisse (Bandverbreiterung korrigiert)");
        // From row 4 on, column 1 is headed "measured" and column 2 "corrected", so Mn has
        // ResultMn and CorrectedMn side by side in row 5. Two rows depart from this: sigma in row
        // 10 fills column 2 alone, and row 11 uses the columns for the analytic Mn and Mw, both of
        // them corrected values. A new average needs an id of its own for each column.
        d.controls = {text(0, 0, Tr("Input File :", "Eingabedatei :")),
                      value(ResultInputFile, 0),
                      text(1, 0, Tr("Calibration File :", "Kalibrierdatei :")),
                      value(ResultCalibrationFile, 1),
                      text(2, 0, Tr("Peak Start [ml] :")),
                      value(ResultPeakStart, 2),
                      text(3, 0, Tr("Peak End  [ml] :")),
                      value(ResultPeakEnd, 3),
                      text(4, 1, Tr("measured", "gemessen")),
                      text(4, 2, Tr("corrected", "korrigiert")),
                      text(5, 0, Tr("Mn [g/mol] :")),
                      value(ResultMn, 5),
                      value(CorrectedMn, 5, 2),
                      text(6, 0, Tr("Mw [g/mol] :")),
                      value(ResultMw, 6),
                      value(CorrectedMw, 6, 2),
                      text(7, 0, Tr("Mz [g/mol] :")),
                      value(ResultMz, 7),
                      value(CorrectedMz, 7, 2),
                      text(8, 0, Tr("Mw/Mn :")),
                      value(ResultMwMn, 8),
                      value(CorrectedMwMn, 8, 2),
                      text(9, 0, Tr("Mz/Mw :")),
                      value(ResultMzMw, 9),
                      value(CorrectedMzMw, 9, 2),
                      text(10, 0, Tr("Spreading sigma [ml] :", "Verbreiterung sigma [ml] :")),
                      value(CorrectedSigma, 10, 2),
                      text(11, 0, Tr("Mn, Mw analytic (Hamielec) :", "Mn, Mw analytisch (Hamielec) :")),
                      value(CorrectedAnalyticMn, 11),
                      value(CorrectedAnalyticMw, 11, 2),
                      text(12, 0, Tr("Mp [g/mol] :")),
                      value(ResultMp, 12),
                      text(13, 0, Tr("Mv [g/mol] :")),
                      value(ResultMv, 13),
                      text(14, 0, Tr("Calibration Model :", "Kalibriermodell :")),
                      value(ResultModel, 14),
                      button(IDOK, Tr("OK"), true)};
        return d;
    }();
    return t;
}

// The first line of the dialog shows the formula that the three fields feed. With sigma0 = 0.2 ml,
// slope = 0.01 and v0 = 10 ml, a volume of 15 ml gives 0.2 + 0.01 * 5 = 0.25 ml. The label of
// sigma0 tells the user that an empty field means no spreading, so empty and 0 have to be told
// apart when the field is read.
const DialogTemplate& columnSpreadingDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = ColumnSpreadingDialogId;
        d.caption = Tr("Column Spreading", "Verbreiterung der Säulen");
        auto field = [](int id, int row) {
            ControlTemplate c = control(id, ControlKind::Edit, row, 1);
            c.width = 14;
            return c;
        };
        ControlTemplate list = control(SpreadingStandards, ControlKind::ListBox, 6, 0, Tr(), 2);
        list.width = 60;
        // The list starts in row 6 and takes rows 6 to 8, which is why the two buttons below it
        // stand in row 9. A taller list means moving them down.
        list.rowSpan = 3;
        d.controls = {text(0, 0, Tr("sigma(v) = sigma0 + slope * (v - v0)", "sigma(v) = sigma0 + Steigung * (v - v0)"),
                           2),
                      text(1, 0, Tr("sigma0 [ml] (empty: none) :", "sigma0 [ml] (leer: keine) :")),
                      field(SpreadingSigma0, 1),
                      text(2, 0, Tr("Slope [ml/ml] :", "Steigung [ml/ml] :")),
                      field(SpreadingSlope, 2),
                      text(3, 0, Tr("v0 [ml] :")),
                      field(SpreadingV0, 3),
                      text(4, 0, Tr("Mw/Mn of the standards :", "Mw/Mn der Standards :")),
                      field(SpreadingDispersity, 4),
                      control(SpreadingLine, ControlKind::Check, 5, 0, Tr("Straight line in v", "Gerade in v"), 2),
                      list,
                      control(SpreadingAddStandard, ControlKind::Button, 9, 0,
                              Tr("Add Run of a Standard...", "Lauf eines Standards hinzufügen...")),
                      control(SpreadingMeasure, ControlKind::Button, 9, 1, Tr("Measure", "Messen")),
                      button(IDOK, Tr("OK"), true),
                      button(IDCANCEL, Tr("Cancel", "Abbrechen"))};
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
