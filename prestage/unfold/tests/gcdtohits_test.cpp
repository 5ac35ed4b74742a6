// GcdToHits as the outside programs run it: its golden suite (every folder of tests/golden-hits/
// one behaviour), the list loop, the per-part keys and the failure reports.
#include "prestage/unfold/tests/hitsrun.h"
#include "prestage/unfold/tests/unfoldrun.h"

#include "datalib/nstoolasin.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace golden = testsupport::golden;

namespace {

const std::string kHitsSuite = NST_SOURCE_DIR "/prestage/unfold/tests/golden-hits";

void expectShownHits(const std::vector<std::string>& messages, const std::string& err) {
    for (const std::string& m : messages)
        EXPECT_NE(err.find(m), std::string::npos) << "message \"" << m << "\" not shown:\n" << err;
}

TEST(GcdToHitsGolden, EveryCaseMatches) {
    for (const golden::Case& c :
         golden::cases(kHitsSuite, {"in.gcd", "setup.txt", "expected.txt"})) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(golden::complete(c));
        hitstest::Setup setup;
        int exitCode = 1;
        std::vector<std::string> messages;
        std::string error;
        ASSERT_TRUE(hitstest::readSetup(c.file("setup.txt"), setup, exitCode, messages, error))
            << error;
        hitstest::HitsRun run(setup);
        run.addPart("PART", golden::readFile(c.file("in.gcd")));
        run.writeList({{"PART"}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, exitCode) << r.err;
        expectShownHits(messages, r.err);
        if (messages.empty()) {
            EXPECT_EQ(r.err, "");
        }
        const std::optional<std::string> prc = run.prc("PART");
        ASSERT_TRUE(prc.has_value()) << "no hit list written";
        EXPECT_EQ(unfoldtest::sourceInvariantProblem(*prc), "");
        EXPECT_TRUE(golden::matches(c, "expected.txt", hitstest::readable(*prc)));
    }
}

// The items of the first line of a pattern as "code=value" text, from the readable form.
std::string firstLineOf(const std::string& prc, const std::string& pattern) {
    const std::string text = hitstest::readable(prc);
    const std::size_t at = text.find("pattern=" + pattern + " ");
    if (at == std::string::npos)
        return {};
    return text.substr(at, text.find('\n', at) - at);
}

TEST(GcdToHits, ListsWithoutPunchEntriesWriteNothing) {
    for (const std::vector<hitstest::Entry>& entries :
         {std::vector<hitstest::Entry>{}, std::vector<hitstest::Entry>{{"PART", 'L'}}}) {
        hitstest::HitsRun run;
        run.addPart("PART", "T1X10.Y10.\nG50\n");
        run.writeList(entries);
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_FALSE(run.prc("PART").has_value());
    }
}

// The same path twice in a row is converted once: the second entry's rotation index would add a
// quarter turn to the NonAiToAi offset of tool 20 (an index tool).
TEST(GcdToHits, APathRepeatedInARowIsConvertedOnce) {
    struct Case {
        std::vector<hitstest::Entry> entries;
        const char* angle;
    };
    const Case cases[] = {
        {{{"PARTA", 'P', -1}, {"PARTA", 'P', 1}}, "15=30000 "},
        {{{"PARTA", 'P', -1}, {"OTHER", 'P', -1}, {"PARTA", 'P', 1}}, "15=120000 "},
        // An 'L' entry between is no converted entry.
        {{{"PARTA", 'P', -1}, {"PARTA", 'L', -1}, {"PARTA", 'P', 1}}, "15=30000 "},
    };
    for (const Case& c : cases) {
        hitstest::HitsRun run;
        run.addPart("PARTA", "T20X10.Y10.\nG50\n");
        run.addPart("OTHER", "T1X10.Y10.\nG50\n");
        run.installation().writeFile(run.installation().folder("FMS_TEMP") + "NonAiToAi.DAT",
                                     "*c:\\ktv9r\\inp\\parta.gcd\n20 30000\n");
        run.writeList(c.entries);
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        ASSERT_TRUE(run.prc("PARTA").has_value());
        EXPECT_NE(firstLineOf(*run.prc("PARTA"), "2").find(c.angle), std::string::npos)
            << firstLineOf(*run.prc("PARTA"), "2");
    }
}

// The rotation index cuts the TOOLASIN and NonAiToAi keys to five characters, not the paths of
// the program and its tool file.
TEST(GcdToHits, RotationIndexCutsTheKeys) {
    for (int rotation : {-1, 0}) {
        hitstest::HitsRun run;
        run.addPart("LONGNAME", "T8X10.Y10.\nG50\n");
        NsToolAsinHead head{};
        std::strcpy(head.part_path, "C:LONGN");
        head.count = 1;
        NsToolAsinRecord record{};
        record.tool_no = 8;
        record.new_tool = 14;
        record.angle_key = kNsToolAsinAnyAngle;
        run.installation().writeFile(run.installation().folder("FMS_DATA") + "TOOLASIN.DAT",
                                     fixtures::bytesOf(head) + fixtures::bytesOf(record));
        run.writeList({{"LONGNAME", 'P', rotation}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        ASSERT_TRUE(run.prc("LONGNAME").has_value());
        EXPECT_NE(firstLineOf(*run.prc("LONGNAME"), "2").find(rotation < 0 ? "37=8" : "37=14"),
                  std::string::npos)
            << rotation << ": " << firstLineOf(*run.prc("LONGNAME"), "2");
    }
}

TEST(GcdToHits, FailedPartsEndTheRun) {
    {
        // A missing tool file: the run ends; the part before keeps its hit list.
        hitstest::HitsRun run;
        run.addPart("FIRST", "T1X10.Y10.\nG50\n");
        run.writeList({{"FIRST"}, {"MISSING"}, {"FIRST", 'P', 0}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find("G to SRC - fail to read tools fro part GMT."), std::string::npos)
            << r.err;
        EXPECT_TRUE(run.prc("FIRST").has_value());
    }
    {
        hitstest::Setup setup;
        setup.toolFileUnit = 'E';
        hitstest::HitsRun run(setup);
        run.addPart("PART", "T1X10.Y10.\nG50\n");
        run.writeList({{"PART"}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_NE(r.err.find("UNITS INCONSISTANT IN HEADER AND MACHINE"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("The part program could not be converted: C:PART\n"),
                  std::string::npos)
            << r.err;
    }
}

// A list cut in the middle of its last record has lost that part: the run ends with 3, naming
// the list, and converts nothing of it.
TEST(GcdToHits, AListCutInARecordIsRefused) {
    hitstest::HitsRun run;
    run.addPart("FIRST", "T1X10.Y10.\nG50\n");
    run.addPart("SECOND", "T1X20.Y10.\nG50\n");
    run.writeList({{"FIRST"}, {"SECOND"}});
    testsupport::Installation& inst = run.installation();
    const std::string list = inst.folder("FMS_TEMP") + "NSTSRLST.DAT";
    const std::string bytes = inst.readFile(list);
    inst.writeFile(list, bytes.substr(0, bytes.size() - 10));
    const testsupport::RunResult r = run.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find(list + ": broken file (" + std::to_string(bytes.size() - 10) +
                         " bytes, the last record ends early)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(run.prc("FIRST").has_value());
    EXPECT_FALSE(run.prc("SECOND").has_value());
}

// Numbered errors and stops: exit 3 and the report with the text of GCODE.ERR, the block, the
// macro line and the part's name.
TEST(GcdToHits, ErrorsAreReported) {
    struct Case {
        const char* program;
        bool kalder;
        int exitCode;
        const char* shown;
    };
    const Case cases[] = {
        {"X10.Y10.\nG50\n", false, 3,
         "G-code error 307\nNo tool for the hit\nLine 1\nMacro line 0\n"
         "The part program could not be converted: C:PART\n"},
        {"T1X10.Y10.A0\nG50\n", false, 3,
         "G-code error 184\nLine memory number out of range\nLine 1\n"},
        {"T1X10.Y10.\nB4\nG50\n", false, 3, "G-code error 320\nLine memory empty\nLine 2\n"},
        {"T1C45.X10.Y10.\nG50\n", false, 3, "G-code error 324\n"},
        {"T1M12\nX10.Y10.\nX30.Y10.\nM13\nG50\n", false, 3,
         "G-code error 147\nPitch too long\nLine 3\n"},
        {"T1M12\nX10.Y10.\nX30.Y10.\nM13\nG50\n", true, 1, nullptr},
        {"T1X10.Y10.\nG02X20.Y10.R5.\nG50\n", false, 3, "\nUnsupported G-code 2"},
        {"T1X10.Y10.\nG170\nG50\n", false, 3,
         "\nFound Wheel Tool G code while Wheel Tool M code is not specified. G code: 170."},
        // G81's words: I, P and Q required (5); a code list of four two-digit groups from the
        // left, each 0-10 or 99 (4); J only after four codes; eight digits at most (3).
        {"T1\nG81X20.Y20.P1.Q1.\nG50\n", false, 3, "G-code error 5\nWord missing\nLine 2\n"},
        {"T1\nG81X20.Y20.I1020304P1.\nG50\n", false, 3, "G-code error 5\n"},
        {"T1\nG81X20.Y20.I5P1.Q1.\nG50\n", false, 3, "G-code error 4\nMarking code wrong\n"},
        {"T1\nG81X20.Y20.I11000000P1.Q1.\nG50\n", false, 3, "G-code error 4\n"},
        {"T1\nG81X20.Y20.I1020300J1000000P1.Q1.\nG50\n", false, 3, "G-code error 4\n"},
        {"T1\nG81X20.Y20.I1020304J1000000K1P1.Q1.\nG50\n", false, 3, "G-code error 4\n"},
        {"T1\nG81X20.Y20.I100000000P1.Q1.\nG50\n", false, 3,
         "G-code error 3\nValue out of range\n"},
    };
    for (const Case& c : cases) {
        hitstest::Setup setup;
        setup.maxPitch = 5000;
        setup.kalder = c.kalder;
        hitstest::HitsRun run(setup);
        run.addPart("PART", c.program);
        run.writeList({{"PART"}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.program << r.err;
        if (c.shown)
            EXPECT_NE(r.err.find(c.shown), std::string::npos) << c.program << r.err;
        else
            EXPECT_EQ(r.err, "") << c.program;
    }
}

// The PAR file counts only when it is the tool file's machine (model, name and unit fields): its
// index tool 14 makes a C word on T14 valid; a PAR of another model leaves NST.PR, where 14 is no
// index tool.
TEST(GcdToHits, PartMachineFromTheParFileOnlyWhenItsFieldsMatch) {
    struct Case {
        const char* model;
        int exitCode;
    };
    for (const Case& c : {Case{"", 1}, Case{"xj1000", 1}, Case{"OTHER", 3}}) {
        hitstest::Setup setup;
        setup.parAutoIndex = 14;
        setup.parModel = c.model;
        hitstest::HitsRun run(setup);
        run.addPart("PART", "T14C45.X10.Y10.\nG50\n");
        run.writeList({{"PART"}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, c.exitCode) << c.model << r.err;
        if (c.exitCode == 3) {
            EXPECT_NE(r.err.find("G-code error 324"), std::string::npos) << r.err;
        }
    }
}

// Share mode is on only for "/SHARE" alone: then the unloader's last hit is kept and marked.
TEST(GcdToHits, ShareModeOnlyForTheExactOption) {
    struct Case {
        std::vector<std::string> args;
        bool kept;
    };
    const Case cases[] = {
        {{"/SHARE"}, true}, {{"/share"}, false}, {{"/SHARE", "x"}, false}, {{}, false}};
    for (const Case& c : cases) {
        hitstest::Setup setup;
        setup.unloader = 4;
        setup.args = c.args;
        hitstest::HitsRun run(setup);
        run.addPart("PART", "T1X10.Y10.\nX20.Y20.(LAST)\nG50\n");
        run.installation().writeFile(run.installation().folder("FMS_TEMP") + "PART.QVT", "");
        run.writeList({{"PART"}});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        ASSERT_TRUE(run.prc("PART").has_value());
        const std::string text = hitstest::readable(*run.prc("PART"));
        EXPECT_EQ(text.find("371=1") != std::string::npos, c.kept) << text;
        EXPECT_EQ(text.find("1=20000 2=20000") != std::string::npos, c.kept) << text;
    }
}

} // namespace
