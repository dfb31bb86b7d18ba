/*
 * Opens a molar mass distribution file and shows it as an editable chart in a child window.
 * loadMmd asks for a path and checks the format, openDistributionWindow reads the curve and
 * reports a failed read, and the window's constructor takes ownership of the curve and builds the
 * chart from its scaling. That scaling stays in use afterwards to convert between data values and
 * chart positions. Activation and gaining focus both apply the window's menu rules again.
 */
#include "mmdwindow.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "frame.h"
#include "language.h"
#include "messages.h"
#include "services.h"
#include "svxfilt.h"
#include "commandregister.h"

using res::Command;

namespace evaluation {

namespace {

constexpr int ToolbarLayout1 = 999;

}  // namespace

DistributionWindow::DistributionWindow(platform::FrameWindow* frame, const QString& path,
                                       std::unique_ptr<DistributionCurve> curve)
    : DataWindow(frame, "mmd-window"), path_(path), curve_(std::move(curve))
{
    setWindowTitle(path_);
    chart::setCaption(settings().title, "Molar Mass Distribution");
    chart::setCaption(settings().xTitle, "log M(v)");
    chart::setCaption(settings().yTitle, "w (log M(v)) ");
    // The chart is made at (10, 10, 750, 550).
    resize(770, 570);

    // Read through the member: the parameter was moved from in the initialiser list and is null by
    // now. The caller must pass a curve, as it is dereferenced here unchecked.
    const MmdScaling& s = curve_->scaling;
    setEditableCurve(curve_->X.first(), curve_->Y.first(), static_cast<Integer>(curve_->n));
    enableCurveEditing(CurveSmoothing | CurveGaussianFit | CurveMerge);
    createDiagram(Real(static_cast<long double>(s.xOrigin)), Real(static_cast<long double>(s.xRange)),
                  Real(static_cast<long double>(s.yFrom())), Real(static_cast<long double>(s.yTo())),
                  Real(MmdScaling::XIncrement), Real(s.yIncrement()));
    addMainCurve();
    // The ranges shown from the first resize on; the labels keep the
    // construction offsets.
    setScaling(Real(static_cast<long double>(s.xOrigin)), Real(static_cast<long double>(s.xRange) + 0.5L), Real(0),
               Real(static_cast<long double>(s.ySpan)), Real(0.5L), Real(250));

    // Save and Save as have nothing to do here: the window never writes.
    onCommand(Command::Save, [] {});
    onCommand(Command::SaveAs, [] {});

    // Matched by dataWindowClosed in the destructor, which runs only for a fully constructed
    // window.
    platform::dataWindowOpened();
    applyMenuRules();
}

DistributionWindow::~DistributionWindow() { platform::dataWindowClosed(); }

unsigned DistributionWindow::menuOffers()
{
    using namespace res::need;
    // The curve and chart commands, and the window's copy, print and printer set-up.
    return Curve | CurveTools | Chart | Calculation | Copy | Print | PrinterSetup;
}

std::pair<Real, Real> DistributionWindow::toChart(Real x, Real y) const
{
    const MmdScaling& s = curve_->scaling;
    return {Real(s.chartX(x.value())), Real(s.chartY(y.value()))};
}

// Chart x counts from the scaling's origin, so getting back is a plain addition: with an origin of
// 2, position 1.5 reads as 3.5.
long double DistributionWindow::fromChartX(long double chartX) const { return chartX + curve_->scaling.xOrigin; }

void DistributionWindow::applyMenuRules()
{
    platform::FrameWindow* f = frame();
    if (!f) return;
    // Posted ahead of the menu check, so a frame without a menu still gets it.
    platform::postMessage(f, ToolbarLayout1);
    if (!f->hasMenu()) return;
    f->offerCommands(menuOffers());
    // The style items follow the pen size.
    updatePenMenu();
}

void DistributionWindow::activated()
{
    DataWindow::activated();
    applyMenuRules();
}

void DistributionWindow::focusInEvent(QFocusEvent* e)
{
    DataWindow::focusInEvent(e);
    applyMenuRules();
}

void sizeForChart(platform::MdiChild* window, QSize client)
{
    QMdiSubWindow* sub = window->subWindow();
    // A maximised window (the client maximises every new child while one is
    // maximised) keeps filling the client.
    if (!sub || sub->isMaximized()) return;
    // What the subwindow adds around its content. With a subwindow of 786 x 609 around a 770 x 570
    // window this is 16 x 39, which is added to the wanted client size.
    const QSize frameExtra = sub->size() - window->size();
    QSize wanted = client + frameExtra;
    if (platform::FrameWindow* f = window->frame(); f && f->mdiArea()) {
        const QSize room = f->mdiArea()->viewport()->size();
        // Width and height are limited separately: 786 x 609 in a viewport of 700 x 800 becomes
        // 700 x 609. A viewport with no extent yet is ignored, as it would shrink the window to
        // nothing.
        if (room.width() > 0 && room.height() > 0) wanted = wanted.boundedTo(room);
    }
    sub->resize(wanted);
}

DistributionWindow* openDistributionWindow(platform::FrameWindow* frame, const QString& path)
{
    std::unique_ptr<DistributionCurve> curve;
    try {
        // The file is read before any window exists, so a failure leaves nothing to undo. Only
        // MmdError is reported here; other exceptions pass to the caller.
        curve = loadDistribution(QFile::encodeName(path).toStdString());
    } catch (const MmdError& e) {
        platform::messageBox(frame, QString::fromStdString(e.text(platform::languageOffset())),
                             platform::tr2("Error", "Fehler"), platform::mb::IconStop);
        return nullptr;
    }
    auto* w = new DistributionWindow(frame, path, std::move(curve));
    frame->addChild(w);
    // Comes after addChild because sizeForChart does nothing for a window that has no subwindow.
    sizeForChart(w);
    return w;
}

DistributionWindow* loadMmd(platform::FrameWindow* frame)
{
    platform::FileDialogRequest request;
    request.mode = platform::FileDialogRequest::Open;
    request.owner = frame;
    request.filters = {{QStringLiteral("Elvano MMD Files"), QStringLiteral("*.qzm")}};
    request.filterIndex = 1;
    request.defaultExtension = QStringLiteral("QZM");
    const auto chosen = platform::fileDialog(request);
    // Cancelling gives null without a message, while the failures handled further on give null
    // after a message box.
    if (!chosen) return nullptr;

    // Starts as bad, so a check that leaves the flag untouched counts as a refusal.
    std::uint8_t bad = 1;
    CHECKFILEFORMAT(QFile::encodeName(chosen->path).constData(), MMDFile, &bad);
    if (bad != 0) {
        platform::messageBox(frame,
                             platform::tr2("Input File has unknown File Format !",
                                           "Eingabe Datei besitzt unbekanntes Datei Format !"),
                             platform::tr2("Input Error", "Fehler"), platform::mb::IconExclamation);
        return nullptr;
    }
    return openDistributionWindow(frame, chosen->path);
}

}  // namespace evaluation
