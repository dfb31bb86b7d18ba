// "&Load MMD..." and "&Graphics Editor..." in the program's frame: the
// windows they open, the data commands while those are open, and the
// graphics editor's readout in the status strip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <cmath>

#include "evaluation/ui/grapheditor.h"
#include "evaluation/ui/mmdwindow.h"
#include "files/core/mmdfile.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "resources/core/commandregister.h"
#include "shell/ui/statusstrip.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using namespace elvano::shell;

using namespace elvano::shell::ui;

namespace {

// A bell over lg M 6.5 .. 3.5, stored per unit ln M in file order.
void writeBell(const std::string& path)
{
    std::vector<MMD> rec;
    // 61 points, from 6.5 down to 6.5 - 0.05 * 60 = 3.5, so the masses fall through the file.
    for (int q = 0; q < 61; ++q) {
        const long double u = 6.5L - 0.05L * q;
        // Highest at u = 5, where w is 1 + 0.05 = 1.05; at both ends it is about 0.061. The added
        // 0.05 keeps the curve clearly above zero.
        const long double w = std::exp(-(u - 5) * (u - 5) / 0.5L) + 0.05L;
        // 2.302585 is ln 10. It turns lg M into ln M, so 6.5 becomes about 14.97. The height is
        // per unit of that axis and is divided by the same factor: 1.05 becomes about 0.456.
        rec.push_back(MMD{Real(u * 2.302585L), Real(w / 2.302585L)});
    }
    elvano::files::writeMmdFile(path, std::span<const MMD>(rec));
}

}  // namespace

TEST(MmdCommands, LoadMmdOpensADistributionWindowAndItsCommandsGreyAgainWhenItCloses)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.resize(1000, 800);
    frame.show();
    QApplication::processEvents();
    EXPECT_FALSE(frame.isCommandEnabled(Command::Print));

    writeBell(dir.file("bell.qzm"));
    // The answer is queued first, because the command asks for the file while it runs.
    s.answerFile(QString::fromStdString(dir.file("bell.qzm")));
    frame.sendCommand(Command::LoadMmd);
    QApplication::processEvents();
    ASSERT_EQ(frame.childWindows().size(), 1u);
    auto* w = dynamic_cast<elvano::evaluation::ui::DistributionWindow*>(frame.childWindows()[0]);
    ASSERT_TRUE(w);
    // This count belongs to the 61 records that writeBell stores; if those change, it has to be
    // worked out again.
    EXPECT_EQ(w->curve().n, 58);
    for (elvano::platform::ui::CommandId c :
         {Command::Print, Command::PrinterSetup, Command::Copy, Command::DiagramColour, Command::Font,
          Command::BackgroundColour, Command::Smoothing, Command::GaussianFit})
        EXPECT_TRUE(frame.isCommandEnabled(c)) << c;

    // Save has nothing to do in this window; it must not end the program.
    frame.sendCommand(Command::Save);
    QApplication::processEvents();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.childWindows().size(), 1u);

    w->closeWindow();
    // Qt's processEvents, called outside a running event loop, leaves deferred deletions waiting,
    // so they are delivered explicitly. From here on w must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(frame.childWindows().empty());
    for (elvano::platform::ui::CommandId c :
         {Command::Print, Command::PrinterSetup, Command::Copy, Command::DiagramColour, Command::Smoothing})
        EXPECT_FALSE(frame.isCommandEnabled(c)) << c;
}

TEST(MmdCommands, GraphicsEditorReadoutGoesToTheStatusStrip)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    SvxFrame frame(QString::fromStdString(dir.path().string()));
    frame.resize(1000, 800);
    frame.show();
    writeBell(dir.file("bell.qzm"));
    // Both dialogs are answered while the command runs, so their handlers come before it. In the
    // second, 100 is at once the number of the dialog and that of the control that takes the path.
    s.onDialog(191, [](elvano::platform::ui::Dialog& d) {
        d.press(327);
        d.press(elvano::platform::IDOK);
    });
    s.onDialog(100, [&](elvano::platform::ui::Dialog& d) {
        d.setText(100, QString::fromStdString(dir.file("bell.qzm")));
        d.press(elvano::platform::IDOK);
    });
    frame.sendCommand(Command::GraphicsEditor);
    QApplication::processEvents();
    ASSERT_EQ(frame.childWindows().size(), 1u);
    auto* e = dynamic_cast<elvano::evaluation::ui::GraphicsEditorWindow*>(frame.childWindows()[0]);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->subWindow()->windowTitle(), QStringLiteral("Graphics Editor"));

    const elvano::chart::Diagram& d = *e->diagram();
    // Widget coordinates grow downwards, so subtracting 80 puts the point above the origin, among
    // the plotted values.
    const QPoint at(d.originX() + 100, d.originY() - 80);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), e->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the move before it returns, so the readout can be checked at once,
    // without processing events.
    QApplication::sendEvent(e, &move);
    ASSERT_FALSE(e->readout().isEmpty());
    EXPECT_TRUE(e->readout().startsWith(QStringLiteral("X: ")));
    EXPECT_EQ(frame.statusStrip()->readout(), e->readout());
    // A help text draws the strip anew, without the readout.
    frame.statusStrip()->setText(QStringLiteral("help"));
    EXPECT_TRUE(frame.statusStrip()->readout().isEmpty());
}
