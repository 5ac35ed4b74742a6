// The laser build: its golden suite (every folder of tests/golden-laser/ one behaviour, run
// through BeamUnfold) and the program's process tests.
#include "prestage/unfold/tests/beamrun.h"
#include "prestage/unfold/tests/unfoldrun.h"

#include "datalib/tools/sourceform.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace golden = testsupport::golden;

namespace {

// Checks BeamUnfold from the outside: the tests write part programs and set-up files, run the
// program and judge its exit code, its error output and the source it leaves. A source is turned
// into text by readable, and patterns and referencesOf reduce that text to short strings that can
// be compared whole. convertOne serves the tests that need a single part and no files beyond the
// set-up's; the others drive BeamRun themselves. A conversion that succeeds ends with exit code 1
// and a failed one with 3.
const std::string kLaserSuite = NST_SOURCE_DIR "/prestage/unfold/tests/golden-laser";

// Looks for each message anywhere in the error output, so neither their order nor further text
// around them matters.
void expectShown(const std::vector<std::string>& messages, const std::string& err) {
    for (const std::string& m : messages)
        EXPECT_NE(err.find(m), std::string::npos) << "message \"" << m << "\" not shown:\n" << err;
}

// patterns and referencesOf search this text for "pattern=" and " 1=", so they depend on the way
// format spells its fields.
std::string readable(const std::string& bytes) {
    std::string text;
    sourceform::format(bytes, text);
    return text;
}

TEST(BeamUnfoldGolden, EveryCaseMatches) {
    for (const golden::Case& c :
         golden::cases(kLaserSuite, {"in.gcd", "setup.txt", "expected.txt"})) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT leaves the whole test, so the cases after it are not run; a failed
        // EXPECT lets the loop go on to the next case.
        ASSERT_TRUE(golden::complete(c));
        beamtest::Setup setup;
        // Success is expected unless the set-up has an exit key, since readSetup leaves the value
        // alone without one.
        int exitCode = 1;
        std::vector<std::string> messages;
        std::string error;
        ASSERT_TRUE(beamtest::readSetup(c.file("setup.txt"), setup, exitCode, messages, error))
            << error;
        beamtest::BeamRun run(setup);
        run.addPart("PART", golden::readFile(c.file("in.gcd")));
        run.writeList({beamtest::BeamRun::partPath("PART")});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, exitCode) << r.err;
        expectShown(messages, r.err);
        // A case that expects no message must leave the error output empty, so an unforeseen
        // warning fails it.
        if (messages.empty()) {
            EXPECT_EQ(r.err, "");
        }
        const std::optional<std::string> source = run.source("PART");
        // The source is demanded whatever exit code the case expects, so a case for a failing
        // program also pins down what the conversion leaves behind.
        ASSERT_TRUE(source.has_value()) << "no source written";
        // An empty answer means that no invariant is broken. The check stands apart from the
        // comparison below, which only shows that the source equals the recorded text.
        EXPECT_EQ(unfoldtest::sourceInvariantProblem(*source), "");
        EXPECT_TRUE(golden::matches(c, "expected.txt", readable(*source)));
    }
}

// What a conversion of one part gives: the run and the source it left.
struct OnePart {
    testsupport::RunResult run;
    std::optional<std::string> source;
};

OnePart convertOne(const std::string& program, const beamtest::Setup& setup = {}) {
    beamtest::BeamRun run(setup);
    run.addPart("PART", program);
    run.writeList({beamtest::BeamRun::partPath("PART")});
    OnePart out;
    out.run = run.run();
    // The bytes are copied out here because the BeamRun, with the installation it owns, ends with
    // this function.
    out.source = run.source("PART");
    return out;
}

// The patterns of a source's lines, in order, as "27 27 28".
std::string patterns(const std::string& bytes) {
    std::string text = readable(bytes), out;
    // "pattern=" is eight characters long, so at + 8 is where the number starts, and it runs to
    // the next blank: "pattern=27 " gives "27". Without a blank, end is npos and substr takes the
    // rest of the text.
    for (std::size_t at = text.find("pattern="); at != std::string::npos;
         at = text.find("pattern=", at + 1)) {
        const std::size_t end = text.find(' ', at);
        out += (out.empty() ? "" : " ") + text.substr(at + 8, end - at - 8);
    }
    return out;
}

TEST(BeamUnfold, ConvertsEveryPartOfTheListOnceInARow) {
    beamtest::BeamRun run;
    run.addPart("FIRST", "G92 X1. Y1.\nG50\n");
    run.addPart("SECOND", "G92 X2. Y2.\nG50\n");
    const std::string first = beamtest::BeamRun::partPath("FIRST");
    // FIRST stands twice in a row to show that a repeated neighbour neither fails the list nor
    // keeps SECOND from being converted.
    run.writeList({first, first, beamtest::BeamRun::partPath("SECOND")});
    const testsupport::RunResult r = run.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_TRUE(run.source("FIRST").has_value());
    ASSERT_TRUE(run.source("SECOND").has_value());
    // X2. Y2. becomes 1=2000 2=2000, a thousand to the millimetre. FIRST's point would give 1000,
    // so this tells the second part's source from the first's.
    EXPECT_NE(readable(*run.source("SECOND")).find("1=2000 2=2000"), std::string::npos);
}

// A part that fails does not stop the list, but the list ends as failed (exit 3), also when the
// last part converted.
TEST(BeamUnfold, AnEarlierFailedPartFailsTheList) {
    beamtest::BeamRun run;
    run.addPart("BAD", "G138\nG50\n");
    run.addPart("GOOD", "G92 X2. Y2.\nG50\n");
    run.writeList({beamtest::BeamRun::partPath("BAD"), beamtest::BeamRun::partPath("GOOD")});
    const testsupport::RunResult r = run.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("Unsupported G-code 138"), std::string::npos) << r.err;
    ASSERT_TRUE(run.source("GOOD").has_value());
    // 27 is the pattern of the G92 reference point and 28 that of the program end, so GOOD was
    // converted in full after BAD had failed.
    EXPECT_EQ(patterns(*run.source("GOOD")), "27 28");
}

// A list cut in the middle of its last record has lost that part: the parts before are
// converted, but the run fails, naming the list.
TEST(BeamUnfold, AListCutInARecordFailsTheRun) {
    beamtest::BeamRun run;
    run.addPart("FIRST", "G92 X1. Y1.\nG50\n");
    run.addPart("SECOND", "G92 X2. Y2.\nG50\n");
    run.writeList({beamtest::BeamRun::partPath("FIRST"), beamtest::BeamRun::partPath("SECOND")});
    testsupport::Installation& inst = run.installation();
    const std::string list = inst.folder("FMS_TEMP") + "NSTSRLST.DAT";
    const std::string bytes = inst.readFile(list);
    // Ten bytes less leave the first record whole and the second begun but incomplete, which
    // differs from a list that simply holds one part.
    inst.writeFile(list, bytes.substr(0, bytes.size() - 10));
    const testsupport::RunResult r = run.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find(list + ": broken file (the last record ends early)"), std::string::npos)
        << r.err;
    EXPECT_TRUE(run.source("FIRST").has_value());
    EXPECT_FALSE(run.source("SECOND").has_value());
}

TEST(BeamUnfold, EmptyListFailsAndVersionBannerAnswersOne) {
    beamtest::BeamRun run;
    // Without paths the list file is still written, with no bytes in it, so this run meets an
    // empty list and not a missing one.
    run.writeList({});
    testsupport::RunResult r = run.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 3);

    // The banner answers 1, the same code as a successful conversion, while --help below answers
    // 0.
    r = run.run({"/ver"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Version 0.34"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("03-17-1993"), std::string::npos) << r.out;

    r = run.run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage: BeamUnfold"), std::string::npos) << r.out;

    // The list is still empty and gives exit code 3 by itself, so it is the message that shows the
    // missing FNCONF.DAT to be the cause.
    std::filesystem::remove(
        run.installation().host(run.installation().folder("FMS_DATA") + "FNCONF.DAT"));
    r = run.run();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("BeamUnfold - Fnconf.dat read error"), std::string::npos) << r.err;
}

// The machine kind option: /M3 makes every macro definition define-only (its lines are stored,
// not run); /M6 is not a laser machine kind and changes nothing.
TEST(BeamUnfold, MachineKindOption) {
    // The G92 line lies inside the macro definition between U1 and V1. Where the definition also
    // runs, the line gives pattern 27; where it is only stored, the 28 of G50 is all that is left.
    const std::string program = "U1\nG92 X7. Y7.\nV1\nG50\n";
    struct Row {
        std::vector<std::string> options;
        std::string patterns;
    };
    // The /m3 row shows that the letter's case doesn't matter, and the last row that /M6 does not
    // undo an /M3 given before it.
    for (const Row& row : {Row{{}, "27 28"}, Row{{"/M3"}, "28"}, Row{{"/m3"}, "28"},
                           Row{{"/M6"}, "27 28"}, Row{{"/M3", "/M6"}, "28"}}) {
        SCOPED_TRACE(row.options.empty() ? "none" : row.options.back());
        beamtest::Setup setup;
        setup.options = row.options;
        const OnePart r = convertOne(program, setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        ASSERT_TRUE(r.source.has_value());
        EXPECT_EQ(patterns(*r.source), row.patterns);
    }
}

// Twenty-five reference points and the program end: which of them reach the source.
std::string numberedProgram(const std::string& line7) {
    std::string program;
    for (int n = 1; n <= 25; ++n)
        program += n == 7 ? line7 : "G92 X" + std::to_string(n) + ". Y0.\n";
    return program + "G50\n";
}

// Gives the X values in whole millimetres: " 1=7000" becomes 7, as atoi starts after the three
// characters and stops at the first non-digit. The leading blank keeps the search from matching
// the end of a field such as 11=.
std::string referencesOf(const std::string& bytes) {
    std::string text = readable(bytes), out;
    for (std::size_t at = text.find(" 1="); at != std::string::npos; at = text.find(" 1=", at + 1))
        out += (out.empty() ? "" : " ") + std::to_string(std::atoi(text.c_str() + at + 3) / 1000);
    return out;
}

TEST(BeamUnfold, UnloadingDropsTheLastPartOrTheLinesFromTheSheetOffset) {
    const std::string temp = "C:\\KTV9R\\FMS\\TEMP\\";
    struct Row {
        const char* what;
        std::string line7;
        // Whether an empty PART.QVT is put into the temporary folder. Its presence alone counts:
        // in the row without it, neither the (LAST) mark nor the .SE file drops a line.
        bool qvt;
        std::string se; // <part>.SE, empty: none
        // Go into the set-up and configuration records. With 4 and 2 the line marked (LAST) stays
        // in the source, while the .SE file still works.
        std::uint8_t unloader, kzType;
        std::string references;
    };
    const std::string all = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25";
    const std::string without7 = "1 2 3 4 5 6 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25";
    const Row rows[] = {
        {"(LAST) dropped", "G92 X7. Y0. (last)\n", true, "", 0, 0, without7},
        {"no unloading file: nothing dropped", "G92 X7. Y0. (LAST)\n", false, "20,0\n", 0, 0, all},
        {"the .SE line on dropped", "G92 X7. Y0.\n", true, "20,0\n", 0, 0,
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
        {"ZE-V on unloader 4 does not look for (LAST)", "G92 X7. Y0. (LAST)\n", true, "20,0\n", 4,
         2, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19"},
        {"no .SE file drops nothing", "G92 X7. Y0.\n", true, "", 0, 0, all},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        beamtest::Setup setup;
        setup.unloader = row.unloader;
        setup.kzType = row.kzType;
        beamtest::BeamRun run(setup);
        run.addPart("PART", numberedProgram(row.line7));
        if (row.qvt)
            run.installation().writeFile(temp + "PART.QVT", "");
        if (!row.se.empty())
            run.installation().writeFile(beamtest::BeamRun::partPath("PART") + ".SE", row.se);
        run.writeList({beamtest::BeamRun::partPath("PART")});
        const testsupport::RunResult r = run.run();
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 1) << r.err;
        ASSERT_TRUE(run.source("PART").has_value());
        EXPECT_EQ(referencesOf(*run.source("PART")), row.references);
        // The program end stays in every case.
        EXPECT_EQ(patterns(*run.source("PART")).substr(patterns(*run.source("PART")).size() - 2),
                  "28");
    }
}

TEST(BeamUnfold, LinesOfTheExclusionFilesAreNotConverted) {
    beamtest::BeamRun run;
    run.addPart("PART", "G92 X1. Y0.\nG92 X2. Y0.\nG92 X3. Y0.\nG50\n");
    // PART.dat names the exclusion files, one path to a line. MISSING.TXT is not created, so the
    // test also shows that an absent file is passed over and the next one still read.
    run.installation().writeFile(beamtest::BeamRun::partPath("PART") + ".dat",
                                 "C:\\KTV9R\\INP\\MISSING.TXT\r\nC:\\KTV9R\\INP\\EXCL.TXT\r\n");
    // A line is left out when the whole of it matches. "G92 X2. Y0." equals the second line and
    // drops it; "G92 X3." is only the start of the third and drops nothing, so 1 and 3 remain.
    run.installation().writeFile("C:\\KTV9R\\INP\\EXCL.TXT", "G92 X2. Y0.\r\nG92 X3.\r\n");
    run.writeList({beamtest::BeamRun::partPath("PART")});
    const testsupport::RunResult r = run.run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;
    ASSERT_TRUE(run.source("PART").has_value());
    EXPECT_EQ(referencesOf(*run.source("PART")), "1 3");
}

// Reading ends after "G50", "G10" or "%" when no comment is left open.
TEST(BeamUnfold, ReadingEndsAfterTheProgramEnd) {
    struct Row {
        std::string program, references;
    };
    // In the last row the % line lies within the comment opened on the line before, so it ends
    // nothing and the point after the comment is still read.
    for (const Row& row :
         {Row{"G92 X1. Y0.\n%\nG92 X2. Y0.\n", "1"}, Row{"G92 X1. Y0.\nG10 P1\nG92 X2. Y0.\n", "1"},
          Row{"G92 X1. Y0. (open\n% still open\nclosed)\nG92 X2. Y0.\nG50\n", "1 2"}}) {
        SCOPED_TRACE(row.program);
        const OnePart r = convertOne(row.program);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        ASSERT_TRUE(r.source.has_value()) << r.run.err;
        EXPECT_EQ(referencesOf(*r.source), row.references);
    }
}

// Numbered errors of the laser build and the report of messages 11-14 of NSTERROR.MSG.
TEST(BeamUnfold, ErrorsAreNumberedAndReported) {
    struct Row {
        const char* what;
        std::string program;
        std::string controller;
        // A piece of the error output, looked for anywhere in it; rows that include the "Line"
        // text pin down the reported line as well.
        std::string shown;
    };
    const Row rows[] = {
        {"G81 without I", "G81 X1. Y1. P1. Q1.\n", "FS100", "G-code error 5\nLine 1\n"},
        {"G81 without Q", "G81 I1000000 P1.\n", "FS100", "G-code error 5\n"},
        {"a list of nine digits", "G81 I123456789 P1. Q1.\n", "FS100", "G-code error 3\n"},
        {"group 15", "G81 I1150000 P1. Q1.\n", "FS100", "G-code error 4\n"},
        {"a code after an empty group", "G81 I1000001 P1. Q1.\n", "FS100", "G-code error 4\n"},
        {"J without four codes in I", "G81 I1020000 J1000000 P1. Q1.\n", "FS100",
         "G-code error 4\n"},
        {"K without eight codes", "G81 I1020304 K1000000 P1. Q1.\n", "FS100", "G-code error 4\n"},
        {"A6 on an FS machine", "G92 X0. Y0.\nA6 G01 X1.\n", "FS100",
         "G-code error 184\nLine 2\nMacro line 0\n"},
        {"A0", "A0 G01 X1.\n", "FS100", "G-code error 184\n"},
        {"G138", "G138\n", "FS100", "\nUnsupported G-code 138"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        beamtest::Setup setup;
        setup.controller = row.controller;
        // G50 gives each program a regular end, so the row's own line is the one thing that can
        // fail.
        const OnePart r = convertOne(row.program + "G50\n", setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 3);
        EXPECT_NE(r.run.err.find(row.shown), std::string::npos) << r.run.err;
        EXPECT_NE(
            r.run.err.find("The part program could not be converted: C:\\KTV9R\\INP\\PART.GCD"),
            std::string::npos)
            << r.run.err;
    }
}

// The report shows beside the error's number the text GCODE.ERR holds for it, on its own line;
// a number without a text there is shown alone.
TEST(BeamUnfold, ErrorsShowTheirTextOfGcodeErr) {
    struct Row {
        const char* what;
        std::string program;
        std::string shown;
    };
    const Row rows[] = {
        {"an error with its text", "G81 X1. Y1. P1. Q1.\n",
         "G-code error 5\nWord missing\nLine 1\n"},
        {"an error without a text", "G81 I123456789 P1. Q1.\n", "G-code error 3\nLine 1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        beamtest::Setup setup;
        setup.files = {
            {"C:\\KTV9R\\BIN\\GCODE.ERR", fixtures::gcodeErrBytes({{5, "Word missing"}})}};
        const OnePart r = convertOne(row.program + "G50\n", setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 3);
        EXPECT_NE(r.run.err.find(row.shown), std::string::npos) << r.run.err;
    }
}

// The E word is a condition line (pattern 315) only when the tool file's controller is an FS one;
// the FS lines themselves follow the current machine.
TEST(BeamUnfold, EWordOnlyForAnFsToolFile) {
    struct Row {
        std::optional<std::string> toolFileController;
        std::string patterns;
    };
    // The current machine is FS100 in both rows, and without a value the tool file has the same
    // controller. With LC10 in the tool file only the leading 315 of the E word goes; the other
    // patterns stay as they are.
    for (const Row& row : {Row{std::nullopt, "315 316 48 331 303 331 48 28"},
                           Row{std::string("LC10"), "316 48 331 303 331 48 28"}}) {
        SCOPED_TRACE(row.toolFileController.value_or("FS100"));
        beamtest::Setup setup;
        setup.toolFileController = row.toolFileController;
        const OnePart r = convertOne("M100 E5\nG111 X1. Y1. I5.\nM101\nG50\n", setup);
        ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
        EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
        ASSERT_TRUE(r.source.has_value());
        EXPECT_EQ(patterns(*r.source), row.patterns);
    }
}

TEST(BeamUnfold, ToolFileOfTheOtherUnit) {
    beamtest::Setup setup;
    // The machine stays in millimetres, as inch is false by default, so the E in the tool file's
    // head is what sets the two at odds.
    setup.toolFileUnit = 'E';
    const OnePart r = convertOne("G92 X1. Y1.\nG50\n", setup);
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 3);
    EXPECT_NE(r.run.err.find("UNITS INCONSISTENT IN HEADER AND MACHINE"), std::string::npos)
        << r.run.err;
    EXPECT_NE(r.run.err.find("The part program could not be converted: C:\\KTV9R\\INP\\PART.GCD\n"),
              std::string::npos)
        << r.run.err;
    // The clash has a message of its own and must not bring a numbered error as well.
    EXPECT_EQ(r.run.err.find("G-code error"), std::string::npos) << r.run.err;
}

} // namespace
