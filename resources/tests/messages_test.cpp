// The message table: every id has its row, in the order of the ids, with an
// English and a German text naming the same placeholders; messages fill the
// placeholders with the arguments of their language.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "resources/core/messageerror.h"
#include "resources/core/messages.h"

namespace {

using elvano::resources::Msg;

TEST(MessageTable, EveryIdHasBothTextsWithTheSamePlaceholders)
{
    const auto table = elvano::resources::messageTable();
    ASSERT_EQ(table.size(), static_cast<std::size_t>(Msg::Count));
    for (std::size_t i = 0; i < table.size(); ++i) {
        const elvano::resources::MessageText& row = table[i];
        EXPECT_EQ(static_cast<std::size_t>(row.id), i) << "row " << i << " is out of the order of the ids";
        ASSERT_NE(row.english, nullptr) << i;
        ASSERT_NE(row.german, nullptr) << i;
        EXPECT_NE(std::string(row.english), "") << i;
        EXPECT_NE(std::string(row.german), "") << i;
        EXPECT_EQ(elvano::resources::placeholders(row.english), elvano::resources::placeholders(row.german))
            << row.english;
        // The placeholders of a text are 1 .. k without a gap.
        const std::vector<int> p = elvano::resources::placeholders(row.english);
        for (std::size_t k = 0; k < p.size(); ++k) EXPECT_EQ(p[k], int(k + 1)) << row.english;
    }
}

TEST(MessageTable, PlaceholdersAreFoundOnceEachAndAPercentSignAloneIsNone)
{
    EXPECT_EQ(elvano::resources::placeholders("%2 of %1, again %2, 5 % and %0 and %"), (std::vector<int>{1, 2}));
    EXPECT_TRUE(elvano::resources::placeholders("no placeholder: 100 %").empty());
}

TEST(MessageTable, MessagesFillThePlaceholdersOfTheirLanguage)
{
    const elvano::resources::Message m{Msg::EvalCalibrationTooFewLines,
                                       {"a.kal", "1", elvano::resources::MessageArg::word(Msg::WordLine)}};
    EXPECT_EQ(m.text(0).rfind("The calibration file a.kal holds 1 line; a calibration needs", 0), 0u) << m.text(0);
    EXPECT_EQ(m.text(100).rfind("Die Kalibrierdatei a.kal enthält 1 Zeile; eine Kalibrierung", 0), 0u) << m.text(100);
    // An argument given in both languages; a "%1" inside an argument is
    // not filled again.
    const elvano::resources::Message two{Msg::HmmStepFailed,
                                         {elvano::resources::MessageArg("smoothing", "Glättung"), "%1 stays"}};
    EXPECT_EQ(two.text(0), "smoothing: %1 stays");
    EXPECT_EQ(two.text(100), "Glättung: %1 stays");
    // A missing argument leaves its placeholder; an empty German argument
    // stands for the English one.
    EXPECT_EQ((elvano::resources::Message{Msg::HmmStepFailed, {elvano::resources::MessageArg("x", "")}}.text(100)),
              "x: %2");
}

TEST(MessageTable, TheErrorBaseGivesEnglishAsWhatAndEachLanguageByOffset)
{
    const elvano::resources::MessageError e(Msg::EvalRegionTooLarge, {"1200"});
    EXPECT_STREQ(e.what(), "The peak region holds 1200 points; the evaluation takes at most 1000.");
    EXPECT_EQ(e.message(0), e.what());
    EXPECT_EQ(e.message(100), "Der Peakbereich enthält 1200 Punkte; die Auswertung nimmt höchstens 1000.");
    EXPECT_EQ(e.id(), Msg::EvalRegionTooLarge);
    ASSERT_EQ(e.args().size(), 1u);
    EXPECT_EQ(e.args()[0].english, "1200");
}

}  // namespace
