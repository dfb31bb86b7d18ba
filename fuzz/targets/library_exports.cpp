// Exports of the numerical libraries on hostile arrays, with their documented
// failure promise as the oracle: when a call sets LASTERROR, the caller's
// arrays, its results and its output file are as they were before the call.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include "fuzz/fuzzcommon.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "libs/svxmath3/svxmath3.h"
#include "libs/svxsigna/svxsigna.h"

namespace {

using elvano::fuzz::finding;
using elvano::fuzz::sameBits;

// p[i] points at the first element of a[i] in the object that was constructed. The implicit copy
// takes over these pointers unchanged, so the p of a copy still leads into the original; from a
// copy, read only a.
struct Arrays {
    std::array<Mess, 5> a;  // copied whole before each call
    PMess p[5];
    Arrays()
    {
        for (std::size_t i = 0; i < a.size(); ++i) p[i] = a[i].first();
    }
};

// Compares every element from 1 to MessCapacity and not just the first n, so a write beyond the
// count passed to the call is noticed too.
bool sameArrays(const Arrays& x, const Arrays& y)
{
    for (std::size_t k = 0; k < x.a.size(); ++k)
        for (long i = 1; i <= MessCapacity; ++i)
            if (!sameBits(x.a[k][i], y.a[k][i])) return false;
    return true;
}

// Runs call; on failure (status != 0 afterwards) the arrays, the results and
// the file must be unchanged.
void checkPromise(const char* name, Arrays& arr, std::vector<Real*> results, const std::string& file,
                  const std::function<void()>& call, int (*status)())
{
    // The arrays, results and file are saved before the call, because the call works directly on
    // the caller's objects.
    const auto before = std::make_unique<Arrays>(arr);
    std::vector<Real> resultsBefore;
    for (Real* r : results) resultsBefore.push_back(*r);
    const auto fileBefore = file.empty() ? std::vector<std::uint8_t>{} : elvano::fuzz::readBytes(file);
    call();
    // After a success the call may have changed anything, so only a failure is compared with the
    // saved state.
    if (status() == 0) return;
    if (!sameArrays(arr, *before)) finding(std::string(name) + " failed and changed the caller's arrays");
    for (std::size_t i = 0; i < results.size(); ++i)
        if (!sameBits(*results[i], resultsBefore[i])) finding(std::string(name) + " failed and changed a result");
    if (!file.empty() && elvano::fuzz::readBytes(file) != fileBefore)
        finding(std::string(name) + " failed and changed its output file");
}

// These wrappers give the four libraries' error queries one function type, so that checkPromise
// can take any of them as its status argument.
int signaStatus() { return SVXSIGNA_LASTERROR(); }
int math1Status() { return SVXMATH1_LASTERROR(); }
int math2Status() { return SVXMATH2_LASTERROR(); }
int math3Status() { return SVXMATH3_LASTERROR(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider p(data, size);
    // FuzzedDataProvider takes integers from the end of the input, so the last byte picks the
    // export: 7 % 6 = 1 selects MASSEN_NORMIERUNG.
    const int which = p.ConsumeIntegralInRange<int>(0, 5);
    const auto n = p.ConsumeIntegralInRange<std::int16_t>(-2, 1100);
    // Two elements past n are filled as well: n = 10 fills 1 to 12, and n = -2 is clamped to 0 and
    // fills 1 and 2.
    const std::size_t filled = std::size_t(std::clamp<int>(n, 0, 1100) + 2);
    auto arr = std::make_unique<Arrays>();
    for (std::size_t k = 0; k < 5; ++k) {
        // Increasing abscissae most of the time, so that the calls get past
        // their first checks; anything at all otherwise.
        const bool ordered = k == 0 && p.ConsumeBool();
        long double x = 0;
        for (std::size_t i = 1; i <= filled && p.remaining_bytes() > 0; ++i) {
            if (ordered) {
                // The fixed 0.001 keeps x strictly increasing even when the data yield 0.
                x += 0.001L + p.ConsumeFloatingPointInRange<double>(0, 0.1);
                arr->a[k][long(i)] = Real(x);
            } else {
                arr->a[k][long(i)] = elvano::fuzz::consumeReal(p);
            }
        }
    }
    Real r1 = elvano::fuzz::consumeReal(p), r2 = elvano::fuzz::consumeReal(p), r3, r4, r5;
    const std::string kal = elvano::fuzz::scratchPath("cal.kal");
    const std::string qzx = elvano::fuzz::scratchPath("out.qzx");
    elvano::fuzz::writeBytes(kal, p.ConsumeBytes<std::uint8_t>(p.ConsumeIntegralInRange<std::size_t>(0, 400)));
    // 10 is the length of "old output". The known content lets checkPromise see whether a failing
    // E_V_BERECHNEN has touched the file.
    elvano::fuzz::writeBytes(qzx, std::string_view("old output").data(), 10);

    Arrays& a = *arr;
    switch (which) {
    case 0:
        checkPromise(
            "ELUATION_VOLUME", a, {}, "", [&] { ELUATION_VOLUME(&a.p[0], r1, n, r2); }, signaStatus);
        break;
    case 1:
        // Only array 0 can be the ordered one, so array 1 holds arbitrary values here.
        checkPromise(
            "MASSEN_NORMIERUNG", a, {}, "", [&] { MASSEN_NORMIERUNG(&a.p[1], r1, n); }, signaStatus);
        break;
    case 2:
        checkPromise(
            "E_V_BERECHNEN", a, {&r3, &r4, &r5}, qzx,
            [&] {
                E_V_BERECHNEN(&a.p[0], &a.p[1], &a.p[2], &a.p[3], &a.p[4], n, Real(1), Real(1), Real(0), r1, r2, &r3,
                              &r4, &r5, kal.c_str(), qzx.c_str());
            },
            signaStatus);
        break;
    case 3:
        checkPromise(
            "SPLINE", a, {}, "", [&] { SPLINE(&a.p[0], &a.p[1], n, r1, r2, &a.p[2]); }, math3Status);
        // SPLINEVALUE needs the array that a successful SPLINE has left in a.p[2]. The status is
        // asked again because checkPromise returns nothing.
        if (SVXMATH3_LASTERROR() == 0 && n >= 2) SPLINEVALUE(&a.p[0], &a.p[1], &a.p[2], n, r1);
        break;
    case 4:
        checkPromise(
            "SMOOFT", a, {}, "", [&] { SMOOFT(&a.p[1], n, r1); }, math1Status);
        break;
    case 5:
        checkPromise(
            "GAUSSIAN_FIT", a, {}, "", [&] { GAUSSIAN_FIT(&a.p[0], &a.p[1], n, &r3, &r4, &r5); }, math2Status);
        break;
    }
    return 0;
}
