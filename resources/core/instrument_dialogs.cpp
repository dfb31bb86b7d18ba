/*
 * Describes three dialogs as data: the import of an instrument export, the calibration from
 * standard runs and the merging of two detector runs. Each function fills its template on the
 * first call and returns a reference to that same object on later calls. The control numbers come
 * from the header, and through them the code of a window can reach the controls laid out here.
 * Each caption and label carries its English and German text together, so one template serves both
 * languages.
 */
#include "resources/core/instrument_dialogs.h"

using namespace elvano::platform;

namespace elvano::resources {

const DialogTemplate& instrumentImportDialog()
{
    // The lambda runs once, on the first call, and lets the finished template be const although it
    // is filled step by step. C++ makes this initialisation thread-safe, and the reference
    // returned below stays valid until the program ends.
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 160;
        d.caption = Tr("Import Instrument Export", "Geräte-Export importieren");
        ControlTemplate lines = control(ImpLines, ControlKind::MultiEdit, 1, 0, Tr(), 4);
        // The width has to be set before the list below is built: the list takes a copy of this
        // control, so a later change to the local variable would not reach the template.
        lines.width = 70;
        ControlTemplate columns = control(ImpColumns, ControlKind::ListBox, 4, 0, Tr(), 4);
        // Rows 5 to 7 repeat one pattern in columns 0 to 3: label, column choice, "Unit:" label,
        // unit choice. ImpSummary and ImpTarget get an empty Tr() and so have no text until the
        // window sets one.
        d.controls = {
            text(0, 0, Tr("The file as read:", "Die Datei, wie sie gelesen wird:"), 4),
            lines,
            control(ImpSummary, ControlKind::Static, 2, 0, Tr(), 4),
            text(3, 0, Tr("Columns found:", "Gefundene Spalten:"), 4),
            columns,
            text(5, 0, Tr("&Time column:", "&Zeitspalte:")),
            control(ImpTime, ControlKind::ComboBox, 5, 1),
            text(5, 2, Tr("Unit:", "Einheit:")),
            control(ImpTimeUnit, ControlKind::ComboBox, 5, 3),
            text(6, 0, Tr("&Concentration detector:", "&Konzentrationsdetektor:")),
            control(ImpConc, ControlKind::ComboBox, 6, 1),
            text(6, 2, Tr("Unit:", "Einheit:")),
            control(ImpConcUnit, ControlKind::ComboBox, 6, 3),
            text(7, 0, Tr("&Light-scattering detector:", "&Streulichtdetektor:")),
            control(ImpLalls, ControlKind::ComboBox, 7, 1),
            text(7, 2, Tr("Unit:", "Einheit:")),
            control(ImpLallsUnit, ControlKind::ComboBox, 7, 3),
            control(ImpTarget, ControlKind::Static, 8, 0, Tr(), 4),
            button(IDOK, Tr("&Import", "&Importieren"), true),
            button(IDCANCEL, Tr("Cancel", "Abbrechen")),
        };
        return d;
    }();
    return t;
}

const DialogTemplate& standardCalibrationDialog()
{
    // A separate static per function: opening one dialog builds only its own template, and callers
    // share it, so it must stay unchanged.
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 161;
        d.caption = Tr("Calibration from Standard Runs", "Kalibrierung aus Standardläufen");
        ControlTemplate runs = control(StdRuns, ControlKind::ListBox, 1, 0, Tr(), 6);
        runs.width = 80;
        // This grid is wider than that of the import: the list of runs and the two result lines
        // pass 6 where the import passes 4. StdDoubts and StdFit start without text.
        d.controls = {
            text(0, 0,
                 Tr("Standard runs (name, Mp, apex, volume, doubts):",
                    "Standardläufe (Name, Mp, Maximum, Volumen, Zweifel):"),
                 6),
            runs,
            text(2, 0, Tr("&Mp (g/mol):", "&Mp (g/mol):")),
            control(StdMp, ControlKind::Edit, 2, 1),
            button(StdSetMp, Tr("&Set Mp", "Mp &setzen")),
            control(StdExclude, ControlKind::Check, 2, 2, Tr("&Leave out", "&Weglassen"), 2),
            control(StdDoubts, ControlKind::Static, 3, 0, Tr(), 6),
            text(4, 0, Tr("Search from (min):", "Suchen ab (min):")),
            control(StdFrom, ControlKind::Edit, 4, 1),
            text(4, 2, Tr("to (min):", "bis (min):")),
            control(StdTo, ControlKind::Edit, 4, 3),
            text(5, 0, Tr("&Flow rate (ml/min):", "&Fluss (ml/min):")),
            control(StdFlow, ControlKind::Edit, 5, 1),
            text(5, 2, Tr("&Detector lag (µl):", "&Detektorversatz (µl):")),
            control(StdLag, ControlKind::Edit, 5, 3),
            control(StdFit, ControlKind::Static, 6, 0, Tr(), 6),
            button(StdAdd, Tr("&Add Runs...", "Läufe &hinzufügen...")),
            button(StdLocate, Tr("&Find Apexes", "Maxima &finden")),
            button(IDOK, Tr("&Write Calibration...", "Kalibrierung &schreiben..."), true),
            button(IDCANCEL, Tr("Cancel", "Abbrechen")),
        };
        return d;
    }();
    return t;
}

const DialogTemplate& mergeRunsDialog()
{
    static const DialogTemplate t = [] {
        DialogTemplate d;
        d.id = 162;
        d.caption = Tr("Merge Detector Runs", "Detektorläufe zusammenführen");
        // Rows 0 and 1 serve the concentration run, rows 2 and 3 the light-scattering run, in the
        // same pattern: file name above, detector column and unit below. Both column labels begin
        // with the same word, so the second one takes E as its key instead of D.
        d.controls = {
            text(0, 0, Tr("Concentration run:", "Konzentrationslauf:")),
            control(MrgConcFile, ControlKind::Static, 0, 1, Tr(), 3),
            text(1, 0, Tr("&Detector column:", "&Detektorspalte:")),
            control(MrgConc, ControlKind::ComboBox, 1, 1),
            text(1, 2, Tr("Unit:", "Einheit:")),
            control(MrgConcUnit, ControlKind::ComboBox, 1, 3),
            text(2, 0, Tr("Light-scattering run:", "Streulichtlauf:")),
            control(MrgLallsFile, ControlKind::Static, 2, 1, Tr(), 3),
            text(3, 0, Tr("D&etector column:", "D&etektorspalte:")),
            control(MrgLalls, ControlKind::ComboBox, 3, 1),
            text(3, 2, Tr("Unit:", "Einheit:")),
            control(MrgLallsUnit, ControlKind::ComboBox, 3, 3),
            text(4, 0, Tr("Detector &offset (min):", "Detektor&versatz (min):")),
            control(MrgOffset, ControlKind::Edit, 4, 1),
            control(MrgSummary, ControlKind::Static, 5, 0, Tr(), 4),
            button(MrgPreview, Tr("&Preview", "&Vorschau")),
            button(IDOK, Tr("&Merge", "&Zusammenführen"), true),
            button(IDCANCEL, Tr("Cancel", "Abbrechen")),
        };
        return d;
    }();
    return t;
}

}  // namespace elvano::resources
