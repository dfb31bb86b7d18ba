// The column spreading of a calibration, from its window: measured from
// simulated narrow standards run with a known spreading, typed, removed.
#include <gtest/gtest.h>

#include <filesystem>

#include "calibration/ui/calibrationwindow.h"
#include "evaluation/core/broadening.h"
#include "evaluation/tests/fixture.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/broadening_dialogs.h"
#include "resources/ui/menus.h"

namespace {

using elvano::platform::ui::Dialog;

struct Fixture {
    // Members are destroyed in reverse order, so the frame and its windows go before the folder
    // and the scripted services they may use.
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    elvano::platform::ui::FrameWindow frame;
    std::vector<std::string> runs;
    std::string kal;
    Fixture()
    {
        elvano::platform::setLanguageOffset(elvano::platform::English);
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        frame.show();
        int i = 0;
        // The three standards differ in mass and in seed (5, 6, 7) but share one broadening of
        // 0.25, the value the measurement has to find again.
        for (long double mw : {2e4L, 2e5L, 2e6L}) {
            elvano::evaluation::SimulationParameters p;
            p.Mw = mw;
            p.dispersity = 1.02L;
            p.broadening = 0.25L;
            p.concNoise = 1e-4L;
            p.seed = 5 + i;
            // The name takes i before the increment, so the files are std0, std1 and std2, and the
            // seed set just above belongs to the same number.
            const evaltest::Sample st = evaltest::makeSample(dir, "std" + std::to_string(i++), p);
            runs.push_back(st.qzc);
            // Overwritten on each pass, so the calibration of the last sample is the one the tests
            // open.
            kal = st.kal;
        }
    }
    std::string kalx() const { return elvano::files::companionPath(kal, elvano::files::ext::CalibrationExtras); }
    // Opens the calibration, runs the script inside the spreading dialog and closes the window, so
    // a second call starts again from what is stored on disk. A null window ends this method only,
    // not the calling test.
    void run(const elvano::platform::ui::test::ScriptedServices::Script& script)
    {
        elvano::calibration::ui::CalibrationWindow* w =
            elvano::calibration::ui::openCalibrationWindow(&frame, QString::fromStdString(kal));
        ASSERT_NE(w, nullptr);
        w->setFocus();
        // The script has to be registered before the command is sent, because the dialog runs
        // within sendCommand.
        s.onDialog(elvano::resources::ColumnSpreadingDialogId, script);
        frame.sendCommand(elvano::resources::CmColumnSpreading);
        EXPECT_TRUE(w->closeWindow());
    }
};

TEST(ColumnSpreading, MeasuredFromStandardsAndStoredWithTheCalibration)
{
    Fixture f;
    QStringList listed;
    QString sigma0;
    f.run([&](Dialog& d) {
        d.press(elvano::resources::SpreadingMeasure);  // no standards yet: refused
        for (const std::string& r : f.runs) {
            // The file answer is queued before the button is pressed, since the press opens the
            // file dialog that takes it.
            f.s.answerFile(QString::fromStdString(r));
            d.press(elvano::resources::SpreadingAddStandard);
        }
        d.press(elvano::resources::SpreadingMeasure);  // no dispersity yet: refused
        d.setText(elvano::resources::SpreadingDispersity, QStringLiteral("1.02"));
        d.press(elvano::resources::SpreadingMeasure);
        // The fields are read before OK, while the dialog is still open, and compared after the
        // run.
        listed = d.items(elvano::resources::SpreadingStandards);
        sigma0 = d.text(elvano::resources::SpreadingSigma0);
        d.press(elvano::platform::IDOK);
    });
    // Exactly two messages: one for each refused measurement, none for adding the files or for the
    // measurement that succeeds.
    ASSERT_EQ(f.s.messages.size(), 2u);
    EXPECT_TRUE(f.s.messages[0].text.contains(QStringLiteral("standards first")));
    EXPECT_TRUE(f.s.messages[1].text.contains(QStringLiteral("dispersity")));
    ASSERT_EQ(listed.size(), 3);
    EXPECT_TRUE(listed[0].startsWith(QStringLiteral("std0.qzc")));
    // The ratio may be off by a tenth, so a sigma0 from 0.225 to 0.275 passes.
    EXPECT_NEAR(sigma0.toDouble() / 0.25, 1, 0.1);
    const std::optional<elvano::evaluation::Spreading> s = elvano::evaluation::readSpreading(f.kal);
    ASSERT_TRUE(s);
    // The dialog shows sigma0 as text, so the stored number is compared with a small tolerance and
    // not for equality.
    EXPECT_NEAR(static_cast<double>(s->sigma0), sigma0.toDouble(), 1e-5);
    EXPECT_EQ(elvano::files::readKeyValue(f.kalx(), "spreading.source"), "standards");
}

TEST(ColumnSpreading, TypedRefusedWhenNotANumberAndRemovedWhenEmpty)
{
    Fixture f;
    elvano::evaluation::writeSpreading(f.kal, elvano::evaluation::Spreading{0.2L, 0.01L, 15}, "typed");
    // An unrelated key in the same companion file, to show later that removing the spreading
    // leaves it there.
    elvano::files::updateKeyValues(f.kalx(), {{"calibration.model", "linear"}});
    QString shown;
    f.run([&](Dialog& d) {
        shown = d.text(elvano::resources::SpreadingSigma0) + ' ' + d.text(elvano::resources::SpreadingSlope) + ' ' +
                d.text(elvano::resources::SpreadingV0);
        d.setText(elvano::resources::SpreadingSigma0, QStringLiteral("wide"));
        // The refused OK must leave the dialog open; the same script then corrects the field and
        // presses OK again.
        EXPECT_FALSE(d.press(elvano::platform::IDOK) && d.ended());
        d.setText(elvano::resources::SpreadingSigma0, QStringLiteral("0.35"));
        d.setText(elvano::resources::SpreadingSlope, QStringLiteral("0"));
        d.press(elvano::platform::IDOK);
    });
    EXPECT_EQ(shown, QStringLiteral("0.2 0.01 15"));
    ASSERT_EQ(f.s.messages.size(), 1u);
    // An exact comparison: where long double is wider than double, a value that had passed through
    // double would differ from 0.35L.
    EXPECT_EQ(elvano::evaluation::readSpreading(f.kal)->sigma0, 0.35L);
    EXPECT_EQ(elvano::evaluation::readSpreading(f.kal)->slope, 0);
    EXPECT_EQ(elvano::files::readKeyValue(f.kalx(), "spreading.source"), "typed");

    f.run([&](Dialog& d) {
        // Only sigma0 is emptied. The slope and V0 fields are left alone, and still the whole
        // spreading goes.
        d.setText(elvano::resources::SpreadingSigma0, QString());
        d.press(elvano::platform::IDOK);
    });
    EXPECT_FALSE(elvano::evaluation::readSpreading(f.kal));
    EXPECT_EQ(elvano::files::readKeyValue(f.kalx(), "calibration.model"), "linear");  // other settings stay
}

}  // namespace
