// The report builders of the main dialog: the production schedule of a pattern and of a schedule,
// the sheet block with the time study, the used tool list, the parts list of a pattern with its
// head, and the schedule note.
#include "datamanager/main/maindialog.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datamanager/main/planutil.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace nstplan {

namespace {

const char* const kPartsListTitle = " P A R T S   L I S T  /  S H E E T\n\n";
const char* const kNoteTitle = " N O T E   F O R   T H E   S C H E D U L E\n\n";
const char* const kNoteTitleContinued = " N O T E   F O R   T H E   S C H E D U L E\n<Continued>\n";
const char* const kZrnLabel = "ZRN Time Study:";

// The head and machine record of a pattern's tool file (.GMT, else .LMT), without a message.
bool readToolFileHead(const PatternFileSet& f, NsGmtHead& head, _machine* machine) {
    // The .GMT is tried first and the .LMT after it. A file that opens but is too short counts as
    // unreadable, so the loop goes on to the next path. The machine record lies directly behind
    // the head, which is why the two reads must stay in this order.
    for (const std::string& path : {f.gmt, f.lmt}) {
        FILE* file = path.empty() ? nullptr : textfile::open(path, "rb");
        if (!file)
            continue;
        const bool read = std::fread(&head, sizeof head, 1, file) == 1 &&
                          (!machine || std::fread(machine, sizeof *machine, 1, file) == 1);
        std::fclose(file);
        if (read)
            return true;
    }
    return false;
}

// The size test comes first so that name[1] exists. The casts are needed because toupper is
// undefined for negative char values.
bool startsWithVj(const std::string& name) {
    return name.size() >= 2 && std::toupper(static_cast<unsigned char>(name[0])) == 'V' &&
           std::toupper(static_cast<unsigned char>(name[1])) == 'J';
}

// A .SCH head read and the file closed again; false (no message) when it cannot be read.
bool readSchHead(const std::string& path, NsSchHead& head) {
    FILE* f = nullptr;
    if (!NsOpen_r_NSTSCH(f, head, path))
        return false;
    NsClose_NSTSCH(f);
    return true;
}

// A name of more than `keep` + 1 characters: its first `keep` characters and "~".
std::string cutName(const std::string& name, std::size_t keep) {
    // The result never exceeds keep + 1 characters. With keep 57, a name of 58 characters is
    // printed whole, while one of 59 becomes its first 57 and "~", again 58.
    return name.size() > keep + 1 ? name.substr(0, keep) + "~" : name;
}

// Positions are held in thousandths, so 12500 prints as 12.500. Zero gives an empty text, which
// leaves the clamp's line blank after its colon.
std::string clampText(std::int32_t position) {
    return position == 0 ? std::string() : NsFormat("%8.3f", position / 1000.0);
}

// A zero byte given to %c would be written into the text file as it is, so empty character fields
// are turned into blanks.
char printedChar(char c) {
    return c == '\0' ? ' ' : c;
}

} // namespace

std::string MainDialogCore::ReportFile(int n) const {
    return s_.reportBasePath + std::to_string(n);
}

// A nonzero clock in the report work data takes the place of the current time, which fixes the
// date printed on the pages.
std::string MainDialogCore::reportDate() const {
    return ReportDate(reports_->clock != 0 ? reports_->clock : std::time(nullptr));
}

// Starts a report: resets s, chooses the format set, opens the file and writes the first page head
// with the pattern or schedule name. After true the caller owns s.file and must close it on every
// way out. The line counter is not set here; the callers set it to 7 or let WriteSheetBlock do it.
bool MainDialogCore::openReport(ReportState& s, bool schedule) {
    s = ReportState();
    s.formats = schedule ? ScheduleReportFormats() : StorageReportFormats();
    s.date = reportDate();
    s.file = textfile::open(s_.reportPath, "wt");
    if (!s.file) {
        disp_error("Fail to open temp file.  Cannot proceed printing");
        return false;
    }
    // Whole pages go to the file in blocks rather than a write per printf.
    std::setvbuf(s.file, nullptr, _IOFBF, 1 << 16);
    // Buffering has to be set before this first write, since setvbuf may only be called before any
    // other operation on the stream.
    std::fputs(s.formats.slot[2].c_str(), s.file);
    std::fprintf(s.file, s.formats.slot[3].c_str(), s.date.c_str(), 1);
    if (schedule)
        std::fprintf(s.file, "Schedule name     : %s\n\n", cutName(s_.scheduleName, 57).c_str());
    else
        std::fprintf(s.file, "Pattern name      : %s\n\n", cutName(s_.files.name, 57).c_str());
    return true;
}

// Writes the report of the selected pattern in the order sheet block, used tools, parts list.
// Returns 0 when the report file cannot be opened or the parts list cannot be loaded; in the
// second case the file is closed with what was written so far.
int MainDialogCore::BuildPatternReport(int shear, int sheetBlock, int usedTools, int partsList) {
    ReportState s;
    if (!openReport(s, false))
        return 0;
    ReportWork& w = *reports_;
    if (shear) {
        // A shear-line pattern has no sheet block and no used tools; its parts list follows.
        s.line = 7;
    } else {
        if (sheetBlock)
            WriteSheetBlock(s.file, s.line);
        else
            s.line = 7;
        if (usedTools && FileExists(s_.files.gmt)) {
            w.tools.clear();
            UsedTools used;
            const int count = LoadUsedTools(s_.files.gcd, used);
            if (count > 0) {
                // If the .SCH head cannot be read, the quantity stays 0: a message appears and the
                // tools are still listed, with 0 hits.
                long quantity = 0;
                NsSchHead head{};
                if (readSchHead(s_.files.sch, head))
                    quantity = head.pattern_quantity;
                else
                    wfcermsg("Fail to open SCH file to get sheet quantity for # of hits.",
                             s_.files.sch.c_str());
                for (int i = 0; i < count && i < kNsToolTableSize; ++i) {
                    CollectedTool c;
                    c.tool = used.tools[i];
                    // The tool file counts hits for one sheet, so 40 hits on a pattern cut 5 times
                    // give 200. The row of the entry is not needed, because WriteUsedToolList
                    // looks at it only for a schedule.
                    c.hits = static_cast<long>(used.tools[i].hits) * quantity;
                    w.tools.push_back(c);
                }
                // The list must be sorted before it is written, since WriteUsedToolList prints the
                // tools in the order it finds them in the shared report data.
                SortToolsByStation(w.tools);
                WriteUsedToolList(s, used.machine, false, used.head);
            }
            w.tools.clear();
        }
    }
    if (partsList) {
        std::fputs(kPartsListTitle, s.file);
        if (!s_.files.base.empty()) {
            AllocReportLines(w.lines);
            std::string head;
            // Loading comes before any head is printed because it fills both w.lines and the
            // column heading that WriteReportLines needs. Mode 0 leaves out the area column and
            // the job summary.
            if (!NsNtpLoadData(s_.files.sch, head, 0)) {
                FreeReportLines(w.lines);
                std::fclose(s.file);
                return 0;
            }
            WritePatternPartsHead(s, 1);
            WriteReportLines(s, w.lines, head);
            FreeReportLines(w.lines);
        }
    }
    std::fputs("\f\n", s.file);
    std::fflush(s.file);
    std::fclose(s.file);
    return 1;
}

// Writes the chosen sections of the schedule one after another, all advancing the same s.line so
// that page breaks fall correctly. A shear schedule gets no sheet block, no used tool list and no
// job summary. The loops over the rows call SelectPatternFiles, so s_.files changes while the
// report is built.
int MainDialogCore::BuildScheduleReport(int shear, int sheetBlock, int materialSheet, int usedTools,
                                        int partsStatus, int partsLists, int note) {
    ReportState s;
    if (!openReport(s, true))
        return 0;
    ReportWork& w = *reports_;
    if (sheetBlock && !shear)
        WriteSheetBlock(s.file, s.line);
    else
        s.line = 7;

    if (materialSheet) {
        std::fputs(" M A T E R I A L   S H E E T \n\n", s.file);
        s.line += 2;
        AllocReportLines(w.lines);
        std::string head;
        CollectMaterialLines(w.lines, s_.scheduleName, head);
        WriteReportLines(s, w.lines, head);
        FreeReportLines(w.lines);
    }

    if (usedTools && !shear && FileExists(s_.files.gmt)) {
        // Every tool number of the schedule once, its hits summed over the patterns' sheets.
        w.tools.clear();
        UsedTools used;
        bool loaded = false;
        for (int r = 1; r <= s_.listedCount; ++r) {
            SelectPatternFiles(r);
            const PatternFileSet& f = s_.files;
            // A row is passed over only when both its .GCD and its .GMT are missing.
            if (!FileExists(f.gcd) && !FileExists(f.gmt))
                continue;
            UsedTools mine;
            const int count = LoadUsedTools(f.gcd, mine);
            if (count < 1)
                continue;
            // The machine and head of the last pattern that loaded are kept, and they decide the
            // layout of the whole list.
            used = mine;
            loaded = true;
            long quantity = 0;
            NsSchHead head{};
            if (readSchHead(f.sch, head))
                quantity = head.pattern_quantity;
            else
                wfcermsg("Fail to open SCH file to get sheet quantity for # of hits.",
                         f.sch.c_str());
            for (int i = 0; i < count && i < kNsToolTableSize; ++i) {
                const _tools& t = mine.tools[i];
                // A tool number of 0 marks an unused slot of the table.
                if (t.tool_no == 0)
                    continue;
                const long hits = static_cast<long>(t.hits) * quantity;
                bool found = false;
                // Tools are matched by number alone. The first pattern with a tool supplies its
                // size, shape and row, and later ones only add hits: tool 12 with 30 hits on 2
                // sheets and then 10 hits on 5 sheets ends at 110.
                for (CollectedTool& c : w.tools) {
                    if (c.tool.tool_no == t.tool_no) {
                        c.hits += hits;
                        found = true;
                        break;
                    }
                }
                if (!found)
                    w.tools.push_back(CollectedTool{t, hits, r});
            }
        }
        if (loaded) {
            SortToolsByStation(w.tools);
            WriteUsedToolList(s, used.machine, true, used.head);
        }
        w.tools.clear();
    }

    if (partsStatus) {
        std::fputs(" P A R T S   S T A T U S\n\n", s.file);
        s.line += 2;
        AllocReportLines(w.lines);
        std::string head;
        CollectPartsStatusLines(w.lines, s_.scheduleName, head, w.regularParts);
        WriteReportLines(s, w.lines, head);
        FreeReportLines(w.lines);
    }

    if (partsLists) {
        std::fputs(kPartsListTitle, s.file);
        // The summary is cleared once before the loop and not inside it, since NsNtpLoadData adds
        // each pattern's quantities, material and time to the same table.
        w.jobSummary = JobSummaryTable{};
        for (int i = 1; i <= s_.listedCount; ++i) {
            // Empty rows are skipped but keep their number, so the sequence printed in the pattern
            // head is the row in the list.
            if (grid().rowData(i).empty())
                continue;
            SelectPatternFiles(i);
            AllocReportLines(w.lines);
            std::string head;
            if (!NsNtpLoadData(s_.files.sch, head, s_.customPrint)) {
                FreeReportLines(w.lines);
                std::fclose(s.file);
                return 0;
            }
            WritePatternPartsHead(s, i);
            WriteReportLines(s, w.lines, head);
            FreeReportLines(w.lines);
        }
        // Only mode 1 of NsNtpLoadData fills the job summary, so it is printed for that setting
        // alone.
        if (s_.customPrint == 1 && !shear)
            WriteJobSummary(s.file, w.jobSummary);
    }

    if (note)
        WriteScheduleNote(s);
    std::fputs("\f\n", s.file);
    std::fflush(s.file);
    std::fclose(s.file);
    return 1;
}

// Adds up the times of all listed rows, or of the one pattern under work, and then prints the
// sheet data from the tool file of the pattern selected last. It sets lineCounter itself on both
// ways out, so a caller need not.
int MainDialogCore::WriteSheetBlock(FILE* file, int& lineCounter) {
    const bool schedule = s_.listMode == kScheduleMode;
    std::vector<int> rows;
    if (schedule) {
        for (int r = 1; r <= s_.listedCount; ++r)
            rows.push_back(r);
    } else {
        // Row 0 means that nothing is selected, so s_.files stays as the caller left it.
        rows.push_back(0); // the pattern under work
    }
    const char* label = "Est. Total NCT Time:";
    std::string firstMachine;
    long nct = 0, shearTotal = 0;
    bool nctMark = false, shearMark = false;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] > 0)
            SelectPatternFiles(rows[k]);
        // The first row alone decides the machine name and with it the time label for the whole
        // block. If its tool file cannot be read, the NCT label stays.
        if (k == 0) {
            NsGmtHead head{};
            _machine machine{};
            if (readToolFileHead(s_.files, head, &machine)) {
                firstMachine = nsfield::str(machine.model);
                if (NsIsCorvelMachine(firstMachine.c_str(), 8))
                    label = "Est. Total NCT/LASER Time:";
                else if (startsWithVj(firstMachine))
                    label = "Est. Total LASER Time:";
            }
        }
        NsSchHead head{};
        if (!readSchHead(s_.files.sch, head)) {
            wfcermsg("Fail to open SCH file to get time study values.", s_.files.sch.c_str());
            break;
        }
        const long q = head.pattern_quantity;
        if (head.shear_pattern != 0) {
            // Times are in seconds per sheet, so 95 seconds on 3 sheets add 285, printed as 4 min.
            // 45 sec.
            shearTotal += static_cast<long>(head.shear_time) * q;
            shearMark = true;
        } else {
            nctMark = true;
            nct += static_cast<long>(head.punch_time) * q;
            // A pattern that is not a shear pattern adds its shear time as well when it has a .ZRN
            // file or the first machine's name passes NsNameEndsWithL. WritePatternPartsHead makes
            // the same choice for a single pattern.
            if (FileExists(s_.files.zrn) || NsNameEndsWithL(firstMachine.c_str())) {
                shearTotal += static_cast<long>(head.shear_time) * q;
                shearMark = true;
            }
        }
    }
    NsGmtHead head{};
    if (!readToolFileHead(s_.files, head, nullptr)) {
        // Without a tool file the block is left out; the page holds the head's 7 lines.
        lineCounter = 7;
        return 0;
    }
    const double thickness = head.thickness / 1000.0;
    // The marks and not the totals decide whether a time is printed, so a pattern with a time of 0
    // still shows 0 min. 0 sec.
    if (nctMark)
        std::fprintf(file, "Thickness         : %6.3f          %s%4ld min. %2ld sec.\n", thickness,
                     label, nct / 60, nct % 60);
    else
        std::fprintf(file, "Thickness         : %6.3f\n", thickness);
    const std::string material = nsfield::str(head.material);
    if (shearMark)
        std::fprintf(file,
                     "Material          : %-10.10s      Est. Total ZRN Time:%4ld min. %2ld sec.\n",
                     material.c_str(), shearTotal / 60, shearTotal % 60);
    else
        std::fprintf(file, "Material          : %-20.20s\n", material.c_str());
    for (int k = 0; k < 4; ++k)
        std::fprintf(file, "Clamp %d           : %s\n", k + 1, clampText(head.clamp_x[k]).c_str());
    std::fprintf(file, "ENG/METER         : %s\n", head.unit == 'E' ? "ENGLISH" : "METRIC");
    std::fprintf(file, "Machine Parameter : %-8.8s\n", nsfield::str(head.machine_name).c_str());
    if (!schedule) {
        std::fprintf(file, "Programmer        : %-10.10s\n", nsfield::str(head.programmer).c_str());
        std::fprintf(file, "Comment           : %-40.40s\n", nsfield::str(head.comment).c_str());
    }
    std::fputs("\n\n", file);
    // The pattern form is two lines longer than the schedule form because of Programmer and
    // Comment.
    lineCounter = schedule ? 15 : 17;
    return 1;
}

// Prints reports_->tools as they are sorted, one line per tool, with the full names of special
// tools collected for a second list below. The row of a tool is used only when schedule is true,
// so it must be set in that case.
int MainDialogCore::WriteUsedToolList(ReportState& s, const _machine& machine, bool schedule,
                                      const NsGmtHead& head) {
    const std::vector<CollectedTool>& tools = reports_->tools;
    // The version field may fill its array without a closing zero, so its length is bounded by the
    // array size.
    const std::string version(head.version, strnlen(head.version, sizeof head.version));
    // Store mode changes two things together, the column heading (slot 7 instead of 4) and the
    // last column, which then shows the extra field instead of the hits.
    const bool storeMode = version.find("ver") != std::string::npos && head.version_byte == 7;
    const bool mcd = NsIsKalderMachine(nsfield::str(machine.model).c_str(), 8) != 0;
    // The texts run parallel to the tools by index, so the list must not be sorted or shortened
    // after this point.
    const std::vector<std::string> texts = ToolNumberTexts(tools, storeMode);
    const std::string& columnHead = s.formats.slot[storeMode ? 7 : 4];

    std::fputs(" U S E D   T O O L   L I S T\n", s.file);
    std::fprintf(s.file, "\n%.*s\n", 83, columnHead.c_str());
    std::fprintf(s.file, "%.*s\n", 83, s.formats.slot[5].c_str());
    s.line += 4;
    std::vector<std::string> specials;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const _tools& t = tools[i].tool;
        if (t.tool_no == 0)
            continue;
        // The page is changed before a row that would not fit, and the column heading is repeated
        // so that each page can be read by itself.
        if (s.line >= kReportPageLines) {
            WritePageHead(s);
            std::fprintf(s.file, "\n%.*s\n", 83, columnHead.c_str());
            std::fprintf(s.file, "\n%.*s\n", 83, s.formats.slot[5].c_str());
            s.line = 7;
        }
        const std::string type(t.shape, 2);
        std::string spFile = " ";
        // The name is taken from the .GSP file, and the name in the tool record serves when the
        // lookup does not return 1. The table has room for 8 characters, so the full name goes to
        // specials under the same tool number.
        if (type == "SP") {
            const std::string gsp = schedule ? grid().rowData(tools[i].row) + ".GSP" : s_.files.gsp;
            std::string name;
            if (NsFindSpToolInGsp(gsp, t.tool_no, 0, name) != 1)
                name = nsfield::str(t.sp_name);
            name = TrimmedRight(name);
            specials.push_back(NsFormat("%6s %s", texts[i].c_str(), name.c_str()));
            spFile = FitText(name, 8);
        }
        const std::string code = nsfield::str(t.numeric);
        // A tool counts as auto index by its own flag or because its number is one of the two the
        // machine record names.
        const bool autoIndex = t.auto_index == 'A' || t.tool_no == machine.auto_index1 ||
                               t.tool_no == machine.auto_index2;
        // Sizes and angles are stored in thousandths. The order column stays blank below 200, so
        // 150 prints nothing and 215 prints 215.
        std::fprintf(s.file,
                     "%6s %c %2.2s %c %c %2.2s %7.3f %7.3f %6.2f %7.3f %5.3f  %c %-8.8s %-3.3s "
                     "%3.3s %7ld\n",
                     texts[i].c_str(), t.mark == 1 ? '*' : ' ', autoIndex ? "AI" : "  ",
                     printedChar(t.key), printedChar(t.station), type.c_str(), t.size_x / 1000.0,
                     t.size_y / 1000.0, t.angle / 1000.0, t.size3 / 1000.0, t.size4 / 1000.0,
                     printedChar(t.tool_flag), spFile.c_str(), mcd && !code.empty() ? code.c_str() : " ",
                     t.order >= 200 ? NsFormat("%3.3d", t.order).c_str() : "",
                     storeMode ? static_cast<long>(t.extra) : tools[i].hits);
        ++s.line;
    }
    std::fputs("\n\n", s.file);
    s.line += 2;
    if (!specials.empty())
        WriteSpecialToolList(s, specials);
    return 1;
}

// Reads the .SCH records into w.lines as finished text and sets head to the matching column
// heading. In mode 1 a pattern that is not sheared also gets its sheet area per part and adds to
// w.jobSummary, which the caller must have cleared beforehand. The shared line buffer is refilled
// on each call, so its lines must be written before the next pattern is loaded.
int MainDialogCore::NsNtpLoadData(const std::string& schPath, std::string& head, int mode) {
    ReportWork& w = *reports_;
    FILE* sch = nullptr;
    NsSchHead h{};
    if (!NsOpen_r_NSTSCH(sch, h, schPath)) {
        disp_error("NsNtpLoadData - open .SCH header data error");
        return 0;
    }
    const bool shear = h.shear_pattern != 0;
    const bool area = mode == 1;
    // The sort key starts at column 3, and 24 characters from there cover the mark, the 20
    // character name and the rotation. With the 8 character name of the area form the same fields
    // take 12.
    int width = 24;
    if (shear) {
        head = " No. Parts No.               --- X --  --- Y --      Qnty    Bin";
    } else if (area) {
        head = " No. FileName   Parts No.              Qnty Bin    X-size    Y-size    S.area";
        width = 12;
    } else {
        head = " No. File Name              Parts No.              Qnty Bin    X-size   Y-size";
    }
    AllocReportLines(w.lines);
    std::vector<double> areas;
    std::vector<int> entries; // the job summary entry of each line, -1 for none
    double partAreas = 0;
    for (int k = 0; k < h.record_count; ++k) {
        NsSchRecord r{};
        if (!NsRead_NSTSCH(r, sch)) {
            disp_error(" NsRead_NSTSCH() error ");
            break;
        }
        if (w.lines.full()) {
            disp_error("Error : Display buffer is not enough !");
            break;
        }
        // The four marks keep filler and turned parts apart for the sort, whose key begins with
        // this character. They are reduced to F or blank only afterwards; a turned part still
        // shows R in the rotation column.
        const char mark = r.filler ? (r.turned ? 'T' : 'S') : (r.turned ? 'R' : ' ');
        const char rotation = r.turned ? 'R' : ' ';
        const double x = r.size_x / 1000.0;
        const double y = r.size_y / 1000.0;
        const std::string partNumber = nsfield::str(r.part_number);
        if (shear) {
            w.lines.add(NsFormat("%3d%c %-20s %c  %8.3f  %8.3f    %6ld     %2d", r.order_number,
                                 mark, partNumber.c_str(), rotation, x, y,
                                 static_cast<long>(r.quantity), r.bin));
            continue;
        }
        std::string folder, name;
        NsSplitPath(folder, name, nsfield::str(r.part_path));
        const std::string file = FitText(name, area ? 8 : 20);
        w.lines.add(NsFormat(area ? "%3d%c %-8s %c %-20s %6ld  %2d  %8.3f  %8.3f"
                                  : "%3d%c %-20s %c %-20s %6ld  %2d  %8.3f %8.3f",
                             r.order_number, mark, file.c_str(), rotation, partNumber.c_str(),
                             static_cast<long>(r.quantity), r.bin, x, y));
        if (!area)
            continue;
        // Areas are divided by 144 whatever the unit (square feet of an inch pattern).
        const double a = x * y * r.quantity / 144.0;
        partAreas += a;
        areas.push_back(a);
        // Fillers have their own numbering and are placed behind the regular parts: with 10
        // regular parts, part 3 uses index 2 and filler 3 uses index 12.
        const int index = r.filler ? w.regularParts + r.order_number - 1 : r.order_number - 1;
        // A sequence number outside the table (0, or beyond it) has no job summary entry.
        if (index < 0 || index >= kJobSummaryEntries) {
            // The -1 keeps entries in step with areas and the report lines, which the second pass
            // reads by the same index.
            entries.push_back(-1);
            continue;
        }
        entries.push_back(index);
        JobSummaryEntry& e = w.jobSummary[index];
        // Sequence 0 marks an entry not used yet. The first pattern with the part fills in its
        // names, and later patterns only add their quantities.
        if (e.sequence == 0) {
            nsfield::setText(e.file_name, FitText(name, 8).substr(0, 8));
            nsfield::setText(e.part_number, partNumber.substr(0, sizeof e.part_number - 1));
            e.sequence = r.order_number;
            e.filler = r.filler ? 1 : 0;
        }
        // The record holds the pieces on one sheet, so 4 pieces on a pattern cut 5 times add 20.
        e.total_quantity += h.pattern_quantity * r.quantity;
    }
    if (area && !shear) {
        // The scrap is spread over the parts by their share of the part area, which needs the
        // finished sum and therefore a second pass. A 48 by 96 sheet is 32; with parts of 24 in
        // all the scrap is 8, and a part of 6 has share 0.25 and is shown as 0.25 * 8 + 6 = 8.
        // This must run before the sort, while line i still belongs to areas[i].
        const double sheet = (h.sheet_x / 1000.0) * (h.sheet_y / 1000.0) / 144.0;
        const double scrap = sheet - partAreas;
        for (std::size_t i = 0; i < areas.size() && i < w.lines.lines.size(); ++i) {
            // The test avoids a division by zero when all parts have no area.
            const double share = partAreas > 0 ? areas[i] / partAreas : 0.0;
            std::string& line = w.lines.lines[i];
            line += NsFormat("  %8.3f", share * scrap + areas[i]);
            if (line.size() > static_cast<std::size_t>(kReportLineChars))
                line.resize(kReportLineChars);
            if (entries[i] >= 0) {
                JobSummaryEntry& e = w.jobSummary[entries[i]];
                e.material += static_cast<float>(h.pattern_quantity * share * sheet);
                e.time += static_cast<float>(static_cast<double>(h.punch_time) *
                                             h.pattern_quantity * share);
            }
        }
    }
    if (w.lines.count() > 1)
        SortReportLines(0, w.lines.count() - 1, 3, width, w.lines.lines);
    // The marks may be changed only after the sort, because they are part of its key.
    for (std::string& line : w.lines.lines) {
        if (line.size() > 3) {
            if (line[3] == 'R')
                line[3] = ' ';
            else if (line[3] == 'S' || line[3] == 'T')
                line[3] = 'F';
        }
    }
    return NsClose_NSTSCH(sch) ? 1 : 0;
}

// Prints the head block above a pattern's parts lines and moves s.line on by a fixed 14. If the
// .SCH head cannot be read, nothing is printed and the result is still 1.
int MainDialogCore::WritePatternPartsHead(ReportState& s, int sequence) {
    std::string machineName, controller;
    char letter = 0;
    NsGmtHead gmt{};
    const bool machineKnown =
        ReadPatternMachine(s_.files.gmt, machineName, controller, letter, &gmt) == 1;
    NsSchHead h{};
    if (!readSchHead(s_.files.sch, h))
        return 1;
    const ReportFormats& f = s.formats;
    if (s.line > 45) {
        WritePageHead(s);
        s.line = 5;
        std::fputs(kPartsListTitle, s.file);
    }
    std::fprintf(s.file, " PATTERN NAME:  %s\n", cutName(s_.files.name, 59).c_str());
    std::fprintf(s.file, " Pattern Seq.:  %d/%d\n", sequence,
                 s_.listMode == kScheduleMode ? static_cast<int>(s_.listedCount) : 1);
    std::fprintf(s.file, " Comment     :  %-40.40s Programmer: %-10.10s\n",
                 nsfield::str(gmt.comment).c_str(), nsfield::str(gmt.programmer).c_str());
    std::tm t{};
    const std::time_t created = h.created;
    localtime_r(&created, &t);
    // tm_mon counts from 0, hence the + 1. tm_year counts from 1900, so a value of 105 is printed
    // as 05.
    std::fprintf(s.file, " Created     :  %02d-%02d-%02d   %02d:%02d\n", t.tm_mon + 1, t.tm_mday,
                 t.tm_year % 100, t.tm_hour, t.tm_min);
    std::fprintf(s.file, " O_number    :  %5d%14c%s %6.2f %c   Gross Ratio : %6.2f %c\n",
                 h.o_number, ' ', "Ratio :", h.ratio / 1000.0, '%', h.gross_ratio / 1000.0, '%');
    // The machine name is looked at only after it was read; without it the NCT label is used.
    const char* label = !machineKnown                               ? "NCT Time Study:"
                        : NsIsCorvelMachine(machineName.c_str(), 8) ? "NCT/LASER Time Study:"
                        : startsWithVj(machineName)                 ? "LASER Time Study:"
                                                                    : "NCT Time Study:";
    const int nct = h.punch_time;
    const int shearTime = h.shear_time;
    // Each of the three forms takes two lines, either one time and a blank line or two times. That
    // keeps the fixed 14 at the end valid, so a changed form must keep the same height.
    if (h.shear_pattern != 0) {
        std::fprintf(s.file, "%50s %3d min. %2d sec.\n\n", kZrnLabel, shearTime / 60,
                     shearTime % 60);
    } else if (!FileExists(s_.files.zrn) && !NsNameEndsWithL(machineName.c_str())) {
        std::fprintf(s.file, "%35s%s %3d min. %2d sec.\n\n", " ", label, nct / 60, nct % 60);
    } else {
        std::fprintf(s.file, "%35s%s %3d min. %2d sec.\n", " ", label, nct / 60, nct % 60);
        std::fprintf(s.file, "%50s %3d min. %2d sec.\n", kZrnLabel, shearTime / 60, shearTime % 60);
    }
    std::fputs(f.slot[6].c_str(), s.file);
    std::fputs(f.slot[0].c_str(), s.file);
    std::fprintf(s.file, "%-8s %6.3f %8.3f %8.3f %6.3f   %5ld  %-20s     %1d\n",
                 nsfield::str(h.material).c_str(), h.thickness / 1000.0, h.sheet_x / 1000.0,
                 h.sheet_y / 1000.0, h.trim / 1000.0, static_cast<long>(h.pattern_quantity),
                 nsfield::str(h.material_id).c_str(), h.shelf);
    const int kind = NsConfiguration().nest_type;
    // Both branches end two lines further down, again so that the height of the block does not
    // depend on the setting.
    if (kind == 2 || kind == 3)
        std::fprintf(s.file, "   Actual X, Y: %8.3f %8.3f\n\n", gmt.actual_sheet_x / 1000.0,
                     gmt.actual_sheet_y / 1000.0);
    else
        std::fputs("\n\n", s.file);
    s.line += 14;
    return 1;
}

// Copies the schedule's .TXT file into the report. A schedule without such a file is normal and
// returns 1; only a file that exists but cannot be opened gives a message and 0.
int MainDialogCore::WriteScheduleNote(ReportState& s) {
    std::string path;
    NsMakeSchedulePath((s_.scheduleName + ".TXT").c_str(), path);
    if (!FileExists(path))
        return 1;
    FILE* note = textfile::open(path, "r");
    if (!note) {
        wfcermsg("Fail to open comment file for reading.", path.c_str());
        return 0;
    }
    bool titled = false;
    bool due = false;
    // The title takes two lines and needs at least one line of text below it. If they do not fit,
    // due puts the title off until a first piece has been read, so an empty note does not start a
    // new page.
    if (s.line + 3 <= kReportPageLines) {
        std::fputs(kNoteTitle, s.file);
        s.line += 2;
        titled = true;
    } else {
        due = true;
    }
    std::string piece;
    while (textfile::readLinePiece(note, piece, 80)) {
        if (s.line > kReportPageLines - 1 || due) {
            WritePageHead(s);
            std::fprintf(s.file, "Schedule name: %s\n\n", s_.scheduleName.c_str());
            // The continued title is used only when the first title is already on paper; after a
            // title that was put off, the new page gets the normal one.
            std::fputs(titled ? kNoteTitleContinued : kNoteTitle, s.file);
            titled = true;
            due = false;
            s.line = 9;
        }
        std::fputs(piece.c_str(), s.file);
        // A piece without a line end, such as the last line of the file, gets one here, so each
        // piece takes its own line and the count in s.line stays right.
        if (piece.empty() || piece.back() != '\n')
            std::fputs("\n", s.file);
        ++s.line;
    }
    std::fclose(note);
    return 1;
}

} // namespace nstplan
