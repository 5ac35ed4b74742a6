// The execution chain on the Nesting program's window host, with the real event loop: the Nesting
// command runs the sample job through FnStage, the blank-sheet selection, FnPlace, the pattern
// choice, FnFinish and NstPlan (the four programs are the recording stub), with the frame
// disabled while a program runs and enabled while the steps inside the workbench ask; and runs
// with the real programs: two passes through the post-processor, and a loader-cell (JRW)
// configuration's run of the JRW quantities typed.
#include "workbench/app/choosepatterndlg.h"
#include "workbench/app/mainframe.h"
#include "workbench/app/shelldialogs.h"
#include "workbench/app/shellhost.h"
#include "workbench/app/tests/shellfixture.h"

#include "workbench/chain/chain.h"
#include "workbench/chain/runservices.h"
#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryedit.h"
#include "workbench/entry/firstupdate.h"
#include "workbench/results/resultdata.h"

#include "extlibs/arrangelink/arrangelink.h"

#include "datalib/nsdata.h"
#include "platform/ui/app.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

namespace {

using namespace workbench;

// Sets the nested quantity of the first record of NSTPARTS.DAT.
void setFirstNested(testsupport::Installation& inst, std::int32_t nested) {
    const std::string path = inst.folder("FMS_DATA") + "NSTPARTS.DAT";
    std::string bytes = inst.readFile(path);
    ASSERT_GE(bytes.size(), 4 + sizeof(NsPartsRecord));
    std::memcpy(bytes.data() + 4 + offsetof(NsPartsRecord, nested), &nested, sizeof nested);
    inst.writeFile(path, bytes);
}

class ShellChainTest : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The engine's patterns of the sample job, for the pattern choice.
        sampletest::nestSampleJob(*inst);
        ASSERT_FALSE(HasFatalFailure());
        // The steps of the run are the recording stub from here on.
        testsupport::linkStub(*inst, "FnStage", {testsupport::StubAnswer(0, 300)});
        testsupport::linkStub(*inst, "FnPlace", {testsupport::StubAnswer(1, 300)});
        testsupport::linkStub(*inst, "FnFinish", {1});
        testsupport::linkStub(*inst, "NstPlan", {1});
        reset();
        open();
    }
};

TEST_F(ShellChainTest, NestingRunsTheChainOnTheWindowHost) {
    uitest::Driver driver;
    bool enabledInStockPick = false, enabledInPatterns = false;
    driver.then([&](uitest::Opened& w) {
        enabledInStockPick = frame->enabled();
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Choose Pattern");
        enabledInPatterns = frame->enabled();
        // What the engine's run changed in the parts file shows at the end of the run.
        setFirstNested(*inst, 7);
        w.click(kIdcSelectAll);
        w.click(ui::kIdOk);
    });

    frame->dispatchCommand(kCmdNesting);
    ASSERT_EQ(Chain().channel[0].mode, 1) << ::testing::PrintToString(sink.texts());
    EXPECT_FALSE(frame->enabled()); // from phase 0 on

    bool enabledWhileProgramRan = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (Chain().channel[0].mode != 0 && std::chrono::steady_clock::now() < deadline) {
        ui::pumpMessages();
        if (Chain().run.process && frame->enabled())
            enabledWhileProgramRan = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(Chain().channel[0].mode, 0) << "the chain did not end";
    EXPECT_FALSE(enabledWhileProgramRan);
    EXPECT_TRUE(enabledInStockPick);
    EXPECT_TRUE(enabledInPatterns);
    EXPECT_TRUE(frame->enabled()); // phase 99
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(
        testsupport::stubLines(*inst),
        (std::vector<std::string>{"FnStage", "FnPlace", "FnFinish", "NstPlan EnableReverse"}));
    EXPECT_EQ(frame->view().grid().text(1, kColNested), "7");
    EXPECT_EQ(winpath::currentFolder() + "\\", inst->folder("FMS_BIN"));
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
}

// After the layout editor the chain reads its layout back through ArrangeLink: the engine's
// patterns of the sample job become the editor's "~TEMP" patterns.
TEST_F(ShellChainTest, TheLayoutEditorsLayoutIsReadBack) {
    ASSERT_EQ(LeExportDataToLE(nullptr), 1) << ::testing::PrintToString(sink.texts());
    ShellChainHost host(*frame);
    EXPECT_EQ(host.LeImportDataFromLE(), 1) << ::testing::PrintToString(sink.texts());
    NsPtrnRecord first{};
    ASSERT_EQ(NsRead_NSTPTRN(1, first), 1);
    EXPECT_STREQ(first.pattern_name, "~TEMP01");
}

// Runs on the window host with every real program of the run (NstPlan the stub).
class RealShellRun : public shelltest::ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        inst->linkAllPrograms();
    }
    // A byte of the configuration, in the working record and in the machine's stored copy that
    // the Nesting command loads.
    void configure(std::size_t offset, char value) {
        for (const std::string& path :
             {inst->folder("FMS_DATA") + "NSTSETUP.DAT", std::string("C:\\KTV9R\\PERM\\M1.Ncnf")}) {
            std::string setup = inst->readFile(path);
            ASSERT_EQ(setup.size(), sizeof(NsSetupRecord)) << path;
            setup[offset] = value;
            inst->writeFile(path, setup);
        }
    }
    // Pumps the event loop until the chain's run has ended.
    void runToTheEnd() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (Chain().channel[0].mode != 0 && std::chrono::steady_clock::now() < deadline) {
            ui::pumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(Chain().channel[0].mode, 0) << "the chain did not end";
        EXPECT_EQ(Chain().lastEnd, ChainEnd::Completed) << ::testing::PrintToString(sink.texts());
    }
};

// The run passes the post-processor twice: the scheduling step answers "back to the pattern
// choice" once, the pattern choice is confirmed again and FnFinish runs again. The workbench
// shows the copies nested once, not twice. The job is cut to two lines of a few copies (the
// sample's PLATE-A 3 and LINK-E 2) to keep the run short.
TEST_F(RealShellRun, TwoPassesThroughThePostProcessorRecordTheCopiesOnce) {
    testsupport::linkStub(*inst, "NstPlan", {2, 1});
    const std::string partsFile = inst->folder("FMS_DATA") + "NSTPARTS.DAT";
    const std::string bytes = inst->readFile(partsFile);
    ASSERT_GE(bytes.size(), 4 + 5 * sizeof(NsPartsRecord));
    NsPartsRecord lines[2];
    std::memcpy(&lines[0], bytes.data() + 4, sizeof(NsPartsRecord));
    std::memcpy(&lines[1], bytes.data() + 4 + 4 * sizeof(NsPartsRecord), sizeof(NsPartsRecord));
    lines[0].quantity = 3;
    lines[1].quantity = 2;
    std::string cut(4, '\0');
    cut[0] = 2;
    cut.append(reinterpret_cast<const char*>(lines), sizeof lines);
    inst->writeFile(partsFile, cut);
    reset();
    open();
    ui::Grid& grid = frame->view().grid();
    ASSERT_EQ(RegularParts().count, 2);

    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) { w.click(ui::kIdOk); });
    for (int visit = 0; visit < 2; ++visit)
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "Choose Pattern");
            w.click(kIdcSelectAll);
            w.click(ui::kIdOk);
        });
    frame->dispatchCommand(kCmdNesting);
    ASSERT_EQ(Chain().channel[0].mode, 1) << ::testing::PrintToString(sink.texts());
    runToTheEnd();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());
    EXPECT_EQ(testsupport::stubLines(*inst),
              (std::vector<std::string>{"NstPlan EnableReverse", "NstPlan EnableReverse"}));
    EXPECT_EQ(grid.text(1, kColNested), "3");
    EXPECT_EQ(grid.text(2, kColNested), "2");
}

// A loader-cell (JRW) configuration (unloader 3, schedule mode): without a JRW quantity the
// Nesting command refuses; a JRW quantity typed in the grid enters the mode, the run nests
// exactly those copies of that line, and the workbench shows them nested when the run ends,
// which ends the mode.
TEST_F(RealShellRun, TypedJrwQuantitiesAreNestedAndEndTheMode) {
    testsupport::linkStub(*inst, "NstPlan", {1});
    configure(offsetof(NsSetupRecord, unloader), 3);
    configure(offsetof(NsSetupRecord, fms_schedule), 1);
    reset();
    open();
    CKWBView& view = frame->view();
    ui::Grid& grid = view.grid();
    constexpr int kRow = 5; // LINK-E, 24 to make
    ASSERT_EQ(grid.text(kRow, kColQuantity), "24");
    EXPECT_FALSE(grid.colHidden(kColJrw));

    frame->dispatchCommand(kCmdNesting);
    EXPECT_EQ(Chain().channel[0].mode, 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"No quantity in the JRW Nesting mode. "});
    sink.clear();

    ASSERT_TRUE(uitest::editCell(grid, kRow, kColJrw, "2"));
    EXPECT_TRUE(view.modes().jrwMode);
    EXPECT_EQ(view.modeLabel(), "JRW Nesting Mode");

    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "New Schedule Name");
        w.setText(kIdcScheduleName, "JRWJOB");
        w.click(ui::kIdOk);
    });
    driver.then([&](uitest::Opened& w) { w.click(ui::kIdOk); });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Choose Pattern");
        w.click(kIdcSelectAll);
        w.click(ui::kIdOk);
    });
    frame->dispatchCommand(kCmdNesting);
    ASSERT_EQ(Chain().channel[0].mode, 2) << ::testing::PrintToString(sink.texts());
    runToTheEnd();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_TRUE(sink.texts().empty()) << ::testing::PrintToString(sink.texts());

    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(grid.text(row, kColNested), row == kRow ? "2" : "0");
        EXPECT_EQ(grid.text(row, kColJrw), "");
    }
    EXPECT_EQ(grid.text(kRow, kColQuantity), "24");
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_EQ(view.modeLabel(), "");
}

} // namespace
