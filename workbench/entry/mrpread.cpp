// The reader of parts-entry files: common line rules, the fixed-column versions 1.00, 3.00 and
// 4.00, and the comma-separated versions 5.0, 5.1 and 5.2.
#include "workbench/entry/mrpfile.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/partsdata.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLineLimit = 255; // characters of a line that are read

// Reads lines of a text-mode stream: at most 255 characters each (the rest of a longer line is
// dropped, never taken as a line of its own), without the line end; a NUL ends the text of a line.
class LineReader {
  public:
    explicit LineReader(FILE* stream) : stream_(stream) {}

    bool next(std::string& line) {
        line.clear();
        bool any = false;
        ++number_;
        int c;
        while ((c = std::getc(stream_)) != EOF) {
            any = true;
            if (c == '\n')
                break;
            if (line.size() < kLineLimit)
                line.push_back(static_cast<char>(c));
        }
        if (c == EOF && std::ferror(stream_)) {
            error_ = errno ? errno : EIO;
            return false;
        }
        if (!any)
            return false;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line.resize(::strnlen(line.c_str(), line.size()));
        return true;
    }

    int error() const { return error_; }
    // The number (from 1) of the line read last.
    int number() const { return number_; }

  private:
    FILE* stream_;
    int error_ = 0;
    int number_ = 0;
};

// The line of the last reading's format error (0 without one) and what is wrong with it.
int gFormatErrorLine = 0;
std::string gFormatErrorCause;

// The file line of each table line the last reading appended, from table line gFirstEntry on:
// a run that refuses a line names it as it stands in the file.
int gFirstEntry = 0;
std::vector<int> gEntryLines;

// Takes the entry just read into the table. A nested count beyond the quantity is kept as the
// file says, but the Nesting command takes such a part as done: a note says which line it is.
void countEntry(PartsTable& table, const LineReader& reader, std::string_view path) {
    gEntryLines.push_back(reader.number());
    const PartsData& rec = table[table.count];
    if (rec.record.nested > rec.record.quantity) {
        std::string name = nsfield::str(rec.record.part_name);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        notice::note("Line " + std::to_string(reader.number()) + " of the job file " +
                     std::string(path) + ": " + name + " nested " +
                     std::to_string(rec.record.nested) + " of " +
                     std::to_string(rec.record.quantity) + "; the part is taken as done.");
    }
    ++table.count;
}

// The common rules: blank-led and empty lines are skipped, and so is a comment from a line that
// begins with "(" to the first line that ends with ")".
bool nextLine(LineReader& reader, std::string& line) {
    bool inComment = false;
    while (reader.next(line)) {
        if (inComment) {
            if (!line.empty() && line.back() == ')')
                inComment = false;
            continue;
        }
        if (line.empty() || line[0] == ' ')
            continue;
        if (line[0] == '(') {
            inComment = line.back() != ')';
            continue;
        }
        return true;
    }
    return false;
}

bool isBlankMrpread(char c) {
    return c == ' ' || c == '\t';
}

std::string_view firstWord(std::string_view text) {
    std::size_t b = 0;
    while (b < text.size() && isBlankMrpread(text[b]))
        ++b;
    std::size_t e = b;
    while (e < text.size() && !isBlankMrpread(text[e]))
        ++e;
    return text.substr(b, e - b);
}

// Columns from..to (inclusive) of a line, as far as the line reaches.
std::string_view columns(std::string_view line, std::size_t fromMrpread, std::size_t to) {
    if (fromMrpread >= line.size())
        return {};
    return line.substr(fromMrpread, to - fromMrpread + 1);
}

std::string_view fromMrpread(std::string_view line, std::size_t column) {
    return column < line.size() ? line.substr(column) : std::string_view{};
}

char at(std::string_view line, std::size_t column) {
    return column < line.size() ? line[column] : '\0';
}

std::uint8_t rotationCode(char c) {
    if (c == 'Y')
        return 1;
    if (c == 'N')
        return 0;
    return 2;
}

bool binsIgnored() {
    const int unloader = NsConfiguration().unloader;
    return unloader == 2 || unloader == 4 || unloader == 5;
}

// Old files hold a drive letter and a path relative to the customer folder ("C:PART1"); such a
// path is put below the customer folder of the mode on that drive. A path that is already
// absolute on its drive ("C:\JOB\PART1") is kept: it names its file already.
std::string reroot(const std::string& path) {
    if (path.size() < 2 || path[1] != ':')
        return path;
    if (path.size() > 2 && (path[2] == '\\' || path[2] == '/'))
        return path;
    char head[32];
    std::snprintf(head, sizeof head,
                  GetNestingMode() == 2 ? "%c:\\laser\\customer\\" : "%c:\\ktv9r\\customer\\",
                  path[0]);
    return head + path.substr(2);
}

// The thickness of a file as thousandths; 0 when no finite number within range stands there.
std::int32_t thicknessOf(std::string_view text, int width, bool& valid) {
    double value = 0.0;
    valid = true;
    if (!entry::readReal(text, value, width))
        return 0;
    if (!FitsThousandths(value)) {
        valid = false;
        return 0;
    }
    return RoundToThousandth(value);
}

void checkMixedMaterial(const PartsTable& table, const PartsData& line) {
    if (table.count > 0 && DiffersInMaterial(table[0], line))
        MixedMaterialFlag() = true;
}

// A version line's first word: digits and points, from a digit ("1.00", "5.20").
bool isVersionNumber(std::string_view word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9' &&
           word.find_first_not_of("0123456789.") == std::string_view::npos;
}

// ---- fixed-column versions ----

struct FixedLayout {
    std::size_t W; // width of the part path
    std::size_t K; // width of the bin
    bool priority; // the version has a priority
    bool extended; // nested quantity, common cut and sequence (4.00)
};

FixedLayout fixedLayout(const std::string& version) {
    FixedLayout layout;
    layout.W = version == "1.00" ? 20 : 23;
    layout.K = version == "3.00" || version == "4.00" ? 2 : 1;
    layout.priority = version != "1.00";
    layout.extended = version == "4.00";
    return layout;
}

void readFixedLine(std::string_view line, const FixedLayout& f, PartsData& rec) {
    const std::size_t W = f.W;
    const std::size_t P = W + 30 + f.K;
    NsPartsRecord& r = rec.record;
    nsfield::setText(rec.part_path, reroot(entry::upper(firstWord(columns(line, 0, W - 1)))));
    nsfield::setText(r.part_name, columns(line, W + 1, W + 20));
    r.quantity = entry::readInt(fromMrpread(line, W + 22), 6);
    r.bin =
        static_cast<std::int16_t>(entry::readInt(fromMrpread(line, W + 29), static_cast<int>(f.K)));
    if (binsIgnored())
        r.bin = 0;
    r.rotation = rotationCode(at(line, P));
    nsfield::setText(r.material, entry::upper(firstWord(columns(line, P + 4, P + 9))));
    bool valid = true;
    r.thickness = thicknessOf(fromMrpread(line, P + 11), 5, valid);
    nsfield::setText(r.machine, entry::upper(firstWord(columns(line, P + 17, P + 24))));
    if (f.priority)
        r.priority = static_cast<std::int8_t>(entry::readInt(fromMrpread(line, P + 26), 2));
    if (f.extended) {
        r.nested = entry::readInt(fromMrpread(line, P + 29), 6);
        r.common_cut = at(line, P + 36);
        r.sequence = at(line, P + 38);
    }
}

// The next line of the table, cleared for a line of the file; nullptr after the parts limit
// message when the table is full.
PartsData* nextRecord(PartsTable& table, int limit) {
    if (table.count >= limit || table.count >= kPartsTableSize) {
        ShowPartsLimit();
        return nullptr;
    }
    PartsData& rec = table[table.count];
    std::memset(static_cast<void*>(&rec), 0, sizeof rec);
    return &rec;
}

// The fixed-column reader; -1 at the part limit (after its message), else 0.
int readFixed(LineReader& reader, const std::string& version, std::string_view path) {
    const FixedLayout layout = fixedLayout(version);
    PartsTable& table = CurrentParts();
    const int limit = GetPartsLimit();
    std::string line;
    while (nextLine(reader, line)) {
        // A table already at the limit takes no line (the count is tested after each line, so
        // only a table that was full before the file could get here).
        PartsData* rec = nextRecord(table, limit);
        if (!rec)
            return -1;
        readFixedLine(line, layout, *rec);
        checkMixedMaterial(table, *rec);
        countEntry(table, reader, path);
        if (table.count >= limit) {
            ShowPartsLimit();
            return -1;
        }
    }
    return 0;
}

// ---- comma-separated versions ----

// The fields of one line, taken in order.
class Fields {
  public:
    explicit Fields(std::string_view line) : rest_(line) {}

    // The next field up to a comma; false (and the rest of the line) when no comma follows.
    bool untilComma(std::string_view& field) {
        const std::size_t comma = rest_.find(',');
        if (comma == std::string_view::npos) {
            field = rest_;
            rest_ = {};
            return false;
        }
        field = rest_.substr(0, comma);
        rest_ = rest_.substr(comma + 1);
        return true;
    }
    std::string_view restOfLine() {
        std::string_view field = rest_;
        rest_ = {};
        return field;
    }

  private:
    std::string_view rest_;
};

// The fields of the comma-separated forms, from 1.
const char* const kFieldNames[] = {
    "",         "part path",   "part name",   "quantity",  "bin",      "rotation",
    "material", "thickness",   "machine",     "priority",  "nested",   "common cut",
    "sequence", "filler flag", "source mode", "file kind", "extension"};

std::string fieldName(int field) {
    return entry::formatC("field %d (%s)", field, kFieldNames[field]);
}

std::string quoted(std::string_view field) {
    return "\"" + std::string(field) + "\"";
}

// The line that names a refused line of the job file and what is wrong with it.
std::string refusedLineText(std::string_view path) {
    return entry::formatC("Line %d of the job file %s cannot be read: %s.", gFormatErrorLine,
                          std::string(path).c_str(), gFormatErrorCause.c_str());
}

// A line the system's own reader refuses: its message, which names a field and no line, and
// beside it for the person at the console the line and what is wrong with it.
void formatError(const LineReader& reader, std::string_view path, const char* field,
                 const std::string& cause) {
    gFormatErrorLine = reader.number();
    gFormatErrorCause = cause;
    entry::messagef(",MRP version 5 file read error \n%s ", field);
    notice::note(refusedLineText(path));
}

// A line refused by a check of this reader's own (a value its field cannot hold): one message
// that names the line and the value.
void lineRefused(const LineReader& reader, std::string_view path, const std::string& cause) {
    gFormatErrorLine = reader.number();
    gFormatErrorCause = cause;
    entry::message(refusedLineText(path));
}

// A line that ends in `field`, where the one after it must follow.
std::string endsIn(int field) {
    return "it ends in its " + fieldName(field) + ", where " + fieldName(field + 1) +
           " must follow";
}

// A count field: a whole number from 0 up that an int32 holds, blanks around it allowed.
bool wholeCount(std::string_view field, std::int32_t& value) {
    const std::size_t b = field.find_first_not_of(" \t");
    const std::size_t e = field.find_last_not_of(" \t");
    if (b == std::string_view::npos)
        return false;
    const std::string_view digits = field.substr(b, e - b + 1);
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const long long v = std::stoll(std::string(digits));
    if (v > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

char firstUpper(std::string_view field) {
    const char c = field.empty() ? '\0' : field[0];
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string padCut(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, ' ');
    return out;
}

// The comma-separated reader; 0 at the end or after a format error, -1 at the part limit or on a
// read error.
int readComma(LineReader& reader, std::string_view path, const std::string& version,
              int countBefore) {
    const bool v50 = version.compare(0, 3, "5.0") == 0;
    const bool v52 = version.compare(0, 3, "5.2") == 0;
    PartsTable& table = CurrentParts();
    const int limit = GetPartsLimit();
    std::string line;
    while (nextLine(reader, line)) {
        PartsData* next = nextRecord(table, limit);
        if (!next)
            return -1;
        PartsData& rec = *next;
        NsPartsRecord& r = rec.record;
        Fields fields(line);
        std::string_view f[13];
        for (int i = 1; i <= 11; ++i) {
            if (!fields.untilComma(f[i])) {
                formatError(reader, path, "parts name", endsIn(i));
                return 0;
            }
            // The fields are stored as they come, so that a faulty line keeps what was read.
            switch (i) {
            case 1: {
                const std::string partPath = v50 ? reroot(entry::upper(f[1])) : std::string(f[1]);
                // The path field holds 238 characters and its NUL; a longer path would run into
                // the filler flag, the source mode and the file kind.
                if (!nsfield::setText(rec.part_path, partPath)) {
                    lineRefused(reader, path,
                                entry::formatC("its part path has %zu characters, more than the "
                                               "%zu its field holds",
                                               partPath.size(), sizeof rec.part_path - 1));
                    return 0;
                }
                break;
            }
            case 2:
                nsfield::setText(r.part_name, padCut(f[2], 20));
                break;
            case 3:
                r.quantity = entry::readInt(f[3]);
                if (r.quantity < 0 || r.quantity > kMaxEntryQuantity) {
                    r.quantity = 0; // the Nesting command refuses the entry
                    lineRefused(reader, path,
                                "its quantity " + quoted(f[3]) +
                                    entry::formatC(" is no count from 0 to %d", kMaxEntryQuantity));
                    return 0;
                }
                break;
            case 4:
                r.bin = static_cast<std::int16_t>(entry::readInt(f[4]));
                if (binsIgnored())
                    r.bin = 0;
                break;
            case 5:
                r.rotation = rotationCode(firstUpper(f[5]));
                break;
            case 6:
                nsfield::setText(r.material, entry::upper(f[6].substr(
                                                 0, std::min<std::size_t>(f[6].size(), 6))));
                break;
            case 7: {
                bool valid = true;
                r.thickness = thicknessOf(f[7], 0, valid);
                if (!valid) {
                    lineRefused(reader, path,
                                "its thickness " + quoted(f[7]) +
                                    " is no number from -2147483.647 to 2147483.647");
                    return 0;
                }
                break;
            }
            case 8:
                nsfield::setText(
                    r.machine, entry::upper(f[8].substr(0, std::min<std::size_t>(f[8].size(), 8))));
                break;
            case 9:
                r.priority = static_cast<std::int8_t>(entry::readInt(f[9]));
                break;
            case 10:
                // A nested count read as 0 would nest a finished job's parts again.
                if (!wholeCount(f[10], r.nested)) {
                    lineRefused(reader, path,
                                "its nested count " + quoted(f[10]) +
                                    " is no whole number from 0 to 2147483647");
                    return 0;
                }
                break;
            case 11:
                r.common_cut = firstUpper(f[11]);
                break;
            }
        }
        bool field13 = true;
        if (v52)
            field13 = fields.untilComma(f[12]);
        else
            f[12] = fields.restOfLine();
        r.sequence = f[12].empty() ? '\0' : f[12][0];
        checkMixedMaterial(table, rec);
        if (v52) {
            if (!field13) {
                formatError(reader, path, "filler parts flag", endsIn(12));
                return 0;
            }
            std::string_view value;
            const bool more = fields.untilComma(value);
            rec.filler = static_cast<std::uint8_t>(entry::readInt(value));
            if (more) {
                const bool field15 = fields.untilComma(value);
                const int mode = entry::readInt(value);
                if (mode != 0 && mode != GetNestingMode()) {
                    formatError(reader, path,
                                mode == 1 ? "This MRP file contain PUNCH"
                                          : "This MRP file contain LASER",
                                entry::formatC("its source mode %d is a %s part's, and the "
                                               "workbench is in the %s mode: no line of the "
                                               "file is taken",
                                               mode, mode == 1 ? "punch" : "laser",
                                               GetNestingMode() == 2 ? "laser" : "punch"));
                    table.count = countBefore;
                    gEntryLines.clear();
                    return 0;
                }
                rec.source_mode = static_cast<std::uint8_t>(mode);
                if (!field15) {
                    formatError(reader, path, "file extension 2", endsIn(14));
                    return 0;
                }
                if (fields.untilComma(value)) {
                    rec.file_kind = static_cast<std::uint8_t>(entry::readInt(value));
                    const std::string_view ext = fields.restOfLine();
                    nsfield::setText(rec.extension, entry::upper(ext.substr(
                                                        0, std::min<std::size_t>(ext.size(), 3))));
                } else {
                    rec.file_kind = static_cast<std::uint8_t>(entry::readInt(value));
                }
            }
        }
        countEntry(table, reader, path);
    }
    return reader.error() ? -1 : 0;
}

} // namespace

bool& MixedMaterialFlag() {
    static bool flag = false;
    return flag;
}

int MrpFormatErrorLine() {
    return gFormatErrorLine;
}

int MrpEntryLine(int index) {
    const int at = index - gFirstEntry;
    return at >= 0 && at < static_cast<int>(gEntryLines.size())
               ? gEntryLines[static_cast<std::size_t>(at)]
               : 0;
}

int ReadMrpFile(std::string_view path) {
    gFormatErrorLine = 0;
    gFormatErrorCause.clear();
    gFirstEntry = CurrentParts().count;
    gEntryLines.clear();
    FILE* stream = textfile::open(path, "r");
    if (!stream) {
        entry::showPathError(path, errno);
        return -1;
    }
    const int countBefore = CurrentParts().count;
    LineReader reader(stream);
    std::string line;
    int result = 0;
    if (nextLine(reader, line)) {
        // Without its version line the first part's line would be taken for one, and every line
        // read in a form it is not written in.
        if (!isVersionNumber(firstWord(line))) {
            gFormatErrorLine = reader.number();
            gFormatErrorCause = "it is no version line";
            entry::messagef("The job file %s has no version line: its first line \"%s\" is no "
                            "version number.",
                            std::string(path).c_str(), line.c_str());
            std::fclose(stream);
            return 0;
        }
        const std::string version(firstWord(line).substr(0, 9));
        const bool comma = version.size() >= 3 &&
                           (version.compare(0, 3, "5.0") == 0 ||
                            version.compare(0, 3, "5.1") == 0 || version.compare(0, 3, "5.2") == 0);
        if (!comma && version != "1.00" && version != "3.00" && version != "4.00")
            entry::messagef("Line %d of the job file %s: %s is no version of a job file (1.00, "
                            "3.00, 4.00, 5.0, 5.1 and 5.2 are); its lines are read in the "
                            "fixed columns of the old versions.",
                            reader.number(), std::string(path).c_str(), version.c_str());
        if (comma) {
            result = readComma(reader, path, version, countBefore);
            const int err = reader.error();
            const bool closed = std::fclose(stream) == 0;
            // A read error is shown like one of the fixed-column reader.
            if (err || !closed) {
                entry::showPathError(path, err ? err : errno);
                return -1;
            }
            return result;
        }
        result = readFixed(reader, version, path);
        if (result < 0) {
            std::fclose(stream);
            return -1;
        }
    }
    int err = reader.error();
    if (err)
        result = -1;
    if (std::fclose(stream) != 0) {
        if (!err)
            err = errno;
        result = -1;
    }
    if (result == -1) {
        entry::showPathError(path, err ? err : EIO);
        return -1;
    }
    return 0;
}

void ShowMrpFormatErrorLine(std::string_view path) {
    // The reader has named the line and what is wrong with it.
    entry::messagef("The job file %s is not run: its line %d cannot be read.",
                    std::string(path).c_str(), gFormatErrorLine);
}

void ShowBerReadError(std::string_view text) {
    entry::messagef(".BER version 5 file read error \n%s ", std::string(text).c_str());
}

void ShowResReadError(std::string_view text) {
    entry::messagef(".RES version 6 file read error \n%s ", std::string(text).c_str());
}
