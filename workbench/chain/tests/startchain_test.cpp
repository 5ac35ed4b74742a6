// The hand-over from the Nesting command to the execution chain: the run control the workbench
// installs starts the chain's mode on the host, from the program folder.
#include "workbench/chain/tests/fakehost.h"

#include "workbench/entry/tests/nestingfixture.h"

using entrytest::addLines;
using entrytest::NestingTest;

namespace {

class StartChainTest : public NestingTest {
  protected:
    void SetUp() override {
        NestingTest::SetUp();
        SetRunControl(&chainRun);
    }
    void TearDown() override {
        SetRunControl(nullptr);
        NestingTest::TearDown();
    }
    NestingRunControl chainRun;
};

} // namespace

// The run control's StartNestingChain runs the chain: mode 1 for a free-shape job, its first
// program started from the program folder.
TEST_F(StartChainTest, TheRunControlStartsTheChainsMode) {
    configure([](NsSetupRecord& s) { s.nest_type = 2; });
    fixtures::MachineDesc m = machine;
    m.model = "PX2000"; // free-shape nesting
    fixtures::writeNstPr(inst, NsNstPrHead{}, m);
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", "");
    chaintest::FakeHost host(false);
    host.runningPolls = 1000; // FnStage keeps running
    winpath::setCurrentFolder("C:\\");

    EXPECT_EQ(CurrentRunControl().StartNestingChain(nullptr), 1);
    EXPECT_EQ(host.trace(), (std::vector<std::string>{"1:0", "1:10", "FnStage"}));
    EXPECT_EQ(Chain().channel[0].mode, 1);
    EXPECT_EQ(host.timer, 1);
    EXPECT_EQ(winpath::currentFolder(), "C:\\KTV9R\\FMS\\BIN");
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());

    // Without a host there is no chain to run.
    ResetChain();
    SetChainHost(nullptr);
    EXPECT_EQ(CurrentRunControl().StartNestingChain(nullptr), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"The nesting run control is not available."});
}

// The Nesting command hands a passing job to the chain, which starts the preprocessing.
TEST_F(StartChainTest, TheNestingCommandRunsTheChain) {
    writePart("C:\\PARTS\\P1");
    addLines({part("P1")});
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", "");
    chaintest::FakeHost host(false);
    host.runningPolls = 1000;

    ASSERT_EQ(OnNesting(nullptr), 1) << ::testing::PrintToString(sink.texts());
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
    // M1 is an XJ machine: rectangular nesting.
    EXPECT_EQ(host.trace(), (std::vector<std::string>{"1:0", "1:10", "NsStage"}));
    EXPECT_FALSE(host.frameEnabled);
}
