// elvano-eval: the evaluation of samples without the windows.
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "elvano_version.h"
#include "scitext.h"

namespace {

const char* const Usage =
    "usage: elvano-eval --calibration FILE.kal [--sn 1.5|2|3] [--left-baseline 1..5]\n"
    "                   [--right-baseline 1..5] [--lalls] [--threads N]\n"
    "                   [--limits VA,VB] [--peak-gap ML] [--] SAMPLE.qzc...\n"
    "Evaluates every sample with the run parameters of its .set file, writes the\n"
    "result files beside it and prints one CSV line per sample and path.\n"
    "Baseline models: 1 lg y = a + bx, 2 y = a + b lgx, 3 lg y = a + b lgx,\n"
    "4 y = a + bx + cx^2, 5 y = ax + b (the default).\n"
    "--limits VA,VB takes the peak limits (ml) in place of the threshold limits;\n"
    "--peak-gap ML: a dip below the threshold shorter than this does not end the\n"
    "peak (0.1).  Peaks beyond the limits are reported on standard error.\n"
    "--help prints this text, --version the release of elvano-eval.\n";

int model(const std::string& option, const std::string& v)
{
    if (v.size() == 1 && v[0] >= '1' && v[0] <= '5') return v[0] - '0';
    throw std::invalid_argument(option + " takes a model 1..5, not \"" + v + "\"");
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace svx::eval;
    BatchOptions o;
    std::vector<std::string> samples;
    try {
        bool optionsEnded = false;  // after "--" every argument is a sample, also "-name.qzc"
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            if (optionsEnded) {
                samples.push_back(a);
                continue;
            }
            if (a == "--") {
                optionsEnded = true;
                continue;
            }
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "-h" || a == "--help") {
                std::cout << Usage;
                return 0;
            } else if (a == "--version") {
                std::cout << "elvano-eval " ELVANO_VERSION "\n";
                return 0;
            } else if (a == "--calibration")
                o.calibrationFile = value();
            else if (a == "--sn") {
                const std::string v = value();
                if (v == "1.5")
                    o.snFactor = Real(1.5L);
                else if (v == "2")
                    o.snFactor = Real(2);
                else if (v == "3")
                    o.snFactor = Real(3);
                else
                    throw std::invalid_argument("--sn is 1.5, 2 or 3, not \"" + v + "\"");
            } else if (a == "--left-baseline")
                o.leftModel = model(a, value());
            else if (a == "--right-baseline")
                o.rightModel = model(a, value());
            else if (a == "--lalls")
                o.lalls = true;
            else if (a == "--threads") {
                long double t = 0;
                const std::string v = value();
                if (!svx::parseNumber(v, t) || t < 1 || t > 1024)
                    throw std::invalid_argument("--threads needs a count from 1, not \"" + v + "\"");
                o.threads = static_cast<unsigned>(t);
            } else if (a == "--limits")
                o.limits = parsePeakLimits(value());
            else if (a == "--peak-gap") {
                long double g = 0;
                const std::string v = value();
                if (!svx::parseNumber(v, g) || !(g >= 0) || g > 100)
                    throw std::invalid_argument("--peak-gap needs a volume in ml from 0, not \"" + v + "\"");
                o.peakGap = Real(g);
            } else if (a.rfind("--", 0) == 0)
                throw std::invalid_argument("unknown option " + a);
            else
                samples.push_back(a);
        }
        if (o.calibrationFile.empty()) throw std::invalid_argument("--calibration FILE.kal is required");
        if (samples.empty()) throw std::invalid_argument("no sample given");
    } catch (const std::invalid_argument& e) {
        std::cerr << "elvano-eval: " << e.what() << "\n" << Usage;
        return 2;
    }
    const std::vector<SampleOutcome> outcomes = evaluateSamples(samples, o);
    bool failed = false;
    std::cout << CsvHeader << "\n";
    for (const SampleOutcome& s : outcomes) {
        for (const std::string& line : s.csvLines) std::cout << line << "\n";
        for (const std::string& note : s.notes) std::cerr << note << "\n";
        for (const std::string& e : s.errors) std::cerr << e << "\n";
        failed = failed || !s.errors.empty();
    }
    std::cout.flush();
    return failed ? 1 : 0;
}
