// Tests of regions worked tile by tile: the clamping of a ring onto a box checked against the
// clipping library's intersection, the unions and offsets by tiles against one sweep of the whole
// (areas, rings and holes) and by the largest sweep they make, and the joining of tiles that do
// not fit together.
#include "geometry/regiontiles.h"
#include "geometry/tests/clippaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Named: the tests build as one unit, and the geometry library has a Path of its own.
namespace regiontiles_test {

using ClipperLib::cInt;
using Path = ClipperLib::Path;
using Paths = ClipperLib::Paths;
using cliptest::Area;
using cliptest::Disc;
using cliptest::Holes;
using cliptest::Perimeter;
using cliptest::Rect;
using cliptest::Reversed;

// The sides of the tests' discs: enough for rings that wind, few enough for a quick sweep.
constexpr int kSides = 36;

Paths Swept(const Paths& paths, ClipperLib::ClipType type = ClipperLib::ctUnion,
            const Paths& clip = {}, ClipperLib::PolyFillType fill = ClipperLib::pftNonZero) {
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    c.AddPaths(clip, ClipperLib::ptClip, true);
    Paths out;
    c.Execute(type, out, fill, ClipperLib::pftNonZero);
    return out;
}

std::size_t Longest(const Paths& paths) {
    std::size_t n = 0;
    for (const Path& p : paths)
        n = std::max(n, p.size());
    return n;
}

struct ClampCase {
    const char* what;
    Paths rings; // one region by non-zero winding
    ClipBox box;
};

// Inside and round the box, apart from it, a comb whose teeth cross it, a ring through a corner,
// one wound twice, and a region with a hole across the box's side.
std::vector<ClampCase> ClampCases() {
    const ClipBox box{0, 0, 1000, 1000};
    std::vector<ClampCase> cases;
    cases.push_back({"inside", {Rect(100, 100, 900, 600)}, box});
    cases.push_back({"round it", {Disc(500, 500, 5000, kSides)}, box});
    cases.push_back({"apart", {Rect(2000, 0, 3000, 1000)}, box});
    Path comb{{-500, -500}, {1500, -500}, {1500, 1500}};
    for (int k = 0; k < 6; ++k) {
        comb.push_back({1500 - 350 * k - 100, 1500});
        comb.push_back({1500 - 350 * k - 100, 200});
        comb.push_back({1500 - 350 * k - 200, 200});
        comb.push_back({1500 - 350 * k - 200, 1500});
    }
    comb.push_back({-500, 1500});
    cases.push_back({"a comb across it", {comb}, box});
    cases.push_back({"through a corner", {{{-400, -700}, {1700, 1400}, {-300, 900}}}, box});
    Path twice;
    for (int i = 0; i < 72; ++i) {
        const double a = 4 * M_PI * i / 72;
        twice.push_back(
            {std::llround(900 + 700 * std::cos(a)), std::llround(500 + 700 * std::sin(a))});
    }
    cases.push_back({"wound twice", {twice}, box});
    cases.push_back({"a hole across a side",
                     {Rect(-300, -300, 1300, 800), Reversed(Disc(1000, 300, 250, kSides))},
                     box});
    return cases;
}

TEST(ClampedToBox, KeepsWhatLiesInTheBoxAndSplitsEdgesAlikeEitherWay) {
    for (const ClampCase& c : ClampCases()) {
        SCOPED_TRACE(c.what);
        const Path square = Rect(c.box.x0, c.box.y0, c.box.x1, c.box.y1);
        const Paths inside = Swept(c.rings, ClipperLib::ctIntersection, {square});
        Paths clamped, back;
        for (const Path& r : c.rings) {
            const Path p = ClampedToBox(r, c.box);
            for (const auto& v : p) {
                EXPECT_TRUE(v.X >= c.box.x0 && v.X <= c.box.x1 && v.Y >= c.box.y0 &&
                            v.Y <= c.box.y1);
            }
            if (!p.empty())
                clamped.push_back(p);
            const Path q = ClampedToBox(Reversed(r), c.box);
            if (!q.empty())
                back.push_back(Reversed(q));
        }
        // The crossings are rounded to the integers: half a unit along the box's sides.
        EXPECT_NEAR(Area(Swept(clamped)), Area(inside), Perimeter({square}));
        EXPECT_EQ(Swept(clamped).size(), inside.size());
        // Reversed, the ring is split at the same points.
        EXPECT_EQ(Swept(back), Swept(clamped));
    }
}

struct TiledCase {
    const char* what;
    std::vector<ClipRegion> regions;
};

// A long chain of discs each over its neighbours winding to and fro (one outline of thousands of
// vertices), a field of rings leaving slugs between them, discs stacked on one spot, and squares
// apart, some touching at a corner.
std::vector<TiledCase> TiledCases() {
    std::vector<TiledCase> cases(4);
    cases[0].what = "a winding chain";
    for (int i = 0; i < 1200; ++i)
        cases[0].regions.push_back({Disc(
            300.0 * i / 4, 20000 * std::sin(i / 40.0) + 3000 * std::sin(i / 3.0), 900, kSides)});
    cases[1].what = "a field of rings";
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            cases[1].regions.push_back(
                {Disc(4000 * i + 700 * (j % 2), 3500 * j, 2600, kSides),
                 Reversed(Disc(4000 * i + 700 * (j % 2), 3500 * j, 2300, kSides))});
    cases[2].what = "stacked on one spot";
    for (int i = 0; i < 400; ++i)
        cases[2].regions.push_back({Disc(0, 7.0 * i, 15000, kSides)});
    cases[3].what = "apart";
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            cases[3].regions.push_back(
                {Rect(200 * i, 200 * j, 200 * i + 100 + 100 * (i % 2 & j % 2),
                      200 * j + 100 + 100 * (i % 2 & j % 2))});
    return cases;
}

TEST(UniteInTiles, GivesTheRingsOneSweepGivesInSweepsOfATileEach) {
    constexpr std::size_t kMost = 512;
    for (const TiledCase& c : TiledCases()) {
        SCOPED_TRACE(c.what);
        Paths all;
        for (const ClipRegion& r : c.regions)
            all.insert(all.end(), r.begin(), r.end());
        const Paths whole = Swept(all);
        TakeLargestSweep();
        Paths tiled;
        ASSERT_TRUE(UniteInTiles(c.regions, kMost, tiled));
        const std::size_t swept = TakeLargestSweep();
        // Each tile's merges round their crossings once more, and a crossing of a tile's side
        // adds a point: a unit along the edges.
        EXPECT_NEAR(Area(tiled), Area(whole), 2 * Perimeter(whole));
        EXPECT_EQ(tiled.size() - Holes(tiled), whole.size() - Holes(whole));
        EXPECT_EQ(Holes(tiled), Holes(whole));
        EXPECT_GE(Longest(tiled), Longest(whole));
        EXPECT_LE(swept, 8 * kMost) << "of " << all.size() * 36;
        // The rings are whole: one more sweep changes nothing but the points the sides added.
        const Paths again = Swept(tiled);
        EXPECT_EQ(again.size(), tiled.size());
        EXPECT_NEAR(Area(again), Area(tiled), 1.0);
    }
}

TEST(OffsetInTiles, GivesWhatOneOffsetGives) {
    // The winding chain's outline with a few holes in it, grown and shrunk.
    Paths chain;
    {
        Paths discs;
        for (int i = 0; i < 1200; ++i)
            discs.push_back(Disc(
                300.0 * i / 4, 20000 * std::sin(i / 40.0) + 3000 * std::sin(i / 3.0), 900, kSides));
        chain = Swept(discs);
        for (int i = 0; i < 1200; i += 100)
            chain.push_back(Reversed(
                Rect(300 * i / 4 - 60,
                     std::llround(20000 * std::sin(i / 40.0) + 3000 * std::sin(i / 3.0)) - 60,
                     300 * i / 4 + 60,
                     std::llround(20000 * std::sin(i / 40.0) + 3000 * std::sin(i / 3.0)) + 60)));
    }
    for (const double delta : {350.0, -250.0, 2.0}) {
        SCOPED_TRACE(delta);
        Paths whole;
        ClipperLib::ClipperOffset offset;
        offset.AddPaths(Swept(chain, ClipperLib::ctUnion, {}, ClipperLib::pftEvenOdd),
                        ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        offset.Execute(whole, delta);
        TakeLargestSweep();
        Paths tiled;
        ASSERT_TRUE(OffsetInTiles(chain, delta, 512, tiled));
        EXPECT_LE(TakeLargestSweep(), Longest(whole) / 4);
        EXPECT_NEAR(Area(tiled), Area(whole), 2 * Perimeter(whole));
        EXPECT_EQ(tiled.size() - Holes(tiled), whole.size() - Holes(whole));
        EXPECT_EQ(Holes(tiled), Holes(whole));
    }
}

TEST(JoinTiles, RefusesTilesThatDoNotMeetAlike) {
    const ClipBox left{0, 0, 100, 100}, right{100, 0, 200, 100};
    Paths rings;
    // Both sides of the line hold the region: one ring.
    ASSERT_TRUE(
        JoinTiles({{left, {Rect(0, 0, 100, 100)}}, {right, {Rect(100, 0, 200, 100)}}}, rings));
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].size(), 4u);
    // Two tiles claiming the same side of the line.
    EXPECT_FALSE(
        JoinTiles({{left, {Rect(0, 0, 100, 100)}}, {left, {Rect(50, 0, 100, 100)}}}, rings));
    EXPECT_TRUE(rings.empty());
    // A region that ends at the line on one side only keeps its side.
    ASSERT_TRUE(
        JoinTiles({{left, {Rect(0, 0, 100, 100)}}, {right, {Rect(100, 20, 150, 60)}}}, rings));
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(Area(rings), 100.0 * 100 + 50.0 * 40);
    // Squares touching at a corner stay two rings.
    ASSERT_TRUE(
        JoinTiles({{left, {Rect(0, 0, 100, 50)}}, {right, {Rect(100, 50, 200, 100)}}}, rings));
    EXPECT_EQ(rings.size(), 2u);
}

} // namespace regiontiles_test

namespace regiontiles_test {

// Each hole of a region is given the outer ring a sweep's tree gives it, however the rings come:
// frames in frames (islands in holes with holes of their own), holes side by side in one frame,
// the slugs of a field of rings, and rings that touch at a corner.
TEST(HoleParents, GiveEachHoleTheOuterRingTheTreeGivesIt) {
    std::vector<std::pair<const char*, Paths>> cases;
    Paths frames;
    for (int k = 0; k < 6; ++k) {
        const cInt d = 1000 * k;
        frames.push_back(Rect(d, d, 20000 - d, 20000 - d));
        if (k % 2 == 1) {
            // Holes side by side in this frame's material, left of the next frame.
            for (int j = 0; j < 4; ++j)
                frames.push_back(
                    Reversed(Rect(d + 100, d + 200 + 300 * j, d + 300, d + 400 + 300 * j)));
        }
    }
    // Frames: every other rectangle reversed makes a hole holding the next one.
    for (std::size_t i = 0, k = 0; i < frames.size(); ++i)
        if (ClipperLib::Orientation(frames[i]) && k++ % 2 == 1)
            frames[i] = Reversed(frames[i]);
    cases.emplace_back("frames in frames", frames);
    Paths field;
    for (int i = 0; i < 15; ++i)
        for (int j = 0; j < 15; ++j) {
            field.push_back(Disc(4000 * i + 700 * (j % 2), 3500 * j, 2600, kSides));
            field.push_back(Reversed(Disc(4000 * i + 700 * (j % 2), 3500 * j, 2300, kSides)));
        }
    cases.emplace_back("a field of rings", field);
    cases.emplace_back("touching at a corner",
                       Paths{Rect(0, 0, 300, 300), Reversed(Rect(100, 100, 200, 200)),
                             Rect(300, 300, 600, 600), Reversed(Rect(400, 400, 500, 500))});
    for (const auto& [what, paths] : cases) {
        SCOPED_TRACE(what);
        ClipperLib::Clipper c;
        c.AddPaths(paths, ClipperLib::ptSubject, true);
        ClipperLib::PolyTree tree;
        c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        // The rings in an order of their own, each hole with its tree parent's contour.
        Paths rings;
        std::vector<const Path*> expected;
        for (ClipperLib::PolyNode* n = tree.GetFirst(); n != nullptr; n = n->GetNext()) {
            rings.push_back(n->Contour);
            expected.push_back(n->IsHole() ? &n->Parent->Contour : nullptr);
        }
        std::vector<std::size_t> order(rings.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = order.size() - 1 - i;
        std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(order.size() / 3),
                    order.end());
        Paths shuffled;
        for (std::size_t i : order)
            shuffled.push_back(rings[i]);
        const std::vector<std::ptrdiff_t> parents = HoleParents(shuffled);
        std::size_t holes = 0;
        for (std::size_t k = 0; k < shuffled.size(); ++k) {
            const Path* want = expected[order[k]];
            if (want == nullptr) {
                EXPECT_EQ(parents[k], -1);
                continue;
            }
            ++holes;
            ASSERT_GE(parents[k], 0);
            EXPECT_EQ(shuffled[static_cast<std::size_t>(parents[k])], *want);
        }
        EXPECT_GT(holes, 0u);
    }
}

} // namespace regiontiles_test
