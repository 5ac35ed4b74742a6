// What the tests of PartRelease's application and document share: a copy of the sample
// installation with the unloading set (M1.KZP) and the built programs linked into its program
// folder, a scripted host in place of the window program, a recording message sink and the
// process's start state.
#pragma once

#include "lastpunch/app/prapp.h"
#include "lastpunch/doc/anglefiles.h"
#include "lastpunch/doc/prhost.h"
#include "lastpunch/doc/recentfiles.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/tests/lasthittest.h"

#include "datalib/nsdata.h"
#include "platform/winpath/winpath.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace prtest {

constexpr const char* kInp = "C:\\KTV9R\\INP\\";
constexpr const char* kTemp = "C:\\KTV9R\\FMS\\TEMP\\";
constexpr const char* kKzp = "C:\\KTV9R\\PERM\\M1.KZP";
constexpr const char* kLinkE = "C:\\KTV9R\\INP\\LINK-E.GCD";

// The window program's part, scripted: prompts answered from `files` (an empty text cancels),
// the angle dialog from `angles`, everything else recorded.
class ScriptedHost : public PartReleaseHost {
  public:
    std::deque<std::string> files;
    std::vector<FilePrompt> prompts;
    std::deque<int> angles;
    int angleDialogs = 0;
    std::vector<std::string> titles;
    std::vector<std::string> windowSteps; // "hide", "show", "activate", "refresh"
    std::vector<int> hints;
    std::unique_ptr<SuctionCup> cups;
    int armPanelCloses = 0;
    int waitDepth = 0;
    std::string unitText;
    bool person = false;

    bool PromptFile(const FilePrompt& prompt, std::string& path) override {
        prompts.push_back(prompt);
        if (files.empty())
            ADD_FAILURE() << "an unscripted file prompt: " << prompt.title;
        const std::string answer = files.empty() ? "" : files.front();
        if (!files.empty())
            files.pop_front();
        if (answer.empty())
            return false;
        path = answer;
        return true;
    }
    int ChooseAngleDialog(int, const bool[4], int) override {
        ++angleDialogs;
        if (angles.empty()) {
            ADD_FAILURE() << "an unscripted angle dialog";
            return 0;
        }
        const int a = angles.front();
        angles.pop_front();
        return a;
    }
    void HideMainWindow() override { windowSteps.push_back("hide"); }
    void ShowMainWindow() override { windowSteps.push_back("show"); }
    void ActivateMainWindow() override { windowSteps.push_back("activate"); }
    void RefreshMainWindow() override { windowSteps.push_back("refresh"); }
    void SetWindowTitle(const std::string& title) override { titles.push_back(title); }
    void UpdateViews(int hint, const BoundingBox*, Element*) override {
        hints.push_back(hint);
        if (hint == kHintLoaded && CurrentDocument())
            ApplyLoadedProgram(CurrentDocument()->GetParts(), cups);
    }
    SuctionCup* GetCupModel() override { return cups.get(); }
    void DeleteCupModel() override { cups.reset(); }
    void ForgetArmShownAtClick() override {}
    void CloseArmPanel() override { ++armPanelCloses; }
    void BeginWaitCursor() override { ++waitDepth; }
    void EndWaitCursor() override { --waitDepth; }
    void SetUnitText(int metric) override { unitText = metric ? "mm" : "in"; }
    bool PersonAnswers() const override { return person; }
};

class PartReleaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = sampletest::copyOfSample(folder, sampletest::builtSample(true, true));
        inst = std::make_unique<testsupport::Installation>(root);
        NsResetLibraryState();
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
        CurrentRecentFiles() = RecentFileList{};
        geometry = std::make_unique<GeometryScope>();
        sink = std::make_unique<testsupport::RecordingSink>();
        SetCurrentHost(&host);
        SetCurrentView(&view);
        app = std::make_unique<CPartReleaseApp>();
        // Start-up makes the program folder the current folder; children are found there.
        winpath::setCurrentFolder(inst->folder("FMS_BIN"));
    }
    void TearDown() override {
        app.reset();
        host.cups.reset();
        SetCurrentView(nullptr);
        SetCurrentHost(nullptr);
        sink.reset();
        geometry.reset();
        ResetProcessState();
        ResetSuctionCupState();
        ResetKzpParameters();
        NsResetLibraryState();
        inst.reset();
    }

    // A device type and the sample's parameter file, as the workbench starts the program.
    void startAs(int deviceType) {
        ProcessState& st = CurrentProcessState();
        st.deviceType = deviceType;
        st.argText[1] = std::to_string(deviceType);
        st.argText[2] = kKzp;
        st.argCount = 3;
    }

    std::string read(const std::string& winPath) const { return inst->readFile(winPath); }
    // Written where the program would write it: an existing folder of another case is used.
    void write(const std::string& winPath, const std::string& bytes) const {
        if (const auto host = winpath::toHost(winPath, winpath::Resolve::Create))
            sampletest::writeBytes(*host, bytes);
        else
            inst->writeFile(winPath, bytes);
    }
    bool exists(const std::string& winPath) const { return inst->fileExists(winPath); }
    // A text file's lines as a text-mode reader sees them (CR LF as LF).
    std::string text(const std::string& winPath) const {
        std::string bytes = read(winPath), out;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
                out += bytes[i];
        return out;
    }
    // A sample program and its tool file under another name of the input folder.
    void copySample(const std::string& part, const std::string& name) const {
        write(std::string(kInp) + name + ".GCD", read(std::string(kInp) + part + ".GCD"));
        write(std::string(kInp) + name + ".GMT", read(std::string(kInp) + part + ".GMT"));
    }
    std::string work(int index) const {
        std::string path;
        AngleWorkFileName(index, path);
        return path;
    }
    std::vector<std::string> shown() const { return sink->texts(); }

    testsupport::TempFolder folder;
    std::string root;
    std::unique_ptr<testsupport::Installation> inst;
    std::unique_ptr<GeometryScope> geometry;
    std::unique_ptr<testsupport::RecordingSink> sink;
    ScriptedHost host;
    lasthittest::RecordingView view;
    std::unique_ptr<CPartReleaseApp> app;
};

} // namespace prtest
