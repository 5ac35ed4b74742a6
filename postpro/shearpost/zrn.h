// NstZrn, the shear-line post-processor: one .ZRN program per output pattern of a shear-line nest
// for a right-angle shear. The program is procedural: one static job state (zj) kept for the
// whole run, and plain functions with the names the system gives them.
//
// - zrntext.cpp: the ZRN text (CR LF lines, value texts, the block writers);
// - zrnlayout.cpp: the unloading layout RVANE_LAYOUT.DAT and its next location;
// - zrnthickness.cpp: the thickness code of NSARMAIN.TXT;
// - zrnrun.cpp: the command line, the job parameters, the record tables and the pattern loop;
// - zrnprogram.cpp: the cut program of a pattern (header, groups, slitting, end sequences).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nstzrn {

constexpr int kExitFatal = 3;
// The longest block (characters, without the line end).
constexpr int kBlockMax = 49;
// The unloading layout holds at most this many locations.
constexpr int kUnloadLocationsMax = 500;
// Absent words: a code of 1000 or more (10000 for the T block's M), a length above 1000000.
constexpr int kNoCode = 1000;
constexpr int kNoTMcode = 10000;
constexpr float kNoLength = 10000000.0f;

// A row of the part-type table (lengths in millimetres).
struct PartType {
    std::string name;
    std::int16_t orderNumber = 0;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    std::int32_t mcode = 0;
    std::uint8_t flags = 0;
    int sortCode = 0;  // 91, 92 or 93 when the sort codes are on, else 0
    bool extraM13 = false;
};

// A location of the unloading layout (thousandths) and how often it was given.
struct UnloadLocation {
    std::int32_t order = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t uses = 0;
};

// The job state of a run.
struct ZrnJob {
    // Machine and job parameters.
    bool inch = false;
    bool notch = false;           // NSTNOTCH.DAT exists
    std::int32_t tableLength = 0; // thousandths of the machine unit
    std::int32_t tableWidth = 0;
    float spacingX = 0.0f; // millimetres
    float spacingY = 0.0f;
    float thickness = 0.0f;           // the first pattern's, millimetres
    std::uint8_t thicknessSwitch = 0; // NSTSETUP.DAT +223: 0 looks no code up
    std::string thicknessCodeText;    // decimal text of the thickness code, "0" for none
    std::vector<PartType> partTypes;
    std::vector<UnloadLocation> unloadLayout;
    std::int32_t unloadX = 0; // the current unloading location, thousandths
    std::int32_t unloadY = 0;
    // Job parameters of the run (lengths in millimetres while a pattern is written; the values of
    // an inch machine are kept in inches between patterns, see zrnrun.cpp).
    bool lshear = false;
    int tableIndex = 0;
    int bladeIndex = 0;
    float bladeKeptX = 0.0f; // the blade table's lengths, millimetres
    float bladeKeptY = 0.0f;
    float bladeStepX = 0.0f; // the configuration's blade length X / 1000
    float clampX = 0.0f;
    float clampY = 0.0f;
    float edgeTrimWidthLimit = 0.0f;
    float edgeTrimLengthLimit = 0.0f;
    float edgeThreshold = 10.0f;
    bool edgeTrimSwitch = false;
    int lastCutMode = 0;            // NSTSETUP.DAT +145
    std::int32_t slittingStep = 0;  // thousandths of the machine unit
    int unloadMode = 0;             // 0 none, 1 L-shear unloading, 2 unloading of a plain shear
    bool sortCodes = false;
    float lshearA = 0.0f, lshearB = 0.0f, lshearC = 0.0f; // hundredths of a millimetre
    float lshearD = 0.0f, lshearE = 0.0f, lshearF = 0.0f, lshearG = 0.0f, lshearH = 0.0f;
    std::int8_t repetition = 0;     // NST.PR head +13
    std::int32_t totalRepo[3] = {0, 0, 0}; // the pattern's G-code program, thousandths
    float minM03 = 0.0f;            // hundredths of a millimetre
    bool repositionOption1 = false;
    // Per pattern.
    bool m03Substitution = false;
    bool remnant = false;   // status 9
    bool passFlag = false;  // a second pass over the remnant follows
    // The text being written.
    FILE* out = nullptr;
    std::string block;
    float lastX = 0.0f; // position memory, hundredths of a millimetre
    float lastY = 0.0f;
    int lastT = -1; // modal memory of the T block
    int lastM = -1;
};

extern ZrnJob zj;

// Clears the job state (run start, tests); an open output is closed.
void ResetZrnJob();

// Ends the run with a code (a test may install its own end).
using ZrnExit = void (*)(int code);
ZrnExit SetZrnExit(ZrnExit exit);
[[noreturn]] void zrn_exit(int code);

} // namespace nstzrn

// ---- the ZRN text (zrntext.cpp) -------------------------------------------------------------

std::string code_text(int n);
std::string integer_text(int n);
std::string length_text(float v);
// Metric: v / 100 with two decimals; inch: v / 1000 with three.
std::string decimal_text(float v, bool inch);
void append_word(const std::string& word);
void write_block();
// The opening lines: one blank, then the first five characters of the O text when there is one.
void put_opening(const std::string& oText);
void put_block(int g, float x, float y, int m);
void put_block_t(int g, float x, float y, int t, int m);
void put_cycle_g105(float i, float j, float p, float q, int k, float x);
// Part types are numbered from 1.
void put_part_definition(int type);
void put_unload_cut(float x, float y, int t, int type);
void put_unload_move(int type);
void put_thickness_code();
void put_optional_m33();

// ---- the unloading layout (zrnlayout.cpp) ---------------------------------------------------

// Reads RVANE_LAYOUT.DAT of FMS_DATA: 1 loaded, 0 after its message.
int zrn_load_unload_layout();
// The next location of a part of an order number: the least used one (the first on ties).
void zrn_next_unload_location(int order);

// ---- the thickness code (zrnthickness.cpp) --------------------------------------------------

// The code for a thickness in thousandths: 0 with the switch off (the file is not opened) or when
// nothing matches; -1 after the system's error text for the path when the file cannot be read.
int zrn_read_nsarmain(std::int32_t key);

// ---- the run (zrnrun.cpp) -------------------------------------------------------------------

// The whole run of the program: its exit code (the fatal errors end the process through zrn_exit).
int zrn_main(int argc, char** argv);
// The total repositioning of the pattern's G-code program into zj.totalRepo (zeros without one).
void zrn_get_total_repo(const std::string& gcdPath);
