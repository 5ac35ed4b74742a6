// The arm parameter dialog through the library's exports, offscreen: its controls and labels
// (with a screenshot), Save enabled by a change, Default with and without a template, the type
// check, a write-protected file, Cancel, and the file's KZ type.
#include "extlibs/armparam/armparam.h"
#include "extlibs/armparam/armparamdlg.h"

#include "platform/ui/uitest.h"
#include "platform/winpath/winpath.h"
#include "testsupport/fixtures/kzpfiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the exports against files in a test installation and plays the user through a driver. Each
// dialog step is queued before the export is called, because the export does not return until its
// dialog has ended. Checks inside a step look at the open dialog; those after the call look at the
// return value, the file text and the messages caught by the sink. The template and type tests
// also edit the same file twice, so their second half builds on what the first left on disk or in
// the sink.
const char* const kTypeMismatch =
    "Existing parameter does not match the current KZ type.\nPlease click Default button to "
    "reset your parameter then enter appropriate values.";

class ArmParamDialogTest : public testing::Test {
  protected:
    void SetUp() override { uitest::ensureApplication(); }

    // A parameter file of KZ type `type` (none: no "KzType:" key) with X Home 6000. The type
    // follows the suction cups, in the block the library carries over.
    static std::string cellText(fixtures::KzpCell cell, std::optional<double> type) {
        // The type is taken out of the cell and appended last, behind the cups. KzpWrite drops
        // what stands before "SuctionCup:", so a type placed there would be lost on the first
        // save.
        cell.KzType = std::nullopt;
        fixtures::KzpBuilder b = fixtures::kzpCell(cell);
        if (type)
            b.value("KzType:", *type);
        return b.text();
    }
    void parameterFile(std::optional<double> type) const {
        fixtures::KzpCell cell;
        // Differs from the built-in 6500, which lets a test tell the file's value from the
        // default.
        cell.Xhome = 6000;
        inst.writeFile(kzp, cellText(cell, type));
    }
    // A missing file gives an empty text, so a search in it fails as an ordinary expectation.
    std::string fileText() const { return inst.fileExists(kzp) ? inst.readFile(kzp) : ""; }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    // Only handed to the exports, which turn it into the .kzp name below; the tests do not create
    // this file.
    const std::string mrp = "C:\\JOBS\\plate7.mrp";
    const std::string kzp = "C:\\JOBS\\plate7.kzp";
    const std::string tmpl = "C:\\KTV9R\\FMS\\DATA\\KZ_P_V2_TEMPLATE.DAT";
};

TEST_F(ArmParamDialogTest, TheDialogsControlsAndSaveAfterAChange) {
    parameterFile(1);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(w.caption(), "KZ/KZUL Parameter Setup");
        w.screenshot("arm-parameters");
        // Only X Home is set by parameterFile; the other numbers come from the fixture's cell. The
        // fields show "6000" without the decimal that the file format adds.
        const std::vector<std::string> failures =
            uitest::checkControls(*w.host(), {{kIdcArmXHome, "6000"},
                                              {kIdcArmXWait, "790"},
                                              {kIdcArmXStack, "3286"},
                                              {kIdcArmXPickMin, "90"},
                                              {kIdcArmYbHome, "1230"},
                                              {kIdcArmYaHome, "3"},
                                              {kIdcArmYbPickMax, "1229"},
                                              {kIdcArmMinOpening, "200"},
                                              {kIdcArmXStacking, "3400"},
                                              {kIdcArmYStacking, "1395"},
                                              {ui::kIdOk, "&Save"},
                                              {ui::kIdCancel, "Cancel"},
                                              {kIdcArmDefault, "&Default"}});
        EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
        EXPECT_TRUE(uitest::checkLabels(w.window(),
                                        {"X Home:", "X Wait:", "X stack 0:", "X PickMin:",
                                         "YB Home:", "YA Home:", "YB PickMax:", "Min Arm Opening:",
                                         "X Stacking Size:", "Y Stacking Size:", "mm"})
                        .empty());
        EXPECT_FALSE(w.item(kIdcArmEditFile).visible());
        EXPECT_FALSE(w.item(ui::kIdOk).enabled()) << "Save waits for a change";
        // Raises the change handler, which enables Save and disables "Edit file" even though that
        // button is hidden.
        w.setText(kIdcArmXHome, "6100.5");
        EXPECT_TRUE(w.item(ui::kIdOk).enabled());
        EXPECT_FALSE(w.item(kIdcArmEditFile).enabled());
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(ArmParameter_V2(mrp.c_str(), tmpl.c_str(), 1, nullptr, nullptr), 1);
    EXPECT_TRUE(sink.texts().empty()) << testing::PrintToString(sink.texts());
    const std::string text = fileText();
    // The heading and its value must be adjacent lines, since the reader takes the value from the
    // line after the key.
    EXPECT_NE(text.find("Xhome:\t\t// X Home \r\n6100.5\r\n"), std::string::npos) << text;
    // The old file's cups and type stay.
    EXPECT_NE(text.find("KzType:"), std::string::npos);
    // KzpWrite does not write the type itself, so a 1 here shows that the block behind the cups
    // was carried over.
    EXPECT_EQ(ArmParameter_V2_GetKzType(mrp.c_str()), 1);
}

TEST_F(ArmParamDialogTest, CancelAndOutOfRangeValuesChangeNothing) {
    parameterFile(1);
    const std::string before = fileText();
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        // Just above the upper limit of 9999.
        w.setText(kIdcArmXHome, "10000");
        w.click(ui::kIdOk); // refused: the range is 0 to 9999
        EXPECT_TRUE(w.visible());
        w.click(ui::kIdCancel);
    });
    // Cancel counts as a normal end and returns 1, like Save.
    EXPECT_EQ(ArmParameter_V2(mrp.c_str(), tmpl.c_str(), 1, nullptr, nullptr), 1);
    EXPECT_EQ(fileText(), before);
    // The single message belongs to the refused value; the file's type 1 matches the requested one
    // and adds none.
    ASSERT_EQ(sink.texts().size(), 1u);
}

TEST_F(ArmParamDialogTest, ATypeMismatchIsReportedAndDefaultResets) {
    parameterFile(0);
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        EXPECT_EQ(sink.texts(), std::vector<std::string>{kTypeMismatch});
        // ArmParameter turns the template mode off, so X Home goes from the file's 6000 to the
        // built-in 6500.
        w.click(kIdcArmDefault); // without a template: the built-in values
        EXPECT_EQ(w.item(kIdcArmXHome).text(), "6500");
        EXPECT_TRUE(w.item(ui::kIdOk).enabled());
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(ArmParameter(mrp.c_str()), 1);
    // The field shows "6500", but the file keeps one digit after the point.
    EXPECT_NE(fileText().find("Xhome:\t\t// X Home \r\n6500.0\r\n"), std::string::npos);
    // A file without a type where one is asked for is a mismatch too.
    parameterFile(std::nullopt);
    // Drops the first edit's message, so that the one expected below can only come from the second
    // edit.
    sink.clear();
    ArmParameter_V2_GetKzType(mrp.c_str());
    driver.then([&](uitest::Opened& w) { w.click(ui::kIdCancel); });
    // The file yields -1 and 2 is requested, which is reported although the file holds no type to
    // compare.
    EXPECT_EQ(ArmParameter_V2(mrp.c_str(), tmpl.c_str(), 2, nullptr, nullptr), 1);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kTypeMismatch});
}

TEST_F(ArmParamDialogTest, DefaultInTemplateModeTakesTheTemplateWhole) {
    parameterFile(1);
    // The template differs from the parameter file in X Home, in its cups and in its type, so each
    // can be traced after the save.
    fixtures::KzpCell t;
    t.Xhome = 5000;
    t.cups = {{11, 22, 33}};
    inst.writeFile(tmpl, cellText(t, 2));
    uitest::Driver driver;
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcArmDefault);
        EXPECT_EQ(w.item(kIdcArmXHome).text(), "5000");
        w.click(ui::kIdOk);
    });
    EXPECT_EQ(ArmParameter_V2(mrp.c_str(), tmpl.c_str(), 2, nullptr, nullptr), 1);
    const std::string text = fileText();
    // The dialog shows no cups, so these can only have arrived through the template copy made
    // before the write.
    EXPECT_NE(text.find("11, 22, 33"), std::string::npos) << text;
    EXPECT_EQ(ArmParameter_V2_GetKzType(mrp.c_str()), 2);

    // Without the template: its message, and Save keeps the file's own block.
    std::remove(inst.host(tmpl).c_str());
    // By now the file has type 2 from the first save and matches the request, so no mismatch
    // message joins the one about the template.
    driver.then([&](uitest::Opened& w) {
        w.click(kIdcArmDefault);
        w.click(ui::kIdOk);
    });
    // The first edit asked for type 2 on a file of type 1 and left a mismatch message here.
    sink.clear();
    EXPECT_EQ(ArmParameter_V2(mrp.c_str(), tmpl.c_str(), 2, nullptr, nullptr), 1);
    EXPECT_EQ(sink.texts(),
              std::vector<std::string>{"File open error\nKZ parameter template file not found\n(" +
                                       tmpl + ")"});
    // Default enables Save even when the template cannot be read, and the write then carries over
    // the cups stored by the first save.
    EXPECT_NE(fileText().find("11, 22, 33"), std::string::npos);
}

TEST_F(ArmParamDialogTest, AWriteProtectedFileIsRefusedBeforeTheDialog) {
    parameterFile(1);
    // Clears all write bits, which readOnlyFile detects even when the tests run as a privileged
    // user.
    ASSERT_EQ(::chmod(inst.host(kzp).c_str(), 0444), 0);
    // No driver step is queued, as the call must return before a dialog opens.
    EXPECT_EQ(ArmParameter(mrp.c_str()), 0);
    EXPECT_EQ(sink.texts(), std::vector<std::string>{kzp + "\nwrite permission error!! "});
}

TEST_F(ArmParamDialogTest, TheKzTypeOfAFile) {
    parameterFile(2);
    EXPECT_EQ(ArmParameter_V2_GetKzType(mrp.c_str()), 2);
    parameterFile(std::nullopt);
    // The query before this one found 2, so -1 also shows that the shared record does not keep the
    // earlier type.
    EXPECT_EQ(ArmParameter_V2_GetKzType(mrp.c_str()), -1);
    // The file does not exist; the -1 is the value preset before the read.
    EXPECT_EQ(ArmParameter_V2_GetKzType("C:\\JOBS\\none.mrp"), -1);
    EXPECT_TRUE(sink.texts().empty());
}

} // namespace
