// The base of every chart window: the chart with its settings and the
// commands all chart windows share - diagram and background colour, font,
// caption, pen size and style with their menu marks, copy, print, printer
// set-up and the ASCII export of the current curve.  A window supplies its
// data: the ranges of its chart, the current curve and, when it has more
// than one curve or transforms its data, its own way of re-adding the points.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <memory>
#include <string>

#include "chartoptions.h"
#include "diagram.h"
#include "mdichild.h"
#include "printdiagram.h"
#include "printer.h"

namespace platform {
class FrameWindow;
}

namespace chart {

class DataWindow : public platform::MdiChild, public DiagramHost, public PrintProgress::Window {
    Q_OBJECT
public:
    // windowType names the kind of window; windows of one type share the
    // custom colours of their colour choosers.
    DataWindow(platform::FrameWindow* frame, std::string windowType);
    ~DataWindow() override;

    // Creates the chart in the client area (10, 10, width - 20, height - 20)
    // with the window's font, a white background and the caption buffers as
    // titles.  The ranges are also the chart's label offsets and the scaling
    // applied on every resize until setScaling changes it.
    void createDiagram(Real xFrom, Real xTo, Real yFrom, Real yTo, Real xIncrement, Real yIncrement,
                       const EdArray* legend = nullptr, Integer legendCount = 0);
    Diagram* diagram() const { return diagram_.get(); }
    ChartSettings& settings() { return settings_; }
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

protected:
    // Re-adds the points of the main curve to series of d (the screen chart
    // or the print chart), computed from the window's data as when the
    // window was built.  The default adds the current curve.
    virtual void addMainCurvePoints(Diagram& d, Integer series);
    // Adds every curve to the print chart with the printer pen.  The default
    // adds the main curve.
    virtual void addPrintCurves(PrintDiagram& d, const QPen& printerPen);

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void activated() override;

private:
    void command(int number, void (DataWindow::*handler)());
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
};

}  // namespace chart
