/*
 * Flattens a fit into its list of coefficients, whose length depends on the model number.
 */
#include "evaluation/core/modelfit.h"

namespace elvano::evaluation {

std::vector<Real> resultCoefficients(const analysis::ModelFit& f)
{
    switch (f.model) {
    case 5: return {f.k, f.d};
    case 4: return {f.a, f.b, f.c, f.sigma, f.res};
    default: return {f.a, f.b, f.sigma, f.res};
    }
}

}  // namespace elvano::evaluation
