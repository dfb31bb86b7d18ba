/*
 * Drives the file dialog and the import commands without a user: each test registers a callback
 * for a dialog's resource number, and the callback fills fields and presses buttons while the
 * dialog runs. The test then compares the dialogs run, the messages shown, the beeps and the files
 * left in a temporary directory. German dialogs carry numbers 100 above the English ones, so 101
 * becomes 201 and 110 becomes 210. The language and the dialog's start directory outlive a single
 * dialog, so the command tests set or reset them around each case.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <filesystem>

#include "files/core/rawdatafile.h"
#include "files/ui/importcommands.h"
#include "files/ui/programfiledialog.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::platform;
using namespace elvano::platform::ui;
using namespace elvano::files;
using namespace elvano::files::ui;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Pins the split at the last dot, the anchoring at both ends and the ignored letter case.
// "data?.txt" takes "data7.txt" but not "data17.txt", because "?" stands for exactly one
// character.
TEST(Masks, MatchNameAndExtensionSeparately)
{
    struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"sample", "*.", true},
        {"sample.txt", "*.", false},
        {"run.1.qzm", "*.qzm", true},
        {"RUN.QZM", "*.qzm", true},
        {"run.qzmx", "*.qzm", false},
        {"a", "*.*", true},
        {"a.b", "*.*", true},
        {"a.b", "*", true},
        {"data7.txt", "data?.txt", true},
        {"data17.txt", "data?.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " " << c.mask;
}

// A directory with two names without an extension, one ".txt", two ".qzm" in different letter
// case, and a subdirectory holding one more file. With "*." just "other" and "plain" are listed,
// and "inner" after entering "sub".
class ProgramFileDialogTest : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    test::ScriptedServices services;
    void SetUp() override
    {
        for (const char* f : {"plain", "other", "b.txt", "c.QZM", "d.qzm"}) svxtest::writeText(dir.file(f), "x");
        fs::create_directory(dir.path() / "sub");
        svxtest::writeText(dir.file("sub/inner"), "x");
    }
};

TEST_F(ProgramFileDialogTest, ListsTheMaskAndReturnsAPickedFile)
{
    ProgramFileDialog d(nullptr, elvano::resources::conversionDialog(), English, QStringLiteral("*."),
                        q(dir.path().string()));
    // Registered before execDialog(), which runs it. Checks inside the callback see the dialog
    // while it is open; the chosen path is checked after it has ended.
    services.onDialog(101, [&](Dialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select File for Conversion"));
        EXPECT_EQ(dlg.text(IdFileName), QStringLiteral("*."));
        EXPECT_EQ(dlg.text(IdDirectory), q(dir.path().string()));
        EXPECT_EQ(dlg.items(IdFileList), (QStringList{"other", "plain"}));
        EXPECT_EQ(dlg.items(IdDirectoryList), (QStringList{"[..]", "[sub]"}));
        // Another mask lists other files and keeps the dialog open.
        dlg.setText(IdFileName, QStringLiteral("*.qzm"));
        // press() gives false here because canClose() took the entry as a mask and relisted, so
        // the same dialog can go on being used.
        EXPECT_FALSE(dlg.press(IDOK));
        EXPECT_EQ(dlg.items(IdFileList), (QStringList{"c.QZM", "d.qzm"}));
        // A name that does not exist beeps and stays.
        dlg.setText(IdFileName, QStringLiteral("nothing.qzm"));
        EXPECT_FALSE(dlg.press(IDOK));
        // Picking from the list puts the name into the edit field.
        dlg.setCurrentIndex(IdFileList, 1);
        EXPECT_EQ(dlg.text(IdFileName), QStringLiteral("d.qzm"));
        EXPECT_TRUE(dlg.press(IDOK));
    });
    EXPECT_EQ(execDialog(d), IDOK);
    EXPECT_EQ(d.path(), q(dir.file("d.qzm")));
    // The one beep comes from "nothing.qzm"; changing the mask must not beep.
    EXPECT_EQ(services.beeps, 1);
    // The next dialog starts where this one picked its file.
    EXPECT_EQ(ProgramFileDialog::startDirectory(), q(dir.path().string()));
}

TEST_F(ProgramFileDialogTest, DirectoriesAreEnteredAndHelpShowsItsMessage)
{
    ProgramFileDialog d(nullptr, elvano::resources::filesDialog(), German, QStringLiteral("*."),
                        q(dir.path().string()));
    // The template is 100 and the German offset makes it 200.
    services.onDialog(200, [&](Dialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dateien"));
        EXPECT_FALSE(dlg.press(IDHELP));
        // F1 asks for the same help.
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dlg, &f1);
        // Index 0 is "[..]", so "[sub]" is at 1. One click writes the directory with the current
        // mask into the name field, and OK then lists it.
        dlg.setCurrentIndex(IdDirectoryList, 1);
        EXPECT_EQ(dlg.text(IdFileName), QStringLiteral("sub/*."));
        EXPECT_FALSE(dlg.press(IDOK));
        EXPECT_EQ(dlg.items(IdFileList), QStringList{"inner"});
        dlg.doubleClickItem(IdDirectoryList, 0);  // [..]
        EXPECT_EQ(dlg.items(IdFileList), (QStringList{"other", "plain"}));
        // No press(IDOK) follows: the double click itself must close the dialog, which the IDOK
        // result below confirms.
        dlg.doubleClickItem(IdFileList, 1);  // a double click picks the file
    });
    EXPECT_EQ(execDialog(d), IDOK);
    EXPECT_EQ(d.path(), q(dir.file("plain")));
    // One message from the Help button and one from F1; a key that did nothing would leave the
    // count at 1.
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0].text, QStringLiteral("Call WinHelp here"));
    EXPECT_EQ(services.lastMessage().text, QStringLiteral("Call WinHelp here"));
    EXPECT_EQ(services.lastMessage().caption, QStringLiteral("Help"));
    EXPECT_EQ(services.lastMessage().flags, mb::IconInformation);
}

class ImportCommandTest : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    test::ScriptedServices services;
    FrameWindow frame;
    void SetUp() override
    {
        installImportCommands(frame);
        // Lets pick() type a bare file name: the commands open their dialog in the start
        // directory, which must be this test's own.
        ProgramFileDialog::setStartDirectory(q(dir.path().string()));
    }
    // The offset is global, so a test that switched to German would otherwise change the dialog
    // numbers in the tests after it.
    void TearDown() override { setLanguageOffset(English); }
    // Scripts the file dialog (resource id) to pick `name`.
    void pick(int resource, const std::string& name)
    {
        // The name is captured by copy because the callback runs later, when pick() has returned
        // and its argument may be gone.
        services.onDialog(resource, [name](Dialog& dlg) {
            dlg.setText(IdFileName, QString::fromStdString(name));
            EXPECT_TRUE(dlg.press(IDOK));
        });
    }
};

TEST_F(ImportCommandTest, AsciiImportWritesTheQzcAndConfirms)
{
    svxtest::writeText(dir.file("sample"), "0.00 -5 0\r\n0.05 -4 1\r\n");
    pick(101, "sample");
    services.onDialog(110, [](Dialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Done"));
        EXPECT_TRUE(dlg.press(IDOK));
    });
    EXPECT_EQ(frame.sendCommand(CmdImportAscii), &frame);
    // The order counts: first the file dialog, then the closing "Done" dialog.
    EXPECT_EQ(services.dialogsRun, (std::vector<int>{101, 110}));
    EXPECT_TRUE(services.messages.empty());
    const auto recs = readRawData(dir.file("sample.qzc"));
    ASSERT_EQ(recs.size(), 2u);
    // The stored values differ from the typed ones: the line "0.00 -5 0" gives y = 2.995, and
    // "0.05 -4 1" gives z = 1.001.
    EXPECT_NEAR_REAL(recs[0].y.value(), 2.995L, 2);
    EXPECT_NEAR_REAL(recs[1].z.value(), 1.001L, 2);
}

TEST_F(ImportCommandTest, OldLayoutImportInGerman)
{
    // Must come before the command is sent, as the dialogs take their numbers from the offset in
    // force when they open.
    setLanguageOffset(German);
    svxtest::writeText(dir.file("alt.dat"), "1;2;3;\r\n4;5;6;\r\n7;8;9;\r\n");
    pick(201, "alt.dat");
    services.onDialog(210, [](Dialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Beendet"));
        EXPECT_TRUE(dlg.press(IDOK));
    });
    frame.sendCommand(CmdImportOld);
    EXPECT_EQ(services.dialogsRun, (std::vector<int>{201, 210}));
    EXPECT_EQ(readRawData(dir.file("alt.qzc")).size(), 3u);
}

TEST_F(ImportCommandTest, UnreadableSourcesAreReportedAndWriteNothing)
{
    struct {
        int language;
        const char* text;
        const char* caption;
    } cases[] = {{English, "Unknown File Format !", "Error"}, {German, "Unbekanntes Datei Format!", "Fehler"}};
    for (const auto& c : cases) {
        setLanguageOffset(c.language);
        // One services object serves both languages, so the records of the English round are
        // dropped before the German one is counted.
        services.messages.clear();
        services.dialogsRun.clear();
        svxtest::writeText(dir.file("bad.txt"), "0 1 2\r\n0.05 word 2\r\n");
        pick(101 + c.language, "bad.txt");
        frame.sendCommand(CmdImportAscii);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_TRUE(services.lastMessage().text.startsWith(QString::fromUtf8(c.text) + QLatin1Char('\n')))
            << services.lastMessage().text.toStdString();
        EXPECT_TRUE(services.lastMessage().text.contains(QLatin1String(c.language == English ? "Line 2" : "Zeile 2")));
        EXPECT_EQ(services.lastMessage().caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(services.lastMessage().flags, mb::IconStop);
        EXPECT_EQ(services.dialogsRun, std::vector<int>{101 + c.language});  // no Done dialog
        EXPECT_FALSE(fs::exists(dir.file("bad.qzc")));
    }
}

TEST_F(ImportCommandTest, CancelEndsTheCommandAndTooLongSourcesAreRefused)
{
    services.onDialog(101, [](Dialog& dlg) { EXPECT_TRUE(dlg.press(IDCANCEL)); });
    frame.sendCommand(CmdImportOld);
    EXPECT_EQ(services.dialogsRun, std::vector<int>{101});
    EXPECT_TRUE(services.messages.empty());

    std::string text;
    // The "<=" writes one line more than the capacity, 3501 for a limit of 3500, the smallest
    // source that must be refused.
    for (std::size_t i = 0; i <= ImportCapacity; ++i) text += "1 2 3\r\n";
    svxtest::writeText(dir.file("long"), text);
    pick(101, "long");
    frame.sendCommand(CmdImportAscii);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.lastMessage().text,
              QStringLiteral(
                  "The file holds 3501 measurement lines; at most 3500 can be converted. No file was written."));
    EXPECT_FALSE(fs::exists(dir.file("long.qzc")));
}

// importFile() takes the path directly, so "Done" is the sole dialog, and it returns the path of
// the ".qzc" written beside the source.
TEST_F(ImportCommandTest, ANamedFileImportsWithoutTheFileDialog)
{
    svxtest::writeText(dir.file("direct.txt"), "0 0 0\n");
    services.onDialog(110, [](Dialog& dlg) { EXPECT_TRUE(dlg.press(IDOK)); });
    EXPECT_EQ(importFile(&frame, q(dir.file("direct.txt")), ImportLayout::Ascii), q(dir.file("direct.qzc")));
    EXPECT_EQ(services.dialogsRun, std::vector<int>{110});
}

}  // namespace
