// elvano-simulate: writes a simulated sample (".qzc", ".set" and a ".kal" of
// narrow standards) and prints its true averages.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "elvano_version.h"
#include "evaluation/core/simulate.h"
#include "files/core/family.h"
#include "files/core/fileerror.h"
#include "types/scitext.h"

namespace {

// Goes to standard output for --help and to standard error after a bad argument. The defaults in
// parentheses are plain text that no code here ties to SimulationParameters, so a changed default
// has to be changed here too.
const char* const Usage =
    "usage: elvano-simulate [options] SAMPLE.qzc\n"
    "Writes SAMPLE.qzc (both detector traces in volts), SAMPLE.set and a calibration\n"
    "file of narrow standards on the same column, and prints the true Mn, Mw, Mz.\n"
    "  --distribution lognormal|schulz-zimm   weight distribution (lognormal)\n"
    "  --mw M                 weight-average molar mass in g/mol (100000)\n"
    "  --dispersity D         Mw/Mn, above 1 (2)\n"
    "  --column c0,c1[,c2,c3] column calibration lg M = c0 + c1 v + c2 v^2 + c3 v^3 (12,-0.5)\n"
    "  --flow F               flow rate in ml/min (1)\n"
    "  --lag L                detector lag in ul (100)\n"
    "  --run-time T           length of the run in min (30)\n"
    "  --sampling S           time between records in min (0.05)\n"
    "  --broadening S         sigma of the Gaussian band broadening in ml (0)\n"
    "  --noise N              detector noise of both traces in V (1e-6)\n"
    "  --conc-noise N, --lalls-noise N      the same for one trace\n"
    "  --drift D              baseline drift of both traces in V/min (0)\n"
    "  --conc-drift D, --lalls-drift D      the same for one trace\n"
    "  --loop-volume V        loop volume in ul (100)\n"
    "  --concentration C      sample concentration in mg/ml (2)\n"
    "  --g0 G --att A --refractive-index N --dndc K --a2 A --angle DEG --sigma-l S\n"
    "                         the light-scattering constants of the .set file\n"
    "                         (100, 1, 1.4, 0.185, 0, 6, 1e-6)\n"
    "  --standards K          number of narrow standards (8)\n"
    "  --second-weight W      weight fraction 0..1 of a second distribution (0)\n"
    "  --second-mw M, --second-dispersity D  its Mw and Mw/Mn (10000, 1.5)\n"
    "  --quantum Q            round the detector values to multiples of Q V (0: no)\n"
    "  --calibration FILE     where the calibration goes (SAMPLE.kal)\n"
    "  --seed N               seed of the noise (1)\n"
    "  --help, --version      this text, the release of elvano-simulate\n";

// Puts the option's name into the error, so that a bad value can be found on a long command line.
// The std::invalid_argument it throws leads to exit status 2 in main.
long double number(const std::string& option, const std::string& text)
{
    long double v = 0;
    if (!svx::parseNumber(text, v)) throw std::invalid_argument(option + " needs a number, not \"" + text + "\"");
    return v;
}

}  // namespace

// Parses the arguments from left to right, simulates, writes the files and then prints the
// averages. It returns 0 on success or after help and version, 2 for an invalid argument and 1 for
// other standard exceptions.
int main(int argc, char** argv)
{
    using namespace elvano::evaluation;
    SimulationParameters p;
    // An empty string means "not given yet" for both paths. The tests below rely on this to refuse
    // a second sample and to derive the calibration path.
    std::string sample, calibration;
    try {
        // Maps each plain numeric option to the field it sets, so a new long double parameter
        // needs one line here and one in the usage text. The pointers refer to p, which outlives
        // the map. Options that set two fields, or a field of another type, are handled in the
        // chain below.
        std::map<std::string, long double*> numbers = {
            {"--mw", &p.Mw},
            {"--dispersity", &p.dispersity},
            {"--flow", &p.flowRate},
            {"--lag", &p.detectorLag},
            {"--run-time", &p.runTime},
            {"--sampling", &p.sampling},
            {"--broadening", &p.broadening},
            {"--conc-noise", &p.concNoise},
            {"--lalls-noise", &p.lallsNoise},
            {"--conc-drift", &p.concDrift},
            {"--lalls-drift", &p.lallsDrift},
            {"--loop-volume", &p.loopVolume},
            {"--concentration", &p.concentration},
            {"--g0", &p.G0},
            {"--att", &p.attenuation},
            {"--refractive-index", &p.refractiveIndex},
            {"--dndc", &p.dndc},
            {"--a2", &p.A2},
            {"--angle", &p.angle},
            {"--sigma-l", &p.sigmaL},
            {"--second-weight", &p.secondWeight},
            {"--second-mw", &p.secondMw},
            {"--second-dispersity", &p.secondDispersity},
            {"--quantum", &p.quantum},
        };
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Help and version take no value and are tested before the general "--" branch, which
            // would demand one. They return at once, but an error in an earlier argument is thrown
            // before they are reached.
            if (a == "-h" || a == "--help") {
                std::cout << Usage;
                return 0;
            }
            if (a == "--version") {
                std::cout << "elvano-simulate " ELVANO_VERSION "\n";
                return 0;
            }
            // rfind with start position 0 can match only at the beginning, so this tests for the
            // prefix "--".
            if (a.rfind("--", 0) == 0) {
                if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
                // The next argument is taken as the value whatever it looks like. This lets a
                // negative number through, as in "--a2 -0.001", and it also means that "--mw
                // --help" treats "--help" as the value of --mw.
                const std::string v = argv[++i];
                // Options take effect in the order given, so the last one wins. "--noise 1e-5
                // --conc-noise 2e-6" leaves 2e-6 for the concentration trace and 1e-5 for the
                // other, while the reverse order sets both to 1e-5.
                if (auto it = numbers.find(a); it != numbers.end())
                    *it->second = number(a, v);
                else if (a == "--noise")
                    p.concNoise = p.lallsNoise = number(a, v);
                else if (a == "--drift")
                    p.concDrift = p.lallsDrift = number(a, v);
                else if (a == "--distribution") {
                    if (v == "lognormal" || v == "log-normal")
                        p.distribution = WeightDistribution::LogNormal;
                    else if (v == "schulz-zimm" || v == "schulz")
                        p.distribution = WeightDistribution::SchulzZimm;
                    else
                        throw std::invalid_argument("--distribution is lognormal or schulz-zimm, not \"" + v + "\"");
                } else if (a == "--column") {
                    // The list replaces the default coefficients instead of extending them:
                    // "12,-0.5,0.01" leaves exactly three, with the constant term first.
                    p.calibration.clear();
                    std::stringstream ss(v);
                    std::string item;
                    while (std::getline(ss, item, ',')) p.calibration.push_back(number(a, item));
                } else if (a == "--standards")
                    p.standards = static_cast<int>(number(a, v));
                else if (a == "--seed")
                    p.seed = static_cast<std::uint64_t>(number(a, v));
                else if (a == "--calibration")
                    calibration = v;
                else
                    throw std::invalid_argument("unknown option " + a);
            } else if (sample.empty())
                sample = a;
            else
                throw std::invalid_argument("only one sample file may be given");
        }
        if (sample.empty()) throw std::invalid_argument("no sample file given");
        // The default is derived once all arguments are read, because --calibration may stand
        // before or after the sample.
        if (calibration.empty()) calibration = elvano::files::companionPath(sample, elvano::files::ext::Calibration);
        // The simulation finishes before writeSample is called, so parameters it rejects with an
        // exception leave no output from that call.
        const SimulatedSample s = simulate(p);
        writeSample(s, sample, calibration);
        // The L in the format is required for long double arguments. Six significant digits are
        // printed, so 123456.7 appears as 123457 and 1234567 as 1.23457e+06.
        std::printf("Mn,Mw,Mz\n%.6Lg,%.6Lg,%.6Lg\n", s.averages.Mn, s.averages.Mw, s.averages.Mz);
        return 0;
    } catch (const std::invalid_argument& e) {
        // This handler must stand before the one for std::exception, its base class, or the usage
        // text and status 2 would never be reached. It also catches a std::invalid_argument thrown
        // by simulate or writeSample.
        std::cerr << "elvano-simulate: " << e.what() << "\n" << Usage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "elvano-simulate: " << e.what() << "\n";
        return 1;
    }
}
