#include <gtest/gtest.h>

#include <QSettings>
#include <cmath>
#include <filesystem>

#include "files/core/rawdatafile.h"
#include "files/ui/instrumentimportdialog.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "resources/core/instrument_dialogs.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::platform;
using namespace elvano::platform::ui;
using namespace elvano::files;
using namespace elvano::files::ui;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

class InstrumentImportUi : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    test::ScriptedServices services;
    void SetUp() override { QSettings().remove(QStringLiteral("instrumentImport")); }
    void TearDown() override { QSettings().remove(QStringLiteral("instrumentImport")); }
    std::string copyArw(const char* rel, const char* as)
    {
        const std::string to = dir.file(as);
        fs::copy_file(svxtest::dataFile(rel), to);
        return to;
    }
};

// The preview shows the file as read, the columns and the chosen trace;
// Import writes the ".qzc" and the header and remembers the mapping.
TEST_F(InstrumentImportUi, PreviewThenImportOfAnArwExport)
{
    const std::string src = copyArw("gpcreader_waters_THF_PS_ELSD/calib_THF_3.arw", "ps5120.arw");
    const InstrumentTable table = readInstrumentTable(src);
    services.onDialog(160, [&](Dialog& d) {
        EXPECT_TRUE(d.text(elvano::resources::ImpLines).startsWith(QStringLiteral("\"SampleName\"\t\"Vial\"")));
        EXPECT_TRUE(d.text(elvano::resources::ImpLines).contains(QStringLiteral("\"PSt5120Da\"")));
        EXPECT_TRUE(d.text(elvano::resources::ImpSummary).contains(QStringLiteral("1200 rows from line 3, 2 columns")))
            << d.text(elvano::resources::ImpSummary).toStdString();
        EXPECT_EQ(d.items(elvano::resources::ImpColumns).size(), 2);
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpTime), 0);
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpConc), 1);
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpLalls), 0);  // none
        const auto& plot = static_cast<InstrumentImportDialog&>(d).plot();
        EXPECT_EQ(plot.traces().size(), 1u);
        EXPECT_EQ(plot.traces()[0].y.size(), table.rows());
        EXPECT_EQ(plot.traces()[0].y[500], static_cast<double>(table.columns[1][500]));
        EXPECT_TRUE(d.text(elvano::resources::ImpTarget).endsWith(q(dir.file("ps5120.qzc"))));
        d.setCurrentIndex(elvano::resources::ImpConcUnit, 1);  // mV
        EXPECT_TRUE(d.press(IDOK));
    });
    EXPECT_EQ(importInstrumentFile(nullptr, q(src)), q(dir.file("ps5120.qzc")));
    const auto records = readRawData(dir.file("ps5120.qzc"));
    ASSERT_EQ(records.size(), table.rows());
    EXPECT_EQ(records[700].y.value(), Real(table.columns[1][700] * 1e-3L).value());
    EXPECT_EQ(readImportedHeader(dir.file("ps5120.qzc")).front().second, "PSt5120Da");
    ASSERT_TRUE(rememberedMapping().has_value());
    EXPECT_EQ(rememberedMapping()->concUnit, SignalUnit::Millivolts);
    EXPECT_EQ(services.lastMessage().flags & 0xF0, mb::IconInformation);
}

// A mapping changed in the dialog is used and remembered for the next file;
// a mapping that does not fit keeps the dialog open; Cancel writes nothing.
TEST_F(InstrumentImportUi, TheMappingChosenIsUsedAndRemembered)
{
    const std::string a = dir.file("a.csv"), b = dir.file("b.csv");
    for (const std::string& f : {a, b})
        svxtest::writeText(f, "Time (s);RI (mV);LS (mV)\n0;1;10\n30;2;20\n60;3;30\n90;4;40\n");
    services.onDialog(160, [&](Dialog& d) {
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpTimeUnit), 1);  // s, from the name
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpLalls), 3);     // column 3
        d.setCurrentIndex(elvano::resources::ImpConc, 0);              // the time column: refused
        EXPECT_FALSE(d.press(IDOK));
        EXPECT_TRUE(services.lastMessage().text.contains(QStringLiteral("chosen twice")));
        d.setCurrentIndex(elvano::resources::ImpConc, 2);   // LS as concentration
        d.setCurrentIndex(elvano::resources::ImpLalls, 2);  // RI as light scattering
        const auto& plot = static_cast<InstrumentImportDialog&>(d).plot();
        ASSERT_EQ(plot.traces().size(), 2u);
        EXPECT_EQ(plot.traces()[0].y.back(), 40.0);
        EXPECT_TRUE(d.press(IDOK));
    });
    ASSERT_FALSE(importInstrumentFile(nullptr, q(a)).isEmpty());
    const auto r = readRawData(dir.file("a.qzc"));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[3].x.value(), Real(1.5L).value());
    EXPECT_EQ(r[3].y.value(), Real(40e-3L).value());
    EXPECT_EQ(r[3].z.value(), Real(4e-3L).value());

    services.onDialog(160, [&](Dialog& d) {
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpConc), 2);  // remembered
        EXPECT_EQ(d.currentIndex(elvano::resources::ImpLalls), 2);
        EXPECT_TRUE(d.press(IDCANCEL));
    });
    EXPECT_TRUE(importInstrumentFile(nullptr, q(b)).isEmpty());
    EXPECT_FALSE(fs::exists(dir.file("b.qzc")));
    EXPECT_FALSE(fs::exists(dir.file("b.hdr")));
    EXPECT_TRUE(services.unfinishedDialogs.empty());
}

// A source that cannot be read shows the refusal with its line, in the
// program's language, and opens no preview.
TEST_F(InstrumentImportUi, AnUnreadableSourceIsRefusedWithItsLine)
{
    const std::string bad = dir.file("bad.txt");
    svxtest::writeText(bad, "t\tRI\n0.1\t1\n0.2\t2\n0.3;3\n");
    for (int lang : {English, German}) {
        setLanguageOffset(lang);
        EXPECT_TRUE(importInstrumentFile(nullptr, q(bad)).isEmpty());
        const QString text = services.lastMessage().text;
        EXPECT_TRUE(text.contains(lang == German ? QStringLiteral("Zeile 4") : QStringLiteral("line 4")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(lang == German ? QStringLiteral("Es wurde keine Datei geschrieben.")
                                                 : QStringLiteral("No file was written.")));
    }
    setLanguageOffset(English);
    EXPECT_TRUE(services.dialogsRun.empty());
    EXPECT_FALSE(fs::exists(dir.file("bad.qzc")));
}

// The folder command: one file chosen through the file dialog service, one
// preview, every export of the folder written, the bad one listed.
TEST_F(InstrumentImportUi, AFolderIsImportedAtOnce)
{
    copyArw("gpcreader_waters_RI_PMMA/calib_2.arw", "r2.arw");
    copyArw("gpcreader_waters_RI_PMMA/calib_3.arw", "r3.arw");
    copyArw("gpcreader_waters_RI_PMMA/calib_4.arw", "r4.arw");
    svxtest::writeText(dir.file("broken.csv"), "time,signal\n1,2\n2,3\n3\n");
    svxtest::writeText(dir.file("notes.doc"), "not an export");
    services.answerFile(q(dir.file("r3.arw")));
    services.onDialog(160, [&](Dialog& d) {
        EXPECT_TRUE(d.text(elvano::resources::ImpTarget).contains(QStringLiteral("All 4 exports")));
        EXPECT_TRUE(d.press(IDOK));
    });
    runInstrumentFolderCommand(nullptr);
    ASSERT_EQ(services.fileRequests.size(), 1u);
    for (const char* f : {"r2.qzc", "r3.qzc", "r4.qzc"}) EXPECT_EQ(readRawData(dir.file(f)).size(), 1800u) << f;
    EXPECT_FALSE(fs::exists(dir.file("broken.qzc")));
    const QString text = services.lastMessage().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("3 measurements written."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("broken.csv: line 4"))) << text.toStdString();
}

// Two single-detector runs: the command asks for both files, the dialog
// merges with the offset given (a bad offset keeps it open), and the .qzc
// holds the concentration run's grid with the other trace moved and
// interpolated.
TEST_F(InstrumentImportUi, TwoDetectorRunsAreMergedWithTheOffsetGiven)
{
    const std::string ri = dir.file("ri.csv"), ls = dir.file("ls.txt");
    std::string a = "time (min),RI (mV)\n", b = "t (s)\tLS (V)\n";
    for (int i = 0; i <= 40; ++i) a += std::to_string(0.1 * i) + "," + std::to_string(i) + "\n";
    for (int i = 0; i <= 50; ++i) b += std::to_string(6 * i) + "\t" + std::to_string(3 + 0.5 * i) + "\n";
    svxtest::writeText(ri, a);
    svxtest::writeText(ls, b);
    services.answerFile(q(ri));
    services.answerFile(q(ls));
    services.onDialog(162, [&](Dialog& d) {
        auto& md = static_cast<MergeRunsDialog&>(d);
        EXPECT_EQ(md.merged().size(), 41u);  // offset 0: the whole grid
        d.setText(elvano::resources::MrgOffset, QStringLiteral("soon"));
        EXPECT_FALSE(d.press(IDOK));
        EXPECT_TRUE(services.lastMessage().text.contains(QStringLiteral("offset must be a number")));
        d.setText(elvano::resources::MrgOffset, QStringLiteral("0,25"));
        d.press(elvano::resources::MrgPreview);
        EXPECT_EQ(md.plot().traces().size(), 2u);
        EXPECT_TRUE(d.text(elvano::resources::MrgSummary).startsWith(QStringLiteral("38 common sampling points")))
            << d.text(elvano::resources::MrgSummary).toStdString();
        EXPECT_TRUE(d.press(IDOK));
    });
    runMergeDetectorRunsCommand(nullptr);
    ASSERT_EQ(services.fileRequests.size(), 2u);
    const auto r = readRawData(dir.file("ri.qzc"));
    ASSERT_EQ(r.size(), 38u);  // 0.3 .. 4.0 min: the grid points before 0.25 min precede the moved trace
    for (const SignalData& s : r) {
        // LS(t) = 3 + 0.5 * (60 t / 6) = 3 + 5 t, taken at t - 0.25.
        EXPECT_NEAR(s.z.value(), 3 + 5 * (s.x.value() - 0.25L), 1e-6L) << s.x.value();
        EXPECT_NEAR(s.y.value(), std::round(s.x.value() * 10) * 1e-3L, 1e-9L);
    }
    const auto header = readImportedHeader(dir.file("ri.qzc"));
    ASSERT_FALSE(header.empty());
    EXPECT_EQ(header.back().first, "Detector offset (min)");
}

}  // namespace
