// The concentration signal window and the light-scattering signal window:
// one detector trace of a raw-data file, resampled at 0.05 min and shown in
// a chart; the starting point of the baseline limits, the baseline
// statistics and the molar mass evaluation.  Both kinds are one class; the
// kind decides the column of the file, the texts, the y step threshold, the
// limits file and the parameter dialog.
//
// The data-window base gives them the chart commands, FFT smoothing, the
// Gaussian fit, the zoom selection and the merge of edited data; the
// statistics commands 46 and 44 come from the analysis part.  Other commands
// plug in through hooks: a command hook per command number and one
// evaluation hook per kind for Start Calculation.
#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "analysis/ui/baselinedialogs.h"
#include "chart/ui/datawindow.h"
#include "signals/core/signaltrace.h"
#include "signals/ui/limitsdialog.h"
#include "signals/ui/paramdialogs.h"

class QMenu;

namespace elvano::signals::ui {

class SignalWindow;

// What Start Calculation hands to the concentration evaluation.
struct ConcentrationRun {
    QString fileName;
    const Real* times = nullptr;  // element 1
    const Real* signal = nullptr;
    Integer n = 0;
    Integer leftBaseline = 0;
    Integer rightBaseline = 0;
    ConcentrationParameters parameters;
    Real noiseFactor = 1.5;
    QString calibrationFile;
};

// What Start Calculation hands to the light-scattering evaluation.
struct LallsRun {
    QString fileName;
    const Real* times = nullptr;
    const Real* signal = nullptr;
    Integer n = 0;
    Integer leftBaseline = 0;
    Integer rightBaseline = 0;
    LallsParameters parameters;
    Real noiseFactor = 1.5;
};

using CommandHook = std::function<void(SignalWindow&)>;
using ConcentrationEvaluation = std::function<void(SignalWindow&, const ConcentrationRun&)>;
using LallsEvaluation = std::function<void(SignalWindow&, const LallsRun&)>;
using StatusLine = std::function<void(const QString&)>;

// Fixed texts and files of a kind.
struct KindTraits {
    const char* windowType;     // shared custom colours of the choosers
    const char* captionSuffix;  // after the file name
    const char* chartTitle;
    int wideStepThreshold;  // mV above which the y step is 250
    platform::Tr loading;
    platform::Tr saving;
    platform::Tr savingAs;
    std::string_view limitsExtension;
};
const KindTraits& traits(SignalKind kind);

class SignalWindow : public chart::ui::DataWindow, public MarkerHost {
    Q_OBJECT
public:
    // The handbook page of this window.
    QString helpTopic() const override { return QStringLiteral("signals"); }
    // Loads the kind's signal of a raw-data file (with the progress line)
    // and makes the window; it is not yet a child of the frame.  Throws
    // TraceError and files::FileError: then nothing is made.
    static std::unique_ptr<SignalWindow> load(platform::ui::FrameWindow* frame, const QString& fileName,
                                              SignalKind kind, int languageOffset);
    SignalWindow(platform::ui::FrameWindow* frame, const QString& fileName, SignalKind kind, int languageOffset,
                 Trace trace);
    ~SignalWindow() override;

    SignalKind kind() const { return kind_; }
    const QString& fileName() const { return fileName_; }
    int languageOffset() const { return offset_; }

    // The resampled trace, elements 1..count().  A command that changes the
    // values in place calls curveChanged() afterwards.
    Mess& times() { return *trace_.times; }
    Mess& signal() { return *trace_.signal; }
    const Mess& times() const { return *trace_.times; }
    const Mess& signal() const { return *trace_.signal; }
    Integer count() const { return trace_.n; }
    void setCount(Integer n);
    void curveChanged();
    const SignalScale& scale() const { return scale_; }
    // Chart coordinates of a trace point (what every curve of the window is
    // drawn in).
    Real chartX(Real t) const { return signals::chartX(scale_, t); }
    Real chartY(Real value) const { return signals::chartY(scale_, value); }
    // Adds a further curve of trace points (x, y from element 0) with a
    // pen and shows it; returns its series.
    Integer addCurve(const QPen& pen, const Real* x, const Real* y, int n);

    // ---- baseline limits
    grenzen& limits() { return limits_; }
    bool limitsSet() const { return limitsSet_; }
    // The limits file of the sample: ".qze" or ".qzl".
    std::string limitsPath() const;
    // The stored limits, or the message "You have not set Markers for this
    // Sample yet!" and nothing.
    std::optional<grenzen> readStoredLimits();
    // The points of the left (gr1..gr2) and right (gr3..gr4) baseline
    // regions of the trace, each limit included.
    std::pair<Region, Region> baselineRegions(const grenzen& g) const;
    // The pixel row of the first signal point, around which the markers are
    // drawn, and the column of a bar's marker (nullopt when none is shown).
    int markerRow() const;
    std::optional<int> markerColumn(int bar) const;
    void showMarker(int bar, Real limit) override;
    void clearMarkers();

    // ---- state for the evaluation and the statistics
    // The baseline models chosen for each side (with their surveys) and the
    // statistics settings, kept by the Statistics Calculation command.
    analysis::ui::BaselineChoice baselineChoice;
    analysis::ui::StatisticsSettings statisticsSettings;
    ConcentrationParameters concParameters;
    LallsParameters lallsParameters;
    Real noiseFactor = 1.5;
    CalibrationChoice calibration;

    // ---- commands
    void save();    // 103
    void saveAs();  // 104
    // The curve holds changes (smoothing, an accepted fit, merged zoom data
    // or a command that changed it in place) that no Save has written yet.
    bool dataChanged() const { return changed_; }
    // Closing with changed data asks Save / Discard / Cancel.
    bool canClose() override;
    void setMarkers();        // 717
    void startCalculation();  // 10
    // The right-button menu: one popup "Main Menue" holding the child menu
    // 1000 / 1100, with the states of the frame's items.
    std::unique_ptr<QMenu> buildContextMenu();

    // ---- hooks
    // Installs the handler of a command in every signal window, open or
    // opened later; it takes the place of a handler the window has for that
    // number.  An empty hook removes the handler (the command then goes on
    // to the frame).
    static void setCommandHook(platform::ui::CommandId command, CommandHook hook);
    static void setConcentrationEvaluation(ConcentrationEvaluation e);
    static void setLallsEvaluation(LallsEvaluation e);
    // Where the progress line goes (the frame's status strip).
    static void setStatusLine(StatusLine line);
    static void showStatus(const QString& text);
    // The open signal windows.
    static const std::set<SignalWindow*>& openWindows();

protected:
    std::pair<Real, Real> toChart(Real x, Real y) const override { return {chartX(x), chartY(y)}; }
    long double fromChartX(long double x) const override { return x + scale_.timeOrigin; }
    void activated() override;
    // A chart with an editable signal curve to evaluate, save and print.
    unsigned commandOffers() const override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;
    void curveEdited() override { changed_ = true; }

private:
    // True when the file was written.
    bool saveTo(const QString& target, const platform::Tr& progressText);
    // Before the measurement itself is replaced for the first time: asks, and
    // keeps the original beside it.  False when the user declined or the
    // copy failed (reported).
    bool keepOriginalBefore(const QString& target, bool ask);
    void installHook(int command, const CommandHook& hook);
    QString text(const char* en, const char* de) const;

    QString fileName_;
    SignalKind kind_;
    int offset_;
    Trace trace_;
    SignalScale scale_;
    grenzen limits_{};
    bool limitsSet_ = false;
    bool counted_ = true;  // in the frame's open data window count
    QPointer<QWidget> frameWidget_;
    std::array<std::optional<Real>, 4> markers_{};
    bool changed_ = false;
};

// What a signal window offers the frame's commands while it is active (the
// pen styles only for a one-unit pen).
unsigned signalWindowOffers(bool penStyles);

// The message for a failure to load or save a trace (TraceError or a file
// error) in the language of the offset.
QString describeTraceFailure(const std::exception& e, int languageOffset, const QString& file);

}  // namespace elvano::signals::ui
