// NstZrn as a program: the command line and the O numbers, the patterns that are skipped, the
// fatal checks of the machine and the files, and the names of the written programs.
#include "postpro/shearpost/tests/zrnjob.h"

#include "platform/nstsettings/nstsettings.h"
#include "testsupport/fixtures/nestrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace zrntest;

namespace {

// Three patterns of one part each, at different places.
Job threePatterns() {
    Job job = metricJob();
    for (int k = 0; k < 3; ++k) {
        Pattern p;
        p.name = "ZRN0" + std::to_string(k + 1);
        p.locations = {Location{1, 100.0 * k, 0.0}};
        job.patterns.push_back(p);
    }
    return job;
}

// The program without its opening lines.
std::string body(const std::string& program) {
    const std::size_t at = program.find("\r\nG");
    return at == std::string::npos ? program : program.substr(at);
}

class NstZrnRun : public ::testing::Test {
  protected:
    ZrnRunner zrn;
};

} // namespace

// A skipped pattern writes nothing but its locations are read past: the third pattern's program
// is the one it gets when it is the only pattern.
TEST_F(NstZrnRun, SkippedPatternsKeepTheLocationsInStep) {
    Job job = threePatterns();
    job.patterns[1].output = false;
    zrn.write(job);
    testsupport::RunResult r = zrn.run({"7"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(zrn.hasProgram("ZRN02"));
    const std::string first = zrn.program("ZRN01");
    const std::string third = zrn.program("ZRN03");
    EXPECT_EQ(first.substr(0, 10), " \r\nO0007\r\n");
    EXPECT_EQ(third.substr(0, 10), " \r\nO0008\r\n");

    Job alone = metricJob();
    alone.patterns = {job.patterns[2]};
    ZrnRunner single;
    single.write(alone);
    r = single.run({"8"});
    ASSERT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(body(third), body(single.program("ZRN03")));
    EXPECT_NE(body(third), body(first));
}

TEST_F(NstZrnRun, ONumbers) {
    zrn.write(threePatterns());
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> openings;
    };
    const Case cases[] = {
        {{}, {"", "", ""}},
        {{"-1"}, {"", "", ""}},
        {{"998"}, {" \r\nO0998\r\n", " \r\nO0999\r\n", " \r\nO0001\r\n"}},
        {{"12", "ignored"}, {" \r\nO0012\r\n", " \r\nO0013\r\n", " \r\nO0014\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "none" : c.args[0]);
        const testsupport::RunResult r = zrn.run(c.args);
        ASSERT_EQ(r.exitCode, 1) << r.err;
        for (int k = 0; k < 3; ++k) {
            const std::string text = zrn.program("ZRN0" + std::to_string(k + 1));
            // Without an O number the blank first line is followed by no O line.
            if (c.openings[k].empty())
                EXPECT_TRUE(text.size() > 3 && text.compare(0, 3, " \r\n") == 0 && text[3] != 'O')
                    << k << "\n" << text.substr(0, 40);
            else
                EXPECT_EQ(text.substr(0, c.openings[k].size()), c.openings[k]) << k;
        }
    }
}

TEST_F(NstZrnRun, VersionAndUsage) {
    testsupport::RunResult r = zrn.run({"/VER"});
    ASSERT_TRUE(r.clean()) << r.err;
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.out, "\nNSTZRN.EXE  Version 2.31  04-17-98.\nShear-line post-processor of the Velmor nesting CAM"
                     "\nSlittig by M14 M15\nUsage : NSTZRN o_number\n");
    for (const char* help : {"--help", "-h"}) {
        r = zrn.run({help});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_NE(r.out.find("Usage: NstZrn"), std::string::npos) << r.out;
    }
    r = zrn.run({"twelve"});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("Usage: NstZrn"), std::string::npos) << r.err;
}

// Every fatal check of the machine ends the run with 3 after its message, before any program.
TEST_F(NstZrnRun, MachineChecks) {
    struct Case {
        const char* what;
        std::int32_t tableX, tableY, bladeX, bladeY, slitting;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {"table index 4", 2500000, 1525000, 1000000, 1000000, 100000, nullptr},
        {"table index 1", 1830000, 1400000, 1000000, 1000000, 100000, nullptr},
        {"a table one thousandth wider", 2500000, 1525001, 1000000, 1000000, 100000,
         "Illegal ZRN table size detected!!!"},
        {"a table of another width", 1830000, 1400001, 1000000, 1000000, 100000,
         "Illegal ZRN table size detected!!!"},
        {"blade index 3", 2500000, 1400000, 800000, 1250000, 100000, nullptr},
        {"a blade one thousandth longer", 2500000, 1400000, 800000, 1250001, 100000,
         "Illegal ZRN blade size detected!!!"},
        {"slitting step 0", 2500000, 1400000, 1000000, 1000000, 0, "Slitting length is not properly set!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job job = threePatterns();
        job.setup.table_x = c.tableX;
        job.setup.table_y = c.tableY;
        job.setup.blade_x = c.bladeX;
        job.setup.blade_y = c.bladeY;
        job.setup.slitting_length = c.slitting;
        ZrnRunner run;
        run.write(job);
        const testsupport::RunResult r = run.run({"1"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        if (!c.message) {
            EXPECT_EQ(r.exitCode, 1) << r.err;
            EXPECT_TRUE(run.hasProgram("ZRN01"));
        } else {
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            EXPECT_FALSE(run.hasProgram("ZRN01"));
        }
    }
}

TEST_F(NstZrnRun, MissingSettingsAndFiles) {
    Job job = threePatterns();
    zrn.write(job);
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_OUT");
    nstsettings::remove(nstsettings::Layer::User, "File Path", "FMS_OUT");
    testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("main   getenv FMS_OUT"), std::string::npos) << r.err;

    ZrnRunner noSetup;
    noSetup.write(job);
    std::filesystem::remove(noSetup.inst.host(noSetup.inst.folder("FMS_DATA") + "NSTSETUP.DAT"));
    r = noSetup.run();
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_NE(r.err.find("Can't read configuration data"), std::string::npos) << r.err;
}

// The record files: each failure names its file and ends the run with 3; programs already
// finished stay.
TEST_F(NstZrnRun, RecordFileFailures) {
    struct Case {
        const char* what;
        const char* file;  // written with these bytes
        std::string bytes; // empty: removed
        const char* message;
    };
    NsLocRecord location{};
    location.part = 1;
    const std::string oneLocation = fixtures::countedFile(std::vector<NsLocRecord>{location});
    const Case cases[] = {
        {"no patterns", "NSTPTRN.DAT", "", "O_PTRN   file open error"},
        {"a pattern file without count", "NSTPTRN.DAT", "\1\0", "O_PTRN   first record read error"},
        {"a short pattern file", "NSTPTRN.DAT", std::string("\2\0\0\0", 4) + std::string(128, '\0'),
         "R_PTRN   read error"},
        {"no part types", "NSTTMP.DAT", "", "O_TMP   file open error"},
        {"401 part types", "NSTTMP.DAT", fixtures::countedFile(std::vector<NsTmpRecord>(401)),
         "more than 400 part types"},
        {"no locations", "NSTLOC.DAT", "", "O_LOC   file open error"},
        {"one location of three", "NSTLOC.DAT", oneLocation, "R_LOC   read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrnRunner run;
        run.write(threePatterns());
        const std::string path = run.inst.folder("FMS_DATA") + c.file;
        if (c.bytes.empty())
            std::filesystem::remove(run.inst.host(path));
        else
            run.inst.writeFile(path, c.bytes);
        const testsupport::RunResult r = run.run({"1"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The short location file: the first pattern was finished before the second failed.
        EXPECT_EQ(run.hasProgram("ZRN01"), std::string(c.what) == "one location of three");
    }
}

// More placed parts than the table holds stop the run with a message naming the limit.
TEST_F(NstZrnRun, PlacedPartLimit) {
    Job job = metricJob();
    job.types = {PartTypeDesc{1.0, 1.0}};
    Pattern p;
    p.locations = {Location{1, 0.0, 0.0, 40, 25, 2.0, 2.0}};
    job.patterns = {p};
    zrn.write(job);
    testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("more than 999 placed parts"), std::string::npos) << r.err;

    job.patterns[0].locations = {Location{2, 0.0, 0.0}};
    zrn.write(job);
    r = zrn.run();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("names part type 2"), std::string::npos) << r.err;
}

// A failing thickness-code lookup ends the run with 3 without a program, after the system's text
// for the path.
TEST_F(NstZrnRun, ThicknessCodeLookupFailure) {
    Job job = threePatterns();
    job.setup.zrn_thickness_detector = 1;
    zrn.write(job);
    testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("NSARMAIN.TXT: No such file or directory"), std::string::npos) << r.err;
    EXPECT_FALSE(zrn.hasProgram("ZRN01"));

    job.nsarmain = "0 METRIC\r\n45 OFF\r\n";
    zrn.write(job);
    r = zrn.run();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(zrn.program("ZRN01").find("\r\n/M45\r\n/M33\r\n"), std::string::npos);
}

// FNCONF.DAT that cannot be read: a plain shear goes on with zeros; an L-shear takes lengths from
// it and stops.
TEST_F(NstZrnRun, UnreadableFnconf) {
    Job job = threePatterns();
    job.fnconf.reset();
    zrn.write(job);
    testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("NSTZRN - fail to read FNCONF.DAT."), std::string::npos) << r.err;
    EXPECT_TRUE(zrn.hasProgram("ZRN01"));

    ZrnRunner lshear;
    job.model = "ZRS2500L";
    job.machineTableX = 2500.0;
    job.machineTableY = 1400.0;
    lshear.write(job);
    r = lshear.run();
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("NSTZRN - fail to read FNCONF.DAT."), std::string::npos) << r.err;
    EXPECT_FALSE(lshear.hasProgram("ZRN01"));
}

// The unloading layout past its limit: both messages, and the run goes on with no locations.
TEST_F(NstZrnRun, UnloadingLayoutPastItsLimit) {
    Job job = threePatterns();
    job.setup.zrn_unloader = 2;
    job.layout = "501\n";
    zrn.write(job);
    const testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Number of unloading location data exceeds the maximum"), std::string::npos);
    EXPECT_NE(r.err.find("ZRNPOST faital error: Unable to load unloading layout!!!"), std::string::npos);
    EXPECT_TRUE(zrn.hasProgram("ZRN03"));
}

// Pattern names: padding blanks are not part of the file name; a name that is not a bare file
// name is refused before anything is written outside the output folder.
TEST_F(NstZrnRun, PatternNames) {
    Job job = threePatterns();
    job.patterns[0].name = "AB   ";
    zrn.write(job);
    testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(zrn.hasProgram("AB"));

    for (const char* name : {"..\\EVIL", "C:EVIL", "A/B", ".."}) {
        SCOPED_TRACE(name);
        job.patterns[0].name = name;
        ZrnRunner run;
        run.write(job);
        r = run.run();
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find("is not a file name"), std::string::npos) << r.err;
        EXPECT_FALSE(run.inst.fileExists(run.inst.folder("FMS_OUT") + "\\..\\EVIL.ZRN"));
    }
}

// The output folder is used whole, however long.
TEST_F(NstZrnRun, ALongOutputFolder) {
    Job job = threePatterns();
    job.setup.output_dir[0] = '\0';
    // The longest name the configuration's field holds (41 characters and its end).
    std::strcpy(job.setup.output_dir, "SUBFOLDER-OF-THE-OUTPUT-FOLDER-OF-A-SHEAR");
    zrn.write(job);
    const std::string folder = zrn.outFolder() + job.setup.output_dir + "\\";
    ASSERT_GT((folder + "ZRN01.ZRN").size(), 60u);
    zrn.inst.writeFile(folder + "keep", "");
    const testsupport::RunResult r = zrn.run();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(zrn.inst.fileExists(folder + "ZRN01.ZRN"));
}

// A shear job as an installation holds it: the output subfolder of the configuration, twelve
// blanks of one array; every blank is released once with its part code.
TEST_F(NstZrnRun, TwelveBlanksIntoTheOutputSubfolder) {
    Job job = metricJob();
    std::strcpy(job.setup.output_dir, "SHEAR");
    job.types = {PartTypeDesc{300.0, 200.0, 7}};
    Pattern p;
    p.name = "BLANKS12";
    p.locations = {Location{1, 200.0, 200.0, 4, 3, 300.0, 200.0}};
    job.patterns = {p};
    zrn.write(job);
    const std::string folder = zrn.outFolder() + "SHEAR\\";
    zrn.inst.writeFile(folder + "keep", "");
    const testsupport::RunResult r = zrn.run({"1"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    ASSERT_TRUE(zrn.inst.fileExists(folder + "BLANKS12.ZRN"));
    const std::string text = lfText(zrn.inst.readFile(folder + "BLANKS12.ZRN"));
    EXPECT_EQ(text.substr(0, 8), " \nO0001\n");
    int releases = 0;
    for (std::size_t at = text.find("M67\n"); at != std::string::npos; at = text.find("M67\n", at + 1))
        ++releases;
    EXPECT_EQ(releases, 12) << text;
}

// A pattern without placed parts still gets its program: the header and an end.
TEST_F(NstZrnRun, APatternWithoutParts) {
    Job job = threePatterns();
    job.patterns[1].locations.clear();
    zrn.write(job);
    const testsupport::RunResult r = zrn.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(lfText(zrn.program("ZRN02")), " \n/M33\nM80\nG92X250000Y140000\nG50\n");
    EXPECT_TRUE(zrn.hasProgram("ZRN03"));
}

// An L-shear with repetition byte 0 reads the total repositioning of the pattern's G-code program:
// 50 mm of G25/G27 shift the front cut by a correction of 5000; with the byte set it is not read.
TEST_F(NstZrnRun, LshearTotalRepositioning) {
    Job job = threePatterns();
    job.patterns.resize(1);
    job.patterns[0].locations = {Location{1, 500.0, 200.0}};
    job.model = "ZRS2500L";
    job.machineTableX = 2500.0;
    job.machineTableY = 1400.0;
    struct Case {
        int repetition;
        const char* frontCut;
    };
    for (const Case& c : {Case{0, "\nG70X145000\nG106X-105000M200\n"}, Case{1, "\nG70X150000\nG106X-100000M200\n"}}) {
        SCOPED_TRACE(c.repetition);
        job.head.blank_nesting = static_cast<std::int8_t>(c.repetition);
        zrn.write(job);
        zrn.inst.writeFile(zrn.outFolder() + "ZRN01.GCD", "G90X100.Y100.\nG25X30.\nG90X10.\nG27X20.Y5.\n");
        const testsupport::RunResult r = zrn.run();
        ASSERT_EQ(r.exitCode, 1) << r.err;
        const std::string text = lfText(zrn.program("ZRN01"));
        EXPECT_NE(text.find(c.frontCut), std::string::npos) << text;
    }
}
