/*
 * Holds one table with the menu texts, shortcuts, help number and enabling conditions of the
 * commands, and answers lookups from it. The table is built on first use and never changes.
 * commandInfo adds an index by command number that points into the table, menuText goes through
 * that index, and commandsNeeding scans the table itself. A new command therefore needs one more
 * entry here and no change to the lookups.
 */
#include "resources/core/commandregister.h"

#include <map>
#include <stdexcept>

namespace elvano::resources {

namespace {

using K = QKeySequence;
using elvano::platform::Tr;

// Lets a table row leave out what it does not use: no conditions, help number 0 and no shortcuts
// are the defaults. The arguments are positional, so a command that has a shortcut but neither
// condition nor help number must still write "0, 0" before its keys, as NextField does.
CommandInfo entry(Command c, std::vector<Tr> texts, unsigned needs = 0, int help = 0, std::vector<K> keys = {})
{
    // The members of CommandInfo come in another order than the parameters: keys before help, and
    // needs last. Help and needs are both plain numbers, so swapping them here would be easy to
    // miss.
    return CommandInfo{c, std::move(texts), std::move(keys), help, needs};
}

// Shared by the five pen sizes, which need a chart and nothing more. The pen styles do not use it;
// they depend on need::ThinPen.
constexpr unsigned kPen = need::Chart;

}  // namespace

// The entries stand in menu order, grouped by menu, and commandsNeeding returns its results in
// that order. The vector lives until the program ends and is const, which is what lets other code
// keep pointers and references to its entries.
const std::vector<CommandInfo>& commandRegister()
{
    using C = Command;
    // Each inner pair is an English and a German text. Save reads as condition need::Save, help
    // number 3 and no shortcut; DeleteRecord as need::RecordEditing, help number 0 and two
    // shortcuts, Ctrl+D and Ctrl+R. Conditions are bit flags joined with "|", as in Copy. Some
    // labels, such as those of Undo and Cut, spell out their shortcut after padding blanks, so a
    // changed key must be changed in both languages of the label too. NewCalibrationFile has two
    // texts, since two menu items share its number.
    static const std::vector<CommandInfo> table = {
        // File
        entry(C::New, {{"&New", "&Neu"}}, 0, 1),
        entry(C::Open, {{"&Open...", "&Öffnen..."}}),
        entry(C::Save, {{"&Save", "&Speichern"}}, need::Save, 3),
        entry(C::SaveAs, {{"Save &as...", "Speichern &Unter..."}}, need::Save, 4),
        entry(C::ImportOld, {{"&SVX old", "&SVX alt..."}}, need::ImportOld),
        entry(C::ImportAscii, {{"&ASCII", "&ASCII"}}),
        entry(C::ImportInstrument, {{"&Instrument export...", "&Geräte-Export..."}}),
        entry(C::ImportInstrumentFolder, {{"Instrument export &folder...", "Geräte-Export-&Ordner..."}}),
        entry(C::ImportMergeRuns, {{"&Merge detector runs...", "Detektorläufe &zusammenführen..."}}),
        entry(C::CalibrationFromStandards,
              {{"&Calibration from standard runs...", "&Kalibrierung aus Standardläufen..."}}),
        entry(C::ExportAscii, {{"Export Ascii...", "ASCII &exportieren..."}}, need::ExportAscii),
        entry(C::ExportResults, {{"Export &results (CSV, JSON)...", "E&rgebnisse exportieren (CSV, JSON)..."}},
              need::Results),
        entry(C::Find, {{"&Find...", "&Suchen..."}}),
        entry(C::GenerateReport, {{"&Generate Report...", "&Report generieren..."}}),
        entry(C::Print, {{"&Print...", "D&rucken..."}}, need::Print, 5),
        entry(C::PrinterSetup, {{"Printer &Setup...", "Drucker &einrichten..."}}, need::PrinterSetup),
        entry(C::Exit, {{"E&xit", "&Beenden"}}, 0, 100),
        // Edit
        entry(C::Undo, {{"&Undo      Alt+Backspace", "&Rückgängig          Alt+Backspace"}}, need::Clipboard, 9,
              {K(Qt::ALT | Qt::Key_Backspace)}),
        entry(C::Cut, {{"Cu&t         Shift+Del", "Au&sschneiden         Shift+Del"}}, need::Clipboard, 10,
              {K(Qt::SHIFT | Qt::Key_Delete)}),
        entry(C::Copy, {{"&Copy      Ctrl+Ins", "&Kopieren                   Ctrl+Ins"}}, need::Copy | need::Clipboard,
              11, {K(Qt::CTRL | Qt::Key_Insert)}),
        entry(C::Paste, {{"&Paste     Shift+Ins", "&Einfügen                  Shift+Ins"}}, need::Clipboard, 12,
              {K(Qt::SHIFT | Qt::Key_Insert)}),
        entry(C::Clear, {{"Cl&ear     ", "&Löschen     "}}, need::Clipboard, 13),
        entry(C::Delete, {{"D&elete", "&Entfernen"}}, need::Clipboard, 14),
        // Options
        entry(C::DiagramColour, {{"&Diagram Color...", "&Diagram Farbe..."}}, need::Chart),
        entry(C::BackgroundColour, {{"&Background Color...", "&Hintergrund Farbe..."}}, need::Chart),
        entry(C::Font, {{"&Font...", "S&chriftart..."}}, need::Chart),
        entry(C::Caption, {{"&Caption...", "&Beschriftung..."}}, need::Caption),
        entry(C::PenSize1, {{"1", "1"}}, kPen),
        entry(C::PenSize2, {{"2", "2"}}, kPen),
        entry(C::PenSize3, {{"3", "3"}}, kPen),
        entry(C::PenSize4, {{"4", "4"}}, kPen),
        entry(C::PenSize5, {{"5", "5"}}, kPen),
        entry(C::PenStyleSolid, {{"&Solid              --------------", "&Durchgezogen              --------------"}},
              need::ThinPen),
        entry(C::PenStyleDash,
              {{"&Dash              - - - - - - -", "&Strichliert                       - - - - - - -"}},
              need::ThinPen),
        entry(C::PenStyleDot,
              {{"D&ot                 · · · · · · · · · ·", "&Gepunktet                      · · · · · · · · · ·"}},
              need::ThinPen),
        entry(C::PenStyleDashDot,
              {{"D&ashDot         - · - · - · - ·", "S&trichpunktiert              - · - · - · - ·"}}, need::ThinPen),
        entry(C::PenStyleDashDotDot,
              {{"Da&shDotDot    - · · - · · - · ·", "St&richPunktPunkt         - · · - · · - · ·"}}, need::ThinPen),
        entry(C::HorizontalToolbar, {{"&Horizontal Toolbar", "&Horizontale Wekzeugleiste"}}),
        entry(C::LeftToolbar, {{"&Left Vertical Toolbar", "Werkzeugleiste &Links "}}),
        entry(C::RightToolbar, {{"&Right Vertical Tollbar", "Werkzeugleiste &Rechts"}}),
        entry(C::EnglishMenus, {{"&English Menus", "&Englische Menüs"}}),
        entry(C::GermanMenus, {{"&German Menus", "&Deutsche Menüs"}}),
        // Window (greyed and enabled by the frame with the number of children)
        entry(C::Tile, {{"&Tile", "&Nebeneinander"}}, 0, 28),
        entry(C::Cascade, {{"&Cascade", "Über&lappend"}}, 0, 29),
        entry(C::ArrangeIcons, {{"Arrange &icons", "&Sinnbilder anordnen"}}, 0, 30),
        entry(C::CloseAll, {{"Close &all", "&Alles schließen"}}, 0, 32),
        entry(C::SaveDesktop, {{"&Save Desktop", "&Arbeitsoberfläche speichern"}}),
        entry(C::RestoreDesktop, {{"&Restore Desktop", "A&rbeitsoberfläche laden"}}),
        // Calibration (Linear Fit, sharing its number with New File, is enabled by the calibration window)
        entry(C::NewCalibrationFile, {{"N&ew File ...", "N&eue Datei ..."}, {"&Linear Fit...", "&Linearer Fit..."}}),
        entry(C::Transformation, {{"&Transformation ...", "&Transformation ..."}}, need::CalibrationFits),
        entry(C::ShowCalibrationFunction, {{"&Show Calibration Function...", "Kalibrierfunktion a&nzeigen..."}}),
        entry(C::PolynomialFit, {{"&Polynom Fit ...", "&Polynom Fit ..."}}, need::CalibrationFits),
        entry(C::SplineFit, {{"&Splines...", "&Splines..."}}, need::CalibrationFits),
        entry(C::LeastSquaresFit, {{"Least-S&quares Polynomial...", "&Ausgleichspolynom..."}}, need::CalibrationFits),
        entry(C::ColumnSpreading, {{"Column &Spreading...", "&Verbreiterung der Säulen..."}}, need::CalibrationFits),
        // Math
        entry(C::TTest, {{"&T - Test  ", "&T - Test"}}, need::Tests),
        entry(C::FTest, {{"&F - Test  ", "&F - Test"}}, need::Tests),
        entry(C::ChiSquareTest, {{"&Chisquare Test ", "&Chiquadrat Test"}}, need::ChiSquare),
        entry(C::KsTest, {{"&Kolmogorov - Smirnov Test  ", "&Kolmogorov Smirnov Test"}}, need::Tests),
        entry(C::DriftTest, {{"T&est Drift of Baseline", "&Drift der Grundlinie testen"}}, need::Tests),
        entry(C::Smoothing, {{"FFT &Smoothing ...", "FFT &Glättung..."}}, need::Smoothing),
        entry(C::GaussianFit, {{"&Gaussian Fit", "&Gauß Fit"}}, need::CurveAnalysis),
        // Baseline
        entry(C::SetMarkers, {{"&Set Markers...", "&Grenzen setzen..."}}, need::Markers),
        entry(C::StatisticsCalculation, {{"St&atistics Calculation...", "&Statistik berechnen"}}, need::Statistics),
        entry(C::ShowNoiseStatistics, {{"S&how Noise Statistics...", "&Noise Statistik anzeigen..."}},
              need::CurveAnalysis),
        // MMD
        entry(C::StartCalculation, {{"&Start Calculation...", "&Berechnung starten..."}}, need::Calculation),
        entry(C::LoadMmd, {{"&Load MMD...", "MMD &laden..."}}),
        entry(C::GraphicsEditor, {{"&Graphics Editor...", "&Graphik Editor..."}}),
        entry(C::HmmExtrapolation, {{"&HMM Extrapolation ...", "&Extrapolation HMM ..."}}),
        entry(C::Shearmode, {{"&Shearmode ...", "&Schubmodul ..."}}),
        // Data
        entry(C::LoadDatabase, {{"&Load  Database...", "&Messwert Datenbank laden..."}}),
        entry(C::SaveDatabase, {{"&Save Database", "Messwert Datenbank &speichern"}}, need::RecordEditing, 0,
              {K(Qt::CTRL | Qt::Key_S)}),
        entry(C::CloseDatabase, {{"&Close Database", "M&esswert Datenbank schließen"}}, need::DatabaseOpen, 2),
        entry(C::Append, {{"&Append", "&Satz anhängen"}}, need::RecordEditing, 0, {K(Qt::CTRL | Qt::Key_A)}),
        entry(C::Insert, {{"&Insert", "Satz &einfügen"}}, need::RecordEditing, 0, {K(Qt::CTRL | Qt::Key_I)}),
        entry(C::DeleteRecord, {{"&Delete", "Satz &löschen"}}, need::RecordEditing, 0,
              {K(Qt::CTRL | Qt::Key_D), K(Qt::CTRL | Qt::Key_R)}),
        entry(C::Pack, {{"&Pack", "DBF &Packen"}}, need::RecordEditing, 0, {K(Qt::CTRL | Qt::Key_P)}),
        entry(C::Structure, {{"&Structure ...", "&Struktur ..."}}, need::Records, 0, {K(Qt::Key_F5)}),
        entry(C::GoTo, {{"&Go to ...", "Gehe &zu Satz ..."}}, need::Records, 0, {K(Qt::CTRL | Qt::Key_G)}),
        entry(C::GotoPrior, {{"Goto &Prior", "&Vorheriger Satz"}}, need::Records, 0, {K(Qt::CTRL | Qt::Key_V)}),
        entry(C::GotoNext, {{"Goto &Next", "&Nächster Satz"}}, need::Records, 0, {K(Qt::CTRL | Qt::Key_N)}),
        entry(C::GotoFirst, {{"Goto &First", "E&rster Satz"}}, need::Records, 0, {K(Qt::CTRL | Qt::Key_E)}),
        entry(C::GotoLast, {{"Goto &Last", "&Letzter Satz"}}, need::Records, 0, {K(Qt::CTRL | Qt::Key_L)}),
        entry(C::FindRecord, {{"F&ind ...", "S&uchen ..."}}, need::Records, 0, {K(Qt::CTRL | Qt::Key_F)}),
        // ?
        entry(C::HelpIndex, {{"&Index               Shift+F1", "&Index               Shift+F1"}}, 0, 34,
              {K(Qt::SHIFT | Qt::Key_F1)}),
        entry(C::TopicSearch, {{"&Topic Search    Ctrl+F1", "&Suchen   Ctrl+F1"}}, 0, 35, {K(Qt::CTRL | Qt::Key_F1)}),
        entry(C::Glossary, {{"&Glossary", "&Übersicht"}}, 0, 37),
        entry(C::UsingHelp, {{"Using &Help", "&Hilfe verwenden"}}, 0, 38),
        entry(C::Handbook, {{"&Handbook...", "&Handbuch..."}}),
        entry(C::About, {{"&About ELVANO 4 Windows...", "&Über ELVANO 4 Windows..."}}, 0, 39),
        // Without a menu item
        entry(C::Help, {{"Help", "Hilfe"}}),
        entry(C::EvaluateSignal, {{"Start Calculation", "Berechnung starten"}}),
        entry(C::NextField, {{"Next field", "Nächstes Feld"}}, 0, 0, {K(Qt::Key_Tab)}),
        entry(C::PriorField, {{"Previous field", "Vorheriges Feld"}}, 0, 0, {K(Qt::SHIFT | Qt::Key_Tab)}),
        entry(C::LineDown, {{"Line down", "Zeile abwärts"}}, 0, 0, {K(Qt::Key_Down)}),
        entry(C::LineUp, {{"Line up", "Zeile aufwärts"}}, 0, 0, {K(Qt::Key_Up)}),
        entry(C::PageDown, {{"Page down", "Seite abwärts"}}, 0, 0, {K(Qt::Key_PageDown)}),
        entry(C::PageUp, {{"Page up", "Seite aufwärts"}}, 0, 0, {K(Qt::Key_PageUp)}),
        entry(C::ScrollRight, {{"Scroll right", "Nach rechts"}}, 0, 0, {K(Qt::CTRL | Qt::Key_Right)}),
        entry(C::ScrollLeft, {{"Scroll left", "Nach links"}}, 0, 0, {K(Qt::CTRL | Qt::Key_Left)}),
        entry(C::CurveTool1, {{"Curve tool 1", "Kurvenwerkzeug 1"}}, need::CurveTools),
        entry(C::CurveTool2, {{"Curve tool 2", "Kurvenwerkzeug 2"}}, need::CurveTools),
        entry(C::CurveTool3, {{"Curve tool 3", "Kurvenwerkzeug 3"}}, need::CurveTools),
        entry(C::CurveTool4, {{"Curve tool 4", "Kurvenwerkzeug 4"}}, need::CurveTools),
        entry(C::NoAction, {{"No action", "Keine Aktion"}}),
    };
    return table;
}

// Finds the entry of a command number in logarithmic time. An unknown number gives a null pointer,
// which callers have to check; menuText does so. The pointer belongs to the table and must not be
// deleted.
const CommandInfo* commandInfo(int number)
{
    // Built once, on the first call, which in turn builds the table if nobody has asked for it
    // yet. The map stores addresses of table entries, not copies, so it depends on the vector
    // never growing or being reassigned afterwards.
    static const std::map<int, const CommandInfo*> byNumber = [] {
        std::map<int, const CommandInfo*> m;
        // The loop takes references, because the address of a copy would dangle after each pass.
        // The function number has to be qualified here, as the parameter of the same name hides
        // it. Should two entries have the same number, emplace keeps the first and ignores the
        // second; texts that share a number therefore belong in one entry.
        for (const CommandInfo& c : commandRegister()) m.emplace(resources::number(c.command), &c);
        return m;
    }();
    const auto it = byNumber.find(number);
    return it == byNumber.end() ? nullptr : it->second;
}

// The item picks among the texts of one command and counts from 0. For NewCalibrationFile, item 0
// is "New File" and item 1 is "Linear Fit". The result holds both languages and refers into the
// table, so it stays valid.
const platform::Tr& menuText(Command c, std::size_t item)
{
    const CommandInfo* info = commandInfo(c);
    // The null test must come first, as the second half reads through the pointer. A missing
    // command and an item past the end are both treated as programming errors: asking for item 1
    // of Open, which has one text, throws with the command number and the item in the message.
    if (!info || item >= info->texts.size())
        throw std::logic_error("command " + std::to_string(number(c)) + " has no menu text " + std::to_string(item));
    return info->texts[item];
}

// Collects the commands that have at least one of the given flags, for instance to update them
// together when a condition changes. The result is a new vector in table order and is empty if
// nothing matches.
std::vector<Command> commandsNeeding(unsigned needs)
{
    std::vector<Command> r;
    // One common bit is enough, not all of them: Copy has need::Copy and need::Clipboard and is
    // found through either. A command without conditions has needs 0 and is never returned, and an
    // argument of 0 matches nothing.
    for (const CommandInfo& c : commandRegister())
        if ((c.needs & needs) != 0) r.push_back(c.command);
    return r;
}

}  // namespace elvano::resources
