// Private helpers of the parts-entry library: its message box, the system's error text, and the
// number readers of the text files it reads (C locale, checked ranges).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class EntryGrid;

namespace entry {

// The workbench's own message box with OK.
void message(std::string_view text);
// printf-style text into the message box.
void messagef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A question in the workbench's message box; the answer (notice::kIdOk, kIdCancel, kIdYes, ...).
int ask(std::string_view text, bool yesNo);

// File helpers on Windows path text.
// True when the file exists and may be read and written.
bool hasReadWriteAccess(std::string_view path);
// True when the file can be opened for reading.
bool isReadable(std::string_view path);
// Copies a file whole, replacing the target (as CopyFile with overwriting); false with errno set.
bool copyFile(std::string_view source, std::string_view target);

// printf-style text formatted in the C locale (reals with a decimal point whatever the
// program's locale).
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "<path>: <system error text>" through disp_error.
void showPathError(std::string_view path, int err);
// The C-locale text of an error number.
std::string systemErrorText(int err);

// An integer as atoi reads it (blanks, a sign, digits; anything else ends it), held within the
// int32 range; at most `width` characters after the blanks when width > 0 (as "%6d" reads).
std::int32_t readInt(std::string_view text, int width = 0);
// A real in the C locale as strtod reads it, at most `width` characters after the blanks when
// width > 0; false when no number stands there.
bool readReal(std::string_view text, double& value, int width = 0);

// ASCII case changes.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

// Case-blind comparison of ASCII texts.
bool equalsNoCase(std::string_view a, std::string_view b);

// The name of the current machine (8 significant characters) and its unit letter (machine
// record byte 16).
std::string currentMachineName();
char currentMachineUnit();
// NsNameEndsWithL of the current machine's model.
bool currentModelEndsWithL();

// The installed entry grid, or one that does nothing (current row 1, nothing highlighted).
EntryGrid& grid();

// Module state cleared by ResetWorkbenchEntryState.
void resetEditState();
void resetEditHistories();
void resetFileState();
void resetServices();
void resetOutsideLibraries();
void resetStagingState();
void resetNestingState();
void resetJobFiles();

} // namespace entry
