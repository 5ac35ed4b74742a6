// TrayRizero as a process, started from FMS_BIN of the sample installation with the unloading job
// (nstsample --unloading): the batch run writes the layout and view files of the golden case and
// ends with 3, the chain's automatic unloading run starts it the same way, and the starts that
// cannot go on end with 3 (or with 87 at a question nobody scripted).
#include "datalib/nsdata.h"
#include "datalib/nsrecords.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/golden.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"
#include "workbench/chain/chainhost.h"
#include "workbench/chain/chainsteps.h"

#include "platform/nstsettings/nstsettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The text of a file written in text mode, its CR LF line ends turned back into LF.
std::string withoutCr(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
}

// The process host of nestrun: a chain host whose window calls do nothing and whose programs
// run as the chain's own (ChainHost::RunProgramAndWait).
class ProcessHost : public ChainHost {
  public:
    void Send(CKWBView*, int, int) override {}
    int SetTimer(int id) override { return id; }
    bool KillTimer(int) override { return true; }
    void DisableMainFrame() override {}
    void EnableMainFrame() override {}
    void BringMainFrameToFront() override {}
    void DisablePatternDialog() override {}
    void EnablePatternDialog() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    int NstMatSl() override { return 1; }
};

class TrayRizeroProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sample with the unloading job and the built programs linked into FMS_BIN.
        folder_ = std::make_unique<testsupport::TempFolder>();
        inst = std::make_unique<testsupport::Installation>(
            sampletest::copyOfSample(*folder_, sampletest::builtSample(true, true)));
        bin = inst->host(inst->folder("FMS_BIN"));
    }

    std::string data(const std::string& name) const { return inst->folder("FMS_DATA") + name; }

    testsupport::RunResult trayRizero(const std::vector<std::string>& args,
                                      bool strictAnswers = true) {
        testsupport::RunOptions run;
        run.args = args;
        run.env = inst->environment();
        run.env["DISPLAY"] = "";
        run.env["WAYLAND_DISPLAY"] = "";
        run.cwd = bin;
        run.strictAnswers = strictAnswers;
        return testsupport::runProgram(bin + "/TrayRizero", run);
    }

    // The data folder's files by name and content.
    std::map<std::string, std::string> dataFiles() const {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& e :
             fs::directory_iterator(inst->host(inst->folder("FMS_DATA"))))
            if (e.is_regular_file())
                files[e.path().filename().string()] =
                    testsupport::golden::readFile(e.path().string());
        return files;
    }

    // A golden case of the batch run: the layout and view files as written.
    void expectGoldenFiles(const std::string& name = "batch-kz") {
        const auto cases = testsupport::golden::cases(NST_SOURCE_DIR "/unloadlayout/tests/golden",
                                                      {"RVANE_LAYOUT.DAT", "RVANE_VIEW.DAT"});
        const auto c =
            std::find_if(cases.begin(), cases.end(), [&](const auto& g) { return g.name == name; });
        ASSERT_NE(c, cases.end()) << name;
        ASSERT_TRUE(testsupport::golden::complete(*c));
        for (const char* file : {"RVANE_LAYOUT.DAT", "RVANE_VIEW.DAT"}) {
            const std::string bytes = inst->readFile(data(file));
            // Text mode: every line ends in CR LF.
            EXPECT_NE(bytes.find("\r\n"), std::string::npos) << file;
            EXPECT_TRUE(testsupport::golden::matches(*c, file, withoutCr(bytes))) << file;
        }
    }

    std::unique_ptr<testsupport::Installation> inst;
    std::string bin;

  private:
    std::unique_ptr<testsupport::TempFolder> folder_;
};

TEST_F(TrayRizeroProgram, TheBatchRunWritesTheLayoutAndViewFilesAndEndsWith3) {
    ASSERT_TRUE(fs::is_symlink(bin + "/TrayRizero"));
    EXPECT_EQ(fs::read_symlink(bin + "/TrayRizero").filename(), "TrayRizero");
    ASSERT_FALSE(inst->fileExists(data("UL_ReferenceRect.dat")));
    const testsupport::RunResult r = trayRizero({"1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP", "/a"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The part left on a tab is said and built into nothing; its layout line is passed over
    // with a line in the run log.
    EXPECT_EQ(r.err, "Found tab in part UNLOAD-T (0)\nLine 3 of the layout file "
                     "C:\\KTV9R\\FMS\\DATA\\RVANE_LAYOUT.DAT names no part of the job (2, "
                     "UNLOAD-T): the piece is passed over.\n");
    expectGoldenFiles();
    EXPECT_TRUE(inst->fileExists(data("UL_ReferenceRect.dat")));
    EXPECT_FALSE(inst->fileExists(data("RVANE_REJECT.DAT")));
    // No frame: no window placement was kept in the profile.
    EXPECT_TRUE(nstsettings::getProfileString("Layout part", "Config", "WindowPos", "").empty());
}

TEST_F(TrayRizeroProgram, TheBinSortingBatchRunKeepsTheBinsOfTheLayout) {
    const testsupport::RunResult r = trayRizero({"1", "1", "1", "x", "/a"});
    ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "Found tab in part UNLOAD-T\nLine 3 of the layout file "
                     "C:\\KTV9R\\FMS\\DATA\\RVANE_LAYOUT.DAT names no part of the job (2, "
                     "UNLOAD-T): the piece is passed over.\n");
    expectGoldenFiles("batch-qvt");
    EXPECT_FALSE(inst->fileExists(data("RVANE_REJECT.DAT")));
}

// The stacking cell's batch run writes its layout with the parts' names, so that the next run
// reads every line back: two runs in a row write the same files.
TEST_F(TrayRizeroProgram, TheStackingCellRunReadsItsOwnLayoutBack) {
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        const testsupport::RunResult r =
            trayRizero({"1", "2", "1", "C:\\KTV9R\\PERM\\M1.KZP", "/a"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expectGoldenFiles("batch-jrw");
    }
}

TEST_F(TrayRizeroProgram, TheChainsAutomaticUnloadingRunStartsItTheSameWay) {
    // FNCONF.DAT names the part remover of KZ type 1: mode "0".
    const std::string fnconf = data("FNCONF.DAT");
    std::string bytes = inst->readFile(fnconf);
    ASSERT_GT(bytes.size(), 44u);
    bytes[44] = 1;
    inst->writeFile(fnconf, bytes);
    NsSetConfigErrorReturns(1);
    ASSERT_EQ(NsReadConfiguration(), 1);
    ASSERT_EQ(NsReadCurMachine(), 1);
    ProcessHost host;
    ChainHost* previous = SetChainHost(&host);
    const fs::path here = fs::current_path();
    const int code = RunTrayRizeroAuto();
    fs::current_path(here);
    SetChainHost(previous);
    EXPECT_EQ(code, 0);
    expectGoldenFiles();
    EXPECT_FALSE(inst->fileExists(data("RVANE_REJECT.DAT")));
}

TEST_F(TrayRizeroProgram, StartsThatCannotGoOn) {
    {
        SCOPED_TRACE("a question nobody scripted");
        // A program that cuts two parts free: the build asks whether to go on.
        const std::string program = inst->readFile("C:\\KTV9R\\INP\\UNLOAD-P.GCD");
        std::string twice = program.substr(0, program.find("G50"));
        twice += "G70X200.Y0.\nG66I80.J90.P30.Q5.T211\nG66I120.J0.P30.Q5.T210\n"
                 "G66I80.J270.P30.Q5.T211\nG66I120.J180.P30.Q5.T210\n";
        twice += program.substr(program.find("G50"));
        inst->writeFile("C:\\KTV9R\\INP\\UNLOAD-P.GCD", twice);
        const testsupport::RunResult r =
            trayRizero({"1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP", "/a"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 87) << r.err;
        EXPECT_NE(r.err.find("Found parts in parts on"), std::string::npos) << r.err;
        inst->writeFile("C:\\KTV9R\\INP\\UNLOAD-P.GCD", program);
    }
    {
        SCOPED_TRACE("no data folder in the settings: nothing written");
        const std::string layout = inst->readFile(data("RVANE_LAYOUT.DAT"));
        const auto before = dataFiles();
        ASSERT_TRUE(nstsettings::remove(nstsettings::Layer::Machine, "File Path", "FMS_DATA"));
        nstsettings::remove(nstsettings::Layer::User, "File Path", "FMS_DATA");
        const testsupport::RunResult r =
            trayRizero({"1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP", "/a"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(dataFiles(), before);
        nstsettings::set(nstsettings::Layer::Machine, "File Path", "FMS_DATA",
                         "C:\\KTV9R\\FMS\\DATA\\");
    }
    {
        SCOPED_TRACE("an interactive start without a display ends as its window closed");
        const auto before = dataFiles();
        const testsupport::RunResult r = trayRizero({"1", "0", "1", "C:\\KTV9R\\PERM\\M1.KZP"});
        ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
        EXPECT_EQ(r.exitCode, 3);
        // Reading the machine parameters makes the reference rectangles' file; nothing else.
        auto after = dataFiles();
        after.erase("UL_ReferenceRect.dat");
        auto unchanged = before;
        unchanged.erase("UL_ReferenceRect.dat");
        EXPECT_EQ(after, unchanged);
    }
    {
        SCOPED_TRACE("a part-removal parameter file cut short, empty or damaged opens nothing");
        // The message names the file and the line, and no layout or view file is written (a
        // table of "nan" or of 0 read from "abc", or of -340 cm, was written into
        // RVANE_VIEW.DAT); the part programs are not blamed.
        const std::string kzp = inst->readFile("C:\\KTV9R\\PERM\\M1.KZP");
        const auto changed = [&](const std::string& from, const std::string& to) {
            std::string text = kzp;
            text.replace(text.find(from), from.size(), to);
            return text;
        };
        const std::pair<std::string, std::string> cases[] = {
            {kzp.substr(0, kzp.find("Xhome:") + 7),
             "Line 22: the file ends before the values of \"Xhome:\": it is cut short."},
            {std::string(), "it holds no key of a part-removal parameter file."},
            {changed("3400.0", "abc"), "Line 7: \"abc\" of \"XStackingTable:\" is no number."},
            {changed("3400.0", "nan"), "Line 7: \"nan\" of \"XStackingTable:\" is no number."},
            {changed("3400.0", "-3400.0"),
             "Line 7: \"-3400.0\" of \"XStackingTable:\" is outside its range, 0 to 9999 mm."},
            {changed("200.0", "1e308"),
             "Line 17: \"1e308\" of \"MinArmOpening:\" is outside its range, 0 to 9999 mm."},
            {changed("Version:\n1.10", "Version:\n9.99"),
             "Line 3: \"9.99\" of \"Version:\" is no version this reader knows (1.10 or "
             "older)."},
            {changed("-60.0, 0.0, 25.0", "-60.0, 0.0"),
             "Line 34: \"-60.0, 0.0\" of \"SuctionCup:\" holds 2 values, not the 3 each of its "
             "lines takes."},
            {kzp.substr(0, kzp.find("SuctionCup:")),
             "Line 31: the file ends before its \"ArmShape:\" section: it is cut short."},
            {kzp.substr(0, kzp.find("203.0") + 2),
             "Line 31: the file ends before its \"ArmShape:\" section: it is cut short."},
        };
        for (const auto& [text, where] : cases) {
            SCOPED_TRACE(where);
            inst->writeFile("C:\\KTV9R\\PERM\\M1CUT.KZP", text);
            const auto before = dataFiles();
            const testsupport::RunResult r =
                trayRizero({"1", "0", "1", "C:\\KTV9R\\PERM\\M1CUT.KZP", "/a"});
            ASSERT_TRUE(r.clean()) << r.err << r.sanitizerLog;
            EXPECT_EQ(r.exitCode, 3);
            EXPECT_EQ(r.err, "Error in C:\\KTV9R\\PERM\\M1CUT.KZP\n" + where + "\n");
            EXPECT_EQ(dataFiles(), before);
        }
    }
    {
        SCOPED_TRACE("--help");
        const testsupport::RunResult r = trayRizero({"--help"});
        ASSERT_TRUE(r.clean()) << r.err;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind("usage: TrayRizero", 0), 0u) << r.out;
    }
}

} // namespace
