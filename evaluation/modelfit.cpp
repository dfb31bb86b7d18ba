/*
 * Fits one baseline segment with a linear, quadratic or logarithmic model and lists the
 * coefficients for the result. fitModel refuses unknown models and unsuitable segments before
 * calling the regression libraries, then turns a library's error status into a BaselineError, so a
 * returned fit has passed these checks. coefficients relies on the model number stored in the fit
 * to pick the fields that were filled.
 */
#include "modelfit.h"

#include <memory>

#include "svxstat1.h"
#include "svxstat2.h"

namespace svx::eval {

std::vector<Real> ModelFit::coefficients() const
{
    switch (model) {
    case 5: return {k, d};
    case 4: return {a, b, c, sigma, res};
    default: return {a, b, sigma, res};
    }
}

ModelFit fitModel(const analysis::Segment& segment, int model, analysis::Side side)
{
    const std::string what = std::string("The ") + (side == analysis::Side::Left ? "left" : "right") +
                             " baseline segment cannot be fitted with the model \"" + analysis::modelFormula(model) +
                             "\"";
    if (model < 1 || model > 5) throw BaselineError(what + ": there is no such model.");
    if (auto problem = analysis::segmentProblem(segment.px(), segment.py(), segment.n, model))
        throw BaselineError(what + ": " + analysis::problemText(*problem, 0));
    PMess px = segment.px(), py = segment.py();
    // Working storage that the regressions of models 1 to 4 receive through pr; it is freed on
    // return and not part of the fit.
    auto residuals = std::make_unique<Mess>();
    PMess pr = residuals->first();
    ModelFit fit;
    fit.model = model;
    int status = 0;
    std::string text;
    switch (model) {
    case 5:
        fit.k = K_BER(px, py, segment.n);
        status = SVXSTAT1_LASTERROR();
        // The intercept is computed from the slope, so it is skipped when the slope failed. That
        // also keeps D_BER from running before the slope's error text is fetched.
        if (status == 0) {
            fit.d = D_BER(px, py, segment.n, fit.k);
            status = SVXSTAT1_LASTERROR();
        }
        if (status != 0) text = SVXSTAT1_LASTERRORTEXT();
        break;
    case 4:
        SQUARE_REGRESSION_1(px, py, &pr, segment.n, &fit.a, &fit.b, &fit.c, &fit.res, &fit.sigma);
        status = SVXSTAT2_LASTERROR();
        if (status != 0) text = SVXSTAT2_LASTERRORTEXT();
        break;
    default: {
        auto fn = model == 1 ? LOG_REGRESSION_1 : model == 2 ? LOG_REGRESSION_2 : LOG_REGRESSION_3;
        fn(px, py, &pr, segment.n, &fit.a, &fit.b, &fit.res, &fit.sigma);
        status = SVXSTAT2_LASTERROR();
        if (status != 0) text = SVXSTAT2_LASTERRORTEXT();
        break;
    }
    }
    if (status != 0) throw BaselineError(what + ": " + text);
    return fit;
}

}  // namespace svx::eval
