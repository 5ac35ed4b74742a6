// Tests of "&Delete" in both modes (the question, the permission pass, the rows closed up, the
// schedule's seven files, the delete mode and its refusals) and of "&Version Update".
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"

namespace {

using namespace plantest;
using namespace nstplan;

const char* const kSchedulesDelete = "C:\\KTV9R\\SCHEDULE";
const char* const kBatch = "C:\\KTV9R\\BATCH";

class DeleteTest : public PlanTest {
  protected:
    // Joins caption and text of every recorded box in the order shown, so that one comparison
    // checks wording, number and order together.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& r : sink.records())
            out.push_back(r.message.caption + ": " + r.message.text);
        return out;
    }
};

// Rows 1 and 3 of 4: the question names the count; their files go, the list closes up and is
// numbered again, two empty rows come at the end. A read-only file keeps its pattern's row.
TEST_F(DeleteTest, SelectedPatternsGoAndTheListClosesUp) {
    // The dates rise with the number, and P1 to P4 are expected in rows 1 to 4. Each pattern has
    // four files here, the three named and its .SCH.
    for (int i = 1; i <= 4; ++i)
        patternFiles(out, "P" + std::to_string(i), {".GCD", ".GMT", ".SY2"}, utc(2016, 1, i));
    auto d = start();
    // select() chooses row 1 and setRowSelected() adds row 3 to it, which makes the two items of
    // the question.
    host.grid().select(1, kColName);
    host.grid().setRowSelected(3, true);
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdDelete);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Nesting Data Manager: Are you sure you want to delete 2 selected "
                           "items"});
    EXPECT_EQ(hostNames(out), (std::vector<std::string>{"P2.GCD", "P2.GMT", "P2.SCH", "P2.SY2",
                                                        "P4.GCD", "P4.GMT", "P4.SCH", "P4.SY2"}));
    EXPECT_EQ(d->state().listedCount, 2);
    EXPECT_EQ(column(kColName, 4), (std::vector<std::string>{"P2", "P4", "", ""}));
    EXPECT_EQ(column(kColNumber, 4), (std::vector<std::string>{"001", "002", "003", "004"}));
    // The row data has to move up with the name: P4 went from row 4 to row 2, and a path left
    // behind would make later commands act on the wrong pattern.
    EXPECT_EQ(host.grid().rowData(2), out + "\\P4");
    EXPECT_EQ(host.grid().rowData(3), "");
    EXPECT_EQ(host.grid().rows(), kStartRows);
    // Row n carries n in three digits, so "025" in the last row shows that the two removed rows
    // were made up for at the end.
    EXPECT_EQ(host.grid().text(kStartRows - 1, kColNumber), "025");
}

TEST_F(DeleteTest, AReadOnlyFileKeepsItsPatternAndNoKeepsAll) {
    for (int i = 1; i <= 4; ++i)
        patternFiles(out, "P" + std::to_string(i), {".GCD", ".GMT"}, utc(2016, 1, i));
    // One read-only file out of P3's three is enough to keep the whole pattern.
    readOnly(out + "\\P3.GMT");
    auto d = start();
    host.grid().select(1, kColName);
    host.grid().setRowSelected(3, true);

    sink.script(notice::kIdNo);
    d->OnCommand(kCmdDelete);
    EXPECT_EQ(d->state().listedCount, 4);
    // Four patterns with .GCD, .GMT and .SCH make 12 files; after No all of them are still there.
    EXPECT_EQ(hostNames(out).size(), 12u);

    sink.clear();
    // The rows are selected again, so the second attempt does not depend on what the refused one
    // left selected.
    host.grid().select(1, kColName);
    host.grid().setRowSelected(3, true);
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdDelete);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(boxes()[1], "File Delete: Sorry, You don't have permission to delete P3");
    EXPECT_EQ(sink.records()[1].message.icon, notice::Icon::Error);
    EXPECT_EQ(column(kColName, 4), (std::vector<std::string>{"P2", "P3", "P4", ""}));
    // P3.GCD is writable and still stays: no file of a pattern goes when one of them is protected.
    // P1, selected along with it, is deleted all the same.
    EXPECT_TRUE(inst.fileExists(out + "\\P3.GCD"));
    EXPECT_FALSE(inst.fileExists(out + "\\P1.GCD"));

    // One row: the question names it.
    sink.clear();
    // With P1 gone, P3 is now in row 2.
    host.grid().select(2, kColName);
    sink.script(notice::kIdNo);
    d->OnCommand(kCmdDelete);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Nesting Data Manager: Are you sure you want to delete P3"});
    sink.clear();
    // Both rows are cleared so that nothing is selected; the command then shows only this notice
    // and asks no question.
    host.grid().setRowSelected(1, false);
    host.grid().setRowSelected(2, false);
    d->OnCommand(kCmdDelete);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Nesting Data Manager-File Delete: Please select NC pattern(s) to be "
                           "deleted"});
}

class ScheduleDeleteTest : public DeleteTest {
  protected:
    // The list, the result files and the stored schedule name have to exist before start(), which
    // opens the dialog on WEEK1 in schedule mode. The schedule has five files, three in the
    // schedule folder and two in the batch folder, and its two patterns have six. A failed ASSERT
    // here keeps the test body from running with a null `d`.
    void SetUp() override {
        DeleteTest::SetUp();
        patternFiles(out, "W1", {".GCD", ".GMT"}, utc(2016, 2, 1));
        patternFiles(out, "W2", {".GCD", ".GMT"}, utc(2016, 2, 2));
        inst.writeFile(
            std::string(kSchedulesDelete) + "\\WEEK1.LIN",
            fixtures::linText("5.00", "WEEK1", 2, {"1,C:\\KTV9R\\OUT,W1", "2,C:\\KTV9R\\OUT,W2"}));
        for (const char* ext : {".USE", ".TXT"})
            inst.writeFile(std::string(kSchedulesDelete) + "\\WEEK1" + ext, "x");
        for (const char* ext : {".RES", ".BER"})
            inst.writeFile(std::string(kBatch) + "\\WEEK1" + ext, "x");
        writeCurrentMachine("WEEK1");
        inst.setUser("System data", "Schedule name", "WEEK1");
        d = start();
        ASSERT_EQ(d->state().listMode, kScheduleMode);
        ASSERT_EQ(d->state().listedCount, 2);
    }
    // The names of both folders in one list, without their paths: 5 while nothing is deleted.
    std::vector<std::string> scheduleFiles() const {
        std::vector<std::string> all = hostNames(kSchedulesDelete);
        for (const std::string& n : hostNames(kBatch))
            all.push_back(n);
        return all;
    }
    std::unique_ptr<MainDialogCore> d;
};

// "Delete Schedule Files Only": the schedule's files that exist go, the patterns' stay; the list
// counts none, the name and folder texts are cleared.
TEST_F(ScheduleDeleteTest, ScheduleFilesOnly) {
    sink.script(notice::kIdYes);
    host.deleteModeFilesOnly = 1;
    d->OnCommand(kCmdDelete);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Nesting Data Manager: Are you sure you want to delete these schedule "
                           "files"});
    EXPECT_TRUE(scheduleFiles().empty());
    EXPECT_EQ(hostNames(out).size(), 6u);
    EXPECT_EQ(d->state().listedCount, 0);
    EXPECT_EQ(d->state().listMode, kScheduleMode);
    // Only the shown name is cleared; the state still holds the schedule and its mode.
    EXPECT_EQ(d->state().scheduleName, "WEEK1");
    EXPECT_EQ(host.texts[kIdcScheduleName], "");
    EXPECT_EQ(host.texts[kIdcFolder], "");
    EXPECT_EQ(column(kColName, 2), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(host.grid().rowData(1), "");
}

// With the sheet data files: a read-only pattern file refuses everything; then all go.
TEST_F(ScheduleDeleteTest, WithTheSheetDataFiles) {
    // Unlike in the pattern list, where each pattern is judged alone, one protected file here
    // stops the whole delete: W1 and the five schedule files stay as well.
    readOnly(out + "\\W2.GCD");
    sink.script(notice::kIdYes);
    host.deleteModeFilesOnly = 0;
    d->OnCommand(kCmdDelete);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(boxes()[1], "File Delete Error: Sorry, You can't delete these files");
    EXPECT_EQ(scheduleFiles().size(), 5u);
    EXPECT_EQ(hostNames(out).size(), 6u);
    EXPECT_EQ(d->state().listedCount, 2);

    readOnly(out + "\\W2.GCD", false);
    sink.clear();
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdDelete);
    // Only the question is recorded this time, no error after it.
    EXPECT_EQ(sink.records().size(), 1u);
    EXPECT_TRUE(scheduleFiles().empty());
    EXPECT_TRUE(hostNames(out).empty());
    EXPECT_EQ(d->state().listedCount, 0);
}

// A read-only schedule file, No and Cancel.
TEST_F(ScheduleDeleteTest, RefusedAndCancelled) {
    sink.script(notice::kIdNo);
    d->OnCommand(kCmdDelete);
    // After No the dialog that asks for the delete mode must not come up at all.
    EXPECT_FALSE(host.saw("delete mode"));
    sink.script(notice::kIdYes);
    // Here the question is answered with Yes and the mode dialog is left with 2, which also has to
    // leave all files in place.
    host.deleteModeResult = 2;
    d->OnCommand(kCmdDelete);
    EXPECT_EQ(scheduleFiles().size(), 5u);

    // A protected file in the batch folder also keeps the three files of the schedule folder, and
    // the message speaks of schedule files.
    readOnly(std::string(kBatch) + "\\WEEK1.BER");
    sink.clear();
    sink.script(notice::kIdYes);
    host.deleteModeResult = 1;
    d->OnCommand(kCmdDelete);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(boxes()[1], "File Delete Error: Sorry, You can't delete these schedule files");
    EXPECT_EQ(scheduleFiles().size(), 5u);
    EXPECT_EQ(d->state().listedCount, 2);
}

// "&Version Update": an old .SCH becomes current (STORAGE, selected rows); in SCHEDULE mode the
// schedule's old .RES first, then every listed pattern.
TEST_F(DeleteTest, VersionUpdate) {
    NsSchHead old = fixtures::schHead(fixtures::SchDesc());
    old.version = kSchVersionOld;
    fixtures::writeSch(inst, out, "OLD1", fixtures::bytesOf(old), utc(2017, 1, 1));
    fixtures::writeSch(inst, out, "OLD2", fixtures::bytesOf(old), utc(2017, 1, 2));
    auto d = start();
    host.grid().select(2, kColName);
    sink.script(notice::kIdNo);
    d->OnCommand(kCmdVersionUpdate);
    EXPECT_EQ(host.grid().selectedRows(), std::vector<int>{1}); // the top row after No
    // No moved the selection to row 1, so row 2 has to be chosen again; otherwise OLD1 would be
    // updated instead of OLD2.
    host.grid().select(2, kColName);
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdVersionUpdate);
    // The sink was not cleared in between: the first record is the question answered with No, the
    // second the one answered with Yes.
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.records()[1].message.caption, "Nesting Data Manager");
    EXPECT_EQ(sink.records()[1].message.text,
              "Updating DOS NESTING output file to ORVANE.\n\nThis command will update selected "
              ".SCH file(s) to a newer file version.\nOnce the files are updated, you will not be "
              "able to change it back.\nDo you want to continue?");
    // Reads the version from the file itself, whose first bytes are the head; the file's text
    // lives until the copy is done.
    auto version = [this](const std::string& name) {
        NsSchHead h{};
        std::memcpy(&h, inst.readFile(out + "\\" + name + ".SCH").data(), sizeof h);
        return h.version;
    };
    // OLD1 was not selected and stays old, which the schedule part below needs for its own update.
    EXPECT_EQ(version("OLD1"), kSchVersionOld);
    EXPECT_EQ(version("OLD2"), kSchVersionCurrent);

    // SCHEDULE mode: the .RES of version "2.00" and every pattern of the schedule.
    inst.writeFile(std::string(kSchedulesDelete) + "\\OLDS.LIN",
                   fixtures::linText("5.00", "OLDS", 1, {"1,C:\\KTV9R\\OUT,OLD1"}));
    inst.writeFile(std::string(kBatch) + "\\OLDS.RES",
                   "2.00\nJOB2 20240101 MM 1 0 0 0\nPART-NAME-0014 SECOND-8 the rest\n");
    // The mode change asks for a schedule, and this is the prepared answer; it has to be there
    // before OnModeChange.
    host.scheduleChoices.push_back({1, "OLDS"});
    d->OnModeChange("SCHEDULE");
    ASSERT_EQ(d->state().listedCount, 1);
    sink.clear();
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdVersionUpdate);
    // One question covers both the .RES and the patterns, and no row is selected for it.
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_NE(sink.records()[0].message.text.find("This command will update .RES file and .SCH "
                                                  "file(s) of this schedule"),
              std::string::npos);
    EXPECT_EQ(inst.readFile(std::string(kBatch) + "\\OLDS.RES").substr(0, 4), "5.00");
    EXPECT_EQ(version("OLD1"), kSchVersionCurrent);

    // Nothing selected in STORAGE mode.
    d->OnModeChange("STORAGE");
    // The list is filled again with a row selected, so the selection is removed first to reach the
    // notice.
    host.grid().setRowSelected(1, false);
    sink.clear();
    d->OnCommand(kCmdVersionUpdate);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "File Version Update: Please Select the file to be updated"});
}

} // namespace
