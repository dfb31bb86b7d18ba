/*
 * Checks the main frame from outside: menu titles, item states, language, commands and the status
 * strip. Each frame is built on a temporary directory, which also holds its ELVANO.INI, and is
 * driven by sendCommand, by triggering menu actions or by emitting the highlight signal. Where a
 * command would open a dialog, the help or an editor, ScriptedServices stands in and records the
 * call, and the test reads its lists afterwards. The language lives in the frame, in the platform
 * and in the ini file, and the tests expect the three to agree.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <set>

#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/mdichild.h"
#include "resources/core/commandregister.h"
#include "resources/ui/menus.h"
#include "shell/core/inifile.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using namespace elvano::shell;

using namespace elvano::shell::ui;

namespace {

QStringList popupTitles(const elvano::platform::ui::FrameWindow& f)
{
    QStringList r;
    for (QMenu* m : f.popupMenus()) r << m->title();
    return r;
}

TEST(FrameMenu, PopupOrderOfBothLanguages)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    EXPECT_EQ(popupTitles(frame), (QStringList{"&File", "&Edit", "&Options", "&Window", "C&alibration", "M&ath",
                                               "&Baseline", "&MMD", "Da&ta", "&?"}));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ELVANO 4 Windows"));
    // 100 is the language offset of the German menus, 0 that of the English ones. The order
    // changes too: Window comes fourth in English but fifth in German, after the calibration.
    frame.switchLanguage(100);
    EXPECT_EQ(popupTitles(frame), (QStringList{"&Datei", "&Bearbeiten", "&Optionen", "K&alibrierung", "&Fenster",
                                               "M&ath", "&Grundlinie", "&MMD", "Da&ten", "&?"}));
}

// Every item of a menu template: number -> (grey, ticked), in order.
void collect(const std::vector<elvano::platform::MenuItem>& items, std::vector<std::tuple<int, bool, bool>>& out)
{
    for (const auto& i : items) {
        // A popup adds no entry of its own, only those of the items below it; kinds other than
        // these two are passed over.
        if (i.kind == elvano::platform::MenuItem::Command) out.emplace_back(i.command, i.grey, i.checked);
        if (i.kind == elvano::platform::MenuItem::Popup) collect(i.items, out);
    }
}

TEST(FrameMenu, BothLanguagesHoldTheSameItemsWithTheSameStates)
{
    auto en = elvano::resources::ui::frameMenu(0), de = elvano::resources::ui::frameMenu(100);
    std::vector<std::tuple<int, bool, bool>> a, b;
    collect(en.popups, a);
    collect(de.popups, b);
    // Multisets ignore the order, which differs between the languages, but still count a number
    // that occurs twice.
    std::multiset<std::tuple<int, bool, bool>> sa(a.begin(), a.end()), sb(b.begin(), b.end());
    // The language ticks are the only difference.
    sa.erase(std::make_tuple(elvano::resources::number(Command::EnglishMenus), false, true));
    // The tuples are (number, grey, ticked). Each template ticks its own language, so two entries
    // go from either side; an unexpected state in just one template stays behind and fails the
    // comparison.
    sa.erase(std::make_tuple(elvano::resources::number(Command::GermanMenus), false, false));
    sb.erase(std::make_tuple(elvano::resources::number(Command::EnglishMenus), false, false));
    sb.erase(std::make_tuple(elvano::resources::number(Command::GermanMenus), false, true));
    EXPECT_EQ(sa, sb);
    // The rows of the menu table (1001..1005 counted singly), the
    // least-squares polynomial of the calibration fits (111), the four
    // commands of the instrument import (10011..10013, 10015) and the export
    // of the results (10014) and the column spreading (2510).
    EXPECT_EQ(a.size(), 91u);
    EXPECT_EQ(std::count_if(a.begin(), a.end(),
                            [](auto& t) {
                                return std::get<0>(t) == elvano::resources::number(Command::NewCalibrationFile);
                            }),
              2);
}

TEST(FrameMenu, SelectedItemsCarryTheirTextsAndInitialStates)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    struct {
        Command command;
        const char* text;
        bool checked;
    } cases[] = {{Command::Open, "&Open...", false},
                 {Command::Exit, "E&xit", false},
                 {Command::PenSize2, "2", true},
                 {Command::PenStyleSolid, "&Solid              --------------", true},
                 {Command::HorizontalToolbar, "&Horizontal Toolbar", true},
                 {Command::RightToolbar, "&Right Vertical Tollbar", false},
                 {Command::EnglishMenus, "&English Menus", true},
                 {Command::LoadDatabase, "&Load  Database...", false},
                 {Command::About, "&About ELVANO 4 Windows...", false}};
    for (const auto& c : cases) {
        // One number can belong to several menu items, hence a list. The ASSERT keeps first() from
        // being called on an empty one, and the streamed number tells which row failed.
        const auto acts = frame.commandActions(c.command);
        ASSERT_FALSE(acts.isEmpty()) << elvano::resources::number(c.command);
        EXPECT_EQ(acts.first()->text(), QString::fromUtf8(c.text)) << elvano::resources::number(c.command);
        EXPECT_EQ(frame.isCommandChecked(c.command), c.checked) << elvano::resources::number(c.command);
    }
    // The calibration popup's first 101 is the frame's new file, the second
    // the (greyed) linear fit.
    const auto cal = frame.commandActions(Command::NewCalibrationFile);
    ASSERT_EQ(cal.size(), 2);
}

TEST(FrameMenu, DataCommandsAreGreyWhileNoDataWindowIsOpen)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.resize(800, 600);
    frame.show();
    QApplication::processEvents();
    // The lists below hold only while no data window is open, so the test stops here if the count
    // is not zero.
    ASSERT_EQ(elvano::platform::ui::dataWindowCount(), 0);
    for (elvano::platform::ui::CommandId c :
         {Command::ImportOld, Command::SetMarkers, Command::Smoothing, Command::ExportAscii, Command::Save,
          Command::Print, Command::PenStyleSolid, Command::PenStyleDashDotDot, Command::Copy, Command::Append,
          Command::FindRecord, Command::CloseDatabase, Command::TTest, Command::DriftTest})
        EXPECT_FALSE(frame.isCommandEnabled(c)) << c;
    for (elvano::platform::ui::CommandId c :
         {Command::New, Command::Open, Command::ImportAscii, Command::Find, Command::GenerateReport, Command::Exit,
          Command::NewCalibrationFile, Command::ShowCalibrationFunction, Command::LoadMmd, Command::GraphicsEditor,
          Command::HmmExtrapolation, Command::Shearmode, Command::LoadDatabase, Command::UsingHelp, Command::Handbook,
          Command::About, Command::EnglishMenus, Command::GermanMenus, Command::HorizontalToolbar})
        EXPECT_TRUE(frame.isCommandEnabled(c)) << c;
}

TEST(FrameMenu, LanguageSwitchRewritesTheIniAndKeepsTheResourceTicks)
{
    svxtest::TempDir dir;
    const QString d = QString::fromStdString(dir.path().string());
    SvxFrame frame(d);
    EXPECT_EQ(frame.languageOffset(), 0);
    // Both ticks are set against the template, where the horizontal toolbar is ticked and the
    // right one is not. After the switch they show the template's state again, so ticks are not
    // carried over from the old menu.
    frame.checkCommand(Command::HorizontalToolbar, false);
    frame.checkCommand(Command::RightToolbar, true);
    frame.sendCommand(Command::GermanMenus);
    EXPECT_EQ(frame.languageOffset(), 100);
    EXPECT_EQ(elvano::platform::languageOffset(), 100);
    EXPECT_TRUE(frame.isCommandChecked(Command::GermanMenus));
    EXPECT_TRUE(frame.isCommandChecked(Command::HorizontalToolbar));
    EXPECT_FALSE(frame.isCommandChecked(Command::RightToolbar));
    EXPECT_TRUE(frame.isCommandEnabled(Command::HmmExtrapolation));
    EXPECT_FALSE(frame.isCommandEnabled(Command::BackgroundColour));
    EXPECT_EQ(svxtest::readText(dir.file("ELVANO.INI")), "[Language]\r\n100\r\n");
    frame.sendCommand(Command::EnglishMenus);
    EXPECT_EQ(svxtest::readText(dir.file("ELVANO.INI")), "[Language]\r\n0\r\n");
    EXPECT_EQ(elvano::platform::languageOffset(), 0);
}

TEST(IniFile, RoundTripMissingFileAndOddOffsets)
{
    svxtest::TempDir dir;
    const QString d = QString::fromStdString(dir.path().string());
    EXPECT_EQ(readLanguageOffset(d), 0);  // missing
    ASSERT_TRUE(writeLanguageOffset(d, 100));
    EXPECT_EQ(readLanguageOffset(d), 100);
    {
        // The block ends the frame's life before the ini file is written by hand below.
        SvxFrame frame(d);  // starts German
        EXPECT_EQ(frame.languageOffset(), 100);
        EXPECT_EQ(frame.popupMenus().first()->title(), QStringLiteral("&Datei"));
        frame.switchLanguage(0);
    }
    // A readable number is not enough: 50 is no language offset and gives 0, the same as a word or
    // a missing value. Plain LF line ends are accepted.
    const std::pair<const char*, int> cases[] = {{"[Language]\r\n50\r\n", 0},
                                                 {"[Language]\r\nabc\r\n", 0},
                                                 {"[Language]\r\n", 0},
                                                 {"[Language]\n100\n", 100}};
    for (const auto& [text, expected] : cases) {
        svxtest::writeText(dir.file("ELVANO.INI"), text);
        EXPECT_EQ(readLanguageOffset(d), expected) << text;
    }
    // A file of another letter case is found and rewritten in place.
    std::filesystem::remove(dir.file("ELVANO.INI"));
    svxtest::writeText(dir.file("elvano.ini"), "[Language]\r\n100\r\n");
    EXPECT_EQ(readLanguageOffset(d), 100);
    ASSERT_TRUE(writeLanguageOffset(d, 0));
    // Needs a file system that keeps letter cases apart; otherwise the last check would find
    // elvano.ini under the upper-case name.
    EXPECT_EQ(svxtest::readText(dir.file("elvano.ini")), "[Language]\r\n0\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ELVANO.INI")));
}

// Child window with its own handler for the number that the frame also uses for its new
// calibration file. It counts the calls, so a test can see which of the two took the command.
class LinearFitChild : public elvano::platform::ui::MdiChild {
public:
    explicit LinearFitChild(elvano::platform::ui::FrameWindow* f) : MdiChild(f)
    {
        onCommand(Command::NewCalibrationFile, [this] { ++fits; });
    }
    int fits = 0;
};

TEST(FrameCommands, AChildHandling101OverridesTheNewCalibrationFile)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    auto* child = new LinearFitChild(&frame);
    frame.addChild(child);
    // One of the two items starts greyed, and QAction::trigger does nothing on a disabled action,
    // so both are enabled first.
    for (QAction* a : frame.commandActions(Command::NewCalibrationFile)) {
        a->setEnabled(true);
        a->trigger();
    }
    // One count for each menu item and no dialog: the child took both, and the frame's own handler
    // did not run.
    EXPECT_EQ(child->fits, 2);
    EXPECT_TRUE(s.dialogsRun.empty());
    // The pointer is not used after this. Events are processed so that the closing takes effect
    // before the same command goes to the frame.
    child->closeWindow();
    QApplication::processEvents();
    // Without the child, 101 opens the calibration values dialog.
    frame.sendCommand(Command::NewCalibrationFile);
    EXPECT_EQ(s.dialogsRun, std::vector<int>{1001});
}

TEST(FrameCommands, NewHelpAboutAndExit)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    s.onDialog(104, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About ELVANO 4 Windows"));
        d.press(elvano::platform::IDOK);
    });
    frame.sendCommand(Command::About);
    frame.sendCommand(Command::UsingHelp);
    frame.sendCommand(Command::Handbook);
    // Two requests in the order sent: UsingHelp names its topic, Handbook passes an empty one.
    EXPECT_EQ(s.helpTopics, (std::vector<QString>{"usinghelp", ""}));
    // The editor is a stored setting that outlives the frame, so it is removed again once the
    // launch has been checked. New starts the editor without arguments, that is, without a file.
    QSettings().setValue(QStringLiteral("textEditor"), QStringList{QStringLiteral("/bin/true")});
    frame.sendCommand(Command::New);
    ASSERT_EQ(s.launches.size(), 1u);
    EXPECT_TRUE(s.launches[0].arguments.isEmpty());
    QSettings().remove(QStringLiteral("textEditor"));
    frame.sendCommand(Command::Exit);
    EXPECT_FALSE(frame.isVisible());
}

TEST(StatusStrip, ShowsTheHelpTextOfTheHighlightedItem)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    // The signal is emitted by hand instead of moving through a menu. Events are processed before
    // the text is read, so that an update sent through the event loop has arrived.
    Q_EMIT frame.menuHighlighted(elvano::resources::number(Command::Exit), false);
    QApplication::processEvents();
    EXPECT_EQ(frame.statusStrip()->text(), QStringLiteral("Ends ELVANO 4 Windows"));
    // An item without a text leaves the strip as it is.
    Q_EMIT frame.menuHighlighted(elvano::resources::number(Command::Open), false);
    QApplication::processEvents();
    EXPECT_EQ(frame.statusStrip()->text(), QStringLiteral("Ends ELVANO 4 Windows"));
    Q_EMIT frame.menuHighlighted(100, true);  // the File popup
    QApplication::processEvents();
    // The true above marks the number as a popup's. The wording is left open here: it is enough
    // that there is a text and that it replaced the earlier one.
    EXPECT_FALSE(frame.statusStrip()->text().isEmpty());
    EXPECT_NE(frame.statusStrip()->text(), QStringLiteral("Ends ELVANO 4 Windows"));
    // A command run by the frame clears it.
    frame.sendCommand(Command::EnglishMenus);
    EXPECT_TRUE(frame.statusStrip()->text().isEmpty());
}

}  // namespace

namespace {

// Child window that supplies a help topic, for the test of the question mark button.
class TopicChild : public elvano::platform::ui::MdiChild {
public:
    using MdiChild::MdiChild;
    QString helpTopic() const override { return QStringLiteral("signals"); }
};

TEST(FrameCommands, TheQuestionMarkButtonOpensTheActiveWindowsHandbookPage)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    // Sent twice, without and with a child window: the first request carries the empty topic, the
    // second that of the child just added.
    frame.sendCommand(Command::Help);
    frame.addChild(new TopicChild(&frame));
    frame.sendCommand(Command::Help);
    EXPECT_EQ(s.helpTopics, (std::vector<QString>{QString(), QStringLiteral("signals")}));
}

}  // namespace
