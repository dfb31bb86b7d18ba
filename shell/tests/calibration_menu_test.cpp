// Command 108 of the frame opens the calibration window; while it is the
// active window both menu items numbered 101 run its linear fit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>

#include "calibration/ui/calibrationwindow.h"
#include "files/core/calibrationfile.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

namespace {

TEST(CalibrationMenu, ShowCalibrationFunctionOpensTheWindowThatTakesOver101)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    const std::string path = dir.file("ps.kal");
    const std::vector<elvano::files::CalibrationPoint> standards = {{Real(14.0L), Real(3.5L)},
                                                                    {Real(12.5L), Real(4.6L)},
                                                                    {Real(11.0L), Real(6.1L)}};
    elvano::files::writeCalibrationFile(path, standards, elvano::files::CalibrationLayout::Dialog);
    elvano::shell::ui::SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    EXPECT_FALSE(frame.isCommandEnabled(Command::PolynomialFit));

    s.answerFile(QString::fromStdString(path));
    frame.sendCommand(Command::ShowCalibrationFunction);
    ASSERT_EQ(frame.childWindows().size(), 1u);
    auto* w = dynamic_cast<elvano::calibration::ui::CalibrationWindow*>(frame.childWindows()[0]);
    ASSERT_NE(w, nullptr);
    w->setFocus();
    for (elvano::platform::ui::CommandId c :
         {Command::Transformation, Command::PolynomialFit, Command::SplineFit, Command::Save, Command::SaveAs,
          Command::Smoothing, Command::DiagramColour, Command::Print})
        EXPECT_TRUE(frame.isCommandEnabled(c)) << c;
    // A layout with the window open keeps its chart commands.
    frame.relayout();
    QApplication::processEvents();
    EXPECT_TRUE(frame.isCommandEnabled(Command::DiagramColour));

    // Both 101 items: the fit, twice (each on the points of the one before).
    const auto items = frame.commandActions(Command::NewCalibrationFile);
    ASSERT_EQ(items.size(), 2);
    items[0]->trigger();
    EXPECT_EQ(w->curve().n, 17);  // 11.0 .. 14.0, then 14.2
    items[1]->trigger();
    EXPECT_EQ(w->curve().n, 18);
    EXPECT_TRUE(s.dialogsRun.empty());
    EXPECT_TRUE(frame.statusStrip()->text().startsWith(QStringLiteral("Linear fit: R²")));

    // Save shows its progress in the status strip.
    frame.sendCommand(Command::Save);
    EXPECT_EQ(frame.statusStrip()->text(), QStringLiteral("Saving Calibration Data     18"));
    EXPECT_EQ(elvano::files::readCalibrationFile(path).size(), 18u);

    EXPECT_TRUE(w->closeWindow());
    QApplication::processEvents();
    EXPECT_FALSE(frame.isCommandEnabled(Command::PolynomialFit));
    frame.sendCommand(Command::NewCalibrationFile);
    EXPECT_EQ(s.dialogsRun, std::vector<int>{1001});
}

}  // namespace
