/*
 * Supplies the help in both languages: short lines for menu entries and the HTML pages of the
 * handbook. A short line is found in two steps: helpTextNumber turns a menu command into a text
 * number, and helpText turns that number into the text for a language. Unknown input passes
 * through both steps without an error, as 0 and then as an empty string. The handbook pages are
 * independent of those tables and link to each other by page name.
 */
#include "helptexts.h"

#include <map>

namespace res {

// The flag is needed because a popup goes by the number of its first item: 100 is both File and
// New, 24325 both Edit and Undo, 24336 both Window and Tile, 141 both ? and Index. So 24336 gives
// 33 for the popup but 28 for the item.
int helpTextNumber(int command, bool isPopup)
{
    if (isPopup) {
        switch (command) {
        case 100: return 8;     // File
        case 24325: return 15;  // Edit
        case 24336: return 33;  // Window
        case 141: return 40;    // ?
        default: return 0;
        }
    }
    // The values are keys of the table in helpText. A number added here without a text there would
    // show up only as an empty string.
    static const std::map<int, int> items = {
        {100, 1},    {102, 2},    {103, 3},    {104, 4},    {105, 5},    {141, 34},   {142, 35},
        {143, 37},   {144, 38},   {145, 39},   {24325, 9},  {24320, 10}, {24321, 11}, {24322, 12},
        {24324, 13}, {24323, 14}, {24336, 28}, {24337, 29}, {24335, 30}, {24338, 32}, {24340, 100},
    };
    auto it = items.find(command);
    // 0 stands for no help text. It must stay unused as a key in helpText, so that the result can
    // be passed on unchecked.
    return it == items.end() ? 0 : it->second;
}

// Returns a copy of the text, empty when the number has no entry; 0 from helpTextNumber ends here
// in the same way. Command 24340, for example, becomes number 100 and then the line about ending
// the program.
QString helpText(int number, int languageOffset)
{
    // Built once on the first call. Each entry holds both languages, so a new text has to be
    // written in English and German together; the language is picked only on return.
    static const std::map<int, platform::Tr> texts = {
        {1, {"Starts the text editor with a new document", "Startet den Texteditor mit einem neuen Dokument"}},
        {2, {"Closes the measurement database", "Schließt die Messwert-Datenbank"}},
        {3, {"Saves the data of the active window", "Speichert die Daten des aktiven Fensters"}},
        {4, {"Saves the data of the active window under a new name",
             "Speichert die Daten des aktiven Fensters unter neuem Namen"}},
        {5, {"Prints the chart of the active window", "Druckt das Diagramm des aktiven Fensters"}},
        {8, {"Opens, imports, saves and prints measurements; generates reports",
             "Messungen öffnen, importieren, speichern und drucken; Reports erstellen"}},
        {9, {"Undoes the last action", "Macht die letzte Aktion rückgängig"}},
        {10, {"Cuts the selection to the clipboard", "Schneidet die Auswahl in die Zwischenablage aus"}},
        {11, {"Copies the chart to the clipboard", "Kopiert das Diagramm in die Zwischenablage"}},
        {12, {"Pastes from the clipboard", "Fügt aus der Zwischenablage ein"}},
        {13, {"Clears the selection", "Löscht die Auswahl"}},
        {14, {"Deletes the selection", "Entfernt die Auswahl"}},
        {15, {"Clipboard commands", "Befehle der Zwischenablage"}},
        {28, {"Arranges the windows side by side", "Ordnet die Fenster nebeneinander an"}},
        {29, {"Arranges the windows overlapping", "Ordnet die Fenster überlappend an"}},
        {30, {"Arranges the minimised windows", "Ordnet die Sinnbilder an"}},
        {32, {"Closes all windows", "Schließt alle Fenster"}},
        {33, {"Arranges windows and saves the desktop", "Fenster anordnen und Arbeitsoberfläche speichern"}},
        {34, {"Index of the help", "Index der Hilfe"}},
        {35, {"Searches the help for a topic", "Sucht ein Thema in der Hilfe"}},
        {37, {"Glossary of the help", "Übersicht der Hilfe"}},
        {38, {"How to use the help viewer", "Wie die Hilfe benutzt wird"}},
        {39, {"Program version and maker", "Programmversion und Hersteller"}},
        {40, {"Help and program information", "Hilfe und Programminformation"}},
        {100, {"Ends ELVANO 4 Windows", "Beendet ELVANO 4 Windows"}},
    };
    auto it = texts.find(number);
    return it == texts.end() ? QString() : it->second.get(languageOffset);
}

// Returns pairs of page name and HTML text, the start page first. The names are the link targets
// inside the pages and are the same in both languages, so only titles and bodies are translated.
std::vector<std::pair<QString, QString>> handbookPages(int languageOffset)
{
    // Only the offset 100 gives German; any other value falls back to English.
    const bool de = languageOffset == 100;
    const auto page = [](const QString& title, const QString& body) {
        // The two-argument form of arg fills both places in one pass, so a percent sign followed
        // by a digit in the title would not be taken for a place marker. Both parts go in as raw
        // HTML, so characters such as < and & have to be written as entities in the texts.
        return QStringLiteral("<h1>%1</h1>%2").arg(title, body);
    };
    std::vector<std::pair<QString, QString>> pages;
    if (!de) {
        // The bold menu paths repeat the captions of the frame menu, such as Baseline, Set
        // Markers. A caption changed there has to be changed here too.
        pages.emplace_back(
            QStringLiteral("index"),
            page(QStringLiteral("ELVANO 4 Windows handbook"),
                 QStringLiteral(
                     "<p>ELVANO evaluates size-exclusion (gel permeation) chromatography runs: a concentration trace "
                     "and a light-scattering trace over elution time.</p>"
                     "<h2>A typical evaluation</h2><ol>"
                     "<li><b>File, Open</b> a raw-data file (.qzc). A concentration window and a light-scattering "
                     "window show the two traces.</li>"
                     "<li><b>Baseline, Set Markers</b>: mark the baseline regions left and right of the peak.</li>"
                     "<li><b>Baseline, Statistics Calculation</b>: fit the baseline models and test the noise.</li>"
                     "<li><b>MMD, Start Calculation</b>: enter loop volume, concentration, flow rate, detector lag and "
                     "the calibration file; ELVANO computes the molar mass distribution with Mn, Mw, Mz.</li>"
                     "<li><b>File, Generate Report</b> writes the analysis report.</li></ol>"
                     "<h2>Calibration</h2><p><b>Calibration, New File</b> creates a calibration file (.kal) from up "
                     "to 16 narrow standards: peak molar mass Mp in g/mol and elution volume v in ml. Rows with "
                     "volume 0 are left out.</p>"
                     "<p><a href=\"usinghelp\">Using the help viewer</a></p>")));
        // The name must match the href in the start page, and the link at the end must match the
        // name of that page; nothing checks either of them.
        pages.emplace_back(
            QStringLiteral("usinghelp"),
            page(QStringLiteral("Using the help viewer"),
                 QStringLiteral("<p>The help viewer shows the pages of the ELVANO handbook.</p><ul>"
                                "<li>Click an underlined link to open the page it names.</li>"
                                "<li><b>Back</b> and <b>Forward</b> move through the pages you have seen.</li>"
                                "<li><b>Contents</b> returns to the first page of the handbook.</li>"
                                "<li>The Help buttons of the dialogs open the handbook.</li></ul>"
                                "<p><a href=\"index\">Contents</a></p>")));
    } else {
        // Follows the English page step by step, with the German menu captions in the paths. A
        // change to the procedure has to be made in both branches.
        pages.emplace_back(
            QStringLiteral("index"),
            page(QStringLiteral("ELVANO 4 Windows Handbuch"),
                 QStringLiteral(
                     "<p>ELVANO wertet Läufe der Größenausschlusschromatographie (GPC/SEC) aus: ein "
                     "Konzentrationssignal und ein Lichtstreusignal über der Elutionszeit.</p>"
                     "<h2>Eine typische Auswertung</h2><ol>"
                     "<li><b>Datei, Öffnen</b> einer Rohdatendatei (.qzc). Ein Konzentrations- und ein "
                     "Lichtstreufenster zeigen die beiden Signale.</li>"
                     "<li><b>Grundlinie, Grenzen setzen</b>: die Grundlinienbereiche links und rechts des Peaks "
                     "markieren.</li>"
                     "<li><b>Grundlinie, Statistik berechnen</b>: Grundlinienmodelle anpassen und das Rauschen "
                     "testen.</li>"
                     "<li><b>MMD, Berechnung starten</b>: Schleifenvolumen, Konzentration, Fluss, Detektorversatz und "
                     "Kalibrierdatei eingeben; ELVANO berechnet die Molmassenverteilung mit Mn, Mw, Mz.</li>"
                     "<li><b>Datei, Report generieren</b> schreibt den Analysenreport.</li></ol>"
                     "<h2>Kalibrierung</h2><p><b>Kalibrierung, Neue Datei</b> erzeugt eine Kalibrierdatei (.kal) aus "
                     "bis zu 16 engverteilten Standards: Peakmolmasse Mp in g/mol und Elutionsvolumen v in ml. "
                     "Zeilen mit Volumen 0 werden ausgelassen.</p>"
                     "<p><a href=\"usinghelp\">Die Hilfe verwenden</a></p>")));
        // Same page name as in the English branch, because the link in the German start page uses
        // it as well.
        pages.emplace_back(
            QStringLiteral("usinghelp"),
            page(QStringLiteral("Die Hilfe verwenden"),
                 QStringLiteral("<p>Das Hilfefenster zeigt die Seiten des ELVANO-Handbuchs.</p><ul>"
                                "<li>Ein Klick auf einen unterstrichenen Verweis öffnet die genannte Seite.</li>"
                                "<li><b>Zurück</b> und <b>Vor</b> blättern durch die besuchten Seiten.</li>"
                                "<li><b>Inhalt</b> führt zur ersten Seite des Handbuchs.</li>"
                                "<li>Die Hilfe-Schaltflächen der Dialoge öffnen das Handbuch.</li></ul>"
                                "<p><a href=\"index\">Inhalt</a></p>")));
    }
    return pages;
}

}  // namespace res
