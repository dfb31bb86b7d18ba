/*
 * Turns the F, G1 and G2 arrays into chart ranges, a zoomed subset and an export file, and writes
 * edited ordinates back into G1. The functions share no state and work on the caller's arrays,
 * indexed here from 0. Only the merge changes its input; the pair of columns read from the edited
 * file has the form it takes.
 */
#include "extrapolation/core/modulidata.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "files/core/scicolumns.h"

namespace elvano::extrapolation {

ModuliLayout moduliLayout(const Real* f, const Real* g1, Integer n)
{
    // Checked first because f[0] and f[n - 1] are read below.
    if (n < 1) throw svx::CapacityError("complex moduli: no frequency point");
    svx::checkCount("frequency points", n);
    ModuliLayout l;
    const long double first = f[0].value(), last = f[n - 1].value();
    l.xOffset = static_cast<Integer>(std::trunc(first));
    const long double yBase = std::fabs(g1[0].value());
    const long double ySpan = std::fabs(g1[n - 1].value() - yBase);
    l.yBase = yBase;
    l.ySpan = ySpan;
    l.xFrom = l.xOffset;
    l.xTo = std::trunc(last);
    // Trunc rounds toward zero, so the 1 is taken off first: -3.4 gives -4, not -3, which would
    // lie above the first point.
    l.yFrom = std::trunc(g1[0].value() - 1);
    l.yTo = std::trunc(g1[n - 1].value());
    l.xIncrement = 2.5L;
    l.yIncrement = ySpan - yBase > 300 ? 250 : 20;
    l.scaleXTo = 6;
    l.scaleYTo = ySpan;
    l.scaleIncrement = 1;
    return l;
}

ZoomSelection selectZoomPoints(const Real* f, const Real* g1, Integer n, long double x1, long double x2)
{
    if (x1 > x2) std::swap(x1, x2);
    ZoomSelection s;
    if (n < 1) return s;
    // Starting from the first point counts its distance too: with G1[1] = 0, selected values of
    // 5.0 to 5.2 span 5.2.
    long double lo = g1[0].value(), hi = lo;
    for (Integer i = 0; i < n; ++i) {
        const long double x = f[i].value();
        if (x1 <= x && x <= x2) {
            s.x.push_back(f[i]);
            s.y.push_back(g1[i]);
            lo = std::min(lo, g1[i].value());
            hi = std::max(hi, g1[i].value());
        }
    }
    // A refused selection still holds its points, so callers must test accepted.
    s.accepted = s.x.size() >= 10 && hi - lo > 1.0L;
    return s;
}

int mergeEditedStorage(const Real* f, Real* g1, Integer n, const std::vector<Real>& abscissa,
                       const std::vector<Real>& ordinate)
{
    const std::size_t lines = std::min(abscissa.size(), ordinate.size());
    int changed = 0;
    for (Integer i = 0; i < n; ++i) {
        bool hit = false;
        for (std::size_t j = 0; j < lines; ++j)
            if (abscissa[j].value() == f[i].value()) {
                g1[i] = ordinate[j];
                hit = true;
            }
        // Counts a point once, however many lines match it.
        if (hit) ++changed;
    }
    return changed;
}

EditedData readEditedData(const std::string& path)
{
    std::vector<std::vector<Real>> cols = files::readSciColumns(path, 2, MessCapacity);
    EditedData d;
    d.abscissa = std::move(cols[0]);
    d.ordinate = std::move(cols[1]);
    return d;
}

void writeModuliExport(const std::string& path, const Real* f, const Real* g1, const Real* g2, Integer n)
{
    svx::checkCount("export lines", n);
    // A negative n cast directly would become a huge length.
    const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    const std::span<const Real> columns[3] = {{f, count}, {g1, count}, {g2, count}};
    files::writeSciColumns(path, std::span<const std::span<const Real>>(columns, 3));
}

}  // namespace elvano::extrapolation
