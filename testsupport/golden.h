// The golden runner: a suite is a folder with one sub-folder per behaviour, each holding the input,
// its set-up and the expected text, and a README.md saying what was checked by hand against the
// system's description. A test lists the cases, runs each, and compares the text it produced with
// the expected file. A difference fails with a line diff and leaves the produced text under
// build/golden/<suite>/<case>/ for review; nothing ever rewrites an expected file.
//
//   TEST(MyGolden, EveryCaseMatches) {
//       for (const auto& c : testsupport::golden::cases(NST_SOURCE_DIR "/x/tests/golden",
//                                                      {"in.gcd", "setup.txt", "expected.txt"})) {
//           SCOPED_TRACE(c.name);
//           ASSERT_TRUE(testsupport::golden::complete(c));
//           ... run c.file("in.gcd") with the set-up of c.file("setup.txt") ...
//           EXPECT_TRUE(testsupport::golden::matches(c, "expected.txt", produced));
//       }
//   }
//
// One test over all cases keeps a suite to one process (ctest starts one per test); where each
// case should be a test of its own, pass cases() to ::testing::ValuesIn with caseName.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace testsupport::golden {

struct Case {
    std::string suite;  // the suite folder (host path)
    std::string name;   // the case folder's name
    std::string folder; // its host path
    // What is missing from the folder (a required file, its README.md); empty when complete.
    std::string problem;
    std::string file(const std::string& fileName) const { return folder + "/" + fileName; }
};

// How gtest shows a case (its folder).
void PrintTo(const Case& c, std::ostream* out);

// The cases of a suite: every sub-folder, sorted by name. A folder that lacks README.md or one of
// the `required` files is still listed, with its problem noted (the test then fails on it). A
// suite folder that does not exist or holds no case gives one case named "missing" with that
// problem, so that an empty suite never passes silently.
std::vector<Case> cases(const std::string& suite, const std::vector<std::string>& required);

// A case name gtest accepts: letters, digits and '_' (others become '_').
std::string caseName(const ::testing::TestParamInfo<Case>& info);

// Fails when the case has a problem (use first in every golden test).
::testing::AssertionResult complete(const Case& c);

// One setting of a set-up file: "key value..." (the value is the rest of the line, blanks
// trimmed); '#' starts a comment; blank lines are skipped.
struct Setting {
    std::string key;
    std::string value;
    int line = 0;
};
// Reads a set-up file. False with `error` when it cannot be read.
bool readSettings(const std::string& path, std::vector<Setting>& settings, std::string& error);

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string& path);

// Compares the produced text with the case's expected file. On a difference: a failure holding a
// line diff (expected '-', produced '+') and the path where the produced text was left.
::testing::AssertionResult matches(const Case& c, const std::string& expectedName,
                                   const std::string& produced);

// A line diff of two texts ("-" lines only in `expected`, "+" lines only in `produced`, with up
// to two lines of context around each change); empty when they are equal.
std::string lineDiff(const std::string& expected, const std::string& produced);

} // namespace testsupport::golden
