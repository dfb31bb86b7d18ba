/*
 * Raises CapacityError with a composed message for an index out of bounds, or for a count below
 * zero or above the capacity; a count equal to it passes.
 */
#include "types/svxtypes.h"

#include <sstream>

namespace svx {

void throwIndexError(const char* what, long index, long lo, long hi)
{
    std::ostringstream s;
    s << "index " << index << " outside " << what << " bounds [" << lo << ".." << hi << "]";
    throw CapacityError(s.str());
}

void checkCount(const char* what, long n, long capacity)
{
    if (n < 0 || n > capacity) {
        std::ostringstream s;
        s << what << ": count " << n << " exceeds the capacity of " << capacity << " points";
        throw CapacityError(s.str());
    }
}

}  // namespace svx
