/*
 * Finds where a peak begins and ends on a sampled trace, or takes the two limits from a text or an
 * earlier result file. driftLine lays a level through the two ends of the run, and sigmaAboutLine
 * measures the scatter about such a line. Flags that say which points lie above a threshold drive
 * thresholdLimits, and its indices tell sidePeaks which parts of the trace are left to scan. Both
 * searches bridge dips by the same rule, shorterThanGap. Nothing is kept between calls.
 */
#include "evaluation/core/peaklimits.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/textfile.h"
#include "types/scitext.h"

namespace elvano::evaluation {

namespace {

// A dip as long as the gap up to rounding of the volumes ends the peak.
bool shorterThanGap(long double length, long double gap) { return length < gap * (1 - 1e-9L); }

}  // namespace

PeakLimits parsePeakLimits(const std::string& text)
{
    const std::size_t comma = text.find(',');
    long double a = 0, b = 0;
    // The missing comma is tested first: npos + 1 wraps to 0, and the second substr would then
    // take the whole text as VB.
    if (comma == std::string::npos || !svx::parseNumber(text.substr(0, comma), a) ||
        !svx::parseNumber(text.substr(comma + 1), b) || !std::isfinite(a) || !std::isfinite(b))
        throw std::invalid_argument("the peak limits are two volumes in ml, VA,VB, not \"" + text + "\"");
    // Equal limits are refused too, since they enclose no peak.
    if (!(a < b)) throw std::invalid_argument("the peak start must lie before the peak end, not \"" + text + "\"");
    return PeakLimits{Real(a), Real(b)};
}

std::optional<PeakLimits> concentrationLimits(const std::string& sampleFile)
{
    const std::string qzw = files::existingCompanion(sampleFile, files::ext::ConcResults);
    if (!std::filesystem::exists(qzw)) return std::nullopt;
    std::vector<std::string> lines;
    // The file can still fail to open or read after the existence test; that counts as having no
    // limits.
    try {
        lines = files::readTextLines(qzw);
    } catch (const files::FileError&) {
        return std::nullopt;
    }
    if (lines.size() < 3) return std::nullopt;
    // Line 3: signal/noise factor, vA, vB, left and right model.
    std::istringstream in(lines[2]);
    // The factor is read just to step over it; it stays text, so its form does not matter.
    std::string factor, sa, sb;
    long double a = 0, b = 0;
    if (!(in >> factor >> sa >> sb) || !svx::parseNumber(sa, a) || !svx::parseNumber(sb, b) || !(a < b))
        return std::nullopt;
    return PeakLimits{Real(a), Real(b)};
}

// Example with points = 2: v = 0, 1, 8, 9 and y = 1, 1, 2, 2 give the means (0.5, 1) and (8.5, 2),
// so b = 0.125 and a = 0.9375. Both ends scatter alike, so a threshold of 0.5 makes the line
// active.
DriftLine driftLine(const std::vector<Real>& v, const std::vector<Real>& y, long points, long double threshold)
{
    DriftLine d;
    const long n = static_cast<long>(std::min(v.size(), y.size()));
    // One point would make the divisor points - 1 zero, and a shorter run would let the two end
    // windows overlap.
    if (points < 2 || n < 2 * points) return d;
    long double vs = 0, ys = 0, ve = 0, ye = 0;
    for (long i = 0; i < points; ++i) {
        vs += v[i].value();
        ys += y[i].value();
        ve += v[n - points + i].value();
        ye += y[n - points + i].value();
    }
    vs /= points, ys /= points, ve /= points, ye /= points;
    d.startLevel = ys;
    d.endLevel = ye;
    // Without a rise in volume there is no slope to divide out; the two levels are already set and
    // the line stays inactive.
    if (!(ve > vs)) return d;
    d.b = (ye - ys) / (ve - vs);
    d.a = ys - d.b * vs;
    auto rms = [&](long from) {
        long double sq = 0;
        for (long i = from; i < from + points; ++i) {
            const long double r = y[i].value() - d.at(v[i].value());
            sq += r * r;
        }
        return std::sqrt(sq / (points - 1));
    };
    const long double startScatter = rms(0), endScatter = rms(n - points);
    // A noiseless start has a scatter near 0 and would rule out an end with mere rounding noise,
    // so the comparison never goes below a tiny fraction of the level.
    const long double floor = 1e-12L * std::max(std::fabs(ys), std::fabs(ye));
    d.active = std::fabs(ye - ys) > threshold && endScatter <= 3 * std::max(startScatter, floor);
    return d;
}

// Needs at least 2 points and no more than v and y hold; neither is checked here.
long double sigmaAboutLine(const std::vector<Real>& v, const std::vector<Real>& y, long points, const DriftLine& line)
{
    long double sq = 0;
    for (long i = 0; i < points; ++i) {
        const long double r = y[i].value() - line.at(v[i].value());
        sq += r * r;
    }
    return std::sqrt(sq / (points - 1));
}

// Example with points 0.1 ml apart, gap 0.25 and imax 5: if 5, 4 and 2 are above and 3, 1 and 0
// are not, the dip at 3 measures 0.1 and is bridged, and iL becomes 1. A dip that runs to the end
// of the trace is never bridged.
LimitIndices thresholdLimits(const std::vector<Real>& v, const std::vector<char>& aboveLeft,
                             const std::vector<char>& aboveRight, long imax, long double gap)
{
    const long n = static_cast<long>(v.size());
    LimitIndices r;
    for (long i = imax; i >= 0; --i) {
        if (aboveLeft[i]) continue;
        long k = i - 1;
        while (k >= 0 && !aboveLeft[k]) --k;
        if (k >= 0 && shorterThanGap(v[i].value() - v[k].value(), gap)) {
            i = k + 1;  // continue above the threshold at k
            continue;
        }
        r.iL = i;
        break;
    }
    for (long i = imax; i < n; ++i) {
        if (aboveRight[i]) continue;
        long k = i + 1;
        while (k < n && !aboveRight[k]) ++k;
        if (k < n && shorterThanGap(v[k].value() - v[i].value(), gap)) {
            // The loop's own increment then lands on k, the next point above.
            i = k - 1;
            continue;
        }
        r.iR = i;
        break;
    }
    return r;
}

std::vector<SidePeak> sidePeaks(const std::vector<Real>& v, const std::vector<long double>& net,
                                const std::vector<char>& aboveLeft, const std::vector<char>& aboveRight,
                                const LimitIndices& limits, long double gap, long minRun)
{
    const long n = static_cast<long>(v.size());
    // A stretch of a single point has area 0 and so falls under the least share later on.
    auto area = [&](long from, long to) {
        long double s = 0;
        for (long i = from; i < to; ++i) s += (net[i] + net[i + 1]) / 2 * (v[i + 1].value() - v[i].value());
        return s;
    };
    struct Found {
        long from, to, imax;
        long double area;
    };
    std::vector<Found> found;
    // Scans [from, to] (inclusive) for stretches above the threshold.
    auto scan = [&](long from, long to, const std::vector<char>& above) {
        long i = from;
        while (i <= to) {
            if (!above[i]) {
                ++i;
                continue;
            }
            long start = i, end = i, run = 0, longest = 0;
            // A bridged dip extends the stretch but sets run back to 0, so minRun has to be met
            // between two dips.
            for (long j = i; j <= to; ++j) {
                if (above[j]) {
                    end = j;
                    longest = std::max(longest, ++run);
                    continue;
                }
                run = 0;
                long k = j;
                while (k <= to && !above[k]) ++k;
                if (k > to || !shorterThanGap(v[k].value() - v[j].value(), gap)) break;
                j = k - 1;
            }
            if (longest >= minRun) {
                long im = start;
                for (long j = start; j <= end; ++j)
                    if (net[j] > net[im]) im = j;
                found.push_back(Found{start, end, im, area(start, end)});
            }
            // Points after end that were already looked at are below the threshold and are skipped
            // quickly on the next pass.
            i = end + 1;
        }
    };
    // The limit points themselves belong to the main peak. A side without a limit (-1) has nothing
    // beyond it to scan.
    if (limits.iL > 0) scan(0, limits.iL - 1, aboveLeft);
    if (limits.iR >= 0 && limits.iR < n - 1) scan(limits.iR + 1, n - 1, aboveRight);
    std::vector<SidePeak> out;
    if (found.empty()) return out;
    // The main peak counts only when both limits exist; otherwise the shares refer to the side
    // peaks alone.
    long double total = limits.iL >= 0 && limits.iR > limits.iL ? area(limits.iL, limits.iR) : 0;
    for (const Found& f : found) total += f.area;
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.from < b.from; });
    for (const Found& f : found) {
        const long double share = total > 0 ? f.area / total : 0;
        // A stretch of baseline noise above the threshold holds next to no
        // area; only what carries at least a thousandth of it is a peak.
        if (share >= MinSidePeakShare) out.push_back(SidePeak{v[f.from], v[f.to], v[f.imax], share});
    }
    return out;
}

// Both loops run through the whole trace and the last match wins: v = 1, 2, 3, 4 with vA = 2.5 and
// vB = 2.7 gives iL = 1 and iR = 2.
LimitIndices userLimitIndices(const std::vector<Real>& v, const PeakLimits& limits)
{
    const long n = static_cast<long>(v.size());
    LimitIndices r{0, n - 1};
    for (long i = 0; i < n; ++i)
        if (v[i].value() <= limits.vA.value()) r.iL = i;
    for (long i = n - 1; i >= 0; --i)
        if (v[i].value() >= limits.vB.value()) r.iR = i;
    return r;
}

}  // namespace elvano::evaluation
