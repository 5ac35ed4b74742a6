// The set-up sheet and the part program of a setup-data NC file.
#include "workbench/entry/setupsheet.h"

#include "workbench/entry/entryinternal.h"
#include "workbench/entry/spofiles.h"

#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/textfile/textfile.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Turns a downloaded NC file and its tool file into one part program. ConvertNcdToPartProgram
// loads the tools, finds the sheet data by program name in the shared selection table, writes the
// heading, tool and die lines, then copies the NC lines. The selection table must therefore be
// filled first. Writing the tool lines can open the missing-outline dialog through an installed
// function pointer, can create outline files and updates sizes in the tool table as it goes.
const char* const kSetupShapes[] = {"RO", "SQ", "RE", "OB", "SD", "DD", "RC", "TR",
                                    "CR", "CP", "BR", "SP", "SE", "TP", "~~", "  "};

MissingSpToolAsk gMissingSpToolAsk = nullptr;

// Reads a fixed-width field that may fill its whole width without a terminator: three bytes "123"
// with no zero after them still give "123" and nothing beyond.
std::string sheetField(const char* bytes, std::size_t width) {
    std::size_t n = 0;
    while (n < width && bytes[n] != '\0')
        ++n;
    return std::string(bytes, n);
}

// Tool sizes and angles are whole thousandths, so 12700 prints as 12.700. The divisor is a double
// to keep the fraction.
double thousandths(std::int32_t v) {
    return v / 1000.0;
}

// The special name of a tool, or empty when it has none a file may carry.
std::string plainSpecialName(const _tools& tool) {
    const std::string name = sheetField(tool.sp_short_name, 8);
    // The name becomes part of a file path in spoPathOf, so one that is blank, starts with a space
    // or is not a plain file name is treated as no name.
    if (name.empty() || name[0] == ' ' || !NcIsPlainToolName(name))
        return {};
    return name;
}

std::string spoPathOf(const std::string& name) {
    std::string path;
    NsMakePermPath(name + ".SPO", path);
    return path;
}

// The line of a special tool (SP, TR, SE): 1, or 0 / 2 from the missing-outline dialog; -1 when
// the tool has no name (no line).
int specialToolLine(_tools& tool, FILE* file, const std::string& program) {
    const std::string name = plainSpecialName(tool);
    if (name.empty()) {
        entry::messagef("Used tool: %c%c does not have special tool name", tool.shape[0],
                        tool.shape[1]);
        return -1;
    }
    const std::string spo = spoPathOf(name);
    if (!entry::isReadable(spo)) {
        double x = tool.size_x, y = tool.size_y;
        // The dialog gets the sizes by reference in thousandths and may change them. With no
        // dialog installed the answer is 0, which stops the whole sheet.
        const int answer = gMissingSpToolAsk ? gMissingSpToolAsk(name, x, y, 0, program, spo) : 0;
        if (answer == 0 || answer == 2)
            return answer;
        tool.size_x = static_cast<std::int32_t>(x);
        tool.size_y = static_cast<std::int32_t>(y);
    }
    // Tested again because the dialog may have brought the outline in. When the file is there, its
    // extents replace both the table's sizes and those just entered.
    if (entry::isReadable(spo)) {
        double w = 0, h = 0;
        GetSpoExtents(spo, w, h);
        tool.size_x = static_cast<std::int32_t>(w);
        tool.size_y = static_cast<std::int32_t>(h);
    }
    std::fprintf(file, "(T%3d, SP, %.3f x %.3f, A%.3f, %s)\n", tool.tool_no,
                 thousandths(tool.size_x), thousandths(tool.size_y), thousandths(tool.angle),
                 name.c_str());
    return 1;
}

// The line of a tool with a generated outline (BR, TP).
void generatedOutlineLine(_tools& tool, int shape, FILE* file) {
    std::string name = plainSpecialName(tool);
    if (name.empty()) {
        char text[32];
        // The name is built from the size in thousandths and cut when its second-last character is
        // 0. For shape 11, 12700 gives "EX12700" and then "EX127", while 12750 stays "EX12750".
        std::snprintf(text, sizeof text, "%s%03d", shape == 11 ? "EX" : "TP", tool.size_x);
        name = text;
        if (name.size() >= 2 && name[name.size() - 2] == '0')
            name.erase(name.size() - 2);
    }
    const std::string spo = spoPathOf(name);
    // An outline that is already there is kept; a default one is written only when none can be
    // read.
    if (!entry::isReadable(spo))
        WriteDefaultSpo(spo, tool.size_x, shape);
    // These tools have a single size, so the table's height follows the width and the line prints
    // the width twice.
    tool.size_y = tool.size_x;
    std::fprintf(file, "(T%3d, SP, %.3f x %.3f, A%.3f, %s)\n", tool.tool_no,
                 thousandths(tool.size_x), thousandths(tool.size_x), thousandths(tool.angle),
                 name.c_str());
}

} // namespace

StordexSelectionTable& StordexSelection() {
    static StordexSelectionTable table;
    return table;
}

int FindToolShapeIndex(std::string_view code) {
    if (code.size() < 2)
        return -2;
    for (int i = 0; i < 16; ++i)
        if (entry::equalsNoCase(code.substr(0, 2), kSetupShapes[i]))
            return i + 1;
    return -2;
}

void AppendListItem(std::string& list, std::string_view item) {
    if (!list.empty())
        list += ", ";
    list += item;
}

MissingSpToolAsk SetMissingSpToolAsk(MissingSpToolAsk ask) {
    // Hands back the previous function so that a caller can restore it later.
    return std::exchange(gMissingSpToolAsk, ask);
}

int WriteSetupSheetTools(_tools* tools, int count, FILE* file, const std::string& name) {
    for (int i = 0; i < count; ++i) {
        _tools& t = tools[i];
        // The shape code is two characters without a terminator, so the length is given
        // explicitly.
        const int shape = FindToolShapeIndex(std::string_view(t.shape, 2));
        const double x = thousandths(t.size_x), y = thousandths(t.size_y);
        const double a = thousandths(t.angle), r = thousandths(t.size3);
        switch (shape) {
        case 1:
            std::fprintf(file, "(T%3d, RO, %.3f)\n", t.tool_no, x);
            break;
        case 2:
            std::fprintf(file, "(T%3d, SQ, %.3f, A%.3f)\n", t.tool_no, x, a);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            std::fprintf(file, "(T%3d, %s, %.3f x %.3f, A%.3f)\n", t.tool_no,
                         kSetupShapes[shape - 1], x, y, a);
            break;
        case 7:
            std::fprintf(file, "(T%3d, RC, %.3f x %.3f, R%.3f, A%.3f)\n", t.tool_no, x, y, r, a);
            break;
        case 9:
            // y was taken before this assignment, which is why the line prints x twice.
            t.size_y = t.size_x;
            std::fprintf(file, "(T%3d, CR, %.3f x %.3f, R%.3f, A%.3f)\n", t.tool_no, x, x, r, a);
            break;
        case 10:
            std::fprintf(file, "(T%3d, CP, 0)\n", t.tool_no);
            break;
        case 13:
            // The height is cleared before the shared special-tool path, so the dialog starts with
            // height 0 for this shape.
            t.size_y = 0;
            [[fallthrough]];
        case 8:
        case 12: {
            const int result = specialToolLine(t, file, name);
            // Only 0 and 2 end the loop. A result of -1, a tool without a name, leaves out that
            // line and goes on with the next tool.
            if (result == 0 || result == 2)
                return result;
            break;
        }
        case 11:
        case 14:
            generatedOutlineLine(t, shape, file);
            break;
        default:
            break; // 15, 16 and unknown shapes: no line
        }
    }
    return 1;
}

int WriteSetupSheetDies(const _tools* tools, int count, FILE* file, const std::string&) {
    for (int i = 0; i < count; ++i) {
        const _tools& t = tools[i];
        std::string items;
        const std::string digits = sheetField(t.numeric, 3);
        // A number that is empty or starts with a space or 0 gives no M item: "12" becomes "M12",
        // "012" adds nothing.
        if (!digits.empty() && digits[0] != ' ' && digits[0] != '0')
            AppendListItem(items, "M" + digits);
        if (t.tool_flag == 'Y')
            AppendListItem(items, "AIR");
        if (t.size4 != 0)
            AppendListItem(items, entry::formatC("DC%.3f", thousandths(t.size4)));
        // A die with no items gets no line. Tool 5 with "12", flag Y and size4 200 gives "(D  5,
        // M12, AIR, DC0.200)".
        if (!items.empty())
            std::fprintf(file, "(D%3d, %s)\n", t.tool_no, items.c_str());
    }
    return 1;
}

int ConvertNcdToPartProgram(std::string_view ncdPath, std::string_view utlPath,
                            std::string_view outputPath, const std::string& name) {
    std::vector<_tools> tools(kNsToolTableSize);
    int count = 0;
    // A tool file that is missing or cannot be read counts as no tools, and the program is still
    // written, without tool and die lines.
    if (entry::isReadable(utlPath) && !NsReadUtlFile(utlPath, count, tools.data()))
        count = 0;
    const StordexSelectionTable& table = StordexSelection();
    const StordexSelectionRecord* record = nullptr;
    // The first record whose name matches without regard to case is used, and the search stays
    // inside the array even if count is larger.
    for (int i = 0; i < table.count && i < kStordexSelectionMax; ++i)
        if (entry::equalsNoCase(sheetField(table.records[i].name, 128), name)) {
            record = &table.records[i];
            break;
        }
    // Checked before the output is opened, so an unmatched name leaves the output file alone.
    if (!record) {
        entry::message("File cannot convert: \nNot match name between stordex & NCD file ");
        return 0;
    }
    FILE* out = textfile::open(outputPath, "w");
    if (!out)
        return 0;
    // Programs run to megabytes: written and read in blocks, not line by line.
    std::setvbuf(out, nullptr, _IOFBF, 1 << 16);
    std::fprintf(out, "\n(ORVANE SETUP SHEET)\n(NAME: %s)\n", name.c_str());
    std::fprintf(out, "(SHEET: %.3f, %.3f, %.3f, %s)\n", record->sheet_x, record->sheet_y,
                 record->thickness, sheetField(record->material, 64).c_str());
    std::fprintf(out, "(MACHINE: %s)\n", sheetField(record->machine, 128).c_str());
    const int tools_result = WriteSetupSheetTools(tools.data(), count, out, name);
    // Passed on unchanged so that the caller can tell a skipped part (2) from a stop (0).
    if (tools_result != 1) {
        std::fclose(out);
        return tools_result;
    }
    WriteSetupSheetDies(tools.data(), count, out, name);
    std::fputs("(END)\n\n", out);
    FILE* ncd = textfile::open(ncdPath, "r");
    if (!ncd) {
        entry::messagef("Internal Error: NCD file does not exist \n%s ",
                        std::string(ncdPath).c_str());
        std::fclose(out);
        return 0;
    }
    std::setvbuf(ncd, nullptr, _IOFBF, 1 << 16);
    std::string line;
    while (textfile::readLinePiece(ncd, line, 254)) {
        // Drops the source's own comment lines, empty lines and lines that start with a space,
        // leaving the new heading as the program's only lines of that kind at the start.
        if (line.empty() || line[0] == '(' || line[0] == ' ' || line[0] == '\n')
            continue;
        if (std::fputs(line.c_str(), out) < 0)
            break;
    }
    std::fclose(ncd);
    std::fclose(out);
    return 1;
}
