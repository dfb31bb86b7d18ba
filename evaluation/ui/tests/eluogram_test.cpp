// The eluogram windows run offscreen on simulated samples with scripted
// dialogs: "Select Baseline Type", the results dialogs, the export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMdiSubWindow>
#include <QScreen>
#include <QThread>
#include <filesystem>

#include "../../tests/fixture.h"
#include "eluogramwindow.h"
#include "evaluation_dialogs.h"
#include "family.h"
#include "scicolumns.h"
#include "scitext.h"
#include "signalhooks.h"
#include "signals_dialogs.h"
#include "signalwindow.h"
#include "svxframe.h"
#include "testing/scripted.h"

using namespace svx::eval;
using platform::Dialog;
using platform::IDOK;

namespace {

struct Fixture {
    svxtest::TempDir dir;
    platform::test::ScriptedServices services;
    std::unique_ptr<shell::SvxFrame> frame;
    evaltest::Sample sample;
    explicit Fixture(const std::string& name = "demo")
    {
        frame = std::make_unique<shell::SvxFrame>(QString::fromStdString(dir.path().string()));
        frame->resize(1000, 800);
        frame->show();
        sample = evaltest::makeSample(dir, name);
    }
    std::string companion(std::string_view ext) const { return svx::files::companionPath(sample.qzc, ext); }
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
        for (int id : {res::ResultInputFile, res::ResultCalibrationFile, res::ResultPeakStart, res::ResultPeakEnd,
                       res::ResultMn, res::ResultMw, res::ResultMz, res::ResultMwMn, res::ResultMzMw})
            shown[id] = d.text(id);
        shown[0] = d.windowTitle();
        d.press(IDOK);
    });
    evaluation::EluogramWindow* w = evaluation::runEluogram(f.frame.get(), evaltest::concInput(f.sample));
    ASSERT_NE(w, nullptr) << (f.services.messages.empty() ? "" : f.services.messages.back().text.toStdString());
    EXPECT_EQ(typeShown, 1);
    const EvaluationResult& r = w->result();
    EXPECT_EQ(r.leftModel, 4);
    EXPECT_EQ(r.rightModel, 5);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Eluogram"));
    EXPECT_NEAR_REL(r.Mw.value(), f.sample.truth.Mw, 0.01L);
    EXPECT_EQ(shown[res::ResultMw], QString::fromStdString(svx::formatFixed(r.Mw.value(), 10, 0)));
    EXPECT_EQ(shown[res::ResultMw].size(), 10);
    EXPECT_EQ(shown[res::ResultMwMn], QString::fromStdString(svx::formatFixed(r.pdMw(), 1, 5)));
    EXPECT_EQ(shown[res::ResultPeakStart], QString::fromStdString(svx::formatFixed(r.vA.value(), 1, 2)));
    // A calibration of narrow standards is no universal calibration.
    EXPECT_EQ(shown[0], QStringLiteral("Calibration - Results"));
    // The files as they are on disk.
    EXPECT_EQ(shown[res::ResultInputFile], QString::fromStdString(f.sample.qzc));
    EXPECT_TRUE(QFileInfo::exists(shown[res::ResultInputFile]));
    EXPECT_TRUE(QFileInfo::exists(shown[res::ResultCalibrationFile])) << shown[res::ResultCalibrationFile].toStdString();
    for (std::string_view e : {svx::files::ext::ElutionVolume, svx::files::ext::Eluogram,
                               svx::files::ext::Distribution, svx::files::ext::ConcResults})
        EXPECT_TRUE(std::filesystem::exists(f.companion(e))) << e;

    // The chart: signal and baseline, each with a point per region point, on
    // the axes of the normalised concentration signal.
    chart::Diagram* d = w->diagram();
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
    w->runCommand(31);
    const auto columns = svx::files::readSciColumns(out, 3);
    ASSERT_EQ(columns.size(), 3u);
    ASSERT_EQ(static_cast<long>(columns[0].size()), r.n());
    for (long i = 0; i < r.n(); ++i) {
        EXPECT_EQ(columns[0][i], r.v[i]);
        EXPECT_EQ(columns[1][i], r.y[i]);
        EXPECT_EQ(columns[2][i], r.b[i]);
    }
    EXPECT_EQ(w->fileNameField(), out);
}

// The light-scattering eluogram after the concentration one: dialog 134 with
// the integral; without the concentration result a message and no window.
TEST(EluogramWindow, LightScatteringRun)
{
    Fixture f;
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    int lallsResults = 0;
    QString integral;
    f.services.onDialog(134, [&](Dialog& d) {
        ++lallsResults;
        integral = d.text(res::ResultIntegral);
        d.press(IDOK);
    });
    EXPECT_EQ(evaluation::runEluogram(f.frame.get(), evaltest::lallsInput(f.sample)), nullptr);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_TRUE(f.services.messages[0].text.contains(QStringLiteral("demo.qzx")));
    EXPECT_FALSE(std::filesystem::exists(f.companion(svx::files::ext::LallsResults)));

    f.services.onDialog(133, [](Dialog& d) { d.press(IDOK); });
    ASSERT_NE(evaluation::runEluogram(f.frame.get(), evaltest::concInput(f.sample)), nullptr);
    evaluation::EluogramWindow* w = evaluation::runEluogram(f.frame.get(), evaltest::lallsInput(f.sample));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lalls Signal "));
    EXPECT_EQ(lallsResults, 1);
    EXPECT_EQ(integral, QString::fromStdString(svx::formatFixed(w->result().integral.value(), 10, 0)));
    EXPECT_NEAR_REL(w->result().Mw.value(), f.sample.truth.Mw, 0.03L);
    EXPECT_TRUE(std::filesystem::exists(f.companion(svx::files::ext::LallsResults)));
}

// A failed evaluation (a missing calibration file) is reported, opens no
// window and writes nothing.
TEST(EluogramWindow, FailureIsReported)
{
    Fixture f;
    EvaluationInput in = evaltest::concInput(f.sample);
    in.calibrationFile = f.dir.file("none.kal");
    const std::size_t before = f.frame->childWindows().size();
    EXPECT_EQ(evaluation::runEluogram(f.frame.get(), in), nullptr);
    ASSERT_EQ(f.services.messages.size(), 1u);
    EXPECT_TRUE(f.services.messages[0].text.contains(QStringLiteral("none.kal")));
    EXPECT_EQ(f.services.messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(f.frame->childWindows().size(), before);
    EXPECT_FALSE(std::filesystem::exists(f.companion(svx::files::ext::ConcResults)));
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
        for (const Case c : {Case{"empty.kal", "", "three"}, Case{"one.kal", "  1.0E+0001  5.0E+0000\r\n", "three"}}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(lang));
            Fixture f;
            f.frame->switchLanguage(lang);
            EvaluationInput in = evaltest::concInput(f.sample);
            in.calibrationFile = f.dir.file(c.name);
            svxtest::writeText(in.calibrationFile, c.kal);
            EXPECT_EQ(evaluation::runEluogram(f.frame.get(), in), nullptr);
            ASSERT_EQ(f.services.messages.size(), 1u);
            const QString& text = f.services.messages[0].text;
            EXPECT_FALSE(text.contains(routine)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(c.name))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(lang == 0 ? c.says : "drei"))) << text.toStdString();
        }
    }
}

// Start Calculation in a signal window on the sample: the parameter dialog
// (prefilled from the ".set"), the baseline type, and the eluogram opens with
// its results dialog.
TEST(EluogramWindow, StartCalculationOfTheSignalWindow)
{
    Fixture f;
    evaluation::installEluogramCommands();
    std::unique_ptr<signalwin::SignalWindow> owned =
        signalwin::SignalWindow::load(f.frame.get(), QString::fromStdString(f.sample.qzc),
                                      signalwin::SignalKind::Concentration, 0);
    signalwin::SignalWindow* signal = owned.release();
    f.frame->addChild(signal);
    f.services.onDialog(130, [&](Dialog& d) {
        EXPECT_FALSE(d.text(res::ConcLoopVolume).isEmpty());
        f.services.answerFile(QString::fromStdString(f.sample.kal));
        d.press(res::ConcCalibrationButton);
        d.press(IDOK);
    });
    f.services.onDialog(131, [](Dialog& d) { d.press(IDOK); });
    QString mw;
    f.services.onDialog(133, [&](Dialog& d) {
        mw = d.text(res::ResultMw);
        // On a real display (ELVANO_EVAL_FRAME_SHOT names the file) the frame
        // with the eluogram and the results dialog is photographed.
        if (const char* shot = std::getenv("ELVANO_EVAL_FRAME_SHOT")) {
            for (platform::MdiChild* c : f.frame->childWindows())
                if (auto* e = dynamic_cast<evaluation::EluogramWindow*>(c)) {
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
    signal->route(10);
    evaluation::EluogramWindow* eluogram = nullptr;
    for (platform::MdiChild* c : f.frame->childWindows())
        if (auto* e = dynamic_cast<evaluation::EluogramWindow*>(c)) eluogram = e;
    ASSERT_NE(eluogram, nullptr) << (f.services.messages.empty() ? "" : f.services.messages.back().text.toStdString());
    EXPECT_FALSE(mw.isEmpty());
    EXPECT_NEAR_REL(eluogram->result().Mw.value(), f.sample.truth.Mw, 0.01L);
    eluogram->subWindow()->resize(800, 600);
    QApplication::processEvents();
    if (const char* shot = std::getenv("ELVANO_EVAL_SCREENSHOT")) eluogram->renderChart().save(QString::fromUtf8(shot));
    signalwin::SignalWindow::setConcentrationEvaluation({});
    // The windows go before the frame does.
    for (platform::MdiChild* c : f.frame->childWindows()) c->closeWindow();
    QApplication::processEvents();
}

}  // namespace
