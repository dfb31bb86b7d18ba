// The program's frame: "elvano FILE.qzc" opens both signal windows as File,
// Open with both boxes does, and the last window closing greys the data
// commands again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>

#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/svxframe.h"
#include "signals/tests/helpers.h"
#include "signals/ui/signalwindow.h"

using elvano::resources::Command;

namespace {

TEST(CommandLine, OpensBothSignalWindowsInTheProgramFrame)
{
    // Declared before the frame so that it outlives it and can still take messages while the frame
    // closes.
    elvano::platform::ui::test::ScriptedServices services;
    svxtest::TempDir dir;
    const QString path = sigtest::write(dir, "run.qzc", sigtest::sample());
    {
        elvano::shell::ui::SvxFrame frame(QString::fromStdString(dir.path().string()));
        // Without a data window the command starts grey, which gives the later checks their
        // meaning.
        ASSERT_FALSE(frame.isCommandEnabled(Command::SetMarkers));
        ASSERT_TRUE(frame.openMeasurement(path));
        const auto children = frame.childWindows();
        // The test stops here on a wrong count, since the loops below rely on these children.
        ASSERT_EQ(children.size(), 2u);
        std::vector<elvano::signals::SignalKind> kinds;
        for (auto* c : children) kinds.push_back(qobject_cast<elvano::signals::ui::SignalWindow*>(c)->kind());
        // The comparison covers the order as well: the concentration window is made before the
        // light-scattering one.
        EXPECT_EQ(kinds, (std::vector<elvano::signals::SignalKind>{elvano::signals::SignalKind::Concentration,
                                                                   elvano::signals::SignalKind::Lalls}));
        EXPECT_TRUE(frame.isCommandEnabled(Command::SetMarkers));
        EXPECT_TRUE(frame.isCommandEnabled(Command::StartCalculation));
        EXPECT_TRUE(services.messages.empty());
        // The strip is left empty once the windows are made.
        EXPECT_TRUE(frame.statusStrip()->text().isEmpty());
        for (auto* c : children) c->closeWindow();
        // Closed windows may be waiting for deletion. No event loop runs in a test, so deferred
        // deletes are sent explicitly before the counts are read.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
        EXPECT_FALSE(frame.isCommandEnabled(Command::SetMarkers));
        // Save is checked too, to show that the whole group goes grey and not just the markers
        // command.
        EXPECT_FALSE(frame.isCommandEnabled(Command::Save));  // the whole data list
        // A file that is no measurement.
        svxtest::writeText(dir.file("notes.qzc"), "not records");
        frame.openMeasurement(QString::fromStdString(dir.file("notes.qzc")));
        // A refused file must leave no half-made window behind, only the message.
        EXPECT_TRUE(frame.childWindows().empty());
        EXPECT_EQ(services.lastMessage().text, "Input File has unknown File Format !");
    }
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
}

TEST(CommandLine, WindowsDestroyedWithTheFrameLeaveTheCountAtZero)
{
    elvano::platform::ui::test::ScriptedServices services;
    svxtest::TempDir dir;
    const QString path = sigtest::write(dir, "run.qzc", sigtest::sample());
    {
        // The windows are not closed here: the end of this block destroys the frame with both
        // still open, so their own destruction has to bring the count down.
        elvano::shell::ui::SvxFrame frame(QString::fromStdString(dir.path().string()));
        frame.openMeasurement(path);
        EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 2);
    }
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
    // The list of open windows must be empty as well, or it would hold pointers to destroyed
    // windows.
    EXPECT_TRUE(elvano::signals::ui::SignalWindow::openWindows().empty());
}

}  // namespace
