// Tests of the Nesting page: the common-cut priority and the shape options as stored, the
// "180 Only" rotation with the nest type, the call mode's lock, the shuttle-clamp machine, the
// range and layout-editor checks, and its controls (with a screenshot).
#include "extlibs/setup/tests/sheetfixture.h"

namespace {

using namespace sheettest;
using namespace nstsetup;

// These tests drive the Nesting page through the real setup dialog. Most of them fill setup and
// fnConf, store them with write(), queue a script with driver.then, and only then call DlgMacConf,
// which runs the script while the dialog is open and returns 1 after OK or 0 after Cancel. What
// was saved is checked by reading the records back after that call. The lock test is the
// exception: it loads the configuration itself and asks the page logic directly, without a window.
class NestingPageTest : public SheetTest {};

TEST_F(NestingPageTest, CommonCutPriorityAndLongPartPriorityAreStoredAsBytes) {
    // Zero is neither choice's stored letter: the page shows it as Share, and OK saves it as 'S'
    // although the script never touches that control.
    setup.common_cut_priority = 0;
    // 0x09 sets bits 0 and 3. Bit 0 set shows as No for the long part priority, so clicking Yes
    // clears it and 0x08 is left: the other bit must survive the save.
    fnConf.shape_options = 0x09;
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Nesting));
        EXPECT_EQ(w.item(kIdcShare).check(), 1);
        EXPECT_EQ(w.item(kIdcLongPartNo).check(), 1);
        EXPECT_EQ(w.item(kIdcCircularNo).check(), 1);
        w.click(kIdcLongPartYes);
        pressOk(w);
    });
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    // The unary plus passes a promoted copy instead of a reference to the record's field, and a
    // failure prints it as a number.
    EXPECT_EQ(+readSetup().common_cut_priority, 'S');
    EXPECT_EQ(+readFnConf().shape_options, 0x08);
}

TEST_F(NestingPageTest, RotationOffers180OnlyForShapesOnce) {
    setup.nest_type = 0;
    // 2 is the index of "180 Only", which nest type 0 does not offer. The page must fall back to
    // index 0, "No", rather than select an entry that is not in the list.
    setup.rotation_default = 2;
    write();
    driver.then([&](uitest::Opened& w) {
        const std::vector<std::string> shapes{"No", "Yes", "180 Only"};
        ASSERT_TRUE(showPage(w, PageSlot::Nesting));
        EXPECT_EQ(listItems(w.item(kIdcRotation)), (std::vector<std::string>{"No", "Yes"}));
        EXPECT_EQ(w.item(kIdcRotation).curSel(), 0);
        // Going to Shape, Rect and Shape again gives 3, 2 and 3 entries. The second Shape would
        // show 4 if the extra entry were added without being removed before.
        for (int type : {kIdcShape, kIdcRect, kIdcShape}) {
            ASSERT_TRUE(showPage(w, PageSlot::System));
            w.click(type);
            ASSERT_TRUE(showPage(w, PageSlot::Nesting));
            EXPECT_EQ(listItems(w.item(kIdcRotation)).size(), type == kIdcShape ? 3u : 2u);
        }
        EXPECT_EQ(listItems(w.item(kIdcRotation)), shapes);
        ASSERT_TRUE(showPage(w, PageSlot::System));
        // Back on Rect the third choice is gone again. OK is pressed from the System page, and the
        // rotation saved must be 0, not the 2 that was stored at the start.
        w.click(kIdcRect);
        pressOk(w);
    });
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(+readSetup().rotation_default, 0);
}

TEST_F(NestingPageTest, FromThePatternChoiceOnlyTheLayoutEditorGroupCanChange) {
    write();
    // The assertion ends the test if loading fails, so the logic below never works on a
    // configuration that was not loaded.
    ASSERT_EQ(LoadConfEdit(2, nullptr), 1);
    NestingPageLogic logic;
    logic.init(TheConfEdit());
    logic.setActive(TheConfEdit());
    // The order matters: the enabled ids are collected in the order of this table and compared as
    // a list, so the four expected ones must keep their sequence here.
    const int editable[] = {
        kIdcFillerYes,    kIdcFillerNo,        kIdcRotation,      kIdcOneSheetYes,
        kIdcOneSheetNo,   kIdcPartGapX,        kIdcPartGapY,      kIdcDeadZoneYes,
        kIdcDeadZoneNo,   kIdcBottomTrim,      kIdcUtilization,   kIdcShare,
        kIdcTrapdoorMax,  kIdcGridUnit,        kIdcWindowMinHole, kIdcLongPartYes,
        kIdcLongPartNo,   kIdcLimitFillerYes,  kIdcLimitFillerNo, kIdcRemnantX,
        kIdcRemnantY,     kIdcFillWindowYes,   kIdcFillWindowNo,  kIdcKeepBottomYes,
        kIdcKeepBottomNo, kIdcCircularYes,     kIdcCircularNo,    kIdcWireJoint,
        kIdcMaxEntities,  kIdcGridAnalysisYes, kIdcGridAnalysisNo};
    std::vector<int> enabled;
    for (int id : editable)
        if (logic.enables.enabled(id))
            enabled.push_back(id);
    EXPECT_EQ(enabled, (std::vector<int>{kIdcWireJoint, kIdcMaxEntities, kIdcGridAnalysisYes,
                                         kIdcGridAnalysisNo}));
}

TEST_F(NestingPageTest, ShuttleClampMachineNamesItsTrimAndWarnsBelowTheClampDeadZone) {
    machine.model = "QY1000"; // listed by model, whatever the machine's name
    write();
    // byte 433 (shuttle clamp) and the clamp dead zone X of NST.PR's machine record
    std::string pr = inst.readFile(dataPath("NST.PR"));
    // The offset skips the file head, so byte 433 counts from the start of the first machine
    // record.
    pr[sizeof(NsNstPrHead) + 433] = 1;
    const std::int32_t deadZoneX = 2750;
    // Offset 286 is not a multiple of four, so the value is copied bytewise instead of being
    // written through an integer pointer.
    std::memcpy(pr.data() + sizeof(NsNstPrHead) + 286, &deadZoneX, 4);
    inst.writeFile(dataPath("NST.PR"), pr);
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Nesting));
        EXPECT_EQ(w.item(kIdcBottomTrimLabel).text(), "Shuttle Clamp Dead Zone Width :");
        EXPECT_FALSE(w.item(kIdcDeadZoneYes).enabled());
        // Lengths are stored in thousandths: 1.5 becomes 1500, which is below the 2750 of the
        // clamp dead zone and so brings the message.
        w.setText(kIdcBottomTrim, "1.5");
        // The message is only a warning: the page can still be left, and the small value is saved.
        EXPECT_TRUE(showPage(w, PageSlot::Batch));
        pressOk(w);
    });
    noMachineCopies();
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    EXPECT_TRUE(shown(kStrShuttleClampSmaller));
    EXPECT_EQ(+readSetup().bottom_trim, 1500);
}

TEST_F(NestingPageTest, GridUnitRangeAndTheLayoutEditorQuestions) {
    // A wire joint size of zero makes the page ask for confirmation when it is left.
    fnConf.wire_joint_max = 0;
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Nesting));
        // Just above the upper limit: the page stays, and the failed control is the one to
        // correct. The limit itself, 100, is accepted below.
        w.setText(kIdcGridUnit, "100.5");
        EXPECT_FALSE(showPage(w, PageSlot::Batch));
        EXPECT_EQ(texts().back(), "Please enter a number between 0.1 and 100.");
        EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcGridUnit);
        w.setText(kIdcGridUnit, "100");
        // The answer must be scripted before the page change that raises the question. No keeps
        // the page open and points to the wire joint field; Yes lets the change go through.
        sink.script(notice::kIdNo); // 1256
        EXPECT_FALSE(showPage(w, PageSlot::Batch));
        EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcWireJoint);
        sink.script(notice::kIdYes);
        EXPECT_TRUE(showPage(w, PageSlot::Batch));
        noMachineCopies();
        pressOk(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(+readFnConf().grid_unit, 100000);
    // One entry on the page fills both grid unit fields, so they must stay equal.
    EXPECT_EQ(+readFnConf().grid_unit_2, 100000);
    int asked = 0;
    for (const auto& r : sink.records())
        if (r.message.number == 1256) {
            EXPECT_EQ(r.message.text, kStrWireJointZero);
            ++asked;
        }
    // One question was answered No and one Yes. The refused 100.5 must not have reached the
    // question, and OK after the accepted page change must not repeat it.
    EXPECT_EQ(asked, 2);
}

TEST_F(NestingPageTest, EveryControlIsThereWithItsLabel) {
    setup.nest_filler = 1;
    fnConf.limit_filler = 1;
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::Nesting));
        ui::PropertyPage& page = *sheetOf(w).activePage();
        std::vector<uitest::ExpectedControl> expected{{kIdcRotation, "Yes"},
                                                      {kIdcPartGapX, "3"},
                                                      {kIdcPartGapY, "3"},
                                                      {kIdcBottomTrim, "30"},
                                                      {kIdcUtilization, "Utilization"},
                                                      {kIdcShare, "Share"},
                                                      {kIdcTrapdoorMax, "0"},
                                                      {kIdcGridUnit, "1"},
                                                      {kIdcWindowMinHole, "0"},
                                                      {kIdcRemnantX, "0"},
                                                      {kIdcRemnantY, "0"},
                                                      {kIdcWireJoint, "5"},
                                                      {kIdcMaxEntities, "1000"},
                                                      {kIdcBottomTrimLabel, "Sheet Bottom Trim :"}};
        // The first element is spelled as std::pair because the type of the list is deduced from
        // it; the bare braces after it have no type of their own.
        for (auto [yes, no] : {std::pair{kIdcFillerYes, kIdcFillerNo},
                               {kIdcOneSheetYes, kIdcOneSheetNo},
                               {kIdcDeadZoneYes, kIdcDeadZoneNo},
                               {kIdcLongPartYes, kIdcLongPartNo},
                               {kIdcCircularYes, kIdcCircularNo},
                               {kIdcKeepBottomYes, kIdcKeepBottomNo},
                               {kIdcFillWindowYes, kIdcFillWindowNo},
                               {kIdcLimitFillerYes, kIdcLimitFillerNo},
                               {kIdcGridAnalysisYes, kIdcGridAnalysisNo}}) {
            expected.push_back({yes, "Yes"});
            expected.push_back({no, "No"});
        }
        expectNoFailures(uitest::checkControls(page, expected), "dialog 130");
        expectNoFailures(checkPageLabels(w, {"Nest Filler Parts :",
                                             "Rotation Default :",
                                             "Nest One Sheet Size :",
                                             "Parts Distance X :",
                                             "Y :",
                                             "Nest in Dead Zone :",
                                             "Priority on Long Part and Array :",
                                             "Enable Circular Parts Logic :",
                                             "Keep Parts at Bottom :",
                                             "Max Rotatable Parts Size for Trap Door :",
                                             "Grid Unit :",
                                             "Min Hole Size for Window Nest :",
                                             "Fill Window First :",
                                             "Limit Filler Parts on Sheet :",
                                             "If Remnant X is Smaller than",
                                             "If Remnant Y is Smaller than",
                                             "% of Sheet",
                                             "Max Wire Joint Size :",
                                             "Max Number of Entities to Analyze :",
                                             "Include Grid Pattern for Analysis :"}),
                         "dialog 130");
        EXPECT_EQ(w.item(kIdcUnitInch).check(), 1);
        // Taken before the click below, so the picture shows the page as it was loaded.
        w.screenshot("setup-nesting-page");
        // Without filler parts their limits have no use: the limit choice and the remnant field
        // must be disabled even though limit_filler is stored as 1.
        w.click(kIdcFillerNo);
        for (int id : {kIdcLimitFillerYes, kIdcRemnantX})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
}

} // namespace
