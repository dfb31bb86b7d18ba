/*
 * Runs the command that builds a calibration from a folder of standard runs, with its file dialogs
 * and its own dialog answered by scripts. Before each test the run files are copied into a
 * temporary folder and their nominal masses are read from a summary table. Answers and scripts are
 * queued first; the command then runs the dialog, so the checks inside a script take place during
 * that call. The folder is examined afterwards: it holds a calibration file matching the nominal
 * masses, or no such file after Cancel.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calibration/ui/standardsdialog.h"
#include "files/core/calibrationfile.h"
#include "platform/testing/scripted.h"
#include "resources/core/instrument_dialogs.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using namespace elvano::platform;
using namespace elvano::platform::ui;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// The RI runs of PMMA standards in a folder: 8 runs, "PMMA" without a mass.
class StandardsDialogTest : public ::testing::Test {
protected:
    svxtest::TempDir dir;
    test::ScriptedServices services;
    std::vector<std::pair<std::string, long double>> nominal;  // file, M
    // Blank lines, lines starting with # and the heading are skipped, and just the first two
    // columns of each row are used. The runs are copied because the command works on a whole
    // folder and writes its result there.
    void SetUp() override
    {
        std::ifstream in(svxtest::dataFile("gpcreader_waters_RI_PMMA/peak_apex_summary.csv"));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#' || line.rfind("file,", 0) == 0) continue;
            std::stringstream ss(line);
            std::string f, m;
            std::getline(ss, f, ',');
            std::getline(ss, m, ',');
            nominal.emplace_back(f, std::stold(m));
            fs::copy_file(svxtest::dataFile("gpcreader_waters_RI_PMMA/" + f), dir.file(f));
        }
    }
    // The three blanks after the name end the match, so "PMMA" does not find the row of
    // "PMMA62.2K". An unknown name records a failure and gives row 0, which lets the script go on
    // to close the dialog.
    int row(Dialog& d, const char* name)
    {
        const QStringList items = d.items(elvano::resources::StdRuns);
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QString::fromUtf8(name) + "   ")) return i;
        ADD_FAILURE() << "no row " << name;
        return 0;
    }
};

// The whole way: the command's file dialog, the runs of the folder, the
// missing Mp given, the search set between the system peaks, the defective
// standard flagged and left out, the fit and residuals of an independent
// least-squares line, and the calibration file written.
TEST_F(StandardsDialogTest, CalibrationFromTheRunsOfAFolder)
{
    // Answers are taken in order: first the run to open, then the calibration file to write.
    services.answerFile(q(dir.file("calib_3.arw")));
    services.answerFile(q(dir.file("pmma.kal")));
    services.onDialog(161, [&](Dialog& d) {
        auto& sd = static_cast<elvano::calibration::ui::StandardsDialog&>(d);
        ASSERT_EQ(sd.runs().size(), 8u);
        EXPECT_TRUE(d.items(elvano::resources::StdRuns)[row(d, "PMMA")].contains(QStringLiteral("[left out]")));
        d.setText(elvano::resources::StdFrom, QStringLiteral("7"));
        // The upper limit is typed with a decimal comma, the lower one without decimals.
        d.setText(elvano::resources::StdTo, QStringLiteral("13,5"));
        d.press(elvano::resources::StdLocate);
        d.setCurrentIndex(elvano::resources::StdRuns, row(d, "PMMA"));
        // This mass must agree with the one in the summary table, because the written points are
        // compared with that table at the end.
        d.setText(elvano::resources::StdMp, QStringLiteral("1102"));
        d.press(elvano::resources::StdSetMp);
        // The row number also serves as the index into runs(), so the list and the runs must keep
        // the same order.
        const int bad = row(d, "PMMA62.2K");
        EXPECT_TRUE(d.items(elvano::resources::StdRuns)[bad].contains(QStringLiteral("DOUBTFUL")));
        d.setCurrentIndex(elvano::resources::StdRuns, bad);
        EXPECT_TRUE(
            d.text(elvano::resources::StdDoubts).contains(QStringLiteral("elutes after the lighter standard PMMA31K")))
            << d.text(elvano::resources::StdDoubts).toStdString();
        qobject_cast<QCheckBox*>(d.control(elvano::resources::StdExclude))->click();  // as the user does
        EXPECT_TRUE(sd.runs()[static_cast<std::size_t>(bad)].excluded);
        ASSERT_TRUE(sd.currentFit().has_value());
        const elvano::calibration::StandardFit& f = *sd.currentFit();
        ASSERT_EQ(f.volumes.size(), 7u);
        // The least-squares line of the points, written here.
        long double sx = 0, sy = 0, sxx = 0, sxy = 0;
        const long double n = 7;
        for (std::size_t i = 0; i < 7; ++i) {
            sx += f.volumes[i], sy += f.lgMp[i], sxx += f.volumes[i] * f.volumes[i], sxy += f.volumes[i] * f.lgMp[i];
        }
        // The normal equations of a line; a is computed from b, so b has to stand first in the
        // declaration.
        const long double b = (n * sxy - sx * sy) / (n * sxx - sx * sx), a = (sy - b * sx) / n;
        for (std::size_t i = 0; i < 7; ++i) EXPECT_NEAR(f.residuals[i], f.lgMp[i] - (a + b * f.volumes[i]), 1e-9L);
        EXPECT_TRUE(d.text(elvano::resources::StdFit).contains(QStringLiteral("7 standards")))
            << d.text(elvano::resources::StdFit).toStdString();
        EXPECT_TRUE(d.press(IDOK));
    });
    elvano::calibration::ui::runStandardCalibrationCommand(nullptr);
    EXPECT_TRUE(services.unfinishedDialogs.empty());
    const auto points = elvano::files::readCalibrationFile(dir.file("pmma.kal"));
    ASSERT_EQ(points.size(), 7u);
    // Volume falling, lg Mp of the nominal masses without 62.2 kDa.
    std::vector<long double> masses;
    // The mass is a whole number that long double holds exactly, so comparing with != is reliable
    // here.
    for (const auto& [f, m] : nominal)
        if (m != 62200) masses.push_back(m);
    // Rising mass matches the order of the file, where the lightest standard has the largest
    // volume and comes first.
    std::sort(masses.begin(), masses.end());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Divides by the same shortened ln 10 as the expected file values. With std::log10 a value
        // near 5 would differ by about 2e-7, far above the tolerance.
        EXPECT_NEAR(points[i].lgMp.value(), std::log(masses[i]) / 2.302585L, 1e-9L);
        if (i) {
            EXPECT_LT(points[i].volume.value(), points[i - 1].volume.value());
        }
    }
    EXPECT_TRUE(services.lastMessage().text.contains(q(dir.file("pmma.kal"))));
}

// Refusals keep the dialog open: a flow rate of 0, an Mp that is no
// number; Cancel writes nothing.
TEST_F(StandardsDialogTest, BadFieldsAreRefusedAndCancelWritesNothing)
{
    // One file answer is enough: Cancel ends the command before a file to write is asked for.
    services.answerFile(q(dir.file("calib_2.arw")));
    services.onDialog(161, [&](Dialog& d) {
        d.setText(elvano::resources::StdFlow, QStringLiteral("0"));
        d.press(elvano::resources::StdLocate);
        EXPECT_TRUE(services.lastMessage().text.contains(QStringLiteral("flow rate")));
        d.setText(elvano::resources::StdMp, QStringLiteral("heavy"));
        d.press(elvano::resources::StdSetMp);
        EXPECT_TRUE(services.lastMessage().text.contains(QStringLiteral("Mp must be a number")));
        EXPECT_TRUE(d.press(IDCANCEL));
    });
    elvano::calibration::ui::runStandardCalibrationCommand(nullptr);
    // The copied runs are still in the folder, so the check goes by extension and not by an empty
    // folder.
    for (const auto& e : fs::directory_iterator(dir.path())) EXPECT_NE(e.path().extension(), ".kal");
}

}  // namespace
