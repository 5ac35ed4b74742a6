// The printed pages of the simulator: page 1 the sheet image, then the report pages of a nested
// sheet. The pages' content is drawn by the simulator's printing; until it is there, the sheet
// image page stays blank and a sheet has no report pages.
#pragma once

#include "platform/draw/draw.h"

// Report pages after the sheet image (0 without part locations).
int CountReportPages();
// Page 1: the sheet image with its header line.
void PrintSheetImagePage(draw::Context& dc);
// Report page `index` (from 0).
void PrintReportPage(draw::Context& dc, int index);
