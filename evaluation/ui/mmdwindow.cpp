/*
 * Opens one stored distribution as a chart window, marks its averages on the chart and can overlay
 * the cumulative curve. loadMmd asks for a file and checks its format, then openDistributionWindow
 * loads it, builds the window and adds it to the frame. The constructor forms the averages, and
 * paintEvent draws them over the finished chart. The curve arrays count from 1 and go to the core
 * functions as first element and count, while the vector of cumulative weights counts from 0.
 * sizeForChart also serves the graphics editor.
 */
#include "evaluation/ui/mmdwindow.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "libs/svxfilt/svxfilt.h"
#include "platform/core/language.h"
#include "platform/core/messages.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"

using elvano::resources::Command;

namespace elvano::evaluation::ui {

namespace {

constexpr int ToolbarLayout1 = 999;

}  // namespace

DistributionWindow::DistributionWindow(platform::ui::FrameWindow* frame, const QString& path,
                                       std::unique_ptr<DistributionCurve> curve)
    : DataWindow(frame, "mmd-window"), path_(path), curve_(std::move(curve))
{
    setWindowTitle(path_);
    chart::ui::setCaption(settings().title, "Molar Mass Distribution");
    chart::ui::setCaption(settings().xTitle, "log M(v)");
    // The chart shows 1000 w; the title says so, as the extrapolation window does.
    chart::ui::setCaption(settings().yTitle, "w (log M(v))*10\u00b3");
    // The chart is made at (10, 10, 750, 550).
    resize(770, 570);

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

    // When this yields no averages, averageLines and averageColumn return nothing and paintEvent
    // stops after the plain chart.
    averages_ = distributionAverages(curve_->X.first(), curve_->Y.first(), curve_->n);

    platform::ui::dataWindowOpened();
    applyMenuRules();
}

// Order 0 to 3 is Mn, Mw, Mz, Mp; the name and colour arrays below must keep it. Any other index
// gives Mp, so averageColumn checks the range itself.
long double DistributionWindow::averageOf(int i) const
{
    if (!averages_) return 0;
    switch (i) {
    case 0: return averages_->Mn;
    case 1: return averages_->Mw;
    case 2: return averages_->Mz;
    default: return averages_->Mp;
    }
}

std::optional<int> DistributionWindow::averageColumn(int i) const
{
    if (!averages_ || !diagram() || i < 0 || i > 3) return std::nullopt;
    // The axis is logarithmic: an average of 100000 g/mol lies at log 5. The test above also keeps
    // the 0 that averageOf gives without averages away from log10, which would return minus
    // infinity.
    const long double lg = std::log10(averageOf(i));
    return int(diagram()->XToPixel(Real(curve_->scaling.chartX(lg))));
}

QStringList DistributionWindow::averageLines() const
{
    QStringList lines;
    if (!averages_) return lines;
    const char* names[] = {"Mn", "Mw", "Mz", "Mp"};
    // Rounded to whole g/mol: 123456.7 reads 123457. The result has four lines or none, which
    // paintEvent relies on when it indexes its colours.
    for (int i = 0; i < 4; ++i)
        lines
            << QStringLiteral("%1 = %2 g/mol").arg(QString::fromLatin1(names[i])).arg(double(averageOf(i)), 0, 'f', 0);
    return lines;
}

void DistributionWindow::paintEvent(QPaintEvent* e)
{
    DataWindow::paintEvent(e);
    const chart::Diagram* d = diagram();
    if (!averages_ || !d) return;
    QPainter p(this);
    p.setFont(chartFont());
    const QFontMetrics fm(chartFont());
    // Dashed lines from the axis to the top of the data, each named at its top.
    const int top = d->originY() - int(d->yTo() * d->yScale());
    const QColor colours[] = {QColor(0, 128, 0), QColor(200, 0, 0), QColor(128, 0, 128), QColor(0, 0, 0)};
    const char* names[] = {"Mn", "Mw", "Mz", "Mp"};
    // Each name takes the first row in which it touches no other name.
    std::vector<QRect> taken;
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> x = averageColumn(i);
        if (!x) continue;
        const QString name = QString::fromLatin1(names[i]);
        const int w = fm.horizontalAdvance(name);
        QRect r(*x - w / 2, top, w, fm.height());
        // Four rows are enough: a name blocks one row at most, and no more than three are placed
        // before the last. The 3 pixels added at each side keep neighbours in one row from
        // touching.
        for (int row = 0; row < 4; ++row) {
            r.moveTop(top + row * fm.height());
            const QRect room = r.adjusted(-3, 0, 3, 0);
            if (std::none_of(taken.begin(), taken.end(), [&room](const QRect& t) { return t.intersects(room); })) break;
        }
        taken.push_back(r);
        p.setPen(QPen(colours[i], 1, Qt::DashLine));
        p.drawLine(*x, d->originY(), *x, r.bottom() + 1);
        p.drawText(r.left(), r.top() + fm.ascent(), name);
    }
    // The box of the values, at the right below the title.
    const QStringList lines = averageLines();
    int w = 0;
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    // The box ends 14 pixels before the right edge of the chart whatever the text width: with w =
    // 100 and the edge at 760 it starts at 630 and is 116 wide.
    const QRect box(d->left() + d->width() - w - 30, d->top() + 2 * fm.height() + 8, w + 16,
                    lines.size() * fm.height() + 10);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(box);
    for (int i = 0; i < int(lines.size()); ++i) {
        p.setPen(colours[i]);
        p.drawText(box.left() + 8, box.top() + 5 + fm.ascent() + i * fm.height(), lines[int(i)]);
    }
}

void DistributionWindow::showCumulative(bool on)
{
    chart::Diagram* d = diagram();
    // Asking for the state already shown changes nothing; otherwise a second call with true would
    // add another series and lose the identifier of the first.
    if (!d || on == cumulativeShown()) return;
    if (!on) {
        d->RemoveSeries(cumulativeSeries_);
        cumulativeSeries_ = 0;
        repaintChart();
        return;
    }
    const std::vector<long double> f = cumulativeWeight(curve_->X.first(), curve_->Y.first(), curve_->n);
    cumulativeSeries_ = d->AddSeries(chart::KindLine, 0, curvePen(QColor(255, 128, 0)));
    // The fractions are stretched to the height of the chart: 0.5 with a ySpan of 1000 is drawn at
    // 500. f[0] belongs to X[1].
    const long double span = static_cast<long double>(curve_->scaling.ySpan);
    for (int i = 0; i < curve_->n; ++i)
        d->AddPoint(cumulativeSeries_, Real(curve_->scaling.chartX(curve_->X[i + 1].value())),
                    Real(f[std::size_t(i)] * span));
    repaintChart();
}

void DistributionWindow::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* a = menu.addAction(commandLanguage() == platform::German ? QStringLiteral("Kumulative Kurve")
                                                                      : QStringLiteral("Cumulative Curve"));
    a->setCheckable(true);
    a->setChecked(cumulativeShown());
    // exec waits for the choice and returns null when the menu is dismissed, which never equals a.
    // The new state comes from the window, not from the action's own check mark.
    if (menu.exec(e->globalPos()) == a) showCumulative(!cumulativeShown());
}

DistributionWindow::~DistributionWindow() { platform::ui::dataWindowClosed(); }

unsigned DistributionWindow::menuOffers()
{
    using namespace resources::need;
    // The curve and chart commands, and the window's copy, print and printer set-up.
    return Curve | CurveTools | Chart | Calculation | Copy | Print | PrinterSetup;
}

std::pair<Real, Real> DistributionWindow::toChart(Real x, Real y) const
{
    const MmdScaling& s = curve_->scaling;
    return {Real(s.chartX(x.value())), Real(s.chartY(y.value()))};
}

// Undoes the x shift of toChart: chart value 2.5 with an origin of 3 is log M 5.5.
long double DistributionWindow::fromChartX(long double chartX) const { return chartX + curve_->scaling.xOrigin; }

void DistributionWindow::applyMenuRules()
{
    platform::ui::FrameWindow* f = frame();
    if (!f) return;
    // Posted before the menu test, so a frame without a menu still gets it.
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

void sizeForChart(platform::ui::MdiChild* window, QSize client)
{
    QMdiSubWindow* sub = window->subWindow();
    // A maximised window (the client maximises every new child while one is
    // maximised) keeps filling the client.
    if (!sub || sub->isMaximized()) return;
    // What the border and title bar add: a subwindow of 786 x 609 around a window of 770 x 570
    // gives 16 x 39, which is added to the wanted client size.
    const QSize frameExtra = sub->size() - window->size();
    QSize wanted = client + frameExtra;
    if (platform::ui::FrameWindow* f = window->frame(); f && f->mdiArea()) {
        const QSize room = f->mdiArea()->viewport()->size();
        // boundedTo takes the smaller value per direction: 786 x 609 in a room of 780 x 700
        // becomes 780 x 609. An empty viewport is passed over, as it would shrink the window to
        // nothing.
        if (room.width() > 0 && room.height() > 0) wanted = wanted.boundedTo(room);
    }
    sub->resize(wanted);
}

DistributionWindow* openDistributionWindow(platform::ui::FrameWindow* frame, const QString& path)
{
    std::unique_ptr<DistributionCurve> curve;
    try {
        // MmdError is the one failure reported here; other exceptions pass to the caller. No
        // window exists yet, so nothing has to be undone.
        curve = loadDistribution(QFile::encodeName(path).toStdString());
    } catch (const MmdError& e) {
        platform::ui::messageBox(frame, QString::fromStdString(e.text(platform::languageOffset())),
                                 platform::tr2("Error", "Fehler"), platform::ui::mb::IconStop);
        return nullptr;
    }
    auto* w = new DistributionWindow(frame, path, std::move(curve));
    frame->addChild(w);
    sizeForChart(w);
    return w;
}

DistributionWindow* loadMmd(platform::ui::FrameWindow* frame)
{
    platform::ui::FileDialogRequest request;
    request.mode = platform::ui::FileDialogRequest::Open;
    request.owner = frame;
    request.filters = {{QStringLiteral("Elvano MMD Files"), QStringLiteral("*.qzm")}};
    request.filterIndex = 1;
    request.defaultExtension = QStringLiteral("QZM");
    const auto chosen = platform::ui::fileDialog(request);
    if (!chosen) return nullptr;

    // Starts as bad, so a check that returns without writing the flag counts as an unknown format.
    std::uint8_t bad = 1;
    CHECKFILEFORMAT(QFile::encodeName(chosen->path).constData(), MMDFile, &bad);
    if (bad != 0) {
        platform::ui::messageBox(frame,
                                 platform::tr2("Input File has unknown File Format !",
                                               "Eingabe Datei besitzt unbekanntes Datei Format !"),
                                 platform::tr2("Input Error", "Fehler"), platform::ui::mb::IconExclamation);
        return nullptr;
    }
    return openDistributionWindow(frame, chosen->path);
}

}  // namespace elvano::evaluation::ui
