// The nesting-group stand-in: the storage group put first, GenMode.txt (its first line, the lines
// kept, the schedule name of a new file), the answers of a run without a display, and the dialog
// offscreen (its controls, a screenshot, a group made by control id, Cancel).
#include "outside/partgrouper/groupcore.h"
#include "outside/partgrouper/partgrouper.h"
#include "outside/partgrouper/partgrouperdlg.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"
#include "platform/ui/uitest.h"
#include "testsupport/fixtures/configrecords.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace partgrouper;

// Runs the grouping on a five-line byte table built in memory: first through the table and file
// functions, then through stored answers, then through PartGrouper with a driven dialog. SetUp
// gives each test a fresh library state with schedule mode on, and a test that wants no schedule
// line switches the mode off itself. order() turns the table into a string such as "BDACE", so one
// comparison checks the whole order. The sink is expected to stay empty, since none of these runs
// should report an error.
class PartGrouperTest : public testing::Test {
  protected:
    // The state is reset before the setup record is written and read, so that nothing from an
    // earlier test remains in the configuration.
    void SetUp() override {
        NsResetLibraryState();
        NsSetupRecord setup = fixtures::setupRecord();
        setup.fms_schedule = 1;
        fixtures::writeSetup(inst, setup);
        ASSERT_EQ(NsReadConfiguration(), 1);
        fillTable();
    }
    void TearDown() override { NsResetLibraryState(); }

    // Five lines: the parts A .. E with quantities 1 .. 5.
    void fillTable() {
        // Zero filling ends the strings copied below, which are written without their terminators.
        // Assigning the whole table also undoes any reordering, so the function can be called
        // again between cases.
        table.assign(static_cast<std::size_t>(kGrouperLineSize) * 5, 0);
        for (int i = 0; i < 5; ++i) {
            unsigned char* line = lineAt(i);
            const std::string path = std::string("C:\\PARTS\\") + char('A' + i);
            std::memcpy(line + kGrouperPathOffset, path.c_str(), path.size());
            const std::string part = std::string("NO-") + char('A' + i);
            std::memcpy(line + kGrouperPartNameOffset, part.c_str(), part.size());
            const std::int32_t quantity = i + 1;
            std::memcpy(line + kGrouperQuantityOffset, &quantity, sizeof quantity);
        }
    }

    unsigned char* lineAt(int i) {
        return table.data() + static_cast<std::size_t>(i) * kGrouperLineSize;
    }
    // The files of the lines in table order.
    std::string order() {
        std::string files;
        for (const GroupLine& line : ReadLines(table.data(), 5))
            files += line.file;
        return files;
    }
    std::string groupFile() const { return inst.folder("FMS_DATA") + "GenMode.txt"; }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    std::vector<unsigned char> table;
};

TEST_F(PartGrouperTest, TheStorageGroupComesFirstAndTheGroupFileKeepsItsOtherLines) {
    const std::vector<GroupLine> lines = ReadLines(table.data(), 5);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].file, "C");
    EXPECT_EQ(lines[2].part, "NO-C");
    // Indices 3 and 1 pick D and B; 9 and -1 lie outside the table and do not count, so the result
    // is 2.
    EXPECT_EQ(lines[2].quantity, 3);
    // Lines of the group in table order, whatever order they were picked in; bytes move whole.
    EXPECT_EQ(MakeStorageGroup(table.data(), 5, {3, 1, 9, -1}), 2);
    EXPECT_EQ(order(), "BDACE");
    std::int32_t quantity = 0;
    // The second line is now D, whose quantity is 4, which shows that the number moved along with
    // the name.
    std::memcpy(&quantity, lineAt(1) + kGrouperQuantityOffset, sizeof quantity);
    EXPECT_EQ(quantity, 4);

    // The workbench's file: the counts replace the first line, the schedule line stays.
    inst.writeFile(groupFile(), "9 9\r\nWEEK1\r\n");
    ASSERT_TRUE(WriteGroupFile(2, 3));
    // WriteGroupFile prints bare line feeds; the CR LF expected here comes from writing the file
    // in text mode.
    EXPECT_EQ(inst.readFile(groupFile()), "2 3\r\nWEEK1\r\n");
    // A new file in schedule mode gets the stored schedule name; outside it only the counts.
    NsSetScheduleName("week2");
    // The file has to go first, because the schedule name is used only when there is no file to
    // keep lines from. The name is stored in lower case to show the upper-casing.
    std::remove(inst.host(groupFile()).c_str());
    ASSERT_TRUE(WriteGroupFile(1, 4));
    EXPECT_EQ(inst.readFile(groupFile()), "1 4\r\nWEEK2\r\n");
    NsConfiguration().fms_schedule = 0;
    std::remove(inst.host(groupFile()).c_str());
    ASSERT_TRUE(WriteGroupFile(0, 5));
    EXPECT_EQ(inst.readFile(groupFile()), "0 5\r\n");
    EXPECT_TRUE(sink.texts().empty());
}

// Each row sets the stored answers, runs AnsweredGroup and compares the result, the line order,
// the path and the group file.
TEST_F(PartGrouperTest, AnswersOfARunWithoutADisplay) {
    inst.setMachine("WKT File Path", "Storage Database", "D:\\WKT\\STORE1.MDB");
    struct Case {
        const char* answer;  // nullptr: none
        const char* storage; // nullptr: none
        int result;
        const char* order;
        const char* file; // GenMode.txt afterwards (nullptr: none)
    };
    const Case cases[] = {
        {nullptr, "1", 0, "ABCDE", nullptr},    {"Cancel", "1", 0, "ABCDE", nullptr},
        {"4", "1", 4, "ABCDE", nullptr},        {"ok", "5, 2 2 x 7", 1, "BEACD", "2 3\r\n"},
        {"OK", nullptr, 1, "ABCDE", "0 5\r\n"}, {"maybe", "1", 0, "ABCDE", nullptr},
    };
    // With schedule mode off a new group file holds the counts alone, as the rows expect.
    NsConfiguration().fms_schedule = 0;
    for (const Case& c : cases) {
        // An earlier row may have reordered the table.
        fillTable();
        if (c.answer)
            inst.setMachine("Answers", "PartGrouper", c.answer);
        if (c.storage)
            inst.setMachine("Answers", "PartGrouper storage", c.storage);
        // The marker text shows whether the path was assigned, which happens only for a result of
        // 1.
        std::string path = "unchanged";
        EXPECT_EQ(AnsweredGroup(table.data(), 5, path), c.result) << c.answer;
        EXPECT_EQ(order(), c.order) << c.answer;
        EXPECT_EQ(path, c.result == 1 ? "D:\\WKT\\STORE1.MDB" : "unchanged") << c.answer;
        if (c.file)
            EXPECT_EQ(inst.readFile(groupFile()), c.file) << c.answer;
        else
            EXPECT_FALSE(inst.fileExists(groupFile())) << c.answer;
        // The answers and the file are reset so that they do not carry over; a row that expects no
        // file would otherwise find the one from the row before.
        inst.setMachine("Answers", "PartGrouper", "");
        inst.setMachine("Answers", "PartGrouper storage", "");
        std::remove(inst.host(groupFile()).c_str());
    }
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PartGrouperTest, TheDialogMakesTheGroupAndCancelChangesNothing) {
    uitest::ensureApplication();
    inst.setMachine("WKT File Path", "Storage Database", "D:\\WKT\\STORE1.MDB");
    // The existing file brings its own second line, so WEEK1 must survive although the mode is on
    // and no schedule name is set here.
    inst.writeFile(groupFile(), "0 0\r\nWEEK1\r\n");
    uitest::Driver driver;
    // The step is queued before PartGrouper is called, because that call returns only after the
    // dialog has closed.
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "Nesting Group");
        const std::vector<std::string> failures =
            uitest::checkControls(*w.host(), {{kIdcGroupParts, std::nullopt},
                                              {kIdcGroupStorage, "D:\\WKT\\STORE1.MDB"},
                                              {kIdcGroupCounts, "Storage: 0   Nesting: 5"},
                                              {kIdcGroupAll, "Select &All"},
                                              {kIdcGroupNone, "&Clear"},
                                              {ui::kIdOk, "OK"},
                                              {ui::kIdCancel, "Cancel"}});
        EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
        EXPECT_TRUE(uitest::checkLabels(w.window(), {"Select the parts of the &storage group:",
                                                     "Storage &database:"})
                        .empty());
        ui::Control list = w.item(kIdcGroupParts);
        ASSERT_EQ(list.count(), 5);
        EXPECT_EQ(list.itemText(2), "C\tNO-C\t3");
        w.click(kIdcGroupAll);
        EXPECT_EQ(w.item(kIdcGroupCounts).text(), "Storage: 5   Nesting: 0");
        // Clear undoes Select All, so only the two lines picked next form the group. They are
        // picked as E, then C, yet the table must begin with C.
        w.click(kIdcGroupNone);
        list.setSelected(4, true);
        list.setSelected(2, true);
        // The blanks around the path check the trimming in onOK; the path given back is expected
        // without them.
        w.setText(kIdcGroupStorage, "  D:\\WKT\\STORE2.MDB ");
        w.screenshot("part-grouper");
        w.click(ui::kIdOk);
    });
    int count = 5;
    std::string path;
    EXPECT_EQ(PartGrouper(nullptr, nullptr, table.data(), count, path), 1);
    // No pending step means that the dialog did open and the checks above were run.
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(order(), "CEABD");
    EXPECT_EQ(path, "D:\\WKT\\STORE2.MDB");
    EXPECT_EQ(inst.readFile(groupFile()), "2 3\r\nWEEK1\r\n");

    driver.then([](uitest::Opened& w) {
        w.item(kIdcGroupParts).setSelected(0, true);
        w.click(ui::kIdCancel);
    });
    path = "kept";
    EXPECT_EQ(PartGrouper(nullptr, nullptr, table.data(), count, path), 0);
    // Compared with what the OK run left behind, not with the table as first filled.
    EXPECT_EQ(order(), "CEABD");
    EXPECT_EQ(path, "kept");
    EXPECT_EQ(inst.readFile(groupFile()), "2 3\r\nWEEK1\r\n");
    EXPECT_TRUE(sink.texts().empty());
}

} // namespace
