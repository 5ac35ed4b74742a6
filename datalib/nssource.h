// Source-record utilities (the binary source file .SRC/.TRC/.LRC/.PRC: read, write, scan, shift,
// spread into item tables, copy) and the number helpers shared with the post-processor: rounding
// of reals to thousandths and hundredths, angles, points, the box of an arc, and the hit-count and
// pitch rules of nibbling.
//
// A source line is a byte buffer of up to 184 bytes: byte 0 its length (this byte included),
// byte 1 reserved, bytes 2-3 the pattern code (int16), then items to the line's end: an int16 item
// code and an int32 value (6 bytes), except item 38, an int16 code and 40 bytes of text (42
// bytes). Lengths are thousandths of the unit.
#pragma once

#include "datalib/nsmachinerecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#pragma pack(push, 1)

// The 256-byte head of a source file: the lines of block 0 (the main program) are followed by
// those of the stored macros 1-99, in block order.
struct NsSourceHead {
    std::int16_t block_count;      // 0: blocks that have at least one line (0-100)
    std::uint16_t line_count[100]; // 2: lines of block 0 (the record count), block 1, ...
    std::int16_t zrn_flag;         // 202: 1 when the program had a ZRN statement
    std::int32_t reserved_204;
    std::int32_t reserved_208;
    std::int32_t zrn_h;    // 212
    std::int32_t zrn_v;    // 216
    std::int16_t trm_flag; // 220: 1 when the program had a TRM statement
    std::int32_t trm_a;    // 222 (not 4-byte aligned from here on)
    std::int32_t trm_b;    // 226
    std::int32_t trm_c;    // 230
    std::int32_t trm_d;    // 234
    std::uint8_t reserved_238[18];
};
static_assert(sizeof(NsSourceHead) == 256);
static_assert(offsetof(NsSourceHead, line_count) == 2);
static_assert(offsetof(NsSourceHead, zrn_flag) == 202);
static_assert(offsetof(NsSourceHead, zrn_h) == 212);
static_assert(offsetof(NsSourceHead, zrn_v) == 216);
static_assert(offsetof(NsSourceHead, trm_flag) == 220);
static_assert(offsetof(NsSourceHead, trm_a) == 222);
static_assert(offsetof(NsSourceHead, trm_d) == 234);
static_assert(offsetof(NsSourceHead, reserved_238) == 238);

#pragma pack(pop)

// The longest source line the readers accept, and the shortest (the length byte, the reserved
// byte and the pattern code).
constexpr int kNsSourceLineMax = 184;
constexpr int kNsSourceLineMin = 4;
// The item that carries a 40-character text instead of a value.
constexpr int kNsTextItem = 38;
constexpr int kNsTextItemLength = 40;

// Field access of a source line (by value, never through a pointer to a multi-byte field).
namespace nssource {
inline int length(const unsigned char* line) {
    return line[0];
}
std::int16_t patternCode(const unsigned char* line);
void setPatternCode(unsigned char* line, std::int16_t code);
// The code and the value of the item at a position that sFindSourceItem gave.
std::int16_t itemCode(const unsigned char* line, int position);
std::int32_t itemValue(const unsigned char* line, int position);
void setItemValue(unsigned char* line, int position, std::int32_t value);
} // namespace nssource

// ---- source lines -----------------------------------------------------------------------------

// Reads one line into `line` (room for 184 bytes): its length byte, then length - 1 bytes. Returns
// the length; 0 at a clean end of file (no message) and on an error: "sReadSourceCode- can't read
// num_bytes ", "sReadSourceCode- Invalid num_bytes = %d" for a length below 4 or above 184,
// "sReadSourceCode- can't read remain bytes " for a short line, each through disp_error.
int sReadSourceCode(unsigned char* line, FILE* stream);
// Writes the line with its own length; the length, 0 on error (and for a length byte of 0).
int sWriteSourceCode(const unsigned char* line, FILE* stream);
// Opens the file for reading and update ("r+b") and reads its head: 0 on success; -1 on failure
// with the stream closed and null (errno holds the system error).
int sReadSourceHeader(FILE*& stream, NsSourceHead& head, std::string_view path);

// The byte position of the first item with that code, -1 when the line has none. Item 38 spans 42
// bytes, every other item 6; an item that runs past the line's length is not there.
int sFindSourceItem(const unsigned char* line, int code);

// The post-processor's item tables, indexed by item code: the value and a present flag of each of
// the codes 1-99, 101-104, 201, 211-212 and 301-399, the text of item 38 with its flag, and (filled
// by sDivideSourceCode only) each value of items 1-99 and 301-399 as a real (value x 0.001).
struct NsSourceItemTable {
    static constexpr int kCodes = 400;
    std::int32_t value[kCodes];
    std::uint8_t present[kCodes];
    double real[kCodes];
    char text[kNsTextItemLength + 1];
    std::uint8_t textPresent;
    // The illegal items of the line spread last (each was shown and skipped): a reader that
    // must not go on with a damaged line stops on it.
    std::int32_t illegal;
};
NsSourceItemTable& NsSourceItems();
// True for an item code whose value the tables hold.
bool NsIsTableItem(int code);

// Clear the tables and spread the line's items into them. Any other code shows "sDivideSrcLong :
// Illegal item %d in pattern %d" (sDivideSourceCode : ...) with the item and the line's pattern
// code through disp_error and is skipped.
void sDivideSrcLong(const unsigned char* line);
void sDivideSourceCode(const unsigned char* line);

// The pattern codes whose lines move with an offset: 2-6, 13, 15, 18, 19, 30, 31, 80-82, 86, 92,
// 170, 192, 200-203.
int sIsShiftablePattern(int pattern);
// For a shiftable line adds dx to every X item (1, 3, 307, 328, 330) and dy to every Y item (2, 4,
// 308, 329, 331); other lines stay unchanged. Returns the line's length.
int sShiftSourceCode(unsigned char* line, int dx, int dy);
// For a line of pattern code 300 or more adds dx to items 307, 328, 330 and dy to items 308, 329,
// 331, stepping 6 bytes per item (the 300-series lines carry no text item). Returns the length.
int sShiftSourceCodeExt(unsigned char* line, int dx, int dy);

// Copies a file in 512-byte blocks; the target is replaced atomically. 0 on success, -1 after
// showing the failing path with the system error text through disp_error.
int NsCopyFile(std::string_view source, std::string_view target);
// The same without a message (errno set on failure), for copies whose failure the caller reports
// in its own words or not at all.
int NsCopyFileQuietly(std::string_view source, std::string_view target);

// ---- rounding and conversion ------------------------------------------------------------------

// The post-processor's settings that the scale and pitch helpers read; the post-processor sets
// them before it calls the helpers.
struct PostprocessorSettings {
    std::int16_t inch = 0;      // 1 when the machine's unit letter is "E"
    double minPitch = 0.0;      // floor of every tool pitch (the largest tool pitch's floor)
    double arcPitchLimit = 0.0; // largest spacing on the outer arc of a nibbled arc; 0 = none
    // Thousandths of the unit per grid unit of 16-bit coordinates (the grid unit of FNCONF.DAT).
    // Until the post-processor sets them a grid unit is one unit of length.
    double scaleInch = 1000.0;
    double scaleMetric = 1000.0;
};
PostprocessorSettings& NsPostprocessorSettings();

// The system's rounding to thousandths: (x + 0.00055) x 1000 for x >= 0, (x - 0.00055) x 1000
// otherwise, truncated toward zero (a value beyond the int range gives the range's end).
int sRealToMilli(double x);
// A real truncated toward zero into the int range, as a C cast would where it is defined: a value
// beyond the range gives the range's end and NaN gives 0 (a cast of those is undefined). Every
// conversion of a real that comes from a file or a setting goes through it.
int NsTruncateToInt(double x);
// The same with 0.0055 and 100 (hundredths).
int sRealToCenti(double x);
double NsMilliToReal(int n);
// sRealToMilli on inch machines, 10 x sRealToCenti otherwise.
int sRealToUnit(double x);

struct NsPoint {
    double x = 0.0;
    double y = 0.0;
};
struct NsMilliPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
struct NsShortPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// sRealToMilli(scale x 0.001 x n) with the scale of the machine's unit.
int sScaleShortToMilli(std::int16_t n);
void sScalePointToMilli(NsMilliPoint& out, NsShortPoint in);
void sPointToMilli(NsMilliPoint& out, NsPoint in);

// (sRealToCenti(degrees) modulo 36000) x 10: thousandths of a degree within one turn; a negative
// angle stays negative.
int sNormalizeAngle(double degrees);
// n x 0.0001 (angles are kept in ten-thousandths of a radian).
double sTenThousandthsToReal(int n);
// sTenThousandthsToReal(n) x 57.296083239749734 (the factor NC output was made with), brought into
// -360..360 by steps of 360.
double sRadToDeg(int n);
// sRadToDeg rounded to whole degrees, halves away from zero.
int sRadToDegRounded(int n);
// The letter and two base-20 digits ("0"-"9", "A"-"J") of the rounded angle of a stored rotation:
// first digit angle / 20, second angle modulo 20 (both with the sign of the angle).
void sMake3CharCode(std::string& out, char letter, int storedAngle);

// ---- geometry ---------------------------------------------------------------------------------

// The largest / smallest of a list of reals (0 for an empty list).
double sMaxOf(std::initializer_list<double> values);
double sMinOf(std::initializer_list<double> values);
// (x cos - y sin + ox, x sin + y cos + oy).
void sRotatePoint(NsPoint& out, NsPoint point, double sine, double cosine, NsPoint origin);
// (ox + d cos a, oy + d sin a), a in radians.
void sPolarPoint(NsPoint& out, double distance, double angle, NsPoint origin);
// The direction of the vector in degrees, 0 to 360 (90 or 270 by the sign of y when |x| < 1e-30).
double sAngleOf(double x, double y);
double sHypot(double x, double y);
void sSwapPoints(NsPoint& a, NsPoint& b);

struct NsBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};
// The box of an arc (degrees; a negative sweep runs clockwise): its end points widened to every
// extreme of the circle (0, 90, 180, 270 degrees) the arc passes; a sweep of 360 degrees or more
// (in thousandths of a degree) gives the circle's box.
void sArcBoundBox(NsBox& box, NsPoint centre, double radius, double start, double sweep);

// The rotation text of a placement: kind 0 of types 1, 2 and 4 gives "" (no rotation); type 2
// kind 1 gives "180" (flag 0) or "90"; type 4 kinds 1-3 give "90", "180", "270". 1 when set
// (also when empty); 0 with an empty text for any other combination.
int sGetAngleText(int layoutType, int rotationKind, int flag, std::string& out);

// ---- tools ------------------------------------------------------------------------------------

// The tool's size along and across a direction (degrees): shapes 1 and 8 (round) give size X for
// both, shape 5 gives 0 for both; any other shape gives (Y, X) when the angle plus the tool angle,
// in hundredths of a degree, is 90 or 270 degrees either way round (9000 or 27000 apart from its
// sign), else (X, Y).
void sToolSizeAt(NsPoint& out, const NsToolEntry& tool, double angle);
// The index of the first compact entry / 64-byte tool record whose tool number equals the value;
// -1 when none.
int sFindToolByNo(int tool, const NsToolEntry* entries, int count);
int sFindIndexById(int value, const _tools* records, int count);
// The largest pitch the tool allows at an angle, raised to the post-processor's minimum pitch:
// shapes 1 and 8: 0.25 x size X; otherwise, with the size across as in sToolSizeAt: shapes 2 and
// 4: 0.95 x that size; shape 3: 0.25 x size Y at 90 and 270 degrees, else 0.95 x (size X -
// size Y); shape 5: 0; shapes 6, 7 and 12: 0.25 x that size; any other shape 0.95 x size X.
double sMaxPitchOfTool(const NsToolEntry& tool, double angle);
// The extension of the hit file: "PRC" with the hit-list flag, else "TRC" on a machine of type 3
// (the last classification of the current machine), else "LRC". Returns the length with its
// terminator (4).
int sGetHitFileExt(std::string& out, int hitList);

// ---- hit counts and pitches -------------------------------------------------------------------

// Hits along a straight line: e = length + 2 x width - |size|; count = e / (0.95 |size|), both in
// thousandths, plus one when it does not divide evenly; returns the pitch e / count with the sign
// of the size (0.95 x size when it divides evenly). A size of 0 (or one whose step rounds to 0
// thousandths) shows "sPitchLengthNum - Fatal error, punch_x is 0." and gives count 0, pitch 0.
double sPitchLengthNum(int& count, double length, double size, double width);
// count = length / pitch (in thousandths), plus one when it does not divide evenly; returns
// length / count when the count was increased, else the pitch. A pitch of 0 (or one that rounds to
// 0 thousandths) shows "sPitchAdjustNum - Fatal error, pitch is 0." and gives count 0, result 0.
double sPitchAdjustNum(int& count, double length, double pitch);
// Hits along an arc: returns the angular step in degrees with the sign of the sweep. A pitch or
// sweep of 0, or an arc of no length, gives count 0 and step 0. See the post-processor's arc pitch
// limit above.
double sArcPitchNum(int& count, double radius, double pitch, double width, double sweep);
