/*
 * Lets the user collect several curve files and shows them together in one chart window.
 * graphicsEditor runs the selection dialog and passes the chosen paths to openGraphicsEditor,
 * which loads the curves, reports the files that failed and creates the window if any curves came
 * back. The dialog keeps its paths in one array shared by the whole program, and its counter tells
 * how many of them are in use. The window owns the loaded curves; drawing, printing and the mouse
 * readout all go through their common scaling.
 */
#include "grapheditor.h"

#include <QFile>
#include <QMouseEvent>
#include <cmath>

#include "frame.h"
#include "language.h"
#include "messages.h"
#include "mmd_dialogs.h"
#include "mmdwindow.h"
#include "programfiledialog.h"
#include "files_dialogs.h"
#include "services.h"

namespace evaluation {

namespace {

// Posted to the frame each time the window is activated or takes the focus.
constexpr int ToolbarLayout1 = 999;
// The commands a chart window has that the editor does not offer: diagram
// colour, caption, pen size and style, and the ASCII export.
constexpr int NotOffered[] = {500, 756, 1001, 1002, 1003, 1004, 1005, 1010, 1011, 1012, 1013, 1014, 31};

}  // namespace

std::array<QString, EditorFileCapacity>& editorFileNames()
{
    // The array outlives the dialog, so entries from an earlier selection can still be in it;
    // chosen() cuts it off at the current count.
    static std::array<QString, EditorFileCapacity> names;
    return names;
}

// ---- the "Files ..." dialog

EditorFilesDialog::EditorFilesDialog(QWidget* parent, int languageOffset)
    : Dialog(parent, res::editorFilesDialog(), languageOffset)
{
}

std::vector<QString> EditorFilesDialog::chosen() const
{
    const auto& names = editorFileNames();
    // counter_ is 100 plus the number of names, so 103 returns the first three. It must stay
    // between 100 and 100 + EditorFileCapacity for the range to lie inside the array.
    return std::vector<QString>(names.begin(), names.begin() + (counter_ - 100));
}

void EditorFilesDialog::onCommand(int id)
{
    if (id == res::EditorAdd) {
        add();
        return;
    }
    Dialog::onCommand(id);
}

void EditorFilesDialog::add()
{
    // Checked before the counter moves on, because one more name would be written past the end of
    // the array.
    if (counter_ - 100 >= EditorFileCapacity) {
        platform::messageBox(this,
                             platform::tr2("All ten names are taken: the graphics editor shows at most ten files.",
                                           "Alle zehn Namen sind belegt: der Graphik Editor zeigt höchstens zehn Dateien."),
                             platform::tr2("Hint", "Hinweis"), platform::mb::IconExclamation);
        return;
    }
    const std::optional<QString> path =
        svx::files::ui::chooseProgramFile(this, res::filesDialog(), QStringLiteral("*.qzm"));
    // A cancelled choice leaves the counter and the names as they were.
    if (!path) return;
    // The counter goes up first because it is also the id of the control that shows the name: the
    // first file makes it 101, fills control 101 and goes into slot 0.
    ++counter_;
    setText(counter_, *path);
    editorFileNames()[std::size_t(counter_ - 101)] = *path;
}

// ---- the window

GraphicsEditorWindow::GraphicsEditorWindow(platform::FrameWindow* frame, std::unique_ptr<EditorCurves> curves,
                                           StatusReadout readout)
    : DataWindow(frame, "graphics-editor"), curves_(std::move(curves)), statusReadout_(std::move(readout))
{
    setWindowTitle(QStringLiteral("Graphics Editor"));
    chart::setCaption(settings().title, "Molar Mass Distribution");
    chart::setCaption(settings().xTitle, "log M(v)");
    // The chart shows 1000 w; the title says so, as the extrapolation window does.
    chart::setCaption(settings().yTitle, "w (log M(v))*10\u00b3");
    for (int c : NotOffered) removeCommand(c);
    resize(770, 570);
    setMouseTracking(true);

    // All pens are set before the series below are added with them, also those for files that are
    // not loaded.
    for (std::size_t h = 0; h < pens_.size(); ++h) pens_[h] = QPen(penColours()[h], 2, Qt::SolidLine);

    // The constructor dereferences curves_ without a test, so callers must pass loaded curves, as
    // openGraphicsEditor does.
    const MmdScaling& s = curves_->scaling;
    createDiagram(Real(static_cast<long double>(s.xOrigin)), Real(static_cast<long double>(s.xRange)),
                  Real(static_cast<long double>(s.yFrom())), Real(static_cast<long double>(s.yTo())),
                  Real(MmdScaling::XIncrement), Real(s.yIncrement()), &curves_->legend,
                  static_cast<Integer>(curves_->k));
    for (int h = 0; h < curves_->k; ++h) {
        // Files 1..5 as lines with outline markers, 6..10 with filled ones.
        series_[std::size_t(h)] = diagram()->AddSeries(static_cast<Integer>(h + 5), 0, pens_[std::size_t(h)]);
        addCurvePoints(*diagram(), h, series_[std::size_t(h)]);
    }
    // The first file's series becomes the data series, matching addMainCurvePoints, which also
    // draws curve 0.
    setDataSeries(series_[0]);
    // The x range gets 1 more than the one given to createDiagram. adjustPrintRequest repeats
    // these values apart from the height, so a change here belongs there too.
    setScaling(Real(static_cast<long double>(s.xOrigin)), Real(static_cast<long double>(s.xRange) + 1.0L), Real(0),
               Real(static_cast<long double>(s.ySpan)), Real(0.5L), Real(250));

    // Paired with dataWindowClosed in the destructor; each window reports itself once on opening
    // and once on closing.
    platform::dataWindowOpened();
    if (platform::FrameWindow* f = this->frame(); f && f->hasMenu()) {
        for (int c : openingEnabledCommands()) f->enableCommand(c, true);
        updatePenMenu();
    }
}

GraphicsEditorWindow::~GraphicsEditorWindow() { platform::dataWindowClosed(); }

const std::array<QColor, EditorFileCapacity>& GraphicsEditorWindow::penColours()
{
    // The position in the list of files picks the colour: the first file is blue, the fourth
    // black. The list needs one entry for each of the EditorFileCapacity files.
    static const std::array<QColor, EditorFileCapacity> colours = {
        QColor(0, 0, 255),   QColor(0, 255, 0),   QColor(255, 0, 0),     QColor(0, 0, 0),       QColor(0, 255, 255),
        QColor(255, 0, 255), QColor(255, 255, 0), QColor(192, 192, 255), QColor(192, 192, 0), QColor(192, 192, 192)};
    return colours;
}

const std::vector<int>& GraphicsEditorWindow::openingEnabledCommands()
{
    // 717, 60, 44 and 10 are enabled here on opening, but the focus rules grey them again.
    static const std::vector<int> list = {717, 45, 46, 60, 61, 44, 62, 63, 64, 500, 501,
                                          1001, 1002, 1003, 1004, 1005, 503, 10};
    return list;
}

const std::vector<int>& GraphicsEditorWindow::focusEnabledCommands()
{
    static const std::vector<int> list = {45,   46,   61,   62,   63,  64,    500, 501,
                                          1001, 1002, 1003, 1004, 1005, 503, 24321, 105, 107};
    return list;
}

const std::vector<int>& GraphicsEditorWindow::focusGreyedCommands()
{
    // Shares no id with focusEnabledCommands. An id put into both lists would end up greyed, since
    // applyFocusRules works through this list second.
    static const std::vector<int> list = {717,  60,   10,   44,   24320, 24322, 24323, 24324, 24325, 1201, 1202,
                                          1203, 1204, 1205, 1206, 1207,  1208,  1209,  1210,  1211,  1212, 103,
                                          104,  10010, 31,  756,  47,    48,    2,     3,     49};
    return list;
}

void GraphicsEditorWindow::addCurvePoints(chart::Diagram& d, int h, Integer series) const
{
    const MmdScaling& s = curves_->scaling;
    const std::size_t f = std::size_t(h);
    // The curve arrays are read from 1 to n, not from 0.
    for (int m = 1; m <= curves_->n[f]; ++m) {
        const long double y = curves_->Y[f][m].value();
        // Values that editorDraws refuses add no point, so a series can hold fewer points than the
        // file's n.
        if (!editorDraws(y)) continue;
        d.AddPoint(series, Real(s.chartX(curves_->X[f][m].value())), Real(s.chartY(y)));
    }
}

void GraphicsEditorWindow::addMainCurvePoints(chart::Diagram& d, Integer series)
{
    // The first file's curve (the editor never rebuilds its curves).
    addCurvePoints(d, 0, series);
}

void GraphicsEditorWindow::addPrintCurves(chart::PrintDiagram& d, const QPen& printerPen)
{
    // On paper every curve gets the same printer pen instead of its screen colour, but keeps the
    // series number h + 5 that it has on the screen.
    for (int h = 0; h < curves_->k; ++h) addCurvePoints(d, h, d.AddSeries(static_cast<Integer>(h + 5), 0, printerPen));
}

void GraphicsEditorWindow::adjustPrintRequest(chart::PrintRequest& request)
{
    // The printed chart leaves 100 more above the curves than the screen.
    const MmdScaling& s = curves_->scaling;
    request.scaling = std::array<Real, 6>{Real(static_cast<long double>(s.xOrigin)),
                                          Real(static_cast<long double>(s.xRange) + 1.0L), Real(0),
                                          Real(static_cast<long double>(s.ySpan) + 100.0L), Real(0.5L), Real(250)};
}

void GraphicsEditorWindow::applyFocusRules()
{
    // The window can be without a frame, and a frame without a menu; the toolbar message still
    // goes out in the second case.
    platform::FrameWindow* f = frame();
    if (!f) return;
    platform::postMessage(f, ToolbarLayout1);
    if (!f->hasMenu()) return;
    for (int c : focusEnabledCommands()) f->enableCommand(c, true);
    for (int c : focusGreyedCommands()) f->enableCommand(c, false);
    updatePenMenu();
}

void GraphicsEditorWindow::activated()
{
    // The base class acts first, so the editor's own command states are set last. focusInEvent
    // keeps the same order.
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
    const long double x = d->XToValue(static_cast<Integer>(pos.x())) + s.xOrigin;
    // The readout gives the distance from yFrom without a sign: with yFrom at -50, a chart value
    // of 200 reads 250, and one of -80 reads 30.
    const long double y = std::fabs(d->YToValue(static_cast<Integer>(pos.y())) - static_cast<long double>(s.yFrom()));
    // Values that are not finite give an empty text, which mouseMoveEvent takes as a sign to
    // change nothing.
    if (!std::isfinite(x) || !std::isfinite(y)) return QString();
    return QString::fromStdString(editorReadout(x, y));
}

void GraphicsEditorWindow::mouseMoveEvent(QMouseEvent* e)
{
    DataWindow::mouseMoveEvent(e);
    const QString text = readoutAt(e->position().toPoint());
    // The last good readout stays in place when the pointer is somewhere without a value.
    if (text.isEmpty()) return;
    readout_ = text;
    // The callback is optional; without one the text is only kept in readout_.
    if (statusReadout_) statusReadout_(readout_);
}

// ---- the commands

GraphicsEditorWindow* openGraphicsEditor(platform::FrameWindow* frame, const std::vector<QString>& paths,
                                         StatusReadout readout)
{
    std::vector<std::string> names;
    // The loader takes byte strings, so each path is converted to the encoding Qt uses for file
    // names.
    for (const QString& p : paths) names.push_back(QFile::encodeName(p).toStdString());
    EditorLoad load = loadEditorCurves(names);
    // Each failure gets its own message box but does not end the call: as long as load.curves is
    // set, the window opens with what was loaded.
    for (const EditorFailure& f : load.failures)
        platform::messageBox(frame, QString::fromStdString(f.error.text(platform::languageOffset())),
                             platform::tr2("Error", "Fehler"), platform::mb::IconStop);
    if (!load.curves) return nullptr;
    // The curves move into the window, so load.curves is empty from here on.
    auto* w = new GraphicsEditorWindow(frame, std::move(load.curves), std::move(readout));
    frame->addChild(w);
    sizeForChart(w);
    return w;
}

GraphicsEditorWindow* graphicsEditor(platform::FrameWindow* frame, StatusReadout readout)
{
    EditorFilesDialog d(frame, platform::languageOffset());
    if (platform::execDialog(d) != platform::IDOK) return nullptr;
    // The paths are copied out of the shared array, so a later selection cannot change this list.
    const std::vector<QString> names = d.chosen();
    // Confirming the dialog without a file has the same result as cancelling it: no window and a
    // null pointer, which callers have to expect.
    if (names.empty()) return nullptr;
    return openGraphicsEditor(frame, names, std::move(readout));
}


}  // namespace evaluation
