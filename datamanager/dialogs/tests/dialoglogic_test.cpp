// Tests of what dialogs 141 (sheet patterns), 146 and 132 show and change, without windows.
#include "datamanager/dialogs/sheetdialogs.h"
#include "datamanager/main/tests/planfixture.h"

namespace {

using namespace plantest;
using namespace nstplan;

// Feeds small files built in memory to the code behind the dialogs and compares what it shows with
// figures worked out by hand. The list tests fill an in-memory grid from a schedule or pattern
// file, and the setup sheet tests read the box texts and then the tool file written back. The
// derived fixture keeps the original tool file bytes, so a changed byte outside the two edited
// fields is noticed. The message sink shows whether a run reported an error.
class DialogLogicTest : public PlanTest {
  protected:
    // A .SCH of a sheet X x Y with its part records, opened after its head.
    FILE* openSch(const fixtures::SchDesc& desc, const std::vector<NsSchRecord>& records) {
        NsSchHead h = fixtures::schHead(desc);
        // The count in the head has to match the records appended below, as the list reader takes
        // the head as its guide.
        h.record_count = static_cast<std::int16_t>(records.size());
        std::string bytes = fixtures::bytesOf(h);
        for (const NsSchRecord& r : records)
            bytes += fixtures::bytesOf(r);
        // The name is the same on each call, so a second call replaces the file; the tests close
        // the first handle before that.
        inst.writeFile(out + "\\S.SCH", bytes);
        FILE* f = nullptr;
        NsSchHead read{};
        EXPECT_EQ(NsOpen_r_NSTSCH(f, read, out + "\\S.SCH"), 1);
        // The head goes into the member because the handle now stands after it, and the list needs
        // both. The caller closes the returned handle.
        head = read;
        return f;
    }
    // Joins the shown cell texts with bars, the bar standing before each column but the first. An
    // empty cell therefore still leaves its place between two bars.
    static std::string row(const MemoryGrid& g, int r, int cols) {
        std::string line;
        for (int c = 0; c < cols; ++c)
            line += (c ? "|" : "") + g.shownText(r, c);
        return line;
    }
    NsSchHead head{};
};

// Builds a record from plain units, with the bin fixed at 2 and the fields not named here zero.
// The order number also makes the part number, so order 4 gives "PN4".
NsSchRecord part(const char* path, int order, int quantity, double x, double y, double area,
                 bool filler = false) {
    NsSchRecord r{};
    nsfield::setText(r.part_path, path);
    nsfield::setText(r.part_number, std::string("PN") + std::to_string(order));
    r.order_number = static_cast<std::int16_t>(order);
    r.quantity = quantity;
    r.bin = 2;
    r.filler = filler ? 1 : 0;
    // Lengths and areas are stored in thousandths: 200 mm becomes 200000, and 20000 mm2 becomes
    // 20000000, which still fits 32 bits.
    r.size_x = static_cast<std::int32_t>(x * 1000);
    r.size_y = static_cast<std::int32_t>(y * 1000);
    r.part_area = static_cast<std::int32_t>(area * 1000);
    return r;
}

// A sheet of 1000 x 500 mm and 5 parts of 20000 mm2: 20 % of the sheet, 0.1 m2; an inch sheet
// gives square feet; a filler's number carries "F".
TEST_F(DialogLogicTest, SheetPartsListSharesAndAreas) {
    fixtures::SchDesc mm;
    mm.x = 1000;
    mm.y = 500;
    FILE* f = openSch(mm, {part("C:\\KTV9R\\INP\\BRACKET", 1, 5, 200, 100, 20000),
                           part("C:\\KTV9R\\INP\\FILL", 4, 2, 50, 50, 2500, true)});
    MemoryGrid g;
    FillSheetPartsList(g, f, head);
    NsClose_NSTSCH(f);
    EXPECT_EQ(row(g, 1, 9), "1|BRACKET|PN1|5|2|200.000|100.000|20.0|.100");
    // Two copies of 2500 mm2 make 5000 of 500000 mm2, so 1.0 % and .005 m2. The filler keeps its
    // order number 4 here, while dialog 146 counts fillers from 1.
    EXPECT_EQ(row(g, 2, 9), "4F|FILL|PN4|2|2|50.000|50.000|1.0|.005");
    EXPECT_EQ(g.text(0, 1), "File Name ");
    // Two records fit in the 25 rows the grid starts with, so it has not grown.
    EXPECT_EQ(g.rows(), 25);

    fixtures::SchDesc inch;
    inch.unit = 'E';
    inch.x = 48;
    inch.y = 24;
    f = openSch(inch, {part("C:\\PARTS\\TAB", 1, 9, 4, 4, 16)});
    MemoryGrid gi;
    FillSheetPartsList(gi, f, head);
    NsClose_NSTSCH(f);
    // Nine copies of 16 square inches make 144, which is one square foot, and 144 of 48 x 24 =
    // 1152 is 12.5 %.
    EXPECT_EQ(row(gi, 1, 9), "1|TAB|PN1|9|2|4.000|4.000|12.5|1.000");
    EXPECT_TRUE(sink.records().empty());
}

// The parts of a schedule's results: what remains, "+ n" when more were nested, fillers counted
// from 1 with "F"; "5.00" in fixed columns; an old version closes the dialog.
TEST_F(DialogLogicTest, PartsStatusOfEachResultsVersion) {
    // The first path is in small letters on purpose of the comparison below: the row must show it
    // in capitals.
    inst.writeFile("C:\\KTV9R\\BATCH\\S610.RES", "6.10\r\nS610,20240101,75.0,2,1,1,0\r\n"
                                                 "1,C:\\KTV9R\\INP\\bracket,BR,4,9\r\n"
                                                 "2,C:\\KTV9R\\INP\\PLATE,PL,9,4\r\n"
                                                 "3,C:\\KTV9R\\INP\\FILL,F1,0,3\r\n");
    // Lays out one part line of version 5.00 by column widths. With these short part numbers a
    // line takes 15 + 300 + 17 + 4 + 1 + 6 + 1 + 6 characters and the line end, 352 in all, so the
    // buffer of 400 holds it.
    auto fixed = [](const std::string& path, const std::string& pn, int q, int n) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%15s%-300s%17s%-4s %6d %6d\r\n", "", path.c_str(), "",
                      pn.c_str(), q, n);
        return std::string(buffer);
    };
    inst.writeFile("C:\\KTV9R\\BATCH\\S500.RES",
                   "5.00\r\n          S500 20240101    75.0 1 1 1 0\r\n" +
                       fixed("C:\\KTV9R\\INP\\RING", "R1", 7, 5) +
                       fixed("C:\\KTV9R\\INP\\FILL", "F9", 0, 2));
    inst.writeFile("C:\\KTV9R\\BATCH\\S100.RES", "1.00\r\nS100 20240101 MM 0 0 0 0\r\n");
    struct Case {
        const char* schedule;
        bool shown;
        std::vector<std::string> rows;
    };
    // The last column is quantity less nested: 4 - 9 gives "+ 5", 9 - 4 gives "5". NONE has no
    // file and still counts as shown, with no rows, whereas the old version in S100 gives false.
    const Case cases[] = {
        {"S610",
         true,
         {"1|C:\\KTV9R\\INP\\BRACKET|BR|4|9|+ 5", "2|C:\\KTV9R\\INP\\PLATE|PL|9|4|5",
          "1F|C:\\KTV9R\\INP\\FILL|F1|0|3|+ 3"}},
        {"S500", true, {"1|C:\\KTV9R\\INP\\RING|R1|7|5|2", "1F|C:\\KTV9R\\INP\\FILL|F9|0|2|+ 2"}},
        {"S100", false, {}},
        {"NONE", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        MemoryGrid g;
        EXPECT_EQ(FillPartsStatus(g, c.schedule), c.shown);
        std::vector<std::string> rows;
        // Row 0 holds the titles, and the grid may have blank rows after the data, so reading
        // stops at the first row without a number.
        for (int r = 1; r < g.rows() && !g.text(r, 0).empty(); ++r)
            rows.push_back(row(g, r, 6));
        EXPECT_EQ(rows, c.rows);
    }
    // Neither the missing file nor the old version may report a message.
    EXPECT_TRUE(sink.records().empty());
}

// The setup sheet: the boxes from the two heads; OK writes the programmer and the comment, zero
// bytes after them, and keeps every other byte of the file (its tail blocks too).
class SetupSheetTest : public DialogLogicTest {
  protected:
    void SetUp() override {
        DialogLogicTest::SetUp();
        fixtures::SchDesc desc;
        desc.material = "SPCC";
        desc.materialId = "SPCC16";
        pattern(out, "P1", desc, utc(2021, 1, 1));
        fixtures::MachineDesc m;
        m.tools = {fixtures::tool(1, 'A', "RO", 10, 0, 0, 'A'),
                   fixtures::tool(2, 'B', "SQ", 20, 0, 0, ' ')};
        NsGmtHead h = fixtures::gmtHead(m, "ver");
        // Head sizes are in thousandths too, so 2500000 must appear as "2500.000".
        h.sheet_x = 2500000;
        h.sheet_y = 1250500;
        h.thickness = 1600;
        h.clamp_x[0] = 400000;
        h.clamp_x[1] = 1400000;
        // Four characters are copied without a terminator; the unit box must still show the whole
        // word "ENGLISH".
        std::memcpy(h.unit_text, "ENGL", 4);
        nsfield::setText(h.programmer, "SMITH");
        nsfield::setText(h.comment, "FIRST RUN");
        nsfield::setText(h.machine_name, "M1");
        nsfield::setText(h.date, "03/02/21");
        nsfield::setText(h.part_number, "PN-7");
        h.parts = 12;
        h.block_delete = 'Y';
        h.multi_part_kind = '2';
        h.entry_count = 1;
        NsGmtEntry entry{};
        // A nonzero byte in a reserved field shows whether Store carries such fields over instead
        // of clearing them.
        entry.reserved_0[3] = 9;
        bytes = fixtures::gmtBytes(h, m, {entry});
        for (int i = 0; i < 98; ++i) // one tail block of 98 bytes
            bytes += static_cast<char>(i + 1);
        // Written after the pattern, so that this is the P1.GMT the tests open.
        inst.writeFile(out + "\\P1.GMT", bytes);
    }
    // The tool file as first written, the reference for what Store must leave alone.
    std::string bytes;
};

TEST_F(SetupSheetTest, BoxesFromTheHeadsAndTheProgrammerAndCommentWritten) {
    // The path is given in small letters, while the file box is expected in capitals.
    SetupSheet sheet(out + "\\p1.gmt", out + "\\P1.SCH");
    sheet.Load();
    // Only the first two clamps were set; the fourth must read "0.000" and not be empty.
    const std::pair<int, const char*> boxes[] = {
        {SetupSheet::kIdcFile, "C:\\KTV9R\\OUT\\P1.GMT"},
        {SetupSheet::kIdcSheetX, "2500.000"},
        {SetupSheet::kIdcSheetY, "1250.500"},
        {SetupSheet::kIdcThickness, "1.600"},
        {SetupSheet::kIdcClamp1, "400.000"},
        {SetupSheet::kIdcClamp1 + 1, "1400.000"},
        {SetupSheet::kIdcClamp1 + 3, "0.000"},
        {SetupSheet::kIdcMaterial, "SPCC"},
        {SetupSheet::kIdcMaterialId, "SPCC16"},
        {SetupSheet::kIdcMachineParameter, "M1"},
        {SetupSheet::kIdcUnit, "ENGLISH"},
        {SetupSheet::kIdcProgrammer, "SMITH"},
        {SetupSheet::kIdcComment, "FIRST RUN"},
        {SetupSheet::kIdcBlockSkip, "YES"},
        {SetupSheet::kIdcParts, "12"},
        {SetupSheet::kIdcDate, "03/02/21"},
        {SetupSheet::kIdcPartNumber, "PN-7"},
        {SetupSheet::kIdcMultiple, "2"},
    };
    for (const auto& [id, text] : boxes)
        EXPECT_EQ(sheet.text(id), text) << id;

    ASSERT_TRUE(sheet.Store("OPER7", "SECOND RUN"));
    const std::string written = inst.readFile(out + "\\P1.GMT");
    ASSERT_EQ(written.size(), bytes.size());
    // The programmer takes 10 bytes from offset 128 and the comment 40 from offset 78. "OPER7"
    // leaves 5 bytes to be zeroed, "SECOND RUN" leaves 30.
    EXPECT_EQ(written.substr(128, 10), "OPER7" + std::string(5, '\0'));
    EXPECT_EQ(written.substr(78, 40), "SECOND RUN" + std::string(30, '\0'));
    // Only the two edited ranges are taken over from the written file, so equality proves that the
    // remaining bytes did not change.
    std::string expected = bytes;
    expected.replace(128, 10, written.substr(128, 10));
    expected.replace(78, 40, written.substr(78, 40));
    EXPECT_EQ(written, expected);

    // Ten characters fill the field without a terminator; more are cut.
    ASSERT_TRUE(sheet.Store("ABCDEFGHIJKL", std::string(45, 'C')));
    const std::string full = inst.readFile(out + "\\P1.GMT");
    EXPECT_EQ(full.substr(128, 10), "ABCDEFGHIJ");
    EXPECT_EQ(full.substr(78, 40), std::string(40, 'C'));
    // Offset 138 is the first byte after the programmer field; a terminator written after ten full
    // characters would show here.
    EXPECT_EQ(full.substr(138), bytes.substr(138));
    EXPECT_TRUE(sink.records().empty());
}

TEST_F(SetupSheetTest, FilesThatCannotBeRead) {
    // A tool file shorter than its tool records: the boxes show its head, OK refuses to write.
    inst.writeFile(out + "\\P2.GMT", bytes.substr(0, 700));
    // No P2.SCH exists either, so Load fails on the pattern file but still fills the boxes from
    // the tool file's head.
    SetupSheet broken(out + "\\P2.GMT", out + "\\P2.SCH");
    broken.Load();
    EXPECT_EQ(broken.text(SetupSheet::kIdcProgrammer), "SMITH");
    EXPECT_EQ(broken.text(SetupSheet::kIdcMaterial), "");
    EXPECT_FALSE(broken.Store("X", "Y"));
    // The refused Store must leave the short file exactly as it was.
    EXPECT_EQ(inst.readFile(out + "\\P2.GMT"), bytes.substr(0, 700));
    ASSERT_FALSE(sink.records().empty());
    EXPECT_EQ(sink.texts().back(), "Fail to read original GMT file: " + out + "\\P2.GMT");
    EXPECT_NE(std::find(sink.texts().begin(), sink.texts().end(), " .SCH read error ! "),
              sink.texts().end());

    // Emptied so that the next comparison sees the messages of the second sheet alone.
    sink.clear();
    // The reverse case: the tool file is missing and the .SCH is there. The two are read
    // independently, so the material still appears and a single message is reported.
    SetupSheet missing(out + "\\P3.GMT", out + "\\P1.SCH");
    missing.Load();
    EXPECT_EQ(sink.texts(), std::vector<std::string>{" .GMT open error !"});
    EXPECT_EQ(missing.text(SetupSheet::kIdcSheetX), "");
    EXPECT_EQ(missing.text(SetupSheet::kIdcMaterial), "SPCC");
}

} // namespace
