// The report sections' rules where they matter: fitted texts, tool number texts and the station
// sort, page breaks of the G-code listing, the special tool name list, the note and the simple
// list, names cut in the heads, the results file's old sheet lines and overlong fields, the job
// summary's entries without time or outside the table, and more used tools than one tool file
// holds.
#include "datamanager/reports/tests/reportfixture.h"

#include <cstdio>

namespace {

using namespace reporttest;
using namespace nstplan;

// The text a section wrote into a temporary file.
class SectionFile {
  public:
    SectionFile() : file_(std::tmpfile()) {}
    ~SectionFile() { std::fclose(file_); }
    FILE* file() const { return file_; }
    std::string text() const {
        std::fflush(file_);
        std::string out;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            out.append(buffer, n);
        return out;
    }

  private:
    FILE* file_;
};

ReportState stateAt(const SectionFile& f, int line) {
    ReportState s;
    s.file = f.file();
    s.line = line;
    s.date = "12/15/26";
    s.formats = ScheduleReportFormats();
    return s;
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(ReportText, FitTextCutsWithATilde) {
    const struct {
        const char* source;
        int width;
        const char* fitted;
    } cases[] = {
        {"ABCDEFGH", 8, "ABCDEFGH"},
        {"ABCDEFGHI", 8, "ABCDEFG~"},
        {"ABCDEF   ", 8, "ABCDEF"},
        {"LOUVRE-UP-12", 8, "LOUVRE-~"},
        {"", 8, ""},
        {"   ", 8, ""},
        {"AB  CD  ", 4, "AB ~"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitText(c.source, c.width), c.fitted) << c.source;
}

TEST(ReportText, ToolNumberTextsNumberToolsOfOneNumber) {
    auto tools = [](std::vector<std::pair<int, int>> numberAndStation) {
        std::vector<CollectedTool> out;
        for (auto [number, station] : numberAndStation) {
            CollectedTool c;
            c.tool.tool_no = static_cast<std::int16_t>(number);
            c.tool.other_tool = static_cast<std::int16_t>(station);
            out.push_back(c);
        }
        return out;
    };
    EXPECT_EQ(ToolNumberTexts(tools({{101, 0}, {101, 0}, {101, 0}}), false),
              (std::vector<std::string>{"101-01", "101-02", "101-03"}));
    EXPECT_EQ(ToolNumberTexts(tools({{5, 0}, {101, 0}, {7, 0}}), false),
              (std::vector<std::string>{"5   ", "101   ", "7   "}));
    // Store mode: a tool its station holds prints as "<station>-02" and is not numbered again;
    // outside store mode the station is not looked at.
    EXPECT_EQ(ToolNumberTexts(tools({{7, 3}, {8, 0}}), true),
              (std::vector<std::string>{"3-02", "8   "}));
    EXPECT_EQ(ToolNumberTexts(tools({{7, 3}}), false), (std::vector<std::string>{"7   "}));
}

TEST(ReportText, ToolsSortByStation) {
    std::vector<_tools> tools;
    for (int n : {213, 5, 101, 2, 1301, 99})
        tools.push_back(fixtures::tool(n, 'A', "RO", 1));
    SortToolsByStation(tools.data(), 0, static_cast<int>(tools.size()) - 1);
    std::vector<int> stations;
    for (const _tools& t : tools)
        stations.push_back(t.tool_no % 100);
    EXPECT_EQ(stations, (std::vector<int>{1, 1, 2, 5, 13, 99}));
}

// The name list starts on the page when its head and a line still fit (counter + 5 <= 58), else
// on a new page, as after a used tool list that ended at line 56; an entry on a full page (counter
// above 57) goes to the next.
TEST(ReportSections, TheSpecialToolNameListBreaksThePageWhenItsHeadDoesNotFit) {
    const struct {
        int line;
        int entries;
        bool startsOnNewPage;
        int pages;
        int lineAfter;
        int titles; // the head again on the page an entry opened
    } cases[] = {
        {53, 1, false, 1, 53 + 4 + 1 + 2, 1},
        {53, 2, false, 2, 7 + 1 + 2, 2},
        {54, 1, true, 2, 7 + 1 + 2, 1},
        {56, 2, true, 2, 7 + 2 + 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " " << c.entries);
        SectionFile f;
        ReportState s = stateAt(f, c.line);
        std::vector<std::string> entries = {"    13 LOUVRE-UP-12"};
        if (c.entries == 2)
            entries.push_back("    14 X");
        WriteSpecialToolList(s, entries);
        const std::string text = f.text();
        EXPECT_EQ(text.rfind("\f\n", 0) == 0, c.startsOnNewPage);
        EXPECT_EQ(s.page, c.pages);
        EXPECT_EQ(s.line, c.lineAfter);
        EXPECT_EQ(countOf(text, " S P E C I A L   T O O L   N A M E   L I S T\n"), c.titles);
        EXPECT_NE(text.find("    13 LOUVRE-UP-12\n"), std::string::npos);
    }
}

class SectionTest : public ReportTest {};

// A note of three lines starting at counter 56 opens a new page with the page head, the
// schedule name and the plain title; a long note goes on under "<Continued>".
TEST_F(SectionTest, ANoteThatDoesNotFitStartsOnANewPageWithThePlainTitle) {
    fixtures::SchDesc desc;
    schFile(kOut, "A", desc, {});
    schedule("WEEK1", {"A"});
    inst.writeFile(std::string(kScheduleFolder) + "WEEK1.TXT", "one\r\ntwo\r\nthree");
    auto d = dialog();
    {
        SectionFile f;
        ReportState s = stateAt(f, 56);
        EXPECT_EQ(d->WriteScheduleNote(s), 1);
        EXPECT_EQ(f.text(), "\f\n" + s.formats.slot[2] +
                                "DATE: 12/15/26         -------------------------------------"
                                "          PAGE: 2\n\nSchedule name: WEEK1\n\n"
                                " N O T E   F O R   T H E   S C H E D U L E\n\n"
                                "one\ntwo\nthree\n");
        EXPECT_EQ(s.line, 12);
    }
    {
        std::string note;
        for (int i = 1; i <= 60; ++i)
            note += "line " + std::to_string(i) + "\r\n";
        inst.writeFile(std::string(kScheduleFolder) + "WEEK1.TXT", note);
        SectionFile f;
        ReportState s = stateAt(f, 10);
        EXPECT_EQ(d->WriteScheduleNote(s), 1);
        const std::string text = f.text();
        EXPECT_EQ(text.rfind(" N O T E   F O R   T H E   S C H E D U L E\n\nline 1\n", 0), 0u);
        EXPECT_NE(text.find("line 46\n\f\n"), std::string::npos);
        EXPECT_NE(text.find("Schedule name: WEEK1\n\n N O T E   F O R   T H E   S C H E D U L E"
                            "\n<Continued>\nline 47\n"),
                  std::string::npos);
    }
    // No note: nothing written.
    std::filesystem::remove(inst.host(std::string(kScheduleFolder) + "WEEK1.TXT"));
    SectionFile f;
    ReportState s = stateAt(f, 10);
    EXPECT_EQ(d->WriteScheduleNote(s), 1);
    EXPECT_EQ(f.text(), "");
}

// 51 program lines fill a page under its 7-line head; the 52nd opens page 2; 120 lines take
// three pages; an empty program gives an empty report.
TEST_F(SectionTest, TheGcodeListingPutsFiftyOneLinesOnAPage) {
    for (int lines : {0, 51, 52, 120}) {
        SCOPED_TRACE(lines);
        std::string program;
        for (int i = 1; i <= lines; ++i)
            program += "N" + std::to_string(i) + "\r\n";
        inst.writeFile("C:\\JOB\\P.GCD", program);
        ASSERT_EQ(WriteGcodeListing(temp("list"), "C:\\JOB\\P.GCD", "12/15/26"), 1);
        const std::string text = report("list");
        const int pages = lines == 0 ? 0 : (lines + 50) / 51;
        EXPECT_EQ(countOf(text, "G C O D E   L I S T\r\n"), pages);
        EXPECT_EQ(countOf(text, "\f\r\n"), pages);
        if (pages > 0) {
            EXPECT_NE(text.find("PAGE : " + std::to_string(pages) + "\r\n"), std::string::npos);
            EXPECT_EQ(text.find("PAGE : " + std::to_string(pages + 1)), std::string::npos);
        }
        if (lines >= 52) {
            EXPECT_NE(text.find("N51\r\n\f\r\nG C O D E   L I S T"), std::string::npos);
        }
        if (lines == 0) {
            EXPECT_EQ(text, "");
        }
    }
    // A report that cannot be made, a program that cannot be read.
    EXPECT_EQ(WriteGcodeListing("C:\\NOWHERE\\list", "C:\\JOB\\P.GCD", "12/15/26"), -2);
    EXPECT_EQ(WriteGcodeListing(temp("list"), "C:\\JOB\\MISSING.GCD", "12/15/26"), -3);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Fail to open temp file.  Cannot proceed printing",
                                        " .GCD file was not found "}));
}

// 64 patterns: the counter passes 60 after the 50th line, so page 2 begins with a blank head and
// the column head again.
TEST_F(SectionTest, ASimpleListOfSixtyFourPatternsBreaksAfterFifty) {
    std::vector<std::string> names;
    for (int i = 1; i <= 64; ++i) {
        names.push_back(NsFormat("N%02d", i));
        schFile(kOut, names.back(), fixtures::SchDesc(), {});
    }
    schedule("BIG", names);
    testsupport::linkStub(inst, "PagePrint");
    ProgramFolder folder(inst.folder("FMS_BIN"));
    auto d = dialog();
    ASSERT_EQ(d->state().listedCount, 64);
    d->OnCommand(kCmdSimpleList);
    waitForTheProgram(*d);
    const std::string text = report();
    const std::size_t page2 = text.find("\f\r\n");
    ASSERT_NE(page2, std::string::npos);
    const std::string first = text.substr(0, page2);
    EXPECT_NE(first.find(" 50 N50 "), std::string::npos);
    EXPECT_EQ(first.find(" 51 N51 "), std::string::npos);
    const std::string page2Head = "\f\r\n\r\n\r\n No Sheet name";
    EXPECT_EQ(text.substr(page2, page2Head.size()), page2Head);
    EXPECT_EQ(countOf(text, " No Sheet name "), 2);
    EXPECT_NE(text.find(" 64 N64 "), std::string::npos);
}

// A pattern name of 58 characters prints whole in the report head, 59 as 57 and "~"; in the
// parts list head 60 print whole and 70 as 59 and "~".
TEST_F(SectionTest, LongPatternNamesAreCutWithATilde) {
    for (int length : {58, 59, 60, 70}) {
        SCOPED_TRACE(length);
        std::filesystem::remove_all(inst.host(kOut));
        const std::string name = std::string(length - 2, 'N') + NsFormat("%02d", length);
        schFile(kOut, name, fixtures::SchDesc(), {partRecord("C:\\P\\A.GCD", "A", 1, 0, 1, 1, 1)});
        auto d = dialog();
        d->SelectPatternFiles(1);
        ASSERT_EQ(d->state().files.name, name);
        d->state().reportPath = temp("one");
        sink.clear();
        ASSERT_EQ(d->BuildPatternReport(0, 0, 0, 1), 1);
        const std::string text = report("one");
        const std::string head = length <= 58 ? name : name.substr(0, 57) + "~";
        const std::string parts = length <= 60 ? name : name.substr(0, 59) + "~";
        EXPECT_NE(text.find("Pattern name      : " + head + "\r\n"), std::string::npos);
        EXPECT_NE(text.find(" PATTERN NAME:  " + parts + "\r\n"), std::string::npos);
    }
}

// An old results file ("5.00", fixed columns) has no material ID and shelf: an empty text and 0.
// Overlong fields of a results file are cut to the line of the table (78 characters).
TEST_F(SectionTest, ResultsFileLinesOfTheMaterialSheetAndThePartsStatus) {
    std::string partLine(350, ' ');
    partLine.replace(15, 20, "C:\\PARTS\\BRACKET.GCD");
    partLine.replace(332, 4, "B-1 ");
    partLine.replace(337, 6, "     8");
    partLine.replace(344, 6, "     7");
    inst.writeFile(std::string(kBatchFolder) + "OLD.RES",
                   "5.00\r\n           OLD     NEST   75.50 1 0 1 1\r\n" + partLine +
                       "\r\nSPCC   1.600 2500.000 1250.000  5.000    6\r\n");
    ReportLines table;
    std::string head;
    CollectMaterialLines(table, "OLD", head);
    EXPECT_EQ(table.lines,
              (std::vector<std::string>{"Ratio summary : 75.50",
                                        " 1  SPCC     1.600 2500.000 1250.000  5.000     6  "
                                        "                         0"}));
    table = ReportLines();
    int regular = 0;
    CollectPartsStatusLines(table, "OLD", head, regular);
    EXPECT_EQ(regular, 1);
    EXPECT_EQ(table.lines,
              (std::vector<std::string>{"  1  C:\\PARTS\\BRACKET.GCD   B-1                       8 "
                                        "      7       1  "}));

    const std::string longName(120, 'X');
    inst.writeFile(std::string(kBatchFolder) + "NEW.RES",
                   "6.10\r\nNEW,1," + longName + ",1,0,1,1\r\n1,C:\\P\\" + longName + "," +
                       longName + ",5,7\r\n" + longName + ",1.6," + longName + ",1,1,1," +
                       longName + ",2\r\n");
    for (int section = 0; section < 2; ++section) {
        table = ReportLines();
        if (section == 0)
            CollectMaterialLines(table, "NEW", head);
        else
            CollectPartsStatusLines(table, "NEW", head, regular);
        ASSERT_EQ(table.count(), section == 0 ? 2 : 1);
        for (const std::string& line : table.lines)
            EXPECT_EQ(line.size(), static_cast<std::size_t>(kReportLineChars)) << line;
    }
    EXPECT_EQ(table.lines[0].substr(0, 28), "  1  C:\\P\\XXXXXXXXXXXXXX~   ");

    // No results file: no lines.
    table = ReportLines();
    CollectMaterialLines(table, "NONE", head);
    EXPECT_EQ(table.count(), 0);
    EXPECT_TRUE(sink.records().empty());
}

// Parts per hour of an entry without time is 0; an entry after the first free one is not listed.
TEST(JobSummary, AnEntryWithoutTimeHasNoPartsPerHour) {
    JobSummaryTable table{};
    auto entry = [](const char* file, int sequence, int quantity, float material, float time) {
        JobSummaryEntry e{};
        nsfield::setText(e.file_name, file);
        nsfield::setText(e.part_number, "P");
        e.sequence = static_cast<std::int16_t>(sequence);
        e.total_quantity = quantity;
        e.material = material;
        e.time = time;
        return e;
    };
    table[0] = entry("A", 1, 10, 300, 3600);
    table[1] = entry("B", 2, 5, 100, 0);
    table[3] = entry("D", 4, 1, 1, 1);
    SectionFile f;
    WriteJobSummary(f.file(), table);
    const std::string text = f.text();
    EXPECT_NE(text.find("  1  A        P                       10   300.0  75.00   1.00 100.00"
                        "       10\n"),
              std::string::npos);
    EXPECT_NE(text.find("  2  B        P                        5   100.0  25.00   0.00   0.00"
                        "        0\n"),
              std::string::npos);
    EXPECT_EQ(text.find("  4  D"), std::string::npos);
    EXPECT_NE(text.find("Totals         400.0          1.00\n"), std::string::npos);
}

// A part whose sequence number gives no entry of the table (0, or beyond its 600 entries) is
// listed but has no job summary entry; the table around it is untouched.
TEST_F(SectionTest, PartsOutsideTheJobSummaryTableAreLeftOut) {
    fixtures::SchDesc desc;
    desc.punchSeconds = 60;
    schFile(kOut, "A", desc,
            {partRecord("C:\\P\\ZERO.GCD", "Z", 1, 0, 0, 10, 10),
             partRecord("C:\\P\\FAR.GCD", "F", 1, 0, 700, 10, 10),
             partRecord("C:\\P\\LAST.GCD", "L", 1, 0, 600, 10, 10),
             partRecord("C:\\P\\FIRST.GCD", "A", 2, 0, 1, 10, 10)});
    auto d = dialog();
    d->SelectPatternFiles(1);
    std::string head;
    ASSERT_EQ(d->NsNtpLoadData(d->state().files.sch, head, 1), 1);
    EXPECT_EQ(d->reportWork().lines.count(), 4);
    const JobSummaryTable& table = d->reportWork().jobSummary;
    EXPECT_EQ(table[0].sequence, 1);
    EXPECT_EQ(table[0].total_quantity, 2);
    EXPECT_EQ(table[599].sequence, 600);
    EXPECT_EQ(nsfield::str(table[599].file_name), "LAST.GCD");
    int used = 0;
    for (const JobSummaryEntry& e : table)
        used += e.sequence != 0;
    EXPECT_EQ(used, 2);
}

// Two patterns with 60 tools each: all 120 tool numbers are collected and listed, each line with
// its hits over the sheets.
TEST_F(SectionTest, AScheduleUsesMoreToolsThanOneToolFileHolds) {
    fixtures::MachineDesc m;
    for (int p = 0; p < 2; ++p) {
        const std::string name = p == 0 ? "A" : "B";
        fixtures::SchDesc desc;
        desc.quantity = 2;
        schFile(kOut, name, desc, {});
        m.tools.clear();
        for (int i = 1; i <= 60; ++i)
            m.tools.push_back(usedTool(p * 60 + i, 'A', "RO", 1, 0, 3));
        gmtFile(kOut, name, m);
    }
    schedule("WIDE", {"A", "B"});
    auto d = dialog();
    d->SelectPatternFiles(1);
    d->state().reportPath = temp("tools");
    ASSERT_EQ(d->BuildScheduleReport(0, 0, 0, 1, 0, 0, 0), 1);
    const std::string text = report("tools");
    int lines = 0;
    for (const std::string& l : reportLines(text))
        lines += l.size() > 8 && l.compare(l.size() - 8, 8, "       6") == 0;
    EXPECT_EQ(lines, 120);
    EXPECT_NE(text.find("120     "), std::string::npos);
    EXPECT_TRUE(sink.records().empty());
}

// The sheet quantity cannot be read again for the hits: the message, and the hits count with
// quantity 0; the list is still written.
TEST_F(SectionTest, HitsWithoutASheetQuantityCountNone) {
    fixtures::SchDesc desc;
    desc.quantity = 3;
    schFile(kOut, "P1", desc, {});
    fixtures::MachineDesc m;
    m.tools = {usedTool(1, 'A', "RO", 10, 0, 120)};
    gmtFile(kOut, "P1", m);
    auto d = dialog();
    d->SelectPatternFiles(1);
    std::filesystem::remove(inst.host(std::string(kOut) + "\\P1.SCH"));
    d->state().reportPath = temp("hits");
    sink.clear();
    ASSERT_EQ(d->BuildPatternReport(0, 0, 1, 0), 1);
    const std::vector<std::string> texts = sink.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("Fail to open SCH file to get sheet quantity for # of hits."),
              std::string::npos);
    EXPECT_NE(report("hits").find("  1         K A RO  10.000   0.000   0.00   0.000 0.000"
                                  "                           0\r\n"),
              std::string::npos);
}

} // namespace
