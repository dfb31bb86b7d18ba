/*
 * Shows an evaluated eluogram with its baseline in a chart window, lets the user move the two peak
 * limits and exports the curves and results. runEluogram does the first evaluation and opens the
 * window. Dragging a limit and the limits dialog both end in evaluateWithLimits, which evaluates
 * again, rebuilds the chart, saves and presents the result. Drawing, exports and dialogs read the
 * current result r_, while input_ is what makes another evaluation possible.
 */
#include "evaluation/ui/eluogramwindow.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <optional>

#include "analysis/ui/analysisui.h"
#include "analysis/ui/baselinedialogs.h"
#include "chart/core/asciiexport.h"
#include "chart/ui/printdiagram.h"
#include "evaluation/core/reportpdf.h"
#include "evaluation/core/resultexport.h"
#include "evaluation/ui/broadeningresults.h"
#include "files/core/family.h"
#include "files/core/scicolumns.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/broadening_dialogs.h"
#include "resources/core/calibration_models.h"
#include "resources/core/commandregister.h"
#include "resources/core/evaluation_dialogs.h"
#include "types/scitext.h"

using elvano::resources::Command;

namespace elvano::evaluation::ui {

using namespace elvano::evaluation;

using namespace elvano::evaluation::ui;

namespace {

// Both texts are decoded as UTF-8, which the umlauts in the German ones need.
QString tr2(int lang, const char* en, const char* de) { return QString::fromUtf8(lang == platform::German ? de : en); }

QString fixed(long double v, int width, int decimals)
{
    return QString::fromStdString(svx::formatFixed(v, width, decimals));
}

}  // namespace

QString EluogramWindow::titleFor(Detector detector)
{
    return detector == Detector::Concentration ? QStringLiteral("Eluogram") : QStringLiteral("Lalls Signal ");
}

// The file name is taken from r_, not from the parameter, which has already been moved from. This
// relies on r_ being declared before fileNameField_ in the class, since members are initialized in
// order of declaration.
EluogramWindow::EluogramWindow(platform::ui::FrameWindow* frame, EvaluationResult result)
    : DataWindow(frame, "eluogram"), r_(std::move(result)), fileNameField_(r_.calibrationFile)
{
    setWindowTitle(titleFor(r_.detector));
    build();

    // Export Ascii writes the three columns v, Y, B.
    onCommand(chart::ui::CmExportAscii, [this] {
        // This command and the two further down are ignored while the window is printing, so that
        // neither the result nor the chart changes under the printer.
        if (!printing()) exportColumns();
    });
    // FFT Smoothing, Gaussian Fit, Save and Save as do nothing here.
    for (platform::ui::CommandId c : {Command::Smoothing, Command::GaussianFit, Command::Save, Command::SaveAs})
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
    if (platform::ui::FrameWindow* f = this->frame(); f && f->mdiArea())
        connect(f->mdiArea(), &QMdiArea::subWindowActivated, this, [f](QMdiSubWindow* w) {
            // This handler just disables the command; activated() enables it again. The connection
            // has this window as its context object, so it ends when the window is destroyed.
            if (!w || !qobject_cast<EluogramWindow*>(w->widget())) f->enableCommand(CmExportResults, false);
        });
}

// Turns r_ into scaled curve points and sets up the diagram with them. It runs in the constructor
// and again after each successful new evaluation, so it must leave nothing of the previous result
// behind.
void EluogramWindow::build()
{
    s_ = eluogramScaling(r_);
    chart::ui::setCaption(settings().title, s_.title);
    chart::ui::setCaption(settings().xTitle, s_.xTitle);
    chart::ui::setCaption(settings().yTitle, s_.yTitle);
    const long n = r_.n();
    // Without clearing, a second run would append the new points to the old ones.
    xs_.clear();
    ys_.clear();
    bs_.clear();
    for (long i = 0; i < n; ++i) {
        // Volumes are stored relative to the origin of the axis: with xOrigin 10, a volume of 12.5
        // becomes 2.5. Code that converts between pixels and volumes has to subtract or add the
        // same origin.
        xs_.push_back(Real(r_.v[i].value() - s_.xOrigin));
        // The signal and the baseline share one offset and one factor, so they stay comparable in
        // the chart. With yMin 0.2 and yFactor 10, a signal of 0.7 is plotted at 5.
        ys_.push_back(Real((r_.y[i].value() - s_.yMin) * s_.yFactor));
        bs_.push_back(Real((r_.b[i].value() - s_.yMin) * s_.yFactor));
    }
    createDiagram(Real(s_.xOrigin), Real(s_.xRange), Real(s_.yFrom), Real(s_.yTo), Real(0.5L), Real(s_.yIncrement));
    // Receives pointers into the vectors, so it must come after they are filled; further push_back
    // calls could move their storage.
    setCurve(xs_.data(), ys_.data(), static_cast<Integer>(n));
    addMainCurve();
    if (chart::Diagram* d = diagram()) {
        // The baseline is a series of its own in red and has to be added again on each build,
        // after createDiagram.
        baselineSeries_ = d->AddSeries(chart::KindLine, 0, QPen(QColor(255, 0, 0), settings().penSize));
        addBaselinePoints(*d, baselineSeries_);
    }
    setScaling(Real(0), Real(s_.resizeX), Real(0), Real(s_.resizeY), Real(0.5L), Real(s_.resizeYStep));
}

// Gives the limit as it should appear now: the mouse position for the one being dragged, otherwise
// the value in r_. Index 0 is the start of the peak and 1 its end.
Real EluogramWindow::shownLimit(int which) const
{
    if (which == dragged_) return dragTo_;
    return which == 0 ? r_.vA : r_.vB;
}

// Converts a limit to a pixel column, or to nothing when there is no diagram or the column lies
// outside the plot. Painting and mouse hits both use it, so a limit that is not drawn cannot be
// grabbed either.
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
    // The base class paints first, so that the limit lines lie on top of the chart.
    chart::ui::DataWindow::paintEvent(e);
    const chart::Diagram* d = diagram();
    if (!d) return;
    // The peak limits: dashed green lines over the height of the chart.
    QPainter p(this);
    p.setPen(QPen(QColor(0, 128, 0), 1, Qt::DashLine));
    for (int k = 0; k < 2; ++k)
        if (const std::optional<int> x = limitColumn(k)) p.drawLine(*x, d->top(), *x, d->originY());
}

// Starts a drag when the left button goes down near a limit line. Without a stored input nothing
// could be evaluated afterwards, so the press then goes to the base class like any other.
void EluogramWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && input_ && !printing()) {
        const int x = static_cast<int>(e->position().x());
        // A line is hit within 4 pixels on either side: one at column 200 answers to 196 through
        // 204. The start limit is tested first and wins where both are in reach.
        for (int k = 0; k < 2; ++k)
            if (const std::optional<int> c = limitColumn(k); c && std::abs(*c - x) <= 4) {
                dragged_ = k;
                // Starting from the stored limit keeps the line in place until the mouse moves. A
                // plain click therefore evaluates again with the old limits, rounded to three
                // decimals.
                dragTo_ = k == 0 ? r_.vA : r_.vB;
                return;
            }
    }
    chart::ui::DataWindow::mousePressEvent(e);
}

void EluogramWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (dragged_ >= 0 && diagram()) {
        // The reverse of limitColumn: the diagram gives a volume relative to the axis, and adding
        // xOrigin makes it absolute like vA and vB.
        dragTo_ = Real(diagram()->XToValue(static_cast<Integer>(e->position().x())) + s_.xOrigin);
        update();
        return;
    }
    chart::ui::DataWindow::mouseMoveEvent(e);
}

void EluogramWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (dragged_ < 0) {
        chart::ui::DataWindow::mouseReleaseEvent(e);
        return;
    }
    // Both limits must be read before dragged_ is reset, because shownLimit would then return the
    // old value from r_ for the limit just moved.
    const Real a = shownLimit(0), b = shownLimit(1);
    // The drag ends before the evaluation, which can open dialogs and repaint the window. If the
    // evaluation fails, the line is back at its old place, since r_ is unchanged.
    dragged_ = -1;
    update();
    // The limits are passed on as text with three decimals, the form the dialog also delivers:
    // 12.34567 becomes "12.346".
    evaluateWithLimits(fixed(a.value(), 1, 3), fixed(b.value(), 1, 3));
}

void EluogramWindow::askLimits()
{
    // Without the input there is nothing to evaluate again, so the dialog is not even opened.
    if (!input_) return;
    const int lang = analysis::ui::frameLanguage(frame());
    PeakLimitsDialog dialog(this, lang, r_.vA, r_.vB);
    if (platform::ui::execDialog(dialog) != platform::IDOK) return;
    evaluateWithLimits(dialog.start(), dialog.end());
}

// Evaluates the stored input again with new limits. Returns false, with the window as it was, when
// there is no input or the evaluation fails with an EvaluationError. It returns true once the new
// result is shown, even if its files could not be saved.
bool EluogramWindow::evaluateWithLimits(const QString& start, const QString& end)
{
    if (!input_) return false;
    const int lang = analysis::ui::frameLanguage(frame());
    // A separate result keeps r_ intact, and with it the chart, until the evaluation has
    // succeeded.
    EvaluationResult next;
    try {
        // Its scope is the try block, so the wait cursor object is destroyed before a handler
        // shows its message.
        analysis::ui::WaitCursor wait;
        const EvaluationInput in =
            inputWithLimits(*input_, r_, start.trimmed().toStdString(), end.trimmed().toStdString());
        // No chooser is passed here, unlike in runEluogram, so the baseline type dialog defined
        // there does not appear again.
        next = evaluate(in);
        // The input is replaced after evaluate has returned, which keeps input_ and r_ in step: a
        // failed attempt leaves both at the last good evaluation.
        input_ = in;
    } catch (const EvaluationError& e) {
        analysis::ui::showError(this,
                                tr2(lang, "The evaluation cannot be completed:\n",
                                    "Die Auswertung ist nicht möglich:\n") +
                                    QString::fromStdString(e.message(lang)),
                                lang);
        return false;
    }
    r_ = std::move(next);
    // build() reads r_, so it must follow the assignment and precede the repaint.
    build();
    repaintChart();
    try {
        // A failure to save is reported but does not undo the evaluation; the new result is still
        // presented below.
        saveResults(r_);
    } catch (const std::exception& e) {
        analysis::ui::showError(this,
                                tr2(lang, "The result files could not be written.\n",
                                    "Die Ergebnisdateien konnten nicht geschrieben werden.\n") +
                                    QString::fromUtf8(e.what()),
                                lang);
    }
    // Reads the result through the window, hence its place after r_ has been replaced.
    presentResult(this, lang);
    return true;
}

PeakLimitsDialog::PeakLimitsDialog(QWidget* parent, int languageOffset, Real vA, Real vB)
    : Dialog(parent, resources::peakLimitsDialog(), languageOffset), vA_(vA), vB_(vB)
{
}

void PeakLimitsDialog::setupWindow()
{
    setText(resources::LimitsStart, fixed(vA_.value(), 1, 3));
    setText(resources::LimitsEnd, fixed(vB_.value(), 1, 3));
}

// Copies the two fields before the dialog closes, as start() and end() are read afterwards. The
// text is not checked here; evaluateWithLimits trims it and hands it to inputWithLimits.
bool PeakLimitsDialog::canClose()
{
    start_ = text(resources::LimitsStart);
    end_ = text(resources::LimitsEnd);
    return true;
}

// Takes the diagram as a parameter so that the same scaled points can go to the screen or to a
// printer.
void EluogramWindow::addMainCurvePoints(chart::Diagram& d, Integer series)
{
    for (std::size_t i = 0; i < xs_.size(); ++i) d.AddPoint(series, xs_[i], ys_[i]);
}

void EluogramWindow::addBaselinePoints(chart::Diagram& d, Integer series)
{
    for (std::size_t i = 0; i < xs_.size(); ++i) d.AddPoint(series, xs_[i], bs_[i]);
}

// Adds the signal and the baseline to the printed diagram from the points of the last build, so
// the printout needs no scaling of its own.
void EluogramWindow::addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen)
{
    addMainCurvePoints(d, d.AddSeries(chart::KindLine, 0, printerPen));
    // A copy of the printer's pen keeps its width and style and differs in color alone.
    QPen red = printerPen;
    red.setColor(QColor(255, 0, 0));
    addBaselinePoints(d, d.AddSeries(chart::KindLine, 0, red));
}

void EluogramWindow::exportColumns()
{
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Save;
    req.owner = this;
    req.title = QString::fromUtf8(chart::ExportDialogTitle);
    req.filters = {platform::ui::FileFilter{QString::fromUtf8(chart::ExportFilterName),
                                            QString::fromUtf8(chart::ExportFilterPattern)}};
    req.mustExist = false;
    req.overwritePrompt = true;
    const std::optional<platform::ui::FileDialogResult> chosen = platform::ui::fileDialog(req);
    if (!chosen) return;
    // The chosen path is remembered before writing and stays set even if the export fails.
    fileNameField_ = chosen->path.toStdString();
    try {
        // Exports the values of r_ as evaluated, not the shifted and scaled points of the chart.
        // The spans refer to the vectors without copying them.
        files::writeSciColumns(fileNameField_,
                               {std::span<const Real>(r_.v), std::span<const Real>(r_.y), std::span<const Real>(r_.b)});
    } catch (const std::exception& e) {
        const int lang = analysis::ui::frameLanguage(frame());
        analysis::ui::showError(this,
                                tr2(lang, "The ASCII export could not be written.\n",
                                    "Der ASCII-Export konnte nicht geschrieben werden.\n") +
                                    QString::fromUtf8(e.what()),
                                lang);
    }
}

void EluogramWindow::activated()
{
    DataWindow::activated();
    // The counterpart of the handler in the constructor: becoming active enables the export
    // command, provided the frame has a menu.
    if (platform::ui::FrameWindow* f = frame(); f && f->hasMenu()) f->enableCommand(CmExportResults, true);
}

void EluogramWindow::exportResults()
{
    const int lang = analysis::ui::frameLanguage(frame());
    const files::PathParts parts = files::splitPath(r_.sampleFile);
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Save;
    req.owner = this;
    req.title = tr2(lang, "Export Results", "Ergebnisse exportieren");
    req.filters = {platform::ui::FileFilter{tr2(lang, "Results table", "Ergebnistabelle"), QStringLiteral("*.csv")}};
    req.directory = QString::fromStdString(parts.directory);
    // The proposed name comes from the sample: "pe1.qzc" gives "pe1.results.csv", or
    // "pe1-lalls.results.csv" for light scattering. The suffix keeps the results of the two
    // detectors of one sample apart.
    req.fileName = QString::fromStdString(parts.name + (r_.detector == Detector::LightScattering ? "-lalls" : "") +
                                          ".results.csv");
    req.defaultExtension = QStringLiteral("csv");
    req.mustExist = false;
    req.overwritePrompt = true;
    const std::optional<platform::ui::FileDialogResult> chosen = platform::ui::fileDialog(req);
    if (!chosen) return;
    // Only the directory of the chosen path is passed on. The report's name is built from the
    // sample below, and writeResultExports is given no file name.
    const std::string dir = files::splitPath(chosen->path.toStdString()).directory;
    try {
        // One record serves both the exported tables and the PDF, so they describe the same
        // result.
        const evaluation::ResultRecord record = evaluation::resultRecord(r_);
        std::vector<std::string> written = evaluation::writeResultExports(r_, record, dir);
        // The directory and the name are joined directly, so this depends on splitPath leaving the
        // separator at the end of the directory.
        const std::string pdf = dir + files::splitPath(r_.sampleFile).name +
                                (r_.detector == Detector::LightScattering ? "-lalls" : "") + ".report.pdf";
        writeAnalysisPdf(pdf, r_, record, lang);
        // The report joins the list of exported files so that one message can name them together.
        // An exception before this point shows the error instead of a list.
        written.push_back(pdf);
        QStringList names;
        for (const std::string& w : written) names << QString::fromStdString(w);
        platform::ui::messageBox(this, tr2(lang, "Written:\n", "Geschrieben:\n") + names.join(QLatin1Char('\n')),
                                 tr2(lang, "Export Results", "Ergebnisse exportieren"),
                                 platform::ui::mb::IconInformation);
    } catch (const std::exception& e) {
        analysis::ui::showError(this,
                                tr2(lang, "The results could not be exported.\n",
                                    "Die Ergebnisse konnten nicht exportiert werden.\n") +
                                    QString::fromUtf8(e.what()),
                                lang);
    }
}

// The template depends on the correction first and on the detector second. A correction exists for
// concentration results alone, so the broadening template must also contain the fields of that
// detector. The object behind the corrected pointer has to outlive the dialog.
ResultsDialog::ResultsDialog(QWidget* parent, int languageOffset, const EvaluationResult& result,
                             const BroadeningCorrection* corrected)
    : Dialog(parent,
             corrected                                    ? resources::broadeningResultsDialog()
             : result.detector == Detector::Concentration ? resources::calibrationResultsDialog()
                                                          : resources::lallsResultsDialog(),
             languageOffset),
      r_(result),
      corrected_(corrected)
{
}

void ResultsDialog::setupWindow()
{
    setText(resources::ResultMn, fixed(r_.Mn.value(), 10, 0));
    setText(resources::ResultMw, fixed(r_.Mw.value(), 10, 0));
    setText(resources::ResultMz, fixed(r_.Mz.value(), 10, 0));
    setText(resources::ResultMwMn, fixed(r_.pdMw(), 1, 5));
    setText(resources::ResultMzMw, fixed(r_.pdMz(), 1, 5));
    // The templates differ by detector, so each branch fills just the fields that belong to its
    // own.
    if (r_.detector == Detector::Concentration) {
        // The paths as they are on disk, where the files can be found.
        setText(resources::ResultInputFile, QString::fromStdString(r_.sampleFile));
        setText(resources::ResultCalibrationFile, QString::fromStdString(r_.calibrationFile));
        setText(resources::ResultPeakStart, fixed(r_.vA.value(), 1, 2));
        setText(resources::ResultPeakEnd, fixed(r_.vB.value(), 1, 2));
        setText(resources::ResultMp, fixed(r_.Mp.value(), 10, 0));
        // Mv is optional; when it has no value, the field gives the reason instead of a number.
        setText(resources::ResultMv,
                r_.Mv ? fixed(r_.Mv->value(), 10, 0)
                      : (language() == platform::German ? QStringLiteral("(kein Mark-Houwink-Exponent a)")
                                                        : QStringLiteral("(no Mark-Houwink exponent a)")));
        setText(resources::ResultModel, resources::calibrationModelText(r_.calibrationModel, language()));
    } else {
        setText(resources::ResultIntegral, fixed(r_.integral.value(), 10, 0));
        setText(resources::ResultLimitsUsed, QString::fromStdString(limitsUsedText(r_, language())));
    }
    // The corrected fields belong to the broadening template, which the constructor chose by this
    // same pointer.
    if (corrected_) showCorrected(*this, *corrected_);
}

// Shows the notes of the window's result one after another, then the results dialog. It blocks
// until the user has closed them all, so callers finish their own updates first.
void presentResult(EluogramWindow* window, int lang)
{
    const EvaluationResult& r = window->result();
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
        // Falls back to the first list where a German text is lacking: with three notes and two
        // German ones, the third appears as it stands in notes.
        const std::string& note = lang == platform::German && i < r.notesGerman.size() ? r.notesGerman[i] : r.notes[i];
        platform::ui::messageBox(window, QString::fromStdString(note), tr2(lang, "Hint", "Hinweis"),
                                 platform::ui::mb::Ok | platform::ui::mb::IconInformation);
    }
    // The correction needs the evaluation input, so a window without one shows the plain results.
    // A failed correction has already been reported and also leads to the plain dialog.
    const std::optional<BroadeningCorrection> corrected =
        window->input() ? resultsCorrection(window, *window->input(), r, lang) : std::nullopt;
    // The pointer refers to the local optional, which lives until the dialog has been closed.
    ResultsDialog dialog(window, lang, r, corrected ? &*corrected : nullptr);
    platform::ui::execDialog(dialog);
}

// Evaluates the input and opens a window for the result. When the evaluation fails with an
// EvaluationError, the user is told, no window is created and nullptr is returned.
EluogramWindow* runEluogram(platform::ui::FrameWindow* frame, const EvaluationInput& input)
{
    const int lang = analysis::ui::frameLanguage(frame);
    QWidget* owner = frame;
    EvaluationResult result;
    try {
        analysis::ui::WaitCursor wait;
        // "Working..." while the evaluation runs up to the survey of the
        // baseline segments.
        std::optional<analysis::ui::WorkingIndicator> working(std::in_place, owner, lang);
        // "Select Baseline Type" after the survey of both segments; the
        // dialog has no Cancel, the models are used as they stand.
        auto chooser = [&](const analysis::ModelSurvey& left, const analysis::ModelSurvey& right, int& leftModel,
                           int& rightModel) {
            // The indicator is taken down before the dialog opens. This is why it is held in an
            // optional: it can end here or, if the chooser is never called, with the block.
            working.reset();
            // Override cursors form a stack: the arrow covers the wait cursor while the user
            // chooses, and restoring removes the arrow again for the rest of the evaluation.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            analysis::ui::BaselineChoice choice;
            choice.left = left;
            choice.right = right;
            choice.leftModel = static_cast<Integer>(leftModel);
            choice.rightModel = static_cast<Integer>(rightModel);
            analysis::ui::BaselineTypeDialog dialog(owner, lang, analysis::ui::BaselineTypeDialog::BaselineType,
                                                    choice);
            platform::ui::execDialog(dialog);
            QApplication::restoreOverrideCursor();
            // The reference parameters carry the choice back to evaluate, which continues with
            // these models.
            leftModel = choice.leftModel;
            rightModel = choice.rightModel;
        };
        // The chooser captures local variables by reference, which is sound because it is called
        // during evaluate and not kept beyond this block.
        result = evaluate(input, chooser);
    } catch (const EvaluationError& e) {
        analysis::ui::showError(owner,
                                tr2(lang, "The evaluation cannot be completed:\n",
                                    "Die Auswertung ist nicht möglich:\n") +
                                    QString::fromStdString(e.message(lang)),
                                lang);
        return nullptr;
    }
    // The result is moved into the window, so the code below has to read it through
    // window->result().
    auto* window = new EluogramWindow(frame, std::move(result));
    frame->addChild(window);
    window->show();
    try {
        // The files are written once the window is visible, so a failure is reported over it and
        // the result can still be viewed.
        saveResults(window->result());
    } catch (const std::exception& e) {
        analysis::ui::showError(window,
                                tr2(lang, "The result files could not be written.\n",
                                    "Die Ergebnisdateien konnten nicht geschrieben werden.\n") +
                                    QString::fromUtf8(e.what()),
                                lang);
    }
    // Must come before presentResult, which computes the broadening correction from this input.
    // Until it is set, the limits cannot be dragged or entered.
    window->setInput(input);
    presentResult(window, lang);
    return window;
}

}  // namespace elvano::evaluation::ui
