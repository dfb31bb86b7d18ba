/*
 * Lets the user check how an instrument export is read before a raw-data file is written from it,
 * for one file, for a folder or for two runs to be merged. The commands read the tables, open a
 * dialog that draws the selected columns, and write after it was closed with OK. In canClose() the
 * dialogs do the conversion or merge that writing depends on, so a selection that cannot be
 * converted is refused while it can still be changed. Column choices of the import dialog are kept
 * in the settings and offered again if they fit the next table.
 */
#include "files/ui/instrumentimportdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "files/core/family.h"
#include "platform/core/language.h"
#include "platform/ui/services.h"
#include "resources/core/instrument_dialogs.h"
#include "types/scitext.h"

namespace elvano::files::ui {

using namespace elvano::platform;

using namespace elvano::platform::ui;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The position in these two arrays is also the item index in the unit lists and the number stored
// in the settings. Changing the order would give remembered mappings another unit.
const TimeUnit TimeUnits[] = {TimeUnit::Minutes, TimeUnit::Seconds};
const SignalUnit SignalUnits[] = {SignalUnit::Volts, SignalUnit::Millivolts, SignalUnit::Microvolts,
                                  SignalUnit::DetectorUnits};

// The inverse of SignalUnits[i]. A unit not found there falls back to 3, the index of
// DetectorUnits.
int indexOf(SignalUnit u)
{
    for (int i = 0; i < 4; ++i)
        if (SignalUnits[i] == u) return i;
    return 3;
}

QString caption(int lang) { return lang == platform::German ? QStringLiteral("Fehler") : QStringLiteral("Error"); }

void showRefusal(QWidget* owner, const InstrumentImportError& e, int lang)
{
    messageBox(owner, q(instrumentImportMessage(e, lang)), caption(lang), mb::IconStop);
}

}  // namespace

// ---- plot ------------------------------------------------------------------------

TracePlot::TracePlot(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(300, 120);
    setObjectName(QStringLiteral("tracePlot"));
}

// Takes over the traces and asks for a repaint; the drawing itself happens later in paintEvent(),
// which works from traces_ alone.
void TracePlot::setTraces(std::vector<Trace> traces)
{
    traces_ = std::move(traces);
    update();
}

// Scales each trace to its own smallest and largest values, so two detectors of very different
// magnitude both fill the frame. Heights of different traces can therefore not be compared. The x
// and y vectors of a trace must have the same length, as one index runs through both.
void TracePlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::gray);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    p.drawRect(area);
    for (const Trace& t : traces_) {
        // One point gives no line, and for an empty trace minmax_element would return end
        // iterators that must not be dereferenced below.
        if (t.x.size() < 2) continue;
        const auto [x0, x1] = std::minmax_element(t.x.begin(), t.x.end());
        const auto [y0, y1] = std::minmax_element(t.y.begin(), t.y.end());
        const double dx = *x1 - *x0, dy = *y1 - *y0;
        QPolygonF line;
        for (std::size_t i = 0; i < t.x.size(); ++i) {
            // A range of zero would divide by zero, so a constant trace is drawn through the
            // middle. Otherwise, with y from 2 to 6, the value 3 gives (3 - 2) / 4 = 0.25, a
            // quarter of the height above the lower edge.
            const double fx = dx > 0 ? (t.x[i] - *x0) / dx : 0.5;
            const double fy = dy > 0 ? (t.y[i] - *y0) / dy : 0.5;
            // Widget coordinates grow downwards, so the height is subtracted from the bottom edge
            // to put large values at the top.
            line << QPointF(area.left() + fx * area.width(), area.bottom() - fy * area.height());
        }
        p.setPen(QPen(t.color, 1.2));
        p.drawPolyline(line);
    }
}

// ---- dialog ----------------------------------------------------------------------

InstrumentImportDialog::InstrumentImportDialog(QWidget* owner, InstrumentTable table, std::vector<std::string> lines,
                                               const ColumnMapping& initial, const QString& targetText, int lang)
    : Dialog(owner, resources::instrumentImportDialog(), lang),
      table_(std::move(table)),
      firstLines_(std::move(lines)),
      initial_(initial),
      targetText_(targetText),
      plot_(new TracePlot(this))
{
    // The base class has to have built the layout by now; the plot goes in behind its first item.
    // The dialog is the plot's parent and deletes it.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertWidget(1, plot_);
}

// Fills the lists first, then selects the initial mapping, and draws last, because updatePlot()
// reads the selection back from the controls.
void InstrumentImportDialog::setupWindow()
{
    const bool de = language() == platform::German;
    QString shown;
    for (const std::string& l : firstLines_) shown += QString::fromUtf8(l.data(), static_cast<int>(l.size())) + "\n";
    setText(resources::ImpLines, shown);
    // Without wrapping, each line of the source stays one line on the screen, so it can be matched
    // with the line number in the summary.
    if (auto* e = qobject_cast<QPlainTextEdit*>(control(resources::ImpLines))) {
        e->setReadOnly(true);
        e->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    const QString layoutName = table_.layout == TextLayout::Arw ? (de ? "arw-Export" : "arw export")
                                                                : (de ? "Text mit Trennzeichen" : "delimited text");
    const QString sep = table_.delimiter == '\t'  ? (de ? "Tabulator" : "tabs")
                        : table_.delimiter == ';' ? (de ? "Semikolon" : "semicolons")
                        : table_.delimiter == ',' ? (de ? "Komma" : "commas")
                                                  : (de ? "Leerzeichen" : "blanks");
    const QString dec =
        table_.decimalComma ? (de ? "Dezimalkomma" : "decimal comma") : (de ? "Dezimalpunkt" : "decimal point");
    // A table without rows has no first line number and shows 0.
    const qulonglong rows = table_.rows(), from = table_.rowLines.empty() ? 0 : table_.rowLines.front();
    setText(resources::ImpSummary, de ? QStringLiteral("%1: %2 Zeilen ab Zeile %3, %4 Spalten, getrennt durch %5, %6")
                                            .arg(layoutName)
                                            .arg(rows)
                                            .arg(from)
                                            .arg(table_.columns.size())
                                            .arg(sep, dec)
                                      : QStringLiteral("%1: %2 rows from line %3, %4 columns separated by %5, %6")
                                            .arg(layoutName)
                                            .arg(rows)
                                            .arg(from)
                                            .arg(table_.columns.size())
                                            .arg(sep, dec));
    clearItems(resources::ImpColumns);
    for (int id : {resources::ImpTime, resources::ImpConc, resources::ImpLalls}) clearItems(id);
    // The additional first item shifts this list by one against the columns: item 0 is "none",
    // item 3 is the column with index 2. The time and concentration lists have no such shift.
    addItem(resources::ImpLalls, de ? QStringLiteral("keiner") : QStringLiteral("none"));
    for (std::size_t c = 0; c < table_.columns.size(); ++c) {
        const QString name = QStringLiteral("%1: %2").arg(c + 1).arg(q(table_.columnNames[c]));
        // A column without values has no front(), so its first value stays blank.
        const QString first = table_.columns[c].empty()
                                  ? QString()
                                  : QString::number(static_cast<double>(table_.columns[c].front()), 'g', 10);
        addItem(resources::ImpColumns,
                name + (de ? QStringLiteral("  (erster Wert ") : QStringLiteral("  (first value ")) + first + ")");
        for (int id : {resources::ImpTime, resources::ImpConc, resources::ImpLalls}) addItem(id, name);
    }
    // The order of the two items must match TimeUnits, as mapping() uses the item index to look up
    // the unit.
    clearItems(resources::ImpTimeUnit);
    addItem(resources::ImpTimeUnit, QStringLiteral("min"));
    addItem(resources::ImpTimeUnit, QStringLiteral("s"));
    for (int id : {resources::ImpConcUnit, resources::ImpLallsUnit}) {
        clearItems(id);
        // Items are added in the order of SignalUnits, which lets mapping() and indexOf() convert
        // between item and unit.
        for (SignalUnit u : SignalUnits)
            addItem(id, u == SignalUnit::DetectorUnits
                            ? (de ? QStringLiteral("Detektoreinheiten") : QStringLiteral("detector units"))
                            : QString::fromUtf8(unitName(u)));
    }
    setCurrentIndex(resources::ImpTime, initial_.time);
    setCurrentIndex(resources::ImpTimeUnit, initial_.timeUnit == TimeUnit::Seconds ? 1 : 0);
    setCurrentIndex(resources::ImpConc, initial_.conc);
    setCurrentIndex(resources::ImpConcUnit, indexOf(initial_.concUnit));
    // Adds one for the "none" item, so a mapping without light scattering (-1) selects item 0.
    setCurrentIndex(resources::ImpLalls, initial_.lalls + 1);
    setCurrentIndex(resources::ImpLallsUnit, indexOf(initial_.lallsUnit));
    setText(resources::ImpTarget, targetText_);
    updatePlot();
}

// Reads the mapping back from the controls as they stand now. It does not check that the columns
// differ or exist; canClose() leaves that to the conversion.
ColumnMapping InstrumentImportDialog::mapping() const
{
    ColumnMapping m;
    m.time = currentIndex(resources::ImpTime);
    m.conc = currentIndex(resources::ImpConc);
    // Undoes the shift by the "none" item: item 0 becomes -1, item 3 becomes column index 2.
    m.lalls = currentIndex(resources::ImpLalls) - 1;
    // The clamp keeps the array access in range whatever the list returns; an index of -1 would be
    // read as 0, minutes.
    m.timeUnit = TimeUnits[std::clamp(currentIndex(resources::ImpTimeUnit), 0, 1)];
    m.concUnit = SignalUnits[std::clamp(currentIndex(resources::ImpConcUnit), 0, 3)];
    m.lallsUnit = SignalUnits[std::clamp(currentIndex(resources::ImpLallsUnit), 0, 3)];
    return m;
}

// Unit lists are left out because the plot is drawn from the table's raw numbers and scales each
// trace to its own range, so a unit has no influence on the picture.
void InstrumentImportDialog::onNotify(int id, Notify code)
{
    if (code == Notify::Selected && (id == resources::ImpTime || id == resources::ImpConc || id == resources::ImpLalls))
        updatePlot();
}

// Draws what the current selection allows without running the conversion, so a selection that
// would be refused on closing still shows the traces that can be drawn.
void InstrumentImportDialog::updatePlot()
{
    const ColumnMapping m = mapping();
    std::vector<TracePlot::Trace> traces;
    // Gives null for an index outside the table, which includes the -1 of "none".
    auto column = [&](int c) -> const std::vector<long double>* {
        return c >= 0 && static_cast<std::size_t>(c) < table_.columns.size()
                   ? &table_.columns[static_cast<std::size_t>(c)]
                   : nullptr;
    };
    const auto* t = column(m.time);
    for (const auto& [c, color] : {std::pair{m.conc, QColor(Qt::blue)}, std::pair{m.lalls, QColor(Qt::red)}}) {
        const auto* y = column(c);
        // Skips a trace that has no column, and one whose column is also the time column, which
        // would just be a diagonal.
        if (!t || !y || c == m.time) continue;
        TracePlot::Trace tr;
        tr.color = color;
        // The loop runs over the length of the time column and uses the same index for the signal,
        // so it relies on the columns of a table being equally long.
        for (std::size_t i = 0; i < t->size(); ++i) {
            tr.x.push_back(static_cast<double>((*t)[i]));
            tr.y.push_back(static_cast<double>((*y)[i]));
        }
        traces.push_back(std::move(tr));
    }
    plot_->setTraces(std::move(traces));
}

// Tries the conversion that writeTable() will do later and discards the records. If it throws, the
// reason is shown and closing is refused, so the selection can be corrected.
bool InstrumentImportDialog::canClose()
{
    try {
        rawRecords(table_, mapping());
        return true;
    } catch (const InstrumentImportError& e) {
        showRefusal(this, e, language());
        return false;
    }
}

// ---- merge of two runs ------------------------------------------------------------

MergeRunsDialog::MergeRunsDialog(QWidget* owner, InstrumentTable conc, InstrumentTable lalls, const QString& target,
                                 int lang)
    : Dialog(owner, resources::mergeRunsDialog(), lang),
      conc_(std::move(conc)),
      lalls_(std::move(lalls)),
      target_(target),
      plot_(new TracePlot(this))
{
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertWidget(1, plot_);
}

void MergeRunsDialog::setupWindow()
{
    const bool de = language() == platform::German;
    setText(resources::MrgConcFile, q(conc_.path));
    setText(resources::MrgLallsFile, q(lalls_.path));
    // Both runs are set up by the same steps. The tuples hold pointers to the tables, so the
    // tables are not copied.
    for (const auto& [id, unitId, table] : {std::tuple{resources::MrgConc, resources::MrgConcUnit, &conc_},
                                            std::tuple{resources::MrgLalls, resources::MrgLallsUnit, &lalls_}}) {
        clearItems(id);
        for (std::size_t c = 0; c < table->columns.size(); ++c)
            addItem(id, QStringLiteral("%1: %2").arg(c + 1).arg(q(table->columnNames[c])));
        clearItems(unitId);
        for (SignalUnit u : SignalUnits)
            addItem(unitId, u == SignalUnit::DetectorUnits
                                ? (de ? QStringLiteral("Detektoreinheiten") : QStringLiteral("detector units"))
                                : QString::fromUtf8(unitName(u)));
        // The suggestion is made for each run on its own, so in both tables the proposed detector
        // is the conc column, even for the light-scattering run.
        const ColumnMapping m = suggestedMapping(*table);
        setCurrentIndex(id, m.conc);
        setCurrentIndex(unitId, indexOf(m.concUnit));
    }
    // Must be set before merge(), which reads the offset from this field.
    setText(resources::MrgOffset, QStringLiteral("0"));
    merge();
}

// The dialog has no controls for the time column and its unit, so these are kept from the
// suggestion. Light scattering is set to none because it comes from the other run.
ColumnMapping MergeRunsDialog::concMapping() const
{
    ColumnMapping m = suggestedMapping(conc_);
    m.conc = currentIndex(resources::MrgConc);
    m.concUnit = SignalUnits[std::clamp(currentIndex(resources::MrgConcUnit), 0, 3)];
    m.lalls = -1;
    return m;
}

// The column chosen for light scattering goes into conc, the detector field used for each run of a
// merge; lalls stays unused here as well.
ColumnMapping MergeRunsDialog::lallsMapping() const
{
    ColumnMapping m = suggestedMapping(lalls_);
    m.conc = currentIndex(resources::MrgLalls);
    m.concUnit = SignalUnits[std::clamp(currentIndex(resources::MrgLallsUnit), 0, 3)];
    m.lalls = -1;
    return m;
}

// Accepts a decimal comma as well as a point: "0,25" becomes "0.25" before parsing. Gives nullopt
// if the text is not a number, which merge() turns into a message.
std::optional<long double> MergeRunsDialog::offset() const
{
    QString t = text(resources::MrgOffset).trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    long double v = 0;
    if (!svx::parseNumber(t.toStdString(), v)) return std::nullopt;
    return v;
}

// Merges the two runs with the current selection and offset and shows the result. It runs when the
// dialog opens, on the preview button and on closing. On failure it returns before anything is
// replaced, so merged_, plot and summary keep the last successful state.
bool MergeRunsDialog::merge()
{
    const bool de = language() == platform::German;
    const auto off = offset();
    if (!off) {
        messageBox(this,
                   de ? QStringLiteral("Der Detektorversatz muss eine Zahl sein (min).")
                      : QStringLiteral("The detector offset must be a number (min)."),
                   caption(language()), mb::IconStop);
        return false;
    }
    try {
        // The qualifier names the core function that merges two tables; the function of the same
        // name in this namespace takes file names and opens this dialog.
        merged_ = files::mergeDetectorRuns(conc_, concMapping(), lalls_, lallsMapping(), *off);
    } catch (const InstrumentImportError& e) {
        showRefusal(this, e, language());
        return false;
    }
    TracePlot::Trace c, l;
    c.color = Qt::blue;
    l.color = Qt::red;
    // Each merged record carries one time with both signals, y for concentration and z for light
    // scattering, so the two traces share their x values.
    for (const SignalData& r : merged_) {
        c.x.push_back(static_cast<double>(r.x.value()));
        c.y.push_back(static_cast<double>(r.y.value()));
        l.x.push_back(c.x.back());
        l.y.push_back(static_cast<double>(r.z.value()));
    }
    plot_->setTraces({std::move(c), std::move(l)});
    setText(resources::MrgSummary, (de ? QStringLiteral("%1 gemeinsame Messpunkte; wird geschrieben: %2")
                                       : QStringLiteral("%1 common sampling points; will be written: %2"))
                                       .arg(merged_.size())
                                       .arg(target_));
    return true;
}

// The preview button merges again and leaves the dialog open; other commands go to the base class.
void MergeRunsDialog::onCommand(int id)
{
    if (id == resources::MrgPreview) {
        merge();
        return;
    }
    Dialog::onCommand(id);
}

// Merges once more, so the records taken after OK belong to the final state of the controls even
// if the preview button was not used. Success also means that offset() holds a number.
bool MergeRunsDialog::canClose() { return merge(); }

// ---- remembered mapping -----------------------------------------------------------

std::optional<ColumnMapping> rememberedMapping()
{
    QSettings s;
    // The time key stands for the whole group, since rememberMapping() writes all six keys
    // together. Without it nothing has been remembered.
    if (!s.contains(QStringLiteral("instrumentImport/time"))) return std::nullopt;
    ColumnMapping m;
    m.time = s.value(QStringLiteral("instrumentImport/time")).toInt();
    m.conc = s.value(QStringLiteral("instrumentImport/conc")).toInt();
    // The default has to be -1: a missing value would otherwise convert to 0 and mean the first
    // column.
    m.lalls = s.value(QStringLiteral("instrumentImport/lalls"), -1).toInt();
    // Stored numbers come from outside the program's control, so they are clamped before they
    // index the unit arrays. A missing signal unit becomes 3, detector units.
    m.timeUnit = TimeUnits[std::clamp(s.value(QStringLiteral("instrumentImport/timeUnit")).toInt(), 0, 1)];
    m.concUnit = SignalUnits[std::clamp(s.value(QStringLiteral("instrumentImport/concUnit"), 3).toInt(), 0, 3)];
    m.lallsUnit = SignalUnits[std::clamp(s.value(QStringLiteral("instrumentImport/lallsUnit"), 3).toInt(), 0, 3)];
    return m;
}

// Stores units as positions in TimeUnits and SignalUnits, which is how rememberedMapping() decodes
// them.
void rememberMapping(const ColumnMapping& m)
{
    QSettings s;
    s.setValue(QStringLiteral("instrumentImport/time"), m.time);
    s.setValue(QStringLiteral("instrumentImport/conc"), m.conc);
    s.setValue(QStringLiteral("instrumentImport/lalls"), m.lalls);
    s.setValue(QStringLiteral("instrumentImport/timeUnit"), m.timeUnit == TimeUnit::Seconds ? 1 : 0);
    s.setValue(QStringLiteral("instrumentImport/concUnit"), indexOf(m.concUnit));
    s.setValue(QStringLiteral("instrumentImport/lallsUnit"), indexOf(m.lallsUnit));
}

// Prefers the remembered mapping, but takes it as a whole or not at all; if it does not fit, the
// suggestion for this table is used.
ColumnMapping startMapping(const InstrumentTable& table)
{
    const int n = static_cast<int>(table.columns.size());
    if (const auto m = rememberedMapping()) {
        // Time and concentration must exist and the three columns must differ; lalls has no lower
        // bound because -1 means none. Time 0, concentration 1 and lalls 2 fit a table of three
        // columns, but with two columns 2 < 2 fails and the suggestion is used.
        const bool fits = m->time >= 0 && m->time < n && m->conc >= 0 && m->conc < n && m->lalls < n &&
                          m->conc != m->time && m->lalls != m->time && m->lalls != m->conc;
        if (fits) return *m;
    }
    return suggestedMapping(table);
}

// ---- commands ---------------------------------------------------------------------

namespace {

// The preview of a source; nothing when it cannot be read or is cancelled.
std::optional<ColumnMapping> preview(QWidget* owner, const QString& source, const QString& targetText,
                                     InstrumentTable* tableOut)
{
    const int lang = languageOffset();
    InstrumentTable table;
    try {
        table = readInstrumentTable(source.toStdString());
    } catch (const InstrumentImportError& e) {
        showRefusal(owner, e, lang);
        return std::nullopt;
    }
    const ColumnMapping start = startMapping(table);
    InstrumentImportDialog d(owner, table, firstLines(source.toStdString(), 30), start, targetText, lang);
    if (execDialog(d) != IDOK) return std::nullopt;
    // Hands back the table the user has seen, so the caller can write it without reading the
    // source a second time. The pointer may be null if the caller has no use for it.
    if (tableOut) *tableOut = d.table();
    return d.mapping();
}

// Writes one table with the mapping; throws InstrumentImportError.
std::string writeTable(const InstrumentTable& table, const ColumnMapping& m)
{
    // The conversion comes before writing, so a mapping that does not fit throws before the target
    // is touched.
    const std::vector<SignalData> records = rawRecords(table, m);
    const std::string target = companionPath(table.path, ext::RawData);
    // Works on a copy, so that the source path can be added to the header fields without changing
    // the caller's table.
    auto meta = table.metadata;
    meta.emplace_back("Imported from", table.path);
    writeImportedRun(target, records, meta);
    return target;
}

// The target is the source's path with the extension .qzc, so a source that already has it would
// be its own target. Returns true if the import has to stop, after telling the user.
bool refuseRawData(QWidget* owner, const QString& source, int lang)
{
    if (!hasExtension(source.toStdString(), ext::RawData)) return false;
    messageBox(owner,
               lang == platform::German
                   ? QStringLiteral("Die Datei hat schon die Endung .qzc und würde beim Import überschrieben.")
                   : QStringLiteral("The file already has the extension .qzc and would be overwritten by the import."),
               caption(lang), mb::IconStop);
    return true;
}

}  // namespace

// Runs check, preview, writing and confirmation in this order for one file. Returns the target
// path, or an empty string if the user cancelled or a step was refused; a refusal has been shown
// by then.
QString importInstrumentFile(QWidget* owner, const QString& source)
{
    const int lang = languageOffset();
    if (refuseRawData(owner, source, lang)) return {};
    const QString target = q(companionPath(source.toStdString(), ext::RawData));
    InstrumentTable table;
    const auto m = preview(owner, source,
                           (lang == platform::German ? QStringLiteral("Wird geschrieben: ")
                                                     : QStringLiteral("Will be written: ")) +
                               target,
                           &table);
    if (!m) return {};
    try {
        writeTable(table, *m);
    } catch (const InstrumentImportError& e) {
        showRefusal(owner, e, lang);
        return {};
    }
    // Comes after the writing, so a mapping that failed is not offered for the next file.
    rememberMapping(*m);
    messageBox(owner,
               (lang == platform::German ? QStringLiteral("Die Messung wurde geschrieben:\n")
                                         : QStringLiteral("The measurement was written:\n")) +
                   target,
               lang == platform::German ? QStringLiteral("Import") : QStringLiteral("Import"), mb::IconInformation);
    return target;
}

// The chosen file has two uses: it names the folder, and it is the sample on which the mapping is
// set. That one mapping is then applied to the exports of the folder. Returns the paths written,
// which may be fewer than the sources.
QStringList importInstrumentFolder(QWidget* owner, const QString& anyFile)
{
    const int lang = languageOffset();
    const bool de = lang == platform::German;
    if (refuseRawData(owner, anyFile, lang)) return {};
    const QDir dir = QFileInfo(anyFile).absoluteDir();
    QStringList sources;
    // The list holds bare names sorted by name, so the folder is added to each. The sample itself
    // is imported only if isInstrumentSource() accepts it too.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (isInstrumentSource(name.toStdString())) sources << dir.filePath(name);
    InstrumentTable table;
    const auto m = preview(owner, anyFile,
                           de ? QStringLiteral("Alle %1 Exporte im Ordner %2 werden mit dieser Zuordnung importiert.")
                                    .arg(sources.size())
                                    .arg(dir.path())
                              : QStringLiteral("All %1 exports in the folder %2 are imported with this mapping.")
                                    .arg(sources.size())
                                    .arg(dir.path()),
                           &table);
    if (!m) return {};
    // Stored before the loop, unlike the single import, because the mapping was accepted for the
    // whole folder and some files may be refused while others are written.
    rememberMapping(*m);
    QStringList written, refused;
    for (const QString& s : sources) {
        // Each file has its own handler: a refused one adds a line to the closing message and the
        // loop goes on with the next.
        try {
            written << q(writeTable(readInstrumentTable(s.toStdString()), *m));
        } catch (const InstrumentImportError& e) {
            refused << q(instrumentImportLine(e, lang));
        }
    }
    QString text = de ? QStringLiteral("%1 Messungen geschrieben.").arg(written.size())
                      : QStringLiteral("%1 measurements written.").arg(written.size());
    if (!refused.isEmpty())
        text += (de ? QStringLiteral("\n\nNicht importiert (es wurde nichts geschrieben):\n")
                    : QStringLiteral("\n\nNot imported (nothing was written):\n")) +
                refused.join('\n');
    messageBox(owner, text, QStringLiteral("Import"), refused.isEmpty() ? mb::IconInformation : mb::IconExclamation);
    return written;
}

namespace {

// detector: 0 any export, 1 the concentration run, 2 the light-scattering run.
std::optional<QString> chooseExport(QWidget* owner, bool folder, int detector = 0)
{
    const bool de = languageOffset() == platform::German;
    FileDialogRequest r;
    r.mode = FileDialogRequest::Open;
    r.owner = owner;
    // The folder title is tested first, so the detector number matters only when a single file is
    // chosen.
    r.title = folder ? (de ? QStringLiteral("Eine Datei im Ordner der Exporte wählen")
                           : QStringLiteral("Choose a File in the Folder of Exports"))
              : detector == 1
                  ? (de ? QStringLiteral("Konzentrationslauf wählen") : QStringLiteral("Choose the Concentration Run"))
              : detector == 2
                  ? (de ? QStringLiteral("Streulichtlauf wählen") : QStringLiteral("Choose the Light-Scattering Run"))
                  : (de ? QStringLiteral("Geräte-Export importieren") : QStringLiteral("Import Instrument Export"));
    r.filters = {{de ? QStringLiteral("Geräte-Exporte") : QStringLiteral("Instrument exports"),
                  QStringLiteral("*.arw;*.csv;*.txt;*.tsv;*.asc")},
                 {de ? QStringLiteral("Alle Dateien") : QStringLiteral("All files"), QStringLiteral("*")}};
    QSettings s;
    r.directory = s.value(QStringLiteral("instrumentImport/directory")).toString();
    const auto res = fileDialog(r);
    if (!res) return std::nullopt;
    // Saved after a file was chosen, so Cancel keeps the former folder. In a merge, the dialog for
    // the second run therefore starts in the folder of the first.
    s.setValue(QStringLiteral("instrumentImport/directory"), QFileInfo(res->path).absolutePath());
    return res->path;
}

}  // namespace

// Only the concentration file is checked for the raw-data extension, because the target path is
// derived from it; the light-scattering file is just read.
QString mergeDetectorRuns(QWidget* owner, const QString& concFile, const QString& lallsFile)
{
    const int lang = languageOffset();
    if (refuseRawData(owner, concFile, lang)) return {};
    InstrumentTable conc, lalls;
    try {
        conc = readInstrumentTable(concFile.toStdString());
        lalls = readInstrumentTable(lallsFile.toStdString());
    } catch (const InstrumentImportError& e) {
        showRefusal(owner, e, lang);
        return {};
    }
    const QString target = q(companionPath(concFile.toStdString(), ext::RawData));
    MergeRunsDialog d(owner, conc, lalls, target, lang);
    if (execDialog(d) != IDOK) return {};
    try {
        // The records and the offset both come from the merge done in canClose(). That merge needs
        // a valid number, which is why the optional is dereferenced without a test.
        writeImportedRun(target.toStdString(), d.merged(), mergedMetadata(d.concTable(), d.lallsTable(), *d.offset()));
    } catch (const InstrumentImportError& e) {
        showRefusal(owner, e, lang);
        return {};
    }
    messageBox(owner,
               (lang == platform::German ? QStringLiteral("Die Messung wurde geschrieben:\n")
                                         : QStringLiteral("The measurement was written:\n")) +
                   target,
               QStringLiteral("Import"), mb::IconInformation);
    return target;
}

void runInstrumentImportCommand(QWidget* owner)
{
    if (const auto f = chooseExport(owner, false)) importInstrumentFile(owner, *f);
}

void runInstrumentFolderCommand(QWidget* owner)
{
    if (const auto f = chooseExport(owner, true)) importInstrumentFolder(owner, *f);
}

// The concentration run is asked for first, since the result is written beside it. Cancel in
// either file dialog ends the command before anything is read.
void runMergeDetectorRunsCommand(QWidget* owner)
{
    const auto conc = chooseExport(owner, false, 1);
    if (!conc) return;
    const auto lalls = chooseExport(owner, false, 2);
    if (!lalls) return;
    mergeDetectorRuns(owner, *conc, *lalls);
}

}  // namespace elvano::files::ui
