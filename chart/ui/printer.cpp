/*
 * Keeps a window's choice of printer or PDF file and the state of the running print job. An empty
 * device name means output to the file, and each device is built afresh from the current choice. A
 * job runs from Start to End; in between, AbortProc is polled so that waiting events, including
 * the dialog's Cancel, are handled.
 */
#include "chart/ui/printer.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinterInfo>
#include <stdexcept>

namespace elvano::chart::ui {

Printer::Printer(QString pdfFallback) : pdfPath_(std::move(pdfFallback))
{
    // The path is set even when a printer is found, because output falls back to it whenever no
    // device name is selected.
    if (pdfPath_.isEmpty()) pdfPath_ = QDir::home().filePath(QStringLiteral("ELVANO 4 Windows.pdf"));
    const QString def = defaultPrinterName();
    if (!def.isEmpty()) select(def);
}

QStringList Printer::installedPrinters()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString def = defaultPrinterName();
    // The default is moved to the front only if it was in the list, so it is neither duplicated
    // nor added when absent.
    if (!def.isEmpty() && names.removeAll(def) > 0) names.prepend(def);
    return names;
}

QString Printer::defaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

bool Printer::select(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull()) return false;
    deviceName_ = info.printerName();
    driverName_ = info.makeAndModel();
    port_ = info.location();
    return true;
}

void Printer::printToPdf(const QString& path)
{
    // Clearing the device name is what switches printsToFile() to true.
    deviceName_.clear();
    driverName_.clear();
    port_.clear();
    pdfPath_ = path;
}

void Printer::setPdfFallback(const QString& path) { pdfPath_ = path; }

std::unique_ptr<QPrinter> Printer::deviceContext() const
{
    auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printsToFile()) {
        pr->setOutputFormat(QPrinter::PdfFormat);
        pr->setOutputFileName(pdfPath_);
    } else {
        pr->setPrinterName(deviceName_);
    }
    pr->setPageOrientation(orientation_);
    pr->setCopyCount(copies_);
    // Without full page the painter's origin is the corner of the printable area, which
    // PrintDiagram::Paint relies on.
    pr->setFullPage(false);
    return pr;
}

QSizeF Printer::printableSizeMm() const
{
    const auto pr = deviceContext();
    return pr->pageLayout().paintRect(QPageLayout::Millimeter).size();
}

PrintProgress::~PrintProgress()
{
    if (dialog_) dialog_->close();
}

PrintProgress& PrintProgress::instance()
{
    static PrintProgress state;
    return state;
}

void PrintProgress::Start(Window& window, const DialogFactory& makeDialog)
{
    if (window_) throw std::logic_error("a print job is already running");
    window_ = &window;
    // Cleared before the dialog is made, so a Cancel during its creation is kept.
    abort_ = 0;
    dialog_ = makeDialog ? makeDialog(*this) : nullptr;
    window.setPrintingEnabled(false);
}

void PrintProgress::End()
{
    if (dialog_) {
        dialog_->close();
        dialog_.reset();
    }
    Window* w = window_;
    // Cleared before the window is called back, so active() is already false there and a new job
    // can start.
    window_ = nullptr;
    if (w) {
        w->setPrintingEnabled(true);
        w->takeFocus();
    }
}

bool PrintProgress::AbortProc()
{
    if (abort_ == 0 && QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The flag is read again because Cancel may have run while the events were handled.
    return abort_ == 0;
}

}  // namespace elvano::chart::ui
