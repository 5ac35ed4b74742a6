// The part open dialog without its window: the filters, the selection taken, the information and
// program-head texts (PartOpenDialog), and the preview's records, box and drawing on the recording
// context (PreviewDrawing).
#include "workbench/entry/partopen.h"

#include "workbench/entry/fileselect.h"
#include "workbench/entry/folderlist.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "workbench/entry/tests/fixture.h"

#include "outside/autocamlib/autocamlib.h"
#include "outside/standins/nctranslate.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using entrytest::EntryTest;

constexpr double kPi = 3.14159265358979323846;

// Shared teardown for the tests of the dialog and, through PreviewDrawingTest, of the preview. The
// dialog state, the run services and the drawing records outlive a single test, so they are put
// back here.
class PartOpenDialogTest : public EntryTest {
  protected:
    void TearDown() override {
        // The records must be freed before the state is replaced: the state holds them by raw
        // pointer, and assigning a fresh PartOpenState would lose the block.
        FreeDrawingRecords();
        OpenDialogState() = PartOpenState();
        ResetRunServices();
        EntryTest::TearDown();
    }
};

// The file type picks which entry comes first, and the mode picks the program entry: GCD for mode
// 1, LCD for mode 2. The returned extension belongs to the first entry, so type 3 with "." gives
// "*" rather than "NC".
TEST_F(PartOpenDialogTest, FilterFollowsTypeModeAndNcExtension) {
    struct Case {
        int type, mode;
        const char* nc;
        const char* filter;
        const char* extension;
    };
    const Case cases[] = {
        {4, 1, ".NC",
         "DXF files (*.DXF)|*.dxf|KRQ files (*.KRQ)|*.krq|GCD files (*.GCD)|*.GCD|NC Files "
         "(*.NC)|*.NC|PRT files (*.PRT)|*.prt||",
         "DXF"},
        {0, 1, ".NC", "GCD files (*.GCD)|*.GCD|NC Files (*.NC)|*.NC||", "GCD"},
        {0, 2, ".NC",
         "LCD files (*.LCD)|*.LCD|NC Files (*.NC)|*.NC|DXF files (*.DXF)|*.dxf|KRQ files "
         "(*.KRQ)|*.krq|PRT files (*.PRT)|*.prt||",
         "LCD"},
        {6, 1, ".NC",
         "PRT files (*.PRT)|*.prt|KRQ files (*.KRQ)|*.krq|DXF files (*.DXF)|*.dxf|GCD files "
         "(*.GCD)|*.GCD|NC Files (*.NC)|*.NC||",
         "PRT"},
        {5, 2, ".NC",
         "KRQ files (*.KRQ)|*.krq|DXF files (*.DXF)|*.dxf|LCD files (*.LCD)|*.LCD|NC Files "
         "(*.NC)|*.NC|PRT files (*.PRT)|*.prt||",
         "KRQ"},
        {3, 1, ".NC", "NC Files (*.NC)|*.NC|GCD Files (*.GCD)|*.GCD||", "NC"},
        // NC files without extension: "*" and the other capitalisation of the program entry.
        {0, 1, ".", "GCD Files (*.GCD)|*.GCD|NC Files (*)|*||", "GCD"},
        {3, 2, ".",
         "NC Files (*)|*|LCD files (*.LCD)|*.LCD|DXF files (*.DXF)|*.dxf|KRQ files "
         "(*.KRQ)|*.krq|PRT files (*.PRT)|*.prt||",
         "*"},
    };
    for (const Case& c : cases) {
        std::string extension;
        // The texts are compared character for character, including the closing double bar and the
        // mixed "files" and "Files" spellings, so tidying the capitalisation in the filter fails
        // here.
        EXPECT_EQ(PartOpenFilter(c.type, c.mode, c.nc, extension), c.filter)
            << c.type << " " << c.mode << " " << c.nc;
        EXPECT_EQ(extension, c.extension) << c.type << " " << c.mode;
    }
}

// One refused path does not stop the others: the call still returns 1 and lists the remaining
// three. Only A.GCD exists on disk, so the list does not depend on the files being there.
TEST_F(PartOpenDialogTest, SelectionFillsTheFolderListAndRefusesCommas) {
    inst.writeFile("C:\\JOBS\\A.GCD", "G92\n");
    ASSERT_EQ(TakeOpenDialogSelection(
                  {"C:\\JOBS\\A.GCD", "C:\\JOBS\\B,1.GCD", "C:\\JOBS\\C.LONGX", "C:\\JOBS\\D.dxf"}),
              1);
    // Known extensions are cut off in either case (.GCD, .dxf), while the unknown .LONGX stays
    // part of the name. The refused path is also reported without its extension.
    EXPECT_EQ(FolderList(),
              (std::vector<std::string>{"C:\\JOBS\\A", "C:\\JOBS\\C.LONGX", "C:\\JOBS\\D"}));
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Cannot load part file: C:\\JOBS\\B,1 \nComma character "
                                       "is not allowed in the nesting part file name or folder "
                                       "name. "});
    EXPECT_EQ(WorkbenchEntrySettings().inputFolder, "C:\\JOBS");
    EXPECT_EQ(PartFileType(), kPartFileDxf); // the last path's extension
}

// A folder is marked with (FOLDER), and a file line ends in a space before the line break. A text
// this short is kept unchanged.
TEST_F(PartOpenDialogTest, InformationTextListsFoldersAndKeepsAShortCopy) {
    const std::string text = SelectionInfoText("C:\\JOBS", {{"PARTS", true}, {"A.GCD", false}});
    EXPECT_EQ(text, "Path=C:\\JOBS\nSelected:\nPARTS (FOLDER)\nA.GCD \n");
    EXPECT_EQ(KeptInfoText(text), text);
    std::vector<OpenListItem> many;
    for (int i = 0; i < 70; ++i)
        many.push_back({"PART" + std::to_string(1000 + i), false}); // 10 characters a line
    // The two heading lines take 20 characters and the 70 names 10 each, 720 in all, which is well
    // past the length that is kept.
    const std::string big = SelectionInfoText("C:\\J", many);
    ASSERT_GT(big.size(), 700u);
    const std::string kept = KeptInfoText(big);
    // The kept copy is cut at the last line break within the first 502 characters, so no name is
    // split. Here 20 + 48 * 10 = 500, which leaves 48 whole names, and the two characters of the
    // 49th are dropped before "..." is added.
    const std::string head = big.substr(0, 502);
    EXPECT_EQ(kept, head.substr(0, head.rfind('\n')) + "\n...");
}

// The extension is compared without regard to case. An LCD program or a GMT file does not count as
// a part, and neither does "NC" without a dot.
TEST_F(PartOpenDialogTest, PartFileNamesByExtension) {
    WorkbenchEntrySettings().ncExtension = ".NC";
    for (const char* yes : {"A.GCD", "a.gcd", "B.krq", "C.PRT", "D.Dxf", "E.nc"})
        EXPECT_TRUE(IsPartFileName(yes)) << yes;
    for (const char* no : {"", "A.LCD", "A.TXT", "NC", "A.GMT"})
        EXPECT_FALSE(IsPartFileName(no)) << no;
    // With "." as the NC extension even "A.", which literally ends in it, is refused.
    WorkbenchEntrySettings().ncExtension = "."; // files without extension: no name matches
    EXPECT_FALSE(IsPartFileName("A."));
    EXPECT_FALSE(IsPartFileName("PLAIN"));
}

TEST_F(PartOpenDialogTest, FileHeadAndProgramHead) {
    inst.writeFile("C:\\P\\LONG.GCD", std::string(300, 'X'));
    // The head is limited to 256 characters, and the dots are added on top of that limit.
    EXPECT_EQ(ReadFileHead("C:\\P\\LONG.GCD"), std::string(256, 'X') + "...");
    // The explicit length 5 is needed to get the zero byte into the file. Reading then stops at
    // that byte, so "CD" does not appear.
    inst.writeFile("C:\\P\\ZERO.GCD", std::string("AB\0CD", 5));
    EXPECT_EQ(ReadFileHead("C:\\P\\ZERO.GCD"), "AB");
    EXPECT_EQ(ReadFileHead("C:\\P\\NONE.GCD"), "");

    struct Case {
        const char* program;
        const char* head;
    };
    // The head ends before a line with %, G50 or G10, and carriage returns are removed. G100
    // begins with the same letters as G10 but is kept, so the code has to be matched as a whole.
    // The last case also shows that "..." is added when the program simply runs out.
    const Case cases[] = {
        {"(PART)\r\nN1\r\n%\r\nN2\r\n", "(PART)\nN1\n...\n"},
        {"(PART)\r\nG50\r\nN2\r\n", "(PART)\n...\n"},
        {"(A)\r\nG10 P1\r\nX1\r\n", "(A)\n...\n"},
        {"(A)\r\nG92X1\r\nG100\r\n", "(A)\nG92X1\nG100\n...\n"},
    };
    for (const Case& c : cases) {
        inst.writeFile("C:\\P\\H.GCD", c.program);
        std::string text;
        EXPECT_EQ(ProgramHeadText("C:\\P\\H.GCD", text), 1);
        EXPECT_EQ(text, c.head) << c.program;
    }
    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "X" + std::to_string(i) + "\n";
    inst.writeFile("C:\\P\\MANY.GCD", lines);
    std::string text;
    ASSERT_EQ(ProgramHeadText("C:\\P\\MANY.GCD", text), 1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 51); // 50 lines and "...\n"
    inst.writeFile("C:\\P\\A.KRQ", "x");
    // The result tells the cases apart: 1 for a text, 0 for a file that does not exist, and -1 for
    // an existing file that is not a program, such as a KRQ.
    EXPECT_EQ(ProgramHeadText("C:\\P\\A.KRQ", text), -1);
    EXPECT_EQ(ProgramHeadText("C:\\P\\MISSING.GCD", text), 0);
}

TEST_F(PartOpenDialogTest, ToolTexts) {
    struct Case {
        const char* shape;
        double x, y, angle;
        char ai;
        const char* text;
    };
    // RE and OB show two sizes, RO and SQ one, and BR none. The angle appears only when it is not
    // zero and (AI) only when the flag is 'A'. Each of these texts ends in a space.
    const Case cases[] = {
        {"RE", 10, 5, 45, ' ', "RE 10.000 x 5.000  45.000 "},
        {"OB", 10, 5, 0, 'A', "OB 10.000 x 5.000  (AI) "},
        {"RO", 6.5, 0, 0, ' ', "RO 6.500 "},
        {"SQ", 8, 0, 30, 'A', "SQ 8.000  30.000  (AI) "},
        {"BR", 8, 0, 0, ' ', "BR "},
    };
    for (const Case& c : cases) {
        _tools t = fixtures::tool(1, 'B', c.shape, c.x, c.y, c.angle, c.ai);
        EXPECT_EQ(FormatToolText(t), c.text) << c.shape;
    }
    // A special shape shows its short name in brackets, and its text has no trailing space.
    _tools sp = fixtures::tool(2, 'D', "SP", 20, 10);
    nsfield::setText(sp.sp_short_name, "?001");
    EXPECT_EQ(FormatToolText(sp), "SP 20.000 x 10.000 (?001)");
}

TEST_F(PartOpenDialogTest, PartInformationFromTheMachineFile) {
    fixtures::MachineDesc desc;
    desc.name = "M1";
    desc.model = "XJ1000";
    desc.tools = {fixtures::tool(105, 'B', "RO", 6.5), fixtures::tool(211, 'C', "RE", 30, 5, 90)};
    NsGmtHead head = fixtures::gmtHead(desc);
    nsfield::setText(head.material, "SPCC");
    // Thickness is stored in thousandths, so 1600 is shown as 1.600.
    head.thickness = 1600;
    nsfield::setText(head.part_number, "PLATE-A");
    // The information for A.GCD is taken from the machine file of the same name beside it, so both
    // files are written with the same stem.
    inst.writeFile("C:\\P\\A.GMT", fixtures::gmtBytes(head, desc));
    inst.writeFile("C:\\P\\A.GCD", "G92\n");
    OpenDialogState().selectedPath = "C:\\P\\A.GCD";
    std::string text;
    ASSERT_EQ(PartInfoText("C:\\P\\A.GCD", text), 1);
    EXPECT_EQ(text.substr(0, 16), "Path=C:\\P\\A.GCD\n");
    EXPECT_NE(text.find(" SPCC 1.600 (PLATE-A)\n"), std::string::npos) << text;
    // The number in front is the position in the list, not the station. T105 has no angle and
    // shows none, while T211 shows its 90 degrees.
    EXPECT_NE(text.find("1. T105  RO 6.500 \n2. T211  RE 30.000 x 5.000  90.000 \n"),
              std::string::npos)
        << text;
    EXPECT_EQ(UsedTools().count, 2);

    // Without a machine file the call still succeeds and returns the text stored in fallbackInfo.
    // A .prt gets the fixed "Not Available..." text and result 0 instead.
    OpenDialogState().fallbackInfo = "Path=C:\\P\nSelected:\nB.GCD \n";
    inst.writeFile("C:\\P\\B.GCD", "G92\n"); // no machine/tool file
    EXPECT_EQ(PartInfoText("C:\\P\\B.GCD", text), 1);
    EXPECT_EQ(text, OpenDialogState().fallbackInfo);
    inst.writeFile("C:\\P\\C.prt", "x");
    EXPECT_EQ(PartInfoText("C:\\P\\C.prt", text), 0);
    EXPECT_EQ(text, "Not Available...");
}

// Several names, a wildcard and a missing file each give 0 and a message of their own. An accepted
// path is passed on in quotes and without its extension, which travels separately in the request.
TEST_F(PartOpenDialogTest, DisplayChecksThePathAndFillsTheViewerRequest) {
    inst.writeFile("C:\\P\\A.GCD", "G92\n");
    EXPECT_EQ(PrepareDisplayRequest("\"A.GCD\" \"B.GCD\""), 0);
    EXPECT_EQ(PrepareDisplayRequest("C:\\P\\*.GCD"), 0);
    EXPECT_EQ(PrepareDisplayRequest("C:\\P\\NONE.GCD"), 0);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"Please select single file to draw ",
                                        "Please select a file to draw ", "file does not exist "}));
    ASSERT_EQ(PrepareDisplayRequest("C:\\P\\A.GCD"), 1);
    EXPECT_EQ(ViewerRequest().path, "\"C:\\P\\A\"");
    EXPECT_EQ(ViewerRequest().fileType, 1); // a program: the nesting mode
    EXPECT_EQ(ViewerRequest().extension, "GCD");
    // The path that was accepted a moment ago is now refused, so the open drawing window alone
    // decides the result.
    DrawingWindowOpen() = true;
    sink.clear();
    EXPECT_EQ(PrepareDisplayRequest("C:\\P\\A.GCD"), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Drawing window is open already. \nPlease "
                                                     "close previous drawing window. "});
}

// ---- preview drawing ---------------------------------------------------------------------------

class PreviewDrawingTest : public PartOpenDialogTest {
  protected:
    void SetUp() override {
        PartOpenDialogTest::SetUp();
        ASSERT_TRUE(winpath::makeFolder("C:\\KTV9R\\PERM")); // the machine parameter folder
    }
    // Puts records into the state with the box SimulatePreview would give.
    void setRecords(const std::vector<SimDrawRecord>& records, const double box[4]) {
        // Any earlier records are released first, which lets a test call this more than once. The
        // new block comes from calloc and then belongs to the dialog state, where
        // FreeDrawingRecords finds it.
        FreeDrawingRecords();
        PartOpenState& s = OpenDialogState();
        s.records = static_cast<SimDrawRecord*>(std::calloc(records.size(), sizeof(SimDrawRecord)));
        std::memcpy(static_cast<void*>(s.records), records.data(),
                    records.size() * sizeof(SimDrawRecord));
        s.recordCount = static_cast<int>(records.size());
        for (int i = 0; i < 4; ++i)
            s.box[i] = box[i];
    }
    static SimDrawRecord line(double x1, double y1, double x2, double y2) {
        SimDrawRecord r{};
        r.type = kSimLine;
        r.start_x = x1, r.start_y = y1, r.end_x = x2, r.end_y = y2;
        return r;
    }
    // The angles stay zero here, yet DrawPreview is expected to draw a circle record from 0 to
    // 360. It therefore goes by the type and not by the angles.
    static SimDrawRecord circle(double cx, double cy, double radius) {
        SimDrawRecord r{};
        r.type = kSimCircle;
        r.centre_x = cx, r.centre_y = cy, r.radius = radius;
        return r;
    }
};

// The box starts as the extent of the two end points and grows only where the arc passes 0, 90,
// 180 or 270 degrees. From 45 to 135 it passes 90, so the top is 10 while the bottom stays at
// 7.071. Equal angles mean a full circle.
TEST_F(PreviewDrawingTest, ArcExtentsAddOnlyTheQuarterPointsCrossed) {
    struct Case {
        double start, end; // degrees
        double box[4];
    };
    // The sines of 190 and 350 degrees are equal in theory but may differ in the last digit, which
    // is why the expected top takes the larger one.
    const double s190 = 10 * std::sin(190 * kPi / 180), c190 = 10 * std::cos(190 * kPi / 180);
    const double s350 = 10 * std::sin(350 * kPi / 180), c350 = 10 * std::cos(350 * kPi / 180);
    const Case cases[] = {
        {190, 350, {c190, -10, c350, std::max(s190, s350)}}, // the bottom point
        {-30, 30, {10 * std::cos(kPi / 6), -5, 10, 5}},      // the right point
        {0, 0, {-10, -10, 10, 10}},                          // a full circle
        {0, 360, {-10, -10, 10, 10}},
        {45, 135, {-10 * std::cos(kPi / 4), 10 * std::sin(kPi / 4), 10 * std::cos(kPi / 4), 10}},
    };
    for (const Case& c : cases) {
        double box[4];
        ArcExtents(0, 0, c.start * kPi / 180, c.end * kPi / 180, 10, box);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[i], c.box[i], 1e-9) << c.start << "-" << c.end << " [" << i << "]";
    }
}

// The scale is the smaller of W / width and H / height: min(300 / 100, 200 / 10) = 3 for the wide
// part and min(300 / 10, 200 / 100) = 2 for the tall one.
TEST_F(PreviewDrawingTest, WidePartIsCentredAndTallPartStartsAtTheLeft) {
    const double wide[4] = {0, 0, 100, 10};
    setRecords({line(0, 0, 100, 10)}, wide);
    draw::Recorder dc;
    DrawPreview(dc, 325, 209); // W 300, H 200: scale 3, offset (200 - 30) / 2 = 85
    EXPECT_DOUBLE_EQ(OpenDialogState().scale, 3.0);
    // Pixels have a margin of 2 and y runs downwards. The start is at y 200 - 85 + 2 = 117, and
    // the end is 10 * 3 = 30 higher, at 87. Its x is 100 * 3 + 2 = 302.
    EXPECT_EQ(dc.calls(), (std::vector<std::string>{"move 2 117", "line 302 87"}));

    const double tall[4] = {0, 0, 10, 100};
    setRecords({line(0, 0, 10, 100), circle(5, 50, 1), circle(5, 50, 0.4)}, tall);
    dc.clear();
    DrawPreview(dc, 325, 209); // scale 2, no offset
    EXPECT_DOUBLE_EQ(OpenDialogState().scale, 2.0);
    EXPECT_EQ(dc.calls(), (std::vector<std::string>{
                              "move 2 202", "line 22 2", "arc 12 102 2 0 360",
                              // radius 1 after scaling 0.8: skipped (0)
                          }));
}

TEST_F(PreviewDrawingTest, ArcsDrawCounterClockwiseAndTinyOnesAreSkipped) {
    SimDrawRecord arc{};
    arc.type = kSimArc;
    arc.centre_x = 50, arc.centre_y = 50, arc.radius = 10;
    arc.start_x = 60, arc.start_y = 50, arc.end_x = 50, arc.end_y = 60; // 0 to 90 degrees
    arc.start_degrees = 0, arc.end_degrees = 90;
    // This differs from the drawn arc only in its degrees. A plain subtraction would give -357, so
    // the sweep has to be taken across zero to be seen as 3 degrees.
    SimDrawRecord almostFull = arc;
    almostFull.start_degrees = 358, almostFull.end_degrees = 1; // 3 degrees across zero: skipped
    // This differs from the drawn arc only in its end point, which lies 0.1 from the start in x
    // and y. At scale 1 that is less than a pixel, so the arc is skipped although its degrees
    // still span 90.
    SimDrawRecord samePixel = arc;
    samePixel.end_x = 60.1, samePixel.end_y = 50.1;
    const double box[4] = {0, 0, 100, 100};
    setRecords({arc, almostFull, samePixel}, box);
    draw::Recorder dc;
    DrawPreview(dc, 125, 109); // W 100, H 100: scale 1
    EXPECT_EQ(dc.calls(), (std::vector<std::string>{"move 52 52", "arc 52 52 10 0 90"}));
}

struct CadCase {
    std::vector<AutoCamCadElement> elements;
};
// readCad is passed as a plain function pointer without a context argument, so the test hands it
// the elements through this global. It must be filled before the preview is loaded.
CadCase gCad;

// Stands in for the CAD reader: it gives out a fresh malloc copy through the pointer and returns
// the element count. The copy is separate from gCad, so releasing it cannot touch the vector.
int readCad(const char*, AutoCamCadElement** out) {
    const std::size_t n = gCad.elements.size();
    *out = static_cast<AutoCamCadElement*>(std::malloc(n * sizeof(AutoCamCadElement)));
    std::memcpy(static_cast<void*>(*out), gCad.elements.data(), n * sizeof(AutoCamCadElement));
    return static_cast<int>(n);
}

AutoCamCadElement element(int kind) {
    AutoCamCadElement e;
    // Clearing everything first means that fields a test does not set read as zero instead of
    // stack contents.
    std::memset(&e, 0, sizeof e);
    e.flags = static_cast<std::uint16_t>(kind);
    return e;
}

// Each element yields a record at its own index, and one that is not drawn becomes a record of
// type 0. Five elements therefore give five records, and code that walks them has to pass over
// type 0.
TEST_F(PreviewDrawingTest, DrawingElementsBecomeRecords) {
    AutoCamCadElement l = element(2);
    l.x1 = 0, l.y1 = 0, l.values[0] = 40, l.values[1] = 20;
    AutoCamCadElement c = element(4);
    c.x1 = 20, c.y1 = 10, c.radius = 5;
    AutoCamCadElement flat = element(8); // equal angles within 0.01: skipped
    flat.x1 = 0, flat.y1 = 0, flat.radius = 100, flat.startAngle = 1.0, flat.endAngle = 1.005;
    // Bit 0x800 is added to the arc kind 12. The element runs from 90 degrees to 0, and the swap
    // turns it into the counter-clockwise arc from 0 to 90 that the records use.
    AutoCamCadElement clockwise = element(12 | 0x800); // angles swapped
    clockwise.x1 = 40, clockwise.y1 = 20, clockwise.radius = 10;
    clockwise.startAngle = kPi / 2, clockwise.endAngle = 0;
    gCad.elements = {l, c, flat, clockwise, element(7)};
    SetReadPartCadDataSource(readCad);
    // The file only has to exist with a DXF name; the elements come from readCad, as this text
    // contains none.
    inst.writeFile("C:\\P\\A.DXF", "0\nEOF\n");
    ASSERT_EQ(LoadCadPreview("C:\\P\\A.DXF"), 1);
    // The source is taken out again so that readCad does not serve a later test.
    SetReadPartCadDataSource(nullptr);
    const PartOpenState& s = OpenDialogState();
    ASSERT_EQ(s.recordCount, 5);
    EXPECT_EQ(s.records[0].type, kSimLine);
    EXPECT_EQ(s.records[1].type, kSimCircle);
    // The element itself has no angles, so the loader has to supply the full turn for a circle.
    EXPECT_DOUBLE_EQ(s.records[1].end_angle, 2 * kPi);
    EXPECT_EQ(s.records[2].type, 0);
    EXPECT_EQ(s.records[3].type, kSimArc);
    EXPECT_DOUBLE_EQ(s.records[3].start_angle, 0);
    EXPECT_DOUBLE_EQ(s.records[3].end_angle, kPi / 2);
    EXPECT_EQ(s.records[4].type, 0);
    // The skipped arc of radius 100 adds nothing; the quarter arc adds its top at y 30.
    EXPECT_DOUBLE_EQ(s.box[0], 0);
    EXPECT_DOUBLE_EQ(s.box[1], 0);
    // The quarter arc around (40, 20) with radius 10 reaches x 50 at its start. The line ends at
    // 40 and the circle at 25, so the arc sets this edge.
    EXPECT_DOUBLE_EQ(s.box[2], 50);
    EXPECT_DOUBLE_EQ(s.box[3], 30);
}

// The station is the last two digits of the tool number: 105 goes to 5 and 203 to 3. A second
// station named in other_tool is filled only if it is free, so T203 also gets 7, while T304 does
// not get 5.
TEST_F(PreviewDrawingTest, ToolChangeMachineAndAppendedTools) {
    fixtures::MachineDesc desc;
    desc.name = "M1";
    _tools t105 = fixtures::tool(105, 'B', "RO", 6.5);
    _tools t203 = fixtures::tool(203, 'C', "RO", 10);
    t203.other_tool = 7; // station 7 is free: the record goes there as tool 7
    _tools t304 = fixtures::tool(304, 'B', "RO", 8);
    t304.other_tool = 5; // station 5 holds tool 105 already
    desc.tools = {t105, t203, t304};
    NsGmtHead head = fixtures::gmtHead(desc, "ver1.00");
    head.tool_change = 1;
    NsGmtEntry entry{};
    // The entry is filled with a recognisable byte so that the end of the test can show whether it
    // survived the insertion of a tool.
    std::memset(&entry, 0x5A, sizeof entry);
    const std::string gmt = "C:\\P\\TC.GMT";
    inst.writeFile(gmt, fixtures::gmtBytes(head, desc, {entry}));

    std::vector<_tools> extra;
    std::string par;
    ASSERT_EQ(MakeToolChangeMachine(gmt, extra, par), 1);
    const std::string bytes = inst.readFile(par);
    // The file holds a 434-byte head, 99 station records of 64 bytes and 1024 bytes at the end.
    // The stations are therefore slots 0 to 98.
    ASSERT_EQ(bytes.size(), 434u + 99 * 64 + 1024);
    // The tool number is the first two bytes of a station record, so slot 5 is read at 434 + 5 *
    // 64 = 754.
    auto stationTool = [&](int slot) {
        std::int16_t n;
        std::memcpy(&n, bytes.data() + 434 + slot * 64, 2);
        return n;
    };
    EXPECT_EQ(stationTool(5), 105);
    EXPECT_EQ(stationTool(3), 203);
    EXPECT_EQ(stationTool(7), 7);
    // Only the second station that was actually filled is handed back. The returned record carries
    // the number 203, although the station itself was written as tool 7.
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(extra[0].tool_no, 203);

    ASSERT_EQ(AppendGmtTools(gmt, extra), 1);
    const std::string after = inst.readFile(gmt);
    NsGmtHead h2;
    std::memcpy(&h2, after.data(), sizeof h2);
    EXPECT_EQ(h2.tool_count, 4);
    // The new tool goes behind the existing ones and in front of the entries, which move back by
    // 64 bytes. The tools start at 252 + 434 = 686, so the fourth is at 686 + 3 * 64 = 878, and
    // the 16 bytes of the entry follow it.
    ASSERT_EQ(after.size(), 252u + 434 + 4 * 64 + 16);
    std::int16_t appended;
    std::memcpy(&appended, after.data() + 686 + 3 * 64, 2);
    EXPECT_EQ(appended, 203);
    EXPECT_EQ(after.substr(after.size() - 16), std::string(16, '\x5A')); // entries kept
    // An empty list gives 0, so this result does not by itself mean an error.
    EXPECT_EQ(AppendGmtTools(gmt, {}), 0);
}

TEST_F(PreviewDrawingTest, ToolsWithoutStationAndTooManyToolsAreRefused) {
    fixtures::MachineDesc desc;
    desc.name = "M1";
    // T199 would need slot 99, one past the last slot 98. It is reported and left out, but the
    // call still succeeds and T101 is placed in slot 1.
    desc.tools = {fixtures::tool(199, 'B', "RO", 6.5), fixtures::tool(101, 'B', "RO", 5)};
    NsGmtHead head = fixtures::gmtHead(desc, "ver1.00");
    inst.writeFile("C:\\P\\N.GMT", fixtures::gmtBytes(head, desc));
    std::vector<_tools> extra;
    std::string par;
    ASSERT_EQ(MakeToolChangeMachine("C:\\P\\N.GMT", extra, par), 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Tool T199 has no station for the preview. \nC:\\P\\N.GMT"});
    const std::string bytes = inst.readFile(par);
    std::int16_t slot1;
    std::memcpy(&slot1, bytes.data() + 434 + 64, 2);
    EXPECT_EQ(slot1, 101);

    sink.clear();
    fixtures::MachineDesc full;
    // 98 tools plus the two to be added make the 100 named in the message. The append is refused
    // as a whole, and the file must stay byte for byte as it was.
    full.tools = fixtures::numberedTools(98);
    inst.writeFile("C:\\P\\F.GMT", fixtures::gmtBytes(fixtures::gmtHead(full), full));
    const std::string before = inst.readFile("C:\\P\\F.GMT");
    EXPECT_EQ(AppendGmtTools("C:\\P\\F.GMT", {desc.tools[0], desc.tools[1]}), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{
                                "Too many tools (100) for the machine/tool file. \nC:\\P\\F.GMT"});
    EXPECT_EQ(inst.readFile("C:\\P\\F.GMT"), before);
}

TEST_F(PreviewDrawingTest, PreviewKindsByFile) {
    WorkbenchEntrySettings().ncExtension = ".NC";
    inst.writeFile("C:\\P\\A.GCD", "x");
    inst.writeFile("C:\\P\\A.LCD", "x");
    inst.writeFile("C:\\P\\A.NC", "x");
    inst.writeFile("C:\\P\\A", "x");
    inst.writeFile("C:\\P\\A.DXF", "x");
    inst.writeFile("C:\\P\\A.TXT", "x");
    struct Case {
        const char* path;
        int kind;
    };
    // A name without an extension counts as an NC file even while the NC extension is ".NC". Case
    // is ignored, and a missing file gives 0 just like an unknown extension.
    const Case cases[] = {{"C:\\P\\A.GCD", 1}, {"C:\\P\\a.lcd", 2}, {"C:\\P\\A.NC", 3},
                          {"C:\\P\\A", 3},     {"C:\\P\\A.DXF", 5}, {"C:\\P\\A.TXT", 0},
                          {"C:\\P\\NO.GCD", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPreviewFile(c.path), c.kind) << c.path;
    // A .prt has no loader: nothing is attempted.
    inst.writeFile("C:\\P\\A.PRT", "x");
    EXPECT_EQ(LoadPreview("C:\\P\\A.PRT"), 0);
}

} // namespace
