#include "extrapolation/core/spreadingcheck.h"

#include <cmath>

#include "evaluation/core/broadening.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "types/scitext.h"

namespace elvano::extrapolation {

std::optional<SpreadingComparison> compareSpreading(const std::string& sample, const std::string& calibration,
                                                    long double desmearSigma)
{
    const std::optional<evaluation::Spreading> s = evaluation::readSpreading(calibration);
    if (!s) return std::nullopt;
    namespace fs = elvano::files;
    const std::vector<EV> ev = fs::readEvFile(fs::existingCompanion(sample, fs::ext::ElutionVolume));
    long double s0 = 0, s1 = 0;
    for (const EV& e : ev)
        if (e.y.value() > 0) {
            s0 += e.y.value();
            s1 += e.y.value() * e.x.value();
        }
    SpreadingComparison c;
    c.volume = s0 > 0 ? s1 / s0 : s->v0;
    c.column = s->at(c.volume);
    c.desmear = desmearSigma;
    c.differs = std::fabs(c.desmear - c.column) > c.column / 3;
    return c;
}

std::string comparisonText(const SpreadingComparison& c, int languageOffset)
{
    const auto f = [](long double v, int d) { return svx::formatFixed(v, 1, d); };
    if (languageOffset == 100) {
        std::string t = "Bandverbreiterung sigma: " + f(c.desmear, 3) + " ml aus der Extrapolation (DESMEAR_SAMPLE), " +
                        f(c.column, 3) + " ml der Säulen bei " + f(c.volume, 2) + " ml.";
        if (c.differs)
            t += "\nDie beiden unterscheiden sich um mehr als ein Drittel: die Extrapolation korrigiert nicht die "
                 "Verbreiterung der Säulen.  Die korrigierten Mittelwerte der Konzentrationsauswertung stehen in der "
                 "Ergebnisanzeige des Eluogramms.";
        return t;
    }
    std::string t = "Band broadening sigma: " + f(c.desmear, 3) + " ml from the extrapolation (DESMEAR_SAMPLE), " +
                    f(c.column, 3) + " ml of the column set at " + f(c.volume, 2) + " ml.";
    if (c.differs)
        t += "\nThe two differ by more than a third: the extrapolation does not correct the spreading of the "
             "columns.  The corrected averages of the concentration evaluation are shown in the results of the "
             "eluogram.";
    return t;
}

}  // namespace elvano::extrapolation
