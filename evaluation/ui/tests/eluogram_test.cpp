// The eluogram windows run offscreen on simulated samples with scripted
// dialogs: "Select Baseline Type", the results dialogs, the export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>

#include "evaluation/core/broadening.h"
#include "evaluation/core/reportpdf.h"
#include "evaluation/core/resultexport.h"
#include "evaluation/tests/fixture.h"
#include "evaluation/ui/eluogramwindow.h"
#include "evaluation/ui/signalhooks.h"
#include "files/core/family.h"
#include "files/core/keyvalue.h"
#include "files/core/scicolumns.h"
#include "files/core/textfile.h"
#include "platform/testing/scripted.h"
#include "resources/core/broadening_dialogs.h"
#include "resources/core/commandregister.h"
#include "resources/core/evaluation_dialogs.h"
#include "resources/ui/signals_dialogs.h"
#include "shell/ui/svxframe.h"
#include "signals/ui/signalwindow.h"
#include "types/scitext.h"

using elvano::resources::Command;

using namespace elvano::evaluation;

using namespace elvano::evaluation::ui;
using elvano::platform::IDOK;
using elvano::platform::ui::Dialog;

namespace {

struct Fixture {
    svxtest::TempDir dir;
    elvano::platform::ui::test::ScriptedServices services;
    std::unique_ptr<elvano::shell::ui::SvxFrame> frame;
    evaltest::Sample sample;
    explicit Fixture(const std::string& name = "demo")
    {
        frame = std::make_unique<elvano::shell::ui::SvxFrame>(QString::fromStdString(dir.path().string()));
        frame->resize(1000, 800);
        frame->show();
        sample = evaltest::makeSample(dir, name);
    }
    std::string companion(std::string_view ext) const { return elvano::files::companionPath(sample.qzc, ext); }
};

// Start Calculation on the concentration signal: the baseline type is chosen
// in its dialog, the results dialog shows the averages, the window shows
// signal and baseline and the files are written.
TEST(EluogramWindow, ConcentrationRunWithScriptedDialogs)
{
    Fixture f("Demo");
    int typeShown = 0;
    f.services.onDialog(131, [&](Dialog& d) {
        ++typeShown;
        EXPECT_EQ(d.checkState(102), 1);
        EXPECT_EQ(d.checkState(122), 1);
        d.setCheck(105, 1);  // left: y = a + bx + cx²
        d.press(IDOK);
    });
    std::map<int, QString> shown;
    f.services.onDialog(133, [&](Dialog& d) {
        for (int id : {elvano::resources::ResultInputFile, elvano::resources::ResultCalibrationFile,
                       elvano::resources::ResultPeakStart, elvano::resources::ResultPeakEnd,
                       elvano::resources::ResultMn, elvano::resources::ResultMw, elvano::resources::ResultMz,
                       elvano::resources::ResultMwMn, elvano::resources::ResultMzMw})
            shown[id] = d.text(id);
        shown[0] = d.windowTitle();
        d.press(IDOK);
    });
    elvano::evaluation::ui::EluogramWindow* w =
        elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(f.sample));
    ASSERT_NE(w, nullptr) << (f.services.messages.empty() ? "" : f.services.messages.back().text.toStdString());
    EXPECT_EQ(typeShown, 1);
    const EvaluationResult& r = w->result();
    EXPECT_EQ(r.leftModel, 4);
    EXPECT_EQ(r.rightModel, 5);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Eluogram"));
    EXPECT_NEAR_REL(r.Mw.value(), f.sample.truth.Mw, 0.01L);
    EXPECT_EQ(shown[elvano::resources::ResultMw], QString::fromStdString(svx::formatFixed(r.Mw.value(), 10, 0)));
    EXPECT_EQ(shown[elvano::resources::ResultMw].size(), 10);
    EXPECT_EQ(shown[elvano::resources::ResultMwMn], QString::fromStdString(svx::formatFixed(r.pdMw(), 1, 5)));
    EXPECT_EQ(shown[elvano::resources::ResultPeakStart], QString::fromStdString(svx::formatFixed(r.vA.value(), 1, 2)));
    // A calibration of narrow standards is no universal calibration.
    EXPECT_EQ(shown[0], QStringLiteral("Calibration - Results"));
    // The files as they are on disk.
    EXPECT_EQ(shown[elvano::resources::ResultInputFile], QString::fromStdString(f.sample.qzc));
    EXPECT_TRUE(QFileInfo::exists(shown[elvano::resources::ResultInputFile]));
    EXPECT_TRUE(QFileInfo::exists(shown[elvano::resources::ResultCalibrationFile]))
        << shown[elvano::resources::ResultCalibrationFile].toStdString();
    for (std::string_view e : {elvano::files::ext::ElutionVolume, elvano::files::ext::Eluogram,
                               elvano::files::ext::Distribution, elvano::files::ext::ConcResults})
        EXPECT_TRUE(std::filesystem::exists(f.companion(e))) << e;

    // The chart: signal and baseline, each with a point per region point, on
    // the axes of the normalised concentration signal.
    elvano::chart::Diagram* d = w->diagram();
    ASSERT_NE(d, nullptr);
    EXPECT_NE(w->baselineSeries(), w->dataSeries());
    EXPECT_EQ(w->scaling().title, std::string("Normalized Concentration Signal"));
    w->subWindow()->resize(800, 600);
    QApplication::processEvents();
    const QImage img = w->renderChart();
    int red = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++red;
            if (c.blue() > 200 && c.red() < 60 && c.green() < 60) ++blue;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(blue, 50);
    if (const char* shot = std::getenv("ELVANO_EVAL_SCREENSHOT")) img.save(QString::fromUtf8(shot));

    // Export Ascii: the three columns v, Y, B; the name is kept.
    const std::string out = f.dir.file("export.txt");
    f.services.answerFile(QString::fromStdString(out));
    w->runCommand(Command::ExportAscii);
    const auto columns = elvano::files::readSciColumns(out, 3);
    ASSERT_EQ(columns.size(), 3u);
    ASSERT_EQ(static_cast<long>(columns[0].size()), r.n());
    for (long i = 0; i < r.n(); ++i) {
        EXPECT_EQ(columns[0][i], r.v[i]);
        EXPECT_EQ(columns[1][i], r.y[i]);
        EXPECT_EQ(columns[2][i], r.b[i]);
    }
    EXPECT_EQ(w->fileNameField(), out);
}

// The sample's calibration model and Mark-Houwink exponent: the results
// dialog shows Mp, Mv and the model below the averages; without an exponent
// it says that Mv needs one.
TEST(EluogramWindow, ResultsShowMpMvAndTheModel)
{
    Fixture f;
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    std::map<int, QString> shown;
    f.services.onDialog(133, [&](Dialog& d) {
        for (int id : {elvano::resources::ResultMp, elvano::resources::ResultMv, elvano::resources::ResultModel})
            shown[id] = d.text(id);
        d.press(IDOK);
    });
    svxtest::writeText(f.companion(".setx"), "calibration.model = spline\r\nmark-houwink.a = 0.7\r\n");
    elvano::evaluation::ui::EluogramWindow* w =
        elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(f.sample));
    ASSERT_NE(w, nullptr) << (f.services.messages.empty() ? "" : f.services.messages.back().text.toStdString());
    const EvaluationResult& r = w->result();
    ASSERT_TRUE(r.Mv);
    // A log-normal sample: Mp = Mw / sqrt(Mw/Mn).
    EXPECT_NEAR_REL(r.Mp.value(), f.sample.truth.Mw / std::sqrt(f.sample.truth.Mw / f.sample.truth.Mn), 0.01L);
    EXPECT_EQ(shown[elvano::resources::ResultMp], QString::fromStdString(svx::formatFixed(r.Mp.value(), 10, 0)));
    EXPECT_EQ(shown[elvano::resources::ResultMv], QString::fromStdString(svx::formatFixed(r.Mv->value(), 10, 0)));
    EXPECT_EQ(shown[elvano::resources::ResultModel], QStringLiteral("Natural spline"));
    EXPECT_TRUE(std::filesystem::exists(f.companion(".qzwx")));

    svxtest::writeText(f.companion(".setx"), "# none\r\n");
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    f.services.onDialog(133, [&](Dialog& d) {
        for (int id : {elvano::resources::ResultMp, elvano::resources::ResultMv, elvano::resources::ResultModel})
            shown[id] = d.text(id);
        d.press(IDOK);
    });
    ASSERT_NE(elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(f.sample)), nullptr);
    EXPECT_EQ(shown[elvano::resources::ResultMv], QStringLiteral("(no Mark-Houwink exponent a)"));
    EXPECT_EQ(shown[elvano::resources::ResultModel], QStringLiteral("Straight line"));
}

// File, Export Results: the four tables of the window's evaluation in the
// folder chosen, the results with the window's numbers.
TEST(EluogramWindow, ExportResultsWritesTheTablesOfTheEvaluation)
{
    Fixture f;
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    elvano::evaluation::ui::EluogramWindow* w =
        elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(f.sample));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(f.frame->isCommandEnabled(elvano::evaluation::ui::CmExportResults));
    std::filesystem::create_directory(f.dir.path() / "out");
    f.services.answerFile(QString::fromStdString(f.dir.file("out/anything.csv")));
    w->runCommand(elvano::evaluation::ui::CmExportResults);
    ASSERT_EQ(f.services.fileRequests.size(), 1u);
    EXPECT_EQ(f.services.fileRequests[0].fileName, QStringLiteral("demo.results.csv"));
    const EvaluationResult& r = w->result();
    for (const char* e : {".results.csv", ".results.json", ".distribution.csv", ".slices.csv"})
        EXPECT_TRUE(std::filesystem::exists(f.dir.file(std::string("out/demo") + e))) << e;
    const std::string csv = svxtest::readText(f.dir.file("out/demo.results.csv"));
    const std::string row = csv.substr(csv.find('\n') + 1);
    EXPECT_NE(row.find("," + exportNumber(r.Mn.value()) + "," + exportNumber(r.Mw.value()) + "," +
                       exportNumber(r.Mz.value()) + ","),
              std::string::npos)
        << row;
    // One slice line per point of the peak region, after the header.
    const std::string slices = svxtest::readText(f.dir.file("out/demo.slices.csv"));
    EXPECT_EQ(static_cast<long>(std::count(slices.begin(), slices.end(), '\n')), r.n() + 1);
    EXPECT_TRUE(f.services.lastMessage().text.contains(QStringLiteral("demo.slices.csv")));

    // The PDF page: a complete PDF file, and the page as painted holds the
    // blue signal and red baseline, the green limits and the red crosses of
    // the calibration, each in its own panel.
    const std::string pdf = svxtest::readText(f.dir.file("out/demo.report.pdf"));
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    QImage page(900, 1270, QImage::Format_RGB32);
    page.fill(Qt::white);
    std::array<QRectF, 3> boxes;
    {
        QPainter painter(&page);
        boxes = elvano::evaluation::paintAnalysisReport(painter, QRectF(20, 20, 860, 1230), r, resultRecord(r),
                                                        elvano::files::readCalibrationFile(r.calibrationFile),
                                                        elvano::platform::English);
    }
    auto count = [&](const QRectF& box, auto pred) {
        int n = 0;
        for (int y = static_cast<int>(box.top()); y < static_cast<int>(box.bottom()); ++y)
            for (int x = static_cast<int>(box.left()); x < static_cast<int>(box.right()); ++x)
                n += pred(page.pixelColor(x, y)) ? 1 : 0;
        return n;
    };
    auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
    auto red = [](const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    auto green = [](const QColor& c) { return c.green() > 120 && c.red() < 60 && c.blue() < 60; };
    if (const char* shot = std::getenv("ELVANO_REPORT_SCREENSHOT")) page.save(QString::fromUtf8(shot));
    const bool enabledBeforeClose = f.frame->isCommandEnabled(elvano::evaluation::ui::CmExportResults);
    EXPECT_GT(count(boxes[0], blue), 300);  // the signal
    EXPECT_GT(count(boxes[0], red), 300);   // the baseline across the region
    EXPECT_GT(count(boxes[0], green), 40);  // vA and vB
    EXPECT_GT(count(boxes[1], blue), 300);  // the distribution
    EXPECT_EQ(count(boxes[1], red), 0);
    EXPECT_GT(count(boxes[2], red), 20);    // the standards
    EXPECT_GT(count(boxes[2], blue), 100);  // joined by the curve

    // Without an eluogram window the command is grey again.
    EXPECT_TRUE(enabledBeforeClose);
    w->subWindow()->close();
    QApplication::processEvents();
    EXPECT_FALSE(f.frame->isCommandEnabled(elvano::evaluation::ui::CmExportResults));
}

// The light-scattering eluogram after the concentration one: dialog 134 with
// the integral; without the concentration result a message and no window.
TEST(EluogramWindow, LightScatteringRun)
{
    Fixture f;
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    int lallsResults = 0;
    QString integral, limitsUsed;
    f.services.onDialog(134, [&](Dialog& d) {
        ++lallsResults;
        integral = d.text(elvano::resources::ResultIntegral);
        limitsUsed = d.text(elvano::resources::ResultLimitsUsed);
        d.press(IDOK);
    });
    EXPECT_EQ(elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::lallsInput(f.sample)), nullptr);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_TRUE(f.services.messages[0].text.contains(QStringLiteral("demo.qzx")));
    EXPECT_FALSE(std::filesystem::exists(f.companion(elvano::files::ext::LallsResults)));

    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    ASSERT_NE(elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(f.sample)), nullptr);
    elvano::evaluation::ui::EluogramWindow* w =
        elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::lallsInput(f.sample));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lalls Signal "));
    EXPECT_EQ(lallsResults, 1);
    EXPECT_EQ(integral, QString::fromStdString(svx::formatFixed(w->result().integral.value(), 10, 0)));
    EXPECT_NEAR_REL(w->result().Mw.value(), f.sample.truth.Mw, 0.03L);
    EXPECT_TRUE(std::filesystem::exists(f.companion(elvano::files::ext::LallsResults)));
    // The dialog says which limits the averages were taken over.
    EXPECT_EQ(w->result().averageSource, LimitsSource::Concentration);
    EXPECT_EQ(limitsUsed, QString::fromStdString(limitsUsedText(w->result(), 0)));
    EXPECT_TRUE(limitsUsed.contains(QStringLiteral("concentration"))) << limitsUsed.toStdString();
}

// Set Markers in an eluogram window: the peak limits typed into dialog 136
// give the evaluation over exactly those limits (the same as the evaluation
// run on its own with them), the lines move there, the files are replaced;
// limits that are not numbers are refused and the result stays.
TEST(EluogramWindow, PeakLimitsTypedAndEvaluatedAgain)
{
    Fixture f;
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    elvano::evaluation::ui::EluogramWindow* w =
        elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(f.sample));
    ASSERT_NE(w, nullptr);
    QString shownStart, shownEnd;
    f.services.onDialog(136, [&](Dialog& d) {
        EXPECT_EQ(d.text(elvano::resources::LimitsStart),
                  QString::fromStdString(svx::formatFixed(w->result().vA.value(), 1, 3)));
        d.setText(elvano::resources::LimitsStart, QStringLiteral("11.5"));
        d.setText(elvano::resources::LimitsEnd, QStringLiteral(" 16.25"));
        d.press(IDOK);
    });
    f.services.onDialog(133, [&](Dialog& d) {
        shownStart = d.text(elvano::resources::ResultPeakStart);
        shownEnd = d.text(elvano::resources::ResultPeakEnd);
        d.press(IDOK);
    });
    w->runCommand(Command::SetMarkers);
    EXPECT_TRUE(f.services.unexpectedDialogs.empty());
    const EvaluationResult& r = w->result();
    EXPECT_EQ(r.vA.value(), Real(11.5L).value());
    EXPECT_EQ(r.vB.value(), Real(16.25L).value());
    EXPECT_EQ(shownStart, QStringLiteral("11.50"));
    EXPECT_EQ(shownEnd, QStringLiteral("16.25"));
    EvaluationInput in = evaltest::concInput(f.sample);
    in.userLimits = PeakLimits{Real(11.5L), Real(16.25L)};
    const EvaluationResult direct = evaluate(in);
    EXPECT_EQ(r.Mn.value(), direct.Mn.value());
    EXPECT_EQ(r.Mw.value(), direct.Mw.value());
    EXPECT_NE(r.Mn.value(), Real(0).value());
    const std::vector<std::string> qzw = elvano::files::readTextLines(f.companion(elvano::files::ext::ConcResults));
    ASSERT_GE(qzw.size(), 3u);
    EXPECT_NE(qzw[2].find("11.500 16.250"), std::string::npos) << qzw[2];
    // The limit lines stand at the new limits.
    elvano::chart::Diagram* d = w->diagram();
    ASSERT_NE(d, nullptr);
    w->subWindow()->resize(800, 600);
    QApplication::processEvents();
    for (int k = 0; k < 2; ++k) {
        const std::optional<int> x = w->limitColumn(k);
        ASSERT_TRUE(x);
        EXPECT_EQ(*x, d->XToPixel(Real((k == 0 ? 11.5L : 16.25L) - w->scaling().xOrigin)));
    }

    // Dragging the end line to the right evaluates again up to where it is
    // let go.
    const int from = *w->limitColumn(1);
    const int to = from + 40;
    const long double target = d->XToValue(static_cast<Integer>(to)) + w->scaling().xOrigin;
    f.services.onDialog(133, [](Dialog& dlg) { dlg.press(IDOK); });
    const int row = d->originY() - 20;
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(from + 2, row));
    QTest::mouseMove(w, QPoint(to, row));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(to, row));
    EXPECT_EQ(w->result().vA.value(), Real(11.5L).value());
    EXPECT_NEAR(w->result().vB.value(), target, 0.0006L);
    EXPECT_GT(w->result().vB.value(), 16.25L);

    const std::size_t messages = f.services.messages.size();
    f.services.onDialog(136, [](Dialog& d) {
        d.setText(elvano::resources::LimitsStart, QStringLiteral("eleven"));
        d.press(IDOK);
    });
    w->runCommand(Command::SetMarkers);
    ASSERT_EQ(f.services.messages.size(), messages + 1);
    EXPECT_TRUE(f.services.messages.back().text.contains(QStringLiteral("eleven")));
    EXPECT_EQ(w->result().vA.value(), Real(11.5L).value());
}

// A bimodal sample: the hint before the results names the second peak left
// out; limits typed around both peaks evaluate it whole, without the hint.
TEST(EluogramWindow, SecondPeakIsNamedAndTakenInByTypedLimits)
{
    Fixture f;
    SimulationParameters p;
    p.Mw = 500000;
    p.dispersity = 1.1L;
    p.secondWeight = 0.5L;
    p.secondMw = 20000;
    p.secondDispersity = 1.1L;
    const evaltest::Sample s = evaltest::makeSample(f.dir, "bimodal", p);
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    elvano::evaluation::ui::EluogramWindow* w =
        elvano::evaluation::ui::runEluogram(f.frame.get(), evaltest::concInput(s));
    ASSERT_NE(w, nullptr);
    auto hints = [&] {
        int n = 0;
        for (const auto& m : f.services.messages)
            if (m.caption == QStringLiteral("Hint") && m.text.contains(QStringLiteral("A further peak"))) ++n;
        return n;
    };
    EXPECT_EQ(hints(), 1);
    ASSERT_EQ(w->result().sidePeaks.size(), 1u);
    const Real end = Real(w->result().sidePeaks[0].to.value() + 0.3L);
    f.services.onDialog(136, [&](Dialog& d) {
        d.setText(elvano::resources::LimitsEnd, QString::fromStdString(svx::formatFixed(end.value(), 1, 3)));
        d.press(IDOK);
    });
    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    w->runCommand(Command::SetMarkers);
    EXPECT_EQ(hints(), 1);
    EXPECT_TRUE(w->result().sidePeaks.empty());
    EXPECT_NEAR_REL(w->result().Mw.value(), s.truth.Mw, 0.01L);
    EXPECT_NEAR_REL(w->result().Mn.value(), s.truth.Mn, 0.01L);
}

// The setting peakGap reaches Start Calculation of the signal window: with a
// gap of 1 ml the dip between the two peaks of a bimodal sample does not end
// the peak, and the whole sample is evaluated without a hint.
TEST(EluogramWindow, PeakGapSettingBridgesTheDipOfABimodalSample)
{
    Fixture f;
    SimulationParameters p;
    p.Mw = 500000;
    p.dispersity = 1.1L;
    p.secondWeight = 0.5L;
    p.secondMw = 20000;
    p.secondDispersity = 1.1L;
    const evaltest::Sample s = evaltest::makeSample(f.dir, "bimodal", p);
    QSettings().setValue(QStringLiteral("peakGap"), 1.0);
    elvano::evaluation::ui::installEluogramCommands();
    std::unique_ptr<elvano::signals::ui::SignalWindow> owned =
        elvano::signals::ui::SignalWindow::load(f.frame.get(), QString::fromStdString(s.qzc),
                                                elvano::signals::SignalKind::Concentration, 0);
    elvano::signals::ui::SignalWindow* signal = owned.release();
    f.frame->addChild(signal);
    f.services.onDialog(130, [&](Dialog& d) {
        f.services.answerFile(QString::fromStdString(s.kal));
        d.press(elvano::resources::ui::ConcCalibrationButton);
        d.press(IDOK);
    });
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    signal->route(Command::StartCalculation);
    QSettings().remove(QStringLiteral("peakGap"));
    elvano::evaluation::ui::EluogramWindow* eluogram = nullptr;
    for (elvano::platform::ui::MdiChild* c : f.frame->childWindows())
        if (auto* e = dynamic_cast<elvano::evaluation::ui::EluogramWindow*>(c)) eluogram = e;
    ASSERT_NE(eluogram, nullptr);
    EXPECT_TRUE(eluogram->result().sidePeaks.empty());
    EXPECT_NEAR_REL(eluogram->result().Mw.value(), s.truth.Mw, 0.01L);
    EXPECT_NEAR_REL(eluogram->result().Mn.value(), s.truth.Mn, 0.01L);
}

// A failed evaluation (a missing calibration file) is reported, opens no
// window and writes nothing.
TEST(EluogramWindow, FailureIsReported)
{
    Fixture f;
    EvaluationInput in = evaltest::concInput(f.sample);
    in.calibrationFile = f.dir.file("none.kal");
    const std::size_t before = f.frame->childWindows().size();
    EXPECT_EQ(elvano::evaluation::ui::runEluogram(f.frame.get(), in), nullptr);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_TRUE(f.services.messages[0].text.contains(QStringLiteral("none.kal")));
    EXPECT_EQ(f.services.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(f.frame->childWindows().size(), before);
    EXPECT_FALSE(std::filesystem::exists(f.companion(elvano::files::ext::ConcResults)));
}

// A failure of the evaluation is told in the user's words: what to change,
// never the name of a library routine.
TEST(EluogramWindow, FailureMessagesNameNoRoutine)
{
    struct Case {
        const char* name;
        const char* kal;  // content of the calibration file
        const char* says;
    };
    const QRegularExpression routine(QStringLiteral("\\b[A-Z][A-Z0-9]*_[A-Z0-9_]+\\b"));
    for (int lang : {0, 100}) {
        for (const Case c : {Case{"empty.kal", "", "two"}, Case{"one.kal", "  1.0E+0001  5.0E+0000\r\n", "two"}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(lang));
            Fixture f;
            f.frame->switchLanguage(lang);
            EvaluationInput in = evaltest::concInput(f.sample);
            in.calibrationFile = f.dir.file(c.name);
            svxtest::writeText(in.calibrationFile, c.kal);
            EXPECT_EQ(elvano::evaluation::ui::runEluogram(f.frame.get(), in), nullptr);
            ASSERT_EQ(f.services.messages.size(), 1u);
            const QString& text = f.services.messages[0].text;
            EXPECT_FALSE(text.contains(routine)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.name))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(lang == 0 ? c.says : "zwei"))) << text.toStdString();
        }
    }
}

// Start Calculation in a signal window on the sample: the parameter dialog
// (prefilled from the ".set"), the baseline type, and the eluogram opens with
// its results dialog.
TEST(EluogramWindow, StartCalculationOfTheSignalWindow)
{
    Fixture f;
    elvano::evaluation::ui::installEluogramCommands();
    std::unique_ptr<elvano::signals::ui::SignalWindow> owned =
        elvano::signals::ui::SignalWindow::load(f.frame.get(), QString::fromStdString(f.sample.qzc),
                                                elvano::signals::SignalKind::Concentration, 0);
    elvano::signals::ui::SignalWindow* signal = owned.release();
    f.frame->addChild(signal);
    f.services.onDialog(130, [&](Dialog& d) {
        EXPECT_FALSE(d.text(elvano::resources::ui::ConcLoopVolume).isEmpty());
        f.services.answerFile(QString::fromStdString(f.sample.kal));
        d.press(elvano::resources::ui::ConcCalibrationButton);
        d.press(IDOK);
    });
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    QString mw;
    f.services.onDialog(133, [&](Dialog& d) {
        mw = d.text(elvano::resources::ResultMw);
        // On a real display (ELVANO_EVAL_FRAME_SHOT names the file) the frame
        // with the eluogram and the results dialog is photographed.
        if (const char* shot = std::getenv("ELVANO_EVAL_FRAME_SHOT")) {
            for (elvano::platform::ui::MdiChild* c : f.frame->childWindows())
                if (auto* e = dynamic_cast<elvano::evaluation::ui::EluogramWindow*>(c)) {
                    e->subWindow()->setGeometry(0, 0, 900, 650);
                    e->subWindow()->raise();
                }
            d.show();
            d.move(f.frame->x() + 620, f.frame->y() + 300);
            for (int i = 0; i < 20; ++i) {
                QApplication::processEvents();
                QThread::msleep(20);
            }
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(shot));
        }
        d.press(IDOK);
    });
    signal->route(Command::StartCalculation);
    elvano::evaluation::ui::EluogramWindow* eluogram = nullptr;
    for (elvano::platform::ui::MdiChild* c : f.frame->childWindows())
        if (auto* e = dynamic_cast<elvano::evaluation::ui::EluogramWindow*>(c)) eluogram = e;
    ASSERT_NE(eluogram, nullptr) << (f.services.messages.empty() ? "" : f.services.messages.back().text.toStdString());
    EXPECT_FALSE(mw.isEmpty());
    EXPECT_NEAR_REL(eluogram->result().Mw.value(), f.sample.truth.Mw, 0.01L);
    eluogram->subWindow()->resize(800, 600);
    QApplication::processEvents();
    if (const char* shot = std::getenv("ELVANO_EVAL_SCREENSHOT")) eluogram->renderChart().save(QString::fromUtf8(shot));
    elvano::signals::ui::SignalWindow::setConcentrationEvaluation({});
    // The windows go before the frame does.
    for (elvano::platform::ui::MdiChild* c : f.frame->childWindows()) c->closeWindow();
    QApplication::processEvents();
}

// With a spreading stored beside the calibration the results dialog shows
// the corrected averages beside the measured ones (3750, and 3850 in
// German) and the sample's ".bbx" keeps them.
TEST(EluogramWindow, ResultsShowTheBandBroadeningCorrection)
{
    for (int lang : {0, 100}) {
        svxtest::TempDir dir;
        elvano::platform::ui::test::ScriptedServices services;
        elvano::shell::ui::SvxFrame frame(QString::fromStdString(dir.path().string()));
        frame.show();
        frame.sendCommand(lang ? 1021 : 1020);
        SimulationParameters p;
        p.broadening = 0.3L;
        p.concNoise = 1e-4L;
        const evaltest::Sample s = evaltest::makeSample(dir, "wide", p);
        writeSpreading(s.kal, Spreading{0.3L, 0, 0}, "typed");
        std::map<int, QString> shown;
        services.onDialog(lang ? 3850 : elvano::resources::BroadeningResultsDialogId, [&](Dialog& d) {
            for (int id : {elvano::resources::ResultMn, elvano::resources::ResultMw, elvano::resources::CorrectedMn,
                           elvano::resources::CorrectedMw, elvano::resources::CorrectedSigma,
                           elvano::resources::CorrectedAnalyticMw})
                shown[id] = d.text(id).trimmed();
            d.press(IDOK);
        });
        EvaluationInput in = evaltest::concInput(s);
        elvano::evaluation::ui::EluogramWindow* w = elvano::evaluation::ui::runEluogram(&frame, in);
        ASSERT_NE(w, nullptr);
        // The template of the language was shown.
        ASSERT_EQ(shown.size(), 6u) << lang;
        EXPECT_EQ(shown[elvano::resources::CorrectedSigma], QStringLiteral("0.300"));
        EXPECT_NEAR(shown[elvano::resources::CorrectedMw].toDouble() / s.truth.Mw, 1, 0.01) << lang;
        EXPECT_NEAR(shown[elvano::resources::CorrectedMn].toDouble() / s.truth.Mn, 1, 0.01) << lang;
        EXPECT_GT(shown[elvano::resources::ResultMw].toDouble() / s.truth.Mw, 1.05) << lang;
        EXPECT_EQ(shown[elvano::resources::ResultMw],
                  QString::fromStdString(svx::formatFixed(w->result().Mw.value(), 10, 0)).trimmed());
        const elvano::files::KeyValues kv =
            elvano::files::readKeyValues(elvano::files::companionPath(s.qzc, ext::BroadeningResults));
        EXPECT_EQ(QString::fromStdString(kv.at("mw-corr")), shown[elvano::resources::CorrectedMw]);
        EXPECT_TRUE(services.messages.empty());
    }
}

}  // namespace
