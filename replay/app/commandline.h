// The command line of NcReplay as its start-up reads it: the line the program was given (its
// arguments joined as a Windows command line), the tokeniser into the word table, the switches,
// the lookups of the program file, and the settings of the profile "G-code Drawing".
#pragma once

#include "replay/app/replaystate.h"

#include <string>
#include <vector>

// The parameter error of the tokeniser; %s the command line.
extern const char* const kReplayParameterError;

// The arguments as one command line: joined by blanks, an argument holding a blank (or empty) in
// double quotes, as the caller's quoted word arrives.
std::string JoinCommandLine(const std::vector<std::string>& args);

// The tokeniser: slot 0 the whole line, slots 1 to 9 the words (a word in double quotes runs to
// the next double quote, which is dropped). False after the parameter error: a word that does not
// end within the first 256 characters, a quoted word that would fill slot 9 or beyond, an unquoted
// word that would go past slot 9. The switches stay in their slots.
bool TokenizeCommandLine(const std::string& line, NcReplayCommandLine& cmd);

// "/p", "/s", "/a", "/b" anywhere in the line, in either case.
void ReadCommandSwitches(const std::string& line, NcReplayCommandLine& cmd);

// The first word that is no switch (the framework's file name), "" when there is none.
std::string CommandFileName(const std::string& line);

// The file a print request names: the name plus ".gcd", ".lcd", ".zrn", then the NC extension;
// "" when none is readable.
std::string FindPrintFile(const std::string& name, const std::string& ncExtension);
// The document file: slot 1 plus ".lcd", ".gcd", ".zrn", the NC extension, ".dxf"; "" when none is
// readable.
std::string FindDocumentFile(const std::string& base, const std::string& ncExtension);

// The settings of section "Settings" of the profile "G-code Drawing": read with their limits at
// start, written back when the main frame goes.
void ReadReplaySettings();
void WriteReplaySettings();
// The profile's name.
extern const char* const kReplayProfile;
