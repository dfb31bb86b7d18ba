/*
 * Prepares stored distribution files with known contents and computes reference averages for the
 * tests. Both larger writers end in writeQzm, which turns plain (x, y) pairs into records: one
 * runs a calibration-based evaluation first and stores its result, the other lays out the points
 * that readPublished took from a CSV file. Their records run from high to low molar mass. A data
 * file that cannot be opened or a failed evaluation is thrown as runtime_error, so a test stops
 * before it compares anything.
 */
#include "evaluation/tests/mmd_fixture.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "files/core/calibrationfile.h"
#include "files/core/mmdfile.h"
#include "libs/svxsigna/svxsigna.h"
#include "tests/support/testsupport.h"

namespace mmdtest {

void writeQzm(const std::string& path, const Records& records)
{
    std::vector<MMD> r;
    for (const auto& [x, y] : records) r.push_back(MMD{Real(x), Real(y)});
    elvano::files::writeMmdFile(path, std::span<const MMD>(r));
}

std::vector<long double> descending(long double from, long double to, int n)
{
    std::vector<long double> u;
    // Needs n of at least 2, as n = 1 gives 0 / 0. For 6.5, 3.5 and 61 the step is -0.05 and i =
    // 60 lands on 3.5.
    for (int i = 0; i < n; ++i) u.push_back(from + (to - from) * i / (n - 1));
    return u;
}

EvaluationRun writeEvaluationQzm(const std::string& dir, const std::string& qzmPath)
{
    // Calibration line lg M = 11 - 0.4 v.
    std::vector<elvano::files::CalibrationPoint> cal;
    // Eight points from v = 10 (lg M 7.0) to v = 24 (lg M 1.4), which enclose the elugram.
    for (int k = 0; k < 8; ++k) {
        const long double v = 10.0L + 2.0L * k;
        cal.push_back({Real(v), Real(11.0L - 0.4L * v)});
    }
    const std::string kal = dir + "/line.kal";
    elvano::files::writeCalibrationFile(kal, cal, elvano::files::CalibrationLayout::Dialog);

    EvaluationRun run;
    run.n = 201;
    auto V = std::make_unique<Mess>(), S = std::make_unique<Mess>(), B = std::make_unique<Mess>(),
         M = std::make_unique<Mess>(), W = std::make_unique<Mess>();
    // The arrays count from 1. The 201 volumes run from 12 to 22 with the peak at 17, where lg M
    // is 11 - 6.8 = 4.2.
    for (int i = 1; i <= run.n; ++i) {
        const long double v = 12.0L + 0.05L * (i - 1);
        (*V)[i] = Real(v);
        (*S)[i] = Real(100.0L * std::exp(-(v - 17.0L) * (v - 17.0L) / (2.0L * 0.36L)));
        (*B)[i] = Real(0);
    }
    PMess v = V->first(), s = S->first(), b = B->first(), m = M->first(), w = W->first();
    Real mn, mw, mz;
    E_V_BERECHNEN(&v, &s, &b, &m, &w, static_cast<int16_t>(run.n), Real(1), Real(1), Real(0), Real(13), Real(21), &mn,
                  &mw, &mz, kal.c_str(), (dir + "/run.qzx").c_str());
    // The library reports failure through its error state, so this has to come before the results
    // are used.
    if (SVXSIGNA_LASTERROR() != SVX_OK) throw std::runtime_error(SVXSIGNA_LASTERRORTEXT());
    run.Mn = mn;
    run.Mw = mw;
    run.Mz = mz;
    run.M.assign(std::size_t(run.n) + 1, 0.0L);
    run.W.assign(std::size_t(run.n) + 1, 0.0L);
    Records rec;
    for (int i = 1; i <= run.n; ++i) {
        run.M[std::size_t(i)] = (*M)[i];
        if (i >= 2) {
            run.W[std::size_t(i)] = (*W)[i];
            rec.emplace_back(std::fabs(std::log((*M)[i].value())), (*W)[i].value());
        }
    }
    writeQzm(qzmPath, rec);
    return run;
}

Published readPublished(const std::string& csvName)
{
    const std::string path = svxtest::dataFile(csvName).string();
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read test data file " + path);
    Published p;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            // "...header of source file: Mn=161;Mw=255;PDI=1.58 (kg/mol)"
            const auto mn = line.find("Mn="), mw = line.find("Mw=");
            // stold stops at the semicolon, so "161;Mw=255" gives 161.
            if (mn != std::string::npos) p.Mn = std::stold(line.substr(mn + 3));
            if (mw != std::string::npos) p.Mw = std::stold(line.substr(mw + 3));
            continue;
        }
        // Skips column headings; the cast keeps isdigit defined for bytes above 127.
        if (!std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        std::istringstream fields(line);
        std::string a, b;
        std::getline(fields, a, ',');
        std::getline(fields, b, ',');
        p.M.push_back(std::stold(a));
        p.w.push_back(std::stold(b));
    }
    return p;
}

void writePublishedQzm(const std::string& path, const Published& p)
{
    const std::size_t K = p.M.size();
    // Unit area over lg M.
    long double area = 0;
    for (std::size_t i = 0; i + 1 < K; ++i)
        area += (std::log10(p.M[i + 1]) - std::log10(p.M[i])) * (p.w[i] + p.w[i + 1]) / 2;
    // File order is decreasing M: P_1 the largest.  Record q (1-based) holds
    // ln M of P_(q-1) (q = 2..K+1) and the value of P_(q-2) (q = 3..K+2).
    auto P = [&](std::size_t k) { return K - k; };  // P_k -> index into the increasing lists
    // Reading drops three records, so K + 3 give back K points. With K = 3 the masses are M3 *
    // 1.1, M3, M2, M1, M1 / 1.1, M1 / 1.2 and the values 0, 0, w3, w2, w1, 0.
    Records rec(K + 3);
    for (std::size_t q = 1; q <= K + 3; ++q) {
        long double x, y = 0;
        if (q == 1)
            x = std::log(p.M[P(1)] * 1.1L);
        else if (q <= K + 1)
            x = std::log(p.M[P(q - 1)]);
        else
            x = std::log(p.M[P(K)] / (q == K + 2 ? 1.1L : 1.2L));
        if (q >= 3 && q <= K + 2) y = p.w[P(q - 2)] / area / kLn;
        rec[q - 1] = {x, y};
    }
    writeQzm(path, rec);
}

std::pair<long double, long double> averagesOverLgM(const Real* x, const Real* y, int n)
{
    // Integrals of w, w / M and w * M over lg M. A constant factor in w cancels in both ratios;
    // fewer than two points leave 0 / 0.
    long double s0 = 0, sm1 = 0, s1 = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const long double h = x[i + 1].value() - x[i].value();
        const long double m0 = std::pow(10.0L, x[i].value()), m1 = std::pow(10.0L, x[i + 1].value());
        const long double w0 = y[i].value(), w1 = y[i + 1].value();
        s0 += h * (w0 + w1) / 2;
        sm1 += h * (w0 / m0 + w1 / m1) / 2;
        s1 += h * (w0 * m0 + w1 * m1) / 2;
    }
    return {s0 / sm1, s1 / s0};
}

}  // namespace mmdtest
