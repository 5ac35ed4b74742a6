// Tests of "&Rename...": the checks of the new name in their order, the files renamed as typed
// and the tool files' program names, the rename onto a listed pattern, the permission check
// before the dialog, and a rename that fails half way (undone: files, program names, row).
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"

#include <filesystem>

namespace {

using namespace plantest;
using namespace nstplan;

class RenameTest : public PlanTest {
  protected:
    void SetUp() override {
        PlanTest::SetUp();
        patternFiles(out, "P1", {".GCD", ".GMT", ".LCD", ".LMT"}, utc(2015, 1, 1));
        patternFiles(out, "P2", {".GCD", ".GMT"}, utc(2015, 1, 2));
        patternFiles(out, "P3", {".GCD", ".GMT", ".ZRN"}, utc(2015, 1, 3));
        d = start();
        ASSERT_EQ(d->state().listedCount, 3);
        host.grid().select(1, kColName);
    }

    // The message boxes shown, as "caption: text".
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& r : sink.records())
            out.push_back(r.message.caption + ": " + r.message.text);
        return out;
    }

    std::string head40(const std::string& path) const { return inst.readFile(path).substr(0, 40); }

    std::unique_ptr<MainDialogCore> d;
};

// Each refused name ends the command with its message and changes nothing.
TEST_F(RenameTest, RefusedNamesInTheOrderTheyAreChecked) {
    struct Case {
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"p1", "Invalid File Name: File Name must not be blank or similar to P1"},
        {"   ", "Invalid File Name: File Name must not be blank or similar to P1"},
        {"A|B", "Invalid File Name: A file name cannot contain any of the following "
                "characters:\n\\ / : * ? \" < > |"},
        {"X\\..\\P9", "Invalid File Name: A file name cannot contain any of the following "
                      "characters:\n\\ / : * ? \" < > |"},
        {"LPT2", "Invalid File Name: The file name you entered is invalid"},
        {"con", "Invalid File Name: The file name you entered is invalid"},
        {".P9", "Invalid File Name: The file name you entered is invalid"},
    };
    const std::vector<std::string> before = hostNames(out);
    for (const Case& c : cases) {
        sink.clear();
        host.renameTo = c.typed;
        d->OnCommand(kCmdRename);
        EXPECT_EQ(boxes(), std::vector<std::string>{c.message}) << c.typed;
        EXPECT_EQ(hostNames(out), before) << c.typed;
        EXPECT_EQ(host.grid().text(1, kColName), "P1");
    }
    EXPECT_TRUE(host.saw("rename P1"));

    // A name too long for the file system's paths.
    sink.clear();
    host.renameTo = std::string(260, 'N');
    d->OnCommand(kCmdRename);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Nesting Data Manager- File Name: Illegal file name: File name is too "
                           "long\nPlease try shorter file name"});

    // Cancel, no row, several rows.
    sink.clear();
    host.renameResult = 2;
    d->OnCommand(kCmdRename);
    EXPECT_TRUE(sink.records().empty());
    host.grid().setRowSelected(2, true);
    d->OnCommand(kCmdRename);
    host.grid().setRowSelected(1, false);
    host.grid().setRowSelected(2, false);
    d->OnCommand(kCmdRename);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Invalid Selection: Single Selection Please.",
                           "Nesting Data Manager-File Rename: Please select a NC pattern for "
                           "rename"}));
    EXPECT_EQ(hostNames(out), before);
}

// The files are renamed as typed; the tool files' program names follow (zero-padded in the .GMT,
// blank-padded in the .LMT, every other byte kept); the row shows the new name.
TEST_F(RenameTest, TheFilesTheirProgramNamesAndTheRowFollowTheNewName) {
    const std::string gmtBefore = inst.readFile(out + "\\P1.GMT");
    const std::string lmtBefore = inst.readFile(out + "\\P1.LMT");
    host.renameTo = " Plx9 ";
    d->OnCommand(kCmdRename);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(hostNames(out),
              (std::vector<std::string>{"P2.GCD", "P2.GMT", "P2.SCH", "P3.GCD", "P3.GMT", "P3.SCH",
                                        "P3.ZRN", "Plx9.GCD", "Plx9.GMT", "Plx9.LCD", "Plx9.LMT",
                                        "Plx9.SCH"}));
    const std::string gmt = inst.readFile(out + "\\Plx9.GMT");
    const std::string lmt = inst.readFile(out + "\\Plx9.LMT");
    EXPECT_EQ(gmt.substr(0, 40), "Plx9" + std::string(36, '\0'));
    EXPECT_EQ(lmt.substr(0, 40), "Plx9" + std::string(36, ' '));
    EXPECT_EQ(gmt.substr(40), gmtBefore.substr(40));
    EXPECT_EQ(lmt.substr(40), lmtBefore.substr(40));
    EXPECT_EQ(host.grid().text(1, kColName), "Plx9");
    EXPECT_EQ(host.grid().rowData(1), out + "\\Plx9");
    EXPECT_EQ(d->state().listedCount, 3);
}

// A shear-line pattern keeps its tool files' program names.
TEST_F(RenameTest, AShearLinePatternKeepsItsProgramNames) {
    fixtures::SchDesc shear;
    shear.shearPattern = true;
    pattern(out, "P1", shear, utc(2015, 1, 1));
    host.renameTo = "S1";
    d->OnCommand(kCmdRename);
    EXPECT_TRUE(sink.records().empty());
    EXPECT_EQ(head40(out + "\\S1.GMT"), "P1" + std::string(38, '\0'));
}

// Onto a listed pattern: the question; Yes deletes its files and its row, the renamed row keeps
// its place; No changes nothing.
TEST_F(RenameTest, OntoAListedPatternItsFilesAndItsRowGo) {
    host.renameTo = "p3";
    sink.script(notice::kIdNo);
    d->OnCommand(kCmdRename);
    ASSERT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(sink.records()[0].message.text, "A file with the name you specified already "
                                              "exists:p3\nWould you like to remove the existing "
                                              "file?");
    EXPECT_EQ(sink.records()[0].message.buttons, notice::Buttons::YesNo);
    EXPECT_TRUE(inst.fileExists(out + "\\P3.ZRN"));
    EXPECT_EQ(d->state().listedCount, 3);

    sink.clear();
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdRename);
    EXPECT_EQ(sink.records().size(), 1u);
    EXPECT_EQ(hostNames(out), (std::vector<std::string>{"P2.GCD", "P2.GMT", "P2.SCH", "p3.GCD",
                                                        "p3.GMT", "p3.LCD", "p3.LMT", "p3.SCH"}));
    EXPECT_EQ(inst.readFile(out + "\\p3.GCD"), "P1.GCD\r\n");
    EXPECT_EQ(d->state().listedCount, 2);
    EXPECT_EQ(column(kColName, 3), (std::vector<std::string>{"p3", "P2", ""}));
    EXPECT_EQ(host.grid().rowData(3), "");
    EXPECT_EQ(host.grid().rows(), kStartRows);
    EXPECT_EQ(host.grid().text(25, kColNumber), "025");
}

// A read-only file of the pattern refuses the rename before the dialog; one of the pattern it
// would replace refuses it after the question.
TEST_F(RenameTest, ReadOnlyFilesRefuseTheRename) {
    readOnly(out + "\\P1.GMT");
    d->OnCommand(kCmdRename);
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "File Rename Error: Sorry, You don't have permission to rename this "
                           "file "});
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Error);
    EXPECT_FALSE(host.saw("rename P1"));
    readOnly(out + "\\P1.GMT", false);

    sink.clear();
    readOnly(out + "\\P3.ZRN");
    host.renameTo = "P3";
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdRename);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(boxes()[1],
              "File Delete Error: Sorry, You don't have permission to delete this file ");
    EXPECT_TRUE(inst.fileExists(out + "\\P3.GCD"));
    EXPECT_TRUE(inst.fileExists(out + "\\P1.GCD"));
}

// A file that cannot be renamed: the system's error text, the files renamed before it back under
// the old name, the old program names back in the tool files, the row as it was.
TEST_F(RenameTest, ARenameThatFailsHalfWayIsUndone) {
    const std::string gmtBefore = inst.readFile(out + "\\P1.GMT");
    const std::string lmtBefore = inst.readFile(out + "\\P1.LMT");
    // A folder where the .LMT would go, with a file in it: it cannot be removed or replaced.
    inst.writeFile(out + "\\PLX9.LMT\\KEEP", "x");
    host.renameTo = "Plx9";
    sink.script(notice::kIdYes);
    d->OnCommand(kCmdRename);
    ASSERT_EQ(sink.records().size(), 2u);
    EXPECT_EQ(sink.records()[1].message.text, out + "\\P1.LMT: Is a directory");
    EXPECT_EQ(hostNames(out), (std::vector<std::string>{"P1.GCD", "P1.GMT", "P1.LCD", "P1.LMT",
                                                        "P1.SCH", "P2.GCD", "P2.GMT", "P2.SCH",
                                                        "P3.GCD", "P3.GMT", "P3.SCH", "P3.ZRN"}));
    EXPECT_EQ(inst.readFile(out + "\\P1.GMT"), gmtBefore);
    EXPECT_EQ(inst.readFile(out + "\\P1.LMT"), lmtBefore);
    EXPECT_EQ(host.grid().text(1, kColName), "P1");
    EXPECT_EQ(host.grid().rowData(1), out + "\\P1");
}

} // namespace
