// The pattern plot with the real simulator: two selected punch patterns of the sample
// installation (the sample's LINK-E and PLATE-A programs) are plotted one after the other, each
// into a PDF of its own in the print folder.
#include "datamanager/main/tests/planfixture.h"

#include "platform/nstsettings/nstsettings.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/schedulefiles.h"
#include "testsupport/pdftext.h"

namespace {

using namespace plantest;
using namespace nstplan;

// Builds two patterns in the output folder by pairing a default .SCH with a sample part's .GCD and
// .GMT, then selects both in the dialog and sends one plot command. The time zone and the
// offscreen display are set before the configuration is read, and the library state is reset at
// the start and the end so that it does not carry over between tests.
TEST(PatternPlot, EachPatternPrintsItsOwnPdf) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    testsupport::RecordingSink sink;
    testsupport::ScopedEnv tz("TZ", "UTC");
    testsupport::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    NsResetLibraryState();
    ASSERT_EQ(NsReadConfiguration(), 1);
    inst.linkProgram(testsupport::builtProgram("NcReplay"));
    std::string outFolder;
    if (!NstRegistryGetOutputDir(outFolder) || outFolder.empty())
        outFolder = NsCurrentOutputFolder();
    // The paths below add their own backslash, so a folder ending in one would get two before the
    // file name.
    if (!outFolder.empty() && outFolder.back() == '\\')
        outFolder.pop_back();
    const char* parts[] = {"LINK-E", "PLATE-A"};
    for (const char* part : parts) {
        const std::string name = std::string("PLOT-") + part;
        fixtures::writeSch(inst, outFolder, name, fixtures::schBytes(fixtures::SchDesc()),
                           utc(2026, 12, 1));
        inst.writeFile(outFolder + "\\" + name + ".GCD",
                       inst.readFile(std::string("C:\\KTV9R\\INP\\") + part + ".GCD"));
        inst.writeFile(outFolder + "\\" + name + ".GMT",
                       inst.readFile(std::string("C:\\KTV9R\\INP\\") + part + ".GMT"));
    }
    ProgramFolder bin(inst.folder("FMS_BIN"));
    FakeHost host;
    MainDialogCore d(host, {});
    d.OnInitDialog();
    // Rows count from 1, so 0 is free to mean that no PLOT- row was found.
    int first = 0;
    for (int r = 1; r <= d.state().listedCount; ++r) {
        const std::string name = host.grid().text(r, kColName);
        if (name.rfind("PLOT-", 0) == 0) {
            host.grid().setRowSelected(r, true);
            first = first ? first : r;
        } else {
            // Clears any row the dialog may have selected itself, so that the command gets exactly
            // the two patterns.
            host.grid().setRowSelected(r, false);
        }
    }
    ASSERT_NE(first, 0);
    ASSERT_EQ(host.grid().selectedRows().size(), 2u);
    d.OnCommand(kCmdPatternPlot);
    EXPECT_FALSE(d.Busy()); // both were waited for
    EXPECT_TRUE(sink.records().empty());
    for (const char* part : parts) {
        const std::string pdf =
            inst.host(inst.folder("FMS_TEMP")) + "/PLOT-" + std::string(part) + ".pdf";
        ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
        EXPECT_GE(testsupport::ReadPdfInfo(pdf).pages, 1);
        // The name in the text shows that the PDF holds its own pattern and not the other one,
        // which existence and page count cannot tell.
        EXPECT_NE(testsupport::PdfText(pdf).find("PLOT-" + std::string(part)), std::string::npos);
    }
    NsResetLibraryState();
}

} // namespace
