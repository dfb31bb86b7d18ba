// The curve commands of the chart-window base: FFT smoothing (45), Gaussian
// fit (60), the edited-data merge (message 10000) and the zoom selection with
// the left mouse button.
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "chart/core/devicecontext.h"
#include "chart/ui/curvedialogs.h"
#include "chart/ui/datawindow.h"
#include "chart/ui/zoomwindow.h"
#include "platform/core/language.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/messageerror.h"
#include "resources/core/smoothing_dialogs.h"

using elvano::resources::Command;

namespace elvano::chart::ui {

namespace {

// Only platform::German selects the German text; any other language value gives English. Both
// literals are read as UTF-8, so the umlauts arrive intact.
QString lang2(int language, const char* en, const char* de)
{
    return QString::fromUtf8(language == platform::German ? de : en);
}

void showError(QWidget* owner, int language, const QString& text)
{
    platform::ui::messageBox(owner, text, lang2(language, "Error", "Fehler"), platform::ui::mb::IconStop);
}

const QColor Green(0, 255, 0);
const QColor Red(255, 0, 0);

// Deletes the temporary file; a failure is reported.
bool removeEditedFile(QWidget* owner, int language, const std::string& path, bool dataKept)
{
    // The error_code form of remove does not throw. A file that is already gone sets no error and
    // so counts as deleted.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (!ec) return true;
    QString text = lang2(language, "The temporary file \"%1\" could not be deleted: %2",
                         "Die temporäre Datei \"%1\" konnte nicht gelöscht werden: %2")
                       .arg(QString::fromStdString(path), QString::fromStdString(ec.message()));
    // takeEditedData passes true, because its caller then leaves the curve alone;
    // discardEditedData passes false and shows the first sentence only.
    if (dataKept)
        text += lang2(language, "\nThe data of this window stay as they are.",
                      "\nDie Daten dieses Fensters bleiben unverändert.");
    showError(owner, language, text);
    return false;
}

// A drag can end far outside the window, so the coordinate is held within -32768..32767 before the
// cast: 40000 becomes 32767.
Integer toDevice(int v) { return static_cast<Integer>(std::clamp(v, -32768, 32767)); }

}  // namespace

// Smoothing and fit are started by commands, so their handlers are registered here. Merge and zoom
// have no command; onMessage and mousePressEvent test their bits in curveEditing_ when the event
// arrives.
void DataWindow::enableCurveEditing(unsigned commands)
{
    curveEditing_ = commands & AllCurveEditing;
    if (curveEditing_ & CurveSmoothing) command(Command::Smoothing, &DataWindow::fftSmoothing);
    if (curveEditing_ & CurveGaussianFit) command(Command::GaussianFit, &DataWindow::gaussianFit);
}

// The pointers are kept, not the values, so the arrays must stay valid while the window uses them,
// and smoothing, fit and merge write straight into them. The main curve reads the same arrays, so
// an edit shows in it once rebuildMainCurve runs again, for example after a pen change.
void DataWindow::setEditableCurve(Real* x, Real* y, Integer n)
{
    setCurve(x, y, n);
    editX_ = x;
    editY_ = y;
    editN_ = n;
}

// In a frame with a menu the check mark of the English-menus command decides, so messages match
// the menus; otherwise the program-wide language offset is used.
int DataWindow::commandLanguage() const
{
    const platform::ui::FrameWindow* f = frame();
    if (f && f->hasMenu()) return f->isCommandChecked(Command::EnglishMenus) ? platform::English : platform::German;
    return platform::languageOffset();
}

// Stamps are appended, so the front of the list is the oldest one; ownEditedDataFile relies on
// this order.
void DataWindow::expectEditedData(const EditedDataStamp& stamp) { expectedEdits_.push_back(stamp); }

// A drag up or to the left puts the end before the start; normalizing swaps the corners so that
// the rectangle can be drawn.
QRect DataWindow::zoomBand() const { return QRect(bandStart_, bandEnd_).normalized(); }

QPen DataWindow::curvePen(QColor colour) const { return makePen(settings_.penStyle, settings_.penSize, colour); }

// Draws the current content of the edit arrays as an additional series and leaves the earlier
// curves on screen for comparison. Returns 0, adding nothing, when the diagram or one of the
// arrays is missing.
Integer DataWindow::addEditedCurve(const QPen& pen)
{
    if (!diagram_ || !editX_ || !editY_) return 0;
    const Integer id = diagram_->AddSeries(KindLine, 0, pen);
    for (int i = 0; i < editN_; ++i) {
        const auto [cx, cy] = toChart(editX_[i], editY_[i]);
        diagram_->AddPoint(id, cx, cy);
    }
    lastEdited_ = id;
    repaintChart();
    return id;
}

// ---- FFT smoothing

void DataWindow::fftSmoothing()
{
    const int language = commandLanguage();
    bool ok = false;
    grade_ = askSmoothingGrade(this, language, &ok);
    if (!ok) return;
    update();
    // Grade 0 means no smoothing, and it is also what a cancelled dialog returns.
    if (grade_ == 0 || !editY_) return;
    try {
        // Smooths the ordinates in place; the abscissae are not passed. On an exception neither
        // the mark nor the green curve is set.
        smoothCurve(editY_, editN_, grade_);
    } catch (const std::exception& e) {
        showError(this, language, QString::fromStdString(resources::errorText(e, language)));
        return;
    }
    smoothed_ = true;
    addEditedCurve(curvePen(Green));
    curveEdited();
}

// ---- Gaussian fit

void DataWindow::gaussianFit()
{
    const int language = commandLanguage();
    if (fitted_) {
        platform::ui::messageBox(this, lang2(language, "Sample already Fitted!", "Daten wurden bereits angepasst!"),
                                 lang2(language, "Hint", "Hinweis"), platform::ui::mb::IconStop);
        return;
    }
    if (!editX_ || !editY_) return;
    GaussianResult r;
    try {
        r = fitGaussian(editX_, editY_, editN_);
    } catch (const std::exception& e) {
        showError(this, language, QString::fromStdString(resources::errorText(e, language)));
        return;
    }
    // Without a diagram only the drawing is left out; the result dialog and the question still
    // follow. The loop takes editN_ points, so the result arrays must hold at least that many.
    if (diagram_) {
        const Integer id = diagram_->AddSeries(KindLine, 0, curvePen(Red));
        for (int i = 0; i < editN_; ++i) {
            const auto [cx, cy] = toChart(r.x[static_cast<std::size_t>(i)], r.y[static_cast<std::size_t>(i)]);
            diagram_->AddPoint(id, cx, cy);
        }
        lastEdited_ = id;
        repaintChart();
    }
    // The red curve and the mark stay whatever the answer, so that the same
    // window is not fitted twice.
    fitted_ = true;
    gauss_ = {r.median, r.width, r.area};
    GaussResultsDialog d(this, language, r.median, r.width, r.area);
    if (platform::ui::execDialog(d) == platform::IDYES) {
        platform::ui::messageBox(this,
                                 lang2(language, "Data accepted as new Raw Data", "Daten als neue Rohdaten akzeptiert"),
                                 lang2(language, "Information", "Information"), platform::ui::mb::IconInformation);
        // Yes overwrites both arrays, abscissae included, with the fitted curve. The copy runs
        // over the full length of the result, which must therefore not exceed the editN_ elements
        // behind the pointers.
        std::copy(r.x.begin(), r.x.end(), editX_);
        std::copy(r.y.begin(), r.y.end(), editY_);
        curveEdited();
    } else {
        platform::ui::messageBox(this, lang2(language, "Fit-Data destroyed!", "Fit-Daten verworfen!"),
                                 lang2(language, "Information", "Information"), platform::ui::mb::Ok);
    }
}

// ---- edited-data merge

bool DataWindow::onMessage(int message, std::intptr_t wParam, std::intptr_t lParam)
{
    // Without the merge bit the message goes on to the base class. With it the message counts as
    // handled even if the user refuses the data.
    if (message == EditedDataMessage && (curveEditing_ & CurveMerge)) {
        mergeEditedData();
        return true;
    }
    return MdiChild::onMessage(message, wParam, lParam);
}

// Tells whether the file on disk was written by a zoom window of this window, and uses up one
// expected stamp per message. With A and B expected, a file holding B removes B and returns true;
// a file holding C removes A, the oldest, and returns false with a message.
bool DataWindow::ownEditedDataFile()
{
    const int language = commandLanguage();
    const std::string path = editedDataPath();
    // Each message answers one zoom window's file: the one whose bytes the
    // file holds, else the oldest still expected.
    auto consume = [this](std::vector<EditedDataStamp>::iterator it) {
        // On an empty list begin() equals end(), so the call from a failure branch erases nothing.
        if (it != expectedEdits_.end()) expectedEdits_.erase(it);
    };
    EditedFile f;
    try {
        f = inspectEditedData(path);
    } catch (const std::exception& e) {
        consume(expectedEdits_.begin());
        showError(this, language,
                  lang2(language, "The changed data could not be read.\n%1",
                        "Die geänderten Daten konnten nicht gelesen werden.\n%1")
                      .arg(QString::fromUtf8(e.what())));
        return false;
    }
    if (!f.exists) {
        consume(expectedEdits_.begin());
        return false;
    }
    const auto it = std::find(expectedEdits_.begin(), expectedEdits_.end(), f.stamp);
    if (it == expectedEdits_.end()) {
        // Not written by a zoom window of this window: a file left behind by
        // another window, or one that replaced ours.  It is not taken.
        if (!expectedEdits_.empty()) {
            // The message appears only while a zoom window's data are still expected; with an
            // empty list the foreign file is passed over silently.
            consume(expectedEdits_.begin());
            showError(this, language,
                      lang2(language,
                            "The changed data of the zoom window are no longer available:\n\"%1\" holds other data.\n"
                            "The data of this window stay as they are.",
                            "Die geänderten Daten des Zoom-Fensters sind nicht mehr vorhanden:\n\"%1\" enthält andere "
                            "Daten.\nDie Daten dieses Fensters bleiben unverändert.")
                          .arg(QString::fromStdString(path)));
        }
        return false;
    }
    // The stamp is used up before the user is asked, so a No answers this message as well.
    consume(it);
    return true;
}

bool DataWindow::askAcceptChanges()
{
    YesNoDialog d(this, resources::changesOptionsDialog(), commandLanguage());
    return platform::ui::execDialog(d) == platform::IDYES;
}

std::optional<EditedData> DataWindow::takeEditedData()
{
    const int language = commandLanguage();
    const std::string path = editedDataPath();
    EditedData data;
    try {
        data = readEditedData(path);
    } catch (const std::exception& e) {
        showError(this, language,
                  lang2(language, "The changed data could not be read.\n%1\nThe data of this window stay as they are.",
                        "Die geänderten Daten konnten nicht gelesen werden.\n%1\nDie Daten dieses Fensters bleiben "
                        "unverändert.")
                      .arg(QString::fromUtf8(e.what())));
        return std::nullopt;
    }
    // The data are handed over only once the file is gone. If it cannot be deleted, the empty
    // result makes mergeEditedData stop, which keeps the promise of the error text that the
    // window's data stay as they are.
    if (!removeEditedFile(this, language, path, true)) return std::nullopt;
    return data;
}

bool DataWindow::discardEditedData() { return removeEditedFile(this, commandLanguage(), editedDataPath(), false); }

// Ownership is checked first, so the user is asked only about this window's own data, and the file
// is read only after a Yes. The arrays are untouched until mergeByAbscissa, so each earlier return
// leaves the curve as it was.
void DataWindow::mergeEditedData()
{
    if (!editX_ || !editY_) return;
    if (!ownEditedDataFile()) return;
    if (!askAcceptChanges()) return;
    const std::optional<EditedData> data = takeEditedData();
    if (!data) return;
    mergeByAbscissa(editX_, editY_, editN_, *data);
    // The merged curve has a fixed pen of style 0 and size 2, whatever the pen settings of the
    // window.
    addEditedCurve(makePen(0, 2, Green));
    curveEdited();
}

// ---- zoom selection

void DataWindow::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && (curveEditing_ & CurveZoom) && diagram_ && editX_ && !printing_ &&
        !bandActive_) {
        bandActive_ = true;
        // Both corners start at the press point; otherwise the repaint before the first move would
        // stretch the band to the end of the previous drag.
        bandStart_ = bandEnd_ = e->position().toPoint();
        setCursor(Qt::CrossCursor);
        update();
        e->accept();
        return;
    }
    MdiChild::mousePressEvent(e);
}

void DataWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (bandActive_) {
        bandEnd_ = e->position().toPoint();
        update();
        e->accept();
        return;
    }
    MdiChild::mouseMoveEvent(e);
}

void DataWindow::mouseReleaseEvent(QMouseEvent* e)
{
    if (bandActive_ && e->button() == Qt::LeftButton) {
        bandEnd_ = e->position().toPoint();
        // The band is switched off before the selection is evaluated, because a repaint under the
        // message box or the new window would otherwise still draw it.
        bandActive_ = false;
        unsetCursor();
        update();
        e->accept();
        finishZoomSelection();
        return;
    }
    MdiChild::mouseReleaseEvent(e);
}

void DataWindow::paintZoomBand(QPainter& p)
{
    // A dashed rectangle that inverts what it covers.
    p.save();
    // The mode computes (NOT source) XOR destination. With a black pen the inverted source is all
    // ones, so each covered pixel is inverted: white turns black and blue turns yellow.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(zoomBand());
    p.restore();
}

void DataWindow::finishZoomSelection()
{
    if (!diagram_ || !editX_ || !editY_) return;
    // Only the horizontal extent counts. Pixels become diagram values, and fromChartX turns these
    // into the curve's own units. The corners are taken in drag order, so x1 is larger than x2
    // after a drag to the left.
    const long double x1 = fromChartX(diagram_->XToValue(toDevice(bandStart_.x())));
    const long double x2 = fromChartX(diagram_->XToValue(toDevice(bandEnd_.x())));
    const ZoomSelection s = selectForZoom(editX_, editY_, editN_, x1, x2);
    if (!zoomSelectionAccepted(s, zoomSpanFactor())) {
        const int language = commandLanguage();
        platform::ui::messageBox(this,
                                 lang2(language, "Zooming with selected Data not possible !",
                                       "Zoom mit gewählten Daten nicht möglich !"),
                                 lang2(language, "Error", "Fehler"), platform::ui::mb::IconStop);
        return;
    }
    openZoomWindow(s);
}

void DataWindow::openZoomWindow(const ZoomSelection& s)
{
    platform::ui::FrameWindow* f = frame();
    auto* zoom = new ZoomWindow(f, this, windowTitle(), s.x, s.y, commandLanguage());
    if (!f) {
        // Without a frame the window stands alone and nobody else deletes it, so it deletes itself
        // when closed.
        zoom->setAttribute(Qt::WA_DeleteOnClose);
        zoom->show();
        return;
    }
    f->addChild(zoom, true);
    if (f->hasMenu()) {
        using namespace resources::need;
        f->offerCommands(Smoothing | Statistics | CurveAnalysis | CurveTools);
    }
}

}  // namespace elvano::chart::ui
