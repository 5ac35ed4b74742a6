// Tests of the run control's services: the file-name check, the program folder and program
// start, the part remover's section tests and the copy of the current machine kept around the
// multi-tool step.
#include "workbench/chain/runservices.h"

#include "datalib/nsmachine.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

class RunServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NsResetLibraryState();
        ResetRunServices();
        NsLoadFilePaths();
    }
    void TearDown() override {
        ResetRunServices();
        NsResetLibraryState();
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace

TEST_F(RunServicesTest, FileNamesThatCannotServe) {
    const std::string illegal = "Error:\nContains illegal character !";
    const std::string invalid = "Error:\nThe filename you specified is invalid !";
    struct Case {
        const char* name;
        std::string message; // empty: valid
    } cases[] = {
        {"JOB1", ""},     {"a b", ""},      {"COM10", ""},      {"CONS", ""},
        {"CON", invalid}, {"prn", invalid}, {"com1", invalid},  {"LPT9", invalid},
        {"a,b", illegal}, {"a:b", illegal}, {"a\\b", illegal},  {"a?", illegal},
        {" x", invalid},  {"x ", invalid},  {"x.", invalid},    {".x", invalid},
        {"", invalid},    {"a|b", illegal}, {"\"a\"", illegal}, {"COM0", ""},
    };
    for (const Case& c : cases) {
        sink.clear();
        EXPECT_EQ(IsValidFileName(c.name), c.message.empty() ? 1 : 0) << '"' << c.name << '"';
        EXPECT_EQ(sink.texts(), c.message.empty() ? std::vector<std::string>{}
                                                  : std::vector<std::string>{c.message})
            << '"' << c.name << '"';
    }
}

TEST_F(RunServicesTest, ProgramFolderAndProgramStart) {
    winpath::setCurrentFolder("C:\\");
    EXPECT_EQ(ChdirFmsBin(), 1);
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");
    EXPECT_EQ(SpawnProgram2("nosuch", "a", "b"), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error Execute (spawnlp)\nNOSUCH.EXE"});
}

// A program folder that cannot be entered stops the start: a program of that name in the folder
// that happens to be current (the input folder) never runs.
TEST_F(RunServicesTest, AProgramFolderThatCannotBeEnteredStartsNothing) {
    const std::string planted = inst.folder("FMS_INP") + "CORESTAGE.EXE";
    inst.writeFile(planted, "#!/bin/sh\ntouch ran\nexit 0\n");
    ASSERT_EQ(chmod(inst.host(planted).c_str(), 0755), 0);
    winpath::setCurrentFolder(inst.folder("FMS_INP"));
    std::filesystem::remove_all(inst.host(inst.folder("FMS_BIN")));
    EXPECT_EQ(ChdirFmsBin(), 0);
    EXPECT_EQ(SpawnProgram2("corestage", "a", "b"), -1);
    EXPECT_FALSE(inst.fileExists(inst.folder("FMS_INP") + "ran"));
    const std::string text = "C:\\KTV9R\\FMS\\BIN\\: No such file or directory";
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{text, text}));
}

TEST_F(RunServicesTest, PartRemoverSections) {
    const std::string original = "C:\\P\\A.GCD", rotated = "C:\\P\\B.GCD";
    inst.writeFile(original, "(---[angle 0]---)\r\nG00 (KZ_PARTRELEASE_1)\r\n"
                             "(---[angle 90]---)\r\nG00\r\n");
    inst.writeFile(rotated, "(---[angle 0]---)\nG00\n(---[angle 90]---)\n(KZ_PARTRELEASE_1)\n");
    EXPECT_TRUE(HasKzOriginalHit(original));
    EXPECT_TRUE(HasKzAnyHit(original));
    EXPECT_FALSE(HasKzOriginalHit(rotated));
    EXPECT_TRUE(HasKzAnyHit(rotated));
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_FALSE(HasKzAnyHit("C:\\P\\NONE.GCD"));
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"File Open Error (Read) : \nC:\\P\\NONE.GCD "});
}

TEST_F(RunServicesTest, KeptMachineIsPutBackIntoNstPr) {
    inst.writeFile(inst.folder("FMS_DATA") + "NSTSETUP.DAT", fixtures::bytesOf(NsSetupRecord{}));
    ASSERT_EQ(NsReadConfiguration(), 1);
    fixtures::MachineDesc desc;
    desc.tools = fixtures::numberedTools(3);
    NsNstPrHead head{};
    nsfield::setText(head.material, "SPC");
    fixtures::writeNstPr(inst, head, desc);
    ASSERT_EQ(NsReadCurMachine(), 1);
    // Without a kept copy nothing is written.
    EXPECT_EQ(RestoreNstPr(), 1);

    EXPECT_EQ(PrepareMultiTool(), 1);
    NsCurToolTable()[0].tool_no = 77;
    NsCurMachineRecord().size_x = 5;
    nsfield::setText(NsCurMachineHead().material, "AL");
    ASSERT_EQ(RestoreNstPr(), 1);
    EXPECT_EQ(static_cast<int>(NsCurToolTable()[0].tool_no), 1);
    EXPECT_EQ(static_cast<int>(NsCurMachineRecord().size_x),
              static_cast<int>(fixtures::machineRecord(desc).size_x));
    // The head is the run's: it is not put back.
    EXPECT_EQ(nsfield::text(NsCurMachineHead().material), "AL");
    ASSERT_EQ(NsReadCurMachine(), 1);
    EXPECT_EQ(static_cast<int>(NsCurToolTable()[0].tool_no), 1);
    EXPECT_EQ(nsfield::text(NsCurMachineHead().material), "AL");
}
