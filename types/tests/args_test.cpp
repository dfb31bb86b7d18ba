// The argument checks every library export makes (types/svxargs.h) and the
// checked array view: the status code and text a caller gets back.
#include <gtest/gtest.h>

#include <string>

#include "types/svxargs.h"
#include "types/svxtypes.h"

namespace {

// The code and text of the LibError a call throws; code 0 when it throws none.
template <class Call>
std::pair<int, std::string> failure(Call&& call)
{
    try {
        call();
    } catch (const svx::LibError& e) {
        return {e.code(), e.what()};
    }
    return {0, ""};
}

TEST(ArgumentChecks, AMissingArrayIsAnArgumentFaultNamingIt)
{
    const Real r{};
    EXPECT_EQ(failure([&] { svx::requirePointer(&r, "x"); }).first, 0);
    const auto [code, text] = failure([] { svx::requirePointer(nullptr, "the abscissae"); });
    EXPECT_EQ(code, SVX_ERR_ARGUMENT);
    EXPECT_EQ(text, "no array given for the abscissae");
}

TEST(ArgumentChecks, CountsOutsideTheirRangeGiveTheirCodeAndBothNumbers)
{
    struct Case {
        long n, minimum, capacity;
        int capacityCode;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {2, 2, 5000, SVX_ERR_CAPACITY, 0, ""},
        {5000, 2, 5000, SVX_ERR_CAPACITY, 0, ""},
        {1, 2, 5000, SVX_ERR_CAPACITY, SVX_ERR_ARGUMENT, "point count: 1 given, at least 2 needed"},
        {-3, 0, 5000, SVX_ERR_CAPACITY, SVX_ERR_ARGUMENT, "point count: -3 given, at least 0 needed"},
        {5001, 2, 5000, SVX_ERR_CAPACITY, SVX_ERR_CAPACITY, "point count: 5001 exceeds the capacity of 5000"},
        {101, 1, 100, SVX_ERR_CAPACITY, SVX_ERR_CAPACITY, "point count: 101 exceeds the capacity of 100"},
        // A library may report a count above its arrays as an argument fault.
        {5001, 1, 5000, SVX_ERR_ARGUMENT, SVX_ERR_ARGUMENT, "point count: 5001 exceeds the capacity of 5000"},
    };
    for (const Case& c : cases) {
        const auto [code, text] =
            failure([&] { svx::requireCount("point count", c.n, c.minimum, c.capacity, c.capacityCode); });
        EXPECT_EQ(code, c.code) << c.n;
        EXPECT_EQ(text, c.text) << c.n;
    }
}

TEST(ArgumentChecks, TheViewReadsStoresRoundedAndKeepsToTheCapacityGiven)
{
    static Mess m;
    const svx::MessView v(m.first(), "y", 10);
    v.set(3, 0.1L);  // 0.1 is no Real: the store rounds it
    EXPECT_EQ(v(3), Real(0.1L).value());
    EXPECT_NE(v(3), 0.1L);
    EXPECT_EQ(&v[3], &m[3]);
    EXPECT_THROW(v[11], svx::CapacityError);
    EXPECT_THROW(v(0), svx::CapacityError);
    EXPECT_NO_THROW(svx::MessView(m.first(), "y")[5000]);
}

}  // namespace
