// Tests that the fixture builders write what the data library reads: each file built field by
// field is read back through the library's own reader.
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/fnparts.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/fixtures/textlists.h"

#include "datalib/nsdata.h"
#include "datalib/nsfnparts.h"
#include "datalib/nslists.h"
#include "datalib/nssource.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packed record fields are compared by value (gtest would bind a reference to them).
template <class T> T byValue(T field) {
    return field;
}

// Members are built before SetUp() and destroyed after TearDown(), so both library resets run
// while inst still stands. Resetting on both sides keeps a configuration read in one test from
// reaching the next, whatever order they run in.
class FixtureBuilders : public ::testing::Test {
  protected:
    void SetUp() override { NsResetLibraryState(); }
    void TearDown() override { NsResetLibraryState(); }
    // Writes a setup record into the installation and makes the library read it; the tests here
    // call it before they use any other reader. A failed ASSERT leaves this helper alone: the
    // calling test goes on with the failure recorded.
    void configure() {
        fixtures::writeSetup(inst, fixtures::setupRecord());
        ASSERT_EQ(NsReadConfiguration(), 1);
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(FixtureBuilders, ConfigurationRecords) {
    configure();
    const NsSetupRecord& setup = NsConfiguration();
    EXPECT_EQ(byValue(setup.nest_type), 2);
    EXPECT_EQ(byValue(setup.clamp1), 400000);
    EXPECT_EQ(byValue(setup.clamp2), 1400000);
    EXPECT_EQ(byValue(setup.clamp3), 0);
    EXPECT_EQ(byValue(setup.part_gap_x), 3000);
    EXPECT_EQ(byValue(setup.common_cut_priority), 'U');
    EXPECT_EQ(NsCurrentInputFolder(), "C:\\KTV9R\\INP");

    NsFnConfRecord conf = fixtures::fnConfRecord(1270);
    conf.clamp4 = 2500000;
    // The record holds some values twice, and fnConfRecord() has already filled both copies.
    // clamp4 was changed after that, so the second copies must be made again before writing; the
    // check of clamp4_2 below depends on this order.
    fixtures::copyFnConfSecondCopies(conf);
    fixtures::writeFnConf(inst, conf);
    NsFnConfRecord read{};
    ASSERT_EQ(Read_FNCONF(read), 1);
    EXPECT_EQ(byValue(read.grid_unit), 1270);
    EXPECT_EQ(byValue(read.grid_unit_2), 1270);
    EXPECT_EQ(byValue(read.clamp4_2), 2500000);
    EXPECT_EQ(byValue(read.gap_a), 3);
    EXPECT_EQ(byValue(read.grid_scale), 10);
    // Rounds to the nearest thousandth, halves away from zero: 1.2345 is 1234.5 thousandths and
    // gives 1235, its negative gives -1235, and 0.44 of a thousandth falls to 0.
    EXPECT_EQ(fixtures::thousandths(1.2345), 1235);
    EXPECT_EQ(fixtures::thousandths(-1.2345), -1235);
    EXPECT_EQ(fixtures::thousandths(0.00044), 0);
}

TEST_F(FixtureBuilders, StockPartsAndRunRecords) {
    configure();
    fixtures::SheetDesc wide;
    wide.material = "SPCC-HRS"; // the full 8 bytes, no terminator
    wide.x = 2500;
    wide.y = 1250;
    wide.id = "SPCC1.6-2500x1250";
    // The first record is built from an untouched SheetDesc, so the first read below checks the
    // builder's defaults; the second checks the full-width name.
    fixtures::writeStock(inst, {fixtures::stockRecord({}), fixtures::stockRecord(wide)});
    FILE* stream = nullptr;
    int count = 0;
    ASSERT_EQ(NsOpen_r_STOCKENROLL(stream, count), 1);
    ASSERT_EQ(count, 2);
    NsStockRecord sheet;
    ASSERT_EQ(NsRead_STOCKENROLL(sheet, stream), 1);
    EXPECT_EQ(nsfield::str(sheet.material), "SPCC");
    EXPECT_EQ(byValue(sheet.sheet_x), 3000000);
    EXPECT_EQ(byValue(sheet.thickness), 1600);
    EXPECT_EQ(byValue(sheet.selected), 1);
    ASSERT_EQ(NsRead_STOCKENROLL(sheet, stream), 1);
    // The eight bytes are taken by count because the field has no terminator; reading it as a C
    // string would run on into the next field.
    EXPECT_EQ(std::string(sheet.material, 8), "SPCC-HRS");
    EXPECT_EQ(byValue(sheet.thickness), 1600); // the neighbour of the full-width name
    EXPECT_EQ(nsfield::str(sheet.material_id), "SPCC1.6-2500x1250");
    EXPECT_EQ(NsClose_STOCKENROLL(stream), 1);

    fixtures::PartDesc part;
    // The index counts from 0 while the names count from 1, so 2 gives ~N003, as read back below.
    part.workName = fixtures::workName(2);
    part.partName = "BRACKET";
    part.machine = "M1";
    part.quantity = 30;
    part.priority = 3;
    fixtures::writeParts(inst, {fixtures::partsRecord(part)});
    // The last argument picks a second parts list, which the reader opens with 1 in place of 0.
    // Written empty, it must still open successfully and report a count of 0, and it must leave
    // the first list's one part alone.
    fixtures::writeParts(inst, {}, true);
    ASSERT_EQ(NsOpen_r_NSTPARTS(stream, count, 0), 1);
    ASSERT_EQ(count, 1);
    NsPartsRecord read;
    ASSERT_EQ(NsRead_NSTPARTS(read, stream), 1);
    EXPECT_EQ(nsfield::str(read.work_name), "C:~SYS\\~N003");
    EXPECT_EQ(nsfield::str(read.machine), "M1");
    EXPECT_EQ(byValue(read.quantity), 30);
    EXPECT_EQ(byValue(read.priority), 3);
    EXPECT_EQ(byValue(read.common_cut), 'N');
    EXPECT_EQ(NsClose_NSTPARTS(stream), 1);
    ASSERT_EQ(NsOpen_r_NSTPARTS(stream, count, 1), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(NsClose_NSTPARTS(stream), 1);

    fixtures::TmpDesc a, b;
    a.programName = "C:~SYS\\~N001";
    a.x = 200;
    a.y = 120;
    a.quantity = 40;
    b.programName = "C:~SYS\\~N002";
    b.rotatable = false;
    // Two descriptions become four records: first the parts as given, then their turned twins in
    // the same order. With half = 2 the twin of record i is record i + 2, so a (200 x 120) is at 0
    // and its twin (120 x 200) at 2.
    fixtures::writeTmp(inst, fixtures::tmpRecords({a, b}));
    NsTmpRecord records[4];
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, records, 1, 4), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(half, 2);
    EXPECT_EQ(byValue(records[0].size_x), 200000);
    EXPECT_EQ(byValue(records[2].size_x), 120000); // the rotated twin, sizes swapped
    EXPECT_EQ(byValue(records[2].quantity), 1);
    // A part that may not turn still gets its twin record, name included, so that the i + half
    // rule holds for every part; quantity 0 marks the twin as not to be used.
    EXPECT_EQ(byValue(records[3].quantity), 0); // no rotation for the second part
    EXPECT_EQ(byValue(records[1].order_number), 2);
    EXPECT_EQ(nsfield::str(records[3].program_name), "C:~SYS\\~N002");
}

TEST_F(FixtureBuilders, CountedTextLists) {
    configure();
    fixtures::FileNameEntry e1{"~N001", "C:\\JOBS\\LONG PART NAME", 1, 4, "DXF"};
    fixtures::FileNameEntry e2{"~N002", "C:\\JOBS\\PLATE", 1, 0, "GCD"};
    const std::string data = inst.folder("FMS_DATA");
    fixtures::writeText(inst, data + "FileNameList.txt", fixtures::fileNameList({e1, e2}));
    fixtures::writeText(inst, data + "FileNameList_Ext.txt", fixtures::fileNameListExt({e1, e2}));
    // The list opens with its entry count in three digits, then has one line per entry with a tab
    // between the short and the long name. Each line ends in CR LF, the last one too.
    EXPECT_EQ(fixtures::fileNameList({e1}), "001\r\n~N001\tC:\\JOBS\\LONG PART NAME\r\n");
    std::string text;
    // The short name is matched without regard to case. GetFullName gives the whole path, while
    // GetLongName below gives just its last component.
    ASSERT_EQ(GetFullName("~n002", 0, text), 1);
    EXPECT_EQ(text, "C:\\JOBS\\PLATE");
    ASSERT_EQ(GetLongName("~N001", 0, text), 1);
    EXPECT_EQ(text, "LONG PART NAME");
    ASSERT_EQ(GetExtension("~N001", 0, text), 1);
    EXPECT_EQ(text, "DXF");

    fixtures::writeText(inst, inst.folder("FMS_TEMP") + "RealOutput.dat",
                        fixtures::realOutputList(
                            {{"NCTDAT01", "C:\\OUT", "P0001"}, {"NCTDAT02", "C:\\OUT", "P0002"}},
                            fixtures::LineEnd::Lf));
    std::string folder;
    // Orders count from 1, so 2 is the second row. The list was written with bare LF line ends, so
    // the program number must come back whole without a CR to stop at.
    ASSERT_EQ(NsFindRealOutputByOrder(2, &folder, text), 1);
    EXPECT_EQ(folder, "C:\\OUT");
    EXPECT_EQ(text, "P0002");

    fixtures::writeText(inst, "C:\\JOBS\\PART.GSP",
                        fixtures::specialToolFile({{101, "SHEAR50"}, {205, "LOUVRE"}}));
    // The caller names the .GCD file, and the tool is found in the .GSP file of the same folder
    // and base name.
    ASSERT_EQ(NsFindSpToolInGsp("C:\\JOBS\\PART.GCD", 205, 0, text), 1);
    EXPECT_EQ(text, "LOUVRE");
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(FixtureBuilders, FreeShapePartFiles) {
    configure();
    // A plate of 20 x 12 cells that may be turned, with a 6 x 4 hole. The link below leaves out
    // the turning and hole arguments, so it has one shape and no hole.
    fixtures::FnPartDesc plate = fixtures::rectanglePart("C:~SYS\\~N001", 20, 12, 40, true, 6, 4);
    fixtures::FnPartDesc link = fixtures::rectanglePart("C:~SYS\\~N002", 24, 8, 24);
    fixtures::writeFnParts(inst, {plate, link});
    fixtures::writeFnPartsR(inst, {fixtures::realPart(plate, 10.0), fixtures::realPart(link)});

    cPart parts[2];
    int count = 0;
    ASSERT_EQ(NsLoad_FNPARTS(count, parts, 1, 2), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::string(parts[0].head.name), "C:~SYS\\~N001");
    EXPECT_EQ(byValue(parts[0].head.shapes), 2);
    // Area counts the cells left after the hole: 240 - 24 = 216.
    EXPECT_EQ(byValue(parts[0].head.area), 20u * 12 - 6 * 4);
    EXPECT_EQ(byValue(parts[0].head.rotationFlag), 1);
    // This refers into parts[0], so every check through it has to come before NsFreeParts().
    const cShape& turned = parts[0].shapes[1];
    EXPECT_EQ(byValue(turned.bound.head.width), 12);
    EXPECT_EQ(byValue(turned.bound.head.height), 20);
    // The outline is counted in cells: two full sides of 12, and two sides of 20 less the corners
    // already counted, 18 each. That makes 60, so index 59 below is the last cell, the far corner
    // (11, 19).
    EXPECT_EQ(byValue(turned.bound.head.count), 2 * 12 + 2 * 18);
    ASSERT_EQ(byValue(turned.block.holes), 1);
    EXPECT_EQ(byValue(turned.holes[0].head.area), 24);
    // The cells come sorted by x, then by y.
    EXPECT_EQ(byValue(turned.bound.boundx[0].x), 0);
    EXPECT_EQ(byValue(turned.bound.boundx[59].x), 11);
    EXPECT_EQ(byValue(turned.bound.boundy[59].y), 19);
    EXPECT_EQ(byValue(parts[1].head.shapes), 1);
    EXPECT_EQ(byValue(parts[1].combi.block.placements), 1);
    // The arrays as the preprocessor writes them: pitches over two items, B one part along.
    EXPECT_EQ(byValue(parts[1].arrayX.pitchA), 48);
    EXPECT_EQ(byValue(parts[1].arrayX.offsetB[0]), 24);
    // The link is 24 x 8. Rows of the x array therefore step by its height, 8, and rows of the y
    // array by its width, 24, while the y array's own pitch is two heights, 16.
    EXPECT_EQ(byValue(parts[1].arrayX.rowPitch), 8);
    EXPECT_EQ(byValue(parts[1].arrayY.pitchB), 16);
    EXPECT_EQ(byValue(parts[1].arrayY.offsetB[1]), 8);
    EXPECT_EQ(byValue(parts[1].arrayY.rowPitch), 24);
    NsFreeParts(count, parts);

    r_cPart reals[2];
    ASSERT_EQ(NsLoad_FNPARTSR(count, reals, 2), 1);
    EXPECT_EQ(count, 2);
    EXPECT_DOUBLE_EQ(reals[0].size[1][0], 120.0);
    // The plate in real units is 200 x 120, its cells times 10. Along x the pitch over two items
    // is 400 and one item is 200; along y they are 240 and 120. The last entry of each row is the
    // step to the next row.
    const double plateX[8] = {400, 400, 0, 0, 200, 0, 0, 120};
    const double plateY[8] = {240, 240, 0, 0, 0, 120, 200, 0};
    for (int k = 0; k < 8; ++k) {
        EXPECT_DOUBLE_EQ(reals[0].arrayX[k], plateX[k]) << k;
        EXPECT_DOUBLE_EQ(reals[0].arrayY[k], plateY[k]) << k;
    }
    EXPECT_DOUBLE_EQ(reals[1].arrayX[0], 48.0);

    // A broken file: the second part's shape count says two, only one follows.
    fixtures::FnPartDesc broken = link;
    // shapeCount overrides the count written to the file and adds no shape, so the file ends where
    // the reader expects the second one.
    broken.shapeCount = 2;
    inst.writeFile(inst.folder("FMS_DATA") + "FNPARTS.DAT",
                   fixtures::fnPartsBytes({plate, broken}));
    // The first part in the file is whole, yet the load fails with count 0: a damaged file gives
    // no parts at all, not the ones read before the damage.
    EXPECT_EQ(NsLoad_FNPARTS(count, parts, 1, 2), 0);
    EXPECT_EQ(count, 0);
}

// A source written from its readable form reads back through the shared source readers, and its
// form gives the text back.
TEST_F(FixtureBuilders, SourceFiles) {
    // The "lines" entry gives the number of lines per block by block number, so blocks 0 and 3
    // have two and one, and the numbers between are unused. The text must be in exactly the form
    // sourceText() prints, as the two are compared whole.
    const std::string text = "blocks 2\nlines 0=2 3=1\n"
                             "zrn flag=1 204=0 208=0 h=10000 v=20000\n"
                             "block 0\n"
                             "  [1] pattern=2 len=22 res=0: 1=15000 2=15000 37=105\n"
                             "  [2] pattern=28 len=4 res=0:\n"
                             "block 3\n"
                             "  [1] pattern=5 len=46 res=0: 38=\"NAME\"\n"
                             "after 0\n";
    const std::string path = fixtures::writeSource(inst, "C:\\KTV9R\\FMS\\TEMP\\A.SRC", text);
    EXPECT_EQ(fixtures::sourceText(inst.readFile(path)), text);

    FILE* stream = nullptr;
    NsSourceHead head{};
    // Here 0 means success, unlike the readers above that return 1. The call opens the stream and
    // leaves it at the first line; the test has to close it.
    ASSERT_EQ(sReadSourceHeader(stream, head, path), 0);
    EXPECT_EQ(byValue(head.block_count), 2);
    EXPECT_EQ(byValue(head.line_count[0]), 2);
    EXPECT_EQ(byValue(head.line_count[3]), 1);
    EXPECT_EQ(byValue(head.zrn_h), 10000);
    unsigned char line[kNsSourceLineMax];
    // Returns the length of the line read, and 0 at the end. A bare line takes 4 bytes and each
    // number item 6, so three items give 4 + 18 = 22. Each read refills the same buffer, so a line
    // is checked before the next is read.
    ASSERT_EQ(sReadSourceCode(line, stream), 22);
    EXPECT_EQ(nssource::itemValue(line, sFindSourceItem(line, 37)), 105);
    ASSERT_EQ(sReadSourceCode(line, stream), 4);
    EXPECT_EQ(nssource::patternCode(line), 28);
    // The reader passes from block 0 to block 3 without a sign; a caller has to count lines
    // against line_count to know where a block ends.
    ASSERT_EQ(sReadSourceCode(line, stream), 46);
    // The text starts at byte 6: 4 bytes of line head, then 2 for the item number.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line) + 6, 4), "NAME");
    EXPECT_EQ(sReadSourceCode(line, stream), 0);
    std::fclose(stream);
    EXPECT_TRUE(sink.records().empty());
}

} // namespace
