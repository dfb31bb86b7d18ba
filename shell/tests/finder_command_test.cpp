#include <gtest/gtest.h>

#include "resources/core/finder_dialogs.h"
#include "finder/ui/finderdialog.h"
#include "shell/ui/svxframe.h"
#include "platform/testing/scripted.h"
#include "tests/support/testsupport.h"
#include "resources/ui/commandregister.h"

using res::Command;

namespace {

TEST(FrameCommands, FindRunsTheFileFinderOnTheWorkingDirectory)
{
    platform::test::ScriptedServices scripted;
    svxtest::TempDir work;
    shell::SvxFrame frame(QString::fromStdString(work.path().string()));
    frame.switchLanguage(platform::German);
    QString startPath;
    scripted.onDialog(232, [&](platform::Dialog& d) {
        d.setCheck(res::finder::WorkDirectory, 1);
        startPath = static_cast<finder::FileFinderDialog&>(d).startPath();
        d.press(res::finder::End);
    });
    frame.sendCommand(Command::Find);
    EXPECT_EQ(scripted.dialogsRun, std::vector<int>{232});
    EXPECT_TRUE(scripted.unfinishedDialogs.empty());
    EXPECT_EQ(startPath, QString::fromStdString(work.path().string()) + "/");
}

}  // namespace
