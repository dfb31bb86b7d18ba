// The column spreading of a calibration, from its window: measured from
// simulated narrow standards run with a known spreading, typed, removed.
#include <gtest/gtest.h>

#include <filesystem>

#include "evaluation/tests/fixture.h"
#include "evaluation/core/broadening.h"
#include "resources/core/broadening_dialogs.h"
#include "calibration/ui/calibrationwindow.h"
#include "files/core/family.h"
#include "platform/ui/frame.h"
#include "files/core/keyvalue.h"
#include "platform/core/language.h"
#include "resources/ui/menus.h"
#include "platform/testing/scripted.h"

namespace {

using platform::Dialog;

struct Fixture {
    platform::test::ScriptedServices s;
    svxtest::TempDir dir;
    platform::FrameWindow frame;
    std::vector<std::string> runs;
    std::string kal;
    Fixture()
    {
        platform::setLanguageOffset(platform::English);
        frame.setMenuTemplate(res::frameMenu(platform::English), platform::English);
        frame.show();
        int i = 0;
        for (long double mw : {2e4L, 2e5L, 2e6L}) {
            svx::eval::SimulationParameters p;
            p.Mw = mw;
            p.dispersity = 1.02L;
            p.broadening = 0.25L;
            p.concNoise = 1e-4L;
            p.seed = 5 + i;
            const evaltest::Sample st = evaltest::makeSample(dir, "std" + std::to_string(i++), p);
            runs.push_back(st.qzc);
            kal = st.kal;
        }
    }
    std::string kalx() const { return svx::files::companionPath(kal, svx::files::ext::CalibrationExtras); }
    void run(const platform::test::ScriptedServices::Script& script)
    {
        calibration::CalibrationWindow* w = calibration::openCalibrationWindow(&frame, QString::fromStdString(kal));
        ASSERT_NE(w, nullptr);
        w->setFocus();
        s.onDialog(res::ColumnSpreadingDialogId, script);
        frame.sendCommand(res::CmColumnSpreading);
        EXPECT_TRUE(w->closeWindow());
    }
};

TEST(ColumnSpreading, MeasuredFromStandardsAndStoredWithTheCalibration)
{
    Fixture f;
    QStringList listed;
    QString sigma0;
    f.run([&](Dialog& d) {
        d.press(res::SpreadingMeasure);  // no standards yet: refused
        for (const std::string& r : f.runs) {
            f.s.answerFile(QString::fromStdString(r));
            d.press(res::SpreadingAddStandard);
        }
        d.press(res::SpreadingMeasure);  // no dispersity yet: refused
        d.setText(res::SpreadingDispersity, QStringLiteral("1.02"));
        d.press(res::SpreadingMeasure);
        listed = d.items(res::SpreadingStandards);
        sigma0 = d.text(res::SpreadingSigma0);
        d.press(platform::IDOK);
    });
    ASSERT_EQ(f.s.messages.size(), 2u);
    EXPECT_TRUE(f.s.messages[0].text.contains(QStringLiteral("standards first")));
    EXPECT_TRUE(f.s.messages[1].text.contains(QStringLiteral("dispersity")));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("std0.qzc")));
    EXPECT_NEAR(sigma0.toDouble() / 0.25, 1, 0.1);
    const std::optional<svx::eval::Spreading> s = svx::eval::readSpreading(f.kal);
    ASSERT_TRUE(s);
    EXPECT_NEAR(static_cast<double>(s->sigma0), sigma0.toDouble(), 1e-5);
    EXPECT_EQ(svx::files::readKeyValue(f.kalx(), "spreading.source"), "standards");
}

TEST(ColumnSpreading, TypedRefusedWhenNotANumberAndRemovedWhenEmpty)
{
    Fixture f;
    svx::eval::writeSpreading(f.kal, svx::eval::Spreading{0.2L, 0.01L, 15}, "typed");
    svx::files::updateKeyValues(f.kalx(), {{"calibration.model", "linear"}});
    QString shown;
    f.run([&](Dialog& d) {
        shown = d.text(res::SpreadingSigma0) + ' ' + d.text(res::SpreadingSlope) + ' ' + d.text(res::SpreadingV0);
        d.setText(res::SpreadingSigma0, QStringLiteral("wide"));
        EXPECT_FALSE(d.press(platform::IDOK) && d.ended());
        d.setText(res::SpreadingSigma0, QStringLiteral("0.35"));
        d.setText(res::SpreadingSlope, QStringLiteral("0"));
        d.press(platform::IDOK);
    });
    EXPECT_EQ(shown, QStringLiteral("0.2 0.01 15"));
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(svx::eval::readSpreading(f.kal)->sigma0, 0.35L);
    EXPECT_EQ(svx::eval::readSpreading(f.kal)->slope, 0);
    EXPECT_EQ(svx::files::readKeyValue(f.kalx(), "spreading.source"), "typed");

    f.run([&](Dialog& d) {
        d.setText(res::SpreadingSigma0, QString());
        d.press(platform::IDOK);
    });
    EXPECT_FALSE(svx::eval::readSpreading(f.kal));
    EXPECT_EQ(svx::files::readKeyValue(f.kalx(), "calibration.model"), "linear");  // other settings stay
}

}  // namespace
