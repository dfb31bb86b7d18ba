// The complex-moduli window opened through "&Shearmode ..." (21) of the
// program's frame and driven offscreen: scripted file dialogs, dialogs and
// message boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <cmath>

#include "chart/core/curveedit.h"
#include "chart/ui/printdiagram.h"
#include "chart/ui/zoomwindow.h"
#include "extrapolation/ui/moduliwindow.h"
#include "files/core/mmdfile.h"
#include "files/core/scicolumns.h"
#include "libs/shear/shear.h"
#include "platform/testing/scripted.h"
#include "resources/core/chart_dialogs.h"
#include "resources/core/commandregister.h"
#include "shell/ui/svxframe.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using elvano::resources::Command;

using elvano::extrapolation::ui::ModuliWindow;
using elvano::extrapolation::ui::ZoomRequest;

namespace {

// The result of BSW for a file, called directly.
struct Bsw {
    int n = 0;
    // BSW fills these arrays, and the tests read them from index 1 to n.
    std::unique_ptr<Mess> f = std::make_unique<Mess>(), g1 = std::make_unique<Mess>(), g2 = std::make_unique<Mess>();
    explicit Bsw(const std::string& path)
    {
        // BSW takes the addresses of the pointers, so they need to be named variables. The arrays
        // belong to this object and stay valid after the call.
        PMess a = f->first(), b = g1->first(), c = g2->first();
        // The count comes back as a 16-bit integer, so it is received in a variable of that type
        // and widened afterwards.
        int16_t count = 0;
        BSW(path.c_str(), &count, &a, &b, &c);
        n = count;
    }
};

// A blend of two masses as an evaluation would leave it.
void writeBlend(const std::string& path)
{
    // The first value of a record is the natural logarithm of the mass, about 12.90 and 11.29
    // here, with the heavier mass first. The second values add up to 3, not to 1.
    const std::vector<MMD> recs = {MMD{Real(std::log(400000.0L)), Real(1.0L)},
                                   MMD{Real(std::log(80000.0L)), Real(2.0L)}};
    elvano::files::writeMmdFile(path, recs);
}

// Each test gets a new frame in its own temporary directory, with a readable sample file.
// Process-wide state, the current directory and the zoom opener, is saved when the fixture is
// constructed and put back in TearDown.
class ModuliWindowTest : public ::testing::Test {
protected:
    // Declared before sample, which is built from it. Members are destroyed in reverse order, so
    // the directory outlives the frame and the scripted services.
    svxtest::TempDir dir;
    elvano::platform::ui::test::ScriptedServices scripted;
    std::unique_ptr<elvano::shell::ui::SvxFrame> frame;
    std::string sample = dir.file("blend.qzm");
    QString oldCurrent = QDir::currentPath();
    elvano::extrapolation::ui::ZoomOpener oldOpener = ModuliWindow::zoomOpener();

    void SetUp() override
    {
        // The edited data of a zoom window is exchanged through a file in the current directory,
        // so each test has to run in its own.
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        frame = std::make_unique<elvano::shell::ui::SvxFrame>(QString::fromStdString(dir.path().string()));
        frame->resize(1000, 750);
        frame->show();
        writeBlend(sample);
    }
    void TearDown() override
    {
        // The frame goes first, while the test's directory and opener are still in place for
        // anything its windows do on closing.
        frame.reset();
        // The program's own opener comes back for the tests that follow.
        ModuliWindow::setZoomOpener(oldOpener);
        // The process has to leave the temporary directory before dir removes it, as Windows does
        // not delete a current directory.
        QDir::setCurrent(oldCurrent);
    }

    // Opens a file through the menu command as a user would. Returns null if the command did not
    // add exactly one child window, or if that child is of another type.
    ModuliWindow* open(const std::string& path)
    {
        // The answer has to be waiting before the command is sent, because the file dialog asks
        // for it while sendCommand runs.
        scripted.answerFile(QString::fromStdString(path));
        const std::size_t before = frame->childWindows().size();
        frame->sendCommand(Command::Shearmode);
        if (frame->childWindows().size() != before + 1) return nullptr;
        auto* w = dynamic_cast<ModuliWindow*>(frame->childWindows().back());
        if (w) {
            // A fixed size, with the resize events delivered at once, gives the chart its final
            // layout before a test turns frequencies into pixels.
            w->resize(800, 600);
            QApplication::processEvents();
        }
        return w;
    }
    // The client x of a frequency value.
    static int pixelOf(ModuliWindow* w, long double f) { return w->diagram()->XToPixel(Real(f - w->layout().xOffset)); }
};

TEST_F(ModuliWindowTest, ShearmodeAsksForADistributionFileAndPlotsBothModuli)
{
    ModuliWindow* w = open(sample);
    ASSERT_TRUE(w);
    ASSERT_EQ(scripted.fileRequests.size(), 1u);
    const elvano::platform::ui::FileDialogRequest& req = scripted.fileRequests[0];
    EXPECT_EQ(req.mode, elvano::platform::ui::FileDialogRequest::Open);
    ASSERT_EQ(req.filters.size(), 2u);
    EXPECT_EQ(req.filters[0].name, "Elvano MMD Files");
    EXPECT_EQ(req.filters[0].pattern, "*.qzm");
    EXPECT_EQ(req.filters[1].name, "Extrapolated MMD");
    EXPECT_EQ(req.filters[1].pattern, "*.Pex");
    EXPECT_EQ(req.defaultExtension, "QZM");
    EXPECT_TRUE(scripted.messages.empty());

    // The expected values come from a direct call of BSW on the same file, so the test checks what
    // the window does with them and not the calculation.
    const Bsw r(sample);
    ASSERT_EQ(r.n, 121);
    ASSERT_EQ(w->count(), r.n);
    const long double f1 = (*r.f)[1], g11 = (*r.g1)[1], g1n = (*r.g1)[r.n];
    // The offset is truncated toward zero, so a negative first frequency with a fraction is
    // plotted slightly left of 0.
    const int xOffset = static_cast<int>(std::trunc(f1));
    // The base is the size of the first G1, and the span is the distance of the last G1 from that
    // base: values from -6 to -0.01 give 6 and 6.01.
    const long double yBase = std::fabs(g11), ySpan = std::fabs(g1n - yBase);
    EXPECT_EQ(w->layout().xOffset, xOffset);
    EXPECT_NEAR(w->layout().yBase.value(), yBase, 1e-11L);
    EXPECT_NEAR(w->layout().ySpan.value(), ySpan, 1e-11L);

    // Series 1: the storage modulus in blue; series 2: the loss modulus in red.
    const elvano::chart::Diagram* d = w->diagram();
    const elvano::chart::DiagramSeries* s1 = d->findSeries(w->storageSeries());
    const elvano::chart::DiagramSeries* s2 = d->findSeries(w->lossSeries());
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(s2->pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(s1->pen.width(), 2);
    EXPECT_EQ(s2->pen.width(), 2);
    ASSERT_EQ(s1->points.size(), 121u);
    ASSERT_EQ(s2->points.size(), 121u);
    // The arrays count from 1 and the points of a series from 0, hence the i - 1.
    for (int i = 1; i <= r.n; ++i) {
        const auto& p = s1->points[std::size_t(i - 1)];
        const auto& q = s2->points[std::size_t(i - 1)];
        EXPECT_NEAR(p.X.value(), (*r.f)[i] - xOffset, 1e-10L);
        EXPECT_NEAR(p.Y.value(), (*r.g1)[i] + yBase, 1e-10L);
        // The loss curve is lifted by the base of the storage modulus as well, so the two curves
        // keep their true distance from each other.
        EXPECT_NEAR(q.Y.value(), (*r.g2)[i] + yBase, 1e-10L);
    }
    // Shown on 0..6 and 0..y span with increments 1, labelled from the
    // construction ranges.
    EXPECT_EQ(d->xFrom(), 0);
    EXPECT_EQ(d->xTo(), 6);
    EXPECT_EQ(d->yFrom(), 0);
    EXPECT_NEAR(d->yTo(), ySpan, 1e-10L);
    EXPECT_EQ(d->xIncrement(), 1);
    EXPECT_EQ(d->yIncrement(), 1);
    // The axes start at 0, and the offsets give the labels their real start. For a first G1 of
    // -2.5 the y offset would be trunc(-3.5) = -3.
    EXPECT_EQ(d->xLabelOffset(), xOffset);
    EXPECT_EQ(d->yLabelOffset(), std::trunc(g11 - 1));
    EXPECT_EQ(d->left(), 10);
    // The chart keeps a margin of 10 pixels on the left and another 10 on the right.
    EXPECT_EQ(d->width(), w->width() - 20);

    // The chart's own texts until Caption hands it the buffers.
    EXPECT_EQ(d->title(), "complex Moduli");
    EXPECT_EQ(d->xTitle(), "Freq [1/s]");
    EXPECT_EQ(d->yTitle(), "log G`/G0,log G\"/G0");
    // The handler runs while sendCommand is still inside the dialog, so it has to be registered
    // first.
    scripted.onDialog(140, [](elvano::platform::ui::Dialog& c) {
        EXPECT_EQ(c.text(elvano::resources::CaptionXTitle), "Freq 1/s");
        EXPECT_EQ(c.text(elvano::resources::CaptionYTitle), "log G`/G0, log G\"/G0");
        EXPECT_EQ(c.text(elvano::resources::CaptionTitle), "complex Moduli");
        c.press(elvano::platform::IDOK);
    });
    w->setFocus();
    frame->sendCommand(Command::Caption);
    // OK was pressed without typing anything, yet the title changes, because the dialog starts
    // from its own buffer and hands that back.
    EXPECT_EQ(d->xTitle(), "Freq 1/s");
    EXPECT_EQ(d->yTitle(), "log G`/G0, log G\"/G0");

    // The chart-window items are enabled, the styles only for pen size 1.
    for (elvano::platform::ui::CommandId c :
         {Command::DiagramColour, Command::Font, Command::BackgroundColour, Command::Caption, Command::PenSize1,
          Command::PenSize5, Command::Copy, Command::Print, Command::PrinterSetup, Command::ExportAscii})
        EXPECT_TRUE(frame->isCommandEnabled(c)) << c;
    EXPECT_FALSE(frame->isCommandEnabled(Command::PenStyleSolid));
}

TEST_F(ModuliWindowTest, ExtrapolatedFileAndChildMenuCommandsThatDoNothing)
{
    // The content is the same blend as in the other tests and only the extension differs, so the
    // same 121 points are expected.
    const std::string pex = dir.file("run.pex");
    writeBlend(pex);
    ModuliWindow* w = open(pex);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->count(), 121);
    w->setFocus();
    // auto drops the reference and makes a copy. Without it the loop below would compare the
    // storage values with themselves.
    const auto before = w->storage();
    for (elvano::platform::ui::CommandId c :
         {Command::StartCalculation, Command::ShowNoiseStatistics, Command::Smoothing, Command::StatisticsCalculation,
          Command::GaussianFit, Command::CurveTool4, Command::SetMarkers}) {
        // The returned target shows that the window took the command itself. The checks that
        // follow show that it had no effect.
        EXPECT_EQ(frame->sendCommand(c), static_cast<elvano::platform::ui::CommandTarget*>(w)) << c;
    }
    EXPECT_TRUE(scripted.dialogsRun.empty());
    EXPECT_TRUE(scripted.messages.empty());
    for (int i = 1; i <= w->count(); ++i) EXPECT_EQ(w->storage()[i].value(), before[i].value());
    EXPECT_EQ(w->diagram()->series().size(), 2u);
}

TEST_F(ModuliWindowTest, FileWithoutAResultIsReportedAndOpensNothing)
{
    struct Case {
        const char* name;
        std::string content;
    };
    // Neither the file without a byte nor the one with seven bytes gives BSW a result, and both
    // have to end in the same kind of message.
    const std::vector<Case> cases = {{"empty.qzm", ""}, {"cut.qzm", std::string(7, '\x81')}};
    for (const Case& c : cases) {
        svxtest::writeText(dir.file(c.name), c.content);
        // Emptied for each file, so that the count of one message below belongs to this file
        // alone.
        scripted.messages.clear();
        EXPECT_EQ(open(dir.file(c.name)), nullptr) << c.name;
        ASSERT_EQ(scripted.messages.size(), 1u) << c.name;
        EXPECT_EQ(scripted.lastMessage().caption, "Error");
        EXPECT_EQ(scripted.lastMessage().flags, elvano::platform::ui::mb::IconStop);
        EXPECT_TRUE(scripted.lastMessage().text.contains(QString::fromUtf8(c.name)))
            << scripted.lastMessage().text.toStdString();
        // The message names the failed step as well as the file.
        EXPECT_TRUE(scripted.lastMessage().text.contains("BSW: ")) << scripted.lastMessage().text.toStdString();
    }
    EXPECT_TRUE(frame->childWindows().empty());
    // Cancel opens nothing and says nothing.
    scripted.messages.clear();
    scripted.cancelFile();
    frame->sendCommand(Command::Shearmode);
    EXPECT_TRUE(frame->childWindows().empty());
    EXPECT_TRUE(scripted.messages.empty());
}

TEST_F(ModuliWindowTest, ExportAsciiWritesFrequencyStorageAndLoss)
{
    ModuliWindow* w = open(sample);
    ASSERT_TRUE(w);
    const std::string out = dir.file("moduli.txt");
    scripted.answerFile(QString::fromStdString(out));
    w->setFocus();
    frame->sendCommand(Command::ExportAscii);
    // The first request came from opening the sample, so the one for the export is at index 1.
    ASSERT_EQ(scripted.fileRequests.size(), 2u);
    const elvano::platform::ui::FileDialogRequest& req = scripted.fileRequests[1];
    EXPECT_EQ(req.mode, elvano::platform::ui::FileDialogRequest::Save);
    EXPECT_EQ(req.title, "ASCII Datei exportieren");
    ASSERT_EQ(req.filters.size(), 1u);
    EXPECT_EQ(req.filters[0].name, "Export Files");
    EXPECT_EQ(req.filters[0].pattern, "*.*");

    const Bsw r(sample);
    // Built from the plain results of BSW: the export has to write the values themselves and not
    // the chart coordinates, which are shifted by the offset and the base.
    std::string expected;
    for (int i = 1; i <= r.n; ++i)
        expected +=
            svx::formatSci((*r.f)[i]) + " " + svx::formatSci((*r.g1)[i]) + " " + svx::formatSci((*r.g2)[i]) + "\r\n";
    EXPECT_EQ(svxtest::readText(out), expected);
    // Cancel writes nothing.
    std::filesystem::remove(out);
    // The first export has been deleted, so a file found after this command could only come from a
    // new write.
    scripted.cancelFile();
    frame->sendCommand(Command::ExportAscii);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ModuliWindowTest, ZoomSelectionHandsTheMarkedPairsToTheZoomWindow)
{
    ModuliWindow* w = open(sample);
    ASSERT_TRUE(w);
    std::vector<ZoomRequest> requests;
    // The opener belongs to the class and not to one window. This one refers to local variables of
    // the test, so it must not be called after the test body ends; TearDown puts the former opener
    // back.
    ModuliWindow::setZoomOpener([&](elvano::platform::ui::FrameWindow* f, const ZoomRequest& r) {
        EXPECT_EQ(f, frame.get());
        requests.push_back(r);
    });
    const Mess& F = w->frequencies();
    // From F[21] to F[61] (a little inside, so pixel rounding keeps both).
    const long double from = F[21].value() - 0.01L, to = F[61].value() + 0.01L;
    // The 0.01 on each side widens the range without reaching a neighbouring point, so exactly the
    // 41 points from 21 to 61 are expected.
    w->zoomBetween(pixelOf(w, to), pixelOf(w, from));  // right to left
    ASSERT_EQ(requests.size(), 1u);
    const ZoomRequest& z = requests[0];
    EXPECT_EQ(z.notify, w);
    EXPECT_EQ(z.title, "Concentration Signal - Zoom Window");
    ASSERT_EQ(z.x.size(), 41u);
    for (std::size_t k = 0; k < z.x.size(); ++k) {
        // The pairs arrive in index order although the range was given from right to left.
        EXPECT_EQ(z.x[k].value(), F[int(21 + k)].value());
        // The zoom window gets the stored values, without the base that the chart adds.
        EXPECT_EQ(z.y[k].value(), w->storage()[int(21 + k)].value());
    }
    // The items of the menu that the zoom window uses.
    for (elvano::platform::ui::CommandId c :
         {Command::Smoothing, Command::StatisticsCalculation, Command::GaussianFit, Command::ShowNoiseStatistics})
        EXPECT_TRUE(frame->isCommandEnabled(c)) << c;

    // The same drag with the mouse.
    const int y = w->height() / 2;
    // The mouse also travels 80 pixels downward, and the selection still holds the same 41 pairs,
    // so only the horizontal range counts.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(pixelOf(w, from), y));
    QTest::mouseMove(w, QPoint(pixelOf(w, (from + to) / 2), y + 40));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(pixelOf(w, to), y + 80));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].x.size(), 41u);
    EXPECT_TRUE(scripted.messages.empty());

    // Fewer than ten pairs: refused with the message, no zoom window.
    w->zoomBetween(pixelOf(w, F[30].value() - 0.01L), pixelOf(w, F[35].value() + 0.01L));
    // Points 30 to 35 are six pairs, so the opener is not called and the number of requests stays
    // at 2.
    EXPECT_EQ(requests.size(), 2u);
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.lastMessage().text, "Zooming with selected Data not possible !");
    EXPECT_EQ(scripted.lastMessage().caption, "Error");
    EXPECT_EQ(scripted.lastMessage().flags, elvano::platform::ui::mb::IconStop);

    // German texts.
    frame->switchLanguage(100);
    // The window was opened while the program ran in English, so the text has to be chosen when
    // the message is shown and not when the window is made.
    w->zoomBetween(pixelOf(w, F[30].value() - 0.01L), pixelOf(w, F[35].value() + 0.01L));
    EXPECT_EQ(scripted.lastMessage().text, "Zoom mit gewählten Daten nicht möglich !");
    EXPECT_EQ(scripted.lastMessage().caption, "Fehler");
}

TEST_F(ModuliWindowTest, AValidSelectionOpensTheZoomWindowOnThoseStoragePoints)
{
    // No opener is set in this test, so the selection goes through the program's own one and makes
    // a real window.
    ModuliWindow* w = open(sample);
    ASSERT_TRUE(w);
    const Mess& F = w->frequencies();
    w->zoomBetween(pixelOf(w, F[1].value()), pixelOf(w, F[121].value()));
    EXPECT_TRUE(scripted.messages.empty());
    elvano::chart::ui::ZoomWindow* zoom = nullptr;
    // The frame now holds the moduli window too, so the zoom window is found by its type.
    for (elvano::platform::ui::MdiChild* c : frame->childWindows())
        if (auto* z = dynamic_cast<elvano::chart::ui::ZoomWindow*>(c)) zoom = z;
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->notifyWindow(), w);
    EXPECT_EQ(zoom->windowTitle(), QString::fromUtf8(elvano::chart::ui::ZoomWindow::Caption));
    // The range ends exactly on the first and last frequency, where pixel rounding may drop an end
    // point. The test therefore asks only for the minimum of a valid selection and not for 121.
    EXPECT_GE(zoom->curveCount(), 10);
    EXPECT_EQ(w->diagram()->series().size(), 2u);
}

TEST_F(ModuliWindowTest, EditedDataMergeReplacesStorageValuesWithEqualFrequency)
{
    ModuliWindow* w = open(sample);
    ASSERT_TRUE(w);
    const Mess& F = w->frequencies();
    // These are copies, taken before the merge changes the window's own arrays.
    const Mess before = w->storage();
    const Mess lossBefore = w->loss();
    const QString tmp = QDir::current().filePath("~tmp.tmp");
    auto writeTmp = [&] {
        // Two frequencies of the window and one that is not.
        const std::vector<Real> x = {F[5], Real(F[6].value() + 0.001L), F[100]};
        // The 7 belongs to a frequency 0.001 beside F[6]. It must not reach any point, since the
        // merge does not look for the nearest one.
        const std::vector<Real> y = {Real(-1.25L), Real(7), Real(-0.5L)};
        // As this window's zoom window writes it, so the window takes it.
        w->expectEditedData(elvano::chart::writeEditedData(tmp.toStdString(), x.data(), y.data(), Integer(x.size())));
    };

    // No: the file goes, the data stay.
    writeTmp();
    scripted.onDialog(116, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDNO); });
    // The message counts as handled even when the user declines.
    EXPECT_TRUE(w->onMessage(ModuliWindow::EditedDataMessage, 0, 0));
    EXPECT_FALSE(QFile::exists(tmp));
    EXPECT_EQ(w->storage()[5].value(), before[5].value());
    EXPECT_EQ(w->diagram()->series().size(), 2u);

    // Yes, through the posted message: equal frequencies take the new values.
    writeTmp();
    scripted.onDialog(116, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDYES); });
    // A posted message waits in the queue, so nothing has changed until processEvents delivers it.
    elvano::platform::postMessage(w, ModuliWindow::EditedDataMessage);
    QApplication::processEvents();
    // One question for the No and one for the Yes: the file was written again in between, because
    // the No had removed it.
    ASSERT_EQ(scripted.dialogsRun.size(), 2u);
    EXPECT_FALSE(QFile::exists(tmp));
    EXPECT_EQ(w->storage()[5].value(), -1.25L);
    EXPECT_EQ(w->storage()[100].value(), -0.5L);
    EXPECT_EQ(w->storage()[6].value(), before[6].value());
    for (int i = 1; i <= w->count(); ++i) EXPECT_EQ(w->loss()[i].value(), lossBefore[i].value());
    // One more curve, green, from the new storage values.
    ASSERT_EQ(w->mergedSeries().size(), 1u);
    const elvano::chart::DiagramSeries* m = w->diagram()->findSeries(w->mergedSeries()[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pen.color(), QColor(0, 255, 0));
    EXPECT_EQ(m->pen.width(), 2);
    // The new curve is drawn through all points and not only through the two that were replaced.
    ASSERT_EQ(m->points.size(), 121u);
    // Index 4 of the series is point 5 of the arrays, and the base is added to the new value as on
    // the first curve.
    EXPECT_NEAR(m->points[4].Y.value(), -1.25L + w->layout().yBase.value(), 1e-10L);
    EXPECT_NEAR(m->points[4].X.value(), F[5].value() - w->layout().xOffset, 1e-10L);

    // The export carries the merged values.
    scripted.answerFile(QString::fromStdString(dir.file("after.txt")));
    w->setFocus();
    frame->sendCommand(Command::ExportAscii);
    const auto cols = elvano::files::readSciColumns(dir.file("after.txt"), 3);
    // Column 1 is the storage modulus and row 4 the fifth line, both counted from 0, so this is
    // the value given for F[5].
    EXPECT_EQ(cols[1][4].value(), -1.25L);

    // No file: no question.
    EXPECT_TRUE(w->onMessage(ModuliWindow::EditedDataMessage, 0, 0));
    // The merge removed the file, so a second message finds nothing and the number of dialogs
    // stays at 2.
    EXPECT_EQ(scripted.dialogsRun.size(), 2u);
}

TEST_F(ModuliWindowTest, UnreadableEditedDataIsReportedAndChangesNothing)
{
    ModuliWindow* w = open(sample);
    ASSERT_TRUE(w);
    const QString tmp = QDir::current().filePath("~tmp.tmp");
    svxtest::writeText(tmp.toStdString(), "1 2\r\nnot a number\r\n");
    // The window takes only a file whose stamp it was told to expect. Without this call the
    // unreadable line would not be reached.
    w->expectEditedData(elvano::chart::inspectEditedData(tmp.toStdString()).stamp);
    frame->switchLanguage(100);
    // The German dialog has the number of the English one plus the language offset: 116 + 100 =
    // 216.
    scripted.onDialog(216, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.windowTitle(), "Änderungen - Optionen");
        d.press(elvano::platform::IDYES);
    });
    const Mess before = w->storage();
    w->mergeEditedData();
    ASSERT_EQ(scripted.dialogsRun.size(), 1u);
    ASSERT_EQ(scripted.messages.size(), 1u);
    EXPECT_EQ(scripted.lastMessage().caption, "Fehler");
    // The file is kept after a failed read, whereas both a No and a finished merge remove it.
    EXPECT_TRUE(QFile::exists(tmp));
    // The readable first line must not be applied either: the merge takes the whole file or
    // nothing.
    for (int i = 1; i <= w->count(); ++i) EXPECT_EQ(w->storage()[i].value(), before[i].value());
    EXPECT_TRUE(w->mergedSeries().empty());
}

// A window that looks at the print chart as it is made.
class PrintProbe : public ModuliWindow {
public:
    using ModuliWindow::ModuliWindow;
    // A copy of the print chart's series, because the test looks at them after the Print command
    // has returned.
    std::vector<elvano::chart::DiagramSeries> printed;

protected:
    void addPrintCurves(elvano::chart::ui::PrintDiagram& d, const QPen& pen) override
    {
        // The inherited method has to run first, since it adds the curves that are copied on the
        // next line.
        ModuliWindow::addPrintCurves(d, pen);
        printed = d.series();
    }
};

TEST_F(ModuliWindowTest, PrintDrawsBothCurvesWithTheBlackPrinterPen)
{
    // The default format and its path are set before the first QSettings object is made, so the
    // test writes to its own directory and leaves the user's settings alone.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir.file("settings")));
    QSettings().setValue(QStringLiteral("pdfOutputFolder"), QString::fromStdString(dir.path().string()));
    // The menu command would create a plain ModuliWindow, so the probe is built by hand and then
    // added to the frame.
    auto* w = new PrintProbe(frame.get(), sample);
    ASSERT_FALSE(w->failed());
    frame->addChild(w);
    w->resize(800, 600);
    // Without a printer the output goes to a PDF file, which is what the last checks need. With
    // one installed the test would print on it.
    if (w->printer().hasPrinter()) GTEST_SKIP() << "a printer is installed here";
    w->setFocus();
    frame->sendCommand(Command::Print);
    ASSERT_EQ(w->printed.size(), 2u);
    for (const elvano::chart::DiagramSeries& s : w->printed) {
        EXPECT_EQ(s.pen.color(), QColor(0, 0, 0));
        EXPECT_EQ(s.points.size(), 121u);
    }
    // The loss curve is the second one printed, and its points have the same chart coordinates as
    // on the screen; only the pen differs.
    const elvano::chart::DiagramSeries* screen = w->diagram()->findSeries(w->lossSeries());
    EXPECT_EQ(w->printed[1].points.back().Y.value(), screen->points.back().Y.value());
    EXPECT_FALSE(w->lastPdf().isEmpty());
    QSettings().remove(QStringLiteral("pdfOutputFolder"));
}

}  // namespace
