// Results of an evaluation in the forms spreadsheets and laboratory systems
// read: the results table as CSV and as JSON, the distribution as CSV
// (lg M, w(lg M) normalised to unit area, cumulative weight fraction) and the
// slice table as CSV (v, signal, baseline, M, w).  UTF-8, decimal point,
// one header line naming each column with its unit, lines ending in LF.
// These are new files beside the sample; the result files of the evaluation are
// written as before.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "evaluation/core/evaluation.h"

namespace elvano::evaluation {

// How the molar masses were computed from the calibration file.
std::string calibrationModelName(const EvaluationResult& r);

// The names of the baseline models 1..5 as the program states them.
std::string baselineModelName(int model);

// One row of the results table.
struct ResultRecord {
    std::string sample;                                         // the sample file
    std::string sampleName;                                     // from the imported header, else the file's name
    std::vector<std::pair<std::string, std::string>> metadata;  // the imported header
    std::string date;                                           // of the evaluation, ISO 8601 UTC
    std::string path;                                           // "conc" or "lalls"
    std::string calibrationFile, calibrationModel;
    long double vA = 0, vB = 0;  // ml
    int leftModel = 0, rightModel = 0;
    long double Mn = 0, Mw = 0, Mz = 0, Mp = 0;
    long double pdMw() const { return Mw / Mn; }
    long double pdMz() const { return Mz / Mw; }
};

// The record of a result; date: now when empty.
ResultRecord resultRecord(const EvaluationResult& r, const std::string& date = {});

// The current time as ISO 8601 UTC ("2026-12-24T20:15:00Z").
std::string utcNow();

// A number as the exports write it: the shortest text that reads back to the
// same long double rounded to a Real (up to 13 significant digits).
std::string exportNumber(long double v);

// The results table: one header line, one line per record.  The metadata
// fields of all records become columns "meta:NAME" after the fixed ones.
std::string resultsCsv(const std::vector<ResultRecord>& records);
// A JSON array of one object per record.
std::string resultsJson(const std::vector<ResultRecord>& records);

// One point of the distribution, ascending in lg M.
struct DistributionPoint {
    long double lgM = 0, w = 0, cumulative = 0;
};
// w(lg M) = ln 10 * w(ln M), normalised by the trapezoidal area over lg M;
// the cumulative fraction by the same trapezoids from the smallest M.
std::vector<DistributionPoint> distributionPoints(const EvaluationResult& r);

std::string distributionCsv(const EvaluationResult& r);
// Every point of the peak region: v, signal and baseline (divided by the
// injected mass, as the evaluation holds them), M and w(lg M) as in
// distributionCsv (empty for the first point, which has no distribution
// value).  The concentration path only.
std::string sliceCsv(const EvaluationResult& r);

// Writes NAME.results.csv and NAME.results.json (and, for the concentration
// path, NAME.distribution.csv and NAME.slices.csv) beside the sample, or into
// directory when given; the light-scattering path adds "-lalls" to NAME.
// Returns the paths written.  Throws files::FileError.
std::vector<std::string> writeResultExports(const EvaluationResult& r, const ResultRecord& record,
                                            const std::string& directory = {});

}  // namespace elvano::evaluation
