#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <set>

#include "inifile.h"
#include "language.h"
#include "mdichild.h"
#include "menus.h"
#include "statusstrip.h"
#include "svxframe.h"
#include "testing/scripted.h"
#include "testsupport.h"

using namespace shell;

namespace {

QStringList popupTitles(const platform::FrameWindow& f)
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
    frame.switchLanguage(100);
    EXPECT_EQ(popupTitles(frame), (QStringList{"&Datei", "&Bearbeiten", "&Optionen", "K&alibrierung", "&Fenster",
                                               "M&ath", "&Grundlinie", "&MMD", "Da&ten", "&?"}));
}

// Every item of a menu template: number -> (grey, ticked), in order.
void collect(const std::vector<platform::MenuItem>& items, std::vector<std::tuple<int, bool, bool>>& out)
{
    for (const auto& i : items) {
        if (i.kind == platform::MenuItem::Command) out.emplace_back(i.command, i.grey, i.checked);
        if (i.kind == platform::MenuItem::Popup) collect(i.items, out);
    }
}

TEST(FrameMenu, BothLanguagesHoldTheSameItemsWithTheSameStates)
{
    auto en = res::frameMenu(0), de = res::frameMenu(100);
    std::vector<std::tuple<int, bool, bool>> a, b;
    collect(en.popups, a);
    collect(de.popups, b);
    std::multiset<std::tuple<int, bool, bool>> sa(a.begin(), a.end()), sb(b.begin(), b.end());
    // The language ticks are the only difference.
    sa.erase(std::make_tuple(1020, false, true));
    sa.erase(std::make_tuple(1021, false, false));
    sb.erase(std::make_tuple(1020, false, false));
    sb.erase(std::make_tuple(1021, false, true));
    EXPECT_EQ(sa, sb);
    // The rows of the menu table (1001..1005 counted singly), the
    // least-squares polynomial of the calibration fits (111), the four
    // commands of the instrument import (10011..10013, 10015) and the export
    // of the results (10014).
    EXPECT_EQ(a.size(), 90u);
    EXPECT_EQ(std::count_if(a.begin(), a.end(), [](auto& t) { return std::get<0>(t) == 101; }), 2);
}

TEST(FrameMenu, SelectedItemsCarryTheirTextsAndInitialStates)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    struct {
        int command;
        const char* text;
        bool checked;
    } cases[] = {{4, "&Open...", false},
                 {24340, "E&xit", false},
                 {1002, "2", true},
                 {1010, "&Solid              --------------", true},
                 {210, "&Horizontal Toolbar", true},
                 {211, "&Right Vertical Tollbar", false},
                 {1020, "&English Menus", true},
                 {301, "&Load  Database...", false},
                 {145, "&About ELVANO 4 Windows...", false}};
    for (const auto& c : cases) {
        const auto acts = frame.commandActions(c.command);
        ASSERT_FALSE(acts.isEmpty()) << c.command;
        EXPECT_EQ(acts.first()->text(), QString::fromUtf8(c.text)) << c.command;
        EXPECT_EQ(frame.isCommandChecked(c.command), c.checked) << c.command;
    }
    // The calibration popup's first 101 is the frame's new file, the second
    // the (greyed) linear fit.
    const auto cal = frame.commandActions(101);
    ASSERT_EQ(cal.size(), 2);
}

TEST(FrameMenu, DataCommandsAreGreyWhileNoDataWindowIsOpen)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.resize(800, 600);
    frame.show();
    QApplication::processEvents();
    ASSERT_EQ(platform::dataWindowCount(), 0);
    for (int c : {10010, 717, 45, 31, 103, 105, 1010, 1014, 24321, 1201, 1212, 102, 3, 49})
        EXPECT_FALSE(frame.isCommandEnabled(c)) << c;
    for (int c : {100, 4, 7, 5, 8, 24340, 101, 108, 6, 11, 20, 21, 301, 144, 9, 145, 1020, 1021, 210})
        EXPECT_TRUE(frame.isCommandEnabled(c)) << c;
}

TEST(FrameMenu, LanguageSwitchRewritesTheIniAndKeepsTheResourceTicks)
{
    svxtest::TempDir dir;
    const QString d = QString::fromStdString(dir.path().string());
    SvxFrame frame(d);
    EXPECT_EQ(frame.languageOffset(), 0);
    frame.checkCommand(210, false);
    frame.checkCommand(211, true);
    frame.sendCommand(1021);
    EXPECT_EQ(frame.languageOffset(), 100);
    EXPECT_EQ(platform::languageOffset(), 100);
    EXPECT_TRUE(frame.isCommandChecked(1021));
    EXPECT_TRUE(frame.isCommandChecked(210));
    EXPECT_FALSE(frame.isCommandChecked(211));
    EXPECT_TRUE(frame.isCommandEnabled(20));
    EXPECT_FALSE(frame.isCommandEnabled(503));
    EXPECT_EQ(svxtest::readText(dir.file("ELVANO.INI")), "[Language]\r\n100\r\n");
    frame.sendCommand(1020);
    EXPECT_EQ(svxtest::readText(dir.file("ELVANO.INI")), "[Language]\r\n0\r\n");
    EXPECT_EQ(platform::languageOffset(), 0);
}

TEST(IniFile, RoundTripMissingFileAndOddOffsets)
{
    svxtest::TempDir dir;
    const QString d = QString::fromStdString(dir.path().string());
    EXPECT_EQ(readLanguageOffset(d), 0);  // missing
    ASSERT_TRUE(writeLanguageOffset(d, 100));
    EXPECT_EQ(readLanguageOffset(d), 100);
    {
        SvxFrame frame(d);  // starts German
        EXPECT_EQ(frame.languageOffset(), 100);
        EXPECT_EQ(frame.popupMenus().first()->title(), QStringLiteral("&Datei"));
        frame.switchLanguage(0);
    }
    const std::pair<const char*, int> cases[] = {
        {"[Language]\r\n50\r\n", 0}, {"[Language]\r\nabc\r\n", 0}, {"[Language]\r\n", 0}, {"[Language]\n100\n", 100}};
    for (const auto& [text, expected] : cases) {
        svxtest::writeText(dir.file("ELVANO.INI"), text);
        EXPECT_EQ(readLanguageOffset(d), expected) << text;
    }
    // A file of another letter case is found and rewritten in place.
    std::filesystem::remove(dir.file("ELVANO.INI"));
    svxtest::writeText(dir.file("elvano.ini"), "[Language]\r\n100\r\n");
    EXPECT_EQ(readLanguageOffset(d), 100);
    ASSERT_TRUE(writeLanguageOffset(d, 0));
    EXPECT_EQ(svxtest::readText(dir.file("elvano.ini")), "[Language]\r\n0\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ELVANO.INI")));
}

class LinearFitChild : public platform::MdiChild {
public:
    explicit LinearFitChild(platform::FrameWindow* f) : MdiChild(f)
    {
        onCommand(101, [this] { ++fits; });
    }
    int fits = 0;
};

TEST(FrameCommands, AChildHandling101OverridesTheNewCalibrationFile)
{
    platform::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    auto* child = new LinearFitChild(&frame);
    frame.addChild(child);
    for (QAction* a : frame.commandActions(101)) {
        a->setEnabled(true);
        a->trigger();
    }
    EXPECT_EQ(child->fits, 2);
    EXPECT_TRUE(s.dialogsRun.empty());
    child->closeWindow();
    QApplication::processEvents();
    // Without the child, 101 opens the calibration values dialog.
    frame.sendCommand(101);
    EXPECT_EQ(s.dialogsRun, std::vector<int>{1001});
}

TEST(FrameCommands, NewHelpAboutAndExit)
{
    platform::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    s.onDialog(104, [](platform::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("About ELVANO 4 Windows"));
        d.press(platform::IDOK);
    });
    frame.sendCommand(145);
    frame.sendCommand(144);
    frame.sendCommand(9);
    EXPECT_EQ(s.helpTopics, (std::vector<QString>{"usinghelp", ""}));
    QSettings().setValue(QStringLiteral("textEditor"), QStringList{QStringLiteral("/bin/true")});
    frame.sendCommand(100);
    ASSERT_EQ(s.launches.size(), 1u);
    EXPECT_TRUE(s.launches[0].arguments.isEmpty());
    QSettings().remove(QStringLiteral("textEditor"));
    frame.sendCommand(24340);
    EXPECT_FALSE(frame.isVisible());
}

TEST(StatusStrip, ShowsTheHelpTextOfTheHighlightedItem)
{
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    emit frame.menuHighlighted(24340, false);
    QApplication::processEvents();
    EXPECT_EQ(frame.statusStrip()->text(), QStringLiteral("Ends ELVANO 4 Windows"));
    // An item without a text leaves the strip as it is.
    emit frame.menuHighlighted(4, false);
    QApplication::processEvents();
    EXPECT_EQ(frame.statusStrip()->text(), QStringLiteral("Ends ELVANO 4 Windows"));
    emit frame.menuHighlighted(100, true);  // the File popup
    QApplication::processEvents();
    EXPECT_FALSE(frame.statusStrip()->text().isEmpty());
    EXPECT_NE(frame.statusStrip()->text(), QStringLiteral("Ends ELVANO 4 Windows"));
    // A command run by the frame clears it.
    frame.sendCommand(1020);
    EXPECT_TRUE(frame.statusStrip()->text().isEmpty());
}

}  // namespace

namespace {

class TopicChild : public platform::MdiChild {
public:
    using MdiChild::MdiChild;
    QString helpTopic() const override { return QStringLiteral("signals"); }
};

TEST(FrameCommands, TheQuestionMarkButtonOpensTheActiveWindowsHandbookPage)
{
    platform::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.show();
    frame.sendCommand(998);
    frame.addChild(new TopicChild(&frame));
    frame.sendCommand(998);
    EXPECT_EQ(s.helpTopics, (std::vector<QString>{QString(), QStringLiteral("signals")}));
}

}  // namespace
