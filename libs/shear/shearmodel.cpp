#include "libs/shear/shearmodel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "files/core/mmdfile.h"
#include "types/scitext.h"
#include "types/svxstatus.h"
#include "files/core/textfile.h"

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

std::vector<Mode> relaxationModes(const std::vector<Component>& components, const Material& material)
{
    std::vector<long double> rate(components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        const long double tau = relaxationTime(components[i].lnM, material);
        if (!std::isfinite(tau) || !(tau > 0)) throw RealRangeError(tau);
        rate[i] = 1.0L / (tau * material.beta);
    }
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
    std::vector<Mode> modes;
    for (const Mode& m : partial) {
        if (!modes.empty() && modes.back().tau == m.tau) modes.back().g += m.g;
        else modes.push_back(m);
    }
    for (Mode& m : modes) m.tau = 1.0L / m.tau;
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
        if (key == "GN0") m.gn0 = v;
        else if (key == "ME") m.me = v;
        else if (key == "TAUE") m.taue = v;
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

std::vector<Point> moduliOfFile(const std::string& path)
{
    if (!elvano::files::hasExtension(path, elvano::files::ext::Distribution) && !elvano::files::hasExtension(path, elvano::files::ext::ExtrapolatedMmd))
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
