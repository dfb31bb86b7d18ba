#include "libs/shear/shearmodel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/mmdfile.h"
#include "files/core/textfile.h"
#include "types/scitext.h"
#include "types/svxstatus.h"

namespace svx::shear {

namespace {

[[noreturn]] void readError(const std::string& text) { throw LibError(SVX_ERR_FILE_READ, text); }

std::string upperAscii(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return std::string(s.substr(a, b - a));
}

}  // namespace

std::vector<Component> componentsFromRecords(const std::vector<MMD>& records)
{
    if (records.empty()) readError("the distribution file holds no record");
    std::vector<Component> points;
    points.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const long double x = records[i].x;
        const long double y = records[i].y;
        if (x < 0 || x > MaxLnM)
            readError("record " + std::to_string(i + 1) + " holds " + formatSci(x) +
                      ", which is not the natural logarithm of a molar mass");
        points.push_back({x, y > 0 ? y : 0.0L});
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const Component& a, const Component& b) { return a.lnM < b.lnM; });

    const std::size_t n = points.size();
    const bool oneMass = points.front().lnM == points.back().lnM;
    std::vector<Component> out;
    long double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        long double width = 1;
        if (!oneMass) {
            const long double left = i > 0 ? points[i].lnM - points[i - 1].lnM : 0.0L;
            const long double right = i + 1 < n ? points[i + 1].lnM - points[i].lnM : 0.0L;
            width = (left + right) / 2;
        }
        const long double w = points[i].w * width;
        if (w > 0) {
            out.push_back({points[i].lnM, w});
            total += w;
        }
    }
    if (out.empty() || !(total > 0)) readError("the distribution file holds no positive distribution value");
    for (Component& c : out) c.w /= total;
    return out;
}

std::vector<Component> condense(const std::vector<Component>& components, std::size_t count)
{
    if (components.size() <= count || count == 0) return components;
    long double lo = components.front().lnM, hi = lo;
    for (const Component& c : components) {
        lo = std::min(lo, c.lnM);
        hi = std::max(hi, c.lnM);
    }
    const long double width = (hi - lo) / static_cast<long double>(count);
    std::vector<long double> weight(count, 0.0L), moment(count, 0.0L);
    for (const Component& c : components) {
        std::size_t k = width > 0 ? static_cast<std::size_t>((c.lnM - lo) / width) : 0;
        if (k >= count) k = count - 1;
        weight[k] += c.w;
        moment[k] += c.w * c.lnM;
    }
    std::vector<Component> out;
    for (std::size_t k = 0; k < count; ++k)
        if (weight[k] > 0) out.push_back({moment[k] / weight[k], weight[k]});
    return out;
}

std::size_t componentLimit(int beta) { return beta >= 3 ? 40 : 200; }

long double relaxationTime(long double lnM, const Material& material)
{
    return material.taue * std::exp(TimeExponent * (lnM - std::log(material.me)));
}

namespace {

// The modes of double reptation (beta = 2) from the pairs i <= j alone.  The
// expansion makes the tuples (i, j) and (j, i), of the same weight w_i w_j
// and the same rate r_i + r_j (both products and both sums are the same
// roundings), and merges the tuples of equal rate in the order of the sort:
// where no two pairs share a rate that gives one mode per pair, of weight
// 2 w_i w_j (w_i^2 for i = j) whichever tuple comes first.  False, with
// nothing decided, when two pairs do share a rate: their weights are then
// added in the order the sort of the tuples happens to leave them in.
bool pairModes(const std::vector<Component>& components, const std::vector<long double>& rate, std::vector<Mode>& modes)
{
    struct Pair {
        double key;  // the rate rounded to double, which keeps its order
        std::uint32_t i, j;
    };
    const std::size_t n = components.size();
    // Kept from call to call: buffers of this size come from fresh pages
    // (page faults on every call) when they are allocated anew.
    thread_local std::vector<Pair> pairs;
    pairs.clear();
    pairs.reserve(n * (n + 1) / 2);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j)
            pairs.push_back({static_cast<double>(rate[i] + rate[j]), std::uint32_t(i), std::uint32_t(j)});
    const auto rateOf = [&](const Pair& p) { return rate[p.i] + rate[p.j]; };
    // By key with a radix sort (least significant digit first, 11 bits at a
    // time): the bits of a non-negative double order as the double does.
    thread_local std::vector<Pair> spare;
    spare.resize(pairs.size());
    const auto bits = [](double d) {
        std::uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    for (int shift = 0; shift < 64 && !pairs.empty(); shift += 11) {
        std::uint32_t count[2048] = {};
        for (const Pair& q : pairs) ++count[(bits(q.key) >> shift) & 2047];
        if (count[(bits(pairs.front().key) >> shift) & 2047] == pairs.size()) continue;  // one digit throughout
        std::uint32_t start = 0;
        for (std::uint32_t& c : count) {
            const std::uint32_t k = c;
            c = start;
            start += k;
        }
        for (const Pair& q : pairs) spare[count[(bits(q.key) >> shift) & 2047]++] = q;
        pairs.swap(spare);
    }
    // Pairs of one double key are put in the order of their long double rates.
    for (std::size_t a = 0; a < pairs.size();) {
        std::size_t b = a + 1;
        while (b < pairs.size() && pairs[b].key == pairs[a].key) ++b;
        if (b - a > 1)
            std::sort(pairs.begin() + long(a), pairs.begin() + long(b),
                      [&](const Pair& x, const Pair& y) { return rateOf(x) < rateOf(y); });
        a = b;
    }
    modes.clear();
    modes.reserve(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const long double r = rateOf(pairs[k]);
        if (k > 0 && r == rateOf(pairs[k - 1])) return false;
        const long double g = components[pairs[k].i].w * components[pairs[k].j].w;
        modes.push_back({pairs[k].i == pairs[k].j ? g : g + g, r});
    }
    for (Mode& m : modes) m.tau = 1.0L / m.tau;
    return true;
}

}  // namespace

namespace {

void relaxationModesInto(const std::vector<Component>& components, const Material& material, std::vector<Mode>& modes)
{
    std::vector<long double> rate(components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        const long double tau = relaxationTime(components[i].lnM, material);
        if (!std::isfinite(tau) || !(tau > 0)) throw RealRangeError(tau);
        rate[i] = 1.0L / (tau * material.beta);
    }
    if (material.beta == 2 && pairModes(components, rate, modes)) return;
    // Expands [sum w_i exp(-t rate_i)]^beta one factor at a time: the modes
    // hold the rate sum and the weight product of every tuple so far.
    std::vector<Mode> partial{{1.0L, 0.0L}};  // g, rate (tau holds the rate here)
    for (int f = 0; f < material.beta; ++f) {
        std::vector<Mode> next;
        next.reserve(partial.size() * components.size());
        for (const Mode& m : partial)
            for (std::size_t i = 0; i < components.size(); ++i)
                next.push_back({m.g * components[i].w, m.tau + rate[i]});
        partial = std::move(next);
    }
    // Tuples that are permutations of each other have the same rate sum:
    // one mode each, with the summed weight.
    std::sort(partial.begin(), partial.end(), [](const Mode& a, const Mode& b) { return a.tau < b.tau; });
    modes.clear();
    for (const Mode& m : partial) {
        if (!modes.empty() && modes.back().tau == m.tau)
            modes.back().g += m.g;
        else
            modes.push_back(m);
    }
    for (Mode& m : modes) m.tau = 1.0L / m.tau;
}

}  // namespace

std::vector<Mode> relaxationModes(const std::vector<Component>& components, const Material& material)
{
    std::vector<Mode> modes;
    relaxationModesInto(components, material, modes);
    return modes;
}

long double terminalTime(const std::vector<Mode>& modes)
{
    long double s1 = 0, s2 = 0;
    for (const Mode& m : modes) {
        s1 += m.g * m.tau;
        s2 += m.g * m.tau * m.tau;
    }
    return s2 / s1;
}

Point moduliAt(const std::vector<Mode>& modes, long double lgOmega)
{
    const long double omega = std::pow(10.0L, lgOmega);
    long double storage = 0, loss = 0;
    for (const Mode& m : modes) {
        const long double wt = omega * m.tau;
        const long double d = 1.0L + wt * wt;
        storage += m.g * wt * wt / d;
        loss += m.g * wt / d;
    }
    return {lgOmega, storage, loss};
}

namespace {

// The scan of firstCrossover; `seen` receives every point it computed, at
// from + GridStep * k for k = 0, 1, ...
long double scanCrossover(const std::vector<Mode>& modes, long double from, std::vector<Point>& seen)
{
    // Above 1/tau of the shortest mode every mode has omega tau >= 1, where
    // G' >= G'' term by term, so the scan ends.
    long double shortest = modes.front().tau;
    for (const Mode& m : modes) shortest = std::min(shortest, m.tau);
    const long double to = -std::log10(shortest) + GridStep;
    seen.clear();
    auto point = [&](int k) -> const Point& {
        while (int(seen.size()) <= k) seen.push_back(moduliAt(modes, from + GridStep * int(seen.size())));
        return seen[std::size_t(k)];
    };
    const Point start = point(0);
    if (start.storage >= start.loss) return from;
    for (int k = 1;; ++k) {
        const Point prev = point(k - 1);  // copies: point() may grow seen
        const Point p = point(k);
        const long double lg = from + GridStep * k;
        if (p.storage >= p.loss) {
            const long double d0 = prev.loss - prev.storage, d1 = p.loss - p.storage;
            return prev.lgOmega + GridStep * d0 / (d0 - d1);
        }
        if (lg > to) return lg;
    }
}

}  // namespace

long double firstCrossover(const std::vector<Mode>& modes, long double from)
{
    std::vector<Point> seen;
    return scanCrossover(modes, from, seen);
}

std::vector<Point> complexModuli(const std::vector<Component>& components, const Material& material)
{
    const std::vector<Mode> modes = relaxationModes(condense(components, componentLimit(material.beta)), material);
    const long double tau0 = terminalTime(modes);
    if (!std::isfinite(tau0) || !(tau0 > 0)) throw RealRangeError(tau0);
    long double first = std::floor(-std::log10(tau0)) - DecadesBelowTerminal;
    // For a broad distribution the crossover lies many decades above 1/tau_0:
    // the grid then ends one decade above the crossover.
    std::vector<Point> seen;
    const long double lx = scanCrossover(modes, first, seen);
    const bool shifted = lx > first + GridStep * (GridPoints - 1) - 1;
    if (shifted) {
        first = std::ceil(lx) + 1 - GridStep * (GridPoints - 1);
        seen.clear();  // the scan's points lie on another grid
    }
    // The grid point i is first + GridStep * i, the very value the scan
    // computed as its point k = i: those are taken over.
    std::vector<Point> out;
    out.reserve(GridPoints);
    for (int i = 0; i < GridPoints; ++i) {
        const Point p = std::size_t(i) < seen.size() ? seen[std::size_t(i)] : moduliAt(modes, first + GridStep * i);
        if (!(p.storage > 0) || !(p.loss > 0)) throw RealRangeError(p.storage > 0 ? p.loss : p.storage);
        out.push_back(p);
    }
    return out;
}

// ---------------------------------------------------------------- reduced grid

namespace {

// The modes for the sums in double: tau and g rounded to double in the order
// of the modes (falling tau), padded with modes of weight 0 to whole blocks of
// four; the prefix sums of g (compensated, in long double) and, for the
// error of the long double sums, the half ulps of the prefix sums summed.
struct ModeTable {
    std::size_t n = 0, padded = 0;
    std::vector<double> tau, g;
    std::vector<long double> gHi, gLo;  // sum_{j<k} g_j = gHi[k] + gLo[k] within 2^-63 of it
    std::vector<double> ulps;           // sum_{j<k} of half a long double ulp of sum_{i<=j} g_i, a little above
    bool usable = true;                 // every tau and g a positive normal double (g may be 0)
};

void fillModeTable(const std::vector<Mode>& modes, ModeTable& t)
{
    t.usable = true;
    t.n = modes.size();
    t.padded = (t.n + 3) / 4 * 4;
    t.tau.assign(t.padded, 1.0);
    t.g.assign(t.padded, 0.0);
    t.gHi.assign(t.n + 1, 0.0L);
    t.gLo.assign(t.n + 1, 0.0L);
    t.ulps.assign(t.n + 1, 0.0);
    long double hi = 0, lo = 0;
    double w = 0;
    for (std::size_t k = 0; k < t.n; ++k) {
        t.tau[k] = static_cast<double>(modes[k].tau);
        t.g[k] = static_cast<double>(modes[k].g);
        t.usable = t.usable && std::isnormal(t.tau[k]) && t.tau[k] > 0 &&
                   (t.g[k] == 0 || (std::isnormal(t.g[k]) && t.g[k] > 0)) && (k == 0 || t.tau[k] <= t.tau[k - 1]);
        // Knuth's two-sum keeps the rounding error of every addition.
        const long double x = modes[k].g, sum = hi + x, bb = sum - hi;
        lo += (hi - (sum - bb)) + (x - bb);
        hi = sum;
        t.gHi[k + 1] = hi;
        t.gLo[k + 1] = lo;
        // Half an ulp of a long double in [2^e, 2^(e+1)) is 2^(e - 64): the
        // double with the exponent field lowered by 64 (ldexp below that).
        const double above = static_cast<double>(hi + lo) * (1 + 0x1p-50);
        std::uint64_t b;
        std::memcpy(&b, &above, sizeof b);
        const std::uint64_t eb = (b >> 52) & 0x7FF;
        if (above > 0 && eb > 64) {
            const std::uint64_t h = (eb - 64) << 52;
            double half;
            std::memcpy(&half, &h, sizeof half);
            w += half;
        } else if (above > 0) {
            w += std::ldexp(1.0, std::ilogb(above) - 64);
        }
        t.ulps[k + 1] = w * (1 + 0x1p-40);
    }
    for (std::size_t k = t.n; k < t.padded; ++k) t.tau[k] = t.n > 0 ? t.tau[t.n - 1] : 1.0;
}

// Sums over the modes [from, to) (whole blocks of four) at omega, in double,
// four lanes at a time: sum[0] the terms g x^2 / (1 + x^2) (g / (1 + x^2)
// where complement), sum[1] the terms g x / (1 + x^2).  Each lane adds its
// terms plainly in runs of eight and the runs' sums by Knuth's two-sum, which
// keeps every rounding of those additions.  sum[2] and sum[3] bound the same
// terms weighted with n - k (the number of long double partial sums that hold
// term k) by the weight of each run's first mode.
constexpr std::size_t kRun = 8 * 4;

__attribute__((target_clones("arch=x86-64-v3", "default"))) void modeSums(const double* tau, const double* g,
                                                                          std::size_t from, std::size_t to,
                                                                          double omega, double n, bool complement,
                                                                          double sum[4])
{
    typedef double v4d __attribute__((vector_size(32)));
    const v4d zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    v4d sa = zero, ca = zero, sl = zero, cl = zero, wa = zero, wl = zero;
    for (std::size_t run = from; run < to; run += kRun) {
        const std::size_t end = std::min(run + kRun, to);
        v4d ra = zero, rl = zero;
        for (std::size_t k = run; k < end; k += 4) {
            v4d t, gg;
            std::memcpy(&t, tau + k, sizeof t);
            std::memcpy(&gg, g + k, sizeof gg);
            const v4d x = t * omega;
            const v4d x2 = x * x;
            const v4d gq = gg / (one + x2);
            ra += complement ? gq : gq * x2;
            rl += gq * x;
        }
        const double weight = n - double(run);
        wa += weight * ra;
        wl += weight * rl;
        v4d s = sa + ra, bb = s - sa;
        ca += (sa - (s - bb)) + (ra - bb);
        sa = s;
        s = sl + rl;
        bb = s - sl;
        cl += (sl - (s - bb)) + (rl - bb);
        sl = s;
    }
    sum[0] = ((sa[0] + ca[0]) + (sa[1] + ca[1])) + ((sa[2] + ca[2]) + (sa[3] + ca[3]));
    sum[1] = ((sl[0] + cl[0]) + (sl[1] + cl[1])) + ((sl[2] + cl[2]) + (sl[3] + cl[3]));
    sum[2] = (wa[0] + wa[1]) + (wa[2] + wa[3]);
    sum[3] = (wl[0] + wl[1]) + (wl[2] + wl[3]);
}

// The moduli at one grid frequency: the long double values of moduliAt(), or
// double values with bounds on their distance from those.
struct Moduli {
    long double lgOmega = 0;
    bool exact = false;
    Point point;               // when exact
    long double s = 0, l = 0;  // G' and G'' / G_N0 otherwise,
    double es = 0, el = 0;     // and the bounds of their distance from the long double values
};

constexpr double kU = 0x1p-53, kU64 = 0x1p-64;

Moduli moduliFast(const std::vector<Mode>& modes, const ModeTable& t, long double lgOmega)
{
    Moduli m;
    m.lgOmega = lgOmega;
    const long double omegaL = std::pow(10.0L, lgOmega);
    const double omega = static_cast<double>(omegaL);
    // x = omega tau below 1e150 keeps x^2 finite; tiny terms that lose bits
    // below the normal range are covered by an absolute allowance.
    if (!t.usable || t.n == 0 || !std::isnormal(omega) || !(t.tau[0] * omega < 1e150)) {
        m.exact = true;
        m.point = moduliAt(modes, lgOmega);
        return m;
    }
    // Modes with x >= 1 (a leading run, tau falling) in the complement form
    // g - g / (1 + x^2): near the plateau the storage sum is then the prefix
    // sum of g less a small sum, and the errors of its terms stay small.
    const std::size_t K = std::size_t(std::partition_point(t.tau.begin(), t.tau.begin() + long(t.n),
                                                           [&](double x) { return x * omega >= 1; }) -
                                      t.tau.begin()) /
                          4 * 4;
    double lead[4], tail[4];
    const double n = double(t.n);
    modeSums(t.tau.data(), t.g.data(), 0, K, omega, n, true, lead);
    modeSums(t.tau.data(), t.g.data(), K, t.padded, omega, n, false, tail);
    const long double G = t.gHi[K] + t.gLo[K];
    const double C = lead[0], Sd = tail[0];
    m.s = G - C + Sd;
    m.l = lead[1] + tail[1];
    // Bounds.  Our terms: x within 3u of omega tau (tau, omega and their
    // product rounded), which moves g x^2/(1+x^2) by at most 6u, g/(1+x^2) by
    // 6u and g x/(1+x^2) by 3u; their five roundings, the runs of eight (7u),
    // the two-sums (2u) and the lanes' sum (3u) add 17u.  The prefix sum lies within 2^-63
    // of the sum of g, and the two long double additions add 2^-64 each.
    // The long double sums: each term within 7 2^-64 of its value, and each of
    // the n additions off by at most half an ulp of its partial sum, which is
    // at most 2^-64 of it: summed, 2^-64 sum (n - k) t_k.  For the storage,
    // the partial sums over the modes in complement form lie below the prefix
    // sums of g (whose half ulps the table holds), the later ones below that
    // prefix sum plus the terms added since.  1.1 covers the rounding of the
    // bounds themselves, and n 2^-1000 the loss of bits below the normal
    // range.
    const double tiny = n * 0x1p-1000;
    const double absG = static_cast<double>(G);
    m.es = 1.1 * ((23 * Sd + 23 * C) * kU + 2 * kU64 * absG + 2 * kU64 * (absG + C + Sd) + t.ulps[K] +
                  kU64 * ((n - double(K)) * absG + tail[2] + 7 * (absG + Sd))) +
           tiny;
    m.el = 1.1 * (20 * kU * m.l + kU64 * (lead[3] + tail[3] + 7 * m.l)) + tiny;
    return m;
}

Moduli exactAt(const std::vector<Mode>& modes, long double lgOmega)
{
    Moduli m;
    m.lgOmega = lgOmega;
    m.exact = true;
    m.point = moduliAt(modes, lgOmega);
    return m;
}

// storage >= loss at the point, taken the long double way where the bounds
// leave it open (the point is then made exact).
bool storageReachesLoss(const std::vector<Mode>& modes, Moduli& m)
{
    if (!m.exact) {
        const long double d = m.s - m.l, e = (m.es + m.el) * (1 + 0x1p-40);
        if (d - e >= 0) return true;
        if (d + e < 0) return false;
        m = exactAt(modes, m.lgOmega);
    }
    return m.point.storage >= m.point.loss;
}

// Real(log10(v)) for the long double v of a modulus whose double value is x
// within e of it (x - e > 0).
bool reducedLog(long double x, double e, double& r)
{
    if (!(x - e > 0)) return false;
    const long double y = std::log10(x);
    const double yd = static_cast<double>(y);
    const double m = 1.05 * (e / static_cast<double>(x - e)) * 0.4343 + std::fabs(yd) * (0x1p-60 + 0x1p-52);
    return roundToRealWithin(yd, m, r);
}

// The long double sums of moduliAt() for the storage or the loss alone: the
// same operations, so the same values.
long double storageAt(const std::vector<Mode>& modes, long double lgOmega)
{
    const long double omega = std::pow(10.0L, lgOmega);
    long double storage = 0;
    for (const Mode& m : modes) {
        const long double wt = omega * m.tau;
        const long double d = 1.0L + wt * wt;
        storage += m.g * wt * wt / d;
    }
    return storage;
}

long double lossAt(const std::vector<Mode>& modes, long double lgOmega)
{
    const long double omega = std::pow(10.0L, lgOmega);
    long double loss = 0;
    for (const Mode& m : modes) {
        const long double wt = omega * m.tau;
        const long double d = 1.0L + wt * wt;
        loss += m.g * wt / d;
    }
    return loss;
}

}  // namespace

std::vector<ReducedPoint> reducedModuli(const std::vector<Component>& components, const Material& material)
{
    // Kept from call to call (fresh pages for buffers of this size cost a
    // page fault each).
    thread_local std::vector<Mode> modes;
    thread_local ModeTable table;
    relaxationModesInto(condense(components, componentLimit(material.beta)), material, modes);
    const long double tau0 = terminalTime(modes);
    if (!std::isfinite(tau0) || !(tau0 > 0)) throw RealRangeError(tau0);
    fillModeTable(modes, table);
    long double first = std::floor(-std::log10(tau0)) - DecadesBelowTerminal;

    // The crossover scan of complexModuli() on the fast moduli.
    std::vector<Moduli> seen;
    long double shiftedFrom = first;
    long double lx = 0;
    {
        long double shortest = modes.front().tau;
        for (const Mode& m : modes) shortest = std::min(shortest, m.tau);
        const long double to = -std::log10(shortest) + GridStep;
        const auto point = [&](int k) -> Moduli& {
            while (int(seen.size()) <= k) seen.push_back(moduliFast(modes, table, first + GridStep * int(seen.size())));
            return seen[std::size_t(k)];
        };
        const long double shiftLimit = first + GridStep * (GridPoints - 1) - 1;
        if (storageReachesLoss(modes, point(0))) {
            lx = first;
        } else {
            for (int k = 1;; ++k) {
                point(k);
                const long double lg = first + GridStep * k;
                if (storageReachesLoss(modes, seen[std::size_t(k)])) {
                    // lx = prev.lgOmega + GridStep * d0 / (d0 - d1) decides
                    // whether the grid moves and, if so, where to: from the
                    // bounds of d0 > 0 >= d1 where they settle both, else
                    // from the two points the long double way.
                    Moduli& prev = seen[std::size_t(k - 1)];
                    Moduli& p = seen[std::size_t(k)];
                    bool settled = false;
                    if (!prev.exact && !p.exact) {
                        const long double d0 = prev.l - prev.s, e0 = (prev.es + prev.el) * (1 + 0x1p-40);
                        const long double d1 = p.l - p.s, e1 = (p.es + p.el) * (1 + 0x1p-40);
                        const long double lo0 = d0 - e0, hi0 = d0 + e0, lo1 = d1 - e1, hi1 = std::min(d1 + e1, 0.0L);
                        if (lo0 > 0) {
                            const long double slack = 1e-15L;
                            const long double a = prev.lgOmega + GridStep * (lo0 / (lo0 - lo1)) - slack;
                            const long double b = prev.lgOmega + GridStep * (hi0 / (hi0 - hi1)) + slack;
                            const bool shiftA = a > shiftLimit, shiftB = b > shiftLimit;
                            if (shiftA == shiftB && (!shiftA || std::ceil(a) == std::ceil(b))) {
                                settled = true;
                                lx = b;  // stands for lx in both uses
                            }
                        }
                    }
                    if (!settled) {
                        if (!prev.exact) prev = exactAt(modes, prev.lgOmega);
                        if (!p.exact) p = exactAt(modes, p.lgOmega);
                        const long double d0 = prev.point.loss - prev.point.storage,
                                          d1 = p.point.loss - p.point.storage;
                        lx = prev.point.lgOmega + GridStep * d0 / (d0 - d1);
                    }
                    break;
                }
                if (lg > to) {
                    lx = lg;
                    break;
                }
            }
        }
        shiftedFrom = first;
        if (lx > shiftLimit) first = std::ceil(lx) + 1 - GridStep * (GridPoints - 1);
    }
    const bool shifted = first != shiftedFrom;

    std::vector<ReducedPoint> out;
    out.reserve(GridPoints);
    for (int i = 0; i < GridPoints; ++i) {
        Moduli m;
        if (!shifted && std::size_t(i) < seen.size()) {
            m = seen[std::size_t(i)];
        } else {
            // The moved grid starts a whole number of decades from the scan's
            // start, so its points lie within a few long double ulps of the
            // scan's: a scan point in double is taken over with its bounds
            // widened by the change of the moduli over that distance (at most
            // 2 ln 10 |d lg omega| of the storage, half that of the loss) and
            // by the roundings of omega.
            const long double lg = first + GridStep * i;
            const long double k = std::nearbyint((lg - shiftedFrom) / GridStep);
            const std::size_t at = k >= 0 && k < static_cast<long double>(seen.size()) ? std::size_t(k) : seen.size();
            if (at < seen.size() && !seen[at].exact && std::fabs(seen[at].lgOmega - lg) < 1e-12L) {
                m = seen[at];
                const double dlg = static_cast<double>(std::fabs(m.lgOmega - lg));
                m.es = m.es * (1 + 0x1p-30) + 2.2 * (2.303 * 2 * dlg + 0x1p-60) * static_cast<double>(m.s + m.es);
                m.el = m.el * (1 + 0x1p-30) + 2.2 * (2.303 * dlg + 0x1p-60) * static_cast<double>(m.l + m.el);
                m.lgOmega = lg;
            } else {
                m = moduliFast(modes, table, lg);
            }
        }
        // Each modulus from its bound where that settles its Real (and shows
        // it positive), else the long double way, failing as complexModuli()
        // does for a modulus that is not positive.
        double g1 = 0, g2 = 0;
        const bool storageFast = !m.exact && reducedLog(m.s, m.es, g1);
        const bool lossFast = !m.exact && reducedLog(m.l, m.el, g2);
        if (!storageFast || !lossFast) {
            const long double storage = m.exact ? m.point.storage : storageFast ? 1.0L : storageAt(modes, m.lgOmega);
            if (!(storage > 0)) throw RealRangeError(storage);
            const long double loss = m.exact ? m.point.loss : lossFast ? 1.0L : lossAt(modes, m.lgOmega);
            if (!(loss > 0)) throw RealRangeError(loss);
            if (!storageFast) g1 = Real(std::log10(storage)).asDouble();
            if (!lossFast) g2 = Real(std::log10(loss)).asDouble();
        }
        out.push_back({Real(m.lgOmega), Real(g1), Real(g2)});
    }
    return out;
}

Material parseMaterial(const std::vector<std::string>& lines, const std::string& file)
{
    Material m;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trim(lines[i]);
        const std::string where = file + ", line " + std::to_string(i + 1) + ": ";
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        std::size_t k = 0;
        while (k < line.size() && (std::isalnum(static_cast<unsigned char>(line[k])) || line[k] == '_')) ++k;
        const std::string key = upperAscii(line.substr(0, k));
        std::string rest = trim(std::string_view(line).substr(k));
        if (!rest.empty() && rest[0] == '=') rest = trim(std::string_view(rest).substr(1));
        if (key != "GN0" && key != "ME" && key != "TAUE" && key != "BETA")
            readError(where + "unknown key \"" + line.substr(0, k) + "\" (GN0, ME, TAUE or BETA)");
        if (!seen.insert(key).second) readError(where + key + " is given twice");
        long double v = 0;
        if (!parseNumber(rest, v)) readError(where + "the value of " + key + " is not a number");
        if (!(v > 0)) readError(where + key + " must be positive");
        if (key == "GN0")
            m.gn0 = v;
        else if (key == "ME")
            m.me = v;
        else if (key == "TAUE")
            m.taue = v;
        else {
            if (v != 1 && v != 2 && v != 3) readError(where + "BETA must be 1, 2 or 3");
            m.beta = static_cast<int>(v);
        }
    }
    return m;
}

Material readMaterial(const std::string& distributionPath)
{
    const std::string path = elvano::files::existingCompanion(distributionPath, MaterialExtension);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return Material{};
    return parseMaterial(elvano::files::readTextLines(path), path);
}

namespace {

std::vector<Component> componentsOfFile(const std::string& path)
{
    if (!elvano::files::hasExtension(path, elvano::files::ext::Distribution) &&
        !elvano::files::hasExtension(path, elvano::files::ext::ExtrapolatedMmd))
        throw LibError(SVX_ERR_ARGUMENT, path + ": not a distribution file (\".qzm\" or \".pex\")");
    const std::vector<MMD> records = elvano::files::readMmdFile(path);
    try {
        return componentsFromRecords(records);
    } catch (const LibError& e) {
        throw LibError(e.code(), path + ": " + e.what());
    }
}

}  // namespace

std::vector<ReducedPoint> reducedModuliOfFile(const std::string& path)
{
    const std::vector<Component> components = componentsOfFile(path);
    const Material material = readMaterial(path);
    return reducedModuli(components, material);
}

std::vector<Point> moduliOfFile(const std::string& path)
{
    if (!elvano::files::hasExtension(path, elvano::files::ext::Distribution) &&
        !elvano::files::hasExtension(path, elvano::files::ext::ExtrapolatedMmd))
        throw LibError(SVX_ERR_ARGUMENT, path + ": not a distribution file (\".qzm\" or \".pex\")");
    const std::vector<MMD> records = elvano::files::readMmdFile(path);
    std::vector<Component> components;
    try {
        components = componentsFromRecords(records);
    } catch (const LibError& e) {
        throw LibError(e.code(), path + ": " + e.what());
    }
    const Material material = readMaterial(path);
    return complexModuli(components, material);
}

}  // namespace svx::shear
