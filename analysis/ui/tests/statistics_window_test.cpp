// The statistics window: charts, tests with their result dialogs, the
// shared probability, the mouse readout, the menu rules, colours, font and
// copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <cmath>
#include <filesystem>
#include <optional>

#include "analysis/ui/baselinedialogs.h"
#include "analysis/ui/statisticswindow.h"
#include "analysis/ui/tests/testwindows.h"
#include "chart/ui/printer.h"
#include "files/core/histogramfile.h"
#include "platform/testing/scripted.h"
#include "resources/core/analysis_dialogs.h"
#include "resources/core/commandregister.h"
#include "shell/ui/statusstrip.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using elvano::resources::Command;

using namespace elvano::analysis;

using namespace elvano::analysis::ui;
using namespace analysistest;
using elvano::platform::IDOK;
using elvano::platform::ui::Dialog;

namespace {

// Both lists have 25 classes, the number that the window is expected to report. The left counts
// add up to 68 with a largest count of 7, the right ones to 90 with a largest count of 10; axis
// ends, percentages and the painted bar below depend on these numbers.
const std::vector<int> leftCounts = {0, 1, 1, 2, 3, 4, 5, 6, 7, 7, 6, 6, 5, 4, 3, 3, 2, 1, 1, 0, 0, 1, 0, 0, 0};
const std::vector<int> rightCounts = {0, 0, 1, 1, 2, 2, 3, 5, 6, 8, 9, 10, 10, 9, 7, 6, 4, 3, 2, 1, 1, 0, 0, 0, 0};

// Turns a list of counts into histogram records. The list counts from 0 and the two arrays from 1,
// so entry i goes to index i + 1. The class values start at -0.012 and rise by 0.001, which puts 0
// at index 13. Entries past the list stay zero.
std::vector<BaseLineData> recordsOf(const std::vector<int>& counts)
{
    intervall z{};
    zahlarray m{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        z[long(i + 1)] = Integer(counts[i]);
        m[long(i + 1)] = -0.012L + 0.001L * double(i);
    }
    return histogramRecords(z, m, int(counts.size()));
}

// Holds what every window test needs. Members are destroyed in reverse order, so the frame goes
// first, while the scripted services and the temporary directory still exist. The window is a
// plain pointer that the fixture does not delete.
struct Fixture {
    svxtest::TempDir dir;
    elvano::platform::ui::test::ScriptedServices services;
    std::unique_ptr<RecordingFrame> frame;
    StatisticsWindow* window = nullptr;

    Fixture()
    {
        frame = std::make_unique<RecordingFrame>(QString::fromStdString(dir.path().string()));
        frame->resize(1000, 800);
        frame->show();
        const std::string sample = dir.file("s.qzc");
        // The histogram file names are derived from the sample path and the signal kind. The same
        // pair is given to openNoiseStatistics below, so the window finds the files written here.
        const SampleFiles files = sampleFiles(sample, SignalKind::Concentration);
        elvano::files::writeHistogram(files.leftHistogram, recordsOf(leftCounts));
        elvano::files::writeHistogram(files.rightHistogram, recordsOf(rightCounts));
        // The histograms must be on disk before this call. The result can be null, and each test
        // asserts that it is not before using it.
        window = openNoiseStatistics(frame.get(), QString::fromStdString(sample), SignalKind::Concentration);
    }
};

std::string str(const QString& s) { return s.toStdString(); }

}  // namespace

TEST(StatisticsWindow, FourChartsWithTheirRangesTitlesAndCurves)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    struct Expected {
        int left, top;
        const char *title, *xTitle, *yTitle;
        double yTo, yStep;
    };
    // Largest counts 7 and 10: the axes end at 10 and 10.
    const Expected e[4] = {
        {10, 10, "Left Signal Side Noise Statistics", "Intervall - Nr.:", "Nr.:", 10, 5},
        {400, 10, "Right Signal Side Noise Statistics", "Intervall - Nr.:", "Nr.:", 10, 5},
        {10, 285, "Left Signal Side Integral Distribution", "Intervall - Nr.:", "    [%]", 100, 25},
        {400, 285, "Right Signal Side Integral Distribution", "Intervall - Nr.:", "   [%]", 100, 25},
    };
    const NoiseStatistics& st = f.window->statistics();
    // This is an assertion that stops the test because the loops below index 25 classes.
    ASSERT_EQ(st.classes, 25);
    // The window opens large enough for its charts.
    EXPECT_GE(f.window->width(), 790);
    EXPECT_GE(f.window->height(), 570);
    // Charts 0 and 1 show the counts, 2 and 3 the running percentages; even numbers are the left
    // side and odd ones the right. The conditions c < 2 and c % 2 below rest on this order.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const elvano::chart::Diagram& d = f.window->diagram(c);
        EXPECT_EQ(d.left(), e[c].left);
        EXPECT_EQ(d.top(), e[c].top);
        EXPECT_EQ(d.width(), 380);
        EXPECT_EQ(d.height(), 275);
        EXPECT_EQ(str(d.title()), e[c].title);
        EXPECT_EQ(str(d.xTitle()), e[c].xTitle);
        EXPECT_EQ(str(d.yTitle()), e[c].yTitle);
        EXPECT_EQ(double(d.xFrom()), 0);
        EXPECT_EQ(double(d.xTo()), 25);
        EXPECT_EQ(double(d.yTo()), e[c].yTo);
        EXPECT_EQ(double(d.xIncrement()), 5);
        EXPECT_EQ(double(d.yIncrement()), e[c].yStep);
        EXPECT_EQ(d.flags(), 29);

        const elvano::chart::DiagramSeries* measured = d.findSeries(f.window->measuredSeries(c));
        const elvano::chart::DiagramSeries* fitted = d.findSeries(f.window->fittedSeries(c));
        // Both lookups return pointers, and a missing series would be dereferenced in the next
        // lines.
        ASSERT_TRUE(measured && fitted);
        EXPECT_EQ(measured->kind, c < 2 ? elvano::chart::KindBars : elvano::chart::KindLine);
        if (c < 2) {
            EXPECT_EQ(measured->size, 50);
        }
        EXPECT_EQ(fitted->kind, elvano::chart::KindLine);
        ASSERT_EQ(measured->points.size(), 25u);
        ASSERT_EQ(fitted->points.size(), 25u);
        const SideNoise& s = c % 2 == 0 ? st.left : st.right;
        const std::vector<int>& counts = c % 2 == 0 ? leftCounts : rightCounts;
        // For the integral charts the expected value is the running share of all counts. Left
        // class 9 has a running sum of 29 out of 68, which gives 42.65 percent.
        double run = 0, total = 0;
        for (int v : counts) total += v;
        for (int i = 1; i <= 25; ++i) {
            run += counts[std::size_t(i - 1)];
            EXPECT_EQ(measured->points[std::size_t(i - 1)].X.value(), i);
            const double my = c < 2 ? counts[std::size_t(i - 1)] : 100 * run / total;
            EXPECT_NEAR(double(measured->points[std::size_t(i - 1)].Y.value()), my, 1e-9);
            // The fitted curve has to be the very value from the statistics, so it is compared
            // without a tolerance. The points count from 0, but gauss and gaussSum count from 1.
            EXPECT_TRUE(fitted->points[std::size_t(i - 1)].Y.identical(c < 2 ? s.gauss[i] : s.gaussSum[i]));
        }
    }
}

// The expected numbers come from calling runNoiseTest directly; the window is then sent the
// matching command and the texts of its dialog are compared with them. Both languages run through
// the same rows, since the dialog number and the decision words are all that differ.
TEST(StatisticsWindow, EachTestShowsItsDialogWithStatisticsProbabilitiesAndDecisions)
{
    struct Case {
        int command;
        NoiseTest test;
        int dialog;
    };
    const std::vector<Case> cases = {{47, NoiseTest::ChiSquare, 122},
                                     {3, NoiseTest::TTest, 123},
                                     {2, NoiseTest::FTest, 124},
                                     {48, NoiseTest::KolmogorovSmirnov, 125},
                                     {49, NoiseTest::Drift, 126}};
    for (int lang : {0, 100}) {
        Fixture f;
        ASSERT_NE(f.window, nullptr);
        // The dialog takes the language of the frame menu when it opens.
        f.frame->switchLanguage(lang);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            // The direct run works on a copy, so it cannot disturb the statistics that the window
            // uses for its own run.
            NoiseStatistics copy = f.window->statistics();
            NoiseTestResults r;
            const TestOutcome expected = runNoiseTest(c.test, copy, r);
            std::map<int, QString> texts;
            f.services.onDialog(c.dialog + lang, [&](Dialog& d) {
                for (int id : {101, 102, 103, 104, 110, 111}) texts[id] = d.text(id);
                d.press(IDOK);
            });
            f.frame->setFocus();
            f.window->route(c.command);
            ASSERT_EQ(f.services.dialogsRun.back(), c.dialog + lang);
            // The dialog has two columns: 101, 102 and 110 hold the statistic, probability and
            // decision of the first, and 103, 104 and 111 those of the second.
            const int statIds[2] = {101, 103}, probIds[2] = {102, 104}, decIds[2] = {110, 111};
            for (int col = 0; col < 2; ++col) {
                const TestColumn& ec = expected.column[col];
                EXPECT_EQ(str(texts[statIds[col]]), statisticText(ec.statistic.value()));
                ASSERT_TRUE(ec.valid);
                EXPECT_EQ(str(texts[probIds[col]]), probabilityText(ec.probability.value()));
                // The hypothesis is accepted only when the probability is strictly above the
                // level, here the default of 5 percent. The unrounded probability is compared, not
                // the text shown.
                const bool accepted = ec.probability.value() > 0.05L;
                const char* yes = lang == 0 ? "H0: accepted" : "H0: akzeptiert";
                const char* no = lang == 0 ? "H0: denied" : "H0: abgelehnt";
                EXPECT_EQ(str(texts[decIds[col]]), accepted ? yes : no);
                // The window keeps the probabilities of the test it ran last, so this has to be
                // checked before the next command is routed.
                EXPECT_TRUE(f.window->results().probability[col].identical(ec.probability));
            }
        }
        EXPECT_TRUE(f.services.unexpectedDialogs.empty());
    }
}

TEST(StatisticsWindow, TestsDecideAtTheLevelOfTheStatisticsOptions)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    // A test and column of the sample whose probability a level can lie on
    // either side of.
    struct Pick {
        int command, dialog, column;
        NoiseTest test;
    };
    std::optional<Pick> pick;
    long double p = 0;
    // Searches the tests in turn and keeps the first column that fits; once pick is set the inner
    // loop no longer runs. The column in each entry is only a placeholder until a match overwrites
    // it.
    for (const Pick c :
         {Pick{47, 122, 0, NoiseTest::ChiSquare}, Pick{3, 123, 0, NoiseTest::TTest}, Pick{2, 124, 0, NoiseTest::FTest},
          Pick{48, 125, 0, NoiseTest::KolmogorovSmirnov}, Pick{49, 126, 0, NoiseTest::Drift}}) {
        for (int col = 0; col < 2 && !pick; ++col) {
            NoiseStatistics copy = f.window->statistics();
            NoiseTestResults r;
            const TestColumn tc = runNoiseTest(c.test, copy, r).column[col];
            // The bounds keep both levels derived from p usable. At the top end 0.99 times 1.001
            // is still below 1, and at the bottom end the percentage stays above 0, so the options
            // dialog accepts either.
            if (tc.valid && tc.probability.value() > 0.001L && tc.probability.value() < 0.99L) {
                pick = c;
                pick->column = col;
                p = tc.probability.value();
            }
        }
    }
    ASSERT_TRUE(pick.has_value());
    // The level set just above and just below that probability.
    struct Case {
        long double level;
        const char* decision;
    };
    // A level slightly above p denies the hypothesis and one slightly below accepts it. For p =
    // 0.2 the levels would be 0.2002 and 0.1998.
    for (const Case c : {Case{p * 1.001L, "H0: denied"}, Case{p * 0.999L, "H0: accepted"}}) {
        f.services.onDialog(119, [&c](Dialog& d) {
            // The field takes percent, hence the factor 100. Twelve significant digits preserve
            // the difference of one part in a thousand that decides the outcome.
            d.setText(elvano::resources::SignificanceLevelEdit, QString::number(double(c.level * 100), 'g', 12));
            d.press(IDOK);
        });
        StatisticsSettings settings;
        StatisticsOptionsDialog options(nullptr, 0, settings);
        // The level goes in through the options dialog, so the test covers the whole way from the
        // typed text to the decision of the window.
        ASSERT_EQ(elvano::platform::ui::execDialog(options), IDOK);
        QString decision, level;
        f.services.onDialog(pick->dialog, [&](Dialog& d) {
            decision = d.text(pick->column == 0 ? 110 : 111);
            level = d.text(elvano::resources::SignificanceLevelText);
            d.press(IDOK);
        });
        f.window->route(pick->command);
        EXPECT_EQ(str(decision), c.decision) << double(c.level);
        EXPECT_TRUE(level.contains(significancePercentText(c.level))) << str(level);
    }
    // Puts the shared level back, since the dialog changed it for the whole process and not just
    // for this window.
    setSignificanceLevel(DefaultSignificanceLevel);
}

TEST(StatisticsWindow, PrintWritesTheFourChartsAsEveryChartWindowDoes)
{
    // The test is about the PDF written when there is no printer; with one installed the output
    // would go elsewhere.
    if (elvano::chart::ui::Printer().hasPrinter()) GTEST_SKIP() << "a printer is installed here";
    svxtest::TempDir dir;
    // The output folder is a directory of its own, apart from the fixture's, so the search below
    // finds nothing but the printed file. The setting must be in place before Print is routed and
    // is removed right after, because QSettings would carry it into other tests.
    QSettings().setValue(QStringLiteral("pdfOutputFolder"), QString::fromStdString(dir.path().string()));
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    f.window->route(Command::Print);
    QSettings().remove(QStringLiteral("pdfOutputFolder"));
    std::vector<std::filesystem::path> pdfs;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().extension() == ".pdf") pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 1u);
    EXPECT_TRUE(
        f.services.lastMessage().text.contains(QDir::toNativeSeparators(QString::fromStdString(pdfs[0].string()))));
    // The page holds the four charts: their titles are in the PDF's text.
    QProcess p;
    // The argument "-" makes pdftotext write to standard output. The program has to be on the
    // search path: if it cannot be started, waitForFinished returns false and the assertion below
    // stops the test.
    p.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdfs[0].string()), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    // The simplified() call turns line breaks and runs of blanks into single blanks, so a title is
    // found however the text was laid out.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* title : {"Left Signal Side Noise Statistics", "Right Signal Side Noise Statistics",
                              "Left Signal Side Integral Distribution", "Right Signal Side Integral Distribution"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(title))) << title << "\n" << text.toStdString();
}

TEST(StatisticsWindow, ProbabilityFieldIsSharedAcrossTests)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    f.services.onDialog(122, [](Dialog& d) { d.press(IDOK); });
    f.services.onDialog(124, [](Dialog& d) { d.press(IDOK); });
    f.window->route(Command::ChiSquareTest);
    // This has to be a copy: the next command changes the results of the window, and a reference
    // would show the new values.
    const NoiseTestResults afterChi = f.window->results();
    f.window->route(Command::FTest);
    const NoiseTestResults& r = f.window->results();
    NoiseStatistics copy = f.window->statistics();
    // The comparison run starts from empty results. If the probabilities agree, the F test in the
    // window was not influenced by the chi-square test before it.
    NoiseTestResults fresh;
    const TestOutcome fOnly = runNoiseTest(NoiseTest::FTest, copy, fresh);
    for (int c = 0; c < 2; ++c) {
        // The second test overwrites the probability of the first, because both write to the same
        // field. The chi-square statistic has a field of its own and survives.
        EXPECT_TRUE(r.probability[c].identical(fOnly.column[c].probability));
        EXPECT_TRUE(r.chiSquare[c].identical(afterChi.chiSquare[c]));
    }
}

TEST(NoiseTestDialog, DecisionAtOneHalfAndTextsCut)
{
    elvano::platform::ui::test::ScriptedServices services;
    struct Case {
        long double p;
        bool valid;
        const char *prob, *decision;
    };
    // At the default level of 5 %.
    const std::vector<Case> cases = {{0.17L, true, "0.1700", "H0: accepted"},
                                     {0.0500004L, true, "0.0500", "H0: accepted"},
                                     {0.04996L, true, "0.0500", "H0: denied"},
                                     {0.9L, true, "0.9000", "H0: accepted"},
                                     {-1.0L, false, "--", "H0: no decision"}};
    // The rows around the level show that the decision does not follow the displayed text:
    // 0.0500004 and 0.04996 both read 0.0500, yet the first is accepted and the second denied.
    for (const Case& c : cases) {
        TestOutcome o;
        o.test = NoiseTest::KolmogorovSmirnov;
        for (int col = 0; col < 2; ++col) {
            // The statistic is cut and not rounded: 1234.5678 appears as 1234.5, where rounding
            // would give 1234.6.
            o.column[col].statistic = Real(1234.5678L);
            o.column[col].probability = Real(c.p);
            o.column[col].valid = c.valid;
            // An invalid probability is never compared with the level; the && stops before the
            // call, and the dialog shows "--" and no decision.
            o.column[col].accepted = c.valid && hypothesisAccepted(o.column[col].probability, o.level);
        }
        std::map<int, QString> texts;
        // The handler is registered again in each pass because it writes to the texts map of that
        // pass.
        services.onDialog(125, [&](Dialog& d) {
            for (int id : {101, 102, 110, 111, 112}) texts[id] = d.text(id);
            d.press(elvano::platform::IDCANCEL);  // Cancel only closes too
        });
        NoiseTestDialog dialog(nullptr, 0, o);
        elvano::platform::ui::execDialog(dialog);
        EXPECT_EQ(str(texts[101]), "1234.5");
        EXPECT_EQ(str(texts[102]), c.prob);
        EXPECT_EQ(str(texts[110]), c.decision);
        EXPECT_EQ(str(texts[111]), c.decision);
        // The level is shown beside the decisions.
        EXPECT_EQ(str(texts[112]), "Level \u03b1 = 5 %:");
    }
}

TEST(StatisticsWindow, MouseMoveWritesThePositionOfTheFirstChart)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    const elvano::chart::Diagram& d = f.window->diagram(0);
    // x scale 310 / 25 = 12.4 and y scale 205 / 10 = 20.5 device units per unit.
    ASSERT_NEAR(double(d.xScale()), 12.4, 1e-9);
    ASSERT_NEAR(double(d.yScale()), 20.5, 1e-9);
    // The y coordinate of a widget grows downwards, so a point above the axis has a smaller y. 124
    // / 12.4 gives X = 10 and 41 / 20.5 gives Y = 2. In the second check 12400 / 12.4 is 1000,
    // whose text is cut to six characters, 1000.0.
    const QPoint p(d.originX() + 124, d.originY() - 41);
    EXPECT_EQ(str(f.window->positionText(p)), "X: 10.00  Y: 2.00");
    // Below the axis the ordinate is shown without its sign; long values are cut.
    EXPECT_EQ(str(f.window->positionText(QPoint(d.originX() + 12400, d.originY() + 41))), "X: 1000.0  Y: 2.00");

    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(f.window->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The sendEvent call delivers the event at once, so the status strip already has its text when
    // the next line reads it.
    QApplication::sendEvent(f.window, &move);
    EXPECT_EQ(str(f.frame->statusStrip()->text()), "X: 10.00  Y: 2.00");
}

TEST(StatisticsWindow, FocusSetsTheMenuAndTheToolbarLayout)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    // Most of these commands must be off once the window is active. Switching them on first proves
    // that the activation disables them, and that they were not simply off from the start.
    f.frame->enableCommands({Command::SetMarkers, Command::StatisticsCalculation, Command::ShowNoiseStatistics,
                             Command::StartCalculation, Command::Save, Command::Print, Command::Append, Command::Paste},
                            true);
    // Opening the window may already have left messages. Clearing them ties the one searched for
    // below to this activation.
    f.frame->messages.clear();
    f.window->activated();
    // Lets events that are still queued take effect before the menu state is read.
    QApplication::processEvents();
    EXPECT_NE(std::find(f.frame->messages.begin(), f.frame->messages.end(), 989), f.frame->messages.end());
    for (elvano::platform::ui::CommandId cmd :
         {Command::ChiSquareTest, Command::TTest, Command::FTest, Command::KsTest, Command::DriftTest, Command::Copy,
          Command::DiagramColour, Command::Font, Command::BackgroundColour, Command::PenSize1, Command::PenSize2,
          Command::PenSize3, Command::PenSize4, Command::PenSize5, Command::Print})
        EXPECT_TRUE(f.frame->isCommandEnabled(cmd)) << cmd;
    for (elvano::platform::ui::CommandId cmd :
         {Command::SetMarkers, Command::Smoothing, Command::StatisticsCalculation, Command::GaussianFit,
          Command::ShowNoiseStatistics, Command::StartCalculation, Command::Save, Command::SaveAs,
          Command::PrinterSetup, Command::ExportAscii, Command::Append, Command::FindRecord, Command::Cut,
          Command::Paste, Command::Undo})
        EXPECT_FALSE(f.frame->isCommandEnabled(cmd)) << cmd;
    // Styled pens only at size 1.
    for (int cmd = elvano::resources::number(Command::PenStyleSolid);
         cmd <= elvano::resources::number(Command::PenStyleDashDotDot); ++cmd)
        EXPECT_FALSE(f.frame->isCommandEnabled(cmd)) << cmd;
    EXPECT_TRUE(f.frame->isCommandChecked(Command::PenSize2));
    // The window starts with pen size 2, where the styles are off. Changing to size 1 has to
    // enable them and move the check mark. Both loops walk from the first style command to the
    // last, so the style numbers must be consecutive.
    f.window->route(Command::PenSize1);
    for (int cmd = elvano::resources::number(Command::PenStyleSolid);
         cmd <= elvano::resources::number(Command::PenStyleDashDotDot); ++cmd)
        EXPECT_TRUE(f.frame->isCommandEnabled(cmd)) << cmd;
    EXPECT_TRUE(f.frame->isCommandChecked(Command::PenSize1));
    EXPECT_FALSE(f.frame->isCommandChecked(Command::PenSize2));
    EXPECT_EQ(f.window->penSize(), 1);
}

TEST(StatisticsWindow, ColoursFontAndCopy)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    const QColor green(0, 128, 0), yellow(255, 255, 0);
    // Answers are queued before the command that asks for them, since the colour dialog is
    // answered from this list while route runs.
    f.services.colorAnswers.push_back(green);
    f.window->route(Command::DiagramColour);
    EXPECT_EQ(f.window->measuredColour(), green);
    for (int c = 0; c < 4; ++c) {
        const elvano::chart::Diagram& d = f.window->diagram(c);
        EXPECT_EQ(d.findSeries(f.window->measuredSeries(c))->pen.color(), green) << c;
        // The diagram colour applies to the measured series alone; the fitted curve stays red. The
        // point count is checked too, because recolouring must not lose the data.
        EXPECT_EQ(d.findSeries(f.window->fittedSeries(c))->pen.color(), QColor(255, 0, 0)) << c;
        EXPECT_EQ(d.findSeries(f.window->measuredSeries(c))->points.size(), 25u);
    }
    f.services.colorAnswers.push_back(std::nullopt);  // Cancel keeps the colour
    f.window->route(Command::DiagramColour);
    EXPECT_EQ(f.window->measuredColour(), green);

    f.services.colorAnswers.push_back(yellow);
    f.window->route(Command::BackgroundColour);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f.window->diagram(c).background(), yellow) << c;

    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    f.services.fontAnswers.push_back(font);
    f.window->route(Command::Font);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f.window->diagram(c).font().pixelSize(), 13) << c;
    // The cancelled dialog counts as a request as well: green, the cancel and yellow make three.
    EXPECT_EQ(f.services.colorRequests, 3);
    EXPECT_EQ(f.services.fontRequests, 1);

    f.window->route(Command::Copy);
    const QImage copied = QGuiApplication::clipboard()->image();
    // The clipboard receives the window as a picture in its current size, with all four charts on
    // it.
    EXPECT_EQ(copied.size(), f.window->size());
    EXPECT_EQ(f.services.beeps, 0);
}

TEST(StatisticsWindow, PaintsTheMeasuredBarsInTheDiagramColour)
{
    Fixture f;
    ASSERT_NE(f.window, nullptr);
    f.window->resize(800, 580);
    const QImage image = f.window->grab().toImage();
    // Setting this environment variable to a file name saves the picture for viewing; the checks
    // do not depend on it.
    if (const char* shot = std::getenv("ELVANO_ANALYSIS_SHOT")) image.save(QString::fromUtf8(shot));
    const elvano::chart::Diagram& d = f.window->diagram(0);
    // Class 9 holds 7 points: the middle of its bar is blue, the chart
    // background white, the window around the charts light grey.
    const int x = d.originX() + int(std::lround(9 * double(d.xScale())));
    // Half the height of the bar is used, so the pixel lies well inside it. With the scales 12.4
    // and 20.5 the point is 112 pixels right of the origin and 72 above it.
    const int y = d.originY() - int(std::lround(3.5 * double(d.yScale())));
    EXPECT_EQ(image.pixelColor(x, y), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(d.left() + 5, d.top() + d.height() - 5), QColor(255, 255, 255));
    // The first chart covers x from 10 to 390 and the second starts at 400, both with their top at
    // 10, so this pixel belongs to neither.
    EXPECT_EQ(image.pixelColor(395, 5), QColor(192, 192, 192));
}
