// Messages of the library and the interpreter's error report with its text file GCODE.ERR.
#include "ncshape/core/ncshapecore.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// GCODE.ERR: record n at 81 n, a length byte and at most 80 characters.
constexpr long kErrRecordSize = 81;
constexpr int kErrTextLimit = 80;

// Both arguments are passed whatever the text, so `fmt` must take a %s first and a %d second. A
// result longer than 511 characters is cut.
std::string format(const char* fmt, const std::string& a, int n) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, a.c_str(), n);
    return buffer;
}

} // namespace

void NcShowBox(std::string_view text) {
    notice::messageBox(text, "NcShapeLib", notice::Buttons::Ok, notice::Icon::Error);
}

void NcInternalError(int code) {
    NcShowBox("Internal Error - " + std::to_string(code));
}

void NcFileMessage(std::string_view text, std::string_view path) {
    NcShowBox(std::string(text) + " " + std::string(path));
}

// Each failure comes back as a message in place of the record's text, so the caller can't tell the
// two apart. A file that won't open also raises a message box.
std::string NcErrorTextFrom(const std::string& path, int code) {
    if (code < 0)
        return "Unknown error no. " + std::to_string(code);
    if (path.empty())
        return "Error file not specified";
    FILE* file = textfile::open(path, "rb");
    if (!file) {
        NcFileMessage("Fail to open", path);
        return format("'%s' not found. Error %d.", path, code);
    }
    std::string text;
    int length = -1;
    // Code 339 seeks to byte 81 * 339 = 27459. Seeking beyond the end of a file can succeed, so a
    // code past the last record shows up as EOF from the read of the length byte.
    if (std::fseek(file, kErrRecordSize * code, SEEK_SET) == 0)
        length = std::fgetc(file);
    if (length == EOF || length < 0) {
        text = format("'%s'  Error %d out of range.", path, code);
    } else if (length == 0) {
        text = format("'%s' No text for Error %d", path, code);
    } else {
        // At most the record's 80 characters, and only the bytes the file holds.
        char bytes[kErrTextLimit];
        const std::size_t wanted = static_cast<std::size_t>(std::min(length, kErrTextLimit));
        text.assign(bytes, std::fread(bytes, 1, wanted, file));
    }
    std::fclose(file);
    return text;
}

std::string NcErrorText(int code) {
    const std::optional<std::string> root = NstRegi_getenv("KTV9R");
    if (!root)
        return "where is GCODE.ERR?";
    return NcErrorTextFrom(*root + "\\BIN\\GCODE.ERR", code);
}

// Ends the store with a class 50 record, raises the error flag and composes the message. With the
// store full the record is left out, but the flag and the text are still set.
void NcReportError(int code) {
    NcRunState& s = gNc;
    if (s.store.roomForError()) {
        CommandRecord& r = s.store.append();
        r.cls = 50;
        r.errorNo = static_cast<std::int16_t>(code);
        r.tool = static_cast<std::int16_t>(s.tool);
        r.line = s.lineNo;
        r.storedLine =
            s.callDepth > 0 ? s.calls[static_cast<std::size_t>(s.callDepth)].callerLine : 0;
    }
    s.error = true;
    // Works on a copy, because dropLineEnd changes its argument and `lineCopy` must stay as read.
    std::string line = s.lineCopy;
    textfile::dropLineEnd(line);
    char head[64];
    std::snprintf(head, sizeof head, " (%d) \n", code);
    char number[32];
    std::snprintf(number, sizeof number, " \n%d: ", static_cast<int>(s.lineNo));
    const std::string& program = gNcKeep.programName.empty() ? s.programPath : gNcKeep.programName;
    gNcKeep.errorText = NcErrorText(code) + head + program + number + line + " ";
}
