/*
 * Holds the out-of-line parts of Real: the range error with its message, and the two limits of the
 * type.
 */
#include "types/svxreal.h"

#include <cmath>
#include <sstream>

namespace svx {

namespace {
std::string describe(long double v)
{
    std::ostringstream s;
    s.precision(12);
    s << "value " << v << " cannot be stored as a 6-byte Real";
    return s.str();
}
}  // namespace

RealRangeError::RealRangeError(long double value) : std::range_error(describe(value)), value_(value) {}

void throwRealRange(long double value) { throw RealRangeError(value); }

// The largest exponent byte, 255, less the bias of 129 gives 126.
long double realMax() noexcept { return std::ldexp(2.0L - std::ldexp(1.0L, -39), 126); }
long double realMinPositive() noexcept { return std::ldexp(1.0L, -128); }

}  // namespace svx
