// Tests of the printed report of a nested sheet: the page table, the header block, the parts
// table, the pictures and the used tools with their multi-tool index, read back from the PDF or
// from the drawing calls.
#include "replay/sim/simprint.h"

#include "replay/tests/replayfixture.h"

#include "platform/ui/print.h"
#include "testsupport/pdftext.h"

#include <cstring>

namespace {

// Fills the shared replay state with a made-up nested sheet and checks the report drawn from it.
// The helper sheet() appends parts, pictures and tools to the global location state, which the
// base fixture resets around every test. CountReportPages() then gives the number of report pages,
// and PrintReportPage() draws one of them, counted from 0. Two tests inspect the recorded drawing
// calls; the last one prints a whole job and searches the text of its PDF.
class ReportTest : public replaytest::ReplayTest {
  protected:
    // A sheet of `parts` parts with a picture each and `tools` used tools.
    void sheet(int parts, int tools) {
        // A reference into the global state, and the lists below are appended to: a second call in
        // one test adds to the first sheet unless the locations are reset in between.
        LocationState& loc = ReplayState().locations;
        ReplayState().prepare.programName = "C:\\KTV9R\\OUT\\P7.GCD";
        loc.sheetQuantity = 3;
        loc.sheetX = 120, loc.sheetY = 60, loc.thickness = 0.125;
        loc.material = "SPCC";
        for (int k = 0; k < parts; ++k) {
            LocPartRecord p{};
            p.number = k + 1;
            p.order = k + 1;
            std::snprintf(p.name, sizeof p.name, "PART%02d", k + 1);
            p.width = 10, p.height = 5, p.quantity = 1;
            loc.parts.push_back(p);
            loc.positions.push_back(LocPosition{k + 1, {}, 10.0 * k, 5});
            LocPartPicture pic;
            SimDrawRecord r{};
            r.type = kSimLine;
            r.end_x = 10;
            pic.records.push_back(r);
            pic.scale = 20;
            loc.pictures.push_back(pic);
        }
        for (int t = 0; t < tools; ++t) {
            _tools tool{};
            // Numbers run on from 101, so five tools are 101 to 105 and the last one is what a
            // test can look for.
            tool.tool_no = static_cast<std::int16_t>(101 + t);
            std::memcpy(tool.shape, "RO", 2);
            tool.size_x = 5000;
            loc.tools.push_back(tool);
        }
    }
    // The 260-wide picture boxes of a report page.
    int pictureBoxes(int page) {
        draw::Recorder dc;
        PrintReportPage(dc, page);
        int n = 0;
        for (const std::string& call : dc.calls()) {
            // A rectangle counts only if all four coordinates parse and its width is exactly 260,
            // which leaves out table frames and other boxes of another width.
            double l, t, r, b;
            if (std::sscanf(call.c_str(), "rectangle %lf %lf %lf %lf", &l, &t, &r, &b) == 4 &&
                r - l == 260)
                ++n;
        }
        return n;
    }
    // The texts of a report page as the drawing calls give them.
    std::vector<std::string> texts(int page) {
        draw::Recorder dc;
        PrintReportPage(dc, page);
        std::vector<std::string> out;
        for (const std::string& call : dc.calls())
            if (call.rfind("text ", 0) == 0) {
                // A call reads "text", two fields, then the words. The search from 5 skips "text
                // ", so a is the space after the first field and b the one after the second; "text
                // 10 20 Used Tool" gives a = 7, b = 10 and "Used Tool", inner spaces kept.
                const std::size_t a = call.find(' ', 5), b = call.find(' ', a + 1);
                out.push_back(call.substr(b + 1));
            }
        return out;
    }
};

TEST_F(ReportTest, PagesOfPartRowsPicturesAndTools) {
    EXPECT_EQ(CountReportPages(), 0) << "without part locations only the sheet prints";
    sheet(20, 5);
    ASSERT_EQ(CountReportPages(), 3);
    std::vector<std::string> first = texts(0), second = texts(1), third = texts(2);
    // Compares whole strings, so "10" is not found in "PART10" and picture numbers stay apart from
    // part names.
    auto has = [](const std::vector<std::string>& v, const std::string& t) {
        return std::find(v.begin(), v.end(), t) != v.end();
    };
    EXPECT_TRUE(has(first, "Nesting Sheet Pattern"));
    EXPECT_TRUE(has(first, "P7.GCD"));
    EXPECT_TRUE(has(first, "120.000 x 60.000 SPCC 0.125"));
    EXPECT_TRUE(has(first, "PART20")) << "part rows 0-19 on report page 1";
    EXPECT_EQ(pictureBoxes(0), 10) << "pictures 1-10";
    EXPECT_EQ(pictureBoxes(1), 10);
    EXPECT_TRUE(has(second, "11") && has(second, "20") && !has(second, "10"));
    EXPECT_FALSE(has(second, "PART01"));
    EXPECT_TRUE(has(third, "Used Tool"));
    EXPECT_TRUE(has(third, "105"));
    EXPECT_FALSE(has(third, "PART01"));

    // "Print sheet image view only": the sheet alone.
    ReplayState().settings.printReference[2] = 1;
    EXPECT_EQ(CountReportPages(), 0);
    // Put back to 0, since with the setting on the count below would stay 0.
    ReplayState().settings.printReference[2] = 0;
    // Many parts under a wide blank: the table grows past 32 pages.
    ReplayState().locations = LocationState{};
    // Relies on the fresh LocationState just assigned; otherwise these 600 parts would follow the
    // first 20.
    sheet(600, 99);
    ReplayState().locations.extraLines.assign(100, "NOTE");
    ReplayState().settings.blankOffset = 200;
    const int pages = CountReportPages();
    EXPECT_GT(pages, 32);
    EXPECT_FALSE(texts(pages - 1).empty());
}

TEST_F(ReportTest, MultiToolIndexOfANewerHead) {
    sheet(1, 0);
    LocationState& loc = ReplayState().locations;
    loc.marker = "ver2.00";
    auto tool = [](int number, int station) {
        _tools t{};
        t.tool_no = static_cast<std::int16_t>(number);
        t.other_tool = static_cast<std::int16_t>(station);
        std::memcpy(t.shape, "RE", 2);
        return t;
    };
    // A station of 0 leaves a tool under its own number. Tools 15 and 115 share station 15 and
    // become "015-1 " and "015-2 ", while 40 is alone and prints as a plain "040". In the last
    // case tool 12 takes index 1 although 112 is listed before it.
    struct Case {
        std::vector<_tools> tools;
        std::vector<std::string> numbers;
    } cases[] = {
        {{tool(15, 0), tool(115, 15), tool(40, 0)}, {"015-1 ", "015-2 ", "040"}},
        {{tool(207, 7), tool(307, 7)}, {"007-1 ", "007-2 "}},
        {{tool(112, 12), tool(12, 0), tool(212, 12)}, {"012-2 ", "012-1 ", "012-3 "}},
    };
    for (const Case& c : cases) {
        // Replaces the list instead of appending, so no tool of the previous case joins a group.
        loc.tools = c.tools;
        ASSERT_EQ(CountReportPages(), 2);
        // One part fills report page 0, which puts the tools on page 1.
        const std::vector<std::string> page = texts(1);
        for (const std::string& n : c.numbers)
            EXPECT_NE(std::find(page.begin(), page.end(), n), page.end()) << n;
    }
}

TEST_F(ReportTest, ThePrintedReportReadsBack) {
    sheet(3, 2);
    ReplayState().locations.hasTitles = false;
    // The sheet itself is the extra page: three parts and two tools give two report pages, three
    // in all.
    const int pages = 1 + CountReportPages();
    ASSERT_EQ(pages, 3);
    ui::PrintJob job("P7", ui::PrintSetup{ui::Paper::Letter, true});
    // The print job counts pages from 1 and page 1 is the sheet, so job page 2 is report page 0,
    // hence the minus 2.
    ui::PageSource source{pages, [](draw::Context& dc, int page, int, int) {
                              if (page == 1)
                                  PrintTopLine(dc);
                              else
                                  PrintReportPage(dc, page - 2);
                          }};
    ASSERT_TRUE(ui::printPages(job, source));
    const std::string text = testsupport::PdfText(inst->host(job.target()));
    for (const char* t : {"Nesting Sheet Pattern", "Name", "Quantity", "Date", "Material",
                          "Part Name", "Qty in Sheet", "PART03", "Used Tool", "X-Size", "SP-file"})
        EXPECT_NE(text.find(t), std::string::npos) << t;
}

} // namespace
