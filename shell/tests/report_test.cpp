/*
 * Tests the analysis report from the text of the evaluation's summary files up to the menu
 * command. A Sample lays out run7.qzc with its .qzw and .qzr summaries in a temporary directory;
 * writeAnalysisReport finds them by that name, writes run7.rpt and returns what kind of report it
 * could make. The concentration summary is required and the light-scattering one only extends the
 * report, which is why most checks compare either the whole of expectedReport or its first 29
 * lines. Further tests commit result sets through ResultSetWriter, to show that members of
 * different evaluations are not combined. The last group runs the command with scripted services
 * and looks at the editor launches and messages.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <filesystem>
#include <functional>
#include <map>

#include "files/core/family.h"
#include "files/core/resultset.h"
#include "files/core/textfile.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"
#include "shell/core/report.h"
#include "shell/ui/reportcommand.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using namespace elvano::shell::report;
namespace fs = std::filesystem;

namespace {

// As the evaluation writes them for a loop of 100 ul, 2 mg/ml, a flow of
// 1 ml/min and a detector lag of 100 ul (25 ul for the light scattering):
// the lag scaled by 1e-6 and the injected mass in grams.
const char* const kQzw =
    "C:\\KAL\\PS.KAL\r\n"
    "1.00000000000000E-0004  1.00000000000000E+0000 2.00000000000000E-0004 100.000\r\n"
    "2.000 12.340 15.678 4 5\r\n"
    "0.100 0.200 0.300 0.400 0.500\r\n"
    "1.000 2.000\r\n"
    "  12345.6    154320    462960 12.50 3.00\r\n";

// The light-scattering summary. Its third line ends in the baseline kinds 0 and 3: kind 0 has no
// model line and kind 3 has one of four numbers, so a single model line stands before the
// averages.
const char* const kQzr =
    "2.50000000000000E-0005 1.000 2.00000000000000E-0004 100.000\r\n"
    "250.000 1.500 1.333 0.142 0.00012 7.000 3.000\r\n"
    "  1.50000000000000E+0000 13.000 16.500 0 3\r\n"
    "1.000 2.000 3.000 4.000\r\n"
    "   100000    250000    500000 0.987 2.50 2.00\r\n";

const std::string U80(80, '_');

// The report of the two summaries above, line by line: each run parameter
// as it was entered, in the unit of its label.
std::vector<std::string> expectedReport(const std::string& sample)
{
    // Values are converted back from the summary: the lag 1E-4 times 1E6 gives 100 µl, and the
    // mass 2E-4 g gives 0.2 mg. The sample concentration is a quotient, 0.2 mg in a loop of 100
    // µl, or 0.1 ml, which is 2 mg/ml. The integral 0.987 is printed without decimals and so
    // appears as 1.
    return {
        "",
        "                      E L V A N O 4 Windows Analysis Report",
        "                      _____________________________________",
        "",
        U80,
        "",
        "                         CONCENTRATION SIGNAL PARAMETERS                        ",
        U80,
        "",
        "            Calibration-File:C:\\KAL\\PS.KAL",
        "            Sample-File     :" + sample,
        "",
        "      Loop Volume / µl     :100.00         Injected mass  / mg    :0.20000000",
        "      Flow Rate   / ml/min :1.00           Detector Lag   / µl    :100.00000000",
        "      Signal - Noise Ratio :2.00           Sample Conc.   / mg/ml :2.00000000",
        "      Baslinetype left     :4              Baselinetype right     :5",
        "      Peak Start  / ml     :12.34          Peak End       / ml    :15.68",
        "",
        "                             Mn :    12346",
        "                             Mw :   154320",
        "                             Mz :   462960",
        "",
        "                      Polydispersity Mw/Mn :12.50",
        "                      Polydispersity Mz/Mw :3.00",
        "",
        U80,
        "",
        "                              LALLS SIGNAL PARAMETERS                        ",
        U80,
        "",
        "",
        "      G0 / mV              :250.00          Refractive Index       :1.33",
        "      Attenuation Constant :1.50           Dn/Dc / ml/g           :0.14",
        "      Signal - Noise Ratio :1.50           A2    / ml*mol/g²      :0.00012000",
        "      Detector Lag / µl    :25.00           Scattering Angle       :7.00",
        "      Baslinetype left     :0              Baselinetype right     :3",
        "      Peak Start  / ml     :13.00          Peak End       / ml    :16.50",
        "",
        "                             Mn :   100000",
        "                             Mw :   250000",
        "                             Mz :   500000",
        "                    Int E(v) dv :        1",
        "",
        "                      Polydispersity Mw/Mn :2.50",
        "                      Polydispersity Mz/Mw :2.00",
        "",
        U80,
        "",
        "      Comment:",
    };
}

// A sample in a directory of its own, with either summary left out on request. The member dir has
// to stay first: members are initialised in the order of declaration, and both paths are made from
// it.
struct Sample {
    svxtest::TempDir dir;
    std::string raw = dir.file("run7.qzc");
    std::string rpt = dir.file("run7.rpt");
    Sample(bool withQzw = true, bool withQzr = true)
    {
        // The raw file may be empty, as the report takes its values from the summaries and uses
        // this path for the names and for the Sample-File line.
        svxtest::writeText(raw, "");
        if (withQzw) svxtest::writeText(dir.file("run7.qzw"), kQzw);
        if (withQzr) svxtest::writeText(dir.file("run7.qzr"), kQzr);
    }
};

TEST(ReportFields, FixedPointWithMinimumWidth)
{
    // The width w is a minimum: 12345.6 with width 9 and no decimals is rounded and padded to "
    // 12346", while the ten digits of 1234567890 are printed in full and not cut.
    struct {
        long double v;
        int w, d;
        const char* text;
    } cases[] = {
        {12.5L, 4, 2, "12.50"},         {3.0L, 4, 2, "3.00"},    {12345.6L, 9, 0, "    12346"},
        {0.5L, 4, 2, "0.50"},           {-1.25L, 4, 2, "-1.25"}, {1234567890.0L, 9, 0, "1234567890"},
        {0.00012L, 4, 8, "0.00012000"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixedField(c.v, c.w, c.d), c.text) << static_cast<double>(c.v);
    // A quotient without a divisor.
    EXPECT_EQ(fixedField(std::numeric_limits<long double>::quiet_NaN(), 4, 2), " n/a");
}

TEST(Report, CompleteReportFromBothSummaries)
{
    Sample s;
    const ReportOutcome out = writeAnalysisReport(s.raw);
    EXPECT_EQ(out.kind, ReportKind::Complete);
    EXPECT_EQ(out.reportPath, s.rpt);
    EXPECT_EQ(elvano::files::readTextLines(s.rpt), expectedReport(s.raw));
    // Every line ends in CR LF, the last one too.
    const std::string text = svxtest::readText(s.rpt);
    // The last 16 characters: six blanks, the eight of "Comment:" and the CR LF.
    EXPECT_EQ(text.substr(text.size() - 16), "      Comment:\r\n");
    std::size_t crlf = 0;
    // readTextLines gives the lines without their ends, so the ends are counted in the raw text.
    // The search goes on behind each pair; 49 pairs match the 49 lines of expectedReport.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++crlf;
    EXPECT_EQ(crlf, 49u);
    // The first LF must belong to the first CR LF. As the first report line is empty, the pair
    // stands at positions 0 and 1.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);
}

TEST(Report, WithoutLallsSummaryOnlyTheConcentrationPart)
{
    Sample s(true, false);
    const ReportOutcome out = writeAnalysisReport(s.raw);
    EXPECT_EQ(out.kind, ReportKind::ConcentrationOnly);
    const auto all = expectedReport(s.raw);
    // The first 29 lines reach down to the LALLS heading and the rule under it, so a report
    // without light-scattering results still ends with that heading, but with no values below it.
    EXPECT_EQ(elvano::files::readTextLines(s.rpt), std::vector<std::string>(all.begin(), all.begin() + 29));
}

TEST(Report, NoReportWithoutAReadableConcentrationSummary)
{
    // Each row spoils the concentration summary in one way. Kinds 5 and 5 take two lines of two
    // numbers before the averages, which is why "no averages line" has nothing left to read, and
    // kind 4 needs five numbers where its row has four.
    struct {
        const char* name;
        const char* qzw;  // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"short", "C:\\PS.KAL\r\n0.002 1.0 0.05 100\r\n"},
        {"a word among the numbers", "C:\\PS.KAL\r\n0.002 flow 0.05 100\r\n2 12 15 5 5\r\n1 2\r\n1 2\r\n1 2 3 4 5\r\n"},
        {"a kind with a fraction", "C:\\PS.KAL\r\n0.002 1 0.05 100\r\n2 12 15 5.0 5\r\n1 2\r\n1 2\r\n1 2 3 4 5\r\n"},
        {"model line short of numbers",
         "C:\\PS.KAL\r\n0.002 1 0.05 100\r\n2 12 15 4 5\r\n1 2 3 4\r\n1 2\r\n1 2 3 4 5\r\n"},
        {"no averages line", "C:\\PS.KAL\r\n0.002 1 0.05 100\r\n2 12 15 5 5\r\n1 2\r\n1 2\r\n"},
        {"a value beyond the real range",
         "C:\\PS.KAL\r\n1E40 1 0.05 100\r\n2 12 15 5 5\r\n1 2\r\n1 2\r\n1 2 3 4 5\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The light-scattering summary is present and good, so the concentration summary alone
        // decides that there is no report.
        Sample s(false, true);
        if (c.qzw) svxtest::writeText(s.dir.file("run7.qzw"), c.qzw);
        svxtest::writeText(s.rpt, "old report\r\n");
        const ReportOutcome out = writeAnalysisReport(s.raw);
        EXPECT_EQ(out.kind, ReportKind::None);
        // Nothing written: an older report stays as it was.
        EXPECT_EQ(svxtest::readText(s.rpt), "old report\r\n");
    }
}

TEST(Report, BaselineKindDecidesTheModelLines)
{
    // kinds, the model lines between line 3 and the averages; valid or not.
    struct {
        // Kind 4 takes a line of five numbers, kind 5 one of two, and kinds 1, 2 and 3 one of
        // four. The lines follow in the order left, right, so 4/5 and 5/4 need them the other way
        // round.
        int left, right;
        const char* models;
        bool valid;
    } cases[] = {
        {4, 5, "1 2 3 4 5\r\n1 2\r\n", true},
        {5, 4, "1 2\r\n1 2 3 4 5\r\n", true},
        {1, 2, "1 2 3 4\r\n1 2 3 4\r\n", true},
        {3, 0, "1 2 3 4\r\n", true},  // kind 0 writes no line
        {0, 7, "", true},             // neither does an unknown kind
        {5, 5, "1 2\r\n", false},     // the averages are taken for the right model
        {4, 4, "1 2 3 4\r\n1 2 3 4 5\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "/" + std::to_string(c.right));
        // The averages line is added to every row. With 5/5 and one model line, the right side
        // uses it up as its own model, and no averages remain.
        const std::string text = "C:\\PS.KAL\r\n0.002 1 0.05 100\r\n2 12 15 " + std::to_string(c.left) + " " +
                                 std::to_string(c.right) + "\r\n" + c.models + "20000 40000 60000 2.00 1.50\r\n";
        const auto summary = parseConcentrationSummary(elvano::files::splitTextLines(text));
        // The ASSERT also protects the accesses below, because an invalid summary is an empty
        // optional.
        ASSERT_EQ(summary.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(summary->leftKind, c.left);
        EXPECT_EQ(summary->rightKind, c.right);
        // The first and third averages show that reading went on at the right line after the model
        // lines were taken.
        EXPECT_EQ(summary->mn.value(), 20000);
        EXPECT_EQ(summary->mz.value(), 60000);
    }
}

TEST(Report, MalformedLallsSummaryEndsTheReportAfterTheConcentrationPart)
{
    Sample s;
    // The second line has six numbers where kQzr has seven, and the lines after it are absent.
    // Such a file counts like a missing one: the report is still written, but without these
    // values.
    svxtest::writeText(s.dir.file("run7.qzr"), "0.002 1.000 0.050 100.000\r\n250 1.5 1.333 0.142 0.0001 7\r\n");
    EXPECT_EQ(writeAnalysisReport(s.raw).kind, ReportKind::ConcentrationOnly);
    EXPECT_EQ(elvano::files::readTextLines(s.rpt).size(), 29u);
}

TEST(Report, SummariesUnderUpperCaseExtensionsAreFound)
{
    Sample s(false, false);
    svxtest::writeText(s.dir.file("run7.QZW"), kQzw);
    svxtest::writeText(s.dir.file("run7.QZR"), kQzr);
    svxtest::writeText(s.dir.file("run7.RPT"), "old\r\n");
    const ReportOutcome out = writeAnalysisReport(s.raw);
    EXPECT_EQ(out.kind, ReportKind::Complete);
    // An existing report is replaced under the name it already has, so run7.RPT is written again.
    EXPECT_EQ(out.reportPath, s.dir.file("run7.RPT"));
    EXPECT_EQ(elvano::files::readTextLines(out.reportPath), expectedReport(s.raw));
    // Holds only where the file system keeps letter cases apart; elsewhere the upper-case file
    // would be found under this name too.
    EXPECT_FALSE(fs::exists(s.rpt));
}

TEST(Report, LongCalibrationNameIsCutAt128Characters)
{
    std::string name = "D:\\";
    for (int i = 0; i < 137; ++i) name += "ä";  // two bytes each
    // Both kinds are 0, so no model line is expected and the averages follow directly.
    const std::string text = name + "\r\n0.002 1 0.05 100\r\n2 12 15 0 0\r\n1 2 3 4 5\r\n";
    const auto summary = parseConcentrationSummary(elvano::files::splitTextLines(text));
    ASSERT_TRUE(summary);
    // The limit counts characters, not bytes: the three of the drive part and 125 of the 137
    // umlauts make 128. At two bytes each, those 125 take 250 bytes, hence the 2 * 125.
    EXPECT_EQ(summary->calibrationFile, "D:\\" + std::string(name.begin() + 3, name.begin() + 3 + 2 * 125));
}

TEST(Report, ZeroDivisorsGiveNoNumber)
{
    Sample s(false, false);
    // The loop volume, the last number of the second line, is 0, and so are Mn and Mw. The
    // concentration would be divided by the loop, Mw by Mn and Mz by Mw.
    svxtest::writeText(s.dir.file("run7.qzw"), "C:\\PS.KAL\r\n0.002 1 0.05 0\r\n2 12 15 0 0\r\n0 0 500 0 0\r\n");
    ASSERT_EQ(writeAnalysisReport(s.raw).kind, ReportKind::ConcentrationOnly);
    const auto lines = elvano::files::readTextLines(s.rpt);
    // The indices count from 0, so this is the 15th line. The stored ratios of this summary are
    // both 0, yet " n/a" is expected for them below: the quotients come from the averages.
    EXPECT_EQ(lines[14], "      Signal - Noise Ratio :2.00           Sample Conc.   / mg/ml : n/a");
    EXPECT_EQ(lines[22], "                      Polydispersity Mw/Mn : n/a");
    EXPECT_EQ(lines[23], "                      Polydispersity Mz/Mw : n/a");
}

// The concentration members as temporaries of the writer: the eluogram
// given, the summary kQzw, something for the others.
void writeConcentrationMembers(elvano::files::ResultSetWriter& w, const std::string& qzx)
{
    namespace f = elvano::files;
    // Holds just the members whose content matters to a test; the loop below gives "other" to the
    // rest.
    const std::map<std::string_view, std::string> contents = {{f::ext::ElutionVolume, qzx},
                                                              {f::ext::Eluogram, ""},
                                                              {f::ext::Distribution, "distribution"},
                                                              {f::ext::ConcResults, kQzw}};
    // A temporary is written for every member that the set names, so a member added to the set
    // later is covered without a change here.
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::Concentration))
        svxtest::writeText(w.temporary(e), contents.count(e) ? contents.at(e) : std::string("other"));
}

// Both result sets of the sample written as the evaluation writes them.
void writeSets(const Sample& s, const std::string& qzx = "eluogram")
{
    namespace f = elvano::files;
    {
        // The first writer is committed and gone before the second starts, because the
        // light-scattering set refers to a file of the concentration set, which has to be in place
        // by then.
        f::ResultSetWriter w(s.raw, nullptr);
        writeConcentrationMembers(w, qzx);
        w.addSet(f::ResultSetKind::Concentration);
        w.commit();
    }
    f::ResultSetWriter w(s.raw, nullptr);
    const std::map<std::string_view, std::string> contents = {{f::ext::LallsMass, "masses"},
                                                              {f::ext::DesmearTrace, "trace"},
                                                              {f::ext::PeakLine, "line"},
                                                              {f::ext::LallsResults, kQzr}};
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::LightScattering))
        svxtest::writeText(w.temporary(e), contents.count(e) ? contents.at(e) : std::string("other"));
    // ElutionVolume is named as the file this set was made from. That ties the light-scattering
    // results to one concentration run: if run7.qzx changes later, they count as outdated.
    w.addSet(f::ResultSetKind::LightScattering, {f::ext::ElutionVolume});
    w.commit();
}

// Results that do not come from one evaluation are never combined: mixed
// concentration results give no report, mixed or outdated light-scattering
// results a concentration part only, each with the member named.
TEST(Report, SaysSoWhenResultsDoNotComeFromOneEvaluation)
{
    // Both sets are first written properly, then change spoils one thing. Damage to a
    // concentration member gives NotWhole, damage on the light-scattering side gives
    // ConcentrationOnly, and the reason must name the file concerned.
    struct {
        const char* name;
        std::function<void(const Sample&)> change;  // after both sets are written
        ReportKind kind;
        const char* named;  // in the reason; null: no reason
    } cases[] = {
        {"whole", [](const Sample&) {}, ReportKind::Complete, nullptr},
        {"distribution of another run", [](const Sample& s) { svxtest::writeText(s.dir.file("run7.qzm"), "other"); },
         ReportKind::NotWhole, "run7.qzm"},
        {"summary missing", [](const Sample& s) { fs::remove(s.dir.file("run7.ev")); }, ReportKind::NotWhole,
         "run7.ev"},
        {"light-scattering masses of another run",
         [](const Sample& s) { svxtest::writeText(s.dir.file("run7.qzy"), "other"); }, ReportKind::ConcentrationOnly,
         "run7.qzy"},
        {"concentration evaluated again since", [](const Sample& s) { writeSets(s, "new eluogram"); },
         ReportKind::Complete, nullptr},
        {"light-scattering results of an earlier concentration run",
         [](const Sample& s) {
             namespace f = elvano::files;
             // Only the concentration set is written again, with another eluogram. Each set is
             // whole in itself, but the light-scattering results were made from the earlier
             // run7.qzx. The row before this one renews both sets and therefore stays complete.
             f::ResultSetWriter w(s.raw, nullptr);
             writeConcentrationMembers(w, "new eluogram");
             w.addSet(f::ResultSetKind::Concentration);
             w.commit();
         },
         ReportKind::ConcentrationOnly, "run7.qzx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sample s(false, false);
        writeSets(s);
        c.change(s);
        // The old text makes a report that was not written distinguishable from one that was.
        svxtest::writeText(s.rpt, "old report\r\n");
        const ReportOutcome out = writeAnalysisReport(s.raw);
        EXPECT_EQ(out.kind, c.kind);
        if (c.named) {
            // The reason exists in both languages, and the file name has to appear in each.
            EXPECT_NE(out.reason.find(c.named), std::string::npos) << out.reason;
            EXPECT_NE(out.reasonGerman.find(c.named), std::string::npos) << out.reasonGerman;
        } else {
            EXPECT_TRUE(out.reason.empty()) << out.reason;
        }
        // NotWhole must leave the old report alone; the other two kinds replace it, with all 49
        // lines or with the first 29.
        const auto all = expectedReport(s.raw);
        if (c.kind == ReportKind::NotWhole)
            EXPECT_EQ(svxtest::readText(s.rpt), "old report\r\n");
        else
            EXPECT_EQ(elvano::files::readTextLines(s.rpt),
                      c.kind == ReportKind::Complete ? all : std::vector<std::string>(all.begin(), all.begin() + 29));
    }
}

// ---- the frame command

using svxtest::EditorSetting;

TEST(ReportCommand, AsksForTheSampleWritesAndOpensTheReport)
{
    elvano::platform::ui::test::ScriptedServices scripted;
    EditorSetting editor;
    Sample s;
    // The sample lies outside the frame's working directory, so the report has to follow the
    // chosen file and not the frame.
    svxtest::TempDir work;
    elvano::shell::ui::SvxFrame frame(QString::fromStdString(work.path().string()));
    scripted.answerFile(QString::fromStdString(s.raw));
    frame.sendCommand(Command::GenerateReport);
    ASSERT_EQ(scripted.fileRequests.size(), 1u);
    // The request is recorded by the script, which lets the test check the mode and the filter
    // that a user would see in the file dialog.
    const auto& req = scripted.fileRequests[0];
    EXPECT_EQ(req.mode, elvano::platform::ui::FileDialogRequest::Open);
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].name, QStringLiteral("Elvano Input Files"));
    EXPECT_EQ(req.filters[0].pattern, QStringLiteral("*.qzc"));
    ASSERT_EQ(scripted.launches.size(), 1u);
    EXPECT_EQ(scripted.launches[0].program, QStringLiteral("/bin/true"));
    // The editor gets the path of the finished report as its one argument.
    EXPECT_EQ(scripted.launches[0].arguments, QStringList{QString::fromStdString(s.rpt)});
    EXPECT_TRUE(scripted.messages.empty());
    EXPECT_EQ(elvano::files::readTextLines(s.rpt), expectedReport(s.raw));
}

TEST(ReportCommand, GermanProgramWritesTheSameEnglishReport)
{
    elvano::platform::ui::test::ScriptedServices scripted;
    EditorSetting editor;
    Sample s;
    scripted.answerFile(QString::fromStdString(s.raw));
    // Called directly, without a frame or parent window. The language reaches the dialogs and
    // messages, while the report keeps its English labels.
    elvano::shell::ui::generateReport(nullptr, elvano::platform::German);
    EXPECT_EQ(elvano::files::readTextLines(s.rpt), expectedReport(s.raw));
    EXPECT_EQ(scripted.launches.size(), 1u);
}

TEST(ReportCommand, IncompleteOrMissingResultsOpenNoEditor)
{
    elvano::platform::ui::test::ScriptedServices scripted;
    EditorSetting editor;
    // A concentration part alone is written to disk but not opened in the editor; the user gets a
    // message instead.
    Sample onlyConc(true, false);
    scripted.answerFile(QString::fromStdString(onlyConc.raw));
    elvano::shell::ui::generateReport(nullptr, elvano::platform::English);
    EXPECT_TRUE(fs::exists(onlyConc.rpt));
    // Here the concentration summary is the missing one, so no report file appears at all,
    // although the light-scattering summary exists.
    Sample none(false, true);
    scripted.answerFile(QString::fromStdString(none.raw));
    elvano::shell::ui::generateReport(nullptr, elvano::platform::English);
    EXPECT_FALSE(fs::exists(none.rpt));
    scripted.cancelFile();
    elvano::shell::ui::generateReport(nullptr, elvano::platform::English);
    // Three requests but two messages: the cancelled dialog was shown and then ended the command
    // quietly.
    EXPECT_EQ(scripted.fileRequests.size(), 3u);
    EXPECT_TRUE(scripted.launches.empty());
    // The user is told why no report opened; a cancelled dialog says nothing.
    ASSERT_EQ(scripted.messages.size(), 2u);
    // Each message names the extension of the summary that was missing, in the order of the runs.
    EXPECT_TRUE(scripted.messages[0].text.contains(QStringLiteral("(.qzr)")));
    EXPECT_TRUE(scripted.messages[1].text.contains(QStringLiteral("(.qzw)")));
    EXPECT_EQ(scripted.messages[1].flags, elvano::platform::ui::mb::IconInformation);
}

TEST(ReportCommand, FailedWriteIsReportedAndOpensNothing)
{
    elvano::platform::ui::test::ScriptedServices scripted;
    EditorSetting editor;
    Sample s;
    // A folder where the report should go cannot be replaced by a file.
    fs::create_directory(s.rpt);
    scripted.answerFile(QString::fromStdString(s.raw));
    elvano::shell::ui::generateReport(nullptr, elvano::platform::English);
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.messages[0].caption, QStringLiteral("Error"));
    // The message has to name the path that could not be written, so that the user can find the
    // obstacle.
    EXPECT_TRUE(scripted.messages[0].text.startsWith(QStringLiteral("The report ") + QString::fromStdString(s.rpt)));
    EXPECT_TRUE(scripted.launches.empty());
    // The failed attempt must leave what stood at the target as it was.
    EXPECT_TRUE(fs::is_directory(s.rpt));
}

}  // namespace
