/*
 * Builds a calibration from a folder of standard runs. The command reads the runs and hands them
 * to the dialog, which keeps them in runs_ as its one working state. Changes to flow, lag, limits
 * or Mp go through locate, which finds the peaks and then renews the list and the fit; leaving a
 * run out renews only these two. fit_ holds a value only while the last fit succeeded, and
 * canClose writes a file only then. The plot draws its own copy of the fit.
 */
#include "calibration/ui/standardsdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSettings>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/settingsfile.h"
#include "platform/core/language.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/instrument_dialogs.h"
#include "types/scitext.h"

namespace elvano::calibration::ui {

using namespace elvano::platform;

using namespace elvano::platform::ui;
using elvano::evaluation::StandardRun;

// ---- plot --------------------------------------------------------------------------

StandardFitPlot::StandardFitPlot(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(320, 200);
    setObjectName(QStringLiteral("standardFitPlot"));
}

// Keeps a copy, so the dialog may reset its own fit at any time without harm to a later repaint.
// Null empties the plot down to its two frames.
void StandardFitPlot::setFit(const StandardFit* fit)
{
    if (fit)
        fit_ = *fit;
    else
        fit_.reset();
    update();
}

void StandardFitPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRectF all = QRectF(rect()).adjusted(8, 8, -8, -8);
    // The upper frame takes 68 % of the height for the curve, the lower one the rest less a gap of
    // 8. A widget 300 high leaves 284 inside the margins: about 193 for the curve and 83 for the
    // residuals.
    const QRectF top(all.left(), all.top(), all.width(), all.height() * 0.68);
    const QRectF bottom(all.left(), top.bottom() + 8, all.width(), all.bottom() - top.bottom() - 8);
    p.setPen(Qt::gray);
    p.drawRect(top);
    p.drawRect(bottom);
    // Must come before the min_element and max_element calls, whose results may not be
    // dereferenced for an empty list.
    if (!fit_ || fit_->volumes.empty()) return;
    const auto& c = fit_->fit.curve;
    double x0 = *std::min_element(fit_->volumes.begin(), fit_->volumes.end());
    double x1 = *std::max_element(fit_->volumes.begin(), fit_->volumes.end());
    double y0 = *std::min_element(fit_->lgMp.begin(), fit_->lgMp.end());
    double y1 = *std::max_element(fit_->lgMp.begin(), fit_->lgMp.end());
    // The ranges cover the points and the fitted curve together, so neither leaves the frame. The
    // curve's arrays are read from 1 to n, unlike the vectors of the fit, which start at 0.
    for (Integer i = 1; i <= c.n; ++i) {
        x0 = std::min(x0, static_cast<double>(c.X[i].value()));
        x1 = std::max(x1, static_cast<double>(c.X[i].value()));
        y0 = std::min(y0, static_cast<double>(c.Y[i].value()));
        y1 = std::max(y1, static_cast<double>(c.Y[i].value()));
    }
    // A range without width counts as 1, which avoids a division by zero when all the values are
    // equal.
    const double dx = x1 > x0 ? x1 - x0 : 1, dy = y1 > y0 ? y1 - y0 : 1;
    // Maps volume and lg M to pixels, with y turned round because pixel rows grow downwards. For
    // volumes from 10 to 20, a volume of 15 lies in the middle of the frame.
    auto at = [&](double x, double y) {
        return QPointF(top.left() + (x - x0) / dx * top.width(), top.bottom() - (y - y0) / dy * top.height());
    };
    QPolygonF line;
    for (Integer i = 1; i <= c.n; ++i)
        line << at(static_cast<double>(c.X[i].value()), static_cast<double>(c.Y[i].value()));
    p.setPen(QPen(Qt::blue, 1.2));
    p.drawPolyline(line);
    p.setPen(QPen(Qt::red, 1.5));
    for (std::size_t i = 0; i < fit_->volumes.size(); ++i) {
        const QPointF q = at(static_cast<double>(fit_->volumes[i]), static_cast<double>(fit_->lgMp[i]));
        p.drawLine(q + QPointF(-4, -4), q + QPointF(4, 4));
        p.drawLine(q + QPointF(-4, 4), q + QPointF(4, -4));
    }
    // Residuals around a zero line.
    double r = 0;
    for (long double e : fit_->residuals) r = std::max(r, std::fabs(static_cast<double>(e)));
    // If all residuals are 0 the bars get no length, and the division below stays valid.
    if (r == 0) r = 1;
    const double mid = bottom.center().y();
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    p.drawLine(QPointF(bottom.left(), mid), QPointF(bottom.right(), mid));
    p.setPen(QPen(Qt::red, 2));
    for (std::size_t i = 0; i < fit_->volumes.size(); ++i) {
        // The same mapping of x as in the upper frame, so each bar stands below the cross of its
        // point.
        const double x = bottom.left() + (static_cast<double>(fit_->volumes[i]) - x0) / dx * bottom.width();
        // The residuals are scaled to the largest one, whose bar ends 3 pixels short of the frame.
        // Bar lengths therefore compare points within one fit, not one fit with another.
        const double y = mid - static_cast<double>(fit_->residuals[i]) / r * (bottom.height() / 2 - 3);
        p.drawLine(QPointF(x, mid), QPointF(x, y));
    }
}

// ---- dialog ------------------------------------------------------------------------

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString num(long double v, int digits = 4) { return QString::number(static_cast<double>(v), 'f', digits); }

// Accepts a decimal comma as well as a point, so "0,85" gives 0.85. An empty field and an
// unreadable one both give nullopt, and the caller decides what that means.
std::optional<long double> field(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    long double v = 0;
    if (t.isEmpty() || !svx::parseNumber(t.toStdString(), v)) return std::nullopt;
    return v;
}

}  // namespace

StandardsDialog::StandardsDialog(QWidget* owner, std::vector<StandardRun> runs, int lang)
    : Dialog(owner, resources::standardCalibrationDialog(), lang),
      runs_(std::move(runs)),
      plot_(new StandardFitPlot(this))
{
    // Position 1 puts the plot after the first item of the dialog's layout. The dialog is its
    // parent and deletes it.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) v->insertWidget(1, plot_);
}

// The order matters: locate reads flow and lag from the fields, so they must be filled first, and
// the list has to exist before an entry can be selected.
void StandardsDialog::setupWindow()
{
    long double flow = 1, lag = 0;
    if (!runs_.empty()) {
        // The settings next to the first run supply flow and lag for the whole set. Without such a
        // file the fields show 1 and 0.
        const std::string set = files::existingCompanion(runs_.front().source, files::ext::Settings);
        std::error_code ec;
        // The overload with an error code does not throw, so a path that cannot be examined simply
        // counts as having no settings.
        if (std::filesystem::exists(set, ec)) {
            try {
                const auto c = files::readConcentrationSettings(set);
                flow = c.flowRate.value();
                lag = c.detectorLag.value();
            } catch (const std::exception&) {
                // Unreadable settings: the defaults stay in the fields.
            }
        }
    }
    setText(resources::StdFlow, QString::number(static_cast<double>(flow)));
    setText(resources::StdLag, QString::number(static_cast<double>(lag)));
    locate();
    if (!runs_.empty()) setCurrentIndex(resources::StdRuns, 0);
    refreshSelection();
}

// Turns the list position into an index of runs_, or -1 when nothing usable is selected. Callers
// test for -1 before they index.
int StandardsDialog::selected() const
{
    const int i = currentIndex(resources::StdRuns);
    return i >= 0 && static_cast<std::size_t>(i) < runs_.size() ? i : -1;
}

// The central step after a change of the inputs: it reads the fields, has the peaks located and
// then rebuilds the list and the fit from the updated runs. An empty or unreadable limit is handed
// over as not set.
bool StandardsDialog::locate()
{
    const bool de = language() == platform::German;
    evaluation::PeakSearch search;
    search.from = field(text(resources::StdFrom));
    search.to = field(text(resources::StdTo));
    const auto flow = field(text(resources::StdFlow));
    const auto lag = field(text(resources::StdLag));
    try {
        // Thrown as the same error type that the search uses, so one handler shows both. The flow
        // must be a number above 0, while a missing or unreadable lag counts as 0.
        if (!flow || !(*flow > 0)) throw evaluation::StandardRunError(resources::Msg::StdFlowRateNumber);
        evaluation::locateStandards(runs_, search, *flow, lag.value_or(0));
    } catch (const evaluation::StandardRunError& e) {
        messageBox(this, q(e.message(language())), de ? QStringLiteral("Fehler") : QStringLiteral("Error"),
                   mb::IconStop);
        return false;
    }
    refreshList();
    refreshFit();
    return true;
}

void StandardsDialog::refreshList()
{
    const bool de = language() == platform::German;
    // Remembered before the list is cleared, because the selection goes with the entries. It is
    // restored by position, not by the name of the run.
    const int keep = currentIndex(resources::StdRuns);
    clearItems(resources::StdRuns);
    for (const StandardRun& r : runs_) {
        // A run without a molar mass shows "?" in place of Mp, and the marks for left out and
        // doubtful runs are appended after the volume.
        QString line = q(r.name) + "   Mp " +
                       (r.mp ? QString::number(static_cast<double>(*r.mp), 'g', 8) : QStringLiteral("?")) + "   " +
                       (de ? "Maximum " : "apex ") + num(r.peak.apexTime) + " min   v " + num(r.volume) + " ml";
        if (r.excluded) line += de ? QStringLiteral("   [weggelassen]") : QStringLiteral("   [left out]");
        if (r.peak.doubts != evaluation::NoDoubt)
            line += de ? QStringLiteral("   ZWEIFELHAFT") : QStringLiteral("   DOUBTFUL");
        addItem(resources::StdRuns, line);
    }
    if (keep >= 0 && static_cast<std::size_t>(keep) < runs_.size()) setCurrentIndex(resources::StdRuns, keep);
}

// Copies the selected run into the fields below the list. With no selection the fields keep what
// they show.
void StandardsDialog::refreshSelection()
{
    const int i = selected();
    if (i < 0) return;
    const StandardRun& r = runs_[static_cast<std::size_t>(i)];
    setText(resources::StdMp, r.mp ? QString::number(static_cast<double>(*r.mp), 'g', 10) : QString());
    setCheck(resources::StdExclude, r.excluded ? 1 : 0);
    QStringList doubts;
    for (const std::string& d : evaluation::doubtTexts(r, language())) doubts << q(d);
    setText(resources::StdDoubts, doubts.isEmpty() ? QString() : doubts.join(QStringLiteral("; ")));
}

// Starts by dropping the old fit, and each way out sets both the text and the plot, so these never
// show a fit that no longer belongs to the runs. On failure fit_ stays empty, which canClose
// relies on.
void StandardsDialog::refreshFit()
{
    const bool de = language() == platform::German;
    fit_.reset();
    std::vector<files::CalibrationPoint> points;
    try {
        points = evaluation::standardCalibrationPoints(runs_, false);
        // Two points are the least that fix a line. The throw leads to the handler below, so this
        // case is reported like any other failed fit.
        if (points.size() < 2) throw evaluation::StandardRunError(resources::Msg::StdTooFewInUse);
        fit_ = standardFit(points);
    } catch (const evaluation::StandardRunError& e) {
        setText(resources::StdFit,
                (de ? QStringLiteral("Keine Anpassung: ") : QStringLiteral("No fit: ")) + q(e.message(language())));
        plot_->setFit(nullptr);
        return;
    } catch (const std::exception& e) {
        setText(resources::StdFit,
                (de ? QStringLiteral("Keine Anpassung: ") : QStringLiteral("No fit: ")) + q(e.what()));
        plot_->setFit(nullptr);
        return;
    }
    const auto& c = fit_->fit.curve;
    // The line in the text is taken from the first and last point of the fitted curve. From (10,
    // 6) to (20, 3) the slope is -0.3 and the intercept 6 + 0.3 * 10 = 9.
    const long double slope = c.n >= 2 ? (c.Y[c.n].value() - c.Y[1].value()) / (c.X[c.n].value() - c.X[1].value()) : 0;
    const long double icept = c.n >= 1 ? c.Y[1].value() - slope * c.X[1].value() : 0;
    const auto& qual = fit_->fit.quality;
    setText(resources::StdFit,
            QStringLiteral("lg M = %1 %2 %3 v;  %4 %5;  R² %6;  %7 %8 (v = %9 ml)")
                .arg(num(icept, 5), slope < 0 ? QStringLiteral("-") : QStringLiteral("+"), num(std::fabs(slope), 5))
                .arg(points.size())
                .arg(de ? QStringLiteral("Standards") : QStringLiteral("standards"))
                .arg(qual.r2 ? num(*qual.r2, 5) : QStringLiteral("-"))
                .arg(de ? QStringLiteral("größte Abweichung") : QStringLiteral("largest deviation"))
                .arg(num(qual.maxDeviation, 4), num(qual.atVolume, 3)));
    plot_->setFit(&*fit_);
}

void StandardsDialog::onNotify(int id, Notify code)
{
    if (id == resources::StdRuns && code == Notify::Selected) refreshSelection();
    if (id == resources::StdExclude && code == Notify::Changed) {
        const int i = selected();
        const bool leaveOut = checkState(resources::StdExclude) == 1;
        // Stops when the box already agrees with the run. A change of the box that merely comes
        // from refreshSelection showing another run thus causes no new fit.
        if (i < 0 || runs_[static_cast<std::size_t>(i)].excluded == leaveOut) return;
        runs_[static_cast<std::size_t>(i)].excluded = leaveOut;
        // The peaks stay as they are; only the marks in the list and the choice of points for the
        // fit need renewing.
        refreshList();
        refreshFit();
    }
}

void StandardsDialog::onCommand(int id)
{
    const bool de = language() == platform::German;
    if (id == resources::StdLocate) {
        locate();
        // A new search can change the doubts of the selected run, so its details are shown again.
        refreshSelection();
        return;
    }
    if (id == resources::StdSetMp) {
        const int i = selected();
        if (i < 0) return;
        const auto m = field(text(resources::StdMp));
        // Mp enters the calibration as a logarithm, so 0 and negative values are refused along
        // with texts that are not numbers. The run keeps its old Mp in that case.
        if (!m || !(*m > 0)) {
            messageBox(this,
                       de ? QStringLiteral("Mp muss eine Zahl größer als 0 sein.")
                          : QStringLiteral("Mp must be a number greater than 0."),
                       de ? QStringLiteral("Fehler") : QStringLiteral("Error"), mb::IconStop);
            return;
        }
        StandardRun& r = runs_[static_cast<std::size_t>(i)];
        r.mp = *m;
        // Entering an Mp also brings the run back into use. This matters for runs added without
        // one, which start as left out.
        r.excluded = false;
        locate();  // the order of the set changes with Mp
        refreshSelection();
        return;
    }
    if (id == resources::StdAdd) {
        FileDialogRequest req;
        req.mode = FileDialogRequest::Open;
        req.owner = this;
        req.title = de ? QStringLiteral("Standardlauf hinzufügen") : QStringLiteral("Add Standard Run");
        req.filters = {{de ? QStringLiteral("Läufe") : QStringLiteral("Runs"),
                        QStringLiteral("*.arw;*.csv;*.txt;*.tsv;*.asc;*.qzc")}};
        const auto f = fileDialog(req);
        if (!f) return;
        try {
            runs_.push_back(evaluation::readStandardRun(f->path.toStdString()));
            // Without an Mp the run has no place on the curve, so it starts as left out until the
            // user sets one.
            if (!runs_.back().mp) runs_.back().excluded = true;
        } catch (const files::InstrumentImportError& e) {
            messageBox(this, q(files::instrumentImportMessage(e, language())),
                       de ? QStringLiteral("Fehler") : QStringLiteral("Error"), mb::IconStop);
            return;
        } catch (const std::exception& e) {
            messageBox(this, q(e.what()), de ? QStringLiteral("Fehler") : QStringLiteral("Error"), mb::IconStop);
            return;
        }
        locate();
        setCurrentIndex(resources::StdRuns, static_cast<int>(runs_.size()) - 1);
        return;
    }
    Dialog::onCommand(id);
}

// Accepting the dialog means writing the file. Without a fit, with the save dialog cancelled or
// after a failed write the result is false, and the runs stay open for another attempt.
bool StandardsDialog::canClose()
{
    const bool de = language() == platform::German;
    if (!fit_) {
        // The text of the fit line already says why there is no fit, so it serves as the message.
        messageBox(this, text(resources::StdFit), de ? QStringLiteral("Fehler") : QStringLiteral("Error"),
                   mb::IconStop);
        return false;
    }
    FileDialogRequest req;
    req.mode = FileDialogRequest::Save;
    req.owner = this;
    req.title = de ? QStringLiteral("Kalibrierung schreiben") : QStringLiteral("Write Calibration");
    req.filters = {
        {de ? QStringLiteral("Kalibrierdateien") : QStringLiteral("Calibration files"), QStringLiteral("*.kal")}};
    req.defaultExtension = QStringLiteral("kal");
    req.overwritePrompt = true;
    req.mustExist = false;
    const auto f = fileDialog(req);
    if (!f) return false;
    try {
        // The points come from the same call with the same arguments as in refreshFit, so the file
        // receives the points that the shown fit was made on.
        files::writeCalibrationFile(f->path.toStdString(), evaluation::standardCalibrationPoints(runs_, false),
                                    files::CalibrationLayout::Dialog);
    } catch (const std::exception& e) {
        messageBox(this, q(e.what()), de ? QStringLiteral("Fehler") : QStringLiteral("Error"), mb::IconStop);
        return false;
    }
    // Set after the write has succeeded; the command shows this path once the dialog has closed.
    written_ = f->path;
    return true;
}

// ---- command -----------------------------------------------------------------------

void runStandardCalibrationCommand(QWidget* owner)
{
    const int lang = languageOffset();
    const bool de = lang == platform::German;
    FileDialogRequest req;
    req.mode = FileDialogRequest::Open;
    req.owner = owner;
    req.title = de ? QStringLiteral("Einen Standardlauf im Ordner der Läufe wählen")
                   : QStringLiteral("Choose a Standard Run in the Folder of Runs");
    req.filters = {
        {de ? QStringLiteral("Läufe") : QStringLiteral("Runs"), QStringLiteral("*.arw;*.csv;*.txt;*.tsv;*.asc;*.qzc")}};
    const auto f = fileDialog(req);
    if (!f) return;
    QStringList refused;
    // The chosen file only leads to its folder, whose runs are read together. Files that could not
    // be read are collected in refused and reported, and the remaining runs are still used.
    std::vector<StandardRun> runs = standardRunsInFolder(f->path, &refused);
    if (!refused.isEmpty())
        messageBox(owner,
                   (de ? QStringLiteral("Nicht gelesen:\n") : QStringLiteral("Not read:\n")) + refused.join('\n'),
                   de ? QStringLiteral("Standardläufe") : QStringLiteral("Standard runs"), mb::IconExclamation);
    // With no run left there is nothing to calibrate, so the command ends before the dialog.
    if (runs.empty()) return;
    StandardsDialog d(owner, std::move(runs), lang);
    if (execDialog(d) == IDOK)
        messageBox(owner,
                   (de ? QStringLiteral("Die Kalibrierung wurde geschrieben:\n")
                       : QStringLiteral("The calibration was written:\n")) +
                       d.written(),
                   de ? QStringLiteral("Kalibrierung") : QStringLiteral("Calibration"), mb::IconInformation);
}

void installStandardCalibrationCommand(FrameWindow& frame)
{
    FrameWindow* f = &frame;
    // The lambda keeps a copy of the pointer, because the local f is gone when the command is
    // called later. The frame also serves as the owner of the dialogs.
    frame.onCommand(CmdStandardCalibration, [f] { runStandardCalibrationCommand(f); });
}

}  // namespace elvano::calibration::ui
