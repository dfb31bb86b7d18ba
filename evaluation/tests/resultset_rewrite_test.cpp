// Repeated evaluations: a result file that a run would write with the same
// bytes stays the file it is (neither written, flushed nor renamed), the
// others are replaced, with the temporaries staged in memory and without; a
// run killed after its manifest is completed by the next one although it
// left no temporaries of the members that did not change; a full disk keeps
// the old sets; the stages of processes that are gone are removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "evaluation/core/batch.h"
#include "evaluation/core/evaluation.h"
#include "evaluation/tests/fixture.h"
#include "files/core/family.h"
#include "files/core/resultset.h"
#include "tests/support/testsupport.h"

using namespace elvano::evaluation;
namespace fs = std::filesystem;
namespace f = elvano::files;
using svxtest::TempDir;

namespace {

// Every result file of the sample (members and manifests) with its bytes and
// its inode (a file replaced by a rename has a new one).
struct ResultFile {
    std::vector<std::uint8_t> bytes;
    ino_t inode = 0;
};
std::map<std::string, ResultFile> resultFiles(const std::string& qzc)
{
    std::vector<std::string_view> names = f::resultSetMembers(f::ResultSetKind::Concentration);
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::LightScattering)) names.push_back(e);
    names.push_back(f::manifestExtension(f::ResultSetKind::Concentration));
    names.push_back(f::manifestExtension(f::ResultSetKind::LightScattering));
    std::map<std::string, ResultFile> out;
    for (std::string_view e : names) {
        const std::string p = f::companionPath(qzc, e);
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) continue;
        out[std::string(e)] = ResultFile{svxtest::readBytes(p), st.st_ino};
    }
    return out;
}

std::vector<std::string> leftovers(const fs::path& dir)
{
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (f::isResultSetTemporary(e.path().filename().string())) out.push_back(e.path().string());
    return out;
}

// Samples with their settings, copied into folders of their own.
struct Folder {
    TempDir dir;
    std::vector<std::string> samples;
    Folder(const std::vector<evaltest::Sample>& from)
    {
        for (const evaltest::Sample& s : from) {
            const std::string q = dir.file(fs::path(s.qzc).filename().string());
            fs::copy_file(s.qzc, q);
            fs::copy_file(f::companionPath(s.qzc, f::ext::Settings), f::companionPath(q, f::ext::Settings));
            samples.push_back(q);
        }
    }
};

using evaltest::batchOptions;
using evaltest::evaluateAll;

class Rewrite : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        f::resultset_detail::setMemoryStage(GetParam());
        ASSERT_EQ(f::resultset_detail::memoryStage(), GetParam() && !f::resultset_detail::stageFolder().empty());
        for (int k = 0; k < 2; ++k) {
            SimulationParameters p;
            p.seed = static_cast<std::uint64_t>(k + 7);
            p.Mw = 60000 + 20000 * k;
            p.concNoise = p.lallsNoise = 1e-4L;
            made.push_back(evaltest::makeSample(source, "s" + std::to_string(k), p));
        }
        kal = made[0].kal;
        stagedBefore = staged();
    }
    void TearDown() override { f::resultset_detail::setMemoryStage(true); }
    // The folders in this process's stage (children killed by other tests
    // leave theirs until the process ends).
    static std::vector<std::string> staged()
    {
        std::vector<std::string> out;
        const std::string stage = f::resultset_detail::stageFolder();
        if (!stage.empty())
            for (const auto& e : fs::directory_iterator(stage)) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Nothing is left in the stage by this test.
    void expectStageEmpty() const { EXPECT_EQ(staged(), stagedBefore); }

    TempDir source;
    std::vector<evaltest::Sample> made;
    std::string kal;
    std::vector<std::string> stagedBefore;
};

}  // namespace

// A repeated run with the same options replaces no file; a run with another
// threshold replaces exactly the files whose bytes change, leaves the others
// (the empty ".ev" always), and the sets hold what a first evaluation with
// that threshold writes.
TEST_P(Rewrite, OnlyFilesWhoseBytesChangeAreReplaced)
{
    Folder folder(made), reference(made);
    evaluateAll(folder.samples, batchOptions(kal, 1.5L));
    std::vector<std::map<std::string, ResultFile>> first;
    for (const std::string& q : folder.samples) first.push_back(resultFiles(q));

    evaluateAll(folder.samples, batchOptions(kal, 1.5L));
    for (std::size_t i = 0; i < folder.samples.size(); ++i) {
        const auto again = resultFiles(folder.samples[i]);
        ASSERT_EQ(again.size(), first[i].size());
        for (const auto& [e, file] : first[i]) {
            EXPECT_EQ(again.at(e).inode, file.inode) << e << " was replaced by an unchanged run";
            EXPECT_EQ(again.at(e).bytes, file.bytes) << e;
        }
    }
    EXPECT_TRUE(leftovers(folder.dir.path()).empty());
    expectStageEmpty();

    evaluateAll(folder.samples, batchOptions(kal, 3.0L));
    evaluateAll(reference.samples, batchOptions(kal, 3.0L));
    for (std::size_t i = 0; i < folder.samples.size(); ++i) {
        const auto now = resultFiles(folder.samples[i]);
        const auto want = resultFiles(reference.samples[i]);
        int kept = 0, replaced = 0;
        for (const auto& [e, file] : first[i]) {
            const bool manifest = e == ".cset" || e == ".lset";
            if (!manifest) {
                EXPECT_EQ(now.at(e).bytes, want.at(e).bytes) << e;
            }
            const bool same = now.at(e).bytes == file.bytes;
            EXPECT_EQ(now.at(e).inode == file.inode, same) << e;
            (same ? kept : replaced) += 1;
        }
        EXPECT_TRUE(now.at(".ev").bytes.empty());
        EXPECT_GE(kept, 1);
        EXPECT_GE(replaced, 4);  // the limits moved: the eluogram, distribution, summary and manifests
        for (auto kind : {f::ResultSetKind::Concentration, f::ResultSetKind::LightScattering}) {
            const f::ResultSetState st = f::checkResultSet(folder.samples[i], kind);
            EXPECT_EQ(st.status, f::ResultSetState::Whole) << st.reason;
        }
    }
    EXPECT_TRUE(leftovers(folder.dir.path()).empty());
    expectStageEmpty();

    // A sample evaluated on its own returns with its stage removed too.
    BatchOptions one = batchOptions(kal, 1.5L);
    one.threads = 1;
    const SampleOutcome single = evaluateSample(folder.samples[0], one);
    ASSERT_TRUE(single.errors.empty()) << single.errors[0];
    expectStageEmpty();

    // Samples evaluated on their own on several threads at once: every call
    // returns (each waits for the removals of the others too), and the
    // stage is empty after them.
    for (int round = 0; round < 8; ++round) {
        std::vector<SampleOutcome> outs(folder.samples.size());
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < folder.samples.size(); ++i)
            threads.emplace_back([&, i] { outs[i] = evaluateSample(folder.samples[i], one); });
        for (std::thread& t : threads) t.join();
        for (const SampleOutcome& o : outs) ASSERT_TRUE(o.errors.empty()) << o.errors[0];
        expectStageEmpty();
    }
}

// A run killed right after it renamed its new manifest into place: the
// members it did not change have no temporary, the others have; the next
// writer on the sample completes the set to the new run.
TEST_P(Rewrite, KilledAfterTheManifestIsCompletedWithoutTheUnchangedMembers)
{
    Folder folder(made), reference(made);
    evaluateAll(folder.samples, batchOptions(kal, 1.5L));
    evaluateAll(reference.samples, batchOptions(kal, 3.0L));
    const std::string qzc = folder.samples[0];
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto writer = std::make_shared<f::ResultSetWriter>(qzc, nullptr);
        EvaluationInput in = batchInput(qzc, batchOptions(kal, 3.0L), Detector::Concentration);
        saveResults(evaluate(in, {}, writer), false);
        writer->stamp();
        bool temporaryOfUnchanged = false;
        for (const auto& e : fs::directory_iterator(folder.dir.path())) {
            const std::string n = e.path().filename().string();
            if (!f::isResultSetTemporary(n)) continue;
            temporaryOfUnchanged = temporaryOfUnchanged || e.path().extension() == ".ev";
            if (e.path().extension() == ".cset") fs::rename(e.path(), f::companionPath(qzc, ".cset"));
        }
        // As if killed now.
        ::_exit(temporaryOfUnchanged && GetParam() ? 2 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an unchanged member was written";
    EXPECT_EQ(f::checkResultSet(qzc, f::ResultSetKind::Concentration).status, f::ResultSetState::NotWhole);
    {
        f::ResultSetWriter next(qzc, nullptr);
    }
    EXPECT_EQ(f::checkResultSet(qzc, f::ResultSetKind::Concentration).status, f::ResultSetState::Whole);
    const auto now = resultFiles(qzc), want = resultFiles(reference.samples[0]);
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::Concentration))
        EXPECT_EQ(now.at(std::string(e)).bytes, want.at(std::string(e)).bytes) << e;
    EXPECT_TRUE(leftovers(folder.dir.path()).empty());
}

// On a full disk a run that changes the results reports every sample and
// leaves the old sets whole; one that changes nothing succeeds when the
// temporaries are staged (it writes nothing); with room again the new
// results are written.
TEST_P(Rewrite, FullDiskKeepsTheOldSets)
{
    svxtest::ScratchMount disk(4 << 20);
    if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    std::vector<std::string> samples;
    for (const evaltest::Sample& s : made) {
        const std::string q = disk.file(fs::path(s.qzc).filename().string());
        fs::copy_file(s.qzc, q);
        fs::copy_file(f::companionPath(s.qzc, f::ext::Settings), f::companionPath(q, f::ext::Settings));
        samples.push_back(q);
    }
    evaluateAll(samples, batchOptions(kal, 1.5L));
    std::vector<std::map<std::string, ResultFile>> before;
    for (const std::string& q : samples) before.push_back(resultFiles(q));

    disk.fill();
    for (const SampleOutcome& out : evaluateSamples(samples, batchOptions(kal, 3.0L))) {
        ASSERT_FALSE(out.errors.empty()) << "a failed write was not reported";
        EXPECT_TRUE(out.csvLines.empty());
    }
    const std::vector<SampleOutcome> same = evaluateSamples(samples, batchOptions(kal, 1.5L));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (GetParam()) {
            EXPECT_TRUE(same[i].errors.empty()) << same[i].errors[0];
        }
        const auto now = resultFiles(samples[i]);
        ASSERT_EQ(now.size(), before[i].size());
        for (const auto& [e, file] : before[i]) EXPECT_EQ(now.at(e).bytes, file.bytes) << e;
        for (auto kind : {f::ResultSetKind::Concentration, f::ResultSetKind::LightScattering})
            EXPECT_EQ(f::checkResultSet(samples[i], kind).status, f::ResultSetState::Whole);
    }
    EXPECT_TRUE(leftovers(disk.path()).empty());
    expectStageEmpty();

    disk.free();
    evaluateAll(samples, batchOptions(kal, 3.0L));
    for (const std::string& q : samples)
        for (auto kind : {f::ResultSetKind::Concentration, f::ResultSetKind::LightScattering})
            EXPECT_EQ(f::checkResultSet(q, kind).status, f::ResultSetState::Whole);
    EXPECT_NE(resultFiles(samples[0]).at(".qzx").bytes, before[0].at(".qzx").bytes);
}

INSTANTIATE_TEST_SUITE_P(StagedAndBesideTheTargets, Rewrite, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Staged" : "BesideTargets"; });

// Stages whose lock is free (their process is gone) are removed with what
// they hold; a locked one (a live process) and other folders stay.
TEST(ResultSetStage, OrphanStagesAreRemoved)
{
    TempDir base;
    const fs::path orphan = base.path() / "elvano-stage-4242-abcdef", live = base.path() / "elvano-stage-17-ghijkl",
                   half = base.path() / ".elvano-new-99-mnopqr", other = base.path() / "elvano-other";
    for (const fs::path& d : {orphan / "0123456789abcdef", live / "fedcba9876543210", half, other})
        fs::create_directories(d);
    svxtest::writeText((orphan / "0123456789abcdef" / ".s.~rs-0123456789abcdef.qzx").string(), "x");
    svxtest::writeText((live / "fedcba9876543210" / ".s.~rs-fedcba9876543210.qzx").string(), "y");
    const int lock = ::open(live.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    f::resultset_detail::removeOrphanStages(base.path().string());
    EXPECT_FALSE(fs::exists(orphan));
    EXPECT_FALSE(fs::exists(half));
    EXPECT_TRUE(fs::exists(live / "fedcba9876543210" / ".s.~rs-fedcba9876543210.qzx"));
    EXPECT_TRUE(fs::exists(other));
    ::close(lock);
    f::resultset_detail::removeOrphanStages(base.path().string());
    EXPECT_FALSE(fs::exists(live));
}
