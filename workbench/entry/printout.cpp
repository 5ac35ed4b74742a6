// The parts-entry list printout.
#include "workbench/entry/printout.h"

#include "workbench/entry/commoncut.h"
#include "workbench/entry/entryinternal.h"
#include "workbench/entry/nestingcommand.h"
#include "workbench/entry/partsdata.h"

#include "workbench/chain/runservices.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "platform/textfile/textfile.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

// Turns a parts table into a paged text listing and passes it to the PagePrint program through a
// temporary file. PrintEntryList drives the work on the current table. EntryListingText only
// formats the table, title choice and date it is given, so it needs neither the current table nor
// a file. A date set through SetPrintoutDate is kept for the life of the process and replaces
// today's date.
constexpr int kLinesPerPage = 50;

std::string& fixedDatePrintout() {
    static std::string date;
    return date;
}

// The file name of a part path: after its last backslash, else its last colon, else all of it.
std::string fileNamePrintout(std::string_view path) {
    std::size_t at = path.rfind('\\');
    if (at == std::string_view::npos)
        at = path.rfind(':');
    std::string name(at == std::string_view::npos ? path : path.substr(at + 1));
    // The File Name column is 12 characters wide, so a longer name keeps its first 11 and ends in
    // '>' to show the cut: "BRACKET-LEFT-02" prints as "BRACKET-LEF>".
    if (name.size() > 12) {
        name.resize(12);
        name[11] = '>';
    }
    return name;
}

// The common-cut column, always four characters: the letters as "%c   ", 0 and 9 "N   ", the
// pattern names of 1-8, and the numbers 10-33 of a ZRN nest as "%-4d" (the system wrote nothing
// for 'X', 'Z' and 10-33, which shifted the rest of the line).
std::string commonCutPrintout(char code) {
    // The cast keeps codes above 127 from turning negative where char is signed. The tests are on
    // raw values, so 0 here is the zero byte, not the digit '0'.
    const int value = static_cast<unsigned char>(code);
    if (code == 0 || value == 9)
        return "N   ";
    if (const char* shortName = PatternShortName(value))
        return shortName;
    if (value >= 10 && value <= 33)
        return entry::formatC("%-4d", value);
    return entry::formatC("%c   ", code);
}

// Every value other than 0 and 1 prints as 180.
std::string rotationPrintout(int rotation) {
    if (rotation == 1)
        return "Y ";
    if (rotation == 0)
        return "N ";
    return "180 ";
}

} // namespace

std::string PrintoutDate() {
    // An empty date means that none is set, so SetPrintoutDate("") goes back to the system clock.
    if (!fixedDatePrintout().empty())
        return fixedDatePrintout();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%m/%d/%y", &local);
    return text;
}

void SetPrintoutDate(const std::string& date) {
    fixedDatePrintout() = date;
}

// An empty table gives an empty string, without even a heading.
std::string EntryListingText(const PartsTable& table, bool filler, const std::string& date) {
    std::string out;
    int page = 0;
    for (int i = 0; i < table.count; ++i) {
        // A heading is due at entries 0, 50, 100 and so on, so 120 entries take three pages. The
        // form feed goes before later pages only, which avoids a blank first sheet.
        if (i % kLinesPerPage == 0) {
            if (page > 0)
                out += "\f\n";
            ++page;
            out += filler ? "                           FILLER PARTS ENTRY LIST  \n"
                          : "                               PARTS ENTRY LIST    \n";
            out += filler ? entry::formatC("DATE: %s            -------------------------  \n",
                                           date.c_str())
                          : entry::formatC("DATE: %s                ------------------     \n",
                                           date.c_str());
            out += entry::formatC("                                                            "
                                  "         PAGE: %2d \n",
                                  page);
            for (const char* head :
                 {"No. ", "File Name    ", "Parts No.           ", "Qnty ", "Nst ", "Com ", " B ",
                  "P ", "R ", "S ", "Mtrial ", "Thick ", "Machine"})
                out += head;
            out += "\n";
            out += std::string(80, '=') + "\n";
        }
        const PartsData& line = table[i];
        const NsPartsRecord& r = line.record;
        out += entry::formatC("%3d ", i + 1);
        out += entry::formatC("%-12s ", fileNamePrintout(nsfield::text(line.part_path)).c_str());
        out += entry::formatC("%-20.20s", nsfield::str(r.part_name).c_str());
        out += entry::formatC("%4d", static_cast<int>(r.quantity));
        out += entry::formatC("%4d ", static_cast<int>(r.nested));
        out += commonCutPrintout(r.common_cut);
        out += entry::formatC("%2d ", static_cast<int>(r.bin));
        out += entry::formatC("%d ", static_cast<int>(r.priority));
        out += rotationPrintout(r.rotation);
        out += entry::formatC("%c ", r.sequence);
        out += entry::formatC("%-6.6s ", nsfield::str(r.material).c_str());
        // Thickness is held in thousandths: 1500 prints as 1.500.
        out += entry::formatC("%.3f ", r.thickness / 1000.0);
        out += entry::upper(nsfield::text(r.machine).substr(0, 8));
        out += "\n";
    }
    return out;
}

int PrintEntryList() {
    // This must pass before the table is looked at; a refusal ends the command with nothing
    // changed here or written.
    if (!CommitAndCheckDrawing())
        return 0;
    PartsTable& table = CurrentParts();
    if (table.count == 0) {
        entry::message("No Print Data !! ");
        return 0;
    }
    // The machine names are upper-cased in the entries themselves.
    for (int i = 0; i < table.count; ++i) {
        // The upper-cased names stay in the table even when a later step fails.
        const std::string machine = entry::upper(nsfield::text(table[i].record.machine));
        nsfield::setText(table[i].record.machine, machine);
    }
    std::string path;
    NsMakeTempPath("NstPrint.txt", path);
    FILE* stream = textfile::open(path, "w+");
    if (!stream)
        return 0;
    const std::string text = EntryListingText(table, FillerTableIsCurrent(), PrintoutDate());
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // fclose comes first in the test so that the stream is closed even after a short write. Its
    // own result counts too, since buffered text may fail to reach the disk only then.
    if (std::fclose(stream) != 0 || !written)
        return 0;
    // The file is left in place because PagePrint is given its path. The result 1 tells that the
    // listing was written, not that it was printed.
    SpawnProgram2("PagePrint", path.c_str(), "/p");
    return 1;
}
