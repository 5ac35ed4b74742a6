// Replays the kept corpus of every fuzz harness: each file of fuzz/corpus/<harness>/ goes through
// the harness once, under the sanitizers. A crash, a sanitizer report or a broken invariant of a
// harness fails its test; no random input is made here.
#include "harnesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#define NST_DECLARE(h) extern "C" int nstfuzz_##h(const std::uint8_t* data, std::size_t size);
NST_FUZZ_HARNESSES(NST_DECLARE)
#undef NST_DECLARE

namespace {

namespace fs = std::filesystem;

struct Harness {
    const char* name;
    int (*run)(const std::uint8_t*, std::size_t);
};

// Test names and messages show the harness by its name.
void PrintTo(const Harness& h, std::ostream* os) {
    *os << h.name;
}

#define NST_ENTRY(h) Harness{#h, nstfuzz_##h},
const Harness kHarnesses[] = {NST_FUZZ_HARNESSES(NST_ENTRY)};
#undef NST_ENTRY

class Replay : public testing::TestWithParam<Harness> {};

TEST_P(Replay, EveryCorpusFile) {
    const Harness& h = GetParam();
    const fs::path folder = fs::path(NST_SOURCE_DIR) / "fuzz" / "corpus" / h.name;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file())
            files.push_back(e.path());
    ASSERT_FALSE(ec) << "cannot list " << folder << ": " << ec.message();
    ASSERT_FALSE(files.empty()) << "no corpus in " << folder;
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << "cannot read " << file;
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        // A copy of exactly the file's size, as libFuzzer gives it, so that reading past the
        // input shows.
        std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
        std::fprintf(stderr, "replay %s\n", file.filename().c_str());
        h.run(input.empty() ? nullptr : input.data(), input.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Harness, Replay, testing::ValuesIn(kHarnesses),
                         [](const testing::TestParamInfo<Harness>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
