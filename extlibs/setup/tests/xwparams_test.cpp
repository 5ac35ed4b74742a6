// Tests of XW_Define.dat: the machine list and its overflow, one machine's limits per unit, the
// lines the reader refuses, and the XW parameter dialog's checks without its window.
#include "extlibs/setup/xwparams.h"

#include "extlibs/setup/tests/setupfixture.h"

namespace {

using setuptest::kData;
using setuptest::SetupTest;

// Writes small XW_Define.dat files into the data folder and reads them back through the machine
// list, the limits of one machine and the logic of the parameter dialog. The file names its
// machines on lines with a star, then gives each a numbered section with a part per unit. A
// refused read returns 0 and leaves its message in the sink, so the tests check both.
class XwParamsTest : public SetupTest {
  protected:
    void writeDefine(const std::string& text) { inst.writeFile(data("XW_Define.dat"), text); }
    std::vector<std::string> texts() const { return sink.texts(); }
    std::string path() const { return data("XW_Define.dat"); }
};

TEST_F(XwParamsTest, MachineListAndItsOverflow) {
    writeDefine("/ list\r\n*XW-1250\r\n*XW-2500\r\n>0\r\nMM_DATA\r\n");
    std::string list;
    // Starts at -1 so that a count the reader did not set would show.
    int count = -1;
    EXPECT_EQ(ReadXwMachineList(128, list, count), 1);
    EXPECT_EQ(list, "XW-1250,XW-2500");
    EXPECT_EQ(count, 2);

    // Names of 63 and 64 characters reach 128 with their separator.
    writeDefine("*" + std::string(63, 'A') + "\n*" + std::string(64, 'B') + "\n");
    EXPECT_EQ(ReadXwMachineList(128, list, count), 0);
    EXPECT_EQ(texts().back(), "XW machine list overflow");
    // 63 + 1 + 63 = 127 stays below the limit of 128 and is accepted, while the 128 above was not.
    writeDefine("*" + std::string(63, 'A') + "\n*" + std::string(63, 'B') + "\n");
    EXPECT_EQ(ReadXwMachineList(128, list, count), 1);
    EXPECT_EQ(count, 2);
}

TEST_F(XwParamsTest, MachineDataOfEachUnit) {
    // Keys and unit headings are accepted in either letter case; comments, indented lines and
    // unknown keys are passed over without a message.
    writeDefine("*XW-1250\n*XW-2500\n"
                ">0\n"
                "INCH_DATA\n"
                "deadzone_y,0.61\n"
                "MM_DATA\n"
                "DEADZONE_Y,15.5\n"
                "TABLE_Y,,1250\n"
                "M80_MIN_MAX,0.5,1.2\n"
                "/ a comment\n"
                " an indented line\n"
                "MIN_SCRAP_X\n"
                "F_CODE,7\n"
                "UNKNOWN,1\n"
                ">1\n"
                "mm_data\n"
                "DEADZONE_Y,20\n");
    XwMachineData d;
    ASSERT_EQ(ReadXwMachineData(0, 0, d), 1);
    // Values are kept in thousandths of the unit asked for: 15.5 mm gives 15500 and 0.61 inch
    // gives 610. The second argument chooses the unit, 0 for mm and 1 for inch.
    EXPECT_EQ(d.DEADZONE_Y, 15500);
    EXPECT_EQ(d.TABLE_Y, 1250000); // empty items between commas are skipped
    EXPECT_EQ(d.m80Min, 500);
    EXPECT_EQ(d.m80Max, 1200);
    EXPECT_EQ(d.MIN_SCRAP_X, 0); // a key without its value
    EXPECT_EQ(d.F_CODE, 7);
    ASSERT_EQ(ReadXwMachineData(0, 1, d), 1);
    EXPECT_EQ(d.DEADZONE_Y, 610);
    // The same object is filled again, so 0 in place of the earlier 500 shows that a read clears
    // what the last one left.
    EXPECT_EQ(d.m80Min, 0);
    ASSERT_EQ(ReadXwMachineData(1, 0, d), 1);
    EXPECT_EQ(d.machineIndex, 1);
    EXPECT_EQ(d.DEADZONE_Y, 20000);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(XwParamsTest, MachineWithoutTheUnitsSectionTakesNoOtherMachinesValues) {
    // Machine 0 has no inch part. The search has to end at >1; running on would find the next
    // machine's 0.7 and return 700.
    writeDefine("*A\n*B\n>0\nMM_DATA\nDEADZONE_Y,15.5\n>1\nINCH_DATA\nDEADZONE_Y,0.7\n");
    XwMachineData d;
    EXPECT_EQ(ReadXwMachineData(0, 1, d), 0);
    EXPECT_EQ(d.DEADZONE_Y, 0);
    EXPECT_EQ(ReadXwMachineData(5, 0, d), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Fail to find machine or unit in the XW data file\n" + path(),
                           "Fail to find machine or unit in the XW data file\n" + path()}));
}

TEST_F(XwParamsTest, RefusedLinesKeepTheValuesReadBefore) {
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"M81_MIN_MAX,1,2,3,4,5,6,7,8,9,10", "Too many items found in one line"},
        {"M81_MIN_MAX,1.00000000000000000000000000000000", "Item too long in one line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        sink.clear();
        // The refused line stands between two good ones: the value before it is kept, and TABLE_Y
        // after it stays 0 because reading stops there.
        writeDefine(std::string(">0\nMM_DATA\nDEADZONE_Y,15.5\n") + c.line + "\nTABLE_Y,1250\n");
        XwMachineData d;
        EXPECT_EQ(ReadXwMachineData(0, 0, d), 0);
        EXPECT_EQ(d.DEADZONE_Y, 15500);
        EXPECT_EQ(d.m81Min, 0);
        EXPECT_EQ(d.TABLE_Y, 0);
        EXPECT_EQ(texts(), std::vector<std::string>{std::string(c.message) + "\n" + path()});
    }
}

TEST_F(XwParamsTest, ChopSizeChecksOfTheDialog) {
    // The dead zone read from the file is the lower bound of the chop size and maxChop the upper
    // one: 12 is above 10, 3 is below 3.5, and 3.5 itself passes.
    writeDefine(">0\nMM_DATA\nDEADZONE_Y,3.5\n");
    XwParams p;
    p.maxChop = 10;
    p.chopSize = 12;
    nstsetup::ShearParamLogic logic(p);
    logic.init();
    EXPECT_EQ(logic.minDeadZone, 3.5);
    EXPECT_FALSE(logic.enables.enabled(nstsetup::kIdcXwMaxHits));
    XwParams out;
    nstsetup::PageCheck check = logic.ok(out);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.focus, nstsetup::kIdcXwChop);
    logic.chopSize = 3;
    EXPECT_FALSE(logic.ok(out).ok);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{nstsetup::kStrChopAboveMax, nstsetup::kStrChopTooSmall}));
    logic.chopSize = 3.5;
    // Right scrap mode 2 unlocks the maximum hits field, which was disabled after init.
    logic.rightScrapChanged(2);
    EXPECT_TRUE(logic.enables.enabled(nstsetup::kIdcXwMaxHits));
    ASSERT_TRUE(logic.ok(out).ok);
    EXPECT_EQ(out.chopSize, 3.5);
    EXPECT_EQ(out.minDeadZone, 3.5);
    EXPECT_EQ(out.rightScrapMode, 2);
}

} // namespace
