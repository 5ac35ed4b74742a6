// The parts-entry list printout: the shown table (regular or filler) as a fixed-column text
// listing in NstPrint.txt of FMS_TEMP, 50 entry lines a page, handed to the text-file printer
// PagePrint.
#pragma once

#include <string>

class PartsTable;

// The listing of a table: page heads (the regular or the filler title, the date "MM/DD/YY", the
// page number) and one line per entry. Every line ends in "\n"; a page after the first starts
// with a form feed line.
std::string EntryListingText(const PartsTable& table, bool filler, const std::string& date);

// The date the listing shows: today as MM/DD/YY unless a fixed one was set (tests; empty:
// today again).
std::string PrintoutDate();
void SetPrintoutDate(const std::string& date);

// The Print command: commit and drawing check; "No Print Data !! " for an empty table; the shown
// table's machine names upper-cased, the listing written (text mode) and PagePrint started with
// its path and "/p" and waited for. 1 when the file was written and the printer started.
int PrintEntryList();
