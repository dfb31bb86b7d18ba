// The headless evaluation of many samples: per sample the concentration
// evaluation (and on request the light-scattering one after it) with the run
// parameters of its ".set", the result files the windows write, and one CSV
// line per sample and path.  Samples are evaluated in parallel; one thread
// beside them commits the result sets of the samples evaluated so far (up to
// 256, flushed together) while the others go on; a sample that another
// process is writing is evaluated after the others, once its lock is free.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "evaluation/core/broadening.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/core/instrumentsample.h"
#include "evaluation/core/peaklimits.h"
#include "evaluation/core/resultexport.h"
#include "files/core/resultset.h"
#include "types/svxtypes.h"

namespace elvano::evaluation {

struct BatchOptions {
    std::string calibrationFile;
    Real snFactor = Real(1.5L);
    int leftModel = 5;
    int rightModel = 5;
    bool lalls = false;
    unsigned threads = 0;              // 0: one per core
    std::optional<PeakLimits> limits;  // in place of the threshold limits, both paths
    Real peakGap = Real(0.1L);         // ml: a shorter dip below the threshold does not end the peak
    // The spreading of the column set: when given, the concentration path is
    // corrected for band broadening (".bbx", and the CSV columns
    // CsvBroadeningColumns after all others).
    std::optional<Spreading> spreading;
    std::string calibrationModel;             // "" : each sample's own choice
    std::optional<long double> markHouwinkA;  // Mv; none: each sample's own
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
    // Called with every path evaluated, from the thread that evaluated it,
    // before the batch commits the result files (a sample whose commit fails
    // has its error in the outcome): the sample, its result and, with a
    // spreading, the band-broadening correction (null when none was made).
    std::function<void(const std::string& sampleFile, const EvaluationResult& result,
                       const BroadeningCorrection* corrected)>
        onResult;
    // Folders the caller has read already (their names as they were then):
    // a sample's folder among them is not read again.
    std::vector<std::shared_ptr<files::FolderIndex>> folders;
};

struct SampleOutcome {
    std::vector<std::string> csvLines;  // the fields of CsvHeader
    std::vector<std::string> errors;    // "sample (path): message"
    std::vector<std::string> notes;     // decisions the run reports, "sample (path): note: ..."
    std::vector<ResultRecord> records;  // one per path evaluated (collectRecords or exportTables)
};

// Mp and Mv belong to the concentration path; Mv is empty without a
// Mark-Houwink exponent, both are empty on the light-scattering path.
constexpr const char* CsvHeader = "sample,path,Mn,Mw,Mz,Mw/Mn,Mz/Mw,vA,vB,Mp,Mv";
constexpr const char* CsvBroadeningColumns = ",Mn_corr,Mw_corr,Mz_corr";

// The input of one path of one sample as the batch evaluates it: the run
// parameters of its ".set" with the options applied.  Throws what
// inputFromSample (or the instrument import) throws.
// A sample given as an instrument text export is read as one; the notes of
// its import (where a run parameter came from) go to importNotes.
EvaluationInput batchInput(const std::string& sampleFile, const BatchOptions& options, Detector detector,
                           std::vector<std::string>* importNotes = nullptr);

// Evaluates one sample (never throws).
SampleOutcome evaluateSample(const std::string& sampleFile, const BatchOptions& options);

// Evaluates all samples on the given number of threads; the outcomes are in
// the order of the samples.
std::vector<SampleOutcome> evaluateSamples(const std::vector<std::string>& samples, const BatchOptions& options);

}  // namespace elvano::evaluation
