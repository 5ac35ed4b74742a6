// The Print command of the Nesting program's main window on the sample installation: the sample
// job loaded from its parts-entry file, printed through the real PagePrint (its PDF read back)
// with the listing against its golden file, and the program closed.
#include "workbench/app/tests/shellfixture.h"

#include "workbench/entry/entrycommands.h"
#include "workbench/entry/printout.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/ui/uitest.h"
#include "testsupport/pdftext.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

class PrintoutWindowTest : public shelltest::ShellFixture {
  protected:
    void TearDown() override {
        SetPrintoutDate("");
        ShellFixture::TearDown();
    }
};

std::string sampleListingGolden() {
    std::ifstream in(std::string(NST_SOURCE_DIR) +
                         "/workbench/entry/tests/golden/printout/sample-job1.txt",
                     std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PrintoutWindowTest, SampleJobLoadedPrintedAndClosed) {
    open();
    SetPrintoutDate("07/04/26");
    inst->linkProgram(testsupport::builtProgram("PagePrint"));
    sink.script(notice::kIdYes);
    frame->dispatchCommand(kCmdNew);
    ASSERT_EQ(CurrentParts().count, 0);
    uitest::Driver driver;
    chooseFile(driver, inst->folder("FMS_INP"), "JOB1.mrp");
    frame->dispatchCommand(32786);
    EXPECT_EQ(driver.pending(), 0u);
    ASSERT_GT(CurrentParts().count, 0);
    EXPECT_TRUE(IsEntryCommandEnabled(kCmdPrint, frame->view().enablingState()));

    sink.clear();
    frame->dispatchCommand(kCmdPrint);
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    std::string bytes = inst->readFile(inst->folder("FMS_TEMP") + "NstPrint.txt");
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    EXPECT_EQ(text, sampleListingGolden());
    const std::string pdf = inst->host(inst->folder("FMS_TEMP")) + "/NstPrint.pdf";
    const std::string printed = testsupport::PdfText(pdf);
    EXPECT_NE(printed.find("PARTS ENTRY LIST"), std::string::npos) << printed;
    EXPECT_NE(printed.find("DATE: 07/04/26"), std::string::npos) << printed;
    EXPECT_NE(printed.find("PAGE: 1"), std::string::npos)
        << printed; // pdftotext closes up the blanks
    EXPECT_NE(printed.find("PLATE-A"), std::string::npos) << printed;

    frame->dispatchCommand(kCmdExit);
    EXPECT_TRUE(frame->closed());
}

} // namespace
