// The used-tool list of the nested patterns, the common-line tools, the quadrant list with its
// print file and the priority edit's rewrite of the tool table.
#include "workbench/results/usedtools.h"

#include "workbench/chain/runservices.h"
#include "workbench/entry/commoncut.h"
#include "workbench/entry/partsdata.h"
#include "workbench/results/hitorderqud.h"
#include "workbench/results/resultdata.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nstoolasin.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void usedToolsMessage(const std::string& text) {
    notice::messageBox(text, "", notice::Buttons::Ok, notice::Icon::Warning);
}

// "<text>" with the system's error text of the last failure appended. A failure without a system
// error (a file that ends early, already reported as broken) gets none, never "Success".
void usedToolsSystemMessage(const std::string& text, int err) {
    usedToolsMessage(err != 0 ? text + "\n" + std::strerror(err) : text);
}

// Pattern numbers count from 1 while the marks are indexed from 0, so pattern 3 looks at marks[2].
// A number below 1 or beyond the marks counts as unmarked, and so does a mark other than 1; with
// an empty mark list no pattern qualifies.
bool patternMarked(int pattern) {
    const std::vector<std::uint8_t>& marks = ToolPatternMarks();
    return pattern >= 1 && pattern <= static_cast<int>(marks.size()) && marks[pattern - 1] == 1;
}

// Reads the whole location file into memory. ok turns true only after every announced record was
// read; after a broken record the ones read so far are still returned, with ok left false, so a
// caller that needs the complete list must check it.
std::vector<NsLocRecord> readLocations(bool& ok) {
    std::vector<NsLocRecord> locations;
    ok = false;
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTLOC(stream, count))
        return locations;
    for (int i = 0; i < count; ++i) {
        NsLocRecord r;
        if (!NsRead_NSTLOC(r, stream)) {
            NsClose_NSTLOC(stream);
            return locations;
        }
        locations.push_back(r);
    }
    NsClose_NSTLOC(stream);
    ok = true;
    return locations;
}

// Compares tool numbers alone, so a second machine record with the same number counts as listed
// already.
bool isListed(const UsedToolTable& list, int tool) {
    for (int i = 0; i < list.count; ++i)
        if (list.tools[i].tool_no == tool)
            return true;
    return false;
}

// Takes the machine's record of each new nonzero tool of the source into the list, in order of
// first appearance.
void addSourceTools(const std::string& path) {
    UsedToolTable& list = UsedTools();
    FILE* stream = nullptr;
    NsSourceHead head{};
    if (sReadSourceHeader(stream, head, path) != 0) {
        usedToolsMessage(" Read Source code header error ");
        return;
    }
    const _tools* machine = NsCurToolTable();
    // Every line of the file: the main program's and those of its stored macros.
    long lines = 0;
    // The header keeps one line count for each of 100 blocks, and the lines follow one another in
    // the file. The sum therefore bounds a single pass over all of them.
    for (int b = 0; b < 100; ++b)
        lines += head.line_count[b];
    for (long i = 0; i < lines; ++i) {
        unsigned char line[kNsSourceLineMax]{};
        if (sReadSourceCode(line, stream) == 0) {
            usedToolsMessage(" sReadSourceCode error ");
            // At the end of the file or after a stream error no later read can succeed, so the
            // loop stops instead of showing the message for each remaining line. Otherwise only
            // this line is skipped.
            if (std::feof(stream) || std::ferror(stream))
                break;
            continue;
        }
        const int at = sFindSourceItem(line, 37);
        // A line without the item carries no tool number and adds nothing to the list.
        if (at < 0)
            continue;
        const int tool = nssource::itemValue(line, at);
        // Zero means no tool, and a listed number is not taken twice. The size check keeps the
        // write to list.tools[list.count] inside the array; once the list is full, further tools
        // are left out without a message.
        if (tool == 0 || isListed(list, tool) || list.count >= kNsToolTableSize)
            continue;
        for (int t = 0; t < kNsToolTableSize; ++t)
            if (machine[t].tool_no == tool) {
                // The whole machine record is copied, so the list holds a snapshot that later
                // changes to the machine table do not reach. A number the machine table does not
                // hold adds no entry.
                list.tools[list.count++] = machine[t];
                break;
            }
    }
    std::fclose(stream);
}

// Cuts after the last backslash or colon, so both "C:\P\A1" and "C:A1" give "A1". A forward slash
// is not treated as a separator.
std::string fileNameOf(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

// One table for the whole program. It must be filled before the used-tool list is built from
// locations, because patternMarked reads it for every location that is considered.
std::vector<std::uint8_t>& ToolPatternMarks() {
    static std::vector<std::uint8_t> marks;
    return marks;
}

void ClearUsedToolList(UsedToolTable& list) {
    for (int i = 0; i < kNsToolTableSize; ++i) {
        _tools& t = list.tools[i];
        std::memset(&t, 0, sizeof t);
        t.key = ' ';
        t.station = ' ';
        t.shape[0] = t.shape[1] = ' ';
        // These twelve bytes, offsets 26 to 37, are addressed by position and not by field name. A
        // change to the layout of _tools has to be carried over here, or the blanks land in other
        // fields.
        std::memset(reinterpret_cast<unsigned char*>(&t) + 26, ' ', 12);
        // Empty records get the priorities 1, 2, 3 and so on by position; a record copied in later
        // brings its own priority and replaces this one.
        t.order = static_cast<std::int16_t>(i + 1);
    }
    list.count = 0;
}

int GetZrnPatternSrcFromDll(const std::string& zcpPath, const std::int32_t description[7],
                            const std::string& srcPath) {
    // The message that follows a failure carries the system's error text of this call only.
    errno = 0;
    return GetZrnPatternSRC(zcpPath, description, srcPath);
}

// The name is built from everything that selects the pattern file here: part "A1" with code 2 and
// the numbers 5 and 10 gives "A1-C02-005X010.ZCS" in the temp folder. AddCommonLineTool relies on
// equal inputs giving the equal name to find a file it made before.
std::string MakeZcsName(const std::string& partPath, int code, int a, int b) {
    char name[400];
    std::snprintf(name, sizeof name, "%s-C%02d-%03dX%03d", fileNameOf(partPath).c_str(), code, a,
                  b);
    std::string path;
    NsMakeTempPath(std::string(name) + ".ZCS", path);
    return path;
}

// Spreads the two numbers over four places and fills the others with 1. For a = 5 and b = 10,
// shapes 1 and 4 give 5, 1, 1, 10, shapes 2 and 6 give 1, 10, 5, 1, and other shapes give 5, 10,
// 1, 1.
void SetCommonLineToolSize(int shape, int a, int b, std::int32_t sizes[4]) {
    if (shape == 1 || shape == 4) {
        sizes[0] = a, sizes[1] = 1, sizes[2] = 1, sizes[3] = b;
    } else if (shape == 2 || shape == 6) {
        sizes[0] = 1, sizes[1] = b, sizes[2] = a, sizes[3] = 1;
    } else {
        sizes[0] = a, sizes[1] = b, sizes[2] = 1, sizes[3] = 1;
    }
}

// Appends to the used-tool list without clearing it, so that BuildUsedToolList can call it for one
// part after another. The part index counts from 0. Returns 0 for an index out of range or after a
// message, and tools added before a failure stay in the list.
int AddCommonLineTool(int part) {
    const NestedPartsTable& parts = NestedParts();
    if (part < 0 || part >= parts.count())
        return 0;
    std::string locPath;
    NsMakeDataPath("NSTLOC.DAT", locPath);
    // Opened once just to tell a file that cannot be opened from one that cannot be read through:
    // readLocations reports both in the same way, and each has its own message here.
    FILE* probe = textfile::open(locPath, "rb");
    if (!probe) {
        usedToolsSystemMessage("AddCommonLineTool - nstloc.dat data open error", errno);
        return 0;
    }
    std::fclose(probe);
    bool ok = false;
    const std::vector<NsLocRecord> locations = readLocations(ok);
    if (!ok) {
        usedToolsSystemMessage("AddCommonLineTool - nstloc.dat data read error", errno);
        return 0;
    }
    const std::string partPath = nsfield::str(parts.parts[part].record.program_name);
    for (const NsLocRecord& loc : locations) {
        // Location records number the parts from 1, hence part + 1. Records with common_line 0 are
        // left to BuildUsedToolList, which takes their tools from the part's own source.
        if (loc.part != part + 1 || loc.common_line == 0 || !patternMarked(loc.pattern))
            continue;
        const std::string zcs = MakeZcsName(partPath, loc.common_line, loc.count_x, loc.count_y);
        // Several locations can lead to the same name. The file is generated for the first of them
        // and only scanned for the others.
        if (!winpath::exists(zcs)) {
            // Slots 0 to 2 take the code and the two pitches; the four sizes are written from slot
            // 3 on, which fills the seven values exactly.
            std::int32_t description[7] = {loc.common_line, loc.pitch_x, loc.pitch_y};
            SetCommonLineToolSize(loc.common_line, loc.count_x, loc.count_y, description + 3);
            std::string zcp;
            NsMakeInpPath(fileNameOf(partPath) + ".ZCP", zcp);
            if (!GetZrnPatternSrcFromDll(zcp, description, zcs)) {
                usedToolsSystemMessage("AddCommonLineTool - fail to generate SRC file", errno);
                return 0;
            }
            std::string reassign;
            NsMakeTempPath(fileNameOf(partPath) + ".ZcpToolAsin", reassign);
            // The tool update comes before the scan below, since the scan takes the tool numbers
            // from the file as it then stands.
            NsUpdateZcpSrcTool(zcs, reassign);
        }
        addSourceTools(zcs);
    }
    return 1;
}

// Rebuilds the shared list from nothing in one of two ways. With a nonzero rectangle kind it scans
// the sources of the nested parts in the marked patterns, and tools appear in the order they are
// met. With kind zero it collects the tools assigned to the nested parts, whatever the pattern
// marks say, in machine table order. Returns 1 when at least one tool was found.
int BuildUsedToolList() {
    UsedToolTable& list = UsedTools();
    ClearUsedToolList(list);
    const NestedPartsTable& parts = NestedParts();
    // With 4 parts, indexes 0 and 1 are unrotated and 2 and 3 rotated. A table of one part gives
    // half = 0, and the half > 0 test below keeps that part from counting as rotated.
    const int half = parts.count() / 2;
    if (NsCurRectKind() != 0) {
        bool ok = false;
        const std::vector<NsLocRecord> locations = readLocations(ok);
        for (int i = 0; i < parts.count(); ++i) {
            if (parts.parts[i].nested == 0)
                continue;
            // Unrotated copies are the first half of the table (their RSR source), rotated ones
            // the second (OSR).
            const bool rotated = i >= half && half > 0;
            // One matching location is enough: the source is the same for every copy of the part,
            // so it is scanned once at most for each table entry.
            bool located = false;
            for (const NsLocRecord& loc : locations)
                located = located ||
                          (loc.part == i + 1 && loc.common_line == 0 && patternMarked(loc.pattern));
            const std::string partPath = nsfield::str(parts.parts[i].record.program_name);
            if (located) {
                std::string source;
                NsMakeTempOsrRsrPath(source, partPath, rotated ? 0 : 1);
                addSourceTools(source);
            }
            std::string zcp;
            NsMakeInpPath(fileNameOf(partPath) + ".ZCP", zcp);
            // Only parts with a ZCP file can have common-line patterns generated. A failure is
            // reported inside the call, and the loop goes on with the next part.
            if (winpath::exists(zcp))
                AddCommonLineTool(i);
        }
    } else {
        // Marks are kept by machine table position, so a tool assigned to several parts is listed
        // once, and the list cannot outgrow its array.
        bool marked[kNsToolTableSize] = {};
        const _tools* machine = NsCurToolTable();
        // The assignment data is opened before the loop and closed after it; the lookup of a part
        // has to come before ListAssignedTools, which takes no part of its own and works on the
        // one found.
        FnOpenToolAsin(GetNestingMode());
        for (int i = 0; i < parts.count(); ++i) {
            if (parts.parts[i].nested == 0)
                continue;
            if (!FnFindToolAsin(nsfield::text(parts.parts[i].record.program_name)))
                continue;
            std::vector<int> tools;
            ListAssignedTools(tools);
            for (int t = 0; t < kNsToolTableSize; ++t) {
                const int number = machine[t].tool_no;
                if (number != 0 && std::find(tools.begin(), tools.end(), number) != tools.end())
                    marked[t] = true;
            }
        }
        for (int t = 0; t < kNsToolTableSize; ++t)
            if (marked[t])
                list.tools[list.count++] = machine[t];
        FnCloseToolAsin();
    }
    return list.count > 0 ? 1 : 0;
}

// ---- the quadrant list ----------------------------------------------------------------------

namespace {

bool isSpTool(const _tools& t) {
    return t.shape[0] == 'S' && t.shape[1] == 'P';
}

std::string nstPspPath() {
    std::string path;
    NsGetNstPspPath(path);
    return path;
}

std::string storedName(const _tools& t) {
    return std::string(nsfield::text(t.sp_short_name));
}

} // namespace

// Takes a snapshot of the used tools: loaded_ keeps their original order for ok(), rows_ is the
// copy sorted for display. The label of a row is stored at the same index as the row, so labels
// are made only after the sort.
void QuadrantList::load(bool wkt) {
    const UsedToolTable& used = UsedTools();
    loaded_ = used;
    // The count is clamped to the array size, so a count out of range cannot make the copy run
    // past the tools.
    rows_.assign(used.tools, used.tools + std::clamp(used.count, 0, kNsToolTableSize));
    // Display order by priority: going down, a later record with a nonzero priority below the
    // current one's is swapped up.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        for (std::size_t j = i + 1; j < rows_.size(); ++j)
            if (rows_[j].order != 0 && rows_[j].order < rows_[i].order)
                std::swap(rows_[i], rows_[j]);
    labels_.assign(rows_.size(), std::string());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        labels_[i] = NsFormat("%3d", rows_[i].tool_no);
    if (!wkt)
        return;
    // A row is marked done once it has its label, so a later row does not number it again.
    std::vector<bool> done(rows_.size(), false);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (done[i])
            continue;
        const int original = rows_[i].other_tool;
        if (original > 0) {
            labels_[i] = NsFormat("%d-%d", original, 2);
            done[i] = true;
            int copy = 3;
            for (std::size_t j = 0; j < rows_.size(); ++j)
                if (j != i && !done[j] && rows_[j].tool_no == original) {
                    labels_[j] = NsFormat("%d-%d", original, copy++);
                    done[j] = true;
                }
        } else {
            // Rows without an other tool are numbered by their own number: three rows of tool 7
            // become "7-1", "7-2" and "7-3" from top to bottom.
            const int own = rows_[i].tool_no;
            int copy = 2;
            for (std::size_t j = 0; j < rows_.size(); ++j)
                if (j != i && !done[j] && rows_[j].tool_no == own) {
                    labels_[j] = NsFormat("%d-%d", own, copy++);
                    done[j] = true;
                }
            labels_[i] = NsFormat("%d-1", own);
            done[i] = true;
        }
    }
}

// Leaves at least one blank row below the tools and shows no fewer than 11 rows: 4 tools give 11
// rows, 10 give 11 and 11 give 12.
int QuadrantList::rowCount() const {
    return toolCount() > 10 ? toolCount() + 1 : 11;
}

// Rows beyond the tools give empty text, which fills the blank rows rowCount adds. Quadrant and
// direction come from the shared hit order settings, not from the tool record, and stay empty for
// a tool without a slot.
std::string QuadrantList::cell(int row, int column) const {
    if (row < 0 || row >= toolCount())
        return std::string();
    const _tools& t = tool(row);
    const int slot = HitOrderSlot(t.tool_no);
    const HitOrderSlots& s = HitOrderSettings();
    switch (column) {
    case 0:
        return labels_[static_cast<std::size_t>(row)];
    case 1:
        return slot >= 0 ? std::string(1, s.quadrant[slot]) : std::string();
    case 2:
        return slot >= 0 ? std::string(1, s.direction[slot]) : std::string();
    case 3:
        return t.auto_index == 'A' ? "AI" : "";
    case 4:
        return std::string(1, t.key);
    case 5:
        return std::string(1, t.station);
    case 6:
        return std::string(t.shape, 2);
    case 7:
        // Sizes, angle and radius are held as integers in thousandths: 12500 is shown as "12.500".
        return NsFormat("%.3f", t.size_x / 1000.0);
    case 8:
        return NsFormat("%.3f", t.size_y / 1000.0);
    case 9:
        return NsFormat("%.3f", t.angle / 1000.0);
    case 10:
        return NsFormat("%.3f", t.size3 / 1000.0);
    case 11: {
        std::string name = storedName(t);
        if (isSpTool(t))
            NsLookupSpToolName(nstPspPath(), t.tool_no, name);
        return name;
    }
    default:
        return std::string();
    }
}

// Only the first character counts, in upper case, so "h" typed in column 2 is stored as 'H'. Other
// columns and characters outside the accepted sets change nothing. setRows does not check the
// value, which makes this the place where typed input is filtered.
void QuadrantList::edit(int row, int column, const std::string& text) {
    if (row < 0 || row >= toolCount() || text.empty())
        return;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (column == 1 && c >= '0' && c <= '4')
        setRows({row}, 1, c);
    else if (column == 2 && (c == ' ' || c == 'H' || c == 'S' || c == 'V'))
        setRows({row}, 2, c);
}

// Writes straight into the shared settings, so a change is visible at once and before ok() saves
// it. Column 1 sets the quadrant and any other column the direction. The slot is found by tool
// number, so rows with the same number share one setting.
void QuadrantList::setRows(const std::vector<int>& rows, int column, char value) {
    HitOrderSlots& s = HitOrderSettings();
    for (int row : rows) {
        if (row < 0 || row >= toolCount())
            continue;
        const int slot = HitOrderSlot(tool(row).tool_no);
        if (slot < 0)
            continue;
        // The number is stored with the setting so that the slot names the tool it belongs to.
        s.tool[slot] = tool(row).tool_no;
        (column == 1 ? s.quadrant : s.direction)[slot] = value;
    }
}

// Clears the slots of all tools, including those not in this list, to quadrant '0' and a blank
// direction. The tool numbers in the slots stay.
void QuadrantList::reset() {
    HitOrderSlots& s = HitOrderSettings();
    for (int slot = 0; slot < 99; ++slot) {
        s.quadrant[slot] = '0';
        s.direction[slot] = ' ';
    }
}

// Puts the snapshot from load() back as the used-tool list, in its original order and not the
// display order, and saves the settings for it. Changes made to the used tools since load() are
// replaced, even when the save fails.
int QuadrantList::ok() {
    UsedTools() = loaded_;
    if (!WriteHitOrderQud(loaded_)) {
        usedToolsMessage("Can't save QUADRANT data");
        return 0;
    }
    return 1;
}

// Builds the whole text in memory first and writes the file in one go at the end. Returns the
// path, or an empty string when the file could not be opened or written completely.
std::string QuadrantList::writePrintFile(const std::string& dateText) const {
    std::string path;
    NsMakeTempPath("NstPrint.txt", path);
    const HitOrderSlots& s = HitOrderSettings();
    const std::string psp = nstPspPath();
    std::string text;
    int lines = 0, page = 0;
    const std::string rule(80, '=');
    auto pageHead = [&]() {
        if (page > 0)
            text += "\f\n";
        ++page;
        text += "                                 QUADRANT LIST     \n";
        text += "DATE: " + dateText + "           ----------------------------\n";
        text += NsFormat("                                                                     "
                         "PAGE: %2d \n",
                         page);
        text += "No.    Quad HVS AI Key Size Type  X-Size  Y-Size  Angle Radius SP-file  Pri\n";
        text += rule + "\n";
        // The page heading is five lines long, and a page ends at 50, so 45 tool rows fit: the
        // 46th starts page 2. A change to the heading needs this number changed with it.
        lines = 5;
    };
    auto line = [&](const std::string& l) {
        if (lines >= 50)
            pageHead();
        text += l;
        ++lines;
    };
    pageHead();
    bool anySp = false;
    for (int row = 0; row < toolCount(); ++row) {
        const _tools& t = tool(row);
        const int slot = HitOrderSlot(t.tool_no);
        // A tool without a slot prints the same values reset() sets, which keeps the columns
        // aligned.
        const char quadrant = slot >= 0 ? s.quadrant[slot] : '0';
        const char direction = slot >= 0 ? s.direction[slot] : ' ';
        std::string name = storedName(t);
        if (isSpTool(t)) {
            anySp = true;
            // Here only a stored name starting with '?' is looked up, while the grid looks up
            // every SP tool. The result is cut to seven characters and '>' when it is longer than
            // the eight the column holds: "ABCDEFGHIJ" prints as "ABCDEFG>".
            if (!name.empty() && name[0] == '?') {
                std::string full = name;
                NsLookupSpToolName(psp, t.tool_no, full);
                if (full.size() > 8)
                    full = full.substr(0, 7) + ">";
                name = full;
            }
        }
        std::string l = NsFormat("%-6s", labels_[static_cast<std::size_t>(row)].c_str());
        l += NsFormat("  %c  ", quadrant);
        l += NsFormat(" %c   ", direction);
        l += NsFormat("%s ", t.auto_index == 'A' ? "AI" : "  ");
        l += NsFormat(" %c  ", t.key);
        l += NsFormat(" %c   ", t.station);
        l += std::string(t.shape, 2) + "   ";
        l += NsFormat("%7.3f ", t.size_x / 1000.0);
        l += NsFormat("%7.3f ", t.size_y / 1000.0);
        l += NsFormat("%6.2f ", t.angle / 1000.0);
        l += NsFormat("%6.3f ", t.size3 / 1000.0);
        l += NsFormat("%-8s ", name.c_str());
        // The priority is padded with zeros to three digits, so 7 prints as "007".
        l += NsFormat("%3.3d ", t.order);
        line(l + "\n");
    }
    if (anySp) {
        line("\n");
        line("\n");
        const bool atStart = lines == 0 || lines >= 50;
        if (lines >= 50)
            pageHead();
        line("                            SPECIAL TOOL NAME LIST  \n");
        line("DATE: " + dateText + "           ----------------------------\n");
        line(atStart ? NsFormat("                                                              "
                                "       PAGE: %2d \n",
                                page)
                     : std::string("\n"));
        line("No.   SP Name  \n");
        line(rule + "\n");
        // The name list holds at most 99 SP tools; their full names have room here for 77
        // characters, and a longer one is cut to 76 with '~' at the end.
        int listed = 0;
        for (int row = 0; row < toolCount() && listed < 99; ++row) {
            const _tools& t = tool(row);
            if (!isSpTool(t))
                continue;
            ++listed;
            std::string full = storedName(t);
            if (!psp.empty())
                NsLookupSpToolName(psp, t.tool_no, full);
            else
                NsGetSpToolName(storedName(t).c_str(), full);
            if (full.size() > 77)
                full = full.substr(0, 76) + "~";
            line(NsFormat("%-6s", labels_[static_cast<std::size_t>(row)].c_str()) + full + " \n");
        }
    }
    FILE* f = textfile::open(path, "w+");
    if (!f)
        return std::string();
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close comes first in the condition so that the file is closed even after a short write.
    // Its result counts too, because buffered text may fail to reach the disk only at that point.
    if (std::fclose(f) != 0 || !written)
        return std::string();
    return path;
}

// Returns 0 when no print file could be made. The result 1 means that the file was written and
// handed to the print program; the outcome of the start is not part of it.
int PrintQuadrantList(const QuadrantList& list, const std::string& dateText) {
    const std::string path = list.writePrintFile(dateText);
    if (path.empty())
        return 0;
    SpawnProgram2("PagePrint", path.c_str(), "/p");
    return 1;
}

// ---- priorities ---------------------------------------------------------------------------

std::vector<_tools> UnusedMachineTools() {
    std::vector<_tools> unused;
    const UsedToolTable& used = UsedTools();
    const _tools* machine = NsCurToolTable();
    for (int t = 0; t < kNsToolTableSize; ++t)
        if (machine[t].tool_no != 0 && !isListed(used, machine[t].tool_no))
            unused.push_back(machine[t]);
    return unused;
}

// The used tools must already carry their new priorities and order, and `unused` should come from
// UnusedMachineTools before the machine table is rewritten. The SP names are refreshed for any
// value of `changed`; only 1 rewrites and saves the machine table.
void ApplyToolPriorities(int changed, std::vector<_tools>& unused) {
    UsedToolTable& used = UsedTools();
    _tools* machine = NsCurToolTable();
    // The machine table's SP names are copied into the used records first, because those records
    // overwrite the machine table below and would bring back older names.
    for (int t = 0; t < kNsToolTableSize; ++t) {
        if (!isSpTool(machine[t]))
            continue;
        for (int u = 0; u < used.count; ++u)
            if (used.tools[u].tool_no == machine[t].tool_no)
                std::memcpy(used.tools[u].sp_short_name, machine[t].sp_short_name,
                            sizeof used.tools[u].sp_short_name);
    }
    if (changed != 1)
        return;
    // Unused tools are ranked behind all used ones: with 12 used tools the first unused one gets
    // priority 13, the next 14.
    for (std::size_t i = 0; i < unused.size(); ++i)
        unused[i].order = static_cast<std::int16_t>(used.count + 1 + static_cast<int>(i));
    std::vector<_tools> table;
    // Records without a positive tool number are dropped, so the used tools close up at the front
    // of the table.
    for (int u = 0; u < used.count; ++u)
        if (used.tools[u].tool_no > 0)
            table.push_back(used.tools[u]);
    for (const _tools& t : unused)
        table.push_back(t);
    // Limits the copy to the fixed size of the machine table; entries beyond it would come from
    // the end, where the unused tools stand.
    const int n = std::min<int>(static_cast<int>(table.size()), kNsToolTableSize);
    for (int t = 0; t < n; ++t)
        machine[t] = table[static_cast<std::size_t>(t)];
    if (!NsWriteCurMachine())
        NsFlushPendingError();
}
