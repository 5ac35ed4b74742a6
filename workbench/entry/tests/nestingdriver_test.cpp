// Tests of the headless driver of the Nesting command: a parts-entry file on an installation is
// nested up to the chain's start, with the files the chain reads; a failed check ends it.
#include "workbench/entry/tests/nestingfixture.h"

#include "testsupport/processrunner.h"

using entrytest::addLines;
using entrytest::NestingTest;

namespace {

class NestingDriverTest : public NestingTest {
  protected:
    testsupport::RunResult runDriver(const std::string& mrp) {
        testsupport::RunOptions options;
        options.args = {mrp};
        options.env = inst.environment();
        return testsupport::runProgram(std::string(NST_TEST_BIN_DIR) + "/nestingdriver", options);
    }
};

} // namespace

TEST_F(NestingDriverTest, JobIsStagedForTheChain) {
    writePart("C:\\PARTS\\P1");
    writePart("C:\\PARTS\\P2");
    addLines({part("P1", 5), part("P2", 3)});
    ASSERT_EQ(WriteMrpFile(workBase() + "JOB1.mrp"), 0);

    const testsupport::RunResult result = runDriver(workBase() + "JOB1.mrp");
    ASSERT_TRUE(result.clean()) << result.err << result.sanitizerLog;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "StartNestingChain\n");
    const std::vector<NsPartsRecord> parts = partsFile("NSTPARTS.DAT");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(nsfield::text(parts[1].work_name), "C:~SYS\\~N002");
    EXPECT_EQ(static_cast<int>(parts[0].quantity), 5);
    EXPECT_TRUE(inst.fileExists(workBase() + "~SYS\\~N002.GCD"));
    EXPECT_TRUE(inst.fileExists(dataFile("NST.PSP")));
    EXPECT_EQ(inst.readFile(dataFile("FileNameList.txt")).substr(0, 5), "002\r\n");
}

TEST_F(NestingDriverTest, AFailedCheckEndsTheRunWithItsMessage) {
    addLines({part("MISSING")});
    ASSERT_EQ(WriteMrpFile(workBase() + "JOB2.mrp"), 0);
    const testsupport::RunResult result = runDriver(workBase() + "JOB2.mrp");
    ASSERT_TRUE(result.clean()) << result.err << result.sanitizerLog;
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Parts Does Not Exist."), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// A job written for another machine runs on that machine when the installation has its parameter
// file (NST.PR then names it); a job naming a machine without one is not run (its parts would be
// made on another machine), and the message names the line.
TEST_F(NestingDriverTest, TheJobRunsOnTheMachineItsLinesName) {
    writePart("C:\\PARTS\\P1");
    addLines({part("P1", 5)});
    ASSERT_EQ(WriteMrpFile(workBase() + "JOB9.mrp"), 0);
    std::string text = inst.readFile(workBase() + "JOB9.mrp");
    const std::size_t at = text.find(",M1,");
    ASSERT_NE(at, std::string::npos) << text;
    inst.writeFile(workBase() + "JOB9.mrp", text.replace(at, 4, ",M9,"));
    auto current = [&] {
        NsResetLibraryState();
        EXPECT_EQ(NsReadConfiguration(), 1);
        EXPECT_EQ(NsReadCurMachine(), 1);
        return NsCurMachineName();
    };

    testsupport::RunResult result = runDriver(workBase() + "JOB9.mrp");
    ASSERT_TRUE(result.clean()) << result.err << result.sanitizerLog;
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("Line 2 of the job file " + workBase() +
                              "JOB9.mrp names the machine M9, which has no parameter file here "
                              "(C:\\KTV9R\\PERM\\M9.PAR): the job is not run."),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(current(), "M1");

    fixtures::MachineDesc m9 = machine;
    m9.name = "M9";
    fixtures::writePar(inst, m9);
    result = runDriver(workBase() + "JOB9.mrp");
    ASSERT_TRUE(result.clean()) << result.err << result.sanitizerLog;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("The job's machine is made current: M1 --> M9"), std::string::npos)
        << result.err;
    EXPECT_EQ(current(), "M9");
}
