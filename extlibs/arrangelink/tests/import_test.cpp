// The layout read back from the editor: the nest files it writes for rectangular and shape nests,
// the free-angle and shape-index rules, the line parsers, and the layouts it refuses with every
// nest file left as it was.
#include "extlibs/arrangelink/tests/lefixture.h"

#include "extlibs/arrangelink/arrangelink.h"

#include "datalib/nsformat.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace letest {
namespace {

using fixtures::thousandths;

// A location block of LeLayout.dat as the editor writes it.
struct ImportBlock {
    // The defaults describe one unturned piece of part 1 at the origin, which is valid in both
    // nests below. A test sets just the fields it is about.
    int partsId = 1;
    double x = 0, y = 0;
    std::string type = "Single";
    int countX = 1, countY = 1;
    double angle = 0;
    int windowNest = 0;
    double offsetX = 0, offsetY = 0;
    double sizeX = 0, sizeY = 0;
};

// The announced number of locations can be set apart from the blocks, which lets a test write a
// header that promises more blocks than follow.
struct ImportPattern {
    int sheetId = 1;
    int quantity = 1;
    std::vector<ImportBlock> blocks;
    std::optional<int> locations = {}; // none: the number of blocks
};

// Pitch and common block are fixed at zero because no import test varies them. Lengths keep four
// decimals and the angle two, so a turn has to be at least 0.01 degrees to be visible in the text.
std::string importBlockText(const ImportBlock& b) {
    return NsFormat("\n*LOCATION\nParts id >%d\nLocation >%.4f,%.4f\nLayout type >%s\n"
                    "Num parts >%d,%d\nPitch >0.0000,0.0000\nRotation angle >%.2f\n"
                    "Window nest >%d\nShape offset >%.4f,%.4f\nShape size >%.4f,%.4f\n"
                    "Common block >0\n",
                    b.partsId, b.x, b.y, b.type.c_str(), b.countX, b.countY, b.angle, b.windowNest,
                    b.offsetX, b.offsetY, b.sizeX, b.sizeY);
}

// The header count is taken from the vector, so an empty vector gives a valid header that
// announces 0 patterns. Patterns are called JOB01, JOB02 and so on, names the import is expected
// to replace with its own.
std::string importLayoutText(const std::vector<ImportPattern>& patterns) {
    std::string text = NsFormat("*HEADER\nNumber of data >%d\n", int(patterns.size()));
    for (std::size_t k = 0; k < patterns.size(); ++k) {
        const ImportPattern& p = patterns[k];
        text +=
            NsFormat("\n*PATTERN\nSheet id >%d\nPattern name >JOB%02d\nQuantity >%d\n"
                     "Group id >1\nNumber of location >%04d\n",
                     p.sheetId, int(k + 1), p.quantity, p.locations.value_or(int(p.blocks.size())));
        for (const ImportBlock& b : p.blocks)
            text += importBlockText(b);
    }
    return text;
}

// Nest files start with a 4-byte count followed by the raw records. Fewer than 4 bytes, as for a
// missing file, give an empty vector. For 2 records the file must hold exactly 4 + 2 * sizeof(R)
// bytes, so a trailing or half-written record is reported.
template <class R> std::vector<R> importRecordsOf(const std::string& bytes) {
    std::vector<R> out;
    if (bytes.size() < 4)
        return out;
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(bytes.size(), 4 + count * sizeof(R));
    out.resize(static_cast<std::size_t>(count));
    std::memcpy(out.data(), bytes.data() + 4, out.size() * sizeof(R));
    return out;
}

// The four files an import may rewrite. The refusal tests compare their bytes before and after, in
// this order.
const std::vector<std::string> kImportNestFiles = {"NSTQNTY.DAT", "NSTPTRN.DAT", "NSTLOC.DAT",
                                                   "FNLOC.DAT"};

// A test first builds rectangularNest or shapeNest, then writes its blocks with layout, runs the
// import and reads the records back. The order matters because both nest builders also rewrite the
// four nest files.
class LayoutImportTest : public LeTest {
  protected:
    // Five sheets; the second is the one the layouts name.
    void sheets() const {
        // Width and quantity differ from sheet to sheet, so a pattern that took its data from the
        // wrong table row would show it. Layout ids count from 1, so sheet id 2 is index 1 here.
        std::vector<fixtures::SheetDesc> s(5);
        for (int i = 0; i < 5; ++i) {
            s[i].x = 2000.0 + i;
            s[i].quantity = i;
        }
        s[1].material = "SPCC-CR";
        s[1].thickness = 2.3;
        s[1].x = 1000.0;
        s[1].y = 500.0;
        s[1].trim = 7.5;
        s[1].shelf = 4;
        s[1].id = "COIL-17";
        writeSheets(s);
    }
    // Parts 100 x 50, 30 x 30 and 200 x 100 (their twins turned) on the sheets above, and the
    // nest files of an earlier run.
    void rectangularNest() {
        // Nest type and model must be set before writeConfiguration saves them. With three parts
        // the turned twins get the numbers 4, 5 and 6.
        setup.nest_type = 0;
        machine.model = "XJ1000";
        writeConfiguration();
        sheets();
        fixtures::TmpDesc a, b, c;
        a.programName = "C:~SYS\\~N001";
        b.programName = "C:~SYS\\~N002";
        // The square part has a twin of the same size, so nothing but the part number tells the
        // two apart.
        b.x = b.y = 30.0;
        c.programName = "C:~SYS\\~N003";
        c.x = 200.0;
        c.y = 100.0;
        writeParts({a, b, c});
        earlierNestFiles();
    }
    // Having these files in place lets a refused import be checked for leaving them alone, and a
    // good import for replacing them. Both location files are written whatever the nest type is.
    void earlierNestFiles() const {
        writePatterns({fixtures::PatternDesc{}});
        writeLocations({locRecord(1, 1, 10.0, 10.0)});
        fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 1)});
        fixtures::writeFnLoc(inst, {fixtures::fnLocRecord(1, 1, 0, 10.0, 10.0, 20.0, 10.0)});
    }
    // Shape parts: 1 with eight shapes, 2 with two shapes and common lines, 3 with one shape,
    // 4 with two shapes and rotation option 3 (turns of 180 only); 20 x 10 cells of one unit.
    void shapeNest() {
        setup.nest_type = 2;
        writeConfiguration();
        sheets();
        std::vector<fixtures::TmpDesc> tmp(4);
        std::vector<fixtures::FnPartDesc> parts;
        // The counts cover eight, two and one shape, each calling for a different angle step. The
        // array index is the part number less one.
        const int shapes[4] = {8, 2, 1, 2};
        for (int i = 0; i < 4; ++i) {
            tmp[i].programName = NsFormat("C:~SYS\\~N%03d", i + 1);
            tmp[i].rotationOption = i == 3 ? 3 : 1;
            fixtures::FnPartDesc part = fixtures::rectanglePart(tmp[i].programName, 20, 10);
            // The part is widened to its shape count before the fill ratio is set, so the half
            // fill of 5000 is on shape 0 and the copies keep the value they had.
            part.shapes.resize(shapes[i], part.shapes[0]);
            part.shapes[0].fillRatio = 5000;
            parts.push_back(part);
        }
        parts[1].arrayX.spare = 1; // common lines
        writeParts(tmp);
        fixtures::writeFnParts(inst, parts);
        // The real extents are computed from the finished descriptors, which keeps the two shape
        // part files in step. Changing a descriptor after this loop would make them disagree.
        std::vector<r_cPart> extents;
        for (const fixtures::FnPartDesc& p : parts)
            extents.push_back(fixtures::realPart(p));
        fixtures::writeFnPartsR(inst, extents);
        earlierNestFiles();
    }
    void layout(const std::vector<ImportPattern>& patterns) const {
        inst.writeFile(temp("LeLayout.dat"), importLayoutText(patterns));
    }
    // A missing file reads as empty text, so the byte comparisons also work for a file that was
    // never there.
    std::string nestBytes(const std::string& file) const {
        return inst.fileExists(data(file)) ? inst.readFile(data(file)) : "";
    }
    std::vector<std::string> allNestBytes() const {
        std::vector<std::string> out;
        for (const std::string& f : kImportNestFiles)
            out.push_back(nestBytes(f));
        return out;
    }
    // This reader and the three after it go back to the disk on each call, so they show what the
    // latest import left and nothing held over from an earlier one.
    std::vector<NsQntyRecord> quantities() const {
        return importRecordsOf<NsQntyRecord>(nestBytes("NSTQNTY.DAT"));
    }
    std::vector<NsLocRecord> locations() const {
        return importRecordsOf<NsLocRecord>(nestBytes("NSTLOC.DAT"));
    }
    std::vector<NsPtrnRecord> patterns() const {
        return importRecordsOf<NsPtrnRecord>(nestBytes("NSTPTRN.DAT"));
    }
    std::vector<NsFnLocRecord> fnLocations() const {
        return importRecordsOf<NsFnLocRecord>(nestBytes("FNLOC.DAT"));
    }
};

TEST_F(LayoutImportTest, ARectangularLayoutRewritesTheNestFiles) {
    rectangularNest();
    ImportPattern p;
    p.sheetId = 2;
    p.quantity = 4;
    ImportBlock single;
    single.x = 10.5;
    single.y = 20.25;
    ImportBlock array;
    // Part 3 turned by 90 degrees becomes its twin, 3 + 3 = 6. Both pieces of the array count for
    // the quantity, though they share one location record.
    array.partsId = 3;
    array.type = "ArrayX";
    array.countX = 2;
    array.x = 300.0;
    array.y = 40.0;
    array.angle = 90.0;
    array.windowNest = 1;
    p.blocks = {single, array};
    layout({p});

    // An accepted layout has to be silent as well as successful, so the sink is checked right
    // after the return value.
    ASSERT_EQ(LeImportDataFromLE(nullptr), 1) << testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());

    const std::vector<NsQntyRecord> q = quantities();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(std::vector<int>({q[0].pattern, q[0].part, q[0].per_sheet}),
              std::vector<int>({1, 1, 1}));
    EXPECT_EQ(std::vector<int>({q[1].pattern, q[1].part, q[1].per_sheet}),
              std::vector<int>({1, 6, 2})); // the turned twin of part 3
    const std::vector<NsLocRecord> l = locations();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].part, 1);
    // Positions are stored in thousandths: 10.5 becomes 10500 and 20.25 becomes 20250.
    EXPECT_EQ(l[0].x, 10500);
    EXPECT_EQ(l[0].y, 20250);
    EXPECT_EQ(l[0].count_x, 1);
    EXPECT_EQ(l[1].part, 6);
    EXPECT_EQ(l[1].count_x, 2);
    EXPECT_EQ(l[1].count_y, 1);
    EXPECT_EQ(l[1].window_nest, 1);
    EXPECT_EQ(l[1].pitch_x, 0);

    const std::vector<NsPtrnRecord> ptrn = patterns();
    ASSERT_EQ(ptrn.size(), 1u);
    const NsPtrnRecord& r = ptrn[0];
    // The layout called this pattern JOB01. The record gets a name built from the pattern number
    // instead.
    EXPECT_STREQ(r.pattern_name, "~TEMP01");
    // Material, thickness, size, trim, shelf and id are copied from sheet 2 of the table, since
    // the layout carries nothing but the sheet id.
    EXPECT_EQ(std::string(r.material, 7), "SPCC-CR");
    EXPECT_EQ(r.thickness, 2300);
    EXPECT_EQ(r.sheet_x, 1000000);
    EXPECT_EQ(r.sheet_y, 500000);
    EXPECT_EQ(r.trim, 7500);
    EXPECT_EQ(r.shelf, 4);
    EXPECT_STREQ(r.material_id, "COIL-17");
    EXPECT_EQ(r.sheet_count, 4);
    // The array is one location although it holds two pieces, so the two blocks give 2 and not 3.
    // The kind count is also 2, for part 1 and part 6.
    EXPECT_EQ(r.location_count, 2);
    EXPECT_EQ(r.kind_count, 2);
    // 100 x 50 + 2 x (200 x 100) on 1000 x 500: 9 per cent.
    EXPECT_EQ(r.net_yield, 9000);
    // Yields are kept in thousandths of a per cent: 5,000 + 40,000 = 45,000 of 500,000 is 9 per
    // cent, stored as 9000. Net and gross agree in this nest.
    EXPECT_EQ(r.gross_yield, 9000);
    EXPECT_EQ(r.present, 0);
}

// One test of a turned twin for the quantity and the location: beyond a thousandth of a degree,
// either way round.
TEST_F(LayoutImportTest, TheQuantityAndTheLocationAgreeOnTurnedTwins) {
    struct Row {
        double angle;
        int part;
    };
    // Part 2 of three has the twin 2 + 3 = 5. A turn of 90 degrees names it whichever way round it
    // goes, and so does a turn as small as 0.01.
    const Row rows[] = {{0.0, 2}, {0.001, 2}, {0.01, 5}, {-90.0, 5}, {90.0, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.angle);
        // The nest is built again for each row, so the records of the previous row cannot satisfy
        // the checks.
        rectangularNest();
        ImportBlock b;
        b.partsId = 2;
        b.angle = row.angle;
        layout({ImportPattern{1, 1, {b}, {}}});
        ASSERT_EQ(LeImportAll(), 1);
        ASSERT_EQ(quantities().size(), 1u);
        EXPECT_EQ(quantities()[0].part, row.part);
        EXPECT_EQ(locations()[0].part, row.part);
    }
}

TEST_F(LayoutImportTest, PatternsAreNamedByNumberAndAPatternWithoutLocationsStaysEmpty) {
    rectangularNest();
    ImportBlock b;
    // The empty pattern stands in the middle, which shows that the number of the pattern after it
    // does not move up.
    layout({ImportPattern{1, 1, {b}, {}}, ImportPattern{2, 3, {}, {}},
            ImportPattern{3, 1, {b, b}, {}}});
    ASSERT_EQ(LeImportAll(), 1) << testing::PrintToString(sink.texts());
    const std::vector<NsPtrnRecord> p = patterns();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_STREQ(p[1].pattern_name, "~TEMP02");
    EXPECT_EQ(p[1].location_count, 0);
    EXPECT_EQ(p[1].kind_count, 0);
    EXPECT_EQ(p[1].sheet_count, 3);
    EXPECT_STREQ(p[2].pattern_name, "~TEMP03");
    EXPECT_EQ(p[2].location_count, 2);
    const std::vector<NsQntyRecord> q = quantities();
    // The empty pattern adds no quantity record, so the second record already belongs to pattern
    // 3. Its two separate blocks of the same part are added up into one record with 2 per sheet.
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[1].pattern, 3);
    EXPECT_EQ(q[1].per_sheet, 2);
    // Locations are not merged the way quantities are: 1 + 0 + 2 blocks give three records.
    EXPECT_EQ(locations().size(), 3u);
}

TEST_F(LayoutImportTest, ShapeLocationsGetTheirShapeIndexAndFreeAngleFields) {
    shapeNest();
    ImportPattern p;
    p.sheetId = 2;
    // With eight shapes a step is 45 degrees, so 135 / 45 = 3.
    ImportBlock eight; // single count 8 at 135 degrees: shape 3
    eight.partsId = 1;
    eight.angle = 135.0;
    eight.x = 12.3;
    eight.y = 4.0;
    // Common lines with two shapes make the step 90 degrees, so a quarter turn is shape 1 and not
    // a free angle.
    ImportBlock common; // common lines, single count 2 at 90 degrees: shape 1
    common.partsId = 2;
    common.angle = 90.0;
    ImportBlock free; // single count 1 at 10 degrees
    free.partsId = 3;
    free.angle = 10.0;
    free.offsetX = 1.5;
    free.offsetY = 2.5;
    free.sizeX = 30.0;
    free.sizeY = 40.0;
    // This part has two shapes like the second one, but no common lines and rotation option 3, so
    // the same 90 degrees has no shape to go with it.
    ImportBlock half; // turns of 180 only: 90 degrees is free
    half.partsId = 4;
    half.angle = 90.0;
    // A block of 2 x 2 carries the size of the whole box, 40 x 20, and not that of one 20 x 10
    // piece.
    ImportBlock multiple;
    multiple.partsId = 1;
    multiple.type = "Multiple";
    multiple.countX = 2;
    multiple.countY = 2;
    multiple.sizeX = 40.0;
    multiple.sizeY = 20.0;
    multiple.x = 100.0;
    multiple.y = 200.0;
    p.blocks = {eight, common, free, half, multiple};
    layout({p});

    ASSERT_EQ(LeImportAll(), 1) << testing::PrintToString(sink.texts());
    const std::vector<NsFnLocRecord> f = fnLocations();
    ASSERT_EQ(f.size(), 5u);
    // A placement that matches a prepared shape keeps rotation 0, as the index already tells the
    // turn. The position is stored twice, in whole grid cells and in thousandths.
    EXPECT_EQ(f[0].freeAngle, 0);
    EXPECT_EQ(f[0].shape, 3);
    EXPECT_EQ(f[0].type, 0);
    EXPECT_EQ(f[0].x, 12); // 12.3 cells of one unit
    EXPECT_EQ(f[0].width, 20);
    EXPECT_EQ(f[0].height, 10);
    EXPECT_EQ(f[0].locX, 12300);
    EXPECT_EQ(f[0].extentX, 20000); // the extent of shape 3
    EXPECT_EQ(f[0].rotation, 0);
    EXPECT_EQ(f[1].freeAngle, 0);
    EXPECT_EQ(f[1].shape, 1);
    EXPECT_EQ(f[2].freeAngle, 1);
    EXPECT_EQ(f[2].shape, 0);
    // 10 degrees is 0.174533 radian, which is stored as 1745. Shape offset and shape size use the
    // same scale of 10,000, so 1.5 becomes 15000, while the extent stays in thousandths and 30
    // becomes 30000.
    EXPECT_EQ(f[2].rotation, 1745); // 10 degrees in 1/10000 radian
    EXPECT_EQ(f[2].offsetX, 15000);
    EXPECT_EQ(f[2].offsetY, 25000);
    EXPECT_EQ(f[2].sizeX, 300000);
    EXPECT_EQ(f[2].sizeY, 400000);
    EXPECT_EQ(f[2].gridSizeX, 30);
    EXPECT_EQ(f[2].gridSizeY, 40);
    EXPECT_EQ(f[2].extentX, 30000); // a free placement's extent is its shape size
    EXPECT_EQ(f[3].freeAngle, 1);
    EXPECT_EQ(f[3].shape, 0);
    const NsFnLocRecord& m = f[4];
    EXPECT_EQ(m.type, 3); // any array but "ArrayX" runs along Y
    // The number of parts is the product of the two counts, 2 x 2 = 4. Odd and even rows get the
    // same number of items because the layout gives one count for both.
    EXPECT_EQ(m.arrayParts, 4);
    EXPECT_EQ(m.rows, 2);     // count X
    EXPECT_EQ(m.oddItems, 2); // count Y
    EXPECT_EQ(m.evenItems, 2);
    EXPECT_EQ(m.width, 40);
    EXPECT_EQ(m.arrayWidth, 40);
    EXPECT_EQ(m.arrayHeight, 20);
    // 4 parts of 20 x 10 filled half in a box of 40 x 20: 50 per cent.
    EXPECT_EQ(m.fillRatio, 50);
    EXPECT_EQ(m.extentX, 40000);

    // The gross yield uses thousandths of a per cent again: 8 parts x 200 x 0.5 = 800 of 500,000
    // is 0.16 per cent, so 160.
    const std::vector<NsPtrnRecord> ptrn = patterns();
    ASSERT_EQ(ptrn.size(), 1u);
    EXPECT_EQ(ptrn[0].used_x, 140000); // the array at 100 with its 40 wide box
    // The far edge of the array is 200 + 20 = 220. The reach of the pattern comes from the
    // placement that ends farthest out and not from a sum over the placements.
    EXPECT_EQ(ptrn[0].used_y, 220000);
    // Parts 1 (5 placed), 2, 3 and 4: 8 parts of 200 square units filled half on 1000 x 500.
    EXPECT_EQ(ptrn[0].gross_yield, 160);
    const std::vector<NsQntyRecord> q = quantities();
    ASSERT_EQ(q.size(), 4u);
    // One piece comes from the single block and four from the 2 x 2 block, added up across blocks
    // of different type.
    EXPECT_EQ(q[0].per_sheet, 5);
}

TEST_F(LayoutImportTest, ShapeIndexAndFreeAngleRules) {
    struct Row {
        int singles, commonLine;
        double angle;
        int option;
        int index, free;
    };
    // The columns are shape count, common lines, angle, rotation option, expected index and
    // expected free flag. The indices fit an angle brought into one turn, divided by the step and
    // cut to a whole number: -90 becomes 270 and 270 / 90 = 3, 405 becomes 45 and 45 / 45 = 1, and
    // 45 with four shapes gives 0.
    const Row rows[] = {
        {8, 0, 135.0, 1, 3, 0}, {4, 0, 45.0, 1, 0, 0},  {4, 0, 30.0, 1, 0, 1},
        {2, 1, 90.0, 1, 1, 0},  {2, 1, 45.0, 1, 0, 1},  {1, 0, 10.0, 1, 0, 1},
        {2, 0, 90.0, 3, 0, 1},  {2, 0, 90.0, 2, 0, 0},  {2, 0, 180.0, 3, 1, 0},
        {4, 0, -90.0, 1, 3, 0}, {8, 0, 405.0, 1, 1, 0},
    };
    machine.model = "XJ1000";
    writeConfiguration();
    // Both functions are called directly here, without an import, so the machine kind that the
    // angle rule depends on is set by hand in the shared nest data.
    LeData().machineKind = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.singles << " shapes at " << r.angle);
        EXPECT_EQ(IsFreeAngle(r.singles, r.commonLine, r.angle, r.option), r.free);
        // A free angle has no shape to name, so the index is checked just for the rows that are
        // not free.
        if (!r.free) {
            EXPECT_EQ(GetShapeIndex(r.singles, r.commonLine, r.angle), r.index);
        }
    }
    // On a laser only option 1 keeps a part of two shapes to turns of 180.
    LeData().machineKind = kNsMachineLaser;
    // The two options change places against the table above, where option 1 leaves the part alone
    // and option 3 makes 90 degrees free.
    EXPECT_EQ(IsFreeAngle(2, 0, 90.0, 3), 0);
    EXPECT_EQ(IsFreeAngle(2, 0, 90.0, 1), 1);
    EXPECT_TRUE(sink.texts().empty());
    // A count outside the known ones returns shape 0 and reports it. The sink is checked to be
    // empty just before, so the message can have come from this call alone.
    EXPECT_EQ(GetShapeIndex(3, 0, 0.0), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Fatal error: GetShapeIndex - Invalid singlecount detected"});
}

TEST_F(LayoutImportTest, LineParsers) {
    int a = 0, b = 0;
    double x = 0, y = 0;
    std::string text;
    // Keys match without regard to case, and a line shorter than the key is no match.
    EXPECT_TRUE(MatchKeyPrefix("NUM PARTS >2,3", "Num parts"));
    EXPECT_FALSE(MatchKeyPrefix("Num", "Num parts"));
    EXPECT_TRUE(LeParseIntPair("Num parts >2,3\n", a, b));
    // Both numbers are checked in one value: 2 * 10 + 3 = 23 would become 32 if they were swapped.
    EXPECT_EQ(a * 10 + b, 23);
    EXPECT_FALSE(LeParseIntPair("Num parts >2\n", a, b));
    // Without the > sign there is no value, even though the line holds a number.
    EXPECT_FALSE(LeParseInt("Parts id 4\n", a));
    EXPECT_TRUE(LeParseRealPair("Location >10.5000,-2.2500\n", x, y));
    // Both values are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(y, -2.25);
    // Not a number, or a number no nest file can hold.
    for (const char* bad :
         {"Location >nan,1\n", "Location >1,inf\n", "Location >1e9,1\n", "Location >x,1\n"})
        EXPECT_FALSE(LeParseRealPair(bad, x, y)) << bad;
    // Text values lose their line end only, whichever it is.
    EXPECT_TRUE(LeParseText("Layout type >ArrayX\r\n", text));
    EXPECT_EQ(text, "ArrayX");
    EXPECT_TRUE(LeParseText("Layout type >ArrayX", text));
    EXPECT_EQ(text, "ArrayX");
    // The first > ends the key and any later one belongs to the value, so a name may contain the
    // sign.
    EXPECT_TRUE(LeParseText("Pattern name >A>B\n", text));
    EXPECT_EQ(text, "A>B");
}

TEST_F(LayoutImportTest, RefusedLayoutsLeaveEveryNestFileAsItWas) {
    // A row either changes a valid layout through the function or replaces the whole text. Rows
    // with their own text leave the function null.
    struct Row {
        const char* name;
        std::function<void(std::vector<ImportPattern>&)> change;
        std::string text; // replaces the layout when not empty
        const char* message;
    };
    ImportBlock b;
    // The limits are tried one step outside where possible: part 4 of three, and 2001 locations
    // against 2000. In the row that announces 3 locations just two blocks follow, so reading fails
    // on the third.
    const std::vector<Row> rows = {
        {"sheet id beyond the table", [](auto& p) { p[0].sheetId = 9; }, "",
         "Fatal error: Sheet id 9 of pattern 1 is not in the sheet table"},
        {"parts id 0", [](auto& p) { p[0].blocks[0].partsId = 0; }, "",
         "Fatal error: Invalid parts id 0 in interface file"},
        {"parts id beyond n", [](auto& p) { p[0].blocks[0].partsId = 4; }, "",
         "Fatal error: Invalid parts id 4 in interface file"},
        {"2001 locations", [&](auto& p) { p[0].blocks.assign(2001, b); }, "",
         "Fatal error: Pattern 1 has 2001 locations, more than 2000"},
        {"fewer blocks than announced", [](auto& p) { p[0].locations = 3; }, "",
         "Fatal error: Fail to read location data of interface file"},
        {"a location that is not a number", nullptr,
         "*HEADER\nNumber of data >1\n\n*PATTERN\nSheet id >1\nPattern name >A\nQuantity >1\n"
         "Group id >1\nNumber of location >0001\n\n*LOCATION\nParts id >1\nLocation >nan,1\n"
         "Layout type >Single\nNum parts >1,1\nPitch >0,0\nRotation angle >0\nWindow nest >0\n"
         "Shape offset >0,0\nShape size >0,0\nCommon block >0\n",
         "Fatal error: Fail to read location data of interface file"},
        {"no header", nullptr, "*PATTERN\n", "Fatal error: Fail to read header of interface file"},
        {"no pattern count", nullptr, "*HEADER\nNumber >1\n",
         "Fatal error: Fail to read number of patterns from interface file"},
        {"no pattern", nullptr, "*HEADER\nNumber of data >1\n",
         "Fatal error: Fail to read patten data of interface file"},
        {"a header without its quantity", nullptr,
         "*HEADER\nNumber of data >1\n*PATTERN\nSheet id >1\nPattern name >A\nGroup id >1\n"
         "Number of location >0000\n",
         "Fatal error: Fail to read pattern data of interface file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The nest is rebuilt for each row, and the bytes are taken after that, just before the
        // import. Taking them earlier would compare against files that the setup itself had
        // rewritten.
        rectangularNest();
        std::vector<ImportPattern> p = {ImportPattern{1, 1, {b, b}, {}}};
        // An empty std::function converts to false, so rows with their own text skip this step.
        // Calling it would throw.
        if (row.change)
            row.change(p);
        if (row.text.empty())
            layout(p);
        else
            inst.writeFile(temp("LeLayout.dat"), row.text);
        const std::vector<std::string> before = allNestBytes();
        // Clearing the sink here makes the comparison below prove that the refusal gives exactly
        // one message.
        sink.clear();
        EXPECT_EQ(LeImportDataFromLE(nullptr), 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{row.message});
        EXPECT_EQ(allNestBytes(), before);
    }
}

// A nest file that cannot be written is reported once the whole layout has been read (a refused
// layout shows only its own message); no nest file changes and no temporary file stays.
TEST_F(LayoutImportTest, ANestFileThatCannotBeWrittenIsReportedAfterTheLayout) {
    const std::string locations = inst.host(data("NSTLOC.DAT"));
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "a refused layout" : "a good layout");
        // The second pass finds the directory left by the first one, and rectangularNest has to
        // write a plain file of that name. In a first pass there is nothing to remove, so the
        // result is ignored.
        rmdir(locations.c_str());
        rectangularNest();
        ImportBlock b;
        b.partsId = refused ? 0 : 1;
        layout({ImportPattern{1, 1, {b}, {}}});
        // Putting a directory in place of the file makes opening it for writing fail for any user.
        // Taking away write permission would not stop a test run as root.
        ASSERT_EQ(std::remove(locations.c_str()), 0);
        ASSERT_EQ(mkdir(locations.c_str(), 0755), 0);
        // The quantity and pattern files are read after the setup and before the import, as they
        // have to survive the failure of the location file.
        const std::string quantities = nestBytes("NSTQNTY.DAT");
        const std::string patterns = nestBytes("NSTPTRN.DAT");
        sink.clear();
        EXPECT_EQ(LeImportDataFromLE(nullptr), 0);
        // A good layout gives two messages, the system error with the path and then the fatal
        // error. A refused one stops at its own message and never mentions the file.
        const std::vector<std::string> expected =
            refused ? std::vector<std::string>{"Fatal error: Invalid parts id 0 in interface file"}
                    : std::vector<std::string>{data("NSTLOC.DAT") + ": Is a directory",
                                               "Fatal error: Fail to open location file for "
                                               "writing"};
        EXPECT_EQ(sink.texts(), expected);
        EXPECT_EQ(nestBytes("NSTQNTY.DAT"), quantities);
        EXPECT_EQ(nestBytes("NSTPTRN.DAT"), patterns);
        DIR* dir = opendir(inst.host(inst.folder("FMS_DATA")).c_str());
        ASSERT_NE(dir, nullptr);
        // A name that starts with a dot, apart from the two directory entries themselves, counts
        // as a leftover temporary file.
        while (dirent* e = readdir(dir))
            EXPECT_TRUE(e->d_name[0] != '.' || std::strcmp(e->d_name, ".") == 0 ||
                        std::strcmp(e->d_name, "..") == 0)
                << e->d_name;
        closedir(dir);
    }
}

TEST_F(LayoutImportTest, NoLayoutOrNoPatternsChangesNothing) {
    rectangularNest();
    // No layout has been written yet, so the first call meets a missing interface file, which is
    // an error with a message.
    const std::vector<std::string> before = allNestBytes();
    EXPECT_EQ(LeImportDataFromLE(nullptr), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fatal error: Fail to open interface text file"});
    sink.clear();
    // A header that announces 0 patterns also returns 0, but silently. The caller cannot tell the
    // two cases apart by the return value.
    layout({});
    EXPECT_EQ(LeImportDataFromLE(nullptr), 0);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(allNestBytes(), before);
}

TEST_F(LayoutImportTest, AnglesBeyondAWholeTurnAndOddShapeCounts) {
    shapeNest();
    ImportBlock b;
    b.partsId = 4; // two shapes, turns of 180
    // 540 less one whole turn is 180. With two shapes the step is 180, so the result is shape 1
    // and not a free angle.
    b.angle = 360.0 + 180.0;
    layout({ImportPattern{1, 1, {b}, {}}});
    EXPECT_EQ(LeImportAll(), 1) << "a whole turn more names the same shape";
    EXPECT_EQ(fnLocations()[0].shape, 1);
    // Three shapes are no single count of the system: shape 0 after the message.
    fixtures::FnPartDesc part = fixtures::rectanglePart("C:~SYS\\~N001", 20, 10);
    part.shapes.resize(3, part.shapes[0]);
    // All four parts are replaced so that the shape file still has an entry for each part record.
    // The other files of the nest stay as shapeNest wrote them.
    fixtures::writeFnParts(inst, {part, part, part, part});
    b.angle = 90.0;
    b.partsId = 1;
    layout({ImportPattern{1, 1, {b}, {}}});
    // The odd shape count is reported, yet the import goes on and succeeds with shape 0. The sink
    // is not cleared between the two imports, so the single message also shows that the first one
    // was silent.
    EXPECT_EQ(LeImportAll(), 1);
    EXPECT_EQ(fnLocations()[0].shape, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Fatal error: GetShapeIndex - Invalid singlecount detected"});
}

} // namespace
} // namespace letest
