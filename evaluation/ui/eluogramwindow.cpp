#include "evaluation/ui/eluogramwindow.h"

#include "evaluation/core/reportpdf.h"
#include "evaluation/core/resultexport.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "analysis/ui/analysisui.h"
#include "chart/core/asciiexport.h"
#include "analysis/ui/baselinedialogs.h"
#include "resources/core/broadening_dialogs.h"
#include "evaluation/ui/broadeningresults.h"
#include "resources/core/calibration_models.h"
#include "resources/core/evaluation_dialogs.h"
#include "files/core/family.h"
#include "platform/ui/frame.h"
#include "chart/ui/printdiagram.h"
#include "evaluation/core/resultexport.h"
#include "files/core/scicolumns.h"
#include "types/scitext.h"
#include "platform/ui/services.h"
#include "resources/ui/commandregister.h"

using res::Command;

namespace evaluation {

using namespace svx::eval;

namespace {

QString tr2(int lang, const char* en, const char* de)
{
    return QString::fromUtf8(lang == platform::German ? de : en);
}

QString fixed(long double v, int width, int decimals)
{
    return QString::fromStdString(svx::formatFixed(v, width, decimals));
}

}  // namespace

QString EluogramWindow::titleFor(Detector detector)
{
    return detector == Detector::Concentration ? QStringLiteral("Eluogram") : QStringLiteral("Lalls Signal ");
}

EluogramWindow::EluogramWindow(platform::FrameWindow* frame, EvaluationResult result)
    : DataWindow(frame, "eluogram"), r_(std::move(result)), fileNameField_(r_.calibrationFile)
{
    setWindowTitle(titleFor(r_.detector));
    build();

    // Export Ascii writes the three columns v, Y, B.
    onCommand(chart::CmExportAscii, [this] {
        if (!printing()) exportColumns();
    });
    // FFT Smoothing, Gaussian Fit, Save and Save as do nothing here.
    for (platform::CommandId c : {Command::Smoothing, Command::GaussianFit, Command::Save, Command::SaveAs})
        onCommand(c, [] {});
    // Set Markers: the peak limits, then the evaluation again.
    onCommand(Command::SetMarkers, [this] {
        if (!printing()) askLimits();
    });
    onCommand(CmExportResults, [this] {
        if (!printing()) exportResults();
    });
    // The export is for eluogram windows only: another window (or none)
    // becoming active greys it.
    if (platform::FrameWindow* f = this->frame(); f && f->mdiArea())
        connect(f->mdiArea(), &QMdiArea::subWindowActivated, this, [f](QMdiSubWindow* w) {
            if (!w || !qobject_cast<EluogramWindow*>(w->widget())) f->enableCommand(CmExportResults, false);
        });
}

void EluogramWindow::build()
{
    s_ = eluogramScaling(r_);
    chart::setCaption(settings().title, s_.title);
    chart::setCaption(settings().xTitle, s_.xTitle);
    chart::setCaption(settings().yTitle, s_.yTitle);
    const long n = r_.n();
    xs_.clear();
    ys_.clear();
    bs_.clear();
    for (long i = 0; i < n; ++i) {
        xs_.push_back(Real(r_.v[i].value() - s_.xOrigin));
        ys_.push_back(Real((r_.y[i].value() - s_.yMin) * s_.yFactor));
        bs_.push_back(Real((r_.b[i].value() - s_.yMin) * s_.yFactor));
    }
    createDiagram(Real(s_.xOrigin), Real(s_.xRange), Real(s_.yFrom), Real(s_.yTo), Real(0.5L), Real(s_.yIncrement));
    setCurve(xs_.data(), ys_.data(), static_cast<Integer>(n));
    addMainCurve();
    if (chart::Diagram* d = diagram()) {
        baselineSeries_ = d->AddSeries(chart::KindLine, 0, QPen(QColor(255, 0, 0), settings().penSize));
        addBaselinePoints(*d, baselineSeries_);
    }
    setScaling(Real(0), Real(s_.resizeX), Real(0), Real(s_.resizeY), Real(0.5L), Real(s_.resizeYStep));
}

Real EluogramWindow::shownLimit(int which) const
{
    if (which == dragged_) return dragTo_;
    return which == 0 ? r_.vA : r_.vB;
}

std::optional<int> EluogramWindow::limitColumn(int which) const
{
    const chart::Diagram* d = diagram();
    if (!d || which < 0 || which > 1) return std::nullopt;
    const int x = d->XToPixel(Real(shownLimit(which).value() - s_.xOrigin));
    if (x < d->left() || x > d->left() + d->width()) return std::nullopt;
    return x;
}

void EluogramWindow::paintEvent(QPaintEvent* e)
{
    chart::DataWindow::paintEvent(e);
    const chart::Diagram* d = diagram();
    if (!d) return;
    // The peak limits: dashed green lines over the height of the chart.
    QPainter p(this);
    p.setPen(QPen(QColor(0, 128, 0), 1, Qt::DashLine));
    for (int k = 0; k < 2; ++k)
        if (const std::optional<int> x = limitColumn(k)) p.drawLine(*x, d->top(), *x, d->originY());
}

void EluogramWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && input_ && !printing()) {
        const int x = static_cast<int>(e->position().x());
        for (int k = 0; k < 2; ++k)
            if (const std::optional<int> c = limitColumn(k); c && std::abs(*c - x) <= 4) {
                dragged_ = k;
                dragTo_ = k == 0 ? r_.vA : r_.vB;
                return;
            }
    }
    chart::DataWindow::mousePressEvent(e);
}

void EluogramWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (dragged_ >= 0 && diagram()) {
        dragTo_ = Real(diagram()->XToValue(static_cast<Integer>(e->position().x())) + s_.xOrigin);
        update();
        return;
    }
    chart::DataWindow::mouseMoveEvent(e);
}

void EluogramWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (dragged_ < 0) {
        chart::DataWindow::mouseReleaseEvent(e);
        return;
    }
    const Real a = shownLimit(0), b = shownLimit(1);
    dragged_ = -1;
    update();
    evaluateWithLimits(fixed(a.value(), 1, 3), fixed(b.value(), 1, 3));
}

void EluogramWindow::askLimits()
{
    if (!input_) return;
    const int lang = analysis::frameLanguage(frame());
    PeakLimitsDialog dialog(this, lang, r_.vA, r_.vB);
    if (platform::execDialog(dialog) != platform::IDOK) return;
    evaluateWithLimits(dialog.start(), dialog.end());
}

bool EluogramWindow::evaluateWithLimits(const QString& start, const QString& end)
{
    if (!input_) return false;
    const int lang = analysis::frameLanguage(frame());
    EvaluationResult next;
    try {
        analysis::WaitCursor wait;
        const EvaluationInput in = inputWithLimits(*input_, r_, start.trimmed().toStdString(), end.trimmed().toStdString());
        next = evaluate(in);
        input_ = in;
    } catch (const EvaluationError& e) {
        analysis::showError(this,
                            tr2(lang, "The evaluation cannot be completed:\n", "Die Auswertung ist nicht möglich:\n") +
                                QString::fromStdString(e.message(lang)),
                            lang);
        return false;
    }
    r_ = std::move(next);
    build();
    repaintChart();
    try {
        saveResults(r_);
    } catch (const std::exception& e) {
        analysis::showError(this,
                            tr2(lang, "The result files could not be written.\n",
                                "Die Ergebnisdateien konnten nicht geschrieben werden.\n") +
                                QString::fromUtf8(e.what()),
                            lang);
    }
    presentResult(this, lang);
    return true;
}

PeakLimitsDialog::PeakLimitsDialog(QWidget* parent, int languageOffset, Real vA, Real vB)
    : Dialog(parent, res::peakLimitsDialog(), languageOffset), vA_(vA), vB_(vB)
{
}

void PeakLimitsDialog::setupWindow()
{
    setText(res::LimitsStart, fixed(vA_.value(), 1, 3));
    setText(res::LimitsEnd, fixed(vB_.value(), 1, 3));
}

bool PeakLimitsDialog::canClose()
{
    start_ = text(res::LimitsStart);
    end_ = text(res::LimitsEnd);
    return true;
}

void EluogramWindow::addMainCurvePoints(chart::Diagram& d, Integer series)
{
    for (std::size_t i = 0; i < xs_.size(); ++i) d.AddPoint(series, xs_[i], ys_[i]);
}

void EluogramWindow::addBaselinePoints(chart::Diagram& d, Integer series)
{
    for (std::size_t i = 0; i < xs_.size(); ++i) d.AddPoint(series, xs_[i], bs_[i]);
}

void EluogramWindow::addPrintCurves(chart::PrintDiagram& d, const QPen& printerPen)
{
    addMainCurvePoints(d, d.AddSeries(chart::KindLine, 0, printerPen));
    QPen red = printerPen;
    red.setColor(QColor(255, 0, 0));
    addBaselinePoints(d, d.AddSeries(chart::KindLine, 0, red));
}

void EluogramWindow::exportColumns()
{
    platform::FileDialogRequest req;
    req.mode = platform::FileDialogRequest::Save;
    req.owner = this;
    req.title = QString::fromUtf8(chart::ExportDialogTitle);
    req.filters = {
        platform::FileFilter{QString::fromUtf8(chart::ExportFilterName), QString::fromUtf8(chart::ExportFilterPattern)}};
    req.mustExist = false;
    req.overwritePrompt = true;
    const std::optional<platform::FileDialogResult> chosen = platform::fileDialog(req);
    if (!chosen) return;
    fileNameField_ = chosen->path.toStdString();
    try {
        svx::files::writeSciColumns(fileNameField_, {std::span<const Real>(r_.v), std::span<const Real>(r_.y),
                                                     std::span<const Real>(r_.b)});
    } catch (const std::exception& e) {
        const int lang = analysis::frameLanguage(frame());
        analysis::showError(this,
                            tr2(lang, "The ASCII export could not be written.\n", "Der ASCII-Export konnte nicht geschrieben werden.\n") +
                                QString::fromUtf8(e.what()),
                            lang);
    }
}

void EluogramWindow::activated()
{
    DataWindow::activated();
    if (platform::FrameWindow* f = frame(); f && f->hasMenu()) f->enableCommand(CmExportResults, true);
}

void EluogramWindow::exportResults()
{
    const int lang = analysis::frameLanguage(frame());
    const svx::files::PathParts parts = svx::files::splitPath(r_.sampleFile);
    platform::FileDialogRequest req;
    req.mode = platform::FileDialogRequest::Save;
    req.owner = this;
    req.title = tr2(lang, "Export Results", "Ergebnisse exportieren");
    req.filters = {platform::FileFilter{tr2(lang, "Results table", "Ergebnistabelle"), QStringLiteral("*.csv")}};
    req.directory = QString::fromStdString(parts.directory);
    req.fileName = QString::fromStdString(parts.name + (r_.detector == Detector::LightScattering ? "-lalls" : "") +
                                          ".results.csv");
    req.defaultExtension = QStringLiteral("csv");
    req.mustExist = false;
    req.overwritePrompt = true;
    const std::optional<platform::FileDialogResult> chosen = platform::fileDialog(req);
    if (!chosen) return;
    const std::string dir = svx::files::splitPath(chosen->path.toStdString()).directory;
    try {
        const svx::eval::ResultRecord record = svx::eval::resultRecord(r_);
        std::vector<std::string> written = svx::eval::writeResultExports(r_, record, dir);
        const std::string pdf = dir + svx::files::splitPath(r_.sampleFile).name +
                                (r_.detector == Detector::LightScattering ? "-lalls" : "") + ".report.pdf";
        writeAnalysisPdf(pdf, r_, record, lang);
        written.push_back(pdf);
        QStringList names;
        for (const std::string& w : written) names << QString::fromStdString(w);
        platform::messageBox(this, tr2(lang, "Written:\n", "Geschrieben:\n") + names.join(QLatin1Char('\n')),
                             tr2(lang, "Export Results", "Ergebnisse exportieren"), platform::mb::IconInformation);
    } catch (const std::exception& e) {
        analysis::showError(this,
                            tr2(lang, "The results could not be exported.\n", "Die Ergebnisse konnten nicht exportiert werden.\n") +
                                QString::fromUtf8(e.what()),
                            lang);
    }
}

ResultsDialog::ResultsDialog(QWidget* parent, int languageOffset, const EvaluationResult& result,
                             const BroadeningCorrection* corrected)
    : Dialog(parent,
             corrected ? res::broadeningResultsDialog()
             : result.detector == Detector::Concentration ? res::calibrationResultsDialog()
                                                          : res::lallsResultsDialog(),
             languageOffset),
      r_(result), corrected_(corrected)
{
}

void ResultsDialog::setupWindow()
{
    setText(res::ResultMn, fixed(r_.Mn.value(), 10, 0));
    setText(res::ResultMw, fixed(r_.Mw.value(), 10, 0));
    setText(res::ResultMz, fixed(r_.Mz.value(), 10, 0));
    setText(res::ResultMwMn, fixed(r_.pdMw(), 1, 5));
    setText(res::ResultMzMw, fixed(r_.pdMz(), 1, 5));
    if (r_.detector == Detector::Concentration) {
        // The paths as they are on disk, where the files can be found.
        setText(res::ResultInputFile, QString::fromStdString(r_.sampleFile));
        setText(res::ResultCalibrationFile, QString::fromStdString(r_.calibrationFile));
        setText(res::ResultPeakStart, fixed(r_.vA.value(), 1, 2));
        setText(res::ResultPeakEnd, fixed(r_.vB.value(), 1, 2));
        setText(res::ResultMp, fixed(r_.Mp.value(), 10, 0));
        setText(res::ResultMv, r_.Mv ? fixed(r_.Mv->value(), 10, 0)
                                     : (language() == 100 ? QStringLiteral("(kein Mark-Houwink-Exponent a)")
                                                          : QStringLiteral("(no Mark-Houwink exponent a)")));
        setText(res::ResultModel, res::calibrationModelText(r_.calibrationModel, language()));
    } else {
        setText(res::ResultIntegral, fixed(r_.integral.value(), 10, 0));
        setText(res::ResultLimitsUsed, QString::fromStdString(limitsUsedText(r_, language())));
    }
    if (corrected_) showCorrected(*this, *corrected_);
}

void presentResult(EluogramWindow* window, int lang)
{
    const EvaluationResult& r = window->result();
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
        const std::string& note = lang == platform::German && i < r.notesGerman.size() ? r.notesGerman[i] : r.notes[i];
        platform::messageBox(window, QString::fromStdString(note), tr2(lang, "Hint", "Hinweis"),
                             platform::mb::Ok | platform::mb::IconInformation);
    }
    const std::optional<BroadeningCorrection> corrected =
        window->input() ? resultsCorrection(window, *window->input(), r, lang) : std::nullopt;
    ResultsDialog dialog(window, lang, r, corrected ? &*corrected : nullptr);
    platform::execDialog(dialog);
}

EluogramWindow* runEluogram(platform::FrameWindow* frame, const EvaluationInput& input)
{
    const int lang = analysis::frameLanguage(frame);
    QWidget* owner = frame;
    EvaluationResult result;
    try {
        analysis::WaitCursor wait;
        // "Working..." while the evaluation runs up to the survey of the
        // baseline segments.
        std::optional<analysis::WorkingIndicator> working(std::in_place, owner, lang);
        // "Select Baseline Type" after the survey of both segments; the
        // dialog has no Cancel, the models are used as they stand.
        auto chooser = [&](const analysis::ModelSurvey& left, const analysis::ModelSurvey& right, int& leftModel,
                           int& rightModel) {
            working.reset();
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            analysis::BaselineChoice choice;
            choice.left = left;
            choice.right = right;
            choice.leftModel = static_cast<Integer>(leftModel);
            choice.rightModel = static_cast<Integer>(rightModel);
            analysis::BaselineTypeDialog dialog(owner, lang, analysis::BaselineTypeDialog::BaselineType, choice);
            platform::execDialog(dialog);
            QApplication::restoreOverrideCursor();
            leftModel = choice.leftModel;
            rightModel = choice.rightModel;
        };
        result = evaluate(input, chooser);
    } catch (const EvaluationError& e) {
        analysis::showError(owner,
                            tr2(lang, "The evaluation cannot be completed:\n", "Die Auswertung ist nicht möglich:\n") +
                                QString::fromStdString(e.message(lang)),
                            lang);
        return nullptr;
    }
    auto* window = new EluogramWindow(frame, std::move(result));
    frame->addChild(window);
    window->show();
    try {
        saveResults(window->result());
    } catch (const std::exception& e) {
        analysis::showError(window,
                            tr2(lang, "The result files could not be written.\n",
                                "Die Ergebnisdateien konnten nicht geschrieben werden.\n") +
                                QString::fromUtf8(e.what()),
                            lang);
    }
    window->setInput(input);
    presentResult(window, lang);
    return window;
}

}  // namespace evaluation
