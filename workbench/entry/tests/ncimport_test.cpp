// The NC file conversion dialog without its window: the file filter, merging a selection into the
// list, the output test and the convert loop with its questions and messages.
#include "workbench/entry/ncimport.h"

#include "workbench/entry/folderlist.h"
#include "workbench/entry/shellsettings.h"

#include "workbench/entry/tests/fixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/nctranslate.h"

namespace {

using entrytest::EntryTest;

// Tests that install translate through SetNcTranslateSource leave it in place, so the fixture
// takes it out again before the base class tears down; otherwise a later test could run with it.
class NcImportDialogTest : public EntryTest {
  protected:
    void TearDown() override {
        SetNcTranslateSource(nullptr);
        EntryTest::TearDown();
    }
};

TEST_F(NcImportDialogTest, FilterFollowsTheExtension) {
    struct Case {
        const char* pattern;
        const char* filter;
        const char* extension;
        const char* name;
    };
    // The filter is label and pattern pairs split by | and closed by ||. "*.TXT" turns to lower
    // case in the filter and extension, but the name keeps its case; "*.NC" stays in capitals
    // throughout, and "*." with no extension becomes a plain "*".
    const Case cases[] = {
        {"*.TXT", "Convert Files (*.txt)|*.txt|All files (*.*)|*.*||", "txt", "*.TXT"},
        {"*.inv", "Convert Files (*.inv)|*.inv|All files (*.*)|*.*||", "inv", "*.inv"},
        {"*.NC", "NC Files (*.NC)|*.NC|All files (*.*)|*.*||", "NC", "*.NC"},
        {"*.", "NC Files (*)|*|All files (*.*)|*.*||", "*", "*"},
    };
    for (const Case& c : cases) {
        std::string filter, extension, name;
        NcImportFilter(c.pattern, filter, extension, name);
        EXPECT_EQ(filter, c.filter) << c.pattern;
        EXPECT_EQ(extension, c.extension) << c.pattern;
        EXPECT_EQ(name, c.name) << c.pattern;
    }
}

TEST_F(NcImportDialogTest, SelectionIsMergedOnceWithoutCase) {
    std::vector<std::string> lines = MergeNcSelection({"C:\\NC\\a.nc", "C:\\NC\\B.NC"}, {});
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\NC\\A.NC", "C:\\NC\\B.NC"}));
    // The same file chosen again in other case: listed once; the lines before follow the new.
    lines = MergeNcSelection({"c:\\nc\\b.nc", "C:\\NC\\C.NC"}, lines);
    // B was chosen again, yet it keeps its old place behind A instead of moving to the front; only
    // C is new and goes first.
    EXPECT_EQ(lines, (std::vector<std::string>{"C:\\NC\\C.NC", "C:\\NC\\A.NC", "C:\\NC\\B.NC"}));
    // The merge also leaves its result in the shared folder list, three entries and not the five
    // passed in by the two calls.
    EXPECT_EQ(FolderList().size(), 3u);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(NcImportDialogTest, TooManyFilesStopAtTheLimits) {
    auto names = [](const char* prefix, int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i)
            v.push_back(std::string(prefix) + std::to_string(i) + ".NC");
        return v;
    };
    // One selection takes at most 1000 files.
    std::vector<std::string> lines = MergeNcSelection(names("C:\\A", 1001), {});
    EXPECT_EQ(lines.size(), 1000u);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Sorry !\nFile is too much ! "});
    // Without this the next check would see the first message as well.
    sink.clear();
    // The lines listed before are added back only while the folder list has room.
    lines = MergeNcSelection(names("C:\\B", 100), lines);
    // 100 new and 1000 old lines make 1100; the new ones go in first, so 924 old ones still fit
    // and 76 are dropped with a single message.
    EXPECT_EQ(lines.size(), 1024u);
    EXPECT_EQ(lines.front(), "C:\\B0.NC");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Sorry !\nFile is too much ! "});
}

TEST_F(NcImportDialogTest, OutputTestNamesTheBasePath) {
    std::string base = "unchanged";
    // A path with no extension or no folder gives 1, as a free output does, but leaves the base
    // path untouched.
    EXPECT_EQ(CheckConversionOutputs("C:\\NC\\NOEXT", "C:\\OUT", base), 1);
    EXPECT_EQ(CheckConversionOutputs("NOFOLDER.NC", "C:\\OUT", base), 1);
    EXPECT_EQ(base, "unchanged");
    EXPECT_EQ(CheckConversionOutputs("C:\\NC\\P.NC", "C:\\OUT", base), 1);
    // The base path keeps its dot, so an output extension can be put straight after it.
    EXPECT_EQ(base, "C:\\OUT\\P.");
    // One file of the pair is enough to turn the result to 0.
    inst.writeFile("C:\\OUT\\P.GMT", "x");
    EXPECT_EQ(CheckConversionOutputs("C:\\NC\\P.NC", "C:\\OUT", base), 0);
    // In this mode the existing P.GMT no longer counts, so the result goes back to 1.
    WorkbenchEntrySettings().nestingMode = 2; // laser: .LCD and .LMT
    EXPECT_EQ(CheckConversionOutputs("C:\\NC\\P.NC", "C:\\OUT", base), 1);
}

// The stand-in answers: 1 written (the pair made), 0 failed; a name holding "WKT" is a part with
// dynamic tool change (converted, flagged); "FAIL" fails.
std::vector<std::string> gCalls;

int translate(const char* ncPath, const char* outputFolder, const char* machine, int convert, char*,
              char*, int* dynamic, int mode, int laser) {
    const std::string path = ncPath;
    // Logged before the failure test, so failed calls are counted too. The last three digits are
    // convert, mode and laser.
    gCalls.push_back(path + " " + outputFolder + " " + machine + " " + std::to_string(convert) +
                     std::to_string(mode) + std::to_string(laser));
    if (path.find("FAIL") != std::string::npos)
        return 0;
    *dynamic = path.find("WKT") != std::string::npos ? 1 : 0;
    return 1;
}

// The context must point to a std::vector<int>, as the cast can't check it.
void recordSelect(int line, void* context) {
    static_cast<std::vector<int>*>(context)->push_back(line);
}

TEST_F(NcImportDialogTest, ConvertCountsPartsAndReportsDynamicToolChange) {
    gCalls.clear();
    SetNcTranslateSource(translate);
    nsfield::setText(NsCurMachineRecord().machine_name, "M1");
    WorkbenchEntrySettings().inputFolder = "C:\\OUT";
    NcSourceFolder() = "C:\\NCSRC";
    std::vector<int> selected;
    const int done =
        ConvertNcList({"C:\\NC\\A.NC", "C:\\NC\\WKT.NC", "C:\\NC\\C.NC"}, recordSelect, &selected);
    // The flagged part is translated and selected like the others but left out of the count, and
    // the batch goes on to C.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{
                  "WKT dynamic tool change code is detected ! \nC:\\NC\\WKT.NC\nCannot convert "
                  "this part.",
                  " 2 file(s) done ! "}));
    EXPECT_EQ(gCalls.front(), "C:\\NC\\A.NC C:\\OUT M1 100");
    // The run also stores the source folder in the nesting profile.
    EXPECT_EQ(nstsettings::getProfileString(kNestingProfile, "Settings", "InDirectory", ""),
              "C:\\NCSRC");
    EXPECT_EQ(FolderList().size(), 3u);
}

TEST_F(NcImportDialogTest, FailedConversionStopsTheBatch) {
    gCalls.clear();
    SetNcTranslateSource(translate);
    WorkbenchEntrySettings().inputFolder = "C:\\OUT";
    EXPECT_EQ(ConvertNcList({"C:\\NC\\A.NC", "C:\\NC\\FAIL.NC", "C:\\NC\\C.NC"}, nullptr, nullptr),
              1);
    // A and FAIL were tried, C never was. The failure adds no message of its own; only the count
    // of 1 is shown.
    EXPECT_EQ(gCalls.size(), 2u);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" 1 file(s) done ! "});
}

TEST_F(NcImportDialogTest, ExistingOutputAsksAndNoSkips) {
    gCalls.clear();
    SetNcTranslateSource(translate);
    WorkbenchEntrySettings().inputFolder = "C:\\OUT";
    inst.writeFile("C:\\OUT\\A.GCD", "x");
    // The answers are used in order: No for A, then Yes for B. A has only a .GCD and B only a
    // .GMT, so either one brings up the question.
    sink.script(notice::kIdNo);
    sink.script(notice::kIdYes);
    inst.writeFile("C:\\OUT\\B.GMT", "x");
    EXPECT_EQ(ConvertNcList({"C:\\NC\\A.NC", "C:\\NC\\B.NC"}, nullptr, nullptr), 1);
    // Only B reached translate; the No skipped A without ending the batch.
    EXPECT_EQ(gCalls.size(), 1u);
    const std::vector<std::string> texts = sink.texts();
    // An ASSERT, since the indexes below would run past the end of a shorter list.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Overwrite warning:\nC:\\OUT\\A.GCD/GMT\nFile already exists in the output "
                        "directory. \nDo you want to replace it ?  ");
    EXPECT_EQ(texts[2], " 1 file(s) done ! ");
}

TEST_F(NcImportDialogTest, EmptyListHasNothingToConvert) {
    // An empty list gives -1 rather than 0, and its message takes the place of the usual count.
    EXPECT_EQ(ConvertNcList({}, nullptr, nullptr), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"No convert data ! "});
}

} // namespace
