// The fixture of the handler tests: a metric job of controller family 6 on a turret of a few tools
// (1.6 mm sheet, nibbling pitch up to 8 mm, angle step up to 10 degrees, no clamps, so that no
// positioning block comes between), whose lines run through the dispatcher one after another.
//
// Tools: 1 RO 10, 2 SQ 10, 3 RE 20 x 5, 4 OB 8 x 4, 5 RE 30 x 5 (auto-index), 6 SQ 10
// (auto-index), 7 RO 20 (auto-index).
#pragma once

#include "ncgen/core/tests/genfixture.h"
#include "platform/textfile/textfile.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gentest {

// The source lines of a case: one line or several.
struct Lines : std::vector<std::string> {
    Lines(std::string line) : std::vector<std::string>{std::move(line)} {}
    Lines(const char* line) : Lines(std::string(line)) {}
    Lines(std::initializer_list<std::string> lines) : std::vector<std::string>(lines) {}
};

// One case of a handler table: its lines dispatched in a fresh job after its set-up, and the
// blocks they write joined by '|'.
struct Sequence {
    const char* what;
    std::function<void(GenJob&)> setup; // may be empty
    Lines lines;
    const char* expected;
};

class HandlerTest : public GenTest {
  protected:
    void SetUp() override {
        GenTest::SetUp();
        standardJob();
    }

    // The standard job of the fixture (also after a gen_reset in a table).
    void standardJob() {
        GenJob& j = job();
        j.metric = true;
        j.thickness = 1.6f;
        j.unitStep = 3.175f;
        j.maxPitch = 8.0f;
        j.maxAngleStep = 10.0f;
        j.family = 6;
        j.material = "SPCC";
        j.jobBase = "P01";
        const _tools tools[] = {
            fixtures::tool(1, 'A', "RO", 10.0),
            fixtures::tool(2, 'A', "SQ", 10.0),
            fixtures::tool(3, 'B', "RE", 20.0, 5.0),
            fixtures::tool(4, 'A', "OB", 8.0, 4.0),
            fixtures::tool(5, 'C', "RE", 30.0, 5.0, 0.0, 'A'),
            fixtures::tool(6, 'C', "SQ", 10.0, 0.0, 0.0, 'A'),
            fixtures::tool(7, 'C', "RO", 20.0, 0.0, 0.0, 'A'),
        };
        int i = 0;
        for (const _tools& t : tools)
            j.tools[i++] = t;
    }

    // A fresh job of the fixture with an empty NC text.
    void fresh() {
        gen_reset(comboGenVariant());
        clearText();
        standardJob();
    }

    // Runs every case of a table in a fresh job.
    void check(const std::vector<Sequence>& sequences) {
        for (const Sequence& s : sequences) {
            SCOPED_TRACE(s.what);
            fresh();
            if (s.setup)
                s.setup(job());
            for (const std::string& line : s.lines) {
                setLine(line);
                pat_dispatch();
            }
            EXPECT_EQ(joined(blocks()), s.expected);
        }
    }

    // Dispatches the lines (readable source form) in order; the blocks written, joined by '|'.
    std::string run(std::initializer_list<std::string> lines) {
        for (const std::string& line : lines) {
            setLine(line);
            pat_dispatch();
        }
        return joined(blocks());
    }
};

// The handler fixture with a whole source file: opened as the job's source in a fresh
// installation, its working file named beside it, and converted as the conversion loop does.
class SourceTest : public HandlerTest {
  protected:
    void TearDown() override {
        closeSource();
        HandlerTest::TearDown();
    }
    void closeSource() {
        if (job().src)
            std::fclose(job().src);
        job().src = nullptr;
    }
    // Opens a source in the readable form as the job's source and names the working file.
    void open(const std::string& form) {
        closeSource();
        const std::string path = inst.folder("FMS_OUT") + "\\P01.SRC";
        inst.writeFile(path, fixtures::sourceBytes(form));
        job().src = textfile::open(path, "rb");
        ASSERT_NE(job().src, nullptr);
        job().mwkPath = inst.folder("FMS_OUT") + "\\P01.MWK";
    }
    // Converts a whole source in the fixture's job; the blocks written.
    std::string convert(const std::string& form) {
        open(form);
        src_header();
        conversion();
        return joined(blocks());
    }
    // Converts the open source, which must end the run with exit code 3; the last message shown.
    std::string conversionFailure() {
        sink.clear();
        try {
            conversion();
            ADD_FAILURE() << "no error";
        } catch (const GenExit& e) {
            EXPECT_EQ(e.code, 3);
        }
        // As after a failed run, the working file is closed.
        if (job().mwk) {
            std::fclose(job().mwk);
            job().mwk = nullptr;
        }
        return sink.texts().empty() ? std::string() : sink.texts().back();
    }
    testsupport::Installation inst;
    testsupport::RecordingSink sink;
};

} // namespace gentest
