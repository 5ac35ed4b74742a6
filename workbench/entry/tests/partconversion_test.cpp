// Conversion of NC files, CAD part files and drawings into programs of the work NC folder, and
// the part converter the entry operations use by default.
#include "workbench/entry/partconvert.h"

#include "workbench/entry/entryedit.h"
#include "workbench/entry/ncimport.h"
#include "workbench/entry/staging.h"

#include "workbench/chain/runservices.h"

#include "workbench/entry/tests/fixture.h"

#include "outside/autocamlib/autocamlib.h"
#include "platform/nstsettings/nstsettings.h"
#include "outside/standins/nctranslate.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/recordingstub.h"

#include <cmath>

namespace {

using entrytest::EntryTest;

// Writes a file as the programs do (the folder's existing spelling is found without case).
void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* f = textfile::open(path, "wb");
    // A failed ASSERT returns from this helper only, and it needs a function returning void. The
    // calling test goes on, with the failure recorded.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string upper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char above 127 can have.
    for (char& ch : text)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return text;
}

class PartConversionTest : public EntryTest {
  protected:
    void SetUp() override {
        EntryTest::SetUp();
        MakeWorkFolders();
        // Sets the name directly in the current machine record, without a parameter file.
        // AutoToolingTest later writes a file for the same name.
        nsfield::setText(NsCurMachineRecord().machine_name, "M1");
        nc = NcWorkFolder();
        // The work NC folder as the disk spells it (for files a stub program writes).
        ncDisk = *winpath::fromHost(*winpath::toHost(nc));
    }
    void TearDown() override {
        SetNcTranslateSource(nullptr);
        SetAutoToolingDxfSource(nullptr);
        SetAutoToolingParaSource(nullptr);
        ResetRunServices();
        EntryTest::TearDown();
    }
    std::string nc;
    std::string ncDisk;
};

// ---- folder prefix ---------------------------------------------------------------------------

TEST_F(PartConversionTest, FolderPrefixShortensTheSourceFolder) {
    struct Case {
        const char* source;
        const char* prefixed; // the output's file name after the prefix; nullptr: unchanged
    };
    // Folder names are joined by underscores up to 9 characters: ABCD_EFGH is kept. SHOP_A1_B2 has
    // 10, so two letters of each folder are taken, giving SHA1B2. Six folders of two letters would
    // still give 12, and the name is left alone.
    const Case cases[] = {
        {"C:\\SHOP\\A1\\B2\\PART.DXF", "SHA1B2_PART.GCD"}, // 10 characters: abbreviated
        {"D:\\ABC\\DEF\\G.DXF", "ABC_DEF_G.GCD"},          // short: underscores
        {"C:\\ABCD\\EFGH\\P.DXF", "ABCD_EFGH_P.GCD"},      // 9 characters kept
        {"C:\\CUSTOMER\\PARTS\\BRACKET.DXF", "CUPA_BRACKET.GCD"},
        {"C:\\X\\P.DXF", nullptr},                      // one character
        {"C:\\AA\\BB\\CC\\DD\\EE\\FF\\P.DXF", nullptr}, // a short form of 12
        {"C:\\P.DXF", nullptr},                         // a drive's root
        {"P.DXF", nullptr},
    };
    for (const Case& c : cases) {
        std::string name = c.source;
        name = name.substr(name.rfind('\\') + 1);
        // The extension is in lower case on purpose. A prefixed result comes back wholly in upper
        // case, so an output that should stay unchanged can be told from one that was merely
        // converted to capitals.
        name = name.substr(0, name.rfind('.')) + ".gcd";
        const std::string output = nc + "\\" + name;
        std::string out = output;
        // The path goes in without prefix and is rewritten in place. The second argument supplies
        // the folders and is not changed.
        PrefixOutputWithFolder(out, c.source);
        const std::string expected = c.prefixed ? upper(nc + "\\" + c.prefixed) : output;
        EXPECT_EQ(out, expected) << c.source;
    }
}

// ---- PRT to DXF ------------------------------------------------------------------------------

TEST_F(PartConversionTest, PrtIsConvertedByTheCadConverterIntoANumberedDrawing) {
    testsupport::linkStub(inst, "CadFileConv", {0});
    // The name is built from the last two arguments: 0 and 0 give ~0-001, and 1 and 1 in the next
    // test give ~1-002. The second number is an index from zero, printed from one with three
    // digits.
    const std::string dxf = nc + "\\~0-001.dxf";
    // The stub leaves this file when it runs. ConvertPrtToDxf reports success by the drawing it
    // finds, so without it the call would fail as in the next test.
    testsupport::setStubFiles(inst, "CadFileConv", {{ncDisk + "\\~0-001.dxf", "0\nSECTION\n"}});
    std::string out;
    EXPECT_EQ(ConvertPrtToDxf("C:\\PARTS\\A.PRT", out, 0, 0), 1);
    EXPECT_EQ(out, dxf);
    EXPECT_EQ(testsupport::stubLines(inst),
              std::vector<std::string>{"CadFileConv C:\\PARTS\\A.PRT " + dxf + " PD"});
}

TEST_F(PartConversionTest, PrtConversionFailsWhenNoDrawingIsLeft) {
    testsupport::linkStub(inst, "CadFileConv", {0});
    const std::string dxf = nc + "\\~1-002.dxf";
    writeBytes(dxf, "an old drawing"); // deleted before the converter runs
    // A marker text, so that a failed conversion which touched the output name would be noticed.
    std::string out = "unchanged";
    EXPECT_EQ(ConvertPrtToDxf("C:\\PARTS\\B.PRT", out, 1, 1), 0);
    EXPECT_EQ(out, "unchanged");
    EXPECT_FALSE(winpath::exists(dxf));
}

TEST_F(PartConversionTest, DxfAnalyzerNamesTheDrawingAfterThePart) {
    testsupport::linkStub(inst, "CadFileConv", {0});
    DxfAnalyzerMode().active = true;
    const std::string dxf = nc + "\\BRACKET.dxf";
    testsupport::setStubFiles(inst, "CadFileConv", {{ncDisk + "\\BRACKET.dxf", "0\n"}});
    std::string out;
    // The arguments 0 and 4 would give a numbered name in the normal mode. With the analyzer
    // active the drawing takes the part's own name instead.
    EXPECT_EQ(ConvertPrtToDxf("C:\\PARTS\\BRACKET.PRT", out, 0, 4), 1);
    EXPECT_EQ(out, dxf);
}

// ---- tooling machine kind --------------------------------------------------------------------

TEST_F(PartConversionTest, ToolingMachineKindFollowsControllerAndModel) {
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                   "*CORVEL MACHINE LIST\r\nCRV1000\r\nXJ77\r\n");
    struct Case {
        const char* controller;
        const char* model;
        // 1 is a combination machine, 2 a laser machine and 0 any other.
        int kind;
    };
    // XJ77 shows how the controller matters: with FS the list is asked and gives 1, without it the
    // XJ in the model gives 0 although the list has the same entry. CRVXJ50 gives 1 without being
    // listed.
    const Case cases[] = {
        {"FS", "LX2000", 2}, {"FS", "CRV1000", 1}, {"FS", "XJ77", 1}, // FS: the list decides
        {"", "VJ1200", 2},   {"", "JWN3000", 2},   {"", "CRVXJ50", 1},
        {"", "XJ1000", 0},   {"", "XJ77", 0}, // XJ before the list
        {"", "CRV1000", 1},  {"", "QX5000", 0},
    };
    for (const Case& c : cases) {
        fixtures::MachineDesc desc;
        desc.name = "K";
        desc.controller = c.controller;
        desc.model = c.model;
        const std::string par = fixtures::writePar(inst, desc);
        // A value outside the expected kinds, so a call that returns 0 without setting the kind
        // fails the comparison.
        int kind = -9;
        EXPECT_EQ(GetToolingMachineKind(par, kind), 0) << c.model;
        EXPECT_EQ(kind, c.kind) << c.controller << " " << c.model;
    }
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(PartConversionTest, ToolingMachineKindRefusesShortAndMissingFiles) {
    const std::string shortPar = "C:\\KTV9R\\PERM\\SHORT.PAR";
    // A file that exists but is too short gives -2 without a message and leaves the kind at 7. The
    // missing file gives -1 and the one message expected below.
    inst.writeFile(shortPar, std::string(433, 'A'));
    int kind = 7;
    EXPECT_EQ(GetToolingMachineKind(shortPar, kind), -2);
    EXPECT_EQ(kind, 7);
    const std::string missing = "C:\\KTV9R\\PERM\\NONE.PAR";
    EXPECT_EQ(GetToolingMachineKind(missing, kind), -1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"File Not Found \n" + missing + " "});
}

// ---- automatic tooling -----------------------------------------------------------------------

struct SeenRecord {
    AutoToolingDxfParams params;
    // Copies of the texts behind the pointers in params. The caller owns those and need not keep
    // them after the call, so the tests compare these strings and not the pointers.
    std::string material, dxf, program, par, tcf, part;
    // Kept apart from tcf because a null path and an empty one both become an empty string there.
    bool tcfNull = false;
    int calls = 0;
};
// The sources are free functions without access to the fixture, so they report through these
// globals. AutoToolingTest::SetUp resets them before each test.
SeenRecord gSeen;
int gToolingAnswer = 0;

void keep(const AutoToolingDxfParams& p) {
    gSeen.params = p;
    gSeen.material = p.material ? p.material : "";
    gSeen.dxf = p.dxfPath ? p.dxfPath : "";
    gSeen.program = p.programPath ? p.programPath : "";
    gSeen.par = p.parPath ? p.parPath : "";
    gSeen.tcfNull = p.tcfPath == nullptr;
    gSeen.tcf = p.tcfPath ? p.tcfPath : "";
    gSeen.part = p.partPath ? p.partPath : "";
    ++gSeen.calls;
}

const testsupport::Installation* gInst = nullptr;

int toolingWritesBothFiles(const AutoToolingDxfParams& p) {
    keep(p);
    // 0 is the library's success. Only then are the program and its tool file written; the
    // latter's name is made by replacing the four characters of the extension, .GCD, with .GMT.
    if (gToolingAnswer == 0) {
        std::string program = p.programPath;
        writeBytes(program, "G92X1000Y1000\n");
        writeBytes(program.substr(0, program.size() - 4) + ".GMT", "head");
    }
    return gToolingAnswer;
}

int analyzerWrites(const AutoToolingDxfParams& p, const char* path) {
    keep(p);
    // Replaces the part path stored by keep() with the separate path argument, so a test of the
    // analyzer reads the parameter file's name from part.
    gSeen.part = path;
    return 0;
}

class AutoToolingTest : public PartConversionTest {
  protected:
    void SetUp() override {
        PartConversionTest::SetUp();
        gSeen = SeenRecord{};
        gToolingAnswer = 0;
        gInst = &inst;
        entrytest::Line line;
        line.material = "SPCC";
        // Thousandths again: 1600 in the line must reach the library as 1.6.
        line.thickness = 1600;
        entrytest::addLines({line.build()});
        fixtures::MachineDesc desc;
        desc.name = "M1";
        desc.model = "VJ1200";
        par = fixtures::writePar(inst, desc);
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", ""); // no combination machines
        SetAutoToolingDxfSource(toolingWritesBothFiles);
    }
    std::string par;
};

TEST_F(AutoToolingTest, ToolingFillsTheRecordAndGivesTheMachineFile) {
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\TCF\\PUNCH.TCF"));
    std::string gmt;
    ASSERT_EQ(AutoToolDxfPart("C:\\CUSTOMER\\PARTS\\BRACKET.DXF", gmt, 0, 0), 1);
    const std::string ncUpper = upper(nc);
    // CUSTOMER_PARTS is longer than 9 characters and becomes CUPA. Because the name is prefixed,
    // the whole path is in upper case, and the result is the program's path with the extension
    // .GMT.
    EXPECT_EQ(gmt, ncUpper + "\\CUPA_BRACKET.GMT");
    EXPECT_EQ(gSeen.program, ncUpper + "\\CUPA_BRACKET.GCD");
    EXPECT_EQ(gSeen.dxf, "C:\\CUSTOMER\\PARTS\\BRACKET.DXF");
    EXPECT_EQ(gSeen.params.laser, 0);
    EXPECT_EQ(gSeen.params.machineKind, 2); // VJ: laser
    EXPECT_EQ(gSeen.material, "SPCC");
    EXPECT_DOUBLE_EQ(gSeen.params.thickness, 1.6);
    EXPECT_EQ(gSeen.params.word32, 1);
    EXPECT_EQ(gSeen.params.word596, 1);
    EXPECT_EQ(gSeen.par, par.substr(0, par.size() - 4) + ".par");
    EXPECT_EQ(gSeen.tcf, "C:\\TCF\\PUNCH.TCF");
    // The first of the two numbers passed, 0, selects the regular parts (~N) and the second, also
    // 0, the first of them (001). The laser test below passes 1 and 2 and gets ~F003.
    EXPECT_EQ(gSeen.part, upper(WorkBaseFolder() + "~SYS\\~N001.KRQ"));
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(AutoToolingTest, LaserModeAndFillerPartsChangeKindsAndNames) {
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:"));
    // This setting, not an argument, turns on laser mode: the record's laser becomes 1 and the
    // program gets the extension .LCD.
    WorkbenchEntrySettings().nestingMode = 2;
    std::string gmt;
    gToolingAnswer = 1; // the library refuses: no result whatever it wrote
    EXPECT_EQ(AutoToolDxfPart("C:\\P.DXF", gmt, 1, 2), 0);
    EXPECT_EQ(gSeen.params.laser, 1);
    EXPECT_TRUE(gSeen.tcfNull); // a path of two characters is no tooling file
    EXPECT_NE(gSeen.part.find("~SYS\\~F003.KRQ"), std::string::npos) << gSeen.part;
    // The drawing lies in the root of a drive, so no folder prefix is added and the path keeps the
    // spelling of nc.
    EXPECT_EQ(gSeen.program, nc + "\\P.LCD");
    EXPECT_TRUE(gmt.empty());
}

TEST_F(AutoToolingTest, MissingToolingFileFailsWithItsMessageOutsideBatchNesting) {
    std::string gmt;
    EXPECT_EQ(AutoToolDxfPart("C:\\P.DXF", gmt, 0, 0), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"ATF setup file does not exist. \n "});
    // The missing setup file is noticed before the library is called. In batch nesting the result
    // is the same 0, but no message is shown.
    EXPECT_EQ(gSeen.calls, 0);
    sink.clear();
    BatchNestingActive() = true;
    EXPECT_EQ(AutoToolDxfPart("C:\\P.DXF", gmt, 0, 0), 0);
    EXPECT_TRUE(sink.texts().empty());
}

TEST_F(AutoToolingTest, NoFilesAfterToolingIsAFailure) {
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T.TCF"));
    // Replaces the source set by SetUp, which writes both files. An answer of 0 is not enough for
    // success: the files must be there afterwards.
    SetAutoToolingDxfSource([](const AutoToolingDxfParams& p) {
        keep(p);
        return 0; // says done, writes nothing
    });
    std::string gmt;
    EXPECT_EQ(AutoToolDxfPart("C:\\P.DXF", gmt, 0, 0), 0);
    EXPECT_EQ(gSeen.calls, 1);
}

TEST_F(AutoToolingTest, DxfAnalyzerWritesTheParameterFileInstead) {
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T.TCF"));
    DxfAnalyzerMode() = DxfAnalyzerState{true, 3};
    SetAutoToolingParaSource(analyzerWrites);
    std::string gmt;
    // The result is 1 although no program or tool file is written. In this mode the call goes to
    // the parameter source, and the state's 3 arrives as analyzerValue.
    EXPECT_EQ(AutoToolDxfPart("C:\\P.DXF", gmt, 0, 0), 1);
    EXPECT_DOUBLE_EQ(gSeen.params.analyzerValue, 3.0);
    std::string atp;
    NsMakeTempPath("ToolingPara.atp", atp);
    EXPECT_EQ(gSeen.part, atp);
}

TEST_F(AutoToolingTest, StandInToolsNothing) {
    ASSERT_TRUE(NstRegistrySetTcfFilePath("C:\\T.TCF"));
    SetAutoToolingDxfSource(nullptr);
    std::string gmt;
    EXPECT_EQ(AutoToolDxfPart("C:\\P.DXF", gmt, 0, 0), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kAutoToolingDxfNotAvailable});
}

// ---- NC files --------------------------------------------------------------------------------

std::vector<std::string> gTranslated;
// 1 means converted and makes translatePair write its files. With another value it writes nothing
// and passes the value on.
int gTranslateAnswer = 1;

int translatePair(const char* ncPath, const char* outputFolder, const char*, int convert, char*,
                  char*, int* dynamic, int mode, int laser) {
    // The three digits after the last bar are convert, mode and laser. A work-folder conversion
    // logs 100, or 101 with laser, and a preview logs 030.
    gTranslated.push_back(std::string(ncPath) + "|" + outputFolder + "|" + std::to_string(convert) +
                          std::to_string(mode) + std::to_string(laser));
    if (gTranslateAnswer == 1) {
        std::string name = ncPath;
        name = name.substr(name.rfind('\\') + 1);
        name = name.substr(0, name.rfind('.'));
        const std::string base = std::string(outputFolder) + "\\" + name;
        // The output takes the base name of the input and the extensions of the machine type, so
        // BRACKET.NC gives BRACKET.GCD and .GMT, or .LCD and .LMT for laser.
        writeBytes(base + (laser ? ".LCD" : ".GCD"), "G92\n");
        writeBytes(base + (laser ? ".LMT" : ".GMT"), "head");
    }
    *dynamic = 0;
    return gTranslateAnswer;
}

TEST_F(PartConversionTest, NcFilesConvertIntoTheWorkFolder) {
    gInst = &inst;
    gTranslated.clear();
    gTranslateAnswer = 1;
    SetNcTranslateSource(translatePair);
    std::string gmt;
    EXPECT_EQ(ConvertNcToWorkFolder("C:\\NC\\BRACKET.NC", gmt), 1);
    EXPECT_EQ(gmt, nc + "\\BRACKET.GMT");
    WorkbenchEntrySettings().nestingMode = 2;
    EXPECT_EQ(ConvertNcToWorkFolder("C:\\NC\\BRACKET.NC", gmt), 1);
    EXPECT_EQ(gmt, nc + "\\BRACKET.LMT");
    EXPECT_EQ(gTranslated, (std::vector<std::string>{"C:\\NC\\BRACKET.NC|" + nc + "|100",
                                                     "C:\\NC\\BRACKET.NC|" + nc + "|101"}));
    gTranslateAnswer = 2; // neither converted nor failed: no result
    // The name still holds the .LMT path of the call before, so it is emptied to show that the
    // refused conversion gives none.
    gmt.clear();
    EXPECT_EQ(ConvertNcToWorkFolder("C:\\NC\\BRACKET.NC", gmt), 0);
    EXPECT_TRUE(gmt.empty());
}

TEST_F(PartConversionTest, PreviewConvertsAWritableCopy) {
    gInst = &inst;
    gTranslated.clear();
    gTranslateAnswer = 1;
    SetNcTranslateSource(translatePair);
    inst.writeFile("C:\\NC\\A.NC", "N1G92\n");
    std::string gmt;
    EXPECT_EQ(ConvertNcForPreview("C:\\NC\\A.NC", gmt), 1);
    EXPECT_EQ(gmt, nc + "\\~preview.GMT");
    std::string copied;
    ASSERT_TRUE(textfile::readAll(nc + "\\~preview.NC", copied));
    EXPECT_EQ(copied, "N1G92\n");
    // The translator is handed the copy in the work folder and not the source, so the output is
    // named ~preview as well.
    EXPECT_EQ(gTranslated, std::vector<std::string>{nc + "\\~preview.NC|" + nc + "|030"});
    // With no source there is nothing to copy, and the call fails even though the copy from the
    // first preview is still in the folder.
    EXPECT_EQ(ConvertNcForPreview("C:\\NC\\MISSING.NC", gmt), 0);
}

// The entry operations convert through the workbench's converter when none is installed: the
// NcTranslate stand-in refuses with its message, and a drawing's tooling reports the part.
TEST_F(PartConversionTest, WorkbenchConverterIsTheDefault) {
    std::string gmt;
    EXPECT_EQ(CurrentPartConverter().ConvertNcToWorkFolder("C:\\NC\\X.NC", gmt), 0);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"Part file conversion is not available.\nC:\\NC\\X.NC"});
}

} // namespace
