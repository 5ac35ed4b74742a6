// The part-location file, its geometry section, the pattern text list and the pattern tool list.
#include "replay/app/locfile.h"

#include "replay/sim/simrun.h"

#include "datalib/nsdata.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Reads the part-location file into the location state, writes and reads back the drawing records
// of its parts as a text section at the end of that file, and fits each part's picture into a
// square. It also loads the pattern's text list and tool list into the same state.
// ReadPartLocationFile hands the section on as raw lines, from which ReadGeometryRecords later
// takes one part at a time. The records must be in place before FillPartPicture can measure them.
constexpr int kLocMaxParts = 600;
constexpr int kLocMaxPositions = 10000;
constexpr int kTextListMaxLines = 100;
constexpr int kTextListMaxRows = 400;
constexpr double kLocDegToRad = 0.01745329251993889;

struct LocFileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using LocFile = std::unique_ptr<std::FILE, LocFileCloser>;

// The format must hold exactly one %s. The result is cut at 1199 characters, so a long path cannot
// overrun the buffer.
std::string locFormatted(const char* format, const std::string& text) {
    char buffer[1200];
    std::snprintf(buffer, sizeof buffer, format, text.c_str());
    return buffer;
}

// A missing field reads as 0, and so does text without a leading number. Short lines are therefore
// accepted by the callers, with zeros or empty texts for what is absent.
int locInt(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? std::atoi(f[i].c_str()) : 0;
}
double locReal(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? std::atof(f[i].c_str()) : 0.0;
}
std::string locText(const std::vector<std::string>& f, std::size_t i) {
    return i < f.size() ? f[i] : std::string();
}

// At most size - 1 bytes are copied over a cleared field, so the text always ends in a zero byte.
// The size must be at least 1.
void copyField(char* out, std::size_t size, const std::string& text) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), std::min(text.size(), size - 1));
}

// The fields of a text-list row, separated by ','.
std::vector<std::string> commaFields(const std::string& line) {
    // Empty fields keep their place: "a,,b" gives three fields, and an empty line gives one empty
    // field.
    std::vector<std::string> out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = line.find(',', from);
        out.push_back(line.substr(from, comma == std::string::npos ? std::string::npos
                                                                   : comma - from));
        if (comma == std::string::npos)
            return out;
        from = comma + 1;
    }
}

void extendPicture(LocPartPicture& p, double x, double y) {
    p.minX = std::min(p.minX, x);
    p.minY = std::min(p.minY, y);
    p.maxX = std::max(p.maxX, x);
    p.maxY = std::max(p.maxY, y);
}

} // namespace

// ---- the line reader ---------------------------------------------------------------------------

bool SplitLocFields(const std::string& line, std::vector<std::string>& fields) {
    // The test comes before anything is cleared, so a refused line leaves the caller's fields as
    // they were. One separator fewer than kMaxFields is the most allowed, since n separators make
    // n + 1 fields.
    if (std::count(line.begin(), line.end(), ';') >= LocLineReader::kMaxFields)
        return false;
    fields.clear();
    std::size_t from = 0;
    for (;;) {
        const std::size_t semi = line.find(';', from);
        std::string field =
            line.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
        // An overlong field is shortened without an error, and the fields after it are not
        // affected.
        if (field.size() > LocLineReader::kFieldSize)
            field.resize(LocLineReader::kFieldSize);
        fields.push_back(std::move(field));
        if (semi == std::string::npos)
            return true;
        // A separator at the very end puts the start at the line's length, where substr still
        // gives an empty last field. "5;" is thus two fields.
        from = semi + 1;
    }
}

bool LocLineReader::nextText(std::string& line) {
    // Once a line was refused, the reader stays at its end for both kinds of reading.
    if (stopped_ || !textfile::readLinePiece(file_, line, 254))
        return false;
    textfile::dropLineEnd(line);
    return true;
}

bool LocLineReader::next(std::vector<std::string>& fields) {
    std::string line;
    if (!nextText(line))
        return false;
    if (!SplitLocFields(line, fields)) {
        disp_error(locFormatted("Too many separater found, more than 16\n%s", line).c_str());
        // The caller gets the same false as at the end of the file. Stopping here keeps it from
        // going on with the line after a refused one and taking that for the expected record.
        stopped_ = true;
        return false;
    }
    return true;
}

// ---- the part-location file --------------------------------------------------------------------

bool ReadPartLocationFile(const std::string& path, LocationState& loc, LocFileRead& read) {
    LocFile file(textfile::open(path, "r"));
    if (!file)
        return false;
    LocLineReader reader(file.get());
    std::vector<std::string> f;
    if (!reader.next(f))
        return false;
    read.version = locText(f, 0);
    if (!reader.next(f))
        return false;
    // The sheet values go straight into the state, while the tables are held back until everything
    // was read. A failure further down therefore leaves new sheet values beside the old parts and
    // positions.
    loc.sheetQuantity = locInt(f, 0);
    loc.sheetX = locReal(f, 1);
    loc.sheetY = locReal(f, 2);
    loc.material = locText(f, 3);
    loc.thickness = locReal(f, 4);
    if (!reader.next(f))
        return false;
    const int parts = locInt(f, 0);
    // The count is checked before any part line is read: 0 and 600 pass, -1 and 601 do not.
    if (parts < 0 || parts > kLocMaxParts) {
        char text[64];
        std::snprintf(text, sizeof text, "too much parts number %d", parts);
        disp_error(text);
        return false;
    }
    std::vector<LocPartRecord> partTable;
    for (int k = 0; k < parts; ++k) {
        if (!reader.next(f))
            return false;
        LocPartRecord p{};
        p.number = locInt(f, 0);
        p.order = locInt(f, 1);
        p.flag = locInt(f, 2);
        copyField(p.name, sizeof p.name, locText(f, 3));
        copyField(p.program, sizeof p.program, locText(f, 4));
        p.width = locReal(f, 5);
        p.height = locReal(f, 6);
        p.quantity = locInt(f, 7);
        partTable.push_back(p);
    }
    if (!reader.next(f))
        return false;
    const int positions = locInt(f, 0);
    if (positions < 0 || positions > kLocMaxPositions) {
        disp_error(locFormatted("4. Loc File format Error: \n%s ", path).c_str());
        return false;
    }
    std::vector<LocPosition> positionTable;
    for (int k = 0; k < positions; ++k) {
        if (!reader.next(f))
            return false;
        // The second member is not in the file and starts out empty.
        positionTable.push_back(LocPosition{locInt(f, 0), {}, locReal(f, 1), locReal(f, 2)});
    }
    // Blank lines after the positions are no geometry section.
    std::string line;
    // Blank lines are dropped only until the first line with text. After that each line is kept,
    // because ReadGeometryRecords finds its way by counting lines. The lines are added to whatever
    // read.geometry already holds, so the caller passes it in empty.
    while (reader.nextText(line))
        if (!read.geometry.empty() || line.find_first_not_of(" \t\r") != std::string::npos)
            read.geometry.push_back(line);
    read.hasGeometry = !read.geometry.empty();
    loc.parts = std::move(partTable);
    loc.positions = std::move(positionTable);
    return true;
}

// ---- the geometry section ----------------------------------------------------------------------

std::string FormatGeometrySection(const LocationState& loc) {
    std::string out;
    char line[400];
    // The count stands before a ';' so that the reader finds it as field 0, with the remark
    // falling into a field it ignores.
    std::snprintf(line, sizeof line, "%d;\t// Number of total parts\n",
                  static_cast<int>(loc.parts.size()));
    out += line;
    for (std::size_t k = 0; k < loc.parts.size(); ++k) {
        const LocPartRecord& p = loc.parts[k];
        // A part without a picture still gets its count line, with 0 records. Leaving it out would
        // shift the blocks of the parts behind it and break the match with the total in the first
        // line.
        const std::vector<SimDrawRecord> none;
        const std::vector<SimDrawRecord>& records =
            k < loc.pictures.size() ? loc.pictures[k].records : none;
        std::snprintf(line, sizeof line, "%d;\t// %d. \"%s\"\n", static_cast<int>(records.size()),
                      static_cast<int>(k + 1), nsfield::str(p.name).c_str());
        out += line;
        for (const SimDrawRecord& r : records) {
            // Twelve fields are written, the last two fixed at zero, and ReadGeometryRecords needs
            // the first ten. Angles are stored in degrees only. Coordinates keep four decimals, so
            // records read back can differ slightly from those in memory.
            std::snprintf(line, sizeof line,
                          "%2d; %7.4f; %7.4f; %7.4f; %7.4f; %7.4f; %7.4f; %7.4f; %8.4f; %8.4f; "
                          "%4.1f; %4.1f \n",
                          r.type, r.start_x, r.start_y, r.end_x, r.end_y, r.centre_x, r.centre_y,
                          r.radius, r.start_degrees, r.end_degrees, 0.0, 0.0);
            out += line;
        }
    }
    return out;
}

bool ReadGeometryRecords(const std::string& path, const std::vector<std::string>& section,
                         int partCount, int part, std::vector<SimDrawRecord>& records) {
    // The list is emptied even if the call then fails, and an error within the part's own records
    // leaves those read so far. Only a true result makes the list usable.
    records.clear();
    auto formatError = [&] {
        disp_error(locFormatted("4. Loc File format Error: \n%s ", path).c_str());
        return false;
    };
    std::vector<std::string> f;
    if (section.empty() || !SplitLocFields(section[0], f))
        return formatError();
    const int total = locInt(f, 0);
    // The section must have been written for the same number of parts, and part counts from 0.
    if (total != partCount || part < 0 || part >= total) {
        char text[1200];
        std::snprintf(text, sizeof text, "3. Loc File format Error: \n%s \ntoo much parts number %d",
                      path.c_str(), total);
        disp_error(text);
        return false;
    }
    // Blocks have no index, so the earlier ones are stepped over by their counts. With 3 and 1
    // records in the first two parts, their count lines are at 1 and 5 and the third part's is at
    // 7.
    std::size_t at = 1;
    for (int k = 0; k <= part; ++k) {
        if (at >= section.size() || !SplitLocFields(section[at], f))
            return formatError();
        const int count = locInt(f, 0);
        ++at;
        // The index is at most the section's size here, so the unsigned subtraction cannot wrap.
        // This check also covers the record lines read below without a further bounds test.
        if (count < 0 || section.size() - at < static_cast<std::size_t>(count))
            return formatError();
        if (k < part) {
            at += static_cast<std::size_t>(count);
            continue;
        }
        for (int i = 0; i < count; ++i, ++at) {
            if (!SplitLocFields(section[at], f) || f.size() < 10)
                return formatError();
            SimDrawRecord r{};
            r.type = locInt(f, 0);
            r.start_x = locReal(f, 1);
            r.start_y = locReal(f, 2);
            r.end_x = locReal(f, 3);
            r.end_y = locReal(f, 4);
            r.centre_x = locReal(f, 5);
            r.centre_y = locReal(f, 6);
            r.radius = locReal(f, 7);
            r.start_degrees = locReal(f, 8);
            r.end_degrees = locReal(f, 9);
            // The radians are not in the file but must be filled here, since FillPartPicture
            // measures arcs by them.
            r.start_angle = r.start_degrees * kLocDegToRad;
            r.end_angle = r.end_degrees * kLocDegToRad;
            records.push_back(r);
        }
    }
    return true;
}

bool WriteGeometrySection(const std::string& path, const std::string& section) {
    // The whole file is rebuilt in memory and put in place by the commit, which is reached only
    // when all bytes were written. No line end is added in between, so the old content has to end
    // with one, or the part count would join its last line. A section already there is not
    // removed.
    std::string bytes;
    if (!textfile::readAll(path, bytes))
        return false;
    // The section goes on as a text-mode append writes it.
    for (char c : section) {
        // The section must come with plain LF ends, as FormatGeometrySection makes them. The file
        // is opened in binary below so that the CR added here is not doubled.
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    textfile::Replacement out;
    if (!out.begin(path, "wb"))
        return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        return false;
    return out.commit();
}

// ---- the part pictures ---------------------------------------------------------------------------

void FillPartPicture(LocPartPicture& p) {
    // The box starts inside out, so the first point sets all four limits. This holds for
    // coordinates within 100000 of zero.
    p.minX = p.minY = 100000;
    p.maxX = p.maxY = -100000;
    for (const SimDrawRecord& r : p.records) {
        double x0, y0, x1, y1;
        switch (r.type) {
        case kSimLine:
            extendPicture(p, r.start_x, r.start_y);
            extendPicture(p, r.end_x, r.end_y);
            break;
        case kSimArc:
        case kSimCircle:
            // A full circle is measured over a whole turn, whatever angles its record carries.
            if (r.type == kSimArc)
                ArcExtents(r.centre_x, r.centre_y, r.start_angle, r.end_angle, r.radius, x0, y0,
                           x1, y1);
            else
                ArcExtents(r.centre_x, r.centre_y, 0, 6.28318530717958, r.radius, x0, y0, x1, y1);
            extendPicture(p, x0, y0);
            extendPicture(p, x1, y1);
            break;
        // Only the anchor point counts, so the lettering itself may reach beyond the box.
        case kSimText:
            extendPicture(p, r.start_x, r.start_y);
            break;
        default:
            break;
        }
    }
    const double size = std::max(p.maxX - p.minX, p.maxY - p.minY);
    // A part without records (or a single point) has no size: its picture stays empty at scale 1.
    p.scale = size > 0 ? 200.2 / size : 1;
    // The shorter side is centred in the square. A box of 100 by 40 from the origin gives size
    // 100, scale 2.002, originX 0 and originY -30, which leaves 30 free on both sides of its
    // height.
    p.originX = (p.minX + p.maxX) / 2 - size / 2;
    p.originY = (p.minY + p.maxY) / 2 - size / 2;
}

// ---- the text list and the tool list -------------------------------------------------------------

bool ReadPatternTextList(const std::string& path, LocationState& loc) {
    LocFile file(textfile::open(path, "r"));
    if (!file)
        return false;
    LocLineReader reader(file.get());
    std::string line;
    // Only the beginning is compared, so anything may follow "1.0" on the line.
    if (!reader.nextText(line) || line.rfind("1.0", 0) != 0)
        return false;
    if (!reader.nextText(line))
        return false;
    const int count = std::atoi(line.c_str());
    if (count < 0 || count > kTextListMaxLines)
        return false;
    std::vector<std::string> extra;
    for (int k = 0; k < count; ++k) {
        if (!reader.nextText(line))
            return false;
        extra.push_back(line.substr(0, 127));
    }
    if (!reader.nextText(line))
        return false;
    std::array<std::string, 6> titles;
    const std::vector<std::string> t = commaFields(line);
    for (std::size_t i = 0; i < titles.size() && i < t.size(); ++i)
        titles[i] = t[i].substr(0, 63);
    // Up to here a failure leaves the state unchanged. From here on the call succeeds, because the
    // order rows are optional: a missing or impossible row count just adds none.
    loc.extraLines = std::move(extra);
    loc.titles = titles;
    loc.hasTitles = true;
    if (!reader.nextText(line))
        return true;
    const int rows = std::atoi(line.c_str());
    if (rows < 0 || rows > kTextListMaxRows)
        return true;
    // A file that ends early keeps the rows read so far. Rows are added to loc.orders without
    // clearing it, so a repeated call would double them.
    for (int k = 0; k < rows && reader.nextText(line); ++k) {
        const std::vector<std::string> f = commaFields(line);
        LocOrderRecord o;
        o.name = locText(f, 0).substr(0, 80);
        for (std::size_t i = 0; i < o.fields.size(); ++i)
            o.fields[i] = locText(f, i + 1).substr(0, 80);
        o.quantity = locInt(f, 6);
        // The name is cut at its first bracket and the second field put in brackets instead:
        // "AB(x)" with " 12" becomes "AB(12)".
        o.composed = o.name.substr(0, o.name.find('('));
        std::string second = o.fields[0];
        if (!second.empty() && second[0] == ' ')
            second.erase(0, 1);
        // The length is taken with the leading blank still on, so " 5" adds "(5)" while an empty
        // field or a single character adds nothing.
        if (o.fields[0].size() > 1)
            o.composed += "(" + second + ")";
        loc.orders.push_back(std::move(o));
    }
    return true;
}

bool ReadPatternToolList(const std::string& base, bool laser, LocationState& loc) {
    const std::string path = base + (laser ? ".lmt" : ".gmt");
    NsGmtFile gmt;
    // Each failure that matters has its own message and returns before the state is touched.
    switch (NsReadGmtWhole(path, gmt)) {
    case NsGmtPart::Open:
        PostReplayMessage(locFormatted("open error \n%s", path));
        return false;
    case NsGmtPart::Head:
        PostReplayMessage(locFormatted("read error (HEADER_DS_SIZE)\n%s", path));
        return false;
    case NsGmtPart::Machine:
        PostReplayMessage(locFormatted("read error (MACHINE_DS_SIZE)\n%s", path));
        return false;
    case NsGmtPart::Tools:
        PostReplayMessage(locFormatted("read error (TOOLS_DS_SIZE)\n%s", path));
        return false;
    default:
        // Entries and tail blocks are not needed for the list.
        break;
    }
    std::vector<_tools> tools = gmt.tools;
    // The list is cut to the table size before the rule below runs over it.
    if (tools.size() > static_cast<std::size_t>(kNsToolTableSize))
        tools.resize(static_cast<std::size_t>(kNsToolTableSize));
    // The rule works on the local copy, so the state receives the tools only after it was applied.
    NsApplyAutoIndexRule(gmt.machine, tools.data(), static_cast<int>(tools.size()));
    loc.tools = std::move(tools);
    loc.marker = nsfield::str(gmt.head.version);
    loc.kalder = NsIsKalderMachine(gmt.machine.model, 8) != 0;
    return true;
}
