// Tests of the grid's cell texts: number formats as the lists show their "%f" texts, and the
// generic sort's order of numbers, dates and texts.
#include "platform/gridtext/gridtext.h"

#include <gtest/gtest.h>

namespace {

TEST(GridText, FormatsShowNumbersAndLeaveOtherTexts) {
    struct Case {
        const char* format;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"######.000", "1.600000", "1.600"},
        {"######.000", "2500.000000", "2500.000"},
        {"######.000", "0.500000", ".500"}, // '#' shows no leading zero
        {"######.000", "0.000000", ".000"},
        {"######.000", "-12.345600", "-12.346"},
        {"###.000", "87.123456", "87.123"},
        {"###.0", "12.340000", "12.3"},
        {"0.00", "0.5", "0.50"},
        {"#.0#", "3.100000", "3.1"},  // optional second decimal dropped when zero
        {"#.0#", "3.126000", "3.13"}, // and kept when it counts
        {"######.000", "SPCC", "SPCC"},
        {"######.000", "", ""},
        {"######.000", "12/31/99", "12/31/99"},
        {"", "1.600000", "1.600000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridtext::formatCell(c.format, c.text), c.shown)
            << c.format << " of \"" << c.text << "\"";
}

TEST(GridText, GenericComparisonOfNumbersDatesAndTexts) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"9.500000", "10.250000", -1}, // numbers as numbers, not as text
        {"-1", "0", -1},
        {"12.0", "12", 0},
        {"12/31/99", "01/02/00", -1}, // the last day of 1999 before the second day of 2000
        {"01/02/29", "12/31/30", 1},  // 2029 after 1930
        {"2/3/2001", "02/03/01", 0},
        {"10:20:30", "09:59:59", 1},
        {"plate", "PLATE", 0},
        {"ABC", "abd", -1},
        {"AB", "ABC", -1},
        {"", "1", -1},
        {"10", "9a", -1},            // one of them is no number: text order
        {"13/01/99", "02/01/99", 1}, // no month 13: text order
    };
    for (const Case& c : cases) {
        int r = gridtext::compareGeneric(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        int back = gridtext::compareGeneric(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(GridText, SortOrderUsesTheKeysLeftToRightAndKeepsTies) {
    // Date then time, as a list sorted by its date and time columns.
    const std::vector<std::vector<std::string>> keys = {
        {"01/02/00", "08:00:00"}, // 0
        {"12/31/99", "23:00:00"}, // 1
        {"01/02/00", "07:30:00"}, // 2
        {"12/31/99", "23:00:00"}, // 3: same as 1, stays after it
    };
    EXPECT_EQ(gridtext::sortOrder(keys, true), (std::vector<std::size_t>{1, 3, 2, 0}));
    EXPECT_EQ(gridtext::sortOrder(keys, false), (std::vector<std::size_t>{0, 2, 1, 3}));
    EXPECT_TRUE(gridtext::sortOrder({}, true).empty());
}

} // namespace
