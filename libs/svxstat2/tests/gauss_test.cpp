// The regression library's linear solver: solutions against exact and
// independently computed ones, the row exchange and the 1E-07 rule.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "libs/svxstat2/gauss.h"
#include "tests/support/testsupport.h"

namespace {

using namespace svx::stat2;

TNmatrix matrix(const std::vector<std::vector<long double>>& rows)
{
    TNmatrix m{};
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) m[long(r + 1)][long(c + 1)] = Real(rows[r][c]);
    return m;
}

TNvector vec(const std::vector<long double>& v)
{
    TNvector t{};
    for (std::size_t i = 0; i < v.size(); ++i) t[long(i + 1)] = Real(v[i]);
    return t;
}

// Reference: Gaussian elimination with partial pivoting in long double.
std::vector<long double> reference(int n, const TNmatrix& m, const TNvector& k)
{
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n + 1));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) a[r][c] = m[r + 1][c + 1].value();
        a[r][n] = k[r + 1].value();
    }
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        std::swap(a[c], a[p]);
        for (int r = c + 1; r < n; ++r) {
            const long double f = a[r][c] / a[c][c];
            for (int j = c; j <= n; ++j) a[r][j] -= f * a[c][j];
        }
    }
    std::vector<long double> x(n);
    for (int r = n - 1; r >= 0; --r) {
        long double s = a[r][n];
        for (int j = r + 1; j < n; ++j) s -= a[r][j] * x[j];
        x[r] = s / a[r][r];
    }
    return x;
}

TEST(Gauss, SolvesExactSystemsExactly)
{
    // 2x - y + z = 3, x + 3y + 2z = 13, 3x + y - 4z = -7: x = 1, y = 2, z = 3
    // (multipliers 1/2 and 3/2, all steps exact in binary).
    const TNmatrix m = matrix({{2, -1, 1}, {1, 3, 2}, {3, 1, -4}});
    const TNvector k = vec({3, 13, -7});
    TNvector s{};
    Byte err = 99;
    Gaussian_Elimination(3, m, k, s, err);
    EXPECT_EQ(err, kSolved);
    EXPECT_EQ(s[1].value(), 1.0L);
    EXPECT_EQ(s[2].value(), 2.0L);
    EXPECT_EQ(s[3].value(), 3.0L);
}

TEST(Gauss, AgreesWithPartialPivotingOnRandomSystems)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int dim : {2, 3, 5, 8}) {
        for (int trial = 0; trial < 20; ++trial) {
            TNmatrix m{};
            TNvector k{};
            for (int r = 1; r <= dim; ++r) {
                for (int c = 1; c <= dim; ++c) m[r][c] = Real(u(rng));
                m[r][r] = Real(m[r][r].value() + (m[r][r].value() >= 0 ? 25 : -25));  // well conditioned
                k[r] = Real(u(rng));
            }
            TNvector s{};
            Byte err = 9;
            Gaussian_Elimination(Integer(dim), m, k, s, err);
            ASSERT_EQ(err, kSolved);
            const auto ref = reference(dim, m, k);
            for (int i = 1; i <= dim; ++i) EXPECT_NEAR(s[i].value(), ref[i - 1], 1e-9L) << dim << "/" << i;
        }
    }
}

TEST(Gauss, ZeroPivotSwapsWithTheFirstUsableRowBelow)
{
    // Row 1 has 0 on the diagonal, row 2 has 0 in column 1, row 3 does not:
    // rows 1 and 3 are exchanged (whole rows and their constants).
    TNmatrix m = matrix({{0, 1, 2}, {0, 4, 5}, {6, 7, 8}});
    m[1][30] = Real(11);
    m[3][30] = Real(33);
    TNvector k = vec({1, 2, 3});
    Byte err = 9;
    Pivot(3, 1, m, k, err);
    EXPECT_EQ(err, kSolved);
    EXPECT_EQ(m[1][1].value(), 6.0L);
    EXPECT_EQ(m[1][3].value(), 8.0L);
    EXPECT_EQ(m[1][30].value(), 33.0L) << "all 30 entries move";
    EXPECT_EQ(m[3][1].value(), 0.0L);
    EXPECT_EQ(m[3][30].value(), 11.0L);
    EXPECT_EQ(m[2][2].value(), 4.0L) << "row 2 stays";
    EXPECT_EQ(k[1].value(), 3.0L);
    EXPECT_EQ(k[2].value(), 2.0L);
    EXPECT_EQ(k[3].value(), 1.0L);

    // The first usable row wins even when a later one would be a larger
    // pivot; an entry of exactly 1E-07 is not usable.
    m = matrix({{0, 1, 0}, {1E-07L, 1, 1}, {2E-07L, 0, 1}, {500, 1, 1}});
    k = vec({1, 2, 3, 4});
    Pivot(4, 1, m, k, err);
    EXPECT_EQ(err, kSolved);
    EXPECT_EQ(m[1][1].value(), Real(2E-07L).value());
    EXPECT_EQ(k[1].value(), 3.0L);

    // No usable row: singular.
    m = matrix({{0, 1}, {5E-08L, 1}});
    k = vec({1, 1});
    Pivot(2, 1, m, k, err);
    EXPECT_EQ(err, kSingular);

    // The whole solve with the exchange: 6x + 7y + 8z = 21, y + 2z = 3,
    // 4y + 5z = 9 gives x = 1, y = 1, z = 1.
    TNvector s{};
    Gaussian_Elimination(3, matrix({{0, 1, 2}, {0, 4, 5}, {6, 7, 8}}), vec({3, 9, 21}), s, err);
    EXPECT_EQ(err, kSolved);
    EXPECT_NEAR(s[1].value(), 1.0L, 1e-11L);
    EXPECT_NEAR(s[2].value(), 1.0L, 1e-11L);
    EXPECT_NEAR(s[3].value(), 1.0L, 1e-11L);
}

TEST(Gauss, NearlyZeroEntriesAreLeftAlone)
{
    // Row 2's entry in column 1 is 5E-08 (within 1E-07 of zero): the first
    // elimination step leaves row 2 and its constant exactly as they were,
    // while row 3 is eliminated.
    TNmatrix m = matrix({{2, 1, 1}, {5E-08L, 3, 1}, {4, 1, 3}});
    TNvector k = vec({1, 2, 3});
    const TNvector row2 = m[2];
    Byte err = 0;
    UpperTriangular(2, m, k, err);  // one reference row
    EXPECT_EQ(err, kSolved);
    for (int c = 1; c <= 30; ++c) EXPECT_TRUE(m[2][c].identical(row2[c])) << c;
    EXPECT_EQ(k[2].value(), 2.0L);

    m = matrix({{2, 1, 1}, {5E-08L, 3, 1}, {4, 1, 3}});
    k = vec({1, 2, 3});
    err = 0;
    UpperTriangular(3, m, k, err);
    EXPECT_EQ(err, kSolved);
    // Row 2 is then the reference row of the second step and never changes.
    for (int c = 1; c <= 30; ++c) EXPECT_TRUE(m[2][c].identical(row2[c])) << c;
    // Row 3: [4 1 3] - 2 * [2 1 1] = [0 -1 1], then + 1/3 * row 2.
    EXPECT_NEAR(m[3][2].value(), 0.0L, 1e-11L);
    EXPECT_NEAR(m[3][3].value(), 1 + 1.0L / 3, 1e-11L);
    EXPECT_NEAR(k[3].value(), 1 + 2.0L / 3, 1e-11L);

    // A diagonal of exactly 1E-07 is not below the limit: it is used as the
    // pivot, no exchange happens.
    m = matrix({{1E-07L, 1}, {1, 1}});
    k = vec({1, 2});
    err = 0;
    UpperTriangular(2, m, k, err);
    EXPECT_EQ(err, kSolved);
    EXPECT_EQ(m[1][1].value(), Real(1E-07L).value());
    EXPECT_NEAR(m[2][2].value(), 1 - 1 / Real(1E-07L).value(), 1e-3L);
}

TEST(Gauss, ErrorsAndCopies)
{
    struct Case {
        int dim;
        std::vector<std::vector<long double>> rows;
        Byte error;
    };
    const Case cases[] = {
        {0, {{1}}, kBadDimension},
        {-3, {{1}}, kBadDimension},
        {31, {{1}}, kBadDimension},
        {1, {{5E-08L}}, kSingular},
        {2, {{1, 2}, {2, 4}}, kSingular},                   // last diagonal becomes 0
        {3, {{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}, kSingular},  // zero last diagonal after an exchange
    };
    for (const auto& c : cases) {
        TNvector s = vec({7, 7, 7});
        Byte err = 0;
        Gaussian_Elimination(Integer(c.dim), matrix(c.rows), vec({1, 1, 1}), s, err);
        EXPECT_EQ(err, c.error) << c.dim;
        EXPECT_EQ(s[1].value(), 7.0L) << "solution not written";
    }
    TNvector s{};
    Byte err = 9;
    Gaussian_Elimination(1, matrix({{4}}), vec({2}), s, err);
    EXPECT_EQ(err, kSolved);
    EXPECT_EQ(s[1].value(), 0.5L);

    // Coefficients and constants are value parameters: the caller's stay.
    const TNmatrix m = matrix({{0, 1, 2}, {0, 4, 5}, {6, 7, 8}});
    const TNvector k = vec({3, 9, 21});
    TNmatrix m2 = m;
    TNvector k2 = k;
    Gaussian_Elimination(3, m2, k2, s, err);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(k2[r].identical(k[r]));
        for (int c = 1; c <= 3; ++c) EXPECT_TRUE(m2[r][c].identical(m[r][c]));
    }
}

}  // namespace
