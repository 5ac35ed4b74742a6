// The simulator kind: the machine type codes' mapping, the program tool table, and the machine the
// kind is chosen by (the head file's, else the current machine's).
#include "replay/tests/replayfixture.h"

using replaytest::kInp;

namespace {

class SimKindTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        ReplayTest::SetUp();
        ASSERT_EQ(NsReadConfiguration(), 1);
        ASSERT_TRUE(NsReadCurMachine());
    }
    // A machine of a model whose programs are punch (XJ) or laser (VJ) programs.
    static fixtures::MachineDesc machine(const char* model, std::vector<_tools> tools = {}) {
        fixtures::MachineDesc desc;
        desc.model = model;
        desc.tools = std::move(tools);
        return desc;
    }
};

TEST(SimKindMapping, TypeCodesChooseTheSimulatorMethod) {
    const int kinds[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 6}, {4, 5},
                            {5, 2}, {6, 3}, {7, 1}, {-1, 1}};
    for (const auto& k : kinds)
        EXPECT_EQ(SimulatorKindOfType(k[0]), k[1]) << "type " << k[0];
}

TEST(SimKindMapping, ToolTableSortsByStationModulo100AndStopsAtAnEmptyStation) {
    struct Case {
        std::vector<int> stations;
        std::vector<int> sorted;
    };
    const Case cases[] = {
        {{112, 7, 250}, {7, 112, 250}},
        {{305, 102, 201}, {201, 102, 305}},
        {{101, 0, 105}, {101}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<_tools> tools;
        for (int s : c.stations)
            tools.push_back(fixtures::tool(s, 'A', "RO", 1.0));
        const int n = MakeProgramToolTable(tools.data(), static_cast<int>(tools.size()));
        std::vector<int> got;
        for (int i = 0; i < n; ++i)
            got.push_back(tools[static_cast<std::size_t>(i)].tool_no);
        EXPECT_EQ(got, c.sorted);
    }
}

// The head file's machine decides; without a head file, or one that cannot be read, the current
// machine (M1 of the sample, a punch; then a laser machine) does.
TEST_F(SimKindTest, TheHeadFilesMachineElseTheCurrentMachineDecides) {
    const std::string base = std::string(kInp) + "K";
    const fixtures::MachineDesc laser =
        machine("VJ2040", {fixtures::tool(112, 'A', "RO", 1.0), fixtures::tool(7, 'A', "RO", 2.0),
                           fixtures::tool(250, 'B', "RO", 3.0)});
    write(base + ".GMT", fixtures::gmtBytes(fixtures::gmtHead(laser), laser));
    EXPECT_EQ(SimulatorKind(base, false), kSimKindLaser);
    const ProgramHeadFile& file = SimProgramHead();
    EXPECT_TRUE(file.read);
    ASSERT_EQ(file.toolCount, 3);
    EXPECT_EQ(+file.tools[0].tool_no, 7);
    EXPECT_EQ(+file.tools[2].tool_no, 250);
    EXPECT_EQ(nsfield::str(file.machine.model), "VJ2040");

    // The laser flag reads the .LMT.
    EXPECT_EQ(SimulatorKind(base, true), kSimKindPunch) << "no .LMT: the current machine M1";
    EXPECT_FALSE(SimProgramHead().read);
    write(base + ".LMT", fixtures::gmtBytes(fixtures::gmtHead(laser), laser));
    EXPECT_EQ(SimulatorKind(base, true), kSimKindLaser);

    // A head that declares more tools than the table holds gives no tool table; its machine
    // record, read alone, still decides.
    NsGmtHead broken = fixtures::gmtHead(laser);
    broken.tool_count = 100;
    write(base + ".GMT", fixtures::gmtBytes(broken, laser) + std::string(97 * 64, '\0'));
    EXPECT_EQ(SimulatorKind(base, false), kSimKindLaser);
    EXPECT_FALSE(SimProgramHead().read);
    EXPECT_EQ(SimProgramHead().toolCount, 0);
    // A file too short for its machine record: the current machine.
    write(base + ".GMT", fixtures::gmtBytes(broken, laser).substr(0, 300));
    EXPECT_EQ(SimulatorKind(base, false), kSimKindPunch);

    // No head file: a laser machine as the current machine makes a laser program.
    fixtures::writeNstPr(*inst, NsNstPrHead{}, machine("VJ2040"));
    ASSERT_TRUE(NsReadCurMachine());
    EXPECT_EQ(SimulatorKind(std::string(kInp) + "NONE", false), kSimKindLaser);
    // The kind shows nothing itself: a failed read leaves the pending error 9202, which the data
    // library reports when the next one is stored.
    for (const auto& r : sink->records())
        EXPECT_EQ(r.message.kind, notice::Kind::LibraryError) << r.message.text;
}

} // namespace
