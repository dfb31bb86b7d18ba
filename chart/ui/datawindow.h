// The base of every chart window: the chart with its settings and the
// commands all chart windows share - diagram and background colour, font,
// caption, pen size and style with their menu marks, copy, print, printer
// set-up and the ASCII export of the current curve.  A window supplies its
// data: the ranges of its chart, the current curve and, when it has more
// than one curve or transforms its data, its own way of re-adding the points.
//
// Curve editing.  The base also carries the commands that change the curve
// of a data window: FFT smoothing (command 45), the Gaussian fit (command
// 60), the merge of data edited in a zoom window (message 10000, posted by a
// smoothed zoom window when it closes) and the zoom selection with the left
// mouse button.  A window opts in:
//   1. setEditableCurve(x, y, n) with its own arrays (pointers to element 1;
//      they are also the curve that command 31 exports).  Smoothing and the
//      merge change y in place, the Gaussian fit may replace x and y;
//   2. enableCurveEditing() with the commands it offers, e.g.
//      CurveSmoothing | CurveGaussianFit | CurveMerge | CurveZoom;
//   3. when its chart shows the data shifted or scaled, it overrides
//      toChart() (data point to chart point; addMainCurvePoints() uses it
//      too) and fromChartX() (chart abscissa back to a data abscissa);
//   4. where its own rules differ: mergeEditedData() for its own merge
//      (built from ownEditedDataFile(), askAcceptChanges(), takeEditedData()
//      and discardEditedData()), zoomSpanFactor() for the refusal of flat
//      selections, curveEdited() to hear of every change of the data.
// A window that shows the commands but does nothing with them registers
// empty handlers for 45 and 60 itself.  A window that overrides the mouse
// handlers or onMessage() calls the base's so that the zoom selection and
// the merge keep working.  The zoom window (zoomwindow.h) is itself a window
// of this base with smoothing only.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/core/curveedit.h"
#include "chart/core/diagram.h"
#include "chart/ui/chartoptions.h"
#include "chart/ui/printdiagram.h"
#include "chart/ui/printer.h"
#include "platform/ui/mdichild.h"

class QMouseEvent;
class QPainter;

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::chart::ui {

class DataWindow : public platform::ui::MdiChild, public DiagramHost, public PrintProgress::Window {
    Q_OBJECT
public:
    // windowType names the kind of window; windows of one type share the
    // custom colours of their colour choosers.
    DataWindow(platform::ui::FrameWindow* frame, std::string windowType);
    ~DataWindow() override;

    // Creates the chart in the client area (10, 10, width - 20, height - 20)
    // with the window's font, a white background and the caption buffers as
    // titles.  The ranges are also the chart's label offsets and the scaling
    // applied on every resize until setScaling changes it.
    void createDiagram(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement,
                       const EdArray* legend = nullptr, Integer legendCount = 0);
    Diagram* diagram() const { return diagram_.get(); }
    ChartSettings& settings() { return settings_; }
    const ChartSettings& settings() const { return settings_; }
    Printer& printer() { return printer_; }
    const QFont& chartFont() const { return font_; }
    const QPen& dataPen() const { return dataPen_; }
    Integer dataSeries() const { return dataSeries_; }
    void setDataSeries(Integer id) { dataSeries_ = id; }
    // Adds the main curve with the data pen and its points.
    Integer addMainCurve();

    // The window's current curve (x and y point to element 1): exported by
    // command 31 and, by default, re-added on every rebuild.
    void setCurve(const Real* x, const Real* y, Integer n);
    const Real* curveX() const { return x_; }
    const Real* curveY() const { return y_; }
    Integer curveCount() const { return n_; }
    // The ranges set on every resize (and printed).
    void setScaling(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement);

    // Rebuilds the main curve with a new data pen (colour, size, style).
    void rebuildMainCurve();
    // Size ticks, style ticks and the greying of the styles (wide pens are
    // solid).  Applied by the pen commands, on focus and on resize.
    void updatePenMenu();
    // Draws the chart anew.
    void repaintChart();
    // The client area as the window shows it.
    QImage renderChart();
    bool printing() const { return printing_; }
    // The PDF written by the last print to a file ("" otherwise).
    QString lastPdf() const { return lastPdf_; }
    // Folder for prints to PDF (setting "pdfOutputFolder").
    static QString pdfFolder();

    // DiagramHost: a drawing on the window's canvas, shown at once.
    void withDeviceContext(const std::function<void(DeviceContext&)>& draw) override;
    // PrintProgress::Window
    void setPrintingEnabled(bool enabled) override;
    void takeFocus() override;

    bool canClose() override { return !printing_; }

    // ---- curve editing (see the top of this file)
    enum CurveEditing : unsigned {
        CurveSmoothing = 1,    // FFT Smoothing
        CurveGaussianFit = 2,  // Gaussian Fit
        CurveMerge = 4,        // message 10000
        CurveZoom = 8,         // zoom selection with the left button
        AllCurveEditing = 15
    };
    static constexpr int EditedDataMessage = 10000;
    void enableCurveEditing(unsigned commands);
    unsigned curveEditing() const { return curveEditing_; }
    void setEditableCurve(Real* x, Real* y, Integer n);
    Real* editableX() const { return editX_; }
    Real* editableY() const { return editY_; }
    Integer editableCount() const { return editN_; }
    // State of the commands: set by them, never cleared here.
    bool smoothed() const { return smoothed_; }
    bool fitted() const { return fitted_; }
    Real gaussMedian() const { return gauss_[0]; }
    Real gaussWidth() const { return gauss_[1]; }
    Real gaussArea() const { return gauss_[2]; }
    // The series the last smoothing, fit or merge added.
    Integer lastEditedSeries() const { return lastEdited_; }
    // The grade of the last smoothing dialog (0 after Cancel).
    int smoothingGrade() const { return grade_; }
    // The language offset for a command: the tick of "English Menus" (1020)
    // on the frame's menu, else the program's language.
    int commandLanguage() const;
    // A zoom window of this window wrote the temporary file with this stamp;
    // the next merge takes the file only when it still holds these bytes.
    void expectEditedData(const EditedDataStamp& stamp);
    bool expectsEditedData() const { return !expectedEdits_.empty(); }
    // The rubber band of a zoom selection while the button is held.
    bool zoomBandActive() const { return bandActive_; }
    QRect zoomBand() const;

    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

protected:
    // Chart point of a data point; the default shows the data as they are.
    virtual std::pair<Real, Real> toChart(Real x, Real y) const { return {x, y}; }
    // Data abscissa of a chart abscissa (the inverse of toChart in x).
    virtual long double fromChartX(long double chartX) const { return chartX; }
    // Selections whose ordinates span no more than 1 / zoomSpanFactor() are
    // refused (1000 for data in volts shown in mV).
    virtual long double zoomSpanFactor() const { return 1000.0L; }
    // Told after smoothing, an accepted fit or a merge changed the data.
    virtual void curveEdited() {}
    // The merge of message 10000: the standard merge of the data windows.
    virtual void mergeEditedData();
    // Opens a zoom window on the selected points (the zoom window uses it to
    // refuse zooming into itself).
    virtual void openZoomWindow(const ZoomSelection& selection);

    // Pieces of the merge for a window's own variant.  Whether the temporary
    // file exists and holds what one of this window's zoom windows wrote (a
    // file of another window is reported and left alone).
    bool ownEditedDataFile();
    // Dialog 116: true for Yes.
    bool askAcceptChanges();
    // Reads the temporary file and deletes it; a failure is reported and
    // gives nullopt (the window's data stay as they are).
    std::optional<EditedData> takeEditedData();
    // Deletes the temporary file without reading it; a failure is reported.
    bool discardEditedData();
    // Adds a curve of the editable data with pen, in chart coordinates, and
    // draws the chart.
    Integer addEditedCurve(const QPen& pen);
    // A pen of the window's pen size and style.
    QPen curvePen(QColor colour) const;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // Re-adds the points of the main curve to series of d (the screen chart
    // or the print chart), computed from the window's data as when the
    // window was built.  The default adds the current curve.
    virtual void addMainCurvePoints(Diagram& d, Integer series);
    // Adds every curve to the print chart with the printer pen.  The default
    // adds the main curve.
    virtual void addPrintCurves(PrintDiagram& d, const QPen& printerPen);
    // Lets a window print with other ranges or scaling than it shows.  The
    // default keeps the request as built from the screen chart.
    virtual void adjustPrintRequest(PrintRequest& request) { (void)request; }

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void activated() override;

private:
    void command(platform::ui::CommandId number, void (DataWindow::*handler)());
    void diagramColour();
    void backgroundColour();
    void chooseFont();
    void caption();
    void penSize(int command);
    void penStyle(int command);
    void copy();
    void print();
    void printerSetup();
    void exportAscii();
    void applyBounds();
    void fftSmoothing();
    void gaussianFit();
    void finishZoomSelection();
    void paintZoomBand(QPainter& p);

    std::string windowType_;
    ChartSettings settings_;
    QFont font_;
    QPen dataPen_;
    Integer dataSeries_ = 0;
    std::unique_ptr<Diagram> diagram_;
    Printer printer_;
    const Real* x_ = nullptr;
    const Real* y_ = nullptr;
    Integer n_ = 0;
    std::array<Real, 6> ranges_{};   // construction ranges (label offsets)
    std::array<Real, 6> scaling_{};  // current from, to, increment per axis
    EdArray legend_{};
    Integer legendCount_ = 0;
    QImage canvas_;
    bool printing_ = false;
    bool userChosePdf_ = false;
    QString lastPdf_;
    char exportFileName_[129] = {};
    // curve editing
    unsigned curveEditing_ = 0;
    Real* editX_ = nullptr;
    Real* editY_ = nullptr;
    Integer editN_ = 0;
    bool smoothed_ = false;
    bool fitted_ = false;
    std::array<Real, 3> gauss_{};
    int grade_ = 1;
    Integer lastEdited_ = 0;
    std::vector<EditedDataStamp> expectedEdits_;
    bool bandActive_ = false;
    QPoint bandStart_, bandEnd_;
};

}  // namespace elvano::chart::ui
