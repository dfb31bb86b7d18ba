// The printer object each chart window owns, and the program-wide state of
// one running print job (the window disabled, a progress dialog whose Cancel
// stops the job).
#pragma once

#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace elvano::chart::ui {

// The printer a window prints on: the system's default printer (through
// CUPS) when one is installed; otherwise, or when chosen, a PDF file.
class Printer {
public:
    // pdfFallback: the file a print goes to when no printer is installed.
    explicit Printer(QString pdfFallback = QString());

    // Installed printers, the default first.
    static QStringList installedPrinters();
    static QString defaultPrinterName();

    bool hasPrinter() const { return !deviceName_.isEmpty(); }
    QString deviceName() const { return deviceName_; }
    // Device, driver and port of the printer ("" when printing to a file).
    QString driverName() const { return driverName_; }
    QString port() const { return port_; }

    // Makes the named installed printer the object's printer; false (and
    // nothing changed) when no printer of that name is installed.
    bool select(const QString& name);
    // Sends the output to a PDF file instead of a printer.
    void printToPdf(const QString& path);
    bool printsToFile() const { return deviceName_.isEmpty(); }
    QString outputFile() const { return pdfPath_; }
    void setPdfFallback(const QString& path);

    QPageLayout::Orientation orientation() const { return orientation_; }
    void setOrientation(QPageLayout::Orientation o) { orientation_ = o; }
    int copies() const { return copies_; }
    void setCopies(int n) { copies_ = n < 1 ? 1 : n; }

    // A new device for one job on the current printer or file; the caller
    // deletes it.
    std::unique_ptr<QPrinter> deviceContext() const;
    // Printable width and height in millimetres (the measuring context's
    // horizontal and vertical size).
    QSizeF printableSizeMm() const;

private:
    QString deviceName_;
    QString driverName_;
    QString port_;
    QString pdfPath_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    int copies_ = 1;
};

// The state of the print job that is running (one at a time).
class PrintProgress {
public:
    // The window that prints.
    class Window {
    public:
        virtual ~Window() = default;
        virtual void setPrintingEnabled(bool enabled) = 0;  // disabled while printing
        virtual void takeFocus() = 0;
    };
    // The modeless progress dialog, shown from creation until close().
    class Dialog {
    public:
        virtual ~Dialog() = default;
        virtual void close() = 0;
    };
    using DialogFactory = std::function<std::unique_ptr<Dialog>(PrintProgress&)>;

    PrintProgress() = default;
    ~PrintProgress();
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;

    // Remembers and disables the window, shows the progress dialog and clears
    // the abort flag.  Throws std::logic_error while another job runs.
    void Start(Window& window, const DialogFactory& makeDialog);
    // Closes the dialog and enables and focuses the window again.
    void End();
    // Called during output: while the job is not cancelled, handles the
    // waiting events (so that the dialog's Cancel can be pressed); true to go
    // on printing.
    bool AbortProc();
    // The progress dialog's Cancel (control 2).
    void Cancel() { abort_ = 1; }
    bool active() const { return window_ != nullptr; }
    bool aborted() const { return abort_ != 0; }

    // The program-wide state.
    static PrintProgress& instance();

private:
    unsigned char abort_ = 0;
    Window* window_ = nullptr;
    std::unique_ptr<Dialog> dialog_;
};

}  // namespace elvano::chart::ui
