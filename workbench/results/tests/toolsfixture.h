// The job of the tool information tests: machine tools, TOOLASIN.DAT blocks, and a nest of three
// patterns over two parts (and their rotated copies) whose tools are known, for the document
// tests and the window tests alike.
#pragma once

#include "workbench/results/resultdata.h"

#include "datalib/nsdata.h"
#include "datalib/nstoolasin.h"
#include "testsupport/fixtures/nestrecords.h"
#include "testsupport/installation.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace toolstest {

inline _tools machineTool(int number, int priority = 0, const char* shape = "RO") {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.key = 'K';
    t.station = 'B';
    std::memcpy(t.shape, shape, 2);
    t.size_x = 10000;
    t.order = static_cast<std::int16_t>(priority);
    return t;
}

// One block of TOOLASIN.DAT: the part's path and its records (tool, replacement, three
// alternatives), each for any angle.
inline std::string toolAsinBlockBytes(const std::string& name,
                                      const std::vector<std::array<int, 5>>& records) {
    NsToolAsinHead head{};
    nsfield::setText(head.part_path, name);
    head.count = static_cast<std::int16_t>(records.size());
    std::string out(reinterpret_cast<const char*>(&head), sizeof head);
    for (const auto& r : records) {
        NsToolAsinRecord rec{};
        rec.tool_no = static_cast<std::int16_t>(r[0]);
        rec.new_tool = static_cast<std::int16_t>(r[1]);
        rec.alt_tool[0] = static_cast<std::int16_t>(r[2]);
        rec.alt_tool[1] = static_cast<std::int16_t>(r[3]);
        rec.alt_tool[2] = static_cast<std::int16_t>(r[4]);
        rec.angle_key = kNsToolAsinAnyAngle;
        out.append(reinterpret_cast<const char*>(&rec), sizeof rec);
    }
    return out;
}

// The machine's tool table in memory (records past `tools` empty).
inline void setMachineTools(const std::vector<_tools>& tools) {
    _tools* table = NsCurToolTable();
    for (int i = 0; i < kNsToolTableSize; ++i)
        table[i] =
            i < static_cast<int>(tools.size()) ? tools[static_cast<std::size_t>(i)] : _tools{};
}

// The Kalder list of FMS_BIN with one line.
inline void writeKalderList(const testsupport::Installation& inst, const std::string& line) {
    inst.writeFile(inst.folder("FMS_BIN") + "Kalder_list.dat",
                   "*KALDER MACHINE LIST\r\n" + line + "\r\n*END KALDER MACHINE LIST\r\n");
}

// Three patterns over the two parts and their rotated copies (parts 3 and 4): pattern 1 holds
// part 1 twice, pattern 2 the rotated part 2 three times, pattern 3 parts 1 and 2 (once and five
// times); the patterns are cut 1, 2 and 3 times. Part 1 ("BRACKET-A", bin 3) uses tools 5 and
// 14, part 2 ("COVER-B") tool 27; the machine's table is 31, 27, 14, 5 (priorities 1-4), written
// to NST.PR. The machine model (the current one's) is on the Kalder list. The pattern and nested
// parts tables are loaded.
inline void writeToolJob(const testsupport::Installation& inst) {
    fixtures::TmpDesc a, b;
    a.programName = "C:~SYS\\~N001";
    a.partName = "BRACKET-A";
    a.unloader = 3;
    b.programName = "C:~SYS\\~N002";
    b.partName = "COVER-B";
    fixtures::writeTmp(inst, fixtures::tmpRecords({a, b}));
    setMachineTools(
        {machineTool(31, 1), machineTool(27, 2), machineTool(14, 3), machineTool(5, 4)});
    NsWriteCurMachine();
    writeKalderList(inst, nsfield::str(NsCurMachineRecord().model) + "*");
    const std::string data = inst.folder("FMS_DATA");
    inst.writeFile(data + "TOOLASIN.DAT",
                   toolAsinBlockBytes("C:~SYS\\~N001", {{5, 0, 0, 0, 0}, {14, 0, 0, 0, 0}}) +
                       toolAsinBlockBytes("C:~SYS\\~N002", {{27, 0, 0, 0, 0}}));
    std::vector<fixtures::PatternDesc> patterns(3);
    for (int i = 0; i < 3; ++i) {
        patterns[static_cast<std::size_t>(i)].name = "~TEMP0" + std::to_string(i + 1);
        patterns[static_cast<std::size_t>(i)].sheets = i + 1;
    }
    fixtures::writePatterns(inst, patterns);
    fixtures::writeQnty(inst, {fixtures::qntyRecord(1, 1, 2), fixtures::qntyRecord(2, 4, 3),
                               fixtures::qntyRecord(3, 1, 1), fixtures::qntyRecord(3, 2, 5)});
    int count = 0;
    NsPslLoadData(Patterns(), count);
    NsNtpLoadData(NestedParts(), count);
}

} // namespace toolstest
