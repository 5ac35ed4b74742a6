// The program's one state, its reset, the message helpers and the line builder.
#include "postpro/zonepost/zonepost.h"

#include "postpro/zonepost/division.h"
#include "postpro/zonepost/kzunload.h"

#include "platform/nstnotice/nstnotice.h"

#include <cstdarg>
#include <cstring>
#include <new>

namespace zonepost {

// Holds the state that the zonepost functions share and gives them the means to report errors and
// to build and read source lines. A line starts with its total length in byte 0, the skip value in
// byte 1 and the pattern code, followed by items that itemOf, hasItem and setItem find by code.
ZonePostState zp;

// The files are closed before the state is rebuilt, since their handles live in it and would be
// lost. Rebuilding in place keeps the address of zp.
void ResetZonePostState() {
    ResetDivisionState();
    ResetKzState();
    fnCloseAllStepFiles();
    if (zp.sortFile)
        std::fclose(zp.sortFile);
    zp.~ZonePostState();
    new (&zp) ZonePostState();
}

void zpMessage(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    disp_error(text);
}

void zpSystemError(const std::string& text, int err) {
    disp_error((text + ": " + std::strerror(err)).c_str());
}

SourceLine::SourceLine(int pattern, int skip) {
    bytes[0] = kNsSourceLineMin;
    bytes[1] = static_cast<unsigned char>(skip);
    nssource::setPatternCode(bytes, static_cast<std::int16_t>(pattern));
}

// An item takes 6 bytes, a 2-byte code and a 4-byte value; when it does not fit, the line stays
// unchanged.
bool SourceLine::add(int code, std::int32_t value) {
    const int at = bytes[0];
    if (at + 6 > kNsSourceLineMax)
        return false;
    const std::int16_t c = static_cast<std::int16_t>(code);
    std::memcpy(bytes + at, &c, sizeof c);
    std::memcpy(bytes + at + 2, &value, sizeof value);
    bytes[0] = static_cast<unsigned char>(at + 6);
    return true;
}

std::int32_t itemOf(const unsigned char* line, int code, std::int32_t fallback) {
    const int at = sFindSourceItem(line, code);
    return at < 0 ? fallback : nssource::itemValue(line, at);
}

bool hasItem(const unsigned char* line, int code) {
    return sFindSourceItem(line, code) >= 0;
}

bool setItem(unsigned char* line, int code, std::int32_t value) {
    const int at = sFindSourceItem(line, code);
    if (at < 0)
        return false;
    nssource::setItemValue(line, at, value);
    return true;
}

} // namespace zonepost
