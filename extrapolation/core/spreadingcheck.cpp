/*
 * Sets the sigma of the desmearing against the column's spreading at the sample's mean elution
 * volume, then words the outcome for the user. The stored spreading is read first, and without one
 * the sample's eluogram is never opened.
 */
#include "extrapolation/core/spreadingcheck.h"

#include <cmath>

#include "evaluation/core/broadening.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "resources/core/messages.h"
#include "types/scitext.h"

namespace elvano::extrapolation {

std::optional<SpreadingComparison> compareSpreading(const std::string& sample, const std::string& calibration,
                                                    long double desmearSigma)
{
    const std::optional<evaluation::Spreading> s = evaluation::readSpreading(calibration);
    if (!s) return std::nullopt;
    namespace fs = elvano::files;
    const std::vector<EV> ev = fs::readEvFile(fs::existingCompanion(sample, fs::ext::ElutionVolume));
    // Signal-weighted mean volume; points at or below zero are left out. Signals 1 at 10 ml and 3
    // at 12 ml give 46 / 4 = 11.5 ml.
    long double s0 = 0, s1 = 0;
    for (const EV& e : ev)
        if (e.y.value() > 0) {
            s0 += e.y.value();
            s1 += e.y.value() * e.x.value();
        }
    SpreadingComparison c;
    // Without positive signal, v0 avoids a division by zero.
    c.volume = s0 > 0 ? s1 / s0 : s->v0;
    c.column = s->at(c.volume);
    c.desmear = desmearSigma;
    // For a column value of 0.6, sigmas below 0.4 or above 0.8 differ.
    c.differs = std::fabs(c.desmear - c.column) > c.column / 3;
    return c;
}

std::string comparisonText(const SpreadingComparison& c, int languageOffset)
{
    const auto f = [](long double v, int d) { return svx::formatFixed(v, 1, d); };
    std::string t =
        resources::Message{resources::Msg::SpreadingComparison, {f(c.desmear, 3), f(c.column, 3), f(c.volume, 2)}}.text(
            languageOffset);
    if (c.differs) t += "\n" + resources::Message{resources::Msg::SpreadingDiffers, {}}.text(languageOffset);
    return t;
}

}  // namespace elvano::extrapolation
