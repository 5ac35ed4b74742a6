// The .RES and .SCH readers of the batch result viewers.
#include "workbench/results/batchresults.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/batchstatus.h"
#include "workbench/results/batchtext.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/winpath/winpath.h"

#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <utility>

using batchtext::Lines;

// Turns the text reports of a batch run into tables kept in function-local statics, so the result
// of one read stays available to later calls. readRes empties both report tables, checks that the
// .RES and .MRP files exist and that the report is not the older one, then hands the lines after
// the version to the reader for that layout. ReadSchHeads completes the pattern table from the
// schedule heads, so it has to follow a pattern read, and its warning marks depend on a .BER file
// having been read before. ReadSchRecords fills a separate table with the parts of one pattern.
ResTables& ResResults() {
    static ResTables tables;
    return tables;
}

std::vector<SchPart>& SchParts() {
    static std::vector<SchPart> parts;
    return parts;
}

// The two lists are emptied together because the comma versions fill both in one read; keeping one
// would mix two reports.
void ClearResTables() {
    ResResults().parts.clear();
    ResResults().patterns.clear();
}

void ClearSchTables() {
    SchParts().clear();
}

std::string BatchInputFolder() {
    std::string folder = WorkbenchEntrySettings().inputFolder;
    // A folder from the settings wins and is returned as it stands; just the fallback below is
    // trimmed.
    if (folder.empty()) {
        NsMakeInpPath("", folder);
        if (folder.size() > 3 && folder.back() == '\\')
            folder.pop_back();
    }
    return folder;
}

namespace {

enum class ResUse { Parts, Patterns };

void resMessage(const char* field) {
    results::message(NsFormat(".RES version 6 file read error \n%s ", field));
}

// The comma fields of a line, empty ones included. A field the reader needs and the line lacks
// is reported by its name.
class ResFields {
  public:
    // Splitting gives at least one field: "a,,b" yields "a", "" and "b", and an empty line yields
    // one empty field. The fields are copies, so the caller may read the next line into the same
    // string while this object is still in use.
    explicit ResFields(std::string_view line) {
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = line.find(',', from);
            fields_.emplace_back(line.substr(from, at == std::string_view::npos ? at : at - from));
            if (at == std::string_view::npos)
                break;
            from = at + 1;
        }
    }
    // Field `index` into `out`; false after the message naming it when the line has no such field.
    bool take(std::size_t index, std::string& out, const char* name) const {
        if (index < fields_.size()) {
            out = fields_[index];
            return true;
        }
        resMessage(name);
        return false;
    }
    // Field `index`, or an empty text when the line has none.
    std::string_view optional(std::size_t index) const {
        // The view points into this object and must not outlive it.
        return index < fields_.size() ? std::string_view(fields_[index]) : std::string_view();
    }

  private:
    std::vector<std::string> fields_;
};

// Takes the named fields of a line in order; false at the first that is missing.
bool takeAll(const ResFields& f, std::initializer_list<std::pair<std::string*, const char*>> want) {
    // The position in the list is the field number, so the order of the pairs is the file layout.
    // One string may be named several times to pass over fields that are checked for presence but
    // not used. After a failure the strings taken so far keep their new values.
    std::size_t i = 0;
    for (const auto& [out, name] : want)
        if (!f.take(i++, *out, name))
            return false;
    return true;
}

// Skips n lines; false when the file ends first.
bool skipLines(Lines& in, long n) {
    std::string line;
    // With n at zero nothing is read and the result is true, so callers can pass an empty block's
    // count directly.
    for (long i = 0; i < n; ++i)
        if (!in.next(line))
            return false;
    return true;
}

// The comma versions: head, regular part lines, filler and used-sheet lines skipped, pattern
// lines. Fills both tables; the number of parts or patterns, 0 when the file is broken or short.
int readRes6(Lines& in, ResTables& t, ResUse use) {
    std::string line, s, regularText, fillerText, sheetText;
    if (!in.next(line))
        return 0;
    const ResFields head(line);
    if (!takeAll(head, {{&s, "Directory Path"},
                        {&s, "MRP file name"},
                        {&s, "Average Ratio"},
                        {&regularText, "# of regular parts "},
                        {&fillerText, "# of filler parts "},
                        {&sheetText, "# of Used sheet "}}))
        return 0;
    const long regular = batchtext::toLong(regularText);
    const long filler = batchtext::toLong(fillerText);
    const long sheets = batchtext::toLong(sheetText);
    // The pattern count is fetched as an optional field, so a head with six fields is not reported
    // as lacking one.
    const long patterns = batchtext::toLong(head.optional(6));
    // The tables hold 600 entries; a report that claims more is not read.
    if (regular < 0 || filler < 0 || sheets < 0 || patterns < 0 || regular > kResTableSize ||
        patterns > kResTableSize)
        return 0;
    // Parts are stored as they are read. If a later line is broken the function returns 0 with the
    // earlier ones still in the table, so callers must go by the result and not by the table size.
    for (long i = 0; i < regular; ++i) {
        if (!in.next(line))
            return 0;
        ResPart p;
        std::string required, nested;
        if (!takeAll(ResFields(line), {{&p.folder, "Full directory"},
                                       {&p.name, "Part Name"},
                                       {&p.partNumber, "Part Number"},
                                       {&required, "Required Quantity "},
                                       {&nested, "Nested Quantity "},
                                       {&s, "Part Type"}}))
            return 0;
        p.partNumber = p.partNumber.substr(0, 20);
        p.required = batchtext::toLong(required);
        p.nested = batchtext::toLong(nested);
        t.parts.push_back(std::move(p));
    }
    // These two blocks stand between the parts and the patterns, in this order, and must be passed
    // even when just the parts are wanted, since the pattern table is filled too.
    if (!skipLines(in, filler) || !skipLines(in, sheets))
        return 0;
    for (long i = 0; i < patterns; ++i) {
        if (!in.next(line))
            return 0;
        const ResFields f(line);
        ResPattern p;
        std::string ratio, quantity;
        if (!takeAll(f, {{&p.folder, "Full directory path "},
                         {&p.name, "Pattern name "},
                         {&ratio, "Ratio "},
                         {&s, "NCT time study "},
                         {&s, "ZRN time study "},
                         {&s, "Sheet index "},
                         {&quantity, "Quantity "}}))
            return 0;
        // The percentage is stored as whole thousandths: 87.654 becomes 87654. Rounding is needed
        // because the product may land just below the whole number and a plain conversion would
        // lose one.
        p.ratio = static_cast<std::int32_t>(std::lround(batchtext::toReal(ratio) * 1000.0));
        p.quantity = batchtext::toInt(quantity);
        t.patterns.push_back(std::move(p));
        // A pattern line can announce further lines of its own. With a 3 in this field three lines
        // are passed over, otherwise they would be taken for the next patterns.
        const long follow = batchtext::toLong(f.optional(7));
        if (follow > 0 && !skipLines(in, follow))
            return 0;
    }
    // `use` affects nothing but which size is returned. A sound report without entries of that
    // kind also gives 0, the same value as a broken one.
    return use == ResUse::Parts ? static_cast<int>(t.parts.size())
                                : static_cast<int>(t.patterns.size());
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return results::equalsNoCase(a, b);
}

std::string_view withoutTrailingBackslash(std::string_view text) {
    while (!text.empty() && text.back() == '\\')
        text.remove_suffix(1);
    return text;
}

// The fixed-column versions, lead column `lead` and name width `width`.
int readResFixed(Lines& in, ResTables& t, ResUse use, std::size_t lead, std::size_t width,
                 bool withType) {
    const char* what = use == ResUse::Parts ? "Parts" : "Pattern";
    std::string line;
    if (!in.next(line))
        return 0;
    // The run's folder must be the input folder the viewer reads from.
    const std::string dir = batchtext::firstWord(line);
    const std::string input = BatchInputFolder();
    // The drive letter is compared first, ignoring case, since it has its own message. The length
    // test also guarantees that cutting two characters off `dir` below is valid.
    if (dir.size() < 2 || input.empty() ||
        results::upper(dir.substr(0, 1)) != results::upper(input.substr(0, 1))) {
        results::message(NsFormat("INCONSISTENT SUB-DIRECTORY DRIVE NAME.\n%s Infomation on %s",
                                  what, dir.c_str()));
        return -2;
    }
    if (!equalsNoCase(withoutTrailingBackslash(std::string_view(dir).substr(2)),
                      withoutTrailingBackslash(std::string_view(input).substr(
                          input.size() > 1 && input[1] == ':' ? 2 : 0)))) {
        results::message(
            NsFormat("INCONSISTENT SUB-DIRECTORY.\n%s Infomation on %s", what, dir.c_str()));
        return -2;
    }
    int counts[4] = {0, 0, 0, 0};
    // Offsets count from zero: the counts start at 28 with lead 10 and at 32 with lead 14.
    const std::string_view numbers = batchtext::column(line, lead + 18);
    if (use == ResUse::Parts) {
        batchtext::scanInts(numbers, counts, 1);
        if (counts[0] <= 0) {
            results::message("NO PARTS IN RES FILE.");
            return -2;
        }
        for (int i = 0; i < counts[0]; ++i) {
            // The limit is tested row by row, not on the head as in the comma versions: a report
            // of 601 parts stores 600 and then returns 0.
            if (i >= kResTableSize || !in.next(line))
                return 0;
            ResPart p;
            // The columns follow one another with a gap of one. With lead 14 and width 8 the name
            // is at 15 to 22, the part number at 24 to 43, the required quantity at 45 to 50 and
            // the nested one at 52 to 57.
            p.name = batchtext::trimRight(batchtext::column(line, lead + 1, width));
            p.partNumber = std::string(batchtext::column(line, lead + width + 2, 20));
            p.required = batchtext::toLong(batchtext::column(line, lead + width + 23, 6));
            p.nested = batchtext::toLong(batchtext::column(line, lead + width + 30, 6));
            (void)withType; // the part type column is not shown
            t.parts.push_back(std::move(p));
        }
        return static_cast<int>(t.parts.size());
    }
    batchtext::scanInts(numbers, counts, 4);
    if (counts[3] <= 0) {
        results::message("NO PATTERN IN RES FILE.");
        return -2;
    }
    // The first three counts are blocks of lines ahead of the patterns. Counts of 12, 3, 2 and 5
    // mean that 17 lines are skipped and five patterns follow.
    if (!skipLines(in, static_cast<long>(counts[0]) + counts[1] + counts[2]))
        return 0;
    for (int i = 0; i < counts[3]; ++i) {
        if (i >= kResTableSize || !in.next(line))
            return 0;
        ResPattern p;
        p.folder = batchtext::firstWord(batchtext::column(line, 0, lead));
        p.name = batchtext::firstWord(batchtext::column(line, lead + 1, width));
        // Folder and name are all this layout supplies here; quantity, ratio and sheet data keep
        // their defaults until ReadSchHeads reads the schedule.
        t.patterns.push_back(std::move(p));
        const int follow = batchtext::toInt(batchtext::column(line, lead + 39));
        if (follow > 0 && !skipLines(in, follow))
            return 0;
    }
    return static_cast<int>(t.patterns.size());
}

// Nanoseconds decide just when the seconds are equal. Identical times are not older, so a report
// written at the same instant as its MRP file is accepted.
bool isOlder(const winpath::FileTime& a, const winpath::FileTime& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
}

int readRes(std::string_view name, ResUse use) {
    // Clearing comes before the checks, so a refused or missing report cannot leave the previous
    // batch's rows on view.
    ClearResTables();
    std::string resPath;
    NsMakeBatchPath((std::string(name) + ".RES").c_str(), resPath);
    const std::string mrpPath =
        NsFormat("%s%c%s.MRP", BatchInputFolder().c_str(), '\\', std::string(name).c_str());
    for (const std::string* path : std::initializer_list<const std::string*>{&resPath, &mrpPath})
        if (!winpath::exists(*path)) {
            results::showPathError(*path, ENOENT);
            return 0;
        }
    const auto resTime = winpath::modificationTime(resPath);
    const auto mrpTime = winpath::modificationTime(mrpPath);
    // The comparison needs both times; when one cannot be obtained the report is read without it.
    if (resTime && mrpTime && isOlder(*resTime, *mrpTime)) {
        results::message("RES file older than MRP file.");
        return 0;
    }
    Lines in(resPath, 512);
    if (!in.opened()) {
        results::showPathError(resPath, in.openError());
        return 0;
    }
    std::string version;
    if (!in.version(version))
        return 0;
    ResTables& t = ResResults();
    // The version is matched as text, so "6.0" would be refused. It has been consumed by now, and
    // each reader starts at the head line.
    if (version == "6.00" || version == "6.10")
        return readRes6(in, t, use);
    if (version == "1.00")
        return readResFixed(in, t, use, 10, 8, false);
    if (version == "2.00" || version == "3.00")
        return readResFixed(in, t, use, 14, 8, version == "3.00");
    if (version == "5.00")
        return readResFixed(in, t, use, 14, 300, false);
    results::message("INCONSISTANT RES FILE VERSION.");
    return -2;
}

// <folder>\<name>.SCH; no backslash after an empty folder or a bare drive.
std::string schPath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    // On a bare drive a backslash would change the meaning from the drive's current folder to its
    // root. C:\JOB and P1 give C:\JOB\P1.SCH, while C: and P1 give C:P1.SCH.
    if (!folder.empty() && !(folder.size() == 2 && folder[1] == ':') && folder.back() != '\\')
        path += '\\';
    return path + name + ".SCH";
}

} // namespace

int ReadResParts(std::string_view name) {
    return readRes(name, ResUse::Parts);
}

int ReadResPatterns(std::string_view name) {
    return readRes(name, ResUse::Patterns);
}

int ReadSchHeads(int count) {
    std::vector<ResPattern>& list = ResResults().patterns;
    // Completed rows are collected apart and replace the list at the end, which also drops
    // patterns beyond `count`. If the third of five files cannot be read, two rows remain and the
    // result is 0. A count above the table size gives 0 as well.
    std::vector<ResPattern> kept;
    int read = 0;
    for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i) {
        ResPattern p = list[i];
        FILE* stream = nullptr;
        NsSchHead head{};
        if (!NsOpen_r_NSTSCH(stream, head, schPath(p.folder, p.name)))
            break;
        // Opening already delivers the head, so the stream can be closed before the values are
        // used.
        NsClose_NSTSCH(stream);
        p.material = std::string(nsfield::text(head.material)).substr(0, 6);
        p.thickness = head.thickness;
        p.sizeX = head.sheet_x;
        p.sizeY = head.sheet_y;
        // Quantity and ratio from the report are replaced by those of the schedule head.
        p.quantity = head.pattern_quantity;
        p.ratio = head.ratio;
        int codes[3];
        // Just the found or not found answer matters here; the codes are thrown away, and they
        // stay unset when the name is not listed.
        p.warning = FindPatternErrors(p.name, codes);
        kept.push_back(std::move(p));
        ++read;
    }
    list = std::move(kept);
    return read == count ? 1 : 0;
}

int ReadSchRecords(std::string_view path) {
    ClearSchTables();
    FILE* stream = nullptr;
    NsSchHead head{};
    if (!NsOpen_r_NSTSCH(stream, head, path))
        return -1;
    if (head.version < 5000) {
        NsClose_NSTSCH(stream);
        return -1;
    }
    std::vector<SchPart>& parts = SchParts();
    // A schedule with more than 600 records is cut at the table size, and a failed record read
    // ends the loop. In both cases the result is the number of rows stored.
    for (int i = 0; i < head.record_count && i < kResTableSize; ++i) {
        NsSchRecord r{};
        if (!NsRead_NSTSCH(r, stream))
            break;
        SchPart p;
        // Three blanks give the two marks fixed places and make the indexed writes valid; a turned
        // filler part reads "SR ".
        p.status = "   ";
        if (r.filler)
            p.status[0] = 'S';
        if (r.turned)
            p.status[1] = 'R';
        const std::string_view full = nsfield::text(r.part_path);
        const std::size_t cut = full.find_last_of("\\:");
        // C:\JOB\BRACKET01 gives BRACKET0. Without a separator the name starts at the first
        // character, and a path ending in one gives an empty name.
        p.name = std::string(full.substr(cut == std::string_view::npos ? 0 : cut + 1, 8));
        p.partNumber = std::string(nsfield::text(r.part_number)).substr(0, 20);
        p.sizeX = r.size_x;
        p.sizeY = r.size_y;
        p.quantity = r.quantity;
        parts.push_back(std::move(p));
    }
    NsClose_NSTSCH(stream);
    return static_cast<int>(parts.size());
}
