#include "systemtests/tests/sampleruns.h"

#include "datalib/nsdata.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"

#include <gtest/gtest.h>

namespace sampleruns {

SampleRun runSampleJob(const std::string& job, const std::vector<std::string>& options,
                       int timeoutSeconds) {
    SampleRun run;
    run.folder = std::make_unique<testsupport::TempFolder>();
    run.inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*run.folder));
    run.inst->linkAllPrograms();
    run.inst->answer("Return to Choose Pattern?", "No");
    std::vector<std::string> args = options;
    args.push_back(job);
    run.result = runInstallationProgram(*run.inst, "nestrun", args, timeoutSeconds);
    return run;
}

testsupport::RunResult runInstallationProgram(const testsupport::Installation& inst,
                                              const std::string& program,
                                              const std::vector<std::string>& args,
                                              int timeoutSeconds) {
    testsupport::RunOptions o;
    o.args = args;
    o.env = inst.environment();
    o.env["QT_QPA_PLATFORM"] = "offscreen";
    o.cwd = inst.host(inst.folder("FMS_BIN"));
    o.timeoutSeconds = timeoutSeconds;
    return testsupport::runProgram(testsupport::builtProgram(program), o);
}

std::vector<RunPattern> patternsOf(const testsupport::Installation& inst) {
    sample::InstallationScope scope(inst.root());
    EXPECT_TRUE(scope.ok()) << scope.error();
    EXPECT_EQ(NsReadConfiguration(), 1);
    std::vector<RunPattern> out;
    FILE* f = nullptr;
    int count = 0;
    EXPECT_EQ(NsOpen_r_NSTPTRN(f, count), 1);
    for (int i = 0; i < count; ++i) {
        NsPtrnRecord r{};
        EXPECT_EQ(NsRead_NSTPTRN(r, f), 1);
        RunPattern p;
        p.name = nsfield::str(r.pattern_name);
        p.number = i + 1;
        p.marked = r.present != 0;
        std::string folder, name;
        if (p.marked && NsFindRealOutput(p.name.c_str(), &folder, name) == 1)
            NsJoinPath(p.base, folder, name);
        out.push_back(p);
    }
    NsClose_NSTPTRN(f);
    NsResetLibraryState();
    return out;
}

} // namespace sampleruns
