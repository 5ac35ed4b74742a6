// The room of a part: its piece united with the footprints of its hits, on small pieces drawn in
// whole millimetres (lengths of 0.0001 mm).
#include "outside/corestage/room.h"

#include "geometry/regiontiles.h"
#include "geometry/regionunion.h"

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using corestage::Length;
using corestage::Outline;
using corestage::Ring;

constexpr Length kMmRoom = 10000;

Ring rectRoom(double x0, double y0, double x1, double y1) {
    return {{std::llround(x0 * kMmRoom), std::llround(y0 * kMmRoom)},
            {std::llround(x1 * kMmRoom), std::llround(y0 * kMmRoom)},
            {std::llround(x1 * kMmRoom), std::llround(y1 * kMmRoom)},
            {std::llround(x0 * kMmRoom), std::llround(y1 * kMmRoom)}};
}

// A square hit of side `side` centred at (x, y).
Ring hit(double x, double y, double side) {
    return rectRoom(x - side / 2, y - side / 2, x + side / 2, y + side / 2);
}

// A round hit (72 sides) of radius r at (x, y), its vertices on the circle.
Ring round(double x, double y, double r) {
    Ring ring;
    for (int i = 0; i < 72; ++i) {
        const double a = i * M_PI / 36;
        ring.push_back({std::llround((x + r * std::cos(a)) * kMmRoom),
                        std::llround((y + r * std::sin(a)) * kMmRoom)});
    }
    return ring;
}

double mm2(const Ring& ring) {
    return corestage::RingArea(ring) / (kMmRoom * kMmRoom);
}

struct RoomCase {
    const char* what;
    Outline piece;
    std::vector<Ring> footprints;
    struct {
        double x0, y0, x1, y1;
    } box;                     // mm
    std::vector<double> holes; // the areas of the room's holes, mm^2, largest first
    double area;               // the outer ring's area, mm^2
};

// The areas of a room's holes, largest first, each within `relative` of the one expected.
void expectHoleAreas(const Outline& room, const std::vector<double>& expected, double relative) {
    std::vector<double> holes;
    for (const Ring& h : room.holes)
        holes.push_back(mm2(h));
    std::sort(holes.rbegin(), holes.rend());
    ASSERT_EQ(holes.size(), expected.size());
    for (std::size_t i = 0; i < holes.size(); ++i)
        EXPECT_NEAR(holes[i], expected[i], expected[i] * relative) << i;
}

void expectRoom(const RoomCase& c) {
    SCOPED_TRACE(c.what);
    const Outline room = corestage::PartRoom(c.piece, c.footprints);
    const corestage::Box b = corestage::OutlineBox(room);
    // Within the micrometre the seam case moves the ring by.
    EXPECT_NEAR(b.x0, c.box.x0 * kMmRoom, 10);
    EXPECT_NEAR(b.y0, c.box.y0 * kMmRoom, 10);
    EXPECT_NEAR(b.x1, c.box.x1 * kMmRoom, 10);
    EXPECT_NEAR(b.y1, c.box.y1 * kMmRoom, 10);
    EXPECT_NEAR(mm2(room.outer), c.area, c.area * 1e-4);
    expectHoleAreas(room, c.holes, 0.02);
}

// A 40 x 30 part at (20, 20) with a 10 x 10 window at (30, 30).
Outline plate() {
    Outline o;
    o.outer = rectRoom(20, 20, 60, 50);
    o.holes = {rectRoom(30, 30, 40, 40)};
    return o;
}

// The ring of SQ 10 hits round the plate, overlapping by half, touching its edge.
std::vector<Ring> contourRing() {
    std::vector<Ring> hits;
    for (int x = 15; x <= 65; x += 5) {
        hits.push_back(hit(x, 15, 10));
        hits.push_back(hit(x, 55, 10));
    }
    for (int y = 20; y <= 50; y += 5) {
        hits.push_back(hit(15, y, 10));
        hits.push_back(hit(65, y, 10));
    }
    return hits;
}

TEST(PartRoom, ThePieceWithEveryFootprint) {
    std::vector<Ring> withWindowHit = contourRing();
    withWindowHit.push_back(hit(35, 35, 10));
    // A round window of D60 nibbled by RO 12 along its edge (the hits reach 1 mm beyond it): the
    // slug inside, of about D38, stays free.
    Outline disc;
    disc.outer = rectRoom(0, 0, 100, 100);
    disc.holes = {round(50, 50, 30)};
    std::vector<Ring> nibbled;
    for (int i = 0; i < 72; ++i)
        nibbled.push_back(
            round(50 + 25 * std::cos(i * M_PI / 36), 50 + 25 * std::sin(i * M_PI / 36), 6));
    // The same ring with a seam of a micrometre between it and the plate.
    std::vector<Ring> seam;
    for (Ring r : contourRing()) {
        for (corestage::Point& p : r) {
            p.x += p.x < 40 * kMmRoom ? -10 : 10;
            p.y += p.y < 35 * kMmRoom ? -10 : 10;
        }
        seam.push_back(r);
    }
    const RoomCase cases[] = {
        {"no footprint: the piece", plate(), {}, {20, 20, 60, 50}, {100}, 1200},
        {"the contour ring: the room takes it, the window stays",
         plate(),
         contourRing(),
         {10, 10, 70, 60},
         {100},
         3000},
        {"a hit that punches the window whole fills it",
         plate(),
         withWindowHit,
         {10, 10, 70, 60},
         {},
         3000},
        {"a nibbled window keeps its slug free",
         disc,
         nibbled,
         {0, 0, 100, 100},
         {M_PI * 19 * 19},
         10000},
        {"a seam between piece and ring closes; the window stays",
         plate(),
         seam,
         {10, 10, 70, 60},
         {100},
         3000},
    };
    for (const RoomCase& c : cases)
        expectRoom(c);
}

// Hits apart from the piece (a grid whose rows stepped too far) make the room the convex hull of
// everything; a hit standing alone inside a window fills the window.
TEST(PartRoom, HitsApartGiveTheHullAndAHitInAWindowFillsIt) {
    std::vector<Ring> rows = {hit(30, 120, 5), hit(50, 120, 5)};
    Outline slug;
    slug.outer = rectRoom(0, 0, 100, 100);
    slug.holes = {rectRoom(20, 20, 80, 80)};
    const RoomCase cases[] = {
        // Hull of (20, 20)-(60, 50) and the hits at y 117.5-122.5, x 27.5-52.5.
        {"rows far above",
         plate(),
         rows,
         {20, 20, 60, 122.5},
         {100},
         40 * 30 + (40 + 25) / 2.0 * 72.5},
        {"a hit alone in the window", slug, {hit(50, 50, 10)}, {0, 0, 100, 100}, {}, 10000},
    };
    for (const RoomCase& c : cases)
        expectRoom(c);
}

// A laser cut of 0.1 mm kerf reaches beyond the plate (margin 0.06 mm) where it leaves the
// material: out of the outer ring, or into the window; along an edge, or inside the material, it
// does not.
TEST(PartRoom, ACutReachesBeyondThePieceOutsideItsMaterialOnly) {
    const Length margin = 600;
    const struct {
        const char* what;
        Ring cut;
        bool beyond;
    } cases[] = {
        {"along the bottom edge", rectRoom(20, 19.95, 60, 20.05), false},
        {"along the window's edge", rectRoom(29.95, 30, 30.05, 40), false},
        {"inside the material", rectRoom(45, 25, 55, 25.1), false},
        {"a lead-in 2 mm from below", rectRoom(39.95, 17.95, 40.05, 20.05), true},
        {"a cut from the window's middle to its edge", rectRoom(35, 34.95, 40.05, 35.05), true},
        {"0.1 mm past the edge", rectRoom(59.95, 30, 60.15, 30.1), true},
        {"a cut far to the left", rectRoom(-185, 24.95, 60, 25.05), true},
    };
    const corestage::GrownPiece grown(plate(), margin);
    for (const auto& c : cases)
        EXPECT_EQ(grown.ReachesBeyond(c.cut), c.beyond) << c.what;
}

// Each cut judged by the tiles of a plate's grown material as the whole grown material judges
// it.
void judgedAsByTheWholeMaterial(const Outline& perforated) {
    const Length margin = 600;
    // The oracle: the cut less the whole grown material.
    ClipperLib::Paths material;
    for (std::size_t i = 0; i <= perforated.holes.size(); ++i) {
        const Ring& r = i == 0 ? perforated.outer : perforated.holes[i - 1];
        ClipperLib::Path path;
        for (const corestage::Point& p : r)
            path.emplace_back(p.x, p.y);
        if (ClipperLib::Orientation(path) != (i == 0))
            ClipperLib::ReversePath(path);
        material.push_back(path);
    }
    ClipperLib::ClipperOffset grow;
    grow.AddPaths(material, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths grown;
    grow.Execute(grown, static_cast<double>(margin));
    auto beyond = [&](const Ring& cut) {
        ClipperLib::Clipper clipper;
        ClipperLib::Path path;
        for (const corestage::Point& p : cut)
            path.emplace_back(p.x, p.y);
        clipper.AddPath(path, ClipperLib::ptSubject, true);
        clipper.AddPaths(grown, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        for (const ClipperLib::Path& p : out)
            if (std::fabs(ClipperLib::Area(p)) > 100)
                return true;
        return false;
    };

    const corestage::GrownPiece tiles(perforated, margin);
    std::mt19937 random(116);
    std::uniform_real_distribution<double> along(-5, 205), across(-5, 125), size(0.05, 12);
    int reaching = 0;
    for (int n = 0; n < 240; ++n) {
        Ring cut;
        if (n % 2 == 0) {
            // A kerf of 0.1 mm along a hole's edge, straight or reaching into it.
            const Ring& hole =
                perforated.holes[static_cast<std::size_t>(n / 2) % perforated.holes.size()];
            const corestage::Point a = hole[static_cast<std::size_t>(n) % 72];
            const double w = n % 6 == 0 ? 1.5 : 0.05;
            cut = rectRoom(a.x / double(kMmRoom) - w, a.y / double(kMmRoom) - 0.05,
                           a.x / double(kMmRoom) + 0.05, a.y / double(kMmRoom) + 0.05);
        } else {
            const double x = along(random), y = across(random);
            cut = rectRoom(x, y, x + size(random), y + 0.1);
        }
        const bool expected = beyond(cut);
        reaching += expected ? 1 : 0;
        EXPECT_EQ(tiles.ReachesBeyond(cut), expected) << "cut " << n << " (seed 116)";
    }
    // Both kinds are there.
    EXPECT_GT(reaching, 24);
    EXPECT_LT(reaching, 216);
}

// On a perforated plate whose grown material falls into many tiles, each cut is judged as the
// whole grown material judges it: cuts along the holes' edges, into them, across the tiles'
// borders and out of the plate, at random (a fixed seed). The plate of 240 holes is grown in
// batches of holes, each with the outer ring; a hole of one ring too large for a sweep, tile by
// tile.
TEST(PartRoom, ACutIsJudgedByTheTilesAsByTheWholeMaterial) {
    Outline perforated;
    perforated.outer = rectRoom(0, 0, 200, 120);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 5; ++j)
            perforated.holes.push_back(round(12 + 25 * i, 12 + 24 * j, 6 + 0.3 * ((i + j) % 7)));
    judgedAsByTheWholeMaterial(perforated);
    Outline manyHoles;
    manyHoles.outer = rectRoom(0, 0, 200, 120);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 12; ++j)
            manyHoles.holes.push_back(round(5 + 10 * i, 5 + 10 * j, 2.5 + 0.3 * ((i + j) % 5)));
    {
        SCOPED_TRACE("240 holes");
        judgedAsByTheWholeMaterial(manyHoles);
    }
    // A hole of one ring too large for a sweep, as a field of slugs makes it (a million
    // vertices): grown tile by tile and clamped to the tiles' boxes, here a gear of 800 teeth
    // with the limit lowered to a ring of 128 vertices.
    SCOPED_TRACE("a gear grown tile by tile");
    const std::size_t previous = TiledVerticesFrom();
    SetTiledVerticesFrom(512);
    TakeLargestSweep();
    Outline gear;
    gear.outer = rectRoom(0, 0, 200, 120);
    Ring teeth;
    for (int i = 0; i < 1600; ++i) {
        const double a = i * M_PI / 800, r = i % 2 == 0 ? 45 : 42;
        teeth.push_back({std::llround((100 + r * std::cos(a)) * kMmRoom),
                         std::llround((60 + r * std::sin(a)) * kMmRoom)});
    }
    gear.holes.push_back(teeth);
    judgedAsByTheWholeMaterial(gear);
    // The tiles' sweeps, each of a few hundred vertices.
    const std::size_t largest = TakeLargestSweep();
    SetTiledVerticesFrom(previous);
    EXPECT_GT(largest, 0u);
    EXPECT_LT(largest, 2048u);
}

// What one sweep of the piece with every footprint gives, as the room takes it: the outer ring's
// area and the areas of the holes that hold nothing, largest first (one region only).
struct OneSweep {
    double area = 0;
    std::vector<double> holes;
};

OneSweep oneSweep(const Outline& piece, const std::vector<Ring>& footprints) {
    auto path = [](const Ring& r) {
        ClipperLib::Path p;
        for (const corestage::Point& q : r)
            p.emplace_back(q.x, q.y);
        return p;
    };
    ClipperLib::Clipper clipper;
    clipper.AddPath(path(piece.outer), ClipperLib::ptSubject, true);
    for (const Ring& h : piece.holes)
        clipper.AddPath(path(h), ClipperLib::ptSubject, true);
    for (const Ring& f : footprints)
        clipper.AddPath(path(f), ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    OneSweep out;
    EXPECT_EQ(tree.Childs.size(), 1u);
    if (tree.Childs.empty())
        return out;
    out.area = std::fabs(ClipperLib::Area(tree.Childs.front()->Contour)) / (kMmRoom * kMmRoom);
    auto holes = [&](const ClipperLib::PolyNode& region, auto& self) -> void {
        for (const ClipperLib::PolyNode* hole : region.Childs) {
            if (hole->Childs.empty())
                out.holes.push_back(std::fabs(ClipperLib::Area(hole->Contour)) /
                                    (kMmRoom * kMmRoom));
            for (const ClipperLib::PolyNode* inner : hole->Childs)
                self(*inner, self);
        }
    };
    holes(*tree.Childs.front(), holes);
    std::sort(out.holes.rbegin(), out.holes.rend());
    return out;
}

// A room against what one sweep gives: the outer ring's area, and the holes' areas, largest
// first, each within `relative` of its own.
void expectOneSweep(const Outline& room, const OneSweep& expected, double relative) {
    EXPECT_NEAR(mm2(room.outer), expected.area, expected.area * 1e-9);
    expectHoleAreas(room, expected.holes, relative);
}

// A perforated plate whose holes its hits punch, settled hole by hole, makes the room one sweep of
// it all makes: holes filled by their hits, a hole its hit leaves a crescent of, a hit alone in a
// hole (the hole is filled), a hole nibbled round its slug, a hole whose hit reaches out of the
// plate, a hole in a slug (material again) with a hit in it, a thousand hits stacked on one spot of
// a hole, hits in the material, a lead-in from outside. No sweep takes the plate's holes and hits
// all at once.
TEST(PartRoom, HolesSettledApartGiveTheRoomOfOneSweep) {
    Outline plate;
    plate.outer = rectRoom(0, 0, 200, 120);
    std::vector<Ring> footprints;
    for (int i = 0; i < 18; ++i) {
        for (int j = 0; j < 10; ++j) {
            const double x = 10 + 10 * i, y = 10 + 10 * j;
            plate.holes.push_back(round(x, y, 2));
            const int kind = (i + 3 * j) % 5;
            if (kind == 0)
                footprints.push_back(round(x, y, 2.0005)); // punched whole
            else if (kind == 1)
                footprints.push_back(round(x + 0.5, y, 2)); // a crescent stays
            else if (kind == 2)
                footprints.push_back(hit(x, y, 1)); // alone in the hole
            else if (kind == 3)
                for (int k = 0; k < 24; ++k) // nibbled round its slug
                    footprints.push_back(round(x + 1.6 * std::cos(k * M_PI / 12),
                                               y + 1.6 * std::sin(k * M_PI / 12), 0.5));
        }
    }
    // Out of the plate at its left edge, and a lead-in from below.
    plate.holes.push_back(round(3, 60, 2));
    footprints.push_back(round(1, 60, 2));
    footprints.push_back(rectRoom(99.95, -2, 100.05, 0.5));
    // A hole in a slug of a hole (material again, even-odd) with a hit in it.
    plate.holes.push_back(round(195, 60, 3));
    plate.holes.push_back(round(195, 60, 1));
    footprints.push_back(hit(195, 60, 0.5));
    // Stacked on one spot, half over a hole.
    for (int k = 0; k < 1000; ++k)
        footprints.push_back(round(10 + 1, 10 + 0.0001 * k, 1));
    // In the material.
    footprints.push_back(hit(15, 15, 2));

    const OneSweep expected = oneSweep(plate, footprints);
    ASSERT_GT(expected.holes.size(), 70u);
    std::size_t vertices = 0;
    for (const Ring& r : plate.holes)
        vertices += r.size();
    for (const Ring& r : footprints)
        vertices += r.size();
    TakeLargestSweep();
    const Outline room = corestage::PartRoom(plate, footprints);
    EXPECT_LT(TakeLargestSweep(), vertices / 4);
    EXPECT_NEAR(mm2(room.outer), expected.area, expected.area * 1e-9);
    std::vector<double> holes;
    for (const Ring& h : room.holes)
        holes.push_back(mm2(h));
    std::sort(holes.rbegin(), holes.rend());
    ASSERT_EQ(holes.size(), expected.holes.size());
    // Within a unit (0.0001 mm) along the edges the stack's merges round.
    for (std::size_t i = 0; i < holes.size(); ++i)
        EXPECT_NEAR(holes[i], expected.holes[i], 2e-3) << i;
}

// Footprints stacked on one spot, in a ring with each over its neighbours and along a line meet
// the piece merged a few at a time: the room is what one sweep makes, and no sweep takes them all.
TEST(PartRoom, FootprintsStackedInARingOrAlongALineMeetThePieceMerged) {
    const struct {
        const char* what;
        std::vector<Ring> footprints;
    } cases[] = {
        {"600 stacked over the window",
         [] {
             std::vector<Ring> f;
             for (int k = 0; k < 600; ++k)
                 f.push_back(round(35, 35 + 0.0001 * k, 3));
             return f;
         }()},
        {"400 in a ring round the window",
         [] {
             std::vector<Ring> f;
             for (int k = 0; k < 400; ++k)
                 f.push_back(round(35 + 5 * std::cos(k * M_PI / 200),
                                   35 + 5 * std::sin(k * M_PI / 200), 1.5));
             return f;
         }()},
        {"1,000 along a line across the plate",
         [] {
             std::vector<Ring> f;
             for (int k = 0; k < 1000; ++k)
                 f.push_back(round(10 + 0.06 * k, 25, 0.15));
             return f;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OneSweep expected = oneSweep(plate(), c.footprints);
        TakeLargestSweep();
        const Outline room = corestage::PartRoom(plate(), c.footprints);
        EXPECT_LT(TakeLargestSweep(), c.footprints.size() * 72 / 4);
        EXPECT_NEAR(mm2(room.outer), expected.area, expected.area * 1e-6);
        ASSERT_EQ(room.holes.size(), expected.holes.size());
        std::vector<double> holes;
        for (const Ring& h : room.holes)
            holes.push_back(mm2(h));
        std::sort(holes.rbegin(), holes.rend());
        for (std::size_t i = 0; i < holes.size(); ++i)
            EXPECT_NEAR(holes[i], expected.holes[i], expected.holes[i] * 1e-4) << i;
    }
}

// A field of footprints in a window, too many for one union (rings of six round hits, each over
// its neighbours, every ring round a slug): they are united tile by tile, and the room is what one
// sweep of everything makes, the slugs its holes.
TEST(PartRoom, AFieldOfFootprintsUnitedByTilesGivesTheRoomOfOneSweep) {
    Outline plate;
    plate.outer = rectRoom(0, 0, 200, 120);
    plate.holes.push_back(rectRoom(50, 30, 150, 90));
    std::vector<Ring> footprints;
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j)
            for (int k = 0; k < 6; ++k)
                footprints.push_back(round(52 + 4 * i + 0.5 * std::cos(k * M_PI / 3 + j),
                                           32 + 2.4 * j + 0.5 * std::sin(k * M_PI / 3 + j), 0.4));
    std::size_t vertices = 0;
    for (const Ring& f : footprints)
        vertices += f.size();
    ASSERT_GT(vertices, std::size_t{1} << 18);
    const OneSweep expected = oneSweep(plate, footprints);
    ASSERT_EQ(expected.holes.size(), 625u);
    expectOneSweep(corestage::PartRoom(plate, footprints), expected, 1e-4);
}

TEST(PartRoom, ConvexHullOfPoints) {
    const Ring hull = corestage::ConvexHull(
        {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 0}, {0, 10}, {3, 7}});
    EXPECT_EQ(hull.size(), 4u);
    EXPECT_DOUBLE_EQ(corestage::RingArea(hull), 100.0);
    EXPECT_EQ(corestage::ConvexHull({{1, 1}, {2, 2}}).size(), 2u);
}

} // namespace
