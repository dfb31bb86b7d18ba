/*
 * Shows a stretch of curve in its own window, leaves the smoothing to the base class, and passes
 * the result back through a file when the window goes away. The constructor copies the points,
 * derives scaling_ from them and draws the diagram; the mouse readout and the coordinate
 * conversions read that same scaling_ later. The close event and the destructor both end in
 * finish(), which does its work once. From then on open_ is false and the window offers no
 * commands.
 */
#include "chart/ui/zoomwindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "platform/core/language.h"
#include "platform/core/messages.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"

using elvano::resources::Command;

namespace elvano::chart::ui {

namespace {
// Toolbar layout 1 (the frame's message 999).
constexpr int ToolbarLayout1 = 999;
}  // namespace

// The strip is found by object name and called by method name, so this code needs no type for it;
// setText must therefore be a slot or invokable method taking a QString.
void writeStatusText(platform::ui::FrameWindow* frame, const QString& text)
{
    if (!frame) return;
    if (QWidget* strip = frame->findChild<QWidget*>(QStringLiteral("statusStrip")))
        QMetaObject::invokeMethod(strip, "setText", Qt::DirectConnection, Q_ARG(QString, text));
}

ZoomWindow::ZoomWindow(platform::ui::FrameWindow* frame, DataWindow* notify, const QString& title,
                       const std::vector<Real>& x, const std::vector<Real>& y, int languageOffset)
    : DataWindow(frame, "zoom-window"), notify_(notify)
{
    (void)title;  // the caption is always the same
    // The shorter vector decides the count: with 5 x values and 4 y values the fifth x is dropped,
    // and the loop below stays inside both.
    const std::size_t n = std::min(x.size(), y.size());
    // Has to come before the copy, since x_ and y_ hold at most one Mess of points each.
    svx::checkCount("zoom window", static_cast<long>(n));
    n_ = static_cast<Integer>(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The buffers are filled from index 1, so x[0] goes to x_[1] and the last point to x_[n].
        x_[static_cast<int>(i) + 1] = x[i];
        y_[static_cast<int>(i) + 1] = y[i];
    }
    // Provisional: commandLanguage() replaces it further down, so languageOffset() later reports
    // the menu's language and not this argument.
    language_ = languageOffset;
    setWindowTitle(QString::fromUtf8(Caption));
    setEditableCurve(x_.first(), y_.first(), n_);
    enableCurveEditing(CurveSmoothing);

    // The zoom window has the diagram options and its smoothing only; the
    // other commands of the base go on to the frame.
    for (platform::ui::CommandId c :
         {Command::Caption, Command::Copy, Command::Print, Command::PrinterSetup, Command::ExportAscii})
        removeCommand(c);
    // Save and Save As stay with this window and do nothing, so they don't reach the frame like
    // the commands removed above.
    onCommand(Command::Save, [] {});
    onCommand(Command::SaveAs, [] {});

    scaling_ = chart::zoomScaling(x_.first(), y_.first(), n_);
    setCaption(settings().title, "Zoom");
    setCaption(settings().xTitle, "t [min]");
    setCaption(settings().yTitle, "S [mV]");
    resize(770, 570);
    createDiagram(scaling_.xOrigin, scaling_.xExtent, scaling_.yFrom, scaling_.ySpan, scaling_.xStep,
                  scaling_.yIncrement);
    // From the first resize on the axes start at 0.
    setScaling(Real(0), scaling_.xExtent, Real(0), scaling_.ySpan, scaling_.xStep, scaling_.yIncrement);
    addMainCurve();
    setMouseTracking(true);

    // The language as the frame's menu shows it.
    language_ = commandLanguage();
    platform::ui::FrameWindow* f = this->frame();
    if (f && f->hasMenu()) {
        using namespace resources::need;
        const unsigned offers = Smoothing | Chart | (settings().penSize == 1 ? ThinPen : 0u);
        f->setCommands(offers, offers | Markers | Statistics | CurveAnalysis | CurveTools);
    }
}

// Covers a window destroyed without a close event. After an accepted close finished_ is already
// set and the call returns at once.
ZoomWindow::~ZoomWindow() { finish(false); }

// Takes x as the distance from xOrigin and y as the distance from yMinimum times 1000. With an
// xOrigin of 2 and a yMinimum of 0.010 the point (2.5, 0.012) becomes (0.5, 2).
std::pair<Real, Real> ZoomWindow::toChart(Real x, Real y) const
{
    return {Real(x.value() - scaling_.xOrigin.value()), Real((y.value() - scaling_.yMinimum.value()) * 1000.0L)};
}

long double ZoomWindow::fromChartX(long double chartX) const { return chartX + scaling_.xOrigin.value(); }

void ZoomWindow::curveEdited()
{
    // The smoothed curve becomes the one the pen and colour commands restyle;
    // the unsmoothed curve stays visible.
    setDataSeries(lastEditedSeries());
}

void ZoomWindow::activated()
{
    DataWindow::activated();
    platform::ui::FrameWindow* f = frame();
    // open_ is false after finish(), so a late activation can't undo the menu state set there.
    if (!f || !f->hasMenu() || !open_) return;
    platform::postMessage(f, ToolbarLayout1);
    f->updateCommands(this);
}

unsigned ZoomWindow::commandOffers() const
{
    using namespace resources::need;
    if (!open_) return 0;
    return Smoothing | Statistics | CurveTools | Chart | Copy | (settings().penSize == 1 ? ThinPen : 0u);
}

void ZoomWindow::mouseMoveEvent(QMouseEvent* e)
{
    DataWindow::mouseMoveEvent(e);
    const QPoint p = e->position().toPoint();
    // Events that stay on the same pixel are skipped, which saves rebuilding an unchanged readout.
    if (!diagram() || p == lastMouse_) return;
    lastMouse_ = p;
    // Pixel positions are limited to the 16-bit range before the cast: 40000 becomes 32767.
    auto device = [](int v) { return static_cast<Integer>(std::clamp(v, -32768, 32767)); };
    const long double x = diagram()->XToValue(device(p.x())) + scaling_.xOrigin.value();
    const long double y = std::fabs(diagram()->YToValue(device(p.y())) - scaling_.yFrom.value());
    readout_ = QString::fromStdString(chart::zoomReadout(x, y));
    writeStatusText(frame(), readout_);
}

void ZoomWindow::closeEvent(QCloseEvent* e)
{
    DataWindow::closeEvent(e);
    // If the base class refuses the close, finished_ stays false and the window goes on working.
    if (e->isAccepted()) finish(true);
}

void ZoomWindow::finish(bool interactive)
{
    if (finished_) return;
    // Set before the work starts, so a second call that arrives while the message box is open does
    // nothing.
    finished_ = true;
    if (smoothed()) {
        try {
            // The order matters: the file is complete before the notify window gets the stamp, and
            // the stamp is there before the message. If the write throws, neither is sent.
            const EditedDataStamp stamp = writeEditedData(editedDataPath(), x_.first(), y_.first(), n_);
            // notify_ turns null when the source window has been deleted; the file is written all
            // the same.
            if (notify_) {
                notify_->expectEditedData(stamp);
                platform::postMessage(notify_, EditedDataMessage);
            }
        } catch (const std::exception& e) {
            // The exception ends here in both cases, as it must not leave the destructor; only an
            // interactive close shows it.
            if (interactive)
                platform::ui::messageBox(this,
                                         QString::fromUtf8(
                                             language_ == platform::German
                                                 ? "Die geänderten Daten konnten nicht geschrieben werden.\n%1"
                                                 : "The changed data could not be written.\n%1")
                                             .arg(QString::fromUtf8(e.what())),
                                         QString::fromUtf8(language_ == platform::German ? "Fehler" : "Error"),
                                         platform::ui::mb::IconStop);
        }
    }
    open_ = false;
    // Destroyed without being closed (the frame going away with it): the
    // frame may be half gone, so its menu is left alone.
    platform::ui::FrameWindow* f = interactive ? frame() : nullptr;
    if (f && f->hasMenu()) {
        using namespace resources::need;
        // The window's data commands come back; printing needs a window again.
        const unsigned offers = Save | PrinterSetup | ImportOld | ExportAscii;
        f->setCommands(offers, offers | Print);
    }
}

}  // namespace elvano::chart::ui
