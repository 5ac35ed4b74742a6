// ESICUP instances as engine jobs: every instance converts with its recorded scale and shape
// count, the job's files read back through the engine's readers, and esicup2job writes them into
// an installation.
#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "engine/bench/esicup.h"
#include "engine/core/fnstate.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kInstances = std::string(NST_SOURCE_DIR) + "/engine/bench/esicup/";

// Builds the spec without an installation, so the conversion tests can run on their own. The cell
// size of 10000 counts ten-thousandths of a millimetre, and one cell is therefore 1e8 square
// units, the factor used where cells are compared with a polygon's area.
esicup::JobSpec spec_for(const esicup::Instance& instance) {
    esicup::JobSpec desc;
    desc.mm_per_unit = esicup::MillimetresPerUnit(instance.name);
    desc.grid = corestage::GridSpec{10000, 0, 0}; // 1 mm cells
    return desc;
}

// The shape is given as a closed ring: four points come in, the last repeats the first, and three
// must remain.
TEST(Esicup, ParsesAnInstance) {
    esicup::Instance in;
    std::string error;
    ASSERT_TRUE(esicup::ParseInstance(R"({"name": "t", "strip_height": 40.5, "items": [
        {"id": 3, "demand": 2, "allowed_orientations": [0.0, 180.0],
         "shape": {"type": "simple_polygon", "data": [[0, 0], [2, 0], [2, 1], [0, 0]]}}]})",
                                      in, error))
        << error;
    EXPECT_EQ(in.name, "t");
    EXPECT_EQ(in.strip_height, 40.5);
    ASSERT_EQ(in.items.size(), 1u);
    EXPECT_EQ(in.items[0].id, 3);
    EXPECT_EQ(in.items[0].demand, 2);
    EXPECT_EQ(in.items[0].orientations, (std::vector<double>{0.0, 180.0}));
    EXPECT_EQ(in.items[0].polygon.size(), 3u); // the closing point dropped

    // Each text is complete up to one fault, and the parser must name that fault. The item with id
    // 1.5 also lacks a demand and a shape, so the row holds the id check to come before those.
    struct Row {
        const char* text;
        const char* error;
    };
    for (const Row& r : std::vector<Row>{
             {R"({"strip_height": 1, "items": []})", "no name"},
             {R"({"name": "t", "items": []})", "no strip height"},
             {R"({"name": "t", "strip_height": 1, "items": []})", "no items"},
             {R"({"name": "t", "strip_height": 1, "items": [{"id": 1.5}]})", "whole id"},
             {R"({"name": "t", "strip_height": 1, "items": [{"id": 1, "demand": 1,
                "allowed_orientations": [0], "shape": {"type": "multi_polygon"}}]})",
              "not a simple polygon"},
             {R"({"name": "t", "strip_height": 1, "items": [{"id": 1, "demand": 1,
                "allowed_orientations": [0], "shape": {"type": "simple_polygon",
                "data": [[0, 0], [1, 0]]}}]})",
              "fewer than three points"},
         }) {
        // A refusal has to do both: return false and leave a message that contains the row's
        // words.
        EXPECT_FALSE(esicup::ParseInstance(r.text, in, error)) << r.text;
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
}

// Pins the scale chosen by instance name together with the job built from it, so a changed scale
// or a lost orientation shows up here.
TEST(Esicup, EveryInstanceConvertsWithItsScaleAndShapeCount) {
    struct Row {
        const char* name;
        double mm;      // the strip in millimetres
        int shapeCount; // of every item
        long pieces;
    };
    const std::vector<Row> rows = {{"albano", 1225.0, 2, 24},  {"dagli", 1200.0, 2, 30},
                                   {"jakobs1", 1000.1, 4, 25}, {"mao", 1275.0, 4, 20},
                                   {"shapes0", 1000.1, 1, 43}, {"shirts", 1000.0, 2, 99}};
    for (const Row& r : rows) {
        esicup::Instance in;
        std::string error;
        ASSERT_TRUE(esicup::ReadInstance(kInstances + r.name + ".json", in, error)) << error;
        EXPECT_EQ(in.name, r.name);
        EXPECT_NEAR(in.strip_height * esicup::MillimetresPerUnit(in.name), r.mm, 1e-9) << r.name;
        esicup::Job job;
        ASSERT_TRUE(esicup::BuildJob(in, spec_for(in), job, error)) << r.name << ": " << error;
        EXPECT_EQ(job.pieces, r.pieces) << r.name;
        // The part table takes two records for every item. Reading it back later shows the same: 4
        // parts of shapes0 give a count of 8 and a half of 4.
        EXPECT_EQ(job.records.size(), 2 * in.items.size()) << r.name;
        // The sheet is stored in whole thousandths of a millimetre, 1000.1 mm as 1000100. The cast
        // cuts off the fraction, so the small addend keeps a product that lands just under the
        // whole number from losing one.
        EXPECT_EQ(int32_t{job.sheet.sheet_y}, static_cast<int32_t>(r.mm * 1000 + 1e-6)) << r.name;
        for (const esicup::JobPart& p : job.parts) {
            EXPECT_EQ(static_cast<int>(p.built.part.shapes.size()), r.shapeCount) << r.name;
            // Every part fits the strip in orientation 0 and its cells cover its true area.
            const corestage::FnShape& s = p.built.part.shapes[0];
            // Height is in cells of 1 mm, and times 1000 it has the unit of sheet_y.
            EXPECT_LE(s.outer.height * 1000, job.sheet.sheet_y) << p.built.part.name;
            // Cells may cover more than the polygon but not less, because a part with too few
            // cells could be nested over its neighbour. Both sides are in squared ten-thousandths
            // of a millimetre.
            EXPECT_GE(static_cast<double>(p.built.cells[0].count()) * 1e8, p.built.area)
                << p.built.part.name;
            // The ratio is in ten-thousandths, so 10000 is a completely filled box and zero would
            // mean a shape without area.
            EXPECT_GT(s.fill_ratio, 0);
            EXPECT_LE(s.fill_ratio, 10000);
        }
    }
}

// An orientation that no shape count can express must fail the whole build instead of being
// dropped. The message names the part as instance name, underscore and item id: t_7.
TEST(Esicup, NoShapeCountHoldsAThirtyDegreeTurn) {
    esicup::Instance in;
    std::string error;
    ASSERT_TRUE(esicup::ParseInstance(R"({"name": "t", "strip_height": 10, "items": [
        {"id": 7, "demand": 1, "allowed_orientations": [0, 30],
         "shape": {"type": "simple_polygon", "data": [[0, 0], [2, 0], [2, 1]]}}]})",
                                      in, error));
    esicup::JobSpec desc;
    desc.mm_per_unit = 10;
    desc.grid = corestage::GridSpec{10000, 0, 0};
    esicup::Job job;
    EXPECT_FALSE(esicup::BuildJob(in, desc, job, error));
    EXPECT_NE(error.find("t_7"), std::string::npos) << error;
}

// Gives each test its own installation with a setup, a configuration and a machine file. The
// member inst exists before SetUp runs, so the files have a place to go.
class EsicupJob : public testing::Test {
  protected:
    void SetUp() override {
        // Library state is global to the process and may stem from an earlier test, so it is
        // cleared before the new files are written.
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        NsFnConfRecord conf = fixtures::fnConfRecord(1000);
        // With no gaps, parts may lie edge to edge, which the test with fifty squares on a full
        // sheet relies on.
        conf.gap_a = conf.gap_b = 0;
        fixtures::writeFnConf(inst, conf);
        NsNstPrHead head{};
        // This material and thickness are expected again in the stock record that the converter
        // writes.
        nsfield::setText(head.material, "SPCC");
        head.thickness = 1600;
        fixtures::writeNstPr(inst, head, fixtures::MachineDesc{});
    }
    void TearDown() override {
        // The part table and the engine state are globals that outlive the fixture, and the next
        // test must not find these parts in them.
        Reset_part_table();
        Reset_fnstate();
        NsResetLibraryState();
    }
    testsupport::Installation inst;
};

// The converter runs as a process of its own, so the only link to the readers below is the set of
// files it leaves in the installation.
TEST_F(EsicupJob, ConverterWritesAJobTheEngineReads) {
    testsupport::RunOptions options;
    options.args = {kInstances + "shapes0.json"};
    options.env = inst.environment();
    const testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("esicup2job"), options);
    // A crash or sanitizer report is checked first, since it explains more than a wrong exit code.
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shapes0: 4 parts, 43 pieces, 25 mm per unit"), std::string::npos)
        << r.out;

    ASSERT_EQ(NsReadConfiguration(), 1);
    int count = 0;
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, parts_list, 1), 1);
    ASSERT_EQ(count, 8);
    // The engine counts parts, not table records, so it takes half (4) and not count (8).
    part_count = half;
    // Collects the messages the readers send, to be printed when one of them fails.
    testsupport::RecordingSink sink;
    ASSERT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(sink.texts());
    ASSERT_EQ(Read_FPARTSR(), 1) << testing::PrintToString(sink.texts());
    for (int i = 0; i < half; ++i) {
        EXPECT_STREQ(Fparts[static_cast<size_t>(i)].name, ("shapes0_" + std::to_string(i)).c_str());
        EXPECT_EQ(Fparts[static_cast<size_t>(i)].shape_count, 1);
    }
    // Item 0 of shapes0 is 14 x 5 units: 350 x 125 mm, 350 x 125 cells.
    EXPECT_EQ(Fparts[0].shape(0).width, 350);
    EXPECT_EQ(Fparts[0].shape(0).height, 125);
    // The demand of item 0, one of the four demands that add up to 43 pieces.
    EXPECT_EQ(Fparts[0].quantity, 15);

    FILE* stream = nullptr;
    ASSERT_EQ(NsOpen_r_STOCKENROLL(stream, count), 1);
    ASSERT_EQ(count, 1);
    NsStockRecord sheet{};
    ASSERT_EQ(NsRead_STOCKENROLL(sheet, stream), 1);
    NsClose_STOCKENROLL(stream);
    // The strip of 1000.1 mm in thousandths of a millimetre.
    EXPECT_EQ(int32_t{sheet.sheet_y}, 1000100);
    // The length has no fixed expected value, but it must exceed the 350 mm of item 0.
    EXPECT_GT(int32_t{sheet.sheet_x}, 350000);
    EXPECT_EQ(nsfield::text(sheet.material), "SPCC");
    EXPECT_EQ(int32_t{sheet.thickness}, 1600);
    EXPECT_EQ(int32_t{sheet.selected}, 1);

    // A negative scale is a usage fault with its own exit code, 2.
    options.args = {kInstances + "shapes0.json", "--scale", "-1"};
    EXPECT_EQ(testsupport::runProgram(testsupport::builtProgram("esicup2job"), options).exitCode,
              2);
}

// Fifty squares of exactly 10 x 10 on a 1 mm grid: the engine's own array fit of the written
// part packs them into a room of 100 x 50 cells.
TEST_F(EsicupJob, EnginesArrayFitFillsTheSheetWithSquares) {
    esicup::Instance in;
    std::string error;
    ASSERT_TRUE(esicup::ParseInstance(R"({"name": "sq", "strip_height": 50, "items": [
        {"id": 0, "demand": 50, "allowed_orientations": [0],
         "shape": {"type": "simple_polygon", "data": [[0, 0], [10, 0], [10, 10], [0, 10]]}}]})",
                                      in, error));
    // InstallationSpec is handed nothing but the scale, so the configuration has to be loaded
    // before it is called.
    ASSERT_EQ(NsReadConfiguration(), 1);
    esicup::JobSpec desc;
    ASSERT_TRUE(esicup::InstallationSpec(1.0, desc));
    esicup::Job job;
    ASSERT_TRUE(esicup::BuildJob(in, desc, job, error)) << error;
    ASSERT_TRUE(esicup::WriteJob(job, error)) << error;

    int count = 0;
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, parts_list, 1), 1);
    part_count = half;
    testsupport::RecordingSink sink;
    ASSERT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(sink.texts());
    ASSERT_EQ(Read_FPARTSR(), 1) << testing::PrintToString(sink.texts());
    // Set by hand because no engine start-up runs here. Ten squares of 10 take all 100 cells of
    // the width and five take all 50 of the height, which leaves no room for a margin.
    grid_unit = 1.0;
    array_margin = 0.0f;
    aArrayFit fit{};
    // The return value is the number of parts placed: 5 rows of 10. They cover 50 x 100 = 5000
    // cells, the whole 100 x 50 block, hence the ratio of 10000.
    EXPECT_EQ(Fparts[0].fit_x_array(0, CellPos{100, 50}, 50, fit), 50);
    EXPECT_EQ(fit.extent.x, 100);
    EXPECT_EQ(fit.extent.y, 50);
    EXPECT_EQ(fit.rows, 5);
    EXPECT_EQ(fit.odd_count, 10);
    EXPECT_EQ(fit.fill_ratio, 10000);
    // Filling along the other axis must reach the same count and extent. Rows are not compared, as
    // they depend on the direction.
    EXPECT_EQ(Fparts[0].fit_y_array(0, CellPos{100, 50}, 50, fit), 50);
    EXPECT_EQ(fit.extent.x, 100);
    EXPECT_EQ(fit.extent.y, 50);
}

} // namespace
