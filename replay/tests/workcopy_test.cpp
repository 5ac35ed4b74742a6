// The work copy and its history: the folders, the set-up with the companions, the line operations
// and their one-level undo and redo, and multi-step operations as one undo step.
#include "replay/tests/replayfixture.h"

#include "platform/winpath/winpath.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using replaytest::kInp;
using replaytest::kLaserNc;
using replaytest::kPunchNc;
using replaytest::RecordingHost;

namespace {

class WorkCopyTest : public replaytest::ReplayTest {
  protected:
    void SetUp() override {
        ReplayTest::SetUp();
        ReplayState().host = &host;
    }

    // Prepares a program of six numbered lines (family '0' punch unless given) and its work copy.
    void prepareSixLines(const char* family = "0") {
        const bool laser = family[0] == '1';
        base = std::string(kInp) + "SIX";
        write(base + (laser ? ".LCD" : ".GCD"), "L1\nL2\nL3\nL4\nL5\nL6\n");
        write(base + (laser ? ".LMT" : ".GMT"), read(std::string(kInp) + "PLATE-A.GMT"));
        command({base, "0", family});
        MakeSimWorkFolders();
        ASSERT_EQ(Prepare(base), 1);
        ASSERT_EQ(PrepareSimWorkCopy(), 1);
    }

    // The work copy's lines as the text mode reads them.
    std::string work() const { return lf(read(ReplayState().work.workCopy)); }
    static std::string lf(std::string text) {
        for (std::size_t at; (at = text.find('\r')) != std::string::npos;)
            text.erase(at, 1);
        return text;
    }

    RecordingHost host;
    std::string base;
};

// The work copy lies in the punch customer folder's ~NC with the program's companions; the
// program itself is not touched by any edit.
TEST_F(WorkCopyTest, WorkCopyIsMadeWithItsCompanions) {
    base = std::string(kInp) + "PART";
    copySamplePart("PLATE-A", base);
    write(base + ".GSP", "1.00\n000\n");
    write(std::string(kPunchNc) + "~sim.ZCP", "stale");
    command({base, "0", "0"});
    MakeSimWorkFolders();
    ASSERT_EQ(Prepare(base), 1);
    ASSERT_EQ(PrepareSimWorkCopy(), 1);
    const std::string workCopy = std::string(kPunchNc) + "~sim.GCD";
    EXPECT_EQ(ReplayState().work.workCopy, workCopy);
    EXPECT_EQ(read(workCopy), read(base + ".GCD"));
    EXPECT_EQ(read(std::string(kPunchNc) + "~sim.GMT"), read(base + ".GMT"));
    EXPECT_EQ(read(std::string(kPunchNc) + "~sim.GSP"), "1.00\n000\n");
    EXPECT_FALSE(exists(std::string(kPunchNc) + "~sim.ZCP"));
    EXPECT_FALSE(ReplayState().work.readOnly);
    EXPECT_TRUE(exists("c:\\ktv9r\\customer\\~SYS"));
    // Once per run.
    write(base + ".GCD", "G50\n");
    ASSERT_EQ(PrepareSimWorkCopy(), 1);
    EXPECT_NE(read(workCopy), "G50\n");

    std::string text = "g90x1.(note)";
    ASSERT_EQ(EditWorkLine(4, text, kReplaceLine, 0), 1);
    EXPECT_EQ(text, "G90X1.(NOTE)\n");
    EXPECT_EQ(read(base + ".GCD"), "G50\n");
}

// A program that cannot be opened for writing is marked read-only (the document then offers only
// Save As) and is edited in its work copy as usual. (A process of the super-user may write it all
// the same: then it is not read-only.)
TEST_F(WorkCopyTest, ReadOnlyProgramIsStillEditedInItsWorkCopy) {
    base = std::string(kInp) + "LOCKED";
    copySamplePart("PLATE-A", base);
    const std::string host = inst->host(base + ".GCD");
    ::chmod(host.c_str(), 0444);
    command({base, "0", "0"});
    MakeSimWorkFolders();
    ASSERT_EQ(Prepare(base), 1);
    ASSERT_EQ(PrepareSimWorkCopy(), 1);
    EXPECT_EQ(ReplayState().work.readOnly, ::access(host.c_str(), W_OK) != 0);
    std::string text = "G50";
    EXPECT_EQ(EditWorkLine(1, text, kInsertBefore, 0), 1);
}

// The four line operations, text upper-cased with its line end; an edit beyond the last line
// changes nothing and reports 0 (no history, no modified mark).
TEST_F(WorkCopyTest, LineOperations) {
    prepareSixLines();
    struct Case {
        int line;
        const char* text;
        int kind;
        int result;
        const char* work;
    };
    const Case cases[] = {
        {1, "first", kInsertBefore, 1, "FIRST\nL1\nL2\nL3\nL4\nL5\nL6\n"},
        {6, "after", kInsertAfter, 1, "L1\nL2\nL3\nL4\nL5\nL6\nAFTER\n"},
        {3, "x1.(c)", kReplaceLine, 1, "L1\nL2\nX1.(C)\nL4\nL5\nL6\n"},
        {3, "", kReplaceLine, 1, "L1\nL2\n\nL4\nL5\nL6\n"},
        {2, "", kInsertBefore, 1, "L1\n\nL2\nL3\nL4\nL5\nL6\n"},
        {5, "ignored", kDeleteLine, 1, "L1\nL2\nL3\nL4\nL6\n"},
        {7, "beyond", kReplaceLine, 0, "L1\nL2\nL3\nL4\nL5\nL6\n"},
        {0, "before", kInsertBefore, 0, "L1\nL2\nL3\nL4\nL5\nL6\n"},
    };
    const std::string six = "L1\nL2\nL3\nL4\nL5\nL6\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + c.text);
        write(ReplayState().work.workCopy, six);
        ReplayState().work.history = EditHistory{};
        host.modified = 0;
        std::string text = c.text;
        EXPECT_EQ(EditWorkLine(c.line, text, c.kind, 0), c.result);
        EXPECT_EQ(work(), c.work);
        EXPECT_EQ(host.modified, c.result);
        EXPECT_EQ(ReplayState().work.history.undoAvailable, c.result);
        EXPECT_FALSE(exists(ReplayState().work.workCopy + ".txt"));
    }
    std::string line;
    write(ReplayState().work.workCopy, six);
    EXPECT_EQ(ReadWorkLine(2, line), 1);
    EXPECT_EQ(line, "L2");
    EXPECT_EQ(ReadWorkLine(7, line), 0);
    EXPECT_TRUE(sink->texts().empty());

    std::filesystem::remove(inst->host(ReplayState().work.workCopy));
    EXPECT_EQ(ReadWorkLine(1, line), 0);
    std::string text = "X";
    EXPECT_EQ(EditWorkLine(1, text, kReplaceLine, 0), 0);
    EXPECT_EQ(sink->texts(), (std::vector<std::string>{"Open Error", "Open Error"}));
}

// Deleting items 1 and 4 (lines 2 and 5) is one undo step that selects line 2; redo brings the
// deletion back.
TEST_F(WorkCopyTest, DeleteUndoRedo) {
    prepareSixLines();
    const int items[] = {1, 4};
    ASSERT_EQ(DeleteWorkLines(2, items), 1);
    EXPECT_EQ(work(), "L1\nL3\nL4\nL6\n");
    EXPECT_TRUE(host.undoEnabled);
    EXPECT_FALSE(host.redoEnabled);

    UndoWorkEdit();
    EXPECT_EQ(work(), "L1\nL2\nL3\nL4\nL5\nL6\n");
    EXPECT_EQ(host.selected, std::vector<int>{2});
    EXPECT_FALSE(host.undoEnabled);
    EXPECT_TRUE(host.redoEnabled);
    EXPECT_EQ(host.timerStops, 1);
    EXPECT_EQ(host.resimulations, 1);
    UndoWorkEdit(); // nothing more to undo
    EXPECT_EQ(host.resimulations, 1);

    RedoWorkEdit();
    EXPECT_EQ(work(), "L1\nL3\nL4\nL6\n");
    EXPECT_EQ(host.selected, (std::vector<int>{2, 2}));
    EXPECT_TRUE(host.undoEnabled);
    // The undo file was not touched by the redo: undo again returns to before the deletion.
    UndoWorkEdit();
    EXPECT_EQ(work(), "L1\nL2\nL3\nL4\nL5\nL6\n");

    const int beyond[] = {6, 9};
    EXPECT_EQ(DeleteWorkLines(2, beyond), 0);
    EXPECT_EQ(work(), "L1\nL2\nL3\nL4\nL5\nL6\n");
}

// Several lines replaced in one rewrite end as the same replacements one after the other: each
// line changed and upper-cased, a line beyond the end left out, and one undo takes back only the
// last line replaced.
TEST_F(WorkCopyTest, ReplacingSeveralLinesUndoesOnlyTheLast) {
    prepareSixLines();
    const auto addMark = [](std::string& text) { text += "x"; };
    EXPECT_EQ(ReplaceWorkLines({2, 5, 9}, addMark), 2);
    EXPECT_EQ(work(), "L1\nL2X\nL3\nL4\nL5X\nL6\n");
    EXPECT_EQ(host.modified, 1);
    EXPECT_FALSE(exists(ReplayState().work.workCopy + ".txt"));
    EXPECT_FALSE(exists(CurrentWorkFiles().undo + ".txt"));
    UndoWorkEdit();
    EXPECT_EQ(work(), "L1\nL2X\nL3\nL4\nL5\nL6\n");
    EXPECT_EQ(host.selected, std::vector<int>{5});
    RedoWorkEdit();
    EXPECT_EQ(work(), "L1\nL2X\nL3\nL4\nL5X\nL6\n");

    // Nothing within the copy: nothing written, no history.
    ReplayState().work.history = EditHistory{};
    EXPECT_EQ(ReplaceWorkLines({7, 8}, addMark), 0);
    EXPECT_EQ(work(), "L1\nL2X\nL3\nL4\nL5X\nL6\n");
    EXPECT_EQ(ReplayState().work.history.undoAvailable, 0);
    EXPECT_TRUE(sink->texts().empty());
}

// Only the latest change can be undone; an edit after an undo loses the redo.
TEST_F(WorkCopyTest, TwoEditsThenUndoUndoesOnlyTheSecond) {
    prepareSixLines();
    std::string a = "A", b = "B";
    ASSERT_EQ(EditWorkLine(1, a, kReplaceLine, 0), 1);
    ASSERT_EQ(EditWorkLine(3, b, kReplaceLine, 0), 1);
    UndoWorkEdit();
    EXPECT_EQ(work(), "A\nL2\nL3\nL4\nL5\nL6\n");
    EXPECT_EQ(host.selected, std::vector<int>{3});
    std::string c = "C";
    ASSERT_EQ(EditWorkLine(6, c, kReplaceLine, 0), 1);
    EXPECT_EQ(ReplayState().work.history.redoAvailable, 0);
    RedoWorkEdit();
    EXPECT_EQ(work(), "A\nL2\nL3\nL4\nL5\nC\n");
}

// A snapshot, several edits that keep the undo file, and the commit make one undo step; the
// outside editor's change is taken the same way.
TEST_F(WorkCopyTest, SnapshotAndCommitMakeOneUndoStep) {
    prepareSixLines();
    ASSERT_EQ(SnapshotWorkCopy(), 1);
    std::string a = "A", b = "B";
    ASSERT_EQ(EditWorkLine(1, a, kReplaceLine, 1), 1);
    ASSERT_EQ(EditWorkLine(2, b, kReplaceLine, 1), 1);
    ASSERT_EQ(CommitSnapshotToUndo(), 1);
    EXPECT_FALSE(exists(ReplayState().work.workCopy + ".org.txt"));
    UndoWorkEdit();
    EXPECT_EQ(work(), "L1\nL2\nL3\nL4\nL5\nL6\n");

    ASSERT_EQ(SnapshotWorkCopy(), 1);
    write(ReplayState().work.workCopy, "EDITED\n");
    TakeEditorChangeAsUndo(4);
    EXPECT_EQ(ReplayState().work.history.undoLine, 4);
    EXPECT_EQ(host.resimulations, 2);
    UndoWorkEdit();
    EXPECT_EQ(work(), "L1\nL2\nL3\nL4\nL5\nL6\n");
    EXPECT_EQ(host.selected.back(), 4);
}

// A laser program's work copy lies in the punch customer folder; its undo and redo files in the
// laser customer folder's ~NC, which the work folders include.
TEST_F(WorkCopyTest, LaserProgramKeepsItsHistoryInTheLaserCustomerFolder) {
    prepareSixLines("1");
    EXPECT_EQ(ReplayState().work.workCopy, std::string(kPunchNc) + "~sim.LCD");
    const WorkFiles files = CurrentWorkFiles();
    EXPECT_EQ(files.undo, std::string(kLaserNc) + "~undo.txt");
    EXPECT_EQ(files.redo, std::string(kLaserNc) + "~redo.txt");
    std::string a = "A";
    ASSERT_EQ(EditWorkLine(1, a, kReplaceLine, 0), 1);
    EXPECT_EQ(lf(read(files.undo)), "L1\nL2\nL3\nL4\nL5\nL6\n");
    UndoWorkEdit();
    EXPECT_EQ(lf(read(files.redo)), "A\nL2\nL3\nL4\nL5\nL6\n");
    EXPECT_EQ(work(), "L1\nL2\nL3\nL4\nL5\nL6\n");
}

// A program without an extension has no work copy name.
TEST_F(WorkCopyTest, ProgramWithoutExtensionHasNoWorkCopy) {
    ReplayState().prepare.programName = "C:\\KTV9R\\INP\\NOEXT";
    EXPECT_EQ(PrepareSimWorkCopy(), 0);
    EXPECT_EQ(sink->texts(),
              std::vector<std::string>{"Copy File Name Error \nC:\\KTV9R\\INP\\NOEXT "});
}

} // namespace
