// The fixture of the statement tests: a machine set up field by field in the process, a
// program's lines run through the block frame as the main pass gives them, and the source written
// read back in its readable form.
#pragma once

#include "prestage/unfold/unfoldsteps.h"

#include "datalib/tools/sourceform.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace unfoldtest {

class StatementsFixture : public ::testing::Test {
  protected:
    void SetUp() override { start(); }
    void TearDown() override {
        if (file_)
            std::fclose(file_);
        file_ = nullptr;
        UnfoldResetAll();
    }

    // A metric machine of type 1 (controller '0'), machine kind 0: largest M12 pitch 8 mm,
    // index-tool angle step 90 degrees, index stations 305 and 306, 8000 characters of macros.
    void start(bool inch = false) {
        TearDown();
        UnfoldResetAll();
        file_ = std::tmpfile();
        ASSERT_NE(file_, nullptr);
        UnfoldState& s = Unfold();
        s.source = file_;
        UnfoldSetup& setup = s.setup;
        setup.inch = inch;
        setup.machineType = 1;
        setup.kind = 0;
        setup.maxPitch = 8000;
        setup.maxAngleStep = 90000;
        setup.indexStation1 = 305;
        setup.indexStation2 = 306;
        setup.macroTextLimit = 8000;
        const _tools tools[] = {fixtures::tool(101, 'A', "RO", 10.0),
                                fixtures::tool(102, 'A', "SQ", 10.0),
                                fixtures::tool(103, 'A', "RO", 5.0),
                                fixtures::tool(111, 'A', "OB", 8.0, 4.0),
                                fixtures::tool(210, 'B', "RE", 30.0, 5.0),
                                fixtures::tool(211, 'B', "RE", 30.0, 5.0, 90.0),
                                fixtures::tool(305, 'C', "RE", 50.0, 5.0, 0.0, 'A'),
                                fixtures::tool(306, 'C', "OB", 30.0, 6.0, 0.0, 'A')};
        int i = 0;
        for (const _tools& t : tools)
            setup.tools[i++] = t;
        sBuildToolTable(setup.toolTable, setup.machine, setup.tools, kNsToolTableSize);
        lineNo_ = 0;
    }

    // The lines as the main pass gives them (each counted), up to the first that stops.
    int program(const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (UnfoldBlock(line, ++lineNo_) != 0)
                break;
        return Unfold().status;
    }
    // The end of the main pass and the source written, in its readable form.
    std::string end() {
        UnfoldEndOfProgram();
        std::fflush(file_);
        std::string bytes;
        std::rewind(file_);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            bytes.append(buffer, n);
        std::string text;
        sourceform::format(bytes, text);
        return text;
    }
    // The lines of block 0 of a form (without the head rows).
    static std::string lines(const std::string& form) {
        const std::size_t from = form.find("block 0\n");
        const std::size_t to = form.find("after ");
        return from == std::string::npos ? "" : form.substr(from + 8, to - from - 8);
    }
    std::string endLines() { return lines(end()); }

    static void expectNear(double actual, double expected, const std::string& what) {
        EXPECT_NEAR(actual, expected, 1e-6) << what;
    }

    FILE* file_ = nullptr;
    int lineNo_ = 0;
    testsupport::RecordingSink sink_;
};

} // namespace unfoldtest
