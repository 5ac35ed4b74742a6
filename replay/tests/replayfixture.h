// The fixture of the simulator core's tests: a copy of the sample installation (machine M1, its
// part programs, the interpreter's set-up files), a recording message sink and a clean program
// state; helpers for the files of a case and the command line.
#pragma once

#include "replay/app/prepare.h"
#include "replay/app/replaystate.h"
#include "replay/edit/workcopy.h"
#include "replay/sim/simkind.h"
#include "replay/sim/simrun.h"

#include "datalib/nsdata.h"
#include "outside/standins/nctranslate.h"
#include "samples/tests/samplefixture.h"
#include "testsupport/fixtures/gmtdescription.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace replaytest {

// The punch and laser customer folders of the sample (KTV9R C:\KTV9R, LASER C:\KTV9R\LASER).
constexpr const char* kPunchNc = "c:\\ktv9r\\customer\\~NC\\";
constexpr const char* kLaserNc = "c:\\ktv9r\\laser\\customer\\~NC\\";
constexpr const char* kInp = "C:\\KTV9R\\INP\\";

class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = sampletest::copyOfSample(folder);
        inst = std::make_unique<testsupport::Installation>(root);
        NsResetLibraryState();
        ResetReplayState();
        sink = std::make_unique<testsupport::RecordingSink>();
    }
    void TearDown() override {
        ResetReplayState();
        SetNcTranslateSource(nullptr);
        NsResetLibraryState();
        sink.reset();
        inst.reset();
    }

    // The command line of NcReplay as words (slot 1 on).
    void command(const std::vector<std::string>& words) {
        ReplayState().cmd = MakeCommandLine(words);
    }

    void write(const std::string& winPath, const std::string& bytes) const {
        inst->writeFile(winPath, bytes);
    }
    std::string read(const std::string& winPath) const { return inst->readFile(winPath); }
    bool exists(const std::string& winPath) const { return inst->fileExists(winPath); }
    // A machine/tool file from a description (testsupport/fixtures/gmtdescription.h).
    void writeGmt(const std::string& winPath, const std::string& description) const {
        write(winPath, fixtures::gmtDescriptionBytes(description));
    }
    // A sample part program and its .GMT copied to another base path.
    void copySamplePart(const std::string& part, const std::string& base) const {
        write(base + ".GCD", read(std::string(kInp) + part + ".GCD"));
        write(base + ".GMT", read(std::string(kInp) + part + ".GMT"));
    }

    testsupport::TempFolder folder;
    std::string root;
    std::unique_ptr<testsupport::Installation> inst;
    std::unique_ptr<testsupport::RecordingSink> sink;
};

// A host that records what the core asks of the window program.
struct RecordingHost : ReplayHost {
    void EnableUndoRedo(bool undo, bool redo) override {
        undoEnabled = undo;
        redoEnabled = redo;
    }
    void SelectLine(int line) override { selected.push_back(line); }
    void StopStepTimer() override { ++timerStops; }
    void MarkModified() override { ++modified; }
    void Resimulate() override { ++resimulations; }

    bool undoEnabled = false, redoEnabled = false;
    std::vector<int> selected;
    int timerStops = 0, modified = 0, resimulations = 0;
};

} // namespace replaytest
