// Argument checks of the library exports.  Every export checks the arrays and
// counts it is given before it touches them; a failed check throws LibError,
// which guarded() turns into the library's status and text.
#pragma once

#include <string>

#include "types/svxstatus.h"
#include "types/svxtypes.h"

namespace svx {

namespace detail {
// The throws are out of line and cold: the checks stay a compare and a branch
// on the hot path of a kernel that is called per point.
[[noreturn]] [[gnu::noinline, gnu::cold]] inline void throwNoArray(const char* what)
{
    throw LibError(SVX_ERR_ARGUMENT, std::string("no array given for ") + what);
}

[[noreturn]] [[gnu::noinline, gnu::cold]] inline void throwBadCount(const char* what, long n, long minimum,
                                                                    long capacity, int capacityCode)
{
    if (n > capacity)
        throw LibError(capacityCode, std::string(what) + ": " + std::to_string(n) + " exceeds the capacity of " +
                                         std::to_string(capacity));
    throw LibError(SVX_ERR_ARGUMENT, std::string(what) + ": " + std::to_string(n) + " given, at least " +
                                         std::to_string(minimum) + " needed");
}
}  // namespace detail

// SVX_ERR_ARGUMENT when the caller passed no array for `what`.
inline void requirePointer(const void* p, const char* what)
{
    if (p == nullptr) [[unlikely]]
        detail::throwNoArray(what);
}

// The count n of `what`: above `capacity` (the size of the caller's arrays)
// the status is capacityCode, below `minimum` (what the method needs)
// SVX_ERR_ARGUMENT.  The text names the argument and both numbers.
inline void requireCount(const char* what, long n, long minimum, long capacity = MessCapacity,
                         int capacityCode = SVX_ERR_CAPACITY)
{
    if (n > capacity || n < minimum) [[unlikely]]
        detail::throwBadCount(what, n, minimum, capacity, capacityCode);
}

}  // namespace svx
