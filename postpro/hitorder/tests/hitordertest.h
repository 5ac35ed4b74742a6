// The fixtures of HitOrder's tests: source lines from their readable form, the core's state for
// tests of registration, reversal and one tool's ordering, and an installation in which the
// program runs on a step file (configuration, current machine, the pattern's machine/tool file,
// HITORDER.QUD and the options).
#pragma once

#include "datalib/nsdata.h"
#include "postpro/hitorder/hitordercore.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace hitordertest {

// The bytes of one source line from its form ("pattern=2: 1=10000 2=5000 37=101").
std::vector<unsigned char> lineBytes(const std::string& form);
// The form of a line as nsdump prints it, without its number: "pattern=2 len=22 res=0: 1=...".
std::string lineForm(const std::vector<unsigned char>& line);
// The forms of the counted lines of a source file's readable text, in order.
std::vector<std::string> lineForms(const std::string& sourceText);

// The core of the program with an output file: runs registered from their forms, the lines the
// ordering writes read back as forms.
class CoreTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Registers a run of one line (or of several lines, written one after another in `forms`);
    // returns its run index.
    int add(const std::string& form);
    int addBlock(const std::vector<std::string>& forms);
    // The points registered so far.
    std::vector<std::pair<std::int32_t, std::int32_t>> points() const;
    // The forms of the lines written so far.
    std::vector<std::string> written();

    FILE* output_ = nullptr;
};

// A tool of a job's machine/tool file.
_tools tool(int number, double sizeX = 10.0, double sizeY = 0.0, double angle = 0.0,
            char autoIndex = ' ');

// What the program meets in the installation.
struct Job {
    NsSetupRecord setup{};
    fixtures::MachineDesc machine; // the machine of NST.PR and of the machine/tool file
    std::vector<NsHitOrderQudRecord> qud;
    bool writeQud = false;
    bool kalder = false;                        // the machine's model is on the KALDER list
    std::map<std::string, std::string> options; // section "Option"
};

class ProgramTest : public ::testing::Test {
  protected:
    static const std::string kInput;    // the step file read
    static const std::string kOutput;   // the step file written
    static const std::string kToolFile; // the pattern's machine/tool file

    void SetUp() override;
    // Writes NSTSETUP.DAT, NST.PR, the machine/tool file, the KALDER list, the options and (when
    // asked) HITORDER.QUD.
    void writeJob(const Job& job);
    // Runs the program in the program folder on the input written from its form.
    testsupport::RunResult run(const std::string& inputForm);
    testsupport::RunResult runWith(const std::vector<std::string>& args);
    // The output step file's form.
    std::string outputText() const;
    std::vector<std::string> outputLines() const { return lineForms(outputText()); }

    testsupport::Installation inst;
};

} // namespace hitordertest
