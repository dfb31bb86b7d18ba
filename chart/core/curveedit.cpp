/*
 * Implements the curve commands on plain arrays: smoothing, Gaussian fit, and the round trip of
 * edited points through a temporary file. Library calls work on local copies, and their error
 * state is read before a result is handed on. A zoom window's points go out through
 * writeEditedData, are recognised by the stamp from inspectEditedData, and come back through
 * readEditedData and mergeByAbscissa. The callers' pointers address element 1, so point i is at
 * index i - 1 here, while a Mess is indexed from 1.
 */
#include "chart/core/curveedit.h"

#include <QCryptographicHash>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "files/core/fileio.h"
#include "files/core/scicolumns.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "types/scitext.h"

namespace elvano::chart {

namespace {

// The temporary file is small: two numbers of 23 characters and a line end
// per point, at most a Mess of lines, with room for stray blank lines.
constexpr std::size_t MaxEditedFileBytes = 4u * 1024u * 1024u;

// An empty curve may come with null pointers; with n > 0 both arrays are needed. The message names
// the curve by the word passed in.
void checkCurve(resources::Msg what, const Real* x, const Real* y, Integer n)
{
    if (n < 0 || n > MessCapacity)
        throw CurveEditError(resources::Msg::CurveTooLong,
                             {resources::MessageArg::word(what), std::to_string(n), std::to_string(MessCapacity)});
    if ((!x || !y) && n > 0) throw CurveEditError(resources::Msg::CurveNone, {resources::MessageArg::word(what)});
}

EditedDataStamp stampOf(const void* data, std::size_t size)
{
    return QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(size)),
                                    QCryptographicHash::Sha256);
}

}  // namespace

void smoothCurve(Real* y, Integer n, int grade)
{
    checkCurve(resources::Msg::WordFftSmoothing, y, y, n);
    // The library uses the elements beyond n as room for its transform, so
    // it works on a full Mess of its own.
    Mess work{};
    for (int i = 1; i <= n; ++i) work[i] = y[i - 1];
    PMess p = work.first();
    SMOOFT(&p, n, Real(static_cast<long double>(grade)));
    // Tested before the copy back, so y changes only after a successful transform.
    if (SVXMATH1_LASTERROR() != 0)
        throw CurveEditError(resources::Msg::CurveNotSmoothed, {std::string(SVXMATH1_LASTERRORTEXT())});
    for (int i = 1; i <= n; ++i) y[i - 1] = work[i];
}

GaussianResult fitGaussian(const Real* x, const Real* y, Integer n)
{
    checkCurve(resources::Msg::WordGaussianFit, x, y, n);
    Mess cx{}, cy{};
    for (int i = 1; i <= n; ++i) {
        cx[i] = x[i - 1];
        cy[i] = y[i - 1];
    }
    PMess px = cx.first(), py = cy.first();
    GaussianResult r{{}, {}, Real(0), Real(0), Real(0)};
    // The library replaces the copies with the fitted curve, which is then taken from them below.
    GAUSSIAN_FIT(&px, &py, n, &r.median, &r.width, &r.area);
    if (SVXMATH2_LASTERROR() != 0)
        throw CurveEditError(resources::Msg::CurveFitFailed, {std::string(SVXMATH2_LASTERRORTEXT())});
    r.x.assign(cx.first(), cx.first() + n);
    r.y.assign(cy.first(), cy.first() + n);
    return r;
}

std::string editedDataPath()
{
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::current_path(ec);
    // Without a readable working directory the path falls back to a relative one.
    if (ec) dir = ".";
    return (dir / "~tmp.tmp").string();
}

EditedDataStamp writeEditedData(const std::string& path, const Real* x, const Real* y, Integer n)
{
    checkCurve(resources::Msg::WordZoomWindow, x, y, n);
    std::string text;
    text.reserve(static_cast<std::size_t>(n) * 49);
    for (int i = 0; i < n; ++i) {
        const Real row[2] = {x[i], y[i]};
        text += files::sciLine(row);
        text += "\r\n";
    }
    files::writeFileAtomically(path, text);
    // The stamp is a hash of the text in memory. inspectEditedData hashes the file's bytes the
    // same way, so equal stamps mean the content is still what was written here.
    return stampOf(text.data(), text.size());
}

EditedFile inspectEditedData(const std::string& path)
{
    EditedFile f;
    std::error_code ec;
    // A missing path, a directory or a failed status query all give exists = false with an empty
    // stamp, without an exception.
    if (!std::filesystem::is_regular_file(path, ec)) return f;
    const std::vector<std::uint8_t> bytes = files::readWholeFile(path, MaxEditedFileBytes);
    f.exists = true;
    f.stamp = stampOf(bytes.data(), bytes.size());
    return f;
}

EditedData readEditedData(const std::string& path)
{
    std::vector<std::vector<Real>> c = files::readSciColumns(path, 2, MessCapacity);
    EditedData d;
    d.x = std::move(c[0]);
    d.y = std::move(c[1]);
    return d;
}

int mergeByAbscissa(const Real* x, Real* y, Integer n, const EditedData& data)
{
    int changed = 0;
    const std::size_t lines = std::min(data.x.size(), data.y.size());
    for (int i = 0; i < n; ++i) {
        bool hit = false;
        for (std::size_t j = 0; j < lines; ++j) {
            // The comparison is exact, and the search goes on after a hit. With lines (2, 5) and
            // (2, 7), a point at x = 2 ends with y = 7 and is counted once.
            if (data.x[j] == x[i]) {
                y[i] = data.y[j];
                hit = true;
            }
        }
        if (hit) ++changed;
    }
    return changed;
}

ZoomSelection selectForZoom(const Real* x, const Real* y, Integer n, long double x1, long double x2)
{
    if (x1 > x2) std::swap(x1, x2);
    // The extremes start from the first point even when it lies outside the range: with y[0] = 0
    // and selected values from 3 to 5 they are 0 and 5. An empty curve gives 0 for both.
    ZoomSelection s{{}, {}, n > 0 ? y[0] : Real(0), n > 0 ? y[0] : Real(0)};
    for (int i = 0; i < n; ++i) {
        const long double xi = x[i].value();
        if (x1 <= xi && xi <= x2) {
            s.x.push_back(x[i]);
            s.y.push_back(y[i]);
            if (y[i] < s.minimum) s.minimum = y[i];
            if (y[i] > s.maximum) s.maximum = y[i];
        }
    }
    return s;
}

bool zoomSelectionAccepted(const ZoomSelection& s, long double spanFactor)
{
    std::size_t t = s.x.size();
    // A nearly flat selection is treated as having no points. With factor 1000 a span of 0.0005
    // scales to 0.5 and is refused; 0.002 scales to 2 and passes if there are at least 10 points.
    if (std::fabs(s.minimum.value() * spanFactor - s.maximum.value() * spanFactor) <= 1.0L) t = 0;
    return t > 9;
}

ZoomScaling zoomScaling(const Real* x, const Real* y, Integer n)
{
    if (n < 1 || !x || !y) throw CurveEditError(resources::Msg::ZoomNoPoint);
    Real lo = y[0], hi = y[0];
    for (int i = 1; i < n; ++i) {
        if (y[i] < lo) lo = y[i];
        if (y[i] > hi) hi = y[i];
    }
    const long double ylo = lo.value(), yhi = hi.value();
    ZoomScaling z{};
    z.xOrigin = x[0];
    z.xExtent = Real(x[n - 1].value() - x[0].value());
    z.yMinimum = lo;
    z.yMaximum = hi;
    // 10000 / 50 is 200, a fifth of the factor 1000 used for yFrom and ySpan, so the step is a
    // fifth of the scaled span. For ordinates from 0.25 to 0.75 the step is 100, yFrom 250 and
    // ySpan 500.
    z.yStep = Real((yhi * 10000.0L - ylo * 10000.0L) / 50.0L);
    if (std::trunc(z.yStep.value()) < 2.0L) z.yStep = Real(2);
    z.xStep = Real(z.xExtent.value() / 5.0L);
    if (z.xStep < Real(1.5L)) z.xStep = Real(1.5L);
    z.yFrom = Real(std::trunc(ylo * 1000.0L));
    z.ySpan = Real(std::trunc(yhi * 1000.0L - ylo * 1000.0L));
    z.yIncrement = Real(std::trunc(z.yStep.value()));
    return z;
}

std::string zoomReadout(long double x, long double y)
{
    std::string s = "X: " + svx::formatFixed(x, 3, 2) + "  Y: " + svx::formatFixed(y, 4, 2);
    // The labels take 8 characters, leaving 12 for both numbers. For 123.25 and 1234.5 the text
    // has 21 characters and loses its last digit.
    if (s.size() > 20) s.resize(20);
    return s;
}

}  // namespace elvano::chart
