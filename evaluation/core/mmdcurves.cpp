/*
 * Reads molar mass distribution files into curves over lg M and works out their chart axes,
 * averages and cumulative weights. Both loaders go through readMmdCurve, which checks, reads and
 * converts the records. loadDistribution then scales a single curve to unit area, while
 * loadEditorCurves gathers several unscaled and reports those that failed. Functions taking
 * pointers count points from 0, the curve arrays from 1, so X[1] there is x[0] here.
 */
#include "evaluation/core/mmdcurves.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "evaluation/core/evaluation.h"
#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/mmdfile.h"
#include "files/core/resultset.h"
#include "libs/svxsigna/svxsigna.h"
#include "types/scitext.h"

namespace elvano::evaluation {

namespace {

std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

MmdError fileError(const files::FileError& e, const std::string& path)
{
    using files::FileErrorKind;
    switch (e.kind()) {
    case FileErrorKind::Open: return MmdError(resources::Msg::MmdCannotOpen, {path});
    case FileErrorKind::Capacity:
        return MmdError(resources::Msg::MmdTooManyRecords, {path, std::to_string(MmdRecordCapacity)});
    default: return MmdError(resources::Msg::MmdUnreadable, {path, e.detail()});
    }
}

MmdError notADistribution(const std::string& path) { return MmdError(resources::Msg::MmdNotADistribution, {path}); }

MmdError tooFewPoints(const std::string& path, int n, int needed)
{
    return MmdError(resources::Msg::MmdTooFewPoints, {path, std::to_string(n), std::to_string(needed)});
}

// The charts take lg M to whole numbers and the distribution values times
// 1000 to whole numbers of a few digits: values far outside any molar mass
// distribution would overflow them.
bool chartable(const Real* x, const Real* y, int n)
{
    for (int i = 0; i < n; ++i) {
        if (std::fabs(x[i].value()) > 30000.0L) return false;
        if (std::fabs(y[i].value()) > 1.0e6L) return false;
    }
    return true;
}

// Cuts towards zero: 3.8 gives 3 and -3.8 gives -3.
long truncToLong(long double v) { return static_cast<long>(std::trunc(v)); }
long roundToLong(long double v) { return static_cast<long>(std::nearbyint(v)); }

}  // namespace

// Returns the number of points, three fewer than the records when there are at least four. The
// arrays need room for one value more than is returned, because the shift at the end runs in
// place.
int convertMmdRecords(std::span<const MMD> records, Real* x, Real* y)
{
    const long c = static_cast<long>(records.size());
    const long n = c - 1;  // the last record is not used
    long j = 0;
    // Reverse into increasing lg M; record 1 is not used.
    for (long i = n; i >= 2; --i) {
        ++j;
        // lg M is ln M / ln 10, and the weight per unit of lg M is larger by the same factor,
        // which keeps the area under the curve.
        x[j - 1] = Real(records[std::size_t(i - 1)].x.value() / LnTen);
        y[j - 1] = Real(records[std::size_t(i - 1)].y.value() * LnTen);
    }
    if (n - 1 < 2) return static_cast<int>(j);
    // Each value stands at the lg M of the record before it in the file.
    for (long i = 2; i <= n - 1; ++i) x[i - 2] = x[i - 1];
    // With 10 records n is 9 and 8 values were filled in. y[0], from record 9, now stands at the
    // lg M of record 8; the eighth y has no partner left and is dropped, giving 7 points.
    return static_cast<int>(n - 2);
}

// The caller's arrays are written last, after the checks and the read. A conversion that fails
// midway leaves them partly filled, so they must be discarded on an exception.
int readMmdCurve(const std::string& path, Real* x, Real* y)
{
    // A distribution of an evaluation is shown only with the other results
    // of the same run.
    namespace f = elvano::files;
    for (auto [ext, kind] : {std::pair{f::ext::Distribution, f::ResultSetKind::Concentration},
                             std::pair{f::ext::ExtrapolatedMmd, f::ResultSetKind::Extrapolation}}) {
        if (!f::hasExtension(path, ext)) continue;
        const f::ResultSetState state = f::checkResultSet(path, kind);
        if (!state.whole())
            throw MmdError(resources::Msg::MmdNotWhole,
                           {path, resources::MessageArg(state.reason, state.reasonGerman)});
    }
    std::vector<MMD> records;
    try {
        records = files::readMmdFile(path, MmdRecordCapacity);
    } catch (const files::FileError& e) {
        throw fileError(e, path);
    }
    if (records.size() < MmdMinimumRecords)
        throw MmdError(resources::Msg::MmdTooFewRecords,
                       {path, std::to_string(records.size()), std::to_string(MmdMinimumRecords)});
    try {
        return convertMmdRecords(records, x, y);
    } catch (const svx::RealRangeError&) {
        throw notADistribution(path);
    }
}

// Five passes try the whole thousandths of ymin and the four below. For 0.0147 these are 14, 13,
// 12, 11 and 10, so the result is 0.010. A hit replaces ymin, and later passes count down from the
// new value.
Real lowerToFiveThousandths(Real ymin)
{
    for (int i = 1; i <= 5; ++i) {
        const long t = truncToLong(ymin.value() * 1000.0L - (i - 1));
        if (t % 5 == 0) ymin = Real(static_cast<long double>(t) / 1000.0L);
    }
    return ymin;
}

// The upper end is cut to whole thousandths before the subtraction: 0.010 to 0.2568 gives 256 - 10
// = 246.
long ySpanOf(Real yMin, Real yMax) { return roundToLong(std::trunc(yMax.value() * 1000.0L) - yMin.value() * 1000.0L); }

long MmdScaling::yFrom() const { return truncToLong(yMin.value() * 1000.0L); }

long MmdScaling::yTo() const { return roundToLong((yMax.value() - yMin.value()) * 1000.0L); }

// The wide step needs a span above 300; exactly 300 still gets 20.
long double MmdScaling::yIncrement() const { return (yMax.value() - yMin.value()) * 1000.0L > 300.0L ? 250.0L : 20.0L; }

long double MmdScaling::chartY(long double y) const { return (y - yMin.value()) * 1000.0L; }

// Index 1 is the second point here, so the first is left out of both ranges. The lg M axis is cut
// to whole numbers: from 3.4 to 6.8 the origin is 3 and the range 3.
MmdScaling distributionScaling(const Real* x, const Real* y, int n)
{
    MmdScaling s;
    if (n < 2) return s;
    s.xOrigin = static_cast<int>(truncToLong(x[1].value()));
    s.xRange = static_cast<int>(truncToLong(x[n - 1].value() - s.xOrigin));
    s.yMin = y[1];
    s.yMax = y[1];
    for (int i = 2; i <= n; ++i) {
        if (y[i - 1].value() < s.yMin.value()) s.yMin = y[i - 1];
        if (y[i - 1].value() > s.yMax.value()) s.yMax = y[i - 1];
    }
    // Must come before the span, which is measured from the lowered minimum.
    s.yMin = lowerToFiveThousandths(s.yMin);
    s.ySpan = ySpanOf(s.yMin, s.yMax);
    return s;
}

std::unique_ptr<DistributionCurve> loadDistribution(const std::string& path)
{
    auto d = std::make_unique<DistributionCurve>();
    d->n = readMmdCurve(path, d->X.first(), d->Y.first());
    if (d->n < DistributionMinimumPoints) throw tooFewPoints(path, d->n, DistributionMinimumPoints);
    // Checked here and again after the division, since a very small area can push the values over
    // the bounds.
    if (!chartable(d->X.first(), d->Y.first(), d->n)) throw notADistribution(path);

    // Unit area over the curve's own range, all points but the last.
    Real area{};
    INTEGRATION(d->X.first(), d->Y.first(), d->X[1], d->X[d->n - 1], &area, static_cast<int16_t>(d->n - 1));
    if (SVXSIGNA_LASTERROR() != SVX_OK) {
        const std::string why = evaluation::withoutRoutineName(SVXSIGNA_LASTERRORTEXT());
        throw MmdError(resources::Msg::MmdNoAreaComputed, {path, why});
    }
    if (area.value() == 0.0L) throw MmdError(resources::Msg::MmdNoArea, {path});
    d->area = area;
    try {
        // The last point is divided too, although it took no part in the area.
        for (int i = 1; i <= d->n; ++i) d->Y[i] = Real(d->Y[i].value() / area.value());
    } catch (const svx::RealRangeError&) {
        throw notADistribution(path);
    }
    if (!chartable(d->X.first(), d->Y.first(), d->n)) throw notADistribution(path);
    d->scaling = distributionScaling(d->X.first(), d->Y.first(), d->n);
    return d;
}

std::string legendName(const std::string& path)
{
    std::string name = fileName(path);
    constexpr std::size_t limit = CHArr::capacity - 1;
    if (name.size() > limit) {
        // name[cut] is the first byte dropped. If it continues a UTF-8 character, the cut moves
        // back to that character's first byte and the whole character goes.
        std::size_t cut = limit;
        // Do not split a character of several bytes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return name;
}

// A bad file becomes an entry in failures and the others still load. Paths past EditorFileCapacity
// are dropped without an entry.
EditorLoad loadEditorCurves(const std::vector<std::string>& paths)
{
    EditorLoad r;
    auto c = std::make_unique<EditorCurves>();
    const std::size_t count = std::min<std::size_t>(paths.size(), EditorFileCapacity);
    for (std::size_t f = 0; f < count; ++f) {
        const std::string& path = paths[f];
        // k moves on after a successful load, so the slot of a failed file is used again and the
        // curves have no gaps.
        const std::size_t h = std::size_t(c->k);
        try {
            const int n = readMmdCurve(path, c->X[h].first(), c->Y[h].first());
            if (n < EditorMinimumPoints) throw tooFewPoints(path, n, EditorMinimumPoints);
            if (!chartable(c->X[h].first(), c->Y[h].first(), n)) throw notADistribution(path);
            c->n[h] = n;
        } catch (const MmdError& e) {
            // The file may have been converted before it failed; its points must not stay in the
            // slot.
            c->X[h] = EditorArray{};
            c->Y[h] = EditorArray{};
            r.failures.push_back(EditorFailure{path, e});
            continue;
        }
        c->paths[h] = path;
        const std::string name = legendName(path);
        CHArr& entry = c->legend[long(h) + 1];
        std::fill(std::begin(entry.data), std::end(entry.data), '\0');
        std::copy(name.begin(), name.end(), entry.data);
        ++c->k;
    }
    if (c->k == 0) return r;
    c->scaling = editorScaling(*c);
    r.curves = std::move(c);
    return r;
}

// Puts all curves on common axes, starting from the second point of the first file. The lg M range
// takes in each file's last point, the value range does not. yMin stays as found, without the
// lowering of distributionScaling.
MmdScaling editorScaling(const EditorCurves& c)
{
    MmdScaling s;
    if (c.k == 0 || c.n[0] < 2) return s;
    s.yMin = c.Y[0][2];
    s.yMax = c.Y[0][2];
    long lower = truncToLong(c.X[0][2].value());
    long upper = lower;
    for (std::size_t h = 0; h < std::size_t(c.k); ++h) {
        // The first and last point of each file are left out of the value range.
        for (int m = 2; m <= c.n[h] - 1; ++m) {
            const Real v = c.Y[h][m];
            if (v.value() < s.yMin.value()) s.yMin = v;
            if (v.value() > s.yMax.value()) s.yMax = v;
        }
        for (int m = 2; m <= c.n[h]; ++m) {
            const long double x = c.X[h][m].value();
            if (x < lower) lower = truncToLong(x);
            if (x > upper) upper = truncToLong(x);
        }
    }
    s.xOrigin = static_cast<int>(lower);
    s.xRange = static_cast<int>(upper - lower);
    s.ySpan = ySpanOf(s.yMin, s.yMax);
    return s;
}

std::string editorReadout(long double x, long double y)
{
    std::string text = "X: " + svx::formatFixed(x, 3, 2) + "  Y: " + svx::formatFixed(y, 4, 2);
    if (text.size() > 20) text.resize(20);
    return text;
}

namespace {
// The points' indices in the order of rising lg M.
std::vector<int> risingOrder(const Real* x, int n)
{
    // Sorting indices leaves x and y untouched; points of equal lg M keep their order.
    std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [x](int a, int b) { return x[a].value() < x[b].value(); });
    return order;
}
}  // namespace

// Sums trapezoids over lg M, each placed at the mass in the middle of its interval, with negative
// weights counted as 0. The averages are ratios of these sums, so the curve need not have unit
// area. Equal weights at lg M 4, 5 and 6 give equal slices at about 31,600 and 316,000: Mn is
// about 57,500, Mw about 174,000.
std::optional<DistributionAverages> distributionAverages(const Real* x, const Real* y, int n)
{
    if (n < 2) return std::nullopt;
    const std::vector<int> o = risingOrder(x, n);
    long double total = 0, perM = 0, timesM = 0, timesM2 = 0;
    for (std::size_t k = 0; k + 1 < o.size(); ++k) {
        const long double x0 = x[o[k]].value(), x1 = x[o[k + 1]].value();
        const long double w = (std::max(0.0L, y[o[k]].value()) + std::max(0.0L, y[o[k + 1]].value())) / 2 * (x1 - x0);
        const long double M = std::pow(10.0L, (x0 + x1) / 2);
        total += w;
        perM += w / M;
        timesM += w * M;
        timesM2 += w * M * M;
    }
    // The negated comparisons refuse a NaN as well as a zero sum.
    if (!(total > 0) || !(perM > 0) || !(timesM > 0)) return std::nullopt;
    DistributionAverages a;
    a.Mn = total / perM;
    a.Mw = timesM / total;
    a.Mz = timesM2 / timesM;
    // The peak is the highest stored point, not interpolated; of equal ones the first counts.
    int top = 0;
    for (int i = 1; i < n; ++i)
        if (y[i].value() > y[top].value()) top = i;
    a.Mp = std::pow(10.0L, x[top].value());
    return a;
}

// Gives each point the share of the area below it, from 0 at the lowest lg M to 1 at the highest.
// Equal weights at lg M 4, 5 and 6 give 0, 0.5 and 1; without positive area all stay 0.
std::vector<long double> cumulativeWeight(const Real* x, const Real* y, int n)
{
    std::vector<long double> out(static_cast<std::size_t>(std::max(n, 0)), 0.0L);
    if (n < 2) return out;
    const std::vector<int> o = risingOrder(x, n);
    long double sum = 0;
    std::vector<long double> rising(o.size(), 0.0L);
    for (std::size_t k = 1; k < o.size(); ++k) {
        sum += (std::max(0.0L, y[o[k - 1]].value()) + std::max(0.0L, y[o[k]].value())) / 2 *
               (x[o[k]].value() - x[o[k - 1]].value());
        rising[k] = sum;
    }
    // Writing through o puts each share back at its point's own index, whatever the order of the
    // input.
    for (std::size_t k = 0; k < o.size(); ++k) out[static_cast<std::size_t>(o[k])] = sum > 0 ? rising[k] / sum : 0.0L;
    return out;
}

}  // namespace elvano::evaluation
