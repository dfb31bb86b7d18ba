/*
 * Turns recorded runs of standards into calibration points. Data flows through StandardRun:
 * readStandardRun fills the arrays, the name and the molar mass, then locateStandards runs
 * findStandardPeak on each run, converts the apex time to a volume and compares the runs with each
 * other. The doubts gather as bits in one mask, first from the single peak, then from the order
 * over all runs. doubtTexts and standardCalibrationPoints only read that result, so
 * locateStandards has to run before them, and again after a mass, flow rate or search range
 * changes.
 */
#include "evaluation/core/standardruns.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <stdexcept>

#include "files/core/family.h"
#include "files/core/rawdatafile.h"
#include "types/scitext.h"

namespace elvano::evaluation {

// ---- molar mass from a sample name -------------------------------------------

std::optional<long double> molarMassFromName(const std::string& name)
{
    // Each number that passes overwrites the one before, so the last match wins. A later number
    // that does not qualify leaves the earlier one standing: "PS 500Da 2x" gives 500.
    std::optional<long double> found;
    std::size_t i = 0;
    while (i < name.size()) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        // A dot or comma belongs to the number only when a digit follows, so "32.66k" is read as
        // 32.66 and a full stop after a number is left out.
        while (j < name.size() && (std::isdigit(static_cast<unsigned char>(name[j])) ||
                                   ((name[j] == '.' || name[j] == ',') && j + 1 < name.size() &&
                                    std::isdigit(static_cast<unsigned char>(name[j + 1])))))
            ++j;
        std::string num = name.substr(i, j - i);
        std::replace(num.begin(), num.end(), ',', '.');
        long double v = 0;
        const bool ok = svx::parseNumber(num, v);
        std::size_t k = j;
        while (k < name.size() && name[k] == ' ') ++k;
        std::size_t e = k;
        while (e < name.size() && (std::isalpha(static_cast<unsigned char>(name[e])) || name[e] == '/')) ++e;
        const std::string unit = files::lowerAscii(name.substr(k, e - k));
        // The spelling with its case is kept because a bare "M" means a factor of 1e6, while a
        // bare "m" is no unit.
        const std::string exact = name.substr(k, e - k);
        long double factor = 0;
        // Without letters behind it, a number counts at the end of the name or before a character
        // that is neither letter nor digit. In "PS 12 34" the blank after 12 is skipped and the 3
        // is met, so 12 is dropped and 34 is taken.
        if (unit.empty())
            factor = e == name.size() || !std::isalnum(static_cast<unsigned char>(name[e])) ? 1 : 0;
        else if (unit == "da" || unit == "g/mol")
            factor = 1;
        else if (unit == "k" || unit == "kda" || unit == "kg/mol")
            factor = 1e3L;
        else if (exact == "M" || unit == "mda")
            factor = 1e6L;
        if (ok && factor > 0 && v > 0) found = v * factor;
        i = j;
    }
    return found;
}

long double standardElutionVolume(long double minutes, long double flowRate, long double detectorLag)
{
    return minutes * flowRate + detectorLag * 1e-6L;
}

// ---- one peak -------------------------------------------------------------------

namespace {

// Centred moving mean over w points (fewer at the ends).
std::vector<long double> movingMean(const std::vector<long double>& y, std::size_t w)
{
    // The window spans 2h + 1 points, so an even w would widen by one: 4 averages 5 points. The
    // caller passes an odd w.
    const std::size_t h = w / 2;
    std::vector<long double> out(y.size());
    for (std::size_t j = 0; j < y.size(); ++j) {
        const std::size_t a = j >= h ? j - h : 0;
        const std::size_t b = std::min(y.size(), j + h + 1);
        long double s = 0;
        for (std::size_t k = a; k < b; ++k) s += y[k];
        // Dividing by the number of points really summed keeps the ends from being pulled towards
        // zero. With w = 3 the first value is the mean of two points.
        out[j] = s / static_cast<long double>(b - a);
    }
    return out;
}

// The vertex of the parabola through three points.
long double parabolaVertex(long double x0, long double y0, long double x1, long double y1, long double x2,
                           long double y2)
{
    // The spacing of the three points may be uneven. For (0, 1), (1, 3), (2, 2): p = 1, q = -2,
    // den = 3, and the vertex lies at 1 + 0.5 / 3 = 1.167.
    const long double p = (x1 - x0) * (y1 - y2);
    const long double q = (x1 - x2) * (y1 - y0);
    const long double den = p - q;
    // The denominator vanishes when the three points lie on one line, which has no vertex; the
    // middle point then stands in.
    if (den == 0) return x1;
    return x1 - 0.5L * ((x1 - x0) * p - (x1 - x2) * q) / den;
}

// The largest min(s[a], s[c]) over a < c with a dip between them below half
// of that: the strength of a second slope maximum.
long double secondMaximum(const std::vector<long double>& s)
{
    // For slopes 0, 10, 2, 6, 0 the pair 10 and 6 has a dip of 2, which is below half of 6, so the
    // result is 6. A single maximum gives 0.
    long double best = 0;
    for (std::size_t a = 0; a < s.size(); ++a) {
        // The minimum of a pair cannot exceed s[a], so a start no higher than the best found so
        // far cannot improve it.
        if (!(s[a] > best)) continue;
        long double dip = s[a];
        for (std::size_t c = a + 1; c < s.size(); ++c) {
            dip = std::min(dip, s[c]);
            const long double m = std::min(s[a], s[c]);
            if (m > best && dip < 0.5L * m) best = m;
        }
    }
    return best;
}

}  // namespace

StandardPeak findStandardPeak(std::span<const long double> t, std::span<const long double> y, const PeakSearch& search)
{
    StandardPeak p;
    // Trimming from both ends relies on ascending times. The limits are inclusive: a point exactly
    // at from or to stays in.
    std::size_t first = 0, last = t.size();
    while (first < last && search.from && t[first] < *search.from) ++first;
    while (last > first && search.to && t[last - 1] > *search.to) --last;
    const std::size_t n = last - first;
    // Seven points keep the two baseline groups of at least three points apart, with a point left
    // between them.
    if (n < 7) throw StandardRunError(resources::Msg::StdTooFewPoints);
    p.first = first;
    p.last = last;

    // Baseline through the means of the first and last twentieth.
    const std::size_t k = std::max<std::size_t>(3, n / 20);
    long double t0 = 0, y0 = 0, t1 = 0, y1 = 0;
    for (std::size_t j = 0; j < k; ++j) {
        t0 += t[first + j];
        y0 += y[first + j];
        t1 += t[last - 1 - j];
        y1 += y[last - 1 - j];
    }
    t0 /= k, y0 /= k, t1 /= k, y1 /= k;
    // Equal mean times would divide by zero; the baseline is then level at y0.
    p.baselineB = t1 > t0 ? (y1 - y0) / (t1 - t0) : 0;
    p.baselineA = y0 - p.baselineB * t0;
    std::vector<long double> tb(n), yb(n);
    for (std::size_t j = 0; j < n; ++j) {
        // From here on indices count from the start of the searched part, whereas p.first and
        // p.last refer to the whole run.
        tb[j] = t[first + j];
        yb[j] = y[first + j] - (p.baselineA + p.baselineB * tb[j]);
    }

    const std::size_t i = static_cast<std::size_t>(std::max_element(yb.begin(), yb.end()) - yb.begin());
    const long double h = yb[i];
    // Written as a negation so that a NaN height is refused too.
    if (!(h > 0)) throw StandardRunError(resources::Msg::StdNoRise);
    p.apexHeight = h;
    // The parabola needs a neighbour on both sides, so an apex on the first or last point keeps
    // that point's time.
    if (i == 0 || i + 1 == n)
        p.apexTime = tb[i];
    else
        p.apexTime = parabolaVertex(tb[i - 1], yb[i - 1], tb[i], yb[i], tb[i + 1], yb[i + 1]);
    // At least three points must lie on each side of the apex: with n = 100, indices 3 to 96 pass.
    if (i < 3 || i + 4 > n) p.doubts |= PeakAtEdge;

    // Smoothing over a quarter of the width at half height.
    std::size_t l = i, r = i;
    while (l > 0 && yb[l] > 0.5L * h) --l;
    while (r + 1 < n && yb[r] > 0.5L * h) ++r;
    // Setting the lowest bit makes the window odd and so symmetric: a half-height width of 50
    // points gives 12, then 13.
    const std::size_t w = std::max<std::size_t>(3, ((r - l) / 4) | 1u);
    const std::vector<long double> ys = movingMean(yb, w);
    // Smoothing can move the maximum, so the doubts below are measured from ms and hs, while the
    // apex itself stays with the unsmoothed signal.
    const std::size_t ms = static_cast<std::size_t>(std::max_element(ys.begin(), ys.end()) - ys.begin());
    const long double hs = ys[ms];

    // Edge: the peak does not fall to a tenth of its height within the part.
    l = ms;
    r = ms;
    while (l > 0 && ys[l] > 0.1L * hs) --l;
    while (r + 1 < n && ys[r] > 0.1L * hs) ++r;
    // Each walk stops at a tenth of the height or at the end of the part; a value still above a
    // tenth means the end came first. The same l and r bound the slope scan below.
    if (ys[l] > 0.1L * hs || ys[r] > 0.1L * hs) p.doubts |= PeakAtEdge;

    // Other peaks by their prominence.
    for (std::size_t j = 1; j + 1 < n; ++j) {
        // The uneven comparison counts a flat top once, at its first point. A step on a rising
        // flank also gets in, but its equal neighbour ends the scan to the right at once and its
        // prominence comes out as 0.
        if (j == ms || !(ys[j] > ys[j - 1] && ys[j] >= ys[j + 1])) continue;
        long double leftMin = ys[j], rightMin = ys[j];
        bool leftHigher = false, rightHigher = false;
        for (std::size_t a = j; a-- > 0;) {
            if (ys[a] >= ys[j]) {
                leftHigher = true;
                break;
            }
            leftMin = std::min(leftMin, ys[a]);
        }
        for (std::size_t a = j + 1; a < n; ++a) {
            if (ys[a] >= ys[j]) {
                rightHigher = true;
                break;
            }
            rightMin = std::min(rightMin, ys[a]);
        }
        // At least one side is higher, because ys[ms] is no lower than ys[j]. A side peak of 4
        // beside a main peak of 10, with a valley of 1 between them, has base 1 and ratio 0.3,
        // which raises the doubt.
        long double base;
        if (leftHigher && rightHigher)
            base = std::max(leftMin, rightMin);
        else
            base = leftHigher ? leftMin : rightMin;
        p.secondPeakRatio = std::max(p.secondPeakRatio, (ys[j] - base) / hs);
    }
    if (p.secondPeakRatio > 0.2L) p.doubts |= SecondPeak;

    // Shoulders: a second slope maximum on a flank.
    std::vector<long double> lead, trail;
    long double steepest = 0;
    // The central difference needs a point on each side, hence the start at 1 or later and the
    // stop before the last point.
    for (std::size_t j = std::max<std::size_t>(l, 1); j + 1 < n && j < r; ++j) {
        const long double d = (ys[j + 1] - ys[j - 1]) / (tb[j + 1] - tb[j - 1]);
        steepest = std::max(steepest, std::fabs(d));
        // Slopes against the direction of the flank become 0, so a real valley counts as the
        // deepest dip. The maximum itself belongs to both flanks.
        if (j <= ms) lead.push_back(std::max(0.0L, d));
        if (j >= ms) trail.push_back(std::max(0.0L, -d));
    }
    if (steepest > 0) p.shoulderRatio = std::max(secondMaximum(lead), secondMaximum(trail)) / steepest;
    if (p.shoulderRatio > 0.2L) p.doubts |= Shoulder;
    return p;
}

// ---- runs ---------------------------------------------------------------------

StandardRun readStandardRun(const std::string& source, const files::MappingOverrides& mapping)
{
    StandardRun run;
    run.source = source;
    run.name = std::filesystem::path(source).stem().string();
    if (files::isInstrumentSource(source)) {
        const files::InstrumentTable table = files::readInstrumentTable(source);
        const files::ColumnMapping m = mapping.over(files::suggestedMapping(table));
        const std::vector<SignalData> records = files::rawRecords(table, m);
        // Time and signal grow together; findStandardPeak takes its length from the times and
        // indexes the signal with it.
        for (const SignalData& r : records) {
            run.time.push_back(r.x.value());
            run.signal.push_back(r.y.value());
        }
        const files::HeaderParameters h = files::headerParameters(table);
        if (h.sampleName && !h.sampleName->empty()) run.name = *h.sampleName;
    } else {
        for (const SignalData& r : files::readRawData(source)) {
            run.time.push_back(r.x.value());
            run.signal.push_back(r.y.value());
        }
        // The loop does not stop at a match, so the last entry with a value wins.
        for (const auto& [k, v] : files::readImportedHeader(source))
            if (files::lowerAscii(k) == "samplename" && !v.empty()) run.name = v;
    }
    // Has to follow the choice of the name, since a name from the header replaces the file's stem.
    run.mp = molarMassFromName(run.name);
    return run;
}

void locateStandards(std::vector<StandardRun>& runs, const PeakSearch& search, long double flowRate,
                     long double detectorLag)
{
    if (!(flowRate > 0)) throw StandardRunError(resources::Msg::StdFlowRate);
    for (StandardRun& r : runs) {
        // One failing run ends the whole call; the runs before it already hold their new peaks.
        // The new message carries the cause in both languages.
        try {
            r.peak = findStandardPeak(r.time, r.signal, search);
        } catch (const StandardRunError& e) {
            throw StandardRunError(resources::Msg::StdRunFailed,
                                   {r.name, r.source, resources::MessageArg(e.message(0), e.message(100))});
        }
        r.volume = standardElutionVolume(r.peak.apexTime, flowRate, detectorLag);
        // The new peak has dropped any old OutOfOrder bit; clearing these two as well lets the
        // function run again on the same runs.
        r.outOfOrderWith.clear();
        r.conflictIsLighter = false;
    }
    // Longest subset in which the volume falls as Mp rises; where several
    // are as long, the one with the greatest sum of peak heights.
    std::vector<std::size_t> idx;
    // Runs without a mass take no part in the order check. The dereferences of mp below rely on
    // this filter.
    for (std::size_t k = 0; k < runs.size(); ++k)
        if (runs[k].mp) idx.push_back(k);
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return *runs[a].mp < *runs[b].mp; });
    const std::size_t m = idx.size();
    // len[a] is the longest ordered chain ending at a, weight[a] its sum of heights and prev[a]
    // the link before it, with m meaning none.
    std::vector<std::size_t> len(m, 1), prev(m, m);
    std::vector<long double> weight(m);
    for (std::size_t a = 0; a < m; ++a) {
        weight[a] = runs[idx[a]].peak.apexHeight;
        for (std::size_t b = 0; b < a; ++b) {
            // Both comparisons are strict, so two standards of equal mass or equal volume are not
            // kept together. For masses 1000, 5000, 20000 at 9, 9.5, 8 ml the chain holds the last
            // one and the stronger of the first two.
            const bool ordered = *runs[idx[b]].mp < *runs[idx[a]].mp && runs[idx[b]].volume > runs[idx[a]].volume;
            if (!ordered) continue;
            const std::size_t l = len[b] + 1;
            const long double wgt = weight[b] + runs[idx[a]].peak.apexHeight;
            if (l > len[a] || (l == len[a] && wgt > weight[a])) {
                len[a] = l;
                weight[a] = wgt;
                prev[a] = b;
            }
        }
    }
    std::vector<bool> kept(m, false);
    if (m > 0) {
        std::size_t end = 0;
        for (std::size_t a = 1; a < m; ++a)
            if (len[a] > len[end] || (len[a] == len[end] && weight[a] > weight[end])) end = a;
        // Following the links back from the best end stops at the value m, which marks the start
        // of the chain.
        for (std::size_t a = end; a < m; a = prev[a]) kept[a] = true;
    }
    for (std::size_t a = 0; a < m; ++a) {
        if (kept[a]) continue;
        StandardRun& r = runs[idx[a]];
        r.peak.doubts |= OutOfOrder;
        // Name a kept standard it conflicts with: a lighter one eluting no
        // later, else a heavier one eluting no earlier.
        for (std::size_t b = 0; b < m && r.outOfOrderWith.empty(); ++b)
            if (kept[b] && *runs[idx[b]].mp < *r.mp && runs[idx[b]].volume <= r.volume) {
                r.outOfOrderWith = runs[idx[b]].name;
                r.conflictIsLighter = true;
            }
        // Runs from the heaviest down, and only when no lighter standard was found, so
        // conflictIsLighter stays false here.
        for (std::size_t b = m; b-- > 0 && r.outOfOrderWith.empty();)
            if (kept[b] && *runs[idx[b]].mp >= *r.mp && runs[idx[b]].volume >= r.volume)
                r.outOfOrderWith = runs[idx[b]].name;
    }
}

std::vector<std::string> doubtTexts(const StandardRun& r, int lang)
{
    using resources::Msg;
    std::vector<resources::Message> doubts;
    const unsigned d = r.peak.doubts;
    auto percent = [](long double x) { return std::to_string(static_cast<int>(std::lround(100 * x))) + " %"; };
    if (d & SecondPeak) doubts.push_back({Msg::DoubtSecondPeak, {percent(r.peak.secondPeakRatio)}});
    if (d & PeakAtEdge) doubts.push_back({Msg::DoubtAtEdge, {}});
    if (d & Shoulder) doubts.push_back({Msg::DoubtShoulder, {}});
    if (d & OutOfOrder) {
        // The name is empty when neither search matched, for instance when the only clash is with
        // a kept standard of the same mass that elutes earlier.
        if (r.outOfOrderWith.empty())
            doubts.push_back({Msg::DoubtOutOfOrder, {}});
        else
            doubts.push_back(
                {r.conflictIsLighter ? Msg::DoubtAfterLighter : Msg::DoubtBeforeHeavier, {r.outOfOrderWith}});
    }
    std::vector<std::string> out;
    for (const resources::Message& m : doubts) out.push_back(m.text(lang));
    return out;
}

std::vector<files::CalibrationPoint> standardCalibrationPoints(const std::vector<StandardRun>& runs,
                                                               bool leaveOutDoubtful)
{
    // The pointers refer into runs, which does not change during the call.
    std::vector<const StandardRun*> used;
    for (const StandardRun& r : runs) {
        // Excluded and left-out runs are skipped before the mass check, so a missing mass stops
        // the call only for a run that is used.
        if (r.excluded || (leaveOutDoubtful && r.peak.doubts != NoDoubt)) continue;
        if (!r.mp || !(*r.mp > 0)) throw StandardRunError(resources::Msg::StdNoMp, {r.name, r.source});
        used.push_back(&r);
    }
    // Runs with equal volumes keep their order from the input.
    std::stable_sort(used.begin(), used.end(),
                     [](const StandardRun* a, const StandardRun* b) { return a->volume > b->volume; });
    std::vector<files::CalibrationPoint> out;
    for (const StandardRun* r : used) out.push_back({Real(r->volume), Real(files::lgMolarMass(*r->mp))});
    return out;
}

}  // namespace elvano::evaluation
