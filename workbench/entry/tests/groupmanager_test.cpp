// The group manager mode on a view without a window: the command's steps around the group
// dialog (the work files, GenMode.txt rewritten or left, the dialog's result as the mode's kind),
// entering with the label and counts, leaving by each kind and by the question with the filler
// table and the storage path restored, and the group counts.
#include "workbench/entry/tests/nestingfixture.h"

#include "workbench/entry/entryview.h"
#include "workbench/entry/groupmanager.h"
#include "workbench/entry/viewcommands.h"

#include "datalib/nslists.h"
#include "platform/nstsettings/nstsettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

namespace {

using namespace entrytest;

// Free-shape nesting with the tool storage, in and out of schedule mode.
void groupScheduleStorage(NsSetupRecord& s) {
    s.nest_type = 2;
    s.fms_schedule = 1;
    s.wkt_tool_change = 1;
}
void groupStorageOnly(NsSetupRecord& s) {
    s.nest_type = 2;
    s.wkt_tool_change = 1;
}

class GroupManagerTest : public NestingTest {
  protected:
    void SetUp() override {
        NestingTest::SetUp();
        configure(groupScheduleStorage);
        for (const char* name : {"P1", "P2", "P3", "F1"})
            writePart("C:\\PARTS\\" + std::string(name));
        addLines({part("P1"), part("P2"), part("P3")});
        {
            FillerTableScope filler;
            addLines({part("F1", 5)});
        }
        inst.setMachine("WKT File Path", "Storage Database", "D:\\WKT\\OLD.MDB");
        NsSetScheduleName("week1");
    }

    std::string groupFile() const { return dataFile("GenMode.txt"); }
    std::string storagePath() const {
        std::string path;
        NstGetRegistryCharStrValue("WKT File Path", "Storage Database", path);
        return path;
    }
    std::string regularOrder() const {
        std::string names;
        for (int i = 0; i < RegularParts().count; ++i)
            names += nsfield::str(RegularParts()[i].record.part_name);
        return names;
    }
    // The group dialog as the stand-in answers OK: P3 into the storage group (first), the
    // counts written, the path given.
    PartGrouperCall grouper(int result, std::string path = "D:\\WKT\\STORE2.MDB") {
        return [this, result, path](PartsTable& regular, std::string& out) {
            seenGroupFile = inst.fileExists(groupFile()) ? inst.readFile(groupFile()) : "<none>";
            if (result == 1) {
                std::swap(regular[0], regular[2]);
                std::swap(regular[1], regular[2]);
                inst.writeFile(groupFile(), "1 2\r\nWEEK1\r\n");
                out = path;
            }
            return result;
        };
    }
    std::vector<std::string> questions() const {
        std::vector<std::string> out;
        for (const std::string& text : shown())
            out.push_back(text.substr(0, 30));
        return out;
    }

    EntryView view;
    std::string seenGroupFile;
};

TEST_F(GroupManagerTest, AGroupEntersTheModeAndTheQuestionLeavesIt) {
    inst.writeFile(groupFile(), "7 8\r\nOLD\r\n");
    EXPECT_EQ(OnNestingGroup(view, grouper(1)), 1);
    // The dialog found the counts line with this run's schedule.
    EXPECT_EQ(seenGroupFile, "7 8\r\nWEEK1\r\n");
    EntryModeFlags& modes = view.modes();
    EXPECT_TRUE(modes.groupMode);
    EXPECT_EQ(view.modeLabel(), "Group Manager Mode ... Storage:1 Nesting:2 STORE2.MDB");
    EXPECT_EQ(storagePath(), "D:\\WKT\\STORE2.MDB");
    // An empty filler list is in force and staged; the regular parts are staged in the group's
    // order.
    EXPECT_EQ(FillerParts().count, 0);
    EXPECT_TRUE(partsFile("PARTSBENCH.DAT").empty());
    EXPECT_EQ(regularOrder(), "P3P1P2");
    const std::vector<NsPartsRecord> staged = partsFile("NSTPARTS.DAT");
    ASSERT_EQ(staged.size(), 3u);
    EXPECT_EQ(nsfield::str(staged[0].part_name), "P3");
    EXPECT_TRUE(shown().empty()) << shown().front();

    // Cancel and No keep the mode; Yes leaves it.
    for (const int answer : {notice::kIdCancel, notice::kIdNo})
        sink.script(answer);
    EXPECT_EQ(view.AskLeaveGroupMode(), 0);
    EXPECT_EQ(view.AskLeaveGroupMode(), 1);
    EXPECT_TRUE(modes.groupMode);
    sink.script(notice::kIdYes);
    EXPECT_EQ(view.AskLeaveGroupMode(), 1);
    EXPECT_EQ(questions(), std::vector<std::string>(3, "You're in Group Manager mode. "));
    EXPECT_FALSE(modes.groupMode);
    EXPECT_EQ(view.modeLabel(), "");
    EXPECT_EQ(storagePath(), "D:\\WKT\\OLD.MDB");
    ASSERT_EQ(FillerParts().count, 1);
    EXPECT_EQ(nsfield::str(FillerParts()[0].record.part_name), "F1");
    ASSERT_EQ(partsFile("PARTSBENCH.DAT").size(), 1u);
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 3u);
    EXPECT_FALSE(inst.fileExists(groupFile()));
    // Off, the question is not asked.
    sink.clear();
    EXPECT_EQ(view.AskLeaveGroupMode(), 1);
    EXPECT_TRUE(sink.texts().empty());
}

// The dialog's result is the mode's kind: 1 enters (again: the filler table and path kept at the
// first entry stay kept), 2 and 4 leave, any other only stages the regular parts.
TEST_F(GroupManagerTest, TheDialogsResultIsTheModesKind) {
    struct Step {
        int result;
        bool on;
        int fillers;
        const char* storage;
    };
    const Step steps[] = {
        {0, false, 1, "D:\\WKT\\OLD.MDB"},   {1, true, 0, "D:\\WKT\\STORE2.MDB"},
        {7, true, 0, "D:\\WKT\\STORE2.MDB"}, {1, true, 0, "D:\\WKT\\STORE2.MDB"},
        {2, false, 1, "D:\\WKT\\OLD.MDB"},   {1, true, 0, "D:\\WKT\\STORE2.MDB"},
        {4, false, 1, "D:\\WKT\\OLD.MDB"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(OnNestingGroup(view, grouper(s.result)), s.result);
        EXPECT_EQ(view.modes().groupMode, s.on) << s.result;
        EXPECT_EQ(FillerParts().count, s.fillers) << s.result;
        EXPECT_EQ(storagePath(), s.storage) << s.result;
    }
    EXPECT_EQ(nsfield::str(FillerParts()[0].record.part_name), "F1");
    EXPECT_TRUE(shown().empty()) << shown().front();

    // With both counts nonzero only the plain label; without a stored storage database the
    // message, and an empty path is not stored.
    for (const nstsettings::Layer layer : {nstsettings::Layer::Machine, nstsettings::Layer::User})
        nstsettings::remove(layer, "WKT File Path", "Storage Database");
    const PartGrouperCall allToStorage = [this](PartsTable&, std::string&) {
        inst.writeFile(groupFile(), "3 0\r\n");
        return 1;
    };
    EXPECT_EQ(OnNestingGroup(view, allToStorage), 1);
    EXPECT_EQ(view.modeLabel(), "Group Manager Mode");
    EXPECT_EQ(shown(), std::vector<std::string>{
                           "ERROR: Registry Not Found \nWKT File Path\nStorage Database"});
    GroupManagerMode(view, 2, "");
    EXPECT_EQ(storagePath(), "");
}

// Leaving at the program's end (kind 4) with the filler list shown makes the regular table
// current first; the parts files are written and GenMode.txt goes even with the mode off.
TEST_F(GroupManagerTest, LeavingAtTheEndWithTheFillerListShown) {
    inst.writeFile(groupFile(), "1 2\r\n");
    SwapPartsTables(true);
    GroupManagerMode(view, 4, "");
    EXPECT_FALSE(FillerTableIsCurrent());
    EXPECT_EQ(partsFile("NSTPARTS.DAT").size(), 3u);
    EXPECT_EQ(partsFile("PARTSBENCH.DAT").size(), 1u);
    EXPECT_FALSE(inst.fileExists(groupFile()));
    EXPECT_TRUE(shown().empty()) << shown().front();
}

// Step 2 of the command: GenMode.txt as the dialog finds it.
TEST_F(GroupManagerTest, TheGroupFileIsRewrittenWithTheSchedule) {
    struct Case {
        const char* before; // nullptr: no file
        bool schedule;
        const char* after; // "<none>": no file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, true, "<none>", nullptr},
        {"3 4\r\nOLD\r\n", true, "3 4\r\nWEEK1\r\n", nullptr},
        {"3 4", false, "3 4\r\n", nullptr},
        {"200 200\r\n", true, "200 200\r\nWEEK1\r\n", nullptr},
        {"250 10\r\nOLD\r\n", true, "250 10\r\nOLD\r\n", nullptr},
        {"many\r\nOLD\r\n", true, "many\r\nOLD\r\n", nullptr},
        {"", true, "", "Internal Error\nfgets GenMode.txt"},
    };
    for (const Case& c : cases) {
        configure(c.schedule ? groupScheduleStorage : groupStorageOnly);
        std::remove(inst.host(groupFile()).c_str());
        if (c.before)
            inst.writeFile(groupFile(), c.before);
        sink.clear();
        EXPECT_EQ(OnNestingGroup(view, grouper(0)), 0);
        EXPECT_EQ(seenGroupFile, c.after) << c.before;
        EXPECT_EQ(shown(),
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.before;
    }

    int storage = -1;
    int nesting = -1;
    inst.writeFile(groupFile(), "x 1\r\n");
    EXPECT_EQ(ReadGroupCounts(storage, nesting), 0);
    std::remove(inst.host(groupFile()).c_str());
    EXPECT_EQ(ReadGroupCounts(storage, nesting), 0);
    EXPECT_EQ(std::make_pair(storage, nesting), std::make_pair(-1, -1));
    inst.writeFile(groupFile(), "12 30\r\nWEEK1\r\n");
    EXPECT_EQ(ReadGroupCounts(storage, nesting), 1);
    EXPECT_EQ(std::make_pair(storage, nesting), std::make_pair(12, 30));
}

// The nesting configuration's change that takes the schedule mode away leaves the mode with the
// filler table back.
TEST_F(GroupManagerTest, TheConfigurationLeavesTheModeItCannotKeep) {
    ASSERT_EQ(OnNestingGroup(view, grouper(1)), 1);
    ASSERT_EQ(FillerParts().count, 0);
    EXPECT_EQ(NestingConfigurationCommand(view,
                                          [this] {
                                              configure(groupStorageOnly);
                                              return 1;
                                          }),
              1);
    EXPECT_FALSE(view.modes().groupMode);
    EXPECT_EQ(FillerParts().count, 1);
    EXPECT_EQ(storagePath(), "D:\\WKT\\OLD.MDB");
}

TEST_F(GroupManagerTest, TheJrwQuestion) {
    view.modes().jrwMode = true;
    view.jrw(0).quantity = 4;
    sink.script(notice::kIdCancel);
    EXPECT_EQ(view.AskLeaveJrwMode(), 0);
    EXPECT_TRUE(view.modes().jrwMode);
    sink.script(notice::kIdYes);
    EXPECT_EQ(view.AskLeaveJrwMode(), 1);
    EXPECT_FALSE(view.modes().jrwMode);
    EXPECT_EQ(view.jrw(0).quantity, 0);
    ASSERT_EQ(sink.texts().size(), 2u);
    EXPECT_EQ(sink.texts()[1].rfind("You're in JRW Nesting mode. \nThe operation", 0), 0u);
}

} // namespace
