// Parts of the fitting step: Gauss-Jordan solution and the spreading of the
// covariance, checked against what they mean (A * inverse = I, A * x = b,
// the covariance of fitted parameter a and b found at order[a], order[b]).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "libs/svxmath4/mrqcore.h"
#include "tests/support/testsupport.h"
#include "types/svxstatus.h"

namespace m4 = svx::math4;

namespace {

m4::Mat randomMatrix(std::mt19937& rng, int m, bool symmetricPositive)
{
    std::uniform_real_distribution<double> u(-1, 1);
    m4::Mat a{};
    for (int j = 1; j <= m; ++j)
        for (int k = 1; k <= m; ++k) a[j][k] = u(rng);
    if (symmetricPositive) {
        m4::Mat s{};
        for (int j = 1; j <= m; ++j)
            for (int k = 1; k <= m; ++k) {
                long double v = j == k ? m : 0;
                for (int l = 1; l <= m; ++l) v += a[l][j].value() * a[l][k].value();
                s[j][k] = v;
            }
        return s;
    }
    for (int j = 1; j <= m; ++j) a[j][j] = a[j][j].value() + (j % 2 ? 3 : -3);  // keeps it regular
    return a;
}

TEST(GaussJordan, InverseAndSolutionForRegularMatrices)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int m = 1; m <= 6; ++m) {
        for (bool spd : {false, true}) {
            const m4::Mat a = randomMatrix(rng, m, spd);
            m4::Vec b{};
            for (int j = 1; j <= m; ++j) b[j] = u(rng);
            m4::Mat inv = a;
            m4::Vec xsol = b;
            ASSERT_TRUE(m4::gaussJordan(inv, m, xsol));
            for (int j = 1; j <= m; ++j) {
                long double r = 0;
                for (int k = 1; k <= m; ++k) {
                    long double e = 0;
                    for (int l = 1; l <= m; ++l) e += a[j][l].value() * inv[l][k].value();
                    EXPECT_NEAR(e, j == k ? 1.0L : 0.0L, 1e-9L) << "m=" << m << " [" << j << "," << k << "]";
                    r += a[j][k].value() * xsol[k].value();
                }
                EXPECT_NEAR(r, b[j].value(), 1e-9L * 10);
            }
        }
    }
}

TEST(GaussJordan, PermutationNeedsTheFinalColumnSwaps)
{
    // Every pivot lies off the diagonal, so the inverse is only right after
    // the columns are swapped back.
    m4::Mat a{};
    a[1][3] = 2;
    a[2][1] = 4;
    a[3][2] = 5;
    m4::Vec b{};
    b[1] = 2;
    b[2] = 8;
    b[3] = 15;
    ASSERT_TRUE(m4::gaussJordan(a, 3, b));
    EXPECT_NEAR(a[3][1].value(), 0.5L, 1e-12L);
    EXPECT_NEAR(a[1][2].value(), 0.25L, 1e-12L);
    EXPECT_NEAR(a[2][3].value(), 0.2L, 1e-12L);
    EXPECT_EQ(a[1][1].value(), 0.0L);
    EXPECT_NEAR(b[1].value(), 2.0L, 1e-12L);  // x1 = 8 / 4
    EXPECT_NEAR(b[2].value(), 3.0L, 1e-12L);  // x2 = 15 / 5
    EXPECT_NEAR(b[3].value(), 1.0L, 1e-12L);  // x3 = 2 / 2
}

TEST(GaussJordan, SingularMatrixEndsWithoutFault)
{
    m4::Mat zero{};
    m4::Vec b{};
    b[1] = 1;
    EXPECT_FALSE(m4::gaussJordan(zero, 3, b));

    // Rank 2 of 3: two passes run, the third meets a zero pivot.
    m4::Mat a{};
    const long double rows[3][3] = {{2, 4, 0}, {1, 2, 0}, {0, 0, 1}};
    for (int j = 1; j <= 3; ++j)
        for (int k = 1; k <= 3; ++k) a[j][k] = rows[j - 1][k - 1];
    m4::Vec c{};
    EXPECT_FALSE(m4::gaussJordan(a, 3, c));

    // A pivot whose reciprocal is beyond the range of a Real.
    m4::Mat tiny{};
    tiny[1][1] = Real(svx::realMinPositive());
    m4::Vec d{};
    EXPECT_FALSE(m4::gaussJordan(tiny, 1, d));
}

TEST(SpreadCovariance, FittedBlockMovesToTheOrderPositions)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-5, 5);
    for (int paramCount = 1; paramCount <= 6; ++paramCount) {
        for (int fitCount = 1; fitCount <= paramCount; ++fitCount) {
            for (int trial = 0; trial < 4; ++trial) {
                m4::Order order{};
                std::vector<int> perm(paramCount);
                std::iota(perm.begin(), perm.end(), 1);
                std::shuffle(perm.begin(), perm.end(), rng);
                for (int j = 1; j <= paramCount; ++j) order[j] = perm[j - 1];
                // A symmetric fitted block; the rest holds leftovers.
                m4::Mat c{};
                for (int j = 1; j <= 6; ++j)
                    for (int k = 1; k <= 6; ++k) c[j][k] = 99;
                for (int j = 1; j <= fitCount; ++j)
                    for (int k = 1; k <= j; ++k) c[j][k] = c[k][j] = u(rng);
                const m4::Mat fitted = c;
                m4::spreadCovariance(c, paramCount, order, fitCount);
                std::vector<int> where(7, 0);  // parameter -> fitted index
                for (int j = 1; j <= fitCount; ++j) where[order[j]] = j;
                for (int p = 1; p <= paramCount; ++p)
                    for (int q = 1; q <= paramCount; ++q) {
                        const long double want = (where[p] && where[q]) ? fitted[where[p]][where[q]].value() : 0.0L;
                        EXPECT_EQ(c[p][q].value(), want)
                            << paramCount << " " << fitCount << " [" << p << "," << q << "]";
                    }
                // Outside the paramCount block nothing is touched.
                for (int p = 1; p <= 6; ++p)
                    for (int q = 1; q <= 6; ++q)
                        if (p > paramCount || q > paramCount) {
                            EXPECT_EQ(c[p][q].value(), 99.0L);
                        }
            }
        }
    }
}

TEST(Model, ValueAndDerivatives)
{
    m4::Vec q{};
    q[1] = 3;
    q[2] = 1.5L;
    q[3] = 0.5L;
    q[4] = 77;
    for (long double x : {0.2L, 1.5L, 1.9L, 4.0L}) {
        Real m;
        m4::Vec d;
        m4::gaussianModel(x, q, m, d);
        const long double u = (x - 1.5L) / 0.5L, e = std::exp(-2 * u * u);
        // u is rounded to a Real before the exponential: about 1E-10 relative.
        EXPECT_NEAR_REL(m.value(), 3 * e, 1e-10L);
        EXPECT_NEAR_REL(d[1].value(), e, 1e-10L);
        EXPECT_NEAR(d[2].value(), 2 * 3 * e * u / 0.5L, 1e-10L);
        EXPECT_NEAR(d[3].value(), 2 * 3 * e * u * u / 0.5L, 1e-10L);
        for (int j = 4; j <= 6; ++j) EXPECT_EQ(d[j].value(), 0.0L);
    }
    q[3] = 0;
    Real m;
    m4::Vec d;
    EXPECT_THROW(m4::gaussianModel(1, q, m, d), svx::LibError);
}

}  // namespace
