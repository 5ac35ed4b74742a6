// The exact-geometry checker on hand-made results: a clean tiling of squares (singles and an
// array), an overlap, a part outside its sheet, wrong counts, turned parts, and the nestcheck
// program on result files in an installation.
#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "engine/bench/esicup.h"
#include "engine/bench/nestcheck.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Part 0: a square of exactly 10 x 10; part 1: a 20 x 10 rectangle that may turn; 1 mm cells.
const char* const kInstance = R"({"name": "check", "strip_height": 50, "items": [
    {"id": 0, "demand": 60, "allowed_orientations": [0],
     "shape": {"type": "simple_polygon", "data": [[0, 0], [10, 0], [10, 10], [0, 10]]}},
    {"id": 1, "demand": 2, "allowed_orientations": [0, 90],
     "shape": {"type": "simple_polygon", "data": [[0, 0], [20, 0], [20, 10], [0, 10]]}}]})";

// At a scale of 1 the instance's units are millimetres and, with 1 mm cells, also cells, so the
// coordinates in these tests can be read as any of the three. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
esicup::Job make_job() {
    esicup::Instance in;
    std::string error;
    EXPECT_TRUE(esicup::ParseInstance(kInstance, in, error)) << error;
    esicup::JobSpec desc;
    desc.mm_per_unit = 1.0;
    desc.grid = corestage::GridSpec{10000, 0, 0};
    esicup::Job job;
    EXPECT_TRUE(esicup::BuildJob(in, desc, job, error)) << error;
    return job;
}

// Makes an entry for one part. The part argument counts from 0 as in the instance, while the
// record counts from 1; the shape index counts from 0 in both. The type stays 0, which sets a
// single apart from the array entry of type 2 further down.
NsFnLocRecord single(int pattern, int part, int x, int y, int shape = 0) {
    NsFnLocRecord e{};
    e.pattern = static_cast<int16_t>(pattern);
    e.part = static_cast<int16_t>(part + 1);
    e.x = static_cast<int16_t>(x);
    e.y = static_cast<int16_t>(y);
    e.shape = static_cast<int16_t>(shape);
    return e;
}

// Takes millimetres and stores thousandths, so 100 becomes 100000. The location and kind counts
// are passed in, not derived, so that a test can make them disagree with the records.
NsPtrnRecord pattern(int length, int width, int locations, int kinds, int sheets = 1) {
    NsPtrnRecord p{};
    nsfield::setText(p.pattern_name, "NCTDAT01");
    p.sheet_count = sheets;
    p.sheet_x = length * 1000;
    p.sheet_y = width * 1000;
    p.location_count = static_cast<int16_t>(locations);
    p.kind_count = static_cast<int16_t>(kinds);
    return p;
}

// Copies are per sheet; the checker multiplies them by the pattern's sheet count when it compares
// with the demand. The part is stored counting from 1, as in the entries.
NsQntyRecord quantity(int pattern, int part, int copies) {
    NsQntyRecord q{};
    q.pattern = static_cast<int16_t>(pattern);
    q.part = static_cast<int16_t>(part + 1);
    q.per_sheet = copies;
    return q;
}

// The records carry nothing but their pattern, since these tests need them only to match the
// pattern's location count.
void add_locations(nestcheck::NestResult& r, int pattern, int n) {
    for (int i = 0; i < n; ++i) {
        NsLocRecord l{};
        l.pattern = static_cast<int16_t>(pattern);
        r.locations.push_back(l);
    }
}

// Fifty squares on cell edges fill a 100 x 50 sheet.
nestcheck::NestResult tiling() {
    // All four record lists have to agree for a result without faults: 50 entries, one quantity
    // record of 50 copies and 50 location records under a pattern that announces 50 and 1. Tests
    // that want a fault change one of them.
    nestcheck::NestResult r;
    r.patterns.push_back(pattern(100, 50, 50, 1));
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 10; ++i)
            r.entries.push_back(single(1, 0, 10 * i, 10 * j));
    r.quantities.push_back(quantity(1, 0, 50));
    add_locations(r, 1, 50);
    return r;
}

// The order of the members matters, because check is built from job. The 10000 is the cell size
// that make_job used.
class Checker : public testing::Test {
  protected:
    esicup::Job job = make_job();
    nestcheck::CheckJob check = esicup::CheckJobOf(job, 10000);
};

// Fixes the cell raster first: a square lying exactly on cell edges must not spill into an
// eleventh cell, or fifty would no longer fit.
TEST_F(Checker, SquareIsTenByTenCellsAndFiftyFillTheSheet) {
    const corestage::FnShape& s = job.parts[0].built.part.shapes[0];
    EXPECT_EQ(s.outer.width, 10);
    EXPECT_EQ(s.outer.height, 10);
    EXPECT_EQ(s.outer.area, 100);

    const nestcheck::Report report = nestcheck::Check(check, tiling());
    EXPECT_TRUE(report.ok()) << nestcheck::Format(report);
    ASSERT_EQ(report.sheets.size(), 1u);
    EXPECT_EQ(report.sheets[0].copies, 50);
    // 50 squares of 100 on a sheet of 100 x 50 = 5000 give 100 %.
    EXPECT_DOUBLE_EQ(report.sheets[0].density, 100.0);
    EXPECT_DOUBLE_EQ(report.sheets[0].used_length, 100.0);
    EXPECT_EQ(report.nested, 50);
    // The demand of both parts, 60 + 2. Only 50 are nested and the report is still ok, so a
    // shortfall is no fault.
    EXPECT_EQ(report.wanted, 62);
}

// An array entry has to be expanded into its items before anything can be measured, and the
// outcome must match that of the fifty singles.
TEST_F(Checker, ArrayEntryLaysOutItsItems) {
    // The same fifty squares as one array along x: 5 rows of 10.
    nestcheck::NestResult r = tiling();
    r.entries.clear();
    NsFnLocRecord a = single(1, 0, 0, 0);
    a.type = 2;
    a.width = a.arrayWidth = 100;
    a.height = a.arrayHeight = 50;
    a.arrayParts = 50;
    // Rows alternate between the odd and the even item count; both are 10 here, so 5 rows give the
    // 50 of arrayParts.
    a.rows = 5;
    a.oddItems = a.evenItems = 10;
    r.entries.push_back(a);
    nestcheck::Report report = nestcheck::Check(check, r);
    EXPECT_TRUE(report.ok()) << nestcheck::Format(report);
    EXPECT_EQ(report.sheets[0].copies, 50);
    EXPECT_DOUBLE_EQ(report.sheets[0].density, 100.0);

    // The block's box against the used length and the parts in it: the whole array; four rows in
    // a box of 100 x 60 (4000 of its 6000 square units are parts, and it covers 120 % of the used
    // 100 x 50); singles without a box.
    struct Blocks {
        int rows, boxHeight;
        double cover, fill;
    };
    // For the second case arrayHeight stays at 50 while height becomes 60, so the expected 120 %
    // shows that the box is taken from height.
    for (const Blocks& b : {Blocks{5, 50, 100.0, 100.0}, Blocks{4, 60, 120.0, 2000.0 / 30.0}}) {
        r.entries[0].rows = static_cast<int16_t>(b.rows);
        // Parts and quantity follow the number of rows, 40 for four rows, to keep the records
        // consistent with each other.
        r.entries[0].arrayParts = 10 * b.rows;
        r.entries[0].height = static_cast<int16_t>(b.boxHeight);
        r.quantities[0].per_sheet = 10 * b.rows;
        report = nestcheck::Check(check, r);
        EXPECT_NEAR(report.sheets[0].block_cover, b.cover, 1e-9) << b.rows;
        EXPECT_NEAR(report.sheets[0].block_fill, b.fill, 1e-9) << b.rows;
    }
    // Without an array there is no block, and the fill must come out as 0 and not as a division by
    // nothing.
    EXPECT_EQ(nestcheck::Check(check, tiling()).sheets[0].block_fill, 0.0);
    // Puts the full array back, because the loop ended with four rows and the next step starts
    // from five.
    r.entries[0].rows = 5;
    r.entries[0].arrayParts = 50;
    r.entries[0].height = 50;
    r.quantities[0].per_sheet = 50;

    // One row more reaches beyond the sheet and overlaps nothing.
    r.entries[0].rows = 6;
    // The sixth row lies from 50 to 60 on a sheet 50 high, so its ten squares are outside. The
    // part counts still say 50, which is why the faults are looked at by kind and not through
    // ok().
    report = nestcheck::Check(check, r);
    EXPECT_EQ(report.count(nestcheck::Fault::Kind::Outside), 10) << nestcheck::Format(report);
    EXPECT_EQ(report.count(nestcheck::Fault::Kind::Overlap), 0);
}

// The first two squares share the edge at x = 10, which is allowed. The third covers 15 to 25 by 5
// to 15 and cuts the second in a 5 x 5 corner, the 25 square units of the message.
TEST_F(Checker, ReportsAnOverlapButNotATouch) {
    nestcheck::NestResult r;
    r.patterns.push_back(pattern(100, 50, 3, 1));
    r.entries = {single(1, 0, 0, 0), single(1, 0, 10, 0), single(1, 0, 15, 5)};
    r.quantities.push_back(quantity(1, 0, 3));
    add_locations(r, 1, 3);
    const nestcheck::Report report = nestcheck::Check(check, r);
    ASSERT_EQ(report.count(nestcheck::Fault::Kind::Overlap), 1) << nestcheck::Format(report);
    // Exactly one fault in total, so the touching pair was not reported under another kind either.
    EXPECT_EQ(report.faults.size(), 1u);
    EXPECT_NE(report.faults[0].text.find("record 2) and part check_0 (record 3) share 25.000000"),
              std::string::npos)
        << report.faults[0].text;
}

// The first square ends exactly on the corner (100, 50) and counts as inside. The second reaches x
// = 105 and is the one reported, with its box in sheet coordinates.
TEST_F(Checker, ReportsAPartOutsideTheSheet) {
    nestcheck::NestResult r;
    r.patterns.push_back(pattern(100, 50, 2, 1));
    r.entries = {single(1, 0, 90, 40), single(1, 0, 95, 0)};
    r.quantities.push_back(quantity(1, 0, 2));
    add_locations(r, 1, 2);
    const nestcheck::Report report = nestcheck::Check(check, r);
    ASSERT_EQ(report.count(nestcheck::Fault::Kind::Outside), 1) << nestcheck::Format(report);
    EXPECT_EQ(report.faults.size(), 1u);
    EXPECT_NE(report.faults[0].text.find("(95.0000, 0.0000) to (105.0000, 10.0000)"),
              std::string::npos)
        << report.faults[0].text;
}

// Each row but the last puts one number out of step. Placed copies are multiplied by the sheets: 2
// x 31 = 62 exceeds the demand of 60, while 2 x 30 meets it exactly and is accepted.
TEST_F(Checker, ReportsWrongCounts) {
    struct Row {
        const char* what;
        int qntyCopies;    // NSTQNTY says
        int locationCount; // NSTPTRN says
        int sheets;
        int faults;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"copies", 3, 2, 1, 1, "has 2 copies placed, NSTQNTY.DAT counts 3"},
        {"location records", 2, 5, 1, 1,
         "2 NSTLOC.DAT and 1 NSTQNTY.DAT records, NSTPTRN.DAT counts 5 and 1"},
        {"more than wanted", 2, 2, 31, 1, "part check_0: 62 nested, 60 wanted"},
        {"right", 2, 2, 30, 0, ""},
    };
    for (const Row& row : rows) {
        nestcheck::NestResult r;
        r.patterns.push_back(pattern(100, 50, row.locationCount, 1, row.sheets));
        r.entries = {single(1, 0, 0, 0), single(1, 0, 10, 0)};
        r.quantities.push_back(quantity(1, 0, row.qntyCopies));
        // There are two location records in every row; only the pattern's announced count varies.
        add_locations(r, 1, 2);
        const nestcheck::Report report = nestcheck::Check(check, r);
        EXPECT_EQ(report.count(nestcheck::Fault::Kind::Count), row.faults)
            << row.what << "\n"
            << nestcheck::Format(report);
        // The last row expects no fault and so has no text to search for.
        if (row.faults > 0) {
            EXPECT_NE(nestcheck::Format(report).find(row.text), std::string::npos)
                << row.what << "\n"
                << nestcheck::Format(report);
        }
    }
}

// The squares at (10, 0) and (0, 20) touch the turned rectangle on its right and upper edge. With
// the outline left unturned, 20 wide and 10 high, the first of them would overlap it.
TEST_F(Checker, TurnedPartsUseTheirTurnedOutline) {
    // Part 1 turned a quarter (shape 1) stands 10 wide and 20 high.
    nestcheck::NestResult r;
    r.patterns.push_back(pattern(100, 50, 3, 2));
    r.entries = {single(1, 1, 0, 0, 1), single(1, 0, 10, 0), single(1, 0, 0, 20)};
    r.quantities = {quantity(1, 0, 2), quantity(1, 1, 1)};
    add_locations(r, 1, 3);
    nestcheck::Report report = nestcheck::Check(check, r);
    EXPECT_TRUE(report.ok()) << nestcheck::Format(report);
    // One rectangle of 200 and two squares of 100 on 5000, which is 8 %.
    EXPECT_DOUBLE_EQ(report.sheets[0].density, 400.0 / 5000.0 * 100.0);

    // Five units lower, the square reaches into the rectangle's last rows from y = 15 to 20.
    r.entries[2] = single(1, 0, 0, 15);
    report = nestcheck::Check(check, r);
    EXPECT_EQ(report.count(nestcheck::Fault::Kind::Overlap), 1) << nestcheck::Format(report);

    // An index beyond the part's shapes must be reported as a broken record, since there is no
    // outline to measure with.
    r.entries[0].shape = 4; // the part has two orientations
    report = nestcheck::Check(check, r);
    EXPECT_EQ(report.count(nestcheck::Fault::Kind::Record), 1) << nestcheck::Format(report);
}

// The area of a hole does not belong to the part. The square from 5 to 15 has an area of 100, and
// 25 of it lies in the hole, which leaves 75.
TEST(SharedArea, HolesAndTouches) {
    using corestage::Point;
    const corestage::Outline frame{{Point{0, 0}, Point{30, 0}, Point{30, 30}, Point{0, 30}},
                                   {{Point{10, 10}, Point{20, 10}, Point{20, 20}, Point{10, 20}}}};
    const corestage::Outline inHole{{Point{10, 10}, Point{20, 10}, Point{20, 20}, Point{10, 20}},
                                    {}};
    const corestage::Outline across{{Point{5, 5}, Point{15, 5}, Point{15, 15}, Point{5, 15}}, {}};
    const corestage::Outline beside{{Point{30, 0}, Point{40, 0}, Point{40, 10}, Point{30, 10}}, {}};
    // Shared edges must give exactly 0, as any rounding residue here would turn parts that touch
    // into overlaps.
    EXPECT_EQ(nestcheck::SharedArea(frame, inHole), 0.0); // inside the hole, touching its edges
    EXPECT_EQ(nestcheck::SharedArea(frame, across), 75.0);
    EXPECT_EQ(nestcheck::SharedArea(frame, beside), 0.0);
}

// The nestcheck program on result files in an installation.
TEST(NestCheckProgram, ReadsTheResultFilesAndReports) {
    testsupport::Installation inst;
    NsResetLibraryState();
    fixtures::writeSetup(inst, fixtures::setupRecord());
    NsFnConfRecord conf = fixtures::fnConfRecord(1000);
    // The tiling sets squares edge to edge, so the job is converted without gaps.
    conf.gap_a = conf.gap_b = 0;
    fixtures::writeFnConf(inst, conf);
    fixtures::writeNstPr(inst, NsNstPrHead{}, fixtures::MachineDesc{});
    const std::string data = "C:\\KTV9R\\FMS\\DATA\\";
    inst.writeFile("C:\\JOB\\check.json", kInstance);
    const std::string json = inst.host("C:\\JOB\\check.json");

    testsupport::RunOptions options;
    options.env = inst.environment();
    // The later nestcheck runs keep these arguments, so the converter and the checker read the
    // instance at the same scale.
    options.args = {json, "--scale", "1"};
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("esicup2job"), options);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Lays records out as the result files hold them: a four-byte count, then the raw bytes of
    // each record in turn.
    auto counted = [](const auto& records) {
        std::string bytes(4, '\0');
        const std::int32_t n = static_cast<std::int32_t>(records.size());
        std::memcpy(bytes.data(), &n, 4);
        for (const auto& rec : records)
            bytes.append(reinterpret_cast<const char*>(&rec), sizeof rec);
        return bytes;
    };
    // Writes the four files together, so each call replaces the whole result of the one before.
    auto write_result = [&](const nestcheck::NestResult& res) {
        inst.writeFile(data + "NSTPTRN.DAT", counted(res.patterns));
        inst.writeFile(data + "NSTQNTY.DAT", counted(res.quantities));
        inst.writeFile(data + "NSTLOC.DAT", counted(res.locations));
        inst.writeFile(data + "FNLOC.DAT", counted(res.entries));
    };
    write_result(tiling());
    r = testsupport::runProgram(testsupport::builtProgram("nestcheck"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("sheet 1 NCTDAT01: 1 x 100.0 x 50.0, 50 parts, density 100.00 %"),
              std::string::npos)
        << r.out;

    nestcheck::NestResult bad = tiling();
    // Moves the second square from x = 10 to 5, half over the first. It now ends at 15 and stays
    // clear of the third at 20, so there is just one overlap.
    bad.entries[1].x = 5;
    write_result(bad);
    r = testsupport::runProgram(testsupport::builtProgram("nestcheck"), options);
    // Exit code 1 means the result was read and has faults.
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("overlaps 1,"), std::string::npos) << r.out;

    // The count promises five records and none follow. That is a file that cannot be read, which
    // gives exit code 2 and not 1. The length of 4 is passed because the string would otherwise
    // end at the first zero byte.
    inst.writeFile(data + "FNLOC.DAT", std::string("\x05\0\0\0", 4));
    r = testsupport::runProgram(testsupport::builtProgram("nestcheck"), options);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
}

} // namespace
