// FnStage as the nesting run starts it: from the program folder, without a display, with the
// recording stub standing for the outside programs; its exit code, the programs it started and
// the part list; its usage.
#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/sourcefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingstub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kInp = "C:\\KTV9R\\INP\\";

class FnStageProgram : public testing::Test {
  protected:
    void SetUp() override {
        inst.linkProgram(testsupport::builtProgram("FnStage"));
        for (const char* name : {"FnToolPrep", "PreStageA", "corestage"})
            testsupport::linkStub(inst, name);
        testsupport::setStubAnswers(inst, "PreStageA", {testsupport::StubAnswer(1)});
        fixtures::writeSetup(inst, fixtures::setupRecord());
        fixtures::writeFnConf(inst, fixtures::fnConfRecord(1000));
        NsNstPrHead head{};
        nsfield::setText(head.material, "SPCC");
        fixtures::writeNstPr(inst, head, fixtures::MachineDesc{});
        std::vector<NsPartsRecord> parts;
        for (int i = 0; i < 2; ++i) {
            fixtures::PartDesc d;
            d.workName = fixtures::workName(i);
            d.quantity = 3;
            parts.push_back(fixtures::partsRecord(d));
            const std::string base = kInp + "~SYS\\" + fixtures::shortWorkName(i);
            inst.writeFile(base + ".gcd", "%\r\nG92X1000.Y1000.\r\nM30\r\n");
            inst.writeFile(base + ".gmt", "tools");
        }
        fixtures::writeParts(inst, parts);
    }
    testsupport::RunResult run(const std::vector<std::string>& args = {}) {
        testsupport::RunOptions options;
        options.args = args;
        options.env = inst.environment();
        options.env["QT_QPA_PLATFORM"] = "offscreen";
        options.cwd = inst.host(inst.folder("FMS_BIN"));
        return testsupport::runProgram(inst.host(inst.folder("FMS_BIN")) + "/FnStage", options);
    }
    testsupport::Installation inst;
};

TEST_F(FnStageProgram, RunsThePreprocessorsAndEndsWithTheWorkersCode) {
    testsupport::RunResult r = run();
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::stubLines(inst),
              (std::vector<std::string>{"FnToolPrep", "PreStageA", "corestage 000"}));
    EXPECT_EQ(inst.readFile("C:\\KTV9R\\PMET\\prestage.lst"),
              kInp + "~SYS\\~N001\r\n" + kInp + "~SYS\\~N002\r\n");

    // A failure of a step is the program's exit code 1; FnToolPrep's 4 is passed on.
    testsupport::setStubAnswers(inst, "PreStageA", {testsupport::StubAnswer(0)});
    r = run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Pre-Preprocessor execute error"), std::string::npos) << r.err;
    testsupport::setStubAnswers(inst, "FnToolPrep", {testsupport::StubAnswer(4)});
    EXPECT_EQ(run().exitCode, 4);
}

TEST_F(FnStageProgram, AnswersHelpWithoutDoingWork) {
    testsupport::RunResult r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: FnStage"), std::string::npos);
    r = run({"--bogus"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(testsupport::stubLines(inst).empty());
}

} // namespace

namespace {

// The sample installation with its own programs: FnStage runs the real CoreStage, whose final
// pass leaves the part sources of every offered orientation in FMS_TEMP.
TEST(FnStageSample, LeavesThePartSourcesOfTheSampleJob) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    testsupport::RunOptions options;
    options.env = inst.environment();
    options.env["QT_QPA_PLATFORM"] = "offscreen";
    options.cwd = inst.host(inst.folder("FMS_BIN"));
    options.timeoutSeconds = 120;
    const testsupport::RunResult r =
        testsupport::runProgram(inst.host(inst.folder("FMS_BIN")) + "/FnStage", options);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const std::string temp = inst.folder("FMS_TEMP");
    auto lines = [&](const std::string& name) {
        return fixtures::sourceText(inst.readFile(temp + name));
    };
    // BRACKET-L (~N003, 160 x 120): its room takes the RE 30 x 5 hits of its contour, 5 beyond
    // every edge, so the program's zero lies at (5, 5) of the room's box (170 x 130). The quarter
    // turn puts the hole (25, 75) at (45, 25) of the turned part, (50, 30) of the turned room,
    // and its RE 30 x 5 lines swap T210 and T211.
    const std::string plain = lines("~N003.P00");
    const std::string quarter = lines("~N003.P4A");
    EXPECT_NE(plain.find("1=30000 2=80000 15=0 37=106"), std::string::npos) << plain;
    EXPECT_NE(quarter.find("1=50000 2=30000 15=90000 37=106"), std::string::npos) << quarter;
    EXPECT_NE(plain.find("1=5000 2=5000 5=120000 11=90000 81=30000 82=5000 39=0 15=0 37=211"),
              std::string::npos)
        << plain;
    EXPECT_NE(quarter.find("1=125000 2=5000 5=120000 11=180000 81=30000 82=5000 39=0 15=90000 "
                           "37=210"),
              std::string::npos)
        << quarter;
    EXPECT_NE(plain.find("37=210"), std::string::npos);
    EXPECT_NE(quarter.find("37=211"), std::string::npos);
    for (const char* code : {"00", "4A", "90", "DA"})
        EXPECT_TRUE(inst.fileExists(temp + "~N003.C" + code)) << code;
    // PLATE-A (~N001): its obround 8 x 4 stands only at 0 degrees, so two shapes, two files.
    EXPECT_TRUE(inst.fileExists(temp + "~N001.P00"));
    EXPECT_TRUE(inst.fileExists(temp + "~N001.P90"));
    EXPECT_FALSE(inst.fileExists(temp + "~N001.P4A"));
    EXPECT_FALSE(inst.fileExists(temp + "~N001.PDA"));
}

} // namespace
