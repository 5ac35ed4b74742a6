// The tool-angle turn of a part machine/tool file, shared by the shape library's export and the
// workbench's rotated copies of a part.
#include "datalib/nsmachine.h"

#include "platform/textfile/textfile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Adds a turn to the tool angles stored in a part's machine/tool file. NsTurnToolAngles loads the
// whole file, checks that head, machine record and the announced tools are all there, changes the
// tool records inside that buffer and writes the buffer back through textfile::Replacement.
// Failures return 0 and are reported through the show callback, which may be null.
void showPathToolangles(void (*show)(const std::string&), const char* format,
                        std::string_view path) {
    char text[600];
    std::snprintf(text, sizeof text, format, std::string(path).c_str());
    if (show)
        show(text);
}

bool isRoundToolangles(const _tools& t) {
    return std::toupper(static_cast<unsigned char>(t.shape[0])) == 'R' &&
           std::toupper(static_cast<unsigned char>(t.shape[1])) == 'O';
}

} // namespace

int NsTurnToolAngles(std::string_view path, int angle, void (*show)(const std::string& text)) {
    std::string bytes;
    if (!textfile::readAll(path, bytes)) {
        showPathToolangles(show, "open error \n%s", path);
        return 0;
    }
    const std::size_t headEnd = sizeof(NsGmtHead), machineEnd = headEnd + sizeof(_machine);
    if (bytes.size() < headEnd) {
        showPathToolangles(show, "read error (HEADER_DS_SIZE)\n%s", path);
        return 0;
    }
    if (bytes.size() < machineEnd) {
        showPathToolangles(show, "read error (MACHINE_DS_SIZE)\n%s", path);
        return 0;
    }
    NsGmtHead head;
    std::memcpy(&head, bytes.data(), sizeof head);
    const int count = head.tool_count;
    // The count comes from the file, so it is limited before it enters the size calculation; a
    // negative one would become huge as size_t. Extra bytes behind the tools are accepted and
    // written back unchanged.
    if (count < 0 || count > kNsToolTableSize ||
        bytes.size() < machineEnd + sizeof(_tools) * static_cast<std::size_t>(count)) {
        showPathToolangles(show, "read error (TOOLS_DS_SIZE)\n%s", path);
        return 0;
    }
    // Without tools the file is not rewritten.
    if (count == 0)
        return 1;
    for (int i = 0; i < count; ++i) {
        char* at = bytes.data() + machineEnd + sizeof(_tools) * static_cast<std::size_t>(i);
        _tools t;
        // The record is copied out and back because its place in the byte buffer need not be
        // aligned for _tools.
        std::memcpy(&t, at, sizeof t);
        if (t.auto_index == 'A' || isRoundToolangles(t))
            continue;
        // Angles are stored in thousandths, so a turn of 90 adds 90000. The product is formed in
        // 64 bits, and the sum is not reduced to one full turn: 300000 becomes 390000.
        t.angle = static_cast<std::int32_t>(t.angle + std::int64_t{angle} * 1000);
        std::memcpy(at, &t, sizeof t);
    }
    textfile::Replacement out;
    if (!out.begin(path, "wb")) {
        showPathToolangles(show, "open error: %s", path);
        return 0;
    }
    // A short write skips the commit, and either failure abandons the replacement.
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size() || !out.commit()) {
        out.abandon();
        showPathToolangles(show, "write error (used tool) : %s", path);
        return 0;
    }
    return 1;
}
