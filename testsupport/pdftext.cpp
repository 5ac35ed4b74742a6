// The PDF tools of poppler-utils run on a printed file.
#include "testsupport/pdftext.h"

#include "testsupport/processrunner.h"

#include <gtest/gtest.h>

#include <sstream>

namespace testsupport {

namespace {

// The exit code alone decides success. A tool that cannot be started keeps the runner's -1, so it
// takes the failure branch too. The failure is non-fatal: the test is marked failed but runs on,
// and callers must cope with an empty string.
std::string runTool(const std::string& tool, const std::vector<std::string>& args) {
    const std::string path = "/usr/bin/" + tool;
    RunOptions options;
    options.args = args;
    options.timeoutSeconds = 30;
    RunResult r = runProgram(path, options);
    if (r.exitCode != 0) {
        ADD_FAILURE() << tool << " failed (is poppler-utils installed?): " << r.err;
        return std::string();
    }
    return r.out;
}

} // namespace

std::string PdfText(const std::string& hostPath) {
    // The final "-" sends the text to standard output, which is where runTool picks it up.
    return runTool("pdftotext", {"-layout", hostPath, "-"});
}

PdfInfo ReadPdfInfo(const std::string& hostPath) {
    PdfInfo info;
    const std::string text = runTool("pdfinfo", {hostPath});
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Splitting at the first colon keeps values that contain colons themselves, such as times,
        // in one piece.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        // pdfinfo pads its values into a column, so "Pages:   2" has to become "2". A value of
        // blanks only ends up empty, since erase then gets npos as its count.
        value.erase(0, value.find_first_not_of(' '));
        if (key == "Pages")
            info.pages = std::stoi(value);
        else if (key == "Page size")
            info.pageSize = value;
    }
    info.fonts = runTool("pdffonts", {hostPath});
    // Only pdfinfo's output counts here; a failing pdffonts leaves fonts empty and ok true, though
    // the test has failed by then.
    info.ok = !text.empty();
    return info;
}

} // namespace testsupport
