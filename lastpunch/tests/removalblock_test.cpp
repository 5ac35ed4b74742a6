// The part-removal comment block: its lines for each device type and unit, byte for byte, its
// replacement on a second save, its tool text, its reading back (here and by the layout editor's
// comment reader), and the save driver around it: the line writer, device type 7's mark of the
// last cut, and what a failure leaves on disk.
#include "lastpunch/rewrite/rewrite.h"

#include "lastpunch/tests/lasthittest.h"
#include "ncshape/tests/fixture.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/lasthitprograms.h"
#include "testsupport/installation.h"
#include "unloadlayout/core/partgeometry.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using lasthittest::LastHitTest;

// Writes small programs to a temporary folder, runs the block writer, the reader or the whole save
// on them, and compares the resulting bytes. The writer takes its values from process-wide state,
// so armState and the metric flag must be set before it is called. Files are opened here by host
// path, while the functions under test get the Windows path of the same file. LastHitCoreSave
// builds on these helpers to drive SaveReleaseHitProgram, and a last fixture passes a written
// block through the interpreter to BuildPartGeometry.
class LastHitCoreRemovalBlock : public LastHitTest {
  protected:
    // A program file of the text (LF line ends); its Windows path.
    std::string program(const std::string& text, const std::string& name = "PART.GCD") {
        const std::string host = folder.path() + "/" + name;
        // Binary mode keeps the LF ends as given, so any CR found later was added by the code
        // under test. The temporary stream closes at the end of the statement, so the file is
        // complete before its path is handed out.
        std::ofstream(host, std::ios::binary) << text;
        return winpath::fromHost(host).value();
    }
    std::string bytes(const std::string& name = "PART.GCD") const {
        // Binary again, so that CR LF reaches the comparisons undisturbed.
        std::ifstream in(folder.path() + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines of the file from the first "(KZ_" line on, without line ends.
    std::vector<std::string> block(const std::string& name = "PART.GCD") const {
        std::vector<std::string> out;
        std::istringstream in(bytes(name));
        for (std::string line; std::getline(in, line);) {
            // getline removes only the LF; the CR has to go separately.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // Each line is tested on its own and with case, so scattered block lines would be
            // collected too, but a lower-case "(kz_" line would not show up.
            if (line.rfind("(KZ_", 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    // The block does not hold the two Y values as they are: KZ_ARM_Y is armYB and KZ_ARM_O is
    // armYB less armYA. With 8.25 and 12.5 that gives 12.50 and 4.25. The masks are written as
    // upper-case hexadecimal without a prefix, 0x2B as 2B.
    void armState(int deviceType, double offsetX, double offsetY, double armX, double armYA,
                  double armYB, unsigned long maskA, unsigned long maskB) {
        ProcessState& ps = CurrentProcessState();
        ps.deviceType = deviceType;
        ps.releaseHitOffsetX = offsetX;
        ps.releaseHitOffsetY = offsetY;
        ps.armX = armX;
        ps.armYA = armYA;
        ps.armYB = armYB;
        ps.cupMaskA = maskA;
        ps.cupMaskB = maskB;
    }

    testsupport::TempFolder folder;
};

TEST_F(LastHitCoreRemovalBlock, InchDeviceType6WritesEightLinesAfterTheLastHits) {
    armState(6, 2.5, 0.75, 30.25, 8.25, 12.5, 0x2B, 0);
    const std::string path = program("G92X10.Y10.\nX1.000Y2.000T305C45.00(LAST2)\nG50\n");
    ASSERT_EQ(WritePartRemovalBlock(path), 0);
    // Inch values are written unscaled, the offsets with three decimals and the arm values with
    // two.
    EXPECT_EQ(block(), (std::vector<std::string>{
                           "(KZ_PARTRELEASE_OFFSET_X 2.500)", "(KZ_PARTRELEASE_OFFSET_Y 0.750)",
                           "(KZ_PARTRELEASE_T 305)", "(KZ_ARM_X 30.25)", "(KZ_ARM_Y 12.50)",
                           "(KZ_ARM_O 4.25)", "(KZ_ARM_IA 2B)", "(KZ_ARM_IB 0)"}));
    // Text mode: every line ends in CR LF, the program's lines before the block unchanged.
    const std::string head = "G92X10.Y10.\r\nX1.000Y2.000T305C45.00(LAST2)\r\nG50\r\n";
    EXPECT_EQ(bytes().substr(0, head.size()), head);
}

TEST_F(LastHitCoreRemovalBlock, AMetricProgramWritesTenTimesTheHeldValues) {
    armState(5, 1.25, -0.3, 85, 29, 41, 0x3F, 0);
    // Switches the factor from 1 to 10, from held centimetres to millimetres: armX 85 becomes
    // 850.00, and the arm distance 41 - 29 = 12 becomes 120.00. Masks and tool text are not
    // scaled.
    CurrentApp().m_bMetric = 1;
    const std::string path = program("G92X100.Y100.\nX10.000Y20.000T12C90.00(LAST)\nG50\n");
    ASSERT_EQ(WritePartRemovalBlock(path), 0);
    // For T12C90.00 the tool text is 12C, where T305C45.00 gave 305: in both cases the three
    // characters after the T.
    EXPECT_EQ(block(), (std::vector<std::string>{
                           "(KZ_PARTRELEASE_OFFSET_X 12.500)", "(KZ_PARTRELEASE_OFFSET_Y -3.000)",
                           "(KZ_PARTRELEASE_T 12C)", "(KZ_ARM_X 850.00)", "(KZ_ARM_Y 410.00)",
                           "(KZ_ARM_O 120.00)", "(KZ_ARM_IA 3F)", "(KZ_ARM_IB 0)"}));
}

// The last-cut point and the program's box are the program's millimetres; the arm values and the
// limits centimetres.
TEST_F(LastHitCoreRemovalBlock, DeviceType7WritesTheArmLimitsAndTheHoldCodeInsteadOfTheTool) {
    armState(7, 0.5, 0.25, 30, 3, 8, 0x21, 0x1);
    CurrentApp().m_bMetric = 1;
    ProcessState& ps = CurrentProcessState();
    // Unlike the armState values above, these must not be multiplied by ten.
    ps.lastProgramPoint = Point(40, 100);
    ps.programMin = Point(0, 0);
    ps.programMax = Point(200, 150);
    ps.holdCode = 383;
    CurrentSuctionCupState().yMax = 50;
    CurrentSuctionCupState().yMin = 2;
    const std::string path = program("G92X100.Y100.\nG01X40.Y100.(LAST)\nG50\n");
    ASSERT_EQ(WritePartRemovalBlock(path), 0);
    // Seven lines are shared with the other device types. The tool line is left out, and the two
    // limits and the hold code come last, ten in all. A limit may be negative.
    EXPECT_EQ(block(), (std::vector<std::string>{
                           "(KZ_PARTRELEASE_OFFSET_X 5.000)", "(KZ_PARTRELEASE_OFFSET_Y 2.500)",
                           "(KZ_ARM_X 300.00)", "(KZ_ARM_Y 80.00)", "(KZ_ARM_O 50.00)",
                           "(KZ_ARM_IA 21)", "(KZ_ARM_IB 1)", "(KZ_L_TOP_LIMIT 470.00)",
                           "(KZ_L_BTM_LIMIT -110.00)", "(KZ_M383_M384 383)"}));
}

TEST_F(LastHitCoreRemovalBlock, TheToolTextIsTheLastLastHitLinesToolWithoutTheLabel) {
    // A tool counts only on a line with a last-hit label, so the T5 of the first row is passed
    // over and the placeholder xxx is written.
    struct Case {
        const char* name;
        const char* lines;
        const char* tool;
    } cases[] = {
        {"no last-hit line", "X1.Y1.T5\n", "(KZ_PARTRELEASE_T xxx)"},
        {"a one-digit tool before its label", "X1.000Y2.000T5(LAST)\n", "(KZ_PARTRELEASE_T 5)"},
        {"a blank after the tool", "X1.000Y2.000T42 (LAST)\n", "(KZ_PARTRELEASE_T 42)"},
        {"the last of several", "X1.Y1.T305(LAST)\nX2.Y1.T7(LAST2)\n", "(KZ_PARTRELEASE_T 7)"},
        {"a label line without a tool keeps the one before", "X1.Y1.T305(LAST)\n(LAST2)\n",
         "(KZ_PARTRELEASE_T 305)"}};
    armState(5, 0, 0, 0, 0, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row overwrites the same file, so no block of the row before is left in it.
        const std::string path = program(std::string("G92X10.Y10.\n") + c.lines + "G50\n");
        ASSERT_EQ(WritePartRemovalBlock(path), 0);
        // Guards the index below: the tool is the third line, after the two offsets.
        ASSERT_GE(block().size(), 3u);
        EXPECT_EQ(block()[2], c.tool);
    }
}

TEST_F(LastHitCoreRemovalBlock, ASecondSaveLeavesOneBlockAndALongLineWhole) {
    armState(5, 1, 1, 10, 2, 6, 1, 0);
    // 22 characters, 600 blanks and 6 more make 628, so reading lines in shorter fixed pieces
    // would tear this one apart.
    const std::string longLine = "X1.000Y2.000T305(LAST)" + std::string(600, ' ') + "(NOTE)";
    // The lower-case line plays an old block line that the save has to recognise regardless of
    // case.
    const std::string path = program("G92X10.Y10.\n" + longLine + "\n(kz_arm_x 99.00)\nG50\n");
    ASSERT_EQ(WritePartRemovalBlock(path), 0);
    // Changed arm and mask values tell the new block from a stale one.
    armState(5, 1, 1, 12, 2, 6, 3, 0);
    ASSERT_EQ(WritePartRemovalBlock(path), 0);
    const std::vector<std::string> lines = block();
    // Eight and not sixteen: the first block was replaced, not added to.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "(KZ_ARM_X 12.00)");
    EXPECT_EQ(lines[6], "(KZ_ARM_IA 3)");
    // The long line now runs straight into G50, so the lower-case line between them is gone. Only
    // this check can see that, as block() matches upper case.
    EXPECT_NE(bytes().find(longLine + "\r\nG50\r\n"), std::string::npos);
}

TEST_F(LastHitCoreRemovalBlock, ReadingBackGivesTheArmPositionAndTheMaskOfArmA) {
    struct Case {
        const char* name;
        int metric;
        double scale;
    } cases[] = {{"inch", 0, 1}, {"metric", 1, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        armState(5, 1, 1, 30.25, 8.25, 12.5, 0x2B, 0x5);
        CurrentApp().m_bMetric = c.metric;
        const std::string path = program("G92X10.Y10.\nX1.Y1.T5(LAST)\nG50\n");
        ASSERT_EQ(WritePartRemovalBlock(path), 0);
        // Clears what armState set, so that a mask found afterwards can only have come from the
        // file.
        CurrentProcessState().cupMaskA = 0;
        CurrentProcessState().cupMaskB = 0;
        double x = 0, ya = 0, yb = 0;
        // The reader answers 1 for success and 0 for failure, whereas the writer answers 0 and -1.
        ASSERT_EQ(ReadPartRemovalBlock(path, x, ya, yb), 1);
        EXPECT_NEAR(x, 30.25, 1e-5);
        // The block has no field for this value; it is worked out again. In metric, 125.00 - 42.50
        // = 82.50 mm, divided by ten gives 8.25.
        EXPECT_NEAR(ya, 8.25, 1e-5);
        EXPECT_NEAR(yb, 12.5, 1e-5);
        EXPECT_EQ(CurrentProcessState().cupMaskA, 0x2Bul);
        EXPECT_EQ(CurrentProcessState().cupMaskB, 0ul); // not read
    }
}

TEST_F(LastHitCoreRemovalBlock, AnAllZeroBlockOrNoneMovesNothingAndAMissingFileReadsNothing) {
    for (const std::string text :
         {"(KZ_ARM_X 0.00)\n(KZ_ARM_Y 0.00)\n(KZ_ARM_O 0.00)\n", "G92X10.Y10.\nG50\n"}) {
        // Distinct starting values show that the arguments are left untouched. An all-zero arm
        // position is treated like no block at all, and the result is still 1 because the file
        // could be read.
        double x = 1, ya = 2, yb = 3;
        EXPECT_EQ(ReadPartRemovalBlock(program(text), x, ya, yb), 1);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(ya, 2);
        EXPECT_EQ(yb, 3);
    }
    double x = 0, ya = 0, yb = 0;
    EXPECT_EQ(
        ReadPartRemovalBlock(winpath::fromHost(folder.path() + "/NONE.GCD").value(), x, ya, yb), 0);
}

TEST_F(LastHitCoreRemovalBlock, AMissingProgramIsNotCreated) {
    armState(5, 0, 0, 0, 0, 0, 0, 0);
    const std::string none = winpath::fromHost(folder.path() + "/NONE.GCD").value();
    EXPECT_EQ(WritePartRemovalBlock(none), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/NONE.GCD"));
    // The folder "no" does not exist, so the file cannot be opened for writing.
    EXPECT_EQ(
        WriteProgramLines(winpath::fromHost(folder.path() + "/no/where.GCD").value(), {"G50"}), -1);
}

TEST_F(LastHitCoreRemovalBlock, TheLineWriterTrimsEachLineAndEndsItAsText) {
    const std::string path = program("old content that must go\n");
    const std::string longLine = "X1.Y1.T5(" + std::string(400, 'N') + ")";
    // Covers trailing blanks, a tab, LF and CR LF at the end of a line. All are trimmed before a
    // single CR LF is added, so a line that brings its own end is not doubled, and an empty entry
    // stays as an empty line.
    ASSERT_EQ(WriteProgramLines(path, {"G92X10.Y10.  \n", "X1.Y1.T5\t", "", longLine, "G50\r\n"}),
              0);
    EXPECT_EQ(bytes(), "G92X10.Y10.\r\nX1.Y1.T5\r\n\r\n" + longLine + "\r\nG50\r\n");
}

// ---- the save ----

int markedCalls = 0;
// Reports the last cut as marked, without touching the file. A marker answers 1 for success, 0
// when the program cannot be read and -1 when it cannot be rewritten.
int markTheLastCut(const char*) {
    ++markedCalls;
    return 1;
}
int failToRead(const char*) {
    return 0;
}
int failToRewrite(const char*) {
    return -1;
}
// Host path of the file to delete. It is global because a marker is handed only the program's
// path, and that one is in Windows form.
std::string gRemovedOnMark;
int markAndLoseTheFile(const char* path) {
    // Deleting the file and still reporting success lets the save go on to the block, which then
    // fails because the block writer does not create a missing program.
    std::filesystem::remove(gRemovedOnMark);
    (void)path;
    return 1;
}

class LastHitCoreSave : public LastHitCoreRemovalBlock {
  protected:
    LastHitCoreSave() {
        program.SetProgram("G92X10.Y10.\nG90X1.Y1.T5\nG90X2.Y2.T299\nX3.\nG50\n");
        program.Punch(fixtures::PunchRecordSpec(1, 101, 1, 1).Tool(5));
        program.Punch(fixtures::PunchRecordSpec(3, 101, 3, 1).Tool(5));
        program.AddPart(0, 0, 10, 10);
        target = winpath::fromHost(folder.path() + "/OUT.GCD").value();
    }
    // The marker outlives the test, so it is reset here; null brings back the real one.
    ~LastHitCoreSave() override { SetLaserEndMarker(nullptr); }
    int save() { return SaveReleaseHitProgram(program.lines, program.geo, program.parts, target); }

    fixtures::LastHitProgram program;
    std::string target;
};

TEST_F(LastHitCoreSave, WithoutAnAssignedHitNothingIsWritten) {
    // A device type alone is not enough: with no hit assigned the save stops before creating the
    // target.
    CurrentProcessState().deviceType = 5;
    EXPECT_EQ(save(), -1);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/OUT.GCD"));
}

TEST_F(LastHitCoreSave, TheCommentBlockFollowsOnlyWithADeviceTypeAndThePlacedArm) {
    // Without this the save would answer -1, as in the test before.
    ASSERT_TRUE(program.Assign(0, 0, 0, true));
    struct Case {
        const char* name;
        int deviceType;
        bool armPlaced;
        bool block;
    } cases[] = {{"no device", 0, true, false},
                 {"the arm not placed", 5, false, false},
                 {"device and arm", 5, true, true}};
    // Each save starts again from program.lines and replaces the target, so the rows do not affect
    // one another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentProcessState().deviceType = c.deviceType;
        CurrentProcessState().armPlaced = c.armPlaced;
        ASSERT_EQ(save(), 0);
        EXPECT_EQ(block("OUT.GCD").size(), c.block ? 8u : 0u);
        // The dummy tool's line is never written.
        EXPECT_EQ(bytes("OUT.GCD").find("T299"), std::string::npos);
        // The assigned hit is written out in full with its tool and label as the last line before
        // G50.
        EXPECT_NE(bytes("OUT.GCD").find("X1.000Y1.000T5(LAST)\r\nG50\r\n"), std::string::npos);
    }
}

// Device type 7 keeps its hits; it is saved only when the last cut was marked and the block
// written.
TEST_F(LastHitCoreSave, DeviceType7IsSavedOnlyWithItsLastCutMarkedAndItsBlockWritten) {
    // No hit is assigned in this test, yet the first row succeeds; for device type 5 the same save
    // is refused.
    CurrentProcessState().deviceType = 7;
    CurrentProcessState().armPlaced = true;
    gRemovedOnMark = folder.path() + "/OUT.GCD";
    struct Case {
        const char* name;
        LaserEndMarker marker;
        int result;
        bool block;
    } cases[] = {{"marked", markTheLastCut, 0, true},
                 {"the program cannot be read again", failToRead, -1, false},
                 {"the program cannot be rewritten", failToRewrite, -1, false},
                 {"marked, but the block cannot be written", markAndLoseTheFile, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLaserEndMarker(c.marker);
        EXPECT_EQ(save(), c.result);
        // Seven shared lines plus two limits and the hold code. Zero also holds when the file is
        // missing, as after the last row, since block() then reads nothing.
        EXPECT_EQ(block("OUT.GCD").size(), c.block ? 7u + 3u : 0u);
    }
    // The real mark: the last cutting line gets "(LAST)".
    SetLaserEndMarker(nullptr);
    // Two cutting lines, so the check shows that only the second gets the label and that the block
    // follows G50 directly.
    program.lines = {"G92X10.Y10.", "G01X3.Y3.", "G01X4.Y3.", "G50"};
    ASSERT_EQ(save(), 0);
    EXPECT_NE(bytes("OUT.GCD").find("G01X4.Y3.(LAST)\r\nG50\r\n(KZ_PARTRELEASE_OFFSET_X"),
              std::string::npos)
        << bytes("OUT.GCD");
}

// The layout editor's comment reader takes the block back from the program the save wrote.
class LastHitCoreRemovalBlockReadBack : public nctest::NcTest {
  protected:
    // This fixture does not derive from LastHitTest, so it puts back the shared process state and
    // the layout run mode itself.
    ~LastHitCoreRemovalBlockReadBack() override {
        ResetProcessState();
        ResetLayoutRunMode();
    }
    GeometryScope geometry;
};

TEST_F(LastHitCoreRemovalBlockReadBack, TheLayoutEditorReadsTheValuesAndTheTool) {
    inch();
    // The program calls T305, so the machine file written below has to know that tool.
    tools = {nctest::tool(305, 'C', "OB", 300, 60, 0, 'A')};
    ProcessState& ps = CurrentProcessState();
    ps.deviceType = 6;
    ps.releaseHitOffsetX = 2.5;
    ps.releaseHitOffsetY = 0.75;
    ps.armX = 30.25;
    ps.armYA = 8.25;
    ps.armYB = 12.5;
    ps.cupMaskA = 0x2B;
    const std::string path = inputFile("PART.GCD");
    inst.writeFile(path, "G92X10.Y10.\nX1.000Y2.000T305C45.00(LAST2)\nG50\n");
    // The block must be in the file before the interpreter analyses it, because the values travel
    // as comments of the program.
    ASSERT_EQ(WritePartRemovalBlock(path), 0);
    inst.writeFile(NcMachineFilePath(path), machineFile());
    NcShapeLib interpreter;
    ASSERT_EQ(interpreter.AnalyzeGCode(path.c_str()), 1) << ::testing::PrintToString(sink.texts());
    StructureLibrary library;
    Structure outlines("P");
    KzInfo kz;
    // Success is 0 here, but 1 for AnalyzeGCode above.
    ASSERT_EQ(BuildPartGeometry(interpreter, library, outlines, kz), 0);
    EXPECT_DOUBLE_EQ(kz.offsetX, 2.5);
    EXPECT_DOUBLE_EQ(kz.offsetY, 0.75);
    EXPECT_DOUBLE_EQ(kz.armX, 30.25);
    // The block carries the upper arm position and the distance, so armY is the 12.5 of armYB and
    // armO is 12.5 - 8.25 = 4.25; armYA itself is not handed over.
    EXPECT_DOUBLE_EQ(kz.armY, 12.5);
    EXPECT_DOUBLE_EQ(kz.armO, 4.25);
    EXPECT_EQ(kz.lastHitTool, 305);
}

} // namespace
