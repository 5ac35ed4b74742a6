// Finding and marking the wheel-tool blocks of a part program.
#include "prestage/wheeltool/wheelinternal.h"
#include "prestage/wheeltool/wheeltool.h"

#include "datalib/nsdata.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What one line is to the scan of the main part.
enum class Role {
    Skipped, // a comment line, or a line before the one holding "G92" (and that line itself)
    End,     // ends the main part
    Main,    // a line of the main part
};

bool beginsWithoutCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// The word of a letter: its first occurrence in the code and the integer behind it.
struct Word {
    bool given = false;
    int value = 0;
};

Word firstWord(std::string_view code, char letter) {
    const std::size_t at = code.find(letter);
    if (at == std::string_view::npos)
        return {};
    return {true, wheeltool::leadingInt(code.substr(at + 1))};
}

// The scan of a program line by line: comments cut off, nothing before the "G92" line.
class MainPartScan {
  public:
    // The role of the next line; `comment` is the line's comment (from its first "(", the whole
    // of a comment line, empty without one), `code` the text before it.
    Role next(std::string_view line, std::string_view& code, std::string_view& comment) {
        const std::size_t open = line.find('(');
        code = line.substr(0, open);
        comment = open == std::string_view::npos ? std::string_view() : line.substr(open);
        if (open == 0)
            return Role::Skipped;
        if (!inMainPart_) {
            inMainPart_ = code.find("G92") != std::string_view::npos;
            return Role::Skipped;
        }
        if (beginsWithoutCase(code, "G50") || beginsWithoutCase(code, "G10") ||
            (!code.empty() && code[0] == '%'))
            return Role::End;
        return Role::Main;
    }

  private:
    bool inMainPart_ = false;
};

// One wheel-tool block: the code that switched it on, its first and its ending line (from 1) and
// the tool in force.
struct WheelBlock {
    int mcode = 0;
    int startLine = 0;
    int endLine = 0;
    int tool = 0;
};

constexpr std::size_t kBlockLimit = 50;

bool writeText(FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

// Closes a stream that was written; false when its last bytes could not be written.
bool closeWritten(FILE* stream) {
    const bool clean = std::ferror(stream) == 0;
    return std::fclose(stream) == 0 && clean;
}

// The first pass: copies the program into the first work file and finds its blocks. 1 when the
// blocks were found, else 0 after a message (or 0 without one when the program cannot be opened).
int findBlocks(std::string_view program, const std::string& workPath,
               std::vector<WheelBlock>& blocks) {
    FILE* in = textfile::open(program, "rt");
    if (!in)
        return 0;
    FILE* out = textfile::open(workPath, "wt");
    if (!out) {
        std::fclose(in);
        wfcermsg("NsAddBlockToWheelToolGcode - Fail to open temp file for writing:",
                 workPath.c_str());
        return 0;
    }
    const std::string programText(program);
    auto fail = [&](const char* text, const std::string& name) {
        std::fclose(in);
        std::fclose(out);
        wfcermsg(text, name.c_str());
        return 0;
    };

    MainPartScan scan;
    bool scanning = true;
    bool open = false;
    WheelBlock current;
    int tool = 0;
    int lineNo = 0;
    std::string line;
    auto endCurrent = [&] {
        current.endLine = lineNo;
        blocks.push_back(current);
        open = false;
    };
    auto startBlock = [&](int mcode) {
        if (blocks.size() == kBlockLimit)
            return false;
        current = WheelBlock{mcode, lineNo, 0, tool};
        open = true;
        return true;
    };
    while (wheeltool::readPiece(in, line)) {
        ++lineNo;
        if (!writeText(out, line))
            return fail("NsAddBlockToWheelToolGcode - Fail to write temp file:", workPath);
        if (!scanning)
            continue;
        std::string_view code, comment;
        const Role role = scan.next(line, code, comment);
        // A last-hit mark inside a block: the block can never be closed where it belongs.
        if (open && beginsWithoutCase(comment, "(LAST")) {
            scanning = false;
            continue;
        }
        if (role == Role::Skipped)
            continue;
        if (role == Role::End) {
            if (open)
                endCurrent();
            scanning = false;
            continue;
        }
        if (const Word m = firstWord(code, 'M'); m.given) {
            if (NsIsWheelTool(m.value)) {
                if (open && m.value != current.mcode)
                    endCurrent();
                if (!open && !startBlock(m.value))
                    return fail("NsAddBlockToWheelToolGcode - Number of wheel tool block exceeded "
                                "the limit:",
                                programText);
            } else if (open && NsIsWheelToolCancel(m.value) == 1) {
                endCurrent();
            }
        }
        if (const Word t = firstWord(code, 'T'); t.given) {
            tool = t.value;
            if (open)
                current.tool = tool;
        }
    }
    std::fclose(in);
    if (!closeWritten(out)) {
        wfcermsg("NsAddBlockToWheelToolGcode - Fail to write temp file:", workPath.c_str());
        return 0;
    }
    if (open) {
        wfcermsg("NsAddBlockToWheelToolGcode - Invalid wheel tool G code progam. Missing cancel-M "
                 "or program end command:",
                 programText.c_str());
        return 0;
    }
    if (blocks.empty()) {
        wfcermsg("NsAddBlockToWheelToolGcode - Wheel tool block search went wrong:",
                 programText.c_str());
        return 0;
    }
    return 1;
}

// The second pass: copies the first work file into the second with the block marks. 1, or 0
// after a message.
int writeMarks(const std::string& firstPath, const std::string& secondPath,
               const std::vector<WheelBlock>& blocks) {
    FILE* in = textfile::open(firstPath, "rt");
    if (!in) {
        wfcermsg("NsAddBlockToWheelToolGcode - Fail to open temp file for reading:",
                 firstPath.c_str());
        return 0;
    }
    FILE* out = textfile::open(secondPath, "wt");
    if (!out) {
        std::fclose(in);
        wfcermsg("NsAddBlockToWheelToolGcode - Fail to open temp2 file for writing:",
                 secondPath.c_str());
        return 0;
    }
    std::size_t next = 0;
    bool started = false;
    int lineNo = 0;
    bool written = true;
    std::string line;
    while (written && wheeltool::readPiece(in, line)) {
        ++lineNo;
        char mark[32];
        while (written && next < blocks.size()) {
            const WheelBlock& b = blocks[next];
            if (!started && b.startLine == lineNo) {
                std::snprintf(mark, sizeof mark, "(UM%d)\n", b.tool);
                started = true;
            } else if (started && b.endLine == lineNo) {
                std::snprintf(mark, sizeof mark, "(VM%d)\n", b.tool);
                started = false;
                ++next;
            } else {
                break;
            }
            written = writeText(out, mark);
        }
        written = written && writeText(out, line);
    }
    std::fclose(in);
    if (!closeWritten(out) || !written) {
        wfcermsg("NsAddBlockToWheelToolGcode - Fail to write temp2 file:", secondPath.c_str());
        return 0;
    }
    return 1;
}

} // namespace

int NsIsWheelToolGcode(std::string_view path) {
    FILE* in = textfile::open(path, "rt");
    if (!in) {
        wfcermsg("NsIsWheelToolGcode - Fail to open G-ocde file for reading:",
                 std::string(path).c_str());
        return 0;
    }
    MainPartScan scan;
    int result = 0;
    std::string line;
    while (result == 0 && wheeltool::readPiece(in, line)) {
        std::string_view code, comment;
        const Role role = scan.next(line, code, comment);
        if (role == Role::End)
            break;
        if (role == Role::Main)
            if (const Word m = firstWord(code, 'M'); m.given && NsIsWheelTool(m.value))
                result = 1;
    }
    std::fclose(in);
    return result;
}

int NsAddBlockToWheelToolGcode(std::string_view path) {
    if (!NsIsWheelToolGcode(path))
        return 2;
    const std::optional<std::string> first =
        wheeltool::settingPath("FMS_TEMP", "WheelToolTempGcode_1.gcd");
    const std::optional<std::string> second =
        wheeltool::settingPath("FMS_TEMP", "WheelToolTempGcode_2.gcd");
    if (!first || !second) {
        disp_error("NsAddBlockToWheelToolGcode - Cannot find FMS_TEMP in registry");
        return 0;
    }
    std::vector<WheelBlock> blocks;
    if (!findBlocks(path, *first, blocks) || !writeMarks(*first, *second, blocks))
        return 0;
    int result = 1;
    if (NsCopyFile(*second, path) != 0) {
        wfcermsg("NsAddBlockToWheelToolGcode - Fail to copy modified file to:",
                 std::string(path).c_str());
        result = 0;
    }
    winpath::removeFile(*first);
    winpath::removeFile(*second);
    return result;
}
