// The Statistics Calculation command (46) and Show Noise Statistics (44) run
// through a small signal window on a generated sample, with scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "analysis/core/baseline.h"
#include "analysis/ui/statisticscommand.h"
#include "analysis/ui/statisticswindow.h"
#include "analysis/ui/tests/testwindows.h"
#include "files/core/histogramfile.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"

using elvano::resources::Command;

using namespace elvano::analysis;

using namespace elvano::analysis::ui;
using namespace analysistest;
using elvano::platform::IDCANCEL;
using elvano::platform::IDOK;
using elvano::platform::ui::Dialog;

namespace {

// A frame with one signal window, working in its own temporary directory. Members are destroyed in
// reverse order, so the frame goes before the scripted services and the directory. window is a
// plain pointer that the fixture does not delete.
struct Fixture {
    svxtest::TempDir dir;
    elvano::platform::ui::test::ScriptedServices services;
    std::unique_ptr<RecordingFrame> frame;
    TestSignalWindow* window = nullptr;
    std::string sample;
    SampleFiles files;

    // No file is created here: the sample data go straight into the window, and the paths are only
    // derived from "run1.qzc". A test that needs limits or histograms has to write them itself.
    explicit Fixture(SignalKind kind = SignalKind::Concentration, const Sample& s = generatedSample())
    {
        frame = std::make_unique<RecordingFrame>(QString::fromStdString(dir.path().string()));
        frame->resize(1000, 800);
        frame->show();
        sample = dir.file("run1.qzc");
        files = sampleFiles(sample, kind);
        window = new TestSignalWindow(frame.get(), QString::fromStdString(sample), kind, s);
        frame->addChild(window);
    }
    // Scripts the answer to the English options dialog, so it must be called before the command is
    // routed. The German dialog has number 219 and is not covered.
    void options(int sigmaButton, int classesButton)
    {
        services.onDialog(119, [=](Dialog& d) {
            d.setCheck(sigmaButton, 1);
            d.setCheck(classesButton, 1);
            d.press(IDOK);
        });
    }
    // Scripts the dialog that follows the options, with one model button for each side.
    void methods(int leftButton, int rightButton)
    {
        services.onDialog(121, [=](Dialog& d) {
            d.setCheck(leftButton, 1);
            d.setCheck(rightButton, 1);
            d.press(IDOK);
        });
    }
    bool exists(const std::string& p) const { return std::filesystem::exists(p); }
};

// Counts independently of the code under test how many points a segment should hold. Both limits
// are included and the arrays start at index 1, so limits 1 and 13 count points lying exactly on
// either.
long pointsIn(const Sample& s, double lo, double hi)
{
    long c = 0;
    for (long i = 1; i <= s.n; ++i)
        if (lo <= s.t[i].value() && s.t[i].value() <= hi) ++c;
    return c;
}

}  // namespace

TEST(StatisticsCommand, FullRunWritesBothHistogramsAndOpensTheStatisticsWindow)
{
    Fixture f;
    // The four numbers are the limits of the left segment, 1 to 13, and of the right one, 27 to
    // 39.
    writeLimits(f.files.limits, 1, 13, 27, 39);
    f.options(5557, 5564);  // 4 Sigma, 100 classes
    f.methods(102, 125);    // straight line left, quadratic right
    f.window->route(CmStatisticsCalculation);

    EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::Written);
    // Also checks the order: options first, then the models.
    EXPECT_EQ(f.services.dialogsRun, (std::vector<int>{119, 121}));
    EXPECT_TRUE(f.services.messages.empty());
    EXPECT_EQ(f.window->settings.sigmaFactor, 4);
    EXPECT_EQ(f.window->settings.classes, 100);
    // Button and model numbers do not run in parallel: button 102 on the left gives model 5, and
    // button 125 on the right gives model 4.
    EXPECT_EQ(f.window->choice.leftModel, 5);
    EXPECT_EQ(f.window->choice.rightModel, 4);
    // The survey the dialog showed stays in the window.
    for (int m = 1; m <= 5; ++m) EXPECT_TRUE(f.window->choice.left.available[m]) << m;

    // The fixture got its data from the same function, so this copy serves as the untouched
    // reference for the counts and for the last check.
    const Sample s = generatedSample();
    const long leftPoints = pointsIn(s, 1, 13), rightPoints = pointsIn(s, 27, 39);
    for (auto [path, points] : {std::pair{f.files.leftHistogram, leftPoints}, {f.files.rightHistogram, rightPoints}}) {
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> bytes = svxtest::readBytes(path);
        // 100 classes at 10 bytes a record make 1000 bytes. A wrong size stops the test before the
        // records are read.
        ASSERT_EQ(bytes.size(), 1000u);
        const std::vector<BaseLineData> recs = elvano::files::readHistogram(path);
        long total = 0;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            // Record numbers start at 1 while the vector starts at 0.
            EXPECT_EQ(recs[i].Nr, Integer(i + 1));
            total += recs[i].Anzahl;
            if (i > 0) {
                // Strictly increasing class positions rule out duplicate and unordered classes.
                EXPECT_GT(recs[i].Median.value(), recs[i - 1].Median.value());
            }
        }
        // Every residual lands in exactly one class.
        EXPECT_EQ(total, points);
    }

    // Command 44 opened the statistics window on these files.
    const auto windows = statisticsWindows(*f.frame);
    // Must be an ASSERT, because windows[0] is used next.
    ASSERT_EQ(windows.size(), 1u);
    auto* sw = qobject_cast<StatisticsWindow*>(windows[0]);
    EXPECT_EQ(sw->windowTitle(), QStringLiteral("Statistics Window"));
    EXPECT_EQ(sw->statistics().classes, 100);
    EXPECT_EQ(sw->sampleFile().toStdString(), f.sample);
    // These items are enabled by openNoiseStatistics() after it has added the window to the frame.
    for (elvano::platform::ui::CommandId cmd : {Command::KsTest, Command::FTest, Command::TTest, Command::DriftTest})
        EXPECT_TRUE(f.frame->isCommandEnabled(cmd)) << cmd;
    // The signal window's own data are not changed by the cleaning.
    for (long i = 1; i <= s.n; ++i) ASSERT_TRUE(f.window->sample.y[i].identical(s.y[i]));
}

TEST(StatisticsCommand, LightScatteringUsesItsOwnFiles)
{
    Fixture f(SignalKind::LightScattering);
    writeLimits(f.files.limits, 1, 13, 27, 39);
    EXPECT_EQ(f.files.limits, f.dir.file("run1.qzl"));
    // Button 5562 selects 25 classes, which is why the files checked below hold 25 records of 10
    // bytes, or 250 bytes.
    f.options(5556, 5562);
    f.methods(102, 122);
    // As the menu does: the command goes to the active window.
    f.frame->enableCommand(CmStatisticsCalculation, true);
    // sendCommand() returns the window that took the command, so this also proves the routing
    // through the frame.
    EXPECT_EQ(f.frame->sendCommand(CmStatisticsCalculation), f.window);
    EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::Written);
    EXPECT_EQ(svxtest::readBytes(f.dir.file("run1.qzg")).size(), 250u);
    EXPECT_EQ(svxtest::readBytes(f.dir.file("run1.qzi")).size(), 250u);
    EXPECT_FALSE(f.exists(f.dir.file("run1.qza")));
    EXPECT_EQ(statisticsWindows(*f.frame).size(), 1u);
}

TEST(StatisticsCommand, MissingLimitsAreReportedAndNothingIsWritten)
{
    // The values are language offsets: 0 for English and 100 for German. Each pass builds a new
    // fixture, so exactly one message is expected each time.
    for (int lang : {0, 100}) {
        Fixture f;
        f.frame->switchLanguage(lang);
        // The dialog number moves with the language, giving 119 or 219. The limits file is
        // deliberately not written.
        f.services.onDialog(119 + lang, [](Dialog& d) { d.press(IDOK); });
        f.window->route(CmStatisticsCalculation);
        EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::NoLimits);
        ASSERT_EQ(f.services.messages.size(), 1u);
        const auto& m = f.services.messages[0];
        EXPECT_EQ(m.text, lang == 0 ? QStringLiteral("You have not set Markers for this Sample yet!")
                                    : QStringLiteral("Sie haben f\u00FCr dieses Sample noch keine Grenzen gesetzt !"));
        EXPECT_EQ(m.caption, lang == 0 ? QStringLiteral("Error") : QStringLiteral("Fehler"));
        EXPECT_EQ(m.flags, elvano::platform::ui::mb::IconStop);
        // The limits are missed after the options dialog and before the model dialog, which
        // therefore does not appear.
        EXPECT_EQ(f.services.dialogsRun, (std::vector<int>{119 + lang}));
        EXPECT_FALSE(f.exists(f.files.leftHistogram));
        EXPECT_TRUE(statisticsWindows(*f.frame).empty());
    }
}

TEST(StatisticsCommand, CancelEndsTheCommandWithoutFiles)
{
    {
        // Cancelling the first dialog must also keep the second from opening.
        Fixture f;
        writeLimits(f.files.limits, 1, 13, 27, 39);
        f.services.onDialog(119, [](Dialog& d) { d.press(IDCANCEL); });
        f.window->route(CmStatisticsCalculation);
        EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::Cancelled);
        EXPECT_EQ(f.services.dialogsRun, (std::vector<int>{119}));
        EXPECT_FALSE(f.exists(f.files.leftHistogram));
    }
    {
        // Here the options are accepted and the model dialog is cancelled, the last point at which
        // the user can stop; still neither file may exist.
        Fixture f;
        writeLimits(f.files.limits, 1, 13, 27, 39);
        f.options(5556, 5563);
        f.services.onDialog(121, [](Dialog& d) { d.press(IDCANCEL); });
        f.window->route(CmStatisticsCalculation);
        EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::Cancelled);
        EXPECT_EQ(f.services.dialogsRun, (std::vector<int>{119, 121}));
        EXPECT_FALSE(f.exists(f.files.leftHistogram));
        EXPECT_FALSE(f.exists(f.files.rightHistogram));
        EXPECT_TRUE(statisticsWindows(*f.frame).empty());
    }
}

TEST(StatisticsCommand, UnfittableSegmentIsReportedWithSideAndModel)
{
    Fixture f;
    // No signal point lies in the right range.
    writeLimits(f.files.limits, 1, 13, 45, 50);
    svxtest::writeBytes(f.files.leftHistogram, {1, 2, 3});  // an older file stays as it is
    f.options(5556, 5563);
    f.methods(102, 122);
    f.window->route(CmStatisticsCalculation);
    EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::Unfittable);
    ASSERT_EQ(f.services.messages.size(), 1u);
    // The text has to name the side, the chosen model and the cause; button 122 is the straight
    // line on the right.
    EXPECT_EQ(f.services.messages[0].text,
              QStringLiteral("The right baseline segment cannot be fitted with the model \"y = ax + b\": it holds no "
                             "points."));
    EXPECT_EQ(f.services.messages[0].flags, elvano::platform::ui::mb::IconStop);
    // The left segment could be fitted, yet its old file is unchanged: a failure on one side must
    // not leave a new file on the other.
    EXPECT_EQ(svxtest::readBytes(f.files.leftHistogram), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(f.exists(f.files.rightHistogram));
    EXPECT_TRUE(statisticsWindows(*f.frame).empty());
}

TEST(StatisticsCommand, LogarithmOfNonPositiveSignalIsReported)
{
    Sample s = generatedSample();
    // The shift is applied before the fixture is built, because the window receives its sample in
    // the constructor.
    for (long i = 1; i <= s.n; ++i) s.y[i] = s.y[i].value() - 0.05L;  // the baseline lies below 0
    Fixture f(SignalKind::Concentration, s);
    writeLimits(f.files.limits, 1, 13, 27, 39);
    f.options(5556, 5563);
    // "lg y = a + bx" is greyed on both sides; the survey marks it unavailable.
    f.services.onDialog(121, [](Dialog& d) {
        // Control 103 is the left button for model 1, the logarithmic one, and 109 shows a text
        // for it. The checks sit inside the script because the dialog exists only while the
        // command runs.
        EXPECT_FALSE(d.isControlEnabled(103));
        EXPECT_EQ(d.text(109), QStringLiteral("not available"));
        // OK without choosing anything takes the preset models, which still work with values below
        // zero, so the run succeeds.
        d.press(IDOK);
    });
    f.window->route(CmStatisticsCalculation);
    EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::Written);
    EXPECT_FALSE(f.window->choice.left.available[1]);
    // The survey keeps the reason as well as the flag, both indexed by model number.
    EXPECT_EQ(f.window->choice.left.problem[1].kind, SegmentProblem::NonPositiveY);
}

TEST(StatisticsCommand, HistogramThatCannotBeWrittenIsReportedAndNoWindowOpens)
{
    Fixture f;
    writeLimits(f.files.limits, 1, 13, 27, 39);
    // Two recognisable bytes stand for an earlier result, so that a restored file can be told from
    // a new one.
    svxtest::writeBytes(f.files.leftHistogram, {9, 9});
    // A directory of the same name makes creating the file fail without depending on access
    // rights.
    std::filesystem::create_directory(f.files.rightHistogram);  // the right file cannot be created
    f.options(5556, 5562);
    f.methods(102, 122);
    f.window->route(CmStatisticsCalculation);
    EXPECT_EQ(f.window->lastOutcome, StatisticsOutcome::WriteFailed);
    ASSERT_EQ(f.services.messages.size(), 1u);
    // Only the beginning is compared; what follows the path is left open.
    EXPECT_TRUE(
        f.services.messages[0].text.startsWith(QStringLiteral("The Noise Statistics file %1 could not be written")
                                                   .arg(QString::fromStdString(f.files.rightHistogram))))
        << f.services.messages[0].text.toStdString();
    // The left file is put back as it was, so the pair stays consistent.
    EXPECT_EQ(svxtest::readBytes(f.files.leftHistogram), (std::vector<std::uint8_t>{9, 9}));
    EXPECT_TRUE(statisticsWindows(*f.frame).empty());

    // A left file that did not exist before does not remain either.
    Fixture g;
    writeLimits(g.files.limits, 1, 13, 27, 39);
    std::filesystem::create_directory(g.files.rightHistogram);
    g.options(5556, 5562);
    g.methods(102, 122);
    g.window->route(CmStatisticsCalculation);
    EXPECT_EQ(g.window->lastOutcome, StatisticsOutcome::WriteFailed);
    // With no earlier file to put back, undoing the write means that the left file is gone, even
    // though its own side caused no error.
    EXPECT_FALSE(g.exists(g.files.leftHistogram));
}

TEST(ShowNoiseStatistics, MissingOrUnreadableFilesAreReportedAndNoWindowIsMade)
{
    // Each case prepares the files in its own way and names the message expected. A case without a
    // text expects the unreadable file message, whose path is known only once the fixture has its
    // directory.
    struct Case {
        const char* what;
        std::function<void(Fixture&)> prepare;
        QString text;
    };
    const std::vector<Case> cases = {
        {"no files", [](Fixture&) {},
         QStringLiteral("You have not calculated the Noise Statistics for this Sample yet!")},
        {"right file missing",
         [](Fixture& f) { svxtest::writeBytes(f.files.leftHistogram, std::vector<std::uint8_t>(250, 0)); },
         QStringLiteral("You have not calculated the Noise Statistics for this Sample yet!")},
        {"left file ends inside a record",
         [](Fixture& f) {
             // 15 bytes are one record of 10 and half of another. The right file gets 20 bytes,
             // two whole records, so the fault lies on the left alone.
             svxtest::writeBytes(f.files.leftHistogram, std::vector<std::uint8_t>(15, 1));
             svxtest::writeBytes(f.files.rightHistogram, std::vector<std::uint8_t>(20, 1));
         },
         QString()},
        {"no counts on the left",
         [](Fixture& f) {
             intervall z{};
             zahlarray m{};
             intervall one{};
             // The right side gets one count in each of its 25 classes, so just the left side,
             // with all counts zero, is empty.
             for (int i = 1; i <= 25; ++i) one[i] = 1;
             elvano::files::writeHistogram(f.files.leftHistogram, histogramRecords(z, m, 25));
             // Written through the real writer, so both files are well formed and the failure
             // comes from the counts, not from reading.
             elvano::files::writeHistogram(f.files.rightHistogram, histogramRecords(one, m, 25));
         },
         QStringLiteral("The Noise Statistics of the left side of this Sample hold no counted points!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        c.prepare(f);
        // The command is routed directly, without a calculation before it, so the prepared files
        // are what it reads.
        f.window->route(CmShowNoiseStatistics);
        ASSERT_EQ(f.services.messages.size(), 1u);
        // All cases that need the path concern the left file, so its name is filled in here.
        const QString expected = c.text.isEmpty()
                                     ? QStringLiteral("The Noise Statistics file %1 of this Sample cannot be read!")
                                           .arg(QString::fromStdString(f.files.leftHistogram))
                                     : c.text;
        EXPECT_EQ(f.services.messages[0].text, expected);
        EXPECT_EQ(f.services.messages[0].caption, QStringLiteral("Error"));
        EXPECT_EQ(f.services.messages[0].flags, elvano::platform::ui::mb::IconStop);
        EXPECT_TRUE(statisticsWindows(*f.frame).empty());
    }
}

TEST(BuildBaseline, SurveyDialogAndTheChosenModels)
{
    elvano::platform::ui::test::ScriptedServices services;
    const Sample s = generatedSample();
    grenzen g;
    g.gr1 = 1;
    g.gr2 = 13;
    g.gr3 = 27;
    g.gr4 = 39;
    Segment left, right;
    // Divides the sample into the two segments by the limits in g; the same segments serve for the
    // call under test and for the reference.
    collectSegments(s.t.first(), s.y.first(), s.n, g, left, right);
    BaselineChoice choice;
    bool preset = false;
    services.onDialog(131, [&](Dialog& d) {
        // Read before the left button is changed, as it records the state in which the dialog
        // opened: the straight line on both sides. The variable is checked after the call.
        preset = d.checkState(102) == 1 && d.checkState(122) == 1;
        d.setCheck(103, 1);  // lg y = a + bx on the left
        d.press(IDOK);
    });
    Mess b{};
    ASSERT_TRUE(BuildBaseline(nullptr, 0, left, right, g, choice, s.t.first(), s.n, b.first()));
    EXPECT_TRUE(preset);
    EXPECT_EQ(choice.leftModel, 1);
    // The script touched only the left side, so the right keeps its preset model 5.
    EXPECT_EQ(choice.rightModel, 5);
    for (int m = 1; m <= 5; ++m) EXPECT_TRUE(choice.left.available[m]);
    Mess expected{};
    // The reference comes from computeBaseline() with models 1 and 5 written out, and the values
    // must match exactly, not within a tolerance.
    computeBaseline(left, right, g, 1, 5, s.t.first(), s.n, expected.first());
    for (long i = 1; i <= s.n; ++i) ASSERT_TRUE(b[i].identical(expected[i])) << i;

    // Closing the dialog without OK uses the models as they stand.
    services.onDialog(131, [](Dialog& d) { d.endDialog(IDCANCEL); });
    // choice is reused on purpose: it still holds model 1 on the left from the first run, and
    // closing the dialog must neither reset it nor make the call fail.
    ASSERT_TRUE(BuildBaseline(nullptr, 0, left, right, g, choice, s.t.first(), s.n, b.first()));
    EXPECT_EQ(choice.leftModel, 1);

    // An unusable segment is reported and the baseline refused.
    Segment empty;
    services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    // An empty left segment makes every fit on that side impossible. Model 1 was still chosen
    // before the call, yet the message names the straight line, so the choice does not stay on
    // model 1.
    EXPECT_FALSE(BuildBaseline(nullptr, 0, empty, right, g, choice, s.t.first(), s.n, b.first()));
    // One message in the whole test also shows that the two earlier runs reported nothing.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0].text,
              QStringLiteral("The left baseline segment cannot be fitted with the model \"y = ax + b\": it holds no "
                             "points."));
}
