#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <fstream>

#include "evaluation/core/broadening.h"
#include "extrapolation/core/hmmextrapolation.h"
#include "extrapolation/ui/hmmwindow.h"
#include "files/core/evfile.h"
#include "files/core/family.h"
#include "files/core/lallsfile.h"
#include "files/core/mmdfile.h"
#include "files/core/peakfile.h"
#include "files/core/resultset.h"
#include "files/core/scicolumns.h"
#include "libs/svxhmm/tests/hmm_fixture.h"
#include "libs/svxmath1/svxmath1.h"
#include "platform/testing/scripted.h"
#include "platform/ui/frame.h"
#include "resources/core/commandregister.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using elvano::resources::Command;

using namespace elvano::extrapolation;

using namespace elvano::extrapolation::ui;

namespace {

constexpr long double kD = 25, kK = 0.5, kSigma = 0.27L;

// A sample whose concentration and light-scattering evaluations ran: the
// desmearing input (.qzz, .qzw), the eluogram (.qzx), the light-scattering
// masses (.qzy) and the measured distribution (.qzm) of the true
// distribution on the column ln M = D - K v, and the calibration file.
struct Sample {
    svxtest::TempDir dir;
    std::string qzc, kal;
    hmmtest::Trace trace;
    explicit Sample(bool negativeValue = false, long double floor = 0)
    {
        trace = hmmtest::smearedSample(200, 14.0L, 0.05L, kD, kK, kSigma);
        qzc = hmmtest::writeSample(dir.path().string(), "sample.run", trace);
        kal = dir.file("ps.kal");
        hmmtest::writeKal(kal, kD, kK, {12, 15, 18, 21});
        namespace fs = elvano::files;
        std::vector<EV> ev;
        std::vector<Lalls> ls;
        std::vector<MMD> mmd;
        for (int i = 0; i < trace.count(); ++i) {
            const long double v = trace.v[std::size_t(i)];
            ev.push_back(EV{Real(v), Real(trace.E[std::size_t(i)])});
            ls.push_back(Lalls{Real(v), Real(std::exp(kD - kK * v))});
            // Per unit ln M: W(v) |dv / d ln M| = W(v) / K.
            long double w = hmmtest::trueDistribution(v) / kK + floor;
            if (negativeValue && i == 100) w = -0.5L;
            mmd.push_back(MMD{Real(kD - kK * v), Real(w)});
        }
        fs::writeEvFile(fs::companionPath(qzc, fs::ext::ElutionVolume), ev);
        fs::writeLallsFile(fs::companionPath(qzc, fs::ext::LallsMass), ls);
        fs::writeMmdFile(fs::companionPath(qzc, fs::ext::Distribution), mmd);
    }
    std::string companion(std::string_view ext) const { return elvano::files::companionPath(qzc, ext); }
};

// Averages of the true distribution by quadrature over the column.
void trueAverages(long double& Mn, long double& Mw, long double& Mz)
{
    long double s0 = 0, s1 = 0, s2 = 0, sm = 0;
    for (long double v = 10; v <= 28; v += 0.0005L) {
        const long double w = hmmtest::trueDistribution(v), M = std::exp(kD - kK * v);
        s0 += w;
        sm += w / M;
        s1 += w * M;
        s2 += w * M * M;
    }
    Mn = s0 / sm;
    Mw = s1 / s0;
    Mz = s2 / s1;
}

TEST(HmmRules, MinimumRoundingJunctionAndIncrement)
{
    EXPECT_NEAR(double(roundMinimum(0.0237L)), 0.020, 1e-12);
    EXPECT_NEAR(double(roundMinimum(0.025L)), 0.025, 1e-12);
    EXPECT_NEAR(double(roundMinimum(0.0144L)), 0.010, 1e-12);
    static Mess a, b;
    for (int i = 1; i <= 200; ++i) {
        a[i] = Real(0.5L);
        b[i] = Real(0.1L);
    }
    EXPECT_EQ(findJunction(a, b, 200), 40);  // never meet
    a[57] = Real(0.1L);
    EXPECT_EQ(findJunction(a, b, 200), 57);
    a[57] = Real(0.5L);
    a[150] = Real(0.1L);
    EXPECT_EQ(findJunction(a, b, 200), 40);  // beyond 100
    a[150] = Real(0.5L);
    a[60] = Real(0.01L);
    b[60] = Real(0.01L);
    EXPECT_EQ(findJunction(a, b, 200), 40);  // they meet below 0.03
}

TEST(HmmEvaluation, CorrectsASmearedSampleAndWritesItsFiles)
{
    Sample s;
    const HmmResult r = runHmmExtrapolation(s.qzc, s.kal);
    // The .qzm has 200 records: n = 199 + 10 tail points.
    EXPECT_EQ(r.n, 200 + 9);
    const auto pkm = elvano::files::readSciColumns(s.companion(".pkm"), 2);
    ASSERT_EQ(pkm.size(), 2u);
    EXPECT_EQ(pkm[0].size(), std::size_t(r.n));
    EXPECT_EQ(elvano::files::readMmdFile(s.companion(".pex")).size(), std::size_t(r.n - 2));
    // The desmearing constants read back.
    EXPECT_NEAR_REL(r.D.value(), kD, 1e-6L);
    EXPECT_NEAR_REL(r.K.value(), kK, 1e-6L);
    EXPECT_NEAR(double(r.sigma.value()), double(kSigma), 5e-3);
    // The corrected distribution's averages approach the true ones.
    long double Mn, Mw, Mz;
    trueAverages(Mn, Mw, Mz);
    EXPECT_NEAR_REL(r.Mn.value(), Mn, 0.05L);
    EXPECT_NEAR_REL(r.Mw.value(), Mw, 0.05L);
    EXPECT_NEAR_REL(r.Mz.value(), Mz, 0.05L);
    // The combined curve's averages are formed from molar masses, not lg M.
    EXPECT_GT(r.curveMn.value(), 1e4L);
    EXPECT_LT(r.curveMn.value(), r.curveMw.value());
    EXPECT_LE(r.curveMw.value(), r.curveMz.value());
    EXPECT_EQ(lastExtrapolationAverages().Mw, r.curveMw.value());
    // Ranges: x from lg of the smallest ln M of the .qzm.
    EXPECT_EQ(r.xOffset, Integer(std::trunc((kD - kK * s.trace.v[198]) / 2.302585L)));
    EXPECT_EQ(r.yIncrement.value(), 250);  // the distribution spans more than 0.3
}

TEST(HmmEvaluation, NegativeDistributionValuesAreShownAsZero)
{
    // With a floor of 0.0237 under the curve the minimum is 0.020; one
    // negative record is shown as 0 and so becomes the minimum.
    {
        Sample s(false, 0.0237L);
        EXPECT_NEAR(double(runHmmExtrapolation(s.qzc, s.kal).min.value()), 0.020, 1e-9);
    }
    Sample s(true, 0.0237L);
    const HmmResult r = runHmmExtrapolation(s.qzc, s.kal);
    EXPECT_EQ(r.min.value(), 0.0L);
}

TEST(HmmEvaluation, MissingInputsFailWithoutWritingFiles)
{
    struct Case {
        const char* remove;
    } cases[] = {{".qzz"}, {".qzw"}, {".qzm"}, {".qzx"}};
    for (const auto& c : cases) {
        Sample s;
        std::filesystem::remove(s.companion(c.remove));
        EXPECT_THROW(runHmmExtrapolation(s.qzc, s.kal), HmmError) << c.remove;
        EXPECT_FALSE(std::filesystem::exists(s.companion(".pex"))) << c.remove;
        EXPECT_FALSE(std::filesystem::exists(s.companion(".pkm"))) << c.remove;
    }
    Sample s;
    EXPECT_THROW(runHmmExtrapolation(s.qzc, s.dir.file("none.kal")), HmmError);
}

// The concentration members of the sample as one result set, as the
// evaluation writes them.
void stampConcentration(const Sample& s)
{
    namespace f = elvano::files;
    f::ResultSetWriter w(s.qzc, nullptr);
    for (std::string_view e : f::resultSetMembers(f::ResultSetKind::Concentration)) {
        const std::string p = s.companion(e);
        svxtest::writeBytes(w.temporary(e),
                            std::filesystem::exists(p) ? svxtest::readBytes(p) : std::vector<std::uint8_t>{});
    }
    w.addSet(f::ResultSetKind::Concentration);
    w.commit();
}

// Concentration results of two runs are refused and nothing is written; from
// whole results the constants, ".pex" and ".pkm" are written as one set.
TEST(HmmEvaluation, RefusesMixedResultsAndWritesItsOwnFilesAsOneSet)
{
    namespace f = elvano::files;
    {
        Sample s;
        stampConcentration(s);
        const bool hadPka = std::filesystem::exists(s.companion(".pka"));
        auto mmd = elvano::files::readMmdFile(s.companion(".qzm"));
        mmd[3].y = Real(mmd[3].y.value() * 2);
        elvano::files::writeMmdFile(s.companion(".qzm"), mmd);
        try {
            runHmmExtrapolation(s.qzc, s.kal);
            ADD_FAILURE() << "mixed results were used";
        } catch (const HmmError& e) {
            EXPECT_NE(std::string(e.what()).find(".qzm"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(s.companion(".pex")));
        EXPECT_FALSE(std::filesystem::exists(s.companion(".pkm")));
        EXPECT_EQ(std::filesystem::exists(s.companion(".pka")), hadPka);
    }
    Sample s;
    stampConcentration(s);
    const HmmResult r = runHmmExtrapolation(s.qzc, s.kal);
    EXPECT_EQ(f::checkResultSet(s.qzc, f::ResultSetKind::Extrapolation).status, f::ResultSetState::Whole);
    EXPECT_EQ(elvano::files::readPeakLine(s.companion(".pka"), 3)[2].value(), r.sigma.value());
    for (const auto& entry : std::filesystem::directory_iterator(s.dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".~rs-"), std::string::npos) << entry.path();
}

// A step that fails is told in the language of the window.
TEST(HmmCommand, AFailedStepIsToldInGerman)
{
    elvano::platform::ui::test::ScriptedServices services;
    elvano::platform::ui::FrameWindow frame;
    frame.show();
    Sample s;
    std::filesystem::remove(s.companion(".qzw"));
    services.answerFile(QString::fromStdString(s.qzc));
    services.answerFile(QString::fromStdString(s.kal));
    EXPECT_EQ(hmmExtrapolationCommand(&frame, elvano::platform::German), nullptr);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.lastMessage().text,
              QStringLiteral("Die Extrapolation ist nicht möglich:\nEntschmierung: die Datei ") +
                  QString::fromStdString(s.companion(".qzw")) + QStringLiteral(" fehlt"));
}

TEST(HmmCommand, RefusesAnUncalculatedSampleAndOpensTheWindowOtherwise)
{
    elvano::platform::ui::test::ScriptedServices services;
    elvano::platform::ui::FrameWindow frame;
    frame.show();
    {
        Sample s;
        std::filesystem::remove(s.companion(".qzy"));
        services.answerFile(QString::fromStdString(s.qzc));
        EXPECT_EQ(hmmExtrapolationCommand(&frame, 0), nullptr);
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.lastMessage().text, QStringLiteral("Lalls Signal or Concentration Signal not calculated !"));
        EXPECT_EQ(services.lastMessage().flags, elvano::platform::ui::mb::IconStop);
        EXPECT_EQ(services.fileRequests.size(), 1u);  // no calibration was asked for
    }
    Sample s;
    services.answerFile(QString::fromStdString(s.qzc));
    services.answerFile(QString::fromStdString(s.kal));
    QString mw;
    services.onDialog(3700, [&](elvano::platform::ui::Dialog& d) {
        mw = d.text(12);
        d.press(elvano::platform::IDOK);
    });
    HmmWindow* w = hmmExtrapolationCommand(&frame, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(mw, QString::number(double(std::nearbyint(w->result().Mw.value())), 'f', 0));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("HMM - Extrapolation"));
    ASSERT_NE(w->diagram(), nullptr);
    const auto* s1 = w->diagram()->findSeries(w->measuredSeries());
    const auto* s2 = w->diagram()->findSeries(w->combinedSeries());
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->points.size(), std::size_t(w->result().n - 29));  // i = 15..n - 15
    EXPECT_FALSE(s2->points.empty());
    // Every drawn point lies inside the shown ranges.
    for (const auto& p : s2->points) {
        EXPECT_GE(p.X.value(), 0);
        EXPECT_LE(p.X.value(), w->result().xTo);
    }
    // Commands 23, 103, 104 are taken and do nothing.
    EXPECT_EQ(frame.sendCommand(Command::Save), w);
    const QImage img = w->renderChart();
    EXPECT_FALSE(img.isNull());
}

}  // namespace

TEST(HmmCommand, SmoothingWorksOnTheMeasuredDistribution)
{
    elvano::platform::ui::test::ScriptedServices services;
    elvano::platform::ui::FrameWindow frame;
    frame.show();
    Sample s;
    services.answerFile(QString::fromStdString(s.qzc));
    services.answerFile(QString::fromStdString(s.kal));
    services.onDialog(3700, [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); });
    HmmWindow* w = hmmExtrapolationCommand(&frame, 0);
    ASSERT_NE(w, nullptr);
    const Integer n = Integer(w->result().n - 10);
    ASSERT_EQ(w->editableCount(), n);
    // The oracle: SMOOFT on a copy of f.
    Mess f = *w->result().f;
    PMess pf = f.first();
    SMOOFT(&pf, n, Real(7));
    ASSERT_EQ(SVXMATH1_LASTERROR(), 0);
    const std::size_t before = w->diagram()->series().size();
    services.onDialog(112, [](elvano::platform::ui::Dialog& d) {
        d.scroll(1020, elvano::platform::ui::Scroll::Thumb, 7);
        d.press(elvano::platform::IDOK);
    });
    w->runCommand(Command::Smoothing);
    ASSERT_TRUE(w->smoothed());
    for (Integer i = 1; i <= n; ++i) EXPECT_TRUE((*w->result().f)[i].identical(f[i])) << i;
    ASSERT_EQ(w->diagram()->series().size(), before + 1);
    const auto& green = w->diagram()->series().back();
    EXPECT_EQ(green.pen.color(), QColor(0, 255, 0));
    // Placed like the measured curve: v / ln 10 less the x offset.
    EXPECT_NEAR(green.points.front().X.value(),
                std::min((*w->result().v)[1].value(), (*w->result().v)[n].value()) / 2.302585L - w->result().xOffset,
                1e-9L);
    // Command 60 is not offered here.
    EXPECT_FALSE(w->handles(Command::GaussianFit));
}

namespace {

// With a spreading stored beside the calibration the command shows the sigma
// of the desmearing beside it (".pka" sigma), and warns when they differ by
// more than a third; in German too.
TEST(HmmCommand, SigmaOfTheDesmearingBesideTheColumnSpreading)
{
    struct Case {
        long double column;
        int lang;
    };
    for (const Case c : {Case{0, 0}, Case{0.6L, 0}, Case{0.6L, 100}}) {
        elvano::platform::ui::test::ScriptedServices services;
        elvano::platform::ui::FrameWindow frame;
        frame.show();
        Sample s;
        services.answerFile(QString::fromStdString(s.qzc));
        services.answerFile(QString::fromStdString(s.kal));
        services.onDialog(c.lang ? 3800 : 3700,
                          [](elvano::platform::ui::Dialog& d) { d.press(elvano::platform::IDOK); });
        HmmWindow* w = hmmExtrapolationCommand(&frame, c.lang);
        ASSERT_NE(w, nullptr);
        const long double found = w->result().sigma.value();
        ASSERT_TRUE(services.messages.empty());  // nothing stored: no message
        // The column's spreading once equal to the desmearing's, once far off.
        const long double column = c.column > 0 ? c.column : found;
        elvano::evaluation::writeSpreading(s.kal, elvano::evaluation::Spreading{column, 0, 0}, "typed");
        services.answerFile(QString::fromStdString(s.qzc));
        services.answerFile(QString::fromStdString(s.kal));
        ASSERT_NE(hmmExtrapolationCommand(&frame, c.lang), nullptr);
        ASSERT_EQ(services.messages.size(), 1u);
        const QString text = services.lastMessage().text;
        const bool differs = std::fabs(found - column) > column / 3;
        EXPECT_EQ(differs, c.column > 0) << found;
        EXPECT_EQ(services.lastMessage().flags,
                  elvano::platform::ui::mb::Ok | (differs ? elvano::platform::ui::mb::IconExclamation
                                                          : elvano::platform::ui::mb::IconInformation));
        EXPECT_TRUE(text.contains(QString::fromStdString(svx::formatFixed(found, 1, 3)))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString(svx::formatFixed(column, 1, 3)))) << text.toStdString();
        EXPECT_EQ(text.contains(c.lang ? QStringLiteral("Drittel") : QStringLiteral("more than a third")), differs);
    }
}

}  // namespace
