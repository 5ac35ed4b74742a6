// The program head file of a simulated program (.GMT, laser .LMT) and the simulator kind it
// chooses: which of the six simulator methods runs the program.
#pragma once

#include "datalib/nsmachine.h"

#include <array>
#include <string_view>

// The simulator kinds (the methods of the simulator interface class).
constexpr int kSimKindPunch = 1;    // PunchTrace
constexpr int kSimKindCorvel = 2;   // CorvelTrace
constexpr int kSimKindFsCorvel = 3; // FsCorvelTrace
constexpr int kSimKindLaser = 4;    // LaserTrace
constexpr int kSimKindFsLaser = 5;  // FsLaserTrace
constexpr int kSimKindPlasma = 6;   // PlasmaTrace

// The head file as the last kind choice read it; the drawing and the panel use it.
struct ProgramHeadFile {
    bool read = false; // NsReadGmtFull succeeded
    NsGmtHead head{};
    _machine machine{};                           // the machine record the kind was chosen by
    std::array<_tools, kNsToolTableSize> tools{}; // the program tool table, sorted
    int toolCount = 0;
    std::array<NsGmtEntry, kNsGmtEntryCapacity> entries{};
    NsGmtBlock1 block1{};
    NsGmtBlock2 block2{};
    NsGmtBlock3 block3{};
};

// The head file the kind choice read last (program-wide, like the simulation state).
ProgramHeadFile& SimProgramHead();

// The simulator kind of a machine type code of NsClassifyMachine: 1 and 5 -> 2, 6 -> 3, 2 -> 4,
// 4 -> 5, 3 -> 6, any other -> 1.
int SimulatorKindOfType(int machineType);

// The program tool table of a head file's tool records: the leading records whose station is not
// 0 (at most 99), sorted by station modulo 100 ascending (each record compared with every later
// one, the two exchanged when the earlier key is greater). The count.
int MakeProgramToolTable(_tools* tools, int count);

// The simulator kind of the program at `base` (without extension): its head file (base + ".LMT"
// with the laser flag, else ".GMT") read whole into SimProgramHead(); the machine record of the
// file, or of the current machine when the file is missing or cannot be read, classified with the
// library's configuration record and current machine head. No message (a read failure leaves the
// data library's pending error).
int SimulatorKind(std::string_view base, bool laser);
