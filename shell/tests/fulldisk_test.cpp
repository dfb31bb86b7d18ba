// Every writer of the program on a full disk and on a read-only file system:
// the failure is reported and the user's old file is kept byte for byte, with
// no temporary file left beside it.  A small tmpfs gives a real ENOSPC; it
// needs the superuser, so elsewhere these tests skip saying why.
#include <gtest/gtest.h>

#include <functional>

#include "chart/core/asciiexport.h"
#include "database/core/dbftable.h"
#include "database/tests/dbftestutil.h"
#include "files/core/calibrationfile.h"
#include "files/core/fileerror.h"
#include "files/core/keyvalue.h"
#include "platform/testing/scripted.h"
#include "shell/core/inifile.h"
#include "shell/core/report.h"
#include "shell/ui/desktop.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

namespace {

namespace files = elvano::files;

// A concentration summary that the report can read.
const char* const kQzw =
    "C:\\KAL\\PS.KAL\r\n"
    "0.002  1.00000000000000E+0000 0.050 100.000\r\n"
    "2.000 12.340 15.678 4 5\r\n"
    "0.100 0.200 0.300 0.400 0.500\r\n"
    "1.000 2.000\r\n"
    "  12345.6    154320    462960 12.50 3.00\r\n";

struct Writer {
    const char* name;
    const char* target;  // file name on the full disk
    const char* old;     // the user's old content of target (one the writer can read)
    // Makes the writer write target; returns whether it reported a failure
    // (by its return value or an exception of its documented type).
    std::function<bool(svxtest::ScratchMount&, const std::string& target)> failed;
};

bool throwsFileError(const std::function<void()>& f)
{
    try {
        f();
    } catch (const elvano::files::FileError&) {
        return true;
    }
    return false;
}

std::vector<Writer> writers()
{
    return {
        {"ELVANO.INI", "ELVANO.INI", "[Language]\r\n0\r\n",
         [](svxtest::ScratchMount& m, const std::string&) {
             return !elvano::shell::writeLanguageOffset(QString::fromStdString(m.path().string()), 100);
         }},
        {"desktop", "ELVANO.DSK", "an old desktop\r\n",
         [](svxtest::ScratchMount& m, const std::string& t) {
             elvano::platform::ui::test::ScriptedServices scripted;
             elvano::shell::ui::SvxFrame frame(QString::fromStdString(m.path().string()));
             return elvano::shell::ui::saveDesktop(frame, QString::fromStdString(t)) ==
                    elvano::shell::ui::DesktopResult::WriteFailed;
         }},
        {"ASCII export", "curve.asc", "an old export\r\n",
         [](svxtest::ScratchMount&, const std::string& t) {
             const Real x[3] = {Real(1), Real(2), Real(3)}, y[3] = {Real(4), Real(5), Real(6)};
             try {
                 elvano::chart::writeAsciiExport(t, x, y, 3);
             } catch (const elvano::chart::ExportError&) {
                 return true;
             }
             return false;
         }},
        {"calibration", "ps.kal", "12.0 5.0\r\n",
         [](svxtest::ScratchMount&, const std::string& t) {
             const elvano::files::CalibrationPoint pts[2] = {{Real(12), Real(5)}, {Real(14), Real(4)}};
             return throwsFileError(
                 [&] { elvano::files::writeCalibrationFile(t, pts, elvano::files::CalibrationLayout::Dialog); });
         }},
        {"evaluation settings", "run.setx", "# old settings\r\nmark-houwink.a = 0.7\r\n",
         [](svxtest::ScratchMount&, const std::string& t) {
             return throwsFileError([&] { elvano::files::updateKeyValues(t, {{"calibration.model", "poly3"}}); });
         }},
        {"report", "run.rpt", "an old report\r\n",
         [](svxtest::ScratchMount& m, const std::string&) {
             return throwsFileError([&] { elvano::shell::report::writeAnalysisReport(m.file("run.qzc")); });
         }},
    };
}

TEST(FullDisk, EveryWriterReportsTheFailureAndKeepsTheOldFile)
{
    for (const Writer& w : writers()) {
        svxtest::ScratchMount disk;
        if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
        const std::string target = disk.file(w.target);
        svxtest::writeText(disk.file("run.qzw"), kQzw);  // the report's input
        const std::string old = w.old;
        svxtest::writeText(target, old);
        const auto before = svxtest::listDirectory(disk.path());
        disk.fill();
        EXPECT_TRUE(w.failed(disk, target)) << w.name << " reported success on a full disk";
        disk.free();
        EXPECT_EQ(svxtest::readText(target), old) << w.name;
        EXPECT_EQ(svxtest::listDirectory(disk.path()), before) << w.name << " left a file behind";
    }
}

TEST(FullDisk, WritersSucceedAgainOnceThereIsRoom)
{
    // The same writers with room to spare: no failure, and the target holds
    // new content (so the test above cannot pass with writers that never write).
    for (const Writer& w : writers()) {
        svxtest::ScratchMount disk;
        if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
        const std::string target = disk.file(w.target);
        svxtest::writeText(disk.file("run.qzw"), kQzw);
        svxtest::writeText(target, w.old);
        EXPECT_FALSE(w.failed(disk, target)) << w.name;
        EXPECT_NE(svxtest::readText(target), w.old) << w.name;
    }
}

TEST(FullDisk, PackOfATableKeepsTheTable)
{
    svxtest::ScratchMount disk;
    if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    dbftest::TableDef def;
    def.fields = {{"PROBE", 'C', 200}};
    for (int i = 0; i < 40; ++i) def.records.push_back({i % 2 == 0, {"PS-" + std::to_string(i)}});
    const std::string path = disk.file("proben.qzd");
    svxtest::writeBytes(path, dbftest::tableBytes(def));
    const auto bytes = svxtest::readBytes(path);
    elvano::database::DbfTable t;
    ASSERT_TRUE(t.Open(path)) << t.ErrorText();
    disk.fill();
    t.Pack();
    EXPECT_TRUE(t.Error());
    disk.free();
    t.Close();
    EXPECT_EQ(svxtest::readBytes(path), bytes);
    EXPECT_EQ(svxtest::listDirectory(disk.path()), std::vector<std::string>{"proben.qzd"});
}

TEST(ReadOnlyFileSystem, ATableIsShownButNotChanged)
{
    svxtest::ScratchMount disk;
    if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    dbftest::TableDef def;
    def.fields = {{"PROBE", 'C', 12}};
    def.records = {{false, {"PS-1"}}, {true, {"PS-2"}}};
    const std::string path = disk.file("proben.qzd");
    svxtest::writeBytes(path, dbftest::tableBytes(def));
    const auto bytes = svxtest::readBytes(path);
    ASSERT_TRUE(disk.remountReadOnly());

    elvano::database::DbfTable t;
    ASSERT_TRUE(t.Open(path)) << t.ErrorText();
    EXPECT_TRUE(t.IsReadOnly());
    t.First();
    EXPECT_EQ(elvano::database::TrimRight(t.GetField(1)), "PS-1");
    const std::function<void()> edits[] = {
        [&] { t.PutField(1, "X"); }, [&] { t.Append(); }, [&] { t.Insert(); }, [&] { t.Delete(); }, [&] { t.Pack(); },
    };
    for (const auto& edit : edits) {
        edit();
        EXPECT_TRUE(t.Error());
        EXPECT_NE(t.ErrorText().find("reading only"), std::string::npos) << t.ErrorText();
    }
    t.Close();
    EXPECT_FALSE(t.Error()) << t.ErrorText();
    EXPECT_EQ(svxtest::readBytes(path), bytes);
}

}  // namespace
