// The signal windows in a frame, opened with File, Open and driven through
// menu commands, scripted dialogs and file dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <cmath>
#include <fstream>
#include <sstream>

#include "chart/ui/zoomwindow.h"
#include "files/core/evfile.h"
#include "files/core/keyvalue.h"
#include "files/core/limitsfile.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/commandregister.h"
#include "resources/core/smoothing_dialogs.h"
#include "resources/ui/menus.h"
#include "resources/ui/signals_dialogs.h"
#include "signals/tests/helpers.h"
#include "signals/ui/opencommand.h"
#include "signals/ui/paramdialogs.h"
#include "signals/ui/signalwindow.h"
#include "types/scitext.h"

using elvano::resources::Command;

using namespace elvano::signals;

using namespace elvano::signals::ui;
using elvano::platform::ui::test::ScriptedServices;

namespace {

// Member order matters here. The scripted services are built before the frame and destroyed after
// it, so dialogs raised while the frame is alive find their script. The temporary directory
// outlives the status list but not the frame, and files a test needs must be read before the
// fixture goes.
struct Fixture {
    ScriptedServices s;
    elvano::platform::ui::FrameWindow frame;
    svxtest::TempDir dir;
    std::vector<QString> status;
    // The language offset is global to the process, so the constructor sets English itself and
    // does not trust what an earlier test left. The frame then gets its menu and command state
    // before the open command is installed, because the tests compare enabled and ticked commands
    // against that start.
    Fixture()
    {
        elvano::platform::setLanguageOffset(elvano::platform::English);
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        frame.updateCommands(nullptr);  // the frame's state without data windows
        frame.resize(1000, 800);
        frame.show();
        installOpenCommand(frame, [this](const QString& t) { status.push_back(t); });
    }
    ~Fixture()
    {
        // Windows are deleted outright and not closed, so one that still holds changed data raises
        // no save question during teardown. The status line is static to SignalWindow while the
        // callback from the constructor captures this fixture; clearing it keeps later windows
        // from writing into a dead status list.
        for (elvano::platform::ui::MdiChild* c : frame.childWindows()) delete c->subWindow();
        SignalWindow::setStatusLine({});
    }
    // The stem of the name matters as much as the file: the tests look for companions beside it,
    // so the default run.qzc leads to run.qze, run.qzl, run.set, run.qzx and run.orig.qzc in the
    // same directory.
    QString sample(const std::string& name = "run.qzc") { return sigtest::write(dir, name, sigtest::sample()); }
    // File, Open with both boxes (or the given ticks).
    std::vector<SignalWindow*> open(const QString& path, bool conc = true, bool lalls = true)
    {
        // Both answers must be queued before the command is sent, because the file dialog and the
        // options box run inside sendCommand. Filter 1 is the raw data filter that leads to the
        // options box, and the box is looked up by the current language, so the same helper works
        // for German.
        s.answerFile(path, 1);
        s.onDialog(115 + elvano::platform::languageOffset(), [conc, lalls](elvano::platform::ui::Dialog& d) {
            d.setCheck(elvano::resources::ui::OpenConcentration, conc ? 1 : 0);
            d.setCheck(elvano::resources::ui::OpenLalls, lalls ? 1 : 0);
            d.press(elvano::platform::IDOK);
        });
        frame.sendCommand(CmdOpen);
        // Let the maximised windows take their size.
        QApplication::processEvents();
        // The result is the full set of signal windows in the frame, not just the ones this call
        // opened. After a second open() a test has to pick its window from the end of the list or
        // by file name.
        return windows();
    }
    std::vector<SignalWindow*> windows() const
    {
        std::vector<SignalWindow*> r;
        // The cast filters out other kinds of child, such as the zoom window one test opens by
        // dragging, so the sizes the tests check count signal windows alone.
        for (elvano::platform::ui::MdiChild* c : frame.childWindows())
            if (auto* w = qobject_cast<SignalWindow*>(c)) r.push_back(w);
        return r;
    }
    void activate(SignalWindow* w)
    {
        // Activation is first taken away so that choosing w is a real change even when w was
        // already active. Without this step the area could see nothing new, and the focus handling
        // that sets the menu states would not run again.
        frame.mdiArea()->setActiveSubWindow(nullptr);
        frame.mdiArea()->setActiveSubWindow(w->subWindow());
        QApplication::processEvents();
    }
};

TEST(OpenCommand, BothSignalsConcentrationFirst)
{
    Fixture f;
    const QString path = f.sample();
    const auto w = f.open(path);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0]->kind(), SignalKind::Concentration);
    EXPECT_EQ(w[1]->kind(), SignalKind::Lalls);
    EXPECT_EQ(w[0]->windowTitle(), path + " Conc.-Signal");
    EXPECT_EQ(w[1]->windowTitle(), path + " Lalls-Signal");
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 2);
    // One of the two has to be maximised; which of them is on top is left open. The order in w is
    // that of the frame's child list, and this is what the kind checks above rely on.
    EXPECT_TRUE(w[0]->subWindow()->isMaximized() || w[1]->subWindow()->isMaximized());
    ASSERT_EQ(f.s.fileRequests.size(), 1u);
    const auto& req = f.s.fileRequests[0];
    ASSERT_EQ(req.filters.size(), 2u);
    EXPECT_EQ(req.filters[0].name, "Elvano Input Files");
    EXPECT_EQ(req.filters[0].pattern, "*.qzc");
    EXPECT_EQ(req.filters[1].name, "Text Files");
    EXPECT_EQ(req.filters[1].pattern, "*.*");
    // The filter index counts from 1, so 1 is the raw data filter and the 2 answered in the text
    // editor test is the second entry, filters[1].
    EXPECT_EQ(req.filterIndex, 1);
    EXPECT_EQ(req.defaultExtension, "QZC");
    EXPECT_TRUE(f.s.messages.empty());
}

TEST(OpenCommand, OnlyTheLightScatteringBox)
{
    Fixture f;
    const auto w = f.open(f.sample(), false, true);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]->kind(), SignalKind::Lalls);
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 1);
}

TEST(OpenCommand, TextFilterOpensTheEditorWithoutOptions)
{
    Fixture f;
    const QString path = f.sample();
    // The editor command lives in the persistent settings, so it is removed directly after the
    // command has run and before the first assertion. An ASSERT that fails returns from the test
    // at once and would otherwise leave the key behind for later runs.
    QSettings().setValue("textEditor", QStringList{"editor"});
    f.s.answerFile(path, 2);
    f.frame.sendCommand(CmdOpen);
    QSettings().remove("textEditor");
    EXPECT_TRUE(f.windows().empty());
    EXPECT_TRUE(f.s.dialogsRun.empty());
    ASSERT_EQ(f.s.launches.size(), 1u);
    EXPECT_TRUE(f.s.launches[0].arguments.contains(path));
}

TEST(OpenCommand, CancelInEitherDialogOpensNothing)
{
    Fixture f;
    // Two separate ways out are covered: the first command ends at the file dialog, the second
    // gets a file and is cancelled in the options box. Counting data windows as well as listing
    // them shows that the global count was not raised on either path.
    f.s.cancelFile();
    f.frame.sendCommand(CmdOpen);
    f.s.answerFile(f.sample(), 1);
    f.s.onDialog(115, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    f.frame.sendCommand(CmdOpen);
    EXPECT_TRUE(f.windows().empty());
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
}

TEST(OpenCommand, AWrongFileIsRefusedWithTheMessageAndNoWindow)
{
    Fixture f;
    // Right records, wrong extension; right extension, a short record.
    const QString dat = sigtest::write(f.dir, "run.dat", sigtest::sample());
    svxtest::writeBytes(f.dir.file("short.qzc"), std::vector<std::uint8_t>(17, 1));
    for (const QString& path : {dat, QString::fromStdString(f.dir.file("short.qzc"))}) {
        // The message list grows over the life of the fixture, so it is emptied for each path. The
        // size check below then proves exactly one message for this file, not a sum over both.
        f.s.messages.clear();
        EXPECT_TRUE(f.open(path).empty());
        ASSERT_EQ(f.s.messages.size(), 1u) << path.toStdString();
        EXPECT_EQ(f.s.lastMessage().text, "Input File has unknown File Format !");
        EXPECT_EQ(f.s.lastMessage().caption, "Input Error");
        EXPECT_EQ(f.s.lastMessage().flags, elvano::platform::ui::mb::IconExclamation);
    }
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
}

TEST(OpenCommand, GermanMessage)
{
    Fixture f;
    // The switch has to come after the fixture, whose constructor sets English. openMeasurement is
    // called directly, so no file dialog or options box needs a German script; the missing file
    // alone brings up the message. English is put back at the end.
    elvano::platform::setLanguageOffset(elvano::platform::German);
    EXPECT_TRUE(openMeasurement(&f.frame, QString::fromStdString(f.dir.file("missing.qzc")), true, true).empty());
    EXPECT_EQ(f.s.lastMessage().text, "Eingabe Datei besitzt unbekanntes Datei Format !");
    EXPECT_EQ(f.s.lastMessage().caption, "Fehler");
    elvano::platform::setLanguageOffset(elvano::platform::English);
}

TEST(OpenCommand, TooLongATraceIsRefusedBeforeAnyWindow)
{
    Fixture f;
    // The trace has to break the limit on points and not the one on records. Its 3001 records stay
    // below the 5001 a window may load, but at 0.1 min apart they cover 300 min, and a grid of
    // 0.05 min would need about 6000 points, over the 5000 allowed.
    const QString path =
        sigtest::write(f.dir, "long.qzc", sigtest::records(3001, 0, 0.1L, sigtest::concPeak, sigtest::lallsPeak));
    EXPECT_TRUE(f.open(path).empty());
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_TRUE(f.s.lastMessage().text.contains("5000 points"));
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
}

TEST(SignalWindow, ProgressLineWhileLoading)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    ASSERT_EQ(w.size(), 1u);
    ASSERT_GE(f.status.size(), 3u);
    // The first status text is 33 blanks and the last one is empty, so a test that looks for a
    // progress line must search the list and not take its end.
    EXPECT_EQ(f.status.front(), QString(33, ' '));
    // The last progress line carries the final count, right-aligned in 4.
    const QString last = QStringLiteral("Loading Concentrations Signal Data   %1").arg(w[0]->count(), 4);
    EXPECT_NE(std::find(f.status.begin(), f.status.end(), last), f.status.end());
    EXPECT_TRUE(f.status.back().isEmpty());  // the strip is redrawn empty
}

TEST(SignalWindow, ChartSetUp)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    SignalWindow& c = *w[0];
    // 1800 used records at 1/60 min from 0: the grid ends past 29.95.
    EXPECT_EQ(c.count(), sigtest::gridCount(0, 1798 / 60.0L));
    // The extent is the last grid time cut to whole minutes. The arrays behind times() and
    // signal() are indexed from 1, which is why the last point is at count() and not at count() -
    // 1.
    const SignalScale& sc = c.scale();
    EXPECT_EQ(sc.timeOrigin, 0);
    EXPECT_EQ(sc.timeExtent, int(c.times()[c.count()].value()));
    // Baseline 12.3 mV -> 10 mV; peak 212.3 mV.
    EXPECT_EQ(sc.base, 10);
    // The span is measured from the rounded base and not from the true baseline, and then cut to
    // an integer: 212.3 - 10 = 202.3 gives 202. For the light-scattering trace further down, 150 -
    // 50 gives 100.
    EXPECT_EQ(sc.span, 202);
    elvano::chart::Diagram* d = c.diagram();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->flags(), 29);
    EXPECT_EQ(d->axisKind(), 0);
    EXPECT_EQ(d->title(), "Concentration Signal");
    EXPECT_EQ(d->xTitle(), "t / min");
    EXPECT_EQ(d->yTitle(), "S / mV");
    EXPECT_EQ(d->xIncrement(), 2.5L);
    EXPECT_EQ(d->yIncrement(), 20);
    EXPECT_EQ(d->xLabelOffset(), 0);
    // Points are stored relative to the base, so the axis adds 10 mV back in its labels. A change
    // to one of the two without the other would show wrong readings on a curve that still looks
    // right.
    EXPECT_EQ(d->yLabelOffset(), 10);
    EXPECT_EQ(d->background(), QColor(255, 255, 255));
    EXPECT_EQ(d->font().family(), "Times New Roman");
    EXPECT_TRUE(d->font().bold());
    ASSERT_EQ(d->series().size(), 1u);
    const elvano::chart::DiagramSeries& s = d->series()[0];
    EXPECT_EQ(s.kind, 2);
    EXPECT_EQ(s.pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(s.pen.width(), 2);
    ASSERT_EQ(int(s.points.size()), c.count());
    // First, middle and last point are sampled. The series counts from 0 and the window's arrays
    // from 1, hence i - 1 on one side. Y is in millivolts above the 10 mV base: a signal of 0.2123
    // V is drawn at (0.2123 - 0.010) * 1000 = 202.3.
    for (int i : {1, 300, int(c.count())}) {
        EXPECT_NEAR(s.points[std::size_t(i - 1)].X.value(), c.times()[i].value(), 1e-9L);
        EXPECT_NEAR(s.points[std::size_t(i - 1)].Y.value(), (c.signal()[i].value() - 0.010L) * 1000, 1e-6L);
    }
    // The light-scattering window: 50 mV baseline, 150 mV peak.
    const SignalWindow& l = *w[1];
    EXPECT_EQ(l.diagram()->title(), "Lalls Signal");
    EXPECT_EQ(l.scale().base, 50);
    EXPECT_EQ(l.scale().span, 100);
    // The window's curve for the ASCII export is the trace in volts.
    EXPECT_EQ(c.curveCount(), c.count());
    EXPECT_EQ(c.curveY()[0].value(), c.signal()[1].value());
}

TEST(SignalWindow, YStepAboveTheThresholdOfTheKind)
{
    Fixture f;
    // A 350 mV peak: above 300 (concentration), below 400 (light scattering).
    const auto tall = [](long double t) { return 0.35L * std::exp(-(t - 5) * (t - 5)); };
    const QString path = sigtest::write(f.dir, "tall.qzc", sigtest::records(601, 0, 1.0L / 60, tall, tall));
    const auto w = f.open(path);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_GT(w[0]->scale().span, 300);
    EXPECT_EQ(w[0]->diagram()->yIncrement(), 250);
    EXPECT_EQ(w[1]->diagram()->yIncrement(), 20);
}

TEST(SignalWindow, FocusMenuStates)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    // These commands are switched on by hand so that the checks below prove the window greys them
    // when it gets the focus. Had they been grey from the start, the test would pass even if
    // activation did nothing.
    for (elvano::platform::ui::CommandId c : {Command::Paste, Command::ChiSquareTest, Command::FTest})
        f.frame.enableCommand(c, true);  // as another window left them
    f.activate(w[0]);
    for (Command c : {Command::SetMarkers,
                      Command::Smoothing,
                      Command::StatisticsCalculation,
                      Command::GaussianFit,
                      Command::ShowNoiseStatistics,
                      Command::DiagramColour,
                      Command::Font,
                      Command::PenSize1,
                      Command::PenSize2,
                      Command::PenSize3,
                      Command::PenSize4,
                      Command::PenSize5,
                      Command::BackgroundColour,
                      Command::StartCalculation,
                      Command::Copy,
                      Command::Save,
                      Command::SaveAs,
                      Command::PrinterSetup,
                      Command::ImportOld,
                      Command::ExportAscii,
                      Command::Print,
                      Command::Caption})
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << elvano::resources::number(c);
    for (Command c :
         {Command::Paste,     Command::Undo,       Command::Clear,         Command::Delete,   Command::Cut,
          Command::Append,    Command::Insert,     Command::DeleteRecord,  Command::Pack,     Command::SaveDatabase,
          Command::Structure, Command::GoTo,       Command::GotoPrior,     Command::GotoNext, Command::GotoFirst,
          Command::GotoLast,  Command::FindRecord, Command::ChiSquareTest, Command::KsTest,   Command::FTest,
          Command::TTest,     Command::DriftTest})
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << elvano::resources::number(c);
    // Pen width 2: the styles are greyed; width 1 enables them.
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;
    // Size 2 is the ticked one because the curve is drawn with a pen of width 2. Sending size 1
    // through the frame reaches the active window, which is why the test had to activate w[0]
    // first.
    EXPECT_TRUE(f.frame.isCommandChecked(Command::PenSize2));
    f.frame.sendCommand(Command::PenSize1);
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
}

TEST(SignalWindow, ClosingTheLastDataWindowGreysTheSignalCommands)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    f.activate(w[0]);
    ASSERT_TRUE(f.frame.isCommandEnabled(Command::SetMarkers));
    // The data window count falls when a window closes, not when it is destroyed; the object
    // itself lives on until its deferred deletion. That is why w[1] and the menu state can still
    // be checked here while the first window is waiting to be deleted.
    w[0]->closeWindow();
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 1);
    EXPECT_TRUE(f.frame.isCommandEnabled(Command::SetMarkers));
    // The second close comes before the first window is destroyed.
    w[1]->closeWindow();
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
    // Deferred deletions are delivered explicitly, as no event loop runs here that would do it.
    // The count is checked again afterwards because the destructors must not take a closed window
    // off a second time, which would push the count below 0.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), 0);
    EXPECT_TRUE(f.windows().empty());
    for (elvano::platform::ui::CommandId c :
         {Command::SetMarkers, Command::Smoothing, Command::StatisticsCalculation, Command::GaussianFit,
          Command::ShowNoiseStatistics, Command::DiagramColour, Command::Font, Command::PenSize1, Command::PenSize5,
          Command::PenStyleSolid, Command::PenStyleDashDotDot, Command::BackgroundColour})
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;
}

TEST(SignalWindow, SaveAsOntoAnotherExtensionWritesQzc)
{
    Fixture f;
    const QString path = f.sample();
    const auto w = f.open(path, true, false);
    ASSERT_EQ(w.size(), 1u);
    // The user names copy.txt, but the window writes raw data and swaps the extension, so the data
    // must turn up in copy.qzc and no copy.txt may exist. The file request at index 0 was the one
    // from opening, so the save request is at index 1.
    f.s.answerFile(QString::fromStdString(f.dir.file("copy.txt")));
    w[0]->route(Command::SaveAs);
    ASSERT_EQ(f.s.fileRequests.size(), 2u);
    const auto& req = f.s.fileRequests[1];
    EXPECT_EQ(req.mode, elvano::platform::ui::FileDialogRequest::Save);
    EXPECT_EQ(req.filters.at(0).name, "Elvano 4 Windows Files");
    EXPECT_EQ(req.filters.at(0).pattern, "*.qzc");
    EXPECT_TRUE(req.overwritePrompt);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.dir.file("copy.txt"))));
    const auto out = elvano::files::readRawData(f.dir.file("copy.qzc"));
    // The file is written at the rate of the measurement, about 1800 records, and not on the
    // window's own grid of 0.05 min, which would give about 600 over the 30 min.
    EXPECT_GE(out.size(), 1800u);
    EXPECT_LE(out.size(), 1801u);
    EXPECT_TRUE(f.s.messages.empty());
    // The window keeps its own file.
    EXPECT_EQ(w[0]->fileName(), path);
    const QString last = QStringLiteral("Saving Concentrations Signal Data   %1").arg(int(out.size()), 4);
    EXPECT_NE(std::find(f.status.begin(), f.status.end(), last), f.status.end());
    // Cancel writes nothing.
    f.s.cancelFile();
    w[0]->route(Command::SaveAs);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.dir.file("copy2.qzc"))));
}

TEST(SignalWindow, SaveAsAsksBeforeReplacingAnotherRawDataFile)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    const std::vector<SignalData> other = sigtest::records(10, 0, 0.1L, sigtest::concPeak, sigtest::concPeak);
    sigtest::write(f.dir, "other.qzc", other);
    // The file dialog can only ask about the name that was typed, other.txt, which does not exist.
    // The file really at risk is other.qzc, so the window has to ask by itself after changing the
    // extension. On No the 10 records stay; a write would have left about 1800.
    f.s.answerFile(QString::fromStdString(f.dir.file("other.txt")));
    f.s.messageAnswers.push_back(elvano::platform::IDNO);
    w.at(0)->route(Command::SaveAs);
    EXPECT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(elvano::files::readRawData(f.dir.file("other.qzc")).size(), other.size());
}

TEST(SignalWindow, SaveKeepsTheOtherColumnFromDisk)
{
    Fixture f;
    const QString path = f.sample();
    const auto before = elvano::files::readRawData(path.toStdString());
    const auto w = f.open(path);
    ASSERT_EQ(w.size(), 2u);
    // The light-scattering window's curve is lifted by 0.1 V and saved; the
    // concentration column on disk must stay what it was.
    SignalWindow& l = *w[1];
    // The curve is changed in place through the 1-based array, so curveChanged() has to follow to
    // tell the window about it before the save. The records in before were read ahead of all this
    // and serve as the reference for the concentration column.
    for (int i = 1; i <= l.count(); ++i) l.signal()[i] = Real(l.signal()[i].value() + 0.1L);
    l.curveChanged();
    l.route(Command::Save);
    // The first replacement of the measurement asks (answered Yes).
    EXPECT_EQ(f.s.messages.size(), 1u);
    EXPECT_TRUE(std::any_of(f.status.begin(), f.status.end(),
                            [](const QString& t) { return t.startsWith("Saving Lalls Signal Data   "); }));
    const auto after = elvano::files::readRawData(path.toStdString());
    ASSERT_GE(after.size(), 1800u);
    // Every seventh record is compared, and the last few are left out. Time and concentration must
    // match the old file to 1e-7, as they come from disk; the light-scattering column went through
    // the window's grid and back to the record times, so it is held to 1e-5 only.
    for (std::size_t i = 0; i < 1790; i += 7) {
        ASSERT_NEAR(after[i].x.value(), before[i].x.value(), 1e-7L);
        ASSERT_NEAR(after[i].y.value(), before[i].y.value(), 1e-7L) << i;
        ASSERT_NEAR(after[i].z.value(), sigtest::lallsPeak(after[i].x.value()) + 0.1L, 1e-5L) << i;
    }
}

// Smooths the window's curve through command 45 (grade 5).
void smooth(Fixture& f, SignalWindow& w)
{
    // The script has to be in place before the command is routed, since the dialog runs inside
    // route(). Number 112 carries no language offset, so this helper is for windows opened in
    // English. The ASSERT at the end leaves just this helper on failure; the calling test carries
    // on.
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        d.setText(elvano::resources::SmoothGradeText, "5");
        d.press(elvano::platform::IDOK);
    });
    w.route(Command::Smoothing);
    ASSERT_TRUE(w.smoothed());
}

// The comparison is exact, with no tolerance, since its purpose is to show whether a file was
// rewritten at all. Files of different length count as different before any record is read, which
// also keeps the index within b.
bool sameRecords(const std::vector<SignalData>& a, const std::vector<SignalData>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x.value() != b[i].x.value() || a[i].y.value() != b[i].y.value() || a[i].z.value() != b[i].z.value())
            return false;
    return true;
}

TEST(SignalWindow, ClosingWithChangedDataAsksSaveDiscardOrCancel)
{
    struct Case {
        int answer;
        bool closes;
        bool fileChanged;
    };
    for (const Case c : {Case{elvano::platform::IDCANCEL, false, false}, Case{elvano::platform::IDNO, true, false},
                         Case{elvano::platform::IDYES, true, true}}) {
        SCOPED_TRACE(c.answer);
        Fixture f;
        const QString path = f.sample();
        const auto before = elvano::files::readRawData(path.toStdString());
        const auto w = f.open(path, true, false);
        ASSERT_EQ(w.size(), 1u);
        smooth(f, *w[0]);
        // The second answer is for the question that the first save over a measurement raises
        // about keeping the original. It is reached just in the Yes case; after Cancel or No the
        // window does not save and the entry stays unused.
        f.s.messageAnswers = {c.answer, elvano::platform::IDYES};
        // The number of messages is taken before closing, so that index shown is the first message
        // the close itself brings up, even if loading or smoothing had already reported something.
        const std::size_t shown = f.s.messages.size();
        EXPECT_EQ(w[0]->closeWindow(), c.closes);
        ASSERT_GT(f.s.messages.size(), shown);
        const auto& question = f.s.messages[shown];
        EXPECT_TRUE(question.text.contains(path)) << question.text.toStdString();
        // The low four bits of the flags hold the set of buttons; the mask drops the icon and
        // other bits so that the check does not depend on them.
        EXPECT_EQ(question.flags & 0xF, elvano::platform::ui::mb::YesNoCancel);
        EXPECT_EQ(sameRecords(elvano::files::readRawData(path.toStdString()), before), !c.fileChanged);
        // A closed window stays in the frame's list until its deferred deletion is delivered.
        // Without this call the list would still hold one window in the No and Yes cases and the
        // count would not tell them from Cancel.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.windows().size(), c.closes ? 0u : 1u);
    }
}

TEST(SignalWindow, UnchangedOrSavedDataCloseWithoutAQuestion)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, true);
    ASSERT_EQ(w.size(), 2u);
    // The concentration window is smoothed and saved, the other untouched.
    smooth(f, *w[0]);
    w[0]->route(Command::Save);
    // The save just before may ask about replacing the measurement, so the count is taken after
    // it. What is tested is that the two closes add no message: one window was saved after its
    // change, the other was never changed.
    const std::size_t shown = f.s.messages.size();
    EXPECT_TRUE(w[0]->closeWindow());
    EXPECT_TRUE(w[1]->closeWindow());
    EXPECT_EQ(f.s.messages.size(), shown);
}

TEST(SignalWindow, ExitAsksAboutChangedDataAndCancelKeepsTheProgram)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    ASSERT_EQ(w.size(), 1u);
    smooth(f, *w[0]);
    f.s.messageAnswers = {elvano::platform::IDCANCEL};
    // Closing the frame has to pass through its windows: Cancel at the window's question must make
    // close() return false and leave the window in place, or the changed curve would be lost with
    // the program.
    EXPECT_FALSE(f.frame.close());
    EXPECT_EQ(f.windows().size(), 1u);
    EXPECT_EQ(f.s.lastMessage().flags & 0xF, elvano::platform::ui::mb::YesNoCancel);
}

TEST(SignalWindow, TheFirstSaveOverTheMeasurementKeepsTheOriginal)
{
    Fixture f;
    const QString path = f.sample();
    const auto original = elvano::files::readRawData(path.toStdString());
    // The name of the copy puts .orig before the extension, so it remains a raw data file that can
    // be opened like the measurement itself. The question must show this path, which tells the
    // user where the old data go.
    const std::string kept = f.dir.file("run.orig.qzc");
    const auto w = f.open(path, true, false);
    ASSERT_EQ(w.size(), 1u);
    smooth(f, *w[0]);
    // No: nothing is written and no copy made.
    f.s.messageAnswers = {elvano::platform::IDNO};
    w[0]->route(Command::Save);
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_TRUE(f.s.messages[0].text.contains(QString::fromStdString(kept))) << f.s.messages[0].text.toStdString();
    EXPECT_TRUE(sameRecords(elvano::files::readRawData(path.toStdString()), original));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(kept)));
    // Yes: the original is kept beside the new raw data.
    f.s.messageAnswers = {elvano::platform::IDYES};
    w[0]->route(Command::Save);
    EXPECT_EQ(f.s.messages.size(), 2u);
    EXPECT_FALSE(sameRecords(elvano::files::readRawData(path.toStdString()), original));
    EXPECT_TRUE(sameRecords(elvano::files::readRawData(kept), original));
    // Later saves neither ask again nor touch the kept original.
    smooth(f, *w[0]);
    w[0]->route(Command::Save);
    EXPECT_EQ(f.s.messages.size(), 2u);
    EXPECT_TRUE(sameRecords(elvano::files::readRawData(kept), original));
}

TEST(SignalWindow, SetMarkersStoresTheLimitsTheDialogShows)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    // The bars start on the quiet stretches before and after the peak at
    // 15 min of the run from 0 to 30 min.
    f.s.onDialog(117, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); });
    w[0]->route(Command::SetMarkers);
    const grenzen g = elvano::files::readLimits(f.dir.file("run.qze"));
    EXPECT_GE(g.gr1.value(), 0);
    EXPECT_LT(g.gr1.value(), g.gr2.value());
    EXPECT_LT(g.gr2.value(), 15);
    EXPECT_GT(g.gr3.value(), 15);
    EXPECT_LT(g.gr3.value(), g.gr4.value());
    EXPECT_LE(g.gr4.value(), 30);
    // The two inner limits must lie on flat baseline: there the peak may rise by at most 0.002 *
    // 0.2 V = 0.4 mV, which is 0.2 percent of its height of 200 mV.
    for (long double t : {g.gr2.value(), g.gr3.value()})
        EXPECT_LT(sigtest::concPeak(t) - sigtest::concPeak(0), 0.002L * 0.2L) << double(t);
    EXPECT_TRUE(w[0]->limitsSet());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(f.dir.file("run.qzl"))));
    // The light-scattering window writes its own file; a moved bar counts.
    long started = 0;
    f.s.onDialog(117, [&started](elvano::platform::ui::Dialog& d) {
        // The ids of the four bars follow one another, so LimitBar1 + 1 is the second bar and sets
        // gr2. Bars count in hundredths of a minute and a page is 10 units: a bar at 400 moves to
        // 410, which is stored as 4.10 min.
        started = d.scrollPos(elvano::resources::ui::LimitBar1 + 1);
        d.scroll(elvano::resources::ui::LimitBar1 + 1, elvano::platform::ui::Scroll::PageRight);
        d.press(elvano::platform::IDOK);
    });
    w[1]->route(Command::SetMarkers);
    const grenzen l = elvano::files::readLimits(f.dir.file("run.qzl"));
    EXPECT_NEAR(l.gr2.value(), (started + 10) / 100.0L, 1e-10L);
    // Cancel writes nothing but keeps what the bars gave; the bars start at
    // the stored limits.
    long reopened = -1;
    f.s.onDialog(117, [&reopened](elvano::platform::ui::Dialog& d) {
        reopened = d.scrollPos(elvano::resources::ui::LimitBar1 + 1);
        // Thumb position 250 stands for 2.5 min. After Cancel the file must still hold the old gr1
        // while the window's own limits already hold 2.5, so the two can differ; code that needs
        // the confirmed values has to read the file.
        d.scroll(elvano::resources::ui::LimitBar1, elvano::platform::ui::Scroll::Thumb, 250);
        d.press(elvano::platform::IDCANCEL);
    });
    w[0]->route(Command::SetMarkers);
    EXPECT_EQ(reopened, std::lround(g.gr2.value() * 100));
    EXPECT_EQ(elvano::files::readLimits(f.dir.file("run.qze")).gr1.value(), g.gr1.value());
    EXPECT_NEAR(w[0]->limits().gr1.value(), 2.5L, 1e-10L);
}

TEST(SignalWindow, TypedLimitsAreTakenAndMarkersStayAfterOk)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    ASSERT_EQ(w.size(), 1u);
    SignalWindow& c = *w[0];
    // A limit that is no time keeps the dialog open with a message.
    f.s.onDialog(117, [](elvano::platform::ui::Dialog& d) {
        // The labels are numbered like the bars, so + 2 and + 3 are the third and fourth limit. A
        // refused OK makes press() return false and the dialog goes on, which lets the same script
        // correct the entry. Both the comma in 22,5 and the point in 27.25 are taken as decimal
        // signs.
        d.setText(elvano::resources::ui::LimitLabel1 + 2, "later");
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        d.setText(elvano::resources::ui::LimitLabel1 + 2, "22,5");
        d.setText(elvano::resources::ui::LimitLabel1 + 3, "27.25");
        EXPECT_TRUE(d.press(elvano::platform::IDOK));
    });
    c.route(Command::SetMarkers);
    EXPECT_EQ(f.s.messages.size(), 1u);
    const grenzen g = elvano::files::readLimits(f.dir.file("run.qze"));
    EXPECT_NEAR(g.gr3.value(), 22.5L, 1e-10L);
    EXPECT_NEAR(g.gr4.value(), 27.25L, 1e-10L);
    for (int bar = 0; bar < 4; ++bar) {
        ASSERT_TRUE(c.markerColumn(bar).has_value()) << bar;
        EXPECT_EQ(*c.markerColumn(bar), c.diagram()->XToPixel(c.chartX(limitField(g, bar))));
    }
    // Cancel takes the markers away.
    f.s.onDialog(117, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    c.route(Command::SetMarkers);
    for (int bar = 0; bar < 4; ++bar) EXPECT_FALSE(c.markerColumn(bar).has_value());
}

TEST(SignalWindow, MarkerLinesFollowTheBarsAndLeaveNothingBehind)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    ASSERT_EQ(w.size(), 1u);
    SignalWindow& c = *w[0];
    std::vector<int> expected;
    const auto blackAt = [](const QImage& img, int x, int y) { return img.pixelColor(x, y) == QColor(0, 0, 0); };
    std::vector<int> columns;
    bool sawLine = false, oldGone = false;
    // The markers exist on the chart while the dialog is open, so columns and picture are taken
    // inside the script and stored. They are judged after route() has returned, where a failed
    // ASSERT ends the test and not just the lambda.
    f.s.onDialog(117, [&](elvano::platform::ui::Dialog& d) {
        const int row = c.markerRow();
        columns.push_back(*c.markerColumn(1));
        // Dividing the bar position by 100 gives minutes, and that can go straight to XToPixel
        // because this sample starts at time 0. For a trace with another time origin the origin
        // would have to be subtracted first.
        expected.push_back(c.diagram()->XToPixel(Real(d.scrollPos(elvano::resources::ui::LimitBar1 + 1) / 100.0L)));
        d.scroll(elvano::resources::ui::LimitBar1 + 1, elvano::platform::ui::Scroll::Thumb, 500);  // to 5 min
        columns.push_back(*c.markerColumn(1));
        expected.push_back(c.diagram()->XToPixel(Real(5)));
        // The picture is taken through a full repaint of the window, so it shows what the window
        // would paint by itself and not just strokes left on the screen. The points 39 pixels
        // above and below the marker row lie near the two ends of the line.
        const QImage img = c.grab().toImage();
        // Above the chart's curve where nothing else is black: the new
        // line is drawn over its whole length, the old one is gone.
        sawLine = blackAt(img, columns[1], row - 39) && blackAt(img, columns[1], row + 39);
        oldGone = !blackAt(img, columns[0], row - 39);
        d.press(elvano::platform::IDCANCEL);
    });
    c.route(Command::SetMarkers);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns, expected);
    EXPECT_TRUE(sawLine);
    EXPECT_TRUE(oldGone);
    // After a cancelled dialog no marker is left.
    for (int bar = 0; bar < 4; ++bar) EXPECT_FALSE(c.markerColumn(bar).has_value());
}

TEST(SignalWindow, ReadingLimitsThatWereNeverSet)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    EXPECT_FALSE(w.at(0)->readStoredLimits().has_value());
    EXPECT_EQ(f.s.lastMessage().text, "You have not set Markers for this Sample yet!");
    EXPECT_EQ(f.s.lastMessage().caption, "Error");
    EXPECT_EQ(f.s.lastMessage().flags, elvano::platform::ui::mb::IconStop);
    // The limits are written behind the window's back, straight into the companion file. That the
    // next call finds them shows that readStoredLimits() goes to disk again and does not rely on
    // what it found, or did not find, earlier.
    elvano::files::writeLimits(f.dir.file("run.qze"), grenzen{Real(1), Real(2), Real(20), Real(25)});
    const auto g = w.at(0)->readStoredLimits();
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->gr3.value(), 20);
    // The regions of the trace: the grid points from 1 to 2 and 20 to 25 min.
    const auto [left, right] = w.at(0)->baselineRegions(*g);
    ASSERT_FALSE(left.times.empty());
    EXPECT_GE(left.times.front().value(), 1);
    EXPECT_LE(left.times.back().value(), 2);
    // The grid step is 0.05 min, so the points from 1 to 2 min span 1.00 if both ends fall inside,
    // 0.95 if rounding loses one and 0.90 if it loses both; the tolerance admits these three. By
    // the same rule 20 to 25 min gives 5 / 0.05 = 100 points, give or take one.
    EXPECT_NEAR(left.times.back().value() - left.times.front().value(), 0.95L, 0.051L);
    EXPECT_EQ(right.times.size(), right.values.size());
    EXPECT_NEAR(double(right.times.size()), 100, 1.5);
}

TEST(SignalWindow, StartCalculationHandsTheParametersToTheEvaluation)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    std::vector<ConcentrationRun> runs;
    // The evaluation is static and shared by the signal windows, and this one writes into a local
    // vector. It is therefore taken out again with an empty function further down, before the
    // vector goes out of scope and before the case without an evaluation is tried.
    SignalWindow::setConcentrationEvaluation([&](SignalWindow&, const ConcentrationRun& r) { runs.push_back(r); });
    const QString cal = QString::fromStdString(f.dir.file("std.kal"));
    // Cancel: nothing.
    f.s.onDialog(130, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    w[0]->route(Command::StartCalculation);
    EXPECT_TRUE(runs.empty());
    f.s.onDialog(130, [&](elvano::platform::ui::Dialog& d) {
        d.setText(elvano::resources::ui::ConcLoopVolume, "100");
        d.setText(elvano::resources::ui::ConcConcentration, "2");
        d.setText(elvano::resources::ui::ConcFlowRate, "1");
        d.setText(elvano::resources::ui::ConcDetectorLag, "35");
        d.setCheck(elvano::resources::ui::ConcSigma15, 0);
        d.setCheck(elvano::resources::ui::ConcSigma2, 1);
        // The calibration button opens a file dialog from within this dialog, so its answer is
        // queued directly before the button is pressed. The boxes for 1.5 and 2 sigma are set as a
        // pair, and the factor 2 in the run shows that the ticked one was read.
        f.s.answerFile(cal);
        d.press(elvano::resources::ui::ConcCalibrationButton);
        d.press(elvano::platform::IDOK);
    });
    w[0]->route(Command::StartCalculation);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].fileName, w[0]->fileName());
    EXPECT_EQ(runs[0].n, w[0]->count());
    EXPECT_EQ(runs[0].times, w[0]->times().first());
    EXPECT_EQ(runs[0].parameters.loopVolume.value(), 100);
    EXPECT_EQ(runs[0].parameters.detectorLag.value(), 35);
    EXPECT_EQ(runs[0].noiseFactor.value(), 2);
    EXPECT_EQ(runs[0].calibrationFile, cal);
    EXPECT_EQ(w[0]->concParameters.flowRate.value(), 1);
    SignalWindow::setConcentrationEvaluation({});
    // Without an evaluation the values stay in the window and nothing opens.
    f.s.onDialog(130, [&](elvano::platform::ui::Dialog& d) {
        for (int id : {elvano::resources::ui::ConcLoopVolume, elvano::resources::ui::ConcConcentration,
                       elvano::resources::ui::ConcDetectorLag})
            d.setText(id, "1");
        d.setText(elvano::resources::ui::ConcFlowRate, "0.5");
        f.s.answerFile(cal);
        d.press(elvano::resources::ui::ConcCalibrationButton);
        d.press(elvano::platform::IDOK);
    });
    w[0]->route(Command::StartCalculation);
    EXPECT_EQ(w[0]->concParameters.flowRate.value(), 0.5L);
    EXPECT_EQ(f.windows().size(), 2u);
    EXPECT_TRUE(f.s.unfinishedDialogs.empty());
}

// The calibration model of dialog 130: kept per sample in its ".setx", shown
// again the next time, removed again by "As saved with the calibration"; the
// other settings of the companion stay.
TEST(SignalWindow, CalibrationModelChoiceIsKeptBesideTheSample)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    SignalWindow::setConcentrationEvaluation([](SignalWindow&, const ConcentrationRun&) {});
    const QString cal = QString::fromStdString(f.dir.file("std.kal"));
    const std::string setx = elvano::files::companionPath(w[0]->fileName().toStdString(), ".setx");
    // This setting has nothing to do with the calibration. It is there to prove that storing or
    // removing the model changes its own key and does not rewrite the companion from scratch.
    svxtest::writeText(setx, "mark-houwink.a = 0.7\r\n");
    // One round through the dialog: the preselected entry is noted before the new one is chosen,
    // so shown tells what the previous round stored and choose what this one will store. The four
    // number fields are filled because the dialog needs them to close with OK.
    auto run = [&](int choose, int* shown) {
        f.s.onDialog(130, [&, choose, shown](elvano::platform::ui::Dialog& d) {
            for (int id : {elvano::resources::ui::ConcLoopVolume, elvano::resources::ui::ConcConcentration,
                           elvano::resources::ui::ConcFlowRate, elvano::resources::ui::ConcDetectorLag})
                d.setText(id, "1");
            if (shown) *shown = d.currentIndex(elvano::resources::ui::ConcCalibrationModel);
            EXPECT_EQ(d.items(elvano::resources::ui::ConcCalibrationModel).size(), 9);
            d.setCurrentIndex(elvano::resources::ui::ConcCalibrationModel, choose);
            f.s.answerFile(cal);
            d.press(elvano::resources::ui::ConcCalibrationButton);
            d.press(elvano::platform::IDOK);
        });
        w[0]->route(Command::StartCalculation);
    };
    int shown = -1;
    // The three rounds form a chain: 0 is shown and 3 chosen, then 3 is shown and 8 chosen, then 8
    // is shown and 0 chosen. Reordering them would break the expected values. Choosing 0 must
    // remove the key altogether, since a missing key is what shows as entry 0.
    run(3, &shown);  // the polynomial of degree 3
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(elvano::files::readKeyValue(setx, "calibration.model"), std::optional<std::string>("poly3"));
    EXPECT_EQ(elvano::files::readKeyValue(setx, "mark-houwink.a"), std::optional<std::string>("0.7"));
    run(8, &shown);  // natural spline
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(elvano::files::readKeyValue(setx, "calibration.model"), std::optional<std::string>("spline"));
    run(0, &shown);
    EXPECT_EQ(shown, 8);
    EXPECT_FALSE(elvano::files::readKeyValue(setx, "calibration.model"));
    EXPECT_EQ(elvano::files::readKeyValue(setx, "mark-houwink.a"), std::optional<std::string>("0.7"));
    SignalWindow::setConcentrationEvaluation({});

    // The choices in both languages.
    CalibrationChoice choice;
    for (int lang : {0, 100}) {
        // The dialog is built directly and only prepared, never run, which is enough to fill its
        // list. The language comes in as an offset, 0 for English and 100 for German, independent
        // of the global one. The order of the entries must agree in both, because the choice is
        // handled by index.
        ConcParameterDialog d(nullptr, lang, w[0]->fileName(), choice);
        d.prepare();
        const QStringList items = d.items(elvano::resources::ui::ConcCalibrationModel);
        ASSERT_EQ(items.size(), 9) << lang;
        EXPECT_EQ(items[1], lang ? QStringLiteral("Gerade") : QStringLiteral("Straight line"));
        EXPECT_EQ(items[3], lang ? QStringLiteral("Polynom 3. Grades") : QStringLiteral("Polynomial of degree 3"));
    }
}

TEST(SignalWindow, LightScatteringEvaluationNeedsTheConcentrationResult)
{
    Fixture f;
    const auto w = f.open(f.sample());
    ASSERT_EQ(w.size(), 2u);
    // The lines carry the numbers 1 to 12 so that each parameter can be told by its position: the
    // third goes to G0, the eleventh to the angle and the twelfth to sigmaL. A shift by one line
    // would show up in the checks at once.
    svxtest::writeText(f.dir.file("run.set"),
                       "1 1\r\n2 2\r\n3 3\r\n4 4\r\n5 5\r\n6 6\r\n7 7\r\n8 8\r\n9 9\r\n10 10\r\n11 11\r\n12 12\r\n");
    int runs = 0;
    SignalWindow::setLallsEvaluation([&](SignalWindow&, const LallsRun& r) {
        ++runs;
        EXPECT_EQ(r.parameters.G0.value(), 3);
        EXPECT_EQ(r.parameters.sigmaL.value(), 12);
    });
    const auto ok = [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); };
    f.s.onDialog(135, ok);
    w[1]->route(Command::StartCalculation);
    // The parameters are taken into the window before the elution volumes are looked for, so a
    // user who has to run the concentration evaluation first does not type them again. With
    // run.qzx beside the sample the same dialog and command reach the evaluation.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(f.s.lastMessage().text, "You must calculate the Concentration Signa first!");
    EXPECT_EQ(f.s.lastMessage().caption, "Error");
    EXPECT_EQ(w[1]->lallsParameters.angle.value(), 11);  // the dialog's values are kept
    // With the elution volumes of the concentration evaluation.
    const Real v[] = {Real(10), Real(11)}, e[] = {Real(0), Real(1)};
    elvano::files::writeEvFile(f.dir.file("run.qzx"), v, e, 2);
    f.s.onDialog(135, ok);
    w[1]->route(Command::StartCalculation);
    EXPECT_EQ(runs, 1);
    SignalWindow::setLallsEvaluation({});
}

TEST(SignalWindow, CommandHooksReachOpenAndLaterWindows)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    std::vector<SignalKind> calls;
    // The hook is set once for the class and not per window: it must serve the window that is
    // already open as well as the light-scattering window opened after it. Setting an empty
    // function removes it, and the command then runs without effect on the list.
    SignalWindow::setCommandHook(Command::CurveTool2, [&](SignalWindow& s) { calls.push_back(s.kind()); });
    w.at(0)->route(Command::CurveTool2);
    const auto both = f.open(f.sample("b.qzc"), false, true);
    f.windows().back()->route(Command::CurveTool2);
    EXPECT_EQ(calls, (std::vector<SignalKind>{SignalKind::Concentration, SignalKind::Lalls}));
    SignalWindow::setCommandHook(Command::CurveTool2, {});
    w.at(0)->route(Command::CurveTool2);
    EXPECT_EQ(calls.size(), 2u);
}

// Searches the menu depth first by the command number kept in each action's data. An entry that
// opens a submenu is searched but never returned itself, and nullptr means that the command is
// nowhere in the tree, which one check below relies on.
QAction* findAction(QMenu* m, int command)
{
    for (QAction* a : m->actions()) {
        if (a->menu()) {
            if (QAction* r = findAction(a->menu(), command)) return r;
        } else if (a->data().toInt() == command) {
            return a;
        }
    }
    return nullptr;
}

TEST(SignalWindow, ContextMenuHoldsTheChildMenu)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    ASSERT_EQ(w.size(), 1u);
    f.activate(w[0]);
    const std::unique_ptr<QMenu> m = w[0]->buildContextMenu();
    ASSERT_EQ(m->actions().size(), 1);
    QMenu* main = m->actions()[0]->menu();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->title(), "Main Menue");
    QStringList titles;
    for (QAction* a : main->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Options", "M&ath", "&Baseline", "&MMD"}));
    // The frame's states: styles greyed at pen width 2, size 2 ticked.
    EXPECT_TRUE(findAction(main, 717)->isEnabled());
    EXPECT_FALSE(findAction(main, 1011)->isEnabled());
    EXPECT_TRUE(findAction(main, 1002)->isChecked());
    EXPECT_EQ(findAction(main, 4), nullptr);  // frame commands are not in it
    f.s.onDialog(117, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    // Triggering the entry has to run the same command as the menu bar. The events are processed
    // before the check, so a command that is posted rather than called directly has also been
    // carried out by then.
    findAction(main, 717)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(f.s.dialogsRun, (std::vector<int>{115, 117}));
    EXPECT_TRUE(f.s.unexpectedDialogs.empty());
    // German.
    elvano::platform::setLanguageOffset(elvano::platform::German);
    const QString german = f.sample("g.qzc");
    f.open(german, true, false);
    elvano::platform::setLanguageOffset(elvano::platform::English);
    SignalWindow* gw = nullptr;
    for (SignalWindow* x : f.windows())
        if (x->fileName() == german) gw = x;
    ASSERT_NE(gw, nullptr);
    EXPECT_EQ(gw->languageOffset(), elvano::platform::German);
    const std::unique_ptr<QMenu> gm = gw->buildContextMenu();
    EXPECT_EQ(gm->actions()[0]->menu()->title(), "Hauptmenü");
}

TEST(SignalWindow, FlatLightScatteringSignalLiesOnTheYOrigin)
{
    Fixture f;
    const QString path =
        sigtest::write(f.dir, "flat.qzc",
                       sigtest::records(301, 1, 1.0L / 60, sigtest::concPeak, [](long double) { return 0.0425L; }));
    const auto w = f.open(path, false, true);
    ASSERT_EQ(w.size(), 1u);
    // The constant 42.5 mV is rounded down to a base of 40, and the remaining 2.5 is cut to a span
    // of 2. The points keep the exact distance, (0.0425 - 0.040) * 1000 = 2.5, so a flat trace is
    // drawn just above the axis origin and not divided by a range of zero.
    EXPECT_EQ(w[0]->scale().base, 40);
    EXPECT_EQ(w[0]->scale().span, 2);
    for (const auto& p : w[0]->diagram()->series()[0].points) ASSERT_NEAR(p.Y.value(), 2.5L, 1e-6L);
}

// The curve commands of the data-window base work in the window's chart
// coordinates: the smoothed curve is drawn relative to the time origin and
// the minimum, and a zoom selection takes the times the user dragged over.
TEST(SignalWindow, SmoothingAndZoomUseTheChartCoordinates)
{
    Fixture f;
    // Starting at 3.5 min: a time origin of 3.
    const QString path = sigtest::write(f.dir, "late.qzc",
                                        sigtest::records(1500, 3.5L, 1.0L / 60, sigtest::concPeak, sigtest::lallsPeak));
    const auto w = f.open(path, true, false);
    ASSERT_EQ(w.size(), 1u);
    SignalWindow& c = *w[0];
    ASSERT_EQ(c.scale().timeOrigin, 3);
    // The value is kept because smoothing replaces the window's own curve. Index 100 of the
    // 1-based arrays is points[99] of the series. Its X must be the time less the origin of 3, its
    // Y the distance from the scale's minimum in millivolts.
    const long double before = c.signal()[100].value();
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        d.setText(elvano::resources::SmoothGradeText, "5");
        d.press(elvano::platform::IDOK);
    });
    c.route(Command::Smoothing);
    EXPECT_TRUE(c.smoothed());
    EXPECT_NE(c.signal()[100].value(), before);
    const elvano::chart::DiagramSeries* smoothed = c.diagram()->findSeries(c.lastEditedSeries());
    ASSERT_NE(smoothed, nullptr);
    ASSERT_EQ(int(smoothed->points.size()), c.count());
    EXPECT_NEAR(smoothed->points[99].X.value(), c.times()[100].value() - 3, 1e-9L);
    EXPECT_NEAR(smoothed->points[99].Y.value(), (c.signal()[100].value() - c.scale().minimum.value()) * 1000, 1e-6L);

    // A drag from 12 to 18 min opens a zoom window on those points.
    const auto px = [&c](long double t) { return QPoint(c.diagram()->XToPixel(Real(t - 3)), c.height() / 2); };
    const QPoint p1 = px(12), p2 = px(18);
    // The three events imitate a real drag: press with the left button, move with the button still
    // held but none newly pressed, release with none held any more. sendEvent delivers them at
    // once and in this order, so the zoom window exists when the last call returns.
    QMouseEvent press(QEvent::MouseButtonPress, p1, c.mapToGlobal(p1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &press);
    QMouseEvent move(QEvent::MouseMove, p2, c.mapToGlobal(p2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, p2, c.mapToGlobal(p2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&c, &release);
    elvano::chart::ui::ZoomWindow* zoom = nullptr;
    for (elvano::platform::ui::MdiChild* child : f.frame.childWindows())
        if (auto* z = dynamic_cast<elvano::chart::ui::ZoomWindow*>(child)) zoom = z;
    ASSERT_NE(zoom, nullptr);
    // The selection of 6 min holds about 6 / 0.05 = 120 points. The zoom window must report real
    // times again, 12 to 18, and not the chart's 9 to 15, so the origin has to be added back when
    // the selection is taken over.
    ASSERT_GT(zoom->editableCount(), 100);
    EXPECT_NEAR(zoom->editableX()[0].value(), 12, 0.1L);
    EXPECT_NEAR(zoom->editableX()[zoom->editableCount() - 1].value(), 18, 0.1L);
}

TEST(SignalWindow, StatisticsCalculationStartsWithItsOptions)
{
    Fixture f;
    const auto w = f.open(f.sample(), true, false);
    ASSERT_EQ(w.size(), 1u);
    // Accepting the options is not enough: the calculation then needs the stored limits, and this
    // fresh sample has none. The message therefore proves both that the dialog was accepted and
    // that the command went on to read the limits.
    f.s.onDialog(119, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); });
    w[0]->route(Command::StatisticsCalculation);
    ASSERT_FALSE(f.s.dialogsRun.empty());
    EXPECT_EQ(f.s.dialogsRun.back(), 119);
    // No limits stored yet.
    EXPECT_EQ(f.s.lastMessage().text, "You have not set Markers for this Sample yet!");
}

// A real refractive-index run (1800 points at 1/60 min): the resampled
// trace keeps the apex that was found in the raw data independently.
TEST(SignalWindow, RealRefractiveIndexRun)
{
    const auto src = svxtest::dataFile("gpcreader_waters_RI_PMMA/calib_1.arw");
    std::ifstream in(src, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<SignalData> recs;
    std::stringstream lines(all);
    std::string line;
    // Lines are split at the carriage return, so the file is opened in binary mode to keep it
    // intact. A line that does not begin with two numbers, such as a header, is skipped without
    // counting as an error.
    while (std::getline(lines, line, '\r')) {
        long double t = 0, v = 0;
        std::size_t pos = 0;
        if (!svx::readNumber(line, pos, t) || !svx::readNumber(line, pos, v)) continue;
        // The signal as millivolts: stored in volts.
        recs.push_back(SignalData{Real(t), Real(v / 1000), Real(0)});
    }
    // Stops here if the data could not be read or were read in a wrong format; the accesses to
    // front() and to the third record from the end below need a filled list.
    ASSERT_GT(recs.size(), 1700u);
    Fixture f;
    const auto w = f.open(sigtest::write(f.dir, "calib_1.qzc", recs), true, false);
    ASSERT_EQ(w.size(), 1u);
    const SignalWindow& c = *w[0];
    // The grid ends at the time of the third record from the end, not of the last one. With 1801
    // records at 1/60 min that is record 1798 counted from 0, the same 1798 / 60 that the chart
    // test uses.
    EXPECT_EQ(c.count(), sigtest::gridCount(recs.front().x.value(), recs[recs.size() - 3].x.value()));
    // As the arrays start at 1, 0 can stand for no apex found yet. The search is limited to 7 to
    // 13.5 min so that a higher value elsewhere in the run is not taken for the peak. The time may
    // then be off by one grid step, 0.05 min.
    int apex = 0;
    for (int i = 1; i <= c.count(); ++i) {
        const long double t = c.times()[i].value();
        if (t < 7 || t > 13.5) continue;
        if (apex == 0 || c.signal()[i].value() > c.signal()[apex].value()) apex = i;
    }
    ASSERT_GT(apex, 0);
    EXPECT_NEAR(c.times()[apex].value(), 12.2917L, 0.05L);
    EXPECT_NEAR(c.signal()[apex].value() * 1000, 3.131L, 0.1L);
}

}  // namespace

namespace {

// What the user reads when a trace cannot be loaded or saved: each failure
// names the file and its number in the language of the menus.
TEST(TraceFailureText, NamesTheFileAndTheNumberInBothLanguages)
{
    // What count means depends on the code: the number of records, the record at which the time
    // stops rising, or a signal in millivolts. For too many points, too few records and a failed
    // spline the number does not appear in the text.
    struct Case {
        TraceError::Code code;
        long count;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {TraceError::TooManyRecords, 6000,
         "The file run.qzc holds 6000 records; a signal window can load at most 5001.",
         "Die Datei run.qzc enthält 6000 Datensätze; ein Signalfenster kann höchstens 5001 laden."},
        {TraceError::TooManyPoints, 5001,
         "The signal of run.qzc would take more than 5000 points; a curve holds at most 5000 points.",
         "Das Signal von run.qzc ergäbe mehr als 5000 Punkte; eine Kurve fasst höchstens 5000 Punkte."},
        {TraceError::TimesNotIncreasing, 17, "In run.qzc the time does not increase at record 17.",
         "In run.qzc steigt die Zeit bei Datensatz 17 nicht an."},
        {TraceError::TooFewRecords, 1, "run.qzc holds too few records; at least two points are needed.",
         "run.qzc enthält zu wenige Datensätze; mindestens zwei Punkte werden gebraucht."},
        {TraceError::SignalOutOfRange, 40000,
         "The signal of run.qzc lies outside the range a signal window can show (40000 mV).",
         "Das Signal von run.qzc liegt außerhalb des darstellbaren Bereichs (40000 mV)."},
        {TraceError::SplineFailed, 3, "The signal of run.qzc could not be interpolated:\nno spline",
         "Das Signal von run.qzc konnte nicht interpoliert werden:\nno spline"},
    };
    for (const Case& c : cases) {
        // The detail "no spline" is passed for each code on purpose. It may appear in the spline
        // message alone; the exact comparison fails if another text were to pick it up.
        const TraceError e(c.code, c.count, "no spline");
        EXPECT_EQ(describeTraceFailure(e, elvano::platform::English, "run.qzc").toStdString(), c.english);
        EXPECT_EQ(describeTraceFailure(e, elvano::platform::German, "run.qzc").toStdString(), c.german);
    }
    // An exception that is no TraceError falls back to a general sentence followed by its own
    // what() text on a new line, so errors from the file system still reach the user with the name
    // of the file.
    const std::runtime_error other("disk full");
    EXPECT_EQ(describeTraceFailure(other, elvano::platform::English, "run.qzc").toStdString(),
              "The file run.qzc could not be read or written:\ndisk full");
}

}  // namespace
