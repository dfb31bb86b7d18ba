// Distribution files for the tests of the distribution windows: files of
// chosen records, a distribution file as the evaluation run writes it, and
// files made from the published distributions in tests/data.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "types/svxtypes.h"

namespace mmdtest {

constexpr long double kLn = 2.302585L;

// (x, y) records in file order.
using Records = std::vector<std::pair<long double, long double>>;
void writeQzm(const std::string& path, const Records& records);

// Records of a distribution over lg M sampled at u (decreasing, as the file
// holds it): x = u * 2.302585 (ln M), y = w(u) / 2.302585 (per unit ln M).
template <class W>
Records recordsOver(const std::vector<long double>& u, W w)
{
    Records r;
    for (long double v : u) r.emplace_back(v * kLn, w(v) / kLn);
    return r;
}
// n values from `from` down to `to`.
std::vector<long double> descending(long double from, long double to, int n);

// A distribution file as the concentration evaluation writes it: the
// calibration-path evaluation of a Gaussian elugram, then the records
// (|ln M[i]|, W[i]) for i = 2..n.  Keeps the masses and the distribution.
struct EvaluationRun {
    int n = 0;                   // points of the evaluation
    std::vector<long double> M;  // M[1..n] (index 0 unused)
    std::vector<long double> W;  // W[1..n] (W[1] unused)
    long double Mn = 0, Mw = 0, Mz = 0;
};
EvaluationRun writeEvaluationQzm(const std::string& dir, const std::string& qzmPath);

// A published distribution: molar masses (g/mol, increasing) and w(lg M),
// and the averages stated in the file's header (kg/mol).
struct Published {
    std::vector<long double> M;
    std::vector<long double> w;
    long double Mn = 0, Mw = 0;
};
Published readPublished(const std::string& csvName);

// A distribution file that the windows read back as the published points,
// w normalised to unit area over lg M (trapezoids): each value is stored in
// the record after the one holding its molar mass, with one record of
// padding in front and two behind.
void writePublishedQzm(const std::string& path, const Published& p);

// Mn and Mw of points over lg M (trapezoids in lg M).
std::pair<long double, long double> averagesOverLgM(const Real* x, const Real* y, int n);

}  // namespace mmdtest
