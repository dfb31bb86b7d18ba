/*
 * Collects up to ten file names in a dialog, loads the distributions behind them and overlays them
 * in one chart window. graphicsEditor runs the dialog and hands its names to openGraphicsEditor,
 * which reports unreadable files and builds the window on the curves that did load. The window
 * owns those curves and reads them again for printing and for the pointer readout. Files count
 * from 0 in the pens, series and curve arrays, while the points within a curve count from 1.
 */
#include "evaluation/ui/grapheditor.h"

#include <QFile>
#include <QMouseEvent>
#include <cmath>

#include "evaluation/ui/mmdwindow.h"
#include "files/ui/programfiledialog.h"
#include "platform/core/language.h"
#include "platform/core/messages.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/files_dialogs.h"
#include "resources/core/mmd_dialogs.h"

namespace elvano::evaluation::ui {

namespace {

constexpr int ToolbarLayout1 = 999;
// The commands a chart window has that the editor does not offer: diagram
// colour, caption, pen size and style, and the ASCII export.
constexpr resources::Command NotOffered[] =
    {resources::Command::DiagramColour, resources::Command::Caption,         resources::Command::PenSize1,
     resources::Command::PenSize2,      resources::Command::PenSize3,        resources::Command::PenSize4,
     resources::Command::PenSize5,      resources::Command::PenStyleSolid,   resources::Command::PenStyleDash,
     resources::Command::PenStyleDot,   resources::Command::PenStyleDashDot, resources::Command::PenStyleDashDotDot,
     resources::Command::ExportAscii};

}  // namespace

std::array<QString, EditorFileCapacity>& editorFileNames()
{
    // Built on the first call and kept until the program ends, so names from an earlier dialog run
    // stay in their slots until overwritten.
    static std::array<QString, EditorFileCapacity> names;
    return names;
}

// ---- the "Files ..." dialog

EditorFilesDialog::EditorFilesDialog(QWidget* parent, int languageOffset)
    : Dialog(parent, resources::editorFilesDialog(), languageOffset)
{
}

std::vector<QString> EditorFilesDialog::chosen() const
{
    const auto& names = editorFileNames();
    // The counter, not the table, says how many names belong to this run: at 103 the slots 0 to 2
    // are copied, at 100 none. Later slots may still hold names of an earlier run.
    return std::vector<QString>(names.begin(), names.begin() + (counter_ - 100));
}

void EditorFilesDialog::onCommand(int id)
{
    if (id == resources::EditorAdd) {
        add();
        return;
    }
    Dialog::onCommand(id);
}

void EditorFilesDialog::add()
{
    // With ten names the counter stands at 110 and 110 - 100 reaches the capacity; one more name
    // would be written past the end of the table.
    if (counter_ - 100 >= EditorFileCapacity) {
        platform::ui::messageBox(
            this,
            platform::tr2("All ten names are taken: the graphics editor shows at most ten files.",
                          "Alle zehn Namen sind belegt: der Graphik Editor zeigt höchstens zehn Dateien."),
            platform::tr2("Hint", "Hinweis"), platform::ui::mb::IconExclamation);
        return;
    }
    const std::optional<QString> path =
        files::ui::chooseProgramFile(this, resources::filesDialog(), QStringLiteral("*.qzm"));
    if (!path) return;
    // Incremented first because the new value is both the field number and the key to the slot:
    // the first name makes it 101, which is field 101 and array index 0.
    ++counter_;
    setText(counter_, *path);
    editorFileNames()[std::size_t(counter_ - 101)] = *path;
}

// ---- the window

GraphicsEditorWindow::GraphicsEditorWindow(platform::ui::FrameWindow* frame, std::unique_ptr<EditorCurves> curves,
                                           StatusReadout readout)
    : DataWindow(frame, "graphics-editor"), curves_(std::move(curves)), statusReadout_(std::move(readout))
{
    setWindowTitle(QStringLiteral("Graphics Editor"));
    chart::ui::setCaption(settings().title, "Molar Mass Distribution");
    chart::ui::setCaption(settings().xTitle, "log M(v)");
    // The chart shows 1000 w; the title says so, as the extrapolation window does.
    chart::ui::setCaption(settings().yTitle, "w (log M(v))*10\u00b3");
    for (resources::Command c : NotOffered) removeCommand(c);
    resize(770, 570);
    // Without tracking, Qt sends mouse moves only while a button is held, and the readout would
    // stand still.
    setMouseTracking(true);

    for (std::size_t h = 0; h < pens_.size(); ++h) pens_[h] = QPen(penColours()[h], 2, Qt::SolidLine);

    const MmdScaling& s = curves_->scaling;
    createDiagram(Real(static_cast<long double>(s.xOrigin)), Real(static_cast<long double>(s.xRange)),
                  Real(static_cast<long double>(s.yFrom())), Real(static_cast<long double>(s.yTo())),
                  Real(MmdScaling::XIncrement), Real(s.yIncrement()), &curves_->legend,
                  static_cast<Integer>(curves_->k));
    // h + 5 is the series kind: file 0 gets 5, file 9 gets 14. The returned identifier is kept per
    // file for series().
    for (int h = 0; h < curves_->k; ++h) {
        // Files 1..5 as lines with outline markers, 6..10 with filled ones.
        series_[std::size_t(h)] = diagram()->AddSeries(static_cast<Integer>(h + 5), 0, pens_[std::size_t(h)]);
        addCurvePoints(*diagram(), h, series_[std::size_t(h)]);
    }
    setDataSeries(series_[0]);
    // Differs from the construction scaling: y starts at 0 instead of yFrom, and the x range is
    // one unit wider, so an xRange of 4 is shown as 5.
    setScaling(Real(static_cast<long double>(s.xOrigin)), Real(static_cast<long double>(s.xRange) + 1.0L), Real(0),
               Real(static_cast<long double>(s.ySpan)), Real(0.5L), Real(250));

    platform::ui::dataWindowOpened();
    if (platform::ui::FrameWindow* f = this->frame(); f && f->hasMenu()) {
        f->offerCommands(openingOffers());
        updatePenMenu();
    }
}

GraphicsEditorWindow::~GraphicsEditorWindow() { platform::ui::dataWindowClosed(); }

const std::array<QColor, EditorFileCapacity>& GraphicsEditorWindow::penColours()
{
    static const std::array<QColor, EditorFileCapacity> colours = {QColor(0, 0, 255),   QColor(0, 255, 0),
                                                                   QColor(255, 0, 0),   QColor(0, 0, 0),
                                                                   QColor(0, 255, 255), QColor(255, 0, 255),
                                                                   QColor(255, 255, 0), QColor(192, 192, 255),
                                                                   QColor(192, 192, 0), QColor(192, 192, 192)};
    return colours;
}

unsigned GraphicsEditorWindow::openingOffers()
{
    using namespace resources::need;
    return Curve | CurveTools | Chart | Calculation;
}

unsigned GraphicsEditorWindow::focusOffers(bool penStyles)
{
    using namespace resources::need;
    return Smoothing | Statistics | CurveTools | Chart | Copy | Print | PrinterSetup | (penStyles ? ThinPen : 0u);
}

unsigned GraphicsEditorWindow::commandOffers() const { return focusOffers(settings().penMarks().styleEnabled); }

void GraphicsEditorWindow::addCurvePoints(chart::Diagram& d, int h, Integer series) const
{
    const MmdScaling& s = curves_->scaling;
    const std::size_t f = std::size_t(h);
    // Points run from 1 to n inclusive. A value that editorDraws refuses is left out here, so
    // screen and print skip the same points.
    for (int m = 1; m <= curves_->n[f]; ++m) {
        const long double y = curves_->Y[f][m].value();
        if (!editorDraws(y)) continue;
        d.AddPoint(series, Real(s.chartX(curves_->X[f][m].value())), Real(s.chartY(y)));
    }
}

void GraphicsEditorWindow::addMainCurvePoints(chart::Diagram& d, Integer series)
{
    // The first file's curve (the editor never rebuilds its curves).
    addCurvePoints(d, 0, series);
}

void GraphicsEditorWindow::addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen)
{
    // The same kinds as on the screen, but one pen for all files: on paper the markers, not the
    // colours, tell the curves apart.
    for (int h = 0; h < curves_->k; ++h) addCurvePoints(d, h, d.AddSeries(static_cast<Integer>(h + 5), 0, printerPen));
}

void GraphicsEditorWindow::adjustPrintRequest(chart::ui::PrintRequest& request)
{
    // The printed chart leaves 100 more above the curves than the screen.
    const MmdScaling& s = curves_->scaling;
    // The same six values in the same order as the constructor's setScaling call, apart from the
    // 100 added to the y span; change both together. A ySpan of 1000 is printed as 1100.
    request.scaling = std::array<Real, 6>{Real(static_cast<long double>(s.xOrigin)),
                                          Real(static_cast<long double>(s.xRange) + 1.0L),
                                          Real(0),
                                          Real(static_cast<long double>(s.ySpan) + 100.0L),
                                          Real(0.5L),
                                          Real(250)};
}

void GraphicsEditorWindow::applyFocusRules()
{
    platform::ui::FrameWindow* f = frame();
    if (!f) return;
    platform::postMessage(f, ToolbarLayout1);
    if (!f->hasMenu()) return;
    f->updateCommands(this);
    updatePenMenu();
}

void GraphicsEditorWindow::activated()
{
    DataWindow::activated();
    applyFocusRules();
}

void GraphicsEditorWindow::focusInEvent(QFocusEvent* e)
{
    DataWindow::focusInEvent(e);
    applyFocusRules();
}

QString GraphicsEditorWindow::readoutAt(const QPoint& pos) const
{
    const chart::Diagram* d = diagram();
    if (!d) return QString();
    const MmdScaling& s = curves_->scaling;
    // The chart's x axis counts from xOrigin, so the origin is added back: chart value 2.5 with an
    // origin of 3 is log M 5.5.
    const long double x = d->XToValue(static_cast<Integer>(pos.x())) + s.xOrigin;
    const long double y = std::fabs(d->YToValue(static_cast<Integer>(pos.y())) - static_cast<long double>(s.yFrom()));
    // An infinite or undefined value, such as a scale of zero can give, yields the empty text that
    // mouseMoveEvent ignores.
    if (!std::isfinite(x) || !std::isfinite(y)) return QString();
    return QString::fromStdString(editorReadout(x, y));
}

void GraphicsEditorWindow::mouseMoveEvent(QMouseEvent* e)
{
    DataWindow::mouseMoveEvent(e);
    const QString text = readoutAt(e->position().toPoint());
    // An empty text keeps the last readout standing instead of blanking the strip.
    if (text.isEmpty()) return;
    readout_ = text;
    // The callback may be empty, and calling an empty std::function throws.
    if (statusReadout_) statusReadout_(readout_);
}

// ---- the commands

GraphicsEditorWindow* openGraphicsEditor(platform::ui::FrameWindow* frame, const std::vector<QString>& paths,
                                         StatusReadout readout)
{
    std::vector<std::string> names;
    for (const QString& p : paths) names.push_back(QFile::encodeName(p).toStdString());
    EditorLoad load = loadEditorCurves(names);
    for (const EditorFailure& f : load.failures)
        platform::ui::messageBox(frame, QString::fromStdString(f.error.text(platform::languageOffset())),
                                 platform::tr2("Error", "Fehler"), platform::ui::mb::IconStop);
    if (!load.curves) return nullptr;
    auto* w = new GraphicsEditorWindow(frame, std::move(load.curves), std::move(readout));
    frame->addChild(w);
    // Comes after addChild because sizeForChart returns at once for a window that has no
    // subwindow.
    sizeForChart(w);
    return w;
}

GraphicsEditorWindow* graphicsEditor(platform::ui::FrameWindow* frame, StatusReadout readout)
{
    EditorFilesDialog d(frame, platform::languageOffset());
    // On Cancel the names added stay in the shared table, but the next dialog starts from its own
    // counter and does not return them.
    if (platform::ui::execDialog(d) != platform::IDOK) return nullptr;
    const std::vector<QString> names = d.chosen();
    if (names.empty()) return nullptr;
    return openGraphicsEditor(frame, names, std::move(readout));
}

}  // namespace elvano::evaluation::ui
