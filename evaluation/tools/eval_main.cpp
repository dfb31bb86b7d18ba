// elvano-eval: the evaluation of samples without the windows.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "makecalibration.h"
#include "scitext.h"

namespace {

const char* const Usage =
    "usage: elvano-eval --calibration FILE.kal [--sn 1.5|2|3] [--left-baseline 1..5]\n"
    "                   [--right-baseline 1..5] [--lalls] [--threads N] SAMPLE.qzc...\n"
    "Evaluates every sample with the run parameters of its .set file, writes the\n"
    "result files beside it and prints one CSV line per sample and path.\n"
    "Baseline models: 1 lg y = a + bx, 2 y = a + b lgx, 3 lg y = a + b lgx,\n"
    "4 y = a + bx + cx^2, 5 y = ax + b (the default).\n"
    "A sample may also be an instrument text export (.arw, .csv, .txt, .tsv,\n"
    ".asc): its run parameters come from the .set beside it, else from the\n"
    "export's header; these options override both:\n"
    "  --flow-rate ML_PER_MIN  --loop-volume UL  --concentration MG_PER_ML\n"
    "  --detector-lag UL\n"
    "  --json               print the results as JSON instead of CSV\n"
    "  --export [DIR]       also write NAME.results.csv/.json, NAME.distribution.csv\n"
    "                       and NAME.slices.csv beside each sample (or into DIR)\n"
    "elvano-eval --make-calibration OUT.kal [--search FROM TO] [--flow-rate F]\n"
    "            [--detector-lag UL] [--mp RUN=M]... [--exclude RUN]...\n"
    "            [--leave-out-doubtful] STANDARD...\n"
    "  finds the peak apex of each standard run (Mp from its sample name or\n"
    "  --mp), flags doubtful standards and writes the calibration file.\n"
    "The columns of an export are chosen as it suggests or by:\n";

bool isMappingOption(const std::string& a)
{
    for (const char* o : {"--time-column", "--conc-column", "--lalls-column", "--time-unit", "--conc-unit", "--lalls-unit"})
        if (a == o) return true;
    return false;
}

// A run parameter given on the command line.
Real runValue(const std::string& option, const std::string& v)
{
    long double x = 0;
    Real r;
    if (!svx::parseNumber(v, x) || !(x >= 0) || !Real::tryFrom(x, &r))
        throw std::invalid_argument(option + " takes a number of 0 or more, not \"" + v + "\"");
    return r;
}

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
    MakeCalibrationOptions mk;
    bool makeCal = false, json = false;
    std::vector<std::string> samples;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "-h" || a == "--help") {
                std::cout << Usage << svx::files::MappingOptionsUsage;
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
            } else if (a == "--flow-rate")
                o.runValues.flowRate = runValue(a, value());
            else if (a == "--loop-volume")
                o.runValues.loopVolume = runValue(a, value());
            else if (a == "--concentration")
                o.runValues.concentration = runValue(a, value());
            else if (a == "--detector-lag")
                o.runValues.detectorLag = runValue(a, value());
            else if (isMappingOption(a))
                o.mapping.parse(a, value());
            else if (a == "--json")
                json = o.collectRecords = true;
            else if (a == "--export") {
                o.exportTables = true;
                if (i + 1 < argc && std::filesystem::is_directory(argv[i + 1])) o.exportDirectory = argv[++i];
            } else if (a == "--make-calibration") {
                makeCal = true;
                mk.output = value();
            } else if (a == "--search") {
                mk.search.from = runValue(a, value()).value();
                mk.search.to = runValue(a, value()).value();
            } else if (a == "--mp") {
                const std::string v = value();
                const std::size_t eq = v.rfind('=');
                long double m = 0;
                if (eq == std::string::npos || !svx::parseNumber(v.substr(eq + 1), m) || !(m > 0))
                    throw std::invalid_argument("--mp takes RUN=M with M > 0, not \"" + v + "\"");
                mk.masses[v.substr(0, eq)] = m;
            } else if (a == "--exclude")
                mk.excluded.push_back(value());
            else if (a == "--leave-out-doubtful")
                mk.leaveOutDoubtful = true;
            else if (a.rfind("--", 0) == 0)
                throw std::invalid_argument("unknown option " + a);
            else
                samples.push_back(a);
        }
        if (o.calibrationFile.empty() && !makeCal) throw std::invalid_argument("--calibration FILE.kal is required");
        if (samples.empty()) throw std::invalid_argument("no sample given");
    } catch (const std::invalid_argument& e) {
        std::cerr << "elvano-eval: " << e.what() << "\n" << Usage << svx::files::MappingOptionsUsage;
        return 2;
    }
    if (makeCal) {
        if (o.runValues.flowRate) mk.flowRate = o.runValues.flowRate->value();
        if (o.runValues.detectorLag) mk.detectorLag = o.runValues.detectorLag->value();
        mk.mapping = o.mapping;
        return makeCalibration(mk, samples, std::cout, std::cerr);
    }
    const std::vector<SampleOutcome> outcomes = evaluateSamples(samples, o);
    bool failed = false;
    std::vector<ResultRecord> records;
    if (!json) std::cout << CsvHeader << "\n";
    for (const SampleOutcome& s : outcomes) {
        if (!json)
            for (const std::string& line : s.csvLines) std::cout << line << "\n";
        records.insert(records.end(), s.records.begin(), s.records.end());
        for (const std::string& note : s.notes) std::cerr << note << "\n";
        for (const std::string& e : s.errors) std::cerr << e << "\n";
        failed = failed || !s.errors.empty();
    }
    if (json) std::cout << resultsJson(records);
    std::cout.flush();
    return failed ? 1 : 0;
}
