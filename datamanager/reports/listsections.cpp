// The list sections of the reports: the report line table, the material sheet and parts status of
// a schedule's results, the listing of collected lines and their sort, and the job summary.
#include "datamanager/reports/reports.h"

#include "datalib/nsformat.h"
#include "datamanager/main/planutil.h"
#include "datamanager/main/smalldialogs.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cstdlib>
#include <utility>

namespace nstplan {

namespace {

const char* const kMaterialHead =
    "No. Material Thick   X-size   Y-size   Trim  Qnty  Material ID          Shelf";
const char* const kPartsStatusHead =
    " No. File Name              Parts No.              Qnty  Nested  Remain";

// A field beyond the end of the head counts as 0, and so does text that does not start with a
// number, so a short head makes the loops over parts or sheets run zero times.
int countField(const std::vector<std::string>& head, std::size_t i) {
    return i < head.size() ? std::atoi(head[i].c_str()) : 0;
}

// Compares `width` characters from `column` without case (a line that ends earlier is shorter).
int compareKey(const std::string& a, const std::string& b, int column, int width) {
    // `column` counts from 0. Past its end a line yields 0, which sorts before every real
    // character, so "AB" comes before "ABC".
    for (int k = column; k < column + width; ++k) {
        const int ca =
            k < static_cast<int>(a.size()) ? std::toupper(static_cast<unsigned char>(a[k])) : 0;
        const int cb =
            k < static_cast<int>(b.size()) ? std::toupper(static_cast<unsigned char>(b[k])) : 0;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both lines have ended within the key, so the remaining positions cannot differ.
        if (ca == 0)
            return 0;
    }
    return 0;
}

} // namespace

// The capacity test comes before the cut, so a refused line leaves the table unchanged. The
// collectors ask full() themselves first, because they want to show a message.
bool ReportLines::add(std::string line) {
    if (full())
        return false;
    if (line.size() > static_cast<std::size_t>(kReportLineChars))
        line.resize(kReportLineChars);
    lines.push_back(std::move(line));
    return true;
}

void AllocReportLines(ReportLines& table) {
    table.lines.clear();
    table.lines.reserve(kReportLineCount);
}

// clear() alone keeps the reserved capacity; the shrink request is what lets the memory go.
void FreeReportLines(ReportLines& table) {
    table.lines.clear();
    table.lines.shrink_to_fit();
}

// The column head is set before the file is opened, so the caller has it even when there are no
// results. Each path returns 1, so the return value does not tell whether lines were collected.
// Lines are appended; emptying the table beforehand is the caller's part.
int CollectMaterialLines(ReportLines& table, const std::string& scheduleName, std::string& head) {
    head = kMaterialHead;
    FILE* f = nullptr;
    std::string version;
    if (OpenScheduleResults(scheduleName, f, version) <= 0)
        return 1;
    std::vector<std::string> fields;
    if (!ReadResHead(f, version, fields)) {
        std::fclose(f);
        return 1;
    }
    table.add("Ratio summary : " + (fields.size() > 2 ? fields[2] : std::string()));
    std::string skipped;
    // The part lines stand between the head and the sheet lines and must be read past, regular
    // parts and fillers alike: with 12 and 3 in the head, 15 lines are skipped.
    for (int i = 0; i < countField(fields, 3) + countField(fields, 4); ++i)
        if (!textfile::readLine(f, skipped))
            break;
    const int sheets = countField(fields, 5);
    for (int n = 1; n <= sheets; ++n) {
        ResSheetLine sheet;
        if (!ReadResSheetLine(f, version, sheet))
            break;
        // Asked only after a sheet has been read, so the message appears only when a line really
        // does not fit. In a table that started empty the ratio line takes one place, so sheet 600
        // is the first one refused.
        if (table.full()) {
            disp_error("Error : Display buffer is not enough !");
            break;
        }
        // The fields arrive as text and are converted here; text without a number prints as 0.
        // While the values keep to their columns a line has 77 characters, or 78 from sheet 100
        // on, and so just escapes the cut in add().
        table.add(NsFormat("%2d  %-6s  %6.3f %8.3f %8.3f %6.3f %5ld  %-20s %5d", n,
                           sheet.material.c_str(), std::atof(sheet.thickness.c_str()),
                           std::atof(sheet.x.c_str()), std::atof(sheet.y.c_str()),
                           std::atof(sheet.trim.c_str()), std::atol(sheet.quantity.c_str()),
                           sheet.id.c_str(), std::atoi(sheet.shelf.c_str())));
    }
    std::fclose(f);
    return 1;
}

int CollectPartsStatusLines(ReportLines& table, const std::string& scheduleName, std::string& head,
                            int& regularCount) {
    head = kPartsStatusHead;
    FILE* f = nullptr;
    std::string version;
    if (OpenScheduleResults(scheduleName, f, version) <= 0)
        return 1;
    std::vector<std::string> fields;
    if (!ReadResHead(f, version, fields)) {
        disp_error("Read .RES file header record error");
        std::fclose(f);
        return 1;
    }
    // Set only once the head has been read: when the results cannot be opened or the head fails,
    // the caller's value stays as it was.
    regularCount = countField(fields, 3);
    const int parts = regularCount + countField(fields, 4);
    for (int i = 0; i < parts; ++i) {
        ResPartLine part;
        if (!ReadResPartLine(f, version, part))
            break;
        if (table.full()) {
            disp_error("Error : Display buffer is not enough !");
            break;
        }
        // Regular parts come first in the file and fillers follow, so the position alone tells
        // them apart. Filler numbers restart at 1: with 5 regular parts, the sixth line is printed
        // as "1F".
        const bool filler = i >= regularCount;
        // The difference is printed without a sign, and "(+)" marks the surplus: 10 ordered and 12
        // nested give "2 (+)", 10 ordered and 7 nested give a plain 3.
        const long remain =
            part.nested > part.quantity ? part.nested - part.quantity : part.quantity - part.nested;
        table.add(NsFormat(
            "%3d%c %-20s   %-20s  %5ld   %5ld   %5ld %s", filler ? i - regularCount + 1 : i + 1,
            filler ? 'F' : ' ', FitText(Upper(part.file), 20).c_str(), part.partNumber.c_str(),
            part.quantity, part.nested, remain, part.nested > part.quantity ? "(+)" : " "));
    }
    std::fclose(f);
    return 1;
}

int WriteReportLines(ReportState& s, const ReportLines& table, const std::string& head) {
    const ReportFormats& f = s.formats;
    if (s.line < kReportPageLines - 2) {
        std::fprintf(s.file, f.slot[1].c_str(), head.c_str());
        std::fputs(f.slot[0].c_str(), s.file);
        s.line += 2;
    } else {
        // Pushing the count past the limit makes the first table line break the page and write the
        // head there. An empty table therefore starts no new page.
        s.line = kReportPageLines + 1;
    }
    for (const std::string& line : table.lines) {
        ++s.line;
        if (s.line > kReportPageLines) {
            s.line = 7;
            WritePageHead(s);
            std::fprintf(s.file, f.slot[1].c_str(), head.c_str());
            std::fputs(f.slot[0].c_str(), s.file);
        }
        std::fprintf(s.file, f.slot[1].c_str(), line.c_str());
    }
    std::fputs("\n\n", s.file);
    s.line += 2;
    return 1;
}

// `last` is the index of the last line, not one past it; an empty or single-line range returns at
// once.
void SortReportLines(int first, int last, int column, int width, std::vector<std::string>& lines) {
    if (first >= last)
        return;
    const std::string pivot = lines[last];
    int i = first - 1;
    for (int j = first; j < last; ++j) {
        // Lines first..i are those found smaller than the pivot. For the keys C, A, B the pivot is
        // B: A is swapped to the front, then B is swapped with C, giving A, B, C.
        if (compareKey(lines[j], pivot, column, width) < 0) {
            ++i;
            std::swap(lines[i], lines[j]);
        }
    }
    std::swap(lines[i + 1], lines[last]);
    // The pivot now stands at i + 1, its final place, so both calls leave it out.
    SortReportLines(first, i, column, width, lines);
    SortReportLines(i + 2, last, column, width, lines);
}

// The summary opens its own page and keeps no line count, so a caller that tracks lines learns
// nothing of what was written here.
void WriteJobSummary(FILE* file, const JobSummaryTable& table) {
    double material = 0, seconds = 0;
    int filled = 0;
    // The totals need a pass of their own, because the first row already prints its share of them.
    // Entries must be filled without gaps, as whatever follows a free one is ignored.
    for (const JobSummaryEntry& e : table) {
        if (e.sequence == 0)
            break;
        material += e.material;
        seconds += e.time;
        ++filled;
    }
    std::fputs("\f\n J O B     S U M M A R Y\n\n", file);
    // The percent signs are passed as arguments, since a bare one in the format would start a
    // conversion.
    std::fprintf(file,
                 " No. FileName Parts No.              Qty  Material  %s     Time    %s     "
                 "PTS/HR\n",
                 "%", "%");
    std::fprintf(file, "%s\n", std::string(78, '=').c_str());
    for (int i = 0; i < filled; ++i) {
        const JobSummaryEntry& e = table[i];
        // Times are kept in seconds: 50 parts in 1800 seconds are 0.5 hours and 100 parts per
        // hour. The cast drops any fraction.
        const double hours = e.time / 3600.0;
        // An entry without time has no parts per hour: 0 rather than a division by zero.
        const long perHour = hours > 0 ? static_cast<long>(e.total_quantity / hours) : 0;
        // Both shares fall back to 0 when their total is 0. A material of 25 out of a total of 200
        // prints as 12.50.
        std::fprintf(file, "%3d%s %-8s %-20s  %4ld %7.1f %6.2f %6.2f %6.2f %8ld\n", e.sequence,
                     e.filler ? "S" : " ", nsfield::str(e.file_name).c_str(),
                     nsfield::str(e.part_number).c_str(), static_cast<long>(e.total_quantity),
                     static_cast<double>(e.material),
                     material > 0 ? e.material / material * 100.0 : 0.0, hours,
                     seconds > 0 ? e.time / seconds * 100.0 : 0.0, perHour);
    }
    std::fprintf(file, "\n                            Totals       %7.1f        %6.2f\n", material,
                 seconds / 3600.0);
}

} // namespace nstplan
