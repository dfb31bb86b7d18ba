// Simulated samples in a temporary folder for the evaluation tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluation/core/batch.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/simulate.h"
#include "tests/support/testsupport.h"

namespace evaltest {

struct Sample {
    std::string qzc;
    std::string kal;
    elvano::evaluation::TrueAverages truth;
};

inline Sample makeSample(const svxtest::TempDir& dir, const std::string& name,
                         const elvano::evaluation::SimulationParameters& p = {})
{
    Sample s;
    s.qzc = dir.file(name + ".qzc");
    s.kal = dir.file(name + ".kal");
    const elvano::evaluation::SimulatedSample sim = elvano::evaluation::simulate(p);
    elvano::evaluation::writeSample(sim, s.qzc, s.kal);
    s.truth = sim.averages;
    return s;
}

inline elvano::evaluation::EvaluationInput concInput(const Sample& s)
{
    elvano::evaluation::EvaluationInput in =
        elvano::evaluation::inputFromSample(s.qzc, elvano::evaluation::Detector::Concentration);
    in.calibrationFile = s.kal;
    return in;
}

inline elvano::evaluation::EvaluationInput lallsInput(const Sample& s)
{
    return elvano::evaluation::inputFromSample(s.qzc, elvano::evaluation::Detector::LightScattering);
}

// Batch options of the result-set tests: the calibration kal, both detectors,
// the signal-to-noise factor of the peak limits, two threads.
inline elvano::evaluation::BatchOptions batchOptions(const std::string& kal, long double factor)
{
    elvano::evaluation::BatchOptions o;
    o.calibrationFile = kal;
    o.lalls = true;
    o.snFactor = Real(factor);
    o.threads = 2;
    return o;
}

// Evaluates the samples as one batch; every sample must succeed.
inline void evaluateAll(const std::vector<std::string>& samples, const elvano::evaluation::BatchOptions& o)
{
    for (const elvano::evaluation::SampleOutcome& out : elvano::evaluation::evaluateSamples(samples, o))
        ASSERT_TRUE(out.errors.empty()) << out.errors[0];
}

}  // namespace evaltest
