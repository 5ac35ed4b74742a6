/*
 * Starts nestrun and other installation programs on a copy of the sample and turns what a run
 * leaves into plain lists a test can compare. runSampleJob prepares the copy and runs the job;
 * closingParts then reads the printed text, jobLinesOf the job file, and patternsOf and
 * partsFileOf the library's records. Those last two open a scope on the installation's root and
 * load the configuration before they open a file, and reset the library state at the end.
 * expectEveryCopyNestedOnce brings the three sources of quantities together, then runs the same
 * job again in the same installation.
 */
#include "systemtests/tests/sampleruns.h"

#include "datalib/nsdata.h"
#include "samples/src/installscope.h"
#include "samples/tests/samplefixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace sampleruns {

SampleRun runSampleJob(const std::string& job, const std::vector<std::string>& options,
                       int timeoutSeconds) {
    SampleRun run;
    // SampleRun declares folder before inst, and members are destroyed in reverse order, so the
    // installation is closed before the folder that was used for its copy goes away.
    run.folder = std::make_unique<testsupport::TempFolder>();
    run.inst = std::make_unique<testsupport::Installation>(sampletest::copyOfSample(*run.folder));
    run.inst->linkAllPrograms();
    // Stored before the start, because the offscreen run has nobody to reply to the question.
    run.inst->answer("Return to Choose Pattern?", "No");
    std::vector<std::string> args = options;
    args.push_back(job);
    run.result = runInstallationProgram(*run.inst, "nestrun", args, timeoutSeconds);
    return run;
}

testsupport::RunOptions installationProgramOptions(const testsupport::Installation& inst,
                                                   const std::vector<std::string>& args,
                                                   int timeoutSeconds) {
    testsupport::RunOptions o;
    o.args = args;
    // environment() carries NST_INSTALL, which points the started program at this installation and
    // not at one the test process inherited.
    o.env = inst.environment();
    o.env["QT_QPA_PLATFORM"] = "offscreen";
    o.cwd = inst.host(inst.folder("FMS_BIN"));
    o.timeoutSeconds = timeoutSeconds;
    return o;
}

testsupport::RunResult runInstallationProgram(const testsupport::Installation& inst,
                                              const std::string& program,
                                              const std::vector<std::string>& args,
                                              int timeoutSeconds) {
    return testsupport::runProgram(testsupport::builtProgram(program),
                                   installationProgramOptions(inst, args, timeoutSeconds));
}

std::vector<RunPattern> patternsOf(const testsupport::Installation& inst) {
    sample::InstallationScope scope(inst.root());
    // The checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
    // which a function returning a vector cannot do.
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
        // An unmarked pattern, or a marked one for which no output is found, keeps an empty base,
        // so callers can test base before they use it.
        if (p.marked && NsFindRealOutput(p.name.c_str(), &folder, name) == 1)
            NsJoinPath(p.base, folder, name);
        out.push_back(p);
    }
    NsClose_NSTPTRN(f);
    NsResetLibraryState();
    return out;
}

std::vector<PartCount> closingParts(const std::string& nestrunOutput) {
    std::vector<PartCount> parts;
    // The last "parts " at a line start is taken. When there is none, rfind gives npos and min
    // turns it into the text's size, so substr yields an empty string instead of throwing.
    std::istringstream lines(
        nestrunOutput.substr(std::min(nestrunOutput.rfind("\nparts "), nestrunOutput.size())));
    std::string line;
    std::getline(lines, line); // the empty rest of the line before
    std::getline(lines, line); // "parts  N"
    int count = 0;
    // Without a readable count the list stays empty, which expectEveryCopyNestedOnce reports as a
    // failure.
    if (std::sscanf(line.c_str(), "parts %d", &count) != 1)
        return parts;
    for (int i = 0; i < count && std::getline(lines, line); ++i) {
        std::istringstream fields(line);
        PartCount p;
        // Fields are split at blanks: "A 4 4" gives name A, quantity 4, nested 4.
        fields >> p.name >> p.quantity >> p.nested;
        parts.push_back(p);
    }
    return parts;
}

std::vector<PartCount> partsFileOf(const testsupport::Installation& inst) {
    sample::InstallationScope scope(inst.root());
    EXPECT_TRUE(scope.ok()) << scope.error();
    EXPECT_EQ(NsReadConfiguration(), 1);
    std::vector<PartCount> parts;
    FILE* f = nullptr;
    int count = 0;
    EXPECT_EQ(NsOpen_r_NSTPARTS(f, count, 0), 1);
    for (int i = 0; i < count; ++i) {
        NsPartsRecord r{};
        EXPECT_EQ(NsRead_NSTPARTS(r, f), 1);
        parts.push_back({nsfield::str(r.work_name), r.quantity, r.nested});
    }
    // f starts as null, so a failed open that leaves it so is not followed by a close.
    if (f)
        NsClose_NSTPARTS(f);
    NsResetLibraryState();
    return parts;
}

std::vector<PartCount> jobLinesOf(const testsupport::Installation& inst, const std::string& job) {
    std::vector<PartCount> lines;
    std::error_code ec;
    for (const auto& e : std::filesystem::recursive_directory_iterator(inst.host("C:\\"), ec)) {
        // The first file of this exact name wins and the order of the walk is unspecified, so the
        // name should occur once in the installation.
        if (e.path().filename() != job)
            continue;
        std::istringstream text(sampletest::readBytes(e.path().string()));
        std::string line;
        std::getline(text, line); // the version
        while (std::getline(text, line)) {
            // Fields: path, part name, quantity, bin, rotation, material, thickness, machine,
            // priority, nested, ...
            std::vector<std::string> fields;
            std::istringstream items(line);
            for (std::string field; std::getline(items, field, ',');)
                fields.push_back(field);
            // fields[9] is read below, so a line needs at least ten fields; blank lines drop out
            // here too.
            if (fields.size() < 10)
                continue;
            lines.push_back(
                {fields[0], std::atoi(fields[2].c_str()), std::atoi(fields[9].c_str())});
        }
        return lines;
    }
    ADD_FAILURE() << job << " is not in the installation";
    return lines;
}

void expectEveryCopyNestedOnce(const SampleRun& run, const std::string& job) {
    const auto expectAllNested = [](const std::vector<PartCount>& parts, const char* where) {
        // An empty list would pass the loop unchecked, and a quantity of 0 would equal a nested
        // count of 0, so both are ruled out separately.
        EXPECT_FALSE(parts.empty()) << where;
        for (const PartCount& p : parts) {
            EXPECT_GT(p.quantity, 0) << where << ": " << p.name;
            EXPECT_EQ(p.nested, p.quantity) << where << ": " << p.name;
        }
    };
    // All three sources are read before the second run, so they show what the first one left.
    expectAllNested(closingParts(run.result.out), "nestrun's parts list");
    expectAllNested(partsFileOf(*run.inst), "NSTPARTS.DAT");
    expectAllNested(jobLinesOf(*run.inst, job), job.c_str());
    EXPECT_NE(run.result.out.find("the nested quantities are kept in "), std::string::npos)
        << run.result.out;

    const testsupport::RunResult again = runInstallationProgram(*run.inst, "nestrun", {job});
    // The refused run ends with exit code 1 and must still count as clean, so the two are checked
    // apart.
    EXPECT_TRUE(again.clean()) << again.err << again.sanitizerLog;
    EXPECT_EQ(again.exitCode, 1) << again.out << again.err;
    EXPECT_NE(again.err.find("No parts to nest !"), std::string::npos) << again.err;
    EXPECT_NE(again.out.find("the Nesting command stopped"), std::string::npos) << again.out;
    EXPECT_EQ(again.out.find(" written\n"), std::string::npos) << again.out;
    // The refused run still prints its list, and the counts must not have grown: a part of 4 stays
    // at 4 nested, not 8.
    expectAllNested(closingParts(again.out), "the second run's parts list");
}

} // namespace sampleruns
