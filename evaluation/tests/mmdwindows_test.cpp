// The distribution window and the graphics editor driven as the user drives
// them: frame commands, the "Files ..." dialog with the program's file
// dialog, message boxes and file dialogs answered by scripts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSettings>
#include <cmath>

#include "evaluation/tests/mmd_fixture.h"
#include "evaluation/ui/grapheditor.h"
#include "evaluation/ui/mmdcommands.h"
#include "evaluation/ui/mmdwindow.h"
#include "libs/svxmath1/svxmath1.h"
#include "libs/svxmath2/svxmath2.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/commandregister.h"
#include "resources/core/files_dialogs.h"
#include "resources/core/mmd_dialogs.h"
#include "resources/core/smoothing_dialogs.h"
#include "resources/ui/menus.h"
#include "tests/support/testsupport.h"

using elvano::resources::Command;

using namespace elvano::evaluation;

using namespace elvano::evaluation::ui;
using elvano::platform::ui::test::ScriptedServices;

namespace {

// A frame that records the messages posted to it.
class RecordingFrame : public elvano::platform::ui::FrameWindow {
public:
    std::vector<int> posted;
    bool onMessage(int message, std::intptr_t wParam, std::intptr_t lParam) override
    {
        // Noted before the base class handles it, and the base result is passed on, so the frame
        // still behaves as an ordinary one while a test searches the list.
        posted.push_back(message);
        return elvano::platform::ui::FrameWindow::onMessage(message, wParam, lParam);
    }
};

// One frame with scripted answers and a temporary directory for a single test. Members are
// destroyed in reverse order, so the scripted services, declared first, outlive the frame that may
// still call on them.
struct Fixture {
    ScriptedServices s;
    RecordingFrame frame;
    std::vector<QString> readouts;
    svxtest::TempDir dir;
    Fixture()
    {
        // The language is a setting shared by the whole process, so it is fixed before the menu is
        // built and does not depend on the test that ran before.
        elvano::platform::setLanguageOffset(elvano::platform::English);
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        frame.resize(1100, 900);
        frame.show();
        // The callback keeps the address of this fixture, so the fixture must stay where it was
        // constructed for as long as the frame can report a readout.
        installMmdCommands(frame, [this](const QString& t) { readouts.push_back(t); });
    }
    ~Fixture()
    {
        // Windows are closed while the frame, the services and the readout list still exist. The
        // deferred deletes are then run by hand, because no event loop follows that would do it
        // before the members go.
        for (elvano::platform::ui::MdiChild* c : frame.childWindows()) c->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Undoes a switch to German made inside a test.
        elvano::platform::setLanguageOffset(elvano::platform::English);
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    QString qfile(const std::string& name) const { return QString::fromStdString(dir.file(name)); }
    // The child windows whose type is W or derived from it. Other children give a null cast and
    // are skipped, so the size of the result counts the windows of that kind.
    template <class W>
    std::vector<W*> windows() const
    {
        std::vector<W*> r;
        for (elvano::platform::ui::MdiChild* c : frame.childWindows())
            if (auto* w = dynamic_cast<W*>(c)) r.push_back(w);
        return r;
    }
};

// A distribution over lg M whose converted points 2..n run from `bottom` to
// `top` in steps of `step` (record q holds lg M top - (q - 2) step).
void writeOver(const std::string& path, long double top, long double bottom, long double step,
               long double (*w)(long double))
{
    // Reading turns c records into c - 3 points, and one more point lies below `bottom`. From 6.8
    // to 2.3 in steps of 0.1 there are 45 steps, so 50 records and 47 points: point 2 is at 2.3,
    // point 47 at 6.8. Rounding keeps a quotient such as 44.9999 from losing a record.
    const int c = static_cast<int>(std::lround((top - bottom) / step)) + 5;
    std::vector<long double> u;
    // Record 1 lies one step above `top`; its molar mass does not survive the conversion.
    for (int q = 1; q <= c; ++q) u.push_back(top - (q - 2) * step);
    mmdtest::writeQzm(path, mmdtest::recordsOver(u, w));
}

// Peaks at lg M 5 with 1.25. The constant 0.05 keeps the values above zero far from the peak, and
// the maximum stays well below the 5 at which the editor leaves points out.
long double bell(long double u) { return 1.2L * std::exp(-(u - 5.0L) * (u - 5.0L) / 0.5L) + 0.05L; }

// The Gaussian test file: 61 records over lg M 6.5 .. 3.5.
std::string gaussFile(const Fixture& f, const std::string& name = "gauss.qzm")
{
    // The samples are 3.0 / 60 = 0.05 apart in lg M. A second call with the same name writes the
    // same contents again.
    const std::string path = f.file(name);
    mmdtest::writeQzm(path, mmdtest::recordsOver(mmdtest::descending(6.5L, 3.5L, 61), bell));
    return path;
}

// A copy of the points of one series. An unknown id gives an empty list, so a missing series shows
// up as a failed comparison of sizes rather than a null access.
std::vector<elvano::chart::DiagramPoint> pointsOf(const elvano::chart::Diagram& d, Integer id)
{
    const elvano::chart::DiagramSeries* s = d.findSeries(id);
    return s ? s->points : std::vector<elvano::chart::DiagramPoint>{};
}

bool samePoints(const std::vector<elvano::chart::DiagramPoint>& a, const std::vector<elvano::chart::DiagramPoint>& b)
{
    // Compares without a tolerance: both sides are expected to come from the same arithmetic on
    // the same data, so the slightest difference counts.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].X.value() != b[i].X.value() || a[i].Y.value() != b[i].Y.value()) return false;
    return true;
}

// Answers the program's file dialog with a file.
elvano::platform::ui::test::ScriptedServices::Script pick(const QString& path)
{
    // The path is captured by value because the script runs later, when the command opens the
    // dialog and the caller's temporary string is gone.
    return [path](elvano::platform::ui::Dialog& d) {
        d.setText(elvano::resources::FileDlgName, path);
        d.press(elvano::platform::IDOK);
    };
}

}  // namespace

// Follows the load command from the file request to the finished chart, then checks that resizing
// and closing leave chart and window count consistent.
TEST(LoadMmd, OpensAWindowTitledWithThePathOnTheNormalisedCurve)
{
    Fixture f;
    const std::string path = gaussFile(f);
    // The count covers the whole process, so it is compared with its value at the start and not
    // with a fixed number.
    const int before = elvano::platform::ui::dataWindowCount();
    // The answer has to be queued before the command, which asks for the file while sendCommand is
    // still running.
    f.s.answerFile(QString::fromStdString(path));
    f.frame.sendCommand(Command::LoadMmd);
    // Lets pending layout and resize events arrive, since the ranges and bounds checked below are
    // those set by the resize.
    QApplication::processEvents();

    ASSERT_EQ(f.s.fileRequests.size(), 1u);
    const elvano::platform::ui::FileDialogRequest& r = f.s.fileRequests[0];
    EXPECT_EQ(r.mode, elvano::platform::ui::FileDialogRequest::Open);
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, QStringLiteral("Elvano MMD Files"));
    EXPECT_EQ(r.filters[0].pattern, QStringLiteral("*.qzm"));
    EXPECT_EQ(r.defaultExtension, QStringLiteral("QZM"));
    EXPECT_TRUE(f.s.messages.empty());

    const auto ws = f.windows<DistributionWindow>();
    ASSERT_EQ(ws.size(), 1u);
    DistributionWindow* w = ws[0];
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(path));
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before + 1);

    // 61 records give 58 points, drawn as one blue line of width 2 in chart
    // coordinates: lg M minus the origin, (value - Ymin) * 1000.
    const DistributionCurve& c = w->curve();
    ASSERT_EQ(c.n, 58);
    const elvano::chart::Diagram& d = *w->diagram();
    ASSERT_EQ(d.series().size(), 1u);
    const elvano::chart::DiagramSeries& s = d.series()[0];
    EXPECT_EQ(s.kind, elvano::chart::KindLine);
    EXPECT_EQ(s.pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(s.pen.width(), 2);
    ASSERT_EQ(s.points.size(), 58u);
    // The curve counts its points from 1, the series from 0. Both coordinates pass through Real as
    // in the window, so they can be compared exactly.
    for (int i = 1; i <= c.n; ++i) {
        EXPECT_EQ(s.points[std::size_t(i - 1)].X.value(), Real(c.X[i].value() - c.scaling.xOrigin).value());
        EXPECT_EQ(s.points[std::size_t(i - 1)].Y.value(),
                  Real((c.Y[i].value() - c.scaling.yMin.value()) * 1000.0L).value());
    }
    // Labels from the origin and Trunc(Ymin * 1000); the ranges shown are
    // those of the resize.
    EXPECT_EQ(c.scaling.xOrigin, 3);
    EXPECT_EQ(d.xLabelOffset(), 3.0L);
    EXPECT_EQ(d.yLabelOffset(), static_cast<long double>(c.scaling.yFrom()));
    // The last point lies at lg M 6.45, which is 3.45 from the origin. A range of 3 would cut it
    // off; with the half unit the axis ends at 3.5, labelled 6.5.
    EXPECT_EQ(d.xTo(), Real(c.scaling.xRange + 0.5L).value());
    EXPECT_EQ(d.yTo(), static_cast<long double>(c.scaling.ySpan));
    EXPECT_EQ(d.xIncrement(), 0.5L);
    EXPECT_EQ(d.yIncrement(), 250.0L);
    EXPECT_EQ(d.left(), 10);
    // Ten pixels of margin on either side, matching the left edge at 10.
    EXPECT_EQ(d.width(), w->width() - 20);
    EXPECT_EQ(d.height(), w->height() - 20);
    EXPECT_GE(w->width(), 700);
    EXPECT_EQ(d.title(), QStringLiteral("Molar Mass Distribution"));
    EXPECT_EQ(d.xTitle(), QStringLiteral("log M(v)"));
    // The chart shows 1000 w(lg M).
    EXPECT_EQ(d.yTitle(), QString::fromUtf8("w (log M(v))*10\u00b3"));

    // The window resized: bounds follow the client area.
    w->subWindow()->resize(600, 450);
    QApplication::processEvents();
    EXPECT_EQ(d.width(), w->width() - 20);
    // A resize changes the pixels per unit, not the part of the axis that is shown.
    EXPECT_EQ(d.xTo(), Real(c.scaling.xRange + 0.5L).value());

    w->closeWindow();
    // The window object may wait for the event loop before it is destroyed, so the deferred
    // deletes are run before the count is read again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before);
}

// Each case must end with one message and no window. The last case repeats the first in German to
// check text and caption in both languages.
TEST(LoadMmd, FailedFormatCheckShowsTheFormatMessageAndOpensNothing)
{
    Fixture f;
    const std::string good = gaussFile(f);
    // The contents are those of a good file, so the extension alone makes this one unacceptable.
    svxtest::writeBytes(f.file("wrong.dat"), svxtest::readBytes(good));
    std::vector<std::uint8_t> shortRecord = svxtest::readBytes(good);
    // 41 bytes: three whole records of 12 bytes and 5 bytes of a fourth.
    shortRecord.resize(12 * 3 + 5);
    svxtest::writeBytes(f.file("short.qzm"), shortRecord);
    struct Case {
        std::string file;
        int language;
        const char* text;
        const char* caption;
    } cases[] = {
        {"wrong.dat", 0, "Input File has unknown File Format !", "Input Error"},
        {"short.qzm", 0, "Input File has unknown File Format !", "Input Error"},
        {"missing.qzm", 0, "Input File has unknown File Format !", "Input Error"},
        {"wrong.dat", 100, "Eingabe Datei besitzt unbekanntes Datei Format !", "Fehler"},
    };
    for (const Case& k : cases) {
        // The frame keeps its English menu; the message has to follow the language set at the
        // moment it is shown.
        elvano::platform::setLanguageOffset(k.language);
        // Cleared in each round so that the count of one below refers to this case alone.
        f.s.messages.clear();
        f.s.answerFile(f.qfile(k.file));
        f.frame.sendCommand(Command::LoadMmd);
        ASSERT_EQ(f.s.messages.size(), 1u) << k.file;
        EXPECT_EQ(f.s.lastMessage().text, QString::fromUtf8(k.text));
        EXPECT_EQ(f.s.lastMessage().caption, QString::fromUtf8(k.caption));
        EXPECT_EQ(f.s.lastMessage().flags, elvano::platform::ui::mb::IconExclamation);
        EXPECT_TRUE(f.frame.childWindows().empty()) << k.file;
    }
}

// Separates two outcomes without a window: a cancelled choice stays silent, while a file that
// passes the format check and then fails to load is reported.
TEST(LoadMmd, CancelOpensNothingAndAFileTooShortIsReportedByName)
{
    Fixture f;
    f.s.cancelFile();
    f.frame.sendCommand(Command::LoadMmd);
    EXPECT_TRUE(f.s.messages.empty());
    EXPECT_TRUE(f.frame.childWindows().empty());

    // Three records pass the light format check but hold no curve.
    mmdtest::writeQzm(f.file("three.qzm"), {{12, 0.1}, {11, 0.2}, {10, 0.3}});
    // Taken before the attempt, so that a window given up halfway must not remain in the count.
    const int before = elvano::platform::ui::dataWindowCount();
    f.s.answerFile(f.qfile("three.qzm"));
    f.frame.sendCommand(Command::LoadMmd);
    ASSERT_EQ(f.s.messages.size(), 1u);
    // This message names the file and carries the stop icon; the one from the format check has a
    // fixed text and an exclamation mark.
    EXPECT_TRUE(f.s.lastMessage().text.contains(f.qfile("three.qzm")));
    EXPECT_EQ(f.s.lastMessage().caption, QStringLiteral("Error"));
    EXPECT_EQ(f.s.lastMessage().flags, elvano::platform::ui::mb::IconStop);
    EXPECT_TRUE(f.frame.childWindows().empty());
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before);
}

// Loading must depend on the file alone. Two windows on one path have to agree in area, points,
// ranges and finally in the drawn image.
TEST(DistributionWindow, SameFileTwiceGivesTwoIdenticalWindows)
{
    Fixture f;
    const QString path = QString::fromStdString(gaussFile(f));
    DistributionWindow* a = openDistributionWindow(&f.frame, path);
    DistributionWindow* b = openDistributionWindow(&f.frame, path);
    ASSERT_TRUE(a && b);
    // The image and the axis scales depend on the window size, so the second window is given the
    // size of the first before they are compared.
    b->subWindow()->resize(a->subWindow()->size());
    QApplication::processEvents();
    EXPECT_EQ(a->windowTitle(), b->windowTitle());
    EXPECT_EQ(a->curve().area.value(), b->curve().area.value());
    EXPECT_TRUE(samePoints(pointsOf(*a->diagram(), a->dataSeries()), pointsOf(*b->diagram(), b->dataSeries())));
    EXPECT_EQ(a->diagram()->xTo(), b->diagram()->xTo());
    EXPECT_EQ(a->diagram()->yTo(), b->diagram()->yTo());
    // Compares the rendered charts themselves, which also covers titles, labels and pens that the
    // checks above do not look at.
    EXPECT_EQ(a->renderChart(), b->renderChart());
}

TEST(DistributionWindow, MenuOnOpeningPenCommandsAndSaveDoingNothing)
{
    Fixture f;
    // Switched off beforehand, so that finding them enabled later proves that opening the window
    // did it.
    for (elvano::platform::ui::CommandId c : {Command::SetMarkers,
                                              Command::Smoothing,
                                              Command::StatisticsCalculation,
                                              Command::GaussianFit,
                                              Command::CurveTool1,
                                              Command::ShowNoiseStatistics,
                                              Command::CurveTool2,
                                              Command::CurveTool3,
                                              Command::CurveTool4,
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
                                              Command::Print,
                                              Command::PrinterSetup})
        f.frame.enableCommand(c, false);
    DistributionWindow* w = openDistributionWindow(&f.frame, QString::fromStdString(gaussFile(f)));
    ASSERT_TRUE(w);
    for (elvano::platform::ui::CommandId c :
         {Command::SetMarkers, Command::Smoothing, Command::StatisticsCalculation, Command::GaussianFit,
          Command::DiagramColour, Command::Font, Command::PenSize1, Command::PenSize5, Command::BackgroundColour,
          Command::StartCalculation, Command::Copy, Command::Print, Command::PrinterSetup})
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
    // The pen is 2 wide: no styles.
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;
    // Events are run first, so that a message the window posts to the frame has reached onMessage
    // before the list is searched for 999.
    QApplication::processEvents();
    EXPECT_NE(std::find(f.frame.posted.begin(), f.frame.posted.end(), 999), f.frame.posted.end());

    // Save and Save as are the window's and change nothing.
    EXPECT_EQ(f.frame.sendCommand(Command::Save), static_cast<elvano::platform::ui::CommandTarget*>(w));
    // sendCommand returns the target that took the command, or nullptr when none did. The window
    // must claim Save as, even though no second window or other change follows.
    EXPECT_EQ(f.frame.sendCommand(Command::SaveAs), static_cast<elvano::platform::ui::CommandTarget*>(w));
    EXPECT_EQ(f.frame.childWindows().size(), 1u);

    // A new pen rebuilds the curve from the window's data as it was built.
    const auto before = pointsOf(*w->diagram(), w->dataSeries());
    // The points are compared before and after: the pen may change the look of the line but must
    // not alter or rescale its data.
    f.frame.sendCommand(Command::PenSize1);
    EXPECT_EQ(w->dataPen().width(), 1);
    EXPECT_TRUE(samePoints(before, pointsOf(*w->diagram(), w->dataSeries())));
    // At width 1 the line styles become available, the opposite of the state after opening.
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
}

// Checks the marks of the averages against values computed here from the window's curve, first by
// position and text, then in the drawn pixels, and ends with the cumulative curve switched on and
// off.
TEST(DistributionWindow, AveragesAreMarkedAndListedAndTheCumulativeCurveSwitches)
{
    Fixture f;
    DistributionWindow* w = openDistributionWindow(&f.frame, QString::fromStdString(gaussFile(f)));
    ASSERT_TRUE(w);
    w->subWindow()->resize(800, 600);
    QApplication::processEvents();
    const DistributionCurve& c = w->curve();
    // Computed from the points the window holds, in the order Mn, Mw, Mz, Mp that averageColumn
    // and averageLines also use.
    const auto a = distributionAverages(c.X.first(), c.Y.first(), c.n);
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(w->averages().has_value());
    // For a distribution with some width the three averages must rise in this order; equal values
    // would mean a single molar mass.
    EXPECT_LT(a->Mn, a->Mw);
    EXPECT_LT(a->Mw, a->Mz);
    const long double values[] = {a->Mn, a->Mw, a->Mz, a->Mp};
    const QStringList lines = w->averageLines();
    ASSERT_EQ(lines.size(), 4);
    // Grabbed once, before the cumulative curve is shown, so that its line cannot be counted as
    // part of a mark.
    const QImage img = w->grab().toImage();
    for (int i = 0; i < 4; ++i) {
        // At lg M of the average, on the chart's own x axis.
        const std::optional<int> col = w->averageColumn(i);
        ASSERT_TRUE(col.has_value());
        // The average is a molar mass, so its logarithm is taken and moved by the origin before
        // the axis turns it into a pixel column. With the origin at 3, a mass of 100000 lies at 2
        // on the axis.
        EXPECT_EQ(*col, w->diagram()->XToPixel(Real(c.scaling.chartX(std::log10(values[i])))));
        // The text holds the average rounded to a whole number, without decimals.
        EXPECT_TRUE(lines[i].contains(QString::number(double(values[i]), 'f', 0))) << lines[i].toStdString();
        // The dashed mark is drawn somewhere along its column.
        int ink = 0;
        // Looks at the 200 rows above the x axis and counts dark pixels, leaving out pure blue
        // because the data curve crosses the column. A dashed line has gaps, so more than 20 such
        // pixels are enough.
        for (int y = w->diagram()->originY() - 200; y < w->diagram()->originY(); ++y)
            if (qGray(img.pixel(*col, y)) < 200 && img.pixelColor(*col, y) != QColor(0, 0, 255)) ++ink;
        EXPECT_GT(ink, 20) << i;
    }
    // The cumulative curve: rising from 0 to the top of the y range.
    w->showCumulative(true);
    ASSERT_TRUE(w->cumulativeShown());
    const auto pts = pointsOf(*w->diagram(), w->cumulativeSeries());
    ASSERT_EQ(int(pts.size()), c.n);
    // The tiny allowance absorbs rounding where the curve is flat; a real fall would still fail.
    for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_GE(pts[i].Y.value(), pts[i - 1].Y.value() - 1e-9L);
    EXPECT_NEAR(double(pts.front().Y.value()), 0, 1e-9);
    // The cumulative weight runs from 0 to 1 and is stretched to the y range, so a weight of one
    // half is drawn at half of ySpan.
    EXPECT_NEAR(double(pts.back().Y.value()), double(c.scaling.ySpan), 1e-6);
    // The id is kept before the curve is switched off, so that the diagram can be asked for
    // exactly this series afterwards.
    const Integer id = w->cumulativeSeries();
    w->showCumulative(false);
    EXPECT_FALSE(w->cumulativeShown());
    EXPECT_EQ(w->diagram()->findSeries(id), nullptr);
    // Switching off must remove the cumulative series and leave the data curve in place.
    EXPECT_NE(w->diagram()->findSeries(w->dataSeries()), nullptr);
}

TEST(DistributionWindow, ValuesOfFiveAndMoreAreDrawnHereButNotInTheEditor)
{
    Fixture f;
    // A flat distribution of 1.0 per unit lg M with one value of 6.0.
    mmdtest::Records rec;
    // Files hold ln M and values per unit ln M, so lg M is multiplied and the value divided by the
    // same factor. Reading reverses both, giving 1.0 and, from record 15, 6.0.
    for (int q = 1; q <= 30; ++q)
        rec.emplace_back((7.0L - 0.1L * q) * mmdtest::kLn, (q == 15 ? 6.0L : 1.0L) / mmdtest::kLn);
    mmdtest::writeQzm(f.file("peak.qzm"), rec);
    DistributionWindow* w = openDistributionWindow(&f.frame, f.qfile("peak.qzm"));
    ASSERT_TRUE(w);
    // 30 records less the three lost in reading: the high value is among the drawn points.
    EXPECT_EQ(pointsOf(*w->diagram(), w->dataSeries()).size(), 27u);

    GraphicsEditorWindow* e = openGraphicsEditor(&f.frame, {f.qfile("peak.qzm")}, nullptr);
    ASSERT_TRUE(e);
    // The editor still holds 27 points in its data; the high value is left out when the series is
    // drawn, not when the file is loaded.
    ASSERT_EQ(e->curves().n[0], 27);
    const auto drawn = pointsOf(*e->diagram(), e->series(0));
    EXPECT_EQ(drawn.size(), 26u);
    // The missing point is the one at the lg M of record 14.
    const long double missingX =
        Real(Real((7.0L - 1.4L) * mmdtest::kLn).value() / mmdtest::kLn).value() - e->curves().scaling.xOrigin;
    // Record 14 has lg M 7.0 - 1.4 = 5.6, and the value of record 15 is paired with it.
    // Neighbouring points are 0.1 apart, so the small distance cannot confuse them with it.
    for (const auto& p : drawn) EXPECT_GT(std::fabs(p.X.value() - missingX), 1e-9L);
    // Stored values unchanged apart from lg M: 1.0 stays 1.0.
    EXPECT_NEAR(e->curves().Y[0][1].value(), 1.0L, 1e-11L);
}

// Takes the whole route through the menu command, with the file dialog opened from inside the
// "Files ..." dialog, and then compares both curves in the editor with their files.
TEST(GraphicsEditor, FilesDialogAddsNamesAndOpensTheEditor)
{
    Fixture f;
    writeOver(f.file("a.qzm"), 6.8L, 2.3L, 0.1L, bell);
    writeOver(f.file("b.qzm"), 7.2L, 3.1L, 0.1L, bell);
    // Serves for both checks of the count: one more while the editor is open, and back to this
    // value once it is closed.
    const int before = elvano::platform::ui::dataWindowCount();
    int counterAtOk = 0;
    QString field101, field102, field103;
    // The script captures locals by reference. They are alive when it runs, because the dialog is
    // opened and finished within sendCommand below.
    f.s.onDialog(191, [&](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.dialogTemplate().caption.en, QStringLiteral("Files ..."));
        // Each press opens the file dialog, number 100, within this one. The two scripts queued
        // for it answer in the order they were added, so a.qzm goes into field 101 and b.qzm into
        // field 102.
        d.press(elvano::resources::EditorAdd);
        d.press(elvano::resources::EditorAdd);
        field101 = d.text(101);
        field102 = d.text(102);
        field103 = d.text(103);
        // The counter is the number of the last filled field: 100 at the start and 102 after two
        // names. It is read before OK, while the dialog still exists.
        counterAtOk = static_cast<EditorFilesDialog&>(d).counter();
        d.press(elvano::platform::IDOK);
    });
    f.s.onDialog(100, pick(f.qfile("a.qzm")));
    f.s.onDialog(100, pick(f.qfile("b.qzm")));
    f.frame.sendCommand(Command::GraphicsEditor);
    QApplication::processEvents();
    EXPECT_TRUE(f.s.unexpectedDialogs.empty());
    EXPECT_EQ(counterAtOk, 102);
    EXPECT_EQ(field101, f.qfile("a.qzm"));
    EXPECT_EQ(field102, f.qfile("b.qzm"));
    EXPECT_TRUE(field103.isEmpty());
    // The names are also available outside the dialog, here counted from 0 while the fields begin
    // at 101.
    EXPECT_EQ(editorFileNames()[0], f.qfile("a.qzm"));
    EXPECT_EQ(editorFileNames()[1], f.qfile("b.qzm"));

    const auto es = f.windows<GraphicsEditorWindow>();
    ASSERT_EQ(es.size(), 1u);
    GraphicsEditorWindow* e = es[0];
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Graphics Editor"));
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before + 1);
    // lg M over 2.3..6.8 and 3.1..7.2: origin 2, range 5; after the resize
    // the axis runs over six units, labelled from 2.
    const elvano::chart::Diagram& d = *e->diagram();
    EXPECT_EQ(e->curves().scaling.xOrigin, 2);
    EXPECT_EQ(e->curves().scaling.xRange, 5);
    EXPECT_EQ(d.xFrom(), 0.0L);
    // The editor adds a whole unit to the range, where the distribution window adds a half. The
    // largest lg M is 7.2 - 2 = 5.2 from the origin, beyond the range of 5 but within 6.
    EXPECT_EQ(d.xTo(), 6.0L);
    EXPECT_EQ(d.xLabelOffset(), 2.0L);
    EXPECT_EQ(d.yIncrement(), 250.0L);
    EXPECT_EQ(d.yTo(), static_cast<long double>(e->curves().scaling.ySpan));
    // One series per file: kinds 5 and 6, blue and green pens 2 wide; the
    // legend holds the names without their directory.
    ASSERT_EQ(d.series().size(), 2u);
    // The kind is the file's index plus 5, so the curves differ in more than colour.
    EXPECT_EQ(d.series()[0].kind, 5);
    EXPECT_EQ(d.series()[1].kind, 6);
    EXPECT_EQ(d.series()[0].pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(d.series()[1].pen.color(), QColor(0, 255, 0));
    EXPECT_EQ(d.series()[1].pen.width(), 2);
    EXPECT_EQ(d.legendCount(), 2);
    // Legend entries count from 1, the series from 0.
    EXPECT_EQ(d.legendEntry(1), "a.qzm");
    EXPECT_EQ(d.legendEntry(2), "b.qzm");
    // The stored values, not normalised: the points are (lg M - 2, (y - Ymin) * 1000).
    const EditorCurves& c = e->curves();
    const auto pts = pointsOf(d, e->series(1));
    ASSERT_EQ(pts.size(), std::size_t(c.n[1]));
    // The file index counts from 0 and the point index from 1. The minimum comes from the scaling
    // shared by both files, not from this file alone.
    for (int m = 1; m <= c.n[1]; ++m) {
        EXPECT_EQ(pts[std::size_t(m - 1)].X.value(), Real(c.X[1][m].value() - 2).value());
        EXPECT_EQ(pts[std::size_t(m - 1)].Y.value(),
                  Real((c.Y[1][m].value() - c.scaling.yMin.value()) * 1000.0L).value());
    }
    // A value belongs to the record one step below its molar mass. Of the 46 records, point 10
    // takes the mass of record 35, lg M 3.9, and the value of record 36, which was computed at
    // 3.8.
    EXPECT_NEAR(c.Y[1][10].value(), bell(c.X[1][10].value() - 0.1L), 1e-9L);

    e->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before);
}

// Ten names are the limit of the dialog. The same path is used ten times, which also shows that
// repeated names are kept as separate curves.
TEST(GraphicsEditor, AnEleventhAddIsRefusedAndTenFilesGetTenPensAndKinds)
{
    Fixture f;
    const std::string path = gaussFile(f);
    int counter = 0;
    f.s.onDialog(191, [&](elvano::platform::ui::Dialog& d) {
        // One press more than there are queued answers: the last must be turned down before a file
        // dialog opens.
        for (int i = 0; i < 11; ++i) d.press(elvano::resources::EditorAdd);
        counter = static_cast<EditorFilesDialog&>(d).counter();
        d.press(elvano::platform::IDOK);
    });
    for (int i = 0; i < 10; ++i) f.s.onDialog(100, pick(QString::fromStdString(path)));
    f.frame.sendCommand(Command::GraphicsEditor);
    // The counter stops at 100 + 10 and is not raised by the refused press.
    EXPECT_EQ(counter, 110);
    // Ten runs of the file dialog for eleven presses: the refusal replaces the eleventh.
    EXPECT_EQ(std::count(f.s.dialogsRun.begin(), f.s.dialogsRun.end(), 100), 10);
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_TRUE(f.s.lastMessage().text.contains(QStringLiteral("ten")));
    EXPECT_EQ(f.s.lastMessage().caption, QStringLiteral("Hint"));

    const auto es = f.windows<GraphicsEditorWindow>();
    ASSERT_EQ(es.size(), 1u);
    const elvano::chart::Diagram& d = *es[0]->diagram();
    ASSERT_EQ(d.series().size(), 10u);
    EXPECT_EQ(d.legendCount(), 10);
    for (int h = 0; h < 10; ++h) {
        // Kinds run from 5 to 14 without a repeat.
        EXPECT_EQ(d.series()[std::size_t(h)].kind, h + 5);
        EXPECT_EQ(d.series()[std::size_t(h)].pen.color(), GraphicsEditorWindow::penColours()[std::size_t(h)]);
    }
    // Two entries are compared with fixed colours, because the loop above checks the pens against
    // the table itself and would accept a changed table.
    EXPECT_EQ(GraphicsEditorWindow::penColours()[7], QColor(192, 192, 255));
    EXPECT_EQ(GraphicsEditorWindow::penColours()[8], QColor(192, 192, 0));
}

// Three rounds that must each end without a window. The checks at the end cover them together, so
// one window or message left over from an earlier round fails the test.
TEST(GraphicsEditor, OkWithoutNamesAndCancelOpenNothing)
{
    Fixture f;
    f.s.onDialog(191, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); });
    f.frame.sendCommand(Command::GraphicsEditor);
    // Cancel after a name was added.
    f.s.onDialog(191, [](elvano::platform::ui::Dialog& d) {
        d.press(elvano::resources::EditorAdd);
        // The name just added must have no effect, since the dialog is left without OK.
        d.press(elvano::platform::IDCANCEL);
    });
    // Queued after the outer script but before the command, which is early enough: the file dialog
    // opens when the script presses Add.
    f.s.onDialog(100, pick(QString::fromStdString(gaussFile(f))));
    f.frame.sendCommand(Command::GraphicsEditor);
    // "Add" cancelled in the file dialog adds nothing.
    int counter = -1;
    // The counter starts from -1 here, so a script that never ran could not pass for an empty
    // dialog. The expected 100 also shows that the name from the cancelled round was not counted
    // again.
    f.s.onDialog(191, [&](elvano::platform::ui::Dialog& d) {
        d.press(elvano::resources::EditorAdd);
        counter = static_cast<EditorFilesDialog&>(d).counter();
        d.press(elvano::platform::IDOK);
    });
    f.s.onDialog(100, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    f.frame.sendCommand(Command::GraphicsEditor);
    EXPECT_EQ(counter, 100);
    EXPECT_TRUE(f.frame.childWindows().empty());
    EXPECT_TRUE(f.s.messages.empty());
    EXPECT_TRUE(f.s.unexpectedDialogs.empty());
}

// A bad file costs its own curve and no other. Bad files stand before and after the good one, so
// that skipping has to work at either end.
TEST(GraphicsEditor, AFileThatCannotBeReadIsReportedAndTheOthersOpen)
{
    Fixture f;
    const QString good = QString::fromStdString(gaussFile(f));
    // Two records are too few for a curve, while the third name in the list does not exist at all:
    // two different causes, each with its own message.
    mmdtest::writeQzm(f.file("two.qzm"), {{12, 0.1}, {11, 0.2}});
    GraphicsEditorWindow* e = openGraphicsEditor(&f.frame, {f.qfile("two.qzm"), good, f.qfile("gone.qzm")}, nullptr);
    ASSERT_TRUE(e);
    ASSERT_EQ(f.s.messages.size(), 2u);
    // Messages come in the order of the list, one for each file.
    EXPECT_TRUE(f.s.messages[0].text.contains(f.qfile("two.qzm")));
    EXPECT_TRUE(f.s.messages[1].text.contains(f.qfile("gone.qzm")));
    EXPECT_EQ(f.s.messages[1].flags, elvano::platform::ui::mb::IconStop);
    // Files that failed leave no gap: the good one, second in the list, becomes curve and legend
    // entry 1.
    EXPECT_EQ(e->curves().k, 1);
    EXPECT_EQ(e->diagram()->legendCount(), 1);
    EXPECT_EQ(e->diagram()->legendEntry(1), "gauss.qzm");
    EXPECT_EQ(e->diagram()->series().size(), 1u);

    f.s.messages.clear();
    // With nothing left to draw no editor is made and nullptr is returned, so callers must check
    // the result. The editor opened before stays.
    EXPECT_EQ(openGraphicsEditor(&f.frame, {f.qfile("gone.qzm")}, nullptr), nullptr);
    EXPECT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.windows<GraphicsEditorWindow>().size(), 1u);
}

// Works backwards from a chosen point on the axes to a pixel, moves the pointer there and expects
// the readout to give the same values again.
TEST(GraphicsEditor, MouseMoveShowsTheValuesUnderThePointer)
{
    Fixture f;
    writeOver(f.file("a.qzm"), 6.8L, 2.3L, 0.1L, bell);
    GraphicsEditorWindow* e =
        openGraphicsEditor(&f.frame, {f.qfile("a.qzm")}, [&](const QString& t) { f.readouts.push_back(t); });
    ASSERT_TRUE(e);
    // The chart must have its final size first; the scales read below are pixels per axis unit and
    // change with the window.
    QApplication::processEvents();
    const elvano::chart::Diagram& d = *e->diagram();
    ASSERT_GT(d.xScale(), 0);
    // The pointer over lg M 4.5 and the axis value 300.
    const int xo = e->curves().scaling.xOrigin;
    // Labels start at this offset, so the label 300 lies 300 minus the offset above the axis
    // origin.
    const long double axisOffset = d.yLabelOffset();
    // x is the distance from the origin in lg M times the pixels per unit. Pixel rows count
    // downwards while the axis rises, hence the minus sign for y.
    const QPoint at(d.originX() + static_cast<int>(std::lround((4.5L - xo) * d.xScale())),
                    d.originY() - static_cast<int>(std::lround((300.0L - axisOffset) * d.yScale())));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), e->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the move at once, so the readout can be examined on the next line without
    // running the event loop.
    QApplication::sendEvent(e, &move);
    ASSERT_FALSE(f.readouts.empty());
    const QString text = f.readouts.back();
    // The callback and the window's own readout must hold the same text.
    EXPECT_EQ(text, e->readout());
    const QRegularExpression re(QStringLiteral("^X: (-?\\d+\\.\\d\\d)  Y: (-?\\d+\\.\\d\\d)$"));
    const auto m = re.match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    // The pointer sits on a whole pixel, worth 1 / scale axis units, and the text is rounded to
    // two decimals, which adds up to 0.005. The allowance covers both.
    EXPECT_NEAR(m.captured(1).toDouble(), 4.5, 1.0 / double(d.xScale()) + 0.006);
    EXPECT_NEAR(m.captured(2).toDouble(), 300.0, 1.0 / double(d.yScale()) + 0.006);
    EXPECT_LE(text.size(), 20);
}

// Activating the editor sets the state of the menu commands. The test then sends commands that the
// editor leaves alone and two that it handles itself.
TEST(GraphicsEditor, FocusRulesAndNoPenOrColourCommandsOfItsOwn)
{
    Fixture f;
    // Switched on beforehand, so that finding them disabled later is the editor's doing and not
    // their initial state.
    for (elvano::platform::ui::CommandId c : {Command::Cut, Command::ExportAscii, Command::Caption,
                                              Command::GaussianFit, Command::SetMarkers, Command::Save})
        f.frame.enableCommand(c, true);
    GraphicsEditorWindow* e = openGraphicsEditor(&f.frame, {QString::fromStdString(gaussFile(f))}, nullptr);
    ASSERT_TRUE(e);
    QApplication::processEvents();
    // Forgets the messages from opening, so that the 999 found below must come from the activation
    // that follows.
    f.frame.posted.clear();
    // The editor is already active after opening. Taking the activation away first makes the next
    // line a real change that the window is told about.
    f.frame.mdiArea()->setActiveSubWindow(nullptr);
    f.frame.mdiArea()->setActiveSubWindow(e->subWindow());
    QApplication::processEvents();
    EXPECT_NE(std::find(f.frame.posted.begin(), f.frame.posted.end(), 999), f.frame.posted.end());
    // 61..64 are no items of the menu.
    for (elvano::platform::ui::CommandId c :
         {Command::Smoothing, Command::StatisticsCalculation, Command::CurveTool1, Command::CurveTool2,
          Command::CurveTool3, Command::CurveTool4, Command::DiagramColour, Command::Font, Command::PenSize1,
          Command::PenSize2, Command::PenSize3, Command::PenSize4, Command::PenSize5, Command::BackgroundColour,
          Command::Copy, Command::Print, Command::PrinterSetup})
        if (!f.frame.commandActions(c).isEmpty()) {
            // Checked just for commands that have a menu action; the others have no state to look
            // at.
            EXPECT_TRUE(f.frame.isCommandEnabled(c)) << c;
        }
    for (elvano::platform::ui::CommandId c :
         {Command::SetMarkers,  Command::GaussianFit,  Command::StartCalculation, Command::ShowNoiseStatistics,
          Command::Cut,         Command::Paste,        Command::Delete,           Command::Clear,
          Command::Undo,        Command::Append,       Command::Insert,           Command::DeleteRecord,
          Command::Pack,        Command::SaveDatabase, Command::Structure,        Command::GoTo,
          Command::GotoPrior,   Command::GotoNext,     Command::GotoFirst,        Command::GotoLast,
          Command::FindRecord,  Command::Save,         Command::SaveAs,           Command::ImportOld,
          Command::ExportAscii, Command::Caption,      Command::ChiSquareTest,    Command::KsTest,
          Command::FTest,       Command::TTest,        Command::DriftTest})
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;
    // No line styles, as the editor's pens are 2 wide and fixed for each curve.
    for (int c = elvano::resources::number(Command::PenStyleSolid);
         c <= elvano::resources::number(Command::PenStyleDashDotDot); ++c)
        EXPECT_FALSE(f.frame.isCommandEnabled(c)) << c;

    // A copy, so that the pen can be compared after the commands have been sent.
    const QPen before = e->diagram()->series()[0].pen;
    // nullptr means that no target took the command. The unchanged pen, the single series and the
    // absent colour request below confirm that nothing happened on the way.
    EXPECT_EQ(f.frame.sendCommand(Command::PenSize3), nullptr);
    EXPECT_EQ(f.frame.sendCommand(Command::DiagramColour), nullptr);
    EXPECT_EQ(f.frame.sendCommand(Command::Caption), nullptr);
    EXPECT_EQ(f.s.colorRequests, 0);
    EXPECT_EQ(e->diagram()->series()[0].pen, before);
    EXPECT_EQ(e->diagram()->series().size(), 1u);
    // Font and background are its own.
    EXPECT_EQ(f.frame.sendCommand(Command::Font), static_cast<elvano::platform::ui::CommandTarget*>(e));
    EXPECT_EQ(f.frame.sendCommand(Command::BackgroundColour), static_cast<elvano::platform::ui::CommandTarget*>(e));
    // Exactly one font and one colour request, each from the command the editor accepted.
    EXPECT_EQ(f.s.fontRequests, 1);
    EXPECT_EQ(f.s.colorRequests, 1);
}

namespace {

// An editor that looks at its print chart once the curves are in.
class PrintWatchingEditor : public GraphicsEditorWindow {
public:
    using GraphicsEditorWindow::GraphicsEditorWindow;
    // Called with the print chart if set. Tests fill it after the window exists; left empty, the
    // class prints like its base.
    std::function<void(elvano::chart::ui::PrintDiagram&)> seen;

protected:
    void addPrintCurves(elvano::chart::ui::PrintDiagram& d, const QPen& pen) override
    {
        // The base class goes first, so the chart already holds its curves when the hook looks at
        // it.
        GraphicsEditorWindow::addPrintCurves(d, pen);
        if (seen) seen(d);
    }
};

}  // namespace

TEST(GraphicsEditor, PrintUsesItsOwnScalingAndOneBlackPen)
{
    // Declared outside the inner block, so the directory for settings and PDF outlives the fixture
    // and its windows.
    svxtest::TempDir out;
    // Settings go to an ini file in the temporary directory, leaving the user's own untouched.
    // Format and path must be set before a QSettings object is created, as existing objects do not
    // follow the change.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(out.file("settings")));
    QSettings().setValue(QStringLiteral("pdfOutputFolder"), QString::fromStdString(out.path().string()));
    {
        Fixture f;
        mmdtest::Records rec;
        // The values rise slowly from 1.01 to 1.30 except for record 15, whose 6.0 is above what
        // the editor draws and must be missing on paper too.
        for (int q = 1; q <= 30; ++q)
            rec.emplace_back((7.0L - 0.1L * q) * mmdtest::kLn, (q == 15 ? 6.0L : 1.0L + 0.01L * q) / mmdtest::kLn);
        mmdtest::writeQzm(f.file("peak.qzm"), rec);
        gaussFile(f);
        EditorLoad load = loadEditorCurves({f.file("peak.qzm"), f.file("gauss.qzm")});
        ASSERT_TRUE(load.curves);
        // Copied now, because the curves are moved into the window on the next line and
        // load.curves is empty afterwards.
        const MmdScaling s = load.curves->scaling;
        // Built directly, since openGraphicsEditor would create the plain editor without the hook.
        // Adding it to the frame and sizing it must then be done here.
        auto* e = new PrintWatchingEditor(&f.frame, std::move(load.curves), nullptr);
        f.frame.addChild(e);
        sizeForChart(e);
        // The checks below expect a PDF file, the output used when no printer is installed, so the
        // test does not apply on a machine that has one.
        if (e->printer().hasPrinter()) GTEST_SKIP() << "a printer is installed here";
        bool looked = false;
        e->seen = [&](elvano::chart::ui::PrintDiagram& d) {
            looked = true;
            // The print chart does not take over the ranges of the screen: it adds one unit in x
            // and 100 in y to the scaling, where the window's y axis ends at ySpan itself.
            EXPECT_EQ(d.xTo(), static_cast<long double>(s.xRange + 1));
            EXPECT_EQ(d.yTo(), static_cast<long double>(s.ySpan + 100));
            EXPECT_EQ(d.xIncrement(), 0.5L);
            EXPECT_EQ(d.yIncrement(), 250.0L);
            EXPECT_EQ(d.xLabelOffset(), static_cast<long double>(s.xOrigin));
            EXPECT_EQ(d.legendCount(), 2);
            ASSERT_EQ(d.series().size(), 2u);
            for (std::size_t h = 0; h < 2; ++h) {
                EXPECT_EQ(d.series()[h].kind, static_cast<Integer>(h + 5));
                // One thin black pen for both curves; on paper they are told apart by their kind,
                // 5 and 6.
                EXPECT_EQ(d.series()[h].pen.color(), QColor(0, 0, 0));
                EXPECT_EQ(d.series()[h].pen.width(), 1);
                // The points agree with those on screen, so print and window differ in ranges and
                // pens but not in data.
                EXPECT_TRUE(samePoints(d.series()[h].points, pointsOf(*e->diagram(), e->series(int(h)))));
            }
            EXPECT_EQ(d.series()[0].points.size(), 26u);  // the value of 6.0 left out
        };
        f.frame.sendCommand(Command::Print);
        // An ASSERT inside the hook leaves the hook alone, and a hook that is never called reports
        // nothing. This flag makes sure that it was reached.
        EXPECT_TRUE(looked);
        EXPECT_FALSE(e->lastPdf().isEmpty());
        // A PDF file begins with these five characters, so this shows that a document was written
        // and not merely a name chosen.
        EXPECT_EQ(svxtest::readText(e->lastPdf().toStdString()).substr(0, 5), "%PDF-");
    }
    // Removed again so that later tests in this process do not write to a directory that is about
    // to disappear.
    QSettings().remove(QStringLiteral("pdfOutputFolder"));
}

// Sends a measured distribution through the menu command and recovers its published averages from
// the points the window holds.
TEST(DistributionWindow, PublishedDistributionOpensWithItsAveragesInTheWindowData)
{
    Fixture f;
    const mmdtest::Published p = mmdtest::readPublished("Munstedt_PSIV_wlogM.csv");
    mmdtest::writePublishedQzm(f.file("psiv.qzm"), p);
    f.s.answerFile(f.qfile("psiv.qzm"));
    f.frame.sendCommand(Command::LoadMmd);
    const auto ws = f.windows<DistributionWindow>();
    ASSERT_EQ(ws.size(), 1u);
    const DistributionCurve& c = ws[0]->curve();
    ASSERT_EQ(c.n, static_cast<int>(p.M.size()));
    // Both averages are ratios of integrals, so the window's normalisation cancels and the points
    // can be used as they are.
    const auto [mn, mw] = mmdtest::averagesOverLgM(c.X.first(), c.Y.first(), c.n);
    // The points are in g/mol and the file's header in kg/mol, hence the 1000. The 1.5 percent
    // leaves room for the digitised curve and the trapezoids.
    EXPECT_NEAR_REL(mn / 1000, p.Mn, 0.015L);
    EXPECT_NEAR_REL(mw / 1000, p.Mw, 0.015L);
    EXPECT_EQ(ws[0]->diagram()->series()[0].points.size(), p.M.size());
}

// Runs the library routines on copies of the window's values first, then the menu commands, and
// expects identical numbers. The order matters, because the fit works on the values that smoothing
// has left behind.
TEST(DistributionWindow, SmoothingAndGaussianFitWorkOnTheNormalisedCurve)
{
    Fixture f;
    DistributionWindow* w = openDistributionWindow(&f.frame, QString::fromStdString(gaussFile(f)));
    ASSERT_TRUE(w);
    const int n = w->curve().n;
    // Kept from before the change: the new curves are still drawn with the origin and minimum of
    // the original distribution.
    const MmdScaling sc = w->curve().scaling;
    EXPECT_EQ(w->curveEditing() & elvano::chart::ui::DataWindow::CurveZoom, 0u);

    // Oracle: SMOOFT on a copy of the normalised values.
    Mess expected = w->curve().Y;
    PMess p = expected.first();
    // Works in place on the copy. The grade 9 must equal the position the script gives the scroll
    // bar below.
    SMOOFT(&p, static_cast<int16_t>(n), Real(9));
    ASSERT_EQ(SVXMATH1_LASTERROR(), 0);
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::Thumb, 9);
        d.press(elvano::platform::IDOK);
    });
    f.frame.sendCommand(Command::Smoothing);
    EXPECT_TRUE(w->smoothed());
    // The same routine on the same input has to give the same numbers, so no tolerance is allowed.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(w->curve().Y[i].value(), expected[i].value()) << i;
    // The green curve in the window's chart coordinates.
    ASSERT_EQ(w->diagram()->series().size(), 2u);
    // The smoothed curve is added after the original one, which stays in the chart.
    const elvano::chart::DiagramSeries& green = w->diagram()->series().back();
    EXPECT_EQ(green.pen.color(), QColor(0, 255, 0));
    ASSERT_EQ(green.points.size(), std::size_t(n));
    EXPECT_EQ(green.points[5].X.value(), Real(w->curve().X[6].value() - sc.xOrigin).value());
    // Index 5 of the series is point 6 of the curve.
    EXPECT_EQ(green.points[5].Y.value(), Real((expected[6].value() - sc.yMin.value()) * 1000.0L).value());

    // Gaussian fit, accepted: the window's values become the fitted ones.
    Mess gx = w->curve().X, gy = w->curve().Y;
    PMess px = gx.first(), py = gy.first();
    Real median, width, area;
    // Replaces the values in gy by the fitted ones. The copies were taken after the smoothing, so
    // this starts from the same data as the window's own fit.
    GAUSSIAN_FIT(&px, &py, static_cast<int16_t>(n), &median, &width, &area);
    ASSERT_EQ(SVXMATH2_LASTERROR(), 0);
    // Yes accepts the fit; the window then takes over the fitted values, which the loop below
    // compares one by one.
    f.s.onDialog(114, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDYES); });
    f.frame.sendCommand(Command::GaussianFit);
    EXPECT_TRUE(w->fitted());
    EXPECT_TRUE(w->gaussMedian().identical(median));
    for (int i = 1; i <= n; ++i) EXPECT_EQ(w->curve().Y[i].value(), gy[i].value()) << i;
    EXPECT_EQ(w->diagram()->series().back().pen.color(), QColor(255, 0, 0));
    // A second fit is refused.
    f.s.messages.clear();
    // No answer is queued for a dialog this time: the command must stop at the message because the
    // sample is already fitted.
    f.frame.sendCommand(Command::GaussianFit);
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_EQ(f.s.lastMessage().text, QStringLiteral("Sample already Fitted!"));
}

TEST(GraphicsEditor, GermanMenusOpenTheGermanFilesDialogAndFileDialog)
{
    Fixture f;
    // Switched after the fixture has built its English frame, so the dialogs must follow the
    // current language. The offset of 100 turns dialog 191 into 291 and the file dialog 100 into
    // 200.
    elvano::platform::setLanguageOffset(elvano::platform::German);
    QString caption, add;
    f.s.onDialog(291, [&](elvano::platform::ui::Dialog& d) {
        caption = d.windowTitle();
        // The Add button is the last control of the template; its text is taken in the dialog's
        // own language.
        add = d.dialogTemplate().controls.back().text.get(d.language());
        // Opens the file dialog within this one. The script for 200 cancels it, and control
        // returns here for the second Cancel.
        d.press(elvano::resources::EditorAdd);
        d.press(elvano::platform::IDCANCEL);
    });
    f.s.onDialog(200, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    f.frame.sendCommand(Command::GraphicsEditor);
    EXPECT_EQ(caption, QStringLiteral("Dateien ..."));
    EXPECT_EQ(add, QStringLiteral("Neu"));
    // Outer dialog first, then the one opened from it; the English numbers must not appear.
    EXPECT_EQ(f.s.dialogsRun, (std::vector<int>{291, 200}));
    EXPECT_TRUE(f.s.unexpectedDialogs.empty());
}
