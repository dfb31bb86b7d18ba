/*
 * Fits a Gaussian peak to weighted points by damped least squares, one iteration per call of step.
 * Each iteration damps the stored curvature matrix, solves it for a parameter change and keeps
 * that change if chi-squared falls. FitState carries the gradient, the trial parameters and the
 * last accepted chi-squared between calls, while the caller holds the curvature and lambda. A fit
 * starts with lambda below 0, continues with positive values and ends with a call at 0 that
 * delivers the covariance. Parameter indices are 1-based, data indices 0-based.
 */
#include "libs/svxmath4/mrqcore.h"

#include <cmath>
#include <string>
#include <utility>

#include "types/svxstatus.h"

namespace svx::math4 {

void gaussianModel(Real x, const Vec& q, Real& value, Vec& derivatives)
{
    if (q[3].value() == 0.0L) throw LibError(SVX_ERR_ZERO_DIVISOR, "the width parameter 3 is 0");
    const Real u = (x.value() - q[2].value()) / q[3].value();
    const Real e = std::exp(-2.0L * u.value() * u.value());
    const Real fac = q[1].value() * e.value() * 2.0L * u.value();
    value = q[1].value() * e.value();
    // The model fills slots 1 to 3; the reset keeps entries of an earlier call out of the others.
    derivatives = Vec{};
    derivatives[1] = e;
    derivatives[2] = fac.value() / q[3].value();
    derivatives[3] = fac.value() * u.value() / q[3].value();
}

// Row j of the results belongs to parameter order[j], not to parameter j, and nothing outside the
// leading fitCount block is written.
void curvatureAndGradient(const Real* x, const Real* y, const Real* sigma, int count, const Vec& q, const Order& order,
                          int fitCount, Mat& curvature, Vec& beta, Real& chiSquared)
{
    for (int j = 1; j <= fitCount; ++j) {
        for (int k = 1; k <= j; ++k) curvature[j][k] = Real(0);
        beta[j] = Real(0);
    }
    chiSquared = Real(0);
    Vec d;
    Real m;
    for (int i = 0; i < count; ++i) {
        gaussianModel(x[i], q, m, d);
        const long double s = sigma[i].value();
        if (s == 0.0L) throw LibError(SVX_ERR_ZERO_DIVISOR, "sigma[" + std::to_string(i + 1) + "] is 0");
        // Weight is the inverse variance: a residual of 3 with sigma 2 has w = 0.25 and adds 2.25
        // to chi-squared.
        const Real w = 1.0L / (s * s);
        const Real r = y[i].value() - m.value();
        for (int j = 1; j <= fitCount; ++j) {
            const Real t = d[order[j]].value() * w.value();
            for (int k = 1; k <= j; ++k) curvature[j][k] = curvature[j][k].value() + t.value() * d[order[k]].value();
            beta[j] = beta[j].value() + r.value() * t.value();
        }
        chiSquared = chiSquared.value() + r.value() * r.value() * w.value();
    }
    // The sums above fill the lower triangle; gaussJordan searches and reduces the whole block, so
    // the upper half must be mirrored first.
    for (int j = 2; j <= fitCount; ++j)
        for (int k = 1; k < j; ++k) curvature[k][j] = curvature[j][k];
}

// Solves a * x = b in place with full pivoting: on success b holds the solution and a its own
// inverse. On false both may be left partly reduced.
bool gaussJordan(Mat& a, int m, Vec& b)
{
    std::array<int, kMaxParams + 1> indxr{}, indxc{}, ipiv{};
    try {
        for (int i = 1; i <= m; ++i) {
            long double big = 0.0L;
            int irow = 0, icol = 0;
            for (int j = 1; j <= m; ++j) {
                if (ipiv[j] == 1) continue;
                for (int k = 1; k <= m; ++k) {
                    if (ipiv[k] == 0) {
                        // ">=": on equal magnitudes the later element wins.
                        if (std::fabs(a[j][k].value()) >= big) {
                            big = std::fabs(a[j][k].value());
                            irow = j;
                            icol = k;
                        }
                    } else if (ipiv[k] > 1) {
                        return false;  // a column chosen twice
                    }
                }
            }
            // Since the search accepts zeros too, an all-zero remainder still sets icol and is
            // turned away by the pivot test further down.
            if (icol == 0) return false;
            ++ipiv[icol];
            if (irow != icol) {
                for (int l = 1; l <= m; ++l) std::swap(a[irow][l], a[icol][l]);
                std::swap(b[irow], b[icol]);
            }
            indxr[i] = irow;
            indxc[i] = icol;
            if (a[icol][icol].value() == 0.0L) return false;  // zero pivot
            const Real pivinv = 1.0L / a[icol][icol].value();
            // Putting 1 here before scaling lets the inverse grow in the same storage. With m = 1,
            // a = 4 and b = 8, a becomes 0.25 and b becomes 2.
            a[icol][icol] = Real(1);
            for (int l = 1; l <= m; ++l) a[icol][l] = a[icol][l].value() * pivinv.value();
            b[icol] = b[icol].value() * pivinv.value();
            for (int ll = 1; ll <= m; ++ll) {
                if (ll == icol) continue;
                // Saved first, because the element is zeroed before the row subtraction that still
                // needs the factor.
                const Real dum = a[ll][icol];
                a[ll][icol] = Real(0);
                for (int l = 1; l <= m; ++l) a[ll][l] = a[ll][l].value() - a[icol][l].value() * dum.value();
                b[ll] = b[ll].value() - b[icol].value() * dum.value();
            }
        }
    } catch (const RealRangeError&) {
        // A pivot so small that its reciprocal (or a reduced element) does
        // not fit a Real: numerically singular, treated like a zero pivot.
        return false;
    }
    // Row swaps during the reduction leave the inverse with permuted columns; undoing them must
    // run in reverse order of the pivots.
    for (int l = m; l >= 1; --l) {
        if (indxr[l] != indxc[l])
            for (int k = 1; k <= m; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
    return true;
}

// Moves the packed fitCount block to the true parameter positions and zeroes the rows and columns
// of fixed parameters. With order 3, 1 and three parameters, c[1][1] goes to c[3][3], c[2][2] to
// c[1][1], c[1][2] to c[3][1], and row 2 becomes zero.
void spreadCovariance(Mat& c, int paramCount, const Order& order, int fitCount)
{
    for (int j = 1; j < paramCount; ++j)
        for (int i = j + 1; i <= paramCount; ++i) c[i][j] = Real(0);
    // Reads from the upper triangle and writes to the lower one, so no source element is
    // overwritten before it is used.
    for (int i = 1; i < fitCount; ++i)
        for (int j = i + 1; j <= fitCount; ++j) {
            if (order[j] > order[i])
                c[order[j]][order[i]] = c[i][j];
            else
                c[order[i]][order[j]] = c[i][j];
        }
    // Row 1 now serves as a buffer for the packed diagonal. Its first element is cleared in the
    // loop, hence the separate copy.
    const Real first = c[1][1];
    for (int j = 1; j <= paramCount; ++j) {
        c[1][j] = c[j][j];
        c[j][j] = Real(0);
    }
    c[order[1]][order[1]] = first;
    for (int j = 2; j <= fitCount; ++j) c[order[j]][order[j]] = c[1][j];
    for (int j = 2; j <= paramCount; ++j)
        for (int i = 1; i < j; ++i) c[i][j] = c[j][i];
}

namespace {

[[noreturn]] void refuse(const std::string& why) { throw LibError(SVX_ERR_ARGUMENT, why); }

// Completes order[fitCount+1..paramCount] with the parameters not named in
// order[1..fitCount]; refuses a parameter named twice or a count left short.
Order completeOrder(const Order& given, int paramCount, int fitCount)
{
    // Works on a copy, so a refusal leaves the caller's order as it was. For order 3, 1 with three
    // parameters, slot 3 receives 2.
    Order o = given;
    int next = fitCount + 1;
    for (int j = 1; j <= paramCount; ++j) {
        int hits = 0;
        for (int k = 1; k <= fitCount; ++k)
            if (o[k] == j) ++hits;
        if (hits == 0) {
            if (next > paramCount) refuse("order names a parameter outside 1.." + std::to_string(paramCount));
            o[next++] = j;
        } else if (hits > 1) {
            refuse("order names parameter " + std::to_string(j) + " more than once");
        }
    }
    if (next != paramCount + 1) refuse("order does not name every parameter once");
    return o;
}

}  // namespace

void step(const Problem& p, Vec& params, Order& order, Mat& covariance, Mat& curvature, Real& chiSquared, Real& lambda,
          FitState& state, bool& singular)
{
    if (p.count < 1) refuse("count " + std::to_string(p.count) + " is below 1");
    if (p.paramCount < 1 || p.paramCount > kMaxParams)
        refuse("paramCount " + std::to_string(p.paramCount) + " is outside 1..6");
    if (p.fitCount < 1 || p.fitCount > p.paramCount)
        refuse("fitCount " + std::to_string(p.fitCount) + " is outside 1..paramCount");
    // Checked up front because the trial evaluation below catches LibError, which would turn a
    // zero sigma into a mere rejected step.
    for (int i = 0; i < p.count; ++i)
        if (p.sigma[i].value() == 0.0L)
            throw LibError(SVX_ERR_ZERO_DIVISOR, "sigma[" + std::to_string(i + 1) + "] is 0");
    const int mfit = p.fitCount;

    singular = false;
    if (lambda.value() < 0.0L) {
        order = completeOrder(order, p.paramCount, mfit);
        // With lambda at 0 the initial call takes no step: it goes on to the covariance branch and
        // returns. The caller must set a positive lambda before the next call to move the
        // parameters.
        lambda = Real(0);
        curvatureAndGradient(p.x, p.y, p.sigma, p.count, params, order, mfit, curvature, state.beta, chiSquared);
        state.previousChiSquared = chiSquared;
        // All six, so that the model never reads a trial element that was not
        // set (paramCount < 3).
        state.trial = params;
        state.started = true;
        state.paramCount = p.paramCount;
        state.fitCount = mfit;
    } else {
        if (!state.started) refuse("no fit under way: the first call needs lambda < 0");
        if (state.paramCount != p.paramCount || state.fitCount != mfit)
            refuse("paramCount or fitCount differ from the initial call of this fit");
        for (int j = 1; j <= mfit; ++j)
            if (order[j] < 1 || order[j] > p.paramCount)
                refuse("order[" + std::to_string(j) + "] is outside 1.." + std::to_string(p.paramCount));
    }

    for (int j = 1; j <= mfit; ++j) {
        for (int k = 1; k <= mfit; ++k) covariance[j][k] = curvature[j][k];
        // Damping goes into the copy, so a retry with another lambda starts from the undamped
        // curvature. A diagonal of 4 with lambda 0.5 becomes 6; a larger lambda gives a shorter
        // step.
        covariance[j][j] = curvature[j][j].value() * (1.0L + lambda.value());
    }
    Vec delta{};
    for (int j = 1; j <= mfit; ++j) delta[j] = state.beta[j];
    singular = !gaussJordan(covariance, mfit, delta);

    if (lambda.value() == 0.0L) {
        spreadCovariance(covariance, p.paramCount, order, mfit);
        return;
    }

    for (int j = 1; j <= mfit; ++j) state.trial[order[j]] = params[order[j]].value() + delta[j].value();
    // The trial curvature, gradient and chi-squared.  A trial point where the
    // model cannot be evaluated (zero width) or whose values leave the range
    // of a Real counts as a worse step.
    Mat trialCurvature = covariance;
    // Locals take the trial results, so an exception midway cannot leave covariance or chiSquared
    // half updated.
    Vec trialBeta = delta;
    Real trialChiSquared;
    bool evaluated = true;
    try {
        curvatureAndGradient(p.x, p.y, p.sigma, p.count, state.trial, order, mfit, trialCurvature, trialBeta,
                             trialChiSquared);
    } catch (const LibError&) {
        evaluated = false;
    } catch (const RealRangeError&) {
        evaluated = false;
    }
    if (evaluated) {
        covariance = trialCurvature;
        delta = trialBeta;
        chiSquared = trialChiSquared;
    }
    // An equal chi-squared counts as no improvement. On acceptance lambda 0.001 drops to 0.0001,
    // and curvature, gradient and parameters advance together, since the next step is solved from
    // all of them.
    if (evaluated && chiSquared.value() < state.previousChiSquared.value()) {
        lambda = 0.1L * lambda.value();
        state.previousChiSquared = chiSquared;
        for (int j = 1; j <= mfit; ++j) {
            for (int k = 1; k <= mfit; ++k) curvature[j][k] = covariance[j][k];
            state.beta[j] = delta[j];
        }
        for (int j = 1; j <= mfit; ++j) params[order[j]] = state.trial[order[j]];
    } else {
        // Parameters, curvature and gradient stay at the last accepted point, so the next call
        // retries from there with stronger damping.
        lambda = 10.0L * lambda.value();
        chiSquared = state.previousChiSquared;
    }
}

}  // namespace svx::math4
