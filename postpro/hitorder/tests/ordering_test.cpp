// The ordering of one tool: method choice, the greedy path and its start, the strip search with
// its ties, band mode, the reversal rule of the strip writer, and the system's quicksort with the
// faster sort that replaces it where it gives the same order. Orders worked out by hand from the
// rules.
#include "postpro/hitorder/tests/hitordertest.h"

#include <random>

using hitordertest::CoreTest;

namespace {

using hitorder::kHvsAuto;
using hitorder::kHvsHorizontal;
using hitorder::kHvsSectioning;
using hitorder::kHvsVertical;

std::string single(std::int32_t x, std::int32_t y) {
    return "pattern=2 len=22 res=0: 1=" + std::to_string(x) + " 2=" + std::to_string(y) + " 37=101";
}

class Ordering : public CoreTest {
  protected:
    void addSingles(const std::vector<std::pair<std::int32_t, std::int32_t>>& points) {
        for (const auto& [x, y] : points)
            add("pattern=2: 1=" + std::to_string(x) + " 2=" + std::to_string(y) + " 37=101");
    }
    void order(int hvs, int quadrant = 0, bool band = false) {
        hitorder::ToolOrder o;
        o.tool = 101;
        o.hvs = hvs;
        o.quadrant = quadrant;
        o.bandMode = band;
        hitorder::orderTool(o);
    }
    void laterTool(std::int32_t x, std::int32_t y) {
        hitorder::State& s = hitorder::state();
        s.firstTool = false;
        s.posX = x;
        s.posY = y;
    }
};

// Three points that the greedy path and the strips order differently: from the top right corner
// the greedy path starts at the highest point; the strips run right to left along the bottom.
struct MethodCase {
    const char* what;
    int patternSize;
    int hvs;
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    std::vector<std::string> written;
};

TEST_F(Ordering, FewHitsWithoutDirectionTakeTheGreedyPathOthersStrips) {
    const std::vector<std::pair<std::int32_t, std::int32_t>> three = {
        {0, 0}, {10000, 0}, {0, 1000000}};
    const std::vector<std::string> greedy = {single(0, 1000000), single(0, 0), single(10000, 0)};
    const std::vector<std::string> strips = {single(10000, 0), single(0, 0), single(0, 1000000)};
    const std::vector<std::pair<std::int32_t, std::int32_t>> two = {{10000, 0}, {0, 1000000}};
    const MethodCase cases[] = {
        {"three hits below a pattern size of 3: greedy", 3, kHvsAuto, three, greedy},
        {"three hits at a pattern size of 2: sectioning", 2, kHvsAuto, three, strips},
        {"pattern size 0: sectioning", 0, kHvsAuto, three, strips},
        {"a negative pattern size: sectioning", -4, kHvsAuto, three, strips},
        {"a horizontal direction: strips whatever the count", 10, kHvsHorizontal, three, strips},
        {"a vertical direction", 10, kHvsVertical, three, greedy},
        {"two hits at pattern size 2: greedy",
         2,
         kHvsAuto,
         two,
         {single(0, 1000000), single(10000, 0)}},
        {"two hits at pattern size 1: sectioning",
         1,
         kHvsAuto,
         two,
         {single(10000, 0), single(0, 1000000)}},
        {"two hits at pattern size 0: sectioning",
         0,
         kHvsAuto,
         two,
         {single(10000, 0), single(0, 1000000)}},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        hitorder::state().settings.patternSize = c.patternSize;
        addSingles(c.points);
        order(c.hvs);
        EXPECT_EQ(written(), c.written);
        EXPECT_FALSE(hitorder::state().firstTool);
        EXPECT_TRUE(hitorder::state().runs.empty());
    }
}

TEST_F(Ordering, GreedyPathLinksBothEndsOfALineFirst) {
    // From the lowest, leftmost point (the slot's start) the slot runs to its far end before the
    // hit 5 mm beside its start is taken.
    laterTool(0, 0);
    add("pattern=3: 1=0 2=0 3=1000000 4=0 36=82 82=5000 37=101");
    addSingles({{5000, 0}, {995000, 0}});
    order(kHvsAuto, 1);
    EXPECT_EQ(written(), (std::vector<std::string>{
                             "pattern=3 len=46 res=0: 1=0 2=0 3=1000000 4=0 36=82 82=5000 37=101",
                             single(995000, 0), single(5000, 0)}));
    EXPECT_EQ(hitorder::state().posX, 5000);
}

TEST_F(Ordering, GreedyPathStartsInTheQuadrant) {
    struct Case {
        const char* what;
        int quadrant;
        std::vector<std::string> written;
    };
    const std::vector<std::pair<std::int32_t, std::int32_t>> points = {
        {50000, 0}, {10000, 0}, {30000, 5000}, {0, 1000}};
    const Case cases[] = {
        {"quadrant 1: the lowest point, the leftmost of those",
         1,
         {single(10000, 0), single(0, 1000), single(30000, 5000), single(50000, 0)}},
        {"quadrant 2: the lowest point, the rightmost of those",
         2,
         {single(50000, 0), single(30000, 5000), single(10000, 0), single(0, 1000)}},
        {"quadrant 3: the highest point",
         3,
         {single(30000, 5000), single(10000, 0), single(0, 1000), single(50000, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        laterTool(0, 0);
        addSingles(points);
        order(kHvsAuto, c.quadrant);
        EXPECT_EQ(written(), c.written);
    }
}

TEST_F(Ordering, TheFirstToolStartsInTheLoadersCorner) {
    struct Case {
        int loader;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {2, {single(0, 10000), single(10000, 0), single(20000, 10000)}}, // "QNF-L/UL": top left
        {0, {single(20000, 10000), single(10000, 0), single(0, 10000)}}, // any other: top right
        {1, {single(20000, 10000), single(10000, 0), single(0, 10000)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loader);
        TearDown();
        SetUp();
        hitorder::state().settings.loader = static_cast<std::uint8_t>(c.loader);
        addSingles({{0, 10000}, {20000, 10000}, {10000, 0}});
        order(kHvsAuto);
        EXPECT_EQ(written(), c.written);
    }
}

TEST_F(Ordering, LaterToolWithoutQuadrantStartsAtThePathEndNearerThePosition) {
    struct Case {
        std::int32_t x, y;
        std::vector<std::string> written;
        std::int32_t endX;
    };
    const Case cases[] = {
        {1000000, 1000000, {single(20000, 0), single(10000, 0), single(0, 0)}, 0},
        {-100000, 0, {single(0, 0), single(10000, 0), single(20000, 0)}, 20000},
        // Equally far: the first end in the table.
        {10000, 500000, {single(0, 0), single(10000, 0), single(20000, 0)}, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TearDown();
        SetUp();
        laterTool(c.x, c.y);
        addSingles({{0, 0}, {10000, 0}, {20000, 0}});
        order(kHvsAuto);
        EXPECT_EQ(written(), c.written);
        EXPECT_EQ(hitorder::state().posX, c.endX);
    }
}

TEST_F(Ordering, GreedyPathEnteringALineAtItsEndReversesIt) {
    // First tool, top right corner: the slot's end is the highest point.
    add("pattern=3: 1=0 2=0 3=100000 4=10000 36=82 82=5000 37=101");
    addSingles({{0, -50000}});
    order(kHvsAuto);
    EXPECT_EQ(written(),
              (std::vector<std::string>{
                  "pattern=3 len=46 res=0: 1=100000 2=10000 3=0 4=0 36=76 82=5000 37=101",
                  single(0, -50000)}));
    // The last point belongs to another line: the position is that point.
    EXPECT_EQ(hitorder::state().posY, -50000);
}

TEST_F(Ordering, GreedyPathEndingOnALinesOtherEndKeepsWhereItWasEntered) {
    laterTool(0, 0);
    addSingles({{0, 0}});
    add("pattern=3: 1=10000 2=0 3=90000 4=0 36=82 82=5000 37=101");
    order(kHvsAuto, 1);
    EXPECT_EQ(written(), (std::vector<std::string>{single(0, 0), "pattern=3 len=46 res=0: 1=10000 "
                                                                 "2=0 3=90000 4=0 36=82 82=5000 "
                                                                 "37=101"}));
    EXPECT_EQ(hitorder::state().posX, 10000);
}

// A square of four hits: both directions travel 300 mm, and two strips travel as far as one.
TEST_F(Ordering, StripsTakeHorizontalAndTheSmallerCountOnEqualTravel) {
    struct Case {
        const char* what;
        int hvs;
        std::vector<std::string> written;
    };
    const std::string a = single(0, 0), b = single(100000, 0), c = single(0, 100000),
                      d = single(100000, 100000);
    const Case cases[] = {
        {"sectioning: horizontal, one strip", kHvsSectioning, {d, b, a, c}},
        {"horizontal: one strip, not two", kHvsHorizontal, {d, b, a, c}},
        {"vertical: one strip", kHvsVertical, {d, c, a, b}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        addSingles({{0, 0}, {100000, 0}, {0, 100000}, {100000, 100000}});
        order(k.hvs);
        EXPECT_EQ(written(), k.written);
    }
}

TEST_F(Ordering, StripsOfALaterToolStartInTheQuadrantOfThePosition) {
    struct Case {
        std::int32_t x, y;
        int qud;
        std::vector<std::string> written;
    };
    const std::string a = single(0, 0), b = single(100000, 0), c = single(0, 100000),
                      d = single(100000, 100000);
    const Case cases[] = {
        {-1000000, -1000000, 0, {a, c, d, b}}, // bottom left: quadrant 1
        {1000000, 1000000, 0, {d, b, a, c}},   // top right: quadrant 4
        {50000, 50000, 0, {d, b, a, c}},       // at the centre: quadrant 4
        {49999, 50000, 0, {c, a, b, d}},       // left of it: quadrant 3
        {1000000, 1000000, 1, {a, c, d, b}},   // the file's quadrant wins
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        TearDown();
        SetUp();
        laterTool(k.x, k.y);
        addSingles({{0, 0}, {100000, 0}, {0, 100000}, {100000, 100000}});
        order(kHvsHorizontal, k.qud);
        EXPECT_EQ(written(), k.written);
    }
}

TEST_F(Ordering, BandsRunOneWayWithOneDirectionPath) {
    struct Case {
        const char* what;
        std::uint8_t flags;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {"one direction: every band right to left",
         hitorder::kLinearParting | hitorder::kFixedPartingWidth | hitorder::kOneDirection,
         {single(100000, 100000), single(0, 100000), single(100000, 50000), single(0, 50000),
          single(100000, 0), single(0, 0)}},
        {"by where each band ended",
         hitorder::kLinearParting | hitorder::kFixedPartingWidth,
         {single(100000, 100000), single(0, 100000), single(0, 50000), single(100000, 50000),
          single(100000, 0), single(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        hitorder::State& s = hitorder::state();
        s.settings.sortFlags = c.flags;
        s.settings.partingWidth = 10000;
        addSingles(
            {{0, 0}, {100000, 0}, {0, 50000}, {100000, 50000}, {0, 100000}, {100000, 100000}});
        order(kHvsHorizontal, 0, true);
        EXPECT_EQ(written(), c.written);
    }
}

// Points of one x within a band come out as the quicksort of the band leaves them: here (0,95)
// before (0,100), although the sort across the bands put 100 first.
TEST_F(Ordering, PointsOfOneCoordinateInABandComeInTheQuicksortsOrder) {
    hitorder::State& s = hitorder::state();
    s.settings.sortFlags = hitorder::kLinearParting | hitorder::kFixedPartingWidth;
    s.settings.partingWidth = 10000;
    addSingles({{0, 100000}, {50000, 97000}, {0, 95000}, {20000, 40000}, {20000, 30000}});
    order(kHvsHorizontal, 0, true);
    EXPECT_EQ(written(),
              (std::vector<std::string>{single(50000, 97000), single(0, 95000), single(0, 100000),
                                        single(20000, 40000), single(20000, 30000)}));
}

TEST_F(Ordering, BandWidthOfATool) {
    hitorder::State& s = hitorder::state();
    auto entry = [](std::int16_t tool, std::int32_t x, std::int32_t y, std::int32_t angle,
                    bool autoIndex) {
        hitorder::ToolEntry e;
        e.tool = tool;
        e.used = 'y';
        e.sizeX = x;
        e.sizeY = y;
        e.angle = angle;
        e.autoIndex = autoIndex;
        return e;
    };
    s.tools = {entry(1, 30000, 10000, 0, false), entry(2, 30000, 10000, 90000, false),
               entry(3, 30000, 10000, 0, true), entry(4, 10000, 10000, 45000, false)};
    EXPECT_EQ(hitorder::bandWidthOf(1, kHvsHorizontal), 10000);
    EXPECT_EQ(hitorder::bandWidthOf(1, kHvsVertical), 30000);
    EXPECT_EQ(hitorder::bandWidthOf(2, kHvsHorizontal), 30000);
    EXPECT_EQ(hitorder::bandWidthOf(3, kHvsVertical), 10000);
    EXPECT_EQ(hitorder::bandWidthOf(4, kHvsHorizontal), 14142); // corners at 7071.07, truncated
    EXPECT_EQ(hitorder::bandWidthOf(9, kHvsHorizontal), 0);     // not in the table
    s.settings.sortFlags = hitorder::kFixedPartingWidth;
    s.settings.partingWidth = 2500;
    EXPECT_EQ(hitorder::bandWidthOf(1, kHvsHorizontal), 2500);
}

// Two slots along one row, arranged by hand: A from (0,0) to (100,0), B entered at (110,0) and
// left at (300,0) but met first at its exit.
TEST_F(Ordering, StripWriterReversesByTheFirstPointOrByTheNearerEnd) {
    const std::string slotA = "pattern=3: 1=0 2=0 3=100000 4=0 36=82 82=5000 37=101";
    const std::string slotB = "pattern=3: 1=110000 2=0 3=300000 4=0 36=82 82=5000 37=101";
    const std::string far = "pattern=2: 1=500000 2=0 37=101";
    struct Case {
        const char* what;
        int optimize;
        bool oneDirection;
        bool vertical;
        int corner;
        bool withFar; // a single hit between the slots resets the previous exit
        bool reverseA;
        bool reverseB;
    };
    const Case cases[] = {
        {"option off: reversed when met at the exit", 0, false, false, 4, false, false, true},
        {"option on: B's entry is nearer A's exit", 1, false, false, 4, false, false, false},
        {"option on after a single hit: B's first point stands for the previous exit", 1, false,
         false, 4, true, false, true},
        {"one direction, horizontal, right corner: every slot leftwards", 1, true, false, 4, false,
         true, true},
        {"one direction, horizontal, left corner: every slot rightwards", 1, true, false, 3, false,
         false, false},
        {"one direction, vertical: level slots keep their way", 1, true, true, 4, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        hitorder::state().settings.pathOptimize = c.optimize;
        add(slotA);
        add(slotB);
        std::vector<int> arranged = {0, 1, 3, 2}; // A.entry, A.exit, B.exit, B.entry
        if (c.withFar) {
            add(far);
            arranged = {0, 1, 4, 3, 2};
        }
        hitorder::writeStrips(arranged, c.corner, c.oneDirection, c.vertical);
        const std::vector<std::string> out = written();
        ASSERT_EQ(out.size(), c.withFar ? 3u : 2u);
        EXPECT_EQ(out[0].find("1=100000") != std::string::npos, c.reverseA) << out[0];
        EXPECT_EQ(out.back().find("1=300000") != std::string::npos, c.reverseB) << out.back();
    }
}

TEST_F(Ordering, OneDirectionVerticalTurnsSlotsDownFromATopCorner) {
    for (const int corner : {4, 3, 1, 2}) {
        SCOPED_TRACE(corner);
        TearDown();
        SetUp();
        hitorder::state().settings.pathOptimize = 1;
        add("pattern=3: 1=0 2=0 3=0 4=100000 36=82 82=5000 37=101");
        hitorder::writeStrips({0, 1}, corner, true, true);
        EXPECT_EQ(written(),
                  std::vector<std::string>{
                      hitorder::isTop(corner)
                          ? "pattern=3 len=46 res=0: 1=0 2=100000 3=0 4=0 36=76 82=5000 37=101"
                          : "pattern=3 len=46 res=0: 1=0 2=0 3=0 4=100000 36=82 82=5000 37=101"});
    }
}

TEST_F(Ordering, SystemQuicksortLeavesTiesInItsOwnOrder) {
    addSingles({{2, 0}, {1, 0}, {2, 1}, {1, 1}});
    std::vector<int> order = {0, 1, 2, 3};
    hitorder::sortHitRange(order, 0, 3, true, false);
    // The first exchange of the ends puts the last 1 first; a stable sort would give 1, 3, 0, 2.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));
    order = {0, 1, 2, 3};
    hitorder::sortHitRange(order, 0, 3, true, true);
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1, 3}));
}

// Outside band mode the arrangement does not depend on how a sort leaves its ties: every strip is
// sorted again along it and every run of equal coordinates across it. The fast sort gives the
// system's arrangement point for point; only coincident points may change places.
TEST_F(Ordering, FastArrangementEqualsTheSystemsOnTablesWithTiesAndDuplicates) {
    const unsigned seed = 20261214;
    std::mt19937 random(seed);
    for (int table = 0; table < 40; ++table) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", table " + std::to_string(table));
        TearDown();
        SetUp();
        const int n = 1 + static_cast<int>(random() % 60);
        const int spread = 1 + static_cast<int>(random() % 8); // few values: many ties
        // Slots only in every other table: a slot ending on another line's point may change the
        // travel with the order of the two, and with it the strip count chosen.
        const bool slots = table % 2 == 1;
        for (int i = 0; i < n; ++i) {
            const std::int32_t x = static_cast<std::int32_t>(random() % spread) * 7000;
            const std::int32_t y = static_cast<std::int32_t>(random() % spread) * 5000;
            if (slots && random() % 4 == 0)
                add("pattern=3: 1=" + std::to_string(x) + " 2=" + std::to_string(y) + " 3=" +
                    std::to_string(x + 7000) + " 4=" + std::to_string(y) + " 36=82 82=1000 37=101");
            else
                add("pattern=2: 1=" + std::to_string(x) + " 2=" + std::to_string(y) + " 37=101");
        }
        const std::vector<hitorder::Hit>& hits = hitorder::state().hits;
        auto coordinates = [&](const std::vector<int>& order) {
            std::vector<std::pair<std::int32_t, std::int32_t>> out;
            for (int i : order)
                out.emplace_back(hits[i].x, hits[i].y);
            return out;
        };
        std::vector<int> system; // kept from try to try, as the system sorts it again
        for (const bool vertical : {false, true})
            for (int corner = 1; corner <= 4; ++corner)
                for (const bool oneDirection : {false, true})
                    for (const int k : {1, 2, 3, 7, 101}) {
                        hitorder::StripPlan plan;
                        plan.vertical = vertical;
                        plan.corner = corner;
                        plan.strips = k;
                        plan.oneDirection = oneDirection;
                        plan.alternateRuns = !oneDirection || k == 3;
                        std::vector<int> fast;
                        hitorder::arrangeStrips(system, plan, hitorder::SortPolicy::System);
                        hitorder::arrangeStrips(fast, plan, hitorder::SortPolicy::Fast);
                        ASSERT_EQ(coordinates(fast), coordinates(system))
                            << "vertical " << vertical << " corner " << corner << " k " << k;
                        std::vector<int> sorted = fast;
                        std::sort(sorted.begin(), sorted.end());
                        for (std::size_t i = 0; i < sorted.size(); ++i)
                            ASSERT_EQ(sorted[i], static_cast<int>(i));
                    }
        if (slots)
            continue;
        // The whole search, travel by travel.
        for (int hvs : {kHvsHorizontal, kHvsVertical, kHvsSectioning})
            for (int corner = 1; corner <= 4; ++corner) {
                bool verticalSystem = false;
                bool verticalFast = false;
                const std::vector<int> a = hitorder::orderByStrips(
                    hvs, corner, false, 0, false, verticalSystem, hitorder::SortPolicy::System);
                const std::vector<int> b = hitorder::orderByStrips(
                    hvs, corner, false, 0, false, verticalFast, hitorder::SortPolicy::Fast);
                EXPECT_EQ(verticalFast, verticalSystem);
                EXPECT_EQ(coordinates(b), coordinates(a)) << "hvs " << hvs << " corner " << corner;
                EXPECT_DOUBLE_EQ(hitorder::measureTravel(b), hitorder::measureTravel(a));
            }
    }
}

} // namespace
