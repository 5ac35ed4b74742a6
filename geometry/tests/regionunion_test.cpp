// Tests of the unions of many regions and of the groups of regions that meet: unions checked by
// their areas against one sweep of the clipping library over all regions, and by the largest sweep
// they make; groups by which regions they join, exact on the integers.
#include "geometry/regionunion.h"
#include "geometry/tests/clippaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Named: the tests build as one unit, and the geometry library has a Path of its own.
namespace regionunion_test {

using ClipperLib::cInt;
using Path = ClipperLib::Path;
using Paths = ClipperLib::Paths;
using cliptest::Area;
using cliptest::Disc;
using cliptest::Holes;
using cliptest::Perimeter;
using cliptest::Rect;

// A ring region: the disc less the disc of the inner radius (the hole clockwise).
ClipRegion Annulus(double x, double y, double r, double inner) {
    Path hole = Disc(x, y, inner);
    ClipperLib::ReversePath(hole);
    return {Disc(x, y, r), hole};
}

Paths UniteAll(const Paths& paths) {
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    Paths out;
    c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return out;
}

struct UnionCase {
    const char* what;
    std::vector<ClipRegion> regions;
    std::size_t mostSwept; // the largest sweep UniteRegions may make, vertices; 0: any
};

// Regions stacked on one spot (each 10 units above the last), in a ring with every one over its
// hundred neighbours, along a line 10 units apart, apart on a grid, a field of rings each over
// its neighbours, leaving slugs between them, and clockwise regions merged apart that overlap.
std::vector<UnionCase> UnionCases() {
    std::vector<UnionCase> cases(6);
    cases[0].what = "stacked on one spot";
    for (int i = 0; i < 300; ++i)
        cases[0].regions.push_back({Disc(0, 10.0 * i, 15000)});
    cases[0].mostSwept = 4 * 32 * 72;
    cases[1].what = "in a ring";
    for (int i = 0; i < 300; ++i)
        cases[1].regions.push_back({Disc(50000 * std::cos(2 * M_PI * i / 300),
                                         50000 * std::sin(2 * M_PI * i / 300), 15000)});
    cases[1].mostSwept = 4 * 32 * 72;
    cases[2].what = "along a line";
    for (int i = 0; i < 600; ++i)
        cases[2].regions.push_back({Disc(10.0 * i, 0, 1500)});
    cases[2].mostSwept = 4 * 32 * 72;
    cases[3].what = "apart";
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            cases[3].regions.push_back({Rect(300 * i, 300 * j, 300 * i + 100, 300 * j + 100)});
    cases[4].what = "a field of rings over their neighbours";
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            cases[4].regions.push_back(Annulus(4000 * i, 4000 * j, 5000, 4900));
    // As CoreStage's footprints come: clockwise. The bar meets every disc's box, so it is merged
    // apart from the line's field and stands beside it.
    cases[5].what = "clockwise: a line of discs and a bar over them all";
    for (int i = 0; i < 100; ++i)
        cases[5].regions.push_back({Disc(1000.0 * i, 0, 600)});
    cases[5].regions.push_back({Rect(-1000, -100, 100000, 100)});
    for (ClipRegion& r : cases[5].regions)
        for (Path& p : r)
            ClipperLib::ReversePath(p);
    return cases;
}

TEST(UniteRegions, GivesWhatOneSweepOfEveryRegionGives) {
    for (const UnionCase& c : UnionCases()) {
        SCOPED_TRACE(c.what);
        Paths all;
        for (const ClipRegion& r : c.regions)
            all.insert(all.end(), r.begin(), r.end());
        const Paths whole = UniteAll(all);
        TakeLargestSweep();
        const Paths merged = UniteAll(UniteRegions(c.regions));
        const std::size_t swept = TakeLargestSweep();
        // Each merge rounds its crossings to the integers once more: a unit along the edges.
        EXPECT_NEAR(Area(merged), Area(whole), 2 * Perimeter(whole));
        EXPECT_EQ(merged.size() - Holes(merged), whole.size() - Holes(whole));
        EXPECT_NEAR(double(Holes(merged)), double(Holes(whole)), Holes(whole) * 0.01);
        if (c.mostSwept > 0) {
            EXPECT_LE(swept, c.mostSwept) << "of " << all.size() * 72;
        }
    }
}

// Whether the two regions of a case end in one group.
struct MeetCase {
    const char* what;
    ClipRegion a, b;
    bool meet;
};

TEST(MeetingGroups, JoinRegionsWhoseClosedInsidesShareAPoint) {
    const ClipRegion square = {Rect(0, 0, 100, 100)};
    const ClipRegion frame = {Rect(0, 0, 100, 100), {{20, 20}, {20, 80}, {80, 80}, {80, 20}}};
    const MeetCase cases[] = {
        {"crossing", square, {Rect(50, 50, 150, 150)}, true},
        {"a corner on a corner", square, {Rect(100, 100, 200, 200)}, true},
        {"along an edge", square, {Rect(100, 10, 200, 90)}, true},
        {"a vertex on an edge", square, {{{100, 50}, {150, 0}, {150, 100}}}, true},
        {"one unit apart", square, {Rect(101, 0, 200, 100)}, false},
        {"inside the other's material", square, {Rect(40, 40, 60, 60)}, true},
        {"in the other's hole", frame, {Rect(40, 40, 60, 60)}, false},
        {"in the hole, touching its edge", frame, {Rect(20, 40, 60, 60)}, true},
        {"round the other's material", {Rect(-10, -10, 110, 110)}, square, true},
        // Edges that pass within a unit of each other without a common point: on the integers
        // (0, 0)-(1000, 999) and (1, 0)-(1001, 999) never meet.
        {"parallel a unit apart",
         {{{0, 0}, {1000, 999}, {0, 999}}},
         {{{1, 0}, {1001, 999}, {1001, 0}}},
         false},
    };
    for (const MeetCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto groups = MeetingGroups({c.a, c.b});
        EXPECT_EQ(groups.size(), c.meet ? 1u : 2u);
        const auto reversed = MeetingGroups({c.b, c.a});
        EXPECT_EQ(reversed.size(), c.meet ? 1u : 2u);
    }
}

// A thin frame round a field of squares: the squares that meet through their neighbours are one
// group, the frame (whose box holds them all) joins only what crosses it, a square in a hole of
// the field is apart; a stack of two thousand squares on one spot is one group; the groups come in
// the order of their first region, each in list order.
TEST(MeetingGroups, JoinThroughOthersInTheOrderOfTheRegions) {
    std::vector<ClipRegion> regions;
    Path hole = Rect(10, 10, 9990, 9990);
    ClipperLib::ReversePath(hole);
    regions.push_back({Rect(0, 0, 10000, 10000), hole}); // 0: the frame
    for (int i = 0; i < 40; ++i)                         // 1-40: a row, each over the next
        regions.push_back({Rect(1000 + 100 * i, 1000, 1150 + 100 * i, 1100)});
    for (int i = 0; i < 40; ++i) // 41-80: apart from one another
        regions.push_back({Rect(1000 + 200 * i, 3000, 1100 + 200 * i, 3100)});
    regions.push_back({Rect(-50, 5000, 50, 5100)}); // 81: across the frame
    for (int i = 0; i < 2000; ++i)                  // 82-2081: stacked
        regions.push_back({Rect(5000, 6000 + i, 5500, 6500 + i)});
    const auto groups = MeetingGroups(regions);
    ASSERT_EQ(groups.size(), 1u + 1u + 40u + 1u);
    EXPECT_EQ(groups[0], (std::vector<std::size_t>{0, 81}));
    EXPECT_EQ(groups[1].size(), 40u);
    EXPECT_EQ(groups[1].front(), 1u);
    EXPECT_EQ(groups[2], (std::vector<std::size_t>{41}));
    EXPECT_EQ(groups.back().size(), 2000u);
    EXPECT_EQ(groups.back().front(), 82u);

    // Box groups join what only the boxes join: the frame's box holds everything.
    EXPECT_EQ(BoxGroups(regions).size(), 1u);
}

// How deep each region lies in the others: a square in a square in a square; beside them a ring
// with a square in its hole, which is in no region.
TEST(NestingDepths, CountTheRegionsThatHoldARegion) {
    Path hole = Disc(50000, 0, 9000);
    ClipperLib::ReversePath(hole);
    const std::vector<ClipRegion> regions = {
        {Rect(0, 0, 1000, 1000)},      {Rect(100, 100, 900, 900)},      {Rect(200, 200, 800, 800)},
        {Disc(50000, 0, 10000), hole}, {Rect(49900, -100, 50100, 100)},
    };
    EXPECT_EQ(NestingDepths(regions), (std::vector<std::size_t>{0, 1, 2, 0, 0}));
}

// Regions of many vertices that many others lie in (a field of holes round a centre, each ring
// round the last) are tested by the edges near each point: the depths are those the point test
// gives region by region, for points in the material, in the holes, on an edge and on a vertex.
TEST(NestingDepths, OfRegionsOfManyVerticesAreThoseOfThePointTest) {
    std::vector<ClipRegion> regions;
    for (int k = 0; k < 6; ++k) { // rings about (0, 0), each with 40 holes round it
        ClipRegion ring = Annulus(0, 0, 100000 + 30000 * k, 90000 + 30000 * k);
        for (int h = 0; h < 40; ++h) {
            Path hole = Disc((95000 + 30000 * k) * std::cos(h * M_PI / 20),
                             (95000 + 30000 * k) * std::sin(h * M_PI / 20), 3000, 24);
            ClipperLib::ReversePath(hole);
            ring.push_back(hole);
        }
        regions.push_back(ring);
    }
    const std::size_t rings = regions.size();
    const Path& firstRing = regions.front().front();
    for (int k = 0; k < 400; ++k) { // small squares everywhere: material, holes, between the rings
        const double a = k * 0.37, r = 20000 + 500 * k;
        const cInt x = std::llround(r * std::cos(a)), y = std::llround(r * std::sin(a));
        regions.push_back({Rect(x, y, x + 200, y + 200)});
    }
    regions.push_back({Rect(firstRing[7].X, firstRing[7].Y, firstRing[7].X + 10, // on a vertex
                            firstRing[7].Y + 10)});
    const cInt midX = (firstRing[3].X + firstRing[4].X) / 2,
               midY = (firstRing[3].Y + firstRing[4].Y) / 2;
    regions.push_back({Rect(midX, midY, midX + 10, midY + 10)}); // on or beside an edge
    const std::vector<std::size_t> depths = NestingDepths(regions);
    ASSERT_EQ(depths.size(), regions.size());
    std::size_t held = 0;
    for (std::size_t i = rings; i < regions.size(); ++i) {
        std::size_t expected = 0;
        for (std::size_t g = 0; g < rings; ++g)
            expected += RegionHolds(regions[g], regions[i].front().front()) ? 1 : 0;
        EXPECT_EQ(depths[i], expected) << i;
        held += expected;
    }
    EXPECT_GT(held, 50u); // both kinds are there
    EXPECT_LT(held, 350u);
}

} // namespace regionunion_test
