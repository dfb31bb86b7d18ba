#include "analysis/core/statisticsmodel.h"

#include <cmath>

#include "libs/svxstat3/svxstat3.h"
#include "types/scitext.h"

namespace elvano::analysis {

namespace {

// Expected counts of a Gaussian over the classes 1..N, normalised to the
// side's total count: g_i = e^(-w ((i - mu) / sigma)^2).  (The density's
// constant factor cancels in the normalisation.)  Returns the squared error
// against the measured counts.
long double fitGauss(SideNoise& s, int N, long double mu, long double sigma, long double w)
{
    long double g[intervall::capacity + 1];
    long double sum = 0;
    for (int i = 1; i <= N; ++i) {
        const long double u = (i - mu) / sigma;
        g[i] = std::exp(-w * u * u);
        sum += g[i];
    }
    const long double total = s.total.value();
    long double error = 0;
    for (int i = 1; i <= N; ++i) {
        s.gauss[i] = sum > 0 ? g[i] * total / sum : 0.0L;
        const long double dev = s.gauss[i].value() - s.counts[i];
        error += dev * dev;
    }
    return error;
}

// Centre search: mu moves on by 0.2 per step, sigma is the root mean square
// distance of the classes from mu, until the error grows.  mu and error are
// carried in and out (the right side continues from the left side's).
void centreSearch(SideNoise& s, int N, Real& mu, Real& error)
{
    s.startCentre = mu.value() + 0.2L;
    int steps = 0;
    Real previous;
    do {
        previous = error;
        mu = mu.value() + 0.2L;
        long double squares = 0;
        for (int i = 1; i <= N; ++i) squares += (i - mu.value()) * (i - mu.value());
        s.sigma = std::sqrt(squares / N);
        error = fitGauss(s, N, mu.value(), s.sigma.value(), 1.0L);
        ++steps;
    } while (!(error.value() > previous.value()) && steps < MaxGaussSearchSteps);
    s.mu = mu;
    s.centreError = error;
    s.centreSteps = steps;
}

// Width search with mu and sigma fixed: the factor w grows by 0.1 from 0.5
// until the error grows.
void widthSearch(SideNoise& s, int N, Real& error)
{
    error = 10000;
    Real w = 0.4L;
    int steps = 0;
    Real previous;
    do {
        previous = error;
        w = w.value() + 0.1L;
        error = fitGauss(s, N, s.mu.value(), s.sigma.value(), w.value());
        ++steps;
    } while (!(error.value() > previous.value()) && steps < MaxGaussSearchSteps);
    s.width = w;
    s.widthError = error;
    s.widthSteps = steps;
}

void cumulative(const zahlarray& values, long double total, int N, zahlarray& out)
{
    long double run = 0;
    for (int i = 1; i <= N; ++i) {
        run += values[i].value();
        out[i] = total > 0 ? 100.0L * run / total : 0.0L;
    }
}

void readSide(const std::vector<BaseLineData>& records, int N, SideNoise& s, bool left)
{
    long double total = 0;
    s.maxCount = 0;
    for (int i = 1; i <= N; ++i) {
        const bool present = std::size_t(i) <= records.size();
        s.counts[i] = present ? records[std::size_t(i - 1)].Anzahl : Integer(0);
        s.centres[i] = present ? records[std::size_t(i - 1)].Median : Real();
        if (s.counts[i] < 0)
            throw NoiseStatisticsError(NoiseStatisticsError::NegativeCount, left, resources::Msg::NoiseNegativeCount,
                                       {std::to_string(i)});
        if (s.counts[i] > s.maxCount) s.maxCount = s.counts[i];
        total += s.counts[i];
    }
    if (total <= 0)
        throw NoiseStatisticsError(NoiseStatisticsError::EmptyHistogram, left, resources::Msg::NoiseNoCounts);
    s.total = total;
    zahlarray counts{};
    for (int i = 1; i <= N; ++i) counts[i] = s.counts[i];
    cumulative(counts, total, N, s.histogramSum);
}

long double sumOf(const zahlarray& v, int N)
{
    long double s = 0;
    for (int i = 1; i <= N; ++i) s += v[i].value();
    return s;
}

}  // namespace

Integer roundUpToFive(Integer count)
{
    if (count <= 0) return 0;
    return Integer((count + 4) / 5 * 5);
}

NoiseStatistics computeNoiseStatistics(const std::vector<BaseLineData>& leftRecords,
                                       const std::vector<BaseLineData>& rightRecords)
{
    NoiseStatistics st;
    if (leftRecords.size() > std::size_t(intervall::capacity))
        throw NoiseStatisticsError(NoiseStatisticsError::TooFewClasses, true, resources::Msg::NoiseTooManyClasses);
    const int N = int(leftRecords.size());
    if (N < 2)
        throw NoiseStatisticsError(NoiseStatisticsError::TooFewClasses, true, resources::Msg::NoiseTooFewClasses);
    st.classes = Integer(N);
    readSide(leftRecords, N, st.left, true);
    readSide(rightRecords, N, st.right, false);

    // Left side from mu = N/2 - 3 and E = 10000; the right side's centre
    // search goes on from the left side's last mu and E.
    Real mu = N / 2.0L - 3.0L;
    Real error = 10000;
    centreSearch(st.left, N, mu, error);
    widthSearch(st.left, N, error);
    centreSearch(st.right, N, mu, error);
    widthSearch(st.right, N, error);

    for (SideNoise* s : {&st.left, &st.right}) {
        cumulative(s->gauss, sumOf(s->gauss, N), N, s->gaussSum);
        s->yMax = roundUpToFive(s->maxCount);
    }
    return st;
}

TestOutcome runNoiseTest(NoiseTest test, NoiseStatistics& st, NoiseTestResults& r, long double level)
{
    const Integer N = st.classes;
    TestOutcome out;
    out.test = test;
    out.level = level;
    SideNoise* sides[2] = {&st.left, &st.right};
    for (int c = 0; c < 2; ++c) {
        Real statistic;
        switch (test) {
        case NoiseTest::ChiSquare:
            CHSONE(sides[c]->gaussSum.first(), sides[c]->histogramSum.first(), N, 1, &r.freedom[c], &r.chiSquare[c],
                   &r.probability[c]);
            statistic = r.chiSquare[c];
            break;
        case NoiseTest::TTest:
            TTEST(sides[c]->gaussSum.first(), N, sides[c]->histogramSum.first(), N, &r.t[c], &r.probability[c]);
            statistic = r.t[c];
            break;
        case NoiseTest::FTest:
            FTEST(sides[c]->gaussSum.first(), N, sides[c]->histogramSum.first(), N, &r.f[c], &r.probability[c]);
            statistic = r.f[c];
            break;
        case NoiseTest::KolmogorovSmirnov:
            // KSTWO sorts in place; these cumulative curves are already in order.
            KSTWO(sides[c]->gaussSum.first(), N, sides[c]->histogramSum.first(), N, &r.d[c], &r.probability[c]);
            statistic = r.d[c];
            break;
        case NoiseTest::Drift:
            // Column 1 compares the fits of both sides, column 2 the histograms.
            if (c == 0)
                TTEST(st.left.gaussSum.first(), N, st.right.gaussSum.first(), N, &r.t[c], &r.probability[c]);
            else
                TTEST(st.left.histogramSum.first(), N, st.right.histogramSum.first(), N, &r.t[c], &r.probability[c]);
            statistic = r.t[c];
            break;
        }
        r.valid[c] = SVXSTAT3_LASTERROR() == SVX_OK;
        out.column[c].statistic = statistic;
        out.column[c].probability = r.probability[c];
        out.column[c].valid = r.valid[c];
        out.column[c].accepted = r.valid[c] && hypothesisAccepted(r.probability[c], level);
    }
    return out;
}

std::string statisticText(long double v) { return svx::formatFixed(v, 0, 2).substr(0, 6); }
std::string probabilityText(long double p) { return svx::formatFixed(p, 0, 4).substr(0, 6); }

}  // namespace elvano::analysis
