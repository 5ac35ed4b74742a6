// Private helpers shared by the sources of the data library: its process-wide state and the
// reporting of file errors. Not part of the public interface.
#pragma once

#include "datalib/nsdata.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace nsdata {

struct State {
    std::string folders[kNsFolderCount];
    std::string inpLast;
    std::string outLast;
    std::string paths[kNsPathCount];
    NsSetupRecord config{};
    std::string currentInput;
    std::string currentOutput;
    NsErrorRecord error;
    bool configErrorReturns = false;
    // The current machine (machine.cpp).
    NsNstPrHead machineHead{};
    _machine machineRecord{};
    _tools toolTable[kNsToolTableSize]{};
    NsOffsetData offsetData{};
    char machineName[9]{};
    std::uint8_t nestType = 0;
    std::uint8_t machineType = 0;
    std::uint8_t rectKind = 0;
};

State& state();

// Closes the text-list writers and clears the source item tables and the post-processor's
// settings (lists.cpp); part of NsResetLibraryState.
void resetListsAndHelpers();

// Equality of two texts without regard to case (file, material and tool names).
bool equalsNoCase(std::string_view a, std::string_view b);

// The C-locale text of an error number ("No such file or directory").
std::string systemErrorText(int err);

// Shows "<subject>: <system error text>" through disp_error; errno is kept.
void showFileError(std::string_view subject, int err);

// Closes a stream that was read or written; `err` is the first error so far (0 for none). True, or
// false after "<path>: <system error text>" of the first error, the close's if none came before.
bool closeReporting(FILE* stream, std::string_view path, int err);

// The error number of a failed or short fread/fwrite on `stream`: errno when the stream reports
// an error, ENODATA when the file simply ended too early.
int streamErrno(FILE* stream, int savedErrno);

// Reads / writes exactly `size` bytes; false with errno set (ENODATA at an early end of file).
bool readExact(FILE* stream, void* data, std::size_t size);
bool writeExact(FILE* stream, const void* data, std::size_t size);

// The size of an open file in bytes (the position is kept); -1 on failure.
long long fileSize(FILE* stream);

} // namespace nsdata
