// The maker's part-list library (PickPartsList) as the pattern choice asks it which parts the
// chosen patterns hold, and at which angles, from the layout editor's exchange file LeLayout.dat.
// Each call is given the file, the number of chosen patterns and their numbers (from 1), and
// fills up to `capacity` records; it returns the number filled.
//
// This installation has no such library: the stand-in answers no entries, so the workbench
// writes no parts angle list. Tests install an answer of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// A part of the chosen patterns with its pieces by angle.
struct PickPartsListEntry {
    std::int32_t reserved_0;
    std::int32_t part_number; // 4: the part's record number in NSTTMP.DAT, from 1
    std::int32_t reserved_8;
    std::int32_t quantity[5]; // 12: pieces at 0, 90, 180 and 270 degrees, and a fifth value
};
static_assert(sizeof(PickPartsListEntry) == 32);
static_assert(offsetof(PickPartsListEntry, part_number) == 4);
static_assert(offsetof(PickPartsListEntry, quantity) == 12);

// A part with its name as the layout editor knows it.
struct PickPartsNameEntry {
    std::int32_t part_number; // 0
    char name[44];            // 4
};
static_assert(sizeof(PickPartsNameEntry) == 48);

// A part's pieces on one pattern.
struct PickPartsQuantityEntry {
    std::int32_t part_number; // 0
    std::int32_t pattern;     // 4
    std::int32_t quantity[5]; // 8
    std::uint8_t reserved_28[28];
};
static_assert(sizeof(PickPartsQuantityEntry) == 56);

#pragma pack(pop)

int GetPickPartsListData(const char* layoutFile, int patternCount, const int* patterns,
                         PickPartsListEntry* out, int capacity);
int GetPickPartsNameListData(const char* layoutFile, int patternCount, const int* patterns,
                             PickPartsNameEntry* out, int capacity);
int GetPickPartsListDataQuantity(const char* layoutFile, int patternCount, const int* patterns,
                                 PickPartsQuantityEntry* out, int capacity);

// What the stand-in answers to GetPickPartsListData: none unless a test installs a source
// (nullptr: none again). Returns the previous source.
using PickPartsListSource = int (*)(const char* layoutFile, int patternCount, const int* patterns,
                                    PickPartsListEntry* out, int capacity);
PickPartsListSource SetPickPartsListSource(PickPartsListSource source);
