#include "evaluation/core/batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <mutex>
#include <thread>

#include "evaluation/core/evaluation.h"
#include "files/core/family.h"
#include "files/core/resultset.h"

namespace elvano::evaluation {

namespace {

std::string csvField(const std::string& s)
{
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

namespace {

// Both paths of one sample into the writer's result set; the sets are added
// to the writer and committed by the caller.
SampleOutcome evaluateInto(const std::string& sampleFile, const BatchOptions& o,
                           const std::shared_ptr<files::ResultSetWriter>& writer, bool& anySet)
{
    SampleOutcome out;
    anySet = false;
    const std::string name = std::filesystem::path(sampleFile).filename().string();
    for (Detector d : {Detector::Concentration, Detector::LightScattering}) {
        if (d == Detector::LightScattering && !o.lalls) break;
        const char* path = d == Detector::Concentration ? "conc" : "lalls";
        try {
            std::vector<std::string> importNotes;
            const EvaluationInput in = batchInput(sampleFile, o, d, &importNotes);
            for (const std::string& note : importNotes) out.notes.push_back(name + " (" + path + "): note: " + note);
            const EvaluationResult r = evaluate(in, {}, writer);
            saveResults(r, false);
            anySet = true;
            if (o.collectRecords || o.exportTables) {
                out.records.push_back(resultRecord(r));
                if (o.exportTables) writeResultExports(r, out.records.back(), o.exportDirectory);
            }
            out.csvLines.push_back(csvLine(sampleFile, path, r));
            // The band-broadening correction (".bbx"; an earlier one goes
            // when no spreading is given).
            std::optional<BroadeningCorrection> corrected;
            if (o.spreading)
                out.csvLines.back() +=
                    broadeningCsvFields(in, r, *o.spreading, out.errors, name, o.onResult ? &corrected : nullptr);
            else if (d == Detector::Concentration)
                saveBroadeningResults(r, std::nullopt);
            if (o.onResult) o.onResult(sampleFile, r, corrected ? &*corrected : nullptr);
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

// A failed commit: the sample's results were not written after all.
void commitFailed(SampleOutcome& out, const std::string& sampleFile, const std::string& message)
{
    out.csvLines.clear();
    out.notes.clear();
    out.errors.push_back(std::filesystem::path(sampleFile).filename().string() + ": " + message);
}

// Samples whose result sets are flushed together at most, and samples that
// wait for their commit at most.  Until it is committed a sample holds its
// lock, a descriptor.
constexpr std::size_t GroupSize = 256;
constexpr std::size_t MaxWaiting = 256;
// The commit of a group runs beside the evaluation of the next, on two
// threads: its file operations (creating the temporaries, renaming them) all
// take the lock of the sample's folder in the kernel, so more threads spend
// their time spinning on that lock (measured: three quarters of the system
// time of a first evaluation with eight threads), but a second one writes
// and closes its files while the first holds the lock (a first evaluation
// of 1000 samples on 15 cores: 0.47 s against 0.60 s with one).
constexpr unsigned CommitThreads = 2;

// Each evaluation allocates and frees some megabytes of work arrays; by
// default the allocator hands them back to the system after every sample and
// the next one takes them again page by page (about 60 page faults and a
// dozen brk and munmap calls a sample).  The batch keeps them instead.
void keepWorkMemory()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
        ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    });
}

}  // namespace

SampleOutcome evaluateSample(const std::string& sampleFile, const BatchOptions& o)
{
    std::shared_ptr<files::ResultSetWriter> writer;
    try {
        writer = std::make_shared<files::ResultSetWriter>(sampleFile, nullptr);
    } catch (const std::exception& e) {
        SampleOutcome out;
        out.errors.push_back(std::filesystem::path(sampleFile).filename().string() + ": " + e.what());
        return out;
    }
    bool anySet = false;
    SampleOutcome out = evaluateInto(sampleFile, o, writer, anySet);
    if (anySet) {
        try {
            writer->commit();
        } catch (const std::exception& e) {
            commitFailed(out, sampleFile, e.what());
        }
    }
    // A sample on its own leaves nothing behind when it returns, its stage
    // folder included.
    writer.reset();
    files::resultset_detail::settleStage();
    return out;
}

std::vector<SampleOutcome> evaluateSamples(const std::vector<std::string>& samples, const BatchOptions& o)
{
    keepWorkMemory();
    std::vector<SampleOutcome> out(samples.size());
    unsigned threads = o.threads ? o.threads : std::max(1u, std::thread::hardware_concurrency());
    threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<std::size_t>(1, samples.size())));

    // Each folder is read once for the whole batch.
    std::map<std::string, std::shared_ptr<files::FolderIndex>> folders;
    std::vector<std::shared_ptr<files::FolderIndex>> indexOf(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::string dir = files::splitPath(samples[i]).directory;
        auto it = folders.find(dir);
        if (it == folders.end()) {
            std::shared_ptr<files::FolderIndex> index;
            for (const auto& known : o.folders)
                if (known && known->directory() == dir) index = known;
            try {
                if (!index) index = std::make_shared<files::FolderIndex>(dir);
            } catch (const std::exception&) {
                // Reported with each sample of the folder below.
            }
            it = folders.emplace(dir, index).first;
        }
        indexOf[i] = it->second;
    }
    // The readers of the evaluation find the members of these folders from
    // the same reading.
    std::vector<std::unique_ptr<files::FolderIndex::Registration>> registrations;
    for (const auto& [dir, index] : folders)
        if (index) registrations.push_back(index->registerForReaders());

    std::vector<std::size_t> deferred;
    std::mutex deferredMutex;
    // The evaluated samples wait for the committer, which takes all that
    // are waiting (at most GroupSize) whenever it is free: their result
    // sets are flushed together and committed while the threads go on
    // evaluating, so the commit of a slow file system overlaps the
    // evaluation and groups grow with its cost.  At most MaxWaiting
    // samples wait (each holds its lock's descriptor).
    struct Ready {
        std::size_t i;
        std::shared_ptr<files::ResultSetWriter> writer;
    };
    std::vector<Ready> waiting;
    std::mutex waitingMutex;
    std::condition_variable readyOrDone, room;
    bool evaluated = false;
    std::thread committer([&] {
        for (;;) {
            std::vector<Ready> group;
            {
                std::unique_lock<std::mutex> lock(waitingMutex);
                readyOrDone.wait(lock, [&] { return evaluated || !waiting.empty(); });
                if (waiting.empty()) return;
                const std::size_t take = std::min(waiting.size(), GroupSize);
                group.assign(std::make_move_iterator(waiting.begin()), std::make_move_iterator(waiting.begin() + take));
                waiting.erase(waiting.begin(), waiting.begin() + take);
            }
            room.notify_all();
            files::ResultSetBatch batch;
            for (Ready& r : group) batch.add(r.writer);
            const auto failures = batch.commit(CommitThreads);
            for (const auto& [sample, message] : failures)
                for (const Ready& r : group)
                    if (r.writer->sampleFile() == sample) commitFailed(out[r.i], sample, message);
        }
    });
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < samples.size(); i = next++) {
            const std::string name = std::filesystem::path(samples[i]).filename().string();
            std::shared_ptr<files::ResultSetWriter> writer;
            try {
                if (!indexOf[i])
                    throw files::FileError(files::FileErrorKind::Open, samples[i],
                                           "the folder of the sample cannot be read");
                writer = files::ResultSetWriter::tryLock(samples[i], indexOf[i]);
            } catch (const std::exception& e) {
                out[i].errors.push_back(name + ": " + e.what());
                continue;
            }
            if (!writer) {
                // Busy (another process, or the same sample twice in this
                // batch): evaluated after the others, waiting for the lock
                // while holding no other.
                std::lock_guard<std::mutex> lock(deferredMutex);
                deferred.push_back(i);
                continue;
            }
            bool anySet = false;
            out[i] = evaluateInto(samples[i], o, writer, anySet);
            if (!anySet) continue;
            // A sample whose result files would not change is done here;
            // the committer writes only the others.
            try {
                writer->compare();
                if (!writer->changes()) {
                    writer->commit();
                    continue;
                }
            } catch (const std::exception& e) {
                commitFailed(out[i], samples[i], e.what());
                continue;
            }
            {
                std::unique_lock<std::mutex> lock(waitingMutex);
                room.wait(lock, [&] { return waiting.size() < MaxWaiting; });
                waiting.push_back(Ready{i, std::move(writer)});
            }
            readyOrDone.notify_one();
        }
    };
    {
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (std::thread& t : pool) t.join();
    }
    {
        std::lock_guard<std::mutex> lock(waitingMutex);
        evaluated = true;
    }
    readyOrDone.notify_one();
    committer.join();
    std::sort(deferred.begin(), deferred.end());
    for (std::size_t i : deferred) out[i] = evaluateSample(samples[i], o);
    files::resultset_detail::settleStage();
    return out;
}

}  // namespace elvano::evaluation
