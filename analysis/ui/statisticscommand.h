// The Statistics Calculation command (46) of the two signal windows and the
// baseline construction of the eluogram calculation, each with its dialogs.
#pragma once

#include <QString>
#include <functional>

#include "analysis/core/baseline.h"
#include "analysis/core/noisestatistics.h"
#include "analysis/ui/baselinedialogs.h"

class QWidget;

namespace elvano::platform::ui {
class CommandTarget;
class MdiChild;
}  // namespace elvano::platform::ui

namespace elvano::analysis::ui {

// What a signal window hands to command 46: its sample file, its kind
// (concentration or light scattering: the limits and histogram files), and
// its resampled signal (x and y point at element 1, n points).
struct SignalWindowData {
    QString sampleFile;
    SignalKind kind = SignalKind::Concentration;
    const Real* x = nullptr;
    const Real* y = nullptr;
    long n = 0;
};

enum class StatisticsOutcome {
    Cancelled,    // Cancel in "Statistics Options" or "Select Statistical Methods"
    NoLimits,     // the limits file is missing or unreadable (the user was told)
    Unfittable,   // a segment cannot be fitted with its model (the user was told)
    WriteFailed,  // a histogram file could not be written (the user was told)
    Written,      // both histogram files written, command 44 issued to the window
};

// Command 46: "Statistics Options", the limits, the survey of both
// segments, "Select Statistical Methods", the cleaned fits and the two
// histogram files; then command 44 is routed to `window` (the signal
// window), which opens the statistics window.  settings and choice are the
// window's fields and keep what the user chose.  On any failure no
// histogram file is changed.
StatisticsOutcome runStatisticsCalculation(QWidget* owner, platform::ui::CommandTarget* window,
                                           const SignalWindowData& data, int languageOffset,
                                           StatisticsSettings& settings, BaselineChoice& choice);

// Installs both noise statistics commands on a signal window: 46 runs
// runStatisticsCalculation on the data the window gives at that moment, in
// the frame menu's language, and 44 opens the statistics window on the
// window's sample (openNoiseStatistics).  settings and choice are fields of
// the window and must live as long as it; outcome, when given, learns how
// each run of command 46 ended.
void installStatisticsCommands(platform::ui::MdiChild& window, std::function<SignalWindowData()> data,
                               StatisticsSettings& settings, BaselineChoice& choice,
                               std::function<void(StatisticsOutcome)> outcome = nullptr);

// The baseline of the eluogram calculation: the survey of both segments
// with 50 classes (with "Working..."), "Select Baseline Type" (the models in
// `choice` are used as they stand afterwards), then computeBaseline into
// b[1..n] for the abscissae x[1..n].  Returns false after telling the user
// when a segment cannot be fitted with its model or the bridge cannot be
// built; b is then unspecified.  fits, when given, receives the two fitted
// models.
bool BuildBaseline(QWidget* owner, int languageOffset, const Segment& left, const Segment& right, const grenzen& limits,
                   BaselineChoice& choice, const Real* x, long n, Real* b, BaselineFits* fits = nullptr);

}  // namespace elvano::analysis::ui
