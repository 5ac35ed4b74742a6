// The pattern and nested parts tables, their loaders, the output names of a run and the rewrite
// of NSTPTRN.DAT.
#include "workbench/results/resultdata.h"

#include "datalib/nsformat.h"
#include "workbench/chain/chain.h"
#include "workbench/entry/gmtfile.h"
#include "workbench/results/resultsinternal.h"

#include "datalib/nslists.h"
#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Everything the accessors below hand out lives in this one object, so ResetResultData can empty
// it with a single assignment.
struct ResultState {
    PatternTable patterns;
    NestedPartsTable parts;
    bool returnToBlankSheet = false;
};

ResultState& state() {
    static ResultState instance;
    return instance;
}

// The comparison ignores case, and only the prefix is tested, not the number behind it.
bool hasWorkName(const NsPtrnRecord& record) {
    return results::startsWithNoCase(nsfield::text(record.pattern_name), kWorkNamePrefix);
}

std::string outputFolder() {
    std::string folder;
    NstRegistryGetOutputDir(folder);
    return folder;
}

// RealOutput.dat made anew with pattern i named "%s%02d" of the schedule name and i; the result
// of closing it (0 when it could not be made).
int writeScheduleOutputNames(const PatternTable& table) {
    if (!NsCreateRealOutput()) {
        results::message("Internal Error:\nNsOpenCreateRealOutput");
        return 0;
    }
    std::string schedule;
    NsGetScheduleName(schedule);
    const std::string folder = outputFolder();
    for (int i = 0; i < table.count(); ++i) {
        // The number has at least two digits and grows when needed: schedule JOB gives JOB01 for
        // the first pattern and JOB100 for the hundredth.
        const std::string name = NsFormat("%s%02d", schedule.c_str(), i + 1);
        NsAddRealOutput(nsfield::str(table.records[i].pattern_name).c_str(), folder.c_str(),
                        nullptr, name.c_str());
    }
    return NsCloseRealOutput();
}

// Outside schedule mode: the engine's names become the output names, the patterns take their
// work names.
int writeWorkNames(PatternTable& table) {
    if (!NsCreateRealOutput()) {
        results::message("Internal Error:\nNsOpenCreateRealOutput");
        return 0;
    }
    const std::string folder = outputFolder();
    for (int i = 0; i < table.count(); ++i) {
        NsPtrnRecord& record = table.records[i];
        const std::string work = NsFormat("%s%02d", kWorkNamePrefix, i + 1);
        // The engine's name has to go into the output list before setText replaces it in the
        // record; after that the table holds only the work name.
        NsAddRealOutput(work.c_str(), folder.c_str(), nullptr,
                        nsfield::str(record.pattern_name).c_str());
        nsfield::setText(record.pattern_name, work);
    }
    return NsCloseRealOutput();
}

bool libraryErrorPending() {
    return NsLibraryError().value != 0;
}

} // namespace

void PatternTable::clear() {
    // The two vectors run in parallel by pattern index, so they are always emptied together.
    records.clear();
    quantity.clear();
}

PatternTable& Patterns() {
    return state().patterns;
}

NestedPartsTable& NestedParts() {
    return state().parts;
}

bool& ReturnToBlankSheet() {
    return state().returnToBlankSheet;
}

void ResetResultData() {
    // Assigns into the existing object, so references to the tables themselves stay valid, but
    // references to their elements do not.
    state() = ResultState{};
}

int NsPslLoadData(PatternTable& table, int& count) {
    table.clear();
    count = 0;
    FILE* stream = nullptr;
    int stored = 0;
    // The table size is passed as the limit for the stored count. A failed open skips the loop,
    // leaves the table empty and gives both error messages.
    bool ok = NsOpen_r_NSTPTRN(stream, stored, kPatternTableSize) != 0;
    if (!ok) {
        disp_error("NsPslLoadData - open pattern file error");
    } else {
        for (int i = 0; ok && i < stored; ++i) {
            NsPtrnRecord record;
            ok = NsRead_NSTPTRN(record, stream) != 0;
            if (ok) {
                // Both vectors grow in the same step, only after a successful read, so quantity[i]
                // always belongs to records[i].
                table.records.push_back(record);
                table.quantity.push_back(record.sheet_count);
            }
        }
        // The close stands first in the condition so that it runs even after a failed read; the
        // other way round, the short circuit would leave the stream open.
        ok = NsClose_NSTPTRN(stream) != 0 && ok;
    }
    count = table.count();
    if (!ok)
        disp_error(" NsPslLoadData() error ");
    return ok ? 1 : 0;
}

int NsPslInit() {
    std::string zcs;
    NsMakeTempPath("~*.ZCS", zcs);
    NsDeleteFiles(zcs);
    ReturnToBlankSheet() = false;

    int result = NsReadCurMachine();
    // A failed machine read is reported but does not end the function. The tables are still
    // loaded, and the 0 is returned unless an output list is written below, whose result then
    // takes its place.
    if (!result) {
        NsFlushPendingError();
        disp_error("NsPslInit - NsReadCurMachine error\nChoosePattern()");
    }
    PatternTable& table = Patterns();
    int count = 0;
    NsPslLoadData(table, count);
    // The used tools of the tool dialogs are built again for the new patterns.
    UsedTools() = UsedToolTable{};
    int parts = 0;
    NsNtpLoadData(NestedParts(), parts);

    if (NsConfiguration().fms_schedule != 0) {
        // This check only reports, with one message for each pattern lacking a work name; the
        // output list is written regardless.
        for (const NsPtrnRecord& record : table.records)
            if (!hasWorkName(record))
                results::message("Internal Error:1-1\n");
        // After a return from scheduling the existing output list is kept, as making it anew would
        // discard its entries.
        if (!Chain().backFromScheduling)
            result = writeScheduleOutputNames(table);
    } else if (table.count() > 0 && !hasWorkName(table.records[0])) {
        // Testing the first pattern is enough to tell whether the renaming was done, because
        // writeWorkNames renames the whole table in one pass. Running it twice would record the
        // work names as output names.
        result = writeWorkNames(table);
    }
    return result;
}

int WriteBatchOutputNames() {
    // The batch goes on after a failed machine read, with the pending error flushed first.
    if (!NsReadCurMachine())
        NsFlushPendingError();
    PatternTable& table = Patterns();
    int count = 0;
    NsPslLoadData(table, count);
    // Outside schedule mode too: the engine names every file's patterns "~TEMP01", ..., and an
    // output list left from an earlier run would send each file to the same outputs, each file
    // overwriting the last one's programs and schedule files. Named after the file, as schedule
    // mode names them: the batch refuses two files of one name, so no file meets another's.
    writeScheduleOutputNames(table);
    return 1;
}

int WritePatternTable(const PatternTable& table, int count) {
    const std::string& path = NsTablePath(NsPath::NSTPTRN);
    // Brings the count into the range of the table, so that the header matches the records that
    // follow: -1 becomes 0, and 5 with 3 records becomes 3.
    count = std::max(0, std::min(count, table.count()));
    textfile::Replacement file;
    bool ok = file.begin(path, "wb");
    if (ok) {
        const std::int32_t n = count;
        ok = std::fwrite(&n, sizeof n, 1, file.file()) == 1;
        for (int i = 0; ok && i < count; ++i)
            ok = std::fwrite(&table.records[i], sizeof(NsPtrnRecord), 1, file.file()) == 1;
        // The old file is replaced only when the count and all records were written; a single
        // failed write skips the commit.
        ok = ok && file.commit();
    }
    if (!ok) {
        // Saved before abandon, whose own file operations could change errno and so the reported
        // reason.
        const int err = errno;
        file.abandon();
        results::message(path + ": " + std::strerror(err));
        return 0;
    }
    return 1;
}

int NsNtpLoadData(NestedPartsTable& table, int& count) {
    table.parts.clear();
    count = 0;
    FILE* stream = nullptr;
    int stored = 0;
    if (!NsOpen_r_NSTTMP(stream, stored)) {
        disp_error("NsNtpLoadData - open NSTTMP file error");
        return 0;
    }
    // The blank nesting setting applies to the whole file: program_name is then taken whole as the
    // part's name, otherwise it is split as a path.
    const bool blank = NsCurMachineHead().blank_nesting == 1;
    for (int i = 0; i < stored; ++i) {
        NestedPart part;
        // Only ends the loop: the parts read so far are kept and the stream is still closed below.
        if (!NsRead_NSTTMP(part.record, stream))
            break;
        if (blank)
            part.name = nsfield::str(part.record.program_name);
        else
            NsSplitPath(part.folder, part.name, nsfield::text(part.record.program_name));
        part.partNumber = nsfield::str(part.record.part_name).substr(0, 20);
        part.quantity = part.record.quantity;
        // The boundary comes from the stored count, not from the number of parts read, so a load
        // that ends early does not shift it. With 6 stored records, 0 to 2 get a blank and 3 to 5
        // get 'R'.
        part.rotated = i >= stored / 2 ? 'R' : ' ';
        table.parts.push_back(std::move(part));
    }
    // Set before the close, so the count is right even when closing fails and 0 is returned.
    count = table.count();
    if (!NsClose_NSTTMP(stream)) {
        disp_error("NsNtpLoadData - close NSTTMP file error");
        return 0;
    }
    return libraryErrorPending() ? 0 : 1;
}

int NsNtpGetQnty(std::vector<std::int32_t>& quantities, int& count, int kind, int pattern,
                 const std::vector<std::uint8_t>& marks) {
    NestedPartsTable& parts = NestedParts();
    const PatternTable& patterns = Patterns();
    // Done before the file is opened, so after a failed open both the parts and the result list
    // show 0 instead of the totals of an earlier call.
    for (NestedPart& part : parts.parts)
        part.nested = 0;
    quantities.assign(parts.parts.size(), 0);
    count = 0;
    FILE* stream = nullptr;
    int stored = 0;
    if (!NsOpen_r_NSTQNTY(stream, stored)) {
        disp_error("NsNtpGetQnty - open nested parts file error");
        return 0;
    }
    // Decides by the pattern's 0-based index whether its records are added; an unknown kind adds
    // nothing.
    auto counts = [&](int index) {
        switch (kind) {
        case kQntyOnePattern:
            return index == pattern;
        case kQntyAllPatterns:
            return true;
        case kQntyMarkedPatterns:
            // The mark list may be shorter than the pattern table; patterns beyond its end count
            // as unmarked.
            return index < static_cast<int>(marks.size()) &&
                   (marks[static_cast<std::size_t>(index)] == 251 ||
                    marks[static_cast<std::size_t>(index)] == 'V');
        default:
            return false;
        }
    };
    for (int i = 0; i < stored; ++i) {
        NsQntyRecord record;
        if (!NsRead_NSTQNTY(record, stream))
            break;
        // Counts every record read, including those skipped below, so it can exceed the number of
        // records that were added.
        ++count;
        // The file numbers patterns and parts from 1 and the tables from 0, so a stored 0 becomes
        // -1 and is caught by the range check.
        const int index = record.pattern - 1, part = record.part - 1;
        // A record naming a pattern or part the tables do not hold is not counted.
        if (index < 0 || index >= patterns.count() || part < 0 || part >= parts.count())
            continue;
        if (!counts(index))
            continue;
        // With 3 pieces per sheet and a pattern quantity of 4, one pattern viewed alone adds 3,
        // while the other kinds add 12.
        const std::int32_t add = kind == kQntyOnePattern
                                     ? record.per_sheet
                                     : record.per_sheet * patterns.quantity[index];
        parts.parts[static_cast<std::size_t>(part)].nested += add;
    }
    // Copied only after the loop, because several records can add to the same part.
    for (int i = 0; i < parts.count(); ++i)
        quantities[static_cast<std::size_t>(i)] = parts.parts[static_cast<std::size_t>(i)].nested;
    NsClose_NSTQNTY(stream);
    return libraryErrorPending() ? 0 : 1;
}
