// ZonePost's use of the layout-editor exchange library: the export of the interface files (the
// scrap range of machine type 4) and the order edit of a zone (the AI sort of KZ parts).
#include "extlibs/arrangelink/arrangelink.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

namespace {

using fixtures::thousandths;

// Each test gets its own installation, writes the input files of one library call into it, makes
// the call and reads back the text files left in FMS_TEMP. The calls report success as 1; on any
// other result the assertion prints the messages held by the sink.
class ExchangeTest : public testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        NsSetupRecord setup = fixtures::setupRecord();
        setup.nest_type = 0;
        fixtures::writeSetup(inst, setup);
        fixtures::writeFnConf(inst, fixtures::fnConfRecord());
        NsNstPrHead head{};
        nsfield::setText(head.material, "SPCC");
        head.thickness = thousandths(1.6);
        fixtures::MachineDesc machine;
        machine.model = "XJ1000";
        fixtures::writeNstPr(inst, head, machine);
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", "");
        inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat", "");
    }
    // The name is appended as it stands, so the folder string has to end with its own separator.
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(ExchangeTest, TheExportWritesTheLayoutOfTheNest) {
    fixtures::writeStockSheets(inst, {fixtures::SheetDesc{}});
    fixtures::TmpDesc part;
    part.programName = "C:~SYS\\~N001";
    fixtures::writeTmp(inst, fixtures::tmpRecords({part}));
    fixtures::writePatterns(inst, {fixtures::PatternDesc{}});
    NsLocRecord loc{};
    // Pattern and part count from 1 and point at the single pattern and part written above; the
    // part number comes back as "Parts id >1".
    loc.pattern = 1;
    loc.part = 1;
    // X is given in thousandths and exported with four decimals, so 12.5 reads "12.5000"; Y stays
    // zero from the initialiser and reads "0.0000".
    loc.x = thousandths(12.5);
    loc.count_x = loc.count_y = 1;
    inst.writeFile(inst.folder("FMS_DATA") + "NSTLOC.DAT", fixtures::countedFile(std::vector{loc}));
    ASSERT_EQ(LeExportDataToLE_C_NoRes(), 1) << testing::PrintToString(sink.texts());
    for (const char* f : {"LeConfig.dat", "LeBlankSheet.dat", "LeParts.dat"})
        EXPECT_TRUE(inst.fileExists(temp(f))) << f;
    const std::string layout = inst.readFile(temp("LeLayout.dat"));
    // Only this fragment is compared, so other parts of the layout may change without failing the
    // test. The count is padded to four digits.
    EXPECT_NE(layout.find("Number of location >0001\r\n\r\n*LOCATION\r\nParts id >1\r\n"
                          "Location >12.5000,0.0000\r\n"),
              std::string::npos)
        << layout;
}

TEST_F(ExchangeTest, TheOrderEditFollowsTheZone) {
    // The count 0002 has to agree with the two blocks appended below.
    const std::string head = "*HEADER\r\nNumber of data >1\r\n\r\n*PATTERN\r\nSheet id >1\r\n"
                             "Pattern name >JOB01\r\nQuantity >1\r\nGroup id >1\r\n"
                             "Number of location >0002\r\n";
    // Builds both the input and the expected text, so the final comparison is byte for byte; only
    // part and X differ between blocks.
    auto block = [](int part, const char* x) {
        return std::string("\r\n*LOCATION\r\nParts id >") + std::to_string(part) +
               "\r\nLocation >" + x +
               ",0.0000\r\nLayout type >Single\r\nNum parts >1,1\r\n"
               "Pitch >0.0000,0.0000\r\nRotation angle >0.00\r\nWindow nest >0\r\n"
               "Shape offset >0.0000,0.0000\r\nShape size >0.0000,0.0000\r\nCommon block >0\r\n";
    };
    inst.writeFile(temp("LeLayout.dat"), head + block(1, "10.0000") + block(2, "20.0000"));
    inst.writeFile(temp("LeLayoutCommonBlockList1.dat"), std::string(4, '\0'));
    // The zone lists one placement, matching the second block by part 2 and X 20.0; part 1 is left
    // out of it.
    cPloc r{};
    r.part = 2;
    r.x = thousandths(20.0);
    r.zone = 1;
    inst.writeFile(temp("LOCZN010_P1Z1.DAT"), fixtures::countedFile(std::vector{r}));
    // Starts at 0, so the 1 expected below must come from the call.
    int ordered = 0;
    ASSERT_EQ(LeEditLayoutOrder_C_NoRes(temp("LOCZN010_P1Z1.DAT").c_str(), 1, &ordered, 1), 1)
        << testing::PrintToString(sink.texts());
    EXPECT_EQ(ordered, 1);
    // The zone's block moves to the front, the unlisted one follows, and the header is unchanged.
    EXPECT_EQ(inst.readFile(temp("LeLayout.dat")),
              head + block(2, "20.0000") + block(1, "10.0000"));
}

} // namespace
