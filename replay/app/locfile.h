// The side files of a nested pattern that the simulator reads for its printout and its batch run:
// the part-location file (the pattern's path with ".loc": parts, positions and, once a batch run
// has simulated the parts, their geometry), the pattern text list (".txt") and the pattern's used
// tools (its head file).
#pragma once

#include "replay/app/replaystate.h"

#include <cstdio>
#include <string>
#include <vector>

// ---- the line reader ---------------------------------------------------------------------------

// Reads the ';'-separated lines of the part-location and text-list files. A line is read as a
// 255-byte line buffer takes it (254 characters; a longer line goes on as the next one), its line
// end removed. A line with more than 15 separators shows "Too many separater found, more than
// 16\n%s" and ends the reading.
class LocLineReader {
  public:
    static constexpr int kMaxFields = 16;
    static constexpr std::size_t kFieldSize = 255;

    explicit LocLineReader(std::FILE* file) : file_(file) {}
    // The next line's fields (at least one, each cut to 255 characters); false at the end of the
    // file or after the separator message.
    bool next(std::vector<std::string>& fields);
    // The next line's text as read (line end removed); false at the end of the file.
    bool nextText(std::string& line);
    bool stopped() const { return stopped_; }

  private:
    std::FILE* file_;
    bool stopped_ = false;
};

// Splits a line at ';' into at most 16 fields; false (fields unchanged) when it has a 16th ';'.
bool SplitLocFields(const std::string& line, std::vector<std::string>& fields);

// ---- the part-location file --------------------------------------------------------------------

// What reading a part-location file gives besides the tables of LocationState.
struct LocFileRead {
    std::string version;      // line 1
    bool hasGeometry = false;          // a line that is not blank follows the position lines
    std::vector<std::string> geometry; // the lines from it on, line ends removed
};

// Reads the part-location file into the part and position tables and the sheet data of `loc`.
// A part count outside 0-600 shows "too much parts number %d", a position count outside 0-10000
// "4. Loc File format Error: \n%s "; false then, and when the file cannot be read whole.
bool ReadPartLocationFile(const std::string& path, LocationState& loc, LocFileRead& read);

// ---- the geometry section ----------------------------------------------------------------------

// The part pictures' records as the geometry section writes them.
std::string FormatGeometrySection(const LocationState& loc);

// A part's records (part from 0) read back from the geometry section. False after its message:
// "3. Loc File format Error: \n%s \ntoo much parts number %d" when the section's part count differs
// from the file's or the part lies beyond it, "4. Loc File format Error: \n%s " when the section
// is short or a line cannot be read.
bool ReadGeometryRecords(const std::string& path, const std::vector<std::string>& section,
                         int partCount, int part, std::vector<SimDrawRecord>& records);

// Replaces the part-location file by its bytes followed by the geometry section (line ends as a
// text-mode write gives them). The file is written whole through a temporary file, so a failed
// write leaves it as it was. False on failure.
bool WriteGeometrySection(const std::string& path, const std::string& section);

// ---- the part pictures ---------------------------------------------------------------------------

// Fills a picture entry from its records: the extents by the simulation run's rule, size = the
// larger of width and height, scale = 200.2 / size, origin = the middle less half the size.
void FillPartPicture(LocPartPicture& picture);

// ---- the text list and the tool list -------------------------------------------------------------

// Reads the pattern text list (extra header lines, the six column titles, the order records).
// False when the file is missing or not of version "1.0".
bool ReadPatternTextList(const std::string& path, LocationState& loc);

// Reads the used tools of the pattern's head file (".gmt", ".lmt" with the laser flag) into `loc`
// with the head's marker text and the KALDER switch. Errors are posted: "open error \n%s",
// "read error (HEADER_DS_SIZE)\n%s", "read error (MACHINE_DS_SIZE)\n%s",
// "read error (TOOLS_DS_SIZE)\n%s".
bool ReadPatternToolList(const std::string& base, bool laser, LocationState& loc);
