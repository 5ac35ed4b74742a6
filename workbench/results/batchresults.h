// The readers of a batch file's result report (<name>.RES in the batch folder) and of the
// pattern schedule files (.SCH) for the batch result viewers, with the tables they fill.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A part of the result report (the parts status viewer).
struct ResPart {
    std::string folder;
    std::string name;       // the part's file name
    std::string partNumber; // 20 characters
    long required = 0;
    long nested = 0;
    long remain() const { return required - nested; }
};

// A pattern of the result report, with what its schedule head adds (the pattern list viewer).
struct ResPattern {
    std::string folder;
    std::string name;
    bool warning = false;                             // the pattern has a line in the .BER
    std::string material;                             // from the .SCH head
    std::int32_t thickness = 0, sizeX = 0, sizeY = 0; // thousandths
    std::int32_t quantity = 0;
    std::int32_t ratio = 0; // thousandths of a percent
};

// A part entry of one pattern's .SCH (the pattern parts viewer).
struct SchPart {
    std::string status;     // three characters: 'S' first for a filler part, 'R' second when turned
    std::string name;       // 8 characters after the last '\' or ':' of the path
    std::string partNumber; // 20 characters
    std::int32_t sizeX = 0, sizeY = 0; // thousandths
    std::int32_t quantity = 0;
};

constexpr int kResTableSize = 600;

struct ResTables {
    std::vector<ResPart> parts;
    std::vector<ResPattern> patterns;
};
ResTables& ResResults();
std::vector<SchPart>& SchParts();

void ClearResTables();
void ClearSchTables();

// The folder of the MRP files the viewers read: the view's input folder, else FMS_INP.
std::string BatchInputFolder();

// <name>.RES of the batch folder; its MRP file is "<input folder>\<name>.MRP". The number of parts
// (patterns) read; 0 when a file is missing (the library's message), the report is older than its
// MRP file ("RES file older than MRP file.") or could not be read to its end; -2 for a refused
// version or an inconsistent fixed-column head. The comma versions fill both tables.
int ReadResParts(std::string_view name);
int ReadResPatterns(std::string_view name);

// The .SCH heads of the first `count` patterns of the table, in order: the list keeps the
// patterns read up to the first whose file cannot be read, and marks those with a .BER line. 1
// when all count heads were read.
int ReadSchHeads(int count);
// The records of one .SCH into SchParts(): their number, or -1 below version 5000 or when the
// file cannot be opened.
int ReadSchRecords(std::string_view path);
