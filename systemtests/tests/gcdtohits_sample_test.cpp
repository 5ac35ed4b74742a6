// The hit-list converter on the sample installation: after nestrun JOB1.mrp, GcdToHits converts
// every punch entry of NSTSRLST.DAT, and each hit list holds the hits NcUnfold gives for the same
// program and tool file.
#include "datalib/nsdata.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"
#include "systemtests/ncvalidate/hits.h"
#include "systemtests/ncvalidate/ncvalidate.h"
#include "systemtests/tests/sampleruns.h"
#include "testsupport/installation.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

std::string hitText(const ncvalidate::Hit& h) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.3f, %.3f) tool %d", h.x, h.y, h.tool);
    return text;
}

// The order is fixed: nestrun leaves the source list and the part programs' work files, GcdToHits
// runs on them as its own process, and only then does the test open the installation itself and
// compare the two readings part by part.
TEST(GcdToHitsSample, EveryPunchEntryGivesTheHitsOfNcUnfold) {
    testsupport::TempFolder folder;
    testsupport::Installation inst(sampletest::copyOfSample(folder));
    inst.linkAllPrograms();
    // The answer is set before nestrun starts, since the question comes up during the run.
    inst.answer("Return to Choose Pattern?", "No");
    const testsupport::RunResult nested =
        sampleruns::runInstallationProgram(inst, "nestrun", {"JOB1.mrp"}, 240);
    ASSERT_TRUE(nested.clean()) << nested.err << nested.sanitizerLog;
    ASSERT_EQ(nested.exitCode, 0) << nested.out << nested.err;

    // The punch entries of the list the run left.
    std::vector<std::string> parts;
    {
        const std::string list = inst.readFile(inst.folder("FMS_TEMP") + "NSTSRLST.DAT");
        // Whole records only: with a remainder, the last memcpy below would read past the end of
        // the string.
        ASSERT_EQ(list.size() % sizeof(NsSrcListRecord), 0u);
        for (std::size_t at = 0; at < list.size(); at += sizeof(NsSrcListRecord)) {
            NsSrcListRecord r;
            // Copied out because the string's bytes need not be aligned for the record. The path
            // is then measured with strnlen, as it may fill its field without a terminating zero.
            std::memcpy(&r, list.data() + at, sizeof r);
            if (r.kind == 'P')
                parts.emplace_back(r.source_path, strnlen(r.source_path, sizeof r.source_path));
        }
    }
    // This also keeps the comparison loop below from passing on an empty list.
    ASSERT_EQ(parts.size(), 6u);

    testsupport::RunOptions g;
    g.env = inst.environment();
    g.cwd = inst.host(inst.folder("FMS_BIN"));
    g.timeoutSeconds = 120;
    const testsupport::RunResult run =
        testsupport::runProgram(inst.host(inst.folder("FMS_BIN")) + "/GcdToHits", g);
    ASSERT_TRUE(run.clean()) << run.err << run.sanitizerLog;
    // GcdToHits reports success with 1, unlike nestrun's 0 above.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;

    sample::InstallationScope scope(inst.root());
    ASSERT_TRUE(scope.ok()) << scope.error();
    ASSERT_EQ(NsReadConfiguration(), 1);
    for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        std::string prc;
        NsMakeTempPathExt(part, "PRC", prc);
        ASSERT_TRUE(inst.fileExists(prc)) << prc;
        ncvalidate::ToolTable tools;
        std::vector<ncvalidate::Hit> expected, produced;
        std::string error;
        ASSERT_TRUE(ncvalidate::ProgramHits(part + ".GCD", tools, expected, error)) << error;
        ASSERT_TRUE(ncvalidate::ExpandSource(prc, tools, produced, error)) << error;
        // Two empty lists would match each other and prove nothing.
        EXPECT_FALSE(expected.empty());
        // Every hit of NcUnfold's source has one in the hit list with the same tool within
        // 0.01 mm, and none is left over.
        std::vector<bool> used(produced.size(), false);
        // Each produced hit is taken at most once, so two expected hits at one place need two
        // produced ones. X and Y are judged separately: 10.000 against 10.010 matches, 10.011 does
        // not. The 1e-9 keeps rounding from refusing a difference of exactly 0.01.
        for (const ncvalidate::Hit& e : expected) {
            bool found = false;
            for (std::size_t i = 0; i < produced.size() && !found; ++i)
                if (!used[i] && produced[i].tool == e.tool &&
                    std::fabs(produced[i].x - e.x) <= 0.01 + 1e-9 &&
                    std::fabs(produced[i].y - e.y) <= 0.01 + 1e-9)
                    used[i] = found = true;
            EXPECT_TRUE(found) << "missing " << hitText(e);
        }
        // What no expected hit took is extra, such as a hit written twice.
        for (std::size_t i = 0; i < produced.size(); ++i)
            EXPECT_TRUE(used[i]) << "extra " << hitText(produced[i]);
    }
    NsResetLibraryState();
}

} // namespace
