// The fixture of the interpreter's tests: an installation with the set-up files, a recording
// message sink, a part's machine/tool file described field by field, and a run of a program.
#pragma once

#include "ncshape/core/ncshapecore.h"
#include "ncshape/tools/recorddump.h"

#include "prestage/wheeltool/wheeltool.h"
#include "testsupport/fixtures/interpreterfiles.h"
#include "testsupport/fixtures/machinefiles.h"
#include "testsupport/installation.h"
#include "testsupport/recordingsink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace nctest {

// A tool record in thousandths of the unit (as the machine/tool files hold them).
inline _tools tool(int number, char station, const char* shape, int sizeX, int sizeY = 0,
                   int angle = 0, char autoIndex = ' ') {
    _tools t{};
    t.tool_no = static_cast<std::int16_t>(number);
    t.station = station;
    std::memcpy(t.shape, shape, 2);
    t.size_x = sizeX;
    t.size_y = sizeY;
    t.angle = angle;
    t.auto_index = autoIndex;
    return t;
}

// A primitive group as one line of text: "ref x,y:" then the primitives as "L a,b-c,d",
// "A centre a,b from c,d to e,f r", "C a,b r" (any other type as "type<n>").
inline std::string groupText(const PrimNode& n) {
    std::ostringstream s;
    s << "ref " << n.refX << "," << n.refY << ":";
    for (int i = 0; i < n.count; ++i) {
        const DrawPrimRecord& p = n.prims[i];
        if (p.type == kPrimLine)
            s << " L " << p.a << "," << p.b << "-" << p.c << "," << p.d;
        else if (p.type == kPrimArc)
            s << " A " << p.a << "," << p.b << " from " << p.c << "," << p.d << " to " << p.e << ","
              << p.f << " r" << p.r;
        else if (p.type == kPrimCircle)
            s << " C " << p.a << "," << p.b << " r" << p.r;
        else
            s << " type" << p.type;
    }
    return s.str();
}

class NcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NcResetKeptState();
        NsResetWheelToolLists();
        fixtures::writeInterpreterFiles(inst, {{3, "Value out of range"}, {358, "Laser code"}});
        std::memcpy(machine.model, "TP3015\0\0", 8);
        std::memcpy(machine.unit, "METR", 4);
        std::memcpy(machine.version, "2.50", 4);
        machine.macro_capacity = 8000;
        machine.max_pitch = 8000;       // 8 mm
        machine.max_angle_step = 90000; // 90 degrees
        head.unit = 'M';
        head.multi_part_kind = '0';
        tools = {tool(101, 'A', "RO", 3000), tool(12, 'C', "RE", 50000, 5000, 0, 'A'),
                 tool(13, 'C', "RE", 50000, 5000), tool(305, 'C', "OB", 30000, 6000, 0, 'A')};
    }
    void TearDown() override {
        NcFreeRunBuffers();
        NcResetKeptState();
        NsResetWheelToolLists();
    }

    // An inch machine and head.
    void inch() {
        std::memcpy(machine.unit, "ENGL", 4);
        head.unit = 'E';
    }

    // The bytes of the machine/tool file: head (tool count = the tools), machine record, tools.
    std::string machineFile() const {
        NsGmtHead h = head;
        h.tool_count = static_cast<std::int16_t>(tools.size());
        std::string bytes = fixtures::bytesOf(h) + fixtures::bytesOf(machine);
        for (const _tools& t : tools)
            bytes += fixtures::bytesOf(t);
        return bytes;
    }

    std::string inputFile(const std::string& name) const {
        return inst.folder("FMS_INP") + "\\" + name;
    }

    // Writes the program and its machine/tool file into the input folder and reads it into
    // records (`execute`: and runs the execution loop over them).
    int run(const std::string& program, const std::string& name = "PART.GCD",
            bool execute = false) {
        const std::string path = inputFile(name);
        inst.writeFile(path, program);
        inst.writeFile(NcMachineFilePath(path), machineFile());
        NcFreeRunBuffers();
        return execute ? NcInterpretProgram(path) : NcReadProgram(path);
    }

    int count() const { return gNc.store.size(); }
    const CommandRecord& rec(int i) const { return gNc.store.at(i); }
    // Every record as ncshape-dump lists it.
    std::vector<std::string> listing() const {
        std::vector<std::string> lines;
        for (int i = 0; i < count(); ++i)
            lines.push_back(NcRecordText(rec(i)));
        return lines;
    }
    // The error number of the run's last record (0 when it ended cleanly).
    int errorNo() const { return count() == 0 ? -1 : rec(count() - 1).errorNo; }

    testsupport::Installation inst;
    testsupport::RecordingSink sink;
    _machine machine{};
    NsGmtHead head{};
    std::vector<_tools> tools;
};

} // namespace nctest
