// The installation of the layout-editor exchange tests.
#include "extlibs/arrangelink/tests/lefixture.h"

#include "datalib/nsformat.h"
#include "outside/autocamlib/autocamlib.h"

#include <cstring>

namespace letest {

using fixtures::thousandths;

// Lengths are given in plain units and stored in thousandths, while counts and numbers are
// narrowed to 16 bits. Fields without an argument stay zero.
NsLocRecord locRecord(int pattern, int part, double x, double y, int countX, int countY,
                      double pitchX, double pitchY, int commonLine) {
    NsLocRecord r{};
    r.pattern = static_cast<std::int16_t>(pattern);
    r.part = static_cast<std::int16_t>(part);
    r.x = thousandths(x);
    r.y = thousandths(y);
    r.count_x = static_cast<std::int16_t>(countX);
    r.count_y = static_cast<std::int16_t>(countY);
    r.pitch_x = thousandths(pitchX);
    r.pitch_y = thousandths(pitchY);
    r.common_line = static_cast<std::int16_t>(commonLine);
    return r;
}

// The location starts as shape 0 with zero width and height, then takes the array fields. Odd and
// even rows get the same item count, so 2 rows of 4 give 2 * 4 = 8 parts.
NsFnLocRecord fnArray(int pattern, int part, int kind, double x, double y, int at30, int at32) {
    NsFnLocRecord r = fixtures::fnLocRecord(pattern, part, 0, x, y, 0.0, 0.0);
    r.type = kind;
    r.rows = static_cast<std::int16_t>(at30);
    r.oddItems = static_cast<std::int16_t>(at32);
    r.evenItems = static_cast<std::int16_t>(at32);
    r.arrayParts = at30 * at32;
    return r;
}

// A carriage return is dropped just where a line feed follows. One standing alone or at the very
// end is kept, so stray ones still show in a comparison.
std::string lfText(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            out += bytes[i];
    return out;
}

// Library state and nest data are process-wide, so they are cleared before anything is written.
// The configuration comes last because it saves the head and machine values set above it, and a
// test that changes them must write it again.
void LeTest::SetUp() {
    NsResetLibraryState();
    LeReleaseNestData();
    nsfield::setText(head.material, "SPCC");
    head.thickness = thousandths(1.6);
    machine.name = "M1";
    machine.model = "TP3015";
    inst.writeFile(inst.folder("FMS_BIN") + "Corvel_list.dat", "");
    inst.writeFile(inst.folder("FMS_BIN") + "QY_list.dat", "");
    writeConfiguration();
}

void LeTest::TearDown() {
    LeReleaseNestData();
    // The inspection source is a global hook, so it is taken out here to keep one test from
    // reaching into the next.
    SetPreCutInspectionSource(nullptr);
}

void LeTest::writeConfiguration() const {
    fixtures::writeSetup(inst, setup);
    fixtures::writeFnConf(inst, fnconf);
    std::string bytes = fixtures::nstPrBytes(head, machine);
    // NST.PR holds the head followed directly by the machine record. The record is copied out,
    // changed and copied back, which avoids working through a pointer into unaligned bytes.
    // Without a change function the bytes stay as built.
    if (machineChange) {
        _machine m;
        std::memcpy(&m, bytes.data() + sizeof(NsNstPrHead), sizeof m);
        machineChange(m);
        std::memcpy(bytes.data() + sizeof(NsNstPrHead), &m, sizeof m);
    }
    inst.writeFile(data("NST.PR"), bytes);
}

void LeTest::writeSheets(const std::vector<fixtures::SheetDesc>& sheets) const {
    fixtures::writeStockSheets(inst, sheets);
}

void LeTest::writeParts(const std::vector<fixtures::TmpDesc>& parts) const {
    fixtures::writeTmp(inst, fixtures::tmpRecords(parts));
    std::vector<fixtures::FileNameEntry> names;
    // Work names count from 0 and original names from 1, so the first part pairs work name 0 with
    // PART1. The name list must follow the order of the part records.
    for (std::size_t i = 0; i < parts.size(); ++i)
        names.push_back({fixtures::shortWorkName(static_cast<int>(i)),
                         NsFormat("C:\\JOBS\\PART%d", static_cast<int>(i) + 1)});
    fixtures::writeText(inst, data("FileNameList.txt"), fixtures::fileNameList(names));
}

void LeTest::writePatterns(const std::vector<fixtures::PatternDesc>& patterns) const {
    fixtures::writePatterns(inst, patterns);
    std::vector<fixtures::RealOutputEntry> names;
    // The names come from the pattern descriptors, so the list agrees with the pattern file
    // written just before.
    for (std::size_t i = 0; i < patterns.size(); ++i)
        names.push_back(
            {patterns[i].name, "C:\\KTV9R\\OUT", NsFormat("JOB%02d", static_cast<int>(i) + 1)});
    fixtures::writeText(inst, temp("RealOutput.dat"), fixtures::realOutputList(names));
}

void LeTest::writeLocations(const std::vector<NsLocRecord>& locations) const {
    inst.writeFile(data("NSTLOC.DAT"), fixtures::countedFile(locations));
}

// The configuration is written from the current members, so a caller makes its changes first. The
// single location refers to pattern 1 and part 1, the first entries written here.
void LeTest::oneLocationNest(double x, double y) const {
    writeConfiguration();
    writeSheets({fixtures::SheetDesc{}});
    fixtures::TmpDesc a;
    a.programName = "C:~SYS\\~N001";
    writeParts({a});
    writePatterns({fixtures::PatternDesc{}});
    writeLocations({locRecord(1, 1, x, y)});
}

std::string LeTest::tempText(const std::string& name) const {
    // A missing file gives an empty text, so a caller that must tell it from an empty file has to
    // ask tempExists itself.
    if (!tempExists(name))
        return {};
    return lfText(inst.readFile(temp(name)));
}

} // namespace letest
