// The Unloading Layout command from the entry list to the applied layout: the parts staged, the
// parts list written, the layout matched, the editor run on the chain (a scripted exit code) and
// its layout applied.
#include "workbench/results/qvtbin.h"
#include "workbench/results/unloadingdata.h"
#include "workbench/results/unloadingparts.h"

#include "workbench/chain/tests/fakehost.h"
#include "workbench/entry/tests/nestingfixture.h"

namespace {

using entrytest::addLines;

// The chain host of the tests with the result data's layout application.
class ApplyingHost : public chaintest::FakeHost {
  public:
    // The messages stay with the installation's sink, which answers the configuration question.
    ApplyingHost() : FakeHost(false) {}
    int ApplyUnloadingLayout() override {
        FakeHost::ApplyUnloadingLayout();
        return ::ApplyUnloadingLayout();
    }
    int ApplyQvtBinLayout() override {
        FakeHost::ApplyQvtBinLayout();
        return ::ApplyQvtBinLayout();
    }
};

class UnloadingLayoutCommand : public entrytest::NestingTest {
  protected:
    void twoParts() {
        writePart("C:\\PARTS\\P1");
        writePart("C:\\PARTS\\P2");
        addLines({part("P1", 5), part("P2", 3)});
    }
};

TEST_F(UnloadingLayoutCommand, TheBinUnloadersLayoutIsMatchedEditedAndApplied) {
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        s.unloader = 2;
    });
    for (int exit : {0, 1}) {
        SCOPED_TRACE(exit);
        RegularParts().count = 0;
        twoParts();
        inst.writeFile(RvaneLayoutPath(), "3\n9,P1,X,0,1,10,20,3,30,40,0\n"
                                          "9,p1,X,0,1,10,20,4,30,40,0\n"
                                          "9,P2,X,0,1,1,1,6,1,1,0\n");
        ApplyingHost host;
        host.exits["TrayRizero"] = {exit};
        OnUnloadingLayout(nullptr);
        host.runClock();
        EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
        const std::vector<std::string> trace = host.trace();
        EXPECT_NE(std::find(trace.begin(), trace.end(), "TrayRizero 1 1 0"), trace.end())
            << ::testing::PrintToString(trace);
        // The parts list and the staged-program list of the editor.
        EXPECT_EQ(inst.readFile(UnloadingPartsPath()).substr(0, 12), "2\r\n1,P1,C:\\K");
        EXPECT_EQ(inst.readFile("C:\\KTV9R\\PMET\\PRESTAGE.LST"),
                  "c:\\ktv9r\\inp\\~SYS\\~N001\r\nc:\\ktv9r\\inp\\~SYS\\~N002\r\n");
        // The layout matched to the parts before the editor ran (names read in upper case): P1's 5
        // pieces over two spots.
        EXPECT_EQ(inst.readFile(RvaneLayoutPath()),
                  "3\r\n"
                  "1,P1,C:\\KTV9R\\INP\\~SYS\\~N001.GCD,0,3,10.0000,20.0000,3,30.0000,40.0000,0\r\n"
                  "1,P1,C:\\KTV9R\\INP\\~SYS\\~N001.GCD,0,2,10.0000,20.0000,4,30.0000,40.0000,0\r\n"
                  "2,P2,C:\\KTV9R\\INP\\~SYS\\~N002.GCD,0,3,1.0000,1.0000,6,1.0000,1.0000,0\r\n");
        if (exit == 1) {
            EXPECT_EQ(RegularParts()[0].record.bin, 99);
            EXPECT_EQ(RegularParts()[1].record.bin, 6);
            std::vector<QvtBin2Record> r;
            ASSERT_TRUE(ReadQvtBin2File(r));
            ASSERT_EQ(r.size(), 1u);
            EXPECT_STREQ(r[0].name, "P1");
            EXPECT_EQ(r[0].slots[0].quantity, 3);
            EXPECT_EQ(r[0].slots[1].bin, 4);
        } else {
            EXPECT_EQ(RegularParts()[0].record.bin, 0);
            EXPECT_EQ(std::count(trace.begin(), trace.end(), "ApplyQvtBinLayout"), 0);
        }
    }
}

TEST_F(UnloadingLayoutCommand, AKzUnloaderWithoutItsParameterFileStagesNothing) {
    configure([](NsSetupRecord& s) {
        s.nest_type = 2;
        s.unloader = 4;
    });
    twoParts();
    chaintest::FakeHost host(false);
    OnUnloadingLayout(nullptr);
    EXPECT_EQ(shown(),
              std::vector<std::string>{
                  "File does not exist. \nC:\\KTV9R\\PERM\\M1.KZP \nPlease create KZ/KZ-UL "
                  "parameter for the current machine \nthrough the KZ/KZ-UL Parameters "
                  "under the Machine menu. "});
    EXPECT_FALSE(inst.fileExists(UnloadingPartsPath()));
    EXPECT_FALSE(inst.fileExists("C:\\KTV9R\\PMET\\PRESTAGE.LST"));
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
