// How the laser build reads a part program: with an unloading data file the lines of the last
// part cut ("(LAST)") or, without them, the lines from the sheet-offset file's line on are left
// out; lines that an exclusion list names are left out; reading ends after the program end.
#include "prestage/unfold/unfoldsteps.h"

#include "platform/textfile/textfile.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_set>

namespace {

bool beginsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string withoutLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The line's comment, from its first '(' to its end, is "(LAST)" in any case.
bool lastPartComment(const std::string& line) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos || line.size() - open != 6)
        return false;
    static const char kLast[] = "(LAST)";
    for (std::size_t i = 0; i < 6; ++i)
        if (std::toupper(static_cast<unsigned char>(line[open + i])) != kLast[i])
            return false;
    return true;
}

// The part program's path without its four-character extension ".GCD".
std::string partBase() {
    const std::string& gcd = Unfold().gcodePath;
    return gcd.size() >= 4 ? gcd.substr(0, gcd.size() - 4) : gcd;
}

// The first line the sheet-offset file <part>.SE drops from ("%d,%d": its first integer); 0 when
// the file is missing or names no line.
int sheetOffsetLine() {
    FILE* f = textfile::open(partBase() + ".SE", "r");
    if (!f)
        return 0;
    std::string line;
    int first = 0;
    if (textfile::readLine(f, line) && std::sscanf(line.c_str(), "%d", &first) != 1)
        first = 0;
    std::fclose(f);
    return first;
}

// The lines of the files that <part>.dat names, one file a line; a file that cannot be opened is
// passed over.
std::unordered_set<std::string> excludedLines() {
    std::unordered_set<std::string> lines;
    FILE* list = textfile::open(partBase() + ".dat", "r");
    if (!list)
        return lines;
    std::string name, line;
    while (textfile::readLine(list, name)) {
        textfile::dropLineEnd(name);
        FILE* f = name.empty() ? nullptr : textfile::open(name, "r");
        if (!f)
            continue;
        while (textfile::readLine(f, line)) {
            textfile::dropLineEnd(line);
            lines.insert(line);
        }
        std::fclose(f);
    }
    std::fclose(list);
    return lines;
}

} // namespace

UnfoldLaserPart& UnfoldLaserInput() {
    static UnfoldLaserPart part;
    return part;
}

void UnfoldLaserMainPass(UnfoldLineReader& reader) {
    UnfoldState& s = Unfold();
    const UnfoldLaserPart& part = UnfoldLaserInput();
    std::string piece;

    // Which lines the unloading leaves out: those of the last part cut when the program marks
    // them, else the lines from the sheet-offset file's line on.
    bool dropLastPart = false;
    int dropFrom = 0;
    if (part.unloading) {
        if (part.scanLastPart) {
            while (!dropLastPart && reader.next(piece))
                dropLastPart = lastPartComment(withoutLineEnd(piece));
            reader.rewind();
        }
        if (!dropLastPart)
            dropFrom = sheetOffsetLine();
    }
    const std::unordered_set<std::string> excluded = excludedLines();

    for (int number = 1; reader.next(piece); ++number) {
        const std::string line = withoutLineEnd(piece);
        bool dropped = false;
        if (dropLastPart)
            dropped = lastPartComment(line);
        // A line number of 0 or below would leave the whole part out: it drops nothing.
        else if (dropFrom > 0 && number >= dropFrom)
            dropped =
                !beginsWith(line, "G50") && !beginsWith(line, "G10X") && !beginsWith(line, "%");
        if (!dropped && excluded.count(line) != 0)
            dropped = true;
        if (!dropped) {
            ++s.lineNo;
            if (UnfoldBlock(piece, s.lineNo) != 0 || s.programEnd)
                break;
        }
        if ((beginsWith(line, "G50") || beginsWith(line, "G10") || beginsWith(line, "%")) &&
            !s.openComment)
            break;
    }
}
