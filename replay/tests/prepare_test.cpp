// The input preparation: the first call's refusals and notices, the NC extension, the shear
// pattern's setup head and work copies, the nested pattern converted with its tools, foreign NC
// files and the program of a CAD part.
#include "replay/tests/replayfixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cstring>
#include <filesystem>
#include <map>

using replaytest::kInp;
using replaytest::kLaserNc;
using replaytest::kPunchNc;

namespace {

// The view makes the work folders before it prepares a program.
class PrepareTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        ReplayTest::SetUp();
        MakeSimWorkFolders();
    }
};

std::string krqNotice(const std::string& base, const char* kind) {
    return std::string("The system found .GCD/.GMT and ") + kind +
           " file of same part program in same directory. \nThe system will use .GCD and .GMT "
           "in the following process. \n" +
           base + " \n";
}

// The first call refuses what cannot be simulated, with the path it names; the notices of a
// program found beside other kinds of the same part come before the program is prepared.
TEST_F(PrepareTest, FirstCallRefusesAndNotices) {
    struct Case {
        const char* what;
        std::vector<std::string> files; // extensions written beside the base
        std::vector<std::string> words; // slots 2 on (mode, family, ...)
        int result;
        std::vector<std::string> texts; // "@" stands for the base path
    };
    const Case cases[] = {
        {"GCD, GMT and KRQ", {".GCD", ".GMT", ".KRQ"}, {"0", "0"}, 1, {"KRQ"}},
        {"GCD, GMT, NC and DXF", {".GCD", ".GMT", ".NC", ".DXF"}, {"0", "0"}, 1, {"NC", "DXF"}},
        {"only a KRQ", {".KRQ"}, {"0", "0"}, 0, {"Cannot simulate KRQ file!! \n@ \n"}},
        {"only a DXF", {".DXF"}, {"0", "0"}, 0, {"Cannot simulate DXF file!! \n@ \n"}},
        {"GMT without GCD", {".GMT"}, {"0", "0"}, 0, {"File Not Found!! \n@.GCD \n"}},
        {"GCD without GMT", {".GCD"}, {"0", "0"}, 0, {"File Not Found!! \n@.GMT \n"}},
        {"nothing at all", {}, {"0", "0"}, 0, {"File Not Found!! \n@ \n"}},
        {"laser LMT without LCD", {".LMT"}, {"0", "1"}, 0, {"File Not Found!! \n@.LCD \n"}},
        {"shear without ZRN", {".GCD", ".GMT"}, {"0", "2"}, 0, {"File Not Found!! \n@.ZRN \n"}},
        {"pattern without SCH",
         {".GCD", ".GMT", ".PLI"},
         {"2", "0"},
         0,
         {"File Not Found!! \n@.SCH \n"}},
        {"pattern without PLI",
         {".GCD", ".GMT", ".SCH"},
         {"2", "0"},
         0,
         {"File Not Found!! \n@.PLI \n"}},
        {"mode 1 skips the checks", {".KRQ", ".SCH", ".PLI"}, {"1", "0"}, 1, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetReplayState();
        sink->clear();
        const std::string base = std::string(kInp) + "CASE" + std::to_string(++n);
        for (const std::string& ext : c.files) {
            if (ext == ".GCD" || ext == ".GMT")
                write(base + ext, read(std::string(kInp) + "PLATE-A" + ext));
            else
                write(base + ext, "x");
        }
        std::vector<std::string> words = {base};
        words.insert(words.end(), c.words.begin(), c.words.end());
        command(words);
        EXPECT_EQ(Prepare(base), c.result);
        std::vector<std::string> expected;
        for (std::string t : c.texts) {
            if (t == "KRQ" || t == "DXF" || t == "NC") {
                expected.push_back(krqNotice(base, t.c_str()));
                continue;
            }
            for (std::size_t at; (at = t.find('@')) != std::string::npos;)
                t.replace(at, 1, base);
            expected.push_back(t);
        }
        EXPECT_EQ(sink->texts(), expected);
        if (c.result == 1) {
            EXPECT_EQ(ReplayState().prepare.programName, base + ".GCD");
            EXPECT_FALSE(ReplayState().messagePending);
        }
    }
}

// With "/a" the punch checks are skipped; a base without any program posts its message.
TEST_F(PrepareTest, LaterFailuresArePostedNotShown) {
    const std::string base = std::string(kInp) + "NONE";
    command({base, "0", "0", "/a"});
    EXPECT_EQ(Prepare(base), 1);
    EXPECT_TRUE(sink->texts().empty());
    ASSERT_TRUE(ReplayState().messagePending);
    EXPECT_EQ(ReplayState().message, "File Not Found !\n" + base + "\n.GCD/GMT,ZRN/ZMS or .NC ");
}

TEST_F(PrepareTest, NcExtensionFromTheWorkbenchProfile) {
    struct Case {
        const char* stored; // null: no value
        const char* kind;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {nullptr, "0", "", ".NC"}, {".NCX", "0", "", ".NCX"},    {"NCX", "0", "", ".NC"},
        {".LONG", "0", "", ".NC"}, {".NCX", "3", "abc", ".ABC"}, {nullptr, "3", "abc", ".NC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " kind " + c.kind);
        if (c.stored)
            nstsettings::writeProfileString("Nesting", "Configuration", "NC file extension",
                                            c.stored);
        else
            nstsettings::remove(nstsettings::Layer::User, "Nesting\\Configuration",
                                "NC file extension");
        command({"C:\\X", "0", "0", c.kind, c.name});
        LoadNcExtension();
        EXPECT_EQ(ReplayState().prepare.ncExtension, c.expected);
    }
}

// The shear setup head's NEST_TYPE: a known type is quiet, NCT_XW sets the XW flag, another
// type shows its error.
TEST_F(PrepareTest, ShearSetupHeadChecksItsNestType) {
    const std::string zms = std::string(kInp) + "S.ZMS";
    struct Case {
        const char* type;
        bool xw;
        bool error;
    };
    for (const Case c : {Case{"KL", false, false}, Case{"ZRN", false, false},
                         Case{"NCT_XW", true, false}, Case{"XYZ", false, true}}) {
        SCOPED_TRACE(c.type);
        sink->clear();
        write(zms, std::string("VERSION 1.00\nnest_type ") + c.type + "\nSHEET_X 250000\n");
        ShearSetupHead head;
        bool xw = false;
        ASSERT_TRUE(ReadShearSetupHead(zms, head, xw));
        EXPECT_EQ(xw, c.xw);
        EXPECT_EQ(head.sheetX, 250000);
        EXPECT_EQ(sink->texts(), c.error ? std::vector<std::string>{"Error:\nNEST_TYPE"}
                                         : std::vector<std::string>{});
    }
    ShearSetupHead head;
    bool xw = false;
    EXPECT_FALSE(ReadShearSetupHead(std::string(kInp) + "NONE.ZMS", head, xw));
    EXPECT_FALSE(head.read);
}

// The shear pattern's work .GMT from a .ZMS in millimetres for an inch machine: the unit letter
// 'M', the clamp sizes times 25.4, the dead zones cleared, the limits and the head's fields from
// the setup, everything else the current machine's.
TEST_F(PrepareTest, ShearWorkGmtFromTheSetupHead) {
    fixtures::MachineDesc desc;
    desc.name = "IN1";
    desc.unit = 'E';
    desc.tools = fixtures::numberedTools(3);
    NsNstPrHead prHead{};
    prHead.thickness = 63;
    fixtures::writeNstPr(*inst, prHead, desc);
    // The inch machine's clamps and dead zones, in thousandths of an inch.
    std::string pr = read(inst->folder("FMS_DATA") + "NST.PR");
    _machine m;
    std::memcpy(&m, pr.data() + 64, sizeof m);
    m.clamp_size1 = 3150;
    m.clamp_size2 = 1181;
    m.dead_zone_x = 3150;
    m.station_dz_depth[7] = 777;
    m.head_offset_x = 4242; // 366: kept
    std::memcpy(pr.data() + 64, &m, sizeof m);
    write(inst->folder("FMS_DATA") + "NST.PR", pr);

    const std::string base = std::string(kInp) + "SHEAR";
    write(base + ".ZRN", " \nG92X183000Y127000\nG90X60000Y30000M401\nG50\n");
    write(base + ".ZMS", "VERSION 1.00\nNEST_TYPE ZRN\nINCH_MM MM\nSHEET_X 250000\n"
                         "SHEET_Y 125000\nPX_LIMIT 300000\nNX_LIMIT -1000\nPY_LIMIT 150000\n"
                         "NY_LIMIT -2000\nCLAMP_1 40000\nCLAMP_2 140000\n");
    command({base, "0", "2"});
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_TRUE(sink->texts().empty());
    EXPECT_FALSE(ReplayState().messagePending) << ReplayState().message;

    const std::string work = std::string(kPunchNc) + "~sim";
    const std::string bytes = read(work + ".GMT");
    ASSERT_EQ(bytes.size(), 252u + 434u);
    NsGmtHead head;
    _machine written;
    std::memcpy(&head, bytes.data(), sizeof head);
    std::memcpy(&written, bytes.data() + 252, sizeof written);
    NsGmtHead expectedHead{};
    expectedHead.sheet_x = 250000;
    expectedHead.sheet_y = 125000;
    expectedHead.thickness = 63;
    expectedHead.clamp_x[0] = 40000;
    expectedHead.clamp_x[1] = 140000;
    expectedHead.unit = 'M';
    EXPECT_EQ(fixtures::bytesOf(head), fixtures::bytesOf(expectedHead));
    _machine expected = m;
    for (int k = 0; k < 3; ++k) {
        expected.x_high[k] = 300000;
        expected.x_low[k] = -1000;
        expected.y_high[k] = 150000;
        expected.y_low[k] = -2000;
    }
    expected.clamp_size1 = 80010; // 3150 x 25.4
    expected.clamp_size2 = 29997; // 1181 x 25.4, truncated
    std::memset(reinterpret_cast<unsigned char*>(&expected) + 286, 0, 80);
    EXPECT_EQ(fixtures::bytesOf(written), fixtures::bytesOf(expected));
    EXPECT_EQ(+written.head_offset_x, 4242) << "366, just past the cleared bytes, is kept";

    // The work copies: the .ZRN as the work .GCD and .ZRN, slot 1 the work base, the pattern
    // marked prepared; the .ZRN work copy is the edit target.
    EXPECT_EQ(read(work + ".GCD"), read(base + ".ZRN"));
    EXPECT_EQ(read(work + ".ZRN"), read(base + ".ZRN"));
    EXPECT_EQ(ReplayState().cmd.text(1), work);
    EXPECT_EQ(ReplayState().sim.zrnPrepared, 1);
    EXPECT_EQ(ReplayState().prepare.programName, base + ".ZRN");
    ASSERT_EQ(PrepareSimWorkCopy(), 1);
    EXPECT_EQ(ReplayState().work.workCopy, work + ".ZRN");

    // The unit rule: a setup naming the machine's unit ("I" also for an "E" machine) keeps it.
    for (const char* unit : {"INCH", "ENGL"}) {
        ShearSetupHead setup;
        setup.inchMm = unit;
        ASSERT_EQ(WriteShearWorkGmt(work + ".GMT", setup), 0);
        const std::string kept = read(work + ".GMT");
        EXPECT_EQ(kept[118], 'E') << unit;
        std::int32_t clamp;
        std::memcpy(&clamp, kept.data() + 252 + 278, 4);
        EXPECT_EQ(clamp, 3150) << unit;
    }
}

// A shear program beside a punch program of the same name: the punch program first (state 1),
// the shear pattern's work copies on the call of state 2.
TEST_F(PrepareTest, PunchProgramBeforeTheShearProgramOfTheSameName) {
    const std::string base = std::string(kInp) + "BOTH";
    copySamplePart("PLATE-A", base);
    write(base + ".ZRN", " \nG90X60000Y30000M401\n");
    write(base + ".ZMS", "NEST_TYPE ZRN\nSHEET_X 250000\nSHEET_Y 125000\n");
    command({base, "0", "2"});
    ASSERT_EQ(Prepare(base), 1);
    PrepareState& p = ReplayState().prepare;
    EXPECT_EQ(p.shearState, 1);
    EXPECT_EQ(p.programName, base + ".GCD");
    EXPECT_FALSE(p.shearPrepared);
    EXPECT_EQ(ReplayState().sim.zrnPrepared, 0);

    p.shearState = 2;
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_TRUE(p.shearPrepared);
    EXPECT_EQ(ReplayState().sim.zrnPrepared, 1);
    EXPECT_EQ(read(std::string(kPunchNc) + "~sim.GCD"), read(base + ".ZRN"));
    // Prepared once per run.
    write(base + ".ZRN", "changed\n");
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_NE(read(std::string(kPunchNc) + "~sim.ZRN"), "changed\n");
}

// What the converting test answer of NcTranslate saw, and what it writes: the source's text as
// the program, the machine/tool file of a description as its tools.
struct Conversion {
    std::string source, folder, machine;
    int flag = -1, mode = -1, laser = -1;
};
Conversion gConversion;
std::string gConvertedGmt;

int convertingAnswer(const char* source, const char* folder, const char* machine, int flag, char*,
                     char*, int*, int mode, int laser) {
    gConversion = {source, folder, machine, flag, mode, laser};
    std::string name = source;
    name = name.substr(name.find_last_of('\\') + 1);
    name = name.substr(0, name.rfind('.'));
    std::string text;
    textfile::readAll(source, text);
    const std::string out = std::string(folder) + "\\" + name;
    textfile::Replacement gcd, gmt;
    if (!gcd.begin(out + (laser ? ".LCD" : ".GCD"), "wb") ||
        !gmt.begin(out + (laser ? ".LMT" : ".GMT"), "wb"))
        return 0;
    std::fwrite(text.data(), 1, text.size(), gcd.file());
    std::fwrite(gConvertedGmt.data(), 1, gConvertedGmt.size(), gmt.file());
    return gcd.commit() && gmt.commit() ? 1 : 0;
}

// A nested pattern that carries its tools: the temporary machine file of its tools (a tool with
// another station puts its copy there and into the converted file), the conversion with
// "~NCTMP", the work copies made from the converted program.
TEST_F(PrepareTest, NestedPatternWithItsToolsIsConvertedWithThem) {
    fixtures::MachineDesc desc;
    desc.name = "M1";
    desc.unit = 'M';
    _tools t112 = fixtures::tool(112, 'A', "RE", 10.0, 3.0);
    t112.other_tool = 207;
    _tools t105 = fixtures::tool(105, 'A', "RO", 6.5);
    t105.other_tool = 200; // a multiple of 100: the tool itself
    _tools t399 = fixtures::tool(399, 'C', "RO", 40.0);
    desc.tools = {t105, t112, t399};
    NsGmtHead head = fixtures::gmtHead(desc, "ver");
    head.pattern_tools = 1;
    const std::string base = std::string(kInp) + "PAT";
    write(base + ".GCD", read(std::string(kInp) + "PLATE-A.GCD"));
    write(base + ".GMT", fixtures::gmtBytes(head, desc));
    write(base + ".SCH", "sch");
    write(base + ".PLI", "pli");
    fixtures::MachineDesc converted;
    converted.name = "M1";
    converted.unit = 'M';
    converted.tools = {fixtures::tool(103, 'A', "RO", 5.0)};
    gConvertedGmt = fixtures::gmtBytes(fixtures::gmtHead(converted), converted);
    SetNcTranslateSource(convertingAnswer);

    command({base, "2", "0"});
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_TRUE(sink->texts().empty());
    EXPECT_FALSE(ReplayState().messagePending) << ReplayState().message;

    // ~NCTMP.PAR: machine record, 99 positions, 1024 zeros.
    const std::string par = read("C:\\KTV9R\\PERM\\~NCTMP.PAR");
    ASSERT_EQ(par.size(), 7794u);
    auto at = [&](int position) {
        _tools t;
        std::memcpy(&t, par.data() + 434 + 64 * position, sizeof t);
        return t;
    };
    EXPECT_EQ(+at(12).tool_no, 112);
    EXPECT_EQ(+at(5).tool_no, 105);
    _tools copy = t112;
    copy.tool_no = 207;
    EXPECT_EQ(fixtures::bytesOf(at(7)), fixtures::bytesOf(copy));
    EXPECT_EQ(+at(0).tool_no, 0) << "105's station 200 is itself";
    EXPECT_EQ(par.substr(434 + 99 * 64), std::string(1024, '\0'));
    // The station ending in 99 has no position: left out, with a line in the run log.
    std::string log;
    textfile::readAll(inst->folder("FMS_TEMP") + "run.log", log);
    EXPECT_NE(log.find("~NCTMP.PAR: tool 399 has no station position"), std::string::npos) << log;

    EXPECT_EQ(gConversion.source, base + ".GCD");
    EXPECT_EQ(gConversion.folder, std::string(kPunchNc).substr(0, std::strlen(kPunchNc) - 1));
    EXPECT_EQ(gConversion.machine, "~NCTMP");
    EXPECT_EQ(gConversion.flag, 0);
    EXPECT_EQ(gConversion.mode, 1);
    NsGmtFile gmt;
    ASSERT_EQ(NsReadGmtWhole(std::string(kPunchNc) + "PAT.GMT", gmt), NsGmtPart::None);
    ASSERT_EQ(gmt.tools.size(), 2u);
    EXPECT_EQ(+gmt.tools[0].tool_no, 103);
    EXPECT_EQ(fixtures::bytesOf(gmt.tools[1]), fixtures::bytesOf(copy));
    EXPECT_EQ(read(std::string(kPunchNc) + "PAT.SCH"), "sch");
    EXPECT_EQ(read(std::string(kPunchNc) + "~sim.PLI"), "pli");

    PrepareState& p = ReplayState().prepare;
    EXPECT_TRUE(p.patternConverted);
    EXPECT_EQ(p.programName, base + ".GCD");
    ASSERT_EQ(PrepareSimWorkCopy(), 1);
    EXPECT_EQ(ReplayState().work.workCopy, std::string(kPunchNc) + "~sim.GCD");
    EXPECT_EQ(read(ReplayState().work.workCopy), read(base + ".GCD"));

    DeleteTempMachineFile();
    EXPECT_FALSE(exists("C:\\KTV9R\\PERM\\~NCTMP.PAR"));
}

// A pattern head without tools ends the run without a message.
TEST_F(PrepareTest, PatternHeadWithoutToolsEndsTheRun) {
    fixtures::MachineDesc desc;
    NsGmtHead head = fixtures::gmtHead(desc, "ver");
    head.pattern_tools = 1;
    const std::string base = std::string(kInp) + "EMPTY";
    write(base + ".GCD", "G50\n");
    write(base + ".GMT", fixtures::gmtBytes(head, desc));
    command({base, "0", "0"});
    EXPECT_EQ(Prepare(base), 0);
    EXPECT_TRUE(sink->texts().empty());
}

// A foreign NC file: the stand-in refuses honestly; a converting answer puts the program and
// its NC copy (the work copy from now on) into the customer folder's ~NC; slot 6 = 1 converts in
// mode 2 (and reads no configuration).
TEST_F(PrepareTest, ForeignNcFileIsConvertedIntoTheCustomerFolder) {
    const std::string base = std::string(kInp) + "FOREIGN";
    write(base + ".NC", "%\nN1 X10 Y10\n");
    command({base, "0", "0"});
    EXPECT_EQ(Prepare(base), 0);
    EXPECT_EQ(sink->texts(),
              std::vector<std::string>{"Part file conversion is not available.\n" + base + ".NC"});

    ResetReplayState();
    sink->clear();
    gConvertedGmt = read(std::string(kInp) + "PLATE-A.GMT");
    SetNcTranslateSource(convertingAnswer);
    command({base, "0", "0"});
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_TRUE(sink->texts().empty());
    const std::string converted = std::string(kPunchNc) + "FOREIGN";
    PrepareState& p = ReplayState().prepare;
    EXPECT_EQ(gConversion.machine, "M1");
    EXPECT_EQ(gConversion.mode, 1);
    EXPECT_EQ(p.programName, base + ".NC");
    EXPECT_EQ(ReplayState().cmd.text(1), converted);
    EXPECT_EQ(p.workBase, converted);
    EXPECT_EQ(read(converted + ".NC"), read(base + ".NC"));
    ASSERT_EQ(PrepareSimWorkCopy(), 1);
    EXPECT_EQ(ReplayState().work.workCopy, converted + ".NC");
    // A later preparation converts the edited copy again.
    ASSERT_EQ(Prepare(converted), 1);
    EXPECT_EQ(gConversion.source, converted + ".NC");

    ResetReplayState();
    command({base, "0", "0", "", "", "1"});
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_EQ(gConversion.mode, 2);
}

// A CAD part is simulated through the program generated for it, found by the name lists; the
// extension list's entry of kind 4 or 5 wins; without one the failure is posted.
TEST_F(PrepareTest, CadPartFindsItsGeneratedProgram) {
    const std::string base = std::string(kInp) + "CADP";
    write(base + ".DXF", "0\nEOF\n");
    write(base + ".KRQ", "krq");
    const std::string sys = "c:\\ktv9r\\customer\\~sys\\";
    const std::string data = inst->folder("FMS_DATA");
    write(data + "FileNameList.txt", "001\r\n~N001\tC:\\KTV9R\\INP\\cadp\r\n");
    write(data + "FileNameList_Ext.txt", "002\r\n~N001|1|0|0|DXF|C:\\KTV9R\\INP\\CADP\r\n"
                                         "~N007|1|4|0|DXF|C:\\KTV9R\\INP\\CADP\r\n");
    command({base, "0", "0"});
    ASSERT_EQ(Prepare(base), 1);
    ASSERT_TRUE(ReplayState().messagePending) << "no generated program yet";
    EXPECT_EQ(ReplayState().message, "File Not Found (GCD/GMT) !\n" + base + " ");

    for (const char* name : {"~N001", "~N007"}) {
        write(sys + name + ".gcd", "G50\n");
        write(sys + name + ".gmt", read(std::string(kInp) + "PLATE-A.GMT"));
    }
    ResetReplayState();
    command({base, "0", "0"});
    ASSERT_EQ(Prepare(base), 1);
    EXPECT_FALSE(ReplayState().messagePending);
    EXPECT_EQ(ReplayState().prepare.programName, base + ".DXF");
    EXPECT_EQ(ReplayState().cmd.text(1), sys + "~N007");
    std::string program;
    EXPECT_TRUE(FindCadProgram(base, false, program));
    EXPECT_EQ(program, sys + "~N007");
    // Without the extension list's entry the name list's program is taken.
    write(data + "FileNameList_Ext.txt", "000\r\n");
    EXPECT_TRUE(FindCadProgram(base, false, program));
    EXPECT_EQ(program, sys + "~N001");
    EXPECT_FALSE(FindCadProgram(std::string(kInp) + "OTHER", false, program));
    // A short name that would leave the ~sys folder is none of the lists' names.
    write(data + "FileNameList.txt", "001\r\n..\\..\\INP\\PLATE-A\tC:\\KTV9R\\INP\\CADP\r\n");
    EXPECT_FALSE(FindCadProgram(base, false, program));
}

} // namespace
