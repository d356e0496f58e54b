// Style numbers: bold 8, italic 4, underline 2, strike-out 1.
#include "core/formats/FontStyles.h"

#include <gtest/gtest.h>

// Checks that a style number splits into its four flags and that the flags rebuild the number.
TEST(StyleNumber, FromNumber)
{
    struct Case {
        int number;
        FontStyleSet set;
    };
    // The values add up, 9 being 8 + 1, but 16, 255 and -1 give the empty set instead of being cut
    // to their low four bits.
    const Case cases[] = {
        {0, {}},
        {1, {false, false, false, true}},
        {8, {true, false, false, false}},
        {9, {true, false, false, true}},
        {12, {true, true, false, false}},
        {15, {true, true, true, true}},
        {16, {}},
        {255, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(styleFromNumber(c.number), c.set);
    }
}

TEST(StyleNumber, EveryNumberFromZeroToFifteenRoundTrips)
{
    for (int n = 0; n <= 15; ++n)
        EXPECT_EQ(styleToNumber(styleFromNumber(n)), n) << n;
}
