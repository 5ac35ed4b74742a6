// The sheet and parts information files (golden bytes, read by hand) and the machine-kind list:
// its sections, comments and case, a machine it does not list, a missing list; the sheet time's
// rounding, the folder's backslash, the material cut to 6 characters and a file that cannot be
// made.
#include "datamanager/export/infofiles.h"

#include "datalib/nsdata.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/golden.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace nstplan;
namespace golden = testsupport::golden;

// Runs the writers of the sheet and parts information files, and the machine type lookup they
// depend on, inside a simulated installation. SetUp leaves a configured library and a known
// machine list; a test that needs another list overwrites or deletes it before the next call. The
// helpers build the head, machine and program records that the writers take. Results are checked
// in three places: the return value, the text of the written file, and the messages collected by
// the sink, where an empty sink proves a silent success.
class InfoFileTest : public testing::Test {
  protected:
    // The setup record must be on disk before NsReadConfiguration, and the reset comes first so
    // that nothing from an earlier test survives.
    void SetUp() override {
        NsResetLibraryState();
        fixtures::writeSetup(inst, fixtures::setupRecord());
        ASSERT_EQ(NsReadConfiguration(), 1);
        // The values tell the rules apart: 5 would mean the "/" line was read, 13 that a later
        // duplicate won, and 12 is the right answer.
        list("/ the machines of the setup-data server\r\n"
             "*PUNCH\r\n"
             "/TP3015;5\r\n"
             "tp3015;12\r\n"
             "TP3015;13\r\n"
             "*LASER\r\n"
             "VJ4020;10\r\n");
    }
    void TearDown() override { NsResetLibraryState(); }

    // Replaces the whole list, so a test can call it again halfway through.
    void list(const std::string& text) {
        inst.writeFile(inst.folder("FMS_BIN") + "StordexMachType.txt", text);
    }

    // The setup file of the acceptance pattern: material SPCC-HARD, 1.6 thick, 2500 x 1250,
    // four clamps.
    static NsGmtHead head() {
        NsGmtHead h{};
        // Lengths are whole thousandths of a millimetre: 1600 is 1.6 and the clamp at 900500 is
        // 900.5.
        h.thickness = 1600;
        h.sheet_x = 2500000;
        h.sheet_y = 1250000;
        h.clamp_x[0] = 300000;
        h.clamp_x[1] = 900500;
        h.clamp_x[2] = 1500000;
        h.clamp_x[3] = 2100250;
        nsfield::setText(h.material, "SPCC-HARD");
        nsfield::setText(h.machine_name, "TPPARAM1");
        return h;
    }
    static _machine machine(const char* model) {
        fixtures::MachineDesc m;
        m.model = model;
        return fixtures::machineRecord(m);
    }
    // The time is in thousandths of the unit written to the file; the other fields stay zero.
    static NsGmtBlock1 program(int sheetTime) {
        NsGmtBlock1 p{};
        p.sheet_time = sheetTime;
        return p;
    }
    std::string temp() const { return inst.folder("FMS_TEMP"); }

    static golden::Case goldenCase(const std::string& name) {
        for (const golden::Case& c :
             golden::cases(NST_SOURCE_DIR "/datamanager/export/tests/golden", {"expected.SIF"}))
            if (c.name == name)
                return c;
        // A fatal assertion cannot be used in a function that returns a value, so the caller gets
        // an empty case and has to check it with golden::complete.
        ADD_FAILURE() << "no golden case " << name;
        return {};
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(InfoFileTest, TheSheetAndPartsFilesOfAPunchPattern) {
    const NsGmtHead h = head();
    // "SPCC-HARD" becomes "SPCC-H" here, so both writers receive the material already cut.
    const std::string material = nsfield::str(h.material).substr(0, 6);
    ASSERT_EQ(WriteSheetSif("JOB-0815", h, machine("TP3015"), program(12345), temp(), "TPPARAM1",
                            material, 1),
              1);
    ASSERT_EQ(WritePartsPif("JOB-0815", h, temp(), material), 1);
    EXPECT_TRUE(sink.records().empty());
    const golden::Case c = goldenCase("punch-pattern");
    ASSERT_TRUE(golden::complete(c));
    EXPECT_TRUE(golden::matches(c, "expected.SIF", inst.readFile(temp() + "JOB-0815.SIF")));
    EXPECT_TRUE(golden::matches(c, "expected.PIF", inst.readFile(temp() + "JOB-0815.PIF")));
}

TEST_F(InfoFileTest, TheMachineKindList) {
    // VJ4020 stands under *LASER, so it has type 10 for punch 0 and none (-1) for punch 1.
    const struct {
        const char* name;
        int punch;
        int type;
    } cases[] = {
        {"TP3015", 1, 12}, // the commented line is skipped; the first match wins, in any case
        {"tp3015", 1, 12}, {"VJ4020", 0, 10}, {"VJ4020", 1, -1},
        {"TP3015", 0, -1}, {"TP301", 1, -1}, // compared as a whole
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupServerMachineType(c.name, c.punch), c.type) << c.name << " " << c.punch;
    // "TP3015 ;4" has a blank before the semicolon and is no match, so the search goes on to 17.
    list("VJ4020;10\r\n*PUNCH\r\nTP3015 ;4\r\nTP3015;17\r\n");
    EXPECT_EQ(LookupServerMachineType("VJ4020", 1), -1) << "a line before every section";
    EXPECT_EQ(LookupServerMachineType("tp3015", 1), 17);
    EXPECT_TRUE(sink.records().empty());
}

// A machine the list does not name for the export's kind, and no list at all: the messages and
// no sheet file.
TEST_F(InfoFileTest, AMachineThatIsNotListedGetsNoSheetFile) {
    // The message names the machine record's model, not the "VJPARAM" argument.
    const std::string notListed = "Couldn't find the machine name in machine name list for the "
                                  "STORDEX.  File will not be saved.\nMachine Name: VJ4020";
    EXPECT_EQ(
        WriteSheetSif("P1", head(), machine("VJ4020"), program(0), temp(), "VJPARAM", "SPCC", 1),
        0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{notListed});
    std::filesystem::remove(inst.host(inst.folder("FMS_BIN") + "StordexMachType.txt"));
    sink.clear();
    // Punch 0 would find VJ4020 in the list, so this failure comes from the deleted file alone.
    // The lookup reports the list first, and the writer then reports the machine as not listed.
    EXPECT_EQ(
        WriteSheetSif("P1", head(), machine("VJ4020"), program(0), temp(), "VJPARAM", "SPCC", 0),
        0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Fail to open STORDEX machine type list file", notListed}));
    EXPECT_FALSE(inst.fileExists(temp() + "P1.SIF"));
}

TEST_F(InfoFileTest, SheetTimeFolderAndMaterial) {
    // 1500 rounds up to 2 and 1499 down to 1. The folders differ only in the trailing backslash
    // and must lead to the same file.
    const struct {
        int thousandths;
        const char* folder;
        const char* material;
        const char* time;
        const char* materialLine;
    } cases[] = {
        {1500, "C:\\KTV9R\\FMS\\TEMP", "SPCC", "<sheet_time>2</sheet_time>",
         "<material_name>SPCC</material_name>"},
        {1499, "C:\\KTV9R\\FMS\\TEMP\\", "ALUMINIUM", "<sheet_time>1</sheet_time>",
         "<material_name>ALUMIN</material_name>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thousandths);
        ASSERT_EQ(WriteSheetSif("P2", head(), machine("TP3015"), program(c.thousandths), c.folder,
                                "TPPARAM1", c.material, 1),
                  1);
        const std::string sif = inst.readFile("C:\\KTV9R\\FMS\\TEMP\\P2.SIF");
        // The tabs and the line end are part of the search, so a longer value or a different
        // indent does not match.
        EXPECT_NE(sif.find(std::string("\t\t") + c.time + "\r\n"), std::string::npos);
        EXPECT_NE(sif.find(std::string("\t\t") + c.materialLine + "\r\n"), std::string::npos);
    }
    // A long name: 41 characters in sheet_name, 32 in sheet_no.
    const std::string name(50, 'N');
    // Only the two fields are cut; the file name keeps all 50 characters.
    ASSERT_EQ(
        WriteSheetSif(name, head(), machine("TP3015"), program(0), temp(), "TPPARAM1", "S", 1), 1);
    const std::string sif = inst.readFile(temp() + name + ".SIF");
    EXPECT_NE(sif.find("<sheet_no>" + name.substr(0, 32) + "</sheet_no>"), std::string::npos);
    EXPECT_NE(sif.find("<sheet_name>" + name.substr(0, 41) + "</sheet_name>"), std::string::npos);
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(InfoFileTest, AFileThatCannotBeMadeIsAMessage) {
    // TP3015 is listed for punch, so the call gets past the machine lookup and fails on the folder
    // that does not exist.
    EXPECT_EQ(
        WriteSheetSif("P3", head(), machine("TP3015"), program(0), "C:\\NOWHERE", "TP", "SPCC", 1),
        0);
    EXPECT_EQ(WritePartsPif("P3", head(), "C:\\NOWHERE", "SPCC"), 0);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Cannot write sheet SIF file!",
                                                      "Cannot write part PIF file!"}));
}

} // namespace
