// The exported entry point of SHEAR.
#include <vector>

#include "libs/shear/shear.h"
#include "libs/shear/shearmodel.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SHEAR)

SVX_API void BSW(const char* Path, int16_t* n, PMess* F, PMess* G1, PMess* G2)
{
    if (n) *n = 0;
    svx::guarded(SHEAR_status(), "BSW", [&] {
        if (!Path || !n || !F || !G1 || !G2 || !*F || !*G1 || !*G2)
            throw svx::LibError(SVX_ERR_ARGUMENT, "an argument is missing");
        // Rounded to Real before the caller's arrays are touched, so that a
        // value out of range leaves them as they were.
        const std::vector<svx::shear::ReducedPoint> points = svx::shear::reducedModuliOfFile(Path);
        svx::checkCount("frequency points", static_cast<long>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            (*F)[i] = points[i].lgOmega;
            (*G1)[i] = points[i].storage;
            (*G2)[i] = points[i].loss;
        }
        *n = static_cast<Integer>(points.size());
    });
}
