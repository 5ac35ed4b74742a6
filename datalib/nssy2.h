// The SY2 unloading file of a sheet program: what the part-remover device reads, part by part
// (where the part lies, which cups and arm position take it, its last hit, where it goes). The
// layout post-processor writes it; the unloading data editor reads it back and rewrites its spots.
//
// A text file: an empty line and "[HEADER_INFO]" with its keys, then per removed part an empty
// line, "[PD_%04d]" and its keys, one "KEY=value" a line. Lengths are printed "%.3f" in the
// output unit (the job's unit, or millimetres when an inch job asks for them).
#pragma once

#include <cstdio>
#include <string>

// The header section: the keys that depend on the pattern (MJC, IJP, STYPE and VER are fixed).
struct NsSy2Header {
    int tk = 0;    // 1: a part of the pattern is taken by the part remover
    int joint = 0; // 1: a part of the pattern is not
    int pdnum = 0; // parts on the pattern
};

// One part section, its values as they are printed (lengths already in the output unit).
struct NsSy2Part {
    int number = 0;         // HNO, and the section's number
    std::string name;       // HNAME: the part's long file name, upper case
    double sizeX = 0.0;     // HSZX, HSZY: the unloading location's size
    double sizeY = 0.0;     //
    double placedX = 0.0;   // PBX, PBY: the part on the sheet
    double placedY = 0.0;   //
    int angle = 0;          // PANG: 0, 90, 180 or 270
    int cflg = 0;           // CFLG and AID: 1 when removed with its last-hit data
    double cutX = 0.0;      // FCUTX, FCUTY: last-hit offset
    double cutY = 0.0;      //
    int tool = 0;           // FTOOL: last-hit tool number
    bool writeTool = true;  // FTOOL is left out for one KZ type
    double fty = 0.0;       // FTY
    double armX = 0.0;      // RXPICK
    double armY = 0.0;      // RYPICK
    double armO = 0.0;      // RARMO
    int cupsA = 0;          // RACUPS, RBCUPS: cup masks of arm A and B
    int cupsB = 0;          //
    int rh1 = 0;            // RH1: the feed rate code
    int rh2 = 0;            // RH2: the release code
    double ax = 0.0;        // AX, AY: the unloading location
    double ay = 0.0;        //
    double thickness = 0.0; // AHIGT: the sheet thickness
};

// Writes the header section; false on the first failed write (errno set).
bool NsWriteSy2Header(FILE* file, const NsSy2Header& header);
// Writes one part section; false on the first failed write (errno set).
bool NsWriteSy2Part(FILE* file, const NsSy2Part& part);
