// Tests of the SCHEDULE listing from a schedule list (.LIN) of each version, the missing
// pattern's message, a list of 0 patterns and broken lists, the mode change and "&Get
// Schedule..." with the schedule choice, and the names the schedule choice offers.
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"

namespace {

using namespace plantest;
using nstplan::kColName;

const char* const kSchedules = "C:\\KTV9R\\SCHEDULE";
const char* const kAdvice =
    "\n\nIf you've set the LIN file output option to version 2.0 and this it the result of current "
    "nest, you may want to check the NC Program path setting in the Nesting Configuration.  "
    "Please refer the ORVANE readme.txt for restrictions.";

class ScheduleTest : public PlanTest {
  protected:
    void schedule(const std::string& name, const std::string& text) {
        inst.writeFile(std::string(kSchedules) + "\\" + name + ".LIN", text);
    }
    // The dialog after its start, without a list, in SCHEDULE mode on `name`.
    std::unique_ptr<nstplan::MainDialogCore> onSchedule(const std::string& name) {
        auto d = start();
        d->state().listMode = nstplan::kScheduleMode;
        d->state().scheduleName = name;
        return d;
    }
};

// Old lists name a folder word under the customer folder on the output folder's drive ("." the
// customer folder itself); newer ones a folder and a name separated by commas. The patterns come
// in schedule order, whatever their names and dates.
TEST_F(ScheduleTest, EachVersionListsItsPatternsInScheduleOrder) {
    const std::string customer = "C:\\KTV9R\\CUSTOMER";
    pattern(customer, "ZETA", fixtures::SchDesc(), utc(2005, 1, 3));
    pattern(customer, "ALPHA", fixtures::SchDesc(), utc(2005, 1, 1));
    pattern(customer + "\\JOBA", "MID", fixtures::SchDesc(), utc(2005, 1, 2));
    pattern(out + "\\JOB1", "ALPHA", fixtures::SchDesc(), utc(2005, 1, 1));
    struct Case {
        const char* version;
        std::vector<std::string> lines;
        std::vector<std::string> names;
        std::vector<std::string> data;
    };
    const Case cases[] = {
        {"1.00",
         {"1 . zeta", "2\t.\tALPHA", "3 JOBA MID"},
         {"ZETA", "ALPHA", "MID"},
         {"C:\\KTV9R\\CUSTOMER\\ZETA", "C:\\KTV9R\\CUSTOMER\\ALPHA",
          "C:\\KTV9R\\CUSTOMER\\JOBA\\MID"}},
        {"3.00",
         {"1         JOBA      MID", "2 . ZETA"},
         {"MID", "ZETA"},
         {"C:\\KTV9R\\CUSTOMER\\JOBA\\MID", "C:\\KTV9R\\CUSTOMER\\ZETA"}},
        {"5.00",
         {"1,C:\\KTV9R\\CUSTOMER,zeta", "2,C:\\KTV9R\\OUT\\JOB1,ALPHA",
          "3, C:\\KTV9R\\CUSTOMER , ALPHA"},
         {"ZETA", "ALPHA", "ALPHA"},
         {"C:\\KTV9R\\CUSTOMER\\ZETA", "C:\\KTV9R\\OUT\\JOB1\\ALPHA",
          "C:\\KTV9R\\CUSTOMER\\ALPHA"}},
        {"6.10",
         {"1,C:\\KTV9R\\OUT\\JOB1,ALPHA,extra"},
         {"ALPHA"},
         {"C:\\KTV9R\\OUT\\JOB1\\ALPHA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        schedule("SCH1",
                 fixtures::linText(c.version, "SCH1", static_cast<int>(c.lines.size()), c.lines));
        FakeHost h;
        nstplan::MainDialogCore d(h, {});
        d.SetUpGrid();
        d.state().scheduleName = "sch1";
        EXPECT_EQ(d.ListSchedulePatterns(), 1);
        const int n = static_cast<int>(c.names.size());
        EXPECT_EQ(d.state().listedCount, n);
        for (int r = 1; r <= n; ++r) {
            EXPECT_EQ(h.grid().text(r, kColName), c.names[r - 1]);
            EXPECT_EQ(h.grid().rowData(r), c.data[r - 1]);
        }
        EXPECT_EQ(h.texts[nstplan::kIdcFolder], "C:\\KTV9R\\SCHEDULE\\");
        EXPECT_EQ(h.texts[nstplan::kIdcNameLabel], "Schedule Name:");
        EXPECT_EQ(h.texts[nstplan::kIdcScheduleName], "SCH1");
        EXPECT_TRUE(h.shown[nstplan::kIdcScheduleName]);
        EXPECT_TRUE(h.memoryGrid().redraw());
    }
    EXPECT_TRUE(sink.texts().empty());
}

// A pattern of the schedule that is missing: one information box per listing, the advice on
// the list's output option only for version "2.00"; the other patterns are listed.
TEST_F(ScheduleTest, MissingPatternsGiveOneBoxPerListing) {
    pattern(out, "HERE", fixtures::SchDesc(), utc(2006, 1, 1));
    struct Case {
        const char* version;
        std::vector<std::string> lines;
        std::string text;
    };
    const std::string customer = "C:\\ktv9r\\customer";
    const Case cases[] = {
        {"2.00",
         {"1 GONE1 MISS1", "2 . MISS2"},
         "MISS1.SCH file of the current schedule is not found in " + customer + "\\GONE1" +
             kAdvice},
        {"1.00",
         {"1 . MISS2"},
         "MISS2.SCH file of the current schedule is not found in " + customer},
        {"5.00",
         {"1,C:\\KTV9R\\OUT,GONE", "2,C:\\KTV9R\\OUT,HERE", "3,C:\\KTV9R\\OUT,GONE2"},
         "GONE.SCH file of the current schedule is not found in C:\\KTV9R\\OUT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        sink.clear();
        schedule("S2",
                 fixtures::linText(c.version, "S2", static_cast<int>(c.lines.size()), c.lines));
        FakeHost h;
        nstplan::MainDialogCore d(h, {});
        d.SetUpGrid();
        d.state().scheduleName = "S2";
        EXPECT_EQ(d.ListSchedulePatterns(), 1);
        ASSERT_EQ(sink.records().size(), 1u);
        EXPECT_EQ(sink.records()[0].message.text, c.text);
        EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager-Get Schedule");
        EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Information);
    }
    EXPECT_EQ(sink.records().size(), 1u);
}

// A name that holds a folder part is no file name of the folder its line gives: it is not
// listed (so no rename or delete can reach the file it points at), and the list goes on.
TEST_F(ScheduleTest, NamesThatPointOutOfTheirFolderAreNotListed) {
    pattern(out, "HERE", fixtures::SchDesc(), utc(2006, 2, 1));
    pattern(out + "\\SUB", "DEEP", fixtures::SchDesc(), utc(2006, 2, 2));
    pattern("C:\\KTV9R\\FMS\\DATA", "NSTPTRN", fixtures::SchDesc(), utc(2006, 2, 3));
    schedule("S3", fixtures::linText("5.00", "S3", 5,
                                     {"1,C:\\KTV9R\\OUT,SUB\\DEEP",
                                      "2,C:\\KTV9R\\OUT,../FMS/DATA/NSTPTRN",
                                      "3,C:\\KTV9R\\OUT,C:NSTPTRN", "4,C:\\KTV9R\\OUT,HERE",
                                      "5,C:\\KTV9R\\OUT\\SUB,DEEP"}));
    FakeHost h;
    nstplan::MainDialogCore d(h, {});
    d.SetUpGrid();
    d.state().scheduleName = "S3";
    EXPECT_EQ(d.ListSchedulePatterns(), 1);
    EXPECT_EQ(d.state().listedCount, 2);
    EXPECT_EQ(h.grid().rowData(1), "C:\\KTV9R\\OUT\\HERE");
    EXPECT_EQ(h.grid().rowData(2), "C:\\KTV9R\\OUT\\SUB\\DEEP");
    EXPECT_TRUE(sink.records().empty());
}

// A list of 0 patterns keeps the rows and the name on screen but lists nothing; a line that
// cannot be read ends the list with result 0, the rows before it listed; a missing list is -2.
TEST_F(ScheduleTest, EmptyBrokenAndMissingLists) {
    pattern(out, "P1", fixtures::SchDesc(), utc(2007, 1, 1));
    pattern(out, "P2", fixtures::SchDesc(), utc(2007, 1, 2));
    schedule("FULL",
             fixtures::linText("5.00", "FULL", 2, {"1,C:\\KTV9R\\OUT,P1", "2,C:\\KTV9R\\OUT,P2"}));
    auto d = onSchedule("FULL");
    ASSERT_EQ(d->ListSchedulePatterns(), 1);
    ASSERT_EQ(d->state().listedCount, 2);

    schedule("NONE", fixtures::linText("5.00", "NONE", 0, {}));
    d->state().scheduleName = "NONE";
    EXPECT_EQ(d->ListSchedulePatterns(), 1);
    EXPECT_EQ(d->state().listedCount, 0);
    EXPECT_EQ(host.grid().text(2, kColName), "P2");
    EXPECT_EQ(host.texts[nstplan::kIdcScheduleName], "FULL");
    EXPECT_FALSE(d->CommandEnabledNow(nstplan::kCmdSaveSchedule));

    struct Case {
        const char* what;
        std::string text;
        int listed;
    };
    const Case broken[] = {
        {"a line without a name",
         fixtures::linText("5.00", "B", 3, {"1,C:\\KTV9R\\OUT,P1", "2,C:\\KTV9R\\OUT"}), 1},
        {"an empty name",
         fixtures::linText("5.00", "B", 2, {"1,C:\\KTV9R\\OUT,", "2,C:\\KTV9R\\OUT,P2"}), 0},
        {"fewer lines than counted", fixtures::linText("5.00", "B", 3, {"1,C:\\KTV9R\\OUT,P2"}), 1},
        {"an old line without its name", fixtures::linText("3.00", "B", 2, {"1 OUT"}), 0},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.what);
        schedule("B", c.text);
        d->state().scheduleName = "B";
        EXPECT_EQ(d->ListSchedulePatterns(), 0);
        EXPECT_EQ(d->state().listedCount, c.listed);
    }
    d->state().scheduleName = "NOSUCH";
    d->state().listedCount = 2;
    EXPECT_EQ(d->ListSchedulePatterns(), -2);
    EXPECT_EQ(d->state().listedCount, 0);
    EXPECT_TRUE(sink.texts().empty());
}

// The mode change: to SCHEDULE through the schedule choice; a schedule without a list goes back
// to STORAGE with its message; Cancel and an empty name go back; STORAGE lists the folder again.
TEST_F(ScheduleTest, ModeChangeAndGetSchedule) {
    pattern(out, "P1", fixtures::SchDesc(), utc(2008, 1, 2));
    pattern(out, "P2", fixtures::SchDesc(), utc(2008, 1, 1));
    schedule("WEEK1", fixtures::linText("5.00", "WEEK1", 1, {"1,C:\\KTV9R\\OUT,P1"}));
    auto d = start();
    ASSERT_EQ(d->state().listedCount, 2);

    host.scheduleChoices = {{notice::kIdOk, "NOSUCH"}};
    d->OnModeChange("SCHEDULE");
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File Name not found"});
    EXPECT_EQ(sink.records()[0].message.caption, "Invalid Data Entry");
    EXPECT_EQ(sink.records()[0].message.icon, notice::Icon::Warning);
    EXPECT_EQ(d->state().listMode, nstplan::kStorageMode);
    EXPECT_EQ(d->state().scheduleName, "");
    EXPECT_EQ(host.mode, "STORAGE");
    EXPECT_EQ(d->state().listedCount, 0);
    EXPECT_EQ(host.grid().text(1, kColName), "");

    host.scheduleChoices = {{notice::kIdCancel, ""}, {notice::kIdOk, ""}, {notice::kIdOk, "week1"}};
    d->OnModeChange("SCHEDULE");
    EXPECT_EQ(d->state().listMode, nstplan::kStorageMode);
    d->OnModeChange("SCHEDULE");
    EXPECT_EQ(d->state().listMode, nstplan::kStorageMode);
    EXPECT_EQ(host.mode, "STORAGE");
    d->OnModeChange("SCHEDULE");
    EXPECT_EQ(d->state().listMode, nstplan::kScheduleMode);
    EXPECT_EQ(d->state().scheduleName, "week1");
    EXPECT_EQ(d->state().listedCount, 1);
    EXPECT_FALSE(host.shown[nstplan::kCmdFolderButton]);
    d->OnModeChange("SCHEDULE"); // the same mode: nothing
    EXPECT_TRUE(host.scheduleChoices.empty());

    // "&Get Schedule...": a schedule without a list keeps the old name.
    sink.clear();
    host.scheduleChoices = {{notice::kIdOk, "GONE"}};
    d->OnCommand(nstplan::kCmdGetSchedule);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File Name not found"});
    EXPECT_EQ(sink.records()[0].message.caption, "Nesting Data Manager-File Get");
    EXPECT_EQ(d->state().scheduleName, "week1");
    EXPECT_EQ(d->state().listedCount, 0);
    EXPECT_EQ(host.trace.back(), "focus grid");

    d->OnModeChange("STORAGE");
    EXPECT_EQ(d->state().listMode, nstplan::kStorageMode);
    EXPECT_EQ(d->state().listedCount, 2);
    EXPECT_EQ(column(kColName, 2), (std::vector<std::string>{"P2", "P1"}));
    EXPECT_TRUE(host.shown[nstplan::kCmdFolderButton]);
}

// The schedule choice offers every list of the schedule folder, upper case, without extension.
TEST_F(ScheduleTest, TheScheduleChoiceListsEveryScheduleList) {
    schedule("A", fixtures::linText("5.00", "A", 0, {}));
    inst.writeFile(std::string(kSchedules) + "\\b.lin", fixtures::linText("5.00", "b", 0, {}));
    inst.writeFile(std::string(kSchedules) + "\\A.TXT", "note");
    EXPECT_EQ(nstplan::ListScheduleNames(), (std::vector<std::string>{"A", "B"}));
}

} // namespace
