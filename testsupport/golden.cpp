// The golden runner: cases of a suite, set-up files, comparison with a line diff.
#include "testsupport/golden.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace testsupport::golden {
namespace {

namespace fs = std::filesystem;

// A newline ends a line and does not start another: "a\nb\n" and "a\nb" both give a and b, and an
// empty text gives no lines. A '\r' stays part of its line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    // Cannot be npos here, since the search above already found a character that is not blank.
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Where a produced text is left: build/golden/<suite relative to the source tree>/<case>/.
std::string producedFolder(const Case& c) {
    std::string suite = c.suite;
    const std::string source = NST_SOURCE_DIR;
    // The added "/" keeps a source folder /s from matching a suite in /s2. With source /s, the
    // suite /s/x/golden becomes x/golden, so suites that share a last folder name stay apart; a
    // suite outside the tree keeps just its last name.
    if (suite.rfind(source + "/", 0) == 0)
        suite = suite.substr(source.size() + 1);
    else
        suite = fs::path(suite).filename().string();
    return std::string(NST_BUILD_DIR) + "/golden/" + suite + "/" + c.name;
}

} // namespace

std::vector<Case> cases(const std::string& suite, const std::vector<std::string>& required) {
    std::vector<Case> out;
    std::error_code ec;
    if (fs::is_directory(suite, ec)) {
        for (const fs::directory_entry& e : fs::directory_iterator(suite, ec)) {
            if (!e.is_directory())
                continue;
            Case c;
            c.suite = suite;
            c.name = e.path().filename().string();
            c.folder = e.path().string();
            std::vector<std::string> missing;
            for (const std::string& f : required)
                if (!fs::is_regular_file(c.file(f)))
                    missing.push_back(f);
            if (!fs::is_regular_file(c.file("README.md")))
                missing.push_back("README.md (what was checked by hand)");
            // The first missing file gets the word "missing", the later ones a comma: "missing
            // in.gcd, setup.txt".
            for (const std::string& m : missing)
                c.problem += (c.problem.empty() ? "missing " : ", ") + m;
            out.push_back(c);
        }
    }
    // A directory iterator has no defined order; sorting keeps the order of cases the same on each
    // machine.
    std::sort(out.begin(), out.end(), [](const Case& a, const Case& b) { return a.name < b.name; });
    // The placeholder carries a problem, so complete() fails on it and a loop over the cases has
    // something to fail on.
    if (out.empty()) {
        Case c;
        c.suite = suite;
        c.name = "missing";
        c.folder = suite;
        c.problem = "the suite " + suite + " holds no case";
        out.push_back(c);
    }
    return out;
}

// gtest finds this function through the namespace of Case, so it has to stay in the same one.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.folder;
}

// Names that differ just in replaced characters collide: "a-b" and "a_b" both become a_b, while
// gtest wants each name in a suite to be unique.
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

::testing::AssertionResult complete(const Case& c) {
    if (c.problem.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << c.folder << ": " << c.problem;
}

bool readSettings(const std::string& path, std::vector<Setting>& settings, std::string& error) {
    settings.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before comments and blank lines are skipped, so Setting::line is the line number
        // an editor shows.
        ++number;
        // The cut is made wherever a '#' stands, so neither a key nor a value can contain one.
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = trim(line);
        if (line.empty())
            continue;
        Setting s;
        // "size  4 x 8 # note" gives key "size" and value "4 x 8". A line without a blank is all
        // key, with an empty value.
        const std::size_t blank = line.find_first_of(" \t");
        s.key = line.substr(0, blank);
        s.value = blank == std::string::npos ? std::string() : trim(line.substr(blank));
        s.line = number;
        settings.push_back(s);
    }
    return true;
}

// Binary mode keeps line ends as they are, so comparisons are byte for byte. An unreadable file
// looks like an empty one, which is why complete() has to be checked first.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string lineDiff(const std::string& expected, const std::string& produced) {
    if (expected == produced)
        return {};
    const std::vector<std::string> a = splitLines(expected), b = splitLines(produced);
    const std::size_t n = a.size(), m = b.size();
    std::ostringstream out;
    // The table needs a cell for each pair of lines, so its size grows with the product: 4000 by
    // 4000 lines still get a full diff, 4000 by 4001 do not.
    if (n * m > 16u * 1000 * 1000) {
        // Too long for the table: the first line that differs.
        std::size_t i = 0;
        while (i < n && i < m && a[i] == b[i])
            ++i;
        out << "first difference at line " << i + 1 << ":\n";
        out << "-" << (i < n ? a[i] : std::string("(end)")) << "\n";
        out << "+" << (i < m ? b[i] : std::string("(end)")) << "\n";
        return out.str();
    }
    // Longest common subsequence, then the edit script with two lines of context.
    std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
    // lcs[i][j] is the length of the longest common subsequence of a from line i and b from line
    // j. Each cell needs its neighbours below and to the right, hence the backward loops; the
    // extra row and column of zeros stand for an exhausted text.
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i][j] =
                a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    struct Op {
        char kind;
        std::size_t line; // 1-based line of the expected text (or of the produced one for '+')
        // Points into a or b, which must stay unchanged until the output is written.
        const std::string* text;
    };
    std::vector<Op> ops;
    std::size_t i = 0, j = 0;
    // Equal lines advance both texts; otherwise the step that keeps the longer common rest is
    // taken. A tie goes to '-', so x,y against x,z gives " x", "-y", "+z". Testing j == m first
    // keeps lcs[i][j + 1] inside the table.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ops.push_back({' ', i + 1, &a[i]});
            ++i, ++j;
        } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
            ops.push_back({'-', i + 1, &a[i]});
            ++i;
        } else {
            ops.push_back({'+', j + 1, &b[j]});
            ++j;
        }
    }
    constexpr std::size_t kContext = 2;
    std::vector<bool> show(ops.size(), false);
    // A change at position 5 shows positions 3 to 7. The start is clamped to 0 because k is
    // unsigned and would wrap.
    for (std::size_t k = 0; k < ops.size(); ++k)
        if (ops[k].kind != ' ')
            for (std::size_t d = (k >= kContext ? k - kContext : 0);
                 d <= std::min(ops.size() - 1, k + kContext); ++d)
                show[d] = true;
    // Starts as true so that the first block shown gets its "@@" line as well.
    bool gap = true;
    for (std::size_t k = 0; k < ops.size(); ++k) {
        if (!show[k]) {
            gap = true;
            continue;
        }
        if (gap)
            out << "@@ expected line " << ops[k].line << "\n";
        gap = false;
        out << ops[k].kind << *ops[k].text << "\n";
    }
    return out.str();
}

::testing::AssertionResult matches(const Case& c, const std::string& expectedName,
                                   const std::string& produced) {
    const std::string expected = readFile(c.file(expectedName));
    if (expected == produced)
        return ::testing::AssertionSuccess();
    const std::string folder = producedFolder(c);
    std::error_code ec;
    // An error here is not reported on its own: the comparison has already failed, and the diff in
    // the message does not need the file.
    fs::create_directories(folder, ec);
    const std::string path = folder + "/" + expectedName;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // message names its path.
    std::ofstream(path, std::ios::binary) << produced;
    return ::testing::AssertionFailure()
           << c.name << ": the produced text differs from " << c.file(expectedName)
           << " (produced text left in " << path
           << "; read the difference against the description before taking it)\n"
           << lineDiff(expected, produced);
}

} // namespace testsupport::golden
