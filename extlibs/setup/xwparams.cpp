// XW_Define.dat and the XW parameter dialog's logic.
#include "extlibs/setup/xwparams.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr std::size_t kXwLineLimit = 255;
// Counted in characters of one item between commas; an item of exactly this length is still
// accepted.
constexpr std::size_t kXwItemLimit = 31;
constexpr std::size_t kXwItemsPerLine = 10;

// unique_ptr calls its deleter only for a non-null pointer, so fclose is not reached when the open
// failed. It also closes the file on each early return of the readers below.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using XwFile = std::unique_ptr<FILE, FileCloser>;

// Fills `path` before trying to open, so the caller can name the file in its own messages. A
// missing registry entry is reported by GetXwDefinePath, and so only the failed open is reported
// here.
XwFile openXwDefine(std::string& path) {
    if (!GetXwDefinePath(path))
        return nullptr;
    XwFile f(textfile::open(path, "rt"));
    if (!f)
        wfcermsg("Fail to open file for reading", path.c_str());
    return f;
}

// The test for a newline is needed because the readers call this before the line end is dropped.
bool xwIgnored(const std::string& line) {
    return line.empty() || line[0] == '/' || line[0] == ' ' || line[0] == '\t' || line[0] == '\n';
}

// Compares only the beginning, so a heading still matches with its line end or other text after
// it.
bool startsWithNoCase(const std::string& line, const char* word) {
    return strncasecmp(line.c_str(), word, std::strlen(word)) == 0;
}

bool startsSection(const std::string& line) {
    return !line.empty() &&
           (line[0] == '*' || line[0] == '>' || startsWithNoCase(line, "INCH_DATA") ||
            startsWithNoCase(line, "MM_DATA"));
}

// Text that does not start with a number counts as 0, and anything after the number is ignored:
// "15.5" gives 15500.
std::int32_t xwReal(const std::string& item) {
    float v = 0;
    if (std::sscanf(item.c_str(), "%f", &v) != 1)
        return 0;
    return sRealToMilli(v);
}

enum class XwLine { Stored, TooManyItems, ItemTooLong };

// Splits at the commas, then uses the first item as the key. "M80_MIN_MAX,0.5,1.2" gives three
// items and sets m80Min to 500 and m80Max to 1200. Blanks around an item are not removed, so they
// would keep a key from matching. An unknown key changes nothing and still counts as Stored.
XwLine storeXwLine(const std::string& line, XwMachineData& out) {
    std::vector<std::string> items;
    std::size_t at = 0;
    // `at` may equal the size after a trailing comma. substr then returns an empty item, which is
    // skipped, and the missing next comma ends the loop.
    while (at <= line.size()) {
        std::size_t comma = line.find(',', at);
        std::string item =
            line.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (!item.empty()) {
            // Tested before the item is added, so ten items pass and the eleventh non-empty one
            // fails.
            if (items.size() == kXwItemsPerLine)
                return XwLine::TooManyItems;
            if (item.size() > kXwItemLimit)
                return XwLine::ItemTooLong;
            items.push_back(item);
        }
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    if (items.size() < 2)
        return XwLine::Stored; // a key without its value is skipped
    const std::string& key = items[0];
    auto is = [&key](const char* name) { return strcasecmp(key.c_str(), name) == 0; };
    // With a single value only the minimum is set and the maximum stays as it was.
    auto pair = [&items](std::int32_t& min, std::int32_t& max) {
        min = xwReal(items[1]);
        if (items.size() > 2)
            max = xwReal(items[2]);
    };
    if (is("TABLE_Y"))
        out.TABLE_Y = xwReal(items[1]);
    else if (is("DEADZONE_Y"))
        out.DEADZONE_Y = xwReal(items[1]);
    else if (is("MIN_SCRAP_X"))
        out.MIN_SCRAP_X = xwReal(items[1]);
    else if (is("MIN_CUT_WIDTH"))
        out.MIN_CUT_WIDTH = xwReal(items[1]);
    else if (is("M80_MIN_MAX"))
        pair(out.m80Min, out.m80Max);
    else if (is("M81_MIN_MAX"))
        pair(out.m81Min, out.m81Max);
    else if (is("M82_MIN_MAX"))
        pair(out.m82Min, out.m82Max);
    else if (is("F_CODE")) {
        // A plain number, not a length, so it is not converted to thousandths. If it cannot be
        // read, the field keeps its value.
        int code = 0;
        if (std::sscanf(items[1].c_str(), "%d", &code) == 1)
            out.F_CODE = static_cast<std::int16_t>(code);
    }
    return XwLine::Stored;
}

} // namespace

int GetXwDefinePath(std::string& out) {
    std::string data;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", data)) {
        disp_error("Cannot find FMS_DATA in registry");
        return 0;
    }
    // The two parts are joined as they are, so the registry value has to bring its own trailing
    // separator.
    out = data + "XW_Define.dat";
    return 1;
}

// Only the "*" lines count here, wherever they stand in the file. On overflow, `out` and `count`
// still hold the names gathered so far, so the return value must be checked first.
int ReadXwMachineList(int capacity, std::string& out, int& count) {
    count = 0;
    out.clear();
    std::string path;
    XwFile f = openXwDefine(path);
    if (!f)
        return 0;
    std::string line;
    while (textfile::readLinePiece(f.get(), line, kXwLineLimit)) {
        if (line.empty() || line[0] != '*')
            continue;
        textfile::dropLineEnd(line);
        // The line still has its "*", which takes the place of the comma in this sum. With
        // capacity 128, 120 characters gathered and a line of "*" plus 7 letters, the sum is 128
        // and the list is refused.
        if (out.size() + line.size() >= static_cast<std::size_t>(capacity)) {
            disp_error("XW machine list overflow");
            return 0;
        }
        if (count > 0)
            out += ',';
        out += line.substr(1);
        ++count;
    }
    return 1;
}

// Works in two passes over one open file: the first loop stops right after the heading of the
// wanted unit under the wanted machine, and the second reads values from there until the next
// heading.
int ReadXwMachineData(int index, int inch, XwMachineData& out) {
    out = XwMachineData{};
    std::string path;
    XwFile f = openXwDefine(path);
    if (!f)
        return 0;
    const char* unit = inch ? "INCH_DATA" : "MM_DATA";
    std::string line;
    bool machineFound = false, sectionFound = false;
    // The flag is tested before the read, so no line of the section is lost once its heading has
    // been found.
    while (!sectionFound && textfile::readLinePiece(f.get(), line, kXwLineLimit)) {
        if (xwIgnored(line))
            continue;
        if (line[0] == '>') {
            // The next machine's data ends the search: its section is not this machine's.
            if (machineFound)
                break;
            int n = -1;
            // For index 1, ">0" leaves the flag false and ">1" sets it. Unit headings met before
            // that are passed over, because they belong to another machine.
            machineFound = std::sscanf(line.c_str() + 1, "%d", &n) == 1 && n == index;
        } else if (machineFound && startsWithNoCase(line, unit)) {
            sectionFound = true;
        }
    }
    if (!sectionFound) {
        wfcermsg("Fail to find machine or unit in the XW data file", path.c_str());
        return 0;
    }
    out.machineIndex = static_cast<std::int16_t>(index);
    while (textfile::readLinePiece(f.get(), line, kXwLineLimit)) {
        if (xwIgnored(line))
            continue;
        textfile::dropLineEnd(line);
        // Without this stop, the values of the other unit or of the next machine would overwrite
        // the ones just read.
        if (startsSection(line))
            break;
        switch (storeXwLine(line, out)) {
        case XwLine::Stored:
            break;
        case XwLine::TooManyItems:
            wfcermsg("Too many items found in one line", path.c_str());
            return 0;
        case XwLine::ItemTooLong:
            wfcermsg("Item too long in one line", path.c_str());
            return 0;
        }
    }
    return 1;
}

namespace nstsetup {

const char kStrChopAboveMax[] = "Chop Size cannot be larger than Max Chop Size.";
const char kStrChopTooSmall[] =
    "Chop Size is too small.\nChop Size must be greater than or equal to Min Clamp Dead Zone.";

// The block's minDeadZone is not taken over, since readLimits() gets it from the file for the
// chosen machine.
ShearParamLogic::ShearParamLogic(const XwParams& p)
    : machineIndex(p.machineIndex), sortBin(p.sortBin), maxChop(p.maxChop), chopSize(p.chopSize),
      minSupported(p.minSupported), boxScrapMax(p.boxScrapMax), rightScrapMode(p.rightScrapMode),
      scrapHitsMax(p.scrapHitsMax), leftEdgeScrap(p.leftEdgeScrap ? 1 : 0), inch_(p.inch) {}

// Starts from a new, zeroed record, so nothing from the previously chosen machine remains. Of
// these limits only minDeadZone takes part in the checks of ok().
void ShearParamLogic::readLimits() {
    XwMachineData data;
    ReadXwMachineData(machineIndex, inch_, data); // a failed read leaves zero limits
    minDeadZone = FromThousandths(data.DEADZONE_Y);
    m80Min = FromThousandths(data.m80Min);
    m80Max = FromThousandths(data.m80Max);
    m81Min = FromThousandths(data.m81Min);
    m81Max = FromThousandths(data.m81Max);
    m82Min = FromThousandths(data.m82Min);
    m82Max = FromThousandths(data.m82Max);
}

void ShearParamLogic::init() {
    std::string list;
    int count = 0;
    machineNames.clear();
    // If the list cannot be read, the names stay empty, but the limits for the stored machine
    // index are read all the same.
    if (ReadXwMachineList(128, list, count) && count > 0) {
        std::size_t at = 0;
        for (;;) {
            std::size_t comma = list.find(',', at);
            // For the last name `comma` is npos, and the large count that results makes substr
            // take the rest of the text.
            machineNames.push_back(list.substr(at, comma - at));
            if (comma == std::string::npos)
                break;
            at = comma + 1;
        }
    }
    readLimits();
    enables.enable(kIdcXwMaxHits, rightScrapMode == 2);
}

// The position in the list serves directly as the machine number, so the "*" lines must stand in
// the same order as the ">n" numbers.
void ShearParamLogic::machineChanged(int selection) {
    machineIndex = selection;
    readLimits();
}

void ShearParamLogic::rightScrapChanged(int selection) {
    rightScrapMode = selection;
    enables.enable(kIdcXwMaxHits, selection == 2);
}

// The block is written only after both checks pass, so a refusal leaves it as it was. The maximum
// is checked first: with a maximum of 40, a chop size of 41 gives the first message whatever the
// dead zone is.
PageCheck ShearParamLogic::ok(XwParams& p) const {
    // Compared as stored (thousandths), so that a chop size typed equal to a limit passes.
    if (ToThousandths(maxChop) < ToThousandths(chopSize)) {
        showBox(kStrChopAboveMax);
        return PageCheck::refuse(kIdcXwChop);
    }
    if (ToThousandths(chopSize) < ToThousandths(minDeadZone)) {
        showBox(kStrChopTooSmall);
        return PageCheck::refuse(kIdcXwChop);
    }
    p.machineIndex = machineIndex;
    p.sortBin = sortBin;
    p.maxChop = maxChop;
    p.chopSize = chopSize;
    p.minSupported = minSupported;
    p.boxScrapMax = boxScrapMax;
    p.rightScrapMode = rightScrapMode;
    p.scrapHitsMax = scrapHitsMax;
    p.minDeadZone = minDeadZone;
    p.leftEdgeScrap = leftEdgeScrap ? 1 : 0;
    return PageCheck::accept();
}

} // namespace nstsetup
