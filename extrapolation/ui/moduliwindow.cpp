/*
 * Shows the storage and loss moduli of one distribution file as two curves and lets the user zoom
 * into, edit, print and export them. The constructor fills three parallel arrays through BSW.
 * Their point count n_ stays 0 on failure and decides whether the other functions act. Drawing
 * goes through layout_, which turns stored values into chart coordinates. A left-button drag ends
 * in zoomBetween, which hands the selected storage points to the opener. The edited points come
 * back by file and message 10000, and mergeEditedData puts them into the storage array that later
 * drawing and export read.
 */
#include "extrapolation/ui/moduliwindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

#include "chart/core/asciiexport.h"
#include "chart/ui/printdiagram.h"
#include "chart/ui/zoomwindow.h"
#include "files/core/fileerror.h"
#include "libs/shear/shear.h"
#include "platform/core/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/commandregister.h"
#include "resources/core/smoothing_dialogs.h"

using elvano::resources::Command;

using elvano::platform::tr2;

namespace elvano::extrapolation::ui {

namespace {

// By default a selection opens the zoom window of the chart windows, which
// hands its smoothed points back through the temporary file.
ZoomOpener& opener()
{
    // The static is shared by every ModuliWindow, so setZoomOpener replaces this default for all
    // of them. The cast gives null when the notified window is not a DataWindow.
    static ZoomOpener o = [](platform::ui::FrameWindow* frame, const ZoomRequest& req) {
        auto* notify = dynamic_cast<chart::ui::DataWindow*>(req.notify);
        auto* zoom = new chart::ui::ZoomWindow(frame, notify, req.title, req.x, req.y, req.languageOffset);
        if (frame) {
            frame->addChild(zoom, true);
        } else {
            // Without a frame no parent takes the window over, so it has to delete itself when
            // closed.
            zoom->setAttribute(Qt::WA_DeleteOnClose);
            zoom->show();
        }
    };
    return o;
}

// Dialog 116: Yes (6) and No (7) end it with their number.
class ChangesDialog : public platform::ui::Dialog {
public:
    explicit ChangesDialog(QWidget* parent)
        : Dialog(parent, resources::changesOptionsDialog(), platform::languageOffset())
    {
    }

protected:
    void onCommand(int id) override
    {
        // Ids other than Yes and No keep the handling of the base dialog.
        if (id == platform::IDYES || id == platform::IDNO)
            endDialog(id);
        else
            Dialog::onCommand(id);
    }
};

// The wait cursor for the lifetime of the object.
struct WaitCursor {
    // Qt stacks override cursors, so each set needs exactly one restore. Copying is deleted
    // because a copy would restore a second time.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void errorBox(QWidget* owner, const QString& text)
{
    platform::ui::messageBox(owner, text, tr2("Error", "Fehler"), platform::ui::mb::IconStop);
}

}  // namespace

ModuliWindow::ModuliWindow(platform::ui::FrameWindow* frame, const std::string& path)
    : DataWindow(frame, "complex-moduli"),
      path_(path),
      f_(std::make_unique<Mess>()),
      g1_(std::make_unique<Mess>()),
      g2_(std::make_unique<Mess>())
{
    setWindowTitle(QStringLiteral("complex Moduli"));
    {
        // The block ends the wait cursor before the chart is built, and the early return on
        // failure ends it too.
        WaitCursor wait;
        // BSW takes the addresses of these pointers, so it gets local copies while the arrays stay
        // owned by the unique_ptr members.
        PMess f = f_->first(), g1 = g1_->first(), g2 = g2_->first();
        int16_t n = 0;
        BSW(path_.c_str(), &n, &f, &g1, &g2);
        // The count is checked against the array size before any loop uses it. On failure n_ stays
        // 0, no diagram is created and the window is not reported as opened.
        if (SHEAR_LASTERROR() != SVX_OK || n < 1 || n > MessCapacity) {
            failure_ = QString::fromUtf8(SHEAR_LASTERRORTEXT());
            if (failure_.isEmpty())
                failure_ = tr2("No frequency point was returned.", "Es wurde kein Frequenzpunkt geliefert.");
            n_ = 0;
            return;
        }
        n_ = n;
    }

    chart::ui::ChartSettings& s = settings();
    s.penSize = 2;
    s.penStyle = 0;
    chart::ui::setCaption(s.title, ModuliTitle);
    chart::ui::setCaption(s.xTitle, ModuliXCaption);
    chart::ui::setCaption(s.yTitle, ModuliYCaption);
    // The axes are derived from the frequencies and the storage modulus only; the loss curve is
    // drawn on the same layout.
    layout_ = moduliLayout(f_->first(), g1_->first(), n_);
    // Takes the pen size set above, so both curves have the same width.
    lossPen_ = QPen(QColor(255, 0, 0), s.penSize, Qt::SolidLine);

    createDiagram(layout_.xFrom, layout_.xTo, layout_.yFrom, layout_.yTo, layout_.xIncrement, layout_.yIncrement);
    // The chart starts with its own texts; Caption hands it the buffers.
    diagram()->SetTitles(ModuliTitle, ModuliXAxisText, ModuliYAxisText);
    setCurve(f_->first(), g1_->first(), n_);
    addMainCurve();
    lossSeries_ = diagram()->AddSeries(chart::KindLine, 0, lossPen_);
    addLossPoints(*diagram(), lossSeries_);
    setScaling(0, layout_.scaleXTo, 0, layout_.scaleYTo, layout_.scaleIncrement, layout_.scaleIncrement);

    onCommand(chart::ui::CmExportAscii, [this] {
        if (!printing()) exportAscii();
    });
    // Commands of the child menu that mean nothing here.
    for (platform::ui::CommandId c :
         {Command::StartCalculation, Command::ShowNoiseStatistics, Command::Smoothing, Command::StatisticsCalculation,
          Command::GaussianFit, Command::CurveTool4, Command::SetMarkers})
        onCommand(c, [] {});

    enableMenu();
    platform::ui::dataWindowOpened();
}

ModuliWindow::~ModuliWindow()
{
    // Balances dataWindowOpened, which the constructor reaches only with at least one point. A
    // failed window must not report a close.
    if (n_ > 0) platform::ui::dataWindowClosed();
}

void ModuliWindow::addMainCurvePoints(chart::Diagram& d, Integer series)
{
    // The arrays are indexed from 1 to n_ inclusive. The values are read at the time of the call,
    // so curves added after a merge show the edited storage values.
    for (Integer i = 1; i <= n_; ++i) d.AddPoint(series, chartX(layout_, (*f_)[i]), chartY(layout_, (*g1_)[i]));
}

void ModuliWindow::addLossPoints(chart::Diagram& d, Integer series) const
{
    for (Integer i = 1; i <= n_; ++i) d.AddPoint(series, chartX(layout_, (*f_)[i]), chartY(layout_, (*g2_)[i]));
}

void ModuliWindow::addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen)
{
    // Both curves get the printer pen, so the blue and red distinction of the screen is not
    // carried over to paper.
    addMainCurvePoints(d, d.AddSeries(chart::KindLine, 0, printerPen));
    addLossPoints(d, d.AddSeries(chart::KindLine, 0, printerPen));
}

void ModuliWindow::enableMenu()
{
    platform::ui::FrameWindow* f = frame();
    if (!f || !f->hasMenu() || n_ == 0) return;
    using namespace resources::need;
    f->offerCommands(Chart | Caption | Copy | Print | PrinterSetup | ExportAscii);
    updatePenMenu();
}

void ModuliWindow::activated()
{
    DataWindow::activated();
    if (frame() && frame()->hasMenu()) platform::postMessage(frame(), 999);
    enableMenu();
}

// ---- zoom selection

void ModuliWindow::paintEvent(QPaintEvent* e)
{
    // The base class paints first, because the inversion below needs the finished chart as its
    // destination.
    DataWindow::paintEvent(e);
    if (!dragging_) return;
    // The selection rectangle, dashed and inverting what lies below it.
    QPainter p(this);
    // The mode computes NOT source XOR destination. Black is source 0, NOT 0 is all ones, and so a
    // white channel of 255 becomes 0 and a black one becomes 255.
    p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // Dragging to the left or upwards gives a negative width or height, which normalized turns
    // round.
    p.drawRect(QRect(dragStart_, dragEnd_).normalized());
}

void ModuliWindow::mousePressEvent(QMouseEvent* e)
{
    // A drag starts only on an existing chart that is not being printed; other presses go to the
    // base class.
    if (e->button() != Qt::LeftButton || !diagram() || printing()) {
        DataWindow::mousePressEvent(e);
        return;
    }
    dragging_ = true;
    dragStart_ = dragEnd_ = e->position().toPoint();
    setCursor(Qt::CrossCursor);
    update();
}

void ModuliWindow::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_) {
        DataWindow::mouseMoveEvent(e);
        return;
    }
    dragEnd_ = e->position().toPoint();
    update();
}

void ModuliWindow::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing another button during a drag leaves the drag running.
    if (!dragging_ || e->button() != Qt::LeftButton) {
        DataWindow::mouseReleaseEvent(e);
        return;
    }
    // Cleared before zoomBetween, which may open a message box: a repaint behind it would
    // otherwise still draw the selection rectangle.
    dragging_ = false;
    dragEnd_ = e->position().toPoint();
    unsetCursor();
    update();
    // Only the horizontal extent counts; the height of the rectangle has no effect on the
    // selection.
    zoomBetween(dragStart_.x(), dragEnd_.x());
}

void ModuliWindow::zoomBetween(int startX, int endX)
{
    if (!diagram() || n_ == 0) return;
    // XToValue gives a chart coordinate, and adding xOffset leads back to the scale of the stored
    // frequencies. With an offset of -3, a chart value of 2 becomes -1. The two limits are passed
    // on in drag order, not sorted.
    const long double x1 = diagram()->XToValue(static_cast<Integer>(startX)) + layout_.xOffset;
    const long double x2 = diagram()->XToValue(static_cast<Integer>(endX)) + layout_.xOffset;
    const ZoomSelection sel = selectZoomPoints(f_->first(), g1_->first(), n_, x1, x2);
    if (!sel.accepted) {
        errorBox(this, tr2("Zooming with selected Data not possible !", "Zoom mit gewählten Daten nicht möglich !"));
        return;
    }
    const ZoomOpener& open = opener();
    // An empty std::function tests false, which happens when setZoomOpener was given one.
    if (!open) {
        platform::ui::messageBox(this,
                                 tr2("The zoom window is not available in this program.",
                                     "Das Zoom-Fenster ist in diesem Programm nicht verfügbar."),
                                 tr2("Information", "Information"), platform::ui::mb::IconInformation);
        return;
    }
    ZoomRequest req;
    req.notify = this;
    req.title = QString::fromUtf8(ZoomTitle);
    req.x = sel.x;
    req.y = sel.y;
    req.languageOffset = platform::languageOffset();
    open(frame(), req);
    if (frame() && frame()->hasMenu()) {
        using namespace resources::need;
        frame()->offerCommands(Smoothing | Statistics | CurveAnalysis | CurveTools);
    }
}

void ModuliWindow::setZoomOpener(ZoomOpener o) { opener() = std::move(o); }
const ZoomOpener& ModuliWindow::zoomOpener() { return opener(); }

// ---- edited data

QString ModuliWindow::editedDataFile() { return QDir::current().filePath(QStringLiteral("~tmp.tmp")); }

bool ModuliWindow::onMessage(int message, std::intptr_t wParam, std::intptr_t lParam)
{
    // Consumed here; every other message goes on to the base class.
    if (message == EditedDataMessage) {
        mergeEditedData();
        return true;
    }
    return DataWindow::onMessage(message, wParam, lParam);
}

void ModuliWindow::mergeEditedData()
{
    // A window that failed to load has no curve to merge into.
    if (n_ == 0 || !diagram()) return;
    // The path depends on the current directory, so it is determined once and the same file is
    // read and removed below.
    const QString file = editedDataFile();
    // Only the file of this window's own zoom window is taken.
    if (!ownEditedDataFile()) return;
    ChangesDialog question(this);
    // Any result other than Yes discards the edited data, so the file goes as well.
    if (platform::ui::execDialog(question) != platform::IDYES) {
        QFile::remove(file);
        return;
    }
    EditedData data;
    try {
        // When reading fails, the file stays on disk and the storage array is untouched.
        data = readEditedData(QFile::encodeName(file).toStdString());
    } catch (const std::exception& e) {
        errorBox(this, tr2("The changed data could not be read; the curves stay as they were.\n%1",
                           "Die geänderten Daten konnten nicht gelesen werden; die Kurven bleiben unverändert.\n%1")
                           .arg(QString::fromUtf8(e.what())));
        return;
    }
    // Removal comes before the merge, so that a failure here can still leave the curves as they
    // were, as the message promises.
    if (!QFile::remove(file)) {
        errorBox(this, tr2("The file %1 could not be deleted; the curves stay as they were.",
                           "Die Datei %1 konnte nicht gelöscht werden; die Kurven bleiben unverändert.")
                           .arg(QDir::toNativeSeparators(file)));
        return;
    }
    // Changes the storage array in place; a later export therefore writes the merged values.
    mergeEditedStorage(f_->first(), g1_->first(), n_, data.abscissa, data.ordinate);

    // The edited storage curve, in green over the blue one.
    mergePen_ = QPen(QColor(0, 255, 0), 2, Qt::SolidLine);
    // Each merge adds a series of its own, and the curves drawn earlier remain in the chart.
    const Integer id = diagram()->AddSeries(chart::KindLine, 0, mergePen_);
    for (Integer i = 1; i <= n_; ++i) diagram()->AddPoint(id, chartX(layout_, (*f_)[i]), chartY(layout_, (*g1_)[i]));
    mergedSeries_.push_back(id);
    repaintChart();
}

// ---- export

void ModuliWindow::exportAscii()
{
    // strncpy below copies at most 128 of the 129 bytes, so the zeroed last byte always ends the
    // string. The export itself uses the full name, not this buffer.
    std::memset(exportName_, 0, sizeof exportName_);
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Save;
    req.owner = this;
    req.title = QString::fromUtf8(chart::ExportDialogTitle);
    req.filters = {platform::ui::FileFilter{QString::fromUtf8(chart::ExportFilterName),
                                            QString::fromUtf8(chart::ExportFilterPattern)}};
    req.filterIndex = 1;
    // A new name may be given; an existing file is replaced only after the
    // user agreed.
    req.mustExist = false;
    req.overwritePrompt = true;
    const std::optional<platform::ui::FileDialogResult> r = platform::ui::fileDialog(req);
    // No result means the dialog was cancelled, which is not an error.
    if (!r) return;
    const QByteArray name = QFile::encodeName(r->path);
    std::strncpy(exportName_, name.constData(), sizeof exportName_ - 1);
    try {
        writeModuliExport(name.toStdString(), f_->first(), g1_->first(), g2_->first(), n_);
    } catch (const std::exception& e) {
        errorBox(this, tr2("The ASCII export could not be written.\n%1",
                           "Der ASCII-Export konnte nicht geschrieben werden.\n%1")
                           .arg(QString::fromUtf8(e.what())));
    }
}

// ---- opening

ModuliWindow* openModuliWindow(platform::ui::FrameWindow* frame, const QString& path)
{
    auto* w = new ModuliWindow(frame, QFile::encodeName(path).toStdString());
    if (w->failed()) {
        // The text is copied because deleting the window destroys the string that failure() refers
        // to.
        const QString why = w->failure();
        delete w;
        errorBox(frame, tr2("The complex moduli of %1 could not be computed.\n%2",
                            "Die komplexen Moduln von %1 konnten nicht berechnet werden.\n%2")
                            .arg(QFileInfo(path).fileName(), why));
        return nullptr;
    }
    // The frame receives the window only after success, which is why the failed one could be
    // deleted directly above.
    frame->addChild(w);
    return w;
}

ModuliWindow* shearmode(platform::ui::FrameWindow* frame)
{
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Open;
    req.owner = frame;
    req.filters = {{QStringLiteral("Elvano MMD Files"), QStringLiteral("*.qzm")},
                   {QStringLiteral("Extrapolated MMD"), QStringLiteral("*.Pex")}};
    req.defaultExtension = QStringLiteral("QZM");
    const std::optional<platform::ui::FileDialogResult> chosen = platform::ui::fileDialog(req);
    // Cancelling returns null without a message, unlike a file that fails to load.
    if (!chosen) return nullptr;
    return openModuliWindow(frame, chosen->path);
}

}  // namespace elvano::extrapolation::ui
