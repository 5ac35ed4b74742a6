// The utility commands of the Nesting program's menus on the sample installation: the maker's
// outside dialogs (stand-ins that say they are not here), the drawing-program refusal, the NC file
// conversion's work folders, Edit Current TCF without a registered TCF, the part remover's
// parameters with each KZ type, and help.
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/entrycommands.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/staging.h"
#include "workbench/entry/utilitycommands.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "extlibs/armparam/armparamdlg.h"
#include "outside/autocamlib/autocamlib.h"
#include "outside/sptimport/sptimport.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

using namespace workbench;

class UtilityCommandsTest : public shelltest::ShellFixture {
  protected:
    void TearDown() override {
        SetAutoToolingConfigSource(nullptr);
        shelltest::ShellFixture::TearDown();
    }
    void setByte(const std::string& file, std::size_t offset, char value) {
        const std::string path = inst->folder("FMS_DATA") + file;
        std::string bytes = inst->readFile(path);
        bytes[offset] = value;
        inst->writeFile(path, bytes);
    }
};

TEST_F(UtilityCommandsTest, OutsideDialogsAndHelp) {
    open();
    struct Case {
        int id;
        const char* text;
        bool refusedWhileDrawing;
    };
    const Case cases[] = {
        {32816, "SysTools is not available here.", true},
        {32827, kSptImportNotAvailable, true},
        {32834, "StartToolEnrollDlg is not available here.", true},
        {32835, "StartMcodeRegisterDlg is not available here.", true},
        {32837, "ShearRectSwap_Dlg is not available here.", true},
        {kCmdHelpTopics, "Help Topics is not available here.", false},
    };
    for (const Case& c : cases) {
        sink.clear();
        frame->dispatchCommand(c.id);
        EXPECT_EQ(sink.texts(), std::vector<std::string>{c.text}) << c.id;
        DrawingWindowOpen() = true;
        sink.clear();
        frame->dispatchCommand(c.id);
        DrawingWindowOpen() = false;
        EXPECT_EQ(sink.texts(),
                  std::vector<std::string>{c.refusedWhileDrawing
                                               ? "Drawing window is open. \nPlease close drawing "
                                                 "window first. "
                                               : c.text})
            << c.id;
    }
    // Help leaves the program folder current.
    EXPECT_TRUE(entry::equalsNoCase(winpath::currentFolder(), inst->folder("FMS_BIN")) ||
                entry::equalsNoCase(winpath::currentFolder() + "\\", inst->folder("FMS_BIN")))
        << winpath::currentFolder();
    // F1 is help as well; the importer of QM540G makes the work folders first.
    sink.clear();
    frame->dispatchCommand(57670);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{"Help Topics is not available here."});
    for (const char* name : {"~SYS", "~NC", "~STORDEX"})
        std::filesystem::remove_all(inst->host(WorkBaseFolder() + name));
    sink.clear();
    EXPECT_TRUE(RunUtilityCommand(32826, &frame->view(), nullptr));
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kSptImportNotAvailable});
    EXPECT_TRUE(winpath::isFolder(WorkBaseFolder() + "~STORDEX"));
}

TEST_F(UtilityCommandsTest, NcConversionMakesTheWorkFoldersFirst) {
    open();
    for (const char* name : {"~SYS", "~NC", "~STORDEX"})
        std::filesystem::remove_all(inst->host(WorkBaseFolder() + name));
    bool foldersThere = false;
    EXPECT_TRUE(RunUtilityCommand(32801, &frame->view(), [&] {
        foldersThere = winpath::isFolder(WorkBaseFolder() + "~NC");
    }));
    EXPECT_TRUE(foldersThere);
    EXPECT_FALSE(RunUtilityCommand(32836, &frame->view(), nullptr));
}

TEST_F(UtilityCommandsTest, EditCurrentTcfWithoutARegisteredTcf) {
    open();
    sink.script(notice::kIdYes); // a stored configuration may be asked for
    sink.clear();
    EXPECT_EQ(EditCurrentTcf(), 0);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back(),
              "No TCF file for this material type and thickness is registered under the current "
              "machine.\nPlease register a TCF file through the Edit TCF File List button in the "
              "Nesting Configuration.\n");
}

// What the tooling editor was asked to open: the TCF and the laser flag.
std::vector<std::pair<std::string, int>>& toolingEdits() {
    static std::vector<std::pair<std::string, int>> edits;
    return edits;
}

int recordToolingEdit(const char* path, int laser) {
    toolingEdits().emplace_back(path, laser);
    return 0;
}

TEST_F(UtilityCommandsTest, EditCurrentTcfOpensTheRegisteredTcfOfTheFirstLine) {
    open();
    ASSERT_GT(RegularParts().count, 0);
    const NsPartsRecord& first = RegularParts()[0].record;
    // The list compares the material's first six characters; a line whose limit lies below the
    // first line's thickness is passed over, the next one of that material taken.
    const std::string material = nsfield::str(first.material).substr(0, 6);
    const std::string list = "C:\\KTV9R\\PERM\\" + NsCurMachineName() + ".TcfL";
    inst->writeFile(list, "Material,Sub,Thickness,TCF file\r\n" + material + ",-," +
                              std::to_string(first.thickness - 1) + ",C:\\TCF\\THIN.tcf\r\n" +
                              material + ",-," + std::to_string(first.thickness) +
                              ",C:\\TCF\\RIGHT.tcf\r\n");
    SetAutoToolingConfigSource(recordToolingEdit);
    toolingEdits().clear();
    struct Case {
        int mode;  // the nesting mode: 1 punch, 2 laser
        bool menu; // through the Configuration menu's command, else called directly
        int edits; // editor starts
        int laser; // the laser flag it was given
    };
    // The menu command is enabled in laser mode only.
    const Case cases[] = {{2, true, 1, 1}, {1, false, 1, 0}, {1, true, 0, 0}};
    for (const Case& c : cases) {
        WorkbenchEntrySettings().nestingMode = c.mode;
        toolingEdits().clear();
        sink.clear();
        if (c.menu)
            frame->dispatchCommand(32838);
        else
            EXPECT_EQ(EditCurrentTcf(), 1);
        ASSERT_EQ(toolingEdits().size(), static_cast<std::size_t>(c.edits)) << c.mode << c.menu;
        if (c.edits) {
            EXPECT_EQ(toolingEdits()[0].first, "C:\\TCF\\RIGHT.tcf");
            EXPECT_EQ(toolingEdits()[0].second, c.laser);
        }
        for (const std::string& text : sink.texts())
            EXPECT_EQ(text.find("No TCF file"), std::string::npos) << text;
    }
    // A thickness above every limit of the list: the message, no editor.
    RegularParts()[0].record.thickness = first.thickness + 1;
    WorkbenchEntrySettings().nestingMode = 2;
    toolingEdits().clear();
    sink.clear();
    EXPECT_EQ(EditCurrentTcf(), 0);
    EXPECT_TRUE(toolingEdits().empty());
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().back().rfind("No TCF file for this material type and thickness", 0), 0u);
}

TEST_F(UtilityCommandsTest, PartRemoverParametersTakeTheTemplateOfTheirType) {
    setByte("NSTSETUP.DAT", offsetof(NsSetupRecord, unloader), 5);
    open();
    // No parameter file yet and no template: both said, nothing edited.
    std::filesystem::remove(inst->host("C:\\KTV9R\\PERM\\M1.kzp"));
    setByte("FNCONF.DAT", offsetof(NsFnConfRecord, kz_type), 2);
    frame->dispatchCommand(32832);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"File does not exist. \nC:\\KTV9R\\PERM\\M1.KZP ",
                                        "File open error\nKZ parameter template file not found"}));
    // Type 2 takes the L template; the editor opens without a parameter file.
    inst->writeFile(inst->folder("FMS_DATA") + "KZ_L_V2_TEMPLATE.DAT",
                    "Xhome:\r\n4000\r\nSuctionCup:\r\n1\r\n1, 2, 3\r\nKzType:\r\n2\r\n");
    sink.clear();
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "KZ/KZUL Parameter Setup");
        w.screenshot("nesting-kz-parameters-l");
        w.click(ui::kIdCancel);
    });
    frame->dispatchCommand(32832);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_FALSE(sink.texts().empty());
    EXPECT_EQ(sink.texts().front(), "File does not exist. \nC:\\KTV9R\\PERM\\M1.KZP ");
}

TEST_F(UtilityCommandsTest, PartRemoverEditorIsOpenedForTheKzTypeOfTheConfiguration) {
    setByte("NSTSETUP.DAT", offsetof(NsSetupRecord, unloader), 5);
    open();
    // Each template has an X Home of its own, so the editor's Default shows which one it was
    // handed; a parameter file whose "KzType:" differs from the type the editor was opened for
    // (or lacks one, for a type other than 0) makes the editor say so before it opens.
    const std::string data = inst->folder("FMS_DATA");
    struct Template {
        const char* name;
        const char* xhome;
    };
    for (const Template& t :
         {Template{"KZ_P_V1_TEMPLATE.DAT", "1111"}, Template{"KZ_P_V2_TEMPLATE.DAT", "2222"},
          Template{"KZ_L_V2_TEMPLATE.DAT", "3333"}})
        inst->writeFile(data + t.name, std::string("Xhome:\r\n") + t.xhome + "\r\n");
    const std::string kzp = "C:\\KTV9R\\PERM\\M1.kzp";
    const std::string parameters = inst->readFile(kzp);
    ASSERT_EQ(parameters.find("KzType:"), std::string::npos);
    const std::string mismatch = "Existing parameter does not match the current KZ type.\nPlease "
                                 "click Default button to reset your parameter then enter "
                                 "appropriate values.";
    struct Case {
        char kzType;          // FNCONF.DAT's kz_type
        const char* fileType; // the parameter file's "KzType:" value; nullptr: none
        const char* xhome;    // the X Home of the template behind Default
        bool mismatch;
    };
    const Case cases[] = {
        {2, "2", "3333", false}, {2, "1", "3333", true},      {2, nullptr, "3333", true},
        {1, "1", "2222", false}, {1, "2", "2222", true},      {0, nullptr, "1111", false},
        {3, "0", "1111", false}, {3, nullptr, "1111", false},
    };
    uitest::Driver driver;
    for (const Case& c : cases) {
        const std::string label =
            std::to_string(int{c.kzType}) + "/" + (c.fileType ? c.fileType : "none");
        inst->writeFile(kzp,
                        parameters + (c.fileType ? std::string("KzType:\r\n") + c.fileType + "\r\n"
                                                 : std::string()));
        setByte("FNCONF.DAT", offsetof(NsFnConfRecord, kz_type), c.kzType);
        std::string xhome;
        driver.then([&](uitest::Opened& w) {
            EXPECT_EQ(w.caption(), "KZ/KZUL Parameter Setup");
            w.click(kIdcArmDefault);
            xhome = w.item(kIdcArmXHome).text();
            w.click(ui::kIdCancel);
        });
        sink.clear();
        frame->dispatchCommand(32832);
        EXPECT_EQ(driver.pending(), 0u) << label;
        EXPECT_EQ(xhome.rfind(c.xhome, 0), 0u) << label << ": " << xhome;
        EXPECT_EQ(sink.texts(),
                  c.mismatch ? std::vector<std::string>{mismatch} : std::vector<std::string>{})
            << label;
    }
}

} // namespace
