// Tests of the Laser page of punch/laser combination machines: the laser path layout code, the
// switches written to both copies, nothing locked in modes 1 and 2, and every control (with a
// screenshot).
#include "extlibs/setup/tests/machinepagefixture.h"

namespace {

using namespace sheettest;
using namespace nstsetup;

// Drives the Laser page of the configuration sheet on a combination machine without the FS
// controller, which the constructor sets up. A test fills the setup and fnConf records first,
// because runOnPage writes them before it opens the sheet. The step then clicks and checks on the
// open page and closes it with OK or Cancel, and saved values are read back from the records
// afterwards.
class LaserPageTest : public MachinePageTest {
  protected:
    LaserPageTest() { combination(false); }
    int runOnPage(std::function<void(uitest::Opened&)> step, int mode = 0) {
        return runOn(PageSlot::Laser, std::move(step), mode);
    }
};

TEST_F(LaserPageTest, LaserPathLayoutCode) {
    // A code that does not match the page's radios exactly comes back normalised: 37 shows as
    // upper right, keep grid and vertical, and is saved as 34.
    layoutCases(PageSlot::Laser);
}

TEST_F(LaserPageTest, SwitchesGoToBothCopiesAndTheHiddenListKeepsItsValue) {
    fnConf.sub_program_mode = 2;
    // The two copies start out different, 2 and 0, so the last check can tell that the first was
    // written over the second.
    fnConf.sub_program_mode_2 = 0;
    fnConf.use_cut_condition = 1;
    EXPECT_EQ(runOnPage([&](uitest::Opened& w) {
                  EXPECT_EQ(w.item(kIdcCutConditionYes).check(), 1);
                  w.click(kIdcArcIjYes);
                  w.click(kIdcCutConditionNo);
                  okWithoutCopies(w);
              }),
              1);
    const NsFnConfRecord f = readFnConf();
    EXPECT_EQ(+f.arc_ij, 1);
    EXPECT_EQ(+f.arc_ij_2, 1);
    EXPECT_EQ(+f.use_cut_condition, 0);
    EXPECT_EQ(+f.use_cut_condition_2, 0);
    EXPECT_EQ(+f.sub_program_mode, 2);
    EXPECT_EQ(+f.sub_program_mode_2, 2);
}

TEST_F(LaserPageTest, LocksNothingInAnyCallMode) {
    // lockedControls opens the sheet in mode 0 as well and subtracts what is disabled there, so
    // controls disabled by the settings alone do not count as locked.
    for (int mode : {1, 2})
        EXPECT_TRUE(lockedControls(PageSlot::Laser, mode).empty()) << mode;
}

TEST_F(LaserPageTest, EveryControlIsThereWithItsLabel) {
    // Code 32 stands for the lower right corner with keep grid on and vertical direction.
    setup.laser_path_layout = 32;
    runOnPage([&](uitest::Opened& w) {
        ui::PropertyPage& page = *sheetOf(w).activePage();
        EXPECT_EQ(page.title(), "Laser");
        EXPECT_EQ(profile(), "Laser");
        expectNoFailures(uitest::checkControls(page, {{kIdcArcIjYes, "Yes"},
                                                      {kIdcArcIjNo, "No"},
                                                      {kIdcCutConditionYes, "Yes"},
                                                      {kIdcCutConditionNo, "No"},
                                                      {kIdcCornerUpLeft, ""},
                                                      {kIdcCornerUpRight, ""},
                                                      {kIdcCornerLowLeft, ""},
                                                      {kIdcCornerLowRight, ""},
                                                      {kIdcKeepGridYes, "Yes"},
                                                      {kIdcKeepGridNo, "No"},
                                                      {kIdcGridHorizontal, "Horizontal"},
                                                      {kIdcGridVertical, "Vertical"}}),
                         "dialog 135");
        expectNoFailures(
            checkPageLabels(
                w, {"I/J for Arc Cutting :", "Use Cutting Condition from Input Parts :", "Path",
                    "Start Corner :", "Keep Grid (tight grid) :", "Grid Direction :"}),
            "dialog 135");
        for (int id : std::vector<int>{kIdcSubProgram, kIdcSubProgramSeqYes, kIdcSubProgramSeqNo,
                                       kIdcVariableParamsYes, kIdcVariableParamsNo})
            EXPECT_FALSE(w.item(id).visible()) << id;
        // checkPageLabels reports failures, so a non-empty result means the label is not shown.
        // Each one is asked for alone, because in a joint call one absent label would mask another
        // that is visible.
        for (const char* hidden : {"Generate Subprogram/Macro for Laser :",
                                   "Put Macro Sequence in G-code :", "Variable Parameters :"})
            EXPECT_FALSE(checkPageLabels(w, {hidden}).empty()) << hidden;
        w.screenshot("setup-laser-page");
        pressCancel(w);
    });
}

} // namespace
