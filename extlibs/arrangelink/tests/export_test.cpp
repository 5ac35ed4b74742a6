// The export of the four interface files: the load and its messages, the sheet choice, clamps and
// edge trims, the limits and bad input, and files replaced whole or not at all.
#include "extlibs/arrangelink/tests/lefixture.h"

#include "extlibs/arrangelink/arrangelink.h"

#include "outside/autocamlib/autocamlib.h"

#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace letest {
namespace {

using fixtures::thousandths;

const std::vector<std::string> kFiles = {"LeConfig.dat", "LeBlankSheet.dat", "LeParts.dat",
                                         "LeLayout.dat"};

// Each test shapes the inputs through setup, machine and head, has a nest written to the data
// files, runs LeExportAll and then checks three things: the result, the messages caught by sink
// and the text of the interface files.
class ExportTest : public LeTest {
  protected:
    // A rectangular punch nest of one part on one sheet, one pattern with one location.
    void rectangularNest() {
        setup.nest_type = 0;
        machine.model = "XJ1000";
        oneLocationNest(10.0, 10.0);
    }
    // The same as a shape nest: part 1 with four shapes placed singly (shape 1).
    void shapeNest() {
        setup.nest_type = 2;
        machine.model = "TP3015";
        writeConfiguration();
        writeSheets({fixtures::SheetDesc{}});
        fixtures::TmpDesc a;
        a.programName = "C:~SYS\\~N001";
        writeParts({a});
        fixtures::FnPartDesc part = fixtures::rectanglePart("C:~SYS\\~N001", 20, 10);
        // Copies of the first shape make the valid shape indexes 0 to 3, so 4 is the first one
        // outside.
        part.shapes.resize(4, part.shapes[0]);
        fixtures::writeFnParts(inst, {part});
        fixtures::writeFnPartsR(inst, {fixtures::realPart(part)});
        writePatterns({fixtures::PatternDesc{}});
        writeLocations({});
        fixtures::writeFnLoc(inst, {fixtures::fnLocRecord(1, 1, 1, 10.0, 10.0, 20.0, 10.0)});
    }
    // The value of a key in an interface file ("" when the key is missing).
    std::string value(const std::string& file, const std::string& key) const {
        // The leading newline ties the key to the start of a line, so a longer key that ends in
        // the same words does not match. The first match counts. For "Clamps" the value starts 9
        // characters after the match: the newline, 6 letters, the blank and the '>'. A key with an
        // empty value gives "" just like a missing one.
        const std::string text = tempText(file);
        const std::size_t at = text.find("\n" + key + " >");
        if (at == std::string::npos)
            return "";
        const std::size_t from = at + key.size() + 3;
        return text.substr(from, text.find('\n', from) - from);
    }
    // Interface files left from an earlier export.
    void earlierFiles() const {
        for (const std::string& f : kFiles)
            inst.writeFile(temp(f), "earlier " + f + "\r\n");
    }
    void expectEarlierFiles() const {
        // Compares the raw bytes with their "\r\n", so a file rewritten with other line ends would
        // fail too.
        for (const std::string& f : kFiles)
            EXPECT_EQ(inst.readFile(temp(f)), "earlier " + f + "\r\n") << f;
    }
};

TEST_F(ExportTest, AMissingMachineFileEndsTheExportBeforeAnyFile) {
    rectangularNest();
    earlierFiles();
    inst.writeFile(data("NST.PR"), "");
    std::remove(inst.host(data("NST.PR")).c_str());
    EXPECT_EQ(LeExportAll(), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fatal error: Fail to read NST.PR"});
    expectEarlierFiles();
}

TEST_F(ExportTest, AnUnreadableConfigurationAnswersZeroWithoutEndingTheHost) {
    rectangularNest();
    std::remove(inst.host(data("NSTSETUP.DAT")).c_str());
    EXPECT_EQ(LeExportAll(), 0);
    ASSERT_EQ(sink.texts().size(), 1u);
    // rfind from position 0 can match only at the start, so the text after the prefix is free to
    // vary.
    EXPECT_EQ(sink.texts()[0].rfind("Can't read configuration data", 0), 0u) << sink.texts()[0];
}

TEST_F(ExportTest, LoadMessagesOfEachMissingFile) {
    struct Row {
        const char* file;
        const char* message; // our message, after the data library's own
    };
    const Row rows[] = {
        {"FNCONF.DAT", "Fatal error: Fail to read FNCONF.DAT"},
        {"STOCKENROLL.DAT", "Fatal error: Fail to open STOCKENROLL.DAT for reading"},
        {"NSTTMP.DAT", "Fatal error: Fail to open NSTTMP.DAT for reading"},
        {"NSTPTRN.DAT", "Fatal error: Fail to open NSTPTRN.DAT for reading"},
        {"NSTLOC.DAT", "Fatal error: Fail to open NSTLOC.DAT for reading"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        // Writes the nest anew in each round, which brings back the file removed in the round
        // before; otherwise that file's message would come up again.
        rectangularNest();
        std::remove(inst.host(data(r.file)).c_str());
        sink.clear();
        EXPECT_EQ(LeExportAll(), 0);
        ASSERT_FALSE(sink.texts().empty());
        // The data library may report first, so only the last message is compared.
        EXPECT_EQ(sink.texts().back(), r.message);
    }
}

TEST_F(ExportTest, ARectangularNestNeverReadsTheFreeShapeFiles) {
    rectangularNest();
    // The content is unusable on purpose: an export that read either file would show it by a
    // message or a result of 0.
    inst.writeFile(data("FNPARTS.DAT"), "broken");
    inst.writeFile(data("FNPARTSR.DAT"), "broken");
    EXPECT_EQ(LeExportAll(), 1) << testing::PrintToString(sink.texts());
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(ExportTest, SelectedSheetsKeepTheirPlaceInTheTable) {
    rectangularNest();
    std::vector<fixtures::SheetDesc> sheets(5);
    for (int i = 0; i < 5; ++i) {
        // Indexes 1 and 4 are selected and must come out as ids 2 and 5, since an id is the place
        // among all five sheets, counted from 1. The widths 1001 and 1004 prove that each id goes
        // with its own sheet.
        sheets[i].selected = i == 1 || i == 4;
        sheets[i].x = 1000.0 + i;
    }
    writeSheets(sheets);
    EXPECT_EQ(LeExportAll(), 1);
    const std::string text = tempText("LeBlankSheet.dat");
    EXPECT_EQ(value("LeBlankSheet.dat", "Number of data"), "2");
    EXPECT_NE(text.find("Sheet id >2\nMaterial >SPCC,1.600\nQuantity >10\nSize >1001.000"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Sheet id >5\nMaterial >SPCC,1.600\nQuantity >10\nSize >1004.000"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Sheet id >1\n"), std::string::npos);
}

TEST_F(ExportTest, ABatchRunOnRegisteredSheetsReadsTheStockByMaterial) {
    setup.batch_conditional = 0;
    head.batch = 1;
    rectangularNest();
    // Each of the first two sheets differs from the nest in one point, material or thickness. The
    // third fits but is not selected, while the first is selected and does not fit. Only the third
    // may come out, so in this mode the material decides and not the selection.
    fixtures::SheetDesc other, thicker, same;
    other.material = "SUS";
    other.selected = true;
    thicker.thickness = 2.0;
    same.selected = false;
    same.x = 2400.0;
    writeSheets({other, thicker, same});
    fixtures::PatternDesc p;
    // The pattern has the width of the third sheet, so the layout can find that sheet and name id
    // 3.
    p.x = 2400.0;
    writePatterns({p});
    EXPECT_EQ(LeExportAll(), 1) << testing::PrintToString(sink.texts());
    EXPECT_EQ(value("LeBlankSheet.dat", "Number of data"), "1");
    EXPECT_EQ(value("LeBlankSheet.dat", "Sheet id"), "3");
    EXPECT_EQ(value("LeBlankSheet.dat", "Size"), "2400.000,1500.000");
    EXPECT_EQ(value("LeLayout.dat", "Sheet id"), "3");
}

TEST_F(ExportTest, APatternWithoutItsSheetGetsIdZero) {
    rectangularNest();
    fixtures::PatternDesc p;
    // No sheet in the table has this trim, so the search for the pattern's sheet fails. The export
    // reports it but goes on and still answers 1.
    p.trim = 4.0;
    writePatterns({p});
    EXPECT_EQ(LeExportAll(), 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{
                  "Fatal error: GetMaterialId - Fail to find sheet id for a pattern"});
    EXPECT_EQ(value("LeLayout.dat", "Sheet id"), "0");
}

TEST_F(ExportTest, ClampLineEndsAtTheLastNonzeroClamp) {
    struct Row {
        int nestType;
        const char* model;
        double c1, c2, c3, c4; // clamp1-3 and clamp4
        double z1, z2, z3;     // the ZRN clamps
        const char* line;      // "" for no line
    };
    // Zeros before the last nonzero clamp keep their place and those after it are dropped: 0, 25,
    // 0, 0 gives "0.000,25.000", and four zeros give no line. "ZRN20L 1" is treated like "ZRN20L"
    // although its last character is not 'L', and an empty model takes the ZRN clamps.
    const Row rows[] = {
        {0, "XJ1000", 0, 25, 0, 0, 0, 0, 0, "0.000,25.000"},
        {0, "XJ1000", 10, 0, 30, 0, 0, 0, 0, "10.000,0.000,30.000"},
        {0, "XJ1000", 0, 0, 0, 0, 0, 0, 0, ""},
        {0, "XJ1000", 0, 0, 0, 7.5, 0, 0, 0, "0.000,0.000,0.000,7.500"},
        // ZRN nests take the ZRN clamps, except on a model ending in 'L'.
        {1, "ZRN20", 1, 2, 3, 4, 50, 60, 70, "50.000,60.000,70.000"},
        {1, "ZRN20L", 1, 2, 3, 4, 50, 60, 70, "1.000,2.000,3.000,4.000"},
        {1, "ZRN20L 1", 1, 2, 3, 4, 50, 60, 70, "1.000,2.000,3.000,4.000"},
        {1, "", 1, 2, 3, 4, 50, 60, 70, "50.000,60.000,70.000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.model << " " << r.line);
        setup.clamp1 = thousandths(r.c1);
        setup.clamp2 = thousandths(r.c2);
        setup.clamp3 = thousandths(r.c3);
        fnconf.clamp4 = fnconf.clamp4_2 = thousandths(r.c4);
        setup.zrn_clamp_left = thousandths(r.z1);
        setup.zrn_clamp_second = thousandths(r.z2);
        setup.zrn_clamp_right = thousandths(r.z3);
        rectangularNest();
        // Set after rectangularNest, which has put in nest type 0 and XJ1000, and then written
        // once more so that the export sees the row's values.
        setup.nest_type = r.nestType;
        machine.model = r.model;
        writeConfiguration();
        ASSERT_EQ(LeExportAll(), 1) << testing::PrintToString(sink.texts());
        EXPECT_EQ(value("LeBlankSheet.dat", "Clamps"), r.line);
    }
}

TEST_F(ExportTest, AShuttleClampQyMachineTrimsItsFirstEdgeByTheClampDeadZone) {
    setup.bottom_trim = thousandths(20.0);
    // The two clamp sizes differ so that their order shows: the configuration has clamp_size2
    // first, "60.0000,80.0000".
    machineChange = [](_machine& m) {
        m.shuttle_clamp = 1;
        m.dead_zone_x = thousandths(35.0);
        m.clamp_size1 = thousandths(80.0);
        m.clamp_size2 = thousandths(60.0);
    };
    rectangularNest();
    EXPECT_EQ(LeExportAll(), 1);
    EXPECT_EQ(value("LeConfig.dat", "Shuttle clamp"), "No") << "not a QY machine";
    EXPECT_EQ(value("LeBlankSheet.dat", "Edge trim"), "5.000,5.000,5.000,20.000");

    // The same nest is exported again, now with its model in the QY list. Only then does the
    // shuttle clamp count: the first edge goes from 5 to the dead zone of 35, and the last one
    // falls from the bottom trim of 20 to 5.
    inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat",
                   "*QY MACHINE LIST\r\nXJ1000\r\n*END QY MACHINE LIST\r\n");
    EXPECT_EQ(LeExportAll(), 1);
    EXPECT_EQ(value("LeConfig.dat", "Clamp size"), "60.0000,80.0000");
    EXPECT_EQ(value("LeConfig.dat", "Shuttle clamp"), "Left");
    EXPECT_EQ(value("LeBlankSheet.dat", "Edge trim"), "35.000,5.000,5.000,5.000");
}

// The fake is passed as a plain function pointer and can hold no state, so its answer and the
// arguments it was given travel through these variables.
int preCutAnswer = 0;
double preCutTrim = 0, preCutLast = 0;
std::string preCutPath;
// Fills both outputs whatever it answers. A trim of 12.5 after any answer but 1 would thus show
// that the export used a result it should have dropped, and 99 must not turn up in any row.
int fakePreCut(const char* tcfPath, double& first, double& second, double trim, double a, double) {
    preCutPath = tcfPath;
    preCutTrim = trim;
    preCutLast = a;
    first = 12.5;
    second = 99.0;
    return preCutAnswer;
}

TEST_F(ExportTest, TheToolingLibraryMovesTheFirstEdgeTrimOfAnFsLaser) {
    machine.controller = "FS";
    machine.model = "FS3015";
    rectangularNest();
    // rectangularNest has set the model back to XJ1000, so the laser is entered again and written
    // before the export.
    machine.controller = "FS";
    machine.model = "FS3015";
    writeConfiguration();
    inst.setUser("File Path", "TCF file", "C:\\TCF\\SPCC16.TCF");
    SetPreCutInspectionSource(&fakePreCut);
    struct Row {
        int answer;
        const char* trim;
        const char* message;
    };
    // Only the answer 1 moves the first edge, from 5 to 12.5. The answer -1 adds a message, while
    // 0 and 2 change nothing and stay silent; the export succeeds in all four rows.
    const Row rows[] = {
        {1, "12.500,5.000,5.000,30.000", nullptr},
        {-1, "5.000,5.000,5.000,30.000",
         "ArrangeLink CreateBlankSheet - GetPreCutInspectionRect failed"},
        {0, "5.000,5.000,5.000,30.000", nullptr},
        {2, "5.000,5.000,5.000,30.000", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.answer);
        sink.clear();
        preCutAnswer = r.answer;
        ASSERT_EQ(LeExportAll(), 1);
        EXPECT_EQ(value("LeConfig.dat", "G-code type"), "FSLASER");
        EXPECT_EQ(value("LeBlankSheet.dat", "Edge trim"), r.trim);
        EXPECT_EQ(preCutPath, "C:\\TCF\\SPCC16.TCF");
        // The library is given the first and the last edge trim as they stand before any change, 5
        // and 30.
        EXPECT_EQ(preCutTrim, 5.0);
        EXPECT_EQ(preCutLast, 30.0);
        if (r.message)
            EXPECT_EQ(sink.texts(), std::vector<std::string>{r.message});
        else
            EXPECT_TRUE(sink.texts().empty());
    }
    // A path beginning with '.' names no tooling file: the library is not asked.
    inst.setUser("File Path", "TCF file", ".");
    // With the path cleared and the answer set to 1, a call would show twice: in the path and in a
    // first edge of 12.5.
    preCutPath.clear();
    preCutAnswer = 1;
    ASSERT_EQ(LeExportAll(), 1);
    EXPECT_TRUE(preCutPath.empty());
    EXPECT_EQ(value("LeBlankSheet.dat", "Edge trim"), "5.000,5.000,5.000,30.000");
}

TEST_F(ExportTest, MachineKindFiveStillWritesAWholeConfiguration) {
    machine.model = "CRVXJ300";
    rectangularNest();
    machine.model = "CRVXJ300";
    writeConfiguration();
    EXPECT_EQ(LeExportAll(), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Fatal error: Invalid machine type"});
    const std::string text = tempText("LeConfig.dat");
    // The invalid machine type leaves the G-code type empty but its line stays, and the keys after
    // it are still written.
    EXPECT_NE(text.find("\nG-code type >\nNesting type >RECT\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nIgnore inside first >No\n"), std::string::npos) << text;
}

// Input beyond the data model or outside its tables: one message, result 0, and every interface
// file as the earlier export left it or whole.
TEST_F(ExportTest, BadInputIsRefusedWithoutAHalfWrittenFile) {
    struct Row {
        const char* what;
        bool shape;
        std::function<void(ExportTest&)> spoil;
        const char* message;
    };
    // Most rows go just past a limit or a table's end. The rectangular nest has one part and so
    // two records in NSTTMP.DAT, which makes 3 the first invalid number in NSTLOC.DAT. FNLOC.DAT
    // numbers the parts themselves, so there 2 is already outside.
    const Row rows[] = {
        {"NSTTMP.DAT over 1200 records", false,
         [](ExportTest& t) {
             // Each part takes two records, itself and its turned twin: 601 parts give 1202, while
             // 600 would just fit the limit of 1200.
             std::vector<fixtures::TmpDesc> parts(601);
             t.writeParts(parts);
         },
         "Fatal error: NSTTMP.DAT holds 1202 records, more than 1200"},
        {"1000 patterns", false,
         [](ExportTest& t) { t.writePatterns(std::vector<fixtures::PatternDesc>(1000)); },
         "Fatal error: NSTPTRN.DAT holds 1000 records, more than 999"},
        {"2001 locations in one pattern", false,
         [](ExportTest& t) {
             t.writeLocations(std::vector<NsLocRecord>(2001, locRecord(1, 1, 1.0, 1.0)));
         },
         "Fatal error: Pattern 1 has more than 2000 locations"},
        {"a part number outside the table", false,
         [](ExportTest& t) { t.writeLocations({locRecord(1, 3, 1.0, 1.0)}); },
         "Fatal error: Invalid part number 3 in NSTLOC.DAT"},
        {"an FNLOC record of another kind", true,
         [](ExportTest& t) {
             // A valid record apart from its kind, so nothing else can be the cause of the
             // refusal.
             NsFnLocRecord r = fixtures::fnLocRecord(1, 1, 0, 1.0, 1.0, 1.0, 1.0);
             r.type = 4;
             fixtures::writeFnLoc(t.inst, {r});
         },
         "Fatal error: Invalid layout kind 4 in FNLOC.DAT"},
        {"an FNLOC part outside the table", true,
         [](ExportTest& t) {
             fixtures::writeFnLoc(t.inst, {fixtures::fnLocRecord(1, 2, 0, 1.0, 1.0, 1.0, 1.0)});
         },
         "Fatal error: Invalid part number 2 in FNLOC.DAT"},
        {"a shape index outside the part's shapes", true,
         [](ExportTest& t) {
             fixtures::writeFnLoc(t.inst, {fixtures::fnLocRecord(1, 1, 4, 1.0, 1.0, 1.0, 1.0)});
         },
         "Fatal error: Invalid shape index 4 of part 1 in FNLOC.DAT"},
        {"an array shape outside the part's shapes", true,
         [](ExportTest& t) {
             // This part has a single shape in place of the four of shapeNest, so index 1 in its
             // array is already outside.
             fixtures::FnPartDesc part = fixtures::rectanglePart("C:~SYS\\~N001", 20, 10);
             part.arrayX.shapeB = 1;
             fixtures::writeFnParts(t.inst, {part});
             fixtures::writeFnLoc(t.inst, {fnArray(1, 1, 2, 1.0, 1.0, 1, 2)});
         },
         "Fatal error: Invalid shape index 1 of part 1 in FNLOC.DAT"},
        {"a non-finite real in FNPARTSR.DAT", true,
         [](ExportTest& t) {
             r_cPart r{};
             r.arrayY[3] = std::nan("");
             fixtures::writeFnPartsR(t.inst, {r});
         },
         "Fatal error: FNPARTSR.DAT holds a value that is not a number (part 1)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.shape)
            shapeNest();
        else
            rectangularNest();
        // The unspoiled nest must export first, which ties the later failure to the spoiled input.
        // This run replaces the interface files, so the earlier ones are laid down after it.
        ASSERT_EQ(LeExportAll(), 1) << testing::PrintToString(sink.texts());
        earlierFiles();
        r.spoil(*this);
        sink.clear();
        EXPECT_EQ(LeExportAll(), 0);
        ASSERT_FALSE(sink.texts().empty());
        EXPECT_EQ(sink.texts().back(), r.message);
        // The files before the failing one are complete new ones; the rest are the earlier ones.
        for (const std::string& f : kFiles) {
            const std::string text = tempText(f);
            // A file is either untouched or begins with its proper first line. tempText gives "\n"
            // line ends, hence the comparison without "\r".
            if (text != "earlier " + f + "\n") {
                EXPECT_EQ(text.rfind(f == "LeConfig.dat" ? "*SYSTEM\n" : "*HEADER\n", 0), 0u) << f;
            }
        }
        // The layout is still the earlier one in every row, so each of these inputs is refused
        // before that file is replaced.
        EXPECT_EQ(tempText("LeLayout.dat"), "earlier LeLayout.dat\n");
    }
}

TEST_F(ExportTest, AFailedWriteKeepsThePreviousFileWhole) {
    rectangularNest();
    earlierFiles();
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with an error that the export can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again.
    small.rlim_cur = 200; // LeConfig.dat needs more
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = LeExportAll();
    // The limit and the signal are put back before any check, so a failing check can still write
    // its report and later tests run as usual.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Fatal error: Fail to wirte interface text file"});
    expectEarlierFiles();
    // With the limit gone the same input exports, so the failed run left nothing behind that
    // blocks the next.
    EXPECT_EQ(LeExportAll(), 1);
}

TEST_F(ExportTest, TheTurnedTwinOfARectangularPartCarriesItsRotation) {
    rectangularNest();
    fixtures::TmpDesc a, b;
    a.programName = "C:~SYS\\~N001";
    b.programName = "C:~SYS\\~N002";
    b.rotatable = false;
    writeParts({a, b});
    // The records hold the parts in order and then their twins in the same order: 1 and 2 are a
    // and b, 3 and 4 the same parts turned. So 2 + 1 is part 1 at 90 degrees, and 2 is part 2
    // unturned.
    writeLocations({locRecord(1, 2 + 1, 5.0, 6.0), locRecord(1, 2, 50.0, 6.0)});
    EXPECT_EQ(LeExportAll(), 1);
    const std::string text = tempText("LeLayout.dat");
    EXPECT_NE(text.find("Parts id >1\nLocation >5.0000,6.0000\nLayout type >Single\nNum parts "
                        ">1,1\nPitch >0.0000,0.0000\nRotation angle >90.00\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Parts id >2\nLocation >50.0000,6.0000\nLayout type >Single\nNum parts "
                        ">1,1\nPitch >0.0000,0.0000\nRotation angle >0.00\n"),
              std::string::npos)
        << text;
    const std::string parts = tempText("LeParts.dat");
    EXPECT_NE(parts.find("Parts id >2\n"), std::string::npos);
    EXPECT_NE(parts.find("Rotation >No\n"), std::string::npos) << parts;
}

TEST_F(ExportTest, APatternWithoutLocationsCountsNone) {
    rectangularNest();
    fixtures::PatternDesc p2;
    p2.name = "NCTDAT02";
    writePatterns({fixtures::PatternDesc{}, p2});
    EXPECT_EQ(LeExportAll(), 1);
    const std::string text = tempText("LeLayout.dat");
    EXPECT_NE(text.find("Pattern name >JOB02\nQuantity >1\nGroup id >1\nNumber of location >0000"),
              std::string::npos)
        << text;
    // The count line with its newline is 25 characters long, so this proves that the file ends
    // there and no location follows for the second pattern.
    EXPECT_EQ(text.substr(text.size() - 25), "Number of location >0000\n") << text;
}

} // namespace
} // namespace letest

namespace letest {
namespace {

// A KZ unloader marks the parts with an unloader flag; a filler part takes its name from the
// filler list.
TEST_F(ExportTest, PartLinesOfUnloaderAndFillerParts) {
    setup.unloader = 4;
    rectangularNest();
    fixtures::TmpDesc a, b;
    a.programName = "C:~SYS\\~N001";
    b.programName = "C:~SYS\\~F001";
    b.filler = true;
    b.orderNumber = 1;
    // The first two records are a and b themselves, so the changes below touch no turned twin.
    // Only a gets the unloader flag and only b the limits, which lets the output show that each
    // value stays with its part.
    std::vector<NsTmpRecord> records = fixtures::tmpRecords({a, b});
    records[0].unloader = 1;
    records[1].top_limit = thousandths(800.0);
    records[1].bottom_limit = thousandths(12.5);
    fixtures::writeTmp(inst, records);
    // The list leads from the program name to a path, and the last piece of that path, FILLER9,
    // becomes the part's name.
    fixtures::writeText(inst, data("FileNameListFiller.txt"),
                        fixtures::fileNameList({{"~F001", "C:\\JOBS\\FILLER9"}}));
    ASSERT_EQ(LeExportAll(), 1) << testing::PrintToString(sink.texts());
    const std::string text = tempText("LeParts.dat");
    EXPECT_NE(text.find("Parts id >1\nGroup id >1\nParts name >PART1\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Filler parts >No\nOrder number >1\nUnloader >KZ\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Parts id >2\nGroup id >1\nParts name >FILLER9\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("NC file >C:\\KTV9R\\INP\\~SYS\\~F001.GCD\nFiller parts >Yes\nOrder number "
                        ">1\nUnloader >No\nPriority >0\nTopLimit >800.000\nBottomLimit >12.500\n"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace letest
