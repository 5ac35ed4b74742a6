// Header comments and set-up sheet.
#include "ncgen/core/headers.h"

#include "datalib/nslists.h"
#include "ncgen/core/job.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/tools.h"
#include "platform/nstnotice/nstnotice.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Turns the job state into operator text, one finished line at a time. Three writers,
// put_header_comments, put_qm540g_header and put_setup_sheet, walk the same head record and tool
// records, which must be loaded beforehand. Lengths are held as integer thousandths and scaled
// only when printed. The QM540G writer gets its lines from string builders that return text and
// leave the output alone, while the plain header also appends words piece by piece and then closes
// the line.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

// The result is cut at 511 characters, since vsnprintf bounds the write to the buffer and keeps
// room for the NUL.
std::string format(const char* pattern, ...) {
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// A fixed-width field of the head as text: blank (empty text) or cut after its last visible
// character.
template <std::size_t N> std::string fieldText(const char (&field)[N]) {
    // The extra byte ends a field that fills all N characters without a NUL. Working on a copy
    // also matters because field_is_blank writes into its argument, and the head must stay as
    // read.
    char copy[N + 1];
    std::memcpy(copy, field, N);
    copy[N] = '\0';
    if (field_is_blank(copy, static_cast<int>(N)))
        return {};
    return copy;
}

// The first character of the head's unit text picks the number format of both the QM540G header
// and the set-up sheet: three decimals for 'E', two for anything else.
bool threeDecimals() {
    return gen_job().head.unit_text[0] == 'E';
}

// Finishes whatever put_text and put_word_c have already added to the current line, so a closing
// ")" passed here ends a line built in pieces.
void line(const std::string& text) {
    put_text(text.c_str());
    put_line();
}

// Takes exactly two characters, so the field needs no terminating NUL and the result compares
// directly with the two-letter shape codes.
std::string shapeOf(const _tools& tool) {
    return std::string(tool.shape, 2);
}

// The listed name of a special tool in the special-tool name list; empty when none.
std::string listedSpName(const _tools& tool) {
    std::string listed;
    const std::string name = nsfield::str(tool.sp_name);
    if (name.empty() || NsGetSpToolName(name.c_str(), listed) != 1)
        return {};
    return listed;
}

double milli(std::int32_t value) {
    return value * 0.001;
}

} // namespace

// Scans from the right, so the first visible character met is the last one of the text. With width
// 4, "AB  " stops at index 1, writes the NUL at index 2 and returns 0.
int field_is_blank(char* field, int width) {
    if (width <= 0 || field[0] == '\0')
        return 1;
    for (int i = width - 1; i >= 0; --i) {
        // The cast is needed because isgraph is undefined for negative values, which a signed char
        // above 127 would give.
        if (std::isgraph(static_cast<unsigned char>(field[i]))) {
            // A field visible up to its last position gets no NUL, as that would land outside the
            // field; the caller must supply the terminator.
            if (i < width - 1)
                field[i + 1] = '\0';
            return 0;
        }
    }
    return 1;
}

void put_header_length(const char* text, std::int32_t value) {
    put_word_c(text, 0, 0, milli(value), 0, kWordLength);
}

// Only a return of 1 counts as found. Each caller repeats the lookup, so a run writing both the
// plain header and the sheet can show the message twice.
std::string header_pattern_name() {
    const GenJob& job = gen_job();
    std::string name;
    if (NsFindRealOutput(job.jobBase.c_str(), nullptr, name) == 1)
        return name;
    disp_error("Cannot get pattern name from list file");
    return job.jobBase;
}

void put_header_comments() {
    GenJob& job = gen_job();
    const NsGmtHead& head = job.head;

    std::string text = "(";
    const std::string patternText = fieldText(head.pattern_text);
    if (!patternText.empty())
        text += patternText + ", ";
    std::string name = header_pattern_name();
    const std::size_t n = text.size();
    // Keeps the line within 79 characters when the text before the name is shorter than 78. With
    // "(" alone n is 1, so a name over 77 characters becomes 76 plus "~", and ")" brings the line
    // to 79.
    if (n < 78 && name.size() > 78 - n)
        name = name.substr(0, 77 - n) + "~";
    line(text + name + ")");

    const std::string material = fieldText(head.material);
    // One non-zero dimension or a material is enough for this line; the other dimensions are then
    // printed even when they are 0.
    if (head.sheet_x != 0 || head.sheet_y != 0 || head.thickness != 0 || !material.empty()) {
        put_header_length("(", head.sheet_x);
        put_header_length(" x ", head.sheet_y);
        put_header_length(", ", head.thickness);
        if (!material.empty())
            put_text(("  " + material.substr(0, 20)).c_str());
        line(")");
    }

    bool anyClamp = false;
    for (std::int32_t clamp : head.clamp_x)
        anyClamp = anyClamp || clamp != 0;
    if (anyClamp) {
        put_text("(");
        bool first = true;
        // Zero clamps are left out and `first` places the commas, so 5000, 0, 20000, 0 gives two
        // values with one separator and no trace of which positions were empty.
        for (std::int32_t clamp : head.clamp_x) {
            if (clamp == 0)
                continue;
            put_header_length(first ? "" : ", ", clamp);
            first = false;
        }
        line(")");
    }

    const std::string firstText = fieldText(head.part_text);
    if (!firstText.empty())
        line("(" + firstText + ")");
    const std::string secondText = fieldText(head.comment);
    if (!secondText.empty())
        line("(" + secondText + ")");

    for (int i = 0; i < job.toolCount; ++i) {
        const _tools& tool = job.tools[i];
        const std::string shape = shapeOf(tool);
        put_text("(");
        // A non-zero other_tool replaces the tool's own number, and the "T*" prefix marks the
        // difference.
        if (tool.other_tool != 0)
            put_word_c("T*", tool.other_tool, 0, 0.0, 1, kWordRaw);
        else
            put_word_c("T", tool.tool_no, 0, 0.0, 1, kWordRaw);
        put_header_length(", ", tool.size_x);
        // RO and CP are described by size_x alone, without second size or angle. CR and RC add
        // size3 after "R".
        if (shape != "RO" && shape != "CP") {
            put_header_length(" x ", tool.size_y);
            if (shape == "CR" || shape == "RC")
                put_header_length(", R", tool.size3);
            put_header_length(", A", tool.angle);
        }
        line("  " + shape + ")");
    }
}

// The precision cuts and the width pads, so the material always fills 20 columns and the closing
// parenthesis stays in place.
int hdr_ma_str(const std::string& material, std::string& out) {
    out = format("(MA/%-20.20s)", material.c_str());
    return 1;
}

// Thickness comes first, then the sheet's X and Y. A thickness of 1500 prints as "    1.50" with
// two decimals; a number needing more than eight characters widens the line.
int hdr_wk_str(bool three, std::int32_t thickness, std::int32_t sizeX, std::int32_t sizeY,
               std::string& out) {
    out = format(three ? "(WK/%8.3fT%8.3fX%8.3f)" : "(WK/%8.2fT%8.2fX%8.2f)", milli(thickness),
                 milli(sizeX), milli(sizeY));
    return 1;
}

// Unlike the plain header, zero clamps are printed too, so each value keeps its position.
int hdr_cl_str(bool three, std::int32_t clamp1, std::int32_t clamp2, std::int32_t clamp3,
               std::int32_t clamp4, std::string& out) {
    out = format(three ? "(CL/%8.3f %8.3f %8.3f %8.3f)" : "(CL/%8.2f %8.2f %8.2f %8.2f)",
                 milli(clamp1), milli(clamp2), milli(clamp3), milli(clamp4));
    return 1;
}

int NsGenQM540gHeaderStr(const _tools& tool, const std::string& spName, const std::string& spFile,
                         bool three, bool kalder, std::string& utOut, std::string& vtOut) {
    static const char* const kShapes[] = {"RO", "SQ", "OB", "RE", "CP", "DD", "SD", "BR",
                                          "RC", "SP", "TP", "SE", "KI", "CR", "TR"};
    std::string shape = shapeOf(tool);
    bool known = false;
    for (const char* s : kShapes)
        known = known || shape == s;
    // An unknown shape is only reported; the line is still built with the code as it stands.
    if (!known)
        disp_error("NsGenQM540gHeaderStr() - invalid tool type detected.");

    // Auto-index tools get a shifted station letter: 'A' becomes 'L', while others move five on,
    // so 'B' becomes 'G' and 'C' becomes 'H'.
    char letter = tool.station;
    if (tool.auto_index == 'A')
        letter = letter == 'A' ? 'L' : static_cast<char>(letter + 5);

    const std::string shapeText = shape == "RC" ? "RR" : shape;
    const std::int32_t xl = tool.size_x;
    std::int32_t yl = tool.size_y;
    if (shape == "RO" || shape == "SQ")
        yl = tool.size_x;
    // For CR the YL field carries size3 instead of the second side, which is why unequal sides are
    // reported: only size_x reaches the line.
    if (shape == "CR") {
        yl = tool.size3;
        if (tool.size_x != tool.size_y)
            disp_error("Invalid CR tool size (X not = Y) for QM540G header is detected.");
    }
    // TR angles are written 90 degrees lower, so a stored 90000 prints as 0.00 and a stored 0 as
    // -90.00.
    double an = milli(tool.angle);
    if (shape == "TR")
        an -= 90.0;

    // The name comes from the caller's listed name, else from the special-tool file when one is
    // given, else from the first eight characters of the record's own field. Other shapes leave it
    // empty, which prints as four blanks.
    std::string iText;
    if (shape == "SP") {
        iText = spName;
        if (iText.empty()) {
            std::string found;
            if (!spFile.empty() && NsFindSpToolInGsp(spFile, tool.tool_no, 0, found) == 1)
                iText = found;
            else
                iText = nsfield::str(tool.sp_name).substr(0, 8);
        }
        // The warning comes before the cut so that it shows the full name.
        if (iText.size() > 4) {
            wfcermsg("SP tool file name is too long for QM540G header.\n"
                     "It will be truncated to 4 characters.",
                     iText.c_str());
            iText.resize(4);
        }
    }
    const char flag = tool.tool_flag == 'Y' ? 'A' : ' ';
    // Both patterns take the same arguments in the same order and differ only in the decimals of
    // the lengths; the angle keeps two in either. A change to one pattern must be made in the
    // other.
    utOut = format(three ? "(UT/T%3d%c%2sXL%8.3fYL%8.3f AN%8.2f %-8.8sDC%8.3fRL%8.3fP%6dI%-4.4s "
                           "%c%c%c)"
                         : "(UT/T%3d%c%2sXL%8.2fYL%8.2f AN%8.2f %-8.8sDC%8.2fRL%8.2fP%6dI%-4.4s "
                           "%c%c%c)",
                   tool.tool_no, letter, shapeText.c_str(), milli(xl), milli(yl), an, " ",
                   milli(tool.size4), milli(tool.size3), 0, iText.c_str(), ' ', flag, ' ');

    // Cleared first so that a caller reusing its string never sees an earlier tool's VT line. Tool
    // 12 with code 7 gives "(VT/T 12M  7M  0    )".
    vtOut.clear();
    if (kalder && tool.numeric[0] != '\0' && tool.numeric[0] != ' ') {
        const int code = tool_mcode_digits(tool);
        if (code != 0)
            vtOut = format("(VT/T%3dM%3dM%3d%4s)", tool.tool_no, code, 0, " ");
    }
    return 1;
}

void put_qm540g_header() {
    GenJob& job = gen_job();
    const NsGmtHead& head = job.head;
    const bool three = threeDecimals();
    std::string text;
    hdr_ma_str(job.material, text);
    line(text);
    hdr_wk_str(three, head.thickness, head.sheet_x, head.sheet_y, text);
    line(text);
    hdr_cl_str(three, head.clamp_x[0], head.clamp_x[1], head.clamp_x[2], head.clamp_x[3], text);
    line(text);
    for (int i = 0; i < job.toolCount; ++i) {
        const _tools& tool = job.tools[i];
        // The name list is consulted for SP tools only. As the special-tool file is passed empty
        // below, an unlisted tool falls back to the name in its record.
        const std::string spName = shapeOf(tool) == "SP" ? listedSpName(tool) : std::string();
        std::string ut, vt;
        NsGenQM540gHeaderStr(tool, spName, std::string(), three, job.kalder, ut, vt);
        line(ut);
        if (job.kalder && !vt.empty())
            line(vt);
    }
}

void put_setup_sheet() {
    GenJob& job = gen_job();
    const NsGmtHead& head = job.head;
    const bool three = threeDecimals();
    const char* size = three ? "%6.3f" : "%6.2f";

    line("%");
    line(std::string(16, ' ') + "SET-UP SHEET");
    line("");
    std::string name = header_pattern_name();
    // The label takes 13 characters, so a name held to 66 (65 plus "~") keeps the line at 79.
    if (name.size() > 66)
        name = name.substr(0, 65) + "~";
    line("FILE NAME  : " + name);
    line("MATERIAL   : " + job.material);
    line(format(three ? "THICKNESS  : %6.3f" : "THICKNESS  : %6.2f", milli(head.thickness)));
    line(format(three ? "BLANK SIZE : %7.3f X %7.3f" : "BLANK SIZE : %7.2f X %7.2f",
                milli(head.sheet_x), milli(head.sheet_y)));
    line("");
    line(std::string(10, ' ') + "TOOL LIST");
    line("");
    line("STATION     TYPE    ANGLE    SIZE (Y,X)       RADIUS");
    line("");
    for (int i = 0; i < job.toolCount; ++i) {
        const _tools& tool = job.tools[i];
        const std::string shape = shapeOf(tool);
        std::string text = format("T%d        ", tool.tool_no) + shape;
        const double angle = milli(tool.angle);
        // The 13 blanks stand in for the angle column (4 + 6 + 3 characters in the other
        // branches), so the sizes line up although these shapes show no angle.
        if (shape == "RO" || shape == "CP") {
            text += "             " + format(size, milli(tool.size_x));
        } else if (shape == "SQ") {
            text += format("    %6.2f   ", angle) + format(size, milli(tool.size_x));
        } else if (shape == "SP") {
            text += format("    %6.2f  (%s) ", angle, listedSpName(tool).c_str()) +
                    format(size, milli(tool.size_y)) + " X " + format(size, milli(tool.size_x));
        } else {
            // Y is written before X, as the column heading says; the SP branch does the same after
            // its listed name.
            text += format("    %6.2f   ", angle) + format(size, milli(tool.size_y)) + " X " +
                    format(size, milli(tool.size_x));
        }
        // Runs after the size branches, so CR and RC first get their Y and X sizes from the
        // general case and then the radius.
        if (shape == "CR" || shape == "RC")
            text += "    " + format(size, milli(tool.size3));
        line(text);
    }
    line("");
    std::string clamps = "CLAMPS       : ";
    for (std::int32_t clamp : head.clamp_x)
        if (clamp != 0)
            clamps += format(three ? "%7.3f   " : "%7.2f   ", milli(clamp));
    line(clamps);
    line("MACHINE FILE : " + nsfield::str(head.machine_name));
}
