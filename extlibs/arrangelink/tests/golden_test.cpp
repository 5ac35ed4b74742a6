// The four interface files of whole exports against golden files checked by hand (one folder per
// behaviour under golden/export; each README says what was checked). The nest files of each case
// are built here field by field.
#include "extlibs/arrangelink/tests/lefixture.h"

#include "testsupport/golden.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace letest {
namespace {

using fixtures::thousandths;
namespace golden = testsupport::golden;

// These are the files the export writes to the temp folder. The messages are left out because they
// come from the sink in memory, so the test compares them separately under the name messages.txt.
const std::vector<std::string> kFilesGolden = {"LeConfig.dat", "LeBlankSheet.dat", "LeParts.dat",
                                               "LeLayout.dat"};

// A builder changes the fixture's members first and then calls writeConfiguration, which
// serialises them as they stand. A member changed after that call does not reach the exported
// files.
class ExportGolden : public LeTest, public testing::WithParamInterface<golden::Case> {
  public:
    // Three parts: the second may turn (its twin's quantity 1).
    void threeParts(int rotationOption = 1) {
        // Twins are numbered after the real parts, so with three parts the twin of part n is n +
        // 3. The second part leaves rotatable at its default, while the other two switch it off.
        fixtures::TmpDesc a, b, c;
        a.programName = "C:~SYS\\~N001";
        a.quantity = 4;
        a.rotatable = false;
        a.rotationOption = rotationOption;
        b.programName = "C:~SYS\\~N002";
        b.quantity = 3;
        b.priority = 2;
        b.rotationOption = rotationOption;
        c.programName = "C:~SYS\\~N003";
        c.quantity = 8;
        c.rotatable = false;
        c.rotationOption = rotationOption;
        writeParts({a, b, c});
    }

    // Two patterns on the first sheet; the second sheet is not selected.
    void rectangularPunch() {
        setup.nest_type = 0;
        machine.model = "XJ1000";
        // The lambda does not run here. writeConfiguration applies it to the machine record inside
        // the NST.PR bytes, so it has to be assigned before that call.
        machineChange = [](_machine& m) {
            m.size_x = thousandths(3070.0);
            m.size_y = thousandths(1525.0);
            m.clamp_size1 = thousandths(80.0);
            m.clamp_size2 = thousandths(52.5);
        };
        writeConfiguration();
        fixtures::SheetDesc s1, s2;
        s2.x = 2500;
        s2.selected = false;
        writeSheets({s1, s2});
        threeParts();
        fixtures::PatternDesc p1, p2;
        p1.sheets = 2;
        p2.name = "NCTDAT02";
        writePatterns({p1, p2});
        // The arguments run pattern, part, position, count along X and Y, then pitch along X and
        // Y. The 3 x 1 array needs a pitch along X alone, and the 1 x 4 array needs one along Y
        // alone. The last two records belong to pattern 2 and bring back parts 2 and 3.
        writeLocations({
            locRecord(1, 1, 10.0, 10.0),
            locRecord(1, 3 + 2, 200.0, 10.0),                // the turned twin of part 2
            locRecord(1, 3, 10.0, 300.0, 1, 4, 0.0, 55.5),   // 1 x 4
            locRecord(1, 1, 400.0, 10.0, 3, 1, 110.25, 0.0), // 3 x 1
            locRecord(2, 2, 5.0, 5.0, 2, 2, 120.0, 60.0),    // 2 x 2: block 1 again
            locRecord(2, 3, 500.0, 5.0),
        });
    }

    void zrn() {
        setup.nest_type = 1;
        setup.zrn_clamp_left = thousandths(150.0);
        setup.zrn_clamp_second = 0;
        setup.zrn_clamp_right = thousandths(1800.0);
        setup.zrn_dead_zone_x = thousandths(80.0);
        setup.zrn_dead_zone_y = thousandths(45.5);
        machine.model = "ZRN2012";
        // Growth is stored in thousandths like the lengths and may be negative: 0.125 becomes 125
        // and -0.05 becomes -50.
        head.growth_x = thousandths(0.125);
        head.growth_y = thousandths(-0.05);
        writeConfiguration();
        writeSheets({fixtures::SheetDesc{}});
        fixtures::TmpDesc a, b;
        a.programName = "C:~SYS\\~N001";
        a.x = 300.0;
        a.y = 120.5;
        b.programName = "C:~SYS\\~N002";
        b.rotatable = false;
        writeParts({a, b});
        // The part descriptors are turned into records a second time so that the four trims can be
        // set on the first one. writeTmp has to follow writeParts, which writes the same part file
        // and would otherwise put the untrimmed records back. Four different trim values make a
        // swapped side show in the golden file.
        std::vector<NsTmpRecord> records = fixtures::tmpRecords({a, b});
        records[0].trim_x0 = thousandths(1.0);
        records[0].trim_y1 = thousandths(2.0);
        records[0].trim_x1 = thousandths(3.0);
        records[0].trim_y0 = thousandths(4.5);
        fixtures::writeTmp(inst, records);
        writePatterns({fixtures::PatternDesc{}});
        // The pitches are the part size plus a gap of 1: 300 + 1 along X and 120.5 + 1 along Y,
        // for 5 x 2 = 10 pieces. In the second record 2 + 2 is the twin of part 2 in a run of two
        // parts, and the last argument sets the common-line field.
        writeLocations({locRecord(1, 1, 0.0, 0.0, 5, 2, 301.0, 121.5),
                        locRecord(1, 2 + 2, 1600.0, 0.0, 1, 1, 0.0, 0.0, 1)});
    }

    void laser() {
        setup.nest_type = 0;
        machine.model = "VJ3015";
        // No writeConfiguration call is needed after this, because oneLocationNest makes it before
        // it writes the sheet, the part and the pattern. The change must therefore be in place
        // before that helper is called.
        machineChange = [](_machine& m) {
            m.dead_zone_x = thousandths(25.0);
            m.dead_zone_y = thousandths(40.0);
            m.size_x = thousandths(3070.0);
            m.size_y = thousandths(1550.0);
        };
        oneLocationNest(12.0, 8.0);
    }

    // Sheets of a conditional batch run come from the patterns; STOCKENROLL.DAT is not there.
    void conditionalBatch() {
        setup.nest_type = 0;
        // The batch flag is set in the setup and in the NST.PR head, and both have to be there
        // before the configuration is written.
        setup.batch_conditional = 1;
        head.batch = 1;
        machine.model = "XJ1000";
        writeConfiguration();
        fixtures::TmpDesc a;
        a.programName = "C:~SYS\\~N001";
        writeParts({a});
        // The second pattern differs from the first in size and trim, so sheets taken from the
        // patterns can be told apart in LeBlankSheet.dat.
        fixtures::PatternDesc p1, p2;
        p1.sheets = 3;
        p2.name = "NCTDAT02";
        p2.x = 2000.0;
        p2.y = 1000.0;
        p2.trim = 0.0;
        writePatterns({p1, p2});
        writeLocations({locRecord(1, 1, 10.0, 10.0), locRecord(2, 1, 20.0, 20.0)});
    }

    // Shape nest: a part of four shapes placed singly and as an array along Y (2 columns of 3),
    // a combination part (two sub-placements) also placed at a free angle, and a common-line part
    // in an array along X.
    void shape() {
        setup.nest_type = 2;
        machine.model = "TP3015";
        fnconf.window_min_hole = fnconf.window_min_hole_2 = thousandths(12.0);
        fnconf.wire_joint_max = thousandths(0.3);
        fnconf.max_entities = 50;
        fnconf.grid_analysis = 1;
        writeConfiguration();
        writeSheets({fixtures::SheetDesc{}});
        // The three parts are reused with rotation option 4 in place of the default 1. The shape
        // descriptors below repeat the same program names in the same order.
        threeParts(4);

        fixtures::FnPartDesc four = fixtures::rectanglePart("C:~SYS\\~N001", 20, 10);
        // Shapes 1 to 3 are copied from shape 0 before its three values change. Setting the values
        // first would spread them to all four shapes.
        four.shapes.resize(4, four.shapes[0]);
        four.shapes[0].value1 = 12500; // 1.25
        four.shapes[0].value2 = -5000; // -0.5
        four.shapes[0].value3 = 15708; // 1.5708 rad
        // The Y array pairs shapes 0 and 3, while the two X arrays below pair 0 with 1 and 1 with
        // 0. The differing order shows whether the export keeps the two indices apart.
        four.arrayY.shapeA = 0;
        four.arrayY.shapeB = 3;
        fixtures::FnPartDesc combo = fixtures::rectanglePart("C:~SYS\\~N002", 30, 10, 1, true);
        // The two sub-placements use shapes 0 and 1, the second one shifted by 30 and 5. This is
        // why the part is built with more than a single plain rectangle.
        combo.placements = {{0, 0, 0}, {1, 30, 5}};
        combo.arrayX.shapeA = 0;
        combo.arrayX.shapeB = 1;
        fixtures::FnPartDesc line = fixtures::rectanglePart("C:~SYS\\~N003", 40, 20, 1, true);
        line.arrayX.shapeA = 1;
        line.arrayX.shapeB = 0;
        line.arrayX.spare = 1; // common-line part
        fixtures::writeFnParts(inst, {four, combo, line});

        r_cPart r1{}, r2{}, r3{};
        // The eight doubles are copied as raw bytes, so their order here is the order in the
        // record. The array has to stay at eight values to match the size that is copied.
        const double y1[8] = {40.0, 40.0, 0.0, 0.0, 10.0, 20.0, 60.0, 0.0};
        std::memcpy(r1.arrayY, y1, sizeof y1);
        const double x2[8] = {62.5, 62.5, 0.0, 0.0, 31.25, 0.0, 0.0, 11.0};
        std::memcpy(r2.arrayX, x2, sizeof x2);
        fixtures::writeFnPartsR(inst, {r1, r2, r3});

        writePatterns({fixtures::PatternDesc{}});
        // The third argument is the shape index. Shape 3 is placed with a width of 10 and a height
        // of 20, the sides of the 20 x 10 part exchanged.
        NsFnLocRecord single = fixtures::fnLocRecord(1, 1, 3, 100.0, 50.0, 10.0, 20.0);
        single.windowFill = 1;
        NsFnLocRecord combi = fixtures::fnLocRecord(1, 2, 0, 300.0, 40.0, 60.0, 15.0);
        combi.type = 1;
        NsFnLocRecord free = fixtures::fnLocRecord(1, 2, 0, 700.0, 400.0, 30.0, 10.0);
        free.freeAngle = 1;
        free.rotation = 5236; // 0.5236 rad: 30.0 degrees
        // The rectangular location file gets a count of zero, since the placements of this nest go
        // to the shape location file written next.
        writeLocations({});
        // The first array is kind 2 with 2 rows of 4, so 8 parts. The second is kind 3 with 2 rows
        // of 3, so 6 parts. The free placement comes last, after the arrays.
        fixtures::writeFnLoc(inst, {single, combi, fnArray(1, 3, 2, 1000.0, 20.0, 2, 4),
                                    fnArray(1, 1, 3, 500.0, 600.0, 2, 3), free});
    }
};

TEST_P(ExportGolden, FilesMatch) {
    // The keys are the case names that the golden folders supply, so a new folder needs an entry
    // here before it can run.
    const std::map<std::string, std::function<void(ExportGolden&)>> builders = {
        {"conditional-batch", &ExportGolden::conditionalBatch},
        {"laser", &ExportGolden::laser},
        {"rectangular-punch", &ExportGolden::rectangularPunch},
        {"shape", &ExportGolden::shape},
        {"zrn", &ExportGolden::zrn},
    };
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    const auto builder = builders.find(c.name);
    // A folder without a builder fails the test at this point instead of passing with nothing
    // exported.
    ASSERT_NE(builder, builders.end()) << "no nest files for " << c.name;
    builder->second(*this);
    ASSERT_EQ(LeExportAll(), 1) << testing::PrintToString(sink.texts());
    for (const std::string& file : kFilesGolden)
        EXPECT_TRUE(golden::matches(c, file, inst.readFile(temp(file))));
    // Messages are joined in the order they arrived, each ended by a line feed. A run without
    // messages gives an empty text, which is still compared.
    std::string shown;
    for (const std::string& t : sink.texts())
        shown += t + "\n";
    EXPECT_TRUE(golden::matches(c, "messages.txt", shown));
}

// One test is generated per golden case. The list holds messages.txt as well, because a case has
// to supply the expected messages next to the four interface files.
INSTANTIATE_TEST_SUITE_P(
    Export, ExportGolden,
    testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/extlibs/arrangelink/tests/golden/export",
                                    {"LeConfig.dat", "LeBlankSheet.dat", "LeParts.dat",
                                     "LeLayout.dat", "messages.txt"})),
    golden::caseName);

} // namespace
} // namespace letest
