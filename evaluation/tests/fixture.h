// Simulated samples in a temporary folder for the evaluation tests.
#pragma once

#include <string>

#include "evaluation/core/evaluation.h"
#include "evaluation/core/simulate.h"
#include "tests/support/testsupport.h"

namespace evaltest {

struct Sample {
    std::string qzc;
    std::string kal;
    svx::eval::TrueAverages truth;
};

inline Sample makeSample(const svxtest::TempDir& dir, const std::string& name,
                         const svx::eval::SimulationParameters& p = {})
{
    Sample s;
    s.qzc = dir.file(name + ".qzc");
    s.kal = dir.file(name + ".kal");
    const svx::eval::SimulatedSample sim = svx::eval::simulate(p);
    svx::eval::writeSample(sim, s.qzc, s.kal);
    s.truth = sim.averages;
    return s;
}

inline svx::eval::EvaluationInput concInput(const Sample& s)
{
    svx::eval::EvaluationInput in = svx::eval::inputFromSample(s.qzc, svx::eval::Detector::Concentration);
    in.calibrationFile = s.kal;
    return in;
}

inline svx::eval::EvaluationInput lallsInput(const Sample& s)
{
    return svx::eval::inputFromSample(s.qzc, svx::eval::Detector::LightScattering);
}

}  // namespace evaltest
