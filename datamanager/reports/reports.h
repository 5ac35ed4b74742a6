// The data manager's printed reports: plain text pages of 58 lines, each page opened by a form-feed
// line and the report's title, date and page lines. What a report writes that needs no pattern of
// the main dialog lives here (the format table, the report state, the list sections, the special
// tool name list, the G-code listing, the job summary); the builders that walk the patterns are
// members of the main dialog (maindialog.h).
#pragma once

#include "datalib/nsmachinerecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace nstplan {

// Lines of a report page; the sections break the page on their own counts.
constexpr int kReportPageLines = 58;

// The eight formats every section writer is handed. Slot 0 the short separator line, 1 a line of
// text, 2 the title, 3 the date and page line, 4 the used tool list's column head, 5 the long
// separator line, 6 the sheet column head of the parts list, 7 the column head in store mode.
struct ReportFormats {
    std::array<std::string, 8> slot;
};
// The formats of a storage mode report (one pattern) and of a schedule mode report.
ReportFormats StorageReportFormats();
ReportFormats ScheduleReportFormats();

// What every section writer works on: the lines used on the current page, the page number, the
// date text, the formats and the report file.
struct ReportState {
    int line = 0;
    int page = 1;
    std::string date;
    ReportFormats formats;
    FILE* file = nullptr;
};

// "%02d/%02d/%02d" of month, day and two-digit year of a local time.
std::string ReportDate(std::time_t when);

// The source without blanks on its right; longer than `width`: its first width-1 characters and
// "~".
std::string FitText(std::string_view source, int width);

// The page break of every section: "\f\n", the next page number, the title and the date and page
// line.
void WritePageHead(ReportState& s);

// ---- tools ----

// Sorts tool records by station (tool number modulo 100), ascending: a quicksort about the middle
// element, which does not keep the order of equal keys.
void SortToolsByStation(_tools* tools, int first, int last);

// A tool of the used tool list: the record, its hits over the sheets and the grid row of the
// pattern it was collected from (0 for a pattern report).
struct CollectedTool {
    _tools tool{};
    long hits = 0;
    int row = 0;
};
// The same sort on collected tools.
void SortToolsByStation(std::vector<CollectedTool>& tools);

// The tool number texts of the used tool list, one per tool: "<station>-02" for a tool of a
// multi-tool station in store mode, else the tool number; tools whose texts begin with the same
// three characters are then numbered "-01", "-02", ... in list order.
std::vector<std::string> ToolNumberTexts(const std::vector<CollectedTool>& tools, bool storeMode);

// The special tool name list under the used tool list: one entry ("<number text> <name>") per
// special tool.
int WriteSpecialToolList(ReportState& s, const std::vector<std::string>& entries);

// The G-code listing of a program into a report file: 1; -2 when the report file cannot be made,
// -3 when the program cannot be read (after the message).
int WriteGcodeListing(const std::string& reportPath, const std::string& gcodePath,
                      const std::string& date);

// ---- list sections ----

// The report line table: at most 600 lines, each cut to 78 characters (a line of 79 bytes).
constexpr int kReportLineCount = 600;
constexpr int kReportLineChars = 78;
struct ReportLines {
    std::vector<std::string> lines;
    int count() const { return static_cast<int>(lines.size()); }
    bool full() const { return count() >= kReportLineCount; }
    // Adds a line cut to the table's width; false when the table is full.
    bool add(std::string line);
};
void AllocReportLines(ReportLines& table);
void FreeReportLines(ReportLines& table);

// The sheet lines of the schedule's results (.RES in the batch folder), with the ratio summary
// first. A missing file gives no lines.
int CollectMaterialLines(ReportLines& table, const std::string& scheduleName, std::string& head);
// The part lines of the schedule's results with ordered, nested and remaining quantities;
// `regularCount` gets the head's count of regular parts.
int CollectPartsStatusLines(ReportLines& table, const std::string& scheduleName, std::string& head,
                            int& regularCount);

// Writes the collected lines under their column head, breaking the page where it is full.
int WriteReportLines(ReportState& s, const ReportLines& table, const std::string& head);

// Sorts lines first..last by `width` characters from `column` without case: a quicksort about the
// last element, which does not keep the order of equal keys.
void SortReportLines(int first, int last, int column, int width, std::vector<std::string>& lines);

// ---- job summary ----

// One part of the job summary (48 bytes as the main dialog keeps them).
#pragma pack(push, 1)
struct JobSummaryEntry {
    char file_name[9];           // 0: the file name fitted to 8 characters
    char part_number[23];        // 9
    std::int32_t total_quantity; // 32
    float material;              // 36: material share (area)
    float time;                  // 40: time share, seconds
    std::int16_t sequence;       // 44: the part's sequence number; 0 = free entry
    std::uint8_t filler;         // 46
    std::uint8_t reserved_47;
};
#pragma pack(pop)
static_assert(sizeof(JobSummaryEntry) == 48);
static_assert(offsetof(JobSummaryEntry, part_number) == 9);
static_assert(offsetof(JobSummaryEntry, total_quantity) == 32);
static_assert(offsetof(JobSummaryEntry, material) == 36);
static_assert(offsetof(JobSummaryEntry, time) == 40);
static_assert(offsetof(JobSummaryEntry, sequence) == 44);
static_assert(offsetof(JobSummaryEntry, filler) == 46);

constexpr int kJobSummaryEntries = 600;
using JobSummaryTable = std::array<JobSummaryEntry, kJobSummaryEntries>;

// The job summary section: the filled entries up to the first free one with their shares of the
// material and the time and their parts per hour (0 for an entry without time).
void WriteJobSummary(FILE* file, const JobSummaryTable& table);

// What the report builders of the main dialog keep between sections.
struct ReportWork {
    ReportLines lines;
    std::vector<CollectedTool> tools;
    JobSummaryTable jobSummary{};
    int regularParts = 0;  // of the schedule's results, for the job summary's filler entries
    std::time_t clock = 0; // the time reports are dated with; 0: now
};

} // namespace nstplan
