// Tests of "&Save Schedule": the schedule's .RES, .LIN and .LI1 rewritten in the grid's order
// (golden cases, read by hand), and the failures that leave every schedule file as it was.
#include "datamanager/main/tests/planfixture.h"

#include "datamanager/main/commands.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/scheduleorder.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "testsupport/golden.h"

#include <fstream>

namespace {

using namespace plantest;
using namespace nstplan;
namespace golden = testsupport::golden;

// Both folder constants end in a backslash, so a file name is appended directly. They are plain
// pointers: joined to a literal they must first be wrapped in std::string, as the second test
// does.
const char* const kSchedulesSaveorder = "C:\\KTV9R\\SCHEDULE\\";
const char* const kBatchSaveorder = "C:\\KTV9R\\BATCH\\";

// Copies each line, because the split yields views into the text and callers pass a temporary that
// is gone once the statement ends.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    for (std::string_view l : textfile::splitLines(text))
        out.emplace_back(l);
    return out;
}

class SaveOrderTest : public PlanTest {};

// Each case: the schedule listed in the order of order.txt (by the patterns' dates), "&Save
// Schedule" answered Yes, and the three files compared with the expected ones; the work files in
// FMS_TEMP hold the same bytes.
TEST_F(SaveOrderTest, TheScheduleFilesFollowTheGridOrder) {
    // All cases share one installation and nothing here removes the files of an earlier case. A
    // case without a .LI1 therefore needs a schedule name that no earlier case with a .LI1 has
    // used, or the check that none exists would find the old one.
    for (const golden::Case& c :
         golden::cases(NST_SOURCE_DIR "/datamanager/main/tests/golden/saveorder", {"order.txt"})) {
        SCOPED_TRACE(c.name);
        // An ASSERT leaves the whole test, so the cases after an incomplete one are not run.
        ASSERT_TRUE(golden::complete(c));
        std::string schedule;
        // The schedule's name comes from the input list: of WEEK1.LIN and expected-WEEK1.LIN only
        // the first counts, giving WEEK1. A case folder should hold one input .LIN, since the last
        // one met wins and the directory order is unspecified.
        for (const auto& e : std::filesystem::directory_iterator(c.folder))
            if (e.path().extension() == ".LIN" &&
                e.path().filename().string().rfind("expected-", 0) != 0)
                schedule = e.path().stem().string();
        ASSERT_FALSE(schedule.empty());
        const std::string lin = golden::readFile(c.file(schedule + ".LIN"));
        const std::string li1 = golden::readFile(c.file(schedule + ".LI1"));
        inst.writeFile(kSchedulesSaveorder + schedule + ".LIN", lin);
        inst.writeFile(kBatchSaveorder + schedule + ".RES",
                       golden::readFile(c.file(schedule + ".RES")));
        // An empty text stands for a case without a .LI1; the same test picks the checks at the
        // end of the loop.
        if (!li1.empty())
            inst.writeFile(kSchedulesSaveorder + schedule + ".LI1", li1);

        // The patterns, dated in the grid's order, in the folders their lines name.
        const std::vector<std::string> order = linesOf(golden::readFile(c.file("order.txt")));
        const std::vector<std::string> linLines = linesOf(lin);
        for (std::size_t k = 0; k < order.size(); ++k) {
            for (std::size_t i = 3; i < linLines.size(); ++i) {
                // Only "2.00" is split at blanks and placed under the customer folder. A case in
                // another blank-separated version would get no patterns here and stop at the
                // listed count below.
                const bool old = linLines[0] == "2.00";
                const std::vector<std::string> f =
                    old ? BlankFields(linLines[i]) : CommaFields(linLines[i]);
                // The date follows the place in order.txt: k = 0 gives 1 January, k = 2 gives 3
                // January. The day is not carried into the next month, so a case can hold at most
                // 31 names.
                if (f.size() > 2 && f[2] == order[k])
                    pattern(old ? "C:\\KTV9R\\CUSTOMER\\" + f[1] : f[1], order[k],
                            fixtures::SchDesc(), utc(2018, 1, 1 + static_cast<int>(k)));
            }
        }
        // The current schedule and the pattern files must be in place before OnInitDialog, as the
        // list is expected to be filled as soon as it returns.
        writeCurrentMachine(schedule);
        inst.setUser("System data", "Schedule name", schedule);
        FakeHost h;
        MainDialogCore d(h, {});
        d.OnInitDialog();
        ASSERT_EQ(d.state().listedCount, static_cast<int>(order.size()));
        // Grid rows count from 1, so order[0] is expected in row 1.
        for (std::size_t k = 0; k < order.size(); ++k)
            EXPECT_EQ(h.grid().text(static_cast<int>(k) + 1, kColName), order[k]);

        // Drops whatever the start reported, so record 0 is the question; a count of exactly 1
        // then also shows that no error followed the Yes.
        sink.clear();
        sink.script(notice::kIdYes);
        d.OnCommand(kCmdSaveSchedule);
        ASSERT_EQ(sink.records().size(), 1u);
        EXPECT_EQ(sink.records()[0].message.text,
                  "Are you sure you want to update shedule file of " + schedule + "?");
        EXPECT_EQ(sink.records()[0].message.caption, "NstPlan");
        const std::string temp = inst.folder("FMS_TEMP");
        const std::string res = inst.readFile(kBatchSaveorder + schedule + ".RES");
        EXPECT_TRUE(golden::matches(c, "expected-" + schedule + ".RES", res));
        EXPECT_EQ(inst.readFile(temp + "TEMP.RES"), res);
        const std::string newLin = inst.readFile(kSchedulesSaveorder + schedule + ".LIN");
        EXPECT_TRUE(golden::matches(c, "expected-" + schedule + ".LIN", newLin));
        EXPECT_EQ(inst.readFile(temp + "TEMP.LIN"), newLin);
        if (li1.empty()) {
            EXPECT_FALSE(inst.fileExists(kSchedulesSaveorder + schedule + ".LI1"));
        } else {
            const std::string newLi1 = inst.readFile(kSchedulesSaveorder + schedule + ".LI1");
            EXPECT_TRUE(golden::matches(c, "expected-" + schedule + ".LI1", newLi1));
            EXPECT_EQ(inst.readFile(temp + "TEMP.LI1"), newLi1);
        }
    }
}

// Every failure ends with its message before a schedule file is touched.
TEST_F(SaveOrderTest, AFailureLeavesEveryScheduleFileAsItWas) {
    const std::string suite =
        NST_SOURCE_DIR "/datamanager/main/tests/golden/saveorder/lin500-res610/";
    const std::string res = golden::readFile(suite + "WEEK1.RES");
    const std::string lin = golden::readFile(suite + "WEEK1.LIN");
    const std::string li1 = golden::readFile(suite + "WEEK1.LI1");
    // Works on its own copy, so the golden text stays whole for the next case. A line that is not
    // found is reported, and erase then throws std::out_of_range.
    auto without = [](std::string text, const std::string& line) {
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        return text.erase(at, line.size());
    };
    // Changes the first occurrence only; a text that is not found makes replace throw.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string res, lin, li1;
        bool readOnlyLi1;
        std::string message;
    };
    // The closing 3 of the first line is the number of part lines that follow, so removing the
    // block whole keeps the remaining blocks consistent.
    const std::string cBlock =
        "3,C,SPCC,1.600,2500.000,1250.000,60.0%,3\r\nBRACKET,4\r\nFILLER,4\r\n"
        "PLATE,0\r\n";
    // Each case spoils one thing. The first also lowers the head's count from 3 to 2, so the file
    // reads through and only the name C is missing; the fifth removes the same block but keeps the
    // 3, and fails while reading instead. The .LI1 case cuts the last 126 bytes, a length tied to
    // the golden file: if WEEK1.LI1 changes, check it again.
    const Case cases[] = {
        {"a grid name missing in the .RES", replaced(without(res, cBlock), ",1,3\r\n", ",1,2\r\n"),
         lin, li1, false, "Fail to find pattern record in .RES file"},
        {"a grid name missing in the .LIN", res,
         without(lin, "3,C:\\KTV9R\\OUT,C,SPCC,1.600,1\r\n"), li1, false,
         "Fail to find pattern record in .LIN file"},
        {"a grid name missing in the .LI1", res, lin, li1.substr(0, li1.size() - 126), false,
         "Fail to find pattern record in .LI1 file"},
        {"a .RES that ends inside its blocks", without(res, "PLATE,0\r\n"), lin, li1, false,
         "Fail to read nested parts record of original .RES file\nC:\\KTV9R\\BATCH\\WEEK1.RES"},
        {"a .RES with fewer blocks than its head says", without(res, cBlock), lin, li1, false,
         "Fail to read pattern record of original .RES file\nC:\\KTV9R\\BATCH\\WEEK1.RES"},
        {"an old .RES", replaced(res, "6.10", "2.00"), lin, li1, false,
         "Old RES version by DOS Nesting.  Cannot convert .RES file"},
        {"an old .LIN", res, replaced(lin, "5.00", "1.00"), li1, false,
         "Unknown LIN version.  Cannot convert .LIN file"},
        {"a read-only .LI1", res, lin, li1, true,
         "No permission to delete original .LI1 file\nC:\\KTV9R\\SCHEDULE\\WEEK1.LI1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.clear();
        inst.writeFile(std::string(kBatchSaveorder) + "WEEK1.RES", c.res);
        inst.writeFile(std::string(kSchedulesSaveorder) + "WEEK1.LIN", c.lin);
        inst.writeFile(std::string(kSchedulesSaveorder) + "WEEK1.LI1", c.li1);
        // Set after the three writes and cleared at the end of the loop, so that the file can be
        // written again.
        readOnly(std::string(kSchedulesSaveorder) + "WEEK1.LI1", c.readOnlyLi1);
        // Called directly, without the dialog and its question; 0 is the result of a failure.
        EXPECT_EQ(SaveScheduleOrder("WEEK1", {"C", "A", "B"}), 0);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.message});
        // All three files are compared whichever one was spoiled: a fault in the .LI1 must be
        // found before the .RES or the .LIN is replaced.
        EXPECT_EQ(inst.readFile(std::string(kBatchSaveorder) + "WEEK1.RES"), c.res);
        EXPECT_EQ(inst.readFile(std::string(kSchedulesSaveorder) + "WEEK1.LIN"), c.lin);
        EXPECT_EQ(inst.readFile(std::string(kSchedulesSaveorder) + "WEEK1.LI1"), c.li1);
        readOnly(std::string(kSchedulesSaveorder) + "WEEK1.LI1", false);
    }

    // Without FMS_TEMP there is no work file.
    sink.clear();
    // The last case left three whole, writable files, so the removed setting is the only cause of
    // failure. It is not put back, which is why this check comes last.
    nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_TEMP");
    EXPECT_EQ(SaveScheduleOrder("WEEK1", {"C", "A", "B"}), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Cannot find FMS_TEMP in the registry to create file."});
}

} // namespace
