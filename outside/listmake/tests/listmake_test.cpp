// ListMake: the batch reports of the file just run, read back by the workbench's viewers' readers.
#include "outside/listmake/listmake.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/batchresults.h"
#include "workbench/results/batchstatus.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/fixtures/textlists.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stages a finished batch run in a test installation, has ListMake report on it, and reads the
// .BER and .RES files back with the workbench's own readers. SetUp builds one fixed scene of two
// regular parts, a filler part, two output patterns and a refused one; the tests vary the
// argument, the batch flag, or whether the real program runs. The data library and the readers
// keep state between calls, so SetUp resets it before staging and TearDown clears what the readers
// loaded. Configuration and machine must be read before RunListMake, as the program's main does.
class ListMakeTest : public testing::Test {
  protected:
    // Order matters here: the setup record must be on disk before NsReadConfiguration, and the
    // head before NsReadCurMachine, since both read the files just written.
    void SetUp() override {
        NsResetLibraryState();
        NsSetConfigErrorReturns(1);
        ResetWorkbenchEntryState();
        WorkbenchEntrySettings().inputFolder = "C:\\KTV9R\\INP";
        NsSetupRecord setup = fixtures::setupRecord();
        setup.nest_filler = 1;
        fixtures::writeSetup(inst, setup);
        ASSERT_EQ(NsReadConfiguration(), 1);
        writeHead(1);
        NsSetScheduleName("JOB2");
        // Two regular parts and a filler part, staged with their file-name lists, as FnFinish
        // left them: PLATE-A had 10 nested before the run, which nested 4 on each of 3 sheets
        // of the first pattern; the filler part 2 on the second pattern's sheet.
        fixtures::PartDesc a, b, f;
        a.workName = fixtures::workName(0);
        a.partName = "PLATE-A";
        a.quantity = 40;
        // This gives 22, with the run's 12 copies already included; a report that added the
        // quantity records again would show 34.
        a.nested = 10 + 4 * 3;
        b.workName = fixtures::workName(1);
        b.partName = "BR-7";
        b.quantity = 5;
        b.bin = 3;
        f.workName = fixtures::workName(0, true);
        f.partName = "F1";
        f.quantity = 7;
        f.nested = 2;
        fixtures::writeParts(inst, {fixtures::partsRecord(a), fixtures::partsRecord(b)});
        fixtures::writeParts(inst, {fixtures::partsRecord(f)}, true);
        fixtures::writeText(inst, data("FileNameList.txt"),
                            fixtures::fileNameList({{"~N001", "C:\\KTV9R\\INP\\PLATE-A"},
                                                    {"~N002", "C:\\KTV9R\\INP\\SUB\\BRACKET"}}));
        fixtures::writeText(inst, data("FileNameListFiller.txt"),
                            fixtures::fileNameList({{"~F001", "C:\\KTV9R\\INP\\FILL1"}}));
        // Status: regular part 2 could not be placed (50), pattern 2 below the yield (43).
        std::string part(2400, '\0'), pattern(5994, '\0');
        // Byte 2 is expected back as the status of part 2, and byte 6 of the other file as the
        // message of pattern 2. The bytes left at zero must read back as 0, which the checks on
        // part 1 and JOB201 rely on.
        part[2] = 50;
        pattern[6] = 43;
        inst.writeFile(temp("BATPART.ERR"), part);
        inst.writeFile(temp("BATPTRN.ERR"), pattern);
        // The run: two patterns output, three and one sheets. A third, below the batch's minimum
        // yield, was refused (not output): its copies of PLATE-A and BR-7 are not nested, and
        // its quantity records must not count again what the parts files hold.
        fixtures::PatternDesc p1, p2, p3;
        p1.name = "~TEMP01";
        p1.sheets = 3;
        p1.ratio = 74.546;
        p1.accepted = true;
        p2.name = "~TEMP02";
        p2.sheets = 1;
        p2.ratio = 50.0;
        p2.accepted = true;
        // This pattern leaves accepted unset and gets no RealOutput entry below, so nothing ties
        // it to an output name.
        p3.name = "~TEMP03";
        p3.ratio = 5.0;
        fixtures::writePatterns(inst, {p1, p2, p3});
        fixtures::TmpDesc ta, tb, tf;
        ta.orderNumber = 1;
        tb.orderNumber = 2;
        tf.filler = true;
        tf.orderNumber = 1;
        fixtures::writeTmp(inst, fixtures::tmpRecords({ta, tb, tf}));
        // Each record holds the pattern, the position in the list written just above, and the
        // copies per sheet. So (1, 1, 4) is 4 of PLATE-A on each sheet of pattern 1, and (2, 3, 2)
        // is 2 of the filler part, which is third in that list.
        fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 4), fixtures::qntyRecord(2, 3, 2),
                                   fixtures::qntyRecord(3, 1, 1), fixtures::qntyRecord(3, 2, 5)});
        fixtures::writeText(inst, temp("RealOutput.dat"),
                            fixtures::realOutputList({{"~TEMP01", "C:\\KTV9R\\OUT", "JOB201"},
                                                      {"~TEMP02", "C:\\KTV9R\\OUT", "JOB202"}}));
        // The MRP file the viewers compare the report's age with.
        inst.writeFile("C:\\KTV9R\\INP\\JOB2.MRP", "mrp");
        // The fixed old time makes the reports, which are written later, newer than this file.
        ASSERT_TRUE(winpath::setModificationTime("C:\\KTV9R\\INP\\JOB2.MRP", {1000000, 0}));
    }
    void TearDown() override {
        ResetWorkbenchEntryState();
        ClearResTables();
        BatchErrors().clear();
    }
    // Rewrites the head with the given batch flag and reads the machine again, so that the
    // library's state in this process follows the file. A test may call it after SetUp to switch
    // the flag; material and machine stay the same.
    void writeHead(int batch) {
        NsNstPrHead head{};
        nsfield::setText(head.material, "SPCC");
        head.thickness = 1600;
        head.batch = static_cast<std::int8_t>(batch);
        fixtures::MachineDesc machine;
        machine.name = "M1";
        fixtures::writeNstPr(inst, head, machine);
        ASSERT_EQ(NsReadCurMachine(), 1);
    }
    std::string data(const std::string& name) const { return inst.folder("FMS_DATA") + name; }
    std::string temp(const std::string& name) const { return inst.folder("FMS_TEMP") + name; }
    std::string batch(const std::string& name) const {
        // The separator is added here, while data and temp append the name directly and so count
        // on a folder value that already ends in one.
        return inst.folder("FMS_BATCH") + "\\" + name;
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

TEST_F(ListMakeTest, ANestedFileReadsBackThroughTheViewersReaders) {
    ASSERT_TRUE(listmake::RunListMake(1));
    ASSERT_EQ(ReadBerForParts("JOB2"), 1);
    EXPECT_EQ(FindPartStatus(2), 50);
    EXPECT_EQ(FindPartStatus(1), 0);
    std::vector<int> codes = PatternMessageCodes("JOB202");
    EXPECT_EQ(codes, std::vector<int>{43});
    // A pattern without a message gives a single 0, not an empty list.
    EXPECT_EQ(PatternMessageCodes("JOB201"), std::vector<int>{0});

    // The reader returns 2 because it counts the regular parts only; the filler part is checked in
    // the raw text further down.
    ASSERT_EQ(ReadResParts("JOB2"), 2);
    const ResTables& t = ResResults();
    EXPECT_EQ(t.parts[0].folder, "C:\\KTV9R\\INP");
    EXPECT_EQ(t.parts[0].name, "PLATE-A");
    EXPECT_EQ(t.parts[0].required, 40);
    EXPECT_EQ(t.parts[0].nested, 10 + 4 * 3); // as the parts file holds it, counted once
    EXPECT_EQ(t.parts[1].folder, "C:\\KTV9R\\INP\\SUB");
    // The refused pattern holds 5 copies of this part, so a 0 here shows that its quantity records
    // were left out.
    EXPECT_EQ(t.parts[1].nested, 0);
    ASSERT_EQ(t.patterns.size(), 2u);
    EXPECT_EQ(t.patterns[0].name, "JOB201");
    EXPECT_EQ(t.patterns[0].folder, "C:\\KTV9R\\OUT");
    // The reader gives the ratio in thousandths: 74.546 becomes 74546.
    EXPECT_EQ(t.patterns[0].ratio, 74546);
    EXPECT_EQ(t.patterns[0].quantity, 3);
    const std::string res = inst.readFile(batch("JOB2.RES"));
    EXPECT_NE(res.find("C:\\KTV9R\\INP,FILL1,F1,     7,     2,1,  0\r\n"), std::string::npos)
        << res;
    // The yield is weighted by sheets over the output patterns: (74.546 * 3 + 50.0 * 1) / 4 =
    // 68.4095, written as 68.410. The refused pattern's 5.0 takes no part in it.
    EXPECT_NE(res.find(" ,JOB2, 68.410,  2,  1, 0,  2\r\n"), std::string::npos) << res;
}

TEST_F(ListMakeTest, NothingNestedListsThePartsWithoutPatterns) {
    // The patterns and quantity records of SetUp are still in place, so the argument 0 alone must
    // keep them out of the reports. The nested 22 remains, because it comes from the parts file.
    ASSERT_TRUE(listmake::RunListMake(0));
    ASSERT_EQ(ReadResParts("JOB2"), 2);
    EXPECT_EQ(ResResults().parts[0].nested, 10 + 4 * 3);
    EXPECT_TRUE(ResResults().patterns.empty());
    ASSERT_EQ(ReadBerForPatterns("JOB2"), 1);
    EXPECT_TRUE(BatchErrors().patternNames.empty());
    EXPECT_EQ(FindPartStatus(2), 50);
}

TEST_F(ListMakeTest, OutsideABatchRunNothingIsWritten) {
    // Only the batch flag changes; everything else needed for a report is still staged. The result
    // is true because nothing was due.
    writeHead(0);
    EXPECT_TRUE(listmake::RunListMake(1));
    EXPECT_FALSE(winpath::exists(batch("JOB2.BER")));
    EXPECT_FALSE(winpath::exists(batch("JOB2.RES")));
}

TEST_F(ListMakeTest, TheProgramExitsOneAndRefusesOtherArguments) {
    inst.linkAllPrograms();
    const std::string bin = inst.host(inst.folder("FMS_BIN"));
    testsupport::RunOptions options;
    options.cwd = bin;
    options.args = {"1"};
    // The child process shares no memory with this test, so the library state set up here does not
    // reach it and it must read the installation itself.
    testsupport::RunResult run = testsupport::runProgram(bin + "/ListMake", options);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    // An exit code of 1 is the normal result here, not a failure.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(winpath::exists(batch("JOB2.BER")));
    EXPECT_TRUE(winpath::exists(batch("JOB2.RES")));
    // Both reports still exist from the first run, so only the exit code can tell that this
    // argument was refused.
    options.args = {"2"};
    run = testsupport::runProgram(bin + "/ListMake", options);
    EXPECT_EQ(run.exitCode, 2);
}

} // namespace
