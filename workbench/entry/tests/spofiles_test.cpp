// Special tool outline files: the default outlines of round and cross-shaped tools, the
// measurement of lines, arcs and full circles, and files that cannot be measured or that claim
// more records than they hold.
#include "workbench/entry/spofiles.h"

#include "workbench/entry/tests/fixture.h"

#include "platform/winpath/winpath.h"

#include <cmath>
#include <cstring>

namespace {

using entrytest::EntryTest;

// Writes outline files byte by byte, has them measured and compares the width and height. A file
// is a two-byte count followed by 30-byte records, and its coordinates are ten times finer than
// the sizes passed in and returned, so 40000 in a record stands for 4000. The helpers build single
// arcs and lines, store them under any count, and split a written file back into records. Reading
// goes through one shared buffer, which matters when a file claims more than it holds.
class SpoOutlineTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\PERM"));
    }
    // An outline file of the given records and count.
    void writeSpo(const std::string& path, const std::vector<NsDrawPrimRecord>& records,
                  std::int16_t count) {
        // The count is passed separately from the records so that a file can claim 600, 0 or -3
        // whatever it holds.
        std::string bytes = entrytest::bytesOf(count);
        for (const NsDrawPrimRecord& r : records)
            bytes += entrytest::bytesOf(r);
        inst.writeFile(path, bytes);
    }
    static NsDrawPrimRecord arc(double startDeg, double endDeg, std::int32_t r, std::int32_t cx = 0,
                                std::int32_t cy = 0) {
        NsDrawPrimRecord a{};
        a.type = kSpoArc;
        a.a = cx, a.b = cy, a.r = r;
        const double s = startDeg * 3.14159265358979323846 / 180;
        const double e = endDeg * 3.14159265358979323846 / 180;
        // End points are rounded to whole units, which also turns the tiny remainder of cos(90°)
        // into a true 0: arc(90, 180, 50000) starts at (0, 50000) and ends at (-50000, 0).
        a.c = static_cast<std::int32_t>(std::lround(r * std::cos(s)));
        a.d = static_cast<std::int32_t>(std::lround(r * std::sin(s)));
        a.e = static_cast<std::int32_t>(std::lround(r * std::cos(e)));
        a.f = static_cast<std::int32_t>(std::lround(r * std::sin(e)));
        return a;
    }
    static NsDrawPrimRecord line(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                 std::int32_t y2) {
        NsDrawPrimRecord l{};
        l.type = kSpoLine;
        l.a = x1, l.b = y1, l.c = x2, l.d = y2;
        return l;
    }
    std::vector<NsDrawPrimRecord> fileRecords(const std::string& path, std::int16_t& count) {
        const std::string bytes = inst.readFile(path);
        std::memcpy(&count, bytes.data(), 2);
        // The number of records comes from the file's length and not from its count, so a test can
        // compare the two. The file must hold at least the two count bytes.
        std::vector<NsDrawPrimRecord> out((bytes.size() - 2) / 30);
        std::memcpy(static_cast<void*>(out.data()), bytes.data() + 2, out.size() * 30);
        return out;
    }
    const std::string spo = "C:\\KTV9R\\PERM\\T.SPO";
};

TEST_F(SpoOutlineTest, DefaultOutlinesOfRoundAndCrossTools) {
    ASSERT_EQ(WriteDefaultSpo(spo, 4000, kSpoShapeBR), 1);
    std::int16_t count = 0;
    std::vector<NsDrawPrimRecord> r = fileRecords(spo, count);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(+r[0].type, kSpoArc);
    EXPECT_EQ(+r[0].r, 40000);
    EXPECT_EQ(+r[0].c, 40000); // the start and end point at (x + r, y): a full circle
    EXPECT_EQ(+r[0].e, 40000);
    // The second circle has half the radius of the first, 20000 against 40000.
    EXPECT_EQ(+r[1].r, 20000);

    ASSERT_EQ(WriteDefaultSpo(spo, 2500, 12), 1); // "TP"
    r = fileRecords(spo, count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(+r[0].r, 25000);
    EXPECT_EQ(+r[1].type, kSpoLine);
    EXPECT_EQ((std::vector<std::int32_t>{r[1].a, r[1].b, r[1].c, r[1].d}),
              (std::vector<std::int32_t>{0, 25000, 0, -25000}));
    EXPECT_EQ((std::vector<std::int32_t>{r[2].a, r[2].b, r[2].c, r[2].d}),
              (std::vector<std::int32_t>{25000, 0, -25000, 0}));
    double w = 0, h = 0;
    EXPECT_EQ(GetSpoExtents(spo, w, h), 1);
    // The size given is a radius: 2500 makes a circle from -25000 to 25000, and 50000 file units
    // come back as 5000.
    EXPECT_DOUBLE_EQ(w, 5000);
    EXPECT_DOUBLE_EQ(h, 5000);
}

TEST_F(SpoOutlineTest, ArcsAddTheQuarterPointsTheyPass) {
    struct Case {
        std::vector<NsDrawPrimRecord> records;
        double width, height;
    };
    // The box covers both ends plus each axis point the arc passes. From 170 to 190 degrees x runs
    // from -50000 to about -49240, a width of 76, and y covers about 8682 on either side, a height
    // of 1736. From 350 to 10 the arc runs through 0, although its end angle is the smaller.
    const Case cases[] = {
        {{arc(90, 180, 50000)}, 5000, 5000},
        {{arc(0, 90, 100000)}, 10000, 10000},
        // 170 to 190 degrees: only the left-hand point is added.
        {{arc(170, 190, 50000)},
         (50000 - 50000 * std::cos(10 * 3.14159265358979323846 / 180)) * 0.1,
         2 * 50000 * std::sin(10 * 3.14159265358979323846 / 180) * 0.1},
        // 350 to 10 degrees: the right-hand point.
        {{arc(350, 10, 50000)},
         (50000 - 50000 * std::cos(10 * 3.14159265358979323846 / 180)) * 0.1,
         2 * 50000 * std::sin(10 * 3.14159265358979323846 / 180) * 0.1},
        // A quarter arc, then lines: every record counts.
        {{arc(0, 90, 100000), line(0, 0, 200000, -50000)}, 20000, 15000},
    };
    for (const Case& c : cases) {
        writeSpo(spo, c.records, static_cast<std::int16_t>(c.records.size()));
        double w = -1, h = -1;
        ASSERT_EQ(GetSpoExtents(spo, w, h), 1);
        // Each rounded end can be half a unit off, so a side is wrong by at most 0.1 after
        // scaling, within the tolerance.
        EXPECT_NEAR(w, c.width, 0.2);
        EXPECT_NEAR(h, c.height, 0.2);
    }
}

TEST_F(SpoOutlineTest, UnmeasurableFilesGiveZero) {
    // Starting at -1 shows that a failed measurement writes zeros instead of leaving the caller's
    // values.
    double w = -1, h = -1;
    EXPECT_EQ(GetSpoExtents("C:\\KTV9R\\PERM\\NONE.SPO", w, h), 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    NsDrawPrimRecord interp{};
    interp.type = 2; // the interpreter's arc
    // The first record could be measured, but one record of another type makes the whole file
    // unmeasurable; no partial size is returned.
    writeSpo(spo, {line(0, 0, 10, 10), interp}, 2);
    w = h = -1;
    EXPECT_EQ(GetSpoExtents(spo, w, h), 0);
    EXPECT_EQ(w, 0);
    writeSpo(spo, {line(0, 0, 10, 10)}, 0);
    EXPECT_EQ(GetSpoExtents(spo, w, h), 0);
    writeSpo(spo, {line(0, 0, 10, 10)}, -3);
    EXPECT_EQ(GetSpoExtents(spo, w, h), 0);
}

TEST_F(SpoOutlineTest, ACountBeyondTheFileMeasuresTheRecordsItHolds) {
    // 600 claimed, 3 held: the records past the end (stale buffer bytes) are not read.
    NsSpoFile& buffer = SpoOutlineBuffer();
    // Index 3 is the first place after the three records held. If it were measured, the width
    // would be 180000 instead of the 2000 that comes from x between -10000 and 10000.
    SetSpoLine(buffer, 3, -900000, -900000, 900000, 900000); // a stale record in the buffer
    writeSpo(spo, {line(0, 0, 10000, 0), line(0, 0, 0, 20000), line(0, 0, -10000, 0)}, 600);
    double w = 0, h = 0;
    ASSERT_EQ(GetSpoExtents(spo, w, h), 1);
    EXPECT_EQ(SpoRecordsRead(), 3);
    EXPECT_DOUBLE_EQ(w, 2000);
    EXPECT_DOUBLE_EQ(h, 2000);
}

} // namespace
