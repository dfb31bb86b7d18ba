// The curve commands of the chart-window base driven as the user drives
// them: FFT smoothing, Gaussian fit, the edited-data merge, the zoom
// selection with the mouse and the zoom window, with scripted dialogs on a
// small signal-like window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <cmath>
#include <filesystem>

#include "chart/core/curveedit.h"
#include "chart/ui/curvedialogs.h"
#include "chart/ui/datawindow.h"
#include "chart/ui/zoomwindow.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/commandregister.h"
#include "resources/core/smoothing_dialogs.h"
#include "resources/ui/menus.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using elvano::resources::Command;

using namespace elvano::chart;

using namespace elvano::chart::ui;
using elvano::platform::ui::Dialog;
using elvano::platform::ui::Scroll;
using elvano::platform::ui::test::ScriptedServices;

namespace {

// A window like a signal window: times in minutes from 10 min on, a signal
// in volts, shown as (t - 10, (S - minimum) * 1000).
class SignalWindow : public DataWindow {
public:
    // The order of the steps matters. The arrays and minimum must be filled before addMainCurve,
    // because toChart works with minimum. The virtual calls made while this constructor runs
    // resolve to the overrides of SignalWindow, even when a class derived from it is being built.
    SignalWindow(elvano::platform::ui::FrameWindow* f, int n = 200, unsigned editing = AllCurveEditing)
        : DataWindow(f, "curve-test-window"), n(n)
    {
        // Mess is filled from index 1, so point i lies at 10 + 0.05 * (i - 1) minutes. Point 1 is
        // at 10.00, point 81 at 14.00 and point 200 at 19.95. The tests count on this spacing when
        // they turn a stretch of minutes into a number of points.
        for (int i = 1; i <= n; ++i) {
            const long double t = 10.0L + 0.05L * (i - 1);
            times[i] = Real(t);
            // A slowly rising base line, a bell-shaped peak of 0.15 V centred on 14 min, and a
            // small ripple. The peak gives the Gaussian fit something to find and the ripple gives
            // the smoothing something to change. At 14 min the sum without ripple is 0.02 + 0.014
            // + 0.15 = 0.184 V.
            signal[i] = Real(0.02L + 0.001L * t + 0.15L * std::exp(-std::pow((t - 14.0L) / 0.5L, 2)) +
                             0.003L * std::sin(5.0L * i));
        }
        // Both extremes start from the first point rather than from zero, since a start at zero
        // would win as the minimum over a signal that stays positive.
        minimum = signal[1];
        Real maximum = signal[1];
        for (int i = 1; i <= n; ++i) {
            if (signal[i] < minimum) minimum = signal[i];
            if (signal[i] > maximum) maximum = signal[i];
        }
        resize(800, 600);
        // The base gets pointers into the arrays of this object, not a copy to keep in step.
        // Commands therefore change times and signal in place, and a test that writes to the
        // arrays directly changes what the next command works on.
        setEditableCurve(times.first(), signal.first(), static_cast<Integer>(n));
        enableCurveEditing(editing);
        // The time span is cut to whole minutes: for 200 points trunc(19.95 - 10) gives 9, so the
        // last 0.95 min of the data lie beyond the end of the axis. Selections made with the mouse
        // in these tests stay below 19 min for that reason.
        createDiagram(Real(10), Real(std::trunc(times[n].value() - 10)), Real(std::trunc(minimum.value() * 1000)),
                      Real(std::round((maximum.value() - minimum.value()) * 1000)), Real(2.5L), Real(20));
        setScaling(Real(0), Real(std::trunc(times[n].value() - 10)), Real(0),
                   Real(std::round((maximum.value() - minimum.value()) * 1000)), Real(2.5L), Real(20));
        addMainCurve();
        setWindowTitle("signal");
    }
    std::pair<Real, Real> toChart(Real x, Real y) const override
    {
        // Shifts time by 10 min and turns volts above the minimum into millivolts: a point at 14
        // min lying 0.15 V above the minimum becomes (4, 150).
        return {Real(x.value() - 10), Real((y.value() - minimum.value()) * 1000)};
    }
    // Must stay the exact inverse of the abscissa part of toChart. If only one of the two shifts
    // changed, a stretch dragged on the chart would select the wrong points.
    long double fromChartX(long double c) const override { return c + 10; }
    // Counts the notifications of the base, so that a test can tell one accepted change (1) from a
    // refused or cancelled one (0).
    void curveEdited() override { ++edits; }

    Mess times{}, signal{};
    int n;
    // Taken once from the signal as generated and not updated when the data change. Curves added
    // later are thus drawn against the same zero line as the first one and can be compared with
    // it.
    Real minimum;
    int edits = 0;
};

// Copies points 1 to n of a Mess into a vector counted from 0, so point i ends up at index i - 1.
// The copy is what lets a test keep the state before a command that overwrites the arrays.
std::vector<long double> curve(const Mess& m, int n)
{
    std::vector<long double> v;
    for (int i = 1; i <= n; ++i) v.push_back(m[i].value());
    return v;
}

// Unpacks Real into long double so that two curves can be compared as whole vectors with
// EXPECT_EQ.
std::vector<long double> values(const std::vector<Real>& r)
{
    std::vector<long double> v;
    for (const Real& x : r) v.push_back(x.value());
    return v;
}

// The window's curve after SMOOFT on a Mess of its own: the oracle of the
// smoothing commands.
std::vector<long double> smoothedByLibrary(std::vector<long double> y, int grade)
{
    // Works on a local Mess, so the window under test is not touched. The shift by one in the loop
    // puts the vector back into the 1-based layout.
    Mess m{};
    for (std::size_t i = 0; i < y.size(); ++i) m[static_cast<int>(i) + 1] = Real(y[i]);
    // SMOOFT takes the address of a pointer, hence the named variable. It smooths in place, so the
    // result is read from m afterwards.
    PMess p = m.first();
    SMOOFT(&p, static_cast<int16_t>(y.size()), Real(grade));
    // A failure of the library shows up here and not only as a puzzling mismatch in the caller.
    // The check is not fatal: the curve is returned even so.
    EXPECT_EQ(SVXMATH1_LASTERROR(), 0);
    return curve(m, static_cast<int>(y.size()));
}

// The order of the members matters, as they are destroyed in reverse: the frame with its windows
// goes first, then the temporary directory, and the scripted services last. oldDir is initialised
// before the constructor body changes the working directory, so it holds the directory to go back
// to.
struct Fixture {
    ScriptedServices s;
    svxtest::TempDir dir;
    QString oldDir = QDir::currentPath();
    elvano::platform::ui::FrameWindow frame;
    QLabel* status;
    SignalWindow* w;
    explicit Fixture(unsigned editing = DataWindow::AllCurveEditing)
    {
        // The temporary file of the zoom windows lives in the working directory.
        QDir::setCurrent(QString::fromStdString(dir.path().string()));
        elvano::platform::setLanguageOffset(elvano::platform::English);
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        status = new QLabel(&frame);
        // The label is handed to no window. It is merely a named child of the frame, and the
        // readout test expects the text of a zoom window to turn up in it.
        status->setObjectName("statusStrip");
        frame.resize(1100, 800);
        frame.show();
        w = new SignalWindow(&frame, 200, editing);
        frame.addChild(w);
        w->resize(800, 600);
        w->setFocus();
    }
    ~Fixture()
    {
        // Closes whatever the test left open while the temporary directory is still the working
        // directory, because a smoothed zoom window writes its file on closing. Going back to
        // oldDir any earlier would drop that file into the directory the tests were started from.
        for (elvano::platform::ui::MdiChild* c : frame.childWindows()) c->closeWindow();
        QApplication::processEvents();
        QDir::setCurrent(oldDir);
        // The language is global to the process, and some tests switch it to German. Resetting it
        // keeps that from leaking into tests that do not use this fixture.
        elvano::platform::setLanguageOffset(elvano::platform::English);
    }
    // Names through the full path the same file that the windows reach through the working
    // directory.
    std::string tmpFile() const { return dir.file("~tmp.tmp"); }
    void settle()
    {
        // Posted messages, and the deletion of closed windows as the event
        // loop would do it.
        for (int i = 0; i < 3; ++i) {
            // Without a running event loop processEvents leaves deferred deletions pending, so
            // they are sent explicitly. Three rounds are made because handling a message can post
            // further messages or schedule further deletions.
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Makes w the active child with the focus, as a click on it does.
    void activate(elvano::platform::ui::MdiChild* w)
    {
        // The parameter hides the member w, so the window passed in is activated and not the
        // fixture's own. Tests call this before sendCommand when more than one window is open.
        frame.mdiArea()->setActiveSubWindow(w->subWindow());
        w->setFocus();
    }
};

// Drags the rubber band on w from abscissa a to abscissa b (data values).
void drag(SignalWindow* w, long double a, long double b)
{
    // Repeats the shift of toChart by hand, so it fits only windows whose chart starts at 10 min.
    // The height of 200 pixels is arbitrary, since the selection is by abscissa alone.
    auto px = [w](long double t) { return QPoint(w->diagram()->XToPixel(Real(t - 10)), 200); };
    const QPoint p1 = px(a), p2 = px(b);
    const QPoint mid((p1.x() + p2.x()) / 2, 260);
    // The events are sent and not posted, so the whole selection has been handled when drag
    // returns and callers can look for the new zoom window at once.
    QMouseEvent press(QEvent::MouseButtonPress, p1, w->mapToGlobal(p1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    // Qt tells the button that caused an event from those held down: a move has no causing button
    // but the left one is held, while the release below has the left one as its cause and none
    // held.
    QMouseEvent move(QEvent::MouseMove, mid, w->mapToGlobal(mid), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    // A failed ASSERT leaves only this helper, not the calling test. The release is then never
    // sent, and the test goes on without a zoom window.
    ASSERT_TRUE(w->zoomBandActive());
    QMouseEvent move2(QEvent::MouseMove, p2, w->mapToGlobal(p2), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move2);
    QMouseEvent release(QEvent::MouseButtonRelease, p2, w->mapToGlobal(p2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Keeps the order of childWindows. The tests with two zoom windows take z[0] as the one opened
// first. The pointers become stale once a window is closed and settle has run.
std::vector<ZoomWindow*> zoomWindows(elvano::platform::ui::FrameWindow& f)
{
    std::vector<ZoomWindow*> r;
    for (elvano::platform::ui::MdiChild* c : f.childWindows())
        if (auto* z = dynamic_cast<ZoomWindow*>(c)) r.push_back(z);
    return r;
}

// The scripted smoothing dialog: moves, then OK.
ScriptedServices::Script smoothWith(int grade)
{
    // The grade is captured by value because the script runs later, when the dialog opens, long
    // after this call has returned.
    return [grade](Dialog& d) {
        d.scroll(elvano::resources::SmoothGradeScroll, Scroll::Thumb, grade);
        d.press(elvano::platform::IDOK);
    };
}

}  // namespace

// ---- the smoothing dialog

TEST(SmoothingDialog, StartsAtOneWithTheThumbThereAndKeepsTheGradeInRange)
{
    ScriptedServices s;
    int result = -1;
    s.onDialog(112, [](Dialog& d) {
        EXPECT_EQ(d.text(elvano::resources::SmoothGradeText), "1");
        EXPECT_EQ(d.scrollPos(elvano::resources::SmoothGradeScroll), 1);
        struct Step {
            Scroll move;
            int thumb;
            int expected;
        };
        // The steps build on each other, starting from 1: a line moves by 1 and a page by 10, both
        // held within 0 to 100. Thus 1 goes to 2, then 12, is dragged to 95, and a page to the
        // right stops at 100 instead of 105. The thumb value is 0 where the move does not use it.
        const std::vector<Step> steps = {
            {Scroll::LineRight, 0, 2},   {Scroll::PageRight, 0, 12},
            {Scroll::Thumb, 95, 95},     {Scroll::PageRight, 0, 100},  // page down at 95 gives 100
            {Scroll::LineRight, 0, 100}, {Scroll::PageLeft, 0, 90},
            {Scroll::Thumb, 0, 0},       {Scroll::LineLeft, 0, 0},  // line up at 0 stays 0
            {Scroll::PageLeft, 0, 0},    {Scroll::LineRight, 0, 1},
        };
        for (const Step& st : steps) {
            d.scroll(elvano::resources::SmoothGradeScroll, st.move, st.thumb);
            EXPECT_EQ(d.text(elvano::resources::SmoothGradeText), QString::number(st.expected));
            EXPECT_EQ(d.scrollPos(elvano::resources::SmoothGradeScroll), st.expected);
        }
        // After the steps the dialog stands at 1 again, the same as its start value. Moving to 37
        // makes sure the result comes from the last position and not from the default.
        d.scroll(elvano::resources::SmoothGradeScroll, Scroll::Thumb, 37);
        d.press(elvano::platform::IDOK);
    });
    bool ok = false;
    result = askSmoothingGrade(nullptr, elvano::platform::English, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, 37);
    EXPECT_TRUE(s.unexpectedDialogs.empty());

    // German: dialog 212; Cancel gives 0.
    s.onDialog(212, [](Dialog& d) {
        d.scroll(elvano::resources::SmoothGradeScroll, Scroll::Thumb, 50);
        d.press(elvano::platform::IDCANCEL);
    });
    // The thumb was moved to 50 before Cancel, so 0 shows that the position is thrown away. The
    // flag still holds true from the call above and must be cleared by this one.
    EXPECT_EQ(askSmoothingGrade(nullptr, elvano::platform::German, &ok), 0);
    EXPECT_FALSE(ok);
}

// ---- FFT smoothing (45)

TEST(CurveCommands, SmoothingReplacesTheCurveAndAddsAGreenCurveBesideTheOthers)
{
    Fixture f;
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    // Computed before the command runs, as the command overwrites the signal it starts from.
    const std::vector<long double> expected = smoothedByLibrary(before, 9);
    const std::size_t seriesBefore = f.w->diagram()->series().size();
    // Set ahead of the command because the new curve takes its pen width from the settings; the
    // width check below expects this 3.
    f.w->settings().penSize = 3;
    f.s.onDialog(112, smoothWith(9));
    f.frame.sendCommand(Command::Smoothing);
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{112});
    // Compared without a tolerance: the window and the oracle run the same routine on the same
    // values, so even the last digit has to agree.
    EXPECT_EQ(curve(f.w->signal, f.w->n), expected);
    EXPECT_TRUE(f.w->smoothed());
    EXPECT_EQ(f.w->edits, 1);
    const auto& series = f.w->diagram()->series();
    ASSERT_EQ(series.size(), seriesBefore + 1);
    const DiagramSeries& green = series.back();
    EXPECT_EQ(green.pen.color(), QColor(0, 255, 0));
    EXPECT_EQ(green.pen.width(), 3);
    ASSERT_EQ(green.points.size(), static_cast<std::size_t>(f.w->n));
    // In the window's chart coordinates.
    for (int i = 0; i < f.w->n; ++i) {
        EXPECT_NEAR(static_cast<long double>(green.points[static_cast<std::size_t>(i)].X), 0.05L * i, 1e-9L);
        EXPECT_NEAR(static_cast<long double>(green.points[static_cast<std::size_t>(i)].Y),
                    (expected[static_cast<std::size_t>(i)] - f.w->minimum.value()) * 1000, 1e-6L);
    }
    // The first curve still shows the data as loaded.
    const DiagramSeries* main = f.w->diagram()->findSeries(f.w->dataSeries());
    ASSERT_NE(main, nullptr);
    EXPECT_NEAR(static_cast<long double>(main->points[100].Y), (before[100] - f.w->minimum.value()) * 1000, 1e-6L);
}

TEST(CurveCommands, GradeZeroAndCancelChangeNothing)
{
    for (bool cancel : {false, true}) {
        Fixture f;
        const std::vector<long double> before = curve(f.w->signal, f.w->n);
        const std::size_t seriesBefore = f.w->diagram()->series().size();
        // Both ways first move the thumb to 30, so neither passes merely because nothing was
        // touched. Cancel must drop the 30, and OK must take the 0 to which the thumb was moved
        // back.
        f.s.onDialog(112, [cancel](Dialog& d) {
            d.scroll(elvano::resources::SmoothGradeScroll, Scroll::Thumb, 30);
            if (cancel) {
                d.press(elvano::platform::IDCANCEL);
            } else {
                d.scroll(elvano::resources::SmoothGradeScroll, Scroll::Thumb, 0);
                d.press(elvano::platform::IDOK);
            }
        });
        f.frame.sendCommand(Command::Smoothing);
        EXPECT_EQ(curve(f.w->signal, f.w->n), before) << cancel;
        EXPECT_EQ(f.w->diagram()->series().size(), seriesBefore) << cancel;
        EXPECT_FALSE(f.w->smoothed()) << cancel;
        EXPECT_EQ(f.w->smoothingGrade(), 0) << cancel;
        EXPECT_EQ(f.w->edits, 0);
    }
}

TEST(CurveCommands, GermanMenusOpenTheGermanDialog)
{
    Fixture f;
    // Unchecking the English menus switches the running frame to German. The same command then
    // opens dialog 212 in place of 112.
    f.frame.checkCommand(Command::EnglishMenus, false);
    f.s.onDialog(212, smoothWith(4));
    f.frame.sendCommand(Command::Smoothing);
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{212});
    EXPECT_TRUE(f.w->smoothed());
}

TEST(CurveCommands, WindowsWithoutTheCommandsLeaveThemToTheFrame)
{
    // Only merging is enabled, so neither command may be taken up by the window. An opened dialog
    // or a message would show that it was.
    Fixture f(DataWindow::CurveMerge);
    f.frame.sendCommand(Command::Smoothing);
    f.frame.sendCommand(Command::GaussianFit);
    EXPECT_TRUE(f.s.dialogsRun.empty());
    EXPECT_TRUE(f.s.messages.empty());
}

// ---- Gaussian fit (60)

TEST(CurveCommands, GaussianFitYesTakesTheFittedCurve)
{
    Fixture f;
    // Oracle: the library on copies.
    Mess gx = f.w->times, gy = f.w->signal;
    PMess px = gx.first(), py = gy.first();
    Real median, width, area;
    // The fit writes the fitted curve back into gy, and that array later serves as the expected
    // signal. Hence the copies: run on the window's own arrays, it would alter the data before the
    // command sees them.
    GAUSSIAN_FIT(&px, &py, static_cast<int16_t>(f.w->n), &median, &width, &area);
    ASSERT_EQ(SVXMATH2_LASTERROR(), 0);

    // The script captures by reference the values computed above. That works because it runs
    // inside sendCommand, while those locals still exist.
    f.s.onDialog(114, [&](Dialog& d) {
        EXPECT_EQ(d.text(elvano::resources::GaussMedian),
                  QString::fromStdString(svx::formatFixed(median.value(), 0, 5)));
        EXPECT_EQ(d.text(elvano::resources::GaussWidth), QString::fromStdString(svx::formatFixed(width.value(), 0, 5)));
        EXPECT_EQ(d.text(elvano::resources::GaussArea), QString::fromStdString(svx::formatFixed(area.value(), 0, 5)));
        EXPECT_FALSE(d.text(elvano::resources::GaussMedian).startsWith(' '));
        // The red curve is already there while the user decides.
        d.press(elvano::platform::IDYES);
    });
    const std::size_t seriesBefore = f.w->diagram()->series().size();
    f.frame.sendCommand(Command::GaussianFit);
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{114});
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].text, "Data accepted as new Raw Data");
    EXPECT_EQ(f.s.messages[0].caption, "Information");
    EXPECT_EQ(f.s.messages[0].flags, elvano::platform::ui::mb::IconInformation);
    EXPECT_EQ(curve(f.w->signal, f.w->n), curve(gy, f.w->n));
    EXPECT_TRUE(f.w->fitted());
    // The window must keep the three results bit for bit, not as the five decimals shown in the
    // dialog.
    EXPECT_TRUE(f.w->gaussMedian().identical(median));
    EXPECT_TRUE(f.w->gaussWidth().identical(width));
    EXPECT_TRUE(f.w->gaussArea().identical(area));
    ASSERT_EQ(f.w->diagram()->series().size(), seriesBefore + 1);
    EXPECT_EQ(f.w->diagram()->series().back().pen.color(), QColor(255, 0, 0));
    EXPECT_EQ(f.w->edits, 1);
}

TEST(CurveCommands, GaussianFitNoKeepsTheDataButMarksTheWindowFitted)
{
    Fixture f;
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    f.s.onDialog(114, [](Dialog& d) { d.press(elvano::platform::IDNO); });
    f.frame.sendCommand(Command::GaussianFit);
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].text, "Fit-Data destroyed!");
    EXPECT_EQ(f.s.messages[0].caption, "Information");
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);
    EXPECT_TRUE(f.w->fitted());
    EXPECT_EQ(f.w->edits, 0);
    // Counted after the first fit, so this test does not settle whether the red curve stays after
    // No. It only requires that the refused second fit adds nothing.
    const std::size_t series = f.w->diagram()->series().size();

    // A second fit is refused with a hint, without a dialog or a curve.
    f.frame.sendCommand(Command::GaussianFit);
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{114});
    ASSERT_EQ(f.s.messages.size(), 2u);
    EXPECT_EQ(f.s.messages[1].text, "Sample already Fitted!");
    EXPECT_EQ(f.s.messages[1].caption, "Hint");
    EXPECT_EQ(f.s.messages[1].flags, elvano::platform::ui::mb::IconStop);
    EXPECT_EQ(f.w->diagram()->series().size(), series);

    // The window stays fitted while the language changes, so the third attempt is refused as well,
    // with the text of the language set at that moment.
    f.frame.checkCommand(Command::EnglishMenus, false);
    f.frame.sendCommand(Command::GaussianFit);
    EXPECT_EQ(f.s.lastMessage().text, "Daten wurden bereits angepasst!");
    EXPECT_EQ(f.s.lastMessage().caption, "Hinweis");
}

TEST(CurveCommands, AFailedFitIsReportedAndLeavesTheWindowUnfitted)
{
    Fixture f;
    // The arrays are changed behind the back of the chart, which is enough because the fit reads
    // the arrays. With all abscissas equal the library reports an error, and the command must stop
    // before its dialog.
    for (int i = 1; i <= f.w->n; ++i) f.w->times[i] = Real(12);  // no slope can be fitted
    f.frame.sendCommand(Command::GaussianFit);
    EXPECT_TRUE(f.s.dialogsRun.empty());
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].caption, "Error");
    EXPECT_FALSE(f.w->fitted());
}

// ---- edited-data merge (message 10000)

namespace {
// Writes the temporary file as a zoom window of w does and tells w.
void writeOwnFile(Fixture& f, const std::vector<Real>& x, const std::vector<Real>& y)
{
    // Writing returns a stamp of the file, and the window is told to expect just that stamp.
    // Without this second half the window ignores the file, as a test further down shows.
    f.w->expectEditedData(writeEditedData(f.tmpFile(), x.data(), y.data(), static_cast<Integer>(x.size())));
}
}  // namespace

TEST(EditedDataMerge, YesMergesByExactAbscissaDeletesTheFileAndDrawsGreen)
{
    Fixture f;
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    // Lines for points 11 and 12 (1-based), one abscissa that is no point,
    // and a later line for point 11 that wins.
    writeOwnFile(f, {f.w->times[11], f.w->times[12], Real(10.0123L), f.w->times[11]},
                 {Real(1.5L), Real(2.5L), Real(3.5L), Real(4.5L)});
    f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDYES); });
    // The message is only queued here. The dialog and the merge run inside settle, so the script
    // has to be registered first.
    elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
    f.settle();
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{116});
    std::vector<long double> expected = before;
    // Point 11 is index 10 in the vector: its first line gave 1.5, and the later 4.5 replaces it.
    // The 3.5 at 10.0123 appears nowhere, because no point has that abscissa and no nearest one is
    // sought.
    expected[10] = Real(4.5L).value();
    expected[11] = Real(2.5L).value();
    EXPECT_EQ(curve(f.w->signal, f.w->n), expected);
    EXPECT_FALSE(std::filesystem::exists(f.tmpFile()));
    const DiagramSeries& green = f.w->diagram()->series().back();
    EXPECT_EQ(green.pen.color(), QColor(0, 255, 0));
    EXPECT_EQ(green.pen.width(), 2);
    EXPECT_EQ(green.pen.style(), Qt::SolidLine);
    EXPECT_EQ(f.w->edits, 1);
    EXPECT_FALSE(f.w->expectsEditedData());
}

TEST(EditedDataMerge, NoKeepsDataAndFileAndAMissingFileDoesNothing)
{
    Fixture f;
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    writeOwnFile(f, {f.w->times[5]}, {Real(9)});
    f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDNO); });
    elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
    f.settle();
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{116});
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);
    EXPECT_TRUE(std::filesystem::exists(f.tmpFile()));

    std::filesystem::remove(f.tmpFile());
    // Written and removed again so that the window holds a valid stamp for a file that is gone.
    // That is passed over in silence, unlike a file whose stamp does not match.
    writeOwnFile(f, {f.w->times[5]}, {Real(9)});
    std::filesystem::remove(f.tmpFile());
    elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
    f.settle();
    EXPECT_EQ(f.s.dialogsRun.size(), 1u);
    EXPECT_TRUE(f.s.messages.empty());
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);
}

TEST(EditedDataMerge, AFileThisWindowsZoomDidNotWriteIsNotTaken)
{
    Fixture f;
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    // Left behind by some other window: no dialog, nothing changes.
    {
        const std::vector<Real> x = {f.w->times[3]}, y = {Real(7)};
        // The stamp returned is dropped on purpose, so the window never learns of this file. Its
        // abscissa does match point 3, so a merge would be visible.
        writeEditedData(f.tmpFile(), x.data(), y.data(), 1);
    }
    elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
    f.settle();
    EXPECT_TRUE(f.s.dialogsRun.empty());
    EXPECT_TRUE(f.s.messages.empty());
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);
    EXPECT_TRUE(std::filesystem::exists(f.tmpFile()));

    // Ours, then replaced by another window's file before the message came:
    // reported, the foreign file stays.
    writeOwnFile(f, {f.w->times[3]}, {Real(8)});
    {
        const std::vector<Real> x = {f.w->times[3]}, y = {Real(6)};
        // Overwrites the file at the same path while the window still expects the earlier stamp.
        // The mismatch is reported before the user is asked anything, which is why no dialog runs.
        writeEditedData(f.tmpFile(), x.data(), y.data(), 1);
    }
    elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
    f.settle();
    EXPECT_TRUE(f.s.dialogsRun.empty());
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].caption, "Error");
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);
    EXPECT_TRUE(std::filesystem::exists(f.tmpFile()));
}

TEST(EditedDataMerge, UnreadableOrOversizedFilesAreReportedAndChangeNothing)
{
    struct Case {
        const char* what;
        std::string text;
    };
    std::string big;
    for (int i = 0; i < 5001; ++i) big += " 1.00000000000000E+0001  1.00000000000000E+0000\r\n";
    // In the first case the good line has abscissa 10, which is point 1. Merging line by line
    // would therefore change the signal before the bad line is met; the file has to be read
    // completely before anything is applied. In the second case only the number of lines matters.
    const std::vector<Case> cases = {
        {"a line without two numbers", " 1.00000000000000E+0001  1.0E+0000\r\nbad line\r\n"},
        {"more lines than a Mess holds", big},
    };
    for (const Case& c : cases) {
        Fixture f;
        const std::vector<long double> before = curve(f.w->signal, f.w->n);
        svxtest::writeText(f.tmpFile(), c.text);
        // Takes the stamp of the handwritten file, so that it passes as the window's own and the
        // test reaches the reading of its contents. Those are read only after Yes, so the dialog
        // runs in both cases.
        f.w->expectEditedData(inspectEditedData(f.tmpFile()).stamp);
        f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDYES); });
        elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
        f.settle();
        EXPECT_EQ(f.s.dialogsRun, std::vector<int>{116}) << c.what;
        ASSERT_EQ(f.s.messages.size(), 1u) << c.what;
        EXPECT_EQ(f.s.messages[0].caption, "Error") << c.what;
        EXPECT_EQ(f.s.messages[0].flags, elvano::platform::ui::mb::IconStop) << c.what;
        EXPECT_EQ(curve(f.w->signal, f.w->n), before) << c.what;
        EXPECT_EQ(f.w->edits, 0) << c.what;
    }
}

// ---- zoom selection and the zoom window

TEST(ZoomSelection, DraggingEitherWayOpensTheSameZoomWindow)
{
    Fixture f;
    drag(f.w, 12.0L, 15.0L);
    drag(f.w, 15.0L, 12.0L);
    EXPECT_TRUE(f.s.messages.empty());
    const std::vector<ZoomWindow*> z = zoomWindows(f.frame);
    ASSERT_EQ(z.size(), 2u);
    // Only the abscissas of the two selections are compared. Three minutes at 0.05 min per point
    // are about 60 points, hence the bounds of 50 and 70 below.
    EXPECT_EQ(values(std::vector<Real>(z[0]->editableX(), z[0]->editableX() + z[0]->editableCount())),
              values(std::vector<Real>(z[1]->editableX(), z[1]->editableX() + z[1]->editableCount())));
    // The points within the dragged stretch, which the pixels round a little.
    EXPECT_GT(z[0]->editableCount(), 50);
    EXPECT_LT(z[0]->editableCount(), 70);
    EXPECT_NEAR(z[0]->editableX()[0].value(), 12.0L, 0.1L);
    EXPECT_EQ(z[0]->windowTitle(), "Zoom - Window");
    EXPECT_EQ(z[0]->notifyWindow(), f.w);
    ASSERT_NE(z[0]->subWindow(), nullptr);
    EXPECT_TRUE(z[1]->subWindow()->isMaximized());
}

TEST(ZoomSelection, TooFewPointsOrAFlatStretchIsRefused)
{
    Fixture f;
    drag(f.w, 12.0L, 12.3L);  // about 7 points
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].text, "Zooming with selected Data not possible !");
    EXPECT_EQ(f.s.messages[0].caption, "Error");
    EXPECT_EQ(f.s.messages[0].flags, elvano::platform::ui::mb::IconStop);

    // A flat signal (the first value included).
    for (int i = 1; i <= f.w->n; ++i) f.w->signal[i] = Real(0.5L);
    f.frame.checkCommand(Command::EnglishMenus, false);
    // Seven minutes hold some 140 points, far more than the refused stretch above, so only the
    // flatness can be the ground for refusing here.
    drag(f.w, 11.0L, 18.0L);
    ASSERT_EQ(f.s.messages.size(), 2u);
    EXPECT_EQ(f.s.messages[1].text, "Zoom mit gewählten Daten nicht möglich !");
    EXPECT_EQ(f.s.messages[1].caption, "Fehler");
    EXPECT_TRUE(zoomWindows(f.frame).empty());
}

TEST(ZoomSelection, OnlyWindowsThatOptInSelect)
{
    Fixture f(DataWindow::CurveSmoothing);
    // The events are sent by hand because drag asserts that the band appears, which is just what
    // must not happen here.
    const QPoint p(300, 200);
    QMouseEvent press(QEvent::MouseButtonPress, p, f.w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.w, &press);
    EXPECT_FALSE(f.w->zoomBandActive());
    QMouseEvent release(QEvent::MouseButtonRelease, p, f.w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(f.w, &release);
    EXPECT_TRUE(zoomWindows(f.frame).empty());
}

TEST(ZoomWindow, ChartScalingAndCurveOfTheSelection)
{
    Fixture f;
    drag(f.w, 12.0L, 15.0L);
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    const ZoomScaling& s = z->zoomScaling();
    const int n = z->editableCount();
    const Real* x = z->editableX();
    const Real* y = z->editableY();
    EXPECT_TRUE(s.xOrigin.identical(x[0]));
    long double lo = y[0], hi = y[0];
    for (int i = 0; i < n; ++i) {
        lo = std::min<long double>(lo, y[i]);
        hi = std::max<long double>(hi, y[i]);
    }
    EXPECT_EQ(s.yMinimum.value(), lo);
    EXPECT_EQ(s.yMaximum.value(), hi);
    // About 3 minutes: 0.6 raised to 1.5.
    EXPECT_EQ(s.xStep.value(), 1.5L);
    const Diagram* d = z->diagram();
    EXPECT_EQ(d->xFrom(), 0.0L);
    EXPECT_NEAR(d->xTo(), x[n - 1].value() - x[0].value(), 1e-9L);
    // The order of the operations is part of the check. hi * 1000 - lo * 1000 and (hi - lo) * 1000
    // may differ in the last bit, and trunc can turn that into a whole unit.
    EXPECT_EQ(d->yTo(), std::trunc(hi * 1000 - lo * 1000));
    EXPECT_EQ(d->xIncrement(), 1.5L);
    // Comes to about a fifth of the span in millivolts: for a span of 0.15 V it is (0.15 * 10000)
    // / 50 = 30, on an axis that ends at 150.
    EXPECT_EQ(d->yIncrement(), std::trunc((hi * 10000 - lo * 10000) / 50));
    // The axis itself starts at 0, and the offset makes its labels show the original times, so
    // chart position 0 reads as roughly 12 min.
    EXPECT_NEAR(d->xLabelOffset(), x[0].value(), 1e-9L);
    EXPECT_EQ(d->title(), "Zoom");
    EXPECT_EQ(d->xTitle(), "t [min]");
    EXPECT_EQ(d->yTitle(), "S [mV]");
    const DiagramSeries* blue = d->findSeries(z->dataSeries());
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(blue->pen.width(), 2);
    ASSERT_EQ(blue->points.size(), static_cast<std::size_t>(n));
    EXPECT_NEAR(static_cast<long double>(blue->points[3].Y), (y[3].value() - lo) * 1000, 1e-6L);
}

TEST(ZoomWindow, ReadoutOfThePointerInTheStatusStrip)
{
    Fixture f;
    drag(f.w, 12.0L, 15.0L);
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    const Diagram* d = z->diagram();
    const long double x0 = z->zoomScaling().xOrigin.value();
    // The pixel of chart point (1.0, 40) is x0 + 1.0 and 40 above the base.
    const QPoint p(d->XToPixel(Real(1.0L)), d->YToPixel(Real(40)));
    // A move with no button held, so it updates the readout and starts no selection.
    QMouseEvent move(QEvent::MouseMove, p, z->mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(z, &move);
    const QString text = f.status->text();
    EXPECT_EQ(text, z->readout());
    ASSERT_TRUE(text.startsWith("X: "));
    // Splits a text of the form "X: number  Y: number": the first prefix is 3 characters long and
    // the separator 5, which gives the offsets used below.
    const int yAt = static_cast<int>(text.indexOf("  Y: "));
    ASSERT_GT(yAt, 0);
    const double xv = text.mid(3, yAt - 3).toDouble();
    const double yv = text.mid(yAt + 5).toDouble();
    // One pixel is worth less than these tolerances.
    EXPECT_NEAR(xv, static_cast<double>(x0 + 1.0L), 0.02);
    EXPECT_NEAR(yv, std::fabs(40.0 + static_cast<double>(z->zoomScaling().yFrom.value())), 1.0);
}

TEST(ZoomWindow, MenuRulesOnOpeningFocusAndClosing)
{
    Fixture f;
    drag(f.w, 12.0L, 15.0L);
    // After opening, the opener enables the signal commands again (the
    // frame's menu has 45, 46, 60 and 44 of them).
    for (elvano::platform::ui::CommandId c :
         {Command::Smoothing, Command::StatisticsCalculation, Command::GaussianFit, Command::ShowNoiseStatistics})
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    // Focus rules of the zoom window.
    f.activate(f.w);
    // The data window was activated just before, so that this is a real change of focus and the
    // focus rules of the zoom window run, whichever window was active after opening.
    f.activate(z);
    for (elvano::platform::ui::CommandId c : {Command::SetMarkers, Command::GaussianFit, Command::StartCalculation,
                                              Command::ShowNoiseStatistics, Command::Print, Command::PrinterSetup,
                                              Command::ExportAscii, Command::Caption, Command::Save, Command::SaveAs})
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;
    for (elvano::platform::ui::CommandId c :
         {Command::Smoothing, Command::StatisticsCalculation, Command::DiagramColour, Command::Font, Command::PenSize2,
          Command::BackgroundColour, Command::Copy})
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
    EXPECT_FALSE(f.frame.isCommandEnabled(Command::PenStyleSolid));
    // Commands the zoom window does not have go on to the frame.
    EXPECT_FALSE(z->handles(Command::Print));
    EXPECT_FALSE(z->handles(Command::Caption));
    EXPECT_FALSE(z->handles(Command::GaussianFit));
    EXPECT_TRUE(z->handles(Command::Smoothing));
    EXPECT_FALSE(z->handles(DataWindow::CurveZoom));
    z->closeWindow();
    f.settle();
    for (elvano::platform::ui::CommandId c :
         {Command::Save, Command::SaveAs, Command::PrinterSetup, Command::ImportOld, Command::ExportAscii})
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
    // Closing the zoom window does not bring everything back: Print stays disabled, although the
    // other file commands are enabled again.
    EXPECT_FALSE(f.frame.isCommandEnabled(Command::Print));
}

TEST(ZoomWindow, AnUnsmoothedZoomWindowWritesNothing)
{
    Fixture f;
    drag(f.w, 12.0L, 15.0L);
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    z->closeWindow();
    f.settle();
    EXPECT_TRUE(zoomWindows(f.frame).empty());
    EXPECT_FALSE(std::filesystem::exists(f.tmpFile()));
    EXPECT_TRUE(f.s.dialogsRun.empty());
    EXPECT_FALSE(f.w->expectsEditedData());
}

TEST(ZoomWindow, RoundTripZoomSmoothCloseYes)
{
    Fixture f;
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    drag(f.w, 12.0L, 15.0L);
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    const int n = z->editableCount();
    const long double first = z->editableX()[0].value();
    const std::vector<long double> selected(before.begin(), before.end());
    std::vector<long double> stretch;
    int firstIndex = -1;
    // Finds the selected stretch again in the data window: n points from the first one whose time
    // reaches that of the zoom window. firstIndex stays 1-based; a selection starting at 12.00 min
    // gives 41, and its values go to index 40 onwards in the expected curve.
    for (int i = 1; i <= f.w->n; ++i)
        if (f.w->times[i].value() >= first && static_cast<int>(stretch.size()) < n) {
            if (firstIndex < 0) firstIndex = i;
            stretch.push_back(f.w->signal[i].value());
        }
    // Smooths the stretch alone, as the zoom window does. Smoothing the full curve and cutting the
    // stretch out would give other values.
    const std::vector<long double> smoothed = smoothedByLibrary(stretch, 6);

    f.activate(z);
    const std::size_t zoomSeries = z->diagram()->series().size();
    f.s.onDialog(112, smoothWith(6));
    f.frame.sendCommand(Command::Smoothing);
    EXPECT_TRUE(z->smoothed());
    EXPECT_EQ(z->diagram()->series().size(), zoomSeries + 1);
    // The green curve is now the one the pen commands restyle.
    EXPECT_EQ(z->diagram()->findSeries(z->dataSeries())->pen.color(), QColor(0, 255, 0));
    // The data window is not touched yet.
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);

    f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDYES); });
    // Closing writes the smoothed points to the file and posts the message to the data window; the
    // question and the merge follow in settle.
    z->closeWindow();
    f.settle();
    EXPECT_EQ(f.s.dialogsRun, (std::vector<int>{112, 116}));
    EXPECT_FALSE(std::filesystem::exists(f.tmpFile()));
    std::vector<long double> expected = before;
    for (int k = 0; k < n; ++k)
        expected[static_cast<std::size_t>(firstIndex - 1 + k)] = smoothed[static_cast<std::size_t>(k)];
    // An exact comparison, although the values went through a text file. The file format therefore
    // has to carry enough digits to restore each Real.
    EXPECT_EQ(curve(f.w->signal, f.w->n), expected);
    EXPECT_NE(curve(f.w->signal, f.w->n), before);
    EXPECT_EQ(f.w->edits, 1);
}

TEST(ZoomWindow, ZoomWindowsOfTwoWindowsClosingTogetherEachReachOnlyTheirOwnWindow)
{
    Fixture f;
    auto* other = new SignalWindow(&f.frame);
    f.frame.addChild(other);
    other->resize(800, 600);
    // Doubled so that the two windows differ in their values while their times stay equal. A file
    // from the wrong zoom window would match the abscissas perfectly, so only the stamp can keep
    // the two apart.
    for (int i = 1; i <= other->n; ++i) other->signal[i] = Real(other->signal[i].value() * 2);
    const std::vector<long double> before1 = curve(f.w->signal, f.w->n);
    const std::vector<long double> before2 = curve(other->signal, other->n);
    drag(f.w, 12.0L, 15.0L);
    drag(other, 12.0L, 15.0L);
    const std::vector<ZoomWindow*> z = zoomWindows(f.frame);
    ASSERT_EQ(z.size(), 2u);
    for (ZoomWindow* w : z) {
        f.activate(w);
        f.s.onDialog(112, smoothWith(5));
        f.frame.sendCommand(Command::Smoothing);
        ASSERT_TRUE(w->smoothed());
    }
    // Both close before either message is read: the file holds the second.
    f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDYES); });
    // Each closing window writes to the same path and gives its own opener a stamp. The second
    // write replaces the first, so the stamp held by the first opener no longer fits.
    z[0]->closeWindow();
    z[1]->closeWindow();
    f.settle();
    // The first window was told its data are gone; the second merged.
    EXPECT_EQ(curve(f.w->signal, f.w->n), before1);
    EXPECT_NE(curve(other->signal, other->n), before2);
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].caption, "Error");
    EXPECT_EQ(f.s.dialogsRun, (std::vector<int>{112, 112, 116}));
}

TEST(ZoomWindow, AFileLeftByAClosedWindowIsNotTakenByAnother)
{
    Fixture f;
    auto* other = new SignalWindow(&f.frame);
    f.frame.addChild(other);
    other->resize(800, 600);
    drag(other, 12.0L, 15.0L);
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    f.activate(z);
    f.s.onDialog(112, smoothWith(5));
    f.frame.sendCommand(Command::Smoothing);
    // The data window goes away while its smoothed zoom window is still open. That one then writes
    // its file with nobody left to take it, and the file stays behind.
    other->closeWindow();
    f.settle();
    z->closeWindow();
    f.settle();
    ASSERT_TRUE(std::filesystem::exists(f.tmpFile()));

    // The first window's own zoom window works as before.
    const std::vector<long double> before = curve(f.w->signal, f.w->n);
    // Stands in for a stray message: the window expects no stamp, so it ignores the leftover file
    // without a dialog.
    elvano::platform::postMessage(f.w, DataWindow::EditedDataMessage);
    f.settle();
    EXPECT_EQ(curve(f.w->signal, f.w->n), before);
    EXPECT_EQ(f.s.dialogsRun, std::vector<int>{112});
    drag(f.w, 13.0L, 16.0L);
    // The old pointer is stale by now. The earlier zoom window is gone, so the first entry is the
    // one just opened, and closing it replaces the leftover file with its own.
    z = zoomWindows(f.frame).at(0);
    f.activate(z);
    f.s.onDialog(112, smoothWith(5));
    f.frame.sendCommand(Command::Smoothing);
    f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDYES); });
    z->closeWindow();
    f.settle();
    EXPECT_EQ(f.s.dialogsRun, (std::vector<int>{112, 112, 116}));
    EXPECT_NE(curve(f.w->signal, f.w->n), before);
}

// ---- a window with its own variants, built from the pieces of the base

namespace {

// Values far above 1 shown as they are; flat stretches are those within
// 1.0; its merge deletes the file also on No and draws in black.
class ModuliWindow : public SignalWindow {
public:
    // The base constructor has already drawn the generated signal and stored its minimum.
    // Replacing the values afterwards changes the data that commands and selections use, not the
    // curve on the chart.
    explicit ModuliWindow(elvano::platform::ui::FrameWindow* f) : SignalWindow(f, 200, CurveZoom | CurveMerge)
    {
        // The term with i % 7 spreads the values over 0.6 at most, and from point 101 on, at 15.0
        // min, they lie 5 higher. A stretch is thus flat on either side of the step and not across
        // it.
        for (int i = 1; i <= n; ++i) signal[i] = Real(100 + (i % 7) * 0.1L + (i > 100 ? 5 : 0));
    }
    long double zoomSpanFactor() const override { return 1.0L; }
    void mergeEditedData() override
    {
        // Checked before asking, so the user is not questioned about a file that is missing or
        // belongs to another window.
        if (!ownEditedDataFile()) return;
        if (!askAcceptChanges()) {
            discardEditedData();
            return;
        }
        // Empty when the file could not be taken. Leaving here keeps both the data and the chart
        // as they were.
        const std::optional<EditedData> d = takeEditedData();
        if (!d) return;
        // Writes through the pointers given to setEditableCurve, so the arrays of this window
        // change directly. The curve is added afterwards and so shows the merged values.
        mergeByAbscissa(editableX(), editableY(), editableCount(), *d);
        addEditedCurve(QPen(QColor(0, 0, 0), 2));
    }
};

}  // namespace

TEST(CurveEditingVariants, OwnSpanRuleAndOwnMerge)
{
    Fixture f;
    auto* m = new ModuliWindow(&f.frame);
    f.frame.addChild(m);
    m->resize(800, 600);
    f.activate(m);
    // Points 1..100 lie within 0.6 of each other: refused with a factor of 1.
    drag(m, 10.0L, 14.9L);
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.messages[0].text, "Zooming with selected Data not possible !");
    // Across the step of 5 the zoom opens.
    drag(m, 14.0L, 16.0L);
    ASSERT_EQ(zoomWindows(f.frame).size(), 1u);
    ZoomWindow* z = zoomWindows(f.frame).at(0);
    f.activate(z);
    f.s.onDialog(112, smoothWith(3));
    f.frame.sendCommand(Command::Smoothing);
    // No: this variant deletes the file.
    const std::vector<long double> before = curve(m->signal, m->n);
    f.s.onDialog(116, [](Dialog& d) { d.press(elvano::platform::IDNO); });
    z->closeWindow();
    f.settle();
    EXPECT_EQ(f.s.dialogsRun, (std::vector<int>{112, 116}));
    // The merge of the base keeps the file after No; this override discards it.
    EXPECT_FALSE(std::filesystem::exists(f.tmpFile()));
    EXPECT_EQ(curve(m->signal, m->n), before);
    // Not the smoothing of the base: the window does not offer it.
    EXPECT_FALSE(m->handles(Command::Smoothing));
}
