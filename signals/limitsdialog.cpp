/*
 * Turns scroll bar moves into four limits, where one position step is 0.01. A move yields a
 * clamped position, and place() then updates the stored position, the bar, the label, the caller's
 * limits record and the marker together, so they stay in step. Setup takes the same path with the
 * start positions, so the record, held by reference, is written before OK and at each move, not
 * just on closing.
 */
#include "limitsdialog.h"

#include <algorithm>

#include "scitext.h"
#include "services.h"
#include "signals_dialogs.h"

namespace signalwin {

long nextLimitPosition(long position, platform::Scroll move, int thumb)
{
    using platform::Scroll;
    switch (move) {
    case Scroll::LineLeft: position -= 1; break;
    case Scroll::LineRight: position += 1; break;
    case Scroll::PageLeft: position -= 10; break;
    case Scroll::PageRight: position += 10; break;
    case Scroll::Thumb: position = thumb; break;
    default: break;
    }
    // Clamping comes after the step, so a page left from 5 gives -5 and then 0, and a thumb
    // position is bounded too.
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
    // Any index but 0 to 2 falls to gr4, so callers must check the bar first.
    switch (bar) {
    case 0: return g.gr1;
    case 1: return g.gr2;
    case 2: return g.gr3;
    default: return g.gr4;
    }
}

Real limitField(const grenzen& g, int bar) { return limitField(const_cast<grenzen&>(g), bar); }

LimitsDialog::LimitsDialog(QWidget* parent, int languageOffset, MarkerHost& host, grenzen& limits)
    : platform::Dialog(parent, res::limitsDialog(), languageOffset), host_(host), limits_(limits)
{
}

void LimitsDialog::setupWindow()
{
    // The limits start at the positions the bars show, so that OK without a
    // move stores what the user sees.
    for (int bar = 0; bar < 4; ++bar) {
        setScrollRange(res::LimitBar1 + bar, 0, int(LimitMaxPosition));
        place(bar, LimitStartPositions[std::size_t(bar)]);
    }
}

void LimitsDialog::place(int bar, long position)
{
    pos_[std::size_t(bar)] = position;
    setScrollPos(res::LimitBar1 + bar, int(position));
    const Real limit = limitOfPosition(position);
    limitField(limits_, bar) = limit;
    setText(res::LimitLabel1 + bar, limitText(limit));
    host_.showMarker(bar, limit);
}

void LimitsDialog::onScroll(int id, platform::Scroll move, int pos)
{
    const int bar = id - res::LimitBar1;
    // Ids outside the four bars must stop here, before they index pos_.
    if (bar < 0 || bar > 3) return;
    place(bar, nextLimitPosition(pos_[std::size_t(bar)], move, pos));
}

void LimitsDialog::onCommand(int id)
{
    if (id == platform::IDHELP) {
        platform::services().help->showHandbook(this, QString());
        return;
    }
    platform::Dialog::onCommand(id);
}

}  // namespace signalwin
