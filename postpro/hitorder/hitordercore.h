// The path sort program's tables and steps, shared by its sources and its tests: the run state,
// the tool table, the hit and vertex tables, hit registration and pattern reversal, and the
// ordering of one tool's hits (start quadrant, greedy path, strips) with its two writers.
//
// Plain procedural code over one process-wide state (state()); resetState() starts afresh.
// Coordinates are int32 thousandths of the job unit, angles thousandths of a degree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace hitorder {

// ---- sizes and settings ---------------------------------------------------------------------

// The hit and vertex tables; a tool's last hit index stays below 32767 (vertex links are int16).
constexpr int kHitTableSize = 32768;
constexpr int kHitLimit = kHitTableSize - 1;
// Entries of the tool table before it grows.
constexpr int kToolTableSize = 100;
// The greedy path's cap: the edges of 89 points fill the 4005-entry edge table.
constexpr int kGreedyLimit = 89;
constexpr int kEdgeTableSize = 4005;
constexpr int kMaxStrips = 101;
// The current punch position before the first tool.
constexpr std::int32_t kNoPosition = 999999;

// NSTSETUP.DAT byte 97: "Linear Parting Path", "Use This :" (fixed parting width), "One Direction
// Path"; byte 99 value of the "QNF-L/UL" loader.
constexpr std::uint8_t kLinearParting = 2;
constexpr std::uint8_t kFixedPartingWidth = 4;
constexpr std::uint8_t kOneDirection = 8;
constexpr std::uint8_t kQnfLoader = 2;

// The sort direction of a tool (HITORDER.QUD letter ' '/other, 'V', 'H', 'S').
enum Hvs : int { kHvsAuto = 0, kHvsVertical = 1, kHvsHorizontal = 2, kHvsSectioning = 3 };
int HvsOfLetter(char letter);

// Quadrants: 1 bottom left, 2 bottom right, 3 top left, 4 top right.
inline bool isTop(int quadrant) {
    return quadrant == 3 || quadrant == 4;
}
inline bool isRight(int quadrant) {
    return quadrant == 2 || quadrant == 4;
}

struct Settings {
    int pathOptimize = 0;          // "Enable path distance optimize": nearest-end reversal
    int patternSize = 10;          // "Hitorder pattern size" (above 89 taken as 89)
    std::uint8_t sortFlags = 0;    // NSTSETUP.DAT byte 97
    std::uint8_t loader = 0;       // NSTSETUP.DAT byte 99
    std::int32_t partingWidth = 0; // NSTSETUP.DAT int32 at 244
    bool kalder = false;           // the machine of NST.PR is on the KALDER list
    bool millimetre = false;       // unit letter 'M' at 118 of the machine/tool file
};

// ---- tables ---------------------------------------------------------------------------------

// One tool of the tool table (rebuilt from the machine/tool file for every group).
struct ToolEntry {
    std::int16_t tool = -1; // -1 free
    char used = 'n';        // 'y' for a tool of the machine/tool file or one met in the group
    std::int32_t sizeX = 0;
    std::int32_t sizeY = 0;
    std::int32_t angle = 0;
    bool autoIndex = false;
};

// A run: one source line, or the lines of a kept-together block, as read (or a line this program
// made when it split a grid). Its one or two points are consecutive entries of the hit table: the
// first is where the path enters the run, the second (a two-ended line) where it leaves.
struct Run {
    std::vector<unsigned char> bytes;
    int firstHit = -1;
    int hits = 0;
    bool written = false;
    int entered = -1; // the hit by which the path entered it (greedy path)
};

struct Hit {
    std::int32_t x = 0;
    std::int32_t y = 0;
    int run = -1;
    std::int32_t length = 0; // the run's byte length
};

struct Vertex {
    std::int16_t degree = 0;
    std::int16_t link1 = -1;
    std::int16_t link2 = -1;
};

struct State {
    Settings settings;
    std::vector<ToolEntry> tools;
    // Kept-together blocks while the lines are read: A opened by flag bits 0x300 (not on a KALDER
    // machine) and closed by 0x500, B opened by bit 26 and closed by bit 27.
    bool blockA = false;
    bool blockB = false;
    // The current tool, its runs and hits.
    std::int16_t tool = 0;
    std::vector<Run> runs;
    std::vector<Hit> hits;
    std::vector<Vertex> vertices;
    // Lines the output holds: the input's count plus one for every grid that was split.
    long outputLines = 0;
    // Carried from tool to tool.
    std::int32_t posX = kNoPosition;
    std::int32_t posY = kNoPosition;
    bool firstTool = true;
    int computedQuadrant = -1;
    FILE* output = nullptr;
};

State& state();
// Clears the state (tables reserved again, settings to their defaults).
void resetState();

// Shows the text with the name (a blank by default), then the note for the person at the console
// when one is given, and ends the process with exit code 3.
[[noreturn]] void fatal(const char* text, const char* name = " ", const std::string& note = {});

// ---- source lines ---------------------------------------------------------------------------

// Calls f(position, code) for every item of a line, code by code (the text item 38 spans 42
// bytes, every other item 6); an item that runs past the line's length is not there.
template <class F> void forEachItem(const unsigned char* line, F f) {
    const int length = line[0];
    for (int pos = 4; pos + 2 <= length;) {
        std::int16_t code;
        std::memcpy(&code, line + pos, sizeof code);
        const int size = code == 38 ? 42 : 6;
        if (pos + size > length)
            return;
        f(pos, code);
        pos += size;
    }
}

// The bounding box of the tool's hits and its centre (min + (max - min) / 2).
struct HitBox {
    std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::int64_t centreX() const { return minX + (maxX - minX) / 2; }
    std::int64_t centreY() const { return minY + (maxY - minY) / 2; }
};
HitBox hitBox();

// ---- numbers --------------------------------------------------------------------------------

// A real in units stored as thousandths: truncated toward zero (a point lying on a whole
// thousandth is not pushed below it by rounding noise); beyond the int32 range its end.
std::int32_t storeReal(double units);
// The same truncation of a value already in thousandths.
std::int32_t truncateThousandths(double thousandths);
// Output rounding: floor(v x 1000 + 0.5) in an inch file; floor(v x 100 + 0.5) x 10 in a
// millimetre file, so that millimetre values land on 0.01 mm.
std::int32_t roundOutput(double units, bool millimetre);
// The pitch rule: hits after the first along a length for a tool size, counted as
// (|length| - |size|) / (0.95 |size|) in thousandths, rounded up. A size of 0 shows
// "sPitchLengthNum - Fatal error, punch_x is 0." and gives 0.
int pitchCount(double length, double size);

// ---- registration and reversal --------------------------------------------------------------

// The patterns with two ends (entry and exit).
bool isTwoEndedPattern(int pattern);

// Adds a run to the tool's runs; returns its index.
int addRun(std::vector<unsigned char> bytes);
// Registers run `r`: a grid with 'N' that is a single line is split into two new runs, every
// other run gets its entry point and, unless a block flag is on, the exit point of a two-ended
// pattern. "pattern size over limit" (fatal, with a note naming the tool and the limit) when the
// hit table is full.
void registerRun(int r);
// Rewrites the run's first line so that it is punched from its exit point back to its entry.
void reverseRun(Run& run);

// ---- ordering -------------------------------------------------------------------------------

// What the ordering of one tool needs besides its hits.
struct ToolOrder {
    int tool = 0;
    int quadrant = 0;      // HITORDER.QUD: 0 auto, 1-4
    int hvs = kHvsAuto;    // HITORDER.QUD direction
    bool bandMode = false; // "Linear Parting Path" with 'V' or 'H'
};

// Chooses the method and the start, orders the registered hits and writes the runs; updates the
// current position and the first-tool flag. Frees the runs.
void orderTool(ToolOrder order);

// The greedy path over the registered hits (at most 89): links state().vertices; returns the
// start vertex (-1 when none was fixed by the quadrant).
int linkGreedyPath(int quadrant);

// ---- strips ---------------------------------------------------------------------------------

// How hit ranges are sorted: the system's quicksort, which leaves equal keys in an order of its
// own, or sorts by key in linear time per strip count. Outside band mode the fast way gives the
// system's arrangement point for point but may change the order of points that coincide; band
// mode always takes the system's sort.
enum class SortPolicy { System, Fast };

// The policy that writes the system's order for the tool's registered hits: the fast way only
// outside band mode and where no two points coincide (a slot ending on a hit, two patterns at one
// point: which comes first decides what is punched first and may change the strip count).
SortPolicy stripSortPolicy(bool bandMode);

struct StripPlan {
    bool vertical = false; // strips along x ('V') instead of along y ('H')
    int corner = 4;        // start quadrant 1-4
    int strips = 1;        // k
    bool band = false;     // band mode (k = 1)
    std::int64_t bandWidth = 0;
    bool oneDirection = false;
    bool alternateRuns = true; // runs of equal x (y) alternate; false in the one-direction search
    std::int64_t centreX = 0;  // the centre of the tool's box (band direction rule)
    std::int64_t centreY = 0;
};

// Arranges the tool's hits (indices into state().hits) by strips, in place: `order` is the
// previous arrangement, as the system sorts it again for every try.
void arrangeStrips(std::vector<int>& order, const StripPlan& plan, SortPolicy policy);
// The travel of an arrangement: from each line's exit to the first point of the next line.
double measureTravel(const std::vector<int>& order);
// The system's quicksort of order[lo..hi] by x or by y, ascending or descending.
void sortHitRange(std::vector<int>& order, int lo, int hi, bool byX, bool descending);

// The band width of a tool in band mode.
std::int64_t bandWidthOf(int tool, int hvs);

// Searches the strip count (and for 'S' the direction) with the shortest travel and returns the
// final arrangement; `vertical` tells the direction chosen.
std::vector<int> orderByStrips(int hvs, int corner, bool band, std::int64_t bandWidth,
                               bool oneDirection, bool& vertical, SortPolicy policy);

// Writes the arranged runs, reversing two-ended lines as the path-distance option says.
void writeStrips(const std::vector<int>& order, int corner, bool oneDirection, bool vertical);

// ---- writing ----------------------------------------------------------------------------------

// Writes a run to the output; the message ends the program when the write fails.
void writeRun(Run& run, const char* errorText);

} // namespace hitorder
