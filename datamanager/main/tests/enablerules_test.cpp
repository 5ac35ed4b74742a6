// Tests of the enabling rules: one row per rule, with and without the files it tests (and which
// files it asks about only once its other conditions hold); then the rules on real pattern files
// as the menus open: the pattern under the current row, a shear pattern's setup, a head that
// cannot be read, the Info menu over an unlisted row, and sub-menus enabled by their first entry.
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"
#include "datamanager/main/enablerules.h"

namespace {

using namespace plantest;
using namespace nstplan;

// File answers given by the test; every question asked is noted.
class FakeFiles : public FileTests {
  public:
    // Each answer starts as the one that favours the command, so a row that turns one flag to
    // false shows that this single file decides the result.
    bool gcdOrGmt = true, gmt = true, notShear = true, ulv = true, note = true, sy2 = true;
    // One letter per question, in the order of the calls. A question put twice would leave its
    // letter twice, so comparing with "G" also proves that the rule asked once and asked nothing
    // else.
    std::string asked;
    bool gcdOrGmtExists() override { return ask("G", gcdOrGmt); }
    bool gmtExists() override { return ask("M", gmt); }
    bool notShearPattern() override { return ask("S", notShear); }
    bool unloadingViewExists() override { return ask("U", ulv); }
    bool noteExists() override { return ask("N", note); }
    bool firstRowUnloadingDataExists() override { return ask("Y", sy2); }

  private:
    // Notes the letter before giving the prepared answer, so a question counts whatever its answer
    // is. The letters of the six tests must stay different, or a rule that asks the wrong one
    // would pass.
    bool ask(const char* what, bool answer) {
        asked += what;
        return answer;
    }
};

// The state every row starts from: nothing runs, STORAGE, patterns listed, a row selected, draw
// kind unknown, punch nesting, the server client installed.
EnableState base() {
    // Only the fields that must be true are set; busy, schedule and drawKind keep the defaults of
    // EnableState, and the rows rely on them.
    EnableState s;
    s.listed = true;
    s.rowSelected = true;
    s.punchNesting = true;
    s.serverKey = true;
    return s;
}

TEST(EnableRules, OneRowPerRule) {
    struct Row {
        int id;
        const char* what;
        // A plain function pointer, so only lambdas without captures fit here: a row can change
        // nothing but the state and the answers it is handed.
        void (*change)(EnableState&, FakeFiles&);
        bool enabled;
        // The exact letters expected. An empty string means the rule must decide from the state
        // alone, without touching a file.
        const char* asked;
    };
    // The changes that many rows share. A rule for SCHEDULE mode is tested by passing schedule,
    // and its STORAGE counterpart by passing none, because base() leaves the mode at STORAGE.
    auto none = [](EnableState&, FakeFiles&) {};
    auto schedule = [](EnableState& s, FakeFiles&) { s.schedule = true; };
    auto notListed = [](EnableState& s, FakeFiles&) { s.listed = false; };
    auto noRow = [](EnableState& s, FakeFiles&) { s.rowSelected = false; };
    // The asked column fixes the order of the conditions within a rule. For kCmdSetup with noRow
    // the result is false and the letters are "": a rule that read the head first would still
    // return false but would leave "S" and fail. The Draw rows set only drawKind and expect no
    // letters, so those rules may not look for files themselves.
    const Row rows[] = {
        {kCmdGetSchedule, "SCHEDULE", schedule, true, ""},
        {kCmdGetSchedule, "STORAGE", none, false, ""},
        {kCmdProductionSchedule, "listed", none, true, ""},
        {kCmdProductionSchedule, "nothing listed", notListed, false, ""},
        {kCmdFind, "nothing listed", notListed, false, ""},
        {kCmdVersionUpdate, "SCHEDULE, listed", schedule, true, ""},
        {kCmdRename, "STORAGE", none, true, ""},
        {kCmdRename, "SCHEDULE", schedule, false, ""},
        {kCmdSetup, "no shear pattern", none, true, "S"},
        {kCmdSetup, "a shear pattern", [](EnableState&, FakeFiles& f) { f.notShear = false; },
         false, "S"},
        {kCmdSetup, "no row selected: the head is not read", noRow, false, ""},
        {kCmdUsedTool, "with its program or tool file", none, true, "G"},
        {kCmdUsedTool, "with neither", [](EnableState&, FakeFiles& f) { f.gcdOrGmt = false; },
         false, "G"},
        {kCmdUsedTool, "nothing listed: no file test", notListed, false, ""},
        {kCmdToolHits, "draw kind 0", none, true, ""},
        {kCmdToolHits, "shear pattern", [](EnableState& s, FakeFiles&) { s.drawKind = 2; }, false,
         ""},
        {kCmdPattern, "tool hits only", [](EnableState& s, FakeFiles&) { s.drawKind = 1; }, false,
         ""},
        {kCmdPattern, "shear pattern", [](EnableState& s, FakeFiles&) { s.drawKind = 2; }, true,
         ""},
        {kCmdToolHitsAndPattern, "shear pattern",
         [](EnableState& s, FakeFiles&) { s.drawKind = 2; }, false, ""},
        {kCmdToolHitsAndPattern, "punch pattern",
         [](EnableState& s, FakeFiles&) { s.drawKind = 3; }, true, ""},
        {kCmdZrn, "punch pattern without shear program",
         [](EnableState& s, FakeFiles&) { s.drawKind = 3; }, false, ""},
        {kCmdZrn, "with a shear program", [](EnableState& s, FakeFiles&) { s.drawKind = 4; }, true,
         ""},
        {kCmdChangeDirectory, "STORAGE, nothing listed", notListed, true, ""},
        {kCmdChangeDirectory, "SCHEDULE", schedule, false, ""},
        {kCmdExit, "nothing listed", notListed, true, ""},
        {kCmdAbout, "SCHEDULE", schedule, true, ""},
        {kCmdServerSave, "client installed", none, true, ""},
        {kCmdServerSave, "no client", [](EnableState& s, FakeFiles&) { s.serverKey = false; },
         false, ""},
        {kCmdServerSave, "SCHEDULE", schedule, false, ""},
        {kCmdServerScheduleSave, "SCHEDULE", schedule, true, ""},
        {kCmdServerScheduleSave, "STORAGE", none, false, ""},
        {kCmdSaveSchedule, "SCHEDULE", schedule, true, ""},
        {kCmdSaveSchedule, "STORAGE", none, false, ""},
        {kCmdSimpleList, "STORAGE", none, false, ""},
        {kCmdPartsStatus, "SCHEDULE", schedule, true, ""},
        {kCmdMaterialUsage, "SCHEDULE, nothing listed",
         [](EnableState& s, FakeFiles&) { s.schedule = true, s.listed = false; }, false, ""},
        {kCmdWriteNote, "STORAGE", none, false, ""},
        {kCmdUpdateTurret, "punch nesting with a program", none, true, "G"},
        {kCmdUpdateTurret, "laser nesting",
         [](EnableState& s, FakeFiles&) { s.punchNesting = false; }, false, ""},
        {kCmdPrintUsedTool, "with its tool file", none, true, "M"},
        {kCmdPrintUsedTool, "without", [](EnableState&, FakeFiles& f) { f.gmt = false; }, false,
         "M"},
        {kCmdViewUnloadingLayout, "SCHEDULE with its view", schedule, true, "U"},
        {kCmdPrintUnloadingLayout, "SCHEDULE without its view",
         [](EnableState& s, FakeFiles& f) { s.schedule = true, f.ulv = false; }, false, "U"},
        {kCmdViewUnloadingLayout, "STORAGE: no file test", none, false, ""},
        {kCmdDeleteNote, "SCHEDULE with its note", schedule, true, "N"},
        {kCmdPrintNote, "SCHEDULE without a note",
         [](EnableState& s, FakeFiles& f) { s.schedule = true, f.note = false; }, false, "N"},
        {kCmdEditUnloadingLayout, "row 1 with its unloading data", schedule, true, "Y"},
        {kCmdEditUnloadingLayout, "row 1 without",
         [](EnableState& s, FakeFiles& f) { s.schedule = true, f.sy2 = false; }, false, "Y"},
        {kCmdReturn, "a button", none, true, ""},
    };
    for (const Row& r : rows) {
        // State and answers are made anew for each row; otherwise one row's change, or the letters
        // it left, would carry over into the next.
        EnableState s = base();
        FakeFiles files;
        r.change(s, files);
        EXPECT_EQ(CommandEnabled(r.id, s, files), r.enabled) << CommandText(r.id) << ": " << r.what;
        // Has to follow the CommandEnabled call above, which is what fills asked.
        EXPECT_EQ(files.asked, r.asked) << CommandText(r.id) << ": " << r.what;
    }
}

// While a program runs every command is disabled, and no file is looked at.
TEST(EnableRules, EverythingIsDisabledWhileAProgramRuns) {
    // These two ids are put in by hand; the rest are gathered from the menu below.
    std::vector<int> ids = {kCmdReturn, kCmdFolderButton};
    // Declared as a std::function, not auto, because the lambda calls itself by this name for
    // nested sub-menus.
    std::function<void(const std::vector<MenuEntry>&)> collect =
        [&](const std::vector<MenuEntry>& items) {
            for (const MenuEntry& e : items) {
                // A sub-menu adds its items and not an id of its own; an entry whose id is 0 is
                // left out, as it has no command to test.
                if (e.subMenu)
                    collect(e.items);
                else if (e.id)
                    ids.push_back(e.id);
            }
        };
    collect(MainMenu());
    // Both modes are needed: kCmdRename is disabled in SCHEDULE and kCmdGetSchedule in STORAGE
    // even when nothing runs, so one mode alone would not show that busy is the reason.
    for (bool schedule : {false, true}) {
        EnableState s = base();
        s.busy = true;
        s.schedule = schedule;
        FakeFiles files;
        for (int id : ids)
            EXPECT_FALSE(CommandEnabled(id, s, files)) << CommandText(id);
        // One FakeFiles serves all the ids of a mode, so a single question from any command leaves
        // a letter here.
        EXPECT_EQ(files.asked, "");
    }
}

class MenuEnablingTest : public PlanTest {};

TEST_F(MenuEnablingTest, RulesOnThePatternUnderTheCurrentRow) {
    fixtures::SchDesc shear;
    shear.shearPattern = true;
    pattern(out, "P1", fixtures::SchDesc(), utc(2010, 1, 1));
    pattern(out, "SHEAR", shear, utc(2010, 1, 2));
    inst.writeFile(out + "\\P1.GCD", "%\r\n");
    fixtures::writeSch(inst, out, "BROKEN", "", utc(2010, 1, 3));
    pattern(out, "P4", fixtures::SchDesc(), utc(2010, 1, 4));
    auto d = start();
    // Four .SCH files are written but three are listed: the empty BROKEN.SCH gets no row. The rows
    // used below are therefore 1 for P1, 2 for SHEAR and 3 for P4.
    ASSERT_EQ(d->state().listedCount, 3);
    nstplan::ListGrid& g = host.grid();

    g.select(1, 1);
    EXPECT_TRUE(d->CommandEnabledNow(kCmdUsedTool));
    EXPECT_TRUE(d->CommandEnabledNow(kCmdSetup));
    EXPECT_EQ(d->state().files.base, "C:\\KTV9R\\OUT\\P1");
    EXPECT_EQ(d->state().files.gcd, "C:\\KTV9R\\OUT\\P1.GCD");
    EXPECT_EQ(d->state().files.sy2, "C:\\KTV9R\\OUT\\P1.SY2");
    EXPECT_EQ(d->state().files.name, "P1");
    g.select(2, 1);
    // The two commands are disabled here for different reasons: SHEAR has neither a program nor a
    // tool file, and its head carries the shear flag.
    EXPECT_FALSE(d->CommandEnabledNow(kCmdUsedTool));
    EXPECT_FALSE(d->CommandEnabledNow(kCmdSetup));
    EXPECT_EQ(d->state().files.base, "C:\\KTV9R\\OUT\\SHEAR");
    // A disabled command is no error, so asking the rules must not raise a message.
    EXPECT_TRUE(sink.texts().empty());

    // A head that cannot be read: its messages, and the command stays enabled.
    inst.writeFile(out + "\\P4.SCH", "short");
    // P4.SCH was cut short only after start() had listed it, so its row is still there while its
    // head can no longer be read.
    g.select(3, 1);
    EXPECT_TRUE(d->CommandEnabledNow(kCmdSetup));
    ASSERT_FALSE(sink.texts().empty());
    // Only the last message is compared, since reading the head may report more than one.
    EXPECT_EQ(sink.texts().back(), "NsOpen_r_NSTSCH - open .SCH header data error");

    // The setup-data client: a machine-wide settings section of its key's name.
    EXPECT_FALSE(d->CommandEnabledNow(kCmdServerSave));
    // Written while the dialog core is already running: the same object must change its answer, so
    // the result cannot be one kept from start().
    inst.setMachine("Software\\Velmor\\STORDEXClient\\2.1\\Setup Data", "Version", "2.1");
    EXPECT_TRUE(d->CommandEnabledNow(kCmdServerSave));
}

TEST_F(MenuEnablingTest, MenusOpenWithTheirRules) {
    pattern(out, "P1", fixtures::SchDesc(), utc(2010, 2, 1));
    auto d = start();
    nstplan::ListGrid& g = host.grid();

    // The File menu in STORAGE mode.
    TestMenu file({{kCmdChangeDirectory, 0}, {kCmdGetSchedule, 0}, {0, 0}, {kCmdExit, 0}});
    d->OnInitMenuPopup(file);
    EXPECT_TRUE(file.entries[0].enabled);
    EXPECT_FALSE(file.entries[1].enabled);
    // Entry 2 is the separator, with neither a command nor a sub-menu, so Exit is at index 3.
    EXPECT_TRUE(file.entries[3].enabled);

    // The Info menu over a row below the list: its message, entries unchanged.
    g.select(4, 1);
    // The entries start disabled, so that "left alone" can be told from "enabled by its rule" in
    // the checks that follow.
    TestMenu info({{kCmdSetup, 0, false}, {kCmdGcodeList, 0, false}});
    d->OnInitMenuPopup(info);
    // The row is recorded even though no pattern is listed there; the list has one row.
    EXPECT_EQ(d->state().menuRow, 4);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Please Select a NC pattern for information"});
    EXPECT_FALSE(info.entries[0].enabled);
    g.select(1, 1);
    // The same menu object is opened again, so the change to enabled comes from this call alone.
    d->OnInitMenuPopup(info);
    EXPECT_TRUE(info.entries[0].enabled);
    EXPECT_TRUE(info.entries[1].enabled);

    // The context menu: each sub-menu by the rule of its first entry.
    TestMenu context({{0, kCmdSetup, false}, {0, kCmdToolHits, false}, {0, kCmdFind, false}});
    d->OnInitMenuPopup(context);
    EXPECT_TRUE(context.entries[0].enabled && context.entries[1].enabled &&
                context.entries[2].enabled);
    // Lowers only the count and leaves the grid as it is. Find was enabled by the call before, so
    // this also shows that reopening a menu can disable a sub-menu again.
    d->state().listedCount = 0;
    d->OnInitMenuPopup(context);
    EXPECT_FALSE(context.entries[2].enabled);
}

} // namespace
