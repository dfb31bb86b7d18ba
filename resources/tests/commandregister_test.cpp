/*
 * Checks that the command register agrees with the places that use command numbers: menus,
 * accelerator keys, toolbar layouts and help texts. The first test looks at the register by
 * itself, the second starts from the users and looks up each number, and the third compares the
 * key table with a fixed list. Fatal assertions come before a pointer is followed or bytes are
 * read, so a missing entry fails the test instead of crashing it.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <set>

#include "resources/core/commandregister.h"
#include "resources/core/helptexts.h"
#include "resources/core/toolbar_res.h"
#include "resources/ui/menus.h"

using elvano::resources::Command;

namespace {

// Walks the menu tree depth first and gathers the commands; popups are entered but not listed, and
// separators are passed over. The pointers lead into the caller's items, so the menu must outlive
// the list and stay unchanged meanwhile.
void collectItems(const std::vector<elvano::platform::MenuItem>& items,
                  std::vector<const elvano::platform::MenuItem*>& out)
{
    for (const auto& i : items) {
        if (i.kind == elvano::platform::MenuItem::Command) out.push_back(&i);
        if (i.kind == elvano::platform::MenuItem::Popup) collectItems(i.items, out);
    }
}

TEST(CommandRegister, EveryCommandHasItsTextsInBothLanguages)
{
    std::set<int> numbers;
    for (const elvano::resources::CommandInfo& c : elvano::resources::commandRegister()) {
        const int n = elvano::resources::number(c.command);
        // insert reports false for a number already seen, so two entries with one number fail
        // here. Commands that share a number must therefore be texts of a single entry.
        EXPECT_TRUE(numbers.insert(n).second) << "command " << n << " is registered twice";
        // Without this an entry with no texts would pass, as the loop below would have nothing to
        // check.
        ASSERT_FALSE(c.texts.empty()) << n;
        for (const elvano::platform::Tr& t : c.texts) {
            // Trimmed because some captions end in blanks: one made of blanks alone must count as
            // empty.
            EXPECT_FALSE(t.en.trimmed().isEmpty()) << n;
            EXPECT_FALSE(t.de.trimmed().isEmpty()) << n;
        }
        // 0 means that the command has no help text; any other number must lead to a text in both
        // languages.
        if (c.help != 0) {
            EXPECT_FALSE(elvano::resources::helpText(c.help, elvano::platform::English).isEmpty()) << n;
            EXPECT_FALSE(elvano::resources::helpText(c.help, elvano::platform::German).isEmpty()) << n;
        }
    }
    // New File and Linear Fit share their number and keep their own texts.
    EXPECT_EQ(elvano::resources::number(Command::NewCalibrationFile), elvano::resources::number(Command::LinearFit));
    // The text index tells the sharers apart: New File uses the default one, Linear Fit index 1.
    EXPECT_EQ(elvano::resources::menuText(Command::NewCalibrationFile).en, "N&ew File ...");
    EXPECT_EQ(elvano::resources::menuText(Command::LinearFit, 1).de, QString::fromUtf8("&Linearer Fit..."));
    // Open has just one text, so index 1 must throw rather than return some other caption.
    EXPECT_THROW(elvano::resources::menuText(Command::Open, 1), std::logic_error);
    EXPECT_EQ(elvano::resources::commandInfo(4711), nullptr);
}

// Every number the menus, the accelerator table and the toolbar layouts use
// is a registered command, and each menu item shows one of its texts.
TEST(CommandRegister, MenusKeysAndToolbarsUseRegisteredCommands)
{
    // Both languages are run because the template is built anew for each offset and its popups are
    // ordered differently.
    for (int offset : {elvano::platform::English, elvano::platform::German}) {
        const elvano::platform::MenuTemplate m = elvano::resources::ui::frameMenu(offset);
        std::vector<const elvano::platform::MenuItem*> items;
        collectItems(m.popups, items);
        // Guards against an empty menu, with which the loop below would pass without checking
        // anything.
        ASSERT_FALSE(items.empty());
        for (const elvano::platform::MenuItem* i : items) {
            const elvano::resources::CommandInfo* c = elvano::resources::commandInfo(i->command);
            ASSERT_NE(c, nullptr) << i->command;
            bool found = false;
            // One match among the texts is enough, as a shared number has several: the item Linear
            // Fit matches the second text of its entry, not the first.
            for (const elvano::platform::Tr& t : c->texts) found = found || t.get(offset) == i->text.get(offset);
            EXPECT_TRUE(found) << i->command << " " << i->text.get(offset).toStdString();
        }
        // The needs table of the menu is the register's.
        for (const auto& [number, needs] : m.needs) {
            // Fatal, because the next line follows the same pointer.
            ASSERT_NE(elvano::resources::commandInfo(number), nullptr) << number;
            EXPECT_EQ(needs, elvano::resources::commandInfo(number)->needs) << number;
        }
    }
    for (const elvano::platform::ui::Accelerator& a : elvano::resources::ui::accelerators())
        EXPECT_NE(elvano::resources::commandInfo(a.command), nullptr) << a.command;
    for (const char* name : {"ToolBar_1", "ToolBar_2"}) {
        const QByteArray data = elvano::resources::toolbarData(QString::fromLatin1(name));
        // Must hold before the loop, whose last entry, i = 29, reads bytes 118 to 121 of the 122.
        ASSERT_EQ(data.size(), 2 + 30 * 4);
        for (int i = 0; i < 30; ++i) {
            const int bitmap = qFromLittleEndian<quint16>(data.constData() + 2 + i * 4);
            const int command = qFromLittleEndian<quint16>(data.constData() + 4 + i * 4);
            // Bitmap 0 marks a gap, whose second word is a width and not a command: {0, 8} must
            // not be looked up as command 8. The zeroed entries at the end of a layout are passed
            // over in the same way.
            if (bitmap != 0 && command != 0) {
                EXPECT_NE(elvano::resources::commandInfo(command), nullptr) << name << " " << command;
            }
        }
    }
}

// The accelerator keys as the program had them, command by command.
TEST(CommandRegister, AcceleratorTable)
{
    using K = QKeySequence;
    // A multiset ignores the order of the table but still counts duplicates, so a key entered
    // twice is noticed. Keys are compared as text, which also makes a failure readable.
    // DeleteRecord appears twice on purpose, once for Ctrl+D and once for Ctrl+R.
    const std::multiset<std::pair<QString, Command>> expected = {
        {K(Qt::ALT | Qt::Key_Backspace).toString(), Command::Undo},
        {K(Qt::CTRL | Qt::Key_A).toString(), Command::Append},
        {K(Qt::CTRL | Qt::Key_I).toString(), Command::Insert},
        {K(Qt::CTRL | Qt::Key_D).toString(), Command::DeleteRecord},
        {K(Qt::CTRL | Qt::Key_R).toString(), Command::DeleteRecord},
        {K(Qt::CTRL | Qt::Key_P).toString(), Command::Pack},
        {K(Qt::CTRL | Qt::Key_S).toString(), Command::SaveDatabase},
        {K(Qt::Key_F5).toString(), Command::Structure},
        {K(Qt::CTRL | Qt::Key_G).toString(), Command::GoTo},
        {K(Qt::CTRL | Qt::Key_V).toString(), Command::GotoPrior},
        {K(Qt::CTRL | Qt::Key_N).toString(), Command::GotoNext},
        {K(Qt::CTRL | Qt::Key_E).toString(), Command::GotoFirst},
        {K(Qt::CTRL | Qt::Key_L).toString(), Command::GotoLast},
        {K(Qt::CTRL | Qt::Key_F).toString(), Command::FindRecord},
        {K(Qt::Key_Tab).toString(), Command::NextField},
        {K(Qt::SHIFT | Qt::Key_Tab).toString(), Command::PriorField},
        {K(Qt::Key_Down).toString(), Command::LineDown},
        {K(Qt::Key_Up).toString(), Command::LineUp},
        {K(Qt::Key_PageDown).toString(), Command::PageDown},
        {K(Qt::Key_PageUp).toString(), Command::PageUp},
        {K(Qt::CTRL | Qt::Key_Right).toString(), Command::ScrollRight},
        {K(Qt::CTRL | Qt::Key_Left).toString(), Command::ScrollLeft},
        {K(Qt::SHIFT | Qt::Key_Delete).toString(), Command::Cut},
        {K(Qt::CTRL | Qt::Key_Insert).toString(), Command::Copy},
        {K(Qt::SHIFT | Qt::Key_Insert).toString(), Command::Paste},
        {K(Qt::SHIFT | Qt::Key_F1).toString(), Command::HelpIndex},
        {K(Qt::CTRL | Qt::Key_F1).toString(), Command::TopicSearch},
    };
    std::multiset<std::pair<QString, Command>> actual;
    // The table holds plain numbers, so they are cast to Command for the comparison. A missing,
    // extra or moved key makes the sets differ.
    for (const elvano::platform::ui::Accelerator& a : elvano::resources::ui::accelerators())
        actual.emplace(a.key.toString(), Command(a.command));
    EXPECT_EQ(actual, expected);
}

}  // namespace
