/*
 * Keeps four limits in step across the scroll bars, the fields beside them, the caller's grenzen
 * and the markers on the chart. Scrolling, typing and the check on closing each turn their input
 * into a position in hundredths of a minute and hand it to place, which updates the rest. The free
 * functions do the arithmetic without needing a dialog, so a caller can work out start positions
 * from a run first.
 */
#include "signals/ui/limitsdialog.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/services.h"
#include "resources/ui/signals_dialogs.h"
#include "types/scitext.h"

namespace elvano::signals::ui {

long nextLimitPosition(long position, platform::ui::Scroll move, int thumb)
{
    using platform::ui::Scroll;
    switch (move) {
    case Scroll::LineLeft: position -= 1; break;
    case Scroll::LineRight: position += 1; break;
    case Scroll::PageLeft: position -= 10; break;
    case Scroll::PageRight: position += 10; break;
    case Scroll::Thumb: position = thumb; break;
    default: break;
    }
    // Steps past an end stop there: page left from 4 gives -6, which becomes 0.
    return std::clamp(position, 0L, LimitMaxPosition);
}

Real limitOfPosition(long position)
{
    const Real limit(static_cast<long double>(position) / 100.0L);
    return limit.value() < 0 ? Real(0) : limit;
}

QString limitText(Real limit) { return QString::fromStdString(svx::formatFixed(limit.value(), 3, 2)); }

Real& limitField(grenzen& g, int bar)
{
    switch (bar) {
    case 0: return g.gr1;
    case 1: return g.gr2;
    case 2: return g.gr3;
    // Any number other than 0 to 2 lands on gr4, so the bar number has to be checked before the
    // call.
    default: return g.gr4;
    }
}

Real limitField(const grenzen& g, int bar) { return limitField(const_cast<grenzen&>(g), bar); }

// For a run from 0 to 30 min whose peak leaves the baseline at 18 and is back at 20, a tenth of
// the width is 0.2, so the minimum of 0.25 applies and the result is 0, 1775, 2025, 3000.
std::array<long, 4> proposedLimitPositions(const Real* times, const Real* signal, int n)
{
    std::array<long, 4> fixed = LimitStartPositions;
    if (n < 2) return fixed;
    // Rounds inward so both ends lie within the run; the 1e-9 keeps a tiny rounding error in the
    // product from costing a whole position.
    const long first = std::clamp(long(std::ceil(times[0].value() * 100 - 1e-9L)), 0L, LimitMaxPosition);
    const long last = std::clamp(long(std::floor(times[n - 1].value() * 100 + 1e-9L)), first, LimitMaxPosition);
    for (long& p : fixed) p = std::clamp(p, first, last);
    if (n < 60) return fixed;
    // Noise from the start of the run, as the evaluation takes it.
    long double m = 0;
    for (int i = 0; i < 50; ++i) m += signal[i].value();
    m /= 50;
    long double ss = 0;
    for (int i = 0; i < 30; ++i) ss += (signal[i].value() - m) * (signal[i].value() - m);
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (signal[i].value() > signal[top].value()) top = i;
    // A run without noise still has its baseline end where the peak has
    // fallen to a thousandth of its height.
    const long double threshold = std::max(3 * std::sqrt(ss / 29), (signal[top].value() - m) / 1000);
    // In a run of zeros the height 0 is not above the threshold 0, so it leaves here with the
    // fixed positions.
    if (!(signal[top].value() - m > threshold)) return fixed;
    // The walks stop at the ends of the run at the latest; a peak cut off there leaves no room
    // beside it and falls out at the check below.
    int left = top, right = top;
    while (left > 0 && signal[left].value() - m > threshold) --left;
    while (right < n - 1 && signal[right].value() - m > threshold) ++right;
    const long double tA = times[left].value(), tB = times[right].value();
    const long double keep = std::max(0.25L, (tB - tA) / 10);
    const long gr2 = long(std::floor((tA - keep) * 100));
    const long gr3 = long(std::ceil((tB + keep) * 100));
    // Each region needs some room: at least half a minute.
    if (gr2 - first < 50 || last - gr3 < 50 || gr3 > LimitMaxPosition) return fixed;
    return {first, gr2, gr3, last};
}

std::optional<long> typedLimitPosition(const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    long double v = 0;
    if (t.isEmpty() || !svx::parseNumber(t.toStdString(), v)) return std::nullopt;
    // Rounding comes before the range check: 50.004 gives 5000 and passes, 50.006 gives 5001 and
    // is refused.
    const long p = std::lround(v * 100);
    if (p < 0 || p > LimitMaxPosition) return std::nullopt;
    return p;
}

// Host and limits are held by reference, so both must outlive the dialog.
LimitsDialog::LimitsDialog(QWidget* parent, int languageOffset, MarkerHost& host, grenzen& limits,
                           std::array<long, 4> start)
    : platform::ui::Dialog(parent, resources::ui::limitsDialog(), languageOffset),
      host_(host),
      limits_(limits),
      start_(start)
{
}

void LimitsDialog::setupWindow()
{
    // The limits start at the positions the bars show, so that OK without a
    // move stores what the user sees.
    for (int bar = 0; bar < 4; ++bar) {
        setScrollRange(resources::ui::LimitBar1 + bar, 0, int(LimitMaxPosition));
        place(bar, start_[std::size_t(bar)]);
    }
}

// The one place that changes pos_ after construction, so bar, limit and marker cannot drift apart.
// If setText comes back as a Changed notice, onNotify calls in again without text and it ends
// there.
void LimitsDialog::place(int bar, long position, bool showText)
{
    pos_[std::size_t(bar)] = position;
    setScrollPos(resources::ui::LimitBar1 + bar, int(position));
    const Real limit = limitOfPosition(position);
    limitField(limits_, bar) = limit;
    if (showText) setText(resources::ui::LimitLabel1 + bar, limitText(limit));
    host_.showMarker(bar, limit);
}

// Text that is no valid limit yet leaves the last good position standing. The field is not
// rewritten, since turning a typed 7 into 7.00 would disturb the typing.
void LimitsDialog::onNotify(int id, platform::ui::Notify code)
{
    const int bar = id - resources::ui::LimitLabel1;
    if (code != platform::ui::Notify::Changed || bar < 0 || bar > 3) return;
    if (const auto p = typedLimitPosition(text(id))) place(bar, *p, false);
}

// Stops at the first bad field and puts the focus there; bars before it have already been taken
// over. Text that matches the current position is left as typed.
bool LimitsDialog::canClose()
{
    for (int bar = 0; bar < 4; ++bar) {
        const auto p = typedLimitPosition(text(resources::ui::LimitLabel1 + bar));
        if (!p) {
            const bool de = language() == platform::German;
            platform::ui::messageBox(this,
                                     (de ? QStringLiteral("Grenze %1: Geben Sie eine Zeit in Minuten von 0 bis %2 ein.")
                                         : QStringLiteral("Limit %1: type a time in minutes from 0 to %2."))
                                         .arg(bar + 1)
                                         .arg(LimitMaxPosition / 100),
                                     de ? QStringLiteral("Eingabefehler") : QStringLiteral("Input Error"),
                                     platform::ui::mb::IconExclamation);
            focusControl(resources::ui::LimitLabel1 + bar);
            return false;
        }
        if (*p != pos_[std::size_t(bar)]) place(bar, *p);
    }
    return true;
}

// Moves count from pos_, so a scroll after typing continues from the typed limit; pos matters only
// for a thumb drag.
void LimitsDialog::onScroll(int id, platform::ui::Scroll move, int pos)
{
    const int bar = id - resources::ui::LimitBar1;
    if (bar < 0 || bar > 3) return;
    place(bar, nextLimitPosition(pos_[std::size_t(bar)], move, pos));
}

void LimitsDialog::onCommand(int id)
{
    if (id == platform::IDHELP) {
        platform::ui::services().help->showHandbook(this, QString());
        return;
    }
    platform::ui::Dialog::onCommand(id);
}

}  // namespace elvano::signals::ui
