// The golden cases and bad jobs of a generator build (ncgen/golden/<program>/...), run on the
// real program in a fresh installation and checked as ncgen/golden/README.md says. Shared by the
// tests of every build.
#pragma once

#include "ncgen/tests/genjob.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/golden.h"
#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace genjob {

namespace golden = testsupport::golden;

// A file of a case folder; empty when the case has none.
inline std::string readCaseFile(const golden::Case& c, const char* name) {
    const std::string path = c.file(name);
    return std::filesystem::exists(path) ? golden::readFile(path) : std::string();
}

inline std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// Writes the job and runs the program on it.
inline Result runPrepared(Job& job, const std::string& program, const std::string& source,
                          const std::string& gmt, const std::string& setup,
                          const std::string& args) {
    std::string error;
    EXPECT_TRUE(job.prepare(source, gmt, setup, error)) << error;
    return job.run(program, args);
}

// The golden cases of one controller family of a build.
inline std::vector<golden::Case> familyCases(const std::string& program, const char* family,
                                             const JobFiles& files = kPunchFiles) {
    return golden::cases(std::string(NST_SOURCE_DIR) + "/ncgen/golden/" + program + "/" + family,
                         {"source.txt", "gmt.txt", "args.txt",
                          std::string("expected") + files.nc});
}

// The bad jobs of a folder below ncgen/golden.
inline std::vector<golden::Case> badCases(const std::string& folder) {
    return golden::cases(std::string(NST_SOURCE_DIR) + "/ncgen/golden/" + folder,
                         {"source.txt", "gmt.txt", "message.txt", "exit.txt"});
}

// A laser case's expected NC text (a .LCD, or a .GCD with a laser head section) read back by
// ncvalidate's cut check against the case's source, in an installation of its own: an expected
// file that cuts other than its source asks fails here, whatever the generator writes.
inline void expectLaserCutsOfSource(const golden::Case& c, const JobFiles& files,
                                    const std::string& expectedNc) {
    const std::string nc = readCaseFile(c, expectedNc.c_str());
    if (std::string(files.nc) != ".LCD" && nc.find("M100") == std::string::npos)
        return;
    // The interpreter wants the machine record's unit to be the head's, as a real machine/tool
    // file has it; a description that leaves it out (the generators do not read it) gets it.
    std::string gmt = readCaseFile(c, "gmt.txt");
    // An inch head as the interpreter knows it ("ENGL"; it takes the first letter).
    if (const std::size_t inch = gmt.find("unit INCH"); inch != std::string::npos)
        gmt.replace(inch, 9, "unit ENGL");
    const std::size_t unit = gmt.find("unit ");
    if (gmt.find("machine_unit") == std::string::npos && unit != std::string::npos)
        gmt += gmt.compare(unit + 5, 1, "M") == 0 ? "\nmachine_unit METR\n"
                                                  : "\nmachine_unit ENGL\n";
    // Its macro memory likewise: BeamGen never measures it, the interpreter refuses to store a
    // macro in none (the 8,000 characters of the usual controller).
    if (gmt.find("macro_memory") == std::string::npos)
        gmt += "\nmacro_memory 8000\n";
    Job check(files);
    std::string error;
    ASSERT_TRUE(check.prepare(readCaseFile(c, "source.txt"), gmt, readCaseFile(c, "settings.txt"),
                              error))
        << error;
    fixtures::writeInterpreterFiles(check.installation());
    const std::string program = std::string(kJob) + files.nc;
    check.installation().writeFile(program, nc);
    testsupport::RunOptions o;
    o.env = check.installation().environment();
    o.args = {"--program", program, "--source", std::string(kJob) + files.source};
    o.timeoutSeconds = 120;
    const testsupport::RunResult r =
        testsupport::runProgram(testsupport::builtProgram("ncvalidate"), o);
    // A case whose text the interpreter refuses or reads otherwise than its source (a finding
    // between a generator's words and the interpreter, explained in laser-check.txt) fails the
    // check with the text of the file's first line; every other case passes it.
    const std::string finding = firstLine(readCaseFile(c, "laser-check.txt"));
    if (finding.empty()) {
        EXPECT_EQ(r.exitCode, 0) << c.folder << ": its laser cuts against its source\n"
                                 << r.out << r.err;
    } else {
        EXPECT_EQ(r.exitCode, 1) << c.folder << ": the finding of laser-check.txt is gone\n"
                                 << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(finding), std::string::npos)
            << c.folder << ": not the finding of laser-check.txt\n"
            << r.out << r.err;
    }
}

// A golden case: exit 1, no message, the NC text as expected; the sub-program pieces of a split
// (expected.<NAME>.GCD is C:\JOBS\<NAME>.GCD) as expected, and no other file left in the job's
// folder (no working file). A laser case's expected text is first checked against its source.
inline void expectGoldenRun(const std::string& program, const golden::Case& c,
                            const JobFiles& files = kPunchFiles) {
    ASSERT_TRUE(golden::complete(c));
    const std::string expectedNc = std::string("expected") + files.nc;
    expectLaserCutsOfSource(c, files, expectedNc);
    Job job(files);
    const Result r =
        runPrepared(job, program, readCaseFile(c, "source.txt"), readCaseFile(c, "gmt.txt"),
                    readCaseFile(c, "settings.txt"), firstLine(readCaseFile(c, "args.txt")));
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, 1) << r.run.err;
    EXPECT_EQ(r.run.err, "");
    ASSERT_TRUE(r.gcdExists);
    EXPECT_TRUE(golden::matches(c, expectedNc, r.gcd));
    std::set<std::string> expected = {std::string("P01") + files.nc,
                                      std::string("P01") + files.part,
                                      std::string("P01") + files.source};
    for (const auto& entry : std::filesystem::directory_iterator(c.folder)) {
        const std::string file = entry.path().filename().string();
        if (file == expectedNc || file.rfind("expected.", 0) != 0)
            continue;
        const std::string name = file.substr(9);
        expected.insert(name);
        EXPECT_TRUE(golden::matches(c, file,
                                    job.installation().readFile(std::string("C:\\JOBS\\") + name)));
    }
    for (const auto& entry :
         std::filesystem::directory_iterator(job.installation().host("C:\\JOBS"))) {
        const std::string file = entry.path().filename().string();
        EXPECT_TRUE(expected.count(file)) << file;
    }
    // The sub-program base the run leaves for the next job.
    const std::string base = readCaseFile(c, "expected-csubnumb.txt");
    if (!base.empty()) {
        const std::string bytes =
            job.installation().readFile(job.installation().folder("FMS_DATA") + "CSUBNUMB.DAT");
        ASSERT_EQ(bytes.size(), 2u);
        std::int16_t value = 0;
        std::memcpy(&value, bytes.data(), sizeof value);
        EXPECT_EQ(value, std::stoi(base)) << c.folder;
    }
}

// A bad job: its message and exit code; an earlier NC text of the job stays as it was, and
// neither the macro working file nor a sub-program piece of the run is left.
inline void expectBadRun(const std::string& program, const golden::Case& c,
                         const JobFiles& files = kPunchFiles) {
    ASSERT_TRUE(golden::complete(c));
    Job job(files);
    std::string error;
    ASSERT_TRUE(job.prepare(readCaseFile(c, "source.txt"), readCaseFile(c, "gmt.txt"),
                            readCaseFile(c, "settings.txt"), error))
        << error;
    const std::string gcd = std::string(kJob) + files.nc;
    job.installation().writeFile(gcd, "EARLIER\r\n");
    std::string args = firstLine(readCaseFile(c, "args.txt"));
    if (args.empty())
        args = "/nest %JOB% 7";
    const Result r = job.run(program, args);
    ASSERT_TRUE(r.run.clean()) << r.run.err << r.run.sanitizerLog;
    EXPECT_EQ(r.run.exitCode, std::stoi(readCaseFile(c, "exit.txt")));
    EXPECT_EQ(r.run.err, job.expand(readCaseFile(c, "message.txt")));
    EXPECT_EQ(r.gcd, "EARLIER\r\n");
    const std::string folder = job.installation().host("C:\\JOBS");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == std::string("P01") + files.source ||
                    name == std::string("P01") + files.part || name == std::string("P01") + files.nc)
            << name;
    }
}

} // namespace genjob
