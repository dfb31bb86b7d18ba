/*
 * Turns an evaluation into text files for other programs. resultRecord gathers the scalar results
 * and the sample's metadata into one record, which resultsCsv and resultsJson write out;
 * distributionCsv and sliceCsv work from the result's arrays instead. Both of these rest on
 * lgMDistribution and trapezoidArea, so their w(lg M) values share one normalisation.
 * writeResultExports ties it together: it builds the texts first and then writes them one after
 * the other. Light scattering results get the first two files only.
 */
#include "evaluation/core/resultexport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "files/core/family.h"
#include "files/core/fileio.h"
#include "files/core/instrumentimport.h"

namespace elvano::evaluation {

// Light scattering results carry this fixed text instead of a calibration model.
std::string calibrationModelName(const EvaluationResult& r)
{
    return r.detector == Detector::LightScattering ? "light scattering" : r.calibrationModel;
}

// The names do not depend on the program's language; an unknown number is still shown, as in
// "model 7".
std::string baselineModelName(int model)
{
    switch (model) {
    case 1: return "lg y = a + bx";
    case 2: return "y = a + b lgx";
    case 3: return "lg y = a + b lgx";
    case 4: return "y = a + bx + cx^2";
    case 5: return "y = ax + b";
    default: return "model " + std::to_string(model);
    }
}

std::string utcNow()
{
    const std::time_t t = std::time(nullptr);
    // gmtime_r fills this local struct, so calls from several threads do not share a buffer as
    // they would with gmtime.
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// Thirteen significant digits without trailing zeros: 0.5 stays "0.5" and 1e15 becomes "1e+15".
// NaN and infinity give an empty text, which is an empty cell in CSV and which jsonNumber turns
// into null.
std::string exportNumber(long double v)
{
    if (!std::isfinite(v)) return "";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.13Lg", v);
    return buf;
}

// The sample name starts as the file name without extension and gives way to one from the
// metadata. An empty date is replaced by the present time in UTC.
ResultRecord resultRecord(const EvaluationResult& r, const std::string& date)
{
    ResultRecord rec;
    rec.sample = r.sampleFile;
    rec.sampleName = std::filesystem::path(r.sampleFile).stem().string();
    const std::string hdr = files::existingCompanion(r.sampleFile, files::ImportHeaderExtension);
    // With an error code, exists reports a failed lookup as false instead of throwing.
    std::error_code ec;
    if (files::isInstrumentSource(r.sampleFile)) {
        try {
            rec.metadata = files::readInstrumentTable(r.sampleFile).metadata;
        } catch (const std::exception&) {
            // The sample was read for the evaluation; a later failure leaves the metadata out.
        }
    } else if (std::filesystem::exists(hdr, ec)) {
        rec.metadata = files::readImportedHeader(r.sampleFile);
    }
    // Keys are compared in lower case, and the first entry with a non-empty value wins:
    // "SampleName" matches, and an empty "Sample" before it is passed over.
    for (const auto& [k, v] : rec.metadata) {
        const std::string key = files::lowerAscii(k);
        if ((key == "samplename" || key == "sample name" || key == "sample") && !v.empty()) {
            rec.sampleName = v;
            break;
        }
    }
    rec.date = date.empty() ? utcNow() : date;
    rec.path = r.detector == Detector::LightScattering ? "lalls" : "conc";
    // Cleared for light scattering, to agree with the model name set next.
    rec.calibrationFile = r.detector == Detector::LightScattering ? std::string() : r.calibrationFile;
    rec.calibrationModel = calibrationModelName(r);
    // The limits the averages were taken over.
    rec.vA = r.averageFrom.value();
    rec.vB = r.averageTo.value();
    rec.leftModel = r.leftModel;
    rec.rightModel = r.rightModel;
    rec.Mn = r.Mn.value();
    rec.Mw = r.Mw.value();
    rec.Mz = r.Mz.value();
    // Mp: the maximum of the distribution, refined by a parabola (concentration path).
    rec.Mp = r.detector == Detector::LightScattering ? 0 : r.Mp.value();
    return rec;
}

// ---- CSV and JSON ----------------------------------------------------------------

namespace {

// A field with a comma, quote or line break is put in quotes and its own quotes are doubled: a,"b"
// becomes "a,""b""". Other fields stay as they are.
std::string csvField(const std::string& s)
{
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string jsonString(const std::string& s)
{
    std::string out = "\"";
    // The unsigned type matters: as signed values, the bytes of UTF-8 letters would be negative,
    // fall below 0x20 and be escaped one by one. This way they pass through unchanged.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string jsonNumber(long double v)
{
    const std::string s = exportNumber(v);
    return s.empty() ? "null" : s;
}

}  // namespace

// Works in two passes: the first collects the metadata keys of all records in the order they first
// appear, the second writes a row per record with a cell for each of those keys. Records with
// different metadata thus share one header.
std::string resultsCsv(const std::vector<ResultRecord>& records)
{
    std::vector<std::string> keys;
    for (const ResultRecord& r : records)
        for (const auto& [k, v] : r.metadata)
            if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(k);
    std::string out =
        "sample,sample name,date (UTC),calibration file,calibration model,vA (ml),vB (ml),left baseline,"
        "right baseline,Mn (g/mol),Mw (g/mol),Mz (g/mol),Mp (g/mol),Mw/Mn,Mz/Mw,path";
    for (const std::string& k : keys) {
        // The prefix keeps a metadata key such as "path" apart from the fixed column of that name.
        std::string name = "meta:";
        name += k;
        out += ',';
        out += csvField(name);
    }
    out += "\n";
    for (const ResultRecord& r : records) {
        // The sixteen fields must stay in the order of the header text above; nothing else ties
        // the two together.
        out += csvField(r.sample) + "," + csvField(r.sampleName) + "," + r.date + "," + csvField(r.calibrationFile) +
               "," + csvField(r.calibrationModel) + "," + exportNumber(r.vA) + "," + exportNumber(r.vB) + "," +
               csvField(baselineModelName(r.leftModel)) + "," + csvField(baselineModelName(r.rightModel)) + "," +
               exportNumber(r.Mn) + "," + exportNumber(r.Mw) + "," + exportNumber(r.Mz) + "," +
               (r.Mp > 0 ? exportNumber(r.Mp) : std::string()) + "," + exportNumber(r.pdMw()) + "," +
               exportNumber(r.pdMz()) + "," + r.path;
        for (const std::string& k : keys) {
            // A record without the key leaves an empty cell, which keeps the columns aligned. If a
            // key occurs twice, its last value is taken.
            std::string value;
            for (const auto& [mk, mv] : r.metadata)
                if (mk == k) value = mv;
            // Appended piecewise: GCC 12 warns falsely about a concatenated
            // temporary at -O3.
            out += ',';
            out += csvField(value);
        }
        out += "\n";
    }
    return out;
}

// The separator goes in front of every object but the first, so no comma trails at the end. An
// empty list gives "[]". Numbers without a finite value, and an Mp that is not above 0, appear as
// null.
std::string resultsJson(const std::vector<ResultRecord>& records)
{
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ResultRecord& r = records[i];
        out += i ? ",\n {" : "\n {";
        out += "\"sample\": " + jsonString(r.sample) + ", \"sampleName\": " + jsonString(r.sampleName) +
               ", \"date\": " + jsonString(r.date) + ", \"path\": " + jsonString(r.path) + ",\n  \"metadata\": {";
        for (std::size_t k = 0; k < r.metadata.size(); ++k)
            out += (k ? ", " : "") + jsonString(r.metadata[k].first) + ": " + jsonString(r.metadata[k].second);
        out += "},\n  \"calibration\": {\"file\": " + jsonString(r.calibrationFile) +
               ", \"model\": " + jsonString(r.calibrationModel) + "},\n  \"limits\": {\"vA_ml\": " + jsonNumber(r.vA) +
               ", \"vB_ml\": " + jsonNumber(r.vB) +
               "},\n  \"baseline\": {\"left\": {\"model\": " + std::to_string(r.leftModel) +
               ", \"name\": " + jsonString(baselineModelName(r.leftModel)) +
               "}, \"right\": {\"model\": " + std::to_string(r.rightModel) +
               ", \"name\": " + jsonString(baselineModelName(r.rightModel)) + "}},\n  \"Mn\": " + jsonNumber(r.Mn) +
               ", \"Mw\": " + jsonNumber(r.Mw) + ", \"Mz\": " + jsonNumber(r.Mz) +
               ", \"Mp\": " + (r.Mp > 0 ? jsonNumber(r.Mp) : std::string("null")) +
               ", \"MwMn\": " + jsonNumber(r.pdMw()) + ", \"MzMw\": " + jsonNumber(r.pdMz()) +
               ", \"units\": {\"M\": \"g/mol\", \"v\": \"ml\"}}";
    }
    out += records.empty() ? "]\n" : "\n]\n";
    return out;
}

// ---- distribution and slices -------------------------------------------------------

namespace {

// (lg M, ln 10 * W) of the points 2..n, ascending in lg M.
std::vector<std::pair<long double, long double>> lgMDistribution(const EvaluationResult& r)
{
    std::vector<std::pair<long double, long double>> raw;
    const std::size_t n = std::min(r.masses.size(), r.distribution.size());
    // Starts at index 1, the second point. A mass of 0 or less has no logarithm and is left out.
    // The factor ln 10 converts a density over ln M to one over lg M, as a step in ln M is ln 10
    // times the step in lg M.
    for (std::size_t i = 1; i < n; ++i)
        if (r.masses[i].value() > 0)
            raw.emplace_back(std::log10(r.masses[i].value()), std::log(10.0L) * r.distribution[i].value());
    std::sort(raw.begin(), raw.end());
    return raw;
}

// Relies on the ascending order made by lgMDistribution, without which steps would count
// negatively. Fewer than two points give 0.
long double trapezoidArea(const std::vector<std::pair<long double, long double>>& d)
{
    long double area = 0;
    for (std::size_t i = 1; i < d.size(); ++i)
        area += 0.5L * (d[i].second + d[i - 1].second) * (d[i].first - d[i - 1].first);
    return area;
}

}  // namespace

// Normalises to unit area and sums the same trapezoids up. Example: (4, 1), (5, 3), (6, 1) have
// area 4, so w is 0.25, 0.75, 0.25 and the cumulative fraction 0, 0.5, 1.
std::vector<DistributionPoint> distributionPoints(const EvaluationResult& r)
{
    const auto raw = lgMDistribution(r);
    const long double area = trapezoidArea(raw);
    std::vector<DistributionPoint> pts;
    // Written as a negation so that a NaN area also ends here, with an empty list.
    if (!(area > 0)) return pts;
    long double cum = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i > 0) cum += 0.5L * (raw[i].second + raw[i - 1].second) * (raw[i].first - raw[i - 1].first) / area;
        pts.push_back({raw[i].first, raw[i].second / area, cum});
    }
    return pts;
}

std::string distributionCsv(const EvaluationResult& r)
{
    std::string out = "lg M (M in g/mol),w(lg M),cumulative weight fraction\n";
    for (const DistributionPoint& p : distributionPoints(r))
        out += exportNumber(p.lgM) + "," + exportNumber(p.w) + "," + exportNumber(p.cumulative) + "\n";
    return out;
}

// Rows keep the order of the arrays, unlike the distribution, which is sorted by lg M.
std::string sliceCsv(const EvaluationResult& r)
{
    const long double area = trapezoidArea(lgMDistribution(r));
    std::string out = "v (ml),signal (V/g injected),baseline (V/g injected),M (g/mol),w(lg M)\n";
    const std::size_t n = std::min({r.v.size(), r.y.size(), r.b.size(), r.masses.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const long double m = r.masses[i].value();
        std::string w;
        // The cell stays empty for the points that lgMDistribution leaves out, the first one among
        // them, while their row is still written.
        if (i >= 1 && i < r.distribution.size() && m > 0 && area > 0)
            w = exportNumber(std::log(10.0L) * r.distribution[i].value() / area);
        out += exportNumber(r.v[i].value()) + "," + exportNumber(r.y[i].value()) + "," + exportNumber(r.b[i].value()) +
               "," + exportNumber(m) + "," + w + "\n";
    }
    return out;
}

// An empty directory means beside the sample. The returned paths are in the order of writing.
std::vector<std::string> writeResultExports(const EvaluationResult& r, const ResultRecord& record,
                                            const std::string& directory)
{
    const files::PathParts parts = files::splitPath(r.sampleFile);
    const std::string dir =
        directory.empty() ? parts.directory : (directory.back() == '/' ? directory : directory + "/");
    const bool lalls = r.detector == Detector::LightScattering;
    // The suffix keeps light scattering results from overwriting the concentration results of the
    // same sample.
    const std::string base = dir + parts.name + (lalls ? "-lalls" : "");
    // All texts are complete before the first write, so a failure while building them leaves no
    // file behind.
    std::vector<std::pair<std::string, std::string>> files = {
        {base + ".results.csv", resultsCsv({record})},
        {base + ".results.json", resultsJson({record})},
    };
    if (!lalls) {
        files.emplace_back(base + ".distribution.csv", distributionCsv(r));
        files.emplace_back(base + ".slices.csv", sliceCsv(r));
    }
    std::vector<std::string> written;
    for (const auto& [path, text] : files) {
        // Each file is replaced on its own: if a write throws, those before it stay on disk and no
        // list is returned.
        files::writeFileAtomically(path, text);
        written.push_back(path);
    }
    return written;
}

}  // namespace elvano::evaluation
