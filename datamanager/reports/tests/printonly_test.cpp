// NstPlan started with "PrintOnly" in an installation whose last run was a schedule run: it prints
// the schedule's production schedule and ends with 1 at once; PagePrint, started and not waited
// for, writes the PDF, whose text reads back.
#include "datamanager/reports/tests/reportfixture.h"

#include "testsupport/pdftext.h"
#include "testsupport/processrunner.h"

namespace {

using namespace reporttest;

class PrintOnlyRun : public ReportTest {};

TEST_F(PrintOnlyRun, TheScheduleIsPrintedAndTheProgramEnds) {
    fixtures::SchDesc desc;
    desc.punchSeconds = 300;
    schFile(kOut, "A", desc, {partRecord("C:\\PARTS\\BRACKET.GCD", "BR-100", 4, 1, 1, 300, 200)});
    fixtures::MachineDesc m;
    m.tools = {usedTool(1, 'A', "RO", 10, 0, 5)};
    gmtFile(kOut, "A", m);
    schedule("WEEK1", {"A"});
    inst.linkProgram(testsupport::builtProgram("PagePrint"));

    testsupport::RunOptions run;
    run.args = {"PrintOnly"};
    run.env = inst.environment();
    run.env["QT_QPA_PLATFORM"] = "offscreen";
    run.cwd = inst.host(inst.folder("FMS_BIN"));
    run.timeoutSeconds = 120;
    const testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("NstPlan"), run);
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 1) << r.err;

    // PagePrint runs on after NstPlan ended.
    const std::string pdf = inst.host(inst.folder("FMS_TEMP")) + "/nstprint.pdf";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!std::filesystem::exists(pdf) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // A moment for the rename to be the last thing PagePrint did.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string text = testsupport::PdfText(pdf);
    EXPECT_NE(text.find("P R O D U C T I O N   S C H E D U L E"), std::string::npos) << text;
    EXPECT_NE(text.find("Schedule name     : WEEK1"), std::string::npos) << text;
    // pdftotext -layout works the columns out again, so other gaps may come back wider or
    // narrower: the parts list is there.
    EXPECT_NE(text.find("BRACKET.GCD"), std::string::npos) << text;
    EXPECT_NE(text.find("BR-100"), std::string::npos);
}

} // namespace
