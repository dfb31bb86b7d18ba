/*
 * Runs one window on a measured signal: load reads the trace, the constructor draws it and
 * registers commands, and the window then edits, marks, saves and evaluates it. Edits go through
 * curveChanged, which sets changed_; a successful save clears it and canClose asks while it is
 * set. Command hooks, the two evaluations and the status line are process-wide slots filled from
 * outside, and live() lets a new hook reach windows already open. startCalculation hands the trace
 * to a registered evaluation and computes no result itself. counted_ ties a window to the count of
 * open data windows until it closes.
 */
#include "signals/ui/signalwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>

#include "analysis/ui/statisticscommand.h"
#include "chart/ui/chartoptions.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/limitsfile.h"
#include "platform/core/messages.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/messages.h"
#include "resources/ui/signals_dialogs.h"

using elvano::resources::Command;

namespace elvano::signals::ui {

namespace {

// Function-local statics are built at the first call, so a hook can be registered whatever the
// order in which globals are initialised. Entries stay for windows opened later.
std::map<int, CommandHook>& hooks()
{
    static std::map<int, CommandHook> h;
    return h;
}
ConcentrationEvaluation& concEvaluation()
{
    static ConcentrationEvaluation e;
    return e;
}
LallsEvaluation& lallsEvaluation()
{
    static LallsEvaluation e;
    return e;
}
StatusLine& statusLine()
{
    static StatusLine s;
    return s;
}
// Not owning: the constructor inserts the window and the destructor erases it, so a pointer found
// here belongs to a window that still exists.
std::set<SignalWindow*>& live()
{
    static std::set<SignalWindow*> s;
    return s;
}

// The wait cursor for the length of a scope.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy would
    // restore twice, which is why copying is deleted.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The progress line of loading and saving: the text, three blanks and the
// point counter right-aligned in four characters.  The strip is redrawn at
// most every 40 ms and once at the end.
class ProgressLine {
public:
    explicit ProgressLine(QString text) : text_(std::move(text)) { timer_.start(); }
    void operator()(int count)
    {
        // The count is kept even when nothing is drawn, so finish can show the last one. Counts
        // arriving at 0, 10 and 45 ms are drawn at 0 and 45.
        count_ = count;
        if (!shown_ || timer_.elapsed() >= 40) {
            show();
            timer_.restart();
        }
    }
    void finish() { show(); }

private:
    void show()
    {
        shown_ = true;
        SignalWindow::showStatus(QStringLiteral("%1   %2").arg(text_).arg(count_, 4));
    }
    QString text_;
    QElapsedTimer timer_;
    int count_ = 0;
    bool shown_ = false;
};

const KindTraits kConcentration{"ConcentrationSignal",
                                " Conc.-Signal",
                                "Concentration Signal",
                                300,
                                platform::Tr("Loading Concentrations Signal Data", "Lade Konzentrations-Signal Daten"),
                                platform::Tr("Saving Concentrations Signal Data",
                                             "Speichere Konzentrations-Signal Daten"),
                                platform::Tr("Saving Concentrations Signal Data",
                                             "Speichere Konzentrations-Signal Daten"),
                                files::ext::ConcLimits};

const KindTraits kLalls{"LallsSignal",
                        " Lalls-Signal",
                        "Lalls Signal",
                        400,
                        platform::Tr("Loading Lalls Signal Data", "Lade Lalls Signal-Daten"),
                        platform::Tr("Saving Lalls Signal Data", "Speichere LAlls-Signal Daten"),
                        platform::Tr("Saving LAlls Signal Data", "Speichere LAlls-Signal Daten"),
                        files::ext::LallsLimits};

}  // namespace

const KindTraits& traits(SignalKind kind) { return kind == SignalKind::Concentration ? kConcentration : kLalls; }

// ---- creation ---------------------------------------------------------------

std::unique_ptr<SignalWindow> SignalWindow::load(platform::ui::FrameWindow* frame, const QString& fileName,
                                                 SignalKind kind, int languageOffset)
{
    showStatus(QString(33, QLatin1Char(' ')));
    ProgressLine line(traits(kind).loading.get(languageOffset));
    // The trace is read before a window exists, so an exception here leaves no window, no entry in
    // live() and no change in the window count.
    Trace t = loadTrace(fileName.toStdString(), kind, [&line](int c) { line(c); });
    line.finish();
    return std::make_unique<SignalWindow>(frame, fileName, kind, languageOffset, std::move(t));
}

SignalWindow::SignalWindow(platform::ui::FrameWindow* frame, const QString& fileName, SignalKind kind,
                           int languageOffset, Trace trace)
    : chart::ui::DataWindow(frame, traits(kind).windowType),
      fileName_(fileName),
      kind_(kind),
      offset_(languageOffset),
      trace_(std::move(trace)),
      frameWidget_(frame)
{
    const KindTraits& k = traits(kind_);
    setWindowTitle(fileName_ + QString::fromUtf8(k.captionSuffix));
    scale_ = scaleFor(trace_.times->first(), trace_.signal->first(), trace_.n, k.wideStepThreshold);
    chart::ui::setCaption(settings().title, k.chartTitle);
    chart::ui::setCaption(settings().xTitle, "t / min");
    chart::ui::setCaption(settings().yTitle, "S / mV");
    // The chart gets the position and length of the trace data here; a later change of the count
    // must be passed on again, which curveChanged does.
    setEditableCurve(trace_.times->first(), trace_.signal->first(), trace_.n);
    enableCurveEditing(AllCurveEditing);
    createDiagram(Real(scale_.timeOrigin), Real(scale_.timeExtent), Real(scale_.yOrigin), Real(scale_.span),
                  scale_.xStep, scale_.yStep);
    addMainCurve();

    // Wraps each handler so that a command arriving while the window prints is dropped; otherwise
    // it could change the trace or the chart in the middle of a printout.
    const auto own = [this](platform::ui::CommandId command, void (SignalWindow::*handler)()) {
        onCommand(command, [this, handler] {
            if (!printing()) (this->*handler)();
        });
    };
    own(Command::Save, &SignalWindow::save);
    own(Command::SaveAs, &SignalWindow::saveAs);
    own(Command::SetMarkers, &SignalWindow::setMarkers);
    own(Command::StartCalculation, &SignalWindow::startCalculation);
    analysis::ui::installStatisticsCommands(
        *this,
        [this] {
            // Built when the callback runs, not now, so the statistics see the point count after
            // later edits.
            return analysis::ui::SignalWindowData{fileName_,
                                                  kind_ == SignalKind::Concentration
                                                      ? analysis::SignalKind::Concentration
                                                      : analysis::SignalKind::LightScattering,
                                                  trace_.times->first(), trace_.signal->first(), trace_.n};
        },
        statisticsSettings, baselineChoice);
    // Hooks registered before this window existed are installed here; later ones arrive through
    // live() and setCommandHook.
    for (const auto& [command, hook] : hooks()) installHook(command, hook);

    live().insert(this);
    platform::ui::dataWindowOpened();
    if (frame && frame->hasMenu()) frame->updateCommands(this);
}

unsigned signalWindowOffers(bool penStyles)
{
    using namespace resources::need;
    unsigned offers =
        Curve | Calculation | Chart | Copy | Save | Print | PrinterSetup | ImportOld | ExportAscii | Caption;
    if (penStyles) offers |= resources::need::ThinPen;
    return offers;
}

// A closed window that is not yet destroyed offers nothing, so the frame gets no commands from it.
unsigned SignalWindow::commandOffers() const
{
    return counted_ ? signalWindowOffers(settings().penMarks().styleEnabled) : 0u;
}

SignalWindow::~SignalWindow()
{
    live().erase(this);
    // While the frame itself is being destroyed (it deletes its children
    // last) it must not be told anything.
    const bool frameWhole = !frameWidget_ || qobject_cast<platform::ui::FrameWindow*>(frameWidget_.data()) != nullptr;
    // closeEvent has already reported a window it closed and cleared counted_. The cast above
    // gives null once the frame's own destructor has run, because the object is then only its base
    // class; a window without a frame passes the test.
    if (counted_ && frameWhole) platform::ui::dataWindowClosed();
}

void SignalWindow::installHook(int command, const CommandHook& hook)
{
    if (!hook) {
        removeCommand(command);
        return;
    }
    // The lambda holds its own copy of the hook, so changing the map alone does not reach an open
    // window; setCommandHook must call this for each one.
    onCommand(command, [this, hook] {
        if (!printing()) hook(*this);
    });
}

QString SignalWindow::text(const char* en, const char* de) const
{
    return QString::fromUtf8(offset_ == platform::German ? de : en);
}

// ---- the trace and the chart --------------------------------------------------

void SignalWindow::setCount(Integer n)
{
    // Checked before the assignment, so a count refused by an exception leaves the trace as it
    // was.
    svx::checkCount("signal points", n);
    trace_.n = n;
    curveChanged();
}

// To be called after each change of the trace: it renews the chart's editable data and marks the
// window as unsaved, which makes canClose ask.
void SignalWindow::curveChanged()
{
    setEditableCurve(trace_.times->first(), trace_.signal->first(), trace_.n);
    changed_ = true;
}

Integer SignalWindow::addCurve(const QPen& pen, const Real* x, const Real* y, int n)
{
    if (!diagram()) return 0;
    const Integer id = diagram()->AddSeries(chart::KindLine, 0, pen);
    // x and y are read from index 0 to n - 1, unlike signal(), whose first point is at 1. Each
    // value is converted to chart units before it is added, and an n of 0 leaves an empty series.
    for (int i = 0; i < n; ++i) diagram()->AddPoint(id, chartX(x[i]), chartY(y[i]));
    repaintChart();
    return id;
}

// ---- focus, closing, context menu ----------------------------------------------

void SignalWindow::activated()
{
    chart::ui::DataWindow::activated();
    platform::ui::FrameWindow* f = frame();
    if (!f || !f->hasMenu()) return;
    platform::postMessage(f, 999);
    f->updateCommands(this);
    // The styles apply to one-unit pens only.
    updatePenMenu();
}

bool SignalWindow::canClose()
{
    if (!chart::ui::DataWindow::canClose()) return false;
    if (!changed_) return true;
    const int answer = platform::ui::messageBox(
        this,
        text("The data of %1 have been changed (smoothed, fitted or merged).\n\n"
             "Yes: save the changes into the file\nNo: close without saving\nCancel: keep the window open",
             "Die Daten von %1 wurden geändert (geglättet, angepasst oder übernommen).\n\n"
             "Ja: Änderungen in die Datei speichern\nNein: ohne Speichern schließen\nAbbrechen: Fenster offen lassen")
            .arg(fileName_),
        windowTitle(), platform::ui::mb::YesNoCancel | platform::ui::mb::IconQuestion);
    if (answer == platform::IDNO) return true;
    if (answer != platform::IDYES) return false;
    // save returns nothing, so changed_ tells the outcome: if the user declines the replacement or
    // the write fails, it is still set and the window stays open.
    save();
    return !changed_;
}

void SignalWindow::closeEvent(QCloseEvent* e)
{
    platform::ui::MdiChild::closeEvent(e);
    // A refused close changes nothing, and counted_ keeps a second close event from lowering the
    // count again.
    if (!e->isAccepted() || !counted_) return;
    // A closed window no longer counts, though it is destroyed a little
    // later; the last data window takes the data commands with it.
    counted_ = false;
    platform::ui::dataWindowClosed();
    platform::ui::FrameWindow* f = frame();
    // Asked after dataWindowClosed, so the count no longer includes this window: with two open,
    // the first close leaves 1 and the second 0, which reaches updateCommands.
    if (platform::ui::dataWindowCount() == 0 && f && f->hasMenu()) f->updateCommands(nullptr);
}

std::unique_ptr<QMenu> SignalWindow::buildContextMenu()
{
    auto top = std::make_unique<QMenu>(this);
    QMenu* main = top->addMenu(text("Main Menue", "Hauptmenü"));
    // The timer fires later, when the window may be gone; the pointer is then null and the command
    // is dropped.
    QPointer<SignalWindow> self(this);
    // The command runs once the menu has closed.
    const auto run = [self](int command) {
        QTimer::singleShot(0, self, [self, command] {
            if (self) self->route(command);
        });
    };
    // A multi-hash, since one command number may appear in several popups and each action needs
    // its state.
    QMultiHash<int, QAction*> actions;
    const platform::MenuTemplate menu = resources::ui::childMenu(offset_);
    for (const platform::MenuItem& popup : menu.popups) {
        QMenu* sub = main->addMenu(popup.text.get(offset_));
        platform::ui::fillMenu(sub, popup.items, offset_, run, &actions);
    }
    platform::ui::FrameWindow* f = frame();
    const bool frameStates = f && f->hasMenu();
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        QAction* a = it.value();
        a->setEnabled(frameStates ? f->isCommandEnabled(it.key()) : true);
        const bool ticked = frameStates && f->isCommandChecked(it.key());
        a->setCheckable(ticked);
        a->setChecked(ticked);
    }
    return top;
}

void SignalWindow::contextMenuEvent(QContextMenuEvent* e)
{
    std::unique_ptr<QMenu> m = buildContextMenu();
    m->exec(e->globalPos());
}

void SignalWindow::changeEvent(QEvent* e)
{
    chart::ui::DataWindow::changeEvent(e);
    // New system colours: the chart is drawn again with them.
    if (e->type() == QEvent::PaletteChange) repaintChart();
}

// ---- markers ----------------------------------------------------------------------

int SignalWindow::markerRow() const
{
    if (!diagram()) return 0;
    // Signal points are numbered from 1. An empty trace gives -1 here and so takes the same way as
    // a point off the chart.
    const int row = trace_.n < 1 ? -1 : diagram()->YToPixel(chartY(signal()[1]));
    // A first point outside the y range (a minimum raised above it) puts the
    // markers at the x axis.
    return row < 0 ? diagram()->originY() : row;
}

std::optional<int> SignalWindow::markerColumn(int bar) const
{
    // Empty for a bar outside 0 to 3, a marker not set or a position off the chart, so paintEvent
    // draws nothing for it.
    if (bar < 0 || bar > 3 || !markers_[std::size_t(bar)] || !diagram()) return std::nullopt;
    const int x = diagram()->XToPixel(chartX(*markers_[std::size_t(bar)]));
    if (x < 0) return std::nullopt;
    return x;
}

void SignalWindow::showMarker(int bar, Real limit)
{
    if (bar < 0 || bar > 3) return;
    // Only the value is stored; the pixel column is worked out at each paint, so the marker
    // follows a change of the axes.
    markers_[std::size_t(bar)] = limit;
    update();
}

void SignalWindow::clearMarkers()
{
    markers_ = {};
    update();
}

void SignalWindow::paintEvent(QPaintEvent* e)
{
    chart::ui::DataWindow::paintEvent(e);
    // The marker lines of the limits dialog, one pixel, black, from 40
    // pixels below to 40 pixels above the first signal point.
    QPainter p(this);
    p.setPen(QPen(Qt::black, 0));
    const int row = markerRow();
    // Pixel rows grow downwards: a row of 200 gives a line from 240 up to 160.
    for (int bar = 0; bar < 4; ++bar)
        if (const std::optional<int> x = markerColumn(bar)) p.drawLine(*x, row + 40, *x, row - 40);
}

// ---- limits -------------------------------------------------------------------------

std::string SignalWindow::limitsPath() const
{
    // The extension depends on the kind, so the concentration and the light-scattering window of
    // one sample keep separate limits.
    return files::existingCompanion(fileName_.toStdString(), traits(kind_).limitsExtension);
}

void SignalWindow::setMarkers()
{
    // The bars start at the limits stored for the sample, else at limits
    // proposed from the run.
    std::array<long, 4> start = proposedLimitPositions(times().first(), signal().first(), trace_.n);
    try {
        // The bars work in hundredths: a stored 12.34 becomes position 1234, and the clamp brings
        // a value outside the range to its nearest end. A failed read leaves the proposed
        // positions.
        const grenzen stored = files::readLimits(limitsPath());
        for (int bar = 0; bar < 4; ++bar)
            start[std::size_t(bar)] =
                std::clamp(std::lround(limitField(stored, bar).value() * 100), 0L, LimitMaxPosition);
    } catch (const std::exception&) {
        // No limits stored yet.
    }
    LimitsDialog d(this, offset_, *this, limits_, start);
    const int r = platform::ui::execDialog(d);
    // Done for each answer, so after Cancel no marker is left, including those of an earlier OK.
    clearMarkers();
    if (r != platform::IDOK) return;
    // The markers of the limits taken stay drawn.
    for (int bar = 0; bar < 4; ++bar) showMarker(bar, limitField(limits_, bar));
    try {
        files::writeLimits(limitsPath(), limits_);
        // Set only once the file is written. If writing fails, limits_ and the markers keep the
        // new limits for this window, but the flag does not change.
        limitsSet_ = true;
    } catch (const std::exception& e) {
        platform::ui::messageBox(this,
                                 text("The limits could not be stored in %1:\n%2",
                                      "Die Grenzen konnten nicht in %1 gespeichert werden:\n%2")
                                     .arg(QString::fromStdString(limitsPath()), QString::fromUtf8(e.what())),
                                 text("Error", "Fehler"), platform::ui::mb::IconStop);
    }
}

// Both regions are taken from the current trace, so smoothing and other edits enter them: the
// first is given by gr1 and gr2, the second by gr3 and gr4.
std::pair<Region, Region> SignalWindow::baselineRegions(const grenzen& g) const
{
    return {regionPoints(times().first(), signal().first(), trace_.n, g.gr1, g.gr2),
            regionPoints(times().first(), signal().first(), trace_.n, g.gr3, g.gr4)};
}

std::optional<grenzen> SignalWindow::readStoredLimits()
{
    try {
        // A missing file and an unreadable one end in the same message; the caller gets no limits
        // and has to stop there.
        return files::readLimits(limitsPath());
    } catch (const std::exception&) {
        platform::ui::messageBox(this,
                                 text("You have not set Markers for this Sample yet!",
                                      "Sie haben für dieses Sample noch keine Grenzen gesetzt !"),
                                 text("Error", "Fehler"), platform::ui::mb::IconStop);
        return std::nullopt;
    }
}

// ---- save -----------------------------------------------------------------------------

namespace {

QString traceErrorText(const TraceError& e, int offset, const QString& file)
{
    using resources::Msg;
    const std::string f = file.toStdString();
    resources::Message m;
    switch (e.code()) {
    case TraceError::TooManyRecords:
        m = {Msg::TraceTooManyRecords, {f, std::to_string(e.count()), std::to_string(MaxRawRecords)}};
        break;
    case TraceError::TooManyPoints: m = {Msg::TraceTooManyPoints, {f, std::to_string(MessCapacity)}}; break;
    case TraceError::TimesNotIncreasing: m = {Msg::TraceTimesNotIncreasing, {f, std::to_string(e.count())}}; break;
    case TraceError::TooFewRecords: m = {Msg::TraceTooFewRecords, {f}}; break;
    case TraceError::SignalOutOfRange: m = {Msg::TraceSignalOutOfRange, {f, std::to_string(e.count())}}; break;
    case TraceError::SplineFailed: m = {Msg::TraceNotInterpolated, {f, e.what()}}; break;
    }
    return QString::fromStdString(m.text(offset));
}

}  // namespace

QString describeTraceFailure(const std::exception& e, int offset, const QString& file)
{
    // The exception's real type is tested, so callers can pass any standard exception they caught;
    // the rest is reported as an unreadable file with its own text.
    if (const auto* t = dynamic_cast<const TraceError*>(&e)) return traceErrorText(*t, offset, file);
    return QString::fromStdString(
        resources::Message{resources::Msg::TraceFileUnreadable, {file.toStdString(), e.what()}}.text(offset));
}

void SignalWindow::save()
{
    // A refusal or a failed copy ends here with changed_ untouched, which canClose relies on.
    if (!keepOriginalBefore(fileName_, true)) return;
    if (saveTo(fileName_, traits(kind_).saving)) changed_ = false;
}

bool SignalWindow::keepOriginalBefore(const QString& target, bool ask)
{
    const QString kept = QString::fromStdString(keptOriginalPath(target.toStdString()));
    // There is nothing to protect if the target does not exist. An existing kept file is the first
    // measurement and must not be overwritten by data already edited, so from the second save on
    // there is neither a question nor a copy.
    if (!QFileInfo::exists(target) || QFileInfo::exists(kept)) return true;
    if (ask) {
        const int answer = platform::ui::messageBox(
            this,
            text(
                "Saving replaces the raw data in %1.\nThe original measurement is kept as %2.\n\nReplace the raw data?",
                "Speichern ersetzt die Rohdaten in %1.\nDie ursprüngliche Messung bleibt als %2 erhalten.\n\n"
                "Rohdaten ersetzen?")
                .arg(target, kept),
            text("Save", "Speichern"), platform::ui::mb::YesNo | platform::ui::mb::IconQuestion);
        if (answer != platform::IDYES) return false;
    }
    try {
        // The copy must succeed before the target is written; a failure stops the save so that the
        // measurement is not lost.
        keepOriginal(target.toStdString());
    } catch (const std::exception& e) {
        platform::ui::messageBox(this,
                                 text("The original measurement could not be kept as %1; nothing was saved.\n%2",
                                      "Die ursprüngliche Messung konnte nicht als %1 erhalten werden; nichts wurde "
                                      "gespeichert.\n%2")
                                     .arg(kept, QString::fromUtf8(e.what())),
                                 text("Error", "Fehler"), platform::ui::mb::IconStop);
        return false;
    }
    return true;
}

void SignalWindow::saveAs()
{
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Save;
    req.owner = this;
    req.filters = {{QStringLiteral("Elvano 4 Windows Files"), QStringLiteral("*.qzc")}};
    req.overwritePrompt = true;
    req.mustExist = false;
    const auto r = platform::ui::fileDialog(req);
    if (!r) return;
    // The raw-data extension is enforced, so the target can differ from the name the file dialog
    // checked.
    const QString target = QString::fromStdString(files::companionPath(r->path.toStdString(), files::ext::RawData));
    // The dialog asked about the name typed; a different raw-data file that
    // the new extension lands on is not replaced without asking.
    if (target != r->path && QFileInfo::exists(target)) {
        const int answer = platform::ui::messageBox(this,
                                                    text("%1 already exists.\nDo you want to replace it?",
                                                         "%1 existiert bereits.\nMöchten Sie die Datei ersetzen?")
                                                        .arg(target),
                                                    text("Save as", "Speichern unter"),
                                                    platform::ui::mb::YesNo | platform::ui::mb::IconExclamation);
        if (answer != platform::IDYES) return;
    }
    // The replacement was confirmed in the file dialog; an existing raw
    // data file is still kept once.
    if (!keepOriginalBefore(target, false)) return;
    // fileName_ stays the same: a later save goes to the file the window was loaded from, not to
    // this target.
    if (saveTo(target, traits(kind_).savingAs)) changed_ = false;
}

bool SignalWindow::saveTo(const QString& target, const platform::Tr& progressText)
{
    const WaitCursor wait;
    ProgressLine line(progressText.get(offset_));
    try {
        saveTrace(fileName_.toStdString(), target.toStdString(), trace_.times->first(), trace_.signal->first(),
                  trace_.n, kind_, [&line](int c) { line(c); });
        line.finish();
        return true;
    } catch (const std::exception& e) {
        showStatus(QString());
        platform::ui::messageBox(this, describeTraceFailure(e, offset_, target), text("Error", "Fehler"),
                                 platform::ui::mb::IconStop);
        return false;
    }
}

// ---- start of the evaluation ----------------------------------------------------------

void SignalWindow::startCalculation()
{
    if (kind_ == SignalKind::Concentration) {
        // The dialog writes the file choice into calibration by reference, so its path is there
        // for the run below.
        ConcParameterDialog d(this, offset_, fileName_, calibration);
        if (platform::ui::execDialog(d) != platform::IDOK) return;
        concParameters = d.values();
        noiseFactor = d.noiseFactor();
        // With no evaluation registered the values are still kept in the window, but nothing runs.
        if (!concEvaluation()) return;
        ConcentrationRun run{fileName_,
                             trace_.times->first(),
                             trace_.signal->first(),
                             trace_.n,
                             baselineChoice.leftModel,
                             baselineChoice.rightModel,
                             concParameters,
                             noiseFactor,
                             calibration.path};
        concEvaluation()(*this, run);
        return;
    }
    LallsParameterDialog d(this, offset_, fileName_);
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    lallsParameters = d.values();
    noiseFactor = d.noiseFactor();
    // The light-scattering evaluation needs the elution volumes of the
    // concentration evaluation of the same sample.
    bool evaluated = false;
    try {
        // One record is enough to show that the concentration signal was evaluated. An empty file
        // counts the same as a missing or unreadable one.
        evaluated =
            !files::readLeadingRecords<EV>(files::existingCompanion(fileName_.toStdString(), files::ext::ElutionVolume),
                                           1)
                 .empty();
    } catch (const std::exception&) {
        evaluated = false;
    }
    if (!evaluated) {
        platform::ui::messageBox(this,
                                 text("You must calculate the Concentration Signa first!",
                                      "Sie haben für dieses Sample noch kein Konzentrationssignal berechnet !"),
                                 text("Error", "Fehler"), platform::ui::mb::IconStop);
        return;
    }
    if (!lallsEvaluation()) return;
    LallsRun run{fileName_,
                 trace_.times->first(),
                 trace_.signal->first(),
                 trace_.n,
                 baselineChoice.leftModel,
                 baselineChoice.rightModel,
                 lallsParameters,
                 noiseFactor};
    lallsEvaluation()(*this, run);
}

// ---- hooks ---------------------------------------------------------------------------------

void SignalWindow::setCommandHook(platform::ui::CommandId id, CommandHook hook)
{
    const int command = id.number;
    // Kept for windows to come and passed to the open ones. An empty hook does the opposite in
    // both places: the entry goes and each window drops the command.
    if (hook)
        hooks()[command] = hook;
    else
        hooks().erase(command);
    for (SignalWindow* w : live()) w->installHook(command, hook);
}

// Replaces the former evaluation; windows look it up at each start, so open ones use the new one
// too.
void SignalWindow::setConcentrationEvaluation(ConcentrationEvaluation e) { concEvaluation() = std::move(e); }
void SignalWindow::setLallsEvaluation(LallsEvaluation e) { lallsEvaluation() = std::move(e); }
void SignalWindow::setStatusLine(StatusLine line) { statusLine() = std::move(line); }

void SignalWindow::showStatus(const QString& text)
{
    if (statusLine()) statusLine()(text);
}

// The caller sees the live set, not a copy: destroying a window while iterating removes its entry
// under the loop.
const std::set<SignalWindow*>& SignalWindow::openWindows() { return live(); }

}  // namespace elvano::signals::ui
