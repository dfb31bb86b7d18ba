/*
 * Drives the toolbar and the saving and restoring of the desktop, partly on a standalone Toolbar
 * and partly through a whole SvxFrame, with synthetic mouse events, commands and posted messages.
 * The frames work in a temporary directory, where SaveDesktop leaves ELVANO.DSK for the toolbar
 * and, when there are data windows to reopen, ELVANO.DSW for those. ScriptedServices collects the
 * messages the frame would show, so a test can read them back. A posted message takes effect only
 * when events are processed, so processEvents stands between such a step and its check.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "calibration/ui/calibrationwindow.h"
#include "files/core/calibrationfile.h"
#include "files/core/rawdatafile.h"
#include "platform/testing/scripted.h"
#include "platform/ui/mdichild.h"
#include "resources/core/commandregister.h"
#include "shell/ui/desktop.h"
#include "shell/ui/desktopwindows.h"
#include "shell/ui/svxframe.h"
#include "shell/ui/toolbar.h"
#include "signals/ui/opencommand.h"
#include "signals/ui/signalwindow.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using namespace elvano::shell;

using namespace elvano::shell::ui;

namespace {

QString dirOf(const svxtest::TempDir& d) { return QString::fromStdString(d.path().string()); }

// A bar without a parent is enough here, because the button rectangles exist before anything is
// shown. Gaps are entries of tools() too, so an index counts them: Help is 0, the gap after it is
// 1 and the next button is 2.
TEST(Toolbar, LayoutsHoldTheirButtonsAndGapsInOrder)
{
    Toolbar bar(nullptr, QStringLiteral("Toolbar_1"), Toolbar::Horizontal);
    ASSERT_FALSE(bar.failed());
    ASSERT_EQ(bar.tools().size(), 30u);
    EXPECT_EQ(bar.tools()[0].command, elvano::resources::number(Command::Help));
    EXPECT_TRUE(bar.tools()[1].gap);
    EXPECT_EQ(bar.tools()[1].size, 8);
    EXPECT_EQ(bar.tools()[4].command, elvano::resources::number(Command::EvaluateSignal));
    EXPECT_EQ(bar.tools()[18].command, elvano::resources::number(Command::GaussianFit));
    // Buttons are 24 pixels wide, from x = 2 with the gaps between them.
    EXPECT_EQ(bar.tools()[0].rect, QRect(2, 2, 24, 24));
    // The 2-pixel margin, the first button and the 8-pixel gap add up to 34.
    EXPECT_EQ(bar.tools()[2].rect.left(), 2 + 24 + 8);
    // Across its length the bar measures one button plus 8 pixels, 32 in all. When it stands
    // upright the same sum becomes the width, and the offset of 34 moves from left to top.
    EXPECT_EQ(bar.computedSize().height(), 24 + 8);
    bar.setOrientation(Toolbar::Left);
    EXPECT_EQ(bar.tools()[2].rect.top(), 2 + 24 + 8);
    EXPECT_EQ(bar.computedSize().width(), 24 + 8);
    // Switching layouts keeps the orientation.
    ASSERT_TRUE(bar.loadLayout(QStringLiteral("ToolBar_2")));
    EXPECT_EQ(bar.orientation(), Toolbar::Left);
    EXPECT_EQ(bar.tools()[14].command, elvano::resources::number(Command::FTest));
    // An unknown layout name must be refused without touching the loaded buttons, so tool 14 is
    // still the one from ToolBar_2.
    EXPECT_FALSE(bar.loadLayout(QStringLiteral("ToolBar_9")));
    EXPECT_EQ(bar.tools()[14].command, elvano::resources::number(Command::FTest));
}

TEST(Toolbar, ReleasingOnTheButtonSendsItsCommandAndDraggingOffSendsNothing)
{
    // The directory is declared before the frame, so it is destroyed after it and stays available
    // for the frame's whole life.
    svxtest::TempDir dir;
    SvxFrame frame(dirOf(dir));
    frame.resize(900, 600);
    frame.show();
    int opens = 0;
    // The handler counts deliveries, which lets the test tell one command from none or two.
    frame.onCommand(Command::Open, [&] { ++opens; });
    Toolbar* bar = frame.toolbar();
    // Index 2 is the button after Help and the first gap. Its centre is in the bar's own
    // coordinates, as QTest expects for a widget.
    const QPoint open = bar->tools()[2].rect.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, open);
    EXPECT_TRUE(bar->tools()[2].pressed);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, open);
    // The count is checked only after events have run, so a command that the release merely queues
    // is counted as well. The checks for no command need this even more, since a late one would
    // otherwise go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(opens, 1);
    // Press, drag off, release: nothing.
    QTest::mousePress(bar, Qt::LeftButton, {}, open);
    // For a move, Qt reports no changed button but lists the held ones separately, hence NoButton
    // followed by LeftButton. The point lies 200 pixels below the button centre, well outside a
    // horizontal bar about 32 pixels high.
    QMouseEvent move(QEvent::MouseMove, QPointF(open + QPoint(0, 200)),
                     QPointF(bar->mapToGlobal(open + QPoint(0, 200))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_FALSE(bar->tools()[2].pressed);
    // The release happens at the dragged-off point, still addressed to the bar, as it would be for
    // a widget that holds the mouse during a drag.
    QTest::mouseRelease(bar, Qt::LeftButton, {}, open + QPoint(0, 200));
    QApplication::processEvents();
    EXPECT_EQ(opens, 1);
    // A disabled button neither looks pressed nor sends.
    bar->enableTool(Command::Open, false);
    // The same press and release that sent the command above now has to leave the count at 1.
    QTest::mousePress(bar, Qt::LeftButton, {}, open);
    EXPECT_FALSE(bar->tools()[2].pressed);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, open);
    QApplication::processEvents();
    EXPECT_EQ(opens, 1);
}

TEST(Toolbar, ADisabledButtonIsDrawnGreyed)
{
    Toolbar bar(nullptr, QStringLiteral("Toolbar_1"), Toolbar::Horizontal);
    // The bar is never shown. grab() renders it off screen, so it only needs a size that holds the
    // first button.
    bar.resize(700, 40);
    const QRect r = bar.tools()[0].rect;
    const QImage up = bar.grab().toImage().copy(r);
    bar.enableTool(Command::Help, false);
    const QImage grey = bar.grab().toImage().copy(r);
    EXPECT_NE(up, grey);
    // Greyed: the image is masked into the button face, so no channel is
    // brighter than the face grey and half of the pattern shows plain face.
    int face = 0, inner = 0;
    // Four pixels are skipped on each side to keep the button's border out of the count. For a
    // 24-pixel button this leaves 16 by 16, or 256 pixels, of which at least 128 must be plain
    // face.
    for (int y = 4; y < grey.height() - 4; ++y)
        for (int x = 4; x < grey.width() - 4; ++x) {
            const QColor c = grey.pixelColor(x, y);
            EXPECT_LE(std::max({c.red(), c.green(), c.blue()}), 0xC0) << x << "," << y;
            ++inner;
            // The mask drops the alpha byte, so only red, green and blue are compared.
            if ((grey.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0) ++face;
        }
    EXPECT_GE(face * 2, inner);
}

TEST(Toolbar, DocksAtTheChosenEdgeAndTicksTheMenu)
{
    svxtest::TempDir dir;
    SvxFrame frame(dirOf(dir));
    frame.resize(900, 600);
    frame.show();
    // Pending show and resize events must be handled first, or the geometry checked below might
    // not be the final one.
    QApplication::processEvents();
    Toolbar* bar = frame.toolbar();
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), frame.centralWidget()->width());
    frame.sendCommand(Command::RightToolbar);
    EXPECT_EQ(bar->orientation(), Toolbar::Right);
    // QRect::right() is left + width - 1, so a bar flush with the right edge ends at the parent's
    // width minus 1.
    EXPECT_EQ(bar->geometry().right(), frame.centralWidget()->width() - 1);
    EXPECT_EQ(bar->height(), frame.centralWidget()->height());
    EXPECT_TRUE(frame.isCommandChecked(Command::RightToolbar));
    EXPECT_FALSE(frame.isCommandChecked(Command::HorizontalToolbar));
    // The comparison is strict: the MDI area has to end before the bar begins, with no shared
    // pixel column.
    EXPECT_LT(frame.mdiArea()->geometry().right(), bar->geometry().left());
    frame.sendCommand(Command::LeftToolbar);
    EXPECT_EQ(bar->geometry().left(), 0);
    EXPECT_GT(frame.mdiArea()->geometry().left(), bar->geometry().right());
    // Messages 989 and 999 switch layouts and keep the orientation.
    elvano::platform::postMessage(&frame, SvxFrame::ToolbarLayout2);
    QApplication::processEvents();
    EXPECT_EQ(bar->layoutName(), QStringLiteral("ToolBar_2"));
    EXPECT_EQ(bar->orientation(), Toolbar::Left);
}

TEST(Desktop, ToolbarOrientationSurvivesASaveAndRestore)
{
    // The services come before the frame so that they are in place for its whole life and catch
    // whatever it reports.
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(dirOf(dir));
    frame.show();
    frame.sendCommand(Command::RightToolbar);
    frame.sendCommand(Command::SaveDesktop);
    EXPECT_TRUE(s.messages.empty());
    const auto bytes = svxtest::readBytes(dir.file("ELVANO.DSK"));
    ASSERT_GE(bytes.size(), 24u);
    // The text has 19 characters and 0x1A is the twentieth byte. Four zero bytes follow, which
    // puts the child count at offset 24.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 20), std::string("ELVANO Desktop file\x1A"));
    // The 16-bit values are stored low byte first, so they are put together by hand and do not
    // depend on the machine's byte order.
    EXPECT_EQ(bytes[24] | (bytes[25] << 8), 1);                  // one child
    EXPECT_EQ(bytes[26] | (bytes[27] << 8), ToolbarStreamType);  // the toolbar
    // The bar is moved away from the saved edge first. Otherwise finding it at the right
    // afterwards would not show that the file was read.
    frame.sendCommand(Command::HorizontalToolbar);
    frame.sendCommand(Command::RestoreDesktop);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_EQ(frame.toolbar()->orientation(), Toolbar::Right);
    EXPECT_TRUE(frame.isCommandChecked(Command::RightToolbar));
    EXPECT_FALSE(frame.isCommandChecked(Command::HorizontalToolbar));
}

// A child window with nothing added to MdiChild, so it stands for a window that the desktop cannot
// reopen from a file.
class DataChild : public elvano::platform::ui::MdiChild {
public:
    using MdiChild::MdiChild;
};

TEST(Desktop, ResultWindowsAreNamedAsNotStoredAndBadFilesAreRefused)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(dirOf(dir));
    frame.show();
    auto* child = new DataChild(&frame);
    child->setWindowTitle(QStringLiteral("Eluogram"));
    frame.addChild(child);
    frame.sendCommand(Command::SaveDesktop);
    ASSERT_EQ(s.messages.size(), 1u);
    // A window that cannot be opened again from a file is named as not
    // stored; the desktop is saved all the same.
    EXPECT_TRUE(s.lastMessage().text.startsWith(QStringLiteral("The desktop was saved.")));
    EXPECT_TRUE(s.lastMessage().text.endsWith(QStringLiteral("\nEluogram")));
    EXPECT_TRUE(desktopMessage(DesktopResult::DataWindowsOpen, 100)
                    .startsWith(QStringLiteral("Kann Sicherungsdatei nicht schreiben\nDatenfenster")));
    ASSERT_TRUE(std::filesystem::exists(dir.file("ELVANO.DSK")));
    // With the file gone, the next restore has to fail at opening it.
    std::filesystem::remove(dir.file("ELVANO.DSK"));

    frame.sendCommand(Command::RestoreDesktop);
    EXPECT_EQ(s.lastMessage().text, QStringLiteral("Unable to open desktop file."));
    // One letter is missing: 18 characters, 0x1A and five zeros still make 24 bytes, so the
    // refusal is due to the text and not to the length.
    svxtest::writeText(dir.file("ELVANO.DSK"), std::string("ELVANO Desktop fil\x1A\0\0\0\0\0", 24));
    frame.sendCommand(Command::RestoreDesktop);
    EXPECT_EQ(s.lastMessage().text, QStringLiteral("Invalid OR corrupted desktop file."));
    EXPECT_EQ(frame.childWindows().size(), 1u);  // nothing was closed
    // A good signature followed by garbage: a read error, the toolbar stays.
    std::string bad("ELVANO Desktop file\x1A\0\0\0\0", 24);
    // A child count of 1 is followed by the type 0x3039, low byte first. The test relies on this
    // not being ToolbarStreamType, so reading stops at the type.
    bad += std::string("\x01\x00\x39\x30", 4);
    svxtest::writeText(dir.file("ELVANO.DSK"), bad);
    Toolbar* before = frame.toolbar();
    frame.sendCommand(Command::RestoreDesktop);
    EXPECT_EQ(s.lastMessage().text, QStringLiteral("Error reading desktop file."));
    // The same pointer shows that the old bar was kept, not replaced by an equal one.
    EXPECT_EQ(frame.toolbar(), before);
}

TEST(Desktop, EveryFailureHasItsMessageInBothLanguages)
{
    struct Case {
        DesktopResult result;
        const char* english;
        const char* german;
    };
    // DataWindowsOpen is not in the table because its text has two parts; the test above checks
    // how it begins. The space before the German read error belongs to the expected text.
    const Case cases[] = {
        {DesktopResult::WriteFailed, "Unable to write desktop file.", "Kann Sicherungsdatei nicht schreiben"},
        {DesktopResult::OpenFailed, "Unable to open desktop file.", "Kann Sicherungsdatei nicht öffnen."},
        {DesktopResult::BadSignature, "Invalid OR corrupted desktop file.", "Beschädigte Sicherungsdatei."},
        {DesktopResult::ReadFailed, "Error reading desktop file.", " Fehler beim Lesen der Sicherungsdatei."},
        {DesktopResult::MemoryShort, "Not enough memory to open file.",
         "Nicht genügend freier Speicher verfügbar um Datei zu öffnen."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopMessage(c.result, 0), QString::fromUtf8(c.english));
        EXPECT_EQ(desktopMessage(c.result, 100), QString::fromUtf8(c.german));
    }
    EXPECT_TRUE(desktopMessage(DesktopResult::Ok, 0).isEmpty());
}

}  // namespace

namespace {

TEST(Toolbar, ButtonsFollowTheirMenuItems)
{
    svxtest::TempDir dir;
    SvxFrame frame(dirOf(dir));
    // Looks the command up in the current layout on each call, so it stays usable after a layout
    // switch. A command without a button there also gives false.
    const auto enabled = [&](Command command) {
        for (const auto& t : frame.toolbar()->tools())
            if (!t.gap && t.command == elvano::resources::number(command)) return t.enabled;
        return false;
    };
    EXPECT_FALSE(enabled(Command::Save));  // Save is grey while no data window is open
    EXPECT_TRUE(enabled(Command::Open));
    EXPECT_TRUE(enabled(Command::Help));  // no menu item: always available
    frame.enableCommand(Command::Save, true);
    EXPECT_TRUE(enabled(Command::Save));
    // The new layout brings new buttons, and these have to take their state from the menu as well,
    // not start out enabled.
    elvano::platform::postMessage(&frame, SvxFrame::ToolbarLayout2);
    QApplication::processEvents();
    EXPECT_FALSE(enabled(Command::FTest));  // the F test is grey in the menu
}

}  // namespace

namespace {

// A raw-data file of a peak at 15 min and a calibration of five standards.
void writeSample(const std::string& qzc, const std::string& kal)
{
    std::vector<SignalData> recs;
    // 601 samples 0.05 apart run from 0 to 30. At i = 300 the time is 15, the exponent is 0 and
    // the signal peaks at 0.01 + 0.2 = 0.21.
    for (int i = 0; i < 601; ++i) {
        const long double t = i * 0.05L;
        recs.push_back(SignalData{Real(t), Real(0.01L + 0.2L * std::exp(-(t - 15) * (t - 15) / 2)), Real(0.05L)});
    }
    elvano::files::writeRawData(qzc, recs);
    std::vector<elvano::files::CalibrationPoint> pts;
    // The points fall in a straight line from (10, 7.0) to (14, 5.0), half a unit per step.
    for (int i = 0; i < 5; ++i) pts.push_back({Real(10.0L + i), Real(7.0L - 0.5L * i)});
    elvano::files::writeCalibrationFile(kal, pts, elvano::files::CalibrationLayout::Dialog);
}

}  // namespace

TEST(Desktop, DataWindowsAreStoredBesideTheDesktopAndReopenedAtTheirPlaces)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    const std::string qzc = dir.file("Run 1.qzc"), kal = dir.file("ps.kal");
    writeSample(qzc, kal);
    SvxFrame frame(dirOf(dir));
    frame.resize(1200, 900);
    frame.show();
    ASSERT_EQ(elvano::signals::ui::openMeasurement(&frame, QString::fromStdString(qzc), true, false).size(), 1u);
    ASSERT_NE(elvano::calibration::ui::openCalibrationWindow(&frame, QString::fromStdString(kal)), nullptr);
    ASSERT_EQ(frame.childWindows().size(), 2u);
    // Windows are brought to the normal state first, so that the geometry set below is that of a
    // plain window and not of a maximized one.
    for (elvano::platform::ui::MdiChild* c : frame.childWindows()) c->subWindow()->showNormal();
    const QRect place(20, 30, 500, 350);
    frame.childWindows()[0]->subWindow()->setGeometry(place);
    QApplication::processEvents();
    frame.sendCommand(Command::SaveDesktop);
    EXPECT_TRUE(s.messages.empty()) << (s.messages.empty() ? "" : s.lastMessage().text.toStdString());
    // The desktop file keeps its layout: the signature, then a child list of
    // the toolbar alone, and it restores on its own.
    QFile dsk(QString::fromStdString(dir.file("ELVANO.DSK")));
    ASSERT_TRUE(dsk.open(QIODevice::ReadOnly));
    const QByteArray bytes = dsk.readAll();
    ASSERT_GE(bytes.size(), 28);
    // The casts to quint8 matter: char may be signed, and a byte of 0x80 or above would otherwise
    // spread its sign over the upper bits.
    EXPECT_EQ(quint8(bytes[24]) | quint8(bytes[25]) << 8, 1);
    EXPECT_EQ(quint8(bytes[26]) | quint8(bytes[27]) << 8, ToolbarStreamType);
    {
        // This directory receives the desktop file without its companion, which shows that
        // restoreDesktop needs only the one file. The inner scope also destroys the second frame
        // before the test goes on.
        svxtest::TempDir alone;
        std::filesystem::copy_file(dir.file("ELVANO.DSK"), alone.file("ELVANO.DSK"));
        SvxFrame other(dirOf(alone));
        EXPECT_EQ(restoreDesktop(other, QString::fromStdString(alone.file("ELVANO.DSK"))), DesktopResult::Ok);
    }
    const auto stored = readDesktopWindows(QString::fromStdString(dir.file("ELVANO.DSW")));
    ASSERT_TRUE(stored.has_value());
    ASSERT_EQ(stored->size(), 2u);
    EXPECT_EQ((*stored)[0].kind, QStringLiteral("conc"));
    EXPECT_EQ((*stored)[0].path, QString::fromStdString(qzc));
    EXPECT_EQ((*stored)[0].place, place);
    EXPECT_EQ((*stored)[1].kind, QStringLiteral("calibration"));

    // The calibration file is gone: restore reopens the rest and names it.
    std::filesystem::remove(kal);
    frame.sendCommand(Command::RestoreDesktop);
    // processEvents may leave objects given to deleteLater alive, so their deletion is forced here
    // before the windows are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.childWindows().size(), 1u);
    auto* w = qobject_cast<elvano::signals::ui::SignalWindow*>(frame.childWindows()[0]);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->fileName(), QString::fromStdString(qzc));
    EXPECT_EQ(w->kind(), elvano::signals::SignalKind::Concentration);
    EXPECT_EQ(w->subWindow()->geometry(), place);
    // The save reported nothing, so this single message comes from the restore and must name the
    // missing calibration file.
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_TRUE(s.lastMessage().text.contains(QString::fromStdString(kal))) << s.lastMessage().text.toStdString();
}
