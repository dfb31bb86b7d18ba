/*
 * Adapts the spline and regression libraries to the evaluation code: each wrapper narrows the
 * count to 16 bits, makes the call and then turns a bad library status into an exception.
 */
#include "libs/svxsigna/signa_deps.h"

#include <string>

#include "libs/svxmath3/svxmath3.h"
#include "libs/svxstat1/svxstat1.h"
#include "types/svxstatus.h"

namespace svx::signa {

namespace {

constexpr long double kNaturalEnd = 1E30L;

// Turns the status of the library just called into an error of ours.
void checkMath3(const char* what)
{
    // The status describes the latest call, so this has to run directly after it and before any
    // result is used.
    const int code = SVXMATH3_LASTERROR();
    if (code != SVX_OK) throw LibError(code, std::string(what) + ": " + SVXMATH3_LASTERRORTEXT());
}

void checkStat1(const char* what)
{
    const int code = SVXSTAT1_LASTERROR();
    if (code != SVX_OK) throw LibError(code, std::string(what) + ": " + SVXSTAT1_LASTERRORTEXT());
}

Integer count16(long n)
{
    checkCount("points", n);
    return static_cast<Integer>(n);
}

}  // namespace

void naturalSpline(PMess x, PMess y, long n, PMess y2)
{
    // The library takes the addresses of these local copies, so the caller's own pointers stay as
    // they are while the array contents are shared.
    PMess px = x, py = y, py2 = y2;
    SPLINE(&px, &py, count16(n), Real(kNaturalEnd), Real(kNaturalEnd), &py2);
    checkMath3("spline");
}

Real splineValue(PMess x, PMess y, PMess y2, long n, Real u)
{
    PMess px = x, py = y, py2 = y2;
    const Real r = SPLINEVALUE(&px, &py, &py2, count16(n), u);
    checkMath3("spline value");
    return r;
}

Real lineSlope(PMess x, PMess y, long n)
{
    const Real k = K_BER(x, y, count16(n));
    checkStat1("line slope");
    return k;
}

Real lineIntercept(PMess x, PMess y, long n, Real slope)
{
    const Real d = D_BER(x, y, count16(n), slope);
    checkStat1("line intercept");
    return d;
}

}  // namespace svx::signa
