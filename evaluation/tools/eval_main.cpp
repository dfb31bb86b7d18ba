// elvano-eval: the evaluation of samples without the windows.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "elvano_version.h"
#include "evaluation/core/batch.h"
#include "evaluation/core/curveevaluation.h"
#include "evaluation/tools/makecalibration.h"
#include "files/core/family.h"
#include "types/scitext.h"

namespace {

// Reads the command line into one set of options and then takes one of four routes: making a
// calibration file, storing a typed spreading, measuring a spreading from standards, or evaluating
// samples. The small parsers ahead of main turn option text into checked values and throw
// std::invalid_argument, which main turns into the message, this usage text and exit code 2.
// Cross-option checks wait until the whole line is read, so options may come in any order. An
// evaluation first settles the band spreading, since both the calculation and the CSV header
// depend on it, then prints results to standard output and notes and errors to standard error.
const char* const Usage =
    "usage: elvano-eval --calibration FILE.kal [--sn 1.5|2|3] [--left-baseline 1..5]\n"
    "                   [--right-baseline 1..5] [--lalls] [--threads N]\n"
    "                   [--limits VA,VB] [--peak-gap ML] [--broadening-sigma S]\n"
    "                   [--calibration-model linear|poly2..poly7|spline] [--mark-houwink-a A]\n"
    "                   [--] SAMPLE.qzc...\n"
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
    "stores a typed one, sigma(v) = SIGMA0 + SLOPE (v - V0) in ml.\n"
    "Calibration model: the curve lg M(v) fitted to the standards; without the\n"
    "option each sample's own choice (calibration.model of NAME.setx, else of the\n"
    "calibration's .kalx, else linear).  --mark-houwink-a gives Mv.\n"
    "--help prints this text, --version the release of elvano-eval.\n"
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

// Tells main which options to hand, with their value, to the column mapping. A mapping option
// missing from this list would fall through to the "unknown option" error.
bool isMappingOption(const std::string& a)
{
    for (const char* o :
         {"--time-column", "--conc-column", "--lalls-column", "--time-unit", "--conc-unit", "--lalls-unit"})
        if (a == o) return true;
    return false;
}

// A run parameter given on the command line.
Real runValue(const std::string& option, const std::string& v)
{
    long double x = 0;
    Real r;
    // The order matters: x holds a usable number only once parseNumber succeeds. Writing the range
    // test as !(x >= 0) refuses NaN as well as negative numbers, and tryFrom refuses what Real
    // cannot hold. Zero passes.
    if (!svx::parseNumber(v, x) || !(x >= 0) || !Real::tryFrom(x, &r))
        throw std::invalid_argument(option + " takes a number of 0 or more, not \"" + v + "\"");
    return r;
}

int model(const std::string& option, const std::string& v)
{
    // Exactly one character is accepted, so "12" and "3 " are refused; '3' - '0' gives 3.
    if (v.size() == 1 && v[0] >= '1' && v[0] <= '5') return v[0] - '0';
    throw std::invalid_argument(option + " takes a model 1..5, not \"" + v + "\"");
}

// "SIGMA0[,SLOPE,V0]" of --store-spreading.
elvano::evaluation::Spreading parseSpreading(const std::string& v)
{
    // SLOPE and V0 stay 0 when only SIGMA0 is typed, which makes the spreading constant over the
    // volume.
    long double x[3] = {0, 0, 0};
    std::size_t at = 0;
    int k = 0;
    // k counts the numbers read and at marks where the next one starts. For "0.2,0.01,15" at goes
    // 4, 9 and then to the end of the text, with k = 3.
    for (; k < 3; ++k) {
        const std::size_t comma = v.find(',', at);
        const std::string part = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!svx::parseNumber(part, x[k])) break;
        if (comma == std::string::npos) {
            // The break skips the loop's own increment, so the last number is counted here, and at
            // is moved to the end to show that the whole text was used.
            ++k;
            at = v.size();
            break;
        }
        at = comma + 1;
    }
    // Two numbers are refused because a slope means nothing without its reference volume V0. The
    // test on at catches leftovers: "1,2,3,4" stops with k = 3 but at = 6 of 7 characters, and
    // "0.2,abc" with k = 1 but at = 4 of 7.
    if ((k != 1 && k != 3) || at != v.size() || !(x[0] >= 0) || x[0] > 10)
        throw std::invalid_argument("--store-spreading takes SIGMA0[,SLOPE,V0] with SIGMA0 0..10 ml, not \"" + v +
                                    "\"");
    // With "0.2,0.01,15" the spreading at v = 20 ml is 0.2 + 0.01 * (20 - 15) = 0.25 ml.
    return elvano::evaluation::Spreading{x[0], x[1], x[2]};
}

}  // namespace

// Returns 0 on success, 2 for a command line that cannot be used and 1 when the work itself fails;
// with --make-calibration the code comes from makeCalibration.
int main(int argc, char** argv)
{
    using namespace elvano::evaluation;
    BatchOptions o;
    MakeCalibrationOptions mk;
    bool makeCal = false, json = false;
    std::vector<std::string> samples;
    bool spreadingFrom = false, spreadingLine = false;
    std::optional<Spreading> typedSpreading;
    // 0 means "not given". It cannot clash with a typed value, because the option accepts only 1
    // to 10.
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
            // Takes the next argument and moves i past it, so the loop does not read the value
            // again as an option or sample. i is captured by reference for this reason. The value
            // is taken as it stands, even if it begins with dashes.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                return argv[++i];
            };
            if (a == "-h" || a == "--help") {
                std::cout << Usage << elvano::files::MappingOptionsUsage;
                return 0;
            } else if (a == "--version") {
                // The literals are joined at compile time, so ELVANO_VERSION has to be a string
                // literal.
                std::cout << "elvano-eval " ELVANO_VERSION "\n";
                return 0;
            } else if (a == "--calibration")
                o.calibrationFile = value();
            else if (a == "--sn") {
                const std::string v = value();
                // The factor is compared as text, so only these three spellings pass; "2.0" is
                // refused.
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
            else if (a == "--calibration-model") {
                const std::string v = value();
                if (!isCalibrationModel(v))
                    throw std::invalid_argument("--calibration-model is linear, poly2..poly7 or spline, not \"" + v +
                                                "\"");
                o.calibrationModel = v;
            } else if (a == "--mark-houwink-a") {
                long double m = 0;
                const std::string v = value();
                if (!svx::parseNumber(v, m) || !(m > 0 && m <= 2))
                    throw std::invalid_argument("--mark-houwink-a needs an exponent 0 < a <= 2, not \"" + v + "\"");
                o.markHouwinkA = m;
            } else if (a == "--lalls")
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
                // A constant spreading: slope and reference volume are 0. Setting it here, even to
                // 0 ml, keeps the spreading stored with the calibration from being read later.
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
                // The directory is optional, so the next argument is consumed only if it names an
                // existing directory. Otherwise it stays for the loop, as in "--export a.qzc",
                // where a.qzc is a sample.
                if (i + 1 < argc && std::filesystem::is_directory(argv[i + 1])) o.exportDirectory = argv[++i];
            } else if (a == "--make-calibration") {
                makeCal = true;
                mk.output = value();
            } else if (a == "--search") {
                // Two separate statements fix the order of the two arguments: FROM is consumed
                // first, then TO.
                mk.search.from = runValue(a, value()).value();
                mk.search.to = runValue(a, value()).value();
            } else if (a == "--mp") {
                const std::string v = value();
                // The last '=' separates the mass, so a run name may itself contain one: "a=b=707"
                // gives run "a=b" and mass 707. If a run is named twice, the later mass replaces
                // the earlier.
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
        // These checks sit inside the try block so that a missing argument gets the same message,
        // usage text and exit code 2 as a malformed one. Making a calibration needs no existing
        // one, hence the exception for makeCal.
        if (o.calibrationFile.empty() && !makeCal) throw std::invalid_argument("--calibration FILE.kal is required");
        if (typedSpreading && !samples.empty()) throw std::invalid_argument("--store-spreading takes no samples");
        if (!typedSpreading && samples.empty()) throw std::invalid_argument("no sample given");
        if (spreadingFrom && standardDispersity == 0)
            throw std::invalid_argument("--spreading-from needs the --standard-dispersity of the standards");
    } catch (const std::invalid_argument& e) {
        std::cerr << "elvano-eval: " << e.what() << "\n" << Usage << elvano::files::MappingOptionsUsage;
        return 2;
    }
    if (makeCal) {
        // Flow rate and lag share their options with the evaluation. They are copied only if
        // typed, so that otherwise the defaults in mk remain.
        if (o.runValues.flowRate) mk.flowRate = o.runValues.flowRate->value();
        if (o.runValues.detectorLag) mk.detectorLag = o.runValues.detectorLag->value();
        mk.mapping = o.mapping;
        // In this mode the collected samples are the standard runs.
        return makeCalibration(mk, samples, std::cout, std::cerr);
    }
    try {
        if (typedSpreading) {
            writeSpreading(o.calibrationFile, *typedSpreading, "typed");
            return 0;
        }
        if (spreadingFrom) {
            const SpreadingFromStandards s =
                spreadingFromStandards(samples, standardDispersity, o.calibrationFile, spreadingLine);
            // The spreading is stored before the report is printed, so a failed write ends in the
            // error message without a report that suggests success.
            writeSpreading(o.calibrationFile, s.spreading, "standards");
            for (const std::string& line : spreadingReport(s)) std::cout << line << "\n";
            return 0;
        }
        // A spreading typed with --broadening-sigma takes precedence; the stored one is looked up
        // only without it.
        if (!o.spreading) {
            // The calibration's folder is read once, for its companions
            // here and for the samples in it (a folder that cannot be listed
            // is looked into name by name).
            std::shared_ptr<elvano::files::FolderIndex> index;
            try {
                index =
                    std::make_shared<elvano::files::FolderIndex>(elvano::files::splitPath(o.calibrationFile).directory);
            } catch (const elvano::files::FileError&) {
            }
            // Kept in a named variable so that it lives through the readSpreading call below; a
            // temporary would be gone at the end of its own statement. It is null when the folder
            // could not be listed.
            const auto registration = index ? index->registerForReaders() : nullptr;
            o.spreading = readSpreading(o.calibrationFile);
            // The shared pointer passes the index on to evaluateSamples, beyond the end of this
            // block.
            if (index) o.folders.push_back(index);
        }
    } catch (const std::exception& e) {
        std::cerr << "elvano-eval: " << e.what() << "\n";
        return 1;
    }
    const std::vector<SampleOutcome> outcomes = evaluateSamples(samples, o);
    bool failed = false;
    std::vector<ResultRecord> records;
    // The extra column names depend on o.spreading, so the header can be written only after the
    // stored spreading has been looked up.
    if (!json) std::cout << CsvHeader << (o.spreading ? CsvBroadeningColumns : "") << "\n";
    for (const SampleOutcome& s : outcomes) {
        if (!json)
            for (const std::string& line : s.csvLines) std::cout << line << "\n";
        records.insert(records.end(), s.records.begin(), s.records.end());
        // Notes and errors go to standard error, which keeps the CSV or JSON on standard output
        // fit for piping.
        for (const std::string& note : s.notes) std::cerr << note << "\n";
        for (const std::string& e : s.errors) std::cerr << e << "\n";
        // One sample with errors makes the exit code 1, yet the loop goes on and prints the other
        // outcomes. Notes alone do not count as failure.
        failed = failed || !s.errors.empty();
    }
    // Written once after the loop, because the records of the samples form a single JSON output.
    if (json) std::cout << resultsJson(records);
    std::cout.flush();
    return failed ? 1 : 0;
}
