// Tests of the machine load (the .PAR into NST.PR and NST.PSP, the station limit, the name stored
// inside the file), the machine-file date check of the chain, the output folder check and the
// workbench's FNCONF.DAT reread.
#include "workbench/entry/tests/nestingfixture.h"

#include "workbench/entry/machineload.h"
#include "workbench/entry/nestingchecks.h"

#include "testsupport/fixtures/configrecords.h"

using entrytest::addLines;
using entrytest::bytesOf;
using entrytest::NestingTest;

namespace {

// Equal byte strings, or where they first differ (the files are too long to print whole).
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return ::testing::AssertionFailure() << actual.size() << " bytes, expected " << expected.size()
                                         << "; first difference at byte " << at;
}

// NST.PR as the machine load writes it: the head kept, then the machine's .PAR as the data
// library reads it (the auto-index rule applied to the tool records).
std::string loadedNstPr(const NsNstPrHead& head, const fixtures::MachineDesc& desc,
                        const NsOffsetData& offsets = fixtures::offsetData()) {
    const _machine machine = fixtures::machineRecord(desc);
    std::vector<_tools> tools = fixtures::toolRecords(desc);
    NsApplyAutoIndexRule(machine, tools.data(), static_cast<int>(tools.size()));
    std::string out = bytesOf(head) + bytesOf(machine);
    for (const _tools& t : tools)
        out += bytesOf(t);
    return out + bytesOf(offsets);
}

// The view's machine label.
struct LabelView : NestingView {
    void ShowMachineName(const std::string& name) override { labels.push_back(name); }
    std::vector<std::string> labels;
};

class MachineLoadTest : public NestingTest {
  protected:
    void SetUp() override {
        NestingTest::SetUp();
        SetNestingView(&view);
        head = NsCurMachineHead();
        nstPrBefore = inst.readFile(dataFile("NST.PR"));
    }
    void TearDown() override {
        SetNestingView(nullptr);
        NestingTest::TearDown();
    }

    std::string permFile(const std::string& name) const {
        std::string path;
        NsMakePermPath(name, path);
        return path;
    }

    // A second machine M2 of another model with a few tools.
    fixtures::MachineDesc m2() const {
        fixtures::MachineDesc desc;
        desc.name = "M2";
        desc.model = "VJ2000";
        desc.tools = fixtures::numberedTools(4);
        return desc;
    }

    LabelView view;
    NsNstPrHead head{};
    std::string nstPrBefore;
};

} // namespace

TEST_F(MachineLoadTest, LoadsTheParIntoNstPrAndNstPsp) {
    const fixtures::MachineDesc desc = m2();
    fixtures::writePar(inst, desc, fixtures::offsetData(7));
    inst.writeFile(permFile("M2.PSP"), "own special tools of M2");
    NestingWrites() = NestingWriteFlags{};

    // The file's name in another case: the name inside it is the same without case.
    ASSERT_EQ(LoadMachineFromPar("m2"), 1);
    EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
    EXPECT_EQ(NsCurMachineName(), "M2");
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")),
                          loadedNstPr(head, desc, fixtures::offsetData(7))));
    EXPECT_TRUE(NestingWrites().nstPr);
    EXPECT_EQ(inst.readFile(dataFile("NST.PSP")), "own special tools of M2");
    // Classified again: a "VJ" model is a laser machine.
    EXPECT_EQ(NsCurMachineType(), kNsMachineLaser);
    EXPECT_EQ(view.labels, std::vector<std::string>{"M2"});
}

TEST_F(MachineLoadTest, AMissingOrUnreadableParChangesNothing) {
    EXPECT_EQ(LoadMachineFromPar("NOPE"), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Machine parameter file does not exist\nNOPE"});
    EXPECT_EQ(NsCurMachineName(), "M1");

    // A file too short for its machine record: the library's message, the old name back.
    sink.clear();
    inst.writeFile(permFile("SHORT.PAR"), std::string(100, '\0'));
    EXPECT_EQ(LoadMachineFromPar("SHORT"), 0);
    ASSERT_FALSE(shown().empty());
    EXPECT_NE(shown().back().find("SHORT.PAR"), std::string::npos) << shown().back();
    EXPECT_EQ(NsCurMachineName(), "M1");
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), nstPrBefore));
    EXPECT_TRUE(view.labels.empty());
}

TEST_F(MachineLoadTest, AMachineOfMoreThan99StationsIsRefused) {
    struct Case {
        int stations;
        int result;
    } cases[] = {{99, 1}, {100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stations);
        sink.clear();
        fixtures::writeNstPr(inst, head, machine);
        ASSERT_EQ(NsReadCurMachine(), 1);
        nstPrBefore = inst.readFile(dataFile("NST.PR"));
        fixtures::MachineDesc desc = m2();
        desc.name = "BIG";
        desc.version = "2.00";
        desc.stations = c.stations;
        fixtures::writePar(inst, desc);
        const _machine before = NsCurMachineRecord();
        EXPECT_EQ(LoadMachineFromPar("BIG"), c.result);
        // A refused machine does not stay current: the name and the record of NST.PR come back.
        EXPECT_EQ(NsCurMachineName(), c.result ? "BIG" : "M1");
        if (c.result) {
            EXPECT_TRUE(shown().empty()) << ::testing::PrintToString(shown());
            EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), loadedNstPr(head, desc)));
        } else {
            EXPECT_EQ(bytesOf(NsCurMachineRecord()), bytesOf(before));
            EXPECT_EQ(shown(), std::vector<std::string>{"This PAR File is broken !!! \n"
                                                        "num_of_station > 99 \n"
                                                        "this module will be crash ! "});
            EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), nstPrBefore));
        }
    }
}

TEST_F(MachineLoadTest, TheFileNameWinsOverTheNameInside) {
    fixtures::MachineDesc desc = m2();
    desc.name = "INSIDE";
    inst.writeFile(permFile("OUTSIDE.PAR"), fixtures::parBytes(desc));
    ASSERT_EQ(LoadMachineFromPar("OUTSIDE"), 1);
    EXPECT_EQ(shown(), std::vector<std::string>{"File name does not much between inside name !\n"
                                                "OUTSIDE ... File name\nINSIDE ... Inside name"});
    EXPECT_EQ(NsCurMachineName(), "OUTSIDE");
    EXPECT_EQ(view.labels, std::vector<std::string>{"OUTSIDE"});
    // The record keeps the name stored in the file.
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), loadedNstPr(head, desc)));
}

TEST_F(MachineLoadTest, ANstPrThatCannotBeWrittenFailsTheLoad) {
    fixtures::writePar(inst, m2());
    winpath::removeFile(dataFile("NST.PR"));
    inst.writeFile(dataFile("NST.PR\\x"), ""); // NST.PR is a folder now
    EXPECT_EQ(LoadMachineFromPar("M2"), 0);
    EXPECT_EQ(shown().size(), 1u) << ::testing::PrintToString(shown());
    EXPECT_EQ(NsLibraryError().value, 0); // reported, not left pending
    EXPECT_TRUE(view.labels.empty());
}

// ---- the machine-file date check -------------------------------------------------------------

namespace {

class MachineDateTest : public MachineLoadTest {
  protected:
    void SetUp() override {
        MachineLoadTest::SetUp();
        fixtures::writeFnConf(inst, fixtures::fnConfRecord());
    }

    // M1.PAR (one tool more than NST.PR holds) dated `parSeconds`, NST.PR dated `nstPrSeconds`.
    void writeDated(std::int64_t parSeconds, std::int64_t nstPrSeconds) {
        changed = machine;
        changed.tools = fixtures::numberedTools(1);
        const std::string par = fixtures::writePar(inst, changed);
        ASSERT_TRUE(winpath::setModificationTime(par, {parSeconds, 0}));
        ASSERT_TRUE(winpath::setModificationTime(dataFile("NST.PR"), {nstPrSeconds, 0}));
    }

    fixtures::MachineDesc changed;
};

constexpr const char* kReloadQuestion =
    "The original file of nesting machine has been changed\nDo you want to reload nesting machine?";

} // namespace

TEST_F(MachineDateTest, AnOlderOrEqualParAsksNothing) {
    for (std::int64_t parSeconds : {1'600'000'000, 1'700'000'000}) {
        writeDated(parSeconds, 1'700'000'000);
        EXPECT_EQ(CheckMachineFileDate(), 1);
    }
    EXPECT_TRUE(sink.records().empty());
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), nstPrBefore));
}

TEST_F(MachineDateTest, ANewerParIsReloadedOnYes) {
    writeDated(1'700'000'001, 1'700'000'000);
    sink.script(notice::kIdNo);
    EXPECT_EQ(CheckMachineFileDate(), 1);
    EXPECT_EQ(shown(), std::vector<std::string>{kReloadQuestion});
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), nstPrBefore));

    // Yes: the machine comes from its .PAR, its stored configuration for the first entry's
    // material becomes current and is read again, and so is FNCONF.DAT.
    addLines({part("P1")});
    NsSetupRecord stored{};
    stored.nest_type = 2;
    stored.unloader = 4;
    inst.writeFile(permFile("M1.Ncnf"), bytesOf(stored));
    NsFnConfRecord fnconf{};
    fnconf.lin_version = 5;
    inst.writeFile(permFile("M1.Fcnf"), bytesOf(fnconf));
    sink.clear();
    sink.script(notice::kIdYes);
    EXPECT_EQ(CheckMachineFileDate(), 1);
    EXPECT_EQ(shown(), std::vector<std::string>{kReloadQuestion});
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), loadedNstPr(head, changed)));
    EXPECT_EQ(NsConfiguration().unloader, 4);
    EXPECT_EQ(KeptLinVersion(), 5);
    EXPECT_EQ(view.labels, std::vector<std::string>{"M1"});
    EXPECT_EQ(sink.unusedAnswers(), 0u);
}

TEST_F(MachineDateTest, MissingFilesAndFailedReloads) {
    // A machine without its parameter file.
    winpath::removeFile(permFile("M1.PAR"));
    EXPECT_EQ(CheckMachineFileDate(), 0);
    EXPECT_EQ(shown(), std::vector<std::string>{"Machine parameter file does not exist\n" +
                                                permFile("M1.PAR")});

    // Without NST.PR the parameter file counts as newer.
    sink.clear();
    fixtures::writePar(inst, machine);
    winpath::removeFile(dataFile("NST.PR"));
    sink.script(notice::kIdYes);
    EXPECT_EQ(CheckMachineFileDate(), 1);
    EXPECT_EQ(shown(), std::vector<std::string>{kReloadQuestion});
    EXPECT_TRUE(sameBytes(inst.readFile(dataFile("NST.PR")), loadedNstPr(head, machine)));

    // A machine of more than 99 stations is not reloaded.
    sink.clear();
    fixtures::MachineDesc big = machine;
    big.version = "2.00";
    big.stations = 100;
    const std::string par = fixtures::writePar(inst, big);
    ASSERT_TRUE(winpath::setModificationTime(par, {1'700'000'001, 0}));
    ASSERT_TRUE(winpath::setModificationTime(dataFile("NST.PR"), {1'700'000'000, 0}));
    sink.script(notice::kIdYes);
    EXPECT_EQ(CheckMachineFileDate(), 0);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].substr(0, 27), "This PAR File is broken !!!");

    // The configuration cannot be read again after the reload: the run does not go on.
    sink.clear();
    fixtures::writePar(inst, machine);
    winpath::removeFile(dataFile("NST.PR"));
    winpath::removeFile(dataFile("NSTSETUP.DAT"));
    sink.script(notice::kIdYes);
    EXPECT_EQ(CheckMachineFileDate(), 0);
    ASSERT_EQ(shown().size(), 2u) << ::testing::PrintToString(shown());
    EXPECT_EQ(shown()[0], kReloadQuestion);
    EXPECT_EQ(NsLibraryError().value, 0);
}

// ---- output folder and FNCONF.DAT
// ------------------------------------------------------------------------------

TEST_F(MachineLoadTest, ReadFnconfKeepsOnlyTheKnownLinVersions) {
    struct Case {
        int stored;
        int kept;
    } cases[] = {{0, 0}, {2, 2}, {5, 5}, {3, 0}, {255, 0}};
    for (const Case& c : cases) {
        NsFnConfRecord record{};
        record.lin_version = static_cast<std::uint8_t>(c.stored);
        fixtures::writeFnConf(inst, record);
        EXPECT_EQ(Read_FNCONF(), 1);
        EXPECT_EQ(KeptLinVersion(), c.kept) << c.stored;
    }
    EXPECT_TRUE(sink.records().empty());

    // A failed read: the library's message, then the workbench's; the kept version goes.
    winpath::removeFile(dataFile("FNCONF.DAT"));
    EXPECT_EQ(Read_FNCONF(), 0);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_NE(shown()[0].find("FNCONF.DAT"), std::string::npos) << shown()[0];
    EXPECT_EQ(shown()[1], "Read_FNCONF() - fail to read FNCONF.DAT");
    EXPECT_EQ(KeptLinVersion(), 0);
}

TEST_F(MachineLoadTest, AMissingOutputFolderIsReportedButDoesNotStop) {
    EXPECT_EQ(CheckOutputDirectory(), 1); // the installation's FMS_OUT exists
    EXPECT_TRUE(sink.records().empty());
    inst.setUser("File Path", "FMS_OUT", "C:\\NOWHERE\\OUT");
    EXPECT_EQ(CheckOutputDirectory(), 1);
    EXPECT_EQ(shown(),
              std::vector<std::string>{"Output Directory does not exist. \nC:\\NOWHERE\\OUT "});
}
