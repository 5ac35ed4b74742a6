// The machine/tool file of a part program as the file utilities and the extent lookup read it:
// the head, the machine record and the tool records, with the bytes that follow kept as they are.
#include "ncshape/core/ncshapecore.h"

#include "platform/textfile/textfile.h"

#include <cstdio>
#include <cstring>

namespace {

void show(void (*sink)(const std::string&), const char* format, std::string_view path) {
    // Longer text is cut by snprintf, so a very long path shortens the message.
    char text[600];
    std::snprintf(text, sizeof text, format, std::string(path).c_str());
    sink(text);
}

} // namespace

bool NcReadToolFile(std::string_view path, NcToolFile& file,
                    void (*showMessage)(const std::string&)) {
    // Cleared first, so nothing of an earlier file survives. After a failure the parts read before
    // it stay filled; the tool records do not.
    file = NcToolFile{};
    if (!textfile::readAll(path, file.bytes)) {
        show(showMessage, "open error \n%s", path);
        return false;
    }
    const std::size_t headEnd = sizeof(NsGmtHead), machineEnd = headEnd + sizeof(_machine);
    // Each part's size is checked before its copy, since the bytes may end anywhere.
    if (file.bytes.size() < headEnd) {
        show(showMessage, "read error (HEADER_DS_SIZE)\n%s", path);
        return false;
    }
    std::memcpy(&file.head, file.bytes.data(), headEnd);
    if (file.bytes.size() < machineEnd) {
        show(showMessage, "read error (MACHINE_DS_SIZE)\n%s", path);
        return false;
    }
    std::memcpy(&file.machine, file.bytes.data() + headEnd, sizeof(_machine));
    const int count = file.head.tool_count;
    // The negative test must come first: cast to size_t, a negative count would turn into a huge
    // size.
    if (count < 0 || count > kNsToolTableSize ||
        file.bytes.size() < machineEnd + sizeof(_tools) * static_cast<std::size_t>(count)) {
        show(showMessage, "read error (TOOLS_DS_SIZE)\n%s", path);
        return false;
    }
    file.tools.resize(static_cast<std::size_t>(count));
    if (count > 0)
        std::memcpy(file.tools.data(), file.bytes.data() + machineEnd,
                    sizeof(_tools) * static_cast<std::size_t>(count));
    return true;
}

std::string NcToolFileBytes(const NcToolFile& file, std::size_t oldToolCount) {
    const std::size_t machineEnd = sizeof(NsGmtHead) + sizeof(_machine);
    // `oldToolCount` must be the count at reading time, because it locates the bytes behind the
    // records. If 10 tools were read and 8 remain, the head says 8 and the rest is still copied
    // from behind the tenth old record.
    const std::size_t restAt = machineEnd + sizeof(_tools) * oldToolCount;
    NsGmtHead head = file.head;
    head.tool_count = static_cast<std::int16_t>(file.tools.size());
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    bytes.append(reinterpret_cast<const char*>(&file.machine), sizeof file.machine);
    if (!file.tools.empty())
        bytes.append(reinterpret_cast<const char*>(file.tools.data()),
                     sizeof(_tools) * file.tools.size());
    // The guard is needed because append throws when its start lies past the end of the source.
    if (restAt < file.bytes.size())
        bytes.append(file.bytes, restAt, std::string::npos);
    return bytes;
}
