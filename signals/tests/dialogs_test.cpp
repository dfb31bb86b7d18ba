// The parameter dialogs, the limits dialog and the Open Options, driven by
// scripts as the user drives them.
#include <gtest/gtest.h>

#include <QSettings>
#include <cmath>

#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "resources/ui/signals_dialogs.h"
#include "signals/tests/helpers.h"
#include "signals/ui/limitsdialog.h"
#include "signals/ui/opencommand.h"
#include "signals/ui/paramdialogs.h"

using namespace elvano::signals;

using namespace elvano::signals::ui;
using elvano::platform::ui::test::ScriptedServices;

namespace {

// A settings file: line k holds "a<sep>b" with a = k and b = k + 0.5,
// except the lines given.
std::string settings(int lines, const std::map<int, std::string>& special = {})
{
    std::string s;
    for (int k = 1; k <= lines; ++k) {
        auto it = special.find(k);
        s += it != special.end() ? it->second : std::to_string(k) + " " + std::to_string(k) + ".5";
        s += "\r\n";
    }
    return s;
}

// Owns the folder for the length of a test. The dialogs get only the path of run.qzc, so the
// settings must lie beside it under the same base name, run.set. They are written separately so
// that a test can leave them out.
struct Sample {
    svxtest::TempDir dir;
    QString raw;
    Sample() { raw = sigtest::write(dir, "run.qzc", sigtest::sample()); }
    void writeSettings(const std::string& text) const { svxtest::writeText(dir.file("run.set"), text); }
};

TEST(ConcParameters, PrefilledFromTheSettingsFileWithSixDecimals)
{
    Sample s;
    s.writeSettings(settings(12, {{6, "0.5 1.33"}, {7, "100 0.185"}, {8, "2.25 0.0004"}, {9, "0 35.125"}}));
    CalibrationChoice cal;
    ConcParameterDialog d(nullptr, elvano::platform::English, s.raw, cal);
    d.prepare();
    EXPECT_EQ(d.text(elvano::resources::ui::ConcFlowRate), "0.500000");
    EXPECT_EQ(d.text(elvano::resources::ui::ConcLoopVolume), "100.000000");
    EXPECT_EQ(d.text(elvano::resources::ui::ConcConcentration), "2.250000");
    EXPECT_EQ(d.text(elvano::resources::ui::ConcDetectorLag), "35.125000");
    // The noise choice does not come from the file: 1.5 sigma is the preset.
    EXPECT_EQ(d.checkState(elvano::resources::ui::ConcSigma15), 1);
    EXPECT_EQ(d.checkState(elvano::resources::ui::ConcSigma2), 0);
    EXPECT_EQ(d.checkState(elvano::resources::ui::ConcSigma3), 0);
}

TEST(ConcParameters, MissingOrShortSettingsLeaveEveryFieldEmpty)
{
    Sample s;
    for (int lines : {0, 8}) {
        if (lines) s.writeSettings(settings(lines));
        CalibrationChoice cal;
        ConcParameterDialog d(nullptr, elvano::platform::English, s.raw, cal);
        d.prepare();
        for (int id : {elvano::resources::ui::ConcLoopVolume, elvano::resources::ui::ConcConcentration,
                       elvano::resources::ui::ConcFlowRate, elvano::resources::ui::ConcDetectorLag})
            EXPECT_TRUE(d.text(id).isEmpty()) << lines << " lines, field " << id;
    }
}

TEST(ConcParameters, OkNeedsNumbersAndACalibrationFile)
{
    Sample s;
    s.writeSettings(settings(12));
    ScriptedServices services;
    CalibrationChoice cal;
    cal.chosen = true;  // from an earlier evaluation of the window
    cal.path = "/old/cal.kal";
    ConcParameterDialog d(nullptr, elvano::platform::English, s.raw, cal);
    d.prepare();
    // Preparing the dialog drops the earlier choice, so each evaluation needs a calibration file
    // picked anew.
    EXPECT_FALSE(cal.chosen);
    // Without a calibration file chosen in this dialog.
    EXPECT_FALSE(d.press(elvano::platform::IDOK));
    // The prefilled numbers are valid at this point, so the missing calibration file is the only
    // reason for the refusal.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.lastMessage().text, "You must select a Calibration File!");
    EXPECT_EQ(services.lastMessage().caption, "Error");
    EXPECT_EQ(services.lastMessage().flags, elvano::platform::ui::mb::IconStop);
    // A field that is not a number.
    d.setText(elvano::resources::ui::ConcFlowRate, "1,0");
    // There is still no calibration file, yet the message is about the numbers, so the fields are
    // checked before the file. A decimal comma does not count as a number here.
    EXPECT_FALSE(d.press(elvano::platform::IDOK));
    EXPECT_EQ(services.lastMessage().text, "No regular Input Values !");
    d.setText(elvano::resources::ui::ConcFlowRate, "1e99");  // beyond the range of a Real
    EXPECT_FALSE(d.press(elvano::platform::IDOK));
    EXPECT_EQ(services.lastMessage().text, "No regular Input Values !");
    // Blanks around the number are allowed; the value read back below is 0.75.
    d.setText(elvano::resources::ui::ConcFlowRate, " 0.75 ");
    // The calibration file, from the folder of the sample.
    services.answerFile(QString::fromStdString(s.dir.file("std.kal")));
    d.press(elvano::resources::ui::ConcCalibrationButton);
    ASSERT_EQ(services.fileRequests.size(), 1u);
    EXPECT_EQ(services.fileRequests[0].filters.at(0).name, "Elvano Calibration File");
    EXPECT_EQ(services.fileRequests[0].filters.at(0).pattern, "*.kal");
    // With no folder setting stored, the file choice starts in the folder of the sample.
    EXPECT_EQ(services.fileRequests[0].directory, QString::fromStdString(s.dir.path().string()));
    EXPECT_EQ(d.text(elvano::resources::ui::ConcCalibrationTitle), "std.kal");
    // The boxes are set one by one, so the preset has to be cleared by hand before another is
    // ticked.
    d.setCheck(elvano::resources::ui::ConcSigma15, 0);
    d.setCheck(elvano::resources::ui::ConcSigma3, 1);
    EXPECT_TRUE(d.press(elvano::platform::IDOK));
    // Three refusals were reported: the missing file, "1,0" and "1e99". The accepted OK adds none.
    EXPECT_EQ(services.messages.size(), 3u);
    EXPECT_TRUE(cal.chosen);
    EXPECT_EQ(cal.path, QString::fromStdString(s.dir.file("std.kal")));
    EXPECT_NEAR(d.values().flowRate.value(), 0.75L, 1e-12L);
    EXPECT_NEAR(d.values().loopVolume.value(), 7, 1e-12L);
    EXPECT_NEAR(d.values().concentration.value(), 8, 1e-12L);
    EXPECT_NEAR(d.values().detectorLag.value(), 9.5L, 1e-12L);
    EXPECT_EQ(d.noiseFactor().value(), 3);
}

TEST(ConcParameters, CancelledFileChoiceCountsAsNoneAndTheFolderSettingIsUsed)
{
    Sample s;
    ScriptedServices services;
    // QSettings outlives the test, so the key is removed at the end; otherwise later tests would
    // start in this folder. The parent folder is used because it differs from the default, the
    // sample's own folder.
    QSettings().setValue("calibrationFolder", QString::fromStdString(s.dir.path().parent_path().string()));
    CalibrationChoice cal;
    ConcParameterDialog d(nullptr, elvano::platform::English, s.raw, cal);
    d.prepare();
    services.answerFile(QString::fromStdString(s.dir.file("a.kal")));
    d.press(elvano::resources::ui::ConcCalibrationButton);
    EXPECT_TRUE(cal.chosen);
    services.cancelFile();
    d.press(elvano::resources::ui::ConcCalibrationButton);
    // Cancelling the second choice also withdraws the file accepted before it, so OK would ask for
    // one again.
    EXPECT_FALSE(cal.chosen);
    EXPECT_EQ(services.fileRequests.at(0).directory, QString::fromStdString(s.dir.path().parent_path().string()));
    QSettings().remove("calibrationFolder");
}

TEST(NoiseFactor, FromTheRadioButtons)
{
    // The arguments are the states of the 1.5 and 2 sigma buttons; 3 is what remains when neither
    // is on.
    EXPECT_EQ(noiseFactorOf(1, 0).value(), 1.5L);
    EXPECT_EQ(noiseFactorOf(0, 1).value(), 2);
    EXPECT_EQ(noiseFactorOf(0, 0).value(), 3);
    EXPECT_EQ(noiseFactorOf(2, 2).value(), 3);  // only a state of exactly 1 selects
}

TEST(LallsParameters, TwoPassesShareLinesSixToEight)
{
    Sample s;
    s.writeSettings(settings(12, {{3, "0 125.5"},
                                  {4, "0 0.000000123456"},
                                  {6, "0.5;1.33"},
                                  {7, "100 0.185"},
                                  {8, "2.25,0.0004"},
                                  {9, "0 35"},
                                  {11, "0 90"},
                                  {12, "0 0.25"}}));
    LallsParameterDialog d(nullptr, elvano::platform::English, s.raw);
    d.prepare();
    // First numbers of lines 6 to 8 in the first pass ...
    EXPECT_EQ(d.text(elvano::resources::ui::LallsFlowRate), "0.500000");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsLoopVolume), "100.000000");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsConcentration), "2.250000");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsDetectorLag), "35.000000");
    // ... second numbers of the same lines in the second.
    EXPECT_EQ(d.text(elvano::resources::ui::LallsRefractiveIndex), "1.330000");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsDndc), "0.185000");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsA2), "0.000400");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsG0), "125.500000");
    // The attenuation is shown with twelve decimals, as six would reduce this value to 0.000000
    // and OK would then read back zero.
    EXPECT_EQ(d.text(elvano::resources::ui::LallsAttenuation), "0.000000123456");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsAngle), "90.000000");
    EXPECT_EQ(d.text(elvano::resources::ui::LallsSigmaL), "0.250000");
    EXPECT_EQ(d.checkState(elvano::resources::ui::LallsSigma15), 1);

    ScriptedServices services;
    d.setCheck(elvano::resources::ui::LallsSigma15, 0);
    d.setCheck(elvano::resources::ui::LallsSigma2, 1);
    EXPECT_TRUE(d.press(elvano::platform::IDOK));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_NEAR(d.values().refractiveIndex.value(), 1.33L, 1e-12L);
    // The value is about 1.2e-7, so the tolerance is far tighter than for the other fields; 1e-12
    // would hide an error in the sixth digit.
    EXPECT_NEAR(d.values().attenuation.value(), 1.23456e-7L, 1e-18L);
    EXPECT_EQ(d.noiseFactor().value(), 2);
}

TEST(LallsParameters, NineLinesLeaveEveryFieldEmptyAndOkRefusesThem)
{
    Sample s;
    s.writeSettings(settings(9));
    ScriptedServices services;
    LallsParameterDialog d(nullptr, elvano::platform::German, s.raw);
    d.prepare();
    // These are eleven ids, as many as the fields compared in the test above.
    for (int id = 108; id <= 118; ++id) EXPECT_TRUE(d.text(id).isEmpty()) << id;
    EXPECT_FALSE(d.press(elvano::platform::IDOK));
    ASSERT_EQ(services.messages.size(), 1u);
    // The language offset changes the message, the caption and the template number alike.
    EXPECT_EQ(services.lastMessage().text, "Ungültige Eingabedaten !");
    EXPECT_EQ(services.lastMessage().caption, "Fehler");
    EXPECT_EQ(d.resourceId(), 235);
}

// ---- limits ------------------------------------------------------------------------

struct RecordingHost : MarkerHost {
    // Keeps every call in order, so that a test can check both how many there were and which came
    // last.
    std::vector<std::pair<int, long double>> moves;
    void showMarker(int bar, Real limit) override { moves.emplace_back(bar, limit.value()); }
};

TEST(LimitsDialog, StartPositionsAreShownAndTaken)
{
    RecordingHost host;
    // Starts with all limits at zero, so the non-zero ones found later were written by the dialog.
    grenzen g{};
    LimitsDialog d(nullptr, elvano::platform::English, host, g);
    d.prepare();
    const char* labels[] = {"0.00", "16.00", "21.00", "25.00"};
    for (int bar = 0; bar < 4; ++bar) {
        EXPECT_EQ(d.text(elvano::resources::ui::LimitLabel1 + bar), labels[bar]);
        EXPECT_EQ(d.scrollPos(elvano::resources::ui::LimitBar1 + bar), LimitStartPositions[std::size_t(bar)]);
        // Compared with a tolerance because a Real need not hold a decimal fraction exactly.
        EXPECT_NEAR(limitField(g, bar).value(), LimitStartPositions[std::size_t(bar)] / 100.0L, 1e-10L);
    }
    // One call for each bar: the markers are shown during preparation, before any scrolling.
    EXPECT_EQ(host.moves.size(), 4u);
}

TEST(LimitsDialog, ProposedFromTheQuietStretchesInsideTheRun)
{
    struct Case {
        const char* name;
        int records;
        long double t0, dt, centre, width, noise;
        bool peak;
    } cases[] = {
        {"30 min, peak at 15", 601, 0, 0.05L, 15, 1, 0, true},
        {"short run of 12 min", 241, 0, 0.05L, 6, 0.5L, 0, true},
        {"late start at 3.5 min", 531, 3.5L, 0.05L, 15, 1, 0, true},
        {"noisy", 601, 0, 0.05L, 14, 0.8L, 0.002L, true},
        {"flat and short", 241, 0, 0.05L, 6, 0.5L, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Real> t, y;
        // A baseline of 0.02 V with a Gaussian peak of 0.3 V on it; the flat case has the baseline
        // alone.
        const auto signal = [&c](long double x) {
            return 0.02L + (c.peak ? 0.3L * std::exp(-(x - c.centre) * (x - c.centre) / (2 * c.width * c.width)) : 0);
        };
        for (int i = 0; i < c.records; ++i) {
            const long double x = c.t0 + i * c.dt;
            // A fixed pattern stands in for noise.
            t.push_back(Real(x));
            y.push_back(Real(signal(x) + c.noise * std::sin(12.9898L * i)));
        }
        const std::array<long, 4> p = proposedLimitPositions(t.data(), y.data(), int(t.size()));
        // Positions are hundredths of a minute. For the late start, 3.5 min gives 350 and 3.5 +
        // 530 x 0.05 = 30 min gives 3000. The start is rounded up so that no limit may lie before
        // the first point.
        const long first = std::lround(std::ceil(c.t0 * 100)),
                   last = std::lround((c.t0 + (c.records - 1) * c.dt) * 100);
        for (long q : p) {
            EXPECT_GE(q, first);
            EXPECT_LE(q, last);
        }
        // Without a peak there is no centre to lie around, so only the range is required.
        if (!c.peak) continue;
        // One pair of limits lies on each side of the peak. The last check allows 1 % of the peak
        // height: with width 1 at 15 min that is reached about 3.03 min out, so the inner limits
        // must be at most 1196 and at least 1804.
        EXPECT_LT(p[0], p[1]);
        EXPECT_LT(p[1], long(c.centre * 100));
        EXPECT_GT(p[2], long(c.centre * 100));
        EXPECT_LT(p[2], p[3]);
        // Both inner limits lie where the peak has fallen into the baseline.
        for (long q : {p[1], p[2]}) EXPECT_LT(signal(q / 100.0L) - 0.02L, 0.01L * 0.3L) << q;
    }
}

TEST(LimitsDialog, TypedLimits)
{
    // Both ends of the bar, 0 and 50, are valid, and 50.01 would be position 5001, one past the
    // end. A refusal is an empty optional and not 0, which is a real position. Unlike the
    // parameter fields, a decimal comma is accepted.
    const std::pair<const char*, std::optional<long>> cases[] = {
        {"7.25", 725},         {" 16 ", 1600},          {"22,5", 2250},       {"0", 0},
        {"50", 5000},          {"50.01", std::nullopt}, {"-1", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& [text, position] : cases) EXPECT_EQ(typedLimitPosition(QString::fromUtf8(text)), position) << text;
}

TEST(LimitsDialog, ScrollRules)
{
    RecordingHost host;
    grenzen g{};
    LimitsDialog d(nullptr, elvano::platform::English, host, g);
    d.prepare();
    using elvano::platform::ui::Scroll;
    // The steps run on one dialog and build on each other, so their order counts: bar 1 goes 1600,
    // 1610, 1600, 1601. The thumb value matters only for a Thumb move.
    const struct {
        int bar;
        Scroll move;
        int thumb;
        const char* label;
    } steps[] = {
        {0, Scroll::LineLeft, 0, "0.00"},    // line up at 0 stays 0
        {1, Scroll::PageRight, 0, "16.10"},  // page down from 16.00
        {1, Scroll::PageLeft, 0, "16.00"},  {1, Scroll::LineRight, 0, "16.01"},
        {2, Scroll::Thumb, 3000, "30.00"},  {2, Scroll::Left, 0, "30.00"},       // other moves keep the position
        {3, Scroll::Thumb, 5000, "50.00"},  {3, Scroll::LineRight, 0, "50.00"},  // the end of the bar
        {3, Scroll::LineLeft, 0, "49.99"},
    };
    for (const auto& s : steps) {
        d.scroll(elvano::resources::ui::LimitBar1 + s.bar, s.move, s.thumb);
        EXPECT_EQ(d.text(elvano::resources::ui::LimitLabel1 + s.bar), s.label) << s.bar;
        // Label, stored limit, bar position and marker must agree after each move, including moves
        // that change nothing.
        EXPECT_EQ(limitText(limitField(g, s.bar)), s.label);
        EXPECT_EQ(d.scrollPos(elvano::resources::ui::LimitBar1 + s.bar), d.position(s.bar));
        ASSERT_FALSE(host.moves.empty());
        EXPECT_EQ(host.moves.back().first, s.bar);
    }
    // Bar 0 was moved only at the start, so this shows that the later moves of other bars left its
    // limit alone.
    EXPECT_EQ(limitText(g.gr1), "0.00");
    EXPECT_NEAR(g.gr2.value(), 16.01L, 1e-10L);
}

TEST(LimitsDialog, GermanTemplate)
{
    RecordingHost host;
    grenzen g{};
    LimitsDialog d(nullptr, elvano::platform::German, host, g);
    EXPECT_EQ(d.resourceId(), 217);
    // Written as plain numbers so that a change of the named constants cannot hide a change of the
    // template.
    for (int id = 105; id <= 108; ++id) EXPECT_TRUE(d.hasControl(id));
    for (int id = 7001; id <= 7004; ++id) EXPECT_TRUE(d.hasControl(id));
    EXPECT_TRUE(d.hasControl(elvano::platform::IDHELP));
}

// ---- open options ------------------------------------------------------------------------

TEST(OpenOptions, BothBoxesTickedAndOkStoresThem)
{
    OpenOptionsDialog d(nullptr, elvano::platform::English);
    d.prepare();
    EXPECT_EQ(d.checkState(elvano::resources::ui::OpenConcentration), 1);
    EXPECT_EQ(d.checkState(elvano::resources::ui::OpenLalls), 1);
    // Clearing just one box shows that the two answers are kept apart and come from the boxes, not
    // from the preset.
    d.setCheck(elvano::resources::ui::OpenConcentration, 0);
    EXPECT_TRUE(d.press(elvano::platform::IDOK));
    EXPECT_FALSE(d.concentration());
    EXPECT_TRUE(d.lalls());
    // Built only to look at its template, so it is neither prepared nor pressed.
    OpenOptionsDialog g(nullptr, elvano::platform::German);
    EXPECT_EQ(g.resourceId(), 215);
    EXPECT_EQ(g.windowTitle(), "Optionen Öffnen");
}

}  // namespace
