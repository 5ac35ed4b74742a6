// The folder-backed key-manager control: servers and folders of the root, the view, the selected
// items' copies and set-up data, the history, and names that would leave the server.
#include "outside/stordex/stordex.h"

#include "testsupport/installation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using stordex::CSTORDEXKeyManager;

// Drives the folder-backed control through its public operations against a small server tree,
// checking what the view lists, what gets copied and which names are refused. SetUp writes the
// Root value and the files before a test body constructs its control, because the control picks
// its default server without being told. View lines are addressed by index, so adding or renaming
// a file or folder here shifts the indexes the tests use.
class StordexFolderServerTest : public testing::Test {
  protected:
    void SetUp() override {
        inst.setMachine(stordex::kClientSection, "Root", "C:\\SRVROOT");
        inst.writeFile("C:\\SRVROOT\\srv1\\JOBS\\A\\P1.ncd", "N1\n");
        inst.writeFile("C:\\SRVROOT\\srv1\\JOBS\\A\\P1.utl", "T1\n");
        // The upper-case extension must still count as a program: it is listed as P2 and copied
        // out as P2.ncd.
        inst.writeFile("C:\\SRVROOT\\srv1\\JOBS\\A\\P2.NCD", "N22\n");
        inst.writeFile("C:\\SRVROOT\\srv1\\JOBS\\A\\notes.txt", "x");
        inst.writeFile("C:\\SRVROOT\\srv1\\TOP.ncd", "T\n");
        inst.writeFile("C:\\SRVROOT\\srv2\\Q.ncd", "Q\n");
        // Lies outside the root, two levels above srv1, so ..\.. from that server would reach it
        // if names were not checked.
        inst.writeFile("C:\\SECRET.ncd", "S\n");
        inst.writeFile("C:\\DL\\keep", "");
    }
    testsupport::Installation inst;
};

TEST_F(StordexFolderServerTest, BrowsesServersAndFoldersInTheView) {
    CSTORDEXKeyManager c;
    EXPECT_EQ(c.Op15Server(), "srv1"); // its own default: the first server
    EXPECT_EQ(c.ViewLines(), (std::vector<std::string>{"[..]", "[JOBS]", "TOP\t2"}));
    ASSERT_TRUE(c.OnViewOpen(1));
    ASSERT_TRUE(c.OnViewOpen(1)); // JOBS\A
    EXPECT_EQ(c.Op31BrowsePosition(), "JOBS\\A");
    EXPECT_EQ(c.ViewLines(), (std::vector<std::string>{"[..]", "P1\t3", "P2\t4"}));
    EXPECT_FALSE(c.OnViewOpen(1)); // an item is no folder
    ASSERT_TRUE(c.OnViewOpen(0));
    EXPECT_EQ(c.Op31BrowsePosition(), "JOBS");
    ASSERT_TRUE(c.OnViewOpen(0));
    ASSERT_TRUE(c.OnViewOpen(0)); // above the top: the servers
    EXPECT_EQ(c.ViewLines(), (std::vector<std::string>{"[srv1]", "[srv2]"}));
    ASSERT_TRUE(c.OnViewOpen(1));
    EXPECT_EQ(c.Op15Server(), "srv2");
    EXPECT_EQ(c.ViewLines(), (std::vector<std::string>{"[..]", "Q\t2"}));
    // One tab stop separates two columns, so only the name's width is given here, while operation
    // 40 gives both numbers.
    EXPECT_EQ(c.ViewColumns(), std::vector<int>{160});
    std::int16_t numbers[2] = {};
    ASSERT_EQ(c.Op41NumberCount(), 2);
    EXPECT_TRUE(c.Op40Numbers(numbers));
    EXPECT_EQ(numbers[0], 160);
}

TEST_F(StordexFolderServerTest, ClickGivesNoKindsForAnItemAndNothingElsewhere) {
    CSTORDEXKeyManager c;
    std::vector<int> events;
    c.SetEventSink([&](int e) { events.push_back(e); });
    EXPECT_EQ(c.Op14ItemKinds(), -1);
    c.OnViewClick(2);
    EXPECT_EQ(c.Op14ItemKinds(), 0);
    EXPECT_EQ(c.Op33ItemComment(), "");
    c.OnViewClick(1); // a folder
    EXPECT_EQ(c.Op14ItemKinds(), -1);
    EXPECT_EQ(events, (std::vector<int>{stordex::kEventClick, stordex::kEventClick}));
}

TEST_F(StordexFolderServerTest, SelectedItemsAreCopiedWithTheirToolLists) {
    CSTORDEXKeyManager c;
    ASSERT_TRUE(c.Op2ConnectServer("srv1"));
    ASSERT_TRUE(c.Op30SetBrowsePosition("JOBS\\A"));
    c.OnViewSelection({0, 1, 2}); // "[..]" does not count
    ASSERT_EQ(c.Op79SelectedCount(), 2);
    std::string key, text, folder;
    ASSERT_EQ(c.Op80SelectedItem(1, key, text, folder), 1);
    EXPECT_EQ(key, "P2");
    EXPECT_EQ(folder, "");
    EXPECT_EQ(c.Op80SelectedItem(2, key, text, folder), 0);

    EXPECT_TRUE(c.Op10SetDownloadFolder("C:\\DL"));
    // The trailing separator, giving JOBS\A\, must be accepted by operations 56 and 57.
    const std::string base = c.Op31BrowsePosition() + "\\";
    EXPECT_TRUE(c.Op56CopyItem("P1", base));
    EXPECT_TRUE(c.Op56CopyItem("P2", base));
    EXPECT_EQ(inst.readFile("C:\\DL\\P1.ncd"), "N1\n");
    EXPECT_EQ(inst.readFile("C:\\DL\\P1.utl"), "T1\n");
    EXPECT_EQ(inst.readFile("C:\\DL\\P2.ncd"), "N22\n");
    EXPECT_FALSE(inst.fileExists("C:\\DL\\P2.utl"));
    EXPECT_FALSE(c.Op56CopyItem("NONE", base));

    stordex::ItemSetupData data;
    // A leftover value shows that the call resets fields the server keeps no data for.
    data.thickness = 9;
    EXPECT_TRUE(c.Op57ItemSetupData("P1", base, data));
    EXPECT_EQ(data.name, "P1");
    EXPECT_EQ(data.thickness, 0);
    EXPECT_EQ(data.sizeText, "");
}

TEST_F(StordexFolderServerTest, NamesThatWouldLeaveTheServerAreRefused) {
    CSTORDEXKeyManager c;
    c.Op10SetDownloadFolder("C:\\DL");
    // JOBS/A would name an existing folder, yet the forward slash is refused too. A refused
    // position must leave the current one unchanged, here the server's top.
    for (const char* position : {"..", "JOBS\\..\\..", "JOBS/A", "C:\\", "..\\..\\"})
        EXPECT_FALSE(c.Op30SetBrowsePosition(position)) << position;
    EXPECT_EQ(c.Op31BrowsePosition(), "");
    EXPECT_FALSE(c.Op56CopyItem("SECRET", "..\\.."));
    EXPECT_FALSE(c.Op56CopyItem("..\\..\\SECRET", ""));
    EXPECT_FALSE(inst.fileExists("C:\\DL\\SECRET.ncd"));
    EXPECT_FALSE(c.Op2ConnectServer(".."));
    EXPECT_FALSE(c.Op2ConnectServer("nosuch"));
    // Naming a server does not check it, so operation 1 is what reports the unknown name.
    c.Op16SetServer("nosuch");
    EXPECT_FALSE(c.Op1CanRestorePosition());
}

TEST_F(StordexFolderServerTest, HistoryKeepsTenPlacesNewestFirst) {
    CSTORDEXKeyManager c;
    c.Op2ConnectServer("srv1");
    c.Op30SetBrowsePosition("JOBS");
    c.Op30SetBrowsePosition("JOBS\\A\\");
    // Four visits leave three entries, because a repeated place moves instead of being added
    // twice.
    c.Op2ConnectServer("srv1"); // visited again: moves to the front
    stordex::HistoryBuffer buffer;
    ASSERT_TRUE(c.Op38History(buffer));
    EXPECT_STREQ(buffer[0], "srv1");
    EXPECT_STREQ(buffer[1], "srv1\\JOBS\\A");
    EXPECT_STREQ(buffer[2], "srv1\\JOBS");
    EXPECT_STREQ(buffer[3], "");

    stordex::HistoryBuffer given = {};
    // h0 to h9 fill all ten entries, so no empty one ends the list. The next visit goes in front,
    // h9 falls out and h8 lands at index 9.
    for (int i = 0; i < stordex::kHistoryEntries; ++i)
        std::snprintf(given[i], sizeof given[i], "h%d", i);
    CSTORDEXKeyManager d;
    d.Op39SetHistory(given);
    d.Op30SetBrowsePosition("JOBS");
    d.Op38History(buffer);
    EXPECT_STREQ(buffer[0], "srv1\\JOBS");
    EXPECT_STREQ(buffer[9], "h8"); // the oldest dropped
}

TEST(StordexNoRootTest, WithoutARootThereIsNoServer) {
    // No Root value is written here, so the control must come up without a server.
    testsupport::Installation inst;
    CSTORDEXKeyManager c;
    EXPECT_EQ(c.Op15Server(), "");
    EXPECT_TRUE(c.ViewLines().empty());
    EXPECT_FALSE(c.Op2ConnectServer("srv1"));
    EXPECT_FALSE(c.Op1CanRestorePosition());
    EXPECT_EQ(c.Op79SelectedCount(), 0);
}

} // namespace
