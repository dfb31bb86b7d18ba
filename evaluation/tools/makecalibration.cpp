/*
 * Builds a calibration from runs of narrow standards in one pass: read the runs, apply the masses
 * and exclusions from the options, settle flow rate and detector lag, locate the apexes, report
 * each run and write the points. The vector of runs carries the state from step to step. Problems
 * are thrown as exceptions and turned into exit status 1 at the end, and the calibration file is
 * written after the checks have passed.
 */
#include "evaluation/tools/makecalibration.h"

#include <filesystem>
#include <ostream>

#include "evaluation/core/resultexport.h"
#include "files/core/calibrationfile.h"
#include "files/core/family.h"
#include "files/core/settingsfile.h"

namespace elvano::evaluation {

namespace {

// A key matches either the source exactly as it was given or its bare file name, so "a.qzc" also
// names "/d/a.qzc" and would match files of that name in several directories.
bool names(const std::string& key, const StandardRun& r)
{
    return key == r.source || key == std::filesystem::path(r.source).filename().string();
}

}  // namespace

int makeCalibration(const MakeCalibrationOptions& o, const std::vector<std::string>& paths, std::ostream& out,
                    std::ostream& err)
{
    try {
        std::vector<StandardRun> runs;
        for (const std::string& p : paths) runs.push_back(readStandardRun(p, o.mapping));
        for (StandardRun& r : runs) {
            // The map is walked in key order and a later match overwrites an earlier one: with
            // both "/d/a.qzc" and "a.qzc" as keys, the second decides.
            for (const auto& [k, m] : o.masses)
                if (names(k, r)) r.mp = m;
            for (const std::string& k : o.excluded)
                if (names(k, r)) r.excluded = true;
        }
        std::optional<long double> flow = o.flowRate, lag = o.detectorLag;
        // The settings file fills in just the values that the options leave open. A missing lag
        // becomes 0 further down, but a missing flow rate ends the run.
        if (!flow || !lag) {
            const std::string set = elvano::files::existingCompanion(paths.front(), elvano::files::ext::Settings);
            std::error_code ec;
            if (std::filesystem::exists(set, ec)) {
                const elvano::files::ConcentrationSettings c = elvano::files::readConcentrationSettings(set);
                if (!flow) flow = c.flowRate.value();
                if (!lag) lag = c.detectorLag.value();
            }
        }
        if (!flow) throw std::invalid_argument("no flow rate: give --flow-rate or a .set beside " + paths.front());
        locateStandards(runs, o.search, *flow, lag.value_or(0));
        out << "standard,file,Mp (g/mol),apex time (min),apex volume (ml),used,doubts\n";
        for (StandardRun& r : runs) {
            const std::vector<std::string> doubts = doubtTexts(r, 0);
            // The same flag goes to standardCalibrationPoints below, so that the "used" column and
            // the points written follow one choice.
            const bool used = !r.excluded && !(o.leaveOutDoubtful && !doubts.empty());
            std::string joined;
            for (const std::string& d : doubts) joined += (joined.empty() ? "" : "; ") + d;
            out << '"' << r.name << "\",\"" << r.source << "\"," << (r.mp ? exportNumber(*r.mp) : std::string()) << ","
                << exportNumber(r.peak.apexTime) << "," << exportNumber(r.volume) << "," << (used ? "yes" : "no")
                << ",\"" << joined << "\"\n";
            for (const std::string& d : doubts) err << r.name << ": doubtful: " << d << "\n";
            // A run that is left out may lack a mass. The check comes after the row is printed, so
            // the listing shows the run that stopped the work.
            if (used && !r.mp)
                throw std::invalid_argument(r.name + " (" + r.source + ") names no molar mass; give it with --mp " +
                                            std::filesystem::path(r.source).filename().string() + "=M");
        }
        const std::vector<elvano::files::CalibrationPoint> points = standardCalibrationPoints(runs, o.leaveOutDoubtful);
        if (points.size() < 2) throw std::invalid_argument("fewer than two standards are left for the calibration");
        elvano::files::writeCalibrationFile(o.output, points, elvano::files::CalibrationLayout::Dialog);
        err << "wrote " << o.output << " with " << points.size() << " standards\n";
        return 0;
    } catch (const std::exception& e) {
        err << "elvano-eval: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace elvano::evaluation
