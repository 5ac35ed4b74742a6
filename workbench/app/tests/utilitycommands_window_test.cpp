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
#include "outside/sptimport/sptimport.h"
#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

namespace {

using namespace workbench;

class UtilityCommandsTest : public shelltest::ShellFixture {
  protected:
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

} // namespace
