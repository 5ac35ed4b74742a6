// Tests of the part remover's unloading data: the last-hit reader, the SY2 sections (units, FTY,
// the location chosen), the location files (RVANE_LAYOUT.DAT, KZUL_LOC.DAT) with their broken
// forms, parts per location and the zone files of the order exchange.
#include "postpro/zonepost/kzunload.h"
#include "postpro/zonepost/tests/zpfixture.h"

#include "testsupport/fixtures/textlists.h"
#include "testsupport/fixtures/unloadingfiles.h"

#include <cstring>

using namespace zonepost;

namespace zptest {
namespace {

// Each test starts with the same running job, set to unloader 4 and KZ type 1, and a file-name
// list for two parts. A test that needs another type, unit or option changes the running state
// directly, so it must do so before the call it checks.
class KzTest : public ZonePostTest {
  protected:
    void SetUp() override {
        ZonePostTest::SetUp();
        Job job;
        job.setup.unloader = 4;
        job.fnconf.kz_type = 1;
        job.fnconf.kz_feed_rate = 2;
        start(job);
        inst.writeFile(
            inst.folder("FMS_DATA") + "FileNameList.txt",
            fixtures::fileNameList({{"~N001", "C:\\JOBS\\Bracket"}, {"~N002", "C:\\JOBS\\Plate"}}));
        // This is the amount a chosen location's use count grows by: in the section test below one
        // pick takes it from 1 to 4. WriteZoneList also prints it as 0003 at the head of the zone
        // list.
        kz.patternCount = 3;
    }

    // Every call overwrites the same part program, so a path returned earlier then refers to the
    // newer text. The path comes back because the reader's error message ends with it.
    std::string program(const std::string& text) {
        const std::string path = inst.folder("FMS_INP") + "\\~SYS\\P.GCD";
        inst.writeFile(path, text);
        return path;
    }

    std::string sy2() { return inst.readFile(zp.run.sy2Path); }

    // The value of a key in the last section of the SY2 file, "" when it has none.
    std::string lastValue(const std::string& key) {
        // Append_SY2 adds sections to one file, so searching back for the last "[PD_" isolates the
        // latest call. If there is no section, the key search starts at npos, finds nothing, and
        // the check below returns "". The newline before the key stops AX from matching the end of
        // a longer key.
        const std::string text = sy2();
        const std::size_t section = text.rfind("[PD_");
        const std::size_t at = text.find("\n" + key + "=", section);
        if (section == std::string::npos || at == std::string::npos)
            return "";
        // The 2 skips the leading newline and the equals sign. The value ends at the carriage
        // return, so "\nAX=200.000\r" gives 200.000. A key with an empty value can't be told from
        // a missing one.
        const std::size_t from = at + key.size() + 2;
        return text.substr(from, text.find('\r', from) - from);
    }

    // x is given in whole units and stored in thousandths, so 200 becomes 200000 and is later
    // printed as 200.000. The position in y and the sizes are fixed, because the tests choose by
    // order, use count and angle.
    static KzulLocation location(int order, int use, double x, int angle) {
        return KzulLocation{order, use,  static_cast<std::int32_t>(x * 1000), 500000, 120000,
                            80000, angle};
    }
};

// Lengths are decimals that the reader turns into thousandths (8.250 to 8250), while the two cup
// masks are hexadecimal (1F to 31). The block says 384, so a result of 383 shows that the M code
// was not taken from it.
const char kFullBlock[] = "G90X10.Y10.T260(LAST)\n"
                          "(KZ_PARTRELEASE_OFFSET_X 8.250)\n"
                          "(KZ_PARTRELEASE_OFFSET_Y -1.500)\n"
                          "(KZ_PARTRELEASE_T 260)\n"
                          "(KZ_ARM_X 420.00)\n"
                          "(KZ_ARM_Y 95.50)\n"
                          "(KZ_ARM_O 30.00)\n"
                          "(KZ_ARM_IA 1F)\n"
                          "(KZ_ARM_IB 3)\n"
                          "(KZ_M383_M384 384)\n";

// Cuts from the key to the end of its line, including the newline. The key must be in the text,
// since erase throws when the position is npos. A key may be shortened as long as its first match
// is the intended line: "(KZ_PARTRELEASE_T" does not match the two OFFSET lines.
std::string without(std::string text, const std::string& key) {
    const std::size_t at = text.find(key);
    return text.erase(at, text.find('\n', at) + 1 - at);
}

TEST_F(KzTest, LastHitReaderTakesEveryKeyAndTheDefaultsOfItsKzType) {
    // When the expected result is 0, info is not compared and the single error message is checked
    // instead.
    struct Case {
        const char* what;
        int kzType;
        std::string text;
        int result;
        PartReleaseInfo info;
    };
    // Only ZE-V V2 takes the release M code from the block; the other types release with M383.
    const PartReleaseInfo all{8250, -1500, 260, 420000, 95500, 30000, 31, 3, 383};
    // Puts the key behind 300 blanks, so a reader that stopped at 256 characters would miss it and
    // keep 420000 from the earlier line instead of 421500.
    const std::string longLine = std::string(300, ' ') + "(KZ_ARM_X 421.5)\n";
    const Case cases[] = {
        {"all nine keys", 1, kFullBlock, 1, all},
        {"ZE-V V2 without a tool: 200",
         2,
         without(kFullBlock, "(KZ_PARTRELEASE_T"),
         1,
         {8250, -1500, 200, 420000, 95500, 30000, 31, 3, 384}},
        {"ZE-V V2 with a tool: still 200",
         2,
         kFullBlock,
         1,
         {8250, -1500, 200, 420000, 95500, 30000, 31, 3, 384}},
        {"KZ-P without M383/M384: 383",
         0,
         without(kFullBlock, "(KZ_M383_M384"),
         1,
         {8250, -1500, 260, 420000, 95500, 30000, 31, 3, 383}},
        {"a later line wins, a key past 256 characters is read",
         1,
         std::string(kFullBlock) + longLine,
         1,
         {8250, -1500, 260, 421500, 95500, 30000, 31, 3, 383}},
        {"keys anywhere in a line",
         1,
         "N10(KZ_PARTRELEASE_OFFSET_X 1.0)(KZ_PARTRELEASE_OFFSET_Y 2.0)(KZ_PARTRELEASE_T 120)\n"
         "(KZ_ARM_X 1)(KZ_ARM_Y 2)(KZ_ARM_O 3)(KZ_ARM_IA ff)(KZ_ARM_IB 10)\n",
         1,
         {1000, 2000, 120, 1000, 2000, 3000, 255, 16, 383}},
        {"no KZ_ARM_O", 1, without(kFullBlock, "(KZ_ARM_O"), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        zp.mach.fnconf.kz_type = static_cast<std::uint8_t>(c.kzType);
        const std::string path = program(c.text);
        PartReleaseInfo info{};
        ASSERT_EQ(Load_PartReleaseInfo(path, info), c.result);
        if (c.result == 0) {
            ASSERT_EQ(sink.records().size(), 1u);
            EXPECT_EQ(sink.texts()[0],
                      "Zonepost - Load_PartReleaseInfo - Missing last hit info in part NC "
                      "program.\n" +
                          path);
            continue;
        }
        EXPECT_TRUE(sink.records().empty());
        // Compares all nine values in one step. This depends on the structure having no padding,
        // so a new field of another size could make equal values compare as different. A new field
        // should also be added to the printed message.
        EXPECT_EQ(std::memcmp(&info, &c.info, sizeof info), 0)
            << info.offsetX << " " << info.offsetY << " " << info.tool << " " << info.armX << " "
            << info.armY << " " << info.armO << " " << info.cupsA << " " << info.cupsB << " "
            << info.mcode;
    }
    PartReleaseInfo info{};
    EXPECT_EQ(Load_PartReleaseInfo(inst.folder("FMS_INP") + "\\NONE.GCD", info), 0);
}

TEST_F(KzTest, SectionsTakeTheLeastUsedLocationOfTheirOrderAndAngle) {
    // For order 2 at 90 degrees the candidates have use counts 3, 1 and 1. The tie goes to the
    // earlier entry, at 200. Its count then becomes 4, so the second call takes the entry at 300.
    // The entry at 400 has the lowest count of all, 0, but the wrong angle.
    kz.locations = {location(2, 3, 100, 90), location(2, 1, 200, 90), location(2, 1, 300, 90),
                    location(2, 0, 400, 0)};
    const PartReleaseInfo info{8250, -1500, 260, 420000, 95500, 30000, 31, 3, 383};
    ASSERT_EQ(Append_SY2(2, info, 1, 90, 0, 10000, 20000), 1);
    EXPECT_EQ(lastValue("AX"), "200.000");
    // Its use count grew by the pattern's sheets: the third is the least used now.
    EXPECT_EQ(kz.locations[1].useCount, 4);
    ASSERT_EQ(Append_SY2(2, info, 1, 90, 0, 10000, 20000), 1);
    EXPECT_EQ(lastValue("AX"), "300.000");
    EXPECT_EQ(lastValue("HNO"), "2");
    EXPECT_EQ(lastValue("HNAME"), "PLATE");
    EXPECT_EQ(lastValue("RH1"), "8193");
    EXPECT_EQ(lastValue("RH2"), "1");
    EXPECT_EQ(lastValue("RACUPS"), "31");
    EXPECT_EQ(lastValue("PANG"), "90.0");
    // The angle-0 location is never taken for a 90-degree pick, nor one of another order.
    kz.locations = {location(2, 0, 400, 0), location(1, 0, 500, 90)};
    sink.clear();
    EXPECT_EQ(Append_SY2(2, info, 1, 90, 0, 10000, 20000), 0);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.texts()[0],
              "Append_SY2 - Could not find matching part order number or angle in KZUL_loc");
    // The header was written once, with the first section.
    const std::string text = sy2();
    EXPECT_EQ(text.find("[HEADER_INFO]"), text.rfind("[HEADER_INFO]"));
    EXPECT_EQ(text.find("\r\n[HEADER_INFO]\r\n"), 0u);
}

TEST_F(KzTest, LengthsAndFtyInTheOutputUnit) {
    zp.run.inch = 1;
    struct Case {
        int tool;
        const char* fty;
    };
    // The tool number decides the sign of FTY: 120 gives plus, 330 minus and 250 zero. The size is
    // 40 mm, which is 1.575 in inches. The third argument is 0, so no location is looked up and
    // the call succeeds with an empty list, leaving AX at 0.000.
    for (const Case& c : {Case{120, "1.575"}, Case{330, "-1.575"}, Case{250, "0.000"}}) {
        SCOPED_TRACE(c.tool);
        PartReleaseInfo info{};
        info.tool = c.tool;
        ASSERT_EQ(Append_SY2(1, info, 0, 0, 0, 10000, 0), 1);
        EXPECT_EQ(lastValue("FTY"), c.fty);
        EXPECT_EQ(lastValue("PBX"), "10.000");
        EXPECT_EQ(lastValue("CFLG"), "0");
        EXPECT_EQ(lastValue("AX"), "0.000");
    }
    // From here an inch job writes millimetres: 10000 thousandths of an inch are 10 inches, hence
    // 254.000. The option takes effect on the next Append_SY2 call without restarting the job.
    inst.setMachine("Option", "Output MM SY2", "1");
    PartReleaseInfo info{};
    info.tool = 330;
    ASSERT_EQ(Append_SY2(1, info, 0, 0, 0, 10000, 0), 1);
    EXPECT_EQ(lastValue("PBX"), "254.000");
    EXPECT_EQ(lastValue("FTY"), "-40.000");
    EXPECT_EQ(lastValue("AHIGT"), "40.640");
    // ZE-V V2: no FTOOL line, the pick Y from the arm, the offset and the placement.
    zp.mach.fnconf.kz_type = 2;
    info = PartReleaseInfo{0, 1500, 200, 0, 95500, 0, 0, 0, 384};
    ASSERT_EQ(Append_SY2(1, info, 0, 0, 0, 10000, 2000), 1);
    EXPECT_EQ(lastValue("FTOOL"), "");
    // Arm 95.5, offset 1.5 and placement 2.0 add up to 99 inches, and 99 times 25.4 is 2514.6.
    EXPECT_EQ(lastValue("RYPICK"), "2514.600");
    EXPECT_EQ(lastValue("RH2"), "3");
}

TEST_F(KzTest, NoLocationsForAPartThatNeedsOne) {
    // No layout file is written in this test, and the load still returns 1 with an empty list. A
    // missing KZUL_LOC.DAT, by contrast, is an error. The failure comes later, when a part asks
    // for a location, and is reported by two messages in this order.
    ASSERT_EQ(Load_TrayRizeroInfo(), 1);
    EXPECT_TRUE(kz.locations.empty());
    EXPECT_EQ(Append_SY2(1, PartReleaseInfo{}, 1, 0, 0, 0, 0), 0);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.texts()[0], "Append_SY2 - Number of KZUL unloading location data is 0");
    EXPECT_EQ(sink.texts()[1],
              "Append_SY2 - Could not find matching part order number or angle in KZUL_loc");
}

TEST_F(KzTest, TheLayoutAndTheCarriedLocationsAreReadOnlyWhenWhole) {
    const std::string layout = inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT";
    fixtures::RvaneLayoutLine a;
    a.number = 2;
    a.x = 1500.1235;
    a.y = -20.5;
    a.sizeX = 120;
    a.sizeY = 80.25;
    a.angle = 90;
    inst.writeFile(layout, fixtures::rvaneLayoutText({a, a}));
    ASSERT_EQ(Load_TrayRizeroInfo(), 1);
    ASSERT_EQ(kz.locations.size(), 2u);
    const KzulLocation& l = kz.locations[0];
    EXPECT_EQ(l.order, 2);
    EXPECT_EQ(l.useCount, 0);
    // The value is rounded to the nearest thousandth; cutting it off would give 1500123.
    EXPECT_EQ(l.x, 1500124);
    EXPECT_EQ(l.y, -20500);
    EXPECT_EQ(l.sizeX, 120000);
    EXPECT_EQ(l.sizeY, 80250);
    EXPECT_EQ(l.angle, 90);
    // A layout load sets use counts to 0, so a 7 after the reload can only have come through the
    // saved file. The size of 2 after it also shows that loading replaces the list and does not
    // append to it.
    kz.locations[1].useCount = 7;
    ASSERT_EQ(Save_KZULLocInfo(), 1);
    const std::string kzul = inst.folder("FMS_TEMP") + "KZUL_LOC.DAT";
    // The file is a 4-byte record count followed by 28 bytes per location, that is seven 4-byte
    // values.
    EXPECT_EQ(inst.readFile(kzul).size(), 4u + 2 * 28);
    ASSERT_EQ(Load_KZULLocInfo(), 1);
    ASSERT_EQ(kz.locations.size(), 2u);
    EXPECT_EQ(kz.locations[1].useCount, 7);

    struct Case {
        const char* what;
        const char* file; // "layout" or "kzul"
        std::string bytes;
        std::string message;
    };
    // Builds a file whose stated count may disagree with the number of zeroed records behind it,
    // which is how the broken forms are made.
    auto counted = [](std::int32_t count, std::size_t records) {
        std::string b(4 + records * 28, '\0');
        std::memcpy(b.data(), &count, sizeof count);
        return b;
    };
    // A valid line has eleven fields. The first case below drops the last one, the angle.
    const std::string line = "2,A,B,0,1,1.0,2.0,0,3.0,4.0,90\r\n";
    const Case cases[] = {
        {"ten fields", "layout", "1\r\n2,A,B,0,1,1.0,2.0,0,3.0,4.0\r\n",
         "Load_TrayRizeroInfo - Invalid RVANE_LAYOUT.DAT file format"},
        {"a negative count", "layout", "-2\r\n" + line,
         "Load_TrayRizeroInfo - Fail to read file\n" + layout},
        {"fewer lines than counted", "layout", "3\r\n" + line + line,
         "Load_TrayRizeroInfo - Fail to read data from file\n" + layout},
        {"no count", "layout", "", "Load_TrayRizeroInfo - Fail to read file\n" + layout},
        {"a negative count", "kzul", counted(-1, 0),
         "Load_KZULLocInfo - Unable to read num_rec from file\n" + kzul},
        {"a count beyond the records", "kzul", counted(3, 2),
         "Load_KZULLocInfo - Unable to read data from file\n" + kzul},
        {"a count cut short", "kzul", "\x01\x00",
         "Load_KZULLocInfo - Unable to read num_rec from file\n" + kzul},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.what);
        sink.clear();
        // The list starts with one entry, so finding it empty afterwards proves that a failed load
        // clears old locations and does not leave them in use.
        kz.locations = {location(9, 9, 9, 9)};
        const bool isLayout = std::string(c.file) == "layout";
        inst.writeFile(isLayout ? layout : kzul, c.bytes);
        EXPECT_EQ(isLayout ? Load_TrayRizeroInfo() : Load_KZULLocInfo(), 0);
        ASSERT_EQ(sink.records().size(), 1u);
        EXPECT_EQ(sink.texts()[0], c.message);
        EXPECT_TRUE(kz.locations.empty());
    }
    std::filesystem::remove(inst.host(kzul));
    sink.clear();
    EXPECT_EQ(Load_KZULLocInfo(), 0);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.texts()[0], "Load_KZULLocInfo - Unable to open file\n" + kzul);
}

TEST_F(KzTest, PartsPerLocationByLayoutType) {
    // Records name their part from 1, so part 1 is parts[0], the combination with 6 placements,
    // and part 2 is parts[1], staggered in ArrayX but not in ArrayY.
    cPart parts[2]{};
    parts[0].combi.block.placements = 6;
    parts[1].arrayX.staggered = 1;
    parts[1].arrayY.staggered = 0;
    struct Case {
        const char* what;
        int part, type, rows, odd, even, parts;
    };
    // Staggered rows alternate, starting with the odd count: 5 rows of 4 and 3 give 3 x 4 + 2 x 3
    // = 18. Without the flag every row uses the odd count, 5 x 4 = 20. With an even count of -1
    // over 3 rows, just the two odd rows count, 2 x 5 = 10.
    const Case cases[] = {
        {"single", 1, 0, 0, 0, 0, 1},
        {"combination: the part's count", 1, 1, 0, 0, 0, 6},
        {"staggered ArrayX, rows of 4 and 3 over 5 rows", 2, 2, 5, 4, 3, 18},
        {"ArrayY without the flag", 2, 3, 5, 4, 3, 20},
        {"staggered, a negative even count adds nothing", 2, 2, 3, 5, -1, 10},
        {"type 5", 1, 5, 5, 4, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NsFnLocRecord r{};
        r.part = static_cast<std::int16_t>(c.part);
        r.type = c.type;
        r.rows = static_cast<std::int16_t>(c.rows);
        r.oddItems = static_cast<std::int16_t>(c.odd);
        r.evenItems = static_cast<std::int16_t>(c.even);
        EXPECT_EQ(GetPartsInLocation(r, parts, 2), c.parts);
    }
}

TEST_F(KzTest, ZoneListAndCommonBlockList) {
    const std::string list = inst.folder("FMS_TEMP") + "LeLayoutZoneList.dat";
    // Zone entries must be set before WriteZoneList, which writes as many of them as its last
    // argument says. The table is kept between patterns: pattern 3 sets nothing and repeats the
    // zone 1 entry of pattern 2, while the old zone 2 entry stays in the table unwritten.
    ASSERT_EQ(SetZoneEntry(1, 4, "C:\\T\\LOCZN010_P1Z1.DAT"), 1);
    ASSERT_EQ(SetZoneEntry(2, 1, "C:\\T\\LOCZN020_P1Z2.DAT"), 1);
    ASSERT_EQ(WriteZoneList(1, 1, 2), 1);
    ASSERT_EQ(SetZoneEntry(1, 3, "C:\\T\\LOCZN010_P2Z1.DAT"), 1);
    ASSERT_EQ(WriteZoneList(2, 2, 1), 1);
    ASSERT_EQ(WriteZoneList(3, 3, 1), 1);
    EXPECT_EQ(inst.readFile(list),
              "//Number of patterns\r\n0003\r\n"
              "\r\n//Pattern id, Number of zones\r\n1,2\r\n"
              "//Number of locations, file path\r\n4,C:\\T\\LOCZN010_P1Z1.DAT\r\n"
              "//Number of locations, file path\r\n1,C:\\T\\LOCZN020_P1Z2.DAT\r\n"
              "\r\n//Pattern id, Number of zones\r\n2,1\r\n"
              "//Number of locations, file path\r\n3,C:\\T\\LOCZN010_P2Z1.DAT\r\n"
              "\r\n//Pattern id, Number of zones\r\n3,1\r\n"
              "//Number of locations, file path\r\n3,C:\\T\\LOCZN010_P2Z1.DAT\r\n");

    // The tables are never written past: zone 21, a zone path of 300 characters.
    EXPECT_EQ(SetZoneEntry(21, 1, "C:\\X"), 0);
    EXPECT_EQ(SetZoneEntry(2, 1, std::string(300, 'A')), 0);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.texts()[0], "zone number exceeded the MAX_ZONE");
    // A refused entry must leave the zone's earlier count and path as they were. A path of 299
    // characters is still accepted and one of 300 is not, which leaves room for the terminating
    // zero.
    EXPECT_EQ(kz.zoneCount[1], 1);
    EXPECT_STREQ(kz.zonePath[1], "C:\\T\\LOCZN020_P1Z2.DAT");
    EXPECT_EQ(SetZoneEntry(2, 2, std::string(299, 'A')), 1);

    // The first index is the group, the second the zone, both from 0. Each group fills 80 bytes,
    // or 20 values, after the leading count. Group 0 therefore starts at values[1] and group 1 at
    // values[21], which puts groups[1][1] at values[22].
    kz.groupCount = 2;
    kz.groups[0][0] = 3;
    kz.groups[0][1] = 2;
    kz.groups[1][1] = 6;
    ASSERT_EQ(WriteCommonBlockList(4), 1);
    const std::string bytes =
        inst.readFile(inst.folder("FMS_TEMP") + "LeLayoutCommonBlockList4.dat");
    ASSERT_EQ(bytes.size(), 4u + 2 * 80);
    std::int32_t values[41];
    std::memcpy(values, bytes.data(), sizeof values);
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(values[2], 2);
    EXPECT_EQ(values[3], 0);
    EXPECT_EQ(values[21], 0);
    EXPECT_EQ(values[22], 6);
}

} // namespace
} // namespace zptest
