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

// Reads the file (Windows path text) into the record; fields the file does not name keep what
// they hold. False only when the file cannot be opened (the caller reports it). A cup count above
// 32 ("SuctionCup:\tnumber must be less than 32 in .KZP "), an arm-shape count above 16
// ("ArmShape:\tnumber must be less than 16 in .KZP ") or a key without its value line ends the
// reading early: the values stay as read, without the upgrade and the inch conversion that follow
// a complete reading.
bool KzpReadFile(std::string_view path, KzpRecord& record);

// Reads the next line that holds a printable character (its line end and everything from "//" on
// cut), copies it to `line` and reads up to three comma-separated numbers from it (missing ones
// 0). False at the end of the file (all three 0, `line` empty).
bool KzpReadValues(FILE* file, std::string& line, double& first, double& second, double& third);

// Brings a record older than version 1.10 into the 1.10 form (millimetres): each length from
// XStackingTable to YB_Home converted from inch, or its default when it is (nearly) 0; Xhome and
// Xstack their defaults; the initial locations derived. A record of 1.10 or later stays as it is.
void KzpUpgradeRecord(KzpRecord& record);

// The value printed with eight decimals and read back (plus 1e-15 against the next truncation).
double KzpRoundValue(double value);

// Converts a record of a version above 1.00 from millimetres to inch (the pick and home limits
// kept half a thousandth inside) and derives the initial locations again; older records stay.
void KzpRecordToInch(KzpRecord& record);
