// The headless evaluation of many samples: per sample the concentration
// evaluation (and on request the light-scattering one after it) with the run
// parameters of its ".set", the result files the windows write, and one CSV
// line per sample and path.  Samples are evaluated in parallel.
#pragma once

#include <string>
#include <vector>

#include "instrumentsample.h"
#include "resultexport.h"
#include "svxtypes.h"

namespace svx::eval {

struct BatchOptions {
    std::string calibrationFile;
    Real snFactor = Real(1.5L);
    int leftModel = 5;
    int rightModel = 5;
    bool lalls = false;
    unsigned threads = 0;  // 0: one per core
    // Samples given as instrument text exports: run parameters that
    // override the ".set" and header, and the column choices.
    RunParameterValues runValues;
    files::MappingOverrides mapping;
    // Also write the results, distribution and slice tables beside each
    // sample (or into exportDirectory).
    bool exportTables = false;
    std::string exportDirectory;
    // Fill SampleOutcome::records (for JSON); the export fills them anyway.
    bool collectRecords = false;
};

struct SampleOutcome {
    std::vector<std::string> csvLines;  // "sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB"
    std::vector<std::string> errors;    // "sample (path): message"
    std::vector<std::string> notes;     // decisions the run reports, "sample (path): note: ..."
    std::vector<ResultRecord> records;  // one per path evaluated (collectRecords or exportTables)
};

constexpr const char* CsvHeader = "sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB";

// Evaluates one sample (never throws).
SampleOutcome evaluateSample(const std::string& sampleFile, const BatchOptions& options);

// Evaluates all samples on the given number of threads; the outcomes are in
// the order of the samples.
std::vector<SampleOutcome> evaluateSamples(const std::vector<std::string>& samples, const BatchOptions& options);

}  // namespace svx::eval
