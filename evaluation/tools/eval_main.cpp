// elvano-eval: the evaluation of samples without the windows.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "batch.h"
#include "scitext.h"

namespace {

const char* const Usage =
    "usage: elvano-eval --calibration FILE.kal [--sn 1.5|2|3] [--left-baseline 1..5]\n"
    "                   [--right-baseline 1..5] [--lalls] [--threads N]\n"
    "                   [--limits VA,VB] [--peak-gap ML] [--broadening-sigma S] [--] SAMPLE.qzc...\n"
    "       elvano-eval --calibration FILE.kal --spreading-from --standard-dispersity D\n"
    "                   [--spreading-line] STANDARD.qzc...\n"
    "       elvano-eval --calibration FILE.kal --store-spreading SIGMA0[,SLOPE,V0]\n"
    "Evaluates every sample with the run parameters of its .set file, writes the\n"
    "result files beside it and prints one CSV line per sample and path.\n"
    "Baseline models: 1 lg y = a + bx, 2 y = a + b lgx, 3 lg y = a + b lgx,\n"
    "4 y = a + bx + cx^2, 5 y = ax + b (the default).\n"
    "--limits VA,VB takes the peak limits (ml) in place of the threshold limits;\n"
    "--peak-gap ML: a dip below the threshold shorter than this does not end the\n"
    "peak (0.1).  Peaks beyond the limits are reported on standard error.\n"
    "Band broadening: with --broadening-sigma S (ml), or a spreading stored with the\n"
    "calibration (FILE.kalx), the concentration averages are also corrected for\n"
    "band broadening: columns Mn_corr,Mw_corr,Mz_corr, and SAMPLE.bbx.\n"
    "--spreading-from measures the spreading of the column set from runs of narrow\n"
    "standards of dispersity Mw/Mn = D (a constant, or with --spreading-line a\n"
    "straight line in v), stores it in FILE.kalx and prints it; --store-spreading\n"
    "stores a typed one, sigma(v) = SIGMA0 + SLOPE (v - V0) in ml.\n";

int model(const std::string& option, const std::string& v)
{
    if (v.size() == 1 && v[0] >= '1' && v[0] <= '5') return v[0] - '0';
    throw std::invalid_argument(option + " takes a model 1..5, not \"" + v + "\"");
}

// "SIGMA0[,SLOPE,V0]" of --store-spreading.
svx::eval::Spreading parseSpreading(const std::string& v)
{
    long double x[3] = {0, 0, 0};
    std::size_t at = 0;
    int k = 0;
    for (; k < 3; ++k) {
        const std::size_t comma = v.find(',', at);
        const std::string part = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!svx::parseNumber(part, x[k])) break;
        if (comma == std::string::npos) {
            ++k;
            at = v.size();
            break;
        }
        at = comma + 1;
    }
    if ((k != 1 && k != 3) || at != v.size() || !(x[0] >= 0) || x[0] > 10)
        throw std::invalid_argument("--store-spreading takes SIGMA0[,SLOPE,V0] with SIGMA0 0..10 ml, not \"" + v + "\"");
    return svx::eval::Spreading{x[0], x[1], x[2]};
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace svx::eval;
    BatchOptions o;
    std::vector<std::string> samples;
    bool spreadingFrom = false, spreadingLine = false;
    std::optional<Spreading> typedSpreading;
    long double standardDispersity = 0;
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
            } else if (a == "--broadening-sigma") {
                long double s = 0;
                const std::string v = value();
                if (!svx::parseNumber(v, s) || !(s >= 0) || s > 10)
                    throw std::invalid_argument("--broadening-sigma needs a spreading 0..10 ml, not \"" + v + "\"");
                o.spreading = Spreading{s, 0, 0};
            } else if (a == "--spreading-from")
                spreadingFrom = true;
            else if (a == "--store-spreading")
                typedSpreading = parseSpreading(value());
            else if (a == "--spreading-line")
                spreadingLine = true;
            else if (a == "--standard-dispersity") {
                const std::string v = value();
                if (!svx::parseNumber(v, standardDispersity) || !(standardDispersity >= 1) || standardDispersity > 10)
                    throw std::invalid_argument("--standard-dispersity needs Mw/Mn from 1, not \"" + v + "\"");
            } else if (a.rfind("--", 0) == 0)
                throw std::invalid_argument("unknown option " + a);
            else
                samples.push_back(a);
        }
        if (o.calibrationFile.empty()) throw std::invalid_argument("--calibration FILE.kal is required");
        if (typedSpreading && !samples.empty())
            throw std::invalid_argument("--store-spreading takes no samples");
        if (!typedSpreading && samples.empty()) throw std::invalid_argument("no sample given");
        if (spreadingFrom && standardDispersity == 0)
            throw std::invalid_argument("--spreading-from needs the --standard-dispersity of the standards");
    } catch (const std::invalid_argument& e) {
        std::cerr << "elvano-eval: " << e.what() << "\n" << Usage;
        return 2;
    }
    try {
        if (typedSpreading) {
            writeSpreading(o.calibrationFile, *typedSpreading, "typed");
            return 0;
        }
        if (spreadingFrom) {
            const SpreadingFromStandards s =
                spreadingFromStandards(samples, standardDispersity, o.calibrationFile, spreadingLine);
            writeSpreading(o.calibrationFile, s.spreading, "standards");
            for (const std::string& line : spreadingReport(s)) std::cout << line << "\n";
            return 0;
        }
        if (!o.spreading) o.spreading = readSpreading(o.calibrationFile);
    } catch (const std::exception& e) {
        std::cerr << "elvano-eval: " << e.what() << "\n";
        return 1;
    }
    const std::vector<SampleOutcome> outcomes = evaluateSamples(samples, o);
    bool failed = false;
    std::cout << CsvHeader << (o.spreading ? CsvBroadeningColumns : "") << "\n";
    for (const SampleOutcome& s : outcomes) {
        for (const std::string& line : s.csvLines) std::cout << line << "\n";
        for (const std::string& note : s.notes) std::cerr << note << "\n";
        for (const std::string& e : s.errors) std::cerr << e << "\n";
        failed = failed || !s.errors.empty();
    }
    std::cout.flush();
    return failed ? 1 : 0;
}
