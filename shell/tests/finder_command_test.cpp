/*
 * Runs the frame's Find command with scripted services and checks that one dialog opens and that
 * it starts in the frame's own working directory.
 */
#include <gtest/gtest.h>

#include "finder/ui/finderdialog.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"
#include "resources/core/finder_dialogs.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

namespace {

TEST(FrameCommands, FindRunsTheFileFinderOnTheWorkingDirectory)
{
    elvano::platform::ui::test::ScriptedServices scripted;
    svxtest::TempDir work;
    elvano::shell::ui::SvxFrame frame(QString::fromStdString(work.path().string()));
    frame.switchLanguage(elvano::platform::German);
    QString startPath;
    // The handler must be in place before the command is sent, because the dialog runs and ends
    // within sendCommand. It copies the start path out while the dialog is still open.
    scripted.onDialog(232, [&](elvano::platform::ui::Dialog& d) {
        d.setCheck(elvano::resources::finder::WorkDirectory, 1);
        startPath = static_cast<elvano::finder::ui::FileFinderDialog&>(d).startPath();
        d.press(elvano::resources::finder::End);
    });
    frame.sendCommand(Command::Find);
    EXPECT_EQ(scripted.dialogsRun, std::vector<int>{232});
    EXPECT_TRUE(scripted.unfinishedDialogs.empty());
    EXPECT_EQ(startPath, QString::fromStdString(work.path().string()) + "/");
}

}  // namespace
