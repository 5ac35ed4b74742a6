// The fixture of the unloading data editor's tests: an installation with a part-remover cell M1
// (its .KZP and .PAR in PERM), proxy templates, SY2 files in the output folder, a recording sink
// and a host that records what the commands ask of the window.
#pragma once

#include "stackedit/app/editorcore.h"

#include "testsupport/fixtures/sy2files.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"
#include "testsupport/recordingstub.h"

#include "platform/winpath/winpath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace stackedittest {

// What the commands asked of the window, one line each ("beep", "focus list", "enable 0", ...).
class TraceHost : public stackedit::EditorHost {
  public:
    void beep() override { trace.push_back("beep"); }
    void focusList() override { trace.push_back("focus list"); }
    void focusCombo() override { trace.push_back("focus combo"); }
    void enableConversionControls(bool enable) override {
        trace.push_back(enable ? "enable 1" : "enable 0");
    }
    void startPollTimer() override { trace.push_back("timer 100"); }
    void stopPollTimer() override { trace.push_back("kill timer"); }
    std::vector<std::string> trace;
};

// Makes a folder the program folder (the current folder) for the life of the object.
class ProgramFolder {
  public:
    explicit ProgramFolder(const std::string& folder) : old_(std::filesystem::current_path()) {
        EXPECT_TRUE(winpath::setCurrentFolder(folder));
    }
    ~ProgramFolder() { std::filesystem::current_path(old_); }

  private:
    std::filesystem::path old_;
};

class EditorFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        inst.writeFile("C:\\KTV9R\\PERM\\M1.KZP", "Version:\r\n1.1\r\n");
        // The Corvel machine list the edit command consults: CRV2510 is one.
        inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat",
                       "*CORVEL MACHINE LIST\r\nCRV2510\r\n*END CORVEL MACHINE LIST\r\n");
        writePar("M1", "METR");
        inst.writeFile(inst.folder("FMS_DATA") + "STACKCONV_TEMPLATE_MM.GMT", "MM");
        inst.writeFile(inst.folder("FMS_DATA") + "STACKCONV_TEMPLATE_INCH.GMT", "INCH");
    }

    // A machine .PAR whose record holds the unit text (16) and the machine name (8).
    void writePar(const std::string& name, const char* unit, const char* model = "XJ1000") {
        std::string record(434, '\0');
        std::memcpy(record.data(), name.c_str(), std::min<std::size_t>(name.size(), 8));
        std::memcpy(record.data() + 8, model, std::min<std::size_t>(std::strlen(model), 8));
        std::memcpy(record.data() + 16, unit, 4);
        inst.writeFile("C:\\KTV9R\\PERM\\" + name + ".PAR", record);
    }
    // A sheet program's .GMT head with the unit text at 118.
    void writeGmt(const std::string& winPath, const char* unit) {
        std::string head(252 + 434, '\0');
        std::memcpy(head.data() + 118, unit, 4);
        inst.writeFile(winPath, head);
    }

    // An SY2 file of one picked-up PLATE at 90 degrees; its path.
    std::string writeSy2(const std::string& name, double ax = 500, double ay = 400) {
        fixtures::Sy2PartValues v;
        v.name = "PLATE";
        v.angle = "90.0";
        v.ax = ax;
        v.ay = ay;
        const std::string path = "C:\\KTV9R\\OUT\\" + name;
        inst.writeFile(path, fixtures::sy2Text(fixtures::sy2Header(1, 1), {fixtures::sy2Part(1, v)}));
        return path;
    }

    // A started core: no arguments unless given.
    bool start(const stackedit::EditorArguments& arguments = {}) {
        return core.Initialise(arguments);
    }

    // Polls the layout editor until it ended (the limit only keeps a fault from hanging the test).
    void waitForEditor() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (core.EditorRunning() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            core.OnPollTimer();
        }
        ASSERT_FALSE(core.EditorRunning());
    }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    TraceHost host;
    stackedit::StackEditorCore core{host};
};

} // namespace stackedittest
