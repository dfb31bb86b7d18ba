// The calibration window driven as the user drives it: menu commands through
// the frame, dialogs and file dialogs answered by scripts.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <cmath>
#include <filesystem>

#include "calibration/ui/calibrationwindow.h"
#include "calibration/ui/residualchart.h"
#include "files/core/keyvalue.h"
#include "platform/core/language.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/calibration_dialogs.h"
#include "resources/core/commandregister.h"
#include "resources/core/smoothing_dialogs.h"
#include "resources/ui/menus.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using elvano::resources::Command;

using namespace elvano::calibration;

using namespace elvano::calibration::ui;
using elvano::files::CalibrationPoint;
using elvano::platform::ui::test::ScriptedServices;

namespace {

// ln 10 cut to six decimals. The full value would move a lg M of 5 by about 2e-7, which the 1e-9
// tolerances below would not accept.
constexpr long double Ln10 = 2.302585L;

// Four polystyrene-like standards as a file lists them: decreasing volume.
const std::vector<CalibrationPoint>& standards()
{
    // Built once and shared by the tests, both as the content of the file and as the expected
    // values, so its order matters to the index arithmetic below.
    static const std::vector<CalibrationPoint> p = {{Real(14.0L), Real(3.52L)},
                                                    {Real(13.0L), Real(4.31L)},
                                                    {Real(12.0L), Real(5.08L)},
                                                    {Real(11.0L), Real(6.24L)}};
    return p;
}

// No separator is put between the two numbers, unlike the file the fixture writes, where a blank
// stands between them.
std::string lineOf(Real x, Real y) { return svx::formatSci(x) + svx::formatSci(y) + "\r\n"; }

// Every test builds its own fixture, with a fresh folder holding ps.kal, a shown frame and a list
// that collects the status texts of the windows it opens.
struct Fixture {
    ScriptedServices s;
    svxtest::TempDir dir;
    // Declared after the services and the folder, so the frame is destroyed before them.
    elvano::platform::ui::FrameWindow frame;
    std::vector<QString> status;
    std::string path;

    Fixture()
    {
        elvano::platform::setLanguageOffset(elvano::platform::English);
        frame.setMenuTemplate(elvano::resources::ui::frameMenu(elvano::platform::English), elvano::platform::English);
        frame.resize(1000, 800);
        frame.show();
        path = dir.file("ps.kal");
        elvano::files::writeCalibrationFile(path, standards(), elvano::files::CalibrationLayout::Dialog);
    }
    // The language is a global setting; without this a test that switches to German would change
    // the dialogs and texts of the tests after it.
    ~Fixture() { elvano::platform::setLanguageOffset(elvano::platform::English); }

    // The returned function keeps a pointer to this fixture, so it may be called only while the
    // fixture exists.
    StatusSink sink()
    {
        return [this](const QString& t) { status.push_back(t); };
    }
    // Gives null when the file cannot be shown. Otherwise the new window gets the focus, ready for
    // commands sent through the frame.
    CalibrationWindow* open(const std::string& p)
    {
        CalibrationWindow* w = openCalibrationWindow(&frame, QString::fromStdString(p), sink());
        if (w) w->setFocus();
        return w;
    }
    CalibrationWindow* open() { return open(path); }
    // The file's text as the window writes it: lines i = n..1.
    static std::string windowText(const CalibrationCurve& c)
    {
        std::string t;
        // The curve counts from 1 with the smallest volume first, while the file starts with the
        // largest, hence the loop downwards.
        for (Integer i = c.n; i >= 1; --i) t += lineOf(c.X[i], c.Y[i]);
        return t;
    }
};

// The id must belong to a series of the diagram, because the found pointer is dereferenced
// unchecked. Call it again after a command that may rebuild the series.
const elvano::chart::DiagramSeries& seriesOf(CalibrationWindow* w, Integer id) { return *w->diagram()->findSeries(id); }

TEST(CalibrationWindow, ShowsTheFileReversedAsALineWithCrossesOfTheStandards)
{
    Fixture f;
    // The count covers the whole process, so only its change is checked.
    const int before = elvano::platform::ui::dataWindowCount();
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before + 1);
    EXPECT_EQ(w->windowTitle(), QString::fromStdString(f.path) + QStringLiteral("Calib.- Data"));
    const CalibrationCurve& c = w->curve();
    ASSERT_EQ(c.n, 4);
    // Index 4 - i undoes the reversal: i = 1 is compared with the last standard, at 11 ml, and i =
    // 4 with the first, at 14 ml.
    for (Integer i = 1; i <= 4; ++i) EXPECT_TRUE(c.X[i].identical(standards()[static_cast<std::size_t>(4 - i)].volume));

    // Origins: Trunc(11) = 11 and Trunc(3.52) = 3; x range 3, y span
    // Round(6 - 3) = 3, y to Round(6.24 - 3.52) = 3.
    EXPECT_EQ(w->scaling().xOrigin, 11);
    EXPECT_EQ(w->scaling().yOrigin, 3);
    const elvano::chart::Diagram* d = w->diagram();
    EXPECT_EQ(d->xLabelOffset(), 11.0L);
    EXPECT_EQ(d->yLabelOffset(), 3.0L);
    // After the resize the user sees 0..x range + 1 and 0..y span + 1.
    EXPECT_EQ(d->xFrom(), 0.0L);
    // The x range is 14 - 11 = 3 and the y span 2.72 rounded to 3; one more on each gives 4.
    EXPECT_EQ(d->xTo(), 4.0L);
    EXPECT_EQ(d->yTo(), 4.0L);
    EXPECT_EQ(d->xIncrement(), 1.0L);
    EXPECT_EQ(d->yIncrement(), 1.0L);
    EXPECT_EQ(d->left(), 10);
    // A margin of 10 on either side makes up the 20.
    EXPECT_EQ(d->width(), w->width() - 20);
    // The captions of a curve of lg Mp over v.
    EXPECT_EQ(d->title(), QStringLiteral("Calibration"));
    EXPECT_EQ(d->xTitle(), QStringLiteral("v / ml"));
    EXPECT_EQ(d->yTitle(), QStringLiteral("lg Mp"));

    ASSERT_EQ(d->series().size(), 2u);
    const elvano::chart::DiagramSeries& line = seriesOf(w, w->dataSeries());
    const elvano::chart::DiagramSeries& cross = seriesOf(w, w->crossSeries());
    EXPECT_EQ(line.kind, elvano::chart::KindLine);
    EXPECT_EQ(line.pen.color(), QColor(0, 0, 255));
    EXPECT_EQ(line.pen.width(), 2);
    EXPECT_EQ(cross.kind, elvano::chart::KindCross);
    EXPECT_EQ(cross.size, 10);
    EXPECT_EQ(cross.pen.color(), QColor(255, 0, 0));
    // Both series hold values relative to the origins: the first point, 11 ml and 6.24, is stored
    // as 0 and 3.24. The points count from 0 and the curve from 1, hence i - 1.
    for (const elvano::chart::DiagramSeries* s : {&line, &cross}) {
        ASSERT_EQ(s->points.size(), 4u);
        for (Integer i = 1; i <= 4; ++i) {
            EXPECT_NEAR(s->points[static_cast<std::size_t>(i - 1)].X.value(), c.X[i] - 11.0L, 1e-11L);
            EXPECT_NEAR(s->points[static_cast<std::size_t>(i - 1)].Y.value(), c.Y[i] - 3.0L, 1e-11L);
        }
    }
    for (elvano::platform::ui::CommandId cmd :
         {Command::Transformation, Command::PolynomialFit, Command::SplineFit, Command::Save, Command::SaveAs,
          Command::Smoothing, Command::DiagramColour, Command::Copy, Command::Print, Command::ExportAscii})
        EXPECT_TRUE(f.frame.isCommandEnabled(cmd)) << cmd;
}

TEST(CalibrationWindow, FilesThatCannotBeShownOpenNoWindowAndSayWhy)
{
    // One file that must be refused: its name, its content and a part of the message expected for
    // it.
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const std::string good = lineOf(Real(12.0L), Real(5.0L));
    // The first case has valid content, so the extension alone causes the refusal. The others have
    // the right extension and fail by their content, at different stages of reading.
    const Case cases[] = {
        {"ps.txt", good, "Input File has unknown File Format !"},
        {"words.kal", "twelve five\r\n", "Input File has unknown File Format !"},
        {"empty.kal", "", "holds no calibration points"},
        // The format check reads four lines; the fifth is the reader's.
        {"late.kal", good + good + good + good + "oops\r\n", "could not be read"},
    };
    for (const Case& k : cases) {
        // A new fixture for each case, so the window list and the messages start empty.
        Fixture f;
        const std::string p = f.dir.file(k.name);
        svxtest::writeText(p, k.content);
        EXPECT_EQ(f.open(p), nullptr) << k.name;
        EXPECT_TRUE(f.frame.childWindows().empty()) << k.name;
        // One refusal gives one message, even where the format check passes and the reader fails
        // later.
        ASSERT_EQ(f.s.messages.size(), 1u) << k.name;
        EXPECT_TRUE(f.s.messages[0].text.contains(QString::fromUtf8(k.message))) << f.s.messages[0].text.toStdString();
    }
    Fixture f;
    // The file is never created, so this is the path of a failed open and not of wrong content.
    EXPECT_EQ(f.open(f.dir.file("missing.kal")), nullptr);
    EXPECT_EQ(f.s.lastMessage().caption, QStringLiteral("Input Error"));
}

TEST(CalibrationWindow, ShowCalibrationFunctionAsksForAKalFile)
{
    Fixture f;
    // The cancelled dialog comes first and must give no window; the second call then succeeds with
    // the answer queued after it.
    f.s.cancelFile();
    EXPECT_EQ(showCalibrationFunction(&f.frame), nullptr);
    f.s.answerFile(QString::fromStdString(f.path));
    CalibrationWindow* w = showCalibrationFunction(&f.frame);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->fileName(), QString::fromStdString(f.path));
    ASSERT_EQ(f.s.fileRequests.size(), 2u);
    // The request of the cancelled call: a request is recorded whether or not a file was chosen.
    const elvano::platform::ui::FileDialogRequest& r = f.s.fileRequests[0];
    EXPECT_EQ(r.mode, elvano::platform::ui::FileDialogRequest::Open);
    EXPECT_EQ(r.title, QStringLiteral("Calibration Files"));
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, QStringLiteral("Elvano 4 Windows Files"));
    EXPECT_EQ(r.filters[0].pattern, QStringLiteral("*.kal"));
}

TEST(CalibrationWindow, Command101OfTheMenuRunsTheLinearFit)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    // sendCommand returns the target that handled the command. The cast turns the window into the
    // same base pointer type for the comparison.
    EXPECT_EQ(f.frame.sendCommand(Command::NewCalibrationFile), static_cast<elvano::platform::ui::CommandTarget*>(w));
    EXPECT_TRUE(f.s.dialogsRun.empty());  // not the new-file dialog
    const CalibrationCurve& c = w->curve();
    // 11.0 .. 14.0 in steps of 0.2, then 14.2.
    ASSERT_EQ(c.n, 17);
    // The grid runs one step past the last standard: 11 + 15 * 0.2 = 14.0 is point 16, and point
    // 17 lies at 14.2.
    EXPECT_GT(c.X[17].value(), 14.0L);
    // The line now shows the fitted points; the crosses keep the standards.
    EXPECT_EQ(seriesOf(w, w->dataSeries()).points.size(), 17u);
    EXPECT_EQ(seriesOf(w, w->crossSeries()).points.size(), 4u);
    EXPECT_EQ(w->diagram()->series().size(), 2u);
    EXPECT_EQ(seriesOf(w, w->dataSeries()).pen.color(), QColor(0, 0, 255));
    // The fit's quality goes to the status strip.
    ASSERT_FALSE(f.status.empty());
    // Only the beginning of R² is fixed, since the standards lie close to a line but not on it.
    EXPECT_TRUE(f.status.back().startsWith(QStringLiteral("Linear fit: R² = 0.9"))) << f.status.back().toStdString();
    EXPECT_EQ(w->fitQualityText(), f.status.back());
    // The file is unchanged until saved.
    std::string before;
    // Built by hand with a blank between the numbers, as the fixture wrote the file; windowText
    // would give the other layout.
    for (const auto& p : standards()) before += svx::formatSci(p.volume) + " " + svx::formatSci(p.lgMp) + "\r\n";
    EXPECT_EQ(svxtest::readText(f.path), before);
}

TEST(CalibrationWindow, PolynomialAndSplineFitsReplaceThePoints)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    f.frame.sendCommand(Command::PolynomialFit);
    ASSERT_EQ(w->curve().n, 17);
    // The line through the two points of the smallest volumes.
    const long double s2 = (5.08L - 6.24L) / (12.0L - 11.0L);
    for (Integer i = 1; i <= 17; ++i)
        EXPECT_NEAR(w->curve().Y[i].value(), 6.24L + s2 * (w->curve().X[i] - 11.0L), 1e-9L) << i;
    f.frame.sendCommand(Command::SplineFit);
    // The spline starts from the 17 points that the polynomial left, up to 14.2 ml, so its grid
    // ends one step later, at 14.4 ml. Those points lie on a line, which is why R² comes out as 1.
    EXPECT_EQ(w->curve().n, 18);  // each fit works on the current points
    EXPECT_TRUE(f.status.back().startsWith(QStringLiteral("Splines: R² = 1.00000"))) << f.status.back().toStdString();
}

TEST(CalibrationWindow, AFitOnAFileInIncreasingOrderIsRefusedAndChangesNothing)
{
    Fixture f;
    // Since a window reverses what it reads, this file gives a curve with falling volumes in
    // memory, which the three fits do not accept.
    std::vector<CalibrationPoint> increasing(standards().rbegin(), standards().rend());
    const std::string p = f.dir.file("up.kal");
    elvano::files::writeCalibrationFile(p, increasing, elvano::files::CalibrationLayout::Dialog);
    CalibrationWindow* w = f.open(p);
    ASSERT_NE(w, nullptr);
    for (elvano::platform::ui::CommandId cmd :
         {Command::NewCalibrationFile, Command::PolynomialFit, Command::SplineFit}) {
        // Cleared on each pass, so the single message counted below belongs to this command.
        f.s.messages.clear();
        f.frame.sendCommand(cmd);
        ASSERT_EQ(f.s.messages.size(), 1u) << cmd;
        EXPECT_TRUE(f.s.messages[0].text.contains(QStringLiteral("increasing order"))) << cmd;
        EXPECT_EQ(f.s.messages[0].caption, QStringLiteral("Hint"));
        EXPECT_EQ(f.s.messages[0].flags, elvano::platform::ui::mb::IconExclamation);
        // Both the points and the drawn line keep the four standards after the refusal.
        ASSERT_EQ(w->curve().n, 4);
        EXPECT_EQ(seriesOf(w, w->dataSeries()).points.size(), 4u);
    }
}

TEST(CalibrationWindow, SaveAfterAFitWritesTheGridPointsInFileOrder)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    f.frame.sendCommand(Command::NewCalibrationFile);
    // Drops the text of the fit, so the count below covers the lines of the save alone.
    f.status.clear();
    f.frame.sendCommand(Command::Save);
    const CalibrationCurve& c = w->curve();
    EXPECT_EQ(svxtest::readText(f.path), Fixture::windowText(c));
    // Every 0.2 ml, largest volume first.
    const auto back = elvano::files::readCalibrationFile(f.path);
    ASSERT_EQ(back.size(), 17u);
    for (std::size_t i = 0; i < back.size(); ++i) {
        // The first line has i = 0 and 11 + 0.2 * 16 = 14.2 ml; the last has i = 16 and 11 ml.
        EXPECT_NEAR(back[i].volume.value(), 11.0L + 0.2L * static_cast<long double>(16 - i), 1e-10L) << i;
        // Point i of the file is point 17 - i of the curve. The comparison is exact, so the text
        // must carry enough digits to give back the same number.
        EXPECT_TRUE(back[i].lgMp.identical(c.Y[static_cast<long>(17 - i)])) << i;
    }
    // Saving reports one status line for each point, numbered from 1 in the order of writing.
    ASSERT_EQ(f.status.size(), 17u);
    EXPECT_EQ(f.status.front(), QStringLiteral("Saving Calibration Data      1"));
    EXPECT_EQ(f.status.back(), QStringLiteral("Saving Calibration Data     17"));

    // The file reads back to the same points in a new window.
    CalibrationWindow* again = f.open();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->curve().n, 17);
    for (Integer i = 1; i <= 17; ++i) {
        EXPECT_TRUE(again->curve().X[i].identical(c.X[i]));
        EXPECT_TRUE(again->curve().Y[i].identical(c.Y[i]));
    }
}

TEST(CalibrationWindow, SaveAsForcesTheKalExtensionAndKeepsTheWindowsFile)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    f.s.cancelFile();
    f.frame.sendCommand(Command::SaveAs);
    // The folder still holds one entry, the ps.kal of the fixture, so the cancelled command wrote
    // nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.dir.path()), {}), 1);
    f.s.answerFile(QString::fromStdString(f.dir.file("copy.txt")));
    f.frame.sendCommand(Command::SaveAs);
    EXPECT_EQ(svxtest::readText(f.dir.file("copy.kal")), Fixture::windowText(w->curve()));
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("copy.txt")));
    // Saving a copy does not move the window to the new file; a later Save would still write
    // ps.kal.
    EXPECT_EQ(w->fileName(), QString::fromStdString(f.path));
    ASSERT_EQ(f.s.fileRequests.size(), 2u);
    // Request 0 belongs to the cancelled attempt, request 1 to the one that saved.
    EXPECT_EQ(f.s.fileRequests[1].mode, elvano::platform::ui::FileDialogRequest::Save);
    EXPECT_TRUE(f.s.fileRequests[1].overwritePrompt);
    EXPECT_EQ(f.s.fileRequests[1].filters[0].pattern, QStringLiteral("*.kal"));
}

// The least-squares polynomial of a chosen degree: the degree dialog, the
// residual chart under the curve, R² and the largest deviation in the status
// strip, and the model saved beside the file by Save as; smoothing leaves no
// fitted model to save.
TEST(CalibrationWindow, LeastSquaresPolynomialShowsItsResidualsAndSavesItsModel)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->residualChart()->isHidden());
    f.s.onDialog(503, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.items(elvano::resources::PolynomialDegree), QStringList({"2", "3", "4", "5", "6", "7"}));
        // The list starts at degree 2, so index 1 is the preset degree 3 and index 0, chosen next,
        // is degree 2.
        EXPECT_EQ(d.currentIndex(elvano::resources::PolynomialDegree), 1);  // degree 3
        d.setCurrentIndex(elvano::resources::PolynomialDegree, 0);
        d.press(elvano::platform::IDOK);
    });
    // A copy and not a reference, because the fit replaces the points of the window and the
    // residuals refer to the standards from before.
    const CalibrationCurve before = w->curve();
    f.frame.sendCommand(Command::LeastSquaresFit);
    EXPECT_EQ(w->fittedModel(), "poly2");
    ASSERT_FALSE(w->residualChart()->isHidden());
    // Least-squares residuals of a quadratic are orthogonal to 1, v and v².
    const auto& res = w->residualChart()->residuals();
    // One residual for each standard, not for each point of the fitted grid.
    ASSERT_EQ(res.size(), 4u);
    long double s0 = 0, s1 = 0, s2 = 0, worst = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(res[i].volume, before.X[static_cast<long>(i + 1)].value());
        // The sums are zero except for rounding, which grows with each factor of v (up to 14), so
        // the tolerances below widen from 1e-9 to 1e-7.
        s0 += res[i].lgResidual;
        s1 += res[i].lgResidual * res[i].volume;
        s2 += res[i].lgResidual * res[i].volume * res[i].volume;
        worst = std::max(worst, std::fabs(res[i].lgResidual));
    }
    EXPECT_NEAR(s0, 0.0L, 1e-9L);
    EXPECT_NEAR(s1, 0.0L, 1e-8L);
    EXPECT_NEAR(s2, 0.0L, 1e-7L);
    // Three coefficients cannot meet four points here: the residuals are about 0.0205, -0.0615,
    // 0.0615 and -0.0205. Without this check an exact fit, or residuals left at zero, would pass
    // the sums as well.
    EXPECT_GT(worst, 1e-3L);
    EXPECT_TRUE(w->fitQualityText().startsWith(QStringLiteral("Least-squares polynomial (2): R² = ")))
        << w->fitQualityText().toStdString();
    // The status text gives the largest deviation with four decimals, here 0.0615, whatever its
    // sign.
    EXPECT_TRUE(w->fitQualityText().contains(QString::number(static_cast<double>(worst), 'f', 4)));
    EXPECT_TRUE(w->fitQualityText().contains(QStringLiteral("% of M")));
    ASSERT_FALSE(f.status.empty());
    EXPECT_EQ(f.status.back(), w->fitQualityText());
    // The chart shows red bars, below the curve.
    w->subWindow()->resize(800, 600);
    // The new size takes effect through events, so they are handled before the position of the
    // chart is read.
    QCoreApplication::processEvents();
    EXPECT_GT(w->residualChart()->geometry().top(), w->height() / 2);
    // grab() is not a const method of QWidget, while the window hands out its chart as const;
    // hence the cast.
    const QImage img = const_cast<ResidualChart*>(w->residualChart())->grab().toImage();
    int red = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // The limits leave room for blended edge pixels, and the count only has to show that
            // bars were drawn, not how large they are.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
        }
    EXPECT_GT(red, 20);
    // With the variable set, a picture of the window is stored for viewing; the result of the test
    // does not depend on it.
    if (const char* shot = std::getenv("ELVANO_CALIBRATION_SCREENSHOT")) w->grab().save(QString::fromUtf8(shot));

    f.s.answerFile(QString::fromStdString(f.dir.file("quadratic.kal")));
    f.frame.sendCommand(Command::SaveAs);
    // The model goes into a companion file with the same base name and the extension kalx.
    EXPECT_EQ(elvano::files::readKeyValue(f.dir.file("quadratic.kalx"), "calibration.model"),
              std::optional<std::string>("poly2"));
    // A spline, then smoothing: the smoothed points lie on no fitted curve.
    f.frame.sendCommand(Command::SplineFit);
    EXPECT_EQ(w->fittedModel(), "spline");
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); });  // grade 1
    f.frame.sendCommand(Command::Smoothing);
    ASSERT_TRUE(w->smoothed());
    EXPECT_EQ(w->fittedModel(), "");
    f.s.answerFile(QString::fromStdString(f.dir.file("smooth.kal")));
    f.frame.sendCommand(Command::SaveAs);
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("smooth.kal")));
    // With no model to record, Save as writes the points and creates no companion file.
    EXPECT_FALSE(std::filesystem::exists(f.dir.file("smooth.kalx")));
}

TEST(CalibrationWindow, AFailedSaveIsReportedAndKeepsThePoints)
{
    Fixture f;
    // A folder of its own for the file: removing it makes the write fail, while the folder of the
    // fixture stays usable.
    const std::string sub = f.dir.file("sub");
    std::filesystem::create_directory(sub);
    const std::string p = sub + "/ps.kal";
    elvano::files::writeCalibrationFile(p, standards(), elvano::files::CalibrationLayout::Dialog);
    CalibrationWindow* w = f.open(p);
    ASSERT_NE(w, nullptr);
    std::filesystem::remove_all(sub);
    // Called directly and not through the menu command, because the return value is part of what
    // is checked.
    EXPECT_FALSE(w->save());
    ASSERT_EQ(f.s.messages.size(), 1u);
    EXPECT_TRUE(f.s.messages[0].text.contains(QStringLiteral("could not be written")));
    EXPECT_EQ(f.s.messages[0].flags, elvano::platform::ui::mb::IconStop);
    // A failed save costs no data: the four points are still in the window and can be saved
    // elsewhere.
    EXPECT_EQ(w->curve().n, 4);
}

TEST(CalibrationWindow, TransformationSavesTheSampleCalibrationAndKeepsTheStandards)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    // A copy of the points before the transformations; w->curve() refers to the live ones and
    // could not show a change.
    const auto kept = std::make_unique<CalibrationCurve>(w->curve());
    // Builds a script that fills in the constants, standard first and then sample. It captures the
    // pointers by value; they point to string literals, so they are still valid when the dialog
    // runs later.
    const auto enter = [](const char* k1, const char* a1, const char* k2, const char* a2) {
        return [=](elvano::platform::ui::Dialog& d) {
            EXPECT_EQ(d.dialogTemplate().caption.en, QStringLiteral("Transformation"));
            d.setText(elvano::resources::TransformKStandard, QString::fromUtf8(k1));
            d.setText(elvano::resources::TransformAStandard, QString::fromUtf8(a1));
            d.setText(elvano::resources::TransformKSample, QString::fromUtf8(k2));
            d.setText(elvano::resources::TransformASample, QString::fromUtf8(a2));
            EXPECT_TRUE(d.press(elvano::platform::IDOK));
        };
    };

    // Equal constants: the saved calibration is the window's own.
    f.s.onDialog(502, enter("1.14E-4", "0.716", "1.14E-4", "0.716"));
    f.s.answerFile(QString::fromStdString(f.dir.file("same.kal")));
    f.frame.sendCommand(Command::Transformation);
    // Compared as text: with equal constants the new mass is (M^1.716)^(1/1.716) = M, and the
    // result must agree in every digit written.
    EXPECT_EQ(svxtest::readText(f.dir.file("same.kal")), Fixture::windowText(*kept));

    // Polystyrene to PMMA: the file holds lg M of equal hydrodynamic volume;
    // the window goes on showing the standards.
    f.s.onDialog(502, enter("1.14E-4", "0.716", "0.94E-4", "0.719"));
    f.s.answerFile(QString::fromStdString(f.dir.file("pmma.kal")));
    f.frame.sendCommand(Command::Transformation);
    const auto pmma = elvano::files::readCalibrationFile(f.dir.file("pmma.kal"));
    ASSERT_EQ(pmma.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const long double ms = std::exp(standards()[i].lgMp * Ln10);
        // Equal K * M^(1 + a) on both sides, solved for the sample mass; 1.716 and 1.719 are 1 +
        // a. For the first standard lg M goes from 3.52 to (0.0838 + 1.716 * 3.52) / 1.719, about
        // 3.563.
        const long double mx = std::pow(1.14e-4L * std::pow(ms, 1.716L) / 0.94e-4L, 1 / 1.719L);
        // Only the masses are transformed; the volumes are written unchanged and in the same
        // order.
        EXPECT_TRUE(pmma[i].volume.identical(standards()[i].volume));
        EXPECT_NEAR(pmma[i].lgMp.value(), std::log(mx) / Ln10, 1e-9L) << i;
    }
    for (Integer i = 1; i <= 4; ++i) EXPECT_TRUE(w->curve().Y[i].identical(kept->Y[i])) << i;
    // The dialog shows the constants entered last.
    f.s.onDialog(502, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.text(elvano::resources::TransformKSample), QStringLiteral("0.94E-4"));
        EXPECT_EQ(d.text(elvano::resources::TransformASample), QStringLiteral("0.719"));
        d.press(elvano::platform::IDCANCEL);
    });
    f.frame.sendCommand(Command::Transformation);
    // The two requests are those of the earlier saves.
    EXPECT_EQ(f.s.fileRequests.size(), 2u);  // Cancel asked for no file
    // Cancel in the file dialog saves nothing and also restores the points.
    f.s.onDialog(502, enter("1", "0.5", "2", "0.5"));
    f.s.cancelFile();
    f.frame.sendCommand(Command::Transformation);
    for (Integer i = 1; i <= 4; ++i) EXPECT_TRUE(w->curve().Y[i].identical(kept->Y[i])) << i;
    EXPECT_TRUE(f.s.messages.empty());
}

TEST(CalibrationWindow, TransformationInputIsCheckedBeforeTheDialogCloses)
{
    Fixture f;
    // Set before the window and its dialog open. The German dialog has the number 602, the English
    // one 502.
    elvano::platform::setLanguageOffset(elvano::platform::German);
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    f.s.onDialog(602, [](elvano::platform::ui::Dialog& d) {
        d.setText(elvano::resources::TransformKStandard, QStringLiteral("1e-4"));
        d.setText(elvano::resources::TransformAStandard, QStringLiteral("0.7"));
        d.setText(elvano::resources::TransformKSample, QStringLiteral("viel"));
        d.setText(elvano::resources::TransformASample, QStringLiteral("0.7"));
        // A refused OK returns false and the dialog stays open, so the script can correct one
        // field and run into the next check.
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        d.setText(elvano::resources::TransformKSample, QStringLiteral("0"));  // no logarithm of K_std / 0
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        // K is valid again before a is spoiled, so the third message can only come from the
        // exponent.
        d.setText(elvano::resources::TransformKSample, QStringLiteral("1e-4"));
        d.setText(elvano::resources::TransformASample, QStringLiteral("-1"));  // 1 + a = 0
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        d.press(elvano::platform::IDHELP);
        // Help is requested but does not end the dialog, so Cancel is still needed to leave it.
        EXPECT_FALSE(d.ended());
        d.press(elvano::platform::IDCANCEL);
    });
    f.frame.sendCommand(Command::Transformation);
    // One message for each refused OK, in the order of the script: no number, K of zero, 1 + a of
    // zero.
    ASSERT_EQ(f.s.messages.size(), 3u);
    EXPECT_EQ(f.s.messages[0].text, QStringLiteral("Ungültiges EingabeFormat !"));
    EXPECT_EQ(f.s.messages[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(f.s.messages[0].flags, elvano::platform::ui::mb::IconExclamation);
    EXPECT_TRUE(f.s.messages[1].text.contains(QStringLiteral("K")));
    EXPECT_TRUE(f.s.messages[2].text.contains(QStringLiteral("1 + a")));
    EXPECT_EQ(f.s.helpTopics.size(), 1u);
    EXPECT_TRUE(f.s.fileRequests.empty());
}

TEST(CalibrationWindow, SmoothingAddsAGreenCurveOfTheSmoothedPoints)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    f.frame.sendCommand(Command::NewCalibrationFile);  // 17 points to smooth
    // Copied before smoothing, because smoothing changes the points of the window itself.
    const auto before = std::make_unique<CalibrationCurve>(w->curve());
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        EXPECT_EQ(d.text(elvano::resources::SmoothGradeText), QStringLiteral("1"));
        EXPECT_EQ(d.scrollPos(elvano::resources::SmoothGradeScroll), 1);
        // Starts from grade 1: the first step reaches 0, and the second must not go below it.
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::LineLeft);
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::LineLeft);  // stays at 0
        EXPECT_EQ(d.text(elvano::resources::SmoothGradeText), QStringLiteral("0"));
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::Thumb, 95);
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::PageRight);  // clamped to 100
        EXPECT_EQ(d.text(elvano::resources::SmoothGradeText), QStringLiteral("100"));
        EXPECT_EQ(d.scrollPos(elvano::resources::SmoothGradeScroll), 100);
        // Leaves the upper limit again; 6 is the grade that OK applies to the 17 points.
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::Thumb, 6);
        EXPECT_TRUE(d.press(elvano::platform::IDOK));
    });
    f.frame.sendCommand(Command::Smoothing);
    EXPECT_TRUE(w->smoothed());
    // The smoothed curve is added behind the line and the crosses, so back() finds it.
    ASSERT_EQ(w->diagram()->series().size(), 3u);
    const elvano::chart::DiagramSeries& green = w->diagram()->series().back();
    EXPECT_EQ(green.pen.color(), QColor(0, 255, 0));
    EXPECT_EQ(green.pen.width(), 2);
    EXPECT_EQ(green.kind, elvano::chart::KindLine);
    ASSERT_EQ(green.points.size(), 17u);
    // A straight line is kept by the smoothing.
    for (Integer i = 1; i <= 17; ++i) {
        EXPECT_NEAR(w->curve().Y[i].value(), before->Y[i].value(), 1e-9L) << i;
        // The drawn points are again relative to the y origin, here 3.
        EXPECT_NEAR(green.points[static_cast<std::size_t>(i - 1)].Y.value(), w->curve().Y[i] - 3.0L, 1e-11L);
    }

    // Cancel, and OK with grade 0, add nothing.
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDCANCEL); });
    f.frame.sendCommand(Command::Smoothing);
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        // A page to the left takes the grade to its lower limit of 0, where OK has nothing to
        // smooth.
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::PageLeft);
        d.press(elvano::platform::IDOK);
    });
    f.frame.sendCommand(Command::Smoothing);
    // Still the series of the first smoothing: neither dialog added another one.
    EXPECT_EQ(w->diagram()->series().size(), 3u);
}

TEST(CalibrationWindow, SmoothingChangesTheStandardsNotOnALine)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    const auto before = std::make_unique<CalibrationCurve>(w->curve());
    f.s.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        d.scroll(elvano::resources::SmoothGradeScroll, elvano::platform::ui::Scroll::Thumb, 3);
        d.press(elvano::platform::IDOK);
    });
    f.frame.sendCommand(Command::Smoothing);
    // The standards off the line through the end points move.
    EXPECT_GT(std::fabs(w->curve().Y[2].value() - before->Y[2].value()), 1e-3L);
}

TEST(CalibrationWindow, SignalCommandsAndTheMergeMessageAreAcceptedAndIgnored)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    for (elvano::platform::ui::CommandId cmd :
         {Command::StartCalculation, Command::ShowNoiseStatistics, Command::StatisticsCalculation, Command::GaussianFit,
          Command::CurveTool4, Command::SetMarkers}) {
        // Getting the window back as the target means it took the command; the checks after the
        // loop show that nothing came of it.
        EXPECT_EQ(f.frame.sendCommand(cmd), static_cast<elvano::platform::ui::CommandTarget*>(w)) << cmd;
    }
    // The window reports the message as handled, although its points and series stay as they are.
    EXPECT_TRUE(w->onMessage(0x2710, 0, 0));
    EXPECT_EQ(w->curve().n, 4);
    EXPECT_EQ(w->diagram()->series().size(), 2u);
    EXPECT_TRUE(f.s.messages.empty());
    EXPECT_TRUE(f.s.dialogsRun.empty());
}

TEST(CalibrationWindow, ADiagramColourRebuildsTheLineFromTheCurrentPoints)
{
    Fixture f;
    CalibrationWindow* w = f.open();
    ASSERT_NE(w, nullptr);
    // After the fit the line has 17 points and the file still 4, so the count below tells which of
    // them the rebuilt line was made from.
    f.frame.sendCommand(Command::NewCalibrationFile);
    // The answer to the colour dialog is queued before the command that opens it.
    f.s.colorAnswers.push_back(QColor(128, 0, 64));
    f.frame.sendCommand(Command::DiagramColour);
    // Looked up after the command, since the colour change rebuilds the series.
    const elvano::chart::DiagramSeries& line = seriesOf(w, w->dataSeries());
    EXPECT_EQ(line.pen.color(), QColor(128, 0, 64));
    ASSERT_EQ(line.points.size(), 17u);
    for (Integer i = 1; i <= 17; ++i) {
        EXPECT_NEAR(line.points[static_cast<std::size_t>(i - 1)].X.value(), w->curve().X[i] - 11.0L, 1e-11L);
        EXPECT_NEAR(line.points[static_cast<std::size_t>(i - 1)].Y.value(), w->curve().Y[i] - 3.0L, 1e-11L);
    }
    // The new colour applies to the line; the crosses keep their red.
    EXPECT_EQ(seriesOf(w, w->crossSeries()).pen.color(), QColor(255, 0, 0));
}

TEST(CalibrationWindow, ClosingTheLastOneGreysTheCalibrationCommands)
{
    Fixture f;
    const int before = elvano::platform::ui::dataWindowCount();
    CalibrationWindow* a = f.open();
    CalibrationWindow* b = f.open();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CalibrationWindow::openCount(), 2);
    EXPECT_TRUE(a->closeWindow());
    // A closed window is deleted later through a posted event. No event loop runs here, so the
    // event is delivered by hand; from then on a must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One calibration window is still open, so its commands have to stay available.
    EXPECT_TRUE(f.frame.isCommandEnabled(Command::PolynomialFit));
    EXPECT_TRUE(b->closeWindow());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (elvano::platform::ui::CommandId cmd : {Command::Transformation, Command::PolynomialFit, Command::SplineFit})
        EXPECT_FALSE(f.frame.isCommandEnabled(cmd)) << cmd;
    EXPECT_EQ(CalibrationWindow::openCount(), 0);
    // The count is back at its value from the start, so both windows have signed off.
    EXPECT_EQ(elvano::platform::ui::dataWindowCount(), before);
}

}  // namespace

namespace {

// The print curves of a window, taken as the print command takes them.
class PrintProbe : public CalibrationWindow {
public:
    using CalibrationWindow::addPrintCurves;
    using CalibrationWindow::CalibrationWindow;
};

TEST(CalibrationWindow, PrintsEveryCurveWithThePrinterPenAndTheStandardsAsCrosses)
{
    Fixture f;
    const auto curve = std::make_unique<CalibrationCurve>(readCalibrationCurve(f.path));
    // Created directly and not through openCalibrationWindow, because a PrintProbe is needed; the
    // frame then gets it as a child and the test does not delete it.
    auto* w = new PrintProbe(&f.frame, QString::fromStdString(f.path), *curve);
    f.frame.addChild(w);
    w->setFocus();
    // After the fit the line has 17 points and the crosses 4, so curves that were mixed up would
    // show in the point counts.
    f.frame.sendCommand(Command::NewCalibrationFile);
    elvano::chart::ui::PrintDiagram page(w, 100, 100, 3000, 2000, Real(11), Real(3), Real(3), Real(3), Real(2.5L),
                                         Real(1), elvano::chart::StandardFlags, elvano::chart::AxisNumeric, "", "", "",
                                         EdArray{}, 0, w->printer());
    const QPen pen(QColor(0, 0, 0), 1);
    w->addPrintCurves(page, pen);
    const auto& screen = w->diagram()->series();
    ASSERT_EQ(page.series().size(), screen.size());
    for (std::size_t i = 0; i < screen.size(); ++i) {
        const elvano::chart::DiagramSeries& p = page.series()[i];
        // Every curve takes the pen handed in, the crosses included, whatever its colour on the
        // screen.
        EXPECT_EQ(p.pen.color(), QColor(0, 0, 0));
        EXPECT_EQ(p.kind, screen[i].kind);
        ASSERT_EQ(p.points.size(), screen[i].points.size());
        for (std::size_t k = 0; k < p.points.size(); ++k) {
            // Printed points equal those on the screen exactly, so they are relative to the same
            // origins and must not be shifted a second time.
            EXPECT_TRUE(p.points[k].X.identical(screen[i].points[k].X));
            EXPECT_TRUE(p.points[k].Y.identical(screen[i].points[k].Y));
        }
    }
    const auto cross =
        std::find_if(page.series().begin(), page.series().end(),
                     [](const elvano::chart::DiagramSeries& s) { return s.kind == elvano::chart::KindCross; });
    ASSERT_NE(cross, page.series().end());
    // Integer arithmetic from left to right: 2540 / 72 gives 35. Dividing 254 by 72 first would
    // give 3 and a size of 30.
    EXPECT_EQ(cross->size, 10 * 254 / 72);
    EXPECT_EQ(cross->points.size(), 4u);
}

}  // namespace
