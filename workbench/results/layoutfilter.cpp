// The trim of the unloading layout to the patterns the pattern choice selected.
#include "workbench/results/unloadinglayout.h"

#include "workbench/results/linetokens.h"
#include "workbench/results/partsangle.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsformat.h"
#include "platform/textfile/textfile.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The lines of a text file without their line ends; false when it cannot be opened.
bool readLinesFilter(const std::string& path, std::vector<std::string>& lines) {
    FILE* f = textfile::open(path, "r");
    if (!f)
        return false;
    std::string line;
    while (textfile::readLine(f, line)) {
        textfile::dropLineEnd(line);
        lines.push_back(line);
    }
    std::fclose(f);
    return true;
}

// The optional sizes get no verdict, so a text without a leading number reads as 0 and the file is
// still accepted.
double realFilter(const std::string& token) {
    return std::strtod(token.c_str(), nullptr);
}

} // namespace

// Works in three passes: parse and check the whole file, mark the entries the selected patterns
// need, then rewrite the file from the marked ones. The checks return -1 before the file is opened
// for writing, so a bad line leaves it as it was. With an empty parts list nothing is marked and
// the file becomes a lone count of 0.
int FilterLayoutByPatterns(const std::string& layoutPath,
                           const std::vector<PartsAngleEntry>& partsAngles) {
    std::vector<std::string> lines;
    if (!readLinesFilter(layoutPath, lines)) {
        results::message("File Open Error");
        return -1;
    }
    CLineTokenizer t;
    std::size_t at = 0;
    // Blank lines before the count are skipped, and the loop ends with the count line's tokens
    // still in the tokenizer for the test below.
    while (at < lines.size() && t.SetText(lines[at]) == 0)
        ++at;
    // Only the number of tokens is tested. The count's value is not used: entries are read up to
    // the last line.
    if (at == lines.size() || t.GetCount() != 1) {
        results::message("Error in layout file");
        return -1;
    }
    std::vector<RvaneLayoutEntry> entries;
    entries.reserve(lines.size() - at - 1);
    for (std::size_t i = at + 1; i < lines.size(); ++i) {
        // A line without tokens (a blank line at the end) holds no entry.
        const int n = t.SetText(lines[i]);
        if (n == 0)
            continue;
        // Tokens 0 to 7 are required, 8 to 10 (two sizes and the angle) optional. The tokenizer
        // drops empty fields, so a field left blank shifts the later ones down and lowers this
        // count.
        if (n < 8 || n > 11) {
            results::message("Wrong format detected: \nRVANE_LAYOUT.DAT ");
            return -1;
        }
        RvaneLayoutEntry e;
        // The texts name no line: the file and the line go with them as their name.
        const std::string named =
            "\n" + layoutPath + "\nLine " + std::to_string(i + 1) + ": " + lines[i];
        if (!ParseDoubleToken(t.GetToken(5), e.x) || !ParseDoubleToken(t.GetToken(6), e.y)) {
            results::message("Invalid coordinate values in layout file" + named);
            return -1;
        }
        if (!ParseLongToken(t.GetToken(0), true) || !ParseLongToken(t.GetToken(4), true) ||
            !ParseLongToken(t.GetToken(7), true)) {
            results::message("Invalid integer value in layout file" + named);
            return -1;
        }
        const std::string filler = t.GetToken(3);
        if (filler.empty() || (filler[0] != '0' && filler[0] != '1')) {
            // The filler flag has no message of its own; the integer one is the nearest.
            results::message("Invalid integer value in layout file" + named);
            return -1;
        }
        e.orderNumber = TokenToInt(t.GetToken(0));
        e.partsName = t.GetToken(1);
        e.gemName = t.GetToken(2);
        // Safe to subtract because the first character was checked above to be '0' or '1';
        // characters after it are ignored.
        e.filler = filler[0] - '0';
        e.quantity = TokenToInt(t.GetToken(4));
        e.bin = TokenToInt(t.GetToken(7));
        if (n > 8)
            e.sizeX = realFilter(t.GetToken(8));
        if (n > 9)
            e.sizeY = realFilter(t.GetToken(9));
        if (n > 10)
            e.angle = TokenToInt(t.GetToken(10));
        entries.push_back(std::move(e));
    }
    for (const PartsAngleEntry& part : partsAngles)
        for (int k = 0; k < 4; ++k) {
            // Each part and angle claims entries in file order until its quantity is used up. With
            // 2 pieces at 90 degrees and three entries of that name at 90, the first two are kept
            // and the third is dropped. The fifth quantity has no angle and claims nothing.
            int wanted = part.quantity[k];
            for (RvaneLayoutEntry& e : entries) {
                if (wanted <= 0)
                    break;
                // An entry already kept is passed over, so two list entries with the same name
                // cannot both count it.
                if (!e.keep && e.angle == kPartsAngles[k] &&
                    results::equalsNoCase(e.partsName, part.name)) {
                    e.keep = true;
                    --wanted;
                }
            }
        }
    // The entries are formatted into memory first because their count has to stand on the line
    // before them.
    int kept = 0;
    std::string text;
    for (const RvaneLayoutEntry& e : entries)
        if (e.keep) {
            ++kept;
            // Eleven fields are written even for an entry read with eight; the missing ones carry
            // the values the entry started with.
            text += NsFormat("%d,%s,%s,%d,%d,%.4f,%.4f,%d,%.4f,%.4f,%d\n", e.orderNumber,
                             e.partsName.c_str(), e.gemName.c_str(), e.filler, e.quantity, e.x, e.y,
                             e.bin, e.sizeX, e.sizeY, e.angle);
        }
    textfile::Replacement r;
    if (!r.begin(layoutPath, "w")) {
        results::message("File write open error\nRVANE_LAYOUT.dat");
        return -1;
    }
    std::fprintf(r.file(), "%d\n", kept);
    std::fputs(text.c_str(), r.file());
    if (!r.commit()) {
        results::message("File write open error\nRVANE_LAYOUT.dat");
        return -1;
    }
    return 0;
}
