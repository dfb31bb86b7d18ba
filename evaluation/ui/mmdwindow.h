// The distribution window: one stored molar mass distribution (".qzm")
// over lg M, normalised to unit area, with the chart commands of the data
// windows and their FFT smoothing (45), Gaussian fit (60) and merge of
// edited data.  Its title is the file's path; it never writes the file.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "chart/ui/datawindow.h"
#include "evaluation/core/mmdcurves.h"

namespace elvano::platform::ui {
class FrameWindow;
}

namespace elvano::evaluation::ui {

class DistributionWindow : public chart::ui::DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("mmd"); }
    // Takes a curve made by loadDistribution.
    DistributionWindow(platform::ui::FrameWindow* frame, const QString& path, std::unique_ptr<DistributionCurve> curve);
    ~DistributionWindow() override;

    const DistributionCurve& curve() const { return *curve_; }
    const QString& path() const { return path_; }

    // The commands the window enables in the frame menu when it opens and
    // whenever it gets the focus.
    static unsigned menuOffers();

    // Mn, Mw, Mz and Mp of the curve, marked on the lg M axis and listed in a
    // box (nothing for a curve without weight).
    const std::optional<DistributionAverages>& averages() const { return averages_; }
    // The pixel column of the mark of average i (0 Mn, 1 Mw, 2 Mz, 3 Mp).
    std::optional<int> averageColumn(int i) const;
    // The box's lines, e.g. "Mw = 100000 g/mol".
    QStringList averageLines() const;
    // The cumulative weight fraction as a second curve over the y range
    // (0 at the bottom, 1 at the top); switched in the window's context menu.
    void showCumulative(bool on);
    bool cumulativeShown() const { return cumulativeSeries_ != 0; }
    Integer cumulativeSeries() const { return cumulativeSeries_; }

protected:
    // lg M minus the x origin, (value - Ymin) * 1000.
    std::pair<Real, Real> toChart(Real x, Real y) const override;
    long double fromChartX(long double chartX) const override;
    void activated() override;
    void focusInEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void applyMenuRules();
    long double averageOf(int i) const;

    QString path_;
    std::unique_ptr<DistributionCurve> curve_;
    std::optional<DistributionAverages> averages_;
    Integer cumulativeSeries_ = 0;
};

// Sizes the MDI frame of a window that was just added so that its client
// area is `client` (the window's chart at 10, 10, 750, 550 needs 770 x 570),
// but no larger than the frame's MDI client.
void sizeForChart(platform::ui::MdiChild* window, QSize client = QSize(770, 570));

// Opens a distribution window on a file that passed the format check:
// reads and normalises it; a file that cannot be shown is reported by a
// message box and opens nothing.
DistributionWindow* openDistributionWindow(platform::ui::FrameWindow* frame, const QString& path);

// "&Load MMD..." (6): the open-file dialog for "*.qzm", the format check for
// the distribution kind ("Input File has unknown File Format !" when it
// fails), then the window.
DistributionWindow* loadMmd(platform::ui::FrameWindow* frame);

}  // namespace elvano::evaluation::ui
