// The binding of the common-line pattern library: the test library (CommonCutLib.dll of
// testsupport) in the Zcp_bin folder loaded by its path at the first call, kept, released at the
// Nesting hand-over and loaded again; a missing library retried; the pattern names and the
// common-cut choice list of a ZRN nest.
#include "workbench/entry/tests/fixture.h"

#include "workbench/entry/commoncut.h"
#include "workbench/entry/entryinternal.h"

#include "platform/winpath/winpath.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace entrytest;

// The tests drive the pattern functions through a real library file and compare results, messages
// and load counts. SetUp registers the Zcp_bin folder under "File Path" and adds one entry line;
// placeLibrary links the built test library into a folder, and zcp writes the text file that the
// library answers from. The library has to be in the Zcp_bin folder before any call that should
// succeed, because leaving it out is how the failure case is made.
constexpr const char* kZcpBin = "C:\\KTV9R\\ZCP\\BIN";

class CommonCutBindingTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        inst.setUser("File Path", "Zcp_bin", kZcpBin);
        // The placeholder file makes the folder exist even when a test puts no library in it.
        inst.writeFile(std::string(kZcpBin) + "\\README.TXT", "");
        addLines({Line{}.build()});
    }
    // The library of the tests linked into a folder as CommonCutLib.dll.
    void placeLibrary(const std::string& folder) {
        inst.writeFile(folder + "\\README.TXT", "");
        const std::string host = inst.host(folder);
        // create_symlink fails on a name that is already taken, while remove does nothing harmful
        // when there is no such file.
        std::filesystem::remove(host + "/CommonCutLib.dll");
        std::filesystem::create_symlink(testsupport::builtProgram("commoncutlib/CommonCutLib.dll"),
                                        host + "/CommonCutLib.dll");
    }
    void zcp(const std::string& text) { inst.writeFile("C:\\PARTS\\P1.zcp", text); }
    testsupport::RecordingSink sink;
};

TEST_F(CommonCutBindingTest, LoadedAtTheFirstCallAndAgainAfterTheHandOver) {
    placeLibrary(kZcpBin);
    zcp("pattern 2\npattern 6\ngrowth 0.25 0.5\n");
    // Starts away from the library's folder, so that the check of the current folder below can
    // only pass if the load moved it.
    winpath::setCurrentFolder("C:\\PARTS");
    ZrnPatternTable table;
    int count = 0;
    EXPECT_EQ(GetZrnPatternID("C:\\PARTS\\P1.zcp", table, count), 1);
    EXPECT_EQ(count, 2);
    // The second pattern line, 6, arrives in row 1 with its id in column 0.
    EXPECT_EQ(table.entries[1][0], 6);
    EXPECT_EQ(CommonCutLibraryLoads(), 1);
    // The library's folder stays current.
    EXPECT_TRUE(entry::equalsNoCase(winpath::currentFolder(), kZcpBin)) << winpath::currentFolder();
    ZrnPartInfo info;
    EXPECT_EQ(GetZrnPartInfo("C:\\PARTS\\P1.zcp", info), 1);
    EXPECT_EQ(info.growthY(), 0.5);
    // Still 1: a different function used the library that the first call had loaded.
    EXPECT_EQ(CommonCutLibraryLoads(), 1);
    FreeCommonCutLibrary();
    EXPECT_EQ(GetZrnPatternID("C:\\PARTS\\P1.zcp", table, count), 1);
    // The counter runs on over the release, from 1 to 2, instead of starting again at 0.
    EXPECT_EQ(CommonCutLibraryLoads(), 2);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
}

TEST_F(CommonCutBindingTest, AMissingLibraryIsReportedAndTriedAgain) {
    // A library in the current folder is never the one that runs.
    placeLibrary("C:\\ELSEWHERE");
    winpath::setCurrentFolder("C:\\ELSEWHERE");
    const std::int32_t description[7] = {1, 100, 200, 1, 1, 1, 1};
    EXPECT_EQ(GetZrnPatternSRC("C:\\PARTS\\P1.zcp", description, "C:\\TMP\\P1.ZCS"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Error loading DLL ! \n4 GetZrnPatternSRC"});
    // A failed attempt is not counted, and it does not stop the next call from trying again.
    EXPECT_EQ(CommonCutLibraryLoads(), 0);

    placeLibrary(kZcpBin);
    // Makes the output folder, so that the call below can write P1.ZCS.
    inst.writeFile("C:\\TMP\\README.TXT", "");
    sink.clear();
    EXPECT_EQ(GetZrnPatternSRC("C:\\PARTS\\P1.zcp", description, "C:\\TMP\\P1.ZCS"), 1);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(CommonCutLibraryLoads(), 1);
    EXPECT_TRUE(inst.fileExists("C:\\TMP\\P1.ZCS"));
}

TEST_F(CommonCutBindingTest, CommonCutChoiceList) {
    placeLibrary(kZcpBin);
    std::string seventeen;
    // The ids run 2 to 8, then 1, and so on, ending with 2; all have names, so only the number of
    // patterns is out of the ordinary.
    for (int i = 1; i <= 17; ++i)
        seventeen += "pattern " + std::to_string(i % 8 + 1) + "\n";
    struct Case {
        const char* zcp; // nullptr: no file
        const char* list;
        int result;
        const char* message; // nullptr: none
    };
    // "N" leads the list when the file exists, even without patterns, and "No" stands alone when
    // it does not. One refused id, 34, empties the whole list although pattern 1 before it was
    // good, while 33 is listed by its number.
    const Case cases[] = {
        {"pattern 2\npattern 6\n", "N|Y_shift|Y_mirror", 2, nullptr},
        {"growth 0 0\n", "N", 1, nullptr},
        {nullptr, "No", 1, nullptr},
        {"pattern 1\npattern 34\n", "", 0, "Pat_id[i].Pid < 0 || id > 32"},
        {"pattern 33\n", "N|Pattern33", 1, nullptr},
        // The library counts 17; the table holds 16 and so does the list.
        {seventeen.c_str(), nullptr, 16, nullptr},
    };
    for (const Case& c : cases) {
        if (c.zcp)
            zcp(c.zcp);
        else
            std::filesystem::remove(inst.host("C:\\PARTS\\P1.zcp"));
        // The sink keeps its texts between calls, so the message of one case would show up in the
        // next.
        sink.clear();
        std::string list;
        ZrnPatternTable table;
        int count = -1;
        EXPECT_EQ(BuildCommonCutList(0, list, table, count), c.result) << c.list;
        if (c.list)
            EXPECT_EQ(list, c.list);
        else
            EXPECT_EQ(std::count(list.begin(), list.end(), '|'), 16);
        EXPECT_EQ(sink.texts(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

TEST(CommonCutPatternNames, NamesAndNumbers) {
    // 0 and 9 lie just outside the named ids 1 to 8, and both give "No".
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{0, "No"},
                                                                           {1, "X_shift"},
                                                                           {5, "X_mirror Y_shift"},
                                                                           {8, "X_mirror Y_mirror"},
                                                                           {9, "No"}}) {
        std::string out;
        PatternNameById(id, out);
        EXPECT_EQ(out, name) << id;
    }
    EXPECT_EQ(PatternIdByName("x_MIRROR y_shift"), 5);
    EXPECT_EQ(PatternIdByName("XY_SHIFT"), 3);
    EXPECT_EQ(PatternIdByName("No"), 0);
    // Case is ignored but a trailing blank is not. An unknown name gives 0, the same answer as
    // "No", so a caller cannot tell the two apart.
    EXPECT_EQ(PatternIdByName("X_shift "), 0);
}

} // namespace
