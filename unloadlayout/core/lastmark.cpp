// The last-hit mark of a part program: block comments, the marked blocks, the header check and
// the marked block on an outline.
#include "unloadlayout/core/lastmark.h"

#include "geometry/elements.h"
#include "ncshape/ncshapelib.h"
#include "platform/textfile/textfile.h"
#include "unloadlayout/core/layoutstrings.h"

#include <memory>
#include <strings.h>

namespace {

// Finds the last-hit mark of a program in two ways, from its interpreted blocks and from the text
// of its file. CollectLastMarkBlocks picks marked blocks by the text CommentText cuts out, and
// FindLastBlockInOutline takes the one lying on a given outline out of that list, so passing the
// same list on hands out each entry once. HasLastMarkInHeader works apart from both and reads the
// file itself. The search for "LAST" minds case in both ways.
struct MarkFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

bool startsWithNoCase(std::string_view text, std::string_view start) {
    // The length test comes first: a string_view need not end in a zero byte, and the test keeps
    // the comparison inside the text.
    return text.size() >= start.size() && strncasecmp(text.data(), start.data(), start.size()) == 0;
}

bool holdsLast(std::string_view comment) {
    return comment.find("LAST") != std::string_view::npos;
}

} // namespace

std::string CommentText(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos)
        return {};
    const std::size_t close = text.find(')', open + 1);
    if (close == std::string_view::npos)
        return {};
    std::string_view inside = text.substr(open + 1, close - open - 1);
    const std::size_t first = inside.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    // A character other than a blank is known to exist here, so the backward search succeeds. For
    // "(  LAST2 )" first is 2 and the last index 6, which gives 5 characters, "LAST2".
    inside = inside.substr(first, inside.find_last_not_of(' ') - first + 1);
    return std::string(inside);
}

bool CollectLastMarkBlocks(const NcShapeLib& interpreter, std::vector<GCode*>& blocks) {
    bool collected = false;
    std::string previous;
    for (GCode* block : interpreter.GetGCodeList()) {
        if (!block->HasShape() || block->IsLaserCut())
            continue;
        const std::string comment =
            CommentText(block->GetGCodesString() ? block->GetGCodesString() : "");
        if (!holdsLast(comment)) {
            if (collected)
                break;
            continue;
        }
        // Several parts of one program carry labels of their own ((LAST), (LAST2), ...); a label
        // repeated on the following blocks belongs to the part already taken.
        if (!collected || strcasecmp(comment.c_str(), previous.c_str()) != 0) {
            // Blocks are appended to what the list already holds. Labels LAST, LAST, LAST2 on
            // successive shaped blocks add the first and the third.
            blocks.push_back(block);
            previous = comment;
            collected = true;
        }
    }
    return collected;
}

int HasLastMarkInHeader(const std::string& path) {
    std::unique_ptr<FILE, MarkFileCloser> f(textfile::open(path, "r"));
    if (!f) {
        LayoutMessage(FormatLayoutString(kIdsErrorOpenFile, path));
        return -1;
    }
    bool header = false;
    std::string line;
    while (textfile::readLinePiece(f.get(), line, 255)) {
        if (line.empty() || line[0] == '(')
            continue;
        if (startsWithNoCase(line, "G50") || startsWithNoCase(line, "G10X") || line[0] == '%')
            return 0;
        if (line.find("G92X") != std::string::npos) {
            // The G92X line itself is not searched for the mark; the search starts with the line
            // after it.
            header = true;
            continue;
        }
        if (header && line.find("LAST") != std::string::npos)
            return 1;
    }
    return 0;
}

bool FindLastBlockInOutline(Element& outline, std::vector<GCode*>& blocks, Point& point,
                            std::string& text) {
    // The point test reads the outline's box.
    outline.CalcBoundingBox();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        const Point at((*it)->x, (*it)->y);
        if (!outline.PointOn(at))
            continue;
        point = at;
        text = (*it)->GetGCodesString() ? (*it)->GetGCodesString() : "";
        // Erasing invalidates the iterator, so the loop must not go on after it.
        blocks.erase(it);
        return true;
    }
    return false;
}
