// The part-location run.
#include "replay/app/locrun.h"

#include "replay/app/locfile.h"
#include "replay/app/prepare.h"
#include "replay/edit/workcopy.h"
#include "replay/sim/simrun.h"

#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Frees the buffers of a part's simulation and leaves the state without records.
void freeSimulationBuffers(SimulationState& s) {
    std::free(s.records);
    std::free(s.lineIndex);
    std::free(s.errors);
    std::free(s.lineRecords);
    // Null pointers and zero counts are set together, so a second call does nothing (freeing a
    // null pointer is allowed) and no count is left describing a freed buffer.
    s.records = nullptr;
    s.lineIndex = nullptr;
    s.errors = nullptr;
    s.lineRecords = nullptr;
    s.recordCount = s.recordAlloc = s.lineCount = s.lineAlloc = 0;
    s.errorCount = s.errorAlloc = s.lineRecordAlloc = 0;
}

std::string locUpper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a char above 127 can be.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The part's outline: four lines round its width and height, taken into the extents.
void addOutline(SimulationState& s, double w, double h) {
    // The first corner is repeated at the end so that i + 1 closes the loop. A part 100 wide and
    // 50 high gives (0,0)-(100,0), (100,0)-(100,50), (100,50)-(0,50) and (0,50)-(0,0).
    const double corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    const int count = s.recordCount + 4;
    // The result goes into its own pointer because a failed realloc leaves the old buffer valid.
    // The records then stay as they were and only the outline is missing.
    auto* grown = static_cast<SimDrawRecord*>(
        std::realloc(s.records, static_cast<std::size_t>(count) * sizeof(SimDrawRecord)));
    if (!grown)
        return;
    s.records = grown;
    s.recordAlloc = std::max(s.recordAlloc, count);
    for (int i = 0; i < 4; ++i) {
        SimDrawRecord r{};
        r.type = kSimLine;
        r.start_x = corners[i][0];
        r.start_y = corners[i][1];
        r.end_x = corners[i + 1][0];
        r.end_y = corners[i + 1][1];
        s.records[s.recordCount++] = r;
        s.minX = std::min({s.minX, r.start_x, r.end_x});
        s.minY = std::min({s.minY, r.start_y, r.end_y});
        s.maxX = std::max({s.maxX, r.start_x, r.end_x});
        s.maxY = std::max({s.maxY, r.start_y, r.end_y});
    }
}

} // namespace

// "gcd" and "GCD" both give 1. An empty extension, which a program name without a dot yields,
// falls through to 3.
int ProgramKindOfExtension(const std::string& extension) {
    const std::string e = locUpper(extension);
    if (e == "GCD")
        return 1;
    if (e == "LCD")
        return 2;
    if (e == "DXF")
        return 4;
    if (e == "KRQ")
        return 5;
    if (e == "PRT")
        return 6;
    return 3;
}

bool RunPartLocations() {
    NcReplayState& st = ReplayState();
    NcReplayCommandLine& cmd = st.cmd;
    const std::string base = cmd.text(1);
    const std::string path = base + ".loc";
    if (!IsReadable(path))
        return true;
    LocationState& loc = st.locations;
    LocFileRead read;
    if (!ReadPartLocationFile(path, loc, read)) {
        // A failed read may leave the tables partly filled, so both are emptied before the run is
        // skipped.
        loc.parts.clear();
        loc.positions.clear();
        return true;
    }
    // The report names the pattern by the caller's title, else by the program's file name.
    loc.patternName = cmd.title();
    const bool laser = st.sim.laser || cmd.family() == '1';
    ReadPatternTextList(base + ".txt", loc);
    ReadPatternToolList(base, laser, loc);

    // What the run changes and gives back afterwards.
    const NcReplayCommandLine savedCmd = cmd;
    const std::string savedName = st.prepare.programName;
    const std::string savedExtension = st.prepare.ncExtension;
    // This copy keeps the pointers to the caller's buffers. The live state's pointers must be
    // nulled before freeSimulationBuffers runs, or it would free the buffers that the copy puts
    // back at the end.
    const SimulationState saved = st.sim;
    SimulationState& s = st.sim;
    s.records = nullptr;
    s.lineIndex = nullptr;
    s.errors = nullptr;
    s.lineRecords = nullptr;
    freeSimulationBuffers(s);
    s.background.clear();
    s.preview.clear();

    const bool outline = IsReadable(base + ".ZRN") || IsReadable(base + ".zrn") ||
                         cmd.mode() == '2';
    const int parts = static_cast<int>(loc.parts.size());
    // Every part gets an empty picture up front, so pictures and parts share their index even when
    // the loop ends early.
    loc.pictures.assign(static_cast<std::size_t>(parts), LocPartPicture{});
    bool goOn = true, complete = true;
    for (int k = 0; k < parts && goOn; ++k) {
        const LocPartRecord& part = loc.parts[static_cast<std::size_t>(k)];
        ResetSimulationLines();
        MakeSimWorkFolders();
        const std::string program = nsfield::str(part.program);
        const std::size_t dot = program.find_last_of('.');
        const std::size_t slash = program.find_last_of("\\/");
        // A dot counts only behind the last path separator. In "DIR.1\PART" the dot is at 3 and
        // the backslash at 5, so the name has no extension and is not cut inside the folder name.
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const std::string extension = hasExtension ? program.substr(dot + 1) : std::string();
        cmd.set(1, hasExtension ? program.substr(0, dot) : program);
        cmd.set(4, std::to_string(ProgramKindOfExtension(extension)));
        cmd.set(5, extension);
        st.prepare.ncExtension = "." + extension;
        LocPartPicture& picture = loc.pictures[static_cast<std::size_t>(k)];
        if (!program.empty() && program[0] != ' ') {
            if (cmd.batch) {
                // A failed preparation ends the whole run. A pending message only skips or spoils
                // this part: the loop goes on, but complete turns false and nothing is written to
                // the file.
                if (!Prepare(cmd.text(1))) {
                    goOn = false;
                    complete = false;
                } else if (!st.messagePending) {
                    // The extents start inverted, so the first point taken by min and max replaces
                    // them.
                    s.minX = s.minY = 100000;
                    s.maxX = s.maxY = -100000;
                    if (RunSimulation(false, true) && outline)
                        addOutline(s, part.width, part.height);
                }
                if (st.messagePending)
                    complete = false;
            } else if (read.hasGeometry) {
                std::vector<SimDrawRecord> records;
                // Unreadable geometry ends the loop but leaves goOn true. This part and those
                // after it keep their empty pictures.
                if (!ReadGeometryRecords(path, read.geometry, parts, k, records))
                    break;
                // At least one record is allocated, because malloc of zero bytes may return null
                // even when memory is left.
                s.records = static_cast<SimDrawRecord*>(
                    std::malloc(std::max<std::size_t>(1, records.size()) * sizeof(SimDrawRecord)));
                if (s.records) {
                    std::memcpy(s.records, records.data(), records.size() * sizeof(SimDrawRecord));
                    s.recordCount = s.recordAlloc = static_cast<int>(records.size());
                }
            }
        }
        // Both branches leave their result in s.records, so the picture is filled in one place. A
        // part with a blank program name has no records and gets an empty picture. The buffer is
        // freed here so that the next part starts with none.
        picture.records.assign(s.records, s.records + s.recordCount);
        FillPartPicture(picture);
        std::free(s.records);
        s.records = nullptr;
        s.recordCount = s.recordAlloc = 0;
    }
    // Only a batch run that simulated every part writes, and only a file without a section: a
    // section of a failed run would be read back by every later run.
    if (cmd.batch && complete && !read.hasGeometry)
        if (!WriteGeometrySection(path, FormatGeometrySection(loc)))
            disp_error(("File Open Error (Write) : \n" + path + " ").c_str());

    // What the last part left is freed before the saved state returns. In the other order the
    // caller's own buffers would be freed.
    freeSimulationBuffers(s);
    st.sim = saved;
    cmd = savedCmd;
    st.prepare.programName = savedName;
    st.prepare.ncExtension = savedExtension;
    return goOn;
}
