// The library's pending error and its report, and the numbered message texts of NSTERROR.MSG.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cstring>

using nsdata::state;

NsErrorRecord& NsLibraryError() {
    return state().error;
}

// Only one error can be pending, marked by a nonzero value, so an earlier one is reported before
// its fields are overwritten.
void NsSetPendingError(int code, int value) {
    if (state().error.value != 0)
        NsFlushPendingError();
    state().error.code = code;
    state().error.value = value;
}

// Reports whatever the record holds, without testing for a pending error; clearing only the value
// marks it as done, while the code stays readable.
int NsFlushPendingError() {
    NsErrorRecord& error = state().error;
    const int result = NsDispErrorSub(error.code, error.value, error.third);
    error.value = 0;
    return result;
}

int NsReportPendingError() {
    return NsFlushPendingError();
}

int NsReportError(int code, int value) {
    NsSetPendingError(code, value);
    return NsFlushPendingError();
}

// Returns the number itself on success, -1 for a number below 1, and otherwise the lookup's
// result, with the buffer left empty.
int NsGetMessageText(char* out, std::size_t capacity, int number) {
    if (out && capacity > 0)
        out[0] = '\0';
    if (number <= 0)
        return -1;
    std::string path = NsTablePath(NsPath::NSTERROR_MSG);
    if (path.empty())
        NsMakeBinPath("NSTERROR.MSG", path);
    std::string text;
    const int result = notice::lookupMessage(path, number, text);
    if (result != number)
        return result;
    if (out && capacity > 0) {
        // One byte is kept for the terminator: capacity 4 turns "ERROR" into "ERR".
        const std::size_t n = std::min(text.size(), capacity - 1);
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return number;
}
