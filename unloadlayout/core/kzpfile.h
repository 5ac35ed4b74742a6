// The part-removal parameter file (.KZP) as the system reads it: key lines ("XStackingTable:") each
// followed by a line of comma-separated values, "//" comments, version 1.10 in millimetres and
// older versions in inch. The one reader of the file: the unloading layout editor, the last-hit
// program and the arm parameter library call these routines.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

struct KzpSuctionCup {
    double x = 0;
    double y = 0;
    double radius = 0;
};

struct KzpArmPoint {
    double x = 0;
    double y = 0;
};

// The part-removal parameters. After KzpReadFile the lengths from XStackingTable to YBinit are in
// inch; the cups and the arm shape stay as the file gives them (millimetres in version 1.10).
struct KzpRecord {
    static constexpr int kMaxSuctionCups = 32;
    static constexpr int kMaxArmShapePoints = 16;

    double version = 0;
    std::int32_t unit = 0; // the "Unit:" value truncated: 0 millimetre, 1 inch
    double XStackingTable = 0;
    double YStackingTable = 0;
    double Xpickmin = 0;
    double Ymin = 0; // YA home
    double Ypickmax = 0;
    double MinArmOpening = 0; // YA-YB
    double X_Wait = 0;
    double YB_Home = 0;
    double Xhome = 0;
    double Xstack = 0;
    double Xinit = 0;  // arm X initial location: Xpickmin
    double YAinit = 0; // arm YA initial location: Ymin
    double YBinit = 0; // arm YB initial location: MinArmOpening + Ymin
    std::int32_t suctionCupCount = 0;
    std::array<KzpSuctionCup, kMaxSuctionCups> suctionCups{};
    std::int32_t armShapeCount = 0;
    std::array<KzpArmPoint, kMaxArmShapePoints> armShape{};
};

// How a reading of the file ended.
enum class KzpStatus {
    Read,       // read to its end: upgraded and in inch
    CannotOpen, // the file cannot be opened
    Damaged,    // cut short, empty or no parameter file: nothing of it may be used
};

// Where a damaged file's reading stopped: the file's line (1-based; 0 for a file that names no
// key) and what is wrong there, for the message that names the file.
struct KzpDamage {
    int line = 0;
    std::string why;
};
// The damage as the line after the message that names the file: "Line <n>: <why>.".
std::string KzpDamageText(const KzpDamage& damage);

// Reads the file (Windows path text) into the record; fields the file does not name keep what
// they hold. True when the file was read to its end; false when it cannot be opened or is damaged
// (`status`, when given, says which; `damage` where and why; the caller reports it). A file is
// damaged when reading ends early — a key without its value line, a value that is no finite
// number, a table shorter than its count, a count that is no whole number from 0 up, a cup line
// of fewer than its three values or an arm point of fewer than two, a cup count above 32
// ("SuctionCup:\tnumber must be less than 32 in .KZP ") or an arm-shape count above 16
// ("ArmShape:\tnumber must be less than 16 in .KZP ") — when a file of version 1.10 or later ends
// before its arm shape, the section the arm parameter editor writes last (a file cut between
// sections, or inside a number of an earlier one), when it names none of the keys (an empty or
// foreign file): its values would be taken in the wrong unit or as the built-in ones; and when
// the values are none the reader may take: a version it does not know (above 1.10, or 0 and
// below), a length the arm parameter editor sets outside its range (KzpLengthRange). A number
// cut inside the arm shape's last line ("-100.0, 4" of "-100.0, 40.0") cannot be told from a
// whole one.
bool KzpReadFile(std::string_view path, KzpRecord& record, KzpStatus* status = nullptr,
                 KzpDamage* damage = nullptr);

// Whether the line (comment already cut) holds one of the file's keys, the shared ones or those
// only the last-hit program reads.
bool KzpLineHasKey(std::string_view line);

// Reads the next line that holds a printable character (its line end and everything from "//" on
// cut), copies it to `line` and reads up to three comma-separated numbers from it (missing ones
// 0); `count`, when given, receives how many it read (1 to 3). False at the end of the file (all
// three 0, `line` empty), and when a number it reads is no finite number ("abc", "nan", an empty
// field between commas; `line` holds the line).
bool KzpReadValues(FILE* file, std::string& line, double& first, double& second, double& third,
                   int* count = nullptr);

// The count line of a counted table ("SuctionCup:", "ArmShape:" ...), `value` its first number:
// the count as the system reads it (the value plus 1e-6, truncated), or false with `damage` for a
// count that is no whole number from 0 up (the lines after it would be passed over or taken for
// keys).
bool KzpTableCount(FILE* file, const std::string& valueLine, double value, std::string_view key,
                   int& count, KzpDamage& damage);
// Whether an entry line of a counted table holds the `takes` values its entry takes (a cup its x,
// y and radius, an arm point its x and y): a missing one would be read as 0. False with `damage`.
bool KzpEntryValues(FILE* file, const std::string& valueLine, int count, int takes,
                    std::string_view key, KzpDamage& damage);

// The range, in millimetres, of the lengths the arm parameter editor sets (its fields take 0 to
// 9999): the stacking table, the pick limits, the arm opening, the wait and home positions.
constexpr double kKzpLengthMin = 0.0;
constexpr double kKzpLengthMax = 9999.0;

// What the readers of the file note of its keys, line by line (comments cut), and where the
// values stand that are checked at its end: a file that names no key, one of version 1.10 or
// later that ends before its arm shape, one of a version the reader does not know and one with a
// length outside its range is damaged (see KzpReadFile).
struct KzpKeysSeen {
    bool any = false;
    bool version = false;
    bool armShape = false;
    void note(std::string_view line);
    // After the value line of a key has been read (the stream stands past it): notes where the
    // version and the ranged lengths stand.
    void noteValue(std::string_view key, FILE* file, const std::string& valueLine);
    // Whether the file read to its end is damaged, with the record as read (before its upgrade);
    // `damage` says why and where.
    bool damaged(const KzpRecord& record, FILE* file, KzpDamage& damage) const;

  private:
    struct Value {
        long end = -1; // the stream's position past the value line; -1: not given
        std::string text;
    };
    std::array<Value, 11> values_; // the version, then the ranged lengths in KzpReadFile's order
};

// The damage where a reading stopped on `file`: the line the stream has read last, and `why`.
// With the value line KzpReadValues refused (or an empty one at the file's end) and the key whose
// values were read, `why` follows from them (KzpValuesWhy).
KzpDamage KzpDamageAt(FILE* file, std::string why);
std::string KzpValuesWhy(const std::string& valueLine, std::string_view key);

// Brings a record older than version 1.10 into the 1.10 form (millimetres): each length from
// XStackingTable to YB_Home converted from inch, or its default when it is (nearly) 0; Xhome and
// Xstack their defaults; the initial locations derived. A record of 1.10 or later stays as it is.
void KzpUpgradeRecord(KzpRecord& record);

// The value printed with eight decimals and read back (plus 1e-15 against the next truncation).
double KzpRoundValue(double value);

// Converts a record of a version above 1.00 from millimetres to inch (the pick and home limits
// kept half a thousandth inside) and derives the initial locations again; older records stay.
void KzpRecordToInch(KzpRecord& record);
