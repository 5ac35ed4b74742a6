// The nesting result data the workbench reads back after the engine: the pattern table of
// NSTPTRN.DAT with each pattern's quantity, the nested parts of NSTTMP.DAT with their nested
// quantities from NSTQNTY.DAT, and the output names of RealOutput.dat (the work name of each
// pattern, the folder and the name under which its NC program is stored).
//
// The tables are the workbench's, one of each per program; the pattern-choice dialog and the tool
// dialogs work on them. Errors of the loaders go through disp_error and give 0; the callers go on
// with what was read.
#pragma once

#include "datalib/nsdata.h"

#include <cstdint>
#include <string>
#include <vector>

// The most patterns a table holds (the counted output list numbers them in three digits).
constexpr int kPatternTableSize = 999;

// The work name every pattern gets once the output names are in RealOutput.dat.
constexpr const char* kWorkNamePrefix = "~TEMP";

struct PatternTable {
    std::vector<NsPtrnRecord> records;
    // Each pattern's quantity (the record's sheet count), kept apart for weighting.
    std::vector<std::int32_t> quantity;
    int count() const { return static_cast<int>(records.size()); }
    void clear();
};

// One part of NSTTMP.DAT with what the workbench derives from it.
struct NestedPart {
    NsTmpRecord record{};
    std::string folder;      // the record's path up to its last backslash (empty in blank nesting)
    std::string name;        // the rest of it; the whole record name in blank nesting
    std::string partNumber;  // 20 characters from byte 41
    std::int32_t quantity{}; // the int32 at byte 70
    char rotated = ' ';      // 'R' for the rotated copies (the second half of the table)
    std::int32_t nested = 0; // NsNtpGetQnty
};

struct NestedPartsTable {
    std::vector<NestedPart> parts;
    int count() const { return static_cast<int>(parts.size()); }
};

PatternTable& Patterns();
NestedPartsTable& NestedParts();

// Set by "Return to Blank Sheet Selection" of the pattern-choice dialog, cleared by NsPslInit.
bool& ReturnToBlankSheet();

// Empties every table and flag of this file (tests, a new document).
void ResetResultData();

// Loads NSTPTRN.DAT into the table and the pattern quantities. 0 after "NsPslLoadData - open
// pattern file error" (the file cannot be opened, or its count is negative, above the 999 the
// table holds or more than the file holds: nothing is read) and " NsPslLoadData() error ";
// `count` is then what was read.
int NsPslLoadData(PatternTable& table, int& count);

// The pattern data of the pattern-choice dialog: the work folder's "~*.ZCS" files deleted, the
// return-to-blank-sheet flag cleared, the current machine read, the pattern and nested parts
// tables loaded and the output names made:
// - schedule mode: every pattern must have a work name ("Internal Error:1-1\n" for one that has
//   not); unless the run came back from scheduling, RealOutput.dat is made anew with pattern i
//   named "%s%02d" of the schedule name and i, in the output folder of the run;
// - otherwise, when the first pattern has no work name yet: RealOutput.dat is made anew with the
//   work name "~TEMP%02d" of pattern i, the output folder and the pattern's own name, and the
//   patterns take their work names in the table. Patterns that already have work names keep the
//   list (names edited before a return from scheduling survive).
// The result of the machine read, or of closing the list when it was made anew.
int NsPslInit();

// The output names of a batch file before the post-processor: the pattern table loaded and, in
// and outside schedule mode, RealOutput.dat made anew with pattern i named "%s%02d" of the
// schedule name (the file's name) and i, in the output folder. 1.
int WriteBatchOutputNames();

// Writes the table to NSTPTRN.DAT (the count, then `count` records) through a temporary file in
// its folder that replaces the old file only when it is complete. 0 after the path and the
// system's error text when it could not be written; the old file is then as it was.
int WritePatternTable(const PatternTable& table, int count);

// Loads NSTTMP.DAT into the nested parts table: 0 after "NsNtpLoadData - open NSTTMP file error"
// or "NsNtpLoadData - close NSTTMP file error", or when a library error is pending; a record that
// cannot be read ends the loading. `count` is the number of parts read.
int NsNtpLoadData(NestedPartsTable& table, int& count);

// Kinds of NsNtpGetQnty.
constexpr int kQntyOnePattern = 0;     // the parts of one pattern, per sheet
constexpr int kQntyAllPatterns = 1;    // every pattern, times its quantity
constexpr int kQntyMarkedPatterns = 2; // the marked patterns (mark 251 or 'V'), times quantity

// The nested quantity of every part of NestedParts() (also stored in its `nested`): kind 0 adds
// the records of pattern `pattern` (from 0); kinds 1 and 2 add each record times its pattern's
// quantity, kind 2 only for the patterns whose mark (one byte per pattern) is 251 or 'V'. A record
// whose part or pattern lies outside the loaded tables is skipped. `quantities` gets one value per
// part, `count` the number of quantity records read. 0 after "NsNtpGetQnty - open nested parts
// file error", or when a library error is pending.
int NsNtpGetQnty(std::vector<std::int32_t>& quantities, int& count, int kind, int pattern,
                 const std::vector<std::uint8_t>& marks);
