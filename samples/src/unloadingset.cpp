// The unloading set of an installation, read for the validator and the description.
#include "samples/src/unloadingset.h"

#include "datalib/nsdata.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"

#include <cstdlib>
#include <sstream>

namespace sample {

namespace {

// The lines of a text file without their line ends; nothing when it cannot be read.
std::optional<std::vector<std::string>> textLines(const std::string& path) {
    std::string bytes;
    if (!winpath::exists(path) || !textfile::readAll(path, bytes))
        return std::nullopt;
    std::vector<std::string> lines;
    // Each line is copied into a string of its own, so the result does not depend on the bytes,
    // which end with this function.
    for (std::string_view line : textfile::splitLines(bytes))
        lines.emplace_back(line);
    return lines;
}

// The comma-separated fields of a line, blanks around each dropped.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string field;
    // An empty field between commas is kept, so later positions do not shift, but getline yields
    // none after a final comma: "1,,2" gives three fields, "1,2," two and an empty line none. The
    // field counts tested by the callers follow this.
    while (std::getline(in, field, ',')) {
        const std::size_t a = field.find_first_not_of(" \t\r");
        const std::size_t b = field.find_last_not_of(" \t\r");
        out.push_back(a == std::string::npos ? std::string() : field.substr(a, b - a + 1));
    }
    return out;
}

// Used for files read by line position, where a blank line would otherwise shift all that follow.
std::vector<std::string> nonBlank(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find_first_not_of(" \t\r") != std::string::npos)
            out.push_back(l);
    return out;
}

BinPallet readPallet(const std::string& file) {
    BinPallet p;
    p.file = file;
    std::string path;
    NsMakeDataPath(file, path);
    const std::optional<std::vector<std::string>> lines = textLines(path);
    // Each early return hands back the file name with readable still false, so the caller lists a
    // pallet file that exists but does not parse.
    if (!lines)
        return p;
    const std::vector<std::string> l = nonBlank(*lines);
    if (l.size() < 2 || fields(l[0]).size() != 2 || fields(l[1]).size() != 2)
        return p;
    p.x = std::atof(fields(l[0])[0].c_str());
    p.y = std::atof(fields(l[0])[1].c_str());
    p.columns = std::atoi(fields(l[1])[0].c_str());
    p.rows = std::atoi(fields(l[1])[1].c_str());
    // Counting stops at the first line with fewer than three fields; whatever follows it is not
    // looked at.
    for (std::size_t i = 2; i < l.size() && fields(l[i]).size() >= 3; ++i)
        ++p.bins;
    // The bin count must match exactly: 3 columns and 2 rows need 6 bin lines, and a seventh makes
    // the pallet unreadable as well. Since atof and atoi give 0 for text that is no number, the
    // tests above zero catch that too.
    p.readable = p.x > 0 && p.y > 0 && p.columns > 0 && p.rows > 0 && p.bins == p.columns * p.rows;
    return p;
}

bool lastHitMarked(const std::vector<std::string>& program) {
    bool header = false;
    for (const std::string& line : program) {
        // Checked first, so a mark behind the program's end does not count.
        if (line.rfind("G50", 0) == 0 || line.rfind("%", 0) == 0)
            return false;
        // The mark must stand on a later line than the first "G92X"; one before it, or on a line
        // holding "G92X" itself, is passed over.
        if (line.find("G92X") != std::string::npos)
            header = true;
        else if (header && line.find("(LAST") != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

UnloadingSet readUnloadingSet(const std::string& machineName) {
    UnloadingSet set;
    NsMakePermPath(machineName + ".KZP", set.kzpPath);
    KzpRecord record;
    // The path is kept even when the record is not, so a caller can still name the file that is
    // absent or failed to read.
    if (winpath::exists(set.kzpPath) && KzpReadFile(set.kzpPath, record))
        set.kzp = record;

    std::string path;
    NsMakeDataPath("JRWPARAM.DAT", path);
    if (const auto lines = textLines(path)) {
        set.jrwParameters = true;
        // Six value lines, the count of the material lines, the materials.
        const std::vector<std::string> l = nonBlank(*lines);
        // Among the non-blank lines, 0 to 5 are the values, 6 is the count and 7 the first
        // material. The loop also stops at the end of the file: a count of 3 with nine lines gives
        // two materials. A non-blank line has at least one field, so taking the first is valid.
        const int count = l.size() > 6 ? std::atoi(l[6].c_str()) : 0;
        for (int i = 0; i < count && 7 + static_cast<std::size_t>(i) < l.size(); ++i)
            set.jrwMaterials.push_back(fields(l[7 + static_cast<std::size_t>(i)])[0]);
    }
    for (const char* file : {"Qvt.set", "Mqvt.set"}) {
        NsMakeDataPath(file, path);
        if (winpath::exists(path))
            set.pallets.push_back(readPallet(file));
    }

    NsMakeDataPath("RVANE_PARTS.DAT", path);
    if (const auto lines = textLines(path)) {
        set.partsList = true;
        for (std::size_t i = 1; i < lines->size(); ++i) {
            const std::vector<std::string> f = fields((*lines)[i]);
            if (f.size() < 12)
                continue;
            UnloadingProgram p;
            p.name = f[1];
            p.path = f[2];
            p.quantity = std::atoi(f[4].c_str());
            // The path is used as the list gives it, without going through the data folder.
            const auto program = textLines(p.path + ".gcd");
            p.exists = program.has_value();
            p.marked = program && lastHitMarked(*program);
            set.programs.push_back(p);
        }
    }
    NsMakeDataPath("RVANE_LAYOUT.DAT", path);
    if (const auto lines = textLines(path)) {
        // Zero replaces the -1 that stands for an absent file, so a layout without usable lines
        // can be told from none.
        set.layoutLines = 0;
        for (std::size_t i = 1; i < lines->size(); ++i) {
            const std::vector<std::string> f = fields((*lines)[i]);
            if (f.size() < 10)
                continue;
            // Raised together with layoutParts, so once the file is read the count equals the size
            // of that list.
            ++set.layoutLines;
            set.layoutParts.push_back(std::atoi(f[0].c_str()));
        }
    }
    return set;
}

} // namespace sample
