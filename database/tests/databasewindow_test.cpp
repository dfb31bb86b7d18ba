// The database window driven offscreen through the frame's command routing,
// its buttons and scripted dialogs and message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

#include "database/tests/dbftestutil.h"
#include "database/ui/databasewindow.h"
#include "database/ui/recordview.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"
#include "resources/core/database_dialogs.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using elvano::database::ui::DatabaseWindow;
using namespace dbftest;

namespace {

// Sample table shared by these tests: one field of each of the types C, D, L, N and M, and three
// records chosen so that formatting, German letters and blank values can each be checked. Record 3
// has a blank date and a blank logical value.
TableDef proben()
{
    TableDef s;
    // Name, type, width and, for MW, two decimals. A record takes 1 + 12 + 8 + 1 + 8 + 10 = 40
    // bytes, the extra one being the deletion flag in front. Tests that check offsets, edit widths
    // or the structure dialog depend on these widths.
    s.fields = {{"PROBE", 'C', 12}, {"DATUM", 'D', 8}, {"OK", 'L', 1}, {"MW", 'N', 8, 2}, {"NOTIZ", 'M', 10}};
    // The flag in front of each record is its deletion mark. Letters outside ASCII are given as
    // code page 437 bytes: \x94 is ö and \xE1 is ß. The literal is split before the final "e"
    // because a hex escape would otherwise take that letter as another digit.
    s.records = {
        {false, {"PS-1", "19960305", "T", "12.50", "3"}},
        {false,
         {"Gr\x94\xE1"
          "e",
          "19991231", "F", "-3.25", ""}},
        {false, {"PMMA-3", "        ", " ", "1000.00", ""}},
    };
    return s;
}

// Gives each test its own directory, scripted answers and a visible frame. The member order
// matters: path is built from dir, so dir must be declared before it, and being declared first it
// is also destroyed last, after the frame and the scripted services.
class DatabaseWindowTest : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    elvano::platform::ui::test::ScriptedServices scripted;
    std::unique_ptr<elvano::shell::ui::SvxFrame> frame;
    std::string path = dir.file("proben.qzd");

    void SetUp() override
    {
        // The frame is built here and not in the member list, so it comes after the scripted
        // services and is given the test's own directory.
        frame = std::make_unique<elvano::shell::ui::SvxFrame>(QString::fromStdString(dir.path().string()));
        frame->resize(1000, 700);
        frame->show();
        frame->activateWindow();
        // Qt reports no focus widget while no window of the application is active, so the focus
        // checks and key clicks in the tests need the frame to be active first.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // Destroys the frame, and with it the windows still open in it, while the scripted services
    // and the directory are still alive.
    void TearDown() override { frame.reset(); }

    // Opens the table through Load Database (301).
    DatabaseWindow* open(const TableDef& s, int language = 0)
    {
        // Writes the file anew on each call, so a test that opens the table repeatedly starts from
        // the same bytes. A test that wants another file name must change path before calling
        // open.
        svxtest::writeBytes(path, tableBytes(s));
        // The language is switched before loading, so the window is created with the German texts.
        if (language == 100) frame->switchLanguage(100);
        // The answer has to be queued before the command is sent, since the file dialog asks for
        // it while the command runs.
        scripted.answerFile(QString::fromStdString(path));
        const auto before = frame->childWindows().size();
        frame->sendCommand(Command::LoadDatabase);
        EXPECT_EQ(frame->childWindows().size(), before + 1);
        // Null when no window exists or the newest one is of another type. Callers assert the
        // result before using it, because a failed EXPECT here does not stop the test.
        return frame->childWindows().empty() ? nullptr : dynamic_cast<DatabaseWindow*>(frame->childWindows().back());
    }
    static QString status(DatabaseWindow* w) { return w->statusLine()->text(); }
    // Fields count from 1, as in the record view. This is the text on the screen, which can differ
    // from the stored bytes; fieldBytes reads those.
    static QString field(DatabaseWindow* w, int i) { return w->recordView()->edit(i)->text(); }
    std::string fieldBytes(const TableDef& s, int record, int i) const
    {
        // Reads the file from disk on each call, so it sees what has really been written and not
        // what the window holds in memory.
        const auto b = svxtest::readBytes(path);
        // Record and field numbers count from 1, and the final + 1 steps over the deletion flag.
        // For the sample table, field 2 of record 2 starts at 40 + 1 + 12 = 53 bytes after the
        // header.
        std::size_t at = headerSize(s) + std::size_t(record - 1) * recordSize(s) + 1;
        // Adds the widths of the fields in front of field i. For i = 4 that is 12 + 8 + 1 = 21, so
        // with the flag the value starts 22 bytes into the record. For i = 1 the loop adds
        // nothing.
        for (int k = 1; k < i; ++k) at += std::size_t(s.fields[std::size_t(k - 1)].length);
        return std::string(b.begin() + std::ptrdiff_t(at),
                           b.begin() + std::ptrdiff_t(at + std::size_t(s.fields[std::size_t(i - 1)].length)));
    }
};

TEST_F(DatabaseWindowTest, LoadDatabaseOpensAWindowOnTheTable)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    ASSERT_EQ(scripted.fileRequests.size(), 1u);
    const auto& req = scripted.fileRequests[0];
    EXPECT_EQ(req.mode, elvano::platform::ui::FileDialogRequest::Open);
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].name, "Elvano Database File");
    EXPECT_EQ(req.filters[0].pattern, "*.qzd");
    EXPECT_EQ(req.defaultExtension, "QZC");
    // The path as it is on disk.
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(std::filesystem::absolute(path).string()));
    EXPECT_EQ(w->objectName(), "Database Window");
    EXPECT_EQ(status(w), "  Set 1 of 3");
    EXPECT_EQ(field(w, 1), "PS-1");
    // The date is stored as 19960305 and shown as day, month and year with dots.
    EXPECT_EQ(field(w, 2), "05.03.1996");
    EXPECT_EQ(field(w, 3), "T");
    // Numbers are shown right-aligned in the full field width: three blanks and five characters
    // make the 8 of MW.
    EXPECT_EQ(field(w, 4), "   12.50");
    // A memo field shows a fixed word in place of its stored value, which is "3" in this record.
    EXPECT_EQ(field(w, 5), "Memo");
    EXPECT_EQ(w->recordView()->label(2)->text(), "DATUM");
    EXPECT_EQ(w->recordView()->currentField(), 1);
    EXPECT_EQ(QApplication::focusWidget(), w->recordView()->edit(1));
    // Giving a field the focus also selects its text, so typing replaces the old value.
    EXPECT_EQ(w->recordView()->edit(1)->selectedText(), "PS-1");
    EXPECT_TRUE(scripted.messages.empty());
}

TEST_F(DatabaseWindowTest, AFileThatIsNotATableGivesTheMessageAndNoWindow)
{
    svxtest::writeText(path, "not a table at all, just some text\r\n");
    scripted.answerFile(QString::fromStdString(path));
    frame->sendCommand(Command::LoadDatabase);
    EXPECT_TRUE(frame->childWindows().empty());
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.lastMessage().caption, "Fehler");
    EXPECT_EQ(scripted.lastMessage().text,
              QString::fromUtf8("\n   Probleme beim Öffnen von: proben.qzd.\n\n Struktur nicht "
                                "erkannt bzw. keine Datenbank-Datei\n"));
    EXPECT_EQ(scripted.lastMessage().flags, 1);
    // The failed attempt to open must leave the foreign file exactly as it was.
    EXPECT_EQ(svxtest::readText(path), "not a table at all, just some text\r\n");
    // Cancel in the file dialog does nothing.
    scripted.cancelFile();
    frame->sendCommand(Command::LoadDatabase);
    EXPECT_TRUE(frame->childWindows().empty());
    // Still the one message from the first attempt: a cancelled file dialog adds none.
    EXPECT_EQ(scripted.messages.size(), 1u);
}

TEST_F(DatabaseWindowTest, ATableAlreadyOpenBeepsAndGetsTheFocus)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    // Another window comes to the front first.
    svxtest::writeBytes(dir.file("other.qzd"), tableBytes(proben()));
    scripted.answerFile(QString::fromStdString(dir.file("other.qzd")));
    frame->sendCommand(Command::LoadDatabase);
    ASSERT_EQ(frame->childWindows().size(), 2u);
    // This check keeps the test meaningful: if the first window were still active, the focus check
    // at the end would pass without anything having happened.
    EXPECT_NE(frame->activeChild(), w);
    const auto before = svxtest::readBytes(path);
    // The same file again, through another spelling of its path.
    scripted.answerFile(QString::fromStdString(dir.path().string() + "/./proben.qzd"));
    // The "/./" in the path gives a different string for the same file, so comparing the typed
    // paths alone would miss the match and open a second window on one table.
    frame->sendCommand(Command::LoadDatabase);
    EXPECT_EQ(frame->childWindows().size(), 2u);
    EXPECT_EQ(scripted.beeps, 1);
    EXPECT_EQ(frame->activeChild(), w);
    EXPECT_EQ(svxtest::readBytes(path), before);
}

TEST_F(DatabaseWindowTest, EmptyTableShowsItsStatusAndSaveOnlyBeeps)
{
    TableDef s = proben();
    s.records.clear();
    DatabaseWindow* w = open(s);
    ASSERT_TRUE(w);
    EXPECT_EQ(status(w), "  Set 0 of 0   Empty File. New Sets with APPEND or INSERT");
    // With no record there is nothing to format, so even the date edit is empty. Compare the "  .
    // ." it shows once a blank record exists. The memo field keeps its word in both cases.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(field(w, i), i == 5 ? "Memo" : "") << i;
    const auto before = svxtest::readBytes(path);
    w->recordView()->edit(1)->setText("typed");
    // There is no record to write to, so the text typed above goes nowhere: the command beeps and
    // the file keeps its bytes.
    frame->sendCommand(Command::SaveDatabase);
    EXPECT_EQ(scripted.beeps, 1);
    EXPECT_EQ(svxtest::readBytes(path), before);
    // Append makes record 1.
    w->buttonBar()->click(Command::Append);
    EXPECT_EQ(status(w), "  Set 1 of 1");
    // The text typed while the table was empty is not carried into the new record, and no question
    // is asked about it.
    EXPECT_EQ(field(w, 1), "");
    // A blank date is shown as the empty pattern, two blanks and a dot twice, which is ready to be
    // typed over.
    EXPECT_EQ(field(w, 2), "  .  .");
}

TEST_F(DatabaseWindowTest, GermanStatusLinesAndButtonLabels)
{
    TableDef s = proben();
    s.records.clear();
    DatabaseWindow* w = open(s, 100);
    ASSERT_TRUE(w);
    EXPECT_EQ(status(w), QString::fromUtf8("  Satz 0 von 0   Datei leer. Neue Sätze mit APPEND oder INSERT"));
    // The entries stand in the order of the command numbers from Append to FindRecord, because the
    // loop below uses the distance from Append as the index. A command added within that range
    // needs its label at the same place here and in the English list.
    const char* labels[] = {"Satz anhängen",
                            "Satz einfügen",
                            "Satz löschen",
                            "DBF packen",
                            "Satz sichern",
                            "Struktur",
                            "@",
                            "<",
                            ">",
                            "\x7F<<",
                            ">>\x7F",
                            "?"};
    for (int id = elvano::resources::number(Command::Append); id <= elvano::resources::number(Command::FindRecord);
         ++id)
        EXPECT_EQ(w->buttonBar()->button(id)->text(),
                  QString::fromUtf8(labels[id - elvano::resources::number(Command::Append)]))
            << id;
    // Delete needs a record to mark, and the table is still empty at this point.
    frame->sendCommand(Command::Append);
    frame->sendCommand(Command::DeleteRecord);
    EXPECT_EQ(status(w), QString::fromUtf8("  Satz 1 von 1   gelöscht"));
    // The same button marks and unmarks, so its label names what the next click will do. The
    // second command brings the first label back.
    EXPECT_EQ(w->buttonBar()->button(Command::DeleteRecord)->text(), QString::fromUtf8("Zurück"));
    frame->sendCommand(Command::DeleteRecord);
    EXPECT_EQ(w->buttonBar()->button(Command::DeleteRecord)->text(), QString::fromUtf8("Satz löschen"));
}

TEST_F(DatabaseWindowTest, EnglishButtonLabels)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    const char* labels[] = {"Append", "Insert",   "Delete", "Pack",  "Save", "DispStru",
                            "Go",     "Previous", "Next",   "First", "Last", "Find"};
    for (int id = elvano::resources::number(Command::Append); id <= elvano::resources::number(Command::FindRecord);
         ++id)
        EXPECT_EQ(w->buttonBar()->button(id)->text(), labels[id - elvano::resources::number(Command::Append)]) << id;
}

TEST_F(DatabaseWindowTest, DeleteMarksTheRecordAndTheButtonRecallsIt)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    w->buttonBar()->click(Command::GotoNext);
    w->buttonBar()->click(Command::DeleteRecord);
    EXPECT_EQ(status(w), "  Set 2 of 3   deleted");
    EXPECT_EQ(w->buttonBar()->button(Command::DeleteRecord)->text(), "Recall");
    // The deletion flag is the first byte of a record, so record 2 has its flag one record size
    // after the header. The mark is on disk at once, without a save.
    EXPECT_EQ(svxtest::readBytes(path)[headerSize(proben()) + recordSize(proben())], '*');
    w->buttonBar()->click(Command::DeleteRecord);
    EXPECT_EQ(status(w), "  Set 2 of 3");
    EXPECT_EQ(w->buttonBar()->button(Command::DeleteRecord)->text(), "Delete");
    // Comparing the whole file shows that recalling restores the flag and that neither step has
    // left a change in the header. The date there is stamped on closing, which another test
    // checks.
    EXPECT_EQ(svxtest::readBytes(path), tableBytes(proben()));
    // The accelerator Ctrl+R sends the same command.
    frame->sendCommand(Command::DeleteRecord);
    EXPECT_EQ(w->buttonBar()->button(Command::DeleteRecord)->text(), "Recall");
}

TEST_F(DatabaseWindowTest, MovingThroughTheRecords)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    frame->sendCommand(Command::GotoLast);
    EXPECT_EQ(status(w), "  Set 3 of 3");
    // Next on the last record keeps it.
    frame->sendCommand(Command::GotoNext);
    EXPECT_EQ(status(w), "  Set 3 of 3");
    EXPECT_EQ(field(w, 1), "PMMA-3");
    frame->sendCommand(Command::GotoPrior);
    EXPECT_EQ(status(w), "  Set 2 of 3");
    EXPECT_EQ(field(w, 1), QString::fromUtf8("Größe"));
    frame->sendCommand(Command::GotoFirst);
    // From the first record, stepping back stays on record 1; the movement stops at both ends and
    // does not wrap around.
    frame->sendCommand(Command::GotoPrior);
    EXPECT_EQ(status(w), "  Set 1 of 3");
}

TEST_F(DatabaseWindowTest, GoToSet)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    // The cases run one after another in the same window, so each expected status also depends on
    // the one before. A refused number leaves the record where it was: after "2" the inputs "4",
    // "0" and "x" all stay on 2. A blank in front of the number is accepted.
    struct Case {
        const char* typed;  // null: Cancel
        const char* status;
    } cases[] = {{"2", "  Set 2 of 3"},  {"4", "  Set 2 of 3"},     {"0", "  Set 2 of 3"}, {"x", "  Set 2 of 3"},
                 {" 3", "  Set 3 of 3"}, {nullptr, "  Set 3 of 3"}, {"1", "  Set 1 of 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "Cancel");
        // The handler is queued for the next dialog with this id and runs inside sendCommand
        // below. It may therefore capture the loop variable by reference.
        scripted.onDialog(elvano::resources::InputDialogId, [&](elvano::platform::ui::Dialog& d) {
            EXPECT_EQ(d.windowTitle(), "Go to Set");
            EXPECT_EQ(d.text(elvano::resources::InputPromptId), "Go to Set Nr.::");
            // The proposed number is 1 each time, even when the window stands on record 2 or 3.
            EXPECT_EQ(d.text(elvano::resources::InputEditId), "1");
            EXPECT_EQ(qobject_cast<QLineEdit*>(d.control(elvano::resources::InputEditId))->maxLength(), 10);
            if (!c.typed) {
                d.press(elvano::platform::IDCANCEL);
                return;
            }
            d.setText(elvano::resources::InputEditId, c.typed);
            d.press(elvano::platform::IDOK);
        });
        frame->sendCommand(Command::GoTo);
        EXPECT_EQ(status(w), c.status);
    }
    EXPECT_TRUE(scripted.unexpectedDialogs.empty());
}

TEST_F(DatabaseWindowTest, FindShowsTheMatchOrLeavesTheLastRecord)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    scripted.onDialog(501, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Find String");
        EXPECT_EQ(d.text(1501), "");
        EXPECT_EQ(d.items(1502), (QStringList{"PROBE", "DATUM", "OK", "MW", "NOTIZ"}));
        EXPECT_EQ(d.currentIndex(1502), 0);
        // The search looks at the text as shown. "12.1999" is part of "31.12.1999" in record 2,
        // but it does not occur in the stored form 19991231.
        d.setText(1501, "12.1999");
        // The list counts from 0 while the record view counts from 1, so index 1 here is DATUM,
        // which is field 2 there.
        d.setCurrentIndex(1502, 1);
        d.press(elvano::platform::IDOK);
    });
    frame->sendCommand(Command::FindRecord);
    EXPECT_EQ(status(w), "  Set 2 of 3");
    // The last search is offered again; a text no record holds leaves the last record.
    scripted.onDialog(501, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.text(1501), "12.1999");
        EXPECT_EQ(d.currentIndex(1502), 1);
        d.setText(1501, "PVC");
        d.setCurrentIndex(1502, 0);
        d.press(elvano::platform::IDOK);
    });
    frame->sendCommand(Command::FindRecord);
    EXPECT_EQ(status(w), "  Set 3 of 3");
    EXPECT_EQ(field(w, 1), "PMMA-3");
    // German letters are found in the field's text.
    scripted.onDialog(501, [](elvano::platform::ui::Dialog& d) {
        // The field choice is left alone here, so it stays on PROBE from the search before. The
        // window stands on record 3 and the match is in record 2, so a search must not be limited
        // to the records after the current one.
        d.setText(1501, QString::fromUtf8("öß"));
        d.press(elvano::platform::IDOK);
    });
    frame->sendCommand(Command::FindRecord);
    EXPECT_EQ(status(w), "  Set 2 of 3");
    // Cancel keeps the record and the data.
    frame->sendCommand(Command::GotoFirst);
    scripted.onDialog(501, [](elvano::platform::ui::Dialog& d) {
        d.setText(1501, "PMMA");
        d.press(elvano::platform::IDCANCEL);
    });
    frame->sendCommand(Command::FindRecord);
    EXPECT_EQ(status(w), "  Set 1 of 3");
    // The search data is taken over only on OK. The cancelled "PMMA" must not replace the last
    // text searched for.
    EXPECT_EQ(w->session().findData().text, QString::fromUtf8("öß"));
}

TEST_F(DatabaseWindowTest, SaveWritesEveryFieldThatPassesItsCheck)
{
    const TableDef s = proben();
    DatabaseWindow* w = open(s);
    ASSERT_TRUE(w);
    elvano::database::ui::RecordView* v = w->recordView();
    // These edits are changed without a save in between, so a single command has to check and
    // write four fields, one of which fails its check.
    v->edit(1)->setText(QString::fromUtf8("Müller"));
    v->edit(2)->setText("31.12.1999");
    v->edit(3)->setText("x");  // refused: keeps T
    v->edit(4)->setText("7.125");
    frame->sendCommand(Command::SaveDatabase);
    // The text is converted to code page 437, where ü is \x81, and filled with blanks: 6 letters
    // and 6 blanks make the 12 bytes of PROBE.
    EXPECT_EQ(fieldBytes(s, 1, 1), "M\x81ller      ");
    EXPECT_EQ(fieldBytes(s, 1, 2), "19991231");
    EXPECT_EQ(fieldBytes(s, 1, 3), "T");
    // MW has two decimals, so 7.125 becomes 7.12, with four blanks in front to fill 8 bytes.
    EXPECT_EQ(fieldBytes(s, 1, 4), "    7.12");
    // The memo edit holds the word "Memo", which must not be written over the stored value. That
    // value stays as it was, right-aligned in 10 bytes.
    EXPECT_EQ(fieldBytes(s, 1, 5), "         3");
    EXPECT_EQ(field(w, 2), "31.12.1999");
    // After the save the edit shows the value as stored, not as typed.
    EXPECT_EQ(field(w, 4), "    7.12");
    // A date edit holding the empty pattern leaves the stored date as it is.
    v->edit(2)->setText("  .  .");
    frame->sendCommand(Command::SaveDatabase);
    EXPECT_EQ(fieldBytes(s, 1, 2), "19991231");
    // The edit does not stay blank either: after the save it shows the stored date again.
    EXPECT_EQ(field(w, 2), "31.12.1999");
}

TEST_F(DatabaseWindowTest, EditsCheckWhatIsTyped)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    elvano::database::ui::RecordView* v = w->recordView();
    QLineEdit* date = v->edit(2);
    // The limit is the length of the shown form with its two dots, 10 characters, and not the 8
    // bytes the date takes in the file.
    EXPECT_EQ(date->maxLength(), 10);
    EXPECT_EQ(v->edit(1)->maxLength(), 12);
    date->clear();
    // The edit puts in both dots by itself and drops the x, so the digits alone give a complete
    // date.
    QTest::keyClicks(date, "3112x1999");
    EXPECT_EQ(date->text(), "31.12.1999");
    date->clear();
    // Two blanks alone do not bring a dot yet. The next blank, typed below, adds it first, so that
    // two more blanks and a typed dot end in the full empty pattern.
    QTest::keyClicks(date, "  ");
    EXPECT_EQ(date->text(), "  ");
    QTest::keyClicks(date, "  .");
    EXPECT_EQ(date->text(), "  .  .");
    // After the empty pattern a digit is refused, although the edit has room for four more
    // characters. A year without day and month cannot be entered that way.
    QTest::keyClicks(date, "1");
    EXPECT_EQ(date->text(), "  .  .");
    QLineEdit* logical = v->edit(3);
    logical->clear();
    // Logical values are turned into capitals as they are typed.
    QTest::keyClicks(logical, "w");
    EXPECT_EQ(logical->text(), "W");
    EXPECT_EQ(logical->maxLength(), 1);
}

TEST_F(DatabaseWindowTest, PackAsksFirst)
{
    const TableDef s = proben();
    DatabaseWindow* w = open(s);
    ASSERT_TRUE(w);
    frame->sendCommand(Command::DeleteRecord);  // record 1 marked
    // Answers are used up in order, so each has to be queued before the command that asks. No must
    // leave the marked record in place.
    scripted.messageAnswers.push_back(elvano::platform::IDNO);
    frame->sendCommand(Command::Pack);
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.lastMessage().caption, "PACK");
    EXPECT_EQ(scripted.lastMessage().text, "\nAttention!\n Marked Data wil be deleted !");
    EXPECT_EQ(scripted.lastMessage().flags,
              elvano::platform::ui::mb::YesNo | elvano::platform::ui::mb::IconExclamation);
    EXPECT_EQ(status(w), "  Set 1 of 3   deleted");
    scripted.messageAnswers.push_back(elvano::platform::IDYES);
    frame->sendCommand(Command::Pack);
    // The window keeps its position, not its record: number 1 is now the former record 2, and the
    // count falls from 3 to 2.
    EXPECT_EQ(status(w), "  Set 1 of 2");
    EXPECT_EQ(field(w, 1), QString::fromUtf8("Größe"));
    TableDef packed = s;
    packed.records.erase(packed.records.begin());
    // The packed file must equal a table written with just the two remaining records, so the
    // header and the length of the file are checked along with the data.
    EXPECT_EQ(svxtest::readBytes(path), tableBytes(packed));
    // Packing must not leave a second file, such as a temporary copy, beside the table.
    EXPECT_EQ(listDir(dir.path().string()), (std::vector<std::string>{"proben.qzd"}));
}

TEST_F(DatabaseWindowTest, StructureDialog)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    // Moves off record 1 so that the last check can tell whether the dialog leaves the current
    // record alone.
    frame->sendCommand(Command::GotoNext);
    scripted.onDialog(500, [&](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Structure ...");
        EXPECT_EQ(d.text(1401), w->windowTitle());
        EXPECT_EQ(d.text(1402), "5.3.1996");
        EXPECT_EQ(d.text(1403), "3");
        // The record length includes the deletion flag: 1 + 12 + 8 + 1 + 8 + 10 = 40.
        EXPECT_EQ(d.text(1404), "40 Bytes");
        EXPECT_EQ(d.items(1405),
                  (QStringList{"  1  PROBE         C      12     0", "  2  DATUM         D       8     0",
                               "  3  OK            L       1     0", "  4  MW            N       8     2",
                               "  5  NOTIZ         M      10     0"}));
        EXPECT_EQ(d.currentIndex(1405), 0);
        d.press(elvano::platform::IDOK);
    });
    frame->sendCommand(Command::Structure);
    // A dialog opened under another id would be listed here, and one whose handler did not close
    // it would be in the next list. Without these two checks the handler's expectations could be
    // skipped unnoticed.
    EXPECT_TRUE(scripted.unexpectedDialogs.empty());
    EXPECT_TRUE(scripted.unfinishedDialogs.empty());
    EXPECT_EQ(status(w), "  Set 2 of 3");
}

TEST_F(DatabaseWindowTest, GermanDialogs)
{
    DatabaseWindow* w = open(proben(), 100);
    ASSERT_TRUE(w);
    // In German the structure and search dialogs have ids of their own, 600 and 601 in place of
    // 500 and 501. The input dialog has the same id in both languages, and its texts differ.
    scripted.onDialog(600, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Strukturanzeige");
        d.press(elvano::platform::IDOK);
    });
    frame->sendCommand(Command::Structure);
    scripted.onDialog(601, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Begriff suchen");
        d.press(elvano::platform::IDCANCEL);
    });
    frame->sendCommand(Command::FindRecord);
    scripted.onDialog(elvano::resources::InputDialogId, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Gehe zu");
        EXPECT_EQ(d.text(elvano::resources::InputPromptId), "Geh zu SatzNr:");
        d.press(elvano::platform::IDCANCEL);
    });
    frame->sendCommand(Command::GoTo);
    frame->sendCommand(Command::DeleteRecord);
    scripted.messageAnswers.push_back(elvano::platform::IDNO);
    frame->sendCommand(Command::Pack);
    EXPECT_EQ(scripted.lastMessage().text,
              QString::fromUtf8("\nAchtung!\n Markierte Sätze werden endgültig gelöscht!"));
    // The ids are recorded in the order the dialogs ran. The pack question is a message box and
    // does not appear here.
    EXPECT_EQ(scripted.dialogsRun, (std::vector<int>{600, 601, elvano::resources::InputDialogId}));
}

TEST_F(DatabaseWindowTest, LayoutOfStatusLineViewAndButtons)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    // The height is divided as 18 for the status line, 44 for two button rows of 22, and the
    // remaining 300 - 18 - 44 = 238 for the record view.
    w->resize(605, 300);
    EXPECT_EQ(w->statusLine()->geometry(), QRect(0, 0, 605, 18));
    EXPECT_EQ(w->recordView()->geometry(), QRect(0, 18, 605, 238));
    EXPECT_EQ(w->buttonBar()->geometry(), QRect(0, 256, 605, 44));
    EXPECT_EQ(w->buttonBar()->button(Command::Append)->geometry(), QRect(0, 0, 100, 22));
    EXPECT_EQ(w->buttonBar()->button(Command::DeleteRecord)->geometry(), QRect(200, 0, 100, 22));
    // Six buttons stand in a row, with a gap of 5 after the third: 3 * 100 + 5 = 305 for the
    // fourth and 505 for the sixth. The seventh command, GoTo, starts the second row.
    EXPECT_EQ(w->buttonBar()->button(Command::Pack)->geometry(), QRect(305, 0, 100, 22));
    EXPECT_EQ(w->buttonBar()->button(Command::Structure)->geometry(), QRect(505, 0, 100, 22));
    EXPECT_EQ(w->buttonBar()->button(Command::GoTo)->geometry(), QRect(0, 22, 100, 22));
    EXPECT_EQ(w->buttonBar()->button(Command::FindRecord)->geometry(), QRect(505, 22, 100, 22));
    elvano::database::ui::RecordView* v = w->recordView();
    for (int i = 1; i <= 5; ++i) {
        // Rows are 30 apart, and the edit starts 5 above its label. For field 2 the label is at 40
        // and the edit at 35.
        EXPECT_EQ(v->label(i)->geometry(), QRect(20, 30 * i - 20, 100, 30));
        // A date needs 10 characters for its dots, two more than its stored width, so its edit is
        // 10 * 10 + 8 = 108 wide. The other edits follow the field width, for example 128 for the
        // 12 characters of PROBE.
        const int chars = i == 2 ? 10 : proben().fields[std::size_t(i - 1)].length;
        EXPECT_EQ(v->edit(i)->geometry(), QRect(130, 30 * i - 25, 10 * chars + 8, 25));
        EXPECT_EQ(v->label(i)->objectName(), QStringLiteral("c%1").arg(1100 + i));
        EXPECT_EQ(v->edit(i)->objectName(), QStringLiteral("c%1").arg(1000 + i));
    }
    // The range goes from 0 to 4 for five fields, although the last row ends at 160 and fits in
    // the 238 of the view. So any row can be brought to the top.
    EXPECT_EQ(v->verticalScrollBar()->maximum(), 4);
    EXPECT_EQ(v->horizontalScrollBar()->maximum(), 12);
}

TEST_F(DatabaseWindowTest, CellCursorCommands)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    w->resize(400, 130);  // room for two rows
    elvano::database::ui::RecordView* v = w->recordView();
    v->focusField(1);
    frame->sendCommand(Command::PriorField);  // before the first: the last
    EXPECT_EQ(v->currentField(), 5);
    EXPECT_EQ(QApplication::focusWidget(), v->edit(5));
    frame->sendCommand(Command::NextField);  // after the last: the first
    EXPECT_EQ(v->currentField(), 1);
    frame->sendCommand(Command::NextField);
    EXPECT_EQ(v->currentField(), 2);
    // Moving by command selects the text of the new field, just as opening the table does for the
    // first one.
    EXPECT_EQ(v->edit(2)->selectedText(), "05.03.1996");
    // Focus put into an edit by the user makes it the current field.
    v->edit(4)->setFocus();
    EXPECT_EQ(v->currentField(), 4);
    // Giving field 4 the focus may have scrolled the small view, so the offset is set back before
    // the scroll commands are measured.
    v->verticalScrollBar()->setValue(0);
    frame->sendCommand(Command::LineDown);
    EXPECT_EQ(v->rowOffset(), 1);
    frame->sendCommand(Command::LineUp);
    EXPECT_EQ(v->rowOffset(), 0);
    frame->sendCommand(Command::PageDown);
    // A page is taken from the scroll bar and not written as a number, as it depends on the height
    // of the view.
    EXPECT_EQ(v->rowOffset(), v->verticalScrollBar()->pageStep());
    frame->sendCommand(Command::PageUp);
    EXPECT_EQ(v->rowOffset(), 0);
    frame->sendCommand(Command::ScrollRight);
    EXPECT_EQ(v->unitOffset(), 1);
    frame->sendCommand(Command::ScrollLeft);
    EXPECT_EQ(v->unitOffset(), 0);
    // From a button the window's own 1301 puts the focus back on the current field.
    w->buttonBar()->button(Command::Append)->setFocus();
    // Makes field 3 current; the focus then goes to a button again, which must not change the
    // current field. NextField therefore returns to field 3 and does not move on to 4.
    v->focusField(3);
    w->buttonBar()->button(Command::Append)->setFocus();
    frame->sendCommand(Command::NextField);
    EXPECT_EQ(QApplication::focusWidget(), v->edit(3));
}

TEST_F(DatabaseWindowTest, AcceleratorKeysWinOverTheEditsOwnKeys)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    QLineEdit* e = w->recordView()->edit(1);
    ASSERT_EQ(QApplication::focusWidget(), e);
    // Through the frame's accelerator table: Tab, Ctrl+N, Ctrl+V, Ctrl+D.
    QTest::keyClick(e, Qt::Key_Tab);
    EXPECT_EQ(w->recordView()->currentField(), 2);
    // The key goes to the widget that has the focus now, because the commands move it from edit to
    // edit. Ctrl+N twice reaches record 3, and Ctrl+V steps back to 2 where a plain line edit
    // would paste.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(status(w), "  Set 2 of 3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(status(w), "  Set 2 of 3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(status(w), "  Set 2 of 3   deleted");
    for (auto [key, mods] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_Right, Qt::ControlModifier},
                             std::pair{Qt::Key_A, Qt::ControlModifier}, std::pair{Qt::Key_Tab, Qt::NoModifier}}) {
        // Qt sends this event to the focused widget before it tries the shortcuts. Accepting it
        // claims the key for the widget, so the edit has to leave it unaccepted for keys that
        // belong to the accelerator table.
        QKeyEvent ev(QEvent::ShortcutOverride, key, mods);
        QApplication::sendEvent(e, &ev);
        EXPECT_FALSE(ev.isAccepted()) << key;
    }
    // Keys that are no database command stay with the edit.
    QKeyEvent copy(QEvent::ShortcutOverride, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(e, &copy);
    EXPECT_TRUE(copy.isAccepted());
}

TEST_F(DatabaseWindowTest, FocusSetsTheMenuAndClosingStampsTheDate)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    // The frame greys the data commands while no data window is open; the
    // database window puts its own items back when it is activated.
    struct Spy : QObject {
        int toolbarMessages = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == elvano::platform::MessageEvent::eventType() &&
                static_cast<elvano::platform::MessageEvent*>(e)->message == 999)
                ++toolbarMessages;
            return false;
        }
    } spy;
    frame->installEventFilter(&spy);
    frame->greyDataCommands();
    w->activated();
    // Lets pending events run before the count is read. The check asks for at least one message,
    // as activation may cause more.
    QApplication::processEvents();
    EXPECT_GE(spy.toolbarMessages, 1);
    for (elvano::platform::ui::CommandId c : {Command::Append, Command::SaveDatabase, Command::FindRecord,
                                              Command::CloseDatabase, Command::Cut, Command::Undo})
        EXPECT_TRUE(frame->isCommandEnabled(c)) << c;
    // Commands that do not belong to a database window must stay grey: activation brings back its
    // own items and not the whole menu.
    for (elvano::platform::ui::CommandId c :
         {Command::SetMarkers, Command::Smoothing, Command::StartCalculation, Command::Save, Command::Print,
          Command::ImportOld, Command::ExportAscii, Command::PenStyleSolid, Command::PenStyleDashDotDot,
          Command::DiagramColour, Command::Font})
        EXPECT_FALSE(frame->isCommandEnabled(c)) << c;
    EXPECT_EQ(QApplication::focusWidget(), w->recordView()->edit(1));

    // A fixed clock makes the date written on closing predictable, whatever day the test runs.
    w->session().table().SetClock([] { return elvano::database::CalendarDate{2027, 6, 15}; });
    frame->sendCommand(Command::DeleteRecord);
    frame->sendCommand(Command::CloseDatabase);
    // Qt carries out deleteLater through DeferredDelete events, which a test without a running
    // event loop has to deliver itself. Until then the closed window could still be listed in the
    // frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame->childWindows().empty());
    for (elvano::platform::ui::CommandId c :
         {Command::Append, Command::SaveDatabase, Command::FindRecord, Command::CloseDatabase})
        EXPECT_FALSE(frame->isCommandEnabled(c)) << c;
    const auto b = svxtest::readBytes(path);
    // The header stores the year as its distance from 1900 in one byte: 2027 - 1900 = 127. Month
    // and day follow in the next two bytes.
    EXPECT_EQ(b[1], 127);
    EXPECT_EQ(b[2], 6);
    EXPECT_EQ(b[3], 15);
    EXPECT_EQ(b[headerSize(proben())], '*');
}

TEST_F(DatabaseWindowTest, TheTitleIsThePathAsOnDisk)
{
    // This has to come before open, which writes and loads whatever path names. The name holds ö
    // and ß as UTF-8 bytes, and the literal is split so that the following "e" is not read as part
    // of the hex escape.
    path = dir.file(
        "Messwerte Gr\xC3\xB6\xC3\x9F"
        "e.qzd");
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(std::filesystem::absolute(path).string()));
    EXPECT_TRUE(w->windowTitle().endsWith(QString::fromUtf8("Messwerte Größe.qzd")));
}

TEST_F(DatabaseWindowTest, LeavingAChangedRecordAsksSaveDiscardOrCancel)
{
    struct Case {
        int answer;
        const char* status;  // where the window is afterwards
        bool saved;
    };
    // Cancel stays on the record, No moves on without writing, and Yes writes and then moves on.
    // Each pass opens the table afresh.
    for (const Case c :
         {Case{elvano::platform::IDCANCEL, "  Set 1 of 3", false}, Case{elvano::platform::IDNO, "  Set 2 of 3", false},
          Case{elvano::platform::IDYES, "  Set 2 of 3", true}}) {
        SCOPED_TRACE(c.answer);
        const TableDef s = proben();
        DatabaseWindow* w = open(s);
        ASSERT_TRUE(w);
        w->recordView()->edit(1)->setText(QString::fromUtf8("Müller"));
        scripted.messageAnswers = {c.answer};
        // The list of messages keeps growing over the passes, so the check compares with the count
        // before the command: exactly one question for one move.
        const std::size_t before = scripted.messages.size();
        frame->sendCommand(Command::GotoNext);
        ASSERT_EQ(scripted.messages.size(), before + 1);
        // The low four bits hold the choice of buttons; the mask drops the bits for the icon.
        EXPECT_EQ(scripted.messages.back().flags & 0xF, elvano::platform::ui::mb::YesNoCancel);
        EXPECT_EQ(status(w), c.status);
        EXPECT_EQ(fieldBytes(s, 1, 1), c.saved ? "M\x81ller      " : "PS-1        ");
        // Cancel keeps what was typed; the umlaut shows as typed.
        if (c.answer == elvano::platform::IDCANCEL) {
            EXPECT_EQ(field(w, 1), QString::fromUtf8("Müller"));
        }
        if (c.saved) {
            // Goes back to record 1 to see the name read from the table again, with its \x81
            // turned back into ü.
            frame->sendCommand(Command::GotoPrior);
            EXPECT_EQ(field(w, 1), QString::fromUtf8("Müller"));
        }
        // After Cancel the edit still differs from the record, so closing asks again, and No lets
        // it close. Assigning the list also drops an answer left unused when closing asks nothing.
        scripted.messageAnswers = {elvano::platform::IDNO};
        w->closeWindow();
        // The window must be gone before the next pass: the same path loaded while it is still
        // open would give a beep and the old window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(frame->childWindows().empty());
    }
}

TEST_F(DatabaseWindowTest, EveryCommandThatLeavesTheRecordAsksAndAnUnchangedOneDoesNot)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    // Unchanged: moving on asks nothing.
    for (int cmd : {1209, 1208, 1211, 1210}) frame->sendCommand(cmd);
    EXPECT_TRUE(scripted.messages.empty());
    // These commands need the record as it is stored or move away from it, so each must ask
    // exactly once. The numbers 1205 and 1206 are left out of the list.
    for (int cmd : {1201, 1202, 1203, 1204, 1207, 1208, 1209, 1210, 1211, 1212}) {
        SCOPED_TRACE(cmd);
        w->recordView()->edit(4)->setText("99.5");
        // Cancel keeps the window on the same record with the typed text, so the next command in
        // the list meets the same situation.
        scripted.messageAnswers = {elvano::platform::IDCANCEL};
        const std::size_t before = scripted.messages.size();
        frame->sendCommand(cmd);
        ASSERT_EQ(scripted.messages.size(), before + 1);
        EXPECT_EQ(field(w, 4), "99.5");
        // The question comes before any dialog the command opens itself. After Cancel no such
        // dialog may have run.
        EXPECT_TRUE(scripted.dialogsRun.empty());
    }
    // Closing asks too; Cancel keeps the window.
    scripted.messageAnswers = {elvano::platform::IDCANCEL};
    // The return value tells whether the window really closes: false after Cancel, true after No.
    EXPECT_FALSE(w->closeWindow());
    EXPECT_EQ(frame->childWindows().size(), 1u);
    scripted.messageAnswers = {elvano::platform::IDNO};
    EXPECT_TRUE(w->closeWindow());
}

TEST_F(DatabaseWindowTest, ARefusedFieldIsNamedAndKeepsWhatWasTyped)
{
    const TableDef s = proben();
    DatabaseWindow* w = open(s);
    ASSERT_TRUE(w);
    w->recordView()->edit(3)->setText("x");
    w->recordView()->edit(4)->setText("7.5");
    frame->sendCommand(Command::SaveDatabase);
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_TRUE(scripted.messages[0].text.contains("OK")) << scripted.messages[0].text.toStdString();
    // The message names the refused field alone, not the others that were changed.
    EXPECT_FALSE(scripted.messages[0].text.contains("MW"));
    // The accepted field is stored, the refused one keeps its stored value
    // and its edit what was typed, to be corrected.
    EXPECT_EQ(fieldBytes(s, 1, 4), "    7.50");
    EXPECT_EQ(fieldBytes(s, 1, 3), "T");
    // The typed letter is kept but shown as a capital, the form a logical field uses.
    EXPECT_EQ(field(w, 3), "X");
    // The refused field becomes the current one, so that it can be corrected straight away.
    EXPECT_EQ(w->recordView()->currentField(), 3);
}

TEST_F(DatabaseWindowTest, InsertAddsABlankRecordAfterTheCurrentOne)
{
    DatabaseWindow* w = open(proben());
    ASSERT_TRUE(w);
    frame->sendCommand(Command::Insert);
    // The new record goes in behind record 1 and becomes the current one, so the old records 2 and
    // 3 move up to 3 and 4.
    EXPECT_EQ(status(w), "  Set 2 of 4");
    EXPECT_EQ(field(w, 1), "");
    w->recordView()->edit(1)->setText("neu");
    frame->sendCommand(Command::SaveDatabase);
    TableDef expected = proben();
    // Position 1 in the list is record 2. Just the first value is given, so the comparison of the
    // whole file below also covers the blank fields of the inserted record and the header.
    expected.records.insert(expected.records.begin() + 1, RecordDef{false, {"neu"}});
    EXPECT_EQ(svxtest::readBytes(path), tableBytes(expected));
}

}  // namespace

namespace {

// A table on a read-only file system is shown with its records; the editing
// commands are grey and the status line says why.
TEST_F(DatabaseWindowTest, AReadOnlyTableIsShownWithItsEditingCommandsGrey)
{
    svxtest::ScratchMount disk(64 * 1024);
    // Mounting needs rights that an ordinary user lacks, so the test is skipped there and does not
    // fail.
    if (!disk.available()) GTEST_SKIP() << "mounting a small tmpfs needs the superuser";
    path = disk.file("proben.qzd");
    svxtest::writeBytes(path, tableBytes(proben()));
    const auto bytes = svxtest::readBytes(path);
    // The order matters: the table has to be written while the disk still takes writes, and it
    // must be read-only before it is loaded. That is why open, which writes and loads in one go,
    // is not used here.
    ASSERT_TRUE(disk.remountReadOnly());
    scripted.answerFile(QString::fromStdString(path));
    frame->sendCommand(Command::LoadDatabase);
    ASSERT_EQ(frame->childWindows().size(), 1u) << "the read-only table was not opened";
    auto* w = dynamic_cast<DatabaseWindow*>(frame->childWindows().back());
    ASSERT_TRUE(w);
    EXPECT_EQ(field(w, 1), "PS-1");
    EXPECT_TRUE(status(w).startsWith("  Set 1 of 3")) << status(w).toStdString();
    EXPECT_TRUE(status(w).contains("read only")) << status(w).toStdString();
    // Activation sets the menu items, so the frame's state is checked after it. The buttons in the
    // window have to agree with the menu.
    w->activated();
    for (elvano::platform::ui::CommandId c :
         {Command::Append, Command::Insert, Command::DeleteRecord, Command::Pack, Command::SaveDatabase}) {
        EXPECT_FALSE(frame->isCommandEnabled(c)) << c;
        EXPECT_FALSE(w->buttonBar()->button(c)->isEnabled()) << c;
    }
    for (elvano::platform::ui::CommandId c : {Command::GotoNext, Command::FindRecord})
        EXPECT_TRUE(frame->isCommandEnabled(c)) << c;
    frame->sendCommand(Command::GotoNext);
    // The first 12 characters are the plain status; the note about the read-only table follows
    // them.
    EXPECT_EQ(status(w).left(12), "  Set 2 of 3");
    frame->sendCommand(Command::CloseDatabase);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing must not stamp the date in the header here. The window is deleted first, so that it
    // is gone before the scratch disk goes out of scope.
    EXPECT_EQ(svxtest::readBytes(path), bytes);
}

}  // namespace
