// Tests of the ZRN page: the size lists of both units, the L machine's own table, the unloader
// of older lines, the checks before the page is left, the XW parameter dialog 148, and the
// controls of both (with screenshots).
#include "extlibs/setup/tests/sheetfixture.h"

namespace {

using namespace sheettest;
using namespace nstsetup;

// Fixture for the page tests. GoogleTest builds a new object for each test, so a change one test
// makes to the fixture's own records does not carry over to the next. Some tests drive
// ZrnPageLogic directly through openLogic(); the others queue handlers on the driver and then run
// the real sheet with DlgMacConf.
class ZrnPageTest : public SheetTest {
  protected:
    ZrnPageTest() { zrnLine(); }
    // The order matters: the records must be on disk before LoadConfEdit reads them, and init()
    // fills the page from what was loaded. A test therefore changes `machine`, `setup` or `fnConf`
    // before it calls this. The logic comes back by value, so the caller can alter its fields
    // freely.
    ZrnPageLogic openLogic() {
        write();
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions only compile in functions
        // that return void.
        EXPECT_EQ(LoadConfEdit(0, nullptr), 1);
        ZrnPageLogic logic;
        logic.init(TheConfEdit());
        return logic;
    }
};

// Both formats pad each number to seven characters, so 98.4 becomes " 98.400" with three decimals
// in inches, while 2500 becomes "2500.00" with two in millimetres and needs no padding.
TEST_F(ZrnPageTest, SizeListsPrintTheUnitsDecimals) {
    EXPECT_EQ(ZrnPageLogic::sizeText(true, 98.4, 55.1), " 98.400 x  55.100");
    EXPECT_EQ(ZrnPageLogic::sizeText(true, 72, 50), " 72.000 x  50.000");
    EXPECT_EQ(ZrnPageLogic::sizeText(false, 2500, 1830), "2500.00 x 1830.00");
    // From here on the machine works in inches, so the blade and slitting values below are
    // thousandths of an inch: 35433 is 35.433 and 20000 is 20.
    machine.unit = 'E';
    setup.blade_x = 35433;
    setup.slitting_length = 20000;
    ZrnPageLogic inch = openLogic();
    EXPECT_EQ(inch.tableItems.front(), " 72.000 x  50.000");
    EXPECT_EQ(inch.tableItems[2], " 98.400 x  55.100");
    EXPECT_EQ(inch.bladeIndex, 0);
}

// An L machine's table comes from the machine record and not from the page's list. The page shows
// it, and shows zero clamps, but must write neither back to the setup record.
TEST_F(ZrnPageTest, LMachineShowsItsOwnTableAndKeepsTableAndClamps) {
    machine.model = "XJ2510L";
    // NST.PR has to exist before it can be patched, so the records are written first, then the
    // file is read, changed in memory and written again.
    write();
    std::string pr = inst.readFile(dataPath("NST.PR"));
    // Thousandths of a millimetre, which the page prints as "3000.00 x 1525.00". They land on the
    // two size fields that init() reads from the machine record.
    const std::int32_t size[2] = {3000000, 1525000};
    std::memcpy(pr.data() + sizeof(NsNstPrHead) + 26, size, sizeof size);
    inst.writeFile(dataPath("NST.PR"), pr);
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        ui::Control table = w.item(kIdcTableSize);
        // The four standard sizes plus the machine's own, which is appended last and selected.
        EXPECT_EQ(table.count(), 5);
        EXPECT_EQ(table.itemText(table.curSel()), "3000.00 x 1525.00");
        EXPECT_FALSE(table.enabled());
        // The record holds 100000 here, but for an L machine init() shows zero. The checks after
        // OK prove that this zero was not stored.
        EXPECT_EQ(w.item(kIdcClampLeft).text(), "0");
        for (int id : {kIdcClampLeft, kIdcClampSecond, kIdcClampRight, kIdcZrnUnloader})
            EXPECT_FALSE(w.item(id).enabled()) << id;
        EXPECT_TRUE(w.item(kIdcM229MaxY).enabled());
        // One thousandth over the 150 mm limit: 150001 against 150000. Leaving the page must fail,
        // with the message shown and the focus on this field. The value 150 typed afterwards is
        // equal to the limit and passes.
        w.setText(kIdcM229MaxY, "150.001");
        EXPECT_FALSE(showPage(w, PageSlot::Batch));
        EXPECT_EQ(texts().back(), kStrLShearScrap);
        EXPECT_EQ(sheetOf(w).activePage()->failedControl(), kIdcM229MaxY);
        w.setText(kIdcM229MaxY, "150");
        noMachineCopies();
        pressOk(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    const NsSetupRecord after = readSetup();
    // The unary plus passes a plain value instead of a reference into the record. It also promotes
    // byte fields to int, so a failure prints a number and not a character.
    EXPECT_EQ(+after.table_x, +setup.table_x);
    EXPECT_EQ(+after.table_y, +setup.table_y);
    EXPECT_EQ(+after.zrn_clamp_left, 100000);
    EXPECT_EQ(+after.zrn_clamp_right, 1500000);
    EXPECT_EQ(+readFnConf().m229_max_y, 150000);
}

// A stored unloader type of 2 is turned into 1 when the page first loads. Leaving the page and
// coming back runs through the kept values, so the message must not appear a second time.
TEST_F(ZrnPageTest, OlderUnloaderIsChangedOnceToTheStandardOne) {
    setup.zrn_unloader = 2;
    // This is the last of the four millimetre sizes, so a page that fell back to the first entry
    // would be noticed.
    setup.table_x = 2500000;
    setup.table_y = 1830000;
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        ui::Control unloader = w.item(kIdcZrnUnloader);
        EXPECT_EQ(listItems(unloader), (std::vector<std::string>{"NO", "YES"}));
        EXPECT_EQ(unloader.itemText(unloader.curSel()), "YES");
        ui::Control table = w.item(kIdcTableSize);
        EXPECT_EQ(table.itemText(table.curSel()), "2500.00 x 1830.00");
        // Goes to another page and back, to show that the second opening neither reloads the
        // records nor repeats the message.
        ASSERT_TRUE(showPage(w, PageSlot::Batch));
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        noMachineCopies();
        pressOk(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    const std::vector<std::string> shownTexts = texts();
    // Counts this one text among all that were shown, so other messages do not disturb the test.
    EXPECT_EQ(std::count(shownTexts.begin(), shownTexts.end(), kStrZrnUnloaderChanged), 1);
    EXPECT_EQ(+readSetup().zrn_unloader, 1);
    EXPECT_EQ(+readSetup().table_x, 2500000);
}

// Each case breaks one rule and keeps the values that are checked earlier valid, because
// killActive() stops at the first failure. A right clamp of 0 is accepted, which is how the last
// two cases get past the clamp check.
TEST_F(ZrnPageTest, ChecksBeforeThePageIsLeft) {
    const struct {
        const char* name;
        double left, second, right, slitting;
        int xw;
        double deadZoneY;
        std::string message;
        int focus;
    } cases[] = {
        {"right clamp equal to the second", 100, 900, 900, 500, 0, 0, kStrClampLocation,
         kIdcClampLeft},
        {"no left clamp", 0, 900, 0, 500, 0, 0, kStrClampLocation, kIdcClampLeft},
        {"slitting equal to the blade", 100, 900, 0, 900, 0, 0, kStrSlittingLength, kIdcSlitting},
        {"xw dead zone below the machine's", 100, 900, 0, 500, 1, 15.0,
         "Clamp dead zone is too low for XW machine.\nThe minimum value is  15.500",
         kIdcZrnDeadZoneY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new logic for each case, so that no value from the case before remains.
        ZrnPageLogic logic = openLogic();
        logic.clampLeft = c.left;
        logic.clampSecond = c.second;
        logic.clampRight = c.right;
        logic.slitting = c.slitting;
        logic.xwMachine = c.xw;
        logic.deadZoneY = c.deadZoneY;
        // Drops whatever was reported during loading, so that the comparison below sees only the
        // message from killActive().
        sink.clear();
        const PageCheck check = logic.killActive(TheConfEdit());
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.focus, c.focus);
        EXPECT_EQ(texts(), std::vector<std::string>{c.message});
    }
    ZrnPageLogic logic = openLogic();
    logic.xwMachine = 1;
    // Exactly the minimum is enough: 15500 is not below 15500. The 15.0 in the table above gives
    // 15000 and is refused.
    logic.deadZoneY = 15.5;
    EXPECT_TRUE(logic.killActive(TheConfEdit()).ok);
}

// Follows the XW values from the records to the page, into dialog 148, back to the page and into
// the records again. The answer "No" given at the end turns the XW machine off, yet the values
// accepted in the dialog are still stored.
TEST_F(ZrnPageTest, XwParametersComeBackFromDialog148) {
    // Bit 0 of this byte is what the page loads as its XW machine answer.
    setup.legacy_flags = 1;
    fnConf.xw_machine = 1;
    fnConf.chop_size = 25000;
    fnConf.max_chop = 40000;
    write();
    // The first handler serves the sheet and the second serves dialog 148. Both must be queued
    // before DlgMacConf starts. The click on the parameter button runs the second handler to its
    // end before the first continues, so the checks right after the click already see the dialog's
    // results.
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        EXPECT_FALSE(w.item(kIdcTableSize).enabled());
        EXPECT_TRUE(w.item(kIdcXwParameter).enabled());
        w.click(kIdcXwParameter);
        EXPECT_EQ(pageOf<CZRNPage>(w, PageSlot::ZRN).logic.chopSize, 16);
        // The page keeps this limit in thousandths, unlike the chop size above, which is in
        // millimetres.
        EXPECT_EQ(pageOf<CZRNPage>(w, PageSlot::ZRN).logic.xwMinDeadZone, 15500);
        w.click(kIdcXwMachineNo);
        EXPECT_TRUE(w.item(kIdcTableSize).enabled());
        EXPECT_FALSE(w.item(kIdcXwParameter).enabled());
        noMachineCopies();
        pressOk(w);
    });
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "XW Parameter");
        EXPECT_EQ(listItems(w.item(kIdcXwMachineType)),
                  (std::vector<std::string>{"XW-1250", "XW-2500"}));
        // The record names machine 1, so its limit is shown first. Choosing entry 0 below reads
        // the limits again and gives 15.5.
        EXPECT_EQ(w.item(kIdcXwMinDeadZone).text(), "20");
        EXPECT_FALSE(w.item(kIdcXwMaxHits).enabled());
        choose(*w.host(), kIdcXwMachineType, 0);
        EXPECT_EQ(w.item(kIdcXwMinDeadZone).text(), "15.5");
        EXPECT_EQ(w.item(kIdcXwM80Max).text(), "1.2");
        // Entry 2 is the only scrap mode that makes the maximum hits field available.
        choose(*w.host(), kIdcXwRightScrap, 2);
        EXPECT_TRUE(w.item(kIdcXwMaxHits).enabled());
        expectNoFailures(
            uitest::checkControls(*w.host(), {{kIdcXwMachineType, "XW-1250"},
                                              {kIdcXwSortBin, "0"},
                                              {kIdcXwMaxChop, "40"},
                                              {kIdcXwChop, "25"},
                                              {kIdcXwMinSupported, "0"},
                                              {kIdcXwBoxScrap, "0"},
                                              {kIdcXwM80Min, "0.5"},
                                              {kIdcXwM80Max, "1.2"},
                                              {kIdcXwM81Min, "0"},
                                              {kIdcXwM81Max, "0"},
                                              {kIdcXwM82Min, "0"},
                                              {kIdcXwM82Max, "0"},
                                              {kIdcXwMinDeadZone, "15.5"},
                                              {kIdcXwRightScrap, "Punch Out All Scrap"},
                                              {kIdcXwMaxHits, "0"},
                                              {kIdcXwLeftEdgeYes, "Yes"},
                                              {kIdcXwLeftEdgeNo, "No"},
                                              {ui::kIdOk, "OK"},
                                              {ui::kIdCancel, "Cancel"}}),
            "dialog 148");
        expectNoFailures(
            uitest::checkLabels(
                w.window(),
                {"Machine Type :", "Sort Bin Number :", "Max. Chop Size :", "Chop Size :",
                 "Min. Supported Size :", "Max. Scrap Size for Box :", "M80 :", "M81 :", "M82 :",
                 "~", "Min. Clamp Dead Zone :", "Right Side Scrap Punch Generation :",
                 "Max Hits to Punch Out (each part) :", "Add Scrap Punch on Left Edge :"}),
            "dialog 148");
        w.screenshot("setup-xw-parameter");
        // The three chop sizes walk through both checks: 41 is above the maximum of 40, 15 is
        // below the dead zone of 15.5, and 16 lies between them. A refusal leaves the dialog open,
        // so the next value can be typed into the same window.
        w.setText(kIdcXwChop, "41");
        w.click(ui::kIdOk);
        EXPECT_EQ(texts().back(), kStrChopAboveMax);
        w.setText(kIdcXwChop, "15");
        w.click(ui::kIdOk);
        EXPECT_EQ(texts().back(), kStrChopTooSmall);
        EXPECT_TRUE(w.visible());
        w.setText(kIdcXwChop, "16");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 1);
    // The XW answer was changed to "No" after the dialog closed, but machine 0, chop size 16 and
    // scrap mode 2 from the dialog are still in the records below.
    EXPECT_EQ(+readSetup().legacy_flags, 0);
    EXPECT_EQ(+readFnConf().xw_machine, 0);
    EXPECT_EQ(+readFnConf().chop_size, 16000);
    EXPECT_EQ(+readFnConf().right_scrap_mode, 2);
}

// The button only reports that the function is not available. Comparing the whole list of texts
// also proves that cancelling adds no message, and DlgMacConf returns 0 for a cancelled sheet.
TEST_F(ZrnPageTest, GrowthValuesAreNotAvailableHere) {
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        w.click(kIdcGrowthData);
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(texts(),
              std::vector<std::string>{"Growth Compensation Values is not available here."});
}

// Checks the texts a standard millimetre machine shows on first opening: thousandths from the
// records appear as plain lengths, so a clamp stored as 100000 reads "100".
TEST_F(ZrnPageTest, EveryControlIsThereWithItsLabel) {
    write();
    driver.then([&](uitest::Opened& w) {
        ASSERT_TRUE(showPage(w, PageSlot::ZRN));
        ui::PropertyPage& page = *sheetOf(w).activePage();
        std::vector<uitest::ExpectedControl> expected{
            {kIdcTableSize, "1830.00 x 1270.00"},
            {kIdcBladeSize, " 900.00 x  600.00"},
            {kIdcSlitting, "500"},
            {kIdcHolddown, "0"},
            {kIdcZrnUnloader, "NO"},
            {kIdcMinUnloadX, "0"},
            {kIdcScrapMaxY, "0"},
            {kIdcDefaultBin, "0"},
            {kIdcClampLeft, "100"},
            {kIdcClampSecond, "900"},
            {kIdcClampRight, "1500"},
            {kIdcZrnDeadZoneX, "0"},
            {kIdcZrnDeadZoneY, "0"},
            {kIdcXwParameter, "XW Parameter"},
            {kIdcM228MaxX, "0"},
            {kIdcM228MaxY, "0"},
            {kIdcM229MaxX, "0"},
            {kIdcM229MaxY, "0"},
            {kIdcGrowthData, "Growth Compensation Values"}};
        // Only the first element names std::pair. The compiler takes the list's element type from
        // it, since the bare braces that follow have no type of their own.
        for (auto [yes, no] : {std::pair{kIdcZrnThicknessYes, kIdcZrnThicknessNo},
                               {kIdcRemnantScrapYes, kIdcRemnantScrapNo},
                               {kIdcNestYOversizedYes, kIdcNestYOversizedNo},
                               {kIdcTrimLowLeftYes, kIdcTrimLowLeftNo},
                               {kIdcNestLowLeftYes, kIdcNestLowLeftNo},
                               {kIdcShiftPartsYes, kIdcShiftPartsNo},
                               {kIdcPunchOverYes, kIdcPunchOverNo},
                               {kIdcXwMachineYes, kIdcXwMachineNo}}) {
            expected.push_back({yes, "Yes"});
            expected.push_back({no, "No"});
        }
        expectNoFailures(uitest::checkControls(page, expected), "dialog 136");
        expectNoFailures(checkPageLabels(w, {"Table Size :",
                                             "Blade Size :",
                                             "Slitting Length :",
                                             "ZRN Holddown Width :",
                                             "Thickness Detector :",
                                             "Unloader :",
                                             "Min X Length to Unload :",
                                             "Remnant Scrap :",
                                             "Max Y for M35/G15 Scrap :",
                                             "Default Bin Number :",
                                             "Left most :",
                                             "Second from Right :",
                                             "Right most :",
                                             "Clamp Dead Zone X :",
                                             "Y :",
                                             "Nest Y Oversized Parts :",
                                             "Trim at Low Left Corner :",
                                             "Nest at Low Left Corner :",
                                             "Shift Parts :",
                                             "Punch Over Sheet Size :",
                                             "Max X for M228 :",
                                             "Max Y for M228 :",
                                             "Max X for M229 :",
                                             "Max Y for M229 :"}),
                         "dialog 136");
        w.screenshot("setup-zrn-page");
        pressCancel(w);
    });
    EXPECT_EQ(DlgMacConf(nullptr, 0, 0, nullptr), 0);
}

} // namespace
