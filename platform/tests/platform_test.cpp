/*
 * Exercises the window layer through its public calls: command routing, menus, MDI children and
 * their layout, posted messages, dialogs, services and language. The tests build a FrameWindow or
 * a Dialog from a small template, drive it by command or control number and compare the state that
 * results. Where a modal dialog, message box or program start would need a user, a
 * ScriptedServices created first in the test answers instead. The widgets need a QApplication to
 * exist before a test body runs.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>

#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "platform/ui/mdichild.h"

using namespace elvano::platform;

using namespace elvano::platform::ui;

namespace {

// Number 101 stands in both popups with different states, so the tests can check that one number
// drives several items. Number 5 starts out ticked.
MenuTemplate testMenu()
{
    MenuTemplate m;
    m.id = 100;
    m.popups = {MenuItem::popup({"&File", "&Datei"}, {MenuItem::cmd(100, {"&New", "&Neu"}), MenuItem::separator(),
                                                      MenuItem::cmd(101, {"N&ew File", "N&eue Datei"}, false, false)}),
                MenuItem::popup({"&Fit", "&Fit"}, {MenuItem::cmd(101, {"&Linear", "&Linear"}, true),
                                                   MenuItem::cmd(5, {"&Tick", "&Haken"}, false, true)})};
    return m;
}

// A child window whose consent to closing the test can switch, and which logs the messages it
// receives.
class Child : public MdiChild {
public:
    explicit Child(FrameWindow* f) : MdiChild(f) {}
    bool allowClose = true;
    bool canClose() override { return allowClose; }
    std::vector<int> got;
    bool onMessage(int message, std::intptr_t w, std::intptr_t) override
    {
        // Packs the message and its first parameter into one int, which stays readable while w is
        // a single digit: message 999 with w = 1 is logged as 9991.
        got.push_back(message * 10 + int(w));
        return true;
    }
};

// The two frame handlers add 1 and 10 to the same counter, so its value tells which of them ran: 1
// after command 101, 11 once command 100 has run as well. sendCommand() returns the target that
// handled the command, which is how the test tells the frame from the child.
TEST(Routing, FocusedChildOverridesTheFrameAndUnhandledCommandsAreDropped)
{
    FrameWindow frame;
    frame.setMenuTemplate(testMenu(), English);
    int frameRan = 0, childRan = 0;
    frame.onCommand(101, [&] { ++frameRan; });
    frame.onCommand(100, [&] { frameRan += 10; });

    EXPECT_EQ(frame.sendCommand(101), &frame);
    EXPECT_EQ(frameRan, 1);

    auto* child = new Child(&frame);
    child->onCommand(101, [&] { ++childRan; });
    frame.addChild(child);
    // Both menu items numbered 101 now reach the child.
    for (QAction* a : frame.commandActions(101)) {
        // A disabled QAction ignores trigger(), so each item is enabled first whatever state the
        // template gave it. Two items with one trigger each make childRan 2, while frameRan stays
        // at 1.
        a->setEnabled(true);
        a->trigger();
    }
    EXPECT_EQ(childRan, 2);
    EXPECT_EQ(frameRan, 1);
    // Commands the child does not handle go on to the frame.
    EXPECT_EQ(frame.sendCommand(100), &frame);
    EXPECT_EQ(frameRan, 11);
    // No target has a handler for 4711, so the search runs off the end of the chain and gives
    // null.
    EXPECT_EQ(frame.sendCommand(4711), nullptr);
}

// The QLineEdit holds the focus but is no CommandTarget itself, so the focus has to resolve to its
// nearest ancestor that is one, here the child.
TEST(Routing, CommandsFromAFocusedControlInsideAChildReachTheChild)
{
    FrameWindow frame;
    frame.show();
    auto* child = new Child(&frame);
    auto* edit = new QLineEdit(child);
    int ran = 0;
    child->onCommand(7, [&] { ++ran; });
    frame.addChild(child);
    edit->setFocus();
    EXPECT_EQ(frame.focusTarget(), child);
    frame.sendCommand(7);
    EXPECT_EQ(ran, 1);
}

TEST(Menu, StatesFollowTheTemplateAndApplyToEveryItemOfANumber)
{
    FrameWindow frame;
    frame.setMenuTemplate(testMenu(), German);
    // An ASSERT, because popupMenus()[0] below would be out of range if the list were empty.
    ASSERT_EQ(frame.popupMenus().size(), 2);
    EXPECT_EQ(frame.popupMenus()[0]->title(), QStringLiteral("&Datei"));
    EXPECT_TRUE(frame.isCommandChecked(5));
    EXPECT_TRUE(frame.isCommandEnabled(101));  // one of the two is enabled
    // Acts on both items numbered 101. If one were left enabled, isCommandEnabled() would still
    // report true.
    frame.enableCommand(101, false);
    EXPECT_FALSE(frame.isCommandEnabled(101));
    // Triggering a ticked item does not clear the tick by itself.
    frame.onCommand(5, [] {});
    frame.commandActions(5).first()->trigger();
    EXPECT_TRUE(frame.isCommandChecked(5));
}

// Child a agrees and was added first, yet it is still there after the refusal of b: one refusal
// leaves every child open, not just the one that refused.
TEST(Frame, ClosingAsksEveryChildAndARefusalKeepsTheFrameOpen)
{
    FrameWindow frame;
    frame.show();
    auto* a = new Child(&frame);
    auto* b = new Child(&frame);
    frame.addChild(a);
    frame.addChild(b);
    b->allowClose = false;
    EXPECT_FALSE(frame.close());
    EXPECT_EQ(frame.childWindows().size(), 2u);
    b->allowClose = true;
    EXPECT_TRUE(frame.close());
    EXPECT_TRUE(frame.childWindows().empty());
}

// Unlike closing the frame, this command treats the children one by one: b goes although a
// refuses.
TEST(Frame, CloseAllClosesTheChildrenThatAgree)
{
    FrameWindow frame;
    frame.show();
    auto* a = new Child(&frame);
    auto* b = new Child(&frame);
    frame.addChild(a);
    frame.addChild(b);
    a->allowClose = false;
    frame.sendCommand(CmCloseAll);
    // Delivers the events that the closing has posted before the remaining children are counted.
    QApplication::processEvents();
    ASSERT_EQ(frame.childWindows().size(), 1u);
    EXPECT_EQ(frame.childWindows()[0], a);
    // Lifts the refusal before the frame and its child are destroyed at the end of the test.
    a->allowClose = true;
}

// Runs through the ways a child can open: with a size set beforehand, with none, maximised,
// maximised beside another maximised child, and larger than the client. The windows stay open from
// step to step, so the last check covers all of them together.
TEST(Frame, ChildrenOpenAtTheSizeTheyAskedForOrADefaultBoundedByTheClient)
{
    FrameWindow frame;
    frame.resize(1200, 900);
    frame.show();
    // A child without a layout has an empty size hint; it must not open as a
    // bare title bar.
    auto* sized = new Child(&frame);
    // The size has to be set before addChild(), which reads it as the size the child asks for.
    sized->resize(500, 300);
    frame.addChild(sized);
    EXPECT_EQ(sized->size(), QSize(500, 300));

    auto* plain = new Child(&frame);
    frame.addChild(plain);
    // A lower bound, not an exact size: the child may open larger than the default.
    EXPECT_GE(plain->width(), FrameWindow::DefaultChildSize.width());
    EXPECT_GE(plain->height(), FrameWindow::DefaultChildSize.height());

    // A child opened maximised gets its normal size too: restoring it does
    // not leave a bare title bar.
    auto* maxed = new Child(&frame);
    frame.addChild(maxed, true);
    EXPECT_TRUE(maxed->subWindow()->isMaximized());
    maxed->subWindow()->showNormal();
    EXPECT_GE(maxed->width(), FrameWindow::DefaultChildSize.width());
    EXPECT_GE(maxed->height(), FrameWindow::DefaultChildSize.height());

    // A child opened while another is maximised is maximised too and fills
    // the client.
    maxed->subWindow()->showMaximized();
    auto* second = new Child(&frame);
    frame.addChild(second, true);
    ASSERT_TRUE(second->subWindow()->isMaximized());
    // Compared with the viewport, the part of the MDI area that the sub windows live in, and not
    // with the area as a whole.
    EXPECT_EQ(second->subWindow()->size(), frame.mdiArea()->viewport()->size());
    // Both go back to normal size first, so that the cascade arranges ordinary windows.
    second->subWindow()->showNormal();
    maxed->subWindow()->showNormal();

    // Cascading sizes the windows from their hints; they keep their size.
    frame.mdiArea()->cascadeSubWindows();
    EXPECT_EQ(sized->size(), QSize(500, 300));
    EXPECT_GE(maxed->width(), FrameWindow::DefaultChildSize.width());

    auto* huge = new Child(&frame);
    // Far more than the frame of 1200 by 900 can hold, so the size asked for must be cut down.
    huge->resize(5000, 4000);
    frame.addChild(huge);
    const QSize room = frame.mdiArea()->viewport()->size();
    // Measures the sub window and not the child, since the title bar and borders around the child
    // have to fit into the client too.
    EXPECT_LE(huge->subWindow()->width(), room.width());
    EXPECT_LE(huge->subWindow()->height(), room.height());
    // Every window lies wholly inside the client.
    for (MdiChild* c : frame.childWindows())
        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(c->subWindow()->geometry())) << c->subWindow()->x();
}

TEST(Messages, PostedMessagesArriveInOrderThroughTheEventLoop)
{
    FrameWindow frame;
    auto* c = new Child(&frame);
    frame.addChild(c);
    postMessage(c, 999, 1);
    postMessage(c, 989, 2);
    // postMessage() only queues: nothing may reach the child before the event loop runs.
    EXPECT_TRUE(c->got.empty());
    QApplication::processEvents();
    // 999 * 10 + 1 = 9991 and 989 * 10 + 2 = 9892. The larger message number was posted first, so
    // this is the order of posting and not a sorted one.
    EXPECT_EQ(c->got, (std::vector<int>{9991, 9892}));
}

// A strip 30 pixels high that claims its place by moving the top of the shared rectangle down.
// What is left in r belongs to whatever is laid out next.
class Band : public QWidget, public BandWindow {
public:
    void layoutBand(QRect& r) override
    {
        setGeometry(r.left(), r.top(), r.width(), 30);
        r.setTop(r.top() + 30);
    }
};

TEST(Frame, BandsClaimTheirStripAndTheMdiClientTakesTheRestAboveTheStatusStrip)
{
    FrameWindow frame;
    frame.resize(800, 600);
    frame.show();
    auto* band = new Band;
    auto* status = new QWidget;
    // Band is both the QWidget and the BandWindow, so the same object is passed for both
    // parameters.
    frame.addBand(band, band);
    frame.setStatusStrip(status);
    const QRect client = frame.centralWidget()->rect();
    EXPECT_EQ(band->geometry().top(), 0);
    EXPECT_EQ(frame.mdiArea()->geometry().top(), 30);
    // QRect::bottom() is the last row inside the rectangle. With a client of height h and a strip
    // of height s, the strip covers rows h - s to h - 1 and the MDI area ends at h - 1 - s,
    // directly above it.
    EXPECT_EQ(frame.mdiArea()->geometry().bottom(), client.bottom() - FrameWindow::StatusHeight);
    EXPECT_EQ(status->geometry().height(), FrameWindow::StatusHeight);
    EXPECT_EQ(status->geometry().bottom(), client.bottom());
}

// A dialog with validation in canClose.
DialogTemplate numberDialog()
{
    DialogTemplate t;
    // The German dialog adds 100 to this number: the same template runs as 150 in English and as
    // 250 in German, and scripts have to be queued under that sum.
    t.id = 150;
    t.caption = {"Number", "Zahl"};
    t.controls = {text(0, 0, {"&Value:", "&Wert:"}), control(101, ControlKind::Edit, 0, 1, "0.00"),
                  control(102, ControlKind::Check, 1, 0, {"Tick", "Haken"}), button(IDOK, "OK", true),
                  button(IDCANCEL, {"Cancel", "Abbrechen"})};
    return t;
}

// Accepts OK only when the edit field holds a number. value is written at that moment and keeps -1
// when the dialog is cancelled or the text is refused.
class NumberDialog : public Dialog {
public:
    using Dialog::Dialog;
    double value = -1;

protected:
    void setupWindow() override { setCheck(102, 1); }
    bool canClose() override
    {
        bool ok = false;
        const double v = text(101).toDouble(&ok);
        if (!ok) {
            messageBox(this, QStringLiteral("Invalid Numeric Format !"), QStringLiteral("Input Error"),
                       mb::IconExclamation);
            return false;
        }
        value = v;
        return true;
    }
};

// Follows one run in which the first OK is refused and the second accepted. The script acts on the
// live dialog, so canClose() and its message box run as they would for a user.
TEST(Dialogs, ScriptsDriveTheDialogsOwnValidation)
{
    test::ScriptedServices s;
    NumberDialog d(nullptr, numberDialog(), German);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Zahl"));
    EXPECT_EQ(d.resourceId(), 250);
    s.onDialog(250, [](Dialog& dlg) {
        EXPECT_EQ(dlg.text(101), QStringLiteral("0.00"));
        EXPECT_EQ(dlg.checkState(102), 1);  // set up before the script runs
        dlg.setText(101, QStringLiteral("abc"));
        EXPECT_FALSE(dlg.press(IDOK));  // refused: the dialog stays open
        dlg.setText(101, QStringLiteral("2.5"));
        EXPECT_TRUE(dlg.press(IDOK));
    });
    // The script runs inside this call. By the time it returns the dialog has ended, and its
    // fields and value can be read.
    EXPECT_EQ(execDialog(d), IDOK);
    EXPECT_EQ(d.value, 2.5);
    // Exactly one box: "abc" was reported, and "2.5" passed without a message.
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.lastMessage().caption, QStringLiteral("Input Error"));
    EXPECT_EQ(s.lastMessage().flags, mb::IconExclamation);
    EXPECT_TRUE(s.unexpectedDialogs.empty());
}

TEST(Dialogs, ALongCaptionIsShownWhole)
{
    // Two small fields under a caption much wider than they are.
    DialogTemplate t;
    t.id = 162;
    t.caption = {"Concentration Signal - Eval Parameter ...", "Konzentrationssignal - Auswerteparameter ..."};
    t.controls = {control(101, ControlKind::Edit, 0, 0), button(IDOK, "OK", true)};
    for (int lang : {English, German}) {
        Dialog d(nullptr, t, lang);
        // Showing is what widens the dialog, in showEvent(); before that it has no particular
        // width.
        d.show();
        QFont bold = QApplication::font();
        bold.setBold(true);
        const int text = QFontMetrics(bold).horizontalAdvance(d.windowTitle());
        // The caption margin is 5 * (height + 8) + 16, which is 131 for a font 15 pixels high, so
        // 60 is a loose lower bound.
        EXPECT_GE(Dialog::widthForCaption(d.windowTitle()), text + 60);
        EXPECT_GE(d.width(), Dialog::widthForCaption(d.windowTitle()));
    }
}

TEST(Dialogs, AGroupHeadingIsATitleLineNotAnEmptyFrame)
{
    // The radio buttons of a group sit in the rows below its heading.
    DialogTemplate t;
    t.id = 160;
    t.caption = {"Options", "Optionen"};
    t.controls = {control(77, ControlKind::GroupBox, 0, 0, {"Limit", "Grenze"}),
                  control(5555, ControlKind::Radio, 1, 0, "2 Sigma"),
                  control(5556, ControlKind::Radio, 2, 0, "3 Sigma"), button(IDOK, "OK", true)};
    Dialog d(nullptr, t, English);
    d.show();
    QWidget* heading = d.control(77);
    EXPECT_EQ(d.text(77), QStringLiteral("Limit"));
    // One line of text, not a frame standing empty under its title.
    EXPECT_LE(heading->height(), heading->fontMetrics().height() + 4);
    EXPECT_LT(heading->geometry().bottom(), d.control(5555)->geometry().top());
}

// A family that is not installed must be replaced by one that is, with the pixel size and weight
// carried over unchanged.
TEST(Services, TheFontChooserOpensOnTheFamilyTheWindowReallyDrawsWith)
{
    QFont missing(QStringLiteral("No Such Face 4711"));
    missing.setPixelSize(18);
    missing.setWeight(QFont::Bold);
    const QFont shown = fontChooserPreset(missing);
    EXPECT_NE(shown.family(), missing.family());
    EXPECT_TRUE(QFontDatabase::families().contains(shown.family())) << shown.family().toStdString();
    EXPECT_EQ(shown.pixelSize(), 18);
    EXPECT_EQ(shown.weight(), QFont::Bold);
}

// The language is process-wide state, so every way out of this test sets it back to English for
// the tests that follow.
TEST(Language, QtsOwnDialogsFollowTheLanguageOfTheMenus)
{
    const auto colours = [] {
        // translate() returns the source text when it finds no translation, which is how the check
        // below notices missing German texts. The mnemonic mark is removed so that its position
        // does not matter.
        return QCoreApplication::translate("QColorDialog", "&Basic colors").remove(QLatin1Char('&'));
    };
    setLanguageOffset(German);
    if (colours() == QStringLiteral("Basic colors")) {
        // GTEST_SKIP() returns from the test at once, so the language has to be reset before it.
        setLanguageOffset(English);
        GTEST_SKIP() << "Qt's German translations are not installed";
    }
    EXPECT_EQ(colours(), QStringLiteral("Grundfarben"));
    setLanguageOffset(German);  // a second switch to German changes nothing
    EXPECT_EQ(colours(), QStringLiteral("Grundfarben"));
    setLanguageOffset(English);
    EXPECT_EQ(colours(), QStringLiteral("Basic colors"));
}

TEST(Dialogs, ReadOnlyFieldsLookDifferentFromFieldsToTypeInto)
{
    DialogTemplate t;
    t.id = 161;
    t.caption = {"Files", "Dateien"};
    t.controls = {control(101, ControlKind::ReadOnlyEdit, 0, 0), control(102, ControlKind::Edit, 1, 0),
                  button(IDOK, "OK", true)};
    Dialog d(nullptr, t, English);
    // The palettes are set while the dialog is constructed, so it need not be shown for this
    // comparison.
    const QColor readOnly = d.control(101)->palette().color(QPalette::Base);
    EXPECT_NE(readOnly, d.control(102)->palette().color(QPalette::Base));
    EXPECT_EQ(readOnly, d.palette().color(QPalette::Window));
}

// Covers the two ways a scripted run ends in IDCANCEL: a has no script queued, while the script of
// b fills in a field but presses no button.
TEST(Dialogs, UnscriptedOrUnfinishedDialogsAreCancelledAndRecorded)
{
    test::ScriptedServices s;
    NumberDialog a(nullptr, numberDialog(), English);
    EXPECT_EQ(execDialog(a), IDCANCEL);
    EXPECT_EQ(s.unexpectedDialogs, std::vector<int>{150});
    NumberDialog b(nullptr, numberDialog(), English);
    s.onDialog(150, [](Dialog& dlg) { dlg.setText(101, QStringLiteral("1")); });
    EXPECT_EQ(execDialog(b), IDCANCEL);
    EXPECT_EQ(s.unfinishedDialogs, std::vector<int>{150});
    // An unknown control number throws instead of returning an empty text, so a mistyped number in
    // a test does not go unnoticed.
    EXPECT_THROW(b.text(999), std::logic_error);
}

TEST(Services, ScriptedServicesAreRestoredAfterwards)
{
    Services before = services();
    {
        // Lives in a block of its own, because the destructor at its end is what puts the earlier
        // services back.
        test::ScriptedServices s;
        EXPECT_NE(services().messages, before.messages);
        s.messageAnswers.push_back(IDNO);
        EXPECT_EQ(messageBox(nullptr, "q", "c", mb::YesNo), IDNO);
        // The one queued answer is used up, so the fallback for YesNo applies.
        EXPECT_EQ(messageBox(nullptr, "q", "c", mb::YesNo), IDYES);
        s.answerFile(QStringLiteral("/tmp/x.qzc"), 2);
        FileDialogRequest r;
        r.title = QStringLiteral("Open");
        auto res = fileDialog(r);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->filterIndex, 2);
        // No answer is left, so this dialog is cancelled. The request is recorded all the same,
        // which makes the count 2.
        EXPECT_FALSE(fileDialog(r));
        EXPECT_EQ(s.fileRequests.size(), 2u);
    }
    EXPECT_EQ(services().messages, before.messages);
}

TEST(Services, TextEditorIsStartedWithAnArgumentList)
{
    test::ScriptedServices s;
    // The default QSettings constructor takes its location from the organisation name, so this
    // comes first and keeps the test apart from a user's own settings.
    QCoreApplication::setOrganizationName(QStringLiteral("ELVANO-test"));
    QSettings settings;
    settings.setValue(QStringLiteral("textEditor"),
                      QStringList{QStringLiteral("/usr/bin/myeditor"), QStringLiteral("--new")});
    EXPECT_TRUE(startTextEditor(nullptr, QStringLiteral("/data/a b; rm -rf x.txt")));
    ASSERT_EQ(s.launches.size(), 1u);
    EXPECT_EQ(s.launches[0].program, QStringLiteral("/usr/bin/myeditor"));
    // The path arrives as a single element, blanks and semicolon included, behind the option
    // configured for the editor.
    EXPECT_EQ(s.launches[0].arguments,
              (QStringList{QStringLiteral("--new"), QStringLiteral("/data/a b; rm -rf x.txt")}));
    s.launchSucceeds = false;
    EXPECT_FALSE(startTextEditor(nullptr));
    // The one box comes from the failed start; the successful start before it must have shown
    // none.
    EXPECT_EQ(s.messages.size(), 1u);
    // Settings outlast the process, so the entry is removed for later runs.
    settings.remove(QStringLiteral("textEditor"));
}

// The release call names no widget, so the lock has to remember which one it froze.
TEST(WindowUpdateLock, FreezesAndReleases)
{
    QWidget w;
    lockWindowUpdate(&w);
    EXPECT_FALSE(w.updatesEnabled());
    lockWindowUpdate(nullptr);
    EXPECT_TRUE(w.updatesEnabled());
}

}  // namespace

namespace {

TEST(Frame, WindowCommandsFollowTheChildren)
{
    FrameWindow frame;
    MenuTemplate m;
    m.popups = {
        MenuItem::popup("&Window", {MenuItem::cmd(24336, "&Tile", true), MenuItem::cmd(24338, "Close &all", true)})};
    frame.setMenuTemplate(m, English);
    frame.show();
    // Without children there is nothing to arrange, so the window commands are disabled.
    EXPECT_FALSE(frame.isCommandEnabled(CmTile));
    auto* c = new Child(&frame);
    frame.addChild(c);
    QApplication::processEvents();
    EXPECT_TRUE(frame.isCommandEnabled(CmTile));
    EXPECT_TRUE(frame.isCommandEnabled(CmCloseAll));
    frame.sendCommand(CmCloseAll);
    QApplication::processEvents();
    // Closing the last child has to disable the command again, not merely opening one enable it.
    EXPECT_FALSE(frame.isCommandEnabled(CmCloseAll));
}

// Counts the help command and then passes it on. Dialog::onCommand() acts on OK and Cancel only,
// so the dialog stays open.
class HelpDialog : public Dialog {
public:
    using Dialog::Dialog;
    int helps = 0;

protected:
    void onCommand(int id) override
    {
        if (id == IDHELP) ++helps;
        Dialog::onCommand(id);
    }
};

TEST(Dialogs, F1SendsTheHelpCommand)
{
    HelpDialog d(nullptr, numberDialog(), English);
    d.show();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent() delivers synchronously, so the count can be read without running the event loop.
    QApplication::sendEvent(&d, &press);
    EXPECT_EQ(d.helps, 1);
}

}  // namespace
