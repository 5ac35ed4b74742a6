// Special tool outline files (.SPO) as the workbench writes and measures them: the default outline
// of a round or cross-shaped tool without a file, the file's records in the workbench's outline
// buffer, and the outline's width and height for the set-up sheet of a program from the setup-data
// server. Values in the file are ten-thousandths of the length unit; the callers' are thousandths.
#pragma once

#include "datalib/nsrecords.h"

#include <cstdint>
#include <string_view>

// The record kinds of an outline file as the workbench reads it.
constexpr std::int16_t kSpoLine = 101;
constexpr std::int16_t kSpoArc = 102;

// The shape index of a "BR" tool in the set-up sheet's shape table.
constexpr int kSpoShapeBR = 11;

// The workbench's outline buffer (the count and 512 records) and the records the last
// ReadSpoFile read whole.
NsSpoFile& SpoOutlineBuffer();
int SpoRecordsRead();

// The default outline of a tool of `size` (thousandths): a circle of radius `size` about (0, 0),
// then for a "BR" a circle of half that radius, for any other shape the two lines of a cross
// through the centre. 1 when written.
int WriteDefaultSpo(std::string_view path, std::int32_t size, int shapeIndex);
// Writes the count and the first `count` records (0 to 512). 1, or 0 when the file cannot be
// created or a write fails.
int WriteSpoFile(std::string_view path, const NsSpoFile& buffer, int count);
// Reads up to 15362 bytes of the file into the outline buffer (its count 0 first). 1 when the
// file was opened, else 0.
int ReadSpoFile(std::string_view path);
// Width and height of the outline in thousandths (both 0 first): 0 when the file cannot be read,
// holds no record or holds a record of kind 1 or 2; else 1. Only the records read are measured
// (at most 512, never past the file's end); a negative count holds none.
int GetSpoExtents(std::string_view path, double& width, double& height);

// One record from thousandths (times 10, truncated): a line; a full circle about (x, y) whose
// start and end point are both (x + r, y).
void SetSpoLine(NsSpoFile& buffer, int index, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2);
void SetSpoCircle(NsSpoFile& buffer, int index, std::int32_t x, std::int32_t y, std::int32_t r);

// Imports a special tool's outline from the CAD package through the outside importer
// (SptImport_QM540G_Dlg) for the tool name; 1. The importer gets no setup-data client object
// here (the setup-data client of the view is not part of this library).
int ImportQm540SpecialTool(const char* text);
