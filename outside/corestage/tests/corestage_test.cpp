// CoreStage on a job: which parts it takes, the part files it writes and how they read back
// through the data library's and the engine's readers, the files beside the part programs, and
// its exit codes.
#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsfnparts.h"
#include "engine/core/fnstate.h"
#include "engine/core/partfiles.h"
#include "engine/core/parttable.h"
#include "outside/corestage/corestage.h"
#include "samples/src/installscope.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kInp = "C:\\KTV9R\\INP\\";
const std::string kData = "C:\\KTV9R\\FMS\\DATA\\";

const char kPlainProgram[] = "%\r\nO0001\r\nG92X1000.Y1000.\r\nM30\r\n";

// The lines of a ring of SQ 10 hits (tool T20, called on the first) every 5 mm round the
// rectangle (x0, y0)-(x1, y1), 5 mm out from it: they overlap by half and cut it free.
std::string hitRing(int x0, int y0, int x1, int y1) {
    std::string text;
    bool first = true;
    auto at = [&](int x, int y) {
        text += "X" + std::to_string(x) + ".Y" + std::to_string(y) + "." + (first ? "T20" : "") +
                "\r\n";
        first = false;
    };
    for (int x = x0 - 5; x <= x1 + 5; x += 5) {
        at(x, y0 - 5);
        at(x, y1 + 5);
    }
    for (int y = y0; y <= y1; y += 5) {
        at(x0 - 5, y);
        at(x1 + 5, y);
    }
    return text;
}

struct JobPartDesc {
    fixtures::PartDesc part;
    double blankX = 100.0, blankY = 50.0; // mm
    bool program = true;                  // write the .gcd and the .gmt
    std::string text = kPlainProgram;     // the program (this one punches nothing)
    std::vector<_tools> tools;            // the tools of its .gmt
};

class CoreStageJob : public testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        fixtures::writeFnConf(inst, fixtures::fnConfRecord(1000)); // 1 mm cells, 3 cells apart
        NsNstPrHead head{};
        nsfield::setText(head.material, "SPCC");
        fixtures::writeNstPr(inst, head, fixtures::MachineDesc{});
        // The final pass converts each part program with its machine file.
        inst.setMachine("File Path", "KTV9R_PERM", "\\KTV9R\\PERM\\");
        fixtures::writePar(inst, fixtures::MachineDesc{});
        // Each part's outline comes from its interpreted program.
        fixtures::writeInterpreterFiles(inst);
    }
    void TearDown() override {
        Reset_part_table();
        Reset_fnstate();
        NsResetLibraryState();
    }

    // Writes the parts file and the programs of its parts.
    void writeParts(const std::vector<JobPartDesc>& parts, bool filler) {
        std::vector<NsPartsRecord> records;
        for (const JobPartDesc& p : parts) {
            records.push_back(fixtures::partsRecord(p.part));
            if (!p.program)
                continue;
            const std::string base = kInp + p.part.workName.substr(2);
            inst.writeFile(base + ".gcd", p.text);
            fixtures::MachineDesc machine;
            machine.tools = p.tools;
            NsGmtHead head = fixtures::gmtHead(machine);
            head.sheet_x = fixtures::thousandths(p.blankX);
            head.sheet_y = fixtures::thousandths(p.blankY);
            inst.writeFile(base + ".gmt", fixtures::gmtBytes(head, machine));
        }
        fixtures::writeParts(inst, records, filler);
    }

    static JobPartDesc part(int index, bool filler, int quantity, double x, double y,
                            int rotation = 1) {
        JobPartDesc d;
        d.part.workName = fixtures::workName(index, filler);
        d.part.partName = (filler ? "FILL" : "PART") + std::to_string(index + 1);
        d.part.quantity = quantity;
        d.part.rotation = rotation;
        d.blankX = x;
        d.blankY = y;
        return d;
    }

    testsupport::RunResult run(const std::string& code) {
        testsupport::RunOptions options;
        options.args = {code};
        options.env = inst.environment();
        return testsupport::runProgram(testsupport::builtProgram("CoreStage"), options);
    }

    std::string file(const std::string& name) const { return inst.readFile(kData + name); }

    // Runs CoreStage on the job of one part: a stop (-2) with the message `stop` (none: the run
    // ends), and the run log naming the part's missing end when `noted`.
    void expectStopOrNote(const std::string& code, const char* stop, bool noted) {
        const std::string log = inst.folder("FMS_TEMP") + "\\run.log";
        inst.writeFile(log, "");
        const testsupport::RunResult r = run(code);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, stop ? -2 : 0) << r.err;
        if (stop) {
            EXPECT_NE(r.err.find(stop), std::string::npos) << r.err;
        }
        EXPECT_EQ(inst.readFile(log).find("C:~SYS\\~N001 (PART1): the part program has no end "
                                          "(G50); if it was cut short, its part is not cut out.") !=
                      std::string::npos,
                  noted)
            << inst.readFile(log);
    }

    // NSTSRLST.DAT as its records; none when the file is missing.
    std::vector<NsSrcListRecord> sourceList() const {
        const std::string path = "C:\\KTV9R\\FMS\\TEMP\\NSTSRLST.DAT";
        std::vector<NsSrcListRecord> records;
        if (!inst.fileExists(path))
            return records;
        const std::string bytes = inst.readFile(path);
        EXPECT_EQ(bytes.size() % sizeof(NsSrcListRecord), 0u);
        records.resize(bytes.size() / sizeof(NsSrcListRecord));
        if (!records.empty())
            std::memcpy(records.data(), bytes.data(), records.size() * sizeof(NsSrcListRecord));
        return records;
    }

    // Each record: the path, the kind, -1 at 356 and every other byte 0.
    static void expectSourceList(const std::vector<NsSrcListRecord>& records,
                                 const std::vector<std::string>& paths, char kind) {
        ASSERT_EQ(records.size(), paths.size());
        for (size_t i = 0; i < paths.size(); ++i) {
            NsSrcListRecord expected{};
            nsfield::setText(expected.source_path, paths[i]);
            expected.kind = kind;
            expected.rotation_index = -1;
            EXPECT_EQ(std::memcmp(&records[i], &expected, sizeof expected), 0)
                << i << ": " << nsfield::str(records[i].source_path) << " " << records[i].kind
                << int{records[i].rotation_index};
        }
    }

    testsupport::Installation inst;
};

TEST_F(CoreStageJob, WritesThePartFilesOfTheJob) {
    JobPartDesc done = part(2, false, 4, 30, 30);
    done.part.nested = 4; // fully nested: not listed
    JobPartDesc missing = part(3, false, 1, 30, 30);
    missing.program = false;
    writeParts({part(0, false, 5, 100, 50), part(1, false, 2, 40, 40, 0), done, missing}, false);
    JobPartDesc other = part(1, true, 9, 20, 20);
    other.part.material = "AL"; // another material: never a filler of this run
    writeParts({part(0, true, 3, 25.5, 10), other}, true);

    const testsupport::RunResult r = run("100");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The part without its program is left out, and the run says so.
    EXPECT_NE(r.err.find("CoreStage: C:~SYS\\~N004 (PART4): the part program or its machine/tool "
                         "file cannot be read; the part is left out."),
              std::string::npos)
        << r.err;

    // NSTTMP.DAT: 2N records, the parts then their second variants.
    ASSERT_EQ(NsReadConfiguration(), 1);
    NsTmpRecord records[kNsMaxTmpRecords];
    int count = 0;
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, records, 1), 1);
    ASSERT_EQ(count, 6);
    const char* names[3] = {"C:~SYS\\~N001", "C:~SYS\\~N002", "C:~SYS\\~F001"};
    const int quantities[3] = {5, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(nsfield::text(records[i].program_name), names[i]);
        EXPECT_EQ(nsfield::text(records[3 + i].program_name), names[i]);
        EXPECT_EQ(int32_t{records[i].quantity}, quantities[i]);
        EXPECT_EQ(int32_t{records[i].filler}, i == 2 ? 1 : 0);
    }
    EXPECT_EQ(nsfield::text(records[2].part_name), "FILL1");
    EXPECT_EQ(int32_t{records[0].size_x}, 100000);
    EXPECT_EQ(int32_t{records[3].size_x}, 50000); // the quarter turn
    EXPECT_EQ(int32_t{records[4].quantity}, 0);   // part 2 may not turn
    EXPECT_EQ(int32_t{records[2].size_x}, 25500);
    EXPECT_EQ(int32_t{records[2].order_number}, 1);

    // The data library's reader of the part geometry.
    std::vector<cPart> parts(kNsMaxFnParts);
    int partCount = 0;
    ASSERT_EQ(NsLoad_FNPARTS(partCount, parts.data(), 1), 1);
    ASSERT_EQ(partCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(parts[i].head.name_text, names[i]);
        EXPECT_EQ(int32_t{parts[i].head.name_last}, i == 2 ? 1 : 0); // the filler byte
    }
    EXPECT_EQ(int32_t{parts[0].head.shapes}, 4);
    EXPECT_EQ(int32_t{parts[1].head.shapes}, 1);
    EXPECT_EQ(int32_t{parts[0].shapes[0].bound.head.width}, 100);
    EXPECT_EQ(int32_t{parts[0].shapes[1].bound.head.width}, 50);
    EXPECT_EQ(int32_t{parts[2].shapes[0].bound.head.width}, 26); // 25.5 mm takes 26 cells
    EXPECT_EQ(int32_t{parts[0].combi.block.placements}, 2);
    EXPECT_EQ(int32_t{parts[0].arrayX.offsetB[0]}, 103); // 100 cells and 3 apart
    NsFreeParts(partCount, parts.data());
    std::vector<r_cPart> reals(kNsMaxFnParts);
    ASSERT_EQ(NsLoad_FNPARTSR(partCount, reals.data()), 1);
    ASSERT_EQ(partCount, 3);
    EXPECT_EQ(reals[0].size[1][0], 50.0);
    EXPECT_EQ(reals[2].size[0][0], 25.5);

    // The engine's readers.
    std::memcpy(parts_list, records, sizeof(NsTmpRecord) * static_cast<size_t>(count));
    part_count = half;
    testsupport::RecordingSink sink;
    ASSERT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(sink.texts());
    ASSERT_EQ(Read_FPARTSR(), 1) << testing::PrintToString(sink.texts());
    ASSERT_EQ(Fparts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(Fparts[i].name, names[i]);
        EXPECT_EQ(fnparts_number[i], i);
        EXPECT_EQ(Fparts[i].quantity, quantities[i]);
    }
    EXPECT_EQ(Fparts[2].filler, 1);
    EXPECT_EQ(Fparts[0].size_measure, 5000u);
    EXPECT_EQ(Fparts[0].shape(1).height, 100);
    EXPECT_EQ(Fpartsr[0].row_pitch(), 53.0);

    // Beside each listed program: its copy and the sheet offset.
    for (const char* base : {"~SYS\\~N001", "~SYS\\~N002", "~SYS\\~F001"}) {
        EXPECT_EQ(inst.readFile(kInp + base + ".tcd"), inst.readFile(kInp + base + ".gcd")) << base;
        EXPECT_EQ(inst.readFile(kInp + base + ".se"), "0,0\r\n0,0\r\n") << base;
    }
    EXPECT_FALSE(inst.fileExists(kInp + "~SYS\\~N003.tcd"));

    // The final pass lists the same programs for the post-processor.
    expectSourceList(sourceList(),
                     {kInp + "~SYS\\~N001", kInp + "~SYS\\~N002", kInp + "~SYS\\~F001"}, 'P');
}

TEST_F(CoreStageJob, FillerPartsOnlyWithTheCode) {
    writeParts({part(0, false, 1, 10, 10)}, false);
    writeParts({part(0, true, 1, 10, 10)}, true);
    for (const char* code : {"001", "000"}) {
        const testsupport::RunResult r = run(code);
        ASSERT_EQ(r.exitCode, 0) << code << r.err;
        std::int32_t n = 0;
        const std::string tmp = file("NSTTMP.DAT");
        ASSERT_GE(tmp.size(), 4u);
        std::memcpy(&n, tmp.data(), 4);
        EXPECT_EQ(n, 2) << code;
    }
}

TEST_F(CoreStageJob, LaserMachinesUseTheLaserFiles) {
    writeParts({part(0, false, 1, 10, 10)}, false);
    const std::string base = kInp + "~SYS\\~N001";
    // Kind 2: only .lcd/.lmt count; the punch files alone list nothing.
    testsupport::RunResult r = run("020");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(file("FNPARTS.DAT").substr(0, 4), std::string(4, '\0'));
    EXPECT_TRUE(inst.fileExists("C:\\KTV9R\\FMS\\TEMP\\NSTSRLST.DAT")); // empty, but there
    EXPECT_TRUE(sourceList().empty());
    inst.writeFile(base + ".lcd", inst.readFile(base + ".gcd"));
    inst.writeFile(base + ".lmt", inst.readFile(base + ".gmt"));
    r = run("020");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(file("FNPARTS.DAT").substr(0, 4), std::string("\x01\0\0\0", 4));
    expectSourceList(sourceList(), {base}, 'L');
}

TEST_F(CoreStageJob, ExitCodes) {
    writeParts({part(0, false, 1, 10, 10)}, false);
    for (const char* bad : {"10", "1000", "170", "x00", "102"}) {
        const testsupport::RunResult r = run(bad);
        EXPECT_EQ(r.exitCode, -1) << bad;
    }

    // A part without a blank size: its message, then -2.
    writeParts({part(0, false, 1, 0, 10)}, false);
    testsupport::RunResult r = run("000");
    EXPECT_EQ(r.exitCode, -2);
    EXPECT_NE(r.err.find("gives no blank size"), std::string::npos) << r.err;

    // No free-shape configuration.
    writeParts({part(0, false, 1, 10, 10)}, false);
    inst.writeFile(kData + "FNCONF.DAT", "");
    r = run("000");
    EXPECT_EQ(r.exitCode, -2);
    EXPECT_NE(r.err.find("FNCONF.DAT"), std::string::npos) << r.err;
}

// A part whose program punches its contour all around but for a micro-joint of 0.3 mm is not cut
// free: it keeps its blank, and the run log says so in one line naming it; a program the
// interpreter refuses stops the run after the interpreter's text, which names the part (not its
// work copy) and the line.
TEST_F(CoreStageJob, PartsNotCutFreeKeepTheirBlankAndBrokenProgramsStopTheRun) {
    fixtures::writeInterpreterFiles(inst, {{3, "Value out of range"}});
    fixtures::MachineDesc machine;
    machine.tools = {fixtures::tool(20, 'B', "SQ", 10.0)};
    NsNstPrHead nstPr{};
    nsfield::setText(nstPr.material, "SPCC");
    fixtures::writeNstPr(inst, nstPr, machine);
    // The part (20, 20)-(60, 50) inside a ring of SQ 10 hits overlapping by half.
    auto framed = [](bool microJoint) {
        std::string text = "G92X100.Y80.\r\n";
        bool first = true;
        auto at = [&](double x, double y) {
            char line[64];
            std::snprintf(line, sizeof line, "G90X%.1fY%.1f%s\r\n", x, y, first ? "T20" : "");
            text += line;
            first = false;
        };
        for (int x = 15; x <= 65; x += 5) {
            if (!microJoint || (x != 25 && x != 30))
                at(x, 15);
            at(x, 55);
        }
        if (microJoint)
            at(30.3, 15); // 25.3 to 35.3: 0.3 mm of sheet stay at x 25
        for (int y = 20; y <= 50; y += 5) {
            at(15, y);
            at(65, y);
        }
        return text + "G50\r\n";
    };
    JobPartDesc cut = part(0, false, 1, 100, 80);
    cut.text = framed(false);
    cut.tools = {fixtures::tool(20, 'B', "SQ", 10.0)};
    JobPartDesc joined = part(1, false, 1, 100, 80);
    joined.text = framed(true);
    joined.tools = cut.tools;
    writeParts({cut, joined}, false);
    const std::string log = inst.folder("FMS_TEMP") + "\\run.log";

    testsupport::RunResult r = run("001");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(NsReadConfiguration(), 1);
    std::vector<cPart> parts(kNsMaxFnParts);
    int count = 0;
    ASSERT_EQ(NsLoad_FNPARTS(count, parts.data(), 1), 1);
    ASSERT_EQ(count, 2);
    // 1 mm cells: the cut part is 40 x 30 and its room takes the ring of hits round it, 60 x 50;
    // the joined one is its 100 x 80 blank, which holds every hit.
    EXPECT_EQ(int{parts[0].shapes[0].bound.head.width}, 60);
    EXPECT_EQ(int{parts[0].shapes[0].bound.head.height}, 50);
    EXPECT_EQ(int{parts[1].shapes[0].bound.head.width}, 100);
    EXPECT_EQ(int{parts[1].shapes[0].bound.head.height}, 80);
    NsFreeParts(count, parts.data());
    const std::string lines = inst.readFile(log);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("~N002 (PART2): Found tab in part"), std::string::npos) << lines;
    EXPECT_NE(lines.find("nested as its blank"), std::string::npos) << lines;

    JobPartDesc broken = part(0, false, 1, 100, 80);
    broken.text = "G92X500.Y300.\r\nG90X10.T20\r\nX123456.\r\nG50\r\n";
    broken.tools = cut.tools;
    writeParts({broken}, false);
    r = run("001");
    EXPECT_EQ(r.exitCode, -2) << r.err;
    EXPECT_NE(r.err.find("Value out of range (3) \nC:~SYS\\~N001 (PART1) \n3: X123456. "),
              std::string::npos)
        << r.err;
}

// The punch road sees a program cut short as the laser road does: cut inside a line, it stops
// the run naming the part and the line; cut after a whole line it may be whole and is nested,
// with a line in the run log naming it.
TEST_F(CoreStageJob, PunchProgramsCutShortStopTheRunOrAreNoted) {
    fixtures::MachineDesc machine;
    machine.tools = {fixtures::tool(20, 'B', "SQ", 10.0)};
    NsNstPrHead nstPr{};
    nsfield::setText(nstPr.material, "SPCC");
    fixtures::writeNstPr(inst, nstPr, machine);
    const std::string program = "G92X100.Y80.\r\nG90X20.Y20.T20\r\nG66I60.J0P10.Q10.\r\nG50\r\n";
    const struct {
        const char* what;
        std::string text;
        const char* stop; // none: the run ends
        bool noted;
    } cases[] = {
        {"whole", program, nullptr, false},
        {"cut after a whole line", program.substr(0, program.find("G50")), nullptr, true},
        {"cut inside a line", program.substr(0, program.find("J0")),
         "CoreStage: C:~SYS\\~N001 (PART1): the part program ends in the middle of line 3 "
         "\"G66I60.\" without its end (G50): it is cut short.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobPartDesc p = part(0, false, 1, 100, 80);
        p.text = c.text;
        p.tools = machine.tools;
        writeParts({p}, false);
        expectStopOrNote("000", c.stop, c.noted);
    }
}

// A part is nested by its room: the part with the footprint of every hit, so a hit far out (a
// grid whose rows step too far) takes room the engine keeps free, and nothing is punched into
// a neighbour. A hit so far out that the room fits no sheet of the machine (its 3000 x 1500
// table), a tool the machine does not carry and a program of comments only stop the run (-2)
// naming the part, and the line or the tool.
TEST_F(CoreStageJob, ThePartsRoomTakesEveryHitAndWhatCannotBeNestedStopsTheRun) {
    fixtures::MachineDesc machine;
    machine.tools = {fixtures::tool(20, 'B', "SQ", 10.0), fixtures::tool(101, 'A', "RO", 5.0)};
    machine.sizeX = 3000.0;
    machine.sizeY = 1500.0;
    NsNstPrHead nstPr{};
    nsfield::setText(nstPr.material, "SPCC");
    fixtures::writeNstPr(inst, nstPr, machine);
    fixtures::writePar(inst, machine);
    // The part (20, 20)-(60, 50) cut free by a ring of SQ 10 hits, then RO 5 hits at `far`.
    auto program = [](const std::string& far) {
        return "G92X100.Y80.\r\nG90\r\n" + hitRing(20, 20, 60, 50) + far + "G50\r\n";
    };
    struct Case {
        const char* what;
        std::string text;
        int exitCode;
        const char* message; // the error's text, or nothing
        int width, height;   // the room in 1 mm cells, when the run goes on
    };
    const Case cases[] = {
        {"the ring only", program(""), 0, nullptr, 60, 50},
        {"two hits 70 above the part", program("X30.Y120.T101\r\nX50.\r\n"), 0, nullptr, 60, 113},
        {"a hit 4 m above the part", program("X30.Y4050.T101\r\n"), -2,
         "CoreStage: C:~SYS\\~N001 (PART1): line 39 \"X30.Y4050.T101\" punches 4002.500 beyond "
         "the part, farther out than a sheet of 3000.000 x 1500.000 allows.",
         0, 0},
        {"a tool the machine does not carry", program("X30.Y30.T999\r\n"), -2,
         "CoreStage: C:~SYS\\~N001 (PART1): the program punches with tool T999, which the "
         "machine does not carry.",
         0, 0},
        {"comments only", "(G92X100.Y80. G90X30.Y30.T20 G50)\r\n", -2,
         "the interpreter finds no block in C:\\KTV9R\\INP\\~SYS\\~N001.gcd.", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobPartDesc p = part(0, false, 1, 100, 80);
        p.text = c.text;
        p.tools = machine.tools;
        writeParts({p}, false);
        const testsupport::RunResult r = run("001");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.message) {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(NsReadConfiguration(), 1);
        std::vector<cPart> parts(kNsMaxFnParts);
        int count = 0;
        ASSERT_EQ(NsLoad_FNPARTS(count, parts.data(), 1), 1);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(int{parts[0].shapes[0].bound.head.width}, c.width);
        EXPECT_EQ(int{parts[0].shapes[0].bound.head.height}, c.height);
        NsFreeParts(count, parts.data());
        NsResetLibraryState();
    }
}

// The final pass on a punch writes each part's source in every orientation its tools can turn
// to, P and C; an orientation a tool cannot turn to is not offered; the common-cut pass writes
// none; a program that does not convert stops the run after the converter's report.
TEST_F(CoreStageJob, FinalPassWritesThePartSourcesOfTheOrientationsItsToolsAllow) {
    fixtures::MachineDesc machine;
    machine.tools = {fixtures::tool(101, 'A', "RO", 8.0), fixtures::tool(111, 'A', "OB", 8.0, 4.0)};
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPCC");
    fixtures::writeNstPr(inst, head, machine);
    fixtures::writePar(inst, machine);
    writeParts({part(0, false, 2, 100, 50), part(1, false, 2, 100, 50)}, false);
    inst.writeFile(kInp + "~SYS\\~N001.gcd", "G92X100.Y50.\r\nG90X10.Y20.T101\r\nG50\r\n");
    inst.writeFile(kInp + "~SYS\\~N002.gcd", "G92X100.Y50.\r\nG90X10.Y20.T111\r\nG50\r\n");
    const std::string temp = "C:\\KTV9R\\FMS\\TEMP\\";

    testsupport::RunResult r = run("001");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(inst.fileExists(temp + "~N001.P00"));
    EXPECT_FALSE(inst.fileExists(temp + "NSTSRLST.DAT"));

    r = run("000");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* code : {"00", "4A", "90", "DA"})
        for (const char* letter : {"P", "C"}) {
            const std::string name = temp + "~N001." + letter + code;
            EXPECT_TRUE(inst.fileExists(name)) << name;
        }
    // The quarter turn: (10, 20) about the zero point is (-20, 10), in the box of 50 x 100 at
    // (30, 10).
    EXPECT_NE(fixtures::sourceText(inst.readFile(temp + "~N001.P4A"))
                  .find("pattern=2 len=34 res=0: 1=30000 2=10000 15=90000 37=101"),
              std::string::npos)
        << fixtures::sourceText(inst.readFile(temp + "~N001.P4A"));
    EXPECT_EQ(inst.readFile(temp + "~N001.C4A"), inst.readFile(temp + "~N001.P4A"));
    // The obround has no station at 90 degrees: the part is offered unturned and half turned.
    EXPECT_TRUE(inst.fileExists(temp + "~N002.P90"));
    EXPECT_FALSE(inst.fileExists(temp + "~N002.P4A"));
    ASSERT_EQ(NsReadConfiguration(), 1);
    std::vector<cPart> parts(kNsMaxFnParts);
    int partCount = 0;
    ASSERT_EQ(NsLoad_FNPARTS(partCount, parts.data(), 1), 1);
    ASSERT_EQ(partCount, 2);
    EXPECT_EQ(int32_t{parts[0].head.shapes}, 4);
    EXPECT_EQ(int32_t{parts[1].head.shapes}, 2);
    NsFreeParts(partCount, parts.data());

    inst.writeFile(kInp + "~SYS\\~N002.gcd", "G92X100.Y50.\r\nG138X10.Y20.T111\r\nG50\r\n");
    r = run("000");
    EXPECT_EQ(r.exitCode, -2);
    EXPECT_NE(r.err.find("Unsupported G-code 138"), std::string::npos) << r.err;
}

// Even-odd point test on a ring of lengths.
bool insideRing(const corestage::Ring& ring, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double xi = double(ring[i].x), yi = double(ring[i].y);
        const double xj = double(ring[j].x), yj = double(ring[j].y);
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

// A part drawn far from its program's zero point, offered in every quarter turn: each shape's
// offset (value1, value2) is where the zero point lies in the shape's box, and the hits of each
// source, the unturned one too, lie in the shape's box inside the part's room (the part with the
// ring of contour hits round it; the hole, punched whole by one hit, is no hole of the room).
TEST_F(CoreStageJob, TurnedShapesAndSourcesLieWhereTheHitsAre) {
    fixtures::MachineDesc machine;
    machine.tools = {fixtures::tool(101, 'A', "RO", 8.0), fixtures::tool(20, 'B', "SQ", 10.0)};
    NsNstPrHead nstPr{};
    nsfield::setText(nstPr.material, "SPCC");
    fixtures::writeNstPr(inst, nstPr, machine);
    fixtures::writePar(inst, machine);
    // The part (220, 120)-(260, 150), its hole D8 at (240, 135).
    JobPartDesc far = part(0, false, 2, 300, 200);
    far.text = "G92X300.Y200.\r\nG90X240.Y135.T101\r\n" + hitRing(220, 120, 260, 150) + "G50\r\n";
    far.tools = machine.tools;
    writeParts({far}, false);
    testsupport::RunResult r = run("000");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    ASSERT_EQ(NsReadConfiguration(), 1);
    ASSERT_EQ(NsReadCurMachine(), 1);
    corestage::Outline piece;
    std::string reason;
    ASSERT_EQ(corestage::ReadProgramOutline(kInp + "~SYS\\~N001.gcd", piece, reason),
              corestage::ProgramOutlineResult::Outline)
        << reason;
    ASSERT_EQ(piece.holes.size(), 1u);
    corestage::StageCode code;
    ASSERT_TRUE(corestage::ParseStageCode("000", code));
    std::vector<corestage::JobPart> job;
    ASSERT_TRUE(corestage::ListJobParts(code, job));
    ASSERT_EQ(job.size(), 1u);
    corestage::Outline outline;
    ASSERT_TRUE(corestage::PartOutline(job[0], corestage::WireJoint{}, outline, reason)) << reason;
    EXPECT_TRUE(outline.holes.empty());
    // The hits of the SQ 10 ring reach 5 beyond their centres: (210, 110)-(270, 160).
    const corestage::Box room = corestage::OutlineBox(outline);
    EXPECT_EQ(room.x0, 2100000);
    EXPECT_EQ(room.y0, 1100000);
    EXPECT_EQ(room.x1, 2700000);
    EXPECT_EQ(room.y1, 1600000);
    std::vector<cPart> parts(kNsMaxFnParts);
    int count = 0;
    ASSERT_EQ(NsLoad_FNPARTS(count, parts.data(), 0), 1);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(int{parts[0].head.shapes}, 4);
    const char* codes[] = {"00", "4A", "90", "DA"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        corestage::Point origin;
        const corestage::Outline turned = corestage::TurnOutline(outline, k, 4, &origin);
        EXPECT_EQ(parts[0].shapes[k].block.value1, origin.x);
        EXPECT_EQ(parts[0].shapes[k].block.value2, origin.y);
        // Every hit of the turned source, in lengths.
        const std::string source = fixtures::sourceText(
            inst.readFile("C:\\KTV9R\\FMS\\TEMP\\~N001.P" + std::string(codes[k])));
        int hits = 0;
        for (size_t at = source.find(" 1="); at != std::string::npos;
             at = source.find(" 1=", at + 1)) {
            const std::string line = source.substr(at, source.find('\n', at) - at);
            if (line.find(" 37=") == std::string::npos)
                continue; // no tool: the reference size
            const size_t yAt = line.find(" 2=");
            ASSERT_NE(yAt, std::string::npos);
            const double x = std::atof(line.c_str() + 3) * corestage::kLengthPerThousandth;
            const double y = std::atof(line.c_str() + yAt + 3) * corestage::kLengthPerThousandth;
            EXPECT_TRUE(insideRing(turned.outer, x, y)) << x << "," << y;
            ++hits;
        }
        EXPECT_EQ(hits, 1 + 2 * 11 + 2 * 7);
    }
    NsFreeParts(count, parts.data());
}

// An FS laser (kind 4) or a punch/laser combination (kind 6) as the current machine, with one
// round punch tool; each part program and its machine/tool file written under `extension`.
class CoreStageLaserJob : public CoreStageJob {
  protected:
    void useMachine(const char* model) {
        machine.model = model;
        machine.controller = "FS";
        machine.tools = {fixtures::tool(101, 'A', "RO", 8.0)};
        NsNstPrHead head{};
        nsfield::setText(head.material, "SPCC");
        fixtures::writeNstPr(inst, head, machine);
        fixtures::writePar(inst, machine);
    }
    void writeProgram(const JobPartDesc& p, const std::string& text, const char* program,
                      const char* tools) {
        const std::string base = kInp + p.part.workName.substr(2);
        inst.writeFile(base + program, text);
        NsGmtHead head = fixtures::gmtHead(machine);
        head.sheet_x = fixtures::thousandths(p.blankX);
        head.sheet_y = fixtures::thousandths(p.blankY);
        inst.writeFile(base + tools, fixtures::gmtBytes(head, machine));
    }
    std::string source(const std::string& name) const {
        return fixtures::sourceText(inst.readFile("C:\\KTV9R\\FMS\\TEMP\\" + name));
    }
    // A job of one laser part of 100 x 50 with the program `text`, through the final pass.
    testsupport::RunResult runLaserPart(const std::string& text) {
        JobPartDesc p = part(0, false, 1, 100, 50, 0);
        p.program = false;
        writeParts({p}, false);
        writeProgram(p, text, ".lcd", ".lmt");
        return run("040");
    }
    fixtures::MachineDesc machine;
};

// A laser part: a contour of 100 x 50 with a rectangular window cut as a shape.
const char kLaserPlate[] = "G92X100.Y50.\r\nE1\r\nM100\r\nG00X0Y0\r\nG01X100.\r\nG01Y50.\r\n"
                           "G01X0\r\nG01Y0\r\nG111X50.Y25.I20.J10.K0Q2.\r\nG50\r\n";

// On a laser machine the final pass converts each part program by the laser build into its laser
// source, and writes the source of every other orientation turned into the shape's box; a punch
// source is not made, nor any source in the common-cut pass.
TEST_F(CoreStageLaserJob, LaserSourcesOfEveryOrientation) {
    useMachine("FS3015");
    JobPartDesc plate = part(0, false, 2, 100, 50);
    plate.program = false;
    writeParts({plate}, false);
    writeProgram(plate, kLaserPlate, ".lcd", ".lmt");
    const std::string temp = "C:\\KTV9R\\FMS\\TEMP\\";

    testsupport::RunResult r = run("041");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(inst.fileExists(temp + "~N001.L00"));

    r = run("040");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(inst.fileExists(temp + "~N001.P00"));
    expectSourceList(sourceList(), {kInp + "~SYS\\~N001"}, 'L');
    const std::string unturned = source("~N001.L00");
    EXPECT_NE(unturned.find("pattern=301"), std::string::npos) << unturned;
    EXPECT_NE(unturned.find("pattern=303"), std::string::npos) << unturned;
    // Each orientation: where the window's shape and the first cut lie (the program's point
    // turned about its zero, then moved by the shape's offset, the zero point in the shape's box)
    // and how far the shape is turned. The offsets are whole: the room's box reaches a micrometre
    // beyond the contour's cut, which must not move the part's positions off its own numbers.
    ASSERT_EQ(NsReadConfiguration(), 1);
    std::vector<cPart> parts(kNsMaxFnParts);
    int count = 0;
    ASSERT_EQ(NsLoad_FNPARTS(count, parts.data(), 0), 1);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(int{parts[0].head.shapes}, 4);
    const struct {
        const char* file;
        int window[2];    // (50, 25) turned
        int firstCut[4];  // (0, 0)-(100, 0) turned
        const char* turn; // item 311
        int offset[2];    // the zero point in the box of the turned 100 x 50, thousandths
    } rows[] = {
        {"~N001.L00", {50000, 25000}, {0, 0, 100000, 0}, "311=0", {0, 0}},
        {"~N001.L4A", {-25000, 50000}, {0, 0, 0, 100000}, "311=90000", {50000, 0}},
        {"~N001.L90", {-50000, -25000}, {0, 0, -100000, 0}, "311=180000", {100000, 50000}},
        {"~N001.LDA", {25000, -50000}, {0, 0, 0, -100000}, "311=270000", {0, 100000}},
    };
    for (int k = 0; k < 4; ++k) {
        const auto& row = rows[k];
        SCOPED_TRACE(row.file);
        const int dx = row.offset[0], dy = row.offset[1];
        EXPECT_EQ(parts[0].shapes[k].block.value1, 10 * dx);
        EXPECT_EQ(parts[0].shapes[k].block.value2, 10 * dy);
        const std::string text = source(row.file);
        const std::string window = "307=" + std::to_string(row.window[0] + dx) +
                                   " 308=" + std::to_string(row.window[1] + dy) +
                                   " 309=20000 310=10000 " + row.turn;
        EXPECT_NE(text.find(window), std::string::npos) << window << "\n" << text;
        const std::string cut =
            "pattern=301 len=34 res=0: 307=" + std::to_string(row.firstCut[0] + dx) +
            " 308=" + std::to_string(row.firstCut[1] + dy) +
            " 328=" + std::to_string(row.firstCut[2] + dx) +
            " 329=" + std::to_string(row.firstCut[3] + dy);
        EXPECT_NE(text.find(cut), std::string::npos) << cut << "\n" << text;
    }
    NsFreeParts(count, parts.data());
}

// A laser part is nested by its room as a punched one: a cut that leaves the plate (a lead-in from
// below, a cut gone astray to the left) takes its room, 0.1 mm wide, so that it cuts no neighbour;
// the cuts along the plate's edge add nothing (the plate's outline lies a micrometre outside its
// numbers, so it takes 101 x 51 cells). A cut so far out that the room fits no sheet of the
// machine (its 3000 x 1500 table), a pattern spread wider than that sheet, one that makes more
// shapes than a part may have and a cut apart from the only outline the cuts close stop the run
// naming the part and the line.
TEST_F(CoreStageLaserJob, TheRoomTakesEveryCutThatLeavesThePart) {
    machine.sizeX = 3000.0;
    machine.sizeY = 1500.0;
    useMachine("FS3015");
    const std::string plate = kLaserPlate;
    auto with = [&](const std::string& cuts) {
        return plate.substr(0, plate.find("G50")) + cuts + "G50\r\n";
    };
    const struct {
        const char* what;
        std::string text;
        const char* stop;  // the message of the stop; none: the run ends
        int width, height; // the room in 1 mm cells, when the run goes on
    } cases[] = {
        {"the plate", plate, nullptr, 101, 51},
        {"a lead-in 2 mm from below", with("G00X50.Y-2.\r\nG01Y0\r\n"), nullptr, 101, 53},
        {"a cut from 50 mm left of the plate", with("G00X-50.Y25.\r\nG01X0\r\n"), nullptr, 151, 51},
        // The contour's first edge alone, and a hole cut closed: the hole's slug is the only
        // outline the cuts close, and the plate would never be cut free.
        {"a contour left open round a closed hole",
         "G92X100.Y50.\r\nE1\r\nM100\r\nG00X50.Y25.\r\nG01X55.\r\nG03X55.Y25.I-5.J0\r\n"
         "G00X0Y0\r\nG01X100.\r\nG50\r\n",
         "CoreStage: C:~SYS\\~N001 (PART1): line 8 \"G01X100.\" cuts apart from the largest "
         "outline the cuts close",
         0, 0},
        {"a cut from 4 m left of the plate", with("G00X-4000.Y25.\r\nG01X0\r\n"),
         "CoreStage: C:~SYS\\~N001 (PART1): line 11 \"G01X0\" cuts 3999.999 beyond the part, "
         "farther out than a sheet of 3000.000 x 1500.000 allows.",
         0, 0},
        // Patterns of the shape whose counts no sheet holds are refused from their positions,
        // before their shapes are made (the run would take gigabytes).
        {"a grid of 32767 x 32767 shapes 0.1 mm apart",
         with("G136X10.Y10.I0.1J0.1P32766K32766\r\n"),
         "CoreStage: C:~SYS\\~N001 (PART1): line 10 \"G136X10.Y10.I0.1J0.1P32766K32766\" "
         "spreads its hits or shapes wider than a sheet of 3000.000 x 1500.000 holds.",
         0, 0},
        {"a line of 4001 shapes 16 m long", with("G128X10.Y10.I4.J0K4000\r\n"),
         "CoreStage: C:~SYS\\~N001 (PART1): line 10 \"G128X10.Y10.I4.J0K4000\" spreads its "
         "hits or shapes wider than a sheet of 3000.000 x 1500.000 holds.",
         0, 0},
        {"32767 x 32767 shapes on one point", with("G136X10.Y10.I0J0P32766K32766\r\n"),
         "CoreStage: C:~SYS\\~N001 (PART1): line 10 \"G136X10.Y10.I0J0P32766K32766\" takes "
         "the part past 250000 hits and shapes, more than a part may have.",
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobPartDesc p = part(0, false, 1, 100, 50, 0);
        p.program = false;
        writeParts({p}, false);
        writeProgram(p, c.text, ".lcd", ".lmt");
        const testsupport::RunResult r = run("040");
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, c.stop ? -2 : 0) << r.err;
        if (c.stop) {
            EXPECT_NE(r.err.find(c.stop), std::string::npos) << r.err;
            continue;
        }
        ASSERT_EQ(NsReadConfiguration(), 1);
        std::vector<cPart> parts(kNsMaxFnParts);
        int count = 0;
        ASSERT_EQ(NsLoad_FNPARTS(count, parts.data(), 1), 1);
        ASSERT_EQ(count, 1);
        EXPECT_EQ(int{parts[0].shapes[0].bound.head.width}, c.width);
        EXPECT_EQ(int{parts[0].shapes[0].bound.head.height}, c.height);
        NsFreeParts(count, parts.data());
        NsResetLibraryState();
    }
}

// A laser contour whose end stands farther from closing it than the configuration's largest wire
// joint (1 mm here) cuts nothing free: the run stops naming the part, the line of the contour's
// first cut and the gap. A micro-joint within the joint is a tab and runs; with no joint
// configured it stops too. A move with the beam off ends the contour before it, so an open hole
// does not borrow the closing of the next one.
TEST_F(CoreStageLaserJob, ContoursLeftOpenWiderThanAWireJointStopTheRun) {
    useMachine("FS3015");
    const std::string plate = kLaserPlate;
    auto with = [&](const std::string& cuts) {
        return plate.substr(0, plate.find("G50")) + cuts + "G50\r\n";
    };
    // A hole D6 about (20, 25) pierced at its centre, its lead-in from line 11.
    const std::string hole = "G00X20.Y25.\r\nG01X23.\r\n";
    const std::string open = "CoreStage: C:~SYS\\~N001 (PART1): the contour cut from line 11 "
                             "\"G01X23.\" is left open: its end at ";
    const struct {
        const char* what;
        std::string text;
        std::int32_t joint; // wire_joint_max, thousandths of a millimetre
        std::string stop;   // the message of the stop; none: the run ends
    } cases[] = {
        {"the hole closed", with(hole + "G03X23.Y25.I-3.J0\r\n"), 1000, ""},
        {"the hole cut clockwise, closed", with(hole + "G02X23.Y25.I-3.J0\r\n"), 1000, ""},
        {"the hole with a micro-joint of 0.5", with(hole + "G03X22.958Y24.502I-3.J0\r\n"), 1000,
         ""},
        {"the micro-joint with no wire joint configured",
         with(hole + "G03X22.958Y24.502I-3.J0\r\n"), 0,
         open + "22.960, 24.500 stands 0.500 from 22.960, 25.000, wider than the largest wire "
                "joint (0.000 mm), so what it cuts would never come free."},
        {"the hole as three quarters of its circle", with(hole + "G03X20.Y22.I-3.J0\r\n"), 1000,
         open + "20.000, 22.000 stands 3.000 from 20.000, 25.000, wider than the largest wire "
                "joint (1.000 mm), so what it cuts would never come free."},
        {"the hole cut clockwise to a quarter", with(hole + "G02X20.Y22.I-3.J0\r\n"), 1000,
         open + "20.000, 22.000 stands 3.000 from 20.000, 25.000, wider than the largest wire "
                "joint (1.000 mm), so what it cuts would never come free."},
        {"the open hole, then a closed one reached with the beam off",
         with(hole + "G03X20.Y22.I-3.J0\r\nM104\r\nG01X70.Y25.\r\nM103\r\nG01X73.\r\n"
                     "G03X73.Y25.I-3.J0\r\n"),
         1000,
         open + "20.000, 22.000 stands 3.000 from 20.000, 25.000, wider than the largest wire "
                "joint (1.000 mm), so what it cuts would never come free."},
        {"the outline without its last edge",
         "G92X100.Y50.\r\nE1\r\nM100\r\nG00X0Y0\r\nG01X100.\r\nG01Y50.\r\nG01X0\r\nG50\r\n", 1000,
         "CoreStage: C:~SYS\\~N001 (PART1): the contour cut from line 5 \"G01X100.\" is left "
         "open: its end at 0.000, 50.000 stands 50.000 from 0.000, 0.000, wider than the largest "
         "wire joint (1.000 mm), so what it cuts would never come free."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NsFnConfRecord conf = fixtures::fnConfRecord(1000);
        conf.wire_joint_max = c.joint;
        fixtures::writeFnConf(inst, conf);
        const testsupport::RunResult r = runLaserPart(c.text);
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, c.stop.empty() ? 0 : -2) << r.err;
        EXPECT_NE(r.err.find(c.stop), std::string::npos) << r.err;
        NsResetLibraryState();
    }
}

// Shapes in a ring each over its neighbours, stacked on one spot and along a line (0.01 mm apart,
// this machine's resolution): each pattern's outer ring is a hole of the part, and so is the hole
// cut in the ring's middle, in none of its shapes.
TEST_F(CoreStageLaserJob, ShapesInARingOnOneSpotOrAlongALineGiveTheirHoles) {
    useMachine("FS3015");
    const std::string plate = kLaserPlate;
    const std::string text = plate.substr(0, plate.find("G50")) +
                             "G112I3.\r\nG126X20.Y25.I5.J0K300\r\nG112X20.Y25.I2.\r\n"
                             "G112I3.\r\nG136X80.Y25.I0.01J0.01P0K199\r\n"
                             "G112I0.3\r\nG128X5.Y5.I0.01J0K299\r\nG50\r\n";
    JobPartDesc p = part(0, false, 1, 100, 50, 0);
    p.program = false;
    writeParts({p}, false);
    writeProgram(p, text, ".lcd", ".lmt");
    const testsupport::RunResult r = run("040");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;

    corestage::Outline outline;
    std::string reason;
    ASSERT_EQ(corestage::ReadProgramOutline(kInp + "~SYS\\~N001.lcd", outline, reason),
              corestage::ProgramOutlineResult::Outline)
        << reason;
    std::vector<double> holes;
    for (const corestage::Ring& h : outline.holes)
        holes.push_back(corestage::RingArea(h) / (corestage::kLengthPerUnit * 1e4));
    std::sort(holes.rbegin(), holes.rend());
    // The window 20 x 10; the ring's outer ring, R 6.5 scalloped; the stack, D3 drawn 1.99 long;
    // the middle's D2; the line, 0.3 wide and 3.29 long (its width 2 % less where the arcs of
    // its radius of 0.15 are flattened).
    const double expected[] = {200, 132.7, 13.04, 3.14, 0.968};
    ASSERT_EQ(holes.size(), std::size(expected));
    for (std::size_t i = 0; i < holes.size(); ++i)
        EXPECT_NEAR(holes[i], expected[i], expected[i] * (i + 1 < holes.size() ? 0.01 : 0.03)) << i;
}

// A laser program cut short inside a line or inside its laser section (M100 without M101), or
// with a shape of a negative width, stops the run naming the part and the line; one that ends
// after a whole line without its G50 and outside a laser section may be whole (its contour here
// is there): it is nested, with a line in the run log naming it. A G50 without its line end is
// the program's end.
TEST_F(CoreStageLaserJob, ProgramsCutShortOrWithShapesOfNoSizeStopTheRun) {
    useMachine("FS3015");
    const std::string plate = kLaserPlate;
    const std::string withoutEnd = plate.substr(0, plate.find("G50"));
    const std::string closed = withoutEnd + "M101\r\n";
    const struct {
        const char* what;
        std::string text;
        const char* stop; // the message of the stop; none: the run ends
        bool noted;       // the run log names the part's missing end
    } cases[] = {
        {"whole", plate, nullptr, false},
        {"G50 without its line end", plate.substr(0, plate.size() - 2), nullptr, false},
        {"cut after its laser section", closed, nullptr, true},
        {"cut after a whole line of its laser section", withoutEnd,
         "CoreStage: C:~SYS\\~N001 (PART1): the part program ends inside the laser section of "
         "line 3 (M100 without M101) without its end (G50): it is cut short.",
         false},
        {"cut after a whole line of its contour", plate.substr(0, plate.find("G01X0")),
         "the laser section of line 3 (M100 without M101)", false},
        {"M0100 opens, a comment's M101 does not close", closed + "M0100(M101)\r\n",
         "the laser section of line 11 (M100 without M101)", false},
        {"cut inside a line", plate.substr(0, plate.find("G01Y50.") + 5),
         "CoreStage: C:~SYS\\~N001 (PART1): the part program ends in the middle of line 6 "
         "\"G01Y5\" without its end (G50): it is cut short.",
         false},
        {"a slot of a negative width", withoutEnd + "G112X50.Y25.I8.J-3.\r\nG50\r\n",
         "C:~SYS\\~N001 (PART1)\nLine 10: the shape's size J-3 is 0 or below.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JobPartDesc p = part(0, false, 1, 100, 50);
        p.program = false;
        writeParts({p}, false);
        writeProgram(p, c.text, ".lcd", ".lmt");
        expectStopOrNote("040", c.stop, c.noted);
    }
}

// A combination part program holds hits and laser cuts: its punch source keeps the hits, its
// laser source only the laser lines, which the layout post-processor gives the laser head.
TEST_F(CoreStageLaserJob, CombinationPartsGetPunchAndLaserSources) {
    useMachine("FS2510");
    JobPartDesc plate = part(0, false, 1, 100, 50, 0);
    plate.program = false;
    writeParts({plate}, false);
    writeProgram(plate,
                 "G92X100.Y50.\r\nG90X20.Y25.T101\r\nM100\r\nE1\r\nG00X0Y0\r\n"
                 "G01X100.\r\nG01Y50.\r\nG01X0\r\nG01Y0\r\nG111X60.Y25.I20.J10.Q2.\r\n"
                 "M101\r\nG50\r\n",
                 ".gcd", ".gmt");
    const testsupport::RunResult r = run("060");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    expectSourceList(sourceList(), {kInp + "~SYS\\~N001"}, 'P');
    // Both stand in the part's box: moved by the shape's offset.
    ASSERT_EQ(NsReadConfiguration(), 1);
    std::vector<cPart> parts(kNsMaxFnParts);
    int count = 0;
    ASSERT_EQ(NsLoad_FNPARTS(count, parts.data(), 0), 1);
    ASSERT_EQ(count, 1);
    const int dx = static_cast<int>(std::lround(parts[0].shapes[0].block.value1 / 10.0));
    const int dy = static_cast<int>(std::lround(parts[0].shapes[0].block.value2 / 10.0));
    NsFreeParts(count, parts.data());
    const std::string punch = source("~N001.P00"), laser = source("~N001.L00");
    EXPECT_NE(punch.find("1=" + std::to_string(20000 + dx) + " 2=" + std::to_string(25000 + dy)),
              std::string::npos)
        << punch;
    EXPECT_EQ(laser.find("pattern=2 "), std::string::npos) << laser;
    EXPECT_EQ(laser.find("37=101"), std::string::npos) << laser;
    EXPECT_NE(laser.find("307=" + std::to_string(60000 + dx) +
                         " 308=" + std::to_string(25000 + dy) + " 309=20000"),
              std::string::npos)
        << laser;
    EXPECT_NE(laser.find("pattern=301"), std::string::npos) << laser;
}

// The Combi nest type gets LPCOMBI.DAT: the count and one record per part, in the order of the
// part records, as the engine reads it; other nest types none.
TEST_F(CoreStageLaserJob, CombiNestTypeWritesTheLaserRecordsOfTheParts) {
    useMachine("FS2510");
    JobPartDesc a = part(0, false, 1, 100, 50, 0), b = part(1, false, 3, 60, 40, 0);
    a.program = b.program = false;
    writeParts({a, b}, false);
    for (const JobPartDesc* p : {&a, &b})
        writeProgram(*p, "G92X100.Y50.\r\nG90X20.Y25.T101\r\nG50\r\n", ".gcd", ".gmt");
    const std::string path = kData + "LPCOMBI.DAT";

    testsupport::RunResult r = run("060");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(inst.fileExists(path)); // the Shape nest type

    NsSetupRecord setup = fixtures::setupRecord();
    setup.nest_type = 3;
    fixtures::writeSetup(inst, setup);
    r = run("060");
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = inst.readFile(path);
    ASSERT_EQ(bytes.size(), 4u + 2u * 324u);
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    std::string record(324, '\0');
    for (int k = 0; k < 4; ++k)
        record.replace(308 + 4 * k, 4, "\xff\xff\xff\xff", 4);
    EXPECT_EQ(bytes.substr(4, 324), record);
    EXPECT_EQ(bytes.substr(4 + 324), record);

    // The engine's reader takes it for a job of two parts.
    ASSERT_EQ(NsReadConfiguration(), 1);
    part_count = 2;
    testsupport::RecordingSink sink;
    ASSERT_EQ(Read_lowest_laser(), 1) << testing::PrintToString(sink.texts());
    EXPECT_EQ(lFpartsr.size(), 2u);
}

// Work names that climb out of the work folder are refused: nothing is written beside a program
// elsewhere.
TEST_F(CoreStageJob, WorkNamesOutsideTheWorkFolderAreRefused) {
    // A name on another drive names no file of the job either (its program would not be found
    // and the part left out without a word).
    for (const char* name : {"C:..\\..\\OUT\\P", "C:~SYS\\..\\..\\P", "C:/../P", "Z:~SYS\\~N001"}) {
        JobPartDesc bad = part(0, false, 1, 10, 10);
        bad.part.workName = name;
        writeParts({bad}, false);
        const std::string base = kInp + std::string(name).substr(2);
        const testsupport::RunResult r = run("000");
        EXPECT_EQ(r.exitCode, -2) << name << r.err;
        EXPECT_NE(r.err.find("the work name lies outside the work folder"), std::string::npos)
            << r.err;
        EXPECT_FALSE(inst.fileExists(base + ".tcd")) << name;
        EXPECT_FALSE(inst.fileExists(base + ".se")) << name;
    }
}

// The sample installation's job: the three files, read back through the data library's and the
// engine's readers, the names of the geometry those of the part records.
TEST(CoreStageSample, PreparesTheSampleJob) {
    testsupport::TempFolder folder;
    const std::string root = folder.path() + "/sample";
    testsupport::RunOptions options;
    options.args = {root};
    testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("nstsample"), options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    options.args = {"000"};
    options.env = {{"NST_INSTALL", root}};
    options.cwd = root + "/C/KTV9R/FMS/BIN";
    r = testsupport::runProgram(testsupport::builtProgram("CoreStage"), options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.err;

    sample::InstallationScope scope(root);
    ASSERT_TRUE(scope.ok()) << scope.error();
    ASSERT_EQ(NsReadConfiguration(), 1);
    FILE* stream = nullptr;
    int jobParts = 0;
    ASSERT_EQ(NsOpen_r_NSTPARTS(stream, jobParts, 0), 1);
    NsClose_NSTPARTS(stream);
    ASSERT_GT(jobParts, 0);

    NsTmpRecord records[kNsMaxTmpRecords];
    int count = 0;
    std::int16_t half = 0;
    ASSERT_EQ(NsLoadNSTTMP(count, half, records, 1), 1);
    EXPECT_EQ(count, 2 * jobParts);

    std::vector<cPart> parts(kNsMaxFnParts);
    int partCount = 0;
    ASSERT_EQ(NsLoad_FNPARTS(partCount, parts.data(), 1), 1);
    ASSERT_EQ(partCount, half);
    NsFnConfRecord conf{};
    ASSERT_EQ(Read_FNCONF(conf), 1);
    for (int i = 0; i < half; ++i) {
        EXPECT_EQ(std::string(parts[i].head.name_text), nsfield::str(records[i].program_name));
        EXPECT_EQ(nsfield::str(records[half + i].program_name),
                  nsfield::str(records[i].program_name));
        // The blank in whole cells: the part's length in thousandths over the grid unit, up.
        const int32_t cells = (records[i].size_x + conf.grid_unit_2 - 1) / conf.grid_unit_2;
        EXPECT_EQ(int32_t{parts[i].shapes[0].bound.head.width}, cells) << i;
    }
    NsFreeParts(partCount, parts.data());
    std::vector<r_cPart> reals(kNsMaxFnParts);
    ASSERT_EQ(NsLoad_FNPARTSR(partCount, reals.data()), 1);
    EXPECT_EQ(partCount, half);

    std::memcpy(parts_list, records, sizeof(NsTmpRecord) * static_cast<size_t>(count));
    part_count = half;
    testsupport::RecordingSink sink;
    EXPECT_EQ(Read_FNPARTS(), 1) << testing::PrintToString(sink.texts());
    EXPECT_EQ(Read_FPARTSR(), 1) << testing::PrintToString(sink.texts());
    for (int i = 0; i < half; ++i)
        EXPECT_EQ(fnparts_number[i], i);
    Reset_part_table();
    Reset_fnstate();
    NsResetLibraryState();
}

} // namespace
