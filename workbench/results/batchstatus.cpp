// Status files, the pre-check's error reports, the .BER readers and the BATERROR.MSG lookup.
#include "workbench/results/batchstatus.h"

#include "workbench/entry/partsdata.h"
#include "workbench/results/batchtext.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using batchtext::Lines;

// Writes zeroed status files and the .ber and .res reports of a failed run, and reads .BER reports
// into one shared set of tables. readBer empties that set, takes the version and passes the
// remaining lines to the comma or the fixed-column reader. FindPartStatus and FindPatternErrors
// search what the last read left, so a read has to come first. The vectors of a group grow
// together, which makes one index valid for a part's order and code, or for a pattern's folder,
// name and codes. PatternMessageCodes lists a pattern's codes, and ShowBatchMessages turns codes
// into text through the message file.
void BatchErrorTables::clear() {
    mrpName.clear();
    orderNumbers.clear();
    partCodes.clear();
    patternFolders.clear();
    patternNames.clear();
    patternCodes.clear();
}

BatchErrorTables& BatchErrors() {
    static BatchErrorTables tables;
    return tables;
}

namespace {

// Writes `size` zero bytes to FMS_TEMP + name; false when the file cannot be made or written.
bool writeZeros(const char* name, std::size_t size) {
    std::string path;
    NsMakeTempPath(name, path);
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return false;
    const std::string zeros(size, '\0');
    const bool written = std::fwrite(zeros.data(), 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may reach the disk just then, and a full disk can show up here.
    return std::fclose(f) == 0 && written;
}

// The file name of a path without its extension.
std::string baseName(std::string_view path) {
    // The folder is split off first, so a dot in a folder name is not taken for the extension.
    // Searching from the end turns PLATE.V2.MRP into PLATE.V2.
    std::string folder, name;
    NsSplitPath(folder, name, path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Writes a whole text to the batch folder as "<name><extension>"; false when it cannot.
bool writeBatchText(const std::string& fileName, const std::string& text) {
    std::string path;
    NsMakeBatchPath(fileName.c_str(), path);
    textfile::Replacement out;
    // The order is begin, write, commit. A short write returns before the commit, so an incomplete
    // text is not reported as written.
    if (!out.begin(path, "w"))
        return false;
    if (std::fwrite(text.data(), 1, text.size(), out.file()) != text.size())
        return false;
    return out.commit();
}

} // namespace

int ClearBatchStatusFiles() {
    // The first failure ends the function: the pending error names this file and the second one is
    // not touched.
    if (!writeZeros("BATPART.ERR", 2 * 2 * kBatchTableSize)) {
        NsSetPendingError(kNsErrBatPartErr, kNsErrValue);
        return 0;
    }
    // The size is three 16-bit values for each slot, six bytes a slot.
    if (!writeZeros("BATPTRN.ERR", sizeof(std::int16_t) * 3 * kBatPtrnErrSlots)) {
        NsSetPendingError(kNsErrBatPtrnErr, kNsErrValue);
        return 0;
    }
    return 1;
}

int WriteFailedBer(int code, std::string_view mrpPath, int order) {
    const std::string name = baseName(mrpPath);
    // The layout is the one readBer5 takes: a blank first item, the name, one regular part, no
    // filler parts and no patterns. For PLATE, order 3 and code 12 the lines are " ,PLATE,  1,  0,
    // 0" and " 3, 12", which read back as one part status.
    std::string text = "5.00\n";
    text += NsFormat(" ,%s,  1,  0, 0\n", name.c_str());
    text += NsFormat(" %d, %d\n", order, code);
    return writeBatchText(NsFormat("%s.ber", name.c_str()), text) ? 1 : 0;
}

namespace {

// One line of the failure .res: folder, file name, part number, the quantity still needed as the
// required quantity, nothing nested, the part type and the bin.
std::string resPartLine(const PartsData& part, int type, bool withExtension) {
    std::string folder, file;
    NsSplitPath(folder, file, nsfield::text(part.part_path));
    std::string number(nsfield::text(part.record.part_name));
    // A number that begins with a blank counts as not given and is written as an empty field; the
    // comma stays, so the later fields keep their places.
    if (!number.empty() && number[0] == ' ')
        number.clear();
    // Both values are widened before subtracting, and the result is held at zero: 10 ordered with
    // 4 nested leaves 6, while 4 ordered with 6 nested leaves 0 instead of a negative quantity.
    const long remain = std::max<long>(0, static_cast<long>(part.record.quantity) -
                                              static_cast<long>(part.record.nested));
    // The first six fields must keep this order because readRes6 takes them by position. The bin
    // and the extension come after them and are ignored there.
    std::string line = NsFormat("%s,%s,%s,%6ld,%6ld,%d,%3d", folder.c_str(), file.c_str(),
                                number.c_str(), remain, 0L, type, part.record.bin);
    if (withExtension) {
        line += ',';
        // Only a part that came from a drawing or a foreign file carries its source extension; a
        // part program (the mode's own G-code) leaves a blank.
        const bool drawn = part.source_mode != 0 && part.file_kind >= kPartKindOwnExtension;
        line += drawn ? std::string(nsfield::text(part.extension)).substr(0, 3) : std::string(" ");
    }
    return line + "\n";
}

} // namespace

int WriteFailedRes(std::string_view mrpPath) {
    const std::string name = baseName(mrpPath);
    const PartsTable& regular = RegularParts();
    const PartsTable& filler = FillerParts();
    std::vector<const PartsData*> fillers;
    // The count test protects the access to the first regular part below; without regular parts
    // there is nothing to match fillers against.
    if (NsConfiguration().nest_filler != 0 && regular.count > 0) {
        const PartsData& first = regular[0];
        for (int i = 0; i < filler.count; ++i) {
            const PartsData& p = filler[i];
            // Material and thickness of the first regular part stand for the whole list; fillers
            // that differ in either are left out of the report.
            if (nsfield::text(p.record.material) == nsfield::text(first.record.material) &&
                p.record.thickness == first.record.thickness)
                fillers.push_back(&p);
        }
    }
    // This version sends the report to the comma reader when it is read back.
    std::string text = "6.10\n";
    // The filler count is taken after the selection, so it equals the number of filler lines
    // written. The reader skips exactly that many lines, and a wrong count would shift what
    // follows. The two closing zeros are the sheets and the patterns.
    text += NsFormat(" ,%s,  0.000,%3d,%3d, 0, 0\n", name.c_str(), regular.count,
                     static_cast<int>(fillers.size()));
    for (int i = 0; i < regular.count; ++i)
        text += resPartLine(regular[i], 0, true);
    // Type 1 marks the fillers against 0 for the regular parts, and their lines have no extension
    // field.
    for (const PartsData* p : fillers)
        text += resPartLine(*p, 1, false);
    return writeBatchText(NsFormat("%s.res", name.c_str()), text) ? 1 : 0;
}

// ---- .BER readers ------------------------------------------------------------------------------

namespace {

enum class BerUse { Parts, Patterns };

void berMessage(const char* field) {
    results::message(NsFormat(".BER version 5 file read error \n%s ", field));
}

bool addPart(BatchErrorTables& t, int order, int code) {
    // The limit is tested before either vector grows, so both keep the same length. The readers
    // turn false into result 0 and leave the entries stored so far.
    if (static_cast<int>(t.orderNumbers.size()) >= kBatchTableSize)
        return false;
    t.orderNumbers.push_back(order);
    t.partCodes.push_back(code);
    return true;
}

bool addPattern(BatchErrorTables& t, std::string folder, std::string name,
                const std::array<int, 3>& codes) {
    if (static_cast<int>(t.patternNames.size()) >= kBatchTableSize)
        return false;
    if (name.size() > static_cast<std::size_t>(kBatchPatternName))
        name.resize(kBatchPatternName);
    // The three vectors must be extended together, as a lookup by name uses its index in the
    // codes.
    t.patternFolders.push_back(std::move(folder));
    t.patternNames.push_back(std::move(name));
    t.patternCodes.push_back(codes);
    return true;
}

// The "5.00" body: comma-separated head, part lines and pattern lines.
int readBer5(Lines& in, BatchErrorTables& t) {
    std::string line;
    // A file that ends early is accepted with what it held: here and in the loops below the result
    // is 1 unless the line reader reports an error. The .RES comma reader treats the same case as
    // a failure.
    if (!in.next(line))
        return in.ok() ? 1 : 0;
    batchtext::Fields head(line);
    std::string field;
    if (!head.upTo(',', field)) {
        berMessage("first item");
        return 0;
    }
    if (!head.upTo(',', t.mrpName)) {
        berMessage("MRP file name");
        return 0;
    }
    if (!head.upTo(',', field)) {
        berMessage("# of regular parts error");
        return 0;
    }
    const int regular = batchtext::toInt(field);
    if (!head.upTo(',', field)) {
        berMessage("# of filler parts error");
        return 0;
    }
    // Regular and filler parts share one run of lines and one table. A head of " ,PLATE, 12, 3, 2"
    // is followed by 15 part lines and then 2 pattern lines.
    const int partCount = regular + batchtext::toInt(field);
    // The last item has no comma after it, so it is the rest of the line and cannot be reported as
    // missing.
    const int patternCount = batchtext::toInt(head.rest());
    for (int i = 0; i < partCount; ++i) {
        if (!in.next(line))
            return in.ok() ? 1 : 0;
        batchtext::Fields f(line);
        if (!f.upTo(',', field)) {
            berMessage("Part Order number");
            return 0;
        }
        if (!addPart(t, batchtext::toInt(field), batchtext::toInt(f.rest())))
            return 0;
    }
    for (int i = 0; i < patternCount; ++i) {
        if (!in.next(line))
            return in.ok() ? 1 : 0;
        batchtext::Fields f(line);
        std::string folder, name, c1, c2;
        if (!f.upTo(',', folder)) {
            berMessage("Full directory path");
            return 0;
        }
        if (!f.upTo(',', name)) {
            berMessage("Nesting pattern name");
            return 0;
        }
        // The first two codes need a comma behind them and share one message; the third is
        // whatever remains of the line.
        if (!f.upTo(',', c1) || !f.upTo(',', c2)) {
            berMessage("Error number (1)");
            return 0;
        }
        const std::array<int, 3> codes{batchtext::toInt(c1), batchtext::toInt(c2),
                                       batchtext::toInt(f.rest())};
        if (!addPattern(t, std::move(folder), std::move(name), codes))
            return 0;
    }
    return in.ok() ? 1 : 0;
}

// The fixed-column versions: the head's counts from base + 10, part lines of two integers, pattern
// lines with the name from base + 1 and three codes from base + 10.
int readBerFixed(Lines& in, BatchErrorTables& t, int base, BerUse use) {
    std::string line;
    if (!in.next(line))
        return in.ok() ? 1 : -1;
    // Counts that the scan does not set stay zero, so their loops do not run.
    int counts[3] = {0, 0, 0};
    // The counts start at offset 20 with base 10 and at 24 with base 14.
    batchtext::scanInts(batchtext::column(line, base + 10), counts, 3);
    const int regular = counts[0], filler = counts[1], patterns = counts[2];
    // This use stops after the regular parts and leaves the pattern vectors empty. A caller that
    // needs patterns from these versions has to make the other read, which clears the part
    // entries; the comma version fills both in one go.
    if (use == BerUse::Parts) {
        for (int i = 0; i < regular; ++i) {
            if (!in.next(line))
                return in.ok() ? 1 : -1;
            int v[2] = {0, 0};
            batchtext::scanInts(line, v, 2);
            if (!addPart(t, v[0], v[1]))
                return 0;
        }
        return in.ok() ? 1 : -1;
    }
    // Part lines are passed over unread here, fillers included, so that the next line is the first
    // pattern.
    for (int i = 0; i < regular + filler; ++i)
        if (!in.next(line))
            return in.ok() ? 1 : -1;
    for (int i = 0; i < patterns; ++i) {
        if (!in.next(line))
            return in.ok() ? 1 : -1;
        int v[3] = {0, 0, 0};
        batchtext::scanInts(batchtext::column(line, base + 10), v, 3);
        // This layout gives no folder, so an empty one is stored to keep the three vectors equal
        // in length.
        if (!addPattern(t, "", batchtext::firstWord(batchtext::column(line, base + 1)),
                        {v[0], v[1], v[2]}))
            return 0;
    }
    return in.ok() ? 1 : -1;
}

int readBer(std::string_view name, BerUse use) {
    BatchErrorTables& t = BatchErrors();
    // Emptied before the file is opened: after a failed open, lookups find nothing rather than the
    // statuses of an earlier batch.
    t.clear();
    std::string path;
    NsMakeBatchPath((std::string(name) + ".BER").c_str(), path);
    Lines in(path, 255);
    if (!in.opened()) {
        results::showPathError(path, in.openError());
        return -1;
    }
    std::string version;
    // No version and no read error, as with an empty file, gives 0; a read error gives -1.
    if (!in.version(version))
        return in.ok() ? 0 : -1;
    int result;
    if (version == "5.00")
        result = readBer5(in, t);
    else if (version == "1.00" || version == "2.00") {
        result = readBerFixed(in, t, version == "1.00" ? 10 : 14, use);
        // Just the fixed-column reader uses -1, for a read error, and the path is shown here
        // because that reader does not know it. The comma reader answers 0 in that case.
        if (result == -1)
            results::showPathError(path, in.error());
    } else {
        results::message("INCONSISTANT BER FILE VERSION.");
        return -2;
    }
    // The close is tried whatever the result was. Its failure turns a success into 0 but leaves an
    // earlier 0 or -1 as it is.
    if (!in.close() && result == 1)
        result = 0;
    return result;
}

} // namespace

int ReadBerForParts(std::string_view name) {
    return readBer(name, BerUse::Parts);
}

int ReadBerForPatterns(std::string_view name) {
    return readBer(name, BerUse::Patterns);
}

// The first entry with this order number decides. An order without an entry gives 0, which a
// stored code of 0 would give too.
int FindPartStatus(int order) {
    const BatchErrorTables& t = BatchErrors();
    for (std::size_t i = 0; i < t.orderNumbers.size(); ++i)
        if (t.orderNumbers[i] == order)
            return t.partCodes[i];
    return 0;
}

// The name is compared without regard to case and the first match wins. `codes` is written just on
// a match, so a caller that reads it regardless must set it beforehand, as PatternMessageCodes
// does.
bool FindPatternErrors(std::string_view name, int codes[3]) {
    const BatchErrorTables& t = BatchErrors();
    for (std::size_t i = 0; i < t.patternNames.size(); ++i)
        if (results::equalsNoCase(t.patternNames[i], name)) {
            std::copy(t.patternCodes[i].begin(), t.patternCodes[i].end(), codes);
            return true;
        }
    return false;
}

std::vector<int> PatternMessageCodes(std::string_view name) {
    int c[3] = {0, 0, 0};
    if (!FindPatternErrors(name, c))
        return {0};
    // The first code is taken even when zero, and a zero in second place ends the list: 5, 6, 7
    // gives three codes, but 5, 0, 7 gives just 5. An unlisted pattern gives a single 0. No end
    // mark is added, though ShowBatchMessages needs one.
    std::vector<int> codes{c[0]};
    if (c[1] != 0)
        codes.push_back(c[1]);
    if (c[1] != 0 && c[2] != 0)
        codes.push_back(c[2]);
    return codes;
}

// ---- BATERROR.MSG
// --------------------------------------------------------------------------------

namespace {

// The message text with its escapes: "\n" a line break, "\\" one backslash, a backslash before
// anything else kept with that character.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash in last place has no partner and is kept as it is. LookUpBatchMessage relies
        // on this, since that backslash tells it that the text goes on in the next line.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char next = text[i + 1];
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace

int LookUpBatchMessage(std::string& text, int code) {
    text.clear();
    std::string path;
    NsMakeBinPath("BATERROR.MSG", path);
    FILE* f = textfile::open(path, "r");
    if (!f) {
        // The text is set here too, so a caller that ignores the result still has something to
        // show.
        text = NsFormat("file open error: %s", path.c_str());
        return -1;
    }
    // The file is closed on each of the returns below, the one inside the loop included.
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    std::string line;
    while (textfile::readLinePiece(f, line, 255)) {
        textfile::dropLineEnd(line);
        // Lines without a leading number are passed over before the comparison, so they cannot be
        // mistaken for a code. The first line with the wanted number is used.
        if (!batchtext::hasInt(line) || batchtext::toInt(line) != code)
            continue;
        // The text starts at the sixth character; a shorter line has none.
        std::string part = unescape(batchtext::column(line, 5));
        // A closing backslash joins the next line. "  12 Sheet too \" followed by "small" gives
        // "Sheet too small"; the continuation is used from its first character, as it has no
        // number.
        while (!part.empty() && part.back() == '\\') {
            part.pop_back();
            text += part;
            if (!textfile::readLinePiece(f, line, 255)) {
                // The part has already been added, so it is emptied; otherwise the line after the
                // loop would add it a second time.
                part.clear();
                break;
            }
            textfile::dropLineEnd(line);
            part = unescape(line);
            if (part.empty())
                break;
        }
        text += part;
        // After a read error the result is -2, although `text` may already hold part of the
        // message.
        return std::ferror(f) ? -2 : code;
    }
    return std::ferror(f) ? -2 : -1;
}

void ShowBatchMessages(const int* codes) {
    // The array must end with kBatchListEnd, since no length is passed and the loop would
    // otherwise run past it.
    for (; *codes != kBatchListEnd; ++codes) {
        std::string text;
        // The result is not needed: a message appears for each code, with the open error as its
        // text when the file cannot be opened and an empty text when the code is not found.
        LookUpBatchMessage(text, *codes);
        results::message(text);
    }
}
