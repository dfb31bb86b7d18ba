/*
 * Checks the handbook page list for language offsets 0 and 100: no page is empty, the listed
 * topics are present, and the third page differs between the two.
 */
#include <gtest/gtest.h>

#include <set>

#include "resources/core/helptexts.h"

namespace {

TEST(Handbook, EveryWindowTopicHasAPageInBothLanguages)
{
    for (int lang : {0, 100}) {
        std::set<QString> topics;
        for (const auto& [name, html] : elvano::resources::handbookPages(lang)) {
            EXPECT_FALSE(html.isEmpty()) << name.toStdString();
            topics.insert(name);
        }
        // The set is only searched for these names, so an additional page passes and a missing one
        // is reported with its language.
        for (const char* t : {"index", "usinghelp", "signals", "calibration", "statistics", "evaluation", "mmd",
                              "extrapolation", "moduli", "database", "zoom"})
            EXPECT_TRUE(topics.count(QString::fromLatin1(t))) << t << " " << lang;
    }
    // The two languages differ in their text.
    EXPECT_NE(elvano::resources::handbookPages(0)[2].second, elvano::resources::handbookPages(100)[2].second);
}

}  // namespace
