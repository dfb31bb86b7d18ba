// The exported entry point of SHEAR.
#include "libs/shear/shear.h"

#include <cmath>
#include <vector>

#include "libs/shear/shearmodel.h"
#include "types/svxstatus.h"

SVX_DEFINE_LIBRARY_STATUS(SHEAR)

SVX_API void BSW(const char* Path, int16_t* n, PMess* F, PMess* G1, PMess* G2)
{
    if (n) *n = 0;
    svx::guarded(SHEAR_status(), "BSW", [&] {
        if (!Path || !n || !F || !G1 || !G2 || !*F || !*G1 || !*G2)
            throw svx::LibError(SVX_ERR_ARGUMENT, "an argument is missing");
        const std::vector<svx::shear::Point> points = svx::shear::moduliOfFile(Path);
        svx::checkCount("frequency points", static_cast<long>(points.size()));
        // Rounded to Real first, so that a value out of range leaves the
        // caller's arrays as they were.
        std::vector<Real> f, g1, g2;
        for (const svx::shear::Point& p : points) {
            f.emplace_back(p.lgOmega);
            g1.emplace_back(std::log10(p.storage));
            g2.emplace_back(std::log10(p.loss));
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            (*F)[i] = f[i];
            (*G1)[i] = g1[i];
            (*G2)[i] = g2[i];
        }
        *n = static_cast<Integer>(points.size());
    });
}
