// "Set Limits" (117 / 217): four scroll bars for the baseline limits gr1..gr4
// of a signal window, in minutes (position p is p / 100 min, range 0 to
// 5000).  While a bar moves, its marker line moves over the window's chart.
#pragma once

#include <QString>
#include <array>
#include <optional>

#include "platform/ui/dialog.h"
#include "types/svxtypes.h"

namespace elvano::signals::ui {

// What the dialog draws on: the chart window.
class MarkerHost {
public:
    virtual ~MarkerHost() = default;
    // Moves the marker line of bar 0..3 to a limit in minutes (the old line
    // of that bar disappears).
    virtual void showMarker(int bar, Real limit) = 0;
};

// The bars' positions when nothing better is known: 0, 16, 21 and 25 min.
constexpr std::array<long, 4> LimitStartPositions = {0, 1600, 2100, 2500};
constexpr long LimitMaxPosition = 5000;

// Positions proposed from a run (times and signal from element 0): the
// quiet stretches before and after the peak.  The peak is found by the
// threshold rule of the evaluation (the noise of the first points, the
// highest point, and the first points on either side that come back within
// three standard deviations of the baseline); each baseline region keeps a
// tenth of the peak's width (at least 0.25 min) away from it, and all four
// lie inside the run.  A run without such a peak gets the fixed positions,
// kept inside the run.
std::array<long, 4> proposedLimitPositions(const Real* times, const Real* signal, int n);
// The position of a typed limit in minutes ("7.25"; a decimal comma is
// taken too), or nothing when the text is no time within the bar's range.
std::optional<long> typedLimitPosition(const QString& text);

// The position after a move: line -1 / +1, page -10 / +10, the thumb's
// position when dragged; other moves keep it.  The result stays within the
// bar's range, so the limit always matches the thumb the user sees.
long nextLimitPosition(long position, platform::ui::Scroll move, int thumb);
// The limit of a position: position / 100 min, never below 0.
Real limitOfPosition(long position);
// A limit as the labels show it: two decimals.
QString limitText(Real limit);

// gr1..gr4 by bar number 0..3.
Real& limitField(grenzen& g, int bar);
Real limitField(const grenzen& g, int bar);

class LimitsDialog : public platform::ui::Dialog {
public:
    // The dialog writes `limits` as the bars move; the caller stores them on
    // OK (and keeps what the bars last gave on Cancel).
    // The bars start at `start`.  The fields beside the bars take typed
    // limits too: the marker follows as the user types, OK takes them.
    LimitsDialog(QWidget* parent, int languageOffset, MarkerHost& host, grenzen& limits,
                 std::array<long, 4> start = LimitStartPositions);

    long position(int bar) const { return pos_[std::size_t(bar)]; }

protected:
    void setupWindow() override;
    void onScroll(int id, platform::ui::Scroll move, int pos) override;
    void onCommand(int id) override;
    void onNotify(int id, platform::ui::Notify code) override;
    bool canClose() override;

private:
    // Moves bar and marker; the field shows the limit unless the user is
    // typing into it.
    void place(int bar, long position, bool showText = true);

    MarkerHost& host_;
    grenzen& limits_;
    std::array<long, 4> pos_ = LimitStartPositions;
    std::array<long, 4> start_ = LimitStartPositions;
};

}  // namespace elvano::signals::ui
