// Tests of the folder list and the listings that fill it (files, folders, files made writable),
// and of the file selection's logic: the part file type, what the parts-entry file chooser does
// with the chosen file and the folder the folder chooser gives.
#include "workbench/entry/tests/fixture.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/fileselect.h"
#include "workbench/entry/folderlist.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/winpath/winpath.h"

#include <cstdio>
#include <sys/stat.h>

using entrytest::bytesOf;
using entrytest::EntryTest;

namespace {

// Listing files, listing subfolders and adding a single item all show this same text once the list
// is full.
const char* const kFullText = "Sorry !!\nNo more than 1024 files in folder ";

class FolderListTest : public EntryTest {
  protected:
    // Makes `count` empty files (or folders) named by the format in a folder of the data root.
    void makeEntries(const std::string& folder, const char* format, int count, bool folders) {
        // An ASSERT that fails in a void helper returns from the helper only; the calling test
        // goes on with whatever entries were made by then.
        ASSERT_TRUE(winpath::makeFolder(folder));
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, format, i);
            const std::string path = folder + "\\" + name;
            if (folders)
                ASSERT_TRUE(winpath::makeFolder(path)) << path;
            else
                inst.writeFile(path, "");
        }
    }
    std::vector<std::string> listed() const { return FolderList(); }
};

} // namespace

// Exactly 1024 files fit without a message. With one more the count stays 1024 and the message
// appears, so the return value alone does not tell a full folder from a cut one.
TEST_F(FolderListTest, ListFolderFilesStopsAt1024Names) {
    makeEntries("C:\\BIG", "P%04d.GCD", 1024, false);
    EXPECT_EQ(ListFolderFiles("C:\\BIG\\*.GCD"), 1024);
    EXPECT_TRUE(sink.texts().empty());
    EXPECT_EQ(FolderList().front(), "P0000");

    // P1024 comes last in name order, so it is the one dropped and P1023 stays at the end. The
    // size of 1024 after a second listing also shows that each listing starts the list anew.
    inst.writeFile("C:\\BIG\\P1024.GCD", "");
    EXPECT_EQ(ListFolderFiles("C:\\BIG\\*.GCD"), 1024);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kFullText});
    EXPECT_EQ(FolderList().size(), 1024u);
    EXPECT_EQ(FolderList().back(), "P1023");
}

TEST_F(FolderListTest, ListFolderFilesTakesPlainFilesCutAtTheirLastDot) {
    // Two of the five names drop out: .X.PAR begins with a dot and NOTES.TXT does not match the
    // pattern. A.B.PAR loses only its last part and becomes A.B, and the names come back sorted
    // although M2 is made before M1.
    for (const char* name : {"M2.PAR", "M1.PAR", "A.B.PAR", ".X.PAR", "NOTES.TXT"})
        inst.writeFile(std::string("C:\\KTV9R\\PERM\\") + name, "x");
    // A folder whose name matches the pattern must not be counted as a file.
    ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\PERM\\OLD.PAR"));
    EXPECT_EQ(ListFolderFiles("C:\\KTV9R\\PERM\\*.PAR"), 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{"A.B", "M1", "M2"}));
    // A listing that finds nothing leaves an empty list.
    EXPECT_EQ(ListFolderFiles("C:\\KTV9R\\PERM\\*.NONE"), 0);
    EXPECT_TRUE(FolderList().empty());
    // A folder that does not exist gives the same result as an empty one: 0 and no message.
    EXPECT_EQ(ListFolderFiles("C:\\NOSUCH\\*.*"), 0);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(FolderListTest, ListSubfoldersLeavesOutWorkFoldersLongNamesAndBlanks) {
    ASSERT_TRUE(winpath::makeFolder("C:\\WORK"));
    // The two names with a tilde, the one with a blank and the one of 15 characters are left out.
    // ABCDEFGHIJKL, with 12 characters, still passes, so the length limit lies between 12 and 14.
    for (const char* name : {"~Nc", "~sys", "Job 9", "LONGFOLDERNAME1", "ABCDEFGHIJKL", "JOB9"})
        ASSERT_TRUE(winpath::makeFolder(std::string("C:\\WORK\\") + name));
    inst.writeFile("C:\\WORK\\FILE", "x");
    EXPECT_EQ(ListSubfolders("C:\\WORK\\*.*"), 2);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ABCDEFGHIJKL", "JOB9"}));
}

TEST_F(FolderListTest, ListSubfoldersAndAddFolderListItemStopAt1024) {
    // Numbers padded to four digits make name order equal to number order: F0000 to F1024 are
    // made, and F1024 is the one that finds no room.
    makeEntries("C:\\MANY", "F%04d", 1025, true);
    EXPECT_EQ(ListSubfolders("C:\\MANY\\*"), 1024);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kFullText});
    ASSERT_EQ(FolderList().size(), 1024u);
    EXPECT_EQ(FolderList().back(), "F1023");

    sink.clear();
    // A full list refuses the item with 0 and leaves its entries as they are; after
    // ClearFolderList the same call succeeds.
    EXPECT_EQ(AddFolderListItem("ONE MORE"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kFullText});
    EXPECT_EQ(FolderList().size(), 1024u);
    ClearFolderList();
    EXPECT_EQ(AddFolderListItem("FIRST"), 1);
    EXPECT_EQ(listed(), std::vector<std::string>{"FIRST"});
}

// Unlike ListFolderFiles, the entries here keep their extension and carry the folder given as the
// second argument in front.
TEST_F(FolderListTest, MakeFolderFilesWritableListsFullPathsAndClearsReadOnly) {
    inst.writeFile("C:\\RO\\A.GCD", "x");
    inst.writeFile("C:\\RO\\B.GCD", "x");
    inst.writeFile("C:\\RO\\.HIDDEN.GCD", "x");
    // B.GCD stays writable from the start and is still counted, so the result 2 is the number of
    // files listed, not of files changed.
    ASSERT_EQ(chmod(inst.host("C:\\RO\\A.GCD").c_str(), 0444), 0);
    ASSERT_EQ(chmod(inst.host("C:\\RO\\.HIDDEN.GCD").c_str(), 0444), 0);
    EXPECT_EQ(MakeFolderFilesWritable("C:\\RO\\*.GCD", "C:\\RO"), 2);
    EXPECT_EQ(listed(), (std::vector<std::string>{"C:\\RO\\A.GCD", "C:\\RO\\B.GCD"}));
    // Looks at the owner's write bit of the host file behind the Windows path; a file that stat
    // cannot find counts as not writable.
    auto ownerMayWrite = [&](const char* path) {
        struct stat st {};
        return stat(inst.host(path).c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
    };
    EXPECT_TRUE(ownerMayWrite("C:\\RO\\A.GCD"));
    EXPECT_TRUE(ownerMayWrite("C:\\RO\\B.GCD"));
    // An invisible file is not listed and so not changed.
    EXPECT_FALSE(ownerMayWrite("C:\\RO\\.HIDDEN.GCD"));
}

// Empty text passes because it holds no character that is not a digit, so a caller that needs a
// number must check for emptiness itself. A sign or a leading blank fails.
TEST_F(FolderListTest, IsAllDigits) {
    const struct {
        const char* text;
        int result;
    } cases[] = {{"", 1}, {"0", 1}, {"0123456789", 1}, {"12a", 0}, {" 1", 0}, {"-1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IsAllDigits(c.text), c.result) << '"' << c.text << '"';
}

// ---- file selection ----------------------------------------------------------------------------

namespace {

class FileChoosersLogicTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        // TakeChosenMrpFile gets no view as an argument; the layout flags the tests read from this
        // view reach it through the grid registered here.
        SetEntryGrid(&view);
    }
    // Every other field of the record stays zero, so this one alone decides whether a layout
    // archive is offered.
    void writeFnconf(std::uint8_t kzLayoutWithMrp) {
        NsFnConfRecord fnconf{};
        fnconf.kz_layout_with_mrp = kzLayoutWithMrp;
        inst.writeFile(dataFile("FNCONF.DAT"), bytesOf(fnconf));
    }
    std::string setting(const char* name) {
        std::string value;
        NstGetRegistryCharStrValue("File Path", name, value);
        return value;
    }

    EntryView view;
};

// Each section has a different body, so text that landed in the wrong data file would show. The
// marker lines only separate the sections and are not copied.
const char* const kArchive = "(---[RVANE_PARTS]---)\r\np1\r\n(---[RVANE_LAYOUT]---)\r\nl1\r\n"
                             "(---[RVANE_VIEW]---)\r\nv1\r\n(---[RVANE_REJECT]---)\r\nr1\r\n";
// The path in the question is the chosen one in lower case with its extension changed:
// C:\JOBS\job3.mrp gives c:\jobs\job3.mrl.
const char* const kQuestion = "KZ layout file for this MRP exists. \nDo you want to read the "
                              "layout? \nc:\\jobs\\job3.mrl ";

} // namespace

TEST_F(FileChoosersLogicTest, PartFileTypeFollowsTheExtension) {
    // Only GCD and LCD depend on the mode: GCD gives 0 in mode 1 and 3 in mode 2, LCD the reverse.
    // Unknown or absent extensions give 3. Case does not matter, the last dot counts, and a dot in
    // a folder name, as in C:\P.D\A, starts no extension.
    const struct {
        const char* path;
        int punch;
        int laser;
    } cases[] = {
        {"C:\\P\\A.GCD", 0, 3}, {"C:\\P\\A.lcd", 3, 0}, {"C:\\P\\A.dxf", 4, 4},
        {"C:\\P\\A.KRQ", 5, 5}, {"C:\\P\\A.Prt", 6, 6}, {"C:\\P\\A.NC", 3, 3},
        {"C:\\P\\A", 3, 3},     {"C:\\P.D\\A", 3, 3},   {"C:\\P\\A.B.DXF", 4, 4},
    };
    for (const auto& c : cases) {
        WorkbenchEntrySettings().nestingMode = 1;
        EXPECT_EQ(PartFileTypeOf(c.path), c.punch) << c.path;
        WorkbenchEntrySettings().nestingMode = 2;
        EXPECT_EQ(PartFileTypeOf(c.path), c.laser) << c.path;
    }
    // PartFileType() gives access to the stored setting itself, so assigning to it changes
    // fileTypeIndex.
    PartFileType() = kPartFileDxf;
    EXPECT_EQ(WorkbenchEntrySettings().fileTypeIndex, 4);
}

TEST_F(FileChoosersLogicTest, TheChosenFileIsKeptAndItsLayoutArchiveOffered) {
    inst.writeFile("C:\\JOBS\\job3.mrp", "5.20\r\n");
    inst.writeFile("C:\\JOBS\\job3.mrl", kArchive);
    writeFnconf(1);
    // The answer has to be queued before the call, since the question is asked and answered inside
    // it.
    sink.script(notice::kIdYes);
    ASSERT_EQ(TakeChosenMrpFile("C:\\JOBS\\job3.mrp", 1), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kQuestion});
    EXPECT_EQ(FolderList(), std::vector<std::string>{"C:\\JOBS\\job3.mrp"});
    EXPECT_EQ(setting("KTV9R_MRP"), "C:\\JOBS\\job3.mrp");
    EXPECT_EQ(WorkbenchEntrySettings().mrpFile, "C:\\JOBS\\job3.mrp");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_PARTS.DAT")), "p1\r\n");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_LAYOUT.DAT")), "l1\r\n");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_VIEW.DAT")), "v1\r\n");
    EXPECT_EQ(inst.readFile(dataFile("RVANE_REJECT.DAT")), "r1\r\n");
    EXPECT_TRUE(view.modes().layoutDefined);
    EXPECT_TRUE(view.modes().layoutFromArchive);
    EXPECT_FALSE(view.modes().qvtLayoutDefined);
}

TEST_F(FileChoosersLogicTest, TheArchiveIsOfferedOnlyWhenTheConfigurationAsksAndNoIsKept) {
    // Only the archive is made. The chosen .mrp itself does not exist, yet its path is kept and
    // the call returns 1.
    inst.writeFile("C:\\JOBS\\job3.mrl", kArchive);
    struct Case {
        const char* what;
        int openFlag;
        std::uint8_t byte45;
        int answer; // 0: no question
    } cases[] = {
        {"byte 45 is 0", 1, 0, 0},
        {"saving", 0, 1, 0},
        {"No", 1, 1, notice::kIdNo},
    };
    // Both the open flag and the configuration byte must be set before the question comes. The
    // first two cases each lack one of them; the third has both and declines, which leaves the
    // data files and the layout flags untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        writeFnconf(c.byte45);
        if (c.answer)
            sink.script(c.answer);
        EXPECT_EQ(TakeChosenMrpFile("C:\\JOBS\\job3.mrp", c.openFlag), 1);
        EXPECT_EQ(sink.texts().size(), c.answer ? 1u : 0u);
        EXPECT_FALSE(inst.fileExists(dataFile("RVANE_PARTS.DAT")));
        EXPECT_FALSE(view.modes().layoutDefined);
        EXPECT_EQ(setting("KTV9R_MRP"), "C:\\JOBS\\job3.mrp");
    }
    // Without an archive nothing is read or asked.
    sink.clear();
    // The configuration of the last case still asks for the offer and the open flag is 1, so only
    // the absent other.mrl keeps the question away.
    EXPECT_EQ(TakeChosenMrpFile("C:\\JOBS\\other.mrp", 1), 1);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(FileChoosersLogicTest, AnUnreadableConfigurationEndsWithZeroAfterKeepingThePath) {
    inst.writeFile("C:\\JOBS\\job3.mrl", kArchive);
    ASSERT_FALSE(inst.fileExists(dataFile("FNCONF.DAT")));
    // The path goes into the list and the settings before the configuration is read, so a result
    // of 0 does not mean that nothing was stored.
    EXPECT_EQ(TakeChosenMrpFile("C:\\JOBS\\job3.mrp", 1), 0);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(), "Failed to read FNCONF.DAT");
    EXPECT_EQ(FolderList(), std::vector<std::string>{"C:\\JOBS\\job3.mrp"});
    EXPECT_EQ(setting("KTV9R_MRP"), "C:\\JOBS\\job3.mrp");
}

TEST_F(FileChoosersLogicTest, TheChosenFolderLosesItsTrailingBackslash) {
    EXPECT_EQ(ChosenDirectoryText("C:\\JOBS"), "C:\\JOBS");
    EXPECT_EQ(ChosenDirectoryText("C:\\"), "C:");
    EXPECT_EQ(ChosenDirectoryText("C:\\JOBS\\"), "C:\\JOBS");
}
