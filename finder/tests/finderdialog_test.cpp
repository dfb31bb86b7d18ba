/*
 * Drives the finder dialog through its controls and checks the list, the message boxes, the
 * clipboard and the programs it starts. ScriptedServices stands in for the platform: it records
 * messages and launches and supplies the answers to questions. Pressing Start runs the whole
 * search before press returns, so results can be checked on the next line. To act in the middle of
 * a search, a test queues a zero timer beforehand, which fires when the search lets events
 * through.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <filesystem>

#include "finder/ui/finderdialog.h"
#include "platform/testing/scripted.h"
#include "resources/core/finder_dialogs.h"
#include "tests/support/testsupport.h"

using namespace elvano::finder;

using namespace elvano::finder::ui;
namespace ids = elvano::resources::finder;
namespace fs = std::filesystem;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

using svxtest::EditorSetting;

// A working directory with a few files, searched through "Windows Directory".
struct Fixture {
    elvano::platform::ui::test::ScriptedServices scripted;
    svxtest::TempDir work;
    Fixture()
    {
        svxtest::writeText(work.file("run1.qzc"), "1");
        fs::create_directory(work.path() / "old");
        svxtest::writeText(work.file("old/run2.qzc"), "22");
        svxtest::writeText(work.file("notes.txt"), "n");
        svxtest::writeText(work.file("tool"), "#!/bin/sh\n");
        fs::permissions(work.file("tool"), fs::perms::owner_all);
    }
    // The opener is shared by all dialogs of the process, so one set by a test has to be cleared
    // or it would still answer in the next test.
    ~Fixture() { FileFinderDialog::setOpener({}); }
    QString workDir() const { return q(work.path().string()); }
    // Searches the working directory for mask from an open dialog.
    static void searchWork(elvano::platform::ui::Dialog& d, const QString& mask)
    {
        d.setCheck(ids::WorkDirectory, 1);
        d.setText(ids::Mask, mask);
        d.press(ids::Start);
    }
};

TEST(FinderDialog, OpensWithWholeDriveBothBoxesAndAllFiles)
{
    Fixture f;
    FileFinderDialog d(nullptr, f.workDir(), elvano::platform::English);
    d.prepare();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Find File"));
    EXPECT_EQ(d.resourceId(), 132);
    EXPECT_EQ(d.checkState(ids::WholeDrive), 1);
    EXPECT_EQ(d.checkState(ids::WorkDirectory), 0);
    EXPECT_EQ(d.checkState(ids::ShowInfos), 1);
    EXPECT_EQ(d.checkState(ids::QuickSearch), 1);
    EXPECT_EQ(d.text(ids::Mask), QStringLiteral("*.*"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.control(ids::Mask))->maxLength(), 12);
    EXPECT_EQ(d.text(ids::Directory), QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_TRUE(d.text(ids::Status).isEmpty());
    EXPECT_EQ(d.startPath(), QStringLiteral("/"));
    d.setCheck(ids::WorkDirectory, 1);
    EXPECT_EQ(d.startPath(), f.workDir() + "/");
    // startPath asks for WorkDirectory first, so the next line holds only if checking CurrentPath
    // also clears WorkDirectory.
    d.setCheck(ids::CurrentPath, 1);
    EXPECT_EQ(d.startPath(), QDir::currentPath() + "/");

    // This dialog is never prepared, so its title, resource id and labels have to be in place once
    // it is constructed.
    FileFinderDialog de(nullptr, f.workDir(), elvano::platform::German);
    EXPECT_EQ(de.windowTitle(), QStringLiteral("Suchen..."));
    EXPECT_EQ(de.resourceId(), 232);
    EXPECT_EQ(de.text(ids::End), QStringLiteral("Ende"));
}

TEST(FinderDialog, SearchListsFilesAndReportsTheCount)
{
    Fixture f;
    FileFinderDialog d(nullptr, f.workDir(), elvano::platform::English);
    d.prepare();
    Fixture::searchWork(d, QStringLiteral("*.qzc"));
    const QStringList lines = d.items(ids::Results);
    // The lines are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 2);
    // run1.qzc lies in the start folder and comes before the subfolder's file.
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("------1 ")));
    // The date column between size and attributes is not compared, because it depends on the day
    // the test runs.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" XXXXAX ") + q(f.work.file("run1.qzc"))));
    EXPECT_TRUE(lines[1].endsWith(q(f.work.file("old/run2.qzc"))));
    ASSERT_EQ(f.scripted.messages.size(), 1u);
    EXPECT_EQ(f.scripted.messages[0].text, QStringLiteral("Ready. 2 *.qzc files found"));
    EXPECT_EQ(f.scripted.messages[0].caption, QStringLiteral("Search Successful"));
    EXPECT_EQ(f.scripted.messages[0].flags, elvano::platform::ui::mb::IconInformation);
    EXPECT_TRUE(d.isControlEnabled(ids::Start));
    EXPECT_FALSE(d.ended());
}

TEST(FinderDialog, NoFilesOfTheMask)
{
    Fixture f;
    FileFinderDialog d(nullptr, f.workDir(), elvano::platform::English);
    d.prepare();
    Fixture::searchWork(d, QStringLiteral("*.xyz"));
    EXPECT_TRUE(d.items(ids::Results).isEmpty());
    ASSERT_EQ(f.scripted.messages.size(), 1u);
    EXPECT_EQ(f.scripted.messages[0].text, QStringLiteral("No Files of Type *.xyz found"));
    EXPECT_EQ(f.scripted.messages[0].caption, QStringLiteral("Result"));
    EXPECT_EQ(f.scripted.messages[0].flags, elvano::platform::ui::mb::IconInformation);
}

TEST(FinderDialog, SecondStartClearsTheListAndCountsAnew)
{
    Fixture f;
    FileFinderDialog d(nullptr, f.workDir(), elvano::platform::English);
    d.prepare();
    Fixture::searchWork(d, QStringLiteral("*.qzc"));
    // Without file infos the lines are the paths.
    d.setCheck(ids::ShowInfos, 0);
    Fixture::searchWork(d, QStringLiteral("*.txt"));
    EXPECT_EQ(d.items(ids::Results), QStringList{q(f.work.file("notes.txt"))});
    ASSERT_EQ(f.scripted.messages.size(), 2u);
    EXPECT_EQ(f.scripted.messages[1].text, QStringLiteral("Ready. 1 *.txt files found"));
    // Counts have to start at zero each time: had they been carried over, the second message would
    // say 3 and this one 5.
    Fixture::searchWork(d, QStringLiteral("*.qzc"));
    EXPECT_EQ(f.scripted.messages[2].text, QStringLiteral("Ready. 2 *.qzc files found"));
}

TEST(FinderDialog, DoubleClickCopiesThePathAndStartsTheFile)
{
    Fixture f;
    EditorSetting editor;
    FileFinderDialog d(nullptr, f.workDir(), elvano::platform::English);
    d.prepare();
    Fixture::searchWork(d, QStringLiteral("*"));
    // Turns a file name into its row. This relies on foundPaths and the list rows having the same
    // order.
    const auto indexOf = [&](const std::string& name) {
        const auto& p = d.foundPaths();
        return static_cast<int>(std::find(p.begin(), p.end(), q(f.work.file(name))) - p.begin());
    };
    // Drops the message about the finished search, so that the checks below see only what the
    // double clicks cause.
    f.scripted.messages.clear();

    // An executable file is the program itself.
    d.doubleClickItem(ids::Results, indexOf("tool"));
    ASSERT_EQ(f.scripted.launches.size(), 1u);
    EXPECT_EQ(f.scripted.launches[0].program, q(f.work.file("tool")));
    EXPECT_TRUE(f.scripted.launches[0].arguments.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), q(f.work.file("tool")));

    // Any other file goes to the program of its type.
    FileFinderDialog::setOpener([](const QString& file) {
        return file.endsWith(QLatin1String(".txt")) ? QStringList{QStringLiteral("/usr/bin/xdg-open")} : QStringList{};
    });
    d.doubleClickItem(ids::Results, indexOf("notes.txt"));
    ASSERT_EQ(f.scripted.launches.size(), 2u);
    EXPECT_EQ(f.scripted.launches[1].program, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(f.scripted.launches[1].arguments, QStringList{q(f.work.file("notes.txt"))});
    EXPECT_TRUE(f.scripted.messages.empty());

    // No program for the type: the text editor is offered.
    f.scripted.messageAnswers = {elvano::platform::IDNO, elvano::platform::IDYES};
    d.doubleClickItem(ids::Results, indexOf("run1.qzc"));
    EXPECT_EQ(f.scripted.launches.size(), 2u);
    d.doubleClickItem(ids::Results, indexOf("run1.qzc"));
    ASSERT_EQ(f.scripted.messages.size(), 2u);
    EXPECT_EQ(f.scripted.messages[0].text,
              QStringLiteral("No corresponding Program found.\n\rStart Notepad for Editing ?"));
    EXPECT_EQ(f.scripted.messages[0].caption, QStringLiteral("Execution Error"));
    EXPECT_EQ(f.scripted.messages[0].flags, elvano::platform::ui::mb::IconQuestion | elvano::platform::ui::mb::YesNo);
    ASSERT_EQ(f.scripted.launches.size(), 3u);
    EXPECT_EQ(f.scripted.launches[2].program, QStringLiteral("/bin/true"));
    EXPECT_EQ(f.scripted.launches[2].arguments, QStringList{q(f.work.file("run1.qzc"))});
    // The path is copied before the file is started, so the clipboard follows each double click
    // whatever the answer was.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), q(f.work.file("run1.qzc")));
}

TEST(FinderDialog, EndAsksAndCopiesTheSelection)
{
    Fixture f;
    FileFinderDialog d(nullptr, f.workDir(), elvano::platform::English);
    d.prepare();
    Fixture::searchWork(d, QStringLiteral("*.txt"));
    d.setCurrentIndex(ids::Results, 0);
    // A known text in the clipboard shows that pressing End really replaces it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.scripted.messageAnswers = {elvano::platform::IDNO};
    EXPECT_FALSE(d.press(ids::End));
    EXPECT_EQ(f.scripted.lastMessage().text, QStringLiteral("\n\r Exit File Finder ?"));
    EXPECT_EQ(f.scripted.lastMessage().caption, QStringLiteral("Exit File Finder"));
    EXPECT_EQ(f.scripted.lastMessage().flags, elvano::platform::ui::mb::IconQuestion | elvano::platform::ui::mb::YesNo);
    // The path was copied although the answer was No, because copying comes before the question.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), q(f.work.file("notes.txt")));
    EXPECT_TRUE(d.press(ids::End));  // the default answer is Yes
}

TEST(FinderDialog, ASearchShowsWhereItIsAndStopKeepsWhatWasFound)
{
    for (int lang : {elvano::platform::English, elvano::platform::German}) {
        Fixture f;
        FileFinderDialog d(nullptr, f.workDir(), lang);
        d.prepare();
        const QString startLabel = d.text(ids::Start);
        bool searching = false;
        QString status, label;
        // The quick search (the default) lets input through too.
        QTimer::singleShot(0, &d, [&] {
            searching = d.searching();
            status = d.text(ids::Status);
            label = d.text(ids::Start);
            d.press(ids::Start);
        });
        Fixture::searchWork(d, QStringLiteral("*.*"));
        EXPECT_TRUE(searching);
        EXPECT_EQ(label, lang == elvano::platform::English ? QStringLiteral("Stop") : QStringLiteral("Anhalten"));
        // Holds only if the start folder is announced before the search first asks whether to go
        // on.
        EXPECT_TRUE(status.contains(QDir::toNativeSeparators(f.workDir()))) << status.toStdString();
        // The stop message is the only one; no "Ready" message may follow it.
        ASSERT_EQ(f.scripted.messages.size(), 1u);
        EXPECT_EQ(f.scripted.messages[0].caption, lang == elvano::platform::English
                                                      ? QStringLiteral("Search stopped")
                                                      : QStringLiteral("Suche angehalten"));
        // Stopped before the subfolder: not all four files are listed, and
        // the dialog stays open for another search.
        EXPECT_LT(d.items(ids::Results).size(), 4);
        EXPECT_FALSE(d.ended());
        EXPECT_EQ(d.text(ids::Start), startLabel);
        EXPECT_FALSE(d.searching());
    }
}

TEST(FinderDialog, ClosingDuringASearchStopsIt)
{
    Fixture f;
    bool searchingWhenClosed = false;
    // 132 is the resource id of the English finder dialog, so the cast below is given the right
    // type. The handler acts on the dialog that runFileFinder opens.
    f.scripted.onDialog(132, [&](elvano::platform::ui::Dialog& dlg) {
        auto& d = static_cast<FileFinderDialog&>(dlg);
        d.setCheck(ids::QuickSearch, 0);  // the search lets input through
        // The user ends the dialog as soon as the search looks at input.
        QTimer::singleShot(0, &d, [&] {
            searchingWhenClosed = d.searching();
            // The question that follows gets the default answer, Yes. This sets the stop flag and
            // ends the dialog while the search is still on the call stack.
            d.press(ids::End);
        });
        Fixture::searchWork(d, QStringLiteral("*.*"));
    });
    elvano::finder::ui::runFileFinder(nullptr, f.workDir(), elvano::platform::English);
    EXPECT_TRUE(searchingWhenClosed);
    // The dialog has to have ended through the press above, not have been left open by the
    // handler.
    EXPECT_TRUE(f.scripted.unfinishedDialogs.empty());
    // Only the question was shown: no result of the stopped search.
    ASSERT_EQ(f.scripted.messages.size(), 1u);
    EXPECT_EQ(f.scripted.messages[0].caption, QStringLiteral("Exit File Finder"));
}

}  // namespace
