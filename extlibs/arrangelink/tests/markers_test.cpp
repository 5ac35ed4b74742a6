// The marker-location files: the sheet and part lines from the .SCH, the location lines of
// rectangular and shape nests, the program path's NC extension, and files written whole or not.
#include "extlibs/arrangelink/tests/lefixture.h"

#include "extlibs/arrangelink/arrangelink.h"

#include "datalib/nsformat.h"
#include "platform/nstsettings/nstsettings.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/golden.h"

#include <cstring>

namespace letest {
namespace {

using fixtures::thousandths;
namespace golden = testsupport::golden;

// The defaults describe part 1 of the rectangular nest (40 x 20, PART1), so a test names just what
// differs. The braced lists depend on the field order: {2, 1} is order 2 with quantity 1 and still
// carries PART1's size and path.
struct SchPart {
    int order = 1;
    int quantity = 1;
    double x = 40.0, y = 20.0;
    bool turned = false;
    std::string path = "C:\\JOBS\\PART1";
};

// Builds the .SCH as raw memory images: one head, then a record per part with no gaps. The record
// count is taken from the list, replacing whatever the description gave, so a file that disagrees
// with its count has to be cut afterwards, as the failure test does.
std::string schText(const fixtures::SchDesc& desc, const std::vector<SchPart>& parts,
                    bool namesOnly = false) {
    NsSchHead h = fixtures::schHead(desc);
    h.record_count = static_cast<std::int16_t>(parts.size());
    h.names_only = namesOnly ? 1 : 0;
    std::string out(sizeof h, '\0');
    std::memcpy(out.data(), &h, sizeof h);
    for (const SchPart& p : parts) {
        NsSchRecord r{};
        nsfield::setText(r.part_path, p.path);
        r.order_number = static_cast<std::int16_t>(p.order);
        r.quantity = p.quantity;
        // Sizes are stored as whole thousandths: 40.0 becomes 40000 and comes back as 40.000 in
        // the .LOC.
        r.size_x = thousandths(p.x);
        r.size_y = thousandths(p.y);
        r.turned = p.turned ? 1 : 0;
        // The old size is the new record's offset. It is taken before the resize, and data() is
        // asked for after it, because growing the string may move its buffer.
        const std::size_t at = out.size();
        out.resize(at + sizeof r);
        std::memcpy(out.data() + at, &r, sizeof r);
    }
    return out;
}

class MarkerLocationTest : public LeTest {
  protected:
    // Two parts of 40 x 20 and 30 x 10 (their extension list naming GCD files), one pattern in
    // use with its .SCH in C:\KTV9R\OUT.
    void rectangularNest(const std::vector<NsLocRecord>& locations) {
        // writeConfiguration() writes the files from the members, so the nest type and the model
        // have to be set before it. Type 0 is the rectangular nest, with its locations in
        // NSTLOC.DAT; the shape nest test uses 2.
        setup.nest_type = 0;
        machine.model = "XJ1000";
        writeConfiguration();
        writeSheets({fixtures::SheetDesc{}});
        fixtures::TmpDesc a, b;
        a.programName = "C:~SYS\\~N001";
        // This name differs from the file name PART1, so the names-only test can tell which of the
        // two the export took.
        a.partName = "BRACKET-A";
        a.x = 40.0;
        a.y = 20.0;
        b.programName = "C:~SYS\\~N002";
        b.x = 30.0;
        b.y = 10.0;
        writeParts({a, b});
        extensionList({"GCD", "GCD"});
        fixtures::PatternDesc p;
        // A pattern left at the description's default is not in use, and the export then succeeds
        // without writing a file.
        p.accepted = true;
        writePatterns({p});
        writeLocations(locations);
    }
    void extensionList(const std::vector<std::string>& extensions) const {
        std::vector<fixtures::FileNameEntry> entries;
        // Entry i belongs to work file i and to PART(i + 1), so the first extension goes to ~N001
        // and PART1. Each call writes the whole list again; a shorter one drops the later parts.
        for (std::size_t i = 0; i < extensions.size(); ++i)
            entries.push_back({fixtures::shortWorkName(static_cast<int>(i)),
                               NsFormat("C:\\JOBS\\PART%d", static_cast<int>(i) + 1), 1, 1,
                               extensions[i]});
        fixtures::writeText(inst, data("FileNameList_Ext.txt"), fixtures::fileNameListExt(entries));
    }
    void sch(const std::string& bytes) const { inst.writeFile("C:\\KTV9R\\OUT\\JOB01.SCH", bytes); }
    std::string loc() const {
        const std::string path = "C:\\KTV9R\\OUT\\JOB01.LOC";
        // A missing file reads as empty text, which locLines() turns into an empty list.
        return inst.fileExists(path) ? lfText(inst.readFile(path)) : "";
    }
    // The lines of the .LOC file.
    std::vector<std::string> locLines() const {
        std::vector<std::string> out;
        const std::string text = loc();
        std::size_t at = 0;
        while (at < text.size()) {
            // When the last line has no line end, find gives npos and substr stops at the end of
            // the text, so that line is still returned. A closing line end adds no empty line.
            const std::size_t end = text.find('\n', at);
            out.push_back(text.substr(at, end - at));
            at = end == std::string::npos ? text.size() : end + 1;
        }
        return out;
    }
};

// Locations are written as part centres: part 1 at (100, 50) with size 40 x 20 gives 100 + 20 =
// 120 and 50 + 10 = 60. With two parts in the table, location part 4 is 2 + 2, the turned twin of
// part 2; its size is 10 x 30, so (0, 0) gives 5 and 15.
TEST_F(MarkerLocationTest, ARectangularPatternsFile) {
    // Part 1 twice in the .SCH (one line, summed), part 2 turned; the turned twin of part 2
    // placed once.
    rectangularNest(
        {locRecord(1, 1, 100.0, 50.0), locRecord(1, 4, 0.0, 0.0), locRecord(1, 1, 200.0, 50.0)});
    fixtures::SchDesc head;
    // Seven characters on purpose: the sheet line is expected to hold the first six, SPCC-C.
    head.material = "SPCC-CR";
    head.quantity = 3;
    // The two records of order 1 are kept apart by order 2, so summing must work for records that
    // are not neighbours: 2 + 5 = 7, on the line where order 1 first appeared. The turned record
    // gives 30 x 10, and its line reads 10 x 30.
    sch(schText(
        head,
        {{1, 2, 40.0, 20.0}, {2, 1, 30.0, 10.0, true, "C:\\JOBS\\PART2"}, {1, 5, 40.0, 20.0}}));
    ASSERT_EQ(LeSaveMarkerLocation(), 1) << testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
    EXPECT_EQ(locLines(), (std::vector<std::string>{
                              "1.0",
                              "3; 2500.000; 1250.000; SPCC-C; 1.600",
                              "2",
                              "1; 1; 0;PART1;C:\\JOBS\\PART1.GCD; 40.000; 20.000; 7",
                              "2; 2; 0;PART2;C:\\JOBS\\PART2.GCD; 10.000; 30.000; 1",
                              "3",
                              "1; 120.0000; 60.0000",
                              "2; 5.0000; 15.0000", // the twin: 10 x 30
                              "1; 220.0000; 60.0000",
                          }));
}

// Each pattern's file takes its own locations in the order of NSTLOC.DAT, wherever they lie in
// it (a pattern the table does not hold has no file), and each part its own program's extension.
TEST_F(MarkerLocationTest, EachPatternTakesItsOwnLocationsInFileOrder) {
    // The patterns come as 2, 1, 3, 2, 1, so neither file can be filled from one unbroken run of
    // records. Pattern 3 has locations but no entry in the pattern table.
    rectangularNest({locRecord(2, 1, 10.0, 0.0), locRecord(1, 1, 100.0, 50.0),
                     locRecord(3, 1, 0.0, 0.0), locRecord(2, 2, 20.0, 0.0),
                     locRecord(1, 1, 200.0, 50.0)});
    // Replaces the list rectangularNest() wrote, so that the two parts differ in extension and a
    // mix-up would show.
    extensionList({"GCD", "PUN"});
    fixtures::PatternDesc first, second;
    first.accepted = second.accepted = true;
    second.name = "NCTDAT02";
    writePatterns({first, second});
    sch(schText(fixtures::SchDesc{}, {{1, 1}}));
    inst.writeFile(
        "C:\\KTV9R\\OUT\\JOB02.SCH",
        schText(fixtures::SchDesc{}, {{1, 1}, {2, 1, 30.0, 10.0, false, "C:\\JOBS\\PART2"}}));
    ASSERT_EQ(LeSaveMarkerLocation(), 1) << testing::PrintToString(sink.texts());
    const std::vector<std::string> one = locLines();
    // Skips the version, the sheet line and the part count, which the first test covers.
    EXPECT_EQ(std::vector<std::string>(one.begin() + 3, one.end()),
              (std::vector<std::string>{"1; 1; 0;PART1;C:\\JOBS\\PART1.GCD; 40.000; 20.000; 1", "2",
                                        "1; 120.0000; 60.0000", "1; 220.0000; 60.0000"}));
    // Pattern 2 holds part 1 at (10, 0), centre 10 + 20 = 30 and 0 + 10 = 10, and part 2 at (20,
    // 0), centre 20 + 15 = 35 and 0 + 5 = 5.
    EXPECT_EQ(lfText(inst.readFile("C:\\KTV9R\\OUT\\JOB02.LOC")),
              "1.0\n1; 2500.000; 1250.000; SPCC; 1.600\n2\n"
              "1; 1; 0;PART1;C:\\JOBS\\PART1.GCD; 40.000; 20.000; 1\n"
              "2; 2; 0;PART2;C:\\JOBS\\PART2.PUN; 30.000; 10.000; 1\n"
              "2\n1; 30.0000; 10.0000\n2; 35.0000; 5.0000\n");
}

// With names_only set, the name comes from the part table's BRACKET-A and not from the schedule's
// path, and the path field is a single blank. The size and the quantity are written as usual.
TEST_F(MarkerLocationTest, NamesOnlySchedulesCarryThePartNameAndABlankPath) {
    rectangularNest({locRecord(1, 1, 100.0, 50.0)});
    sch(schText(fixtures::SchDesc{}, {{1, 1}}, true));
    ASSERT_EQ(LeSaveMarkerLocation_noRes(), 1) << testing::PrintToString(sink.texts());
    ASSERT_GE(locLines().size(), 4u);
    EXPECT_EQ(locLines()[3], "1; 1; 0;BRACKET-A; ; 40.000; 20.000; 1");
}

TEST_F(MarkerLocationTest, OnlyPatternsInUseGetAFileAndFailuresLeaveNoHalfFile) {
    rectangularNest({locRecord(1, 1, 100.0, 50.0)});
    // Left unaccepted, so there is nothing to export. No .SCH exists yet either, and the result is
    // still 1: the schedule of an unused pattern is not missed.
    fixtures::PatternDesc unused;
    writePatterns({unused});
    EXPECT_EQ(LeSaveMarkerLocation(), 1);
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\OUT\\JOB01.LOC"));

    // A part of the .SCH the part table does not know; a .SCH that ends early.
    rectangularNest({locRecord(1, 1, 100.0, 50.0)});
    // The part table has two parts, so order 9 finds none, although the record's path is that of
    // PART1.
    sch(schText(fixtures::SchDesc{}, {{9, 1}}));
    EXPECT_EQ(LeSaveMarkerLocation(), 0);
    EXPECT_EQ(sink.texts().back(), "Fatal error: Fail to find matching parts in SCH and NSTTMP");
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\OUT\\JOB01.LOC"));
    const std::string whole = schText(fixtures::SchDesc{}, {{1, 1}, {2, 1}});
    // The head still promises two records and the first is whole; the second lacks its last 10
    // bytes. The failure thus comes after a good part has been read, and no .LOC may remain from
    // it.
    sch(whole.substr(0, whole.size() - 10));
    EXPECT_EQ(LeSaveMarkerLocation(), 0);
    EXPECT_EQ(sink.texts().back(), "Fatal error: Fail to read SCH part");
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\OUT\\JOB01.LOC"));
    std::remove(inst.host("C:\\KTV9R\\OUT\\JOB01.SCH").c_str());
    EXPECT_EQ(LeSaveMarkerLocation(), 0);
    EXPECT_EQ(sink.texts().back(), "Fatal error: Fail to open SCH for reading");
}

TEST_F(MarkerLocationTest, ProgramPathsGetTheirNcExtension) {
    rectangularNest({});
    NsTmpRecord part{};
    nsfield::setText(part.program_name, "C:~SYS\\~N001");
    NsTmpRecord unlisted{};
    nsfield::setText(unlisted.program_name, "C:~SYS\\~N777");
    // Reads the configuration anew for each call, and sets the machine kind after it so that the
    // read cannot replace the kind under test. The path is changed in place, so every call starts
    // from the bare PART1.
    auto resolve = [&](const NsTmpRecord& r, int kind = 0) {
        NsReadConfiguration();
        LeData().machineKind = kind;
        std::string path = "C:\\JOBS\\PART1";
        LeResolveNcFileName(path, r, 0);
        return path;
    };
    EXPECT_EQ(resolve(part), "C:\\JOBS\\PART1.GCD"); // from the extension list
    extensionList({"NCP"});
    EXPECT_EQ(resolve(part), "C:\\JOBS\\PART1.NCP");

    // Not in the list: the G-code file beside its tool file, then the user's NC extension, then
    // the DXF.
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1.DXF");
    // The files are empty because their presence is enough to decide the extension. They stay on
    // disk from step to step, so the order of the checks below matters.
    inst.writeFile("C:\\JOBS\\PART1.GCD", "");
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1.DXF") << "a G-code file without its tool file";
    inst.writeFile("C:\\JOBS\\PART1.GMT", "");
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1.GCD");
    EXPECT_EQ(resolve(unlisted, 2), "C:\\JOBS\\PART1.DXF") << "a laser looks for .LCD and .LMT";
    inst.writeFile("C:\\JOBS\\PART1.LCD", "");
    inst.writeFile("C:\\JOBS\\PART1.LMT", "");
    EXPECT_EQ(resolve(unlisted, 4), "C:\\JOBS\\PART1.LCD");
    // Without the tool file the .GCD no longer counts, which lets the search reach the user's
    // extension.
    std::remove(inst.host("C:\\JOBS\\PART1.GMT").c_str());
    NstSetRegistryCharStrValue_CurrentUser("Nesting", "Configuration", "NC file extension", ".PUN");
    // The user's extension is taken only when that file exists; until PART1.PUN is written, the
    // answer stays .DXF.
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1.DXF");
    inst.writeFile("C:\\JOBS\\PART1.PUN", "");
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1.PUN");
    // A lone dot means a file without an extension: the result is the bare path once such a file
    // exists, and .DXF before that.
    NstSetRegistryCharStrValue_CurrentUser("Nesting", "Configuration", "NC file extension", ".");
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1.DXF");
    inst.writeFile("C:\\JOBS\\PART1", "");
    EXPECT_EQ(resolve(unlisted), "C:\\JOBS\\PART1");
}

// A shape nest with one entry of each layout kind: single, combination, array along X and
// array along Y, against the file worked out by hand.
TEST_F(MarkerLocationTest, AShapeNestsFileMatchesItsGolden) {
    const std::vector<golden::Case> all =
        golden::cases(NST_SOURCE_DIR "/extlibs/arrangelink/tests/golden/markers", {"JOB01.LOC"});
    ASSERT_EQ(all.size(), 1u);
    const golden::Case& c = all[0];
    ASSERT_TRUE(golden::complete(c));

    // Has to precede writeConfiguration(). The locations of this nest come from the FNLOC.DAT
    // records, so NSTLOC.DAT is written empty below.
    setup.nest_type = 2;
    writeConfiguration();
    writeSheets({fixtures::SheetDesc{}});
    std::vector<fixtures::TmpDesc> tmp(3);
    for (int i = 0; i < 3; ++i)
        tmp[i].programName = NsFormat("C:~SYS\\~N%03d", i + 1);
    writeParts(tmp);
    extensionList({"GCD", "GCD", "GCD"});
    fixtures::FnPartDesc turning = fixtures::rectanglePart(tmp[0].programName, 20, 10, 1, true);
    fixtures::FnPartDesc combined = fixtures::rectanglePart(tmp[1].programName, 20, 10);
    // The second copy lies 30 from the first and is 20 long, so the pair measures 30 + 20 = 50 by
    // 10, the size given in its location record and its .SCH line.
    combined.placements = {{0, 0, 0}, {0, 30, 0}};
    fixtures::FnPartDesc arrayed = fixtures::rectanglePart(tmp[2].programName, 20, 10);
    fixtures::writeFnParts(inst, {turning, combined, arrayed});
    // A copy taken so that both array tables can be filled in before the real parts are written.
    r_cPart third = fixtures::realPart(arrayed);
    const double alongX[8] = {40, 40, 0, 0, 20, 0, 0, 10};
    const double alongY[8] = {20, 20, 0, 0, 0, 10, 25, 0};
    std::memcpy(third.arrayX, alongX, sizeof alongX);
    std::memcpy(third.arrayY, alongY, sizeof alongY);
    fixtures::writeFnPartsR(inst,
                            {fixtures::realPart(turning), fixtures::realPart(combined), third});
    fixtures::PatternDesc p;
    p.accepted = true;
    writePatterns({p});
    writeLocations({});
    NsFnLocRecord single = fixtures::fnLocRecord(1, 1, 1, 100.0, 50.0, 10.0, 20.0);
    NsFnLocRecord combination = fixtures::fnLocRecord(1, 2, 0, 300.0, 0.0, 50.0, 10.0);
    combination.type = 1;
    // The arrays hold 2 x 3 = 6 and 2 x 2 = 4 parts, together the quantity 10 of the third .SCH
    // record. The combination's quantity of 2 is its two placements.
    fixtures::writeFnLoc(inst, {single, combination, fnArray(1, 3, 2, 0.0, 200.0, 2, 3),
                                fnArray(1, 3, 3, 500.0, 0.0, 2, 2)});
    sch(schText(fixtures::SchDesc{}, {{1, 1, 20.0, 10.0, false, "C:\\JOBS\\PART1"},
                                      {2, 2, 50.0, 10.0, false, "C:\\JOBS\\PART2"},
                                      {3, 10, 20.0, 10.0, false, "C:\\JOBS\\PART3"}}));

    ASSERT_EQ(LeSaveMarkerLocation(), 1) << testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
    EXPECT_TRUE(golden::matches(c, "JOB01.LOC", inst.readFile("C:\\KTV9R\\OUT\\JOB01.LOC")));
}

} // namespace
} // namespace letest
