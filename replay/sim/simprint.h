// The printed pages of the simulator: page 1 the sheet image with its header line, then the report
// pages of a nested sheet. Page units are 0.1 mm with y upwards from the top of the printable area
// (ui::PageContext); the sheet goes through the view's print transform.
#pragma once

#include "replay/app/replaystate.h"
#include "replay/sim/simview.h"

#include "platform/draw/draw.h"

#include <string>

// What the pages need of the view while it prints: its mapping (zoomed for printing) and the page
// offset of the printing preparation.
struct SheetPrint {
    const SimMapping& map;
    int viewOffset = 0;
};

// Report pages after the sheet image (0 without part locations).
int CountReportPages();
// Page 1: the top line, the sheet's records, the part reference numbers.
void PrintSheetImagePage(draw::Context& dc, const SheetPrint& sheet);
// Report page `index` (from 0).
void PrintReportPage(draw::Context& dc, int index);
// One record (types 0-4) on paper.
void PrintSimRecord(draw::Context& dc, const SheetPrint& sheet, int index,
                    const SimDrawRecord* records);
// The top line of every page: the program's name (its full path with the option, a path longer
// than 101 characters cut to 100 and "~") at (20, -B), today's date "mm/dd/yy" at (2495, -B).
void PrintTopLine(draw::Context& dc);
// The program path's text of the top line.
std::string TopLineName(const std::string& path, bool fullPath);
