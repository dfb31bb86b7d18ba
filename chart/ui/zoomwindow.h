// The zoom window: a stretch of a data window's curve, selected with the
// mouse, shown over a whole MDI child and smoothed there.  When a smoothed
// zoom window closes it writes its points to "~tmp.tmp" in the working
// directory and posts message 10000 to the window it came from, which offers
// to take them over (the edited-data merge of the chart-window base).
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

#include "chart/ui/datawindow.h"

namespace elvano::chart::ui {

class ZoomWindow : public DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("zoom"); }
    static constexpr const char* Caption = "Zoom - Window";

    // x and y are the selected points (at least one; at most a Mess).  The
    // title the caller asks for is not shown: the caption is always
    // "Zoom - Window".  notify receives message 10000.
    ZoomWindow(platform::ui::FrameWindow* frame, DataWindow* notify, const QString& title, const std::vector<Real>& x,
               const std::vector<Real>& y, int languageOffset);
    ~ZoomWindow() override;

    const ZoomScaling& zoomScaling() const { return scaling_; }
    DataWindow* notifyWindow() const { return notify_.data(); }
    int languageOffset() const { return language_; }
    // The last text of the value readout.
    QString readout() const { return readout_; }
    // False once the window is being destroyed.
    bool isOpen() const { return open_; }

protected:
    std::pair<Real, Real> toChart(Real x, Real y) const override;
    long double fromChartX(long double chartX) const override;
    void curveEdited() override;
    void activated() override;
    // Smoothing and statistics of the selection and the chart commands.
    unsigned commandOffers() const override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Writes the temporary file when the data were smoothed and tells the
    // notify window.  interactive: closed by the user or the program (a
    // failure is shown, the frame's menu is updated); otherwise destroyed
    // without a close.
    void finish(bool interactive);

    Mess x_{}, y_{};
    Integer n_ = 0;
    int language_ = 0;
    QPointer<DataWindow> notify_;
    ZoomScaling scaling_{};
    bool open_ = true;
    bool finished_ = false;
    QPoint lastMouse_{-1, -1};
    QString readout_;
};

// Writes text into the frame's status strip (the strip of the program's
// frame; nothing when the frame has none).
void writeStatusText(platform::ui::FrameWindow* frame, const QString& text);

}  // namespace elvano::chart::ui
