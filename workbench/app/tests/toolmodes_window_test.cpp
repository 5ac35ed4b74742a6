// The workbench's tool commands on the Nesting program's window host, with the real event loop:
// each menu command starts its chain mode's program (the recording stub) from the program folder
// with the frame disabled while it runs, and the frame comes back enabled; the data manager is
// the built NstPlan; the refusals while a drawing window is open.
#include "workbench/app/tests/shellfixture.h"

#include "workbench/chain/gcodeview.h"
#include "workbench/chain/toolmodes.h"
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/partsdata.h"

#include "datalib/nsfield.h"
#include "platform/ui/app.h"
#include "platform/winpath/winpath.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace workbench;

class ToolModesWindowTest : public shelltest::ShellFixture {
  protected:
    // Runs the event loop until channel 1 is idle; whether the frame was ever enabled while a
    // program of the chain ran.
    bool runUntilIdle() {
        bool enabledWhileProgramRan = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (Chain().channel[0].mode != 0 && std::chrono::steady_clock::now() < deadline) {
            ui::pumpMessages();
            if (Chain().run.process && frame->enabled())
                enabledWhileProgramRan = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(Chain().channel[0].mode, 0) << "the chain did not end";
        return enabledWhileProgramRan;
    }
};

// Each tool command of the menu runs its mode: the program of its row starts from the program
// folder, the frame is disabled while it runs and enabled after it.
TEST_F(ToolModesWindowTest, EachToolCommandStartsItsProgram) {
    struct Case {
        int id;
        const char* program;
        std::string call;
    };
    const Case cases[] = {
        {kCmdBlankSheetRegistration, "StockEnroll", "StockEnroll"},
        {kCmdNestingDataManager, "NstPlan", "NstPlan"},
        {kCmdGcodeManager, "ShelfKeep", "ShelfKeep"},
        {kCmdMachineParameterManager, "MachSetup", "MachSetup"},
        {kCmdLastHitAssignment, "PartRelease", "PartRelease"},
        {kCmdDxfToSpecialTool, "DxfToSpoTool", "DxfToSpoTool"},
    };
    open();
    // The last-hit assignment needs a part remover or QVT unloader.
    NsConfiguration().unloader = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        testsupport::linkStub(*inst, c.program, {testsupport::StubAnswer(0, 200)});
        sink.clear();
        winpath::setCurrentFolder(inst->folder("FMS_DATA"));
        frame->dispatchCommand(c.id);
        ASSERT_NE(Chain().channel[0].mode, 0) << ::testing::PrintToString(sink.texts());
        EXPECT_FALSE(frame->enabled());
        EXPECT_FALSE(runUntilIdle());
        EXPECT_TRUE(frame->enabled());
        const std::vector<testsupport::StubCall> calls = testsupport::stubCalls(*inst);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().line(), c.call);
        EXPECT_EQ(calls.back().cwd + "\\", inst->folder("FMS_BIN"));
        EXPECT_EQ(winpath::currentFolder() + "\\", inst->folder("FMS_DATA"));
        EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
    }
}

// "&Nesting Data Manager..." starts the built data manager; without a display it makes its list
// and ends with "&Exit". The frame, disabled meanwhile, is the
// screenshot's subject.
TEST_F(ToolModesWindowTest, TheNestingDataManagerIsTheBuiltNstPlan) {
    inst->linkAllPrograms();
    open();
    frame->dispatchCommand(kCmdNestingDataManager);
    ASSERT_EQ(Chain().channel[0].mode, 102) << ::testing::PrintToString(sink.texts());
    ASSERT_NE(Chain().run.process, nullptr);
    EXPECT_EQ(Chain().run.stepName, "NstPlan");
    EXPECT_FALSE(uitest::screenshot(*frame, "nesting-data-manager-running").empty());
    EXPECT_FALSE(runUntilIdle());
    EXPECT_TRUE(frame->enabled());
    EXPECT_EQ(Chain().stepResult, 1); // "&Exit"
    EXPECT_FALSE(uitest::screenshot(*frame, "nesting-data-manager-ended").empty());
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
}

// While a drawing window is open the tool commands refuse; the menu's
// Dxf Analyzer is enabled only on a CAD drawing's row.
TEST_F(ToolModesWindowTest, RefusalsAndTheDxfAnalyzersRule) {
    open();
    DrawingWindowOpen() = true;
    for (int id : {kCmdBlankSheetRegistration, kCmdNestingDataManager, kCmdGcodeManager}) {
        sink.clear();
        frame->dispatchCommand(id);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{kDrawingWindowOpenText}) << id;
        EXPECT_EQ(Chain().channel[0].mode, 0);
    }
    DrawingWindowOpen() = false;

    EnablingState state = frame->view().enablingState();
    ASSERT_GE(state.lines, 1);
    state.currentRow = 1;
    EXPECT_FALSE(IsEntryCommandEnabled(kCmdDxfAnalyzerMenu, state)); // the sample's programs
    PartsData& part = CurrentParts()[0];
    part.source_mode = 1;
    part.file_kind = kPartKindDxf;
    EXPECT_TRUE(IsEntryCommandEnabled(kCmdDxfAnalyzerMenu, state));
    part.file_kind = kPartKindOwnExtension; // a foreign NC file
    EXPECT_FALSE(IsEntryCommandEnabled(kCmdDxfAnalyzerMenu, state));
    part.file_kind = kPartKindPrt;
    state.currentRow = state.lines + 1;
    EXPECT_FALSE(IsEntryCommandEnabled(kCmdDxfAnalyzerMenu, state));
}

} // namespace
