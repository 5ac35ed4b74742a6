// Batch nesting without its dialog: Run's refusals and pre-check, the machine of a file, and the
// per-cycle file step driven by the chain (programs answered by the fake host).
#include "workbench/chain/batch.h"

#include "workbench/chain/tests/fakehost.h"
#include "workbench/entry/mrpfile.h"
#include "workbench/entry/tests/nestingfixture.h"

#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/nstsettings/nstsettings.h"
#include "testsupport/fixtures/configrecords.h"

#include <algorithm>

using entrytest::addLines;
using entrytest::Line;
using entrytest::NestingTest;

namespace {

// The fake host with the real per-cycle file step.
class BatchHost : public chaintest::FakeHost {
  public:
    BatchHost() : FakeHost(false) {}
    // The :: is needed: without it the method would call itself. The result is recorded among the
    // program calls, so a test can check at which point of the run each file was staged.
    int PrepareNextBatchFile() override {
        const int result = ::PrepareNextBatchFile();
        calls.push_back("PrepareNextBatchFile " + std::to_string(result));
        return result;
    }
};

class BatchTest : public NestingTest {
  protected:
    // The base set-up comes first, as it provides the installation and the machine changed here.
    // NST.PR is written and then read back so that the current machine in memory is the changed
    // one. The dialog counts as open because the pre-check writes its reports only then.
    void SetUp() override {
        NestingTest::SetUp();
        // A free-shape machine (batch mode 7) with its free-shape configuration.
        machine.model = "TP3015";
        fixtures::writeNstPr(inst, NsNstPrHead{}, machine);
        ASSERT_EQ(NsReadCurMachine(), 1);
        fixtures::writeFnConf(inst, fixtures::fnConfRecord());
        ResetBatch();
        Batch().dialogOpen = true;
    }
    // The batch state is global and would otherwise carry its list and flags into the next test.
    void TearDown() override {
        ResetBatch();
        NestingTest::TearDown();
    }

    // An MRP file in the input folder holding the lines on the machine; its list entry.
    std::string writeMrp(const std::string& name, const std::vector<PartsData>& lines,
                         const std::string& onMachine = "M1") {
        // The entry has no extension, as in the batch list; the file itself is the entry with
        // ".mrp".
        const std::string entry = "C:\\KTV9R\\INP\\" + name;
        // The writer takes its lines from the workbench's parts table, so lines left there would
        // get into this file. Clearing it again after the write hands the test an empty table.
        ClearPartsTable();
        addLines(lines);
        EXPECT_EQ(WriteMrpFile(entry + ".mrp"), 0);
        ClearPartsTable();
        // The writer names the current machine on every line.
        const std::string current = "," + NsCurMachineName() + ",";
        std::string text = inst.readFile(entry + ".mrp");
        // The step goes past the inserted name and its two commas, 4 characters for "M2". Without
        // it, replacing M1 by M1 would find the same place forever.
        for (std::size_t at = 0; (at = text.find(current, at)) != std::string::npos;
             at += onMachine.size() + 2)
            text.replace(at, current.size(), "," + onMachine + ",");
        inst.writeFile(entry + ".mrp", text);
        return entry;
    }
    // The messages shown without the offer to store a configuration for a machine that has none.
    std::vector<std::string> refusals() const {
        std::vector<std::string> out;
        // The misspelling in the search text is that of the message itself; correcting it only
        // here would let the offer through the filter.
        for (const std::string& text : shown())
            if (text.find("doesn't have nesting cofiguration") == std::string::npos)
                out.push_back(text);
        return out;
    }
    std::string batchFile(const std::string& name) const {
        return inst.folder("FMS_BATCH") + "\\" + name;
    }
    // Keeps the calls that begin with one of three names (rfind at position 0 tests the
    // beginning). Other steps, such as FnPlace, are left out so that the expected list shows just
    // the order of the files.
    static std::vector<std::string> programs(const std::vector<std::string>& trace) {
        std::vector<std::string> out;
        for (const std::string& c : trace)
            if (c.rfind("ListMake", 0) == 0 || c.rfind("FnStage", 0) == 0 ||
                c.rfind("PrepareNextBatchFile", 0) == 0)
                out.push_back(c);
        return out;
    }
};

TEST_F(BatchTest, RunRefusesWhatItCannotRun) {
    BatchHost host;
    writePart("C:\\PARTS\\P1");
    const std::string a = writeMrp("JOB1", {part("P1")});
    struct Case {
        const char* what;
        std::vector<std::string> list;
        std::vector<std::string> messages;
    };
    // The folder part has 13 characters, so the entry has 263 and exceeds the 255 allowed.
    const std::string longEntry = "C:\\KTV9R\\INP\\" + std::string(250, 'L');
    const std::vector<Case> cases = {
        {"an empty list", {}, {}},
        {"names equal but for case", {a, "C:\\OTHER\\job1"}, {"Duiplicate Name ... " + a + "  "}},
        {"more than the schedule table holds",
         std::vector<std::string>(1025, a),
         {"The batch list holds 1025 files; at most 1024 can run at once."}},
        {"an entry longer than an entry of the table",
         {longEntry},
         {"The path of a batch file is longer than 255 characters:\n" + longEntry}},
    };
    // Three cases also show how the checks work: the empty list is refused without a message,
    // names are compared without their folder, and 1025 equal entries give the message about the
    // number and not the one about duplicates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        Batch().list = c.list;
        EXPECT_EQ(OnBatchRun(nullptr), 0);
        EXPECT_EQ(refusals(), c.messages);
        // A refusal must come before anything is begun: the chain's channel is still idle and the
        // pre-check has left no report for JOB1.
        EXPECT_EQ(Chain().channel[0].mode, 0);
        EXPECT_FALSE(winpath::exists(batchFile("JOB1.ber")));
    }
}

// GONE gets no part file, so only the third entry fails the pre-check. The test shows that one bad
// file keeps the whole batch from starting, even though the two before it are in order.
TEST_F(BatchTest, APartMissingInTheThirdFileStopsRunWithItsReports) {
    BatchHost host;
    writePart("C:\\PARTS\\P1");
    Batch().list = {writeMrp("JOB1", {part("P1")}), writeMrp("JOB2", {part("P1")}),
                    writeMrp("JOB3", {part("P1"), part("GONE", 4)})};
    EXPECT_EQ(OnBatchRun(nullptr), 0);
    EXPECT_EQ(Chain().channel[0].mode, 0);
    // No program may have been started for the first two files either, so the pre-check goes
    // through the list before the chain begins.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(inst.readFile(batchFile("JOB3.ber")), "5.00\r\n ,JOB3,  1,  0, 0\r\n 3, 9\r\n");
    const std::string res = inst.readFile(batchFile("JOB3.res"));
    // The missing part is listed in the result report with its folder, its name and the 4 pieces
    // asked for.
    EXPECT_NE(res.find("C:\\parts,gone,GONE                ,     4,     0,0,  0, \r\n"),
              std::string::npos)
        << res;
    // Reports are expected for the file that failed, not for one that passed.
    EXPECT_FALSE(winpath::exists(batchFile("JOB1.ber")));

    // With the dialog closed the pre-check writes nothing.
    winpath::removeFile(batchFile("JOB3.ber"));
    // The report of the first run has been deleted, so finding none after this run proves that
    // nothing was written.
    Batch().dialogOpen = false;
    EXPECT_EQ(OnBatchRun(nullptr), 0);
    EXPECT_FALSE(winpath::exists(batchFile("JOB3.ber")));
}

TEST_F(BatchTest, ThreeFilesOneWithNothingToNest) {
    BatchHost host;
    // One exit code for each file in turn: the 4 for JOB2 means that there is nothing to nest. The
    // trace below then shows ListMake with 0 for that file and 1 for the others, and the batch
    // goes on to JOB3.
    host.exits["FnStage"] = {0, 4, 0};
    host.exits["FnPlace"] = {5};
    host.exits["FnFinish"] = {1}; // done (any other code would stop the batch)
    writePart("C:\\PARTS\\P1");
    writePart("C:\\PARTS\\P2");
    Batch().list = {writeMrp("JOB1", {part("P1")}), writeMrp("JOB2", {part("P2")}),
                    writeMrp("JOB3", {part("P1", 5)})};
    ASSERT_EQ(OnBatchRun(nullptr), 1);
    // OnBatchRun only sets the run going; the clock carries the chain through the three files
    // until the file step answers -1.
    host.runClock();

    EXPECT_EQ(
        programs(host.trace()),
        (std::vector<std::string>{"PrepareNextBatchFile 1", "FnStage", "ListMake 1 (detached)",
                                  "PrepareNextBatchFile 1", "FnStage", "ListMake 0 (detached)",
                                  "PrepareNextBatchFile 1", "FnStage", "ListMake 1 (detached)",
                                  "PrepareNextBatchFile -1"}));
    EXPECT_EQ(Chain().lastEnd, ChainEnd::Completed);
    // The last file is staged for the run: NST.PR marks a batch run with the work prefix, the
    // configuration the ~SYS work folder, and the schedule name is the file's name.
    const std::string pr = inst.readFile(dataFile("NST.PR"));
    // Checked with ASSERT because the bytes up to 28 are read below, and a shorter file would be
    // read past its end.
    ASSERT_GE(pr.size(), 32u);
    EXPECT_EQ(pr[13], 0);
    EXPECT_EQ(pr[22], 1);
    // The length is given so that the closing null belongs to the comparison; a plain literal
    // would end before it.
    EXPECT_EQ(pr.substr(23, 6), std::string("~TEMP\0", 6));
    const std::string setup = inst.readFile(dataFile("NSTSETUP.DAT"));
    EXPECT_EQ(setup.substr(42, 5), std::string("~SYS\0", 5));
    std::string schedule;
    NsGetScheduleName(schedule);
    EXPECT_EQ(schedule, "JOB3");
    // One line with 5 pieces is JOB3's own content, so the parts of the earlier files were
    // replaced and not added to.
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 1u);
    EXPECT_EQ(partsFile("NSTPARTS.DAT")[0].quantity, 5);
    // The selection in the list has moved along with the run and stands on the last file.
    EXPECT_EQ(Batch().selected, (std::vector<bool>{false, false, true}));
}

TEST_F(BatchTest, AFileWithoutRegularPartsIsStagedEmptyUnderItsOwnName) {
    writePart("C:\\PARTS\\P1");
    Batch().list = {writeMrp("JOB1", {part("P1")}), writeMrp("EMPTY", {})};
    // The file step works from the schedule, which is filled by hand here because the test calls
    // the step directly and not through OnBatchRun.
    Batch().schedule = Batch().list;
    ASSERT_EQ(PrepareNextBatchFile(), 1);
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 1u);
    ASSERT_EQ(PrepareNextBatchFile(), 1);
    // JOB1's part was staged just before. If an empty file left the table alone, that part would
    // be nested a second time under the name EMPTY.
    EXPECT_TRUE(partsFile("NSTPARTS.DAT").empty());
    std::string schedule;
    NsGetScheduleName(schedule);
    EXPECT_EQ(schedule, "EMPTY");
    EXPECT_EQ(inst.readFile(dataFile("NST.PR"))[22], 1);
    // Both entries are used up, and -1 reports the end of the schedule.
    EXPECT_EQ(PrepareNextBatchFile(), -1);
}

TEST_F(BatchTest, AFileOfAnotherMachineLoadsItFirst) {
    // M2 differs from the fixture's machine only in its name, so the name alone shows which one
    // was loaded.
    fixtures::MachineDesc m2 = machine;
    m2.name = "M2";
    fixtures::writePar(inst, m2);
    writePart("C:\\PARTS\\P1");
    const std::string other = writeMrp("JOB1", {part("P1")}, "M2");
    EXPECT_EQ(LoadBatchFileMachine(other + ".mrp"), 1);
    EXPECT_EQ(NsCurMachineName(), "M2");

    // A name that would leave the machine folder is refused; so is a file without a name.
    for (const char* name : {"..\\M1", "C:M1", "M1.X", ""}) {
        SCOPED_TRACE(name);
        sink.clear();
        const std::string entry = writeMrp("BAD", {part("P1")}, name);
        EXPECT_EQ(LoadBatchFileMachine(entry + ".mrp"), -2);
        // After a refusal the machine loaded before stays current; here that is M2 from the first
        // load.
        EXPECT_EQ(NsCurMachineName(), "M2");
        EXPECT_EQ(refusals().size(), 1u);
    }
    // The limit is 8 characters: the first name has exactly 8, the second 9.
    EXPECT_TRUE(IsPlainMachineName("ABCDEFGH"));
    EXPECT_FALSE(IsPlainMachineName("ABCDEFGHI"));
}

TEST_F(BatchTest, ButtonsFollowTheListAndTheResultsOfTheFocusedFile) {
    // The order of the values in the lists below is remove, mrp, parts, pattern, run.
    auto state = [](const BatchButtons& b) {
        return std::vector<bool>{b.remove, b.mrp, b.parts, b.pattern, b.run};
    };
    EXPECT_EQ(state(OnBatchListSelChange()), (std::vector<bool>{0, 0, 0, 0, 0}));
    writePart("C:\\PARTS\\P1");
    AddBatchFiles({writeMrp("JOB1", {part("P1")}), writeMrp("JOB2", {part("P1")})});
    // The same file in lower case counts as a duplicate: it is refused with a message and the list
    // stays at two entries.
    AddBatchFiles({"c:\\ktv9r\\inp\\job1"});
    EXPECT_EQ(refusals(), std::vector<std::string>{"Duiplicate Name \nc:\\ktv9r\\inp\\job1 "});
    ASSERT_EQ(Batch().list.size(), 2u);
    // With nothing selected only Run is on, since it works on the whole list and not on the
    // selection.
    EXPECT_EQ(state(OnBatchListSelChange()), (std::vector<bool>{0, 0, 0, 0, 1}));

    // One selected: Parts and Pattern only when both reports are there.
    SelectOnlyBatchEntry(0);
    Batch().focused = 0;
    // One report alone is not enough; Parts and Pattern stay off until the second file is written
    // below.
    inst.writeFile(batchFile("JOB1.RES"), "6.10\n");
    EXPECT_EQ(state(OnBatchListSelChange()), (std::vector<bool>{1, 1, 0, 0, 1}));
    inst.writeFile(batchFile("JOB1.BER"), "5.00\n");
    EXPECT_EQ(state(OnBatchListSelChange()), (std::vector<bool>{1, 1, 1, 1, 1}));

    // With two selected, what concerns a single file goes off; Remove stays on and takes both
    // entries.
    Batch().selected = {true, true};
    EXPECT_EQ(state(UpdateBatchButtons(false)), (std::vector<bool>{1, 0, 0, 0, 1}));
    DeleteSelectedBatchEntries();
    EXPECT_TRUE(Batch().list.empty());
}

TEST_F(BatchTest, TheBatchFolderOfAFilesMachine) {
    writePart("C:\\PARTS\\P1");
    const std::string entry = writeMrp("JOB1", {part("P1")});
    std::string pcnf;
    NsMakePermPath("M1.Pcnf", pcnf);
    // The folder is remembered first, so the refusal of a folder that does not exist can be seen
    // as "unchanged".
    std::string before;
    NstRegistryGetBatchDir(before);
    // A folder that does not exist is not taken.
    inst.writeFile(pcnf, "line 1\nline 2\nC:\\KTV9R\\NOWHERE\n");
    SelectBatchFolderForMrp(entry + ".mrp");
    std::string now;
    NstRegistryGetBatchDir(now);
    EXPECT_EQ(now, before);
    ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\BATCH-M1"));
    inst.writeFile(pcnf, "line 1\nline 2\nC:\\KTV9R\\BATCH-M1\n");
    // Finding the file's machine means reading its MRP file, so a part is put into the workbench's
    // table to show that the reading does not disturb it.
    addLines({part("KEPT")});
    SelectBatchFolderForMrp(entry + ".mrp");
    NstRegistryGetBatchDir(now);
    EXPECT_EQ(now, "C:\\KTV9R\\BATCH-M1");
    // The workbench's table is as it was.
    ASSERT_EQ(RegularParts().count, 1);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\PARTS\\KEPT");

    std::string line;
    // Lines are counted from 1. A number past the last of the three lines and a file that does not
    // exist both give false.
    EXPECT_TRUE(ReadNthLine(pcnf, 2, line));
    EXPECT_EQ(line, "line 2");
    EXPECT_FALSE(ReadNthLine(pcnf, 4, line));
    EXPECT_FALSE(ReadNthLine("C:\\KTV9R\\NONE.Pcnf", 1, line));
}

TEST_F(BatchTest, TheDialogWorksOnAnEmptyTableAndPutsTheJobBack) {
    writePart("C:\\PARTS\\P1");
    addLines({part("P1")});
    // Set beforehand so that the 0 expected at the end shows that the dialog clears the batch mark
    // on closing.
    NsCurMachineHead().batch = 1;
    // Proves that the callback was called; otherwise the expectations inside it could be skipped
    // unnoticed.
    bool ran = false;
    const int result = OpenBatchNestingDialog([&] {
        ran = true;
        EXPECT_TRUE(Batch().dialogOpen);
        EXPECT_EQ(RegularParts().count, 0);
        // Changed while the dialog is open, to show below that the settings are put back together
        // with the parts.
        WorkbenchEntrySettings().inputFolder = "C:\\ELSEWHERE";
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(Batch().dialogOpen);
    ASSERT_EQ(RegularParts().count, 1);
    EXPECT_EQ(nsfield::str(RegularParts()[0].part_path), "C:\\PARTS\\P1");
    EXPECT_NE(WorkbenchEntrySettings().inputFolder, "C:\\ELSEWHERE");
    EXPECT_EQ(NsCurMachineHead().batch, 0);
    // The job is back on the disk as well as in memory: the staged parts file holds its one part.
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 1u);
}

} // namespace
