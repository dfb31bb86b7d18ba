/*
 * Keeps one chart on screen and carries out the commands that change, copy, print or export it. A
 * command first updates settings_, then passes the change to the diagram or rebuilds the main
 * curve, and asks for a repaint; paintEvent renders the diagram into canvas_ and copies that to
 * the window. The curve is held by pointer only, so setCurve comes before addMainCurve, and
 * createDiagram before both drawing and printing. ranges_ holds what the diagram was made with and
 * scaling_ what it shows now; resizing uses the latter, printing both. printing_ holds back
 * commands during a print job.
 */
#include "chart/ui/datawindow.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <cstring>

#include "chart/core/asciiexport.h"
#include "platform/core/language.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/services.h"
#include "resources/core/chart_dialogs.h"
#include "resources/core/commandregister.h"
#include "resources/core/messageerror.h"

using elvano::resources::Command;

// The chart core's command numbers are the register's.
static_assert(elvano::chart::ui::CmDiagramColour == elvano::resources::number(Command::DiagramColour));
static_assert(elvano::chart::ui::CmBackgroundColour == elvano::resources::number(Command::BackgroundColour));
static_assert(elvano::chart::ui::CmFont == elvano::resources::number(Command::Font));
static_assert(elvano::chart::ui::CmCaption == elvano::resources::number(Command::Caption));
// Only the ends of each pen run are compared. The constructor and updatePenMenu count through the
// numbers between them, so the runs must stay consecutive.
static_assert(elvano::chart::ui::CmPenSize1 == elvano::resources::number(Command::PenSize1) &&
              elvano::chart::ui::CmPenSize5 == elvano::resources::number(Command::PenSize5));
static_assert(elvano::chart::ui::CmPenStyleSolid == elvano::resources::number(Command::PenStyleSolid) &&
              elvano::chart::ui::CmPenStyleDashDotDot == elvano::resources::number(Command::PenStyleDashDotDot));
static_assert(elvano::chart::ui::CmCopy == elvano::resources::number(Command::Copy) &&
              elvano::chart::ui::CmPrint == elvano::resources::number(Command::Print));
static_assert(elvano::chart::ui::CmPrinterSetup == elvano::resources::number(Command::PrinterSetup));
static_assert(elvano::chart::ui::CmExportAscii == elvano::resources::number(Command::ExportAscii));
static_assert(elvano::chart::ui::CmEnglishMenus == elvano::resources::number(Command::EnglishMenus));

using elvano::platform::tr2;

namespace elvano::chart::ui {

namespace {

std::vector<QColor> toVector(const std::array<QColor, 16>& a) { return std::vector<QColor>(a.begin(), a.end()); }

// Copies as many colours as both sides have; if the chooser returns fewer than 16, the remaining
// entries keep their old colours.
void fromVector(std::array<QColor, 16>& a, const std::vector<QColor>& v)
{
    for (std::size_t k = 0; k < a.size() && k < v.size(); ++k) a[k] = v[k];
}

// The caption dialog: the three titles, each kept to 200 characters.
class CaptionDialog : public platform::ui::Dialog {
public:
    CaptionDialog(QWidget* parent, ChartSettings& s)
        : Dialog(parent, resources::captionDialog(), platform::languageOffset()), s_(s)
    {
    }

protected:
    void setupWindow() override
    {
        setText(resources::CaptionTitle, QString::fromStdString(captionText(s_.title)));
        setText(resources::CaptionXTitle, QString::fromStdString(captionText(s_.xTitle)));
        setText(resources::CaptionYTitle, QString::fromStdString(captionText(s_.yTitle)));
    }

private:
    // Only read, to fill the fields. caption() writes the titles after OK, so Cancel changes
    // nothing.
    ChartSettings& s_;
};

// The printer set-up of a window's printer object: printer, orientation and
// copies.  The last entry of the list is printing to a PDF file.
class PrinterSetupDialog : public platform::ui::Dialog {
public:
    PrinterSetupDialog(QWidget* parent, Printer& p)
        : Dialog(parent, resources::printerSetupDialog(), platform::languageOffset()), printer_(p)
    {
    }
    // Set by canClose and read by printerSetup once the dialog has ended with OK.
    bool toPdf = false;

protected:
    void setupWindow() override
    {
        // The list entries are added in the order of names_, so an entry's index is also its index
        // in names_, and the PDF entry has the index names_.size(): with three printers they are 0
        // to 2 and the PDF entry is 3.
        names_ = Printer::installedPrinters();
        clearItems(resources::SetupPrinter);
        for (const QString& n : names_) addItem(resources::SetupPrinter, n);
        addItem(resources::SetupPrinter, tr2("PDF file", "PDF-Datei"));
        const int current = printer_.printsToFile() ? static_cast<int>(names_.size())
                                                    : static_cast<int>(names_.indexOf(printer_.deviceName()));
        // indexOf gives -1 for a printer that is no longer in the list, and the first entry is
        // chosen instead. Without any printers that entry is the PDF file.
        setCurrentIndex(resources::SetupPrinter, current < 0 ? 0 : current);
        const bool landscape = printer_.orientation() == QPageLayout::Landscape;
        setCheck(resources::SetupPortrait, landscape ? 0 : 1);
        setCheck(resources::SetupLandscape, landscape ? 1 : 0);
        setText(resources::SetupCopies, QString::number(printer_.copies()));
    }
    // Checks the input and then stores it in the printer object. The number of copies is tested
    // before the printer is selected, and copies and orientation are set only after the selection
    // worked, so a refused input leaves these settings alone and the dialog open.
    bool canClose() override
    {
        bool ok = false;
        const int copies = text(resources::SetupCopies).trimmed().toInt(&ok);
        if (!ok || copies < 1 || copies > 999) {
            platform::ui::messageBox(this,
                                     tr2("Please enter a number of copies from 1 to 999.",
                                         "Bitte geben Sie eine Anzahl Kopien von 1 bis 999 ein."),
                                     tr2("Input Error", "Eingabefehler"), platform::ui::mb::IconExclamation);
            focusControl(resources::SetupCopies);
            return false;
        }
        // An index outside names_ means the PDF file; having no selection counts as that too. The
        // printer itself is switched to the file by printerSetup.
        const int index = currentIndex(resources::SetupPrinter);
        if (index >= 0 && index < static_cast<int>(names_.size())) {
            if (!printer_.select(names_[index])) {
                platform::ui::messageBox(this,
                                         tr2("The printer \"%1\" is no longer installed.",
                                             "Der Drucker \"%1\" ist nicht mehr installiert.")
                                             .arg(names_[index]),
                                         tr2("Error", "Fehler"), platform::ui::mb::IconStop);
                return false;
            }
            toPdf = false;
        } else {
            toPdf = true;
        }
        printer_.setCopies(copies);
        printer_.setOrientation(checkState(resources::SetupLandscape) == 1 ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait);
        return true;
    }

private:
    Printer& printer_;
    QStringList names_;
};

// The print progress: Cancel (2) stops the job.
class ProgressDialog : public platform::ui::Dialog, public PrintProgress::Dialog {
public:
    ProgressDialog(QWidget* parent, PrintProgress& progress)
        : platform::ui::Dialog(parent, resources::printProgressDialog(), platform::languageOffset()),
          progress_(progress)
    {
        // Modeless, so the constructor returns at once and the print job can go on while the
        // dialog is visible.
        showModeless();
    }
    // Only hides the window. The object belongs to the unique_ptr that the factory in print()
    // returned and is deleted with it.
    void close() override { hide(); }

protected:
    void onCommand(int id) override
    {
        // Other commands are dropped without reaching the base class, so no other button can end
        // the dialog while the job runs.
        if (id == platform::IDCANCEL) {
            progress_.Cancel();
            // The button is greyed after the first press, so the job is cancelled only once.
            enableControl(platform::IDCANCEL, false);
        }
    }

private:
    PrintProgress& progress_;
};

// "Printing...", shown while the print chart exists.
class PrintingDialog : public platform::ui::Dialog, public StatusDialog {
public:
    explicit PrintingDialog(QWidget* parent)
        : platform::ui::Dialog(parent, resources::printingDialog(), platform::languageOffset())
    {
        showModeless();
    }
    // Hides only, as in ProgressDialog; the owner of the unique_ptr deletes the object.
    void close() override { hide(); }
};

}  // namespace

DataWindow::DataWindow(platform::ui::FrameWindow* frame, std::string windowType)
    : MdiChild(frame), windowType_(std::move(windowType)), printer_()
{
    // This name is fixed; print() sets a name of its own before each job that goes to a file.
    printer_.setPdfFallback(QDir(pdfFolder()).filePath(QStringLiteral("ELVANO.pdf")));
    // font_ and dataPen_ are derived from settings_. Code that changes the font, pen or diagram
    // colour there must renew them, as chooseFont and rebuildMainCurve do.
    font_ = makeFont(settings_.font);
    dataPen_ = settings_.dataPen();
    // Qt then does not clear the background before painting, which avoids flicker. It requires
    // paintEvent to cover the whole window, and the full-size canvas does so.
    setAttribute(Qt::WA_OpaquePaintEvent);
    command(Command::DiagramColour, &DataWindow::diagramColour);
    command(Command::BackgroundColour, &DataWindow::backgroundColour);
    command(Command::Font, &DataWindow::chooseFont);
    command(Command::Caption, &DataWindow::caption);
    // The pen handlers need the command number, which command() cannot pass on, so they are
    // registered directly and repeat its printing_ test. c is captured by value because each
    // handler must keep its own number after the loop has moved on.
    for (int c = CmPenSize1; c <= CmPenSize5; ++c)
        onCommand(c, [this, c] {
            if (!printing_) penSize(c);
        });
    for (int c = CmPenStyleSolid; c <= CmPenStyleDashDotDot; ++c)
        onCommand(c, [this, c] {
            if (!printing_) penStyle(c);
        });
    command(CmCopy, &DataWindow::copy);
    command(CmPrint, &DataWindow::print);
    command(CmPrinterSetup, &DataWindow::printerSetup);
    command(CmExportAscii, &DataWindow::exportAscii);
}

DataWindow::~DataWindow() = default;

// The test is made when the command arrives, not when it is registered, so a handler registered
// through here needs no test of its own.
void DataWindow::command(platform::ui::CommandId number, void (DataWindow::*handler)())
{
    // While the window prints it takes no commands.
    onCommand(number, [this, handler] {
        if (!printing_) (this->*handler)();
    });
}

// Tries the stored setting first, then the documents folder and at last the home folder, so the
// result is usable even on an account with no setting.
QString DataWindow::pdfFolder()
{
    QSettings s;
    QString folder = s.value(QStringLiteral("pdfOutputFolder")).toString();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    // The documents folder need not exist yet on a fresh account; without it
    // every print to a file would fail.
    QDir().mkpath(folder);
    return folder;
}

// Replaces any earlier diagram together with its series, so series numbers from before are void
// and the main curve has to be added again.
void DataWindow::createDiagram(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement,
                               const EdArray* legend, Integer legendCount)
{
    ranges_ = {xFrom, xTo, yFrom, yTo, xIncrement, yIncrement};
    // A new diagram shows the ranges it was made with; a scaling set before this call is
    // overwritten.
    scaling_ = ranges_;
    // Without a legend the count is 0, so what legend_ still holds from an earlier call is not
    // used.
    legendCount_ = legend ? legendCount : 0;
    if (legend) legend_ = *legend;
    // Leaves a margin of 10 pixels on each side: a width of 400 gives 380. Below 20 the size is
    // held at 0 instead of going negative.
    const int w = std::max(0, width() - 20), h = std::max(0, height() - 20);
    diagram_ =
        std::make_unique<Diagram>(this, 10, 10, static_cast<Integer>(w), static_cast<Integer>(h), xFrom, xTo, yFrom,
                                  yTo, xIncrement, yIncrement, StandardFlags, AxisNumeric, settings_.title.data,
                                  settings_.xTitle.data, settings_.yTitle.data, legend_, legendCount_);
    // Font and background are not constructor arguments, so they must be set again for each new
    // diagram.
    diagram_->SetFont(font_);
    diagram_->SetBackground(settings_.backgroundColour);
}

// The series number is kept in dataSeries_ because rebuildMainCurve needs it to remove the curve.
// Returns 0 when there is no diagram yet; without arrays the series is added but stays empty.
Integer DataWindow::addMainCurve()
{
    if (!diagram_) return 0;
    dataSeries_ = diagram_->AddSeries(KindLine, 0, dataPen_);
    addMainCurvePoints(*diagram_, dataSeries_);
    return dataSeries_;
}

// The count is checked before anything is stored. Only the pointers are kept, so the arrays must
// outlive their use by drawing, printing and export. Nothing is redrawn here.
void DataWindow::setCurve(const Real* x, const Real* y, Integer n)
{
    svx::checkCount("curve", n);
    x_ = x;
    y_ = y;
    n_ = n;
}

// The values are remembered as well as applied, because applyBounds has to set them again after a
// resize and print() passes them on. No repaint is requested here.
void DataWindow::setScaling(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement)
{
    scaling_ = {xFrom, xTo, yFrom, yTo, xIncrement, yIncrement};
    if (diagram_) diagram_->SetScaling(xFrom, xTo, yFrom, yTo, xIncrement, yIncrement);
}

// Shared by screen and print, so both show the same points. The arrays are read from index 0, and
// toChart converts each pair to chart coordinates.
void DataWindow::addMainCurvePoints(Diagram& d, Integer series)
{
    if (!x_ || !y_) return;
    for (int i = 0; i < n_; ++i) {
        const auto [cx, cy] = toChart(x_[i], y_[i]);
        d.AddPoint(series, cx, cy);
    }
}

// Adds the main curve only, with the pen the print job supplies instead of dataPen_.
void DataWindow::addPrintCurves(PrintDiagram& d, const QPen& printerPen)
{
    const Integer id = d.AddSeries(KindLine, 0, printerPen);
    addMainCurvePoints(d, id);
}

// A series gets its pen in AddSeries, so a new style, size or colour means removing the curve and
// adding it again under a new number. The points are read afresh from the arrays, so edited values
// appear as well. The pen is renewed even without a diagram, ready for a later addMainCurve.
void DataWindow::rebuildMainCurve()
{
    dataPen_ = settings_.dataPen();
    if (!diagram_) return;
    diagram_->RemoveSeries(dataSeries_);
    dataSeries_ = diagram_->AddSeries(KindLine, 0, dataPen_);
    addMainCurvePoints(*diagram_, dataSeries_);
    repaintChart();
}

// The menu belongs to the frame while the pen belongs to this window, so the marks are set again
// whenever the window is activated, resized or given another pen.
void DataWindow::updatePenMenu()
{
    platform::ui::FrameWindow* f = frame();
    if (!f || !f->hasMenu()) return;
    const PenMenuMarks m = settings_.penMarks();
    // Both runs are walked together: i = 2 marks size command 1003 and style command 1012.
    for (int i = 0; i < 5; ++i) {
        f->checkCommand(CmPenSize1 + i, m.sizeChecked[static_cast<std::size_t>(i)]);
        f->checkCommand(CmPenStyleSolid + i, m.styleChecked[static_cast<std::size_t>(i)]);
    }
    // The second argument names the group concerned, the first is that group or 0. The styles are
    // thus greyed when the pen size does not allow them.
    f->setCommands(m.styleEnabled ? resources::need::ThinPen : 0u, resources::need::ThinPen);
}

void DataWindow::repaintChart() { update(); }

QImage DataWindow::renderChart()
{
    // A QImage without area is null and cannot be painted on, so each side is at least 1. Its
    // pixels start out undefined, hence the white fill that also serves a window without a
    // diagram.
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    if (diagram_) {
        QPainter p(&img);
        DeviceContext dc(p);
        diagram_->Paint(dc);
    }
    return img;
}

// Lets a caller draw on the canvas directly. A canvas of the wrong size is replaced by a white one
// first, and for a window without area draw is not called at all.
void DataWindow::withDeviceContext(const std::function<void(DeviceContext&)>& draw)
{
    if (canvas_.size() != size() || canvas_.isNull()) {
        if (width() <= 0 || height() <= 0) return;
        canvas_ = QImage(size(), QImage::Format_RGB32);
        canvas_.fill(QColor(255, 255, 255));
    }
    {
        // The inner block ends the painter before update() is called, so the canvas is no longer
        // being painted on when it is next used.
        QPainter p(&canvas_);
        DeviceContext dc(p);
        draw(dc);
    }
    update();
}

void DataWindow::paintEvent(QPaintEvent*)
{
    canvas_ = renderChart();
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
    // The band is drawn on the window after the image, because it inverts what is already there.
    // It never enters canvas_.
    if (bandActive_) paintZoomBand(p);
}

// Fits the diagram to the window with the same margins as createDiagram, then sets the current
// scaling again. It uses scaling_, not ranges_, so a window showing a changed section keeps it
// after a resize.
void DataWindow::applyBounds()
{
    if (!diagram_) return;
    diagram_->SetBounds(10, 10, static_cast<Integer>(std::max(0, width() - 20)),
                        static_cast<Integer>(std::max(0, height() - 20)));
    diagram_->SetScaling(scaling_[0], scaling_[1], scaling_[2], scaling_[3], scaling_[4], scaling_[5]);
}

void DataWindow::resizeEvent(QResizeEvent* e)
{
    MdiChild::resizeEvent(e);
    applyBounds();
    updatePenMenu();
}

void DataWindow::activated() { updatePenMenu(); }

// A disabled widget gets no mouse or keyboard input from Qt; commands are held back separately by
// printing_.
void DataWindow::setPrintingEnabled(bool enabled) { setEnabled(enabled); }

void DataWindow::takeFocus() { setFocus(); }

// ---- commands

void DataWindow::diagramColour()
{
    // The chooser therefore opens on blue, not on the colour in use.
    settings_.diagramColour = QColor(0, 0, 255);
    // The table is looked up by window type, so windows of the same type share their custom
    // colours.
    auto& table = customColours(windowType_, ColourTable::Diagram);
    std::vector<QColor> custom = toVector(table);
    const std::optional<QColor> c =
        platform::ui::services().choosers->chooseColor(this, settings_.diagramColour, custom);
    // Stored before the Cancel test, so custom colours mixed in the chooser are kept even if no
    // colour is picked.
    fromVector(table, custom);
    if (!c) return;
    settings_.diagramColour = *c;
    update();
    // The colour is part of the pen, so the series has to be made again.
    rebuildMainCurve();
}

void DataWindow::backgroundColour()
{
    settings_.backgroundColour = QColor(255, 255, 255);
    auto& table = customColours(windowType_, ColourTable::Background);
    std::vector<QColor> custom = toVector(table);
    // The chooser starts from the diagram colour.
    const std::optional<QColor> c =
        platform::ui::services().choosers->chooseColor(this, settings_.diagramColour, custom);
    fromVector(table, custom);
    if (!c) return;
    settings_.backgroundColour = *c;
    update();
    // The background does not belong to a series, so the diagram takes it directly and the curve
    // need not be rebuilt.
    if (diagram_) diagram_->SetBackground(*c);
    repaintChart();
}

void DataWindow::chooseFont()
{
    const std::optional<QFont> f = platform::ui::services().choosers->chooseFont(this, makeFont(settings_.font));
    if (!f) return;
    // The former description is passed along because a QFont cannot supply all of its fields.
    settings_.font = describeFont(*f, settings_.font);
    // Built from the description rather than from the chosen font, so that the screen uses the
    // same description that printing starts from.
    font_ = makeFont(settings_.font);
    if (diagram_) {
        diagram_->SetFont(font_);
        diagram_->Erase();
    }
    repaintChart();
}

void DataWindow::caption()
{
    CaptionDialog d(this, settings_);
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    // The fields are read after the dialog has ended but while the object still exists. setCaption
    // cuts each text to the limit, so a longer entry is shortened without a message.
    setCaption(settings_.title, d.text(resources::CaptionTitle).toStdString());
    setCaption(settings_.xTitle, d.text(resources::CaptionXTitle).toStdString());
    setCaption(settings_.yTitle, d.text(resources::CaptionYTitle).toStdString());
    if (diagram_) diagram_->SetTitles(settings_.title.data, settings_.xTitle.data, settings_.yTitle.data);
    repaintChart();
}

// A number outside the range changes nothing and ends here. The menu is updated after a size
// change because the size also decides whether the styles are enabled.
void DataWindow::penSize(int c)
{
    if (!settings_.choosePenSize(c)) return;
    rebuildMainCurve();
    updatePenMenu();
}

void DataWindow::penStyle(int c)
{
    if (!settings_.choosePenStyle(c)) return;
    rebuildMainCurve();
    updatePenMenu();
}

void DataWindow::copy()
{
    const QMdiSubWindow* sub = subWindow();
    // A minimized or empty window has no chart to copy; the beep reports this and the clipboard
    // keeps its content.
    if (width() <= 0 || height() <= 0 || (sub && sub->isMinimized())) {
        platform::ui::beep();
        return;
    }
    // grab() paints the window through paintEvent, so the copy has the window's size in pixels.
    const QImage img = grab().toImage();
    if (img.isNull()) {
        platform::ui::beep();
        return;
    }
    QGuiApplication::clipboard()->setImage(img);
    update();
}

void DataWindow::print()
{
    if (!diagram_) return;
    // Without an installed printer (or when the user chose it) the page goes
    // to a PDF file of its own, and the user is told where.
    const bool noPrinter = !printer_.hasPrinter() && !userChosePdf_;
    // True for a PDF the user chose as well as for the fallback. The time in the name, to the
    // second, keeps jobs from overwriting each other; it has hyphens because Windows allows no
    // colon in a file name.
    if (printer_.printsToFile()) {
        const QString name = QStringLiteral("ELVANO %1.pdf")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")));
        printer_.printToPdf(QDir(pdfFolder()).filePath(name));
    }
    // The six values fill the first members by position, so ranges_ must keep the order of
    // PrintRequest: x from, x to, y from, y to, x increment, y increment.
    PrintRequest req{ranges_[0], ranges_[1], ranges_[2], ranges_[3], ranges_[4], ranges_[5]};
    // Always passed, even when it equals the ranges.
    req.scaling = scaling_;
    req.legend = legend_;
    req.legendCount = legendCount_;
    req.addCurves = [this](PrintDiagram& d, const QPen& pen) { addPrintCurves(d, pen); };
    // The dialogs belong to the frame, not to this window, which is disabled during the job.
    // Without a frame they have no owner.
    QWidget* owner = frame() ? static_cast<QWidget*>(frame()) : nullptr;
    req.progressDialog = [owner](PrintProgress& p) { return std::make_unique<ProgressDialog>(owner, p); };
    req.printingDialog = [owner] { return std::make_unique<PrintingDialog>(owner); };
    // Called last, so that it can change any field filled above, the curves included.
    adjustPrintRequest(req);

    update();
    // Set before the job starts, so that commands arriving while it runs are ignored.
    printing_ = true;
    PrintResult r;
    // std::logic_error derives from std::exception, so its handler must come first to give the
    // busy message its own text. Both handlers turn the exception into a failed result, which is
    // reported below like any other failure.
    try {
        r = printChart(printer_, PrintProgress::instance(), *this, settings_, req);
    } catch (const std::logic_error&) {
        // Another window's print job is still running.
        r.outcome = PrintResult::Failed;
        r.message = tr2("Another chart is being printed; please wait until it is done.",
                        "Ein anderes Diagramm wird gerade gedruckt; bitte warten Sie, bis es fertig ist.");
    } catch (const std::exception& e) {
        r.outcome = PrintResult::Failed;
        r.message = QString::fromUtf8(e.what());
    }
    // Reached after success and after either handler, so the window takes commands again before a
    // message box opens.
    printing_ = false;
    // Stays empty unless this job wrote a PDF file; the name from an earlier job does not survive.
    lastPdf_.clear();
    switch (r.outcome) {
    case PrintResult::Printed:
        // A job on a real printer has no output file and ends without a message.
        if (!r.outputFile.isEmpty()) {
            lastPdf_ = r.outputFile;
            const QString where = QDir::toNativeSeparators(r.outputFile);
            platform::ui::messageBox(this,
                                     noPrinter
                                         ? tr2("No printer is installed. The chart was written to the PDF file\n%1",
                                               "Es ist kein Drucker installiert. Das Diagramm wurde in die "
                                               "PDF-Datei\n%1\ngeschrieben.")
                                               .arg(where)
                                         : tr2("The chart was written to the PDF file\n%1",
                                               "Das Diagramm wurde in die PDF-Datei\n%1\ngeschrieben.")
                                               .arg(where),
                                     tr2("Information", "Information"), platform::ui::mb::IconInformation);
        }
        break;
    // The user cancelled the job and needs no message.
    case PrintResult::Aborted: break;
    case PrintResult::Failed:
        platform::ui::messageBox(
            this,
            tr2("The chart could not be printed.\n%1", "Das Diagramm konnte nicht gedruckt werden.\n%1").arg(r.message),
            tr2("Error", "Fehler"), platform::ui::mb::IconStop);
        break;
    }
}

// canClose has already stored printer, copies and orientation, so only the choice of the PDF file
// is left to apply. userChosePdf_ keeps print() from reporting a missing printer when the file was
// wanted.
void DataWindow::printerSetup()
{
    PrinterSetupDialog d(this, printer_);
    if (platform::ui::execDialog(d) != platform::IDOK) return;
    if (d.toPdf) {
        userChosePdf_ = true;
        // Switches the printer to file output; the name only lasts until print() sets a dated one.
        printer_.printToPdf(QDir(pdfFolder()).filePath(QStringLiteral("ELVANO.pdf")));
    } else {
        userChosePdf_ = false;
    }
}

void DataWindow::exportAscii()
{
    // Clearing the whole buffer, together with the copy of at most size - 1 bytes below, keeps it
    // terminated by a zero.
    std::memset(exportFileName_, 0, sizeof exportFileName_);
    platform::ui::FileDialogRequest req;
    req.mode = platform::ui::FileDialogRequest::Save;
    req.owner = this;
    req.title = QString::fromUtf8(ExportDialogTitle);
    req.filters = {
        platform::ui::FileFilter{QString::fromUtf8(ExportFilterName), QString::fromUtf8(ExportFilterPattern)}};
    req.filterIndex = 1;
    // A new file may be named; an existing one is replaced only after the
    // user agreed.
    req.mustExist = false;
    req.overwritePrompt = true;
    const std::optional<platform::ui::FileDialogResult> r = platform::ui::fileDialog(req);
    if (!r) return;
    const QByteArray path = r->path.toUtf8();
    // A path longer than the buffer is cut here only; the export below uses the full path.
    std::strncpy(exportFileName_, path.constData(), sizeof exportFileName_ - 1);
    try {
        // If either array is missing the count passed is 0, so no point is expected behind a null
        // pointer.
        writeAsciiExport(path.toStdString(), x_, y_, x_ && y_ ? n_ : 0);
    } catch (const std::exception& e) {
        platform::ui::messageBox(this,
                                 tr2("The ASCII export could not be written.\n%1",
                                     "Der ASCII-Export konnte nicht geschrieben werden.\n%1")
                                     .arg(QString::fromStdString(resources::errorText(e, platform::languageOffset()))),
                                 tr2("Error", "Fehler"), platform::ui::mb::IconStop);
    }
}

}  // namespace elvano::chart::ui
