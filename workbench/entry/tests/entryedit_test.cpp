// Tests of entry-line insertion and deletion and of the edit history.
#include "workbench/entry/tests/fixture.h"

#include "platform/winpath/winpath.h"

using entrytest::addLines;
using entrytest::EntryTest;
using entrytest::FakeConverter;
using entrytest::Line;
using entrytest::RecordingGrid;
using entrytest::snapshot;

namespace {

// The tests insert, delete and edit entry lines in the current parts table, with a recording grid
// and a fake converter standing in for the window and the conversion. Files usually pass from
// select to the selected-file list, and AddPartsFromList then turns them into lines at the grid's
// row. Such a change becomes one undo step, which Undo and Redo walk over. snapshot takes the
// table's contents as a string, so that two states can be compared as a whole.
class EntryEditTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        grid.install();
        converter.install();
    }

    // Returns a string of its own, so a path read before a change can still be compared after it.
    std::string pathAt(int i) const {
        return std::string(nsfield::text(CurrentParts()[i].part_path));
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (int i = 0; i < CurrentParts().count; ++i)
            out.push_back(pathAt(i));
        return out;
    }
    // A part file of the installation; returns the path without extension.
    std::string part(const std::string& path, const std::string& ext) {
        // One letter is enough, because the part's information comes from the fake converter; the
        // file only has to exist.
        inst.writeFile(path + ext, "x");
        return path;
    }
    // A failing ASSERT leaves only this helper, and the calling test then carries on with a
    // shorter list.
    void select(const std::vector<std::string>& files) {
        ClearSelectedFiles();
        for (const std::string& f : files)
            ASSERT_TRUE(AddSelectedFile(f));
    }

    RecordingGrid grid;
    FakeConverter converter;
};

} // namespace

TEST_F(EntryEditTest, InsertedLinesTakeThePartInformation) {
    const std::string gmt = part("C:\\PARTS\\G1", ".GMT");
    const std::string nc = part("C:\\PARTS\\N1", ".NC");
    const std::string dxf = part("C:\\PARTS\\D1", ".dxf");
    // The default rotation is set to 2 so that its way into the new line can be seen below.
    configure([](NsSetupRecord& s) { s.rotation_default = 2; });
    // The names carry no extension. Which file lies beside each name decides whether its
    // information is read, converted first or left empty.
    select({gmt, nc, dxf});
    AddPartsFromList();
    ASSERT_EQ(paths(), (std::vector<std::string>{gmt, nc, dxf}));
    // The machine/tool file of the part is read; the NC file is converted first; a drawing has
    // no information yet.
    EXPECT_EQ(converter.heads, (std::vector<std::string>{gmt + ".GMT", nc + ".NC.GMT"}));
    EXPECT_EQ(converter.converted, std::vector<std::string>{nc + ".NC"});
    const PartsData& g = CurrentParts()[0];
    EXPECT_EQ(nsfield::text(g.record.part_name), "PART NAME");
    EXPECT_EQ(nsfield::text(g.record.material), "AL");
    // The unary plus passes a promoted copy instead of the field itself, so that an eight-bit
    // field such as file_kind is compared and printed as a number and not as a character.
    EXPECT_EQ(+g.record.thickness, 2000);
    EXPECT_EQ(nsfield::text(g.record.machine), "M2048");
    EXPECT_EQ(+g.record.rotation, 2);
    EXPECT_EQ(g.record.common_cut, 'N');
    EXPECT_EQ(g.record.sequence, 'P');
    // A new line starts with quantity 0.
    EXPECT_EQ(+g.record.quantity, 0);
    EXPECT_EQ(+g.source_mode, 1);
    EXPECT_EQ(+g.file_kind, kPartKindGcd);
    // The information was read from the .GMT file, but the line itself refers to the part's GCD
    // file.
    EXPECT_EQ(nsfield::text(g.extension), "GCD");
    const PartsData& d = CurrentParts()[2];
    EXPECT_EQ(nsfield::text(d.record.part_name), "");
    EXPECT_EQ(nsfield::text(d.record.material), "");
    // The three lines form one step; the grid is filled at the first new line, and the drawing's
    // empty material is reported once at the end.
    EXPECT_EQ(grid.calls, std::vector<std::string>{"fill 1"});
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Incompatible material type / thickness "});
    // One undo removes all three lines, since a whole selection forms one step.
    Undo();
    EXPECT_EQ(CurrentParts().count, 0);
    EXPECT_FALSE(CanUndo());
    Redo();
    EXPECT_EQ(paths(), (std::vector<std::string>{gmt, nc, dxf}));
}

// Type index 0 follows the nesting mode, with kind 1 and GCD or kind 2 and LCD. In the other rows
// the kind equals the index, and indexes 1 and 2 leave the extension empty.
TEST_F(EntryEditTest, FileKindsOfNewLines) {
    struct Case {
        int mode, typeIndex;
        std::uint8_t kind;
        const char* ext;
    } cases[] = {{1, 0, 1, "GCD"}, {2, 0, 2, "LCD"}, {1, 1, 1, ""},    {2, 2, 2, ""},
                 {1, 3, 3, "NCX"}, {2, 4, 4, "DXF"}, {2, 5, 5, "KRQ"}, {2, 6, 6, "PRT"}};
    // The same .krq file serves every case, so the kind and extension come from the settings and
    // not from the file found on disk.
    const std::string p = part("C:\\PARTS\\K", ".krq");
    for (const Case& c : cases) {
        // Emptied for each case, so that the new line is at index 0.
        ClearPartsTable();
        WorkbenchEntrySettings().nestingMode = c.mode;
        WorkbenchEntrySettings().fileTypeIndex = c.typeIndex;
        // The setting has a leading dot; the line stores "NCX" without it.
        WorkbenchEntrySettings().ncExtension = ".NCX";
        select({p});
        AddPartsFromList();
        ASSERT_EQ(CurrentParts().count, 1);
        EXPECT_EQ(+CurrentParts()[0].source_mode, c.mode);
        EXPECT_EQ(+CurrentParts()[0].file_kind, c.kind) << c.mode << "/" << c.typeIndex;
        EXPECT_EQ(nsfield::text(CurrentParts()[0].extension), c.ext)
            << c.mode << "/" << c.typeIndex;
    }
}

TEST_F(EntryEditTest, EntriesThatCannotBeReadAreSkipped) {
    const std::string good = part("C:\\PARTS\\GOOD", ".GMT");
    const std::string bad = part("C:\\PARTS\\BAD", ".NC");
    // Has the material and thickness that the converter reports for the good part, so no message
    // about incompatible material joins the expected texts.
    addLines({Line{.path = "C:\\OLD", .material = "AL", .thickness = 2000}.build()});
    // Grid rows count from 1, so row 1 is the old line and the new one goes above it.
    grid.row = 1;
    // With result 0 the part is dropped without a text in the sink; only the missing file is
    // reported.
    converter.convertResult = 0;
    select({"C:\\PARTS\\MISSING", bad, good});
    AddPartsFromList();
    // Only the good part is inserted, above the old line, in its own step.
    EXPECT_EQ(paths(), (std::vector<std::string>{good, "C:\\OLD"}));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File does not exist\nC:\\PARTS\\MISSING"});
    // Code 9: converted, no machine/tool file to read.
    converter.convertResult = 9;
    select({bad});
    AddPartsFromList();
    // Result 9 still adds the line, unlike 0.
    EXPECT_EQ(CurrentParts().count, 3);
    // The single entry is from the good part before; nothing was read for the part converted with
    // code 9.
    EXPECT_EQ(converter.heads.size(), 1u);
}

TEST_F(EntryEditTest, ASelectionOverTheLimitAddsNothing) {
    // Nest type 1 brings in the limit of 200 parts.
    configure([](NsSetupRecord& s) { s.nest_type = 1; });
    // 199 lines and two more would make 201. Although one of the two would still fit, neither is
    // added and no undo step is left behind.
    CurrentParts().count = 199;
    for (int i = 0; i < 199; ++i)
        nsfield::setText(CurrentParts()[i].part_path, "C:\\X");
    select({part("C:\\PARTS\\A", ".dxf"), part("C:\\PARTS\\B", ".dxf")});
    AddPartsFromList();
    EXPECT_EQ(CurrentParts().count, 199);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Total number of parts exceeds the limit of ZRN nest (200). "});
    EXPECT_FALSE(CanUndo());
}

TEST_F(EntryEditTest, DeletingLinesAndUndoingBringsThemBackInPlace) {
    for (int i = 0; i < 6; ++i)
        addLines({Line{.path = "C:\\L" + std::to_string(i)}.build()});
    const std::string before = snapshot(CurrentParts());
    // Indexes count from 0. There are only six lines, so 40 matches none and is passed over.
    grid.highlighted = {2, 5, 40};
    // The result says that something was deleted, not how much: it is 1 for two lines.
    EXPECT_EQ(DeleteSelectedLines(), 1);
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\L0", "C:\\L1", "C:\\L3", "C:\\L4"}));
    // The grid is refilled from the first deleted line on: index 2 is row 3.
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"reset", "fill 3"}));
    EXPECT_TRUE(sink.records().empty());
    Undo();
    EXPECT_EQ(snapshot(CurrentParts()), before);
    Redo();
    EXPECT_EQ(paths(), (std::vector<std::string>{"C:\\L0", "C:\\L1", "C:\\L3", "C:\\L4"}));
    // Nothing highlighted: nothing happens.
    grid.highlighted.clear();
    EXPECT_EQ(DeleteSelectedLines(), 0);
}

TEST_F(EntryEditTest, ALineThatCannotBeRemovedIsReported) {
    // The line with the empty path is the one that cannot be removed.
    addLines(
        {Line{.path = "C:\\A"}.build(), Line{.path = "C:\\B"}.build(), Line{.path = ""}.build()});
    grid.highlighted = {0, 2};
    // The failure does not stop the command: C:\A goes, and the result is still 1.
    EXPECT_EQ(DeleteSelectedLines(), 1);
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{"Internal Error !\n#ShiftPartsData_Delete",
                                                      "Internal Error\nDEL 1"}));
    EXPECT_EQ(CurrentParts().count, 2);
    // Undo brings back only the line that was removed.
    Undo();
    // The step holds C:\A alone, since restoring the refused line as well would give four.
    EXPECT_EQ(CurrentParts().count, 3);
}

TEST_F(EntryEditTest, SixteenStepsOfHistory) {
    addLines({Line{.path = "C:\\A", .quantity = 0}.build()});
    // states[q] is the table after q edits, so states[0] is the untouched line and states[17] the
    // last edit.
    std::vector<std::string> states{snapshot(CurrentParts())};
    for (int q = 1; q <= 17; ++q) {
        // The edit is recorded after it has been made, so the old line must be copied before the
        // table changes.
        const PartsData before = CurrentParts()[0];
        CurrentParts()[0].record.quantity = q;
        AddUndo_EditLine(0, before, CurrentParts()[0]);
        states.push_back(snapshot(CurrentParts()));
    }
    // Sixteen undos go back to the state after the first edit, which cannot be undone any more.
    for (int k = 16; k >= 1; --k) {
        ASSERT_TRUE(CanUndo());
        Undo();
        EXPECT_EQ(snapshot(CurrentParts()), states[static_cast<std::size_t>(k)]) << k;
    }
    EXPECT_FALSE(CanUndo());
    // One undo too many leaves the table as it is.
    Undo();
    EXPECT_EQ(snapshot(CurrentParts()), states[1]);
    for (int k = 2; k <= 17; ++k) {
        ASSERT_TRUE(CanRedo());
        Redo();
        EXPECT_EQ(snapshot(CurrentParts()), states[static_cast<std::size_t>(k)]) << k;
    }
    EXPECT_FALSE(CanRedo());
    // Three undos and a new edit: redo is disabled.
    Undo();
    Undo();
    Undo();
    const PartsData before = CurrentParts()[0];
    // The table is back at states[14] here, and recording this edit gives up the three undone
    // steps that led to states[17].
    CurrentParts()[0].record.quantity = 99;
    AddUndo_EditLine(0, before, CurrentParts()[0]);
    EXPECT_FALSE(CanRedo());
    EXPECT_TRUE(CanUndo());
}

TEST_F(EntryEditTest, MixedStepsUndoAndRedoByteForByte) {
    for (int i = 0; i < 4; ++i)
        addLines({Line{.path = "C:\\L" + std::to_string(i)}.build()});
    // The four added lines are the starting point; adding them through the fixture leaves no step
    // to undo.
    std::vector<std::string> states{snapshot(CurrentParts())};
    const std::string a = part("C:\\P\\A", ".dxf");
    const std::string b = part("C:\\P\\B", ".dxf");
    // Sixteen steps just fill the history, so the undos can go all the way back to states[0].
    for (int step = 0; step < 16; ++step) {
        // Inserts, deletions and edits take turns. An insert adds two lines and a deletion takes
        // two away, so the table moves between four and six lines and the fixed indexes below stay
        // within it.
        switch (step % 3) {
        case 0:
            // The row moves between 1 and 4, so the inserts land in different places.
            grid.row = step % 4 + 1;
            select({a, b});
            AddPartsFromList();
            break;
        case 1:
            grid.highlighted = {0, step % 3 + 1};
            DeleteSelectedLines();
            break;
        case 2: {
            const PartsData before = CurrentParts()[1];
            // The step number differs each time, so the edit really changes the line.
            CurrentParts()[1].record.priority = static_cast<std::int8_t>(step);
            AddUndo_EditLine(1, before, CurrentParts()[1]);
            break;
        }
        }
        // One state for each turn, which works only while each command records exactly one step.
        states.push_back(snapshot(CurrentParts()));
    }
    for (int k = 15; k >= 0; --k) {
        Undo();
        ASSERT_EQ(snapshot(CurrentParts()), states[static_cast<std::size_t>(k)]) << k;
    }
    EXPECT_FALSE(CanUndo());
    for (int k = 1; k <= 16; ++k) {
        Redo();
        ASSERT_EQ(snapshot(CurrentParts()), states[static_cast<std::size_t>(k)]) << k;
    }
}

TEST_F(EntryEditTest, EachListKeepsItsHistory) {
    addLines({Line{.path = "C:\\R"}.build()});
    PartsData before = CurrentParts()[0];
    CurrentParts()[0].record.quantity = 5;
    AddUndo_EditLine(0, before, CurrentParts()[0]);

    // The table and its history are switched together; otherwise Undo would apply the steps of one
    // list to the lines of the other.
    SwapPartsTables(true);
    SwapEditHistory(true);
    EXPECT_FALSE(CanUndo());
    addLines({Line{.path = "C:\\F"}.build()});
    before = CurrentParts()[0];
    CurrentParts()[0].record.quantity = 8;
    AddUndo_EditLine(0, before, CurrentParts()[0]);
    Undo();
    // Back to 1, the quantity a built line has when none is given.
    EXPECT_EQ(+FillerParts()[0].record.quantity, 1);
    EXPECT_TRUE(CanRedo());

    SwapPartsTables(false);
    SwapEditHistory(false);
    // The regular list finds its own edit again, and the redo waiting in the filler list does not
    // show here.
    EXPECT_TRUE(CanUndo());
    EXPECT_FALSE(CanRedo());
    Undo();
    EXPECT_EQ(+RegularParts()[0].record.quantity, 1);

    SwapPartsTables(true);
    SwapEditHistory(true);
    // The filler list's undone step has outlasted the visit to the regular list and its undo.
    EXPECT_TRUE(CanRedo());
    ClearEditHistory();
    EXPECT_FALSE(CanRedo());
}

TEST_F(EntryEditTest, SetupDataPartsLoseOnlyTheirOwnFiles) {
    // Written in small letters while the lines use capitals, so the own folder has to be
    // recognised without regard to case.
    WorkbenchEntrySettings().workBaseFolder = "c:\\ktv9r\\inp\\";
    const std::string own = "C:\\KTV9R\\INP\\~STORDEX\\PART1";
    // Every companion of the part's name goes, whatever its extension or case; PART10 and the
    // bare name PART1 are other files.
    const std::vector<std::string> companions = {
        own + ".NC",  own + ".GMT",  own + ".GCD",
        own + ".ncd", own + ".keep", "C:\\KTV9R\\INP\\~STORDEX\\part1.dxf"};
    for (const std::string& file : companions)
        inst.writeFile(file, "x");
    // A file with exactly the name in the line and no extension, which has to stay.
    inst.writeFile(own, "x");
    inst.writeFile("C:\\KTV9R\\INP\\~STORDEX\\PART10.NC", "x");
    // A folder of the user named "~STORDEX", and a name with a wildcard in the own folder.
    const std::string users = "C:\\USER\\~STORDEX\\PART2";
    inst.writeFile(users + ".NC", "x");
    // Taken as a search pattern, this name would also match PART10.NC, which must survive.
    const std::string wild = "C:\\KTV9R\\INP\\~stordex\\PART*";

    addLines({Line{.path = own}.build(), Line{.path = users}.build(), Line{.path = wild}.build()});
    grid.highlighted = {0, 1, 2};
    // All three lines leave the table, whether or not files are deleted with them.
    EXPECT_EQ(DeleteSelectedLines(), 1);
    EXPECT_EQ(CurrentParts().count, 0);
    for (const std::string& file : companions)
        EXPECT_FALSE(inst.fileExists(file)) << file;
    EXPECT_TRUE(inst.fileExists(own));
    EXPECT_TRUE(inst.fileExists("C:\\KTV9R\\INP\\~STORDEX\\PART10.NC"));
    EXPECT_TRUE(inst.fileExists(users + ".NC"));
    // Undo brings the lines back, not the files.
    Undo();
    EXPECT_EQ(CurrentParts().count, 3);
    EXPECT_FALSE(inst.fileExists(own + ".NC"));
}

// A line whose path only seems to lie in our "~STORDEX" folder (a "/" separator, "..", an
// extension that climbs out) never deletes a file outside it.
TEST_F(EntryEditTest, SetupDataDeletionStaysInsideTheOwnFolder) {
    WorkbenchEntrySettings().workBaseFolder = "C:\\KTV9R\\INP\\";
    // Files that the climbing rows would reach if their paths were simply followed; each must
    // still be there at the end.
    const std::vector<std::string> outside = {"C:\\KTV9R\\FMS\\DATA\\NSTSETUP.DAT",
                                              "C:\\KTV9R\\INP\\PLATE-A.GCD",
                                              "C:\\KTV9R\\INP\\PLATE-A.GMT",
                                              "C:\\KTV9R\\PLATE-B.GMT",
                                              "C:\\KTV9R\\INP.GMT",
                                              "C:\\KTV9R\\INP\\PLB"};
    for (const std::string& file : outside)
        inst.writeFile(file, "keep");
    // The counterpart to the files outside: these two really belong to a deleted line and have to
    // go.
    const std::string inside = "C:\\KTV9R\\INP\\~STORDEX\\PART3";
    inst.writeFile(inside + ".GMT", "x");
    inst.writeFile(inside + ".GCD", "x");
    struct Row {
        const char* path;
        const char* extension;
    };
    // Following "~STORDEX\X\..\..\..\PLATE-B" leads from X up to C:\KTV9R and so to PLATE-B.GMT.
    // In the PART9 row the path is harmless and the extension does the climbing, to PLB in the INP
    // folder, so the name and the extension both have to be checked.
    const Row rows[] = {
        {"C:\\KTV9R\\INP\\~STORDEX\\../../FMS/DATA/NSTSETUP", "DAT"},
        {"C:\\KTV9R\\INP\\~STORDEX\\..\\PLATE-A", ""},
        {"C:/KTV9R/INP/~STORDEX/../PLATE-A", ""},
        {"C:\\KTV9R\\INP\\~STORDEX\\X\\..\\..\\..\\PLATE-B", ""},
        {"C:\\KTV9R\\INP\\~STORDEX\\.", ""},
        {"C:\\KTV9R\\INP\\~STORDEX\\PART9", "\\..\\..\\PLB"},
        // Inside the own folder with "/" separators: its files go as they should.
        {"C:/KTV9R/INP/~STORDEX/./PART3", ""},
    };
    std::vector<PartsData> lines;
    for (const Row& row : rows) {
        PartsData line = Line{.path = row.path}.build();
        // Stops the test if an extension was not stored, since the row that climbs out through it
        // would then prove nothing.
        ASSERT_TRUE(nsfield::setText(line.extension, row.extension));
        lines.push_back(line);
    }
    addLines(lines);
    for (int i = 0; i < CurrentParts().count; ++i)
        grid.highlighted.push_back(i);
    // Leaving a file alone does not keep its line: all rows are removed.
    EXPECT_EQ(DeleteSelectedLines(), 1);
    EXPECT_EQ(CurrentParts().count, 0);
    for (const std::string& file : outside)
        EXPECT_TRUE(inst.fileExists(file)) << file;
    EXPECT_FALSE(inst.fileExists(inside + ".GMT"));
    EXPECT_FALSE(inst.fileExists(inside + ".GCD"));
}

// Values a parts-entry file could not keep are refused when the part is added.
TEST_F(EntryEditTest, PartsWhoseValuesAFileCannotKeepAreRefused) {
    const std::string fine = part("C:\\PARTS\\FINE", ".GMT");
    // The file exists, so the comma in its path is the only reason to refuse it.
    const std::string comma = part("C:\\PARTS\\A,B", ".GMT");
    const std::string paren = "(OLD)\\P1"; // relative: refused before it is looked for
    select({comma, paren, fine});
    AddPartsFromList();
    // Refusing two entries does not hold up the third.
    ASSERT_EQ(paths(), std::vector<std::string>{fine});
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{
                                "The part path cannot be kept in a parts-entry file\n" + comma,
                                "The part path cannot be kept in a parts-entry file\n" + paren}));
    sink.clear();
    // The same file was accepted above; now the material read from it carries the comma, so the
    // check also covers values that become known only after reading.
    converter.info.material = "SP,CC";
    select({fine});
    AddPartsFromList();
    // Still the one line from the first round.
    EXPECT_EQ(CurrentParts().count, 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"The material cannot be kept in a parts-entry file\nSP,CC"});
}

TEST_F(EntryEditTest, SelectedFileListHoldsItsLimit) {
    ClearSelectedFiles();
    for (int i = 0; i < kMaxSelectedFiles; ++i)
        ASSERT_TRUE(AddSelectedFile("C:\\P" + std::to_string(i)));
    // The list takes exactly kMaxSelectedFiles entries; one more returns false and leaves the list
    // as it was.
    EXPECT_FALSE(AddSelectedFile("C:\\ONE_TOO_MANY"));
    EXPECT_EQ(SelectedFiles().size(), static_cast<std::size_t>(kMaxSelectedFiles));
    ClearSelectedFiles();
    EXPECT_TRUE(SelectedFiles().empty());
    AddPartsFromList(); // nothing to insert
    // With no files selected the grid is not touched at all.
    EXPECT_TRUE(grid.calls.empty());
}
