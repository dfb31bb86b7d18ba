// The "complex Moduli" window: the reduced storage and loss moduli that the
// rheology library SHEAR computes from a distribution file (".qzm" or
// ".pex"), as two curves over lg omega.  Opened by "&Shearmode ..." (21).
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/ui/datawindow.h"
#include "extrapolation/core/modulidata.h"

namespace elvano::extrapolation::ui {

// What a window hands to the zoom window when the user has marked a part of
// its curve.
struct ZoomRequest {
    platform::ui::MdiChild* notify = nullptr;  // receives message 10000 when a smoothed zoom window closes
    QString title;                             // the title the window asks for
    std::vector<Real> x, y;                    // the selected points
    int languageOffset = 0;
};
// Opens the zoom window on a request; installed by the program part that
// provides the zoom window.
using ZoomOpener = std::function<void(platform::ui::FrameWindow*, const ZoomRequest&)>;

class ModuliWindow : public chart::ui::DataWindow {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("moduli"); }
    // Calls BSW on path.  When it returns no point the window holds no chart
    // and failed() is true (openModuliWindow reports and closes it).
    ModuliWindow(platform::ui::FrameWindow* frame, const std::string& path);
    ~ModuliWindow() override;

    bool failed() const { return n_ == 0; }
    const QString& failure() const { return failure_; }
    const std::string& path() const { return path_; }
    Integer count() const { return n_; }
    const Mess& frequencies() const { return *f_; }
    const Mess& storage() const { return *g1_; }
    const Mess& loss() const { return *g2_; }
    const ModuliLayout& layout() const { return layout_; }
    Integer storageSeries() const { return dataSeries(); }
    Integer lossSeries() const { return lossSeries_; }
    // The curves added by merges of edited data, oldest first.
    const std::vector<Integer>& mergedSeries() const { return mergedSeries_; }

    // The zoom selection as the left button makes it, between two client x
    // positions.
    void zoomBetween(int startX, int endX);
    // The merge of edited data (message 10000).
    void mergeEditedData() override;

    // The file a smoothed zoom window leaves behind: "~tmp.tmp" in the
    // current directory.
    static QString editedDataFile();
    // The zoom window of the program; without one a valid selection is
    // answered with a notice.
    static void setZoomOpener(ZoomOpener opener);
    static const ZoomOpener& zoomOpener();

    static constexpr int EditedDataMessage = 10000;
    static constexpr const char* ZoomTitle = "Concentration Signal - Zoom Window";

    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override;

protected:
    void addMainCurvePoints(chart::Diagram& d, Integer series) override;
    void addPrintCurves(chart::ui::PrintDiagram& d, const QPen& printerPen) override;
    void activated() override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void addLossPoints(chart::Diagram& d, Integer series) const;
    void enableMenu();
    void exportAscii();

    std::string path_;
    std::unique_ptr<Mess> f_, g1_, g2_;
    Integer n_ = 0;
    QString failure_;
    ModuliLayout layout_;
    QPen lossPen_;
    Integer lossSeries_ = 0;
    QPen mergePen_;
    std::vector<Integer> mergedSeries_;
    bool dragging_ = false;
    QPoint dragStart_, dragEnd_;
    char exportName_[129] = {};
};

// Command 21: the open-file dialog for a distribution file, then the window.
// A file that gives no result is reported by message and opens nothing.
ModuliWindow* shearmode(platform::ui::FrameWindow* frame);

// The window on path (no dialog); null after reporting a failure.
ModuliWindow* openModuliWindow(platform::ui::FrameWindow* frame, const QString& path);

}  // namespace elvano::extrapolation::ui
