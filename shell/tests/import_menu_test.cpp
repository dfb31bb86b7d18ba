#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>

#include "resources/core/files_dialogs.h"
#include "files/ui/importcommands.h"
#include "platform/core/language.h"
#include "files/ui/programfiledialog.h"
#include "files/core/rawdatafile.h"
#include "shell/ui/svxframe.h"
#include "platform/testing/scripted.h"
#include "tests/support/testsupport.h"

using namespace shell;

namespace {

TEST(ImportMenu, AsciiImportRunsFromTheMenuAndSvxOldWaitsForADataWindow)
{
    svxtest::TempDir dir;
    platform::test::ScriptedServices services;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    // Without a data window the old-format import is greyed.
    EXPECT_FALSE(frame.isCommandEnabled(svx::files::ui::CmdImportOld));
    EXPECT_TRUE(frame.isCommandEnabled(svx::files::ui::CmdImportAscii));

    svxtest::writeText(dir.file("run"), "0 0 -1\r\n0.05 1 -2\r\n");
    svx::files::ui::ProgramFileDialog::setStartDirectory(QString::fromStdString(dir.path().string()));
    services.onDialog(101, [](platform::Dialog& d) {
        EXPECT_EQ(d.text(res::FileDlgName), QStringLiteral("*."));
        EXPECT_EQ(d.items(res::FileDlgFiles), QStringList{"run"});
        d.setCurrentIndex(res::FileDlgFiles, 0);
        EXPECT_TRUE(d.press(platform::IDOK));
    });
    services.onDialog(110, [](platform::Dialog& d) { EXPECT_TRUE(d.press(platform::IDOK)); });
    const QList<QAction*> actions = frame.commandActions(svx::files::ui::CmdImportAscii);
    ASSERT_EQ(actions.size(), 1);
    actions.first()->trigger();
    EXPECT_EQ(services.dialogsRun, (std::vector<int>{101, 110}));
    const auto recs = svx::files::readRawData(dir.file("run.qzc"));
    ASSERT_EQ(recs.size(), 2u);
    // First light-scattering value -1: offset 2000, so -2 mV becomes 2.998 V.
    EXPECT_NEAR_REAL(recs[1].z.value(), 2.998L, 2);

    // The German menu runs the German dialogs.
    frame.switchLanguage(platform::German);
    services.onDialog(201, [](platform::Dialog& d) { EXPECT_TRUE(d.press(platform::IDCANCEL)); });
    frame.sendCommand(svx::files::ui::CmdImportAscii);
    EXPECT_EQ(services.dialogsRun.back(), 201);
    platform::setLanguageOffset(platform::English);
}

}  // namespace
