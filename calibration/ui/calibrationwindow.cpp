/*
 * Shows a calibration as lg Mp over elution volume and lets the user fit, smooth, transform and
 * save it. Opening checks the file format, reads the points and refuses an empty curve before a
 * window is built. The window then works on its own copy of the curve: a fit or smoothing replaces
 * the points in that copy, so a later save writes the changed points. Chart series hold
 * coordinates relative to a scaling taken once from the opened curve, which keeps the standards,
 * fitted lines and residuals on one volume axis. A successful fit also records a model text that
 * saving puts in a companion file, and a quality line for the status display.
 */
#include "calibration/ui/calibrationwindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <algorithm>

#include "calibration/ui/calvalues.h"
#include "calibration/ui/residualchart.h"
#include "calibration/ui/spreadingdialog.h"
#include "chart/core/devicecontext.h"
#include "chart/ui/curvedialogs.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "libs/svxfilt/svxfilt.h"
#include "platform/core/language.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/broadening_dialogs.h"
#include "resources/core/calibration_dialogs.h"
#include "resources/core/commandregister.h"
#include "types/scitext.h"

using elvano::resources::Command;

using elvano::platform::tr2;

namespace elvano::calibration::ui {

namespace {

// Raised in the window's constructor and lowered in its destructor, so a window that is closed but
// not yet destroyed still counts.
int g_openWindows = 0;

// The edited-data merge message of the data windows; a calibration window
// has no edited data and ignores it.
[[maybe_unused]] constexpr int EditedDataMessage = 0x2710;
// The data windows' request for toolbar layout 1.
constexpr int ToolbarLayout1 = 999;

QString hintCaption() { return tr2("Hint", "Hinweis"); }
QString errorCaption() { return tr2("Error", "Fehler"); }

// Turns the reason carried by a refused fit into a message in the user's language. The switch has
// no default branch; a reason without a case falls through to the exception's own text, so the
// user still gets a message.
QString refusalText(const FitRefused& e)
{
    switch (e.reason()) {
    case FitRefused::NoPoints:
        return tr2("The calibration holds no points, so there is nothing to fit.",
                   "Die Kalibrierung enthält keine Punkte; es gibt nichts anzupassen.");
    case FitRefused::WrongOrder:
        return tr2(
            "The calibration file lists the elution volumes in increasing order.\n"
            "The fit needs them in decreasing order (increasing molar mass).\n"
            "The points have been left unchanged.",
            "Die Kalibrierdatei enthält die Elutionsvolumina in steigender Reihenfolge.\n"
            "Der Fit braucht sie in fallender Reihenfolge (steigende Molmasse).\n"
            "Die Punkte bleiben unverändert.");
    case FitRefused::TooFewPoints:
        return tr2("A fit needs at least two calibration points.", "Ein Fit braucht mindestens zwei Kalibrierpunkte.");
    case FitRefused::EqualVolumes:
        return tr2("The fit is not possible: points with the same elution volume leave it undefined.",
                   "Der Fit ist nicht möglich: Punkte mit gleichem Elutionsvolumen lassen ihn unbestimmt.");
    case FitRefused::NotMonotonic:
        return tr2("The spline needs the elution volumes to decrease from line to line of the calibration file.",
                   "Der Spline braucht von Zeile zu Zeile der Kalibrierdatei fallende Elutionsvolumina.");
    case FitRefused::GridCapacity:
        return tr2("The fit grid of 0.2 ml would hold more than 5000 points.",
                   "Das Fit-Raster von 0.2 ml hätte mehr als 5000 Punkte.");
    case FitRefused::OutOfRange:
        return tr2("A fitted value lies beyond the range of numbers the program can store.",
                   "Ein angepasster Wert liegt außerhalb des speicherbaren Zahlenbereichs.");
    }
    return QString::fromStdString(e.what());
}

// The empty string at the end is reached just for a value outside the four listed kinds; a new
// FitKind needs its own case here or the status line starts without a name.
QString fitName(FitKind kind)
{
    switch (kind) {
    case FitKind::Linear: return tr2("Linear fit", "Linearer Fit");
    case FitKind::Polynomial: return tr2("Polynom fit", "Polynom Fit");
    case FitKind::Spline: return tr2("Splines", "Splines");
    case FitKind::LeastSquares: return tr2("Least-squares polynomial", "Ausgleichspolynom");
    }
    return QString();
}

// Builds the one-line summary shown after a fit. Volume and deviation get fixed decimals, and the
// percentage keeps its sign, so 2.3 appears as +2.30.
QString qualityText(FitKind kind, int degree, const FitQuality& q)
{
    // R² is optional in the result; a dash stands in when the fit supplies none.
    const QString r2 = q.r2 ? QString::number(static_cast<double>(*q.r2), 'f', 5) : QStringLiteral("-");
    QString name = fitName(kind);
    // The degree is added for the least-squares kind alone, for example "Least-squares polynomial
    // (3)", because the other fits are started without a degree chosen by the user.
    if (kind == FitKind::LeastSquares) name += QStringLiteral(" (%1)").arg(degree);
    // The five texts go into one arg call, which replaces the place markers in a single pass.
    // Chained calls would search the text already inserted again.
    return tr2("%1: R² = %2, largest deviation %3 in lg M (%4 % of M) at %5 ml",
               "%1: R² = %2, größte Abweichung %3 in lg M (%4 % von M) bei %5 ml")
        .arg(name, r2, QString::number(static_cast<double>(q.maxDeviation), 'f', 4),
             QString::asprintf("%+.2f", static_cast<double>(q.maxPercent)),
             QString::number(static_cast<double>(q.atVolume), 'f', 2));
}

// Shared by reading and writing; the flag selects the wording. Path and detail are passed in one
// arg call so that a sequence such as %2 inside a file name is not mistaken for the second place
// marker.
void fileErrorMessage(QWidget* owner, const QString& path, const files::FileError& e, bool writing)
{
    const QString detail = QString::fromStdString(e.detail());
    platform::ui::messageBox(owner,
                             (writing ? tr2("The calibration file %1 could not be written:\n%2",
                                            "Die Kalibrierdatei %1 konnte nicht geschrieben werden:\n%2")
                                      : tr2("The calibration file %1 could not be read:\n%2",
                                            "Die Kalibrierdatei %1 konnte nicht gelesen werden:\n%2"))
                                 .arg(path, detail),
                             errorCaption(), platform::ui::mb::IconStop);
}

}  // namespace

// ---- transformation dialog --------------------------------------------------

TransformationDialog::TransformationDialog(QWidget* parent, int languageOffset, const Texts& transfer)
    : platform::ui::Dialog(parent, resources::transformationDialog(), languageOffset), transfer_(transfer)
{
}

// Relies on the four edit fields having consecutive control ids from TransformKStandard on. The
// same index order is used when the texts are read back and when the constants are checked, so
// these three loops have to change together.
void TransformationDialog::setupWindow()
{
    for (int i = 0; i < 4; ++i) setText(resources::TransformKStandard + i, transfer_[static_cast<std::size_t>(i)]);
}

// Returns the fields as typed, not the parsed numbers, so that the next dialog opens with exactly
// the user's own notation.
TransformationDialog::Texts TransformationDialog::texts() const
{
    Texts t;
    for (int i = 0; i < 4; ++i) t[static_cast<std::size_t>(i)] = text(resources::TransformKStandard + i);
    return t;
}

// Runs in two stages: first each field must parse and fit into a Real, then the four constants are
// checked together. A failure in either stage shows a message and returns false. constants_ is
// assigned after both have passed, so a refused entry leaves its previous value.
bool TransformationDialog::canClose()
{
    const bool de = language() == platform::German;
    std::array<long double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        Real r;
        // Parsing uses long double, which can accept a number that Real cannot hold; tryFrom
        // catches that case and both failures give the same message.
        if (!svx::parseNumber(text(resources::TransformKStandard + i).toStdString(), v[static_cast<std::size_t>(i)]) ||
            !Real::tryFrom(v[static_cast<std::size_t>(i)], &r)) {
            platform::ui::messageBox(this,
                                     de ? QStringLiteral("Ungültiges EingabeFormat !")
                                        : QStringLiteral("Invalid Numeric Format !"),
                                     de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"),
                                     platform::ui::mb::IconExclamation);
            return false;
        }
        // The value is taken back from the Real, so the check below and the later transformation
        // use the number as stored, including any rounding by that type.
        v[static_cast<std::size_t>(i)] = r.value();
    }
    // The array order must match the member order of MarkHouwink, as the aggregate is filled by
    // position.
    const MarkHouwink c{v[0], v[1], v[2], v[3]};
    // The limits named in the messages are strict: K = 0 is refused, and so is a = -1, because 1 +
    // a would then be 0.
    if (const auto problem = checkConstants(c)) {
        QString t;
        int field = resources::TransformKStandard;
        switch (*problem) {
        case ConstantsProblem::KStandard:
        case ConstantsProblem::KSample:
            t = de ? QStringLiteral("Die Konstante K muss größer als 0 sein.")
                   : QStringLiteral("The constant K must be greater than 0.");
            field =
                *problem == ConstantsProblem::KStandard ? resources::TransformKStandard : resources::TransformKSample;
            break;
        case ConstantsProblem::AStandard:
        case ConstantsProblem::ASample:
            t = de ? QStringLiteral("Die Konstante a muss größer als -1 sein (1 + a > 0).")
                   : QStringLiteral("The constant a must be greater than -1 (1 + a > 0).");
            field =
                *problem == ConstantsProblem::AStandard ? resources::TransformAStandard : resources::TransformASample;
            break;
        }
        platform::ui::messageBox(this, t, de ? QStringLiteral("Fehler") : QStringLiteral("Input Error"),
                                 platform::ui::mb::IconExclamation);
        // The cursor goes to the field that broke the rule, which the switch has picked separately
        // for standard and sample.
        focusControl(field);
        return false;
    }
    constants_ = c;
    return true;
}

// Help is handled here and returns early, leaving the dialog open; other buttons go on to the base
// class.
void TransformationDialog::onCommand(int id)
{
    if (id == platform::IDHELP) {
        platform::ui::services().help->showHandbook(this, QStringLiteral("index"));
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

// ---- polynomial degree dialog ------------------------------------------------

PolynomialDegreeDialog::PolynomialDegreeDialog(QWidget* parent, int languageOffset, int degree)
    : platform::ui::Dialog(parent, resources::polynomialDegreeDialog(), languageOffset), degree_(degree)
{
}

// List positions are degrees counted from MinFitDegree, the mapping that canClose reverses. With a
// minimum of 2, degree 4 would sit at index 2. The clamp keeps the preselection inside the list
// even if the degree passed in lies outside the permitted range.
void PolynomialDegreeDialog::setupWindow()
{
    clearItems(resources::PolynomialDegree);
    for (int d = MinFitDegree; d <= MaxFitDegree; ++d) addItem(resources::PolynomialDegree, QString::number(d));
    setCurrentIndex(resources::PolynomialDegree, std::clamp(degree_, MinFitDegree, MaxFitDegree) - MinFitDegree);
}

bool PolynomialDegreeDialog::canClose()
{
    const int index = currentIndex(resources::PolynomialDegree);
    // A negative index means that nothing is selected; degree_ then stays as it was.
    if (index < 0) return false;
    degree_ = MinFitDegree + index;
    return true;
}

void PolynomialDegreeDialog::onCommand(int id)
{
    if (id == platform::IDHELP) {
        platform::ui::services().help->showHandbook(this, QStringLiteral("calibration"));
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

// ---- window -----------------------------------------------------------------

CalibrationWindow::CalibrationWindow(platform::ui::FrameWindow* frame, const QString& path,
                                     const CalibrationCurve& curve, StatusSink status)
    : DataWindow(frame, "calibration"),
      fileName_(path),
      curve_(std::make_unique<CalibrationCurve>(curve)),
      scaling_(scalingOf(curve)),
      status_(std::move(status))
{
    // Both open-window counts, the local one and the platform's, are raised here and lowered in
    // the destructor, so the pairs must stay balanced.
    ++g_openWindows;
    platform::ui::dataWindowOpened();
    setWindowTitle(path + QStringLiteral("Calib.- Data"));
    // The window shows lg Mp over the elution volume.
    chart::ui::setCaption(settings().title, commandLanguage() == platform::German ? "Kalibrierung" : "Calibration");
    chart::ui::setCaption(settings().xTitle, "v / ml");
    chart::ui::setCaption(settings().yTitle, "lg Mp");

    // The curve is set and the diagram created before any series is added, since the calls below
    // reach the diagram through diagram().
    setCurve(curve_->X.first(), curve_->Y.first(), curve_->n);
    createDiagram(Real(static_cast<long double>(scaling_.xOrigin)), Real(static_cast<long double>(scaling_.xRange)),
                  Real(static_cast<long double>(scaling_.yOrigin)), Real(static_cast<long double>(scaling_.yTo)),
                  Real(2.5L), Real(1));
    // The ranges the user sees on every resize, labelled from the origins.
    setScaling(Real(0), Real(static_cast<long double>(scaling_.xRange + 1)), Real(0),
               Real(static_cast<long double>(scaling_.ySpan + 1)), Real(1), Real(1));
    addMainCurve();
    // The crosses are filled here from the points as read. fit and smoothing do not touch this
    // series, so the original standards stay visible for comparison.
    crossSeries_ = diagram()->AddSeries(chart::KindCross, 10, QPen(QColor(255, 0, 0)));
    addCurvePoints(*diagram(), crossSeries_);
    residuals_ = new ResidualChart(this);
    // Lets the residual chart place its points under those of the main chart. The volume is made
    // relative to the origin, converted to a pixel by the diagram, then shifted by the residual
    // chart's own left edge. With a left edge of 10, pixel 110 becomes 100. A negative pixel is
    // reported as -1. The edge is read at each call, so a resize needs no new callback.
    residuals_->setAbscissa([this](long double v) {
        const Integer x = diagram()->XToPixel(Real(v - static_cast<long double>(scaling_.xOrigin)));
        return x < 0 ? -1 : x - residuals_->x();
    });
    // Stays hidden until the first successful fit; while it is hidden, layoutCharts leaves the
    // main diagram's bounds alone.
    residuals_->hide();

    installCommands();
    updateMenu();
}

CalibrationWindow::~CalibrationWindow()
{
    --g_openWindows;
    platform::ui::dataWindowClosed();
}

int CalibrationWindow::openCount() { return g_openWindows; }

// Binds menu commands to this window's methods. The results of save and saveAs are dropped here,
// as both report file errors to the user themselves.
void CalibrationWindow::installCommands()
{
    onCommand(CmLinearFit, [this] { fit(FitKind::Linear); });
    onCommand(CmPolynomialFit, [this] { fit(FitKind::Polynomial); });
    onCommand(CmSplineFit, [this] { fit(FitKind::Spline); });
    onCommand(CmLeastSquaresFit, [this] { leastSquaresFit(); });
    onCommand(CmTransformation, [this] { transformation(); });
    onCommand(CmSave, [this] { save(); });
    onCommand(CmSaveAs, [this] { saveAs(); });
    onCommand(CmSmoothing, [this] { smoothing(); });
    onCommand(resources::Command::ColumnSpreading,
              [this] { editColumnSpreading(this, platform::languageOffset(), fileName_); });
    // Commands of the signal windows do nothing while a calibration window
    // is active.
    for (platform::ui::CommandId c :
         {Command::StartCalculation, Command::ShowNoiseStatistics, Command::StatisticsCalculation, Command::GaussianFit,
          Command::CurveTool4, Command::SetMarkers})
        onCommand(c, [] {});
}

// Called on construction and again on each activation, because the menu belongs to the frame and
// is shared with other windows. A frame without a menu is left alone.
void CalibrationWindow::updateMenu()
{
    platform::ui::FrameWindow* f = frame();
    if (!f || !f->hasMenu()) return;
    using namespace resources::need;
    f->offerCommands(Save | CalibrationFits | Smoothing | Print | PrinterSetup | Copy | Chart | Caption | ExportAscii);
    f->enableCommand(Command::LinearFit, true);
    updatePenMenu();
}

// Keeps the fit commands on offer for as long as this window is open; closed_ ends that before the
// object itself is destroyed.
unsigned CalibrationWindow::standingOffers() const { return closed_ ? 0u : resources::need::CalibrationFits; }

void CalibrationWindow::activated()
{
    DataWindow::activated();
    updateMenu();
    // Posted rather than sent, so the frame handles the toolbar change after this activation has
    // returned.
    if (frame()) platform::postMessage(frame(), ToolbarLayout1);
    // Brings back the result of this window's last fit, since another window may have written to
    // the status display in the meantime.
    if (!qualityText_.isEmpty()) showStatus(qualityText_);
}

void CalibrationWindow::showStatus(const QString& text)
{
    if (status_) status_(text);
}

bool CalibrationWindow::onMessage(int message, std::intptr_t wParam, std::intptr_t lParam)
{
    if (message == EditedDataMessage) return true;
    return DataWindow::onMessage(message, wParam, lParam);
}

// A left click is accepted and goes no further, so the base class's left-button handling does not
// run in this window. Other buttons keep their usual behaviour.
void CalibrationWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    DataWindow::mousePressEvent(e);
}

// The base class decides first whether the window may close; if it refuses, the commands and
// closed_ stay as they are.
void CalibrationWindow::closeEvent(QCloseEvent* e)
{
    DataWindow::closeEvent(e);
    // The calibration commands go grey with the last calibration window.
    if (!e->isAccepted()) return;
    // Must be set before the frame is asked for its offers, so that standingOffers of this window
    // already yields 0 instead of keeping the fit commands enabled.
    closed_ = true;
    if (frame() && frame()->hasMenu())
        frame()->setCommands(frame()->commandOffers(nullptr), resources::need::CalibrationFits);
}

void CalibrationWindow::resizeEvent(QResizeEvent* e)
{
    DataWindow::resizeEvent(e);
    layoutCharts();
}

void CalibrationWindow::layoutCharts()
{
    // With residuals the curve keeps the upper two thirds of the window and
    // the residual chart takes the rest, on the same volume range.
    if (!residuals_ || residuals_->isHidden() || !diagram()) return;
    // For a window of 640 by 480 the split is at 320: the diagram gets a width of 620 and a height
    // of 300, and the residual chart starts at 320 with a height of 150. The max calls keep very
    // small windows from producing negative sizes.
    const int split = height() * 2 / 3;
    diagram()->SetBounds(10, 10, static_cast<Integer>(std::max(0, width() - 20)),
                         static_cast<Integer>(std::max(0, split - 20)));
    residuals_->setGeometry(10, split, std::max(0, width() - 20), std::max(0, height() - split - 10));
}

// Subtracts the origins because the axes run from 0 and carry labels counted from the origins.
// With an x origin of 10, a volume of 12.5 is plotted at 2.5. Whatever is added to the diagram
// must use the same shift. The curve's arrays count from 1.
void CalibrationWindow::addCurvePoints(chart::Diagram& d, Integer series) const
{
    const long double xo = static_cast<long double>(scaling_.xOrigin);
    const long double yo = static_cast<long double>(scaling_.yOrigin);
    for (Integer i = 1; i <= curve_->n; ++i)
        d.AddPoint(series, Real(curve_->X[i].value() - xo), Real(curve_->Y[i].value() - yo));
}

void CalibrationWindow::addMainCurvePoints(chart::Diagram& d, Integer series) { addCurvePoints(d, series); }

// Copies the points straight from the screen series, which are already relative to the origins, so
// they must not be shifted again.
void CalibrationWindow::addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen)
{
    // Every curve of the screen chart, in its order, with the printer pen;
    // the standards stay crosses, scaled like the printer font.
    if (!diagram()) return;
    for (const chart::DiagramSeries& s : diagram()->series()) {
        const bool cross = s.kind == chart::KindCross;
        // Integer arithmetic: a cross of size 10 prints with size 10 * 254 / 72 = 35. Multiplying
        // first matters, as 10 / 72 alone would be 0. Other series get size 0.
        const Integer id = d.AddSeries(cross ? chart::KindCross : chart::KindLine,
                                       cross ? static_cast<Integer>(s.size * 254 / 72) : 0, printerPen);
        for (const chart::DiagramPoint& p : s.points) d.AddPoint(id, p.X, p.Y);
    }
}

// ---- commands ---------------------------------------------------------------

void CalibrationWindow::leastSquaresFit()
{
    // degree_ lives in the window, so the dialog opens with the degree last confirmed; Cancel
    // leaves it unchanged.
    PolynomialDegreeDialog d(this, platform::languageOffset(), degree_);
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    degree_ = d.degree();
    fit(FitKind::LeastSquares, degree_);
}

// Common path of the four fit commands. fitCurve works on the current points and returns a
// separate result, so when it refuses, the curve, the last quality text and the residuals stay as
// they were and the user just sees the reason.
void CalibrationWindow::fit(FitKind kind, int degree)
{
    try {
        auto r = std::make_unique<FitResult>(fitCurve(*curve_, kind, degree));
        *curve_ = r->curve;
        setCurve(curve_->X.first(), curve_->Y.first(), curve_->n);
        qualityText_ = qualityText(kind, degree, r->quality);
        fittedModel_ = r->model;
        const long double xo = static_cast<long double>(scaling_.xOrigin);
        // The residuals get the same range as the main axis, but in absolute volumes: with origin
        // 10 and range 20 the main axis runs from 0 to 21 and this one from 10 to 31.
        residuals_->setResiduals(r->quality.residuals, xo, xo + static_cast<long double>(scaling_.xRange + 1));
        // The chart has to be shown before layoutCharts runs, because that method returns at once
        // while it is hidden.
        residuals_->show();
        layoutCharts();
    } catch (const FitRefused& e) {
        platform::ui::messageBox(this, refusalText(e), hintCaption(), platform::ui::mb::IconExclamation);
        return;
    }
    // The main curve now shows the fitted points; the crosses of the
    // standards stay.
    rebuildMainCurve();
    showStatus(qualityText_);
}

void CalibrationWindow::transformation()
{
    TransformationDialog d(this, platform::languageOffset(), transfer_);
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    // Remembered as soon as the dialog is confirmed, so the entries reappear next time even if the
    // calculation below fails.
    transfer_ = d.texts();
    std::vector<Real> transformed;
    try {
        // Computed into a separate vector first; if this throws, no ordinate of the curve has been
        // changed yet.
        transformed = transformedOrdinates(*curve_, d.constants());
    } catch (const std::exception&) {
        platform::ui::messageBox(
            this,
            tr2("With these constants the transformed molar masses lie beyond the range of numbers "
                "the program can store.",
                "Mit diesen Konstanten liegen die transformierten Molmassen außerhalb des "
                "speicherbaren Zahlenbereichs."),
            errorCaption(), platform::ui::mb::IconExclamation);
        return;
    }
    // The transformed calibration is saved under a new name; the window
    // keeps showing the calibration of the standards.
    auto kept = std::make_unique<Mess>(curve_->Y);
    // The vector counts from 0 and the curve from 1, so Y[1] takes transformed[0]. saveAs writes
    // the contents of curve_, which is why the values have to be placed there for the duration of
    // the call.
    for (Integer i = 1; i <= curve_->n; ++i) curve_->Y[i] = transformed[static_cast<std::size_t>(i - 1)];
    saveAs();
    // The original ordinates come back whether the file was written, the dialog was cancelled or
    // writing failed, so the result of saveAs is not needed.
    curve_->Y = *kept;
}

// Writes the curve first and then, if there is a fitted model, its entry in the companion file.
// True means that both steps succeeded. If the second one fails, the calibration file has already
// been written although the method returns false.
bool CalibrationWindow::writeTo(const QString& path)
{
    const QString text = tr2("Saving Calibration Data", "Speichere Kalibrier Daten");
    try {
        // Reports progress through the status display; the line number is padded to four places so
        // the text keeps its width while counting.
        writeCalibrationCurve(path.toStdString(), *curve_,
                              [&](int line) { showStatus(QStringLiteral("%1   %2").arg(text).arg(line, 4)); });
    } catch (const files::FileError& e) {
        fileErrorMessage(this, path, e, true);
        return false;
    }
    // The points of a fit lie on its curve: the evaluation is told which
    // curve that is, beside the file.
    if (!fittedModel_.empty()) {
        const std::string kalx =
            files::companionPath(withKalExtension(path).toStdString(), files::ext::CalibrationExtras);
        try {
            // Changes a key in the companion file and does not build the whole file here, as other
            // settings may be kept in it.
            files::updateKeyValues(kalx, {{"calibration.model", fittedModel_}});
        } catch (const files::FileError& e) {
            fileErrorMessage(this, QString::fromStdString(kalx), e, true);
            return false;
        }
    }
    return true;
}

bool CalibrationWindow::save() { return writeTo(fileName_); }

// Returns false for a cancelled dialog as well as for a failed write. fileName_ is not changed, so
// a later save still goes to the file the window was opened with.
bool CalibrationWindow::saveAs()
{
    const auto chosen = platform::ui::fileDialog(calibrationFileRequest(this, true));
    if (!chosen) return false;
    return writeTo(withKalExtension(chosen->path));
}

void CalibrationWindow::smoothing()
{
    chart::ui::SmoothingDialog d(this, platform::languageOffset());
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    update();
    const QPen green = chart::makePen(settings().penStyle, settings().penSize, QColor(0, 255, 0));
    // Grade 0 means no smoothing: the points, the model and the chart series remain as they are.
    if (d.grade() == 0) return;
    try {
        // Smooths the ordinates of curve_ in place, so a repeated call starts from the already
        // smoothed values.
        smoothOrdinates(*curve_, d.grade());
    } catch (const std::exception& e) {
        platform::ui::messageBox(this,
                                 tr2("The curve could not be smoothed:\n%1",
                                     "Die Kurve konnte nicht geglättet werden:\n%1")
                                     .arg(QString::fromUtf8(e.what())),
                                 errorCaption(), platform::ui::mb::IconExclamation);
        return;
    }
    smoothed_ = true;
    fittedModel_.clear();  // the smoothed points lie on no fitted curve
    // The smoothed points get a line of their own and the main curve is not rebuilt, so both can
    // be compared on screen and, through addPrintCurves, on paper.
    const Integer id = diagram()->AddSeries(chart::KindLine, 0, green);
    addCurvePoints(*diagram(), id);
    repaintChart();
}

// ---- opening ----------------------------------------------------------------

platform::ui::FileDialogRequest calibrationFileRequest(QWidget* owner, bool save)
{
    platform::ui::FileDialogRequest req;
    req.mode = save ? platform::ui::FileDialogRequest::Save : platform::ui::FileDialogRequest::Open;
    req.owner = owner;
    req.title = QStringLiteral("Calibration Files");
    req.filters = {{QStringLiteral("Elvano 4 Windows Files"), QStringLiteral("*.kal")}};
    req.defaultExtension = QStringLiteral("kal");
    req.overwritePrompt = true;
    req.mustExist = !save;
    return req;
}

CalibrationWindow* openCalibrationWindow(platform::ui::FrameWindow* frame, const QString& path, StatusSink status)
{
    // Starts as bad, so the file is accepted only if the format check clears the flag.
    uint8_t bad = 1;
    // The byte array is held in a variable because constData points into it and must stay valid
    // during the call.
    const QByteArray name = path.toUtf8();
    CHECKFILEFORMAT(name.constData(), CalibrationFile, &bad);
    if (bad) {
        platform::ui::messageBox(frame,
                                 tr2("Input File has unknown File Format !",
                                     "Eingabe Datei besitzt unbekanntes Datei Format !"),
                                 tr2("Input Error", "Fehler"), platform::ui::mb::IconExclamation);
        return nullptr;
    }
    CalibrationCurve curve;
    try {
        curve = readCalibrationCurve(path.toStdString());
    } catch (const files::FileError& e) {
        fileErrorMessage(frame, path, e, false);
        return nullptr;
    }
    // A readable file can still hold no points; it is refused here because the window derives its
    // scaling from the curve.
    if (curve.n == 0) {
        platform::ui::messageBox(frame,
                                 tr2("The calibration file %1 holds no calibration points.",
                                     "Die Kalibrierdatei %1 enthält keine Kalibrierpunkte.")
                                     .arg(path),
                                 hintCaption(), platform::ui::mb::IconExclamation);
        return nullptr;
    }
    auto* w = new CalibrationWindow(frame, path, curve, std::move(status));
    w->resize(640, 480);
    frame->addChild(w);
    return w;
}

// Returns null both when the user cancels and when the chosen file is refused, so the caller
// cannot tell the two apart; in the second case a message has already been shown.
CalibrationWindow* showCalibrationFunction(platform::ui::FrameWindow* frame, StatusSink status)
{
    const auto chosen = platform::ui::fileDialog(calibrationFileRequest(frame, false));
    if (!chosen) return nullptr;
    return openCalibrationWindow(frame, chosen->path, std::move(status));
}

}  // namespace elvano::calibration::ui
