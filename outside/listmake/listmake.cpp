// The .BER and .RES of a batch file from what its run left behind.
#include "outside/listmake/listmake.h"

#include "datalib/nsdata.h"
#include "datalib/nsformat.h"
#include "datalib/nslists.h"
#include "datalib/nsmachine.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/textfile/textfile.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace listmake {

namespace {

constexpr int kStatusEntries = 600;

// A file of FMS_TEMP read whole into `bytes` (zero-filled when missing or short).
std::vector<std::int16_t> readStatusFile(const char* name, std::size_t entries) {
    std::vector<std::int16_t> values(entries, 0);
    std::string path, bytes;
    NsMakeTempPath(name, path);
    if (textfile::readAll(path, bytes))
        std::memcpy(values.data(), bytes.data(),
                    std::min(bytes.size(), entries * sizeof(std::int16_t)));
    return values;
}

struct ListedPart {
    NsPartsRecord record{};
    std::string folder, file;
};

// The parts of NSTPARTS.DAT (which 0) or PARTSBENCH.DAT (1) with the paths of their file-name
// list; a missing file gives none.
std::vector<ListedPart> readParts(int which) {
    std::vector<ListedPart> parts;
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPARTS(stream, count, which))
        return parts;
    for (int i = 0; i < count; ++i) {
        ListedPart p;
        if (!NsRead_NSTPARTS(p.record, stream))
            break;
        std::string work(nsfield::text(p.record.work_name));
        const std::size_t cut = work.find_last_of("\\:");
        const std::string shortName = cut == std::string::npos ? work : work.substr(cut + 1);
        std::string full;
        if (!GetFullName(shortName.c_str(), which, full))
            full = work;
        NsSplitPath(p.folder, p.file, full);
        parts.push_back(std::move(p));
    }
    NsClose_NSTPARTS(stream);
    return parts;
}

struct RunPattern {
    NsPtrnRecord record{};
    std::string folder, name;
    // Went on to post-processing (NSTPTRN byte 48): a pattern the engine refused in the batch
    // (below the batch minimum yield) got no NC program and no schedule file.
    bool output() const { return record.present != 0; }
};

std::vector<RunPattern> readPatterns() {
    std::vector<RunPattern> patterns;
    FILE* stream = nullptr;
    int count = 0;
    if (!NsOpen_r_NSTPTRN(stream, count))
        return patterns;
    for (int i = 0; i < count; ++i) {
        RunPattern p;
        if (!NsRead_NSTPTRN(p.record, stream))
            break;
        const std::string work = nsfield::str(p.record.pattern_name);
        if (!NsFindRealOutput(work.c_str(), &p.folder, p.name)) {
            p.folder = NsCurrentOutputFolder();
            p.name = work;
        }
        patterns.push_back(std::move(p));
    }
    NsClose_NSTPTRN(stream);
    return patterns;
}

bool writeBatchFile(const std::string& fileName, const std::string& text) {
    std::string path;
    NsMakeBatchPath(fileName.c_str(), path);
    textfile::Replacement out;
    if (!out.begin(path, "w") ||
        std::fwrite(text.data(), 1, text.size(), out.file()) != text.size() || !out.commit()) {
        notice::note(NsFormat("ListMake: %s cannot be written.", path.c_str()));
        return false;
    }
    return true;
}

std::string partNumber(const NsPartsRecord& r) {
    std::string number(nsfield::text(r.part_name));
    return !number.empty() && number[0] == ' ' ? std::string() : number;
}

} // namespace

bool RunListMake(int nested) {
    if (NsCurMachineHead().batch != 1)
        return true;
    std::string name;
    NsGetScheduleName(name);
    if (name.empty()) {
        notice::note("ListMake: the batch file has no schedule name.");
        return false;
    }
    const std::vector<std::int16_t> partStatus = readStatusFile("BATPART.ERR", 2 * kStatusEntries);
    const std::vector<std::int16_t> patternStatus =
        readStatusFile("BATPTRN.ERR", 3 * static_cast<std::size_t>(kBatPtrnErrSlots));
    const std::vector<ListedPart> regular = readParts(0);
    const std::vector<ListedPart> filler =
        NsConfiguration().nest_filler != 0 ? readParts(1) : std::vector<ListedPart>();
    const std::vector<RunPattern> patterns = nested ? readPatterns() : std::vector<RunPattern>();

    // .BER: the parts and patterns with a status.
    std::string partLines, patternLines;
    int regularLines = 0, fillerLines = 0, patternLineCount = 0;
    for (int kind = 0; kind < 2; ++kind) {
        const std::size_t count = kind == 0 ? regular.size() : filler.size();
        for (std::size_t i = 0; i < count && i < kStatusEntries; ++i) {
            const int code = partStatus[kind * kStatusEntries + i];
            if (code == 0)
                continue;
            partLines += NsFormat(" %d, %d\n", static_cast<int>(i + 1), code);
            ++(kind == 0 ? regularLines : fillerLines);
        }
    }
    for (std::size_t i = 0; i < patterns.size() && i < static_cast<std::size_t>(kBatPtrnErrSlots);
         ++i) {
        const std::int16_t* c = &patternStatus[3 * i];
        if (c[0] == 0 && c[1] == 0 && c[2] == 0)
            continue;
        patternLines += NsFormat("%s,%s, %d, %d, %d\n", patterns[i].folder.c_str(),
                                 patterns[i].name.c_str(), c[0], c[1], c[2]);
        ++patternLineCount;
    }
    const std::string ber =
        "5.00\n" +
        NsFormat(" ,%s,%3d,%3d,%3d\n", name.c_str(), regularLines, fillerLines, patternLineCount) +
        partLines + patternLines;

    // .RES: every part with its required and nested quantity, every pattern of the run that was
    // output (the parts of a refused one are not nested: its status says why). FnFinish has
    // recorded the run's copies in the parts files.
    double ratioSum = 0;
    long sheets = 0;
    int outputCount = 0;
    for (const RunPattern& p : patterns) {
        if (!p.output())
            continue;
        ratioSum += p.record.net_yield / 1000.0 * p.record.sheet_count;
        sheets += p.record.sheet_count;
        ++outputCount;
    }
    std::string res =
        "6.10\n" + NsFormat(" ,%s,%7.3f,%3d,%3d, 0,%3d\n", name.c_str(),
                            sheets > 0 ? ratioSum / sheets : 0.0, static_cast<int>(regular.size()),
                            static_cast<int>(filler.size()), outputCount);
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<ListedPart>& list = kind == 0 ? regular : filler;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const ListedPart& p = list[i];
            const long done = p.record.nested;
            res += NsFormat("%s,%s,%s,%6ld,%6ld,%d,%3d", p.folder.c_str(), p.file.c_str(),
                            partNumber(p.record).c_str(), static_cast<long>(p.record.quantity),
                            done, kind, p.record.bin);
            // The source extension is the workbench's to know; ListMake leaves it blank.
            res += kind == 0 ? ", \n" : "\n";
        }
    }
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const RunPattern& p = patterns[i];
        if (!p.output())
            continue;
        res += NsFormat("%s,%s,%7.3f,%6d,%6d,%3d,%6d,0\n", p.folder.c_str(), p.name.c_str(),
                        p.record.net_yield / 1000.0, 0, 0, static_cast<int>(i + 1),
                        p.record.sheet_count);
    }
    const bool berWritten = writeBatchFile(name + ".BER", ber);
    const bool resWritten = writeBatchFile(name + ".RES", res);
    return berWritten && resWritten;
}

} // namespace listmake
