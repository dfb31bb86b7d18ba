/*
 * Runs the HMM extrapolation for a sample and a calibration file and shows the result as two
 * curves in a chart window. The command at the end asks for both files, calculates, moves the
 * result into a new window and then shows the averages and a comparison of the band broadening.
 * The window keeps that result for its whole life, because curve editing works on pointers into
 * it. Screen, print and editing share one mapping to chart coordinates: the natural logarithm is
 * divided by Ln10 and shifted by the x offset, and the height is multiplied by Ln10, reduced by
 * the minimum and scaled by 1000. A change of the mapping has to be made in each of these places.
 */
#include "extrapolation/ui/hmmwindow.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <algorithm>
#include <cmath>

#include "chart/ui/printdiagram.h"
#include "extrapolation/core/spreadingcheck.h"
#include "files/core/family.h"
#include "platform/core/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/extrapolation_dialogs.h"
#include "types/scitext.h"

using elvano::resources::Command;

namespace elvano::extrapolation::ui {

namespace {
// Rounded to seven digits. toChart and fromChartX use the same constant, so the rounding cancels
// on the way there and back.
constexpr long double Ln10 = 2.302585L;
}

HmmWindow::HmmWindow(platform::ui::FrameWindow* frame, const QString& sample, const QString& calibration,
                     HmmResult result, int languageOffset)
    : chart::ui::DataWindow(frame, "extrapolation"),
      sample_(sample),
      calibration_(calibration),
      r_(std::move(result)),
      language_(languageOffset)
{
    setWindowTitle(QStringLiteral("HMM - Extrapolation"));
    chart::ui::setCaption(settings().title, "Molar Mass Distribution");
    chart::ui::setCaption(settings().xTitle, "log M(v)");
    chart::ui::setCaption(settings().yTitle, "w (log M(v))*10\u00b3");
    resize(780, 580);
    // The chart has to exist before a curve is added. These ranges give the labels their offsets,
    // while the scaling set further down decides what is shown.
    createDiagram(r_.xOffset, r_.xTo, std::trunc(r_.min.value() * 1000), 1000, 2.5, r_.yIncrement);
    series1_ = addMainCurve();
    series2_ = diagram()->AddSeries(chart::KindLine, 0, QPen(QColor(255, 0, 0), 2));
    for (const auto& [x, y] : combinedPoints(false)) diagram()->AddPoint(series2_, Real(x), Real(y));
    // On every resize the chart shows 0..x to and 0..y span; the labels keep
    // the offsets of construction.
    setScaling(0, r_.xTo, 0, r_.ySpan, 0.5, r_.yIncrement);
    // The curve commands work on the measured points (the tail of ten points
    // belongs to the combined curve only).
    setEditableCurve(r_.v->first(), r_.f->first(), Integer(std::max(0, r_.n - 10)));
    enableCurveEditing(CurveSmoothing | CurveMerge | CurveZoom);
    // Empty handlers: the window takes these three commands itself and does nothing.
    onCommand(Command::NoAction, [] {});
    onCommand(Command::Save, [] {});
    onCommand(Command::SaveAs, [] {});
}

std::vector<std::pair<long double, long double>> HmmWindow::measuredPoints() const
{
    std::vector<std::pair<long double, long double>> pts;
    const long double mn = r_.min.value();
    // Leaves out 14 points at the start and 15 at the end, so n = 100 gives points 15 to 85. With
    // fewer than 30 points the list is empty.
    for (Integer i = 15; i <= r_.n - 15; ++i)
        pts.emplace_back((*r_.v)[i].value() / Ln10 - r_.xOffset, ((*r_.f)[i].value() * Ln10 - mn) * 1000);
    return pts;
}

// Joins two sources at the junction. With n = 121 and a junction at 40, the screen takes points 2
// to 34 from M and W and 35 to 108 from v and f, then stops. The print takes 2 to 34 from P and Q,
// 35 to 86 from v and f, and 87 to 120 from P and Q again.
std::vector<std::pair<long double, long double>> HmmWindow::combinedPoints(bool forPrint) const
{
    std::vector<std::pair<long double, long double>> pts;
    const long double mn = r_.min.value();
    const Integer n = r_.n;
    for (Integer i = 2; i <= n - 1; ++i) {
        const bool own = forPrint ? (i < r_.junction - 5 || i > n - 35) : i < r_.junction - 5;
        if (own) {
            const Mess& X = forPrint ? *r_.P : *r_.M;
            const Mess& Y = forPrint ? *r_.Q : *r_.W;
            // These arrays are already on the decimal logarithmic scale, so only the offset and
            // the minimum are taken off, without Ln10.
            pts.emplace_back(X[i].value() - r_.xOffset, (Y[i].value() - mn) * 1000);
        } else if (i < n - 12) {
            // On the screen the points from n - 12 on are dropped. In print they never get here,
            // as everything above n - 35 was taken by the branch before.
            pts.emplace_back((*r_.v)[i].value() / Ln10 - r_.xOffset, ((*r_.f)[i].value() * Ln10 - mn) * 1000);
        }
    }
    return pts;
}

std::pair<Real, Real> HmmWindow::toChart(Real v, Real f) const
{
    return {Real(v.value() / Ln10 - r_.xOffset), Real((f.value() * Ln10 - r_.min.value()) * 1000)};
}

// Undoes the x part of toChart: chart position 2 with an offset of 3 gives 5 * 2.302585 =
// 11.512925.
long double HmmWindow::fromChartX(long double chartX) const { return (chartX + r_.xOffset) * Ln10; }

void HmmWindow::addMainCurvePoints(chart::Diagram& d, Integer series)
{
    for (const auto& [x, y] : measuredPoints()) d.AddPoint(series, Real(x), Real(y));
}

void HmmWindow::addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen)
{
    const long double mn = r_.min.value();
    const Integer s1 = d.AddSeries(chart::KindLine, 0, printerPen);
    // The printed curve runs from 2 to n - 11, further than the one on the screen, so
    // measuredPoints cannot be used here. For n = 121 that is 2 to 110 instead of 15 to 106.
    for (Integer i = 2; i <= r_.n - 11; ++i)
        d.AddPoint(s1, Real((*r_.v)[i].value() / Ln10 - r_.xOffset), Real(((*r_.f)[i].value() * Ln10 - mn) * 1000));
    const Integer s2 = d.AddSeries(chart::KindLine, 0, printerPen);
    for (const auto& [x, y] : combinedPoints(true)) d.AddPoint(s2, Real(x), Real(y));
}

void HmmWindow::adjustPrintRequest(chart::ui::PrintRequest& req)
{
    req.xFrom = r_.xOffset;
    req.xTo = r_.xTo;
    req.yFrom = std::trunc(r_.min.value() * 1000);
    req.yTo = std::nearbyint((r_.max.value() - r_.min.value()) * 1000);
    req.xIncrement = 2.5;
    req.yIncrement = r_.yIncrement;
    // Same order as in setScaling: x range, y range, x increment, y increment. Paper gets 100 more
    // units of height than the screen and a fixed y increment of 250.
    req.scaling = std::array<Real, 6>{0, r_.xTo, 0, Real(r_.ySpan + 100), 0.5, 250};
}

void HmmWindow::activated()
{
    chart::ui::DataWindow::activated();
    if (platform::ui::FrameWindow* f = frame()) {
        // The message is only queued, so the commands below are offered before the frame handles
        // it.
        platform::postMessage(f, 999);
        using namespace resources::need;
        f->offerCommands(Smoothing | Chart | Caption | Copy | Print | PrinterSetup);
    }
}

void showExtrapolationResults(QWidget* owner, const HmmResult& r, int languageOffset)
{
    platform::ui::Dialog dlg(owner, resources::extrapolationResults(), languageOffset);
    const auto number = [](long double v) { return QString::fromStdString(svx::formatFixed(v, 12, 0)).trimmed(); };
    const auto ratio = [](long double a, long double b) {
        // A zero divisor shows a dash instead of a number. Otherwise 200000 / 100000 gives 2.000.
        return b != 0 ? QString::fromStdString(svx::formatFixed(a / b, 6, 3)).trimmed() : QStringLiteral("-");
    };
    dlg.setText(11, number(r.Mn.value()));
    dlg.setText(12, number(r.Mw.value()));
    dlg.setText(13, number(r.Mz.value()));
    dlg.setText(14, ratio(r.Mw.value(), r.Mn.value()));
    dlg.setText(15, ratio(r.Mz.value(), r.Mw.value()));
    platform::ui::execDialog(dlg);
}

void showSpreadingComparison(QWidget* owner, const std::string& sample, const std::string& calibration,
                             long double desmearSigma, int lang)
{
    const bool de = lang == platform::German;
    try {
        const std::optional<SpreadingComparison> c = compareSpreading(sample, calibration, desmearSigma);
        // Without a value there is nothing to compare, and the user is not told.
        if (!c) return;
        platform::ui::messageBox(owner, QString::fromStdString(comparisonText(*c, lang)),
                                 de ? QStringLiteral("Bandverbreiterung") : QStringLiteral("Band Broadening"),
                                 platform::ui::mb::Ok | (c->differs ? platform::ui::mb::IconExclamation
                                                                    : platform::ui::mb::IconInformation));
    } catch (const std::exception& e) {
        // A failure here is only reported. The extrapolation is finished by then and its window
        // stays open.
        platform::ui::messageBox(owner,
                                 (de ? QStringLiteral("Die Verbreiterung der Säulen kann nicht gelesen werden:\n%1")
                                     : QStringLiteral("The spreading of the column set cannot be read:\n%1"))
                                     .arg(QString::fromUtf8(e.what())),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
    }
}

HmmWindow* hmmExtrapolationCommand(platform::ui::FrameWindow* frame, int lang)
{
    const bool de = lang == platform::German;
    platform::ui::FileDialogRequest req;
    req.owner = frame;
    req.title = de ? QString::fromUtf8("Öffnen") : QStringLiteral("Open");
    req.filters = {{QStringLiteral("Elvano Input Files"), QStringLiteral("*.qzc")}};
    req.defaultExtension = QStringLiteral("qzc");
    const auto sample = platform::ui::fileDialog(req);
    if (!sample) return nullptr;
    const std::string path = sample->path.toStdString();
    namespace fs = elvano::files;
    // Opening the file for reading also catches one that exists but cannot be read. The file is
    // closed again when f goes out of scope.
    const auto opens = [](const std::string& p) {
        QFile f(QString::fromStdString(p));
        return f.open(QIODevice::ReadOnly);
    };
    // Both signals must have been calculated for this sample. This is checked before the
    // calibration file is asked for, so the user does not choose one in vain.
    if (!opens(fs::existingCompanion(path, fs::ext::ElutionVolume)) ||
        !opens(fs::existingCompanion(path, fs::ext::LallsMass))) {
        platform::ui::messageBox(frame,
                                 de ? QStringLiteral(
                                          "Lalls Signal oder Konzentrationssignal wurde noch nicht berechnet!")
                                    : QStringLiteral("Lalls Signal or Concentration Signal not calculated !"),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
        return nullptr;
    }
    platform::ui::FileDialogRequest cal;
    cal.owner = frame;
    cal.title = de ? QStringLiteral("Kalibrierdatei") : QStringLiteral("Calibration File");
    cal.filters = {{QStringLiteral("Calibration Files"), QStringLiteral("*.kal")}};
    cal.defaultExtension = QStringLiteral("kal");
    const auto calibration = platform::ui::fileDialog(cal);
    if (!calibration) return nullptr;

    // Override cursors are stacked, so this one needs exactly one restore on each way out: in the
    // catch block before the message box, and after success.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    HmmResult result;
    try {
        result = runHmmExtrapolation(path, calibration->path.toStdString());
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        // A failed step is told in the window's language.
        const std::string why = resources::errorText(e, lang);
        platform::ui::messageBox(frame,
                                 (de ? QStringLiteral("Die Extrapolation ist nicht möglich:\n%1")
                                     : QStringLiteral("The extrapolation is not possible:\n%1"))
                                     .arg(QString::fromStdString(why)),
                                 de ? QStringLiteral("Fehler") : QStringLiteral("Error"), platform::ui::mb::IconStop);
        return nullptr;
    }
    QApplication::restoreOverrideCursor();
    // The result is moved into the window, so everything below reads it through w->result() and no
    // longer from the local variable.
    auto* w = new HmmWindow(frame, sample->path, calibration->path, std::move(result), lang);
    w->resize(780, 590);  // the frame adds its title bar and border and keeps it inside the client
    // The window joins the frame before the two dialogs are shown, so the curves are already in
    // place when the figures appear.
    frame->addChild(w);
    showExtrapolationResults(frame, w->result(), lang);
    showSpreadingComparison(frame, path, calibration->path.toStdString(), w->result().sigma.value(), lang);
    return w;
}

}  // namespace elvano::extrapolation::ui
