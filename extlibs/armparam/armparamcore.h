// The parameter file of the KZ part-removal unloader (.kzp) as the arm parameter library edits
// it: the record of its lengths, the reading (through the one .KZP value reader, with its version
// upgrade), the writing with the suction-cup block carried over, the built-in defaults and the
// name rule. No window framework here; the dialog lives in armparamdlg.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The parameter record (millimetres; the file is always in millimetres).
struct ArmParamRecord {
    double version = 0;        // "Version:": 1.1 after reading
    std::int32_t unit = 0;     // "Unit:": 0 mm, 1 inch
    double XStackingTable = 0; // stacking table size X
    double YStackingTable = 0; // stacking table size Y
    double Xpickmin = 0;       // X PickMin
    double Ymin = 0;           // YA Home
    double Ypickmax = 0;       // YB PickMax
    double MinArmOpening = 0;  // minimum opening between arm YA and arm YB
    double X_Wait = 0;         // X wait position
    double YB_Home = 0;        // YB Home
    double Xhome = 0;          // X Home
    double Xstack = 0;         // X stack 0
    double Xinit = 0;          // arm X initial location (= Xpickmin)
    double YAinit = 0;         // arm YA initial location (= Ymin)
    double YBinit = 0;         // arm YB initial location (= MinArmOpening + Ymin)
    std::int32_t KzType = 0;   // "KzType:"; -1 when the file has no such key
};

// The one record of the process, shared by the exports and the dialog.
ArmParamRecord& ArmParamData();

// Reads the file (Windows path text): 1 when it was read to its end, 0 when it cannot be opened
// or a key has no value line. A file older than version 1.10 is brought to 1.10 (millimetres).
int KzpRead(std::string_view path, ArmParamRecord& record);
// Writes the record to the file, carrying the old file's suction-cup block over (the default
// block when there is none). The new text goes to path + ".txt" first, which then takes the
// file's place; 1, or 0 when the work file cannot be made (the old file stays).
int KzpWrite(std::string_view path, const ArmParamRecord& record);
// A value as the file writes it: the real (plus 1e-14) with ten decimals, trailing zeros cut to
// one digit after the point (3400 gives "3400.0", 0.5 gives "0.5").
std::string KzpFormatValue(double value);

// Clears version, unit and the thirteen lengths; KzType stays.
void KzpResetRecord(ArmParamRecord& record);
// The built-in defaults of the ten lengths the dialog shows.
void KzpDefaultRecord(ArmParamRecord& record);
// Reads a template file into the record (KzpRead); 1 or 0.
int KzpLoadTemplate(std::string_view path, ArmParamRecord& record);
// The initial locations of the arms, from the lengths.
void KzpDeriveInitial(ArmParamRecord& record);

// The parameter file of a path: the file name's extension replaced by "kzp", or ".kzp" appended
// to a file name without one.
std::string KzpParameterPath(std::string_view path);

// The suction-cup block a new file gets.
extern const char* const kKzpDefaultSuctionBlock;
