// The ctest entry of one test that ran in a group (cmake/nst-test-group): passes, skips or fails
// as the test did there, and on a failure prints the test's output and its run alone.
//   nst_test_verdict OUT NAME
// ctest starts one of these per test, thousands in a run: a small static program with no
// sanitizer costs a third of a shell and an awk, and on this kind of machine every process start
// counts. It reads nothing but OUT/verdicts ("pass NAME", "skip NAME", "fail NAME") and, for a
// failed test, OUT/NAME.log (NAME with / as %).
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The word the verdicts file gives NAME, or "" when it has no line for it.
std::string verdictOf(const std::string& out, const char* name) {
    std::FILE* file = std::fopen((out + "/verdicts").c_str(), "r");
    if (!file) {
        return "";
    }
    std::string word;
    char line[8192];
    while (std::fgets(line, sizeof line, file)) {
        line[std::strcspn(line, "\n")] = '\0';
        char* space = std::strchr(line, ' ');
        if (space && std::strcmp(space + 1, name) == 0) {
            *space = '\0';
            word = line;
            break;
        }
    }
    std::fclose(file);
    return word;
}

void printFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        return;
    }
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        std::fwrite(buffer, 1, n, stdout);
    }
    std::fclose(file);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: nst_test_verdict OUT NAME\n");
        return 2;
    }
    const std::string out = argv[1];
    const char* name = argv[2];
    const std::string verdict = verdictOf(out, name);
    if (verdict == "pass") {
        return 0;
    }
    if (verdict == "skip") {
        std::printf("[  SKIPPED ] %s (in its group's run)\n", name);
        return 0;
    }
    if (verdict == "fail") {
        std::string logName = name;
        for (char& c : logName) {
            if (c == '/') {
                c = '%';
            }
        }
        std::fflush(stdout);
        printFile(out + "/" + logName + ".log");
        std::printf("%s FAILED (its group's output is in %s)\n", name, out.c_str());
        return 1;
    }
    std::printf("%s: no verdict: its group's run did not finish (see %s)\n", name, out.c_str());
    return 1;
}
