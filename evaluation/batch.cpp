/*
 * Evaluates a list of sample files on several threads and gathers CSV lines, notes, errors and, if
 * wanted, records for each. evaluateSamples hands out the samples by index, and evaluateSample
 * takes one through the concentration path and then, if asked for, the light-scattering path. A
 * standard exception ends only the sample it occurs in and becomes an error text in its outcome,
 * so the others go on.
 */
#include "batch.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "evaluation.h"

namespace svx::eval {

namespace {

std::string csvField(const std::string& s)
{
    // Only a field with a comma, quote or line feed is quoted, and quotes inside it are doubled:
    // a"b becomes "a""b".
    if (s.find_first_of(",\"\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string csvLine(const std::string& sample, const char* path, const EvaluationResult& r)
{
    char buf[256];
    std::snprintf(buf, sizeof buf, ",%s,%.0Lf,%.0Lf,%.0Lf,%.5Lf,%.5Lf,%.3Lf,%.3Lf", path, r.Mn.value(), r.Mw.value(),
                  r.Mz.value(), r.pdMw(), r.pdMz(), r.averageFrom.value(), r.averageTo.value());
    // The commas around the last two values are written even when a value is left out, so the
    // columns after them keep their places.
    std::string line = csvField(sample) + buf + ",";
    if (r.detector == Detector::Concentration) {
        std::snprintf(buf, sizeof buf, "%.8Lg", r.Mp.value());
        line += buf;
    }
    line += ",";
    if (r.Mv) {
        std::snprintf(buf, sizeof buf, "%.8Lg", r.Mv->value());
        line += buf;
    }
    return line;
}

}  // namespace

EvaluationInput batchInput(const std::string& sampleFile, const BatchOptions& o, Detector d,
                           std::vector<std::string>* importNotes)
{
    EvaluationInput in = files::isInstrumentSource(sampleFile)
                             ? inputFromInstrumentSource(sampleFile, d, o.mapping, o.runValues, importNotes)
                             : inputFromSample(sampleFile, d);
    // The options are set after the file has been read, so they replace whatever the reader put
    // into these fields.
    in.snFactor = o.snFactor;
    in.leftModel = o.leftModel;
    in.rightModel = o.rightModel;
    in.calibrationFile = o.calibrationFile;
    in.userLimits = o.limits;
    in.peakGap = o.peakGap;
    in.calibrationModel = o.calibrationModel;
    in.markHouwinkA = o.markHouwinkA;
    return in;
}

SampleOutcome evaluateSample(const std::string& sampleFile, const BatchOptions& o)
{
    SampleOutcome out;
    const std::string name = std::filesystem::path(sampleFile).filename().string();
    for (Detector d : {Detector::Concentration, Detector::LightScattering}) {
        // Light scattering comes last in the list, so leaving the loop skips nothing else.
        if (d == Detector::LightScattering && !o.lalls) break;
        const char* path = d == Detector::Concentration ? "conc" : "lalls";
        try {
            std::vector<std::string> importNotes;
            const EvaluationInput in = batchInput(sampleFile, o, d, &importNotes);
            for (const std::string& note : importNotes) out.notes.push_back(name + " (" + path + "): note: " + note);
            const EvaluationResult r = evaluate(in);
            saveResults(r);
            // The table export works on the record just added, so asking for tables alone fills
            // the records too.
            if (o.collectRecords || o.exportTables) {
                out.records.push_back(resultRecord(r));
                if (o.exportTables) writeResultExports(r, out.records.back(), o.exportDirectory);
            }
            out.csvLines.push_back(csvLine(sampleFile, path, r));
            // The band-broadening correction (".bbx"; an earlier one goes
            // when no spreading is given).
            if (o.spreading)
                out.csvLines.back() += broadeningCsvFields(in, r, *o.spreading, out.errors, name);
            else if (d == Detector::Concentration)
                saveBroadeningResults(r, std::nullopt);
            for (const std::string& note : r.notes) out.notes.push_back(name + " (" + path + "): note: " + note);
            if (d == Detector::LightScattering)
                out.notes.push_back(name + " (" + path + "): note: " + limitsUsedText(r, 0));
        } catch (const std::exception& e) {
            out.errors.push_back(name + " (" + path + "): " + e.what());
            break;  // the light-scattering path needs the concentration result
        }
    }
    return out;
}

std::vector<SampleOutcome> evaluateSamples(const std::vector<std::string>& samples, const BatchOptions& o)
{
    // The full size is set before the threads start. Each writes only the elements it has drawn,
    // so no lock is needed and the results keep the order of the samples.
    std::vector<SampleOutcome> out(samples.size());
    // The hardware count may be 0 when it is unknown, hence the minimum of 1.
    unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(1, samples.size())));
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // Each increment yields a different index, so no sample is evaluated twice, and a thread
        // that finishes early draws the next one.
        for (std::size_t i = next++; i < samples.size(); i = next++) out[i] = evaluateSample(samples[i], o);
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread works too: 8 threads for 3 samples are cut
    // to 3, which starts 2 here.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    // The results are complete only after the join, and destroying a thread that was not joined
    // would end the program.
    for (std::thread& t : pool) t.join();
    return out;
}

}  // namespace svx::eval
