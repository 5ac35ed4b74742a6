// The format table, the page head, the tool sorts and number texts, the special tool name list and
// the G-code listing of the data manager's reports.
#include "datamanager/reports/reports.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cstring>
#include <utility>

namespace nstplan {

namespace {

const char* const kReportTitle =
    "\n\n                       P R O D U C T I O N   S C H E D U L E\n";
const char* const kToolHead =
    " No.   * AI K S Type X-size Y-size  Angle  Radius DieClr Ar SP-file Mcd G-P  # Hits";
const char* const kStoreToolHead =
    " No.   * AI K S Type X-size Y-size  Angle  Radius DieClr Ar SP-file Mcd G-P   Store";
const char* const kSheetHead =
    "Material  Thick   X-size   Y-size   Trim    Qnty  Material ID          Shelf\n";
const char* const kSpecialToolTitle = " S P E C I A L   T O O L   N A M E   L I S T\n\n";

// Slots 3 and 5 stay empty here; the two callers fill them, as only the date line and the long
// separator differ by width. Slots 1 and 3 are used as printf formats, so their conversions must
// match the arguments of the section writers.
ReportFormats commonFormats() {
    ReportFormats f;
    f.slot[0] = std::string(78, '=') + "\n";
    f.slot[1] = "%s\n";
    f.slot[2] = kReportTitle;
    f.slot[4] = kToolHead;
    f.slot[6] = kSheetHead;
    f.slot[7] = kStoreToolHead;
    return f;
}

// The quicksort of the tool lists: about the middle element, by station.
template <class T, class Key> void sortAboutMiddle(T* items, int first, int last, Key key) {
    if (first >= last)
        return;
    // The key is kept as a value, so the swaps below cannot change what is compared.
    const int pivot = key(items[(first + last) / 2]);
    int i = first;
    int j = last;
    while (i <= j) {
        // Both scans stop at keys equal to the pivot, which keeps them inside the range without a
        // bounds test.
        while (key(items[i]) < pivot)
            ++i;
        while (key(items[j]) > pivot)
            --j;
        // Equal indexes count too: the element is swapped with itself and both indexes step past
        // it, which ends the loop. For the stations 5, 3, 1 this leaves j = 0 and i = 2, and the
        // middle element is already in place.
        if (i <= j) {
            std::swap(items[i], items[j]);
            ++i;
            --j;
        }
    }
    sortAboutMiddle(items, first, j, key);
    sortAboutMiddle(items, i, last, key);
}

// Tools 112 and 312 both give station 12 and are equal to the sort.
int stationOf(const _tools& t) {
    return t.tool_no % 100;
}

} // namespace

ReportFormats StorageReportFormats() {
    ReportFormats f = commonFormats();
    f.slot[3] =
        "DATE: %-8s         -------------------------------------                PAGE: %d\n\n";
    f.slot[5] = std::string(104, '=') + "\n";
    return f;
}

ReportFormats ScheduleReportFormats() {
    ReportFormats f = commonFormats();
    f.slot[3] = "DATE: %-8s         -------------------------------------          PAGE: %d\n\n";
    f.slot[5] = std::string(84, '=') + "\n";
    return f;
}

std::string ReportDate(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    // tm_year counts from 1900: 1999 stays 99, while 2024 arrives as 124 and becomes 24.
    int year = t.tm_year;
    if (year >= 100)
        year -= 100;
    return NsFormat("%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, year);
}

std::string FitText(std::string_view source, int width) {
    // Trimming comes before measuring, so trailing blanks never cause a cut; a source of blanks
    // only becomes empty.
    const std::size_t last = source.find_last_not_of(' ');
    std::string text(last == std::string_view::npos ? std::string_view()
                                                    : source.substr(0, last + 1));
    // A width of 0 or less switches the cut off. "ABCDEFGHIJ" at width 8 becomes "ABCDEFG~", the
    // mark being part of the width.
    if (width > 0 && static_cast<int>(text.size()) > width)
        text = text.substr(0, width - 1) + "~";
    return text;
}

void WritePageHead(ReportState& s) {
    std::fputs("\f\n", s.file);
    // Raised before it is printed: a state with the default page 1 gets page 2 here. s.line is not
    // touched, so each section must set it after adding its own column head.
    ++s.page;
    std::fputs(s.formats.slot[2].c_str(), s.file);
    std::fprintf(s.file, s.formats.slot[3].c_str(), s.date.c_str(), s.page);
}

void SortToolsByStation(_tools* tools, int first, int last) {
    sortAboutMiddle(tools, first, last, stationOf);
}

void SortToolsByStation(std::vector<CollectedTool>& tools) {
    // Whole entries are swapped, so hits and row stay with their tool.
    if (!tools.empty())
        sortAboutMiddle(tools.data(), 0, static_cast<int>(tools.size()) - 1,
                        [](const CollectedTool& c) { return stationOf(c.tool); });
}

std::vector<std::string> ToolNumberTexts(const std::vector<CollectedTool>& tools, bool storeMode) {
    std::vector<std::string> texts;
    for (const CollectedTool& c : tools) {
        const _tools& t = c.tool;
        // The trailing blanks guarantee three characters to compare even for a one-digit number.
        // Tools 12, 12 and 7 give "12 -01", "12 -02" and an unchanged "7   ".
        texts.push_back(storeMode && t.other_tool > 0 ? NsFormat("%d-02", t.other_tool)
                                                      : NsFormat("%d   ", t.tool_no));
    }
    const auto numbered = [](const std::string& text) {
        return text.find('-') != std::string::npos;
    };
    // A text with a dash is finished: it was either made so above or numbered in an earlier round.
    // It gets no new number and does not count for the others.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (numbered(texts[i]))
            continue;
        const std::string first3 = texts[i].substr(0, 3);
        int n = 1;
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (numbered(texts[j]) || texts[j].compare(0, 3, first3) != 0)
                continue;
            ++n;
            texts[j] = first3 + NsFormat("-%02d", n);
        }
        // The first of a group is numbered last, once a second one has been found; a lone tool
        // keeps its plain number.
        if (n > 1)
            texts[i] = first3 + "-01";
    }
    return texts;
}

int WriteSpecialToolList(ReportState& s, const std::vector<std::string>& entries) {
    const auto head = [&s] {
        std::fputs(kSpecialToolTitle, s.file);
        std::fputs(" No.   SP Name\n", s.file);
        // The long separator is cut to 78 characters, which also drops its own newline, so the
        // format adds one.
        std::fprintf(s.file, "%.*s\n", 78, s.formats.slot[5].c_str());
    };
    bool due = false;
    if (s.line + 5 <= kReportPageLines) {
        head();
        s.line += 4;
    } else {
        // The break is put off until there is an entry to print, so an empty list does not open a
        // page.
        due = true;
    }
    for (const std::string& entry : entries) {
        if (s.line > kReportPageLines - 1 || due) {
            WritePageHead(s);
            head();
            s.line = 7;
            due = false;
        }
        std::fprintf(s.file, "%s\n", FitText(entry, 80).c_str());
        ++s.line;
    }
    std::fputs("\n\n", s.file);
    s.line += 2;
    return 1;
}

int WriteGcodeListing(const std::string& reportPath, const std::string& gcodePath,
                      const std::string& date) {
    // The report is opened before the program is, so when the program cannot be read an empty
    // report file remains.
    FILE* out = textfile::open(reportPath, "wt");
    if (!out) {
        disp_error("Fail to open temp file.  Cannot proceed printing");
        return -2;
    }
    FILE* in = textfile::open(gcodePath, "r");
    if (!in) {
        std::fflush(out);
        std::fclose(out);
        disp_error(" .GCD file was not found ");
        return -3;
    }
    std::string shortened;
    NsShortenPath(gcodePath, shortened, 66);
    int line = 1;
    int page = 1;
    bool copied = false;
    std::string piece;
    while (textfile::readLinePiece(in, piece, 511)) {
        if (line % kReportPageLines == 1) {
            if (page > 1)
                std::fputs("\f\n", out);
            std::fputs("G C O D E   L I S T\n\n", out);
            std::fprintf(out, "DATE : %-8s\n", date.c_str());
            std::fprintf(out, "PAGE : %d\n\n", page);
            std::fprintf(out, "GCD File : %s\n", shortened.c_str());
            std::fprintf(out, "%s\n", std::string(77, '=').c_str());
            line += 7;
            ++page;
        }
        std::fputs(piece.c_str(), out);
        ++line;
        copied = true;
    }
    // A program without any text gets no head and no form feed, so it adds no blank page to the
    // joined file.
    if (copied)
        std::fputs("\f\n", out);
    std::fclose(in);
    std::fflush(out);
    std::fclose(out);
    return 1;
}

} // namespace nstplan
