#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "evaluation/core/batch.h"
#include "evaluation/core/instrumentsample.h"
#include "files/core/calibrationfile.h"
#include "files/core/import.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::evaluation;

namespace {

// A ".set" with flow rate, loop volume, concentration and lag on lines 6..9.
void writeSet(const std::string& path, long double flow, long double loop, long double conc, long double lag)
{
    std::ostringstream s;
    s.precision(12);
    s << "0 0\r\n0 0\r\n0 1000\r\n0 1\r\n0 0\r\n"
      << flow << " 1.4\r\n"
      << loop << " 0.1\r\n"
      << conc << " 0\r\n"
      << "0 " << lag << "\r\n0 0\r\n0 90\r\n0 1\r\n";
    svxtest::writeText(path, s.str());
}

// A calibration from the apex times of the polystyrene summary kept with
// the data (flow 1 ml/min): volume = time, lg Mp.
void writeSummaryCalibration(const std::string& path)
{
    std::ifstream in(svxtest::dataFile("gpcreader_waters_THF_PS_ELSD/peak_apex_summary.csv"));
    std::string line;
    std::vector<elvano::files::CalibrationPoint> points;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file,", 0) == 0) continue;
        std::stringstream ss(line);
        std::string f, m, t;
        std::getline(ss, f, ',');
        std::getline(ss, m, ',');
        std::getline(ss, t, ',');
        points.push_back({Real(std::stold(t)), Real(elvano::files::lgMolarMass(std::stold(m)))});
    }
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.volume.value() > b.volume.value(); });
    elvano::files::writeCalibrationFile(path, points, elvano::files::CalibrationLayout::Dialog);
}

class InstrumentSample : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    std::string arw, kal;
    void SetUp() override
    {
        arw = dir.file("x90v.arw");
        fs::copy_file(svxtest::dataFile("gpcreader_waters_THF_PS_ELSD/data24766.arw"), arw);
        kal = dir.file("ps.kal");
        writeSummaryCalibration(kal);
    }
};

// The export evaluated directly (signal taken as mV) gives the averages of
// the same numbers converted by hand into the three-column text of the
// ASCII import.  That import turns a column whose first value is negative
// into volts as (mV + 3000) * 0.001, so the hand conversion writes
// signal - 3000 and both paths hold the same volts.
TEST_F(InstrumentSample, EvaluatesAsItsHandConvertedAsciiImport)
{
    std::string text = svxtest::readText(arw);
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\r') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    std::string ascii;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::size_t tab = lines[i].find('\t');
        if (tab == std::string::npos) continue;
        // signal - 3000 in decimal text, exact: the signals have at most
        // six decimals and lie between 0 and 1000.
        const long double x = std::stold(lines[i].substr(tab + 1));
        ASSERT_TRUE(x >= 0 && x < 1000) << lines[i];
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6Lf", x - 3000);
        ascii += lines[i].substr(0, tab) + " " + buf + " 0\r\n";
    }
    const std::string txt = dir.file("byhand.txt");
    svxtest::writeText(txt, ascii);
    const std::string qzc = elvano::files::importMeasurement(txt, elvano::files::ImportLayout::Ascii);
    writeSet(dir.file("byhand.set"), 1.0L, 30, 1.5L, 20);
    writeSet(dir.file("x90v.set"), 1.0L, 30, 1.5L, 20);

    BatchOptions o;
    o.calibrationFile = kal;
    o.collectRecords = true;
    o.mapping.concUnit = elvano::files::SignalUnit::Millivolts;
    const SampleOutcome a = evaluateSample(arw, o);
    const SampleOutcome b = evaluateSample(qzc, o);
    ASSERT_TRUE(a.errors.empty()) << a.errors.front();
    ASSERT_TRUE(b.errors.empty()) << b.errors.front();
    ASSERT_EQ(a.records.size(), 1u);
    ASSERT_EQ(b.records.size(), 1u);
    const ResultRecord& ra = a.records[0];
    const ResultRecord& rb = b.records[0];
    EXPECT_NEAR_REL(ra.Mn, rb.Mn, 1e-9L);
    EXPECT_NEAR_REL(ra.Mw, rb.Mw, 1e-9L);
    EXPECT_NEAR_REL(ra.Mz, rb.Mz, 1e-9L);
    EXPECT_NEAR(ra.vA, rb.vA, 1e-9L);
    EXPECT_NEAR(ra.vB, rb.vB, 1e-9L);
    // A narrow-standard calibration of polystyrene puts this sample between
    // its lightest standards' masses and the largest.
    EXPECT_GT(ra.Mn, 707);
    EXPECT_LT(ra.Mz, 189000);
    EXPECT_EQ(ra.sampleName, "X90V");
}

// Run parameters: the ".set" beside the export, then the options over it,
// then the header's injection volume; what nothing gives is named.
TEST_F(InstrumentSample, RunParametersComeFromTheSetTheOptionsAndTheHeader)
{
    RunParameterValues none;
    try {
        inputFromInstrumentSource(arw, Detector::Concentration, {}, none);
        ADD_FAILURE() << "no concentration and flow rate anywhere";
    } catch (const EvaluationError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("flow rate (--flow-rate)"), std::string::npos) << m;
        EXPECT_NE(m.find("concentration (--concentration)"), std::string::npos) << m;
        EXPECT_EQ(m.find("loop volume"), std::string::npos) << m;  // the header gives 30 ul
    }
    RunParameterValues given;
    given.flowRate = Real(0.5L);
    given.concentration = Real(2);
    std::vector<std::string> notes;
    EvaluationInput in = inputFromInstrumentSource(arw, Detector::Concentration, {}, given, &notes);
    EXPECT_EQ(in.loopVolume.value(), Real(30).value());
    EXPECT_EQ(in.flowRate.value(), Real(0.5L).value());
    EXPECT_EQ(in.detectorLag.value(), 0.0L);
    ASSERT_EQ(notes.size(), 1u);

    writeSet(dir.file("x90v.set"), 0.8L, 100, 1.5L, 25);
    in = inputFromInstrumentSource(arw, Detector::Concentration, {}, given);
    EXPECT_EQ(in.loopVolume.value(), Real(100).value());  // the .set over the header
    EXPECT_EQ(in.flowRate.value(), Real(0.5L).value());   // the option over the .set
    EXPECT_EQ(in.concentration.value(), Real(2).value());
    EXPECT_EQ(in.detectorLag.value(), Real(25).value());
    // The trace is resampled on the 0.05 min grid from the first time.
    ASSERT_GT(in.time.size(), 300u);
    EXPECT_NEAR(in.time[1].value() - in.time[0].value(), 0.05L, 1e-9L);
}

}  // namespace
