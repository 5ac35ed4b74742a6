// The path sort pass over the step files of step 1 into step 20: which program starts with which
// arguments, what its exit code makes of the pass, the AI sort copies and the hit mapping around
// the sort, with the recording stub standing for HitOrder, ToolOrder and HitMapper.
#include "postpro/zonepost/tests/zpfixture.h"

#include "testsupport/recordingstub.h"

using namespace zptest;
using namespace zonepost;

namespace {

using testsupport::StubAnswer;

class PathSortTest : public ZonePostTest {
  protected:
    // One line in step 1 of zone 1, clamp class 0, window 0, level 0; the loop at its start.
    void prepare() {
        start();
        ASSERT_EQ(breakLine("pattern=2: 1=400000 2=10000 37=107"), 0);
        ASSERT_EQ(fnCloseWfile(1, 0, SOURCE_BREAK_STEP), 0);
        zp.steps.numSeqLevels = 1;
        zp.steps.sortZone = 1;
        zp.steps.sortClamp = 0;
        zp.steps.sortWindow = 0;
        zp.steps.sortLevel = 0;
        // The clamp class the hit went to.
        int clamp = 0;
        while (clamp < kClampClasses &&
               fnGetFileInfo(1, clamp, 0, SOURCE_BREAK_STEP, 0)->lineCount <= 0)
            ++clamp;
        ASSERT_LT(clamp, kClampClasses);
        fnGetTmpSrcPath(from, 1, clamp, 0, SOURCE_BREAK_STEP, 0);
        fnGetTmpSrcPath(to, 1, clamp, 0, kSortedStep, 0);
        tools = zp.run.patternToolFile;
    }
    std::string from, to, tools;
};

TEST_F(PathSortTest, TheSortProgramAndItsAnswer) {
    struct Case {
        const char* what;
        int pathSortFlag;
        const char* program; // the stub's name (the start is logged under it); nullptr: none
        int answer;
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"HitOrder done", 1, "hitorder", 1, 0, nullptr},
        // A failed sort leaves a cut or stale step file: the run must stop.
        {"HitOrder fails", 1, "hitorder", 3, -1,
         "sCallHitOrder - src_step=1 'hitorder' ended with 3"},
        {"HitOrder answers 0", 1, "hitorder", 0, -1, "ended with 0"},
        {"no HitOrder", 1, nullptr, 0, -1, "sCallHitOrder - src_step=1 'hitorder'"},
        {"ToolOrder done", 0, "ToolOrder", 1, 0, nullptr},
        {"ToolOrder fails", 0, "ToolOrder", 3, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        if (c.program)
            testsupport::linkStub(inst, c.program, {StubAnswer(c.answer)});
        std::filesystem::remove(inst.root() + "/stubs/calls.log");
        sink.clear();
        EXPECT_EQ(sCallHitOrder(SOURCE_BREAK_STEP, kSortedStep, c.pathSortFlag), c.result);
        EXPECT_EQ(zp.steps.currentStep, kSortedStep);
        if (c.program) {
            const std::string expected = c.pathSortFlag
                                             ? "hitorder " + from + " " + to + " " + tools + " 20"
                                             : "ToolOrder " + from + " " + to + " " + tools;
            EXPECT_EQ(testsupport::stubLines(inst), std::vector<std::string>{expected});
        }
        if (c.message) {
            ASSERT_FALSE(sink.texts().empty());
            EXPECT_NE(sink.texts().back().find(c.message), std::string::npos)
                << sink.texts().back();
        }
        if (c.program)
            std::filesystem::remove(inst.host(inst.folder("FMS_BIN") + c.program));
        ResetZonePostState();
    }
}

TEST_F(PathSortTest, TheAiSortCopiesTheStepFilesAndStartsNothing) {
    prepare();
    testsupport::linkStub(inst, "hitorder");
    zp.run.aiSort = 1;
    zp.run.aiMapping = 1;
    ASSERT_EQ(sCallHitOrder(SOURCE_BREAK_STEP, kSortedStep, 1), 0);
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
    EXPECT_EQ(inst.readFile(to), inst.readFile(from));
}

TEST_F(PathSortTest, TheHitMappingWrapsTheSortAndRestoresTheToolFile) {
    prepare();
    inst.writeFile(tools, "pattern tools");
    const std::string original = inst.readFile(tools);
    const std::string temp = inst.folder("FMS_TEMP");
    testsupport::linkStub(inst, "hitorder", {StubAnswer(1)});
    testsupport::linkStub(inst, "HitMapper", {StubAnswer(1)});
    testsupport::setStubFiles(
        inst, "HitMapper",
        {{temp + "HITMAPPER.GMT", "mapped tools"}, {temp + "HITMAPPER.SRC", inst.readFile(from)}});
    zp.run.aiMapping = 1;
    ASSERT_EQ(sCallHitOrder(SOURCE_BREAK_STEP, kSortedStep, 1), 0);
    const std::vector<std::string> lines = testsupport::stubLines(inst);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "HitMapper 1 " + temp + "HITMAPPER.DAT " + tools + " " + from + " " + temp +
                            "HITMAPPER.GMT " + temp + "HITMAPPER.SRC");
    EXPECT_EQ(lines[1], "hitorder " + from + " " + to + " " + tools + " 20");
    EXPECT_EQ(lines[2], "HitMapper 2 " + temp + "HITMAPPER.DAT " + tools + " " + to + " " + temp +
                            "HITMAPPER.SRC");
    // The pattern tool file is the one kept before the mapping.
    EXPECT_EQ(inst.readFile(tools), original);
    EXPECT_EQ(inst.readFile(temp + "HITMAPPERORG.GMT"), original);
}

} // namespace
