// Program splitting for controllers whose field begins with "VO": the finished NC text is cut into
// a main program and sub-program pieces of at most 8160 bytes each (the characters of each line
// with its line end, plus 14 bytes per piece). The main program calls each piece with "M96P<name>"
// and each piece ends with "M97"; a line beginning "G50" or "G10" goes back to the main program.
//
// Pieces are cut only where a line ends: a line longer than the reader's 77 characters counts
// whole before its piece is chosen, so "M97" never lands inside a line.
//
// Every failure ends the run (exit 3); the pieces this run made are listed in the job and removed
// then, and the NC text keeps its earlier content.
#pragma once

#include <cstdio>
#include <string>

constexpr long kPieceLimit = 8160;
constexpr long kPieceOverhead = 14;

// Splits the NC text of the run (the replacement being written for `path`, or the file `path`
// itself when `text` is null) and replaces it by the main program.
void nc_split(const std::string& path, FILE* text = nullptr);
// The number of pieces (the main program included); rewinds the file.
int nc_count_pieces(FILE* file, const std::string& path);
// Writes the main program into the scratch file and the pieces beside the NC text.
void nc_split_pieces(FILE* file, const std::string& path, int pieces);
// The path of piece `piece` of the NC text `path`; `name` gets the piece's name.
std::string nc_piece_name(const std::string& path, int piece, std::string& name);
// Copies a file over another; 1 on success, 0 when it cannot be read or written.
int copy_file(const std::string& from, const std::string& to);
// The scratch file of the main program: TTBREAK.GCD in the folder of the setting "Save Punch
// KTV9R_PMET", else in C:\KTV9R\PMET\.
std::string split_scratch_path();
