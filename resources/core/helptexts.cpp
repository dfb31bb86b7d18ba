/*
 * Supplies the short status-strip texts of the menus and the pages of the handbook, both in
 * English and German. For the status strip, helpTextNumber turns a command or popup into a text
 * number, 0 if there is none, and helpText turns that number into a string, empty if it has no
 * entry. The handbook is a separate path: handbookPages returns page names with their HTML for one
 * language. The functions share no changing state, so they can be called in whichever order, and
 * the language is chosen anew on each call.
 */
#include "resources/core/helptexts.h"

#include <map>

#include "resources/core/commandregister.h"

namespace elvano::resources {

// A popup is known here by the number of a command inside it, so isPopup decides what the number
// means. With 100, true gives 8, the text about the File menu, while false looks up the register
// entry of New and gives the help number stored there. Without the flag the two could not be told
// apart.
int helpTextNumber(int command, bool isPopup)
{
    // This case has to return before the register lookup, or the popup known as 24325 would get
    // the help number of Undo instead of 15, the text on the clipboard commands.
    if (isPopup) {
        // The labels are the first commands of their groups in the Command enum. If another
        // command takes the top place in one of these menus, its label has to change here too, or
        // the popup drops to the default. The values can stand as case labels because number() is
        // constexpr.
        switch (command) {
        case number(Command::New): return 8;         // File
        case number(Command::Undo): return 15;       // Edit
        case number(Command::Tile): return 33;       // Window
        case number(Command::HelpIndex): return 40;  // ?
        // Popups outside these four have no text. Options, for example, begins with 500 and ends
        // here; helpText then turns the 0 into an empty string.
        default: return 0;
        }
    }
    // The pointer is null for a number that is no command, so it is tested before help is read.
    // New File and Linear Fit share 101 and therefore one register entry, which gives both the
    // same help number.
    const CommandInfo* info = commandInfo(command);
    // An entry that sets no help keeps its default of 0, so a caller cannot tell an unknown
    // command from a command without a text, and need not.
    return info ? info->help : 0;
}

// Finds the text by number and lets its Tr pick the language. It accepts whatever helpTextNumber
// returns, 0 included, since no entry has that key. The parameter hides the function
// number(Command) inside this body, so converting a Command here would need the qualified name.
QString helpText(int number, int languageOffset)
{
    // The keys have gaps, such as 6, 7 and 16 to 27, so a number is a key and not a position. The
    // popup numbers 8, 15, 33 and 40 that helpTextNumber returns have to stay present, or those
    // menus lose their text. A key entered twice still compiles and silently keeps just one of the
    // two texts. Being static, the map is built on the first call and reused for later lookups.
    static const std::map<int, platform::Tr> texts = {
        {1, {"Starts the text editor with a new document", "Startet den Texteditor mit einem neuen Dokument"}},
        {2, {"Closes the measurement database", "Schließt die Messwert-Datenbank"}},
        {3, {"Saves the data of the active window", "Speichert die Daten des aktiven Fensters"}},
        {4,
         {"Saves the data of the active window under a new name",
          "Speichert die Daten des aktiven Fensters unter neuem Namen"}},
        {5, {"Prints the chart of the active window", "Druckt das Diagramm des aktiven Fensters"}},
        {8,
         {"Opens, imports, saves and prints measurements; generates reports",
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
    // The lookup uses find because the map is const, where operator[] is not available, and
    // because an absent number must not create an entry.
    auto it = texts.find(number);
    // For 0 the iterator is end() and a default QString comes back, for which isEmpty() is true;
    // for 33 the entry exists and its Tr supplies the string.
    return it == texts.end() ? QString() : it->second.get(languageOffset);
}

// Returns pairs of page name and HTML: index first, then usinghelp, then the topics in table
// order, 12 pages in either language. The names are the same in both languages and are also what
// the links in the pages use, so renaming a page means changing the links to it in the English and
// German texts alike. The list is made anew on each call and its strings belong to the caller; a
// list kept across a change of language still holds the old one.
std::vector<std::pair<QString, QString>> handbookPages(int languageOffset)
{
    // An offset other than German selects English, so an unexpected value still gives a complete
    // handbook. The flag shares its name with the Topic member de further down: the bare name is
    // this bool, t.de is a text.
    const bool de = languageOffset == platform::German;
    // Puts the title as a heading before the body. The two-argument form of arg fills both places
    // in one pass, so a percent sign followed by a digit inside the title or body stays as
    // written, which chained arg calls would not ensure. Nothing is escaped: the bodies bring
    // their own markup, and a title containing < or & has to be given as HTML.
    const auto page = [](const QString& title, const QString& body) {
        return QStringLiteral("<h1>%1</h1>%2").arg(title, body);
    };
    std::vector<std::pair<QString, QString>> pages;
    // Only the two opening pages are written per branch; the topics after them hold both languages
    // side by side. Nothing compares the branches, so a page or step added to one has to be added
    // to the other by hand.
    if (!de) {
        // The name index has to stay, because usinghelp and each topic close with a link to it.
        // This page links on to usinghelp and to python, and the latter comes from the topics
        // table below, so dropping that topic would leave a link without a page. Figures such as
        // the 16 standards are plain text and do not follow a change in the calculation.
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
                     "<p><a href=\"python\">Evaluating from Python</a></p>"
                     "<p><a href=\"usinghelp\">Using the help viewer</a></p>")));
        // The labels Back, Forward and Contents are quoted here as plain text, so relabelling them
        // in the viewer also means editing this page in both languages.
        pages.emplace_back(QStringLiteral("usinghelp"),
                           page(QStringLiteral("Using the help viewer"),
                                QStringLiteral(
                                    "<p>The help viewer shows the pages of the ELVANO handbook.</p><ul>"
                                    "<li>Click an underlined link to open the page it names.</li>"
                                    "<li><b>Back</b> and <b>Forward</b> move through the pages you have seen.</li>"
                                    "<li><b>Contents</b> returns to the first page of the handbook.</li>"
                                    "<li>The Help buttons of the dialogs open the handbook.</li></ul>"
                                    "<p><a href=\"index\">Contents</a></p>")));
    } else {
        // The page name and the link targets python and usinghelp stay untranslated, since they
        // are lookup names and not text for the reader. QStringLiteral turns the umlauts into
        // UTF-16 at compile time, so the compiler has to read this source in the encoding it is
        // saved in.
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
                     "<p><a href=\"python\">Auswertung aus Python</a></p>"
                     "<p><a href=\"usinghelp\">Die Hilfe verwenden</a></p>")));
        // It has the same name and the same second place as its English counterpart, so a page is
        // found alike in both languages by name or by position.
        pages.emplace_back(QStringLiteral("usinghelp"),
                           page(QStringLiteral("Die Hilfe verwenden"),
                                QStringLiteral(
                                    "<p>Das Hilfefenster zeigt die Seiten des ELVANO-Handbuchs.</p><ul>"
                                    "<li>Ein Klick auf einen unterstrichenen Verweis öffnet die genannte Seite.</li>"
                                    "<li><b>Zurück</b> und <b>Vor</b> blättern durch die besuchten Seiten.</li>"
                                    "<li><b>Inhalt</b> führt zur ersten Seite des Handbuchs.</li>"
                                    "<li>Die Hilfe-Schaltflächen der Dialoge öffnen das Handbuch.</li></ul>"
                                    "<p><a href=\"index\">Inhalt</a></p>")));
    }
    // One page per kind of window, opened by the toolbar's question mark
    // while such a window is active.
    struct Topic {
        // Page name for both languages; it has to stay plain ASCII or Latin-1, because it is
        // converted with fromLatin1.
        const char* name;
        // The complete English page with its own h1 heading, because these texts do not pass
        // through the page lambda.
        const char* en;
        // The complete German page. Its umlauts take two bytes each in UTF-8, so converting it as
        // Latin-1 would show two wrong characters for each of them.
        const char* de;
    };
    // The table holds pointers to string literals, which last as long as the program, so it can be
    // static. A new topic needs an unused name, both texts and a closing link to index. If the
    // German text were left out, the member would be a null pointer: that compiles, and the German
    // page would come out empty. The python entry belongs to no window and is reached from the
    // index page. Values such as 0.05 min or the 0.2 ml grid are fixed wording and must be updated
    // by hand.
    static const Topic topics[] = {
        {"signals",
         "<h1>Signal windows</h1><p>The concentration window and the light-scattering window show the two detector "
         "traces of a measurement, resampled every 0.05 min.</p><ul>"
         "<li><b>Baseline, Set Markers</b>: move the four bars to the start and end of the baseline regions left and "
         "right of the peak; OK stores them beside the measurement (.qze, .qzl).</li>"
         "<li><b>Baseline, Statistics Calculation</b>: fits the baseline models to both regions and writes the noise "
         "histograms; <b>Show Noise Statistics</b> opens the statistics window.</li>"
         "<li><b>Math, FFT Smoothing</b> and <b>Gaussian Fit</b> change the trace; drag with the left button to zoom "
         "into a part of it.</li>"
         "<li><b>MMD, Start Calculation</b>: enter the run parameters and the calibration file; the eluogram window "
         "computes the molar mass distribution.</li></ul><p><a href=\"index\">Contents</a></p>",
         "<h1>Signalfenster</h1><p>Das Konzentrations- und das Lichtstreufenster zeigen die beiden Detektorsignale "
         "einer Messung, alle 0,05 min neu abgetastet.</p><ul>"
         "<li><b>Grundlinie, Grenzen setzen</b>: die vier Balken an Anfang und Ende der Grundlinienbereiche links und "
         "rechts des Peaks schieben; OK speichert sie neben der Messung (.qze, .qzl).</li>"
         "<li><b>Grundlinie, Statistik berechnen</b>: passt die Grundlinienmodelle an beide Bereiche an und schreibt "
         "die Rauschhistogramme; <b>Noise Statistik anzeigen</b> öffnet das Statistikfenster.</li>"
         "<li><b>Math, FFT Glättung</b> und <b>Gauß Fit</b> ändern das Signal; mit gedrückter linker Maustaste wird "
         "ein "
         "Ausschnitt gezoomt.</li>"
         "<li><b>MMD, Berechnung starten</b>: Laufparameter und Kalibrierdatei eingeben; das Eluogrammfenster "
         "berechnet "
         "die Molmassenverteilung.</li></ul><p><a href=\"index\">Inhalt</a></p>"},
        {"calibration",
         "<h1>Calibration window</h1><p>Shows the points of a calibration file (elution volume against lg Mp) as red "
         "crosses joined by a blue line. <b>Fit Calibration Function</b> replaces them by a linear fit, a polynomial "
         "or a natural spline on a 0.2 ml grid; the status line shows the quality of the fit. <b>Transformation</b> "
         "converts the calibration to another polymer with the Mark-Houwink constants (universal calibration). "
         "<b>File, Save</b> writes the points back.</p><p><a href=\"index\">Contents</a></p>",
         "<h1>Kalibrierfenster</h1><p>Zeigt die Punkte einer Kalibrierdatei (Elutionsvolumen gegen lg Mp) als rote "
         "Kreuze mit blauer Linie. <b>Kalibrierfunktion fitten</b> ersetzt sie durch einen linearen Fit, ein Polynom "
         "oder einen natürlichen Spline im 0,2-ml-Raster; die Statuszeile zeigt die Güte des Fits. "
         "<b>Transformation</b> rechnet die Kalibrierung mit den Mark-Houwink-Konstanten auf ein anderes Polymer um "
         "(universelle Kalibrierung). <b>Datei, Speichern</b> schreibt die Punkte zurück.</p>"
         "<p><a href=\"index\">Inhalt</a></p>"},
        {"statistics",
         "<h1>Statistics window</h1><p>Shows the noise histograms of the left and right baseline regions with their "
         "fitted Gaussians and cumulative curves. The <b>Math</b> menu and the second toolbar run the chi-square, "
         "t, F and Kolmogorov-Smirnov tests and the drift test of the baseline; a probability of 0.5 or more accepts "
         "the hypothesis.</p><p><a href=\"index\">Contents</a></p>",
         "<h1>Statistikfenster</h1><p>Zeigt die Rauschhistogramme des linken und rechten Grundlinienbereichs mit den "
         "angepassten Gaußkurven und Summenkurven. Das Menü <b>Math</b> und die zweite Werkzeugleiste führen den "
         "Chiquadrat-, t-, F- und Kolmogorov-Smirnov-Test und den Drifttest der Grundlinie aus; eine "
         "Wahrscheinlichkeit ab 0,5 nimmt die Hypothese an.</p><p><a href=\"index\">Inhalt</a></p>"},
        {"evaluation",
         "<h1>Eluogram windows</h1><p>Show the signal over the elution volume with the baseline under the peak, and "
         "the results (Mn, Mw, Mz and the polydispersities). The results are written beside the measurement: .qzx, "
         ".qzm, .qzw (concentration) and .qzy, .qzz, .qzr (light scattering); <b>File, Generate Report</b> collects "
         "them. <b>File, Export Ascii</b> writes volume, signal and baseline.</p><p><a href=\"index\">Contents</a></p>",
         "<h1>Eluogrammfenster</h1><p>Zeigen das Signal über dem Elutionsvolumen mit der Grundlinie unter dem Peak und "
         "die Ergebnisse (Mn, Mw, Mz und die Polydispersitäten). Die Ergebnisse werden neben der Messung gespeichert: "
         ".qzx, .qzm, .qzw (Konzentration) und .qzy, .qzz, .qzr (Lichtstreuung); <b>Datei, Report generieren</b> "
         "fasst sie zusammen. <b>Datei, ASCII exportieren</b> schreibt Volumen, Signal und Grundlinie.</p>"
         "<p><a href=\"index\">Inhalt</a></p>"},
        {"mmd",
         "<h1>Molar mass distributions</h1><p><b>MMD, Load MMD</b> shows a stored distribution (.qzm) normalised to "
         "unit area over lg M. <b>MMD, Graphics Editor</b> overlays up to ten distributions as stored, with a legend "
         "of the file names; the status line shows the values under the mouse.</p><p><a "
         "href=\"index\">Contents</a></p>",
         "<h1>Molmassenverteilungen</h1><p><b>MMD, MMD laden</b> zeigt eine gespeicherte Verteilung (.qzm), auf die "
         "Fläche 1 über lg M normiert. <b>MMD, Graphik Editor</b> legt bis zu zehn Verteilungen wie gespeichert "
         "übereinander, mit einer Legende der Dateinamen; die Statuszeile zeigt die Werte unter der Maus.</p>"
         "<p><a href=\"index\">Inhalt</a></p>"},
        {"extrapolation",
         "<h1>HMM extrapolation</h1><p>Corrects the distribution of a sample for band broadening. The concentration "
         "and light-scattering evaluations of the sample must have run first. The window shows the measured "
         "distribution (blue) and the corrected one with its low-molar-mass tail (red); the results dialog gives the "
         "corrected averages, and the files .pex and .pkm keep the curve.</p><p><a href=\"index\">Contents</a></p>",
         "<h1>HMM-Extrapolation</h1><p>Korrigiert die Verteilung einer Probe um die Bandenverbreiterung. Die "
         "Konzentrations- und die Lichtstreuauswertung der Probe müssen vorher gelaufen sein. Das Fenster zeigt die "
         "gemessene Verteilung (blau) und die korrigierte mit ihrem niedermolekularen Ausläufer (rot); der "
         "Ergebnisdialog nennt die korrigierten Mittelwerte, die Dateien .pex und .pkm halten die Kurve fest.</p>"
         "<p><a href=\"index\">Inhalt</a></p>"},
        {"moduli",
         "<h1>Complex moduli</h1><p><b>MMD, Shearmode</b> computes the storage and loss moduli G' and G'' of a "
         "linear polymer melt from its distribution (.qzm or .pex) by double reptation and shows lg(G'/GN0) and "
         "lg(G''/GN0) over lg omega. A file NAME.shr beside the distribution can set the material constants.</p>"
         "<p><a href=\"index\">Contents</a></p>",
         "<h1>Komplexe Moduln</h1><p><b>MMD, Schubmodul</b> berechnet Speicher- und Verlustmodul G' und G'' einer "
         "linearen Polymerschmelze aus ihrer Verteilung (.qzm oder .pex) nach dem Modell der doppelten Reptation und "
         "zeigt lg(G'/GN0) und lg(G''/GN0) über lg omega. Eine Datei NAME.shr neben der Verteilung kann die "
         "Materialkonstanten festlegen.</p><p><a href=\"index\">Inhalt</a></p>"},
        {"database",
         "<h1>Measurement database</h1><p><b>Data, Load Database</b> opens a dBase table (.qzd). Move between records "
         "with the buttons, the Data menu or the keys (Tab, arrows, Page Up/Down); append, insert, delete and pack "
         "records, look at the structure, go to a record or find a value. <b>Save Database</b> writes the "
         "changes.</p><p><a href=\"index\">Contents</a></p>",
         "<h1>Messwert-Datenbank</h1><p><b>Daten, Messwert Datenbank laden</b> öffnet eine dBase-Tabelle (.qzd). "
         "Zwischen den Sätzen wechseln Sie mit den Schaltflächen, dem Menü Daten oder den Tasten (Tab, Pfeile, Bild "
         "auf/ab); Sätze anhängen, einfügen, löschen und packen, die Struktur ansehen, zu einem Satz gehen oder einen "
         "Wert suchen. <b>Messwert Datenbank speichern</b> schreibt die Änderungen.</p><p><a "
         "href=\"index\">Inhalt</a></p>"},
        {"python",
         "<h1>Evaluating from Python</h1><p>The module <b>elvano</b> gives scripts and notebooks the evaluation the "
         "program runs, with numpy arrays. It is installed with the Debian package (for Debian's "
         "<tt>/usr/bin/python3</tt>); from a build tree set <tt>PYTHONPATH=build/python</tt>.</p><pre>"
         "import elvano\n"
         "r = elvano.evaluate(\"run.qzc\", \"column.kal\")          # the concentration path\n"
         "print(r.Mn, r.Mw, r.Mz, r.Mw_Mn, r.limits)\n"
         "lg_m, w = r.distribution                           # w(lg M), unit area\n"
         "rs = elvano.evaluate_many(files, \"column.kal\", threads=8)</pre><ul>"
         "<li><b>evaluate</b>(sample, calibration, path=\"conc\" or \"lalls\", sn, models, limits, "
         "broadening_sigma) writes the same result files as the eluogram windows.</li>"
         "<li><b>evaluate_many</b> runs in parallel; a sample that fails gives a result with <tt>ok</tt> False and "
         "the reason in <tt>error</tt>.</li>"
         "<li><b>read_raw</b>, <b>write_raw</b>, <b>read_settings</b>, <b>read_calibration</b>, "
         "<b>read_distribution</b> read and write the measurement files; <b>simulate</b> makes a sample with known "
         "averages; <b>shear_moduli</b> computes the complex moduli.</li></ul>"
         "<p>Errors raise <tt>elvano.Error</tt> with the message the program would show.</p>"
         "<p><a href=\"index\">Contents</a></p>",
         "<h1>Auswertung aus Python</h1><p>Das Modul <b>elvano</b> stellt Skripten und Notebooks dieselbe Auswertung "
         "wie das Programm zur Verfügung, mit numpy-Arrays. Es wird mit dem Debian-Paket installiert (für Debians "
         "<tt>/usr/bin/python3</tt>); aus einem Build-Verzeichnis mit <tt>PYTHONPATH=build/python</tt>.</p><pre>"
         "import elvano\n"
         "r = elvano.evaluate(\"lauf.qzc\", \"saeule.kal\")          # Konzentrationspfad\n"
         "print(r.Mn, r.Mw, r.Mz, r.Mw_Mn, r.limits)\n"
         "lg_m, w = r.distribution                            # w(lg M), Fläche 1\n"
         "rs = elvano.evaluate_many(dateien, \"saeule.kal\", threads=8)</pre><ul>"
         "<li><b>evaluate</b>(Probe, Kalibrierung, path=\"conc\" oder \"lalls\", sn, models, limits, "
         "broadening_sigma) schreibt dieselben Ergebnisdateien wie die Eluogrammfenster.</li>"
         "<li><b>evaluate_many</b> rechnet parallel; eine fehlgeschlagene Probe liefert ein Ergebnis mit "
         "<tt>ok</tt> False und dem Grund in <tt>error</tt>.</li>"
         "<li><b>read_raw</b>, <b>write_raw</b>, <b>read_settings</b>, <b>read_calibration</b>, "
         "<b>read_distribution</b> lesen und schreiben die Messdateien; <b>simulate</b> erzeugt eine Probe mit "
         "bekannten Mittelwerten; <b>shear_moduli</b> berechnet die komplexen Moduln.</li></ul>"
         "<p>Fehler lösen <tt>elvano.Error</tt> mit der Meldung aus, die das Programm zeigen würde.</p>"
         "<p><a href=\"index\">Inhalt</a></p>"},
        {"zoom",
         "<h1>Zoom window</h1><p>Shows the part of a curve you marked with the mouse. Smooth it with <b>Math, FFT "
         "Smoothing</b>; when you close the window the smoothed values are offered to the window they came "
         "from.</p><p><a href=\"index\">Contents</a></p>",
         "<h1>Zoomfenster</h1><p>Zeigt den mit der Maus markierten Teil einer Kurve. Glätten Sie ihn mit <b>Math, FFT "
         "Glättung</b>; beim Schließen werden die geglätteten Werte dem Fenster angeboten, aus dem sie stammen.</p>"
         "<p><a href=\"index\">Inhalt</a></p>"},
    };
    // Appends the topics behind the two opening pages, which makes signals the third page and zoom
    // the twelfth. The pointer is chosen before the conversion, so only the text in the requested
    // language is decoded. Both conversions copy into the QString, leaving the returned pages
    // independent of the table. The texts go through fromUtf8 because they are ordinary char
    // literals, unlike the QStringLiteral pages above.
    for (const Topic& t : topics) pages.emplace_back(QString::fromLatin1(t.name), QString::fromUtf8(de ? t.de : t.en));
    return pages;
}

}  // namespace elvano::resources
