#include <gtest/gtest.h>

#include "finder_dialogs.h"
#include "finderdialog.h"
#include "svxframe.h"
#include "testing/scripted.h"
#include "testsupport.h"
#include "commandregister.h"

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
