// The zone division as the program runs it: a pattern of three parts on a sheet longer than the X
// travel, kept with /P3 and read against a golden file; bad input and the limits of the division,
// each ending the program with its message and exit code.
#include "postpro/zonepost/tests/divtest.h"

#include "testsupport/golden.h"

#include <cstring>
#include <filesystem>
#include <functional>

using namespace zptest;
using namespace zonepost;
namespace golden = testsupport::golden;

namespace {

// Starts the built ZonePost program as a separate process on the installation held in inst, and
// judges it by exit code, error text and the files it leaves. A Job describes the whole input in
// memory; writeJob turns it into input files, the program reads those, and the tests read the
// results back from FMS_TEMP and FMS_OUT. The golden test turns binary location records into text
// so that one readable file can be compared. The bad-input test starts the program itself, because
// some of its cases must change files between writing the job and starting.
class DivisionRunTest : public ZonePostTest {
  protected:
    // Input files and the FnPathOrder link must both be in place before the start, since the
    // program finds its data through the environment of inst. The built "standins" program answers
    // under the name FnPathOrder.
    testsupport::RunResult run(const Job& job, const std::vector<std::string>& args) {
        writeJob(inst, job);
        inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst.environment();
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(testsupport::builtProgram("ZonePost"), options);
    }
    // The name is appended without a separator, so the folder text must end in one; for FMS_OUT
    // the tests add the backslash themselves. The result is a path of the installation and needs
    // inst.host() before std::filesystem can use it.
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
};

// The first argument is the sheet's X size in mm, here 1000 more than the travel. The fourth names
// the output, found later as NCTDAT01.SRC in FMS_OUT.
const std::vector<std::string> kRun = {"4000", "1250", "1", "NCTDAT01", "1"};

// Program coordinates are in thousandths of a millimetre, so 10000 is 10 mm from the part's
// origin.
std::string oneHitDivisionRun() {
    return "pattern=2: 1=10000 2=10000 37=107\npattern=28:";
}

// The job of the golden case: three parts, the third beyond the X travel of 3000 mm.
Job threeParts() {
    Job job;
    fixtures::FnPartDesc plate = part(1, 100, 50);
    fixtures::FnPartDesc bracket = fixtures::rectanglePart("C:~SYS\\~N002", 200, 100, 1, true);
    bracket.number = 2;
    // Angles are in ten-thousandths of a radian: 15708 is a quarter turn. Shape 1 of the 200 x 100
    // bracket therefore takes 100 x 200 on the sheet, the size given in its location.
    bracket.shapes[1].value3 = 15708;
    fixtures::FnPartDesc cover = part(3, 300, 100);
    job.parts = {{"C:\\KTV9R\\INP\\~SYS\\~N001", "PLATE"},
                 {"C:\\KTV9R\\INP\\~SYS\\~N002", "BRACKET"},
                 {"C:\\KTV9R\\INP\\~SYS\\~N003", "COVER"}};
    job.nest.parts = {plate, bracket, cover};
    // The right edges are 200, 1600 and 3500 mm. Only the last is beyond 3000, so part 3 waits;
    // zone 2 cannot start at its X of 3200 because the sheet allows at most 4000 - 3000 = 1000.
    job.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 100, 100, 100, 50),
                          fixtures::fnLocRecord(1, 2, 1, 1500, 300, 100, 200),
                          fixtures::fnLocRecord(1, 3, 0, 3200, 200, 300, 100)};
    // The bracket's program is the one for its turned shape, so its hits are already in the turned
    // frame: Y = 180 mm fits only the 200 mm side.
    job.nest.programs = {
        {hitList(1), "pattern=2: 1=10000 2=10000 37=107\n"
                     "pattern=2: 1=90000 2=40000 37=110\n"
                     "pattern=28:"},
        {hitList(2, "P4A"), "pattern=2: 1=50000 2=20000 37=107\n"
                            "pattern=2: 1=50000 2=180000 37=107\n"
                            "pattern=28:"},
        {hitList(3), "pattern=2: 1=20000 2=50000 37=110\n"
                     "pattern=2: 1=280000 2=50000 37=110\n"
                     "pattern=28:"},
    };
    return job;
}

// The readable form of a cPloc file: its records one a line.
std::string locationText(const std::string& bytes) {
    // The file is a 4-byte count followed by that many cPloc records. Damage is returned as text
    // instead of stopping here, so it shows up as a difference from the golden file.
    std::int32_t count = 0;
    if (bytes.size() < sizeof count)
        return "broken: no count\n";
    std::memcpy(&count, bytes.data(), sizeof count);
    std::string out = "count " + std::to_string(count) + "\n";
    for (std::int32_t i = 0; i < count; ++i) {
        // Record i starts at 4 + i * sizeof(cPloc). The end is checked before the copy, and the
        // records already read stay in the text.
        const std::size_t at = sizeof count + sizeof(cPloc) * static_cast<std::size_t>(i);
        if (bytes.size() < at + sizeof(cPloc))
            return out + "broken: the file ends\n";
        cPloc r;
        // Copied rather than cast, because the bytes of a string need not be aligned for a cPloc.
        std::memcpy(&r, bytes.data() + at, sizeof r);
        out += describe(r) + "\n";
    }
    return out;
}

// The parameter interface is added on its own because the fixture already brings the test base
// class; TestWithParam would bring a second one.
class DivisionGolden : public DivisionRunTest,
                       public ::testing::WithParamInterface<golden::Case> {};

} // namespace

// The three parts on a 4000 mm sheet: the first two in zone 1, the third in zone 2 at a reposition
// offset of 1000 mm (the sheet's end less the travel); /P3 keeps the location and step files.
TEST_P(DivisionGolden, Matches) {
    const golden::Case& c = GetParam();
    ASSERT_TRUE(golden::complete(c));
    std::vector<std::string> args = kRun;
    args.push_back("/P3");
    const testsupport::RunResult r = run(threeParts(), args);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    // This program reports success with 1, not 0.
    ASSERT_EQ(r.exitCode, 1) << r.err;
    // The order of the files and their "# name" headings are part of the golden text; a change
    // here needs the same change in expected.txt.
    std::string produced;
    for (const char* name : {"LOCZN010.DAT", "LOCZN020.DAT"})
        produced += std::string("# ") + name + "\n" + locationText(inst.readFile(temp(name)));
    for (const char* name : {"FSR01000.SRC", "FSR02000.SRC"})
        produced +=
            std::string("# ") + name + "\n" + fixtures::sourceText(inst.readFile(temp(name)));
    const std::string output = inst.folder("FMS_OUT") + "\\NCTDAT01.SRC";
    produced += "# NCTDAT01.SRC\n" + fixtures::sourceText(inst.readFile(output));
    // Zone 2 reaches from 1000 to 4000 mm, the sheet's end, so no part is left for a third zone.
    EXPECT_FALSE(inst.fileExists(temp("LOCZN030.DAT")));
    EXPECT_TRUE(golden::matches(c, "expected.txt", produced));
}

INSTANTIATE_TEST_SUITE_P(
    ZonePost, DivisionGolden,
    ::testing::ValuesIn(golden::cases(NST_SOURCE_DIR "/postpro/zonepost/tests/golden-division",
                                      {"expected.txt"})),
    golden::caseName);

// Without /P3 the location files of every zone are removed after the zone.
TEST_F(DivisionRunTest, LocationFilesGoWithoutDebugLevel3) {
    // The same job as the golden run without /P3, so the missing files can only come from that
    // option.
    const testsupport::RunResult r = run(threeParts(), kRun);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(inst.fileExists(temp("LOCZN010.DAT")));
    EXPECT_FALSE(inst.fileExists(temp("LOCZN020.DAT")));
    EXPECT_FALSE(inst.fileExists(temp("FSR01000.SRC")));
}

// Bad input: each gives its message and exit 3, without a crash.
TEST_F(DivisionRunTest, BadInputEndsWith3) {
    // change edits the job in memory before it is written; files edits the installation
    // afterwards. Either may be null. message needs to be only a part of the error text.
    struct Case {
        const char* what;
        std::function<void(Job&)> change;
        std::function<void(const testsupport::Installation&)> files;
        const char* message;
    };
    // In the rotation case, -175 ten-thousandths of a radian is about -1 degree; counted from '0',
    // a digit of -1 is the character '/', which the message names.
    const std::vector<Case> cases = {
        {"no FNLOC.DAT", nullptr,
         [](const testsupport::Installation& i) {
             std::filesystem::remove(i.host(i.folder("FMS_DATA") + "FNLOC.DAT"));
         },
         "FNLOC.DAT: No such file or directory"},
        {"the file ends before the pattern", [](Job& j) { j.nest.locations[0].pattern = 2; },
         nullptr, "fndivprt - cFnloc data read error 1.: No data available"},
        {"a layout type outside 0-3", [](Job& j) { j.nest.locations[0].type = 7; }, nullptr,
         "fndivprt - Invalid nesttype 7"},
        {"a program with two blocks",
         [](Job& j) {
             j.nest.programs = {{hitList(1), "blocks 2\npattern=2: 1=0 2=0 37=107\npattern=28:"}};
         },
         nullptr,
         "fndivprt_normblk - illegal number of used macros 2 in "
         "C:\\KTV9R\\FMS\\TEMP\\~N001.P00"},
        {"a missing hit list", [](Job& j) { j.nest.programs.clear(); }, nullptr,
         "C:\\KTV9R\\FMS\\TEMP\\~N001.P00: No such file or directory"},
        {"a section longer than the stroke",
         [](Job& j) {
             // 3500 mm is more than the 3000 mm stroke, so the part cannot be taken whole in one
             // zone.
             j.nest.parts = {part(1, 3500, 50)};
             j.nest.locations = {fixtures::fnLocRecord(1, 1, 0, 0, 100, 3500, 50)};
         },
         nullptr, "Section longer than the stroke:\nC:~SYS\\~N001"},
        {"no NSTSRLST.DAT", nullptr,
         [](const testsupport::Installation& i) {
             std::filesystem::remove(i.host(i.folder("FMS_TEMP") + "NSTSRLST.DAT"));
         },
         "GenCommonLineSRC - fail to save NSTSRLST.DAT"},
        {"a part name that leads out of its folder",
         [](Job& j) { j.nest.parts[0].name = "C:~SYS\\.."; }, nullptr,
         "fndivprt - The part name \"C:~SYS\\..\" cannot name a program file."},
        {"an empty part name", [](Job& j) { j.nest.parts[0].name = "C:~SYS\\"; }, nullptr,
         "fndivprt - The part name \"C:~SYS\\\" cannot name a program file."},
        {"a rotation whose digit is -1", [](Job& j) { j.nest.parts[0].shapes[0].value3 = -175; },
         nullptr,
         "fndivprt - Part ~N001 cannot be placed at -1 degrees: its program name would hold a "
         "'/'."},
        {"more than 2000 placements",
         [](Job& j) {
             // Parts of 1 x 1 mm in one row of 2001 make a row 2001 mm long, which fits the first
             // window. Only the number of placements, one over the limit, can stop the run.
             j.nest.parts = {part(1, 1, 1)};
             j.nest.parts[0].arrayX = cArray{2, 2, 0, 0, {0, 0}, {1, 0}, 0, 1, 0, 0};
             NsFnLocRecord a = fixtures::fnLocRecord(1, 1, 0, 0, 100, 2001, 1);
             a.type = 2;
             a.rows = 1;
             a.oddItems = 2001;
             j.nest.locations = {a};
         },
         nullptr, "fnStoreLocZone - The pattern has more than 2000 placements to store."},
        {"more than 600 bins", [](Job& j) { j.setup.unloader = 2; },
         [](const testsupport::Installation& i) {
             // The file has room for all 601 records, so it is the count that is refused, not the
             // length.
             std::string bytes(2, '\0');
             const std::int16_t count = 601;
             std::memcpy(bytes.data(), &count, sizeof count);
             bytes.resize(2 + 601 * sizeof(QvtBinRecord));
             i.writeFile(i.folder("FMS_DATA") + "qvtbin.dat", bytes);
         },
         "fnLoadQvtBin - C:\\KTV9R\\FMS\\DATA\\qvtbin.dat is broken: 601 records"},
        {"an unloading layout counting -1 locations", [](Job& j) { j.setup.unloader = 4; },
         [](const testsupport::Installation& i) {
             i.writeFile(i.folder("FMS_DATA") + "RVANE_LAYOUT.DAT", "-1\r\n");
         },
         "Load_TrayRizeroInfo - Fail to read file\nC:\\KTV9R\\FMS\\DATA\\RVANE_LAYOUT.DAT"},
        {"machine type 5 without the part's unloader program",
         [](Job& j) {
             // The model text selects the machine type. The L00 program is supplied and U00 is
             // not, so the error must name U00.
             nsfield::setText(j.machine.model, "CRVXJ30", nsfield::Terminator::Optional);
             j.nest.programs.push_back({hitList(1, "L00"), "pattern=28:"});
         },
         nullptr, "fndivulo_shape : open error C:\\KTV9R\\FMS\\TEMP\\~N001.U00"},
        {"a bin file shorter than its count", [](Job& j) { j.setup.unloader = 2; },
         [](const testsupport::Installation& i) {
             // The count says 2 but there is room for one record. The byte count in the expected
             // message depends on sizeof(QvtBinRecord).
             std::string bytes(2 + sizeof(QvtBinRecord), '\0');
             const std::int16_t count = 2;
             std::memcpy(bytes.data(), &count, sizeof count);
             i.writeFile(i.folder("FMS_DATA") + "qvtbin.dat", bytes);
         },
         "fnLoadQvtBin - C:\\KTV9R\\FMS\\DATA\\qvtbin.dat is broken: 2 records, 136 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Programs of the case before must go, or the missing hit list case would find an old
        // ~N001.P00.
        NsDeleteFiles(temp("~N*.*"));
        Job job;
        // An empty std::function throws when called, hence the test.
        if (c.change)
            c.change(job);
        writeJob(inst, job);
        // Must follow writeJob, which would otherwise put back the files a case removes.
        if (c.files)
            c.files(inst);
        testsupport::RunOptions options;
        options.args = kRun;
        options.env = inst.environment();
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        inst.linkProgram(testsupport::builtProgram("standins"), "FnPathOrder");
        const testsupport::RunResult r =
            testsupport::runProgram(testsupport::builtProgram("ZonePost"), options);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(inst.fileExists(inst.folder("FMS_OUT") + "\\NCTDAT01.SRC"));
        // These two files come from single cases; left behind, they could reach a later case that
        // sets an unloader.
        std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + "qvtbin.dat"));
        std::filesystem::remove(inst.host(inst.folder("FMS_DATA") + "RVANE_LAYOUT.DAT"));
    }
}

// A pattern that needs more than 20 zones: the division stops with its message and the incomplete
// flag, so the program ends with 9 (3 in a batch run).
TEST_F(DivisionRunTest, MoreThan20ZonesEndWith9) {
    // The interactive run goes first because the batch run adds BATPTRN.ERR, which nothing in this
    // test removes.
    for (bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "interactive");
        Job job;
        job.head.batch = batch ? 1 : 0;
        job.nest.parts = {part(1, 2900, 50)};
        job.nest.locations.clear();
        // Parts of 2900 mm start every 3000 mm, so a window of 3000 holds just one and 21 parts
        // need 21 zones. The sheet of 63000 mm lets the last zone start at 60000, where the last
        // part lies, so the zone limit is met before any lack of reach.
        for (int k = 0; k < 21; ++k)
            job.nest.locations.push_back(fixtures::fnLocRecord(1, 1, 0, 3000.0 * k, 100, 2900, 50));
        job.nest.programs = {{hitList(1), oneHitDivisionRun()}};
        if (batch)
            inst.writeFile(inst.folder("FMS_TEMP") + "BATPTRN.ERR", "");
        const testsupport::RunResult r = run(job, {"63000", "1250", "1", "NCTDAT01", "1"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, batch ? 3 : 9) << r.err;
        EXPECT_NE(r.err.find("fndivprt - The pattern needs more than 20 zones."), std::string::npos)
            << r.err;
    }
}
