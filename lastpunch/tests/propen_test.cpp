// Opening a part program: the checks of the opening sequence, the document's load of the sample
// part LINK-E (its part, holes and hits), a program whose last hit is marked, the tab question
// with its edit round trip, and the elements of the interpreter's shapes.
#include "lastpunch/tests/prfixture.h"

#include "ncshape/ncshapelib.h"
#include "testsupport/recordingstub.h"

#include <filesystem>

namespace {

using prtest::kInp;
using prtest::kLinkE;

class PartReleaseDocOpen : public prtest::PartReleaseTest {
  protected:
    void SetUp() override {
        PartReleaseTest::SetUp();
        startAs(5);
    }
};

TEST_F(PartReleaseDocOpen, FilesTheSequenceRefusesAndTheirWords) {
    const std::string missing = std::string(kInp) + "MISSING.GCD";
    EXPECT_EQ(app->OpenDocumentFile(missing), nullptr);
    EXPECT_EQ(shown().back(),
              "This file does not exist. \n" + missing + " \nSorry, you cannot continue... ");

    const std::string empty = std::string(kInp) + "EMPTY.GCD";
    write(empty, "");
    EXPECT_EQ(app->OpenDocumentFile(empty), nullptr);
    EXPECT_EQ(shown().back(),
              "0 file size detected. \n" + empty + " \nsorry, you cannot open this file... ");

    const std::string qvt = std::string(kInp) + "QVT.GCD";
    write(qvt, read(kLinkE) + "X40.Y40.T203(LAST)\n");
    EXPECT_EQ(app->OpenDocumentFile(qvt), nullptr);
    EXPECT_EQ(shown().back(),
              "Invalid part - Last hit for QVT unloader is detected in the program. ");

    // A read-only program: the warning, then nothing is opened.
    copySample("LINK-E", "LOCKED");
    const std::string locked = std::string(kInp) + "LOCKED.GCD";
    std::filesystem::permissions(inst->host(locked), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read);
    sink->clear();
    EXPECT_EQ(app->OpenDocumentFile(locked), nullptr);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], "Warning: \nThis file does not have write permission. \n" + locked + " ");
    EXPECT_EQ(host.angleDialogs, 0);
    EXPECT_TRUE(CurrentProcessState().programPath.empty());
}

TEST_F(PartReleaseDocOpen, LinkELoadsOnePartWithItsHolesAndEveryHit) {
    CPartReleaseDoc& doc = app->GetDocument();
    ASSERT_TRUE(doc.OpenDocument(kLinkE));
    EXPECT_EQ(host.unitText, "mm");
    EXPECT_EQ(CurrentApp().m_bMetric, 1);
    ASSERT_EQ(doc.GetParts().GetCount(), 1);
    const Part* part = doc.GetParts().GetAt(0);
    EXPECT_EQ(part->GetUnitFlag(), 1);
    // The outline and the seven holes (two of 20, five of 8 millimetres).
    EXPECT_EQ(part->GetContours()->GetCount(), 8u);
    // Its outer contour is the part's own outline inside the nibbled cut (centimetres): the cusps
    // between the nibbling hits reach 0.42 mm beyond it, and the link to the cut's outer edge
    // stays as a line out to it.
    const BoundingBox* box = part->GetOuterBoundary()->CalcBoundingBox();
    EXPECT_NEAR(box->GetMin().GetY(), 0, 0.05);
    EXPECT_NEAR(box->GetMax().GetX(), 24, 0.05);
    EXPECT_NEAR(box->GetMax().GetY(), 8, 0.05);
    EXPECT_GE(box->GetMin().GetX(), -1.0);
    EXPECT_TRUE(part->GetHits().empty());
    EXPECT_FALSE(CurrentProcessState().releaseHitLocked);
    // One record per block with hits, every block's text kept for the save.
    EXPECT_EQ(doc.GetBlockTexts().size(), 19u);
    EXPECT_EQ(doc.GetGeoList().GetCount(), 8);
    EXPECT_TRUE(host.cups != nullptr);
    EXPECT_EQ(doc.GetTitle(), "Last Hit Assignment: C:\\KTV9R\\INP\\LINK-E");
    EXPECT_EQ(doc.GetPathName(), kLinkE);
    EXPECT_FALSE(CurrentProcessState().partProblem);
    EXPECT_TRUE(sink->records().empty()) << shown().front();
}

TEST_F(PartReleaseDocOpen, AProgramWithItsLastHitMarkedLoadsLockedAndOpensPlainly) {
    const std::string marked = std::string(kInp) + "MARKED.GCD";
    copySample("LINK-E", "MARKED");
    std::string program = read(kLinkE);
    program.replace(program.find("X200. Y40.\n"), 11, "X200. Y40.(LAST)\n");
    program.replace(program.find("G50\n"), 4, "G50\n(KZ_PARTRELEASE_T 203)\n");
    write(marked, program);
    ASSERT_EQ(app->OpenDocumentFile(marked), &app->GetDocument());
    const ProcessState& st = CurrentProcessState();
    EXPECT_TRUE(st.openedProcessed);
    EXPECT_FALSE(st.angleMode);
    EXPECT_EQ(st.programPath, marked);
    EXPECT_TRUE(st.releaseHitLocked);
    EXPECT_TRUE(st.releaseHitFromProgram);
    const Part* part = app->GetDocument().GetParts().GetAt(0);
    ASSERT_EQ(part->GetHits().size(), 1u);
    EXPECT_TRUE(part->GetHits()[0]->GetLastMark());
    EXPECT_EQ(host.angleDialogs, 0);
    EXPECT_EQ(CurrentRecentFiles().GetEntries(), std::vector<std::string>{marked});
}

TEST_F(PartReleaseDocOpen, APartNotCutFreeOffersTheEditAndAsksAgainAfterIt) {
    testsupport::linkStub(*inst, "NcReplay");
    copySample("LINK-E", "TABBED");
    std::string program = read(kLinkE);
    // Without its right end the contour leaves the part joined to the sheet.
    program.erase(program.rfind("G70 X200. Y40.\n"));
    program += "G50\n";
    const std::string tabbed = std::string(kInp) + "TABBED.GCD";
    write(tabbed, program);
    // No: nothing is opened.
    host.angles = {1};
    sink->script(notice::kIdNo);
    EXPECT_EQ(app->OpenDocumentFile(tabbed), nullptr);
    EXPECT_EQ(shown().back(),
              "Found tab in part!\n" + tabbed + " \nDo you want to edit this part? ");
    EXPECT_TRUE(testsupport::stubCalls(*inst).empty());

    // Yes: NcReplay edits the program; the program comes back unchanged and, with nobody to
    // answer in person, the second Yes ends the loop instead of starting NcReplay for ever.
    ResetProcessState();
    startAs(5);
    sink->clear();
    host.angles = {1, 1};
    sink->script(notice::kIdYes);
    sink->script(notice::kIdYes);
    EXPECT_EQ(app->OpenDocumentFile(tabbed), nullptr);
    const auto calls = testsupport::stubCalls(*inst);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, std::vector<std::string>{"C:\\KTV9R\\INP\\TABBED"});
    EXPECT_EQ(host.windowSteps, (std::vector<std::string>{"refresh", "hide", "show", "activate"}));
    EXPECT_EQ(sink->unusedAnswers(), 0u);
}

TEST_F(PartReleaseDocOpen, AShapeWhosePrimitivesDoNotJoinStopsTheOpen) {
    // A clamp block draws its position marks: crosses, two lines that only cross each other.
    copySample("LINK-E", "MARKS");
    std::string program = read(kLinkE);
    program.replace(program.find("G50\n"), 4, "G05I500.J1500.K2\nG05I500.J1500.K2\nG50\n");
    const std::string marks = std::string(kInp) + "MARKS.GCD";
    write(marks, program);
    host.angles = {1};
    EXPECT_EQ(app->OpenDocumentFile(marks), nullptr);
    // The hit geometry fails and the open goes on without records; the outline of the work file
    // fails and ends it.
    std::string work;
    AngleWorkFileName(1, work);
    const std::string part = work.substr(0, work.size() - 4);
    EXPECT_EQ(shown(), (std::vector<std::string>{
                           "No connectivity", "Error loading geometry data from " + marks,
                           "No connectivity", "Error loading geometry data for part " + part}));
    EXPECT_TRUE(app->GetDocument().GetPathName().empty());
    EXPECT_EQ(app->GetDocument().GetParts().GetCount(), 0);
}

TEST_F(PartReleaseDocOpen, ShapesBecomeElementsOnlyWhenTheirPrimitivesJoin) {
    struct Case {
        const char* name;
        std::vector<drawPrim::Prim*> prims;
        bool laser;
        int type; // 0 none, else the element type
    };
    auto line = [](double a, double b, double c, double d) {
        return static_cast<drawPrim::Prim*>(new drawPrim::Line(a, b, c, d));
    };
    Case cases[] = {
        {"a square",
         {line(0, 0, 1, 0), line(1, 0, 1, 1), line(1, 1, 0, 1), line(0, 1, 0, 0)},
         false,
         kBoundaryType},
        {"a laser cut", {line(0, 0, 1, 0), line(1, 0, 1, 1)}, true, kPathType},
        {"a ring", {new drawPrim::Circ(0, 0, 5), new drawPrim::Circ(0, 0, 8)}, false, kPathType},
        {"the second touches neither end", {line(0, 0, 1, 0), line(2, 0, 2, 1)}, false, 0},
        {"a later line breaks the chain",
         {line(0, 0, 1, 0), line(1, 0, 1, 1), line(5, 5, 6, 6)},
         false,
         0},
        {"a circle and a line", {new drawPrim::Circ(0, 0, 1), line(1, 0, 2, 0)}, false, 0},
    };
    for (Case& c : cases) {
        GCodePrims shape;
        for (drawPrim::Prim* p : c.prims)
            shape.AddPrim(p);
        std::unique_ptr<Element> element(CPartReleaseDoc::MakeElement(shape, c.laser));
        if (c.type == 0) {
            EXPECT_EQ(element, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(element->GetType(), c.type) << c.name;
        if (std::string(c.name) == "a ring") {
            EXPECT_NEAR(static_cast<Path&>(*element).GetWidth(), 3, 1e-6);
        }
    }
}

} // namespace

namespace {

class PartReleaseDocPrompt : public prtest::PartReleaseTest {};

TEST_F(PartReleaseDocPrompt, TheOpenPromptTakesGcodeAndOffersTheConversionOfNcFiles) {
    inst->setUser("Nesting\\Configuration", "NC file extension", ".NCP");
    app->m_strCurDir = "C:\\KTV9R\\INP\\";
    for (const char* name : {"a.GcD", "a.ncp", "a", "a.dxf"})
        write(std::string(kInp) + name, "G92X1.Y1.\n");
    std::string name;
    host.files = {std::string(kInp) + "a.GcD"};
    EXPECT_TRUE(app->PromptProgramFileName(name, kOpenTitleId, 0x1004, true));
    EXPECT_EQ(name, std::string(kInp) + "a.GcD");
    ASSERT_EQ(host.prompts.size(), 1u);
    const FilePrompt& open = host.prompts[0];
    EXPECT_TRUE(open.open);
    EXPECT_EQ(open.title, "Select");
    EXPECT_EQ(open.filter, "Gcode files (*.GCD)|*.GCD|NC files (*.NCP)|*.NCP||");
    EXPECT_EQ(open.defaultExt, "NCP");
    EXPECT_EQ(open.initialFolder, "C:\\KTV9R\\INP\\");
    EXPECT_EQ(open.flags, 0x100Cu);

    // An NC file and a name without extension: the conversion question. No: nothing.
    const std::string question =
        "NC file needs to be transferred to GCD/GMT file before you can assign Last Hit.\nDo you "
        "want to create GCD/GMT file?\nPress Yes to continue and select the path for the GCD/GMT "
        "file, otherwise press No. ";
    for (const char* file : {"a.ncp", "a"}) {
        sink->clear();
        host.files = {std::string(kInp) + file};
        sink->script(notice::kIdNo);
        EXPECT_FALSE(app->PromptProgramFileName(name, kOpenTitleId, 0x1004, true)) << file;
        EXPECT_EQ(shown(), std::vector<std::string>{question}) << file;
    }
    // Yes: the save prompt, then the conversion, which the stand-in refuses: nothing.
    sink->clear();
    host.prompts.clear();
    host.files = {std::string(kInp) + "a.ncp", std::string(kInp) + "conv.gcd"};
    sink->script(notice::kIdYes);
    EXPECT_FALSE(app->PromptProgramFileName(name, kOpenTitleId, 0x1004, true));
    ASSERT_EQ(host.prompts.size(), 2u);
    EXPECT_FALSE(host.prompts[1].open);
    EXPECT_EQ(host.prompts[1].title, "Save GCD/GMT file");
    EXPECT_EQ(host.prompts[1].defaultExt, "gcd");
    EXPECT_EQ(host.prompts[1].initialName, std::string(kInp) + "a.ncp");
    EXPECT_EQ(host.prompts[1].flags, 0x806u);
    EXPECT_EQ(shown().back(),
              "Part file conversion is not available.\n" + std::string(kInp) + "a.ncp");
    EXPECT_EQ(CurrentProcessState().fileListMode, 0);

    // Another extension: nothing, no message.
    sink->clear();
    host.files = {std::string(kInp) + "a.dxf"};
    EXPECT_FALSE(app->PromptProgramFileName(name, kOpenTitleId, 0x1004, true));
    EXPECT_TRUE(sink->records().empty());
}

TEST_F(PartReleaseDocPrompt, RotationSavesTheAngleItLeavesAndShowsTheOtherOne) {
    startAs(5);
    host.angles = {1};
    ASSERT_EQ(app->OpenDocumentFile(kLinkE), &app->GetDocument());
    CPartReleaseDoc& doc = app->GetDocument();
    EXPECT_TRUE(CPartReleaseDoc::CanRotate());
    doc.SetModifiedFlag(true);
    host.angles = {3};
    sink->script(notice::kIdYes);
    app->OnPartsRotation();
    EXPECT_EQ(shown().back(), "Save change to this angle data?");
    const ProcessState& st = CurrentProcessState();
    EXPECT_EQ(st.angleIndex, 3);
    EXPECT_TRUE(st.angleDataSaved);
    EXPECT_TRUE(st.angleMode);
    EXPECT_EQ(doc.GetPathName(), work(3));
    EXPECT_EQ(host.titles.back(), "Last Hit Assignment: C:\\KTV9R\\INP\\LINK-E.GCD (180)");
    // The work files never stay in the recent-file list.
    EXPECT_EQ(CurrentRecentFiles().GetEntries(), std::vector<std::string>{kLinkE});

    // Cancel in the dialog: nothing changes.
    host.angles = {0};
    app->OnPartsRotation();
    EXPECT_EQ(st.angleIndex, 3);
}

} // namespace
