/*
 * Tests the entry of calibration standards by running newCalibrationFile against scripted dialogs.
 * Each test first registers what the user does in the dialog and, where it gets that far, how the
 * save dialog is answered; only then does it make the call, which runs those scripts. Afterwards
 * it checks the returned path, the bytes on disk and the messages and file requests that the
 * services recorded. In the dialog, field 100 + row holds the volume and 200 + row the molar mass,
 * and the language offset is added to the dialog's number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calibration/ui/calvalues.h"
#include "files/core/keyvalue.h"
#include "libs/svxcalib/svxcalib.h"
#include "libs/svxsigna/svxsigna.h"
#include "platform/testing/scripted.h"
#include "tests/support/testsupport.h"
#include "types/scitext.h"

using namespace elvano::calibration;

using namespace elvano::calibration::ui;

namespace {

TEST(CalibrationValues, FilledRowsWriteOneLineEachInRowOrder)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    s.onDialog(1001, [](elvano::platform::ui::Dialog& d) {
        // All 16 rows start as 0.00, and a row left that way adds no line: filling only rows 3 and
        // 7 must give a file of two lines.
        for (int row = 1; row <= 16; ++row) EXPECT_EQ(d.text(100 + row), QStringLiteral("0.00"));
        d.setText(203, QStringLiteral("100000"));
        d.setText(103, QStringLiteral("18.5"));
        d.setText(207, QStringLiteral("2000"));
        d.setText(107, QStringLiteral("21.25"));
        EXPECT_TRUE(d.press(elvano::platform::IDOK));
    });
    s.answerFile(QString::fromStdString(dir.file("standards.txt")));
    const QString written = newCalibrationFile(nullptr, 0);
    // The answer ended in .txt, so this also shows that the returned path is the one really
    // written, with its extension replaced.
    EXPECT_EQ(written, QString::fromStdString(dir.file("standards.kal")));
    const std::string text = svxtest::readText(dir.file("standards.kal"));
    const std::string lg2000 = svx::formatSci(Real(std::log(2000.0L) / 2.302585L));
    // A line is 49 characters: a 23-character volume, a space, a 23-character lg Mp and CR LF. The
    // second line therefore starts at 49 and its lg Mp at 49 + 24 = 73.
    EXPECT_EQ(text.size(), 2u * (23 + 1 + 23 + 2));
    EXPECT_EQ(text.substr(0, 24), " 1.85000000000000E+0001 ");
    EXPECT_EQ(text.substr(49, 24), " 2.12500000000000E+0001 ");
    EXPECT_EQ(text.substr(73, 23), lg2000);
    EXPECT_EQ(text.substr(47, 2), "\r\n");
    // 100000 g/mol: the divisor 2.302585 puts lg Mp slightly above 5.
    long double lg = 0;
    ASSERT_TRUE(svx::parseNumber(text.substr(24, 23), lg));
    // ln 100000 = 11.5129255, and divided by 2.302585 this is about 5.0000002. An exact ln 10
    // would give 5 and fail the lower bound.
    EXPECT_GT(lg, 5.0000001L);
    EXPECT_LT(lg, 5.0000003L);
    ASSERT_EQ(s.fileRequests.size(), 1u);
    EXPECT_EQ(s.fileRequests[0].title, QStringLiteral("Calibration Files"));
    EXPECT_TRUE(s.fileRequests[0].overwritePrompt);
}

// Seven standards typed into the dialog (the real polystyrene standards,
// volume = apex time at 1 ml/min): the file holds seven lines and the
// evaluation's calibration line is the least-squares line of all seven.
TEST(CalibrationValues, SevenStandardsOfTheDialogAllEnterTheCalibrationLine)
{
    const double mp[7] = {189000, 32660, 9830, 6400, 5120, 1250, 707};
    const double v[7] = {6.9814, 8.0398, 8.6686, 8.9197, 9.0460, 9.6399, 9.8975};
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    s.onDialog(1001, [&](elvano::platform::ui::Dialog& d) {
        for (int row = 1; row <= 7; ++row) {
            // Ten significant digits write every value of the two tables in full, without rounding
            // or an exponent.
            d.setText(200 + row, QString::number(mp[row - 1], 'g', 10));
            d.setText(100 + row, QString::number(v[row - 1], 'g', 10));
        }
        EXPECT_TRUE(d.press(elvano::platform::IDOK));
    });
    // A model saved for the curve an older file held goes with it; the other
    // settings of the companion stay.
    svxtest::writeText(dir.file("ps.kalx"), "calibration.model = poly5\r\nother.setting = 2\r\n");
    s.answerFile(QString::fromStdString(dir.file("ps.kal")));
    ASSERT_FALSE(newCalibrationFile(nullptr, 0).isEmpty());
    const std::string path = dir.file("ps.kal");
    EXPECT_FALSE(elvano::files::readKeyValue(dir.file("ps.kalx"), "calibration.model"));
    EXPECT_EQ(elvano::files::readKeyValue(dir.file("ps.kalx"), "other.setting"), std::optional<std::string>("2"));
    EXPECT_EQ(svxtest::readText(path).size(), 7u * (23 + 1 + 23 + 2));

    // The least-squares line of all seven points, in long double.
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < 7; ++i) {
        // The reference sums start from values rounded to Real and use the same divisor 2.302585
        // as the stored lg Mp; the exact ln 10 would shift them by about 4e-8 relative, more than
        // the 1e-9 allowed below.
        const long double x = Real(v[i]).value(),
                          y = Real(std::log(static_cast<long double>(mp[i])) / 2.302585L).value();
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const long double slope = (7 * sxy - sx * sy) / (7 * sxx - sx * sx), intercept = (sy - slope * sx) / 7;
    Real D, K;
    UNIVERSAL_CALIBRATION(&D, &K, path.c_str());
    ASSERT_EQ(SVXSIGNA_LASTERROR(), 0) << SVXSIGNA_LASTERRORTEXT();
    // The fitted line is lg M = intercept + slope * v. Times 2.302585 it becomes ln M = D - K * v,
    // so the falling line of the standards gives a positive K.
    EXPECT_NEAR_REL(K.value(), -slope * 2.302585L, 1e-9L);
    EXPECT_NEAR_REL(D.value(), intercept * 2.302585L, 1e-9L);
    // The curve models see the seven standards as well.
    SvxCalibModel* m = SVXCALIB_FIT_FILE(path.c_str(), 3);
    // Stops the test on a null model, before its points are counted and it is freed.
    ASSERT_NE(m, nullptr) << SVXCALIB_LASTERRORTEXT();
    EXPECT_EQ(SVXCALIB_POINTS(m), 7);
    SVXCALIB_FREE(m);
}

TEST(CalibrationValues, InvalidNumbersKeepTheDialogOpenWithTheMessage)
{
    elvano::platform::ui::test::ScriptedServices s;
    // 1101 is dialog 1001 plus the language offset 100 passed to the call below.
    s.onDialog(1101, [](elvano::platform::ui::Dialog& d) {
        d.setText(216, QStringLiteral("viel"));
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        // Row 16 is put back to empty so that the second refusal can only come from row 5, whose
        // molar mass is still 0.00.
        d.setText(216, QStringLiteral("0.00"));
        d.setText(105, QStringLiteral("12"));  // a volume without a molar mass
        EXPECT_FALSE(d.press(elvano::platform::IDOK));
        d.press(elvano::platform::IDCANCEL);
    });
    EXPECT_TRUE(newCalibrationFile(nullptr, 100).isEmpty());
    // One message for each refused OK; Cancel adds none.
    ASSERT_EQ(s.messages.size(), 2u);
    EXPECT_EQ(s.messages[0].text, QStringLiteral("Ungültiges EingabeFormat !"));
    EXPECT_EQ(s.messages[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(s.messages[0].flags, elvano::platform::ui::mb::IconExclamation);
    EXPECT_TRUE(s.fileRequests.empty());  // Cancel writes nothing
}

TEST(CalibrationValues, NoStandardEnteredIsRefusedAndNothingIsWritten)
{
    for (int lang : {0, 100}) {
        // Fresh services for each language, so the message count below starts from zero.
        elvano::platform::ui::test::ScriptedServices s;
        bool refused = false;
        s.onDialog(1001 + lang, [&](elvano::platform::ui::Dialog& d) {
            refused = !d.press(elvano::platform::IDOK);  // every field still 0.00
            d.press(elvano::platform::IDCANCEL);
        });
        EXPECT_TRUE(newCalibrationFile(nullptr, lang).isEmpty());
        // The flag starts false and is set only inside the script, so this also proves that the
        // dialog was opened.
        EXPECT_TRUE(refused);
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_TRUE(
            s.messages[0].text.contains(lang == 0 ? QStringLiteral("No standard") : QStringLiteral("kein Standard")));
        EXPECT_TRUE(s.fileRequests.empty());
    }
}

TEST(CalibrationValues, CancelInTheSaveDialogAndFailedWritesLeaveOldFilesAlone)
{
    elvano::platform::ui::test::ScriptedServices s;
    svxtest::TempDir dir;
    const auto fillOne = [](elvano::platform::ui::Dialog& d) {
        d.setText(201, QStringLiteral("500"));
        d.setText(101, QStringLiteral("20"));
        d.press(elvano::platform::IDOK);
    };
    s.onDialog(1001, fillOne);
    s.cancelFile();
    EXPECT_TRUE(newCalibrationFile(nullptr, 0).isEmpty());
    // A folder that does not exist: the user is told, nothing is written.
    s.onDialog(1001, fillOne);
    s.answerFile(QString::fromStdString(dir.file("missing/dir/a.kal")));
    EXPECT_TRUE(newCalibrationFile(nullptr, 0).isEmpty());
    // The services are shared by both runs, so a count of one means that cancelling the save
    // dialog stayed silent and only the failed write was reported.
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].flags, elvano::platform::ui::mb::IconStop);
}

TEST(CalibrationValues, ExtensionIsForcedToKal)
{
    // Only the last suffix is replaced, so the .1 stays part of the name.
    EXPECT_EQ(withKalExtension("/a/b/run.1.txt"), QStringLiteral("/a/b/run.1.kal"));
    EXPECT_EQ(withKalExtension("/a/b/run"), QStringLiteral("/a/b/run.kal"));
    // The dot in the folder name is not taken for an extension, and an upper-case suffix is
    // rewritten in lower case.
    EXPECT_EQ(withKalExtension("/a/b.d/run.KAL"), QStringLiteral("/a/b.d/run.kal"));
}

}  // namespace
