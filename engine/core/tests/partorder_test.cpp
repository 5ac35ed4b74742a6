// The order of the part table after reading, the second variants' orientation and sizes, and the
// fatal end of an orientation count that has no second variant.
#include "datalib/nsfield.h"
#include "engine/core/fnstate.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "platform/nstnotice/nstnotice.h"
#include "shapes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enginetest::make_bound;
using enginetest::rect_bound;

// Checks how the part table is sorted after reading and how the second variants get their
// orientation, size and quantity. Each test describes its parts as a list of these records, and
// load turns them into the global tables directly, without files. Sort_parts or Set_variant_sizes
// then works on those tables in place, and the test compares the names or record values that
// result. The tables run in parallel by index, so a part that moves must take its entries in each
// of them along.
struct PartDesc {
    std::string name;
    uint32_t area;
    int w, h;
    int16_t valueA = 0, valueB = 0;
    int16_t shapes = 1;
    uint8_t filler = 0;
    int16_t rotation = 0;
};

// The tables are global and outlive a test, so they are reset on both sides of it. NearSizeRule
// also resets the part table before each of its cases.
class PartOrder : public testing::Test {
  protected:
    void SetUp() override {
        Reset_fnstate();
        Reset_part_table();
    }
    void TearDown() override {
        Reset_part_table();
        Reset_fnstate();
    }

    // Builds the part table as the readers leave it: part records, parts, real records and the
    // part-file numbers.
    static void load(const std::vector<PartDesc>& parts) {
        const int n = static_cast<int>(parts.size());
        part_count = static_cast<int16_t>(n);
        Fparts.clear();
        // The real records are created in full first, because the loop below writes to them by
        // index while Fparts grows by one part at a time.
        Fpartsr.assign(static_cast<size_t>(n), r_aPart{});
        for (int i = 0; i < n; ++i) {
            const PartDesc& s = parts[static_cast<size_t>(i)];
            // Record i is the first variant and n + i the second. Their quantities 10 and 3
            // differ, so that a value taken from the wrong variant shows.
            for (int r : {i, n + i}) {
                ASSERT_TRUE(nsfield::setText(parts_list[r].program_name, s.name));
                parts_list[r].filler = s.filler;
                parts_list[r].quantity = r < n ? 10 : 3;
            }
            std::vector<aShape> shapes;
            for (int k = 0; k < s.shapes; ++k) {
                // Orientation k is (w + k) x (h + 2k), so each one is told apart by its size.
                aBound outer = make_bound(s.w + k, s.h + 2 * k,
                                          enginetest::ring_cells(0, 0, s.w + k, s.h + 2 * k), 0,
                                          s.valueA, s.valueB);
                shapes.push_back(aShape(0, 0, 0, 0, nullptr, 10000, outer));
            }
            Fparts.push_back(aPart(static_cast<int16_t>(i + 1), s.name.c_str(), s.filler, 10,
                                   s.area, s.shapes, shapes.data(), aCombiShape(), aArray{},
                                   aArray{}, s.rotation));
            Fpartsr[static_cast<size_t>(i)].size[0][0] = i; // tells the real records apart
            // The two numbers start from different bases, 10 and 0, so that an exchange of one
            // table for the other would be noticed.
            fnparts_number[i] = static_cast<int16_t>(10 + i);
            part_number[i] = static_cast<int16_t>(i);
        }
    }

    static std::vector<std::string> order() {
        std::vector<std::string> names;
        for (int i = 0; i < part_count; ++i)
            names.push_back(Fparts[static_cast<size_t>(i)].name);
        return names;
    }
};

// The areas 10, 90 and 50 turn S, L, M into L, M, S, so part_number must end as 1, 2, 0 and
// fnparts_number as 11, 12, 10. Both variant records must carry the name of the part now at their
// index.
TEST_F(PartOrder, LargestAreaFirstAndEverythingMovesWithItsPart) {
    load({{"S", 10, 3, 3}, {"L", 90, 9, 9}, {"M", 50, 7, 7}});
    Sort_parts();
    EXPECT_EQ(order(), (std::vector<std::string>{"L", "M", "S"}));
    for (int i = 0; i < 3; ++i) {
        const std::string name = Fparts[static_cast<size_t>(i)].name;
        EXPECT_EQ(nsfield::str(parts_list[i].program_name), name);
        EXPECT_EQ(nsfield::str(parts_list[3 + i].program_name), name);
        const int original = name == "S" ? 0 : name == "L" ? 1 : 2;
        EXPECT_EQ(part_number[i], original) << name;
        EXPECT_EQ(fnparts_number[i], 10 + original) << name;
        EXPECT_EQ(Fpartsr[static_cast<size_t>(i)].size[0][0], original) << name;
    }
}

// Area alone does not decide between two parts of one shape and like size: the pair is also
// exchanged when either value of the later part is below that of the earlier one. With values 6, 6
// before 5, 7 the 5 is lower and they change places; with 6, 7 neither is lower, and equality is
// enough to stay. The last case repeats the low values with a first part of two shapes, which
// turns the rule off.
TEST_F(PartOrder, NearSizeRule) {
    struct Case {
        const char* name;
        std::vector<PartDesc> parts;
        std::vector<std::string> expected;
    } cases[] = {
        {"equal areas, sizes two cells apart: order kept",
         {{"A", 50, 10, 10, 1, 1}, {"B", 50, 12, 10, 9, 9}},
         {"A", "B"}},
        {"like sizes, the later part's values not both at least: exchanged",
         {{"A", 50, 10, 10, 6, 6}, {"B", 50, 11, 9, 5, 7}},
         {"B", "A"}},
        {"like sizes, the later part's values both at least: order kept",
         {{"A", 50, 10, 10, 6, 6}, {"B", 50, 11, 9, 6, 7}},
         {"A", "B"}},
        {"like sizes move even a part of larger area behind",
         {{"A", 60, 10, 10, 6, 6}, {"B", 50, 10, 10, 1, 1}},
         {"B", "A"}},
        {"the rule needs a part of one shape",
         {{"A", 50, 10, 10, 6, 6, 2}, {"B", 50, 10, 10, 1, 1}},
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        Reset_part_table();
        load(c.parts);
        Sort_parts();
        EXPECT_EQ(order(), c.expected) << c.name;
    }
}

// F2 has the largest area of all, 99, but stays behind R1 with 10, because fillers are ordered
// only among themselves after the regular parts.
TEST_F(PartOrder, FillerPartsSortedOnTheirOwn) {
    load({{"R1", 10, 3, 3},
          {"R2", 20, 4, 4},
          {"F1", 5, 2, 2, 0, 0, 1, 1},
          {"F2", 99, 9, 9, 0, 0, 1, 1}});
    Sort_parts();
    EXPECT_EQ(order(), (std::vector<std::string>{"R2", "R1", "F2", "F1"}));
}

TEST_F(PartOrder, SecondVariantOrientationAndSizes) {
    grid_unit = 2.0; // cells of 2 mm
    // The last numbers of each entry are the shape count, the filler flag and the rotation flag.
    // The part named ONE has two shapes; SINGLE is the part with one.
    load({{"ONE", 10, 5, 3, 0, 0, 2, 0, 0},
          {"ROT", 10, 5, 3, 0, 0, 2, 0, 1},
          {"FOUR", 10, 5, 3, 0, 0, 4},
          {"EIGHT", 10, 5, 3, 0, 0, 8},
          {"SINGLE", 10, 5, 3, 0, 0, 1, 0, 1}});
    for (int r = 0; r < 10; ++r) {
        parts_list[r].top_limit = 10500;
        parts_list[r].bottom_limit = 10500;
    }
    // The argument is a record index, not a part index: with five parts, 5 + 1 is the second
    // variant of ROT. Records below 5 are first variants and use shape 0.
    EXPECT_EQ(RotShapeIndex(0), 0);
    EXPECT_EQ(RotShapeIndex(5 + 1), 1);
    EXPECT_EQ(RotShapeIndex(5 + 2), 1);
    EXPECT_EQ(RotShapeIndex(5 + 3), 2);
    Set_variant_sizes();
    // A 5 x 3 part has shape 1 of 6 x 5 and shape 2 of 7 x 7, so the expected size tells which
    // orientation was taken. Where there is no second variant, the quantity of 3 set by load must
    // become 0 along with the sizes.
    struct Expect {
        int record;
        int32_t sizeX, sizeY, quantity;
    } expected[] = {
        {0, 5, 3, 10}, {5, 0, 0, 0}, // two shapes, no rotation: no second variant
        {1, 5, 3, 10}, {6, 6, 5, 3}, // two shapes with rotation: shape 1
        {2, 5, 3, 10}, {7, 6, 5, 3}, // four shapes: shape 1
        {3, 5, 3, 10}, {8, 7, 7, 3}, // eight shapes: shape 2
        {4, 5, 3, 10}, {9, 0, 0, 0}, // one shape: none, whatever the flag
    };
    for (const Expect& e : expected) {
        EXPECT_EQ(int32_t{parts_list[e.record].size_x}, e.sizeX) << e.record;
        EXPECT_EQ(int32_t{parts_list[e.record].size_y}, e.sizeY) << e.record;
        EXPECT_EQ(int32_t{parts_list[e.record].quantity}, e.quantity) << e.record;
        // 10.5 mm is 5.25 cells: 5 rounded down for the top, 6 rounded up for the bottom.
        EXPECT_EQ(int32_t{parts_list[e.record].top_limit}, 5) << e.record;
        EXPECT_EQ(int32_t{parts_list[e.record].bottom_limit}, 6) << e.record;
    }
}

TEST_F(PartOrder, SecondVariantOfASingleShapeIsFatal) {
    load({{"SINGLE", 10, 5, 3}});
    // EXPECT_EXIT runs the block in a child process, so the exit ends only the child and the
    // changed sink does not reach other tests. The message has to go to standard error, since that
    // is the output matched against the pattern. With one part, record 1 is its second variant.
    EXPECT_EXIT(
        {
            notice::setSink(nullptr); // the console sink: standard error
            RotShapeIndex(1);
        },
        testing::ExitedWithCode(3), "RotShapeIndex  Illegal singlecount detected\\.");
}

} // namespace
