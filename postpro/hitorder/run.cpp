// The path sort run: arguments, settings, the configuration and current machine, the tool table of
// the machine/tool file, the copy of the head and of the lines without a tool, the groups of tool
// lines with their index file INDEX.DAT, and the ordering of each group tool by tool.
#include "postpro/hitorder/hitorder.h"
#include "postpro/hitorder/hitordercore.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace hitorder {
namespace {

constexpr const char* kIndexFile = "INDEX.DAT";
// Flag bits of item 101 that open and close a kept-together block.
constexpr std::uint32_t kOpenA = 0x300;
constexpr std::uint32_t kCloseA = 0x500;
constexpr std::uint32_t kOpenB = 1u << 26;
constexpr std::uint32_t kCloseB = 1u << 27;

// The input step file, read whole when it is opened: its lines are read in order from there, and
// each tool's runs again from their offsets, without a seek and a read of the file for every run.
struct Input {
    FILE* file = nullptr;
    std::string bytes;
    std::size_t pos = 0;

    // Copies up to n bytes from the position on; the number copied.
    std::size_t read(void* out, std::size_t n) {
        const std::size_t k = std::min(n, bytes.size() - std::min(pos, bytes.size()));
        if (k > 0)
            std::memcpy(out, bytes.data() + pos, k);
        pos += k;
        return k;
    }
};

struct Files {
    Input input;
    FILE* toolFile = nullptr;
    FILE* index = nullptr;
    // The lines of the index file, written when it is closed (one write instead of one a line).
    std::string indexText;
    std::string qudPath;
};

Files& files() {
    static Files f;
    return f;
}

void printUsage() {
    std::printf("\nU.S.Velmor HitOrder  Version 2.22\n");
    std::printf("Orders the punch hits of a source file along short paths\n");
    std::printf("\nUsage : HITORDER  input.src  output.src  input.gmt  exit_switch\n");
    std::fflush(stdout);
}

// A folder text with its closing backslash.
std::string withBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// An integer of the "Option" section: its leading integer (0 when there is none), or the default
// when the setting is missing.
int optionValue(const char* name, int fallback) {
    std::string text;
    if (!NstGetRegistryCharStrValue("Option", name, text))
        return fallback;
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// Reads `size` bytes at `offset` of a file into `record`; a file that cannot be opened, positioned
// or read ends the program with the matching message.
void readRecord(const std::string& path, long offset, void* record, std::size_t size,
                const char* openError, const char* seekError, const char* readError) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        fatal(openError);
    const bool positioned = std::fseek(f, offset, SEEK_SET) == 0;
    const bool read = positioned && std::fread(record, size, 1, f) == 1;
    std::fclose(f);
    if (!positioned)
        fatal(seekError);
    if (!read)
        fatal(readError);
}

void readSettings() {
    Settings& set = state().settings;
    set.pathOptimize = optionValue("Enable path distance optimize", 0);
    set.patternSize = optionValue("Hitorder pattern size", 10);
    if (set.patternSize > kGreedyLimit)
        set.patternSize = kGreedyLimit;

    std::string data;
    if (!NstGetRegistryCharStrValue("File Path", "FMS_DATA", data))
        fatal("HitOrder - Fail to get FMS_DATA from registry.");
    NsSetupRecord setup;
    readRecord(withBackslash(data) + "NSTSETUP.DAT", 0, &setup, sizeof setup,
               "HitOrder - Fail to open NSTSETUP.DAT.", "HitOrder - Fail to read NSTSETUP.DAT.",
               "HitOrder - Fail to read NSTSETUP.DAT.");
    set.sortFlags = setup.optimize;
    set.loader = setup.loader;
    set.partingWidth = setup.parting_deviation;

    _machine machine;
    readRecord(withBackslash(NstRegi_getenv("FMS_DATA").value_or("C:\\KTV9R\\FMS\\DATA\\")) +
                   "NST.PR",
               kNsNstPrMachineAt, &machine, sizeof machine, "fopen NST.PR error",
               "fseek NST.PR error", "fread NST.PR error");
    set.kalder = NsIsKalderMachine(machine.model, 8) != 0;

    files().qudPath =
        withBackslash(NstRegi_getenv("KTV9R_PMET").value_or("C:\\KTV9R\\PMET\\")) + "HITORDER.QUD";
}

// The tool table: every tool of the machine/tool file, in file order, marked used.
void buildToolTable() {
    State& s = state();
    FILE* f = files().toolFile;
    s.tools.assign(kToolTableSize, ToolEntry{});
    NsGmtHead head;
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(&head, sizeof head, 1, f) != 1)
        fatal("read header data error");
    s.settings.millimetre = head.unit == 'M';
    const int count = head.tool_count;
    // A negative count is a broken head; a count beyond the file fails on the records.
    if (count < 0)
        fatal("read header data error");
    if (std::fseek(f, kNsGmtToolsAt, SEEK_SET) != 0)
        fatal("fseek to used tools error");
    std::size_t free = 0;
    for (int i = 0; i < count; ++i) {
        _tools record;
        if (std::fread(&record, sizeof record, 1, f) != 1)
            fatal("read used tool error");
        const std::int16_t tool = record.tool_no;
        bool known = false;
        for (std::size_t e = 0; e < free; ++e)
            known = known || s.tools[e].tool == tool;
        // A tool the file lists twice would have its lines written twice.
        if (known)
            continue;
        if (free == s.tools.size())
            s.tools.emplace_back();
        ToolEntry& entry = s.tools[free++];
        entry.tool = tool;
        entry.used = 'y';
        entry.sizeX = record.size_x;
        entry.sizeY = record.size_y;
        entry.angle = record.angle;
        entry.autoIndex = record.auto_index == 'A';
    }
}

// A tool met in a line: marked used, or entered in the first free entry. Beyond the table it
// grows, so that no tool's lines are left out.
void markTool(std::int16_t tool) {
    std::vector<ToolEntry>& tools = state().tools;
    for (ToolEntry& entry : tools)
        if (entry.tool == tool && entry.used == 'y')
            return;
    for (ToolEntry& entry : tools)
        if (entry.used == 'n') {
            entry.tool = tool;
            entry.used = 'y';
            return;
        }
    ToolEntry entry;
    entry.tool = tool;
    entry.used = 'y';
    tools.push_back(entry);
}

void openIndex() {
    files().index = textfile::open(kIndexFile, "wt");
    if (!files().index)
        fatal("open tool index file error");
    files().indexText.clear();
}

void writeIndexLine(int tool, long length, long offset) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %ld %ld\n", tool, length, offset);
    files().indexText += line;
}

struct IndexLine {
    int tool = 0;
    long length = 0;
    long offset = 0;
};

// The index of the group as written (lengths read back in full: a block may exceed 32767 bytes).
std::vector<IndexLine> readIndex() {
    std::string text;
    if (!textfile::readAll(kIndexFile, text))
        fatal("open tool index file failed");
    std::vector<IndexLine> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    // Each line "tool length offset"; the text ends with a NUL, so the numbers read stop there.
    for (const char* p = text.c_str(); *p != '\0';) {
        char* end = nullptr;
        const long tool = std::strtol(p, &end, 10);
        const bool hasTool = end != p;
        const char* q = end;
        const long length = std::strtol(q, &end, 10);
        const bool hasLength = end != q;
        q = end;
        const long offset = std::strtol(q, &end, 10);
        if (hasTool && hasLength && end != q)
            lines.push_back({static_cast<short>(tool), length, offset});
        p = std::strchr(end, '\n');
        if (!p)
            break;
        ++p;
    }
    return lines;
}

// Reads a run of the group back from the input.
std::vector<unsigned char> readRunBytes(const IndexLine& line) {
    Input& in = files().input;
    if (line.offset < 0)
        fatal("fseek offset error");
    const std::size_t at = sizeof(NsSourceHead) + static_cast<std::size_t>(line.offset);
    if (line.length < kNsSourceLineMin || at > in.bytes.size() ||
        static_cast<std::size_t>(line.length) > in.bytes.size() - at)
        fatal("read source buffer error");
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(line.length));
    } catch (const std::bad_alloc&) {
        fatal("alloc error", "get_tool");
    }
    in.pos = at;
    if (in.read(bytes.data(), bytes.size()) != bytes.size() || bytes[0] > bytes.size())
        fatal("read source buffer error");
    return bytes;
}

// Orders the group whose runs INDEX.DAT lists: tool by tool in table order.
void orderGroup() {
    State& s = state();
    // The runs of each tool, in the order of the index file.
    const std::vector<IndexLine> index = readIndex();
    std::vector<std::pair<std::int16_t, int>> byTool;
    byTool.reserve(index.size());
    for (std::size_t i = 0; i < index.size(); ++i)
        byTool.emplace_back(static_cast<std::int16_t>(index[i].tool), static_cast<int>(i));
    std::stable_sort(byTool.begin(), byTool.end(),
                     [](const auto& l, const auto& r) { return l.first < r.first; });
    NsHitOrderQud qud;
    NsReadHitOrderQud(files().qudPath, qud);
    for (std::size_t t = 0; t < s.tools.size(); ++t) {
        if (s.tools[t].used != 'y')
            continue;
        const std::int16_t tool = s.tools[t].tool;
        ToolOrder order;
        order.tool = tool;
        if (const NsHitOrderQudRecord* record = NsFindHitOrderQud(qud, tool)) {
            order.quadrant = record->quadrant;
            order.hvs = HvsOfLetter(record->hvs);
        }
        order.bandMode = (s.settings.sortFlags & kLinearParting) &&
                         (order.hvs == kHvsVertical || order.hvs == kHvsHorizontal);
        s.tool = tool;
        s.runs.clear();
        s.hits.clear();
        auto run = std::lower_bound(byTool.begin(), byTool.end(), tool,
                                    [](const auto& e, std::int16_t t) { return e.first < t; });
        for (; run != byTool.end() && run->first == tool; ++run)
            registerRun(addRun(readRunBytes(index[run->second])));
        orderTool(order);
    }
}

// Reads one source line: length byte, skip byte, pattern and items. A short file or a length
// outside 4..184 ends the program with the message of the field that could not be read.
void readLine(std::vector<unsigned char>& line) {
    Input& in = files().input;
    unsigned char length = 0;
    if (in.read(&length, 1) != 1 || length < kNsSourceLineMin || length > kNsSourceLineMax)
        fatal("read no of bytes error");
    line.assign(length, 0);
    line[0] = length;
    if (in.read(&line[1], 1) != 1)
        fatal("read block skip error");
    if (in.read(&line[2], 2) != 2)
        fatal("read pattern type error");
    const std::size_t want = length - kNsSourceLineMin;
    const std::size_t got = want ? in.read(&line[4], want) : 0;
    if (got == want)
        return;
    // The item in which the file ended.
    const int end = kNsSourceLineMin + static_cast<int>(got);
    for (int pos = kNsSourceLineMin;;) {
        if (pos + 2 > end)
            fatal("read item no error");
        const int code = nssource::itemCode(line.data(), pos);
        pos += code == kNsTextItem ? 2 + kNsTextItemLength : 6;
        if (pos > end)
            fatal("read item value error");
    }
}

// The tool and block flags of a line, walked item by item.
struct LineFlags {
    bool hasTool = false;
    std::int16_t tool = 0;
    std::vector<std::uint32_t> flags;
};

LineFlags scanLine(const std::vector<unsigned char>& line) {
    LineFlags out;
    forEachItem(line.data(), [&](int pos, int code) {
        if (code == 37) {
            out.hasTool = true;
            out.tool = static_cast<std::int16_t>(nssource::itemValue(line.data(), pos));
        } else if (code == 101) {
            out.flags.push_back(static_cast<std::uint32_t>(nssource::itemValue(line.data(), pos)));
        }
    });
    return out;
}

void closeIndex() {
    Files& f = files();
    if (!f.index)
        return;
    const bool written =
        std::fwrite(f.indexText.data(), 1, f.indexText.size(), f.index) == f.indexText.size();
    const bool closed = std::fclose(f.index) == 0;
    f.index = nullptr;
    f.indexText.clear();
    if (!written || !closed)
        fatal("open tool index file error");
}

} // namespace

int HitOrderMain(int argc, char** argv) {
    if (argc != 5) {
        printUsage();
        return kExitUsage;
    }
    if (!notice::requireInstallation())
        return kExitUsage;
    resetState();
    State& s = state();
    Files& f = files();
    f = Files{};

    readSettings();
    f.toolFile = textfile::open(argv[3], "rb");
    if (!f.toolFile)
        fatal("tool file open error");
    buildToolTable();
    try {
        s.hits.reserve(kHitTableSize);
    } catch (const std::bad_alloc&) {
        fatal("can't allocate PAT buffer");
    }
    try {
        s.vertices.reserve(kHitTableSize);
    } catch (const std::bad_alloc&) {
        fatal("can't allocate VERTEX buffer");
    }
    openIndex();
    f.input.file = textfile::open(argv[1], "rb");
    if (!f.input.file)
        fatal("input file open error");
    {
        // A read error counts as a file too short for its head.
        if (std::fseek(f.input.file, 0, SEEK_END) == 0) {
            const long size = std::ftell(f.input.file);
            if (size > 0)
                f.input.bytes.reserve(static_cast<std::size_t>(size));
            std::rewind(f.input.file);
        }
        char block[65536];
        std::size_t n;
        while ((n = std::fread(block, 1, sizeof block, f.input.file)) > 0)
            f.input.bytes.append(block, n);
        if (std::ferror(f.input.file))
            fatal("read used macros error");
    }
    s.output = textfile::open(argv[2], "wb");
    if (!s.output)
        fatal("output file open error");

    // The head: used macros, line count, the rest unchanged.
    std::int16_t macros = 0;
    std::uint16_t lineCount = 0;
    unsigned char rest[sizeof(NsSourceHead) - 4];
    if (f.input.read(&macros, 2) != 2)
        fatal("read used macros error");
    if (std::fwrite(&macros, 2, 1, s.output) != 1)
        fatal("write used macros error");
    if (f.input.read(&lineCount, 2) != 2)
        fatal("read no of lines error");
    if (std::fwrite(&lineCount, 2, 1, s.output) != 1)
        fatal("write no of lines error");
    if (f.input.read(rest, sizeof rest) != sizeof rest)
        fatal("read dummy error");
    if (std::fwrite(rest, sizeof rest, 1, s.output) != 1)
        fatal("write dummy error");
    s.outputLines = lineCount;

    long offset = 0;
    long blockLength = 0;
    std::int16_t blockTool = 0;
    std::vector<unsigned char> line;
    for (long i = 0; i < lineCount; ++i) {
        readLine(line);
        const long length = line[0];
        // The line's items first, then the block rules with its tool, whatever the item order.
        const LineFlags scan = scanLine(line);
        if (scan.hasTool)
            markTool(scan.tool);
        bool closes = false;
        for (std::uint32_t v : scan.flags) {
            if ((v & kOpenA) == kOpenA && !s.settings.kalder)
                s.blockA = true;
            if ((v & kCloseA) == kCloseA) {
                s.blockA = false;
                closes = true;
            }
            if (v & kOpenB)
                s.blockB = true;
            if (v & kCloseB) {
                s.blockB = false;
                closes = true;
            }
        }
        if (scan.hasTool) {
            // A closing line belongs to its block, once.
            if (s.blockA || s.blockB || closes)
                blockLength += length;
            if (s.blockA || s.blockB) {
                blockTool = scan.tool;
            } else if (blockLength > 0) {
                writeIndexLine(scan.tool, blockLength, offset);
                offset += blockLength;
                blockLength = 0;
            } else {
                writeIndexLine(scan.tool, length, offset);
                offset += length;
            }
            continue;
        }

        // A line without a tool ends the group and keeps its place.
        if (blockLength > 0) {
            writeIndexLine(blockTool, blockLength, offset);
            offset += blockLength;
            blockLength = 0;
        }
        closeIndex();
        orderGroup();
        f.input.pos = sizeof(NsSourceHead) + static_cast<std::size_t>(offset + length);
        offset += length;
        if (std::fwrite(line.data(), 1, line.size(), s.output) != line.size())
            fatal("write source code error");
        buildToolTable();
        openIndex();
    }
    // A block still open at the end is ordered with the last group, not dropped.
    if (blockLength > 0)
        writeIndexLine(blockTool, blockLength, offset);
    closeIndex();
    orderGroup();

    if (s.outputLines > 0xFFFF || std::fflush(s.output) != 0 ||
        std::fseek(s.output, 2, SEEK_SET) != 0)
        fatal(s.outputLines > 0xFFFF ? "write no of lines error" : "fseek to num of line error");
    const std::uint16_t outputCount = static_cast<std::uint16_t>(s.outputLines);
    if (std::fwrite(&outputCount, 2, 1, s.output) != 1)
        fatal("write no of lines error");
    std::fclose(f.input.file);
    std::fclose(f.toolFile);
    f.input.file = f.toolFile = nullptr;
    const bool closed = std::fclose(s.output) == 0;
    s.output = nullptr;
    if (!closed)
        fatal("write no of lines error");
    if (!winpath::removeFile(kIndexFile))
        fatal("delete index.dat error");
    s.hits = {};
    s.vertices = {};
    return kExitDone;
}

} // namespace hitorder
