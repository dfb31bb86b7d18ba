// The statistics window: the noise histograms of a sample's two baseline
// segments with a Gaussian fitted to each, their cumulative distributions,
// and the five noise tests of the Math menu with their result dialogs.
#pragma once

#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <array>
#include <memory>
#include <string>

#include "analysis/core/noisestatistics.h"
#include "analysis/core/statisticsmodel.h"
#include "chart/core/diagram.h"
#include "chart/ui/chartoptions.h"
#include "platform/ui/dialog.h"
#include "platform/ui/mdichild.h"
#include "resources/core/commandregister.h"

namespace elvano::analysis::ui {

// Command numbers of the window.
enum StatisticsCommand : int {
    CmChiSquareTest = resources::number(resources::Command::ChiSquareTest),
    CmTTest = resources::number(resources::Command::TTest),
    CmFTest = resources::number(resources::Command::FTest),
    CmKsTest = resources::number(resources::Command::KsTest),
    CmDriftTest = resources::number(resources::Command::DriftTest),
    CmShowNoiseStatistics = resources::number(resources::Command::ShowNoiseStatistics),
    CmStatisticsCalculation = resources::number(resources::Command::StatisticsCalculation),
};

// The result dialog of a test (122..126 + language offset).
class NoiseTestDialog : public platform::ui::Dialog {
public:
    NoiseTestDialog(QWidget* parent, int languageOffset, const TestOutcome& outcome);
    static int englishId(NoiseTest test);

    // The decision text of a column: "H0: accepted" / "H0: denied", or
    // "H0: no decision" when the test could not be computed on the data.
    static QString decisionText(const TestColumn& column, int languageOffset);

protected:
    void setupWindow() override;

private:
    TestOutcome outcome_;
};

class StatisticsWindow : public platform::ui::MdiChild {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("statistics"); }
    // The charts: 0 left histogram, 1 right histogram, 2 left and 3 right
    // integral distribution.
    static constexpr int ChartCount = 4;
    static constexpr int ChartWidth = 380;
    static constexpr int ChartHeight = 275;

    StatisticsWindow(platform::ui::FrameWindow* frame, const QString& sampleFile, SignalKind kind,
                     NoiseStatistics stats);
    ~StatisticsWindow() override;

    const QString& sampleFile() const { return sampleFile_; }
    SignalKind kind() const { return kind_; }
    const NoiseStatistics& statistics() const { return stats_; }
    const NoiseTestResults& results() const { return results_; }
    const chart::Diagram& diagram(int i) const { return *charts_[std::size_t(i)]; }
    int languageOffset() const { return language_; }
    QColor measuredColour() const { return measuredColour_; }
    QColor backgroundColour() const { return background_; }
    const QFont& chartFont() const { return font_; }
    int penSize() const { return penSize_; }
    int penStyle() const { return penStyle_; }

    // Identifiers of the measured and fitted series of chart i.
    Integer measuredSeries(int i) const { return measured_[std::size_t(i)]; }
    Integer fittedSeries(int i) const { return fitted_[std::size_t(i)]; }

    // The text the mouse position writes into the frame's bottom area:
    // "X: " and "  Y: " with the abscissa and the absolute ordinate of the
    // first chart, 2 decimals, at most 6 characters each.
    QString positionText(QPoint p) const;

    // Runs a test and shows its result dialog (in the frame's language of
    // the moment).
    void runTest(NoiseTest test);

    // Print (105): the four charts on one page, on the default printer, or
    // without one into a PDF file of the folder for prints to PDF (the user
    // is told which).  Returns the PDF written ("" for a printer or a
    // failure, which is reported).
    QString print();

    void activated() override;
    unsigned commandOffers() const override;
    // Room for the four charts.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void installCommands();
    void buildCharts();
    void rebuildMeasured();
    void chooseDiagramColour();
    void chooseBackground();
    void chooseFont();
    void copyToClipboard();
    void setPen(int size, int style);
    void updateMenu();
    QPen measuredPen() const;

    QString sampleFile_;
    SignalKind kind_;
    NoiseStatistics stats_;
    NoiseTestResults results_;
    int language_;
    QColor measuredColour_ = QColor(0, 0, 255);
    QColor background_ = QColor(255, 255, 255);
    chart::ui::LogFont fontDescription_;
    QFont font_;
    int penSize_ = 2;
    int penStyle_ = 0;
    std::array<std::string, ChartCount> titles_;
    std::array<std::string, ChartCount> xTitles_;
    std::array<std::string, ChartCount> yTitles_;
    std::array<std::unique_ptr<chart::Diagram>, ChartCount> charts_;
    std::array<Integer, ChartCount> measured_{};
    std::array<Integer, ChartCount> fitted_{};
};

// Command 44 of a signal window: reads the sample's two histogram files
// (".qza"/".qzb" for the concentration signal, ".qzg"/".qzi" for light
// scattering), makes the statistics window an MDI child of the frame with
// the wait cursor, then enables the menu items 48, 2, 3 and 49.  A missing
// or unreadable file is reported and no window is made (null is returned).
StatisticsWindow* openNoiseStatistics(platform::ui::FrameWindow* frame, const QString& sampleFile, SignalKind kind);

}  // namespace elvano::analysis::ui
