// The reader of the unloading parts list.
#include "workbench/results/unloadingparts.h"

#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/textfile/textfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const char* const kFieldNames[12] = {
    "order number",  "parts name",     "GEM name",     "filler flag",
    "quantity",      "Material",       "thickness",    "thickness factor",
    "weight factor", "total quantity", "jrw quantity", "nested quantity",
};

// The list as an empty one: "0\n".
void writeEmptyList(const std::string& path) {
    if (FILE* f = textfile::open(path, "w")) {
        std::fputs("0\n", f);
        std::fclose(f);
    }
}

int toInt(const std::string& text) {
    const long n = std::strtol(text.c_str(), nullptr, 10);
    return n < INT32_MIN || n > INT32_MAX ? 0 : static_cast<int>(n);
}

double toReal(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

std::vector<UnloadingPart>& UnloadingParts() {
    static std::vector<UnloadingPart> table;
    return table;
}

std::string UnloadingPartsPath() {
    // The file's name as the layout editor, the archive and the sample spell it; the messages keep
    // their own spelling. A file of another case is found all the same.
    std::string path;
    NsMakeDataPath("RVANE_PARTS.DAT", path);
    return path;
}

int ReadUnloadingPartsList() {
    std::vector<UnloadingPart>& table = UnloadingParts();
    table.clear();
    const std::string path = UnloadingPartsPath();
    FILE* f = textfile::open(path, "r");
    if (!f) {
        // No list yet: the empty one, without a message.
        writeEmptyList(path);
        return 1;
    }
    std::string line;
    if (!textfile::readLinePiece(f, line, 500) || (textfile::dropLineEnd(line), line.empty())) {
        std::fclose(f);
        writeEmptyList(path);
        return 1;
    }
    const int count = toInt(line);
    if (count > kUnloadingPartsMax) {
        std::fclose(f);
        results::message(NsFormat("File Read Error: \nRVANE_PARTS.dat\n%s\nNumber of Line is "
                                  "incorrect = %d",
                                  path.c_str(), count));
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (!textfile::readLinePiece(f, line, 500) || (textfile::dropLineEnd(line), line.empty())) {
            // A stray blank line or a list cut short: the list stays as it is for a person to
            // mend, rather than be emptied.
            std::fclose(f);
            table.clear();
            results::message(NsFormat("File Read Error: \nRVANE_PARTS.dat\n%s\nLine %d is missing "
                                      "or empty",
                                      path.c_str(), i + 2));
            return 0;
        }
        const std::vector<std::string> f12 = results::commaFields(line);
        if (f12.size() < 12) {
            std::fclose(f);
            table.clear();
            results::message(kFieldNames[f12.size()]);
            return 0;
        }
        UnloadingPart p;
        p.orderNumber = toInt(f12[0]);
        p.partsName = results::upper(f12[1]);
        p.gemName = f12[2];
        p.filler = toInt(f12[3]);
        p.quantity = toInt(f12[4]);
        p.material = f12[5];
        p.thickness = toReal(f12[6]);
        p.thicknessFactor = toReal(f12[7]);
        p.weightFactor = toReal(f12[8]);
        p.totalQuantity = toInt(f12[9]);
        p.jrwQuantity = toInt(f12[10]);
        p.nested = toInt(f12[11]);
        table.push_back(std::move(p));
    }
    std::fclose(f);
    return 1;
}
