// Reading a printed PDF back in a test: its text (pdftotext, layout kept), its page count and
// page size (pdfinfo) and its fonts (pdffonts). A missing tool fails the test.
#pragma once

#include <string>

namespace testsupport {

struct PdfInfo {
    bool ok = false;
    int pages = 0;
    std::string pageSize; // as pdfinfo prints it: "792 x 612 pts (letter)"
    std::string fonts;    // pdffonts's listing
};

// The text of a PDF at a host path (pages separated by form feeds).
std::string PdfText(const std::string& hostPath);
PdfInfo ReadPdfInfo(const std::string& hostPath);

} // namespace testsupport
