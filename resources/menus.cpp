/*
 * Defines the frame's menu bar, the accelerator keys and the list of commands tied to an open data
 * window. The three are joined only by command numbers: a menu item, a key and a list entry with
 * the same number mean the same command. Menu items carry both languages, while the language
 * offset decides the menu id, the order of the popups and which language item is checked. The grey
 * flags describe the state at the start, before any window is open. A new command for data windows
 * therefore needs its flag in frameMenu and its number in dataCommands.
 */
#include "menus.h"

using platform::MenuItem;
using platform::MenuTemplate;

namespace res {

namespace {

// Grey comes before checked, so an item that is checked but enabled must spell out the false, as
// the horizontal toolbar does.
MenuItem cmd(int n, const char* en, const char* de, bool grey = false, bool checked = false)
{
    return MenuItem::cmd(n, platform::Tr(en, de), grey, checked);
}
MenuItem sep() { return MenuItem::separator(); }
// Takes the items by value and moves them on, so nested popups can be written in place as one
// expression.
MenuItem popup(const char* en, const char* de, std::vector<MenuItem> items)
{
    return MenuItem::popup(platform::Tr(en, de), std::move(items));
}

}  // namespace

// Builds a new template on each call, so a caller may change its copy freely. The id is 100 or
// 200, that is 100 plus the offset for the two languages.
MenuTemplate frameMenu(int languageOffset)
{
    const bool german = languageOffset == 100;
    MenuTemplate m;
    m.id = german ? 200 : 100;

    // Items without the flag work with no window open: New, Open, the imports, Find, the report
    // and Exit. Saving, exporting and printing start grey. The item New has the number 100, which
    // is also the id of the English menu; the two are unrelated.
    MenuItem file = popup("&File", "&Datei",
                          {cmd(100, "&New", "&Neu"),
                           cmd(4, "&Open...", "&Öffnen..."),
                           sep(),
                           cmd(103, "&Save", "&Speichern", true),
                           cmd(104, "Save &as...", "Speichern &Unter...", true),
                           sep(),
                           popup("Import", "&Importieren",
                                 {cmd(10010, "&SVX old", "&SVX alt..."), cmd(7, "&ASCII", "&ASCII"),
                                  cmd(10011, "&Instrument export...", "&Geräte-Export..."),
                                  cmd(10012, "Instrument export &folder...", "Geräte-Export-&Ordner..."),
                                  cmd(10015, "&Merge detector runs...", "Detektorläufe &zusammenführen..."),
                                  cmd(10013, "&Calibration from standard runs...", "&Kalibrierung aus Standardläufen...")}),
                           cmd(31, "Export Ascii...", "ASCII &exportieren...", true),
                           cmd(10014, "Export &results (CSV, JSON)...", "E&rgebnisse exportieren (CSV, JSON)...", true),
                           cmd(5, "&Find...", "&Suchen..."),
                           sep(),
                           cmd(8, "&Generate Report...", "&Report generieren..."),
                           sep(),
                           cmd(105, "&Print...", "D&rucken...", true),
                           cmd(107, "Printer &Setup...", "Drucker &einrichten...", true),
                           sep(),
                           cmd(24340, "E&xit", "&Beenden")});
    // The key names in the captions are plain text, set off with blanks by hand. The keys
    // themselves are bound in accelerators(), so a changed key has to be changed in both languages
    // here and in that table. All six commands are also in dataCommands.
    MenuItem edit = popup("&Edit", "&Bearbeiten",
                          {cmd(24325, "&Undo      Alt+Backspace", "&Rückgängig          Alt+Backspace", true),
                           sep(),
                           cmd(24320, "Cu&t         Shift+Del", "Au&sschneiden         Shift+Del", true),
                           cmd(24321, "&Copy      Ctrl+Ins", "&Kopieren                   Ctrl+Ins", true),
                           cmd(24322, "&Paste     Shift+Ins", "&Einfügen                  Shift+Ins", true),
                           sep(),
                           cmd(24324, "Cl&ear     ", "&Löschen     ", true),
                           cmd(24323, "D&elete", "&Entfernen", true)});
    // Three groups start with one item checked: pen size 2 (1002), the solid style (1010) and the
    // horizontal toolbar (210). The pen items are grey as well, so their marks show the default
    // before a data window is open. The language items take their check marks from the offset, so
    // exactly one of them is marked.
    MenuItem options = popup(
        "&Options", "&Optionen",
        {cmd(500, "&Diagram Color...", "&Diagram Farbe...", true),
         cmd(503, "&Background Color...", "&Hintergrund Farbe...", true),
         cmd(501, "&Font...", "S&chriftart...", true),
         sep(),
         cmd(756, "&Caption...", "&Beschriftung...", true),
         popup("&Pen", "S&tift",
               {popup("&Size", "&Größe",
                      {cmd(1001, "1", "1", true), cmd(1002, "2", "2", true, true), cmd(1003, "3", "3", true),
                       cmd(1004, "4", "4", true), cmd(1005, "5", "5", true)}),
                popup("&Style", "&Stil",
                      {cmd(1010, "&Solid              --------------", "&Durchgezogen              --------------", true,
                           true),
                       cmd(1011, "&Dash              - - - - - - -", "&Strichliert                       - - - - - - -",
                           true),
                       cmd(1012, "D&ot                 · · · · · · · · · ·", "&Gepunktet                      · · · · · · · · · ·", true),
                       cmd(1013, "D&ashDot         - · - · - · - ·", "S&trichpunktiert              - · - · - · - ·", true),
                       cmd(1014, "Da&shDotDot    - · · - · · - · ·", "St&richPunktPunkt         - · · - · · - · ·", true)})}),
         sep(),
         cmd(210, "&Horizontal Toolbar", "&Horizontale Wekzeugleiste", false, true),
         cmd(212, "&Left Vertical Toolbar", "Werkzeugleiste &Links "),
         cmd(211, "&Right Vertical Tollbar", "Werkzeugleiste &Rechts"),
         sep(),
         cmd(1020, "&English Menus", "&Englische Menüs", false, !german),
         cmd(1021, "&German Menus", "&Deutsche Menüs", false, german)});
    // The four commands that arrange or close windows start grey and are not in dataCommands.
    // Saving and restoring the desktop are enabled from the start.
    MenuItem window = popup("&Window", "&Fenster",
                            {cmd(24336, "&Tile", "&Nebeneinander", true),
                             cmd(24337, "&Cascade", "Über&lappend", true),
                             cmd(24335, "Arrange &icons", "&Sinnbilder anordnen", true),
                             cmd(24338, "Close &all", "&Alles schließen", true),
                             sep(),
                             cmd(5001, "&Save Desktop", "&Arbeitsoberfläche speichern"),
                             cmd(5002, "&Restore Desktop", "A&rbeitsoberfläche laden")});
    // New File and Linear Fit share the number 101, one enabled and one grey. A search by number
    // alone cannot tell them apart, and greying or enabling by number concerns both. That matters
    // when 101 is added to a list such as dataCommands, which does not hold it.
    MenuItem calibration = popup("C&alibration", "K&alibrierung",
                                 {cmd(101, "N&ew File ...", "N&eue Datei ..."),
                                  cmd(106, "&Transformation ...", "&Transformation ...", true),
                                  cmd(108, "&Show Calibration Function...", "Kalibrierfunktion a&nzeigen..."),
                                  sep(),
                                  popup("&Fit Calibartion Function", "Kalibrierfunktion &fitten",
                                        {cmd(101, "&Linear Fit...", "&Linearer Fit...", true),
                                         cmd(109, "&Polynom Fit ...", "&Polynom Fit ...", true),
                                         cmd(110, "&Splines...", "&Splines...", true),
                                         cmd(111, "Least-S&quares Polynomial...", "&Ausgleichspolynom...", true)})});
    // All seven commands start grey and are listed in dataCommands. The order of the items is
    // free, as the numbers and not the positions identify them.
    MenuItem math = popup("M&ath", "M&ath",
                          {cmd(3, "&T - Test  ", "&T - Test", true),
                           cmd(2, "&F - Test  ", "&F - Test", true),
                           cmd(47, "&Chisquare Test ", "&Chiquadrat Test", true),
                           cmd(48, "&Kolmogorov - Smirnov Test  ", "&Kolmogorov Smirnov Test", true),
                           cmd(49, "T&est Drift of Baseline", "&Drift der Grundlinie testen", true),
                           sep(),
                           cmd(45, "FFT &Smoothing ...", "FFT &Glättung...", true),
                           sep(),
                           cmd(60, "&Gaussian Fit", "&Gauß Fit", true)});
    MenuItem baseline = popup("&Baseline", "&Grundlinie",
                              {cmd(717, "&Set Markers...", "&Grenzen setzen...", true),
                               sep(),
                               cmd(46, "St&atistics Calculation...", "&Statistik berechnen", true),
                               cmd(44, "S&how Noise Statistics...", "&Noise Statistik anzeigen...", true)});
    // Only Start Calculation depends on a data window; the other commands are enabled from the
    // start.
    MenuItem mmd = popup("&MMD", "&MMD",
                         {cmd(10, "&Start Calculation...", "&Berechnung starten...", true),
                          sep(),
                          cmd(6, "&Load MMD...", "MMD &laden..."),
                          cmd(11, "&Graphics Editor...", "&Graphik Editor..."),
                          sep(),
                          cmd(20, "&HMM Extrapolation ...", "&Extrapolation HMM ..."),
                          cmd(21, "&Shearmode ...", "&Schubmodul ...")});
    // Load Database is the only item enabled at the start. The numbers do not follow the menu
    // order: 102 closes the database here, although its neighbours 103 to 105 belong to the File
    // menu.
    MenuItem data = popup("Da&ta", "Da&ten",
                          {cmd(301, "&Load  Database...", "&Messwert Datenbank laden..."),
                           cmd(1205, "&Save Database", "Messwert Datenbank &speichern", true),
                           cmd(102, "&Close Database", "M&esswert Datenbank schließen", true),
                           sep(),
                           cmd(1201, "&Append", "&Satz anhängen", true),
                           cmd(1202, "&Insert", "Satz &einfügen", true),
                           cmd(1203, "&Delete", "Satz &löschen", true),
                           cmd(1204, "&Pack", "DBF &Packen", true),
                           cmd(1206, "&Structure ...", "&Struktur ...", true),
                           sep(),
                           cmd(1207, "&Go to ...", "Gehe &zu Satz ...", true),
                           cmd(1208, "Goto &Prior", "&Vorheriger Satz", true),
                           cmd(1209, "Goto &Next", "&Nächster Satz", true),
                           cmd(1210, "Goto &First", "E&rster Satz", true),
                           cmd(1211, "Goto &Last", "&Letzter Satz", true),
                           sep(),
                           cmd(1212, "F&ind ...", "S&uchen ...", true)});
    // The blanks before Shift+F1 and Ctrl+F1 are part of the captions, as in the Edit menu. The
    // help viewer, the handbook and the about item are enabled from the start.
    MenuItem help = popup("&?", "&?",
                          {cmd(141, "&Index               Shift+F1", "&Index               Shift+F1", true),
                           cmd(142, "&Topic Search    Ctrl+F1", "&Suchen   Ctrl+F1", true),
                           cmd(143, "&Glossary", "&Übersicht", true),
                           cmd(144, "Using &Help", "&Hilfe verwenden"),
                           sep(),
                           cmd(9, "&Handbook...", "&Handbuch..."),
                           sep(),
                           cmd(145, "&About ELVANO 4 Windows...", "&Über ELVANO 4 Windows...")});
    // Window and Calibration change places between the languages: index 3 is Calibration in German
    // but Window in English. Code that looks for a popup by its position has to allow for this;
    // the other eight keep their places.
    if (german)
        m.popups = {file, edit, options, calibration, window, math, baseline, mmd, data, help};
    else
        m.popups = {file, edit, options, window, calibration, math, baseline, mmd, data, help};
    return m;
}

// Several keys differ from common habit: Ctrl+V goes to the prior record, Ctrl+S saves the
// database, Ctrl+P packs it and Ctrl+N goes to the next record. Cut, copy and paste are on
// Shift+Del, Ctrl+Ins and Shift+Ins.
std::vector<platform::Accelerator> accelerators()
{
    using K = QKeySequence;
    // Ctrl+D and Ctrl+R both delete a record (1203). The commands 1301 to 1308, on Tab, the arrow
    // and the page keys, have no menu item, so this table is the only place here that names them.
    return {
        {K(Qt::ALT | Qt::Key_Backspace), 24325}, {K(Qt::CTRL | Qt::Key_A), 1201},   {K(Qt::CTRL | Qt::Key_I), 1202},
        {K(Qt::CTRL | Qt::Key_D), 1203},         {K(Qt::CTRL | Qt::Key_R), 1203},   {K(Qt::CTRL | Qt::Key_P), 1204},
        {K(Qt::CTRL | Qt::Key_S), 1205},         {K(Qt::Key_F5), 1206},             {K(Qt::CTRL | Qt::Key_G), 1207},
        {K(Qt::CTRL | Qt::Key_V), 1208},         {K(Qt::CTRL | Qt::Key_N), 1209},   {K(Qt::CTRL | Qt::Key_E), 1210},
        {K(Qt::CTRL | Qt::Key_L), 1211},         {K(Qt::CTRL | Qt::Key_F), 1212},   {K(Qt::Key_Tab), 1301},
        {K(Qt::SHIFT | Qt::Key_Tab), 1302},      {K(Qt::Key_Down), 1303},           {K(Qt::Key_Up), 1304},
        {K(Qt::Key_PageDown), 1305},             {K(Qt::Key_PageUp), 1306},         {K(Qt::CTRL | Qt::Key_Right), 1307},
        {K(Qt::CTRL | Qt::Key_Left), 1308},      {K(Qt::SHIFT | Qt::Key_Delete), 24320},
        {K(Qt::CTRL | Qt::Key_Insert), 24321},   {K(Qt::SHIFT | Qt::Key_Insert), 24322},
        {K(Qt::SHIFT | Qt::Key_F1), 141},        {K(Qt::CTRL | Qt::Key_F1), 142},
    };
}

// Holds plain numbers without regard to the menu they are in. Not every item that starts grey is
// listed: Tile (24336) and Polynom Fit (109), for example, are not.
const std::vector<int>& dataCommands()
{
    // Built once and shared by reference. The order follows no rule, so look through the whole
    // list before adding a number.
    static const std::vector<int> list = {717,   45,    46,    60,    44,    500,  501,  1001, 1002, 1003, 1004,
                                          1005,  503,   10,    24321, 24322, 24325, 24324, 24323, 24320, 1201, 1202,
                                          1203,  1204,  1205,  1206,  1207,  1208,  1209,  1210,  1211,  1212, 102,
                                          103,   104,   105,   107,   10010, 31,    2,     756,   47,    48,   3,
                                          49,    1010,  1011,  1012,  1013,  1014};
    return list;
}

}  // namespace res
