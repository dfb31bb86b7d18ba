/*
 * Drives the import commands through the frame's own menu: one test follows an ASCII import from
 * the menu item through two scripted dialogs to the raw data file, then starts it again in German.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <filesystem>

#include "files/core/rawdatafile.h"
#include "files/ui/importcommands.h"
#include "files/ui/programfiledialog.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "resources/core/files_dialogs.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using namespace elvano::shell;

using namespace elvano::shell::ui;

namespace {

TEST(ImportMenu, AsciiImportRunsFromTheMenuAndSvxOldWaitsForADataWindow)
{
    svxtest::TempDir dir;
    elvano::platform::ui::test::ScriptedServices services;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    // Without a data window the old-format import is greyed.
    EXPECT_FALSE(frame.isCommandEnabled(elvano::files::ui::CmdImportOld));
    EXPECT_TRUE(frame.isCommandEnabled(elvano::files::ui::CmdImportAscii));

    // The name has no extension because the dialog opens with the pattern "*.", which is expected
    // to list this file.
    svxtest::writeText(dir.file("run"), "0 0 -1\r\n0.05 1 -2\r\n");
    elvano::files::ui::ProgramFileDialog::setStartDirectory(QString::fromStdString(dir.path().string()));
    services.onDialog(101, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.text(elvano::resources::FileDlgName), QStringLiteral("*."));
        EXPECT_EQ(d.items(elvano::resources::FileDlgFiles), QStringList{"run"});
        d.setCurrentIndex(elvano::resources::FileDlgFiles, 0);
        EXPECT_TRUE(d.press(elvano::platform::IDOK));
    });
    services.onDialog(110, [](elvano::platform::ui::Dialog& d) { EXPECT_TRUE(d.press(elvano::platform::IDOK)); });
    // Triggering the menu item itself, instead of calling sendCommand, also shows that the action
    // is wired to the command.
    const QList<QAction*> actions = frame.commandActions(elvano::files::ui::CmdImportAscii);
    ASSERT_EQ(actions.size(), 1);
    actions.first()->trigger();
    EXPECT_EQ(services.dialogsRun, (std::vector<int>{101, 110}));
    // The converted file stands beside its source with the extension qzc and has one record for
    // each of the two input lines.
    const auto recs = elvano::files::readRawData(dir.file("run.qzc"));
    ASSERT_EQ(recs.size(), 2u);
    // First light-scattering value -1: offset 2000, so -2 mV becomes 2.998 V.
    EXPECT_NEAR_REAL(recs[1].z.value(), 2.998L, 2);

    // The German menu runs the German dialogs.
    frame.switchLanguage(elvano::platform::German);
    // 201 is dialog 101 plus the German offset of 100. It is cancelled, since only the choice of
    // the dialog matters here.
    services.onDialog(201, [](elvano::platform::ui::Dialog& d) { EXPECT_TRUE(d.press(elvano::platform::IDCANCEL)); });
    frame.sendCommand(elvano::files::ui::CmdImportAscii);
    EXPECT_EQ(services.dialogsRun.back(), 201);
    // The offset belongs to the platform, not to the frame, and would otherwise stay German for
    // later tests in the same process.
    elvano::platform::setLanguageOffset(elvano::platform::English);
}

}  // namespace
