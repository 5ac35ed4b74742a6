// Readers and the writer of the part machine/tool files, and the tool-change test.
#include "workbench/entry/gmtfile.h"

#include "workbench/entry/entryinternal.h"

#include "platform/textfile/textfile.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads and rewrites part machine/tool files, which hold a head, a machine record and then as many
// tool records as the head counts. readGmt returns the stage that failed, and its callers turn
// that into messages or a plain 0; HasToolChange reads just the head by itself. One process-wide
// set of buffers holds the part head, the part machine and the used tools, so a successful read
// replaces what an earlier one left, and the writer takes its tools from that same table.
struct Buffers {
    NsGmtHead head{};
    _machine machine{};
    UsedToolTable used{};
};

Buffers& buffers() {
    static Buffers instance;
    return instance;
}

template <class T> bool readRecord(FILE* f, T& record) {
    return std::fread(&record, sizeof record, 1, f) == 1;
}

enum class GmtRead { Ok, Open, Head, Machine, Tools, TooMany };

// Reads the head, the machine record and the tool records (count from the head) into the
// buffers given. A count above the used-tool table or below 0 is refused before anything is read
// into the table.
GmtRead readGmt(std::string_view path, NsGmtHead& head, _machine& machine, UsedToolTable* used) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return GmtRead::Open;
    GmtRead result = GmtRead::Ok;
    // Read into locals first, so a file that breaks off in the head or machine record leaves the
    // caller's buffers as they were.
    NsGmtHead h;
    _machine m;
    if (!readRecord(f, h)) {
        result = GmtRead::Head;
    } else if (!readRecord(f, m)) {
        result = GmtRead::Machine;
    } else if (used) {
        // Without a table the count is not looked at, so ReadGmtHead accepts a file whose tool
        // count is out of range.
        const int count = h.tool_count;
        if (count < 0) {
            result = GmtRead::Head;
        } else if (count > kNsToolTableSize) {
            result = GmtRead::TooMany;
        } else {
            // The table is changed only after all records arrived: if the head counts 10 and the
            // file holds 7, the old tools and count stay.
            _tools tools[kNsToolTableSize];
            if (count > 0 && std::fread(tools, sizeof(_tools), static_cast<std::size_t>(count),
                                        f) != static_cast<std::size_t>(count)) {
                result = GmtRead::Tools;
            } else {
                // Only the first `count` entries are replaced; those behind them keep their old
                // contents.
                std::memcpy(used->tools, tools, sizeof(_tools) * static_cast<std::size_t>(count));
                used->count = count;
            }
        }
    }
    std::fclose(f);
    // Head and machine are whole in these cases, so callers can name the count in a message or
    // show the version.
    if (result == GmtRead::Ok || result == GmtRead::Tools || result == GmtRead::TooMany) {
        std::memcpy(&head, &h, sizeof head);
        std::memcpy(&machine, &m, sizeof machine);
    }
    return result;
}

void showTooMany(std::string_view path, int count) {
    entry::messagef("Too many tools in the machine/tool file (%d, at most %d) : %.*s", count,
                    kNsToolTableSize, static_cast<int>(path.size()), path.data());
}

void showPathMessage(const char* text, std::string_view path) {
    entry::messagef("%s%.*s", text, static_cast<int>(path.size()), path.data());
}

} // namespace

NsGmtHead& PartHeadBuffer() {
    return buffers().head;
}

_machine& PartMachineBuffer() {
    return buffers().machine;
}

UsedToolTable& UsedTools() {
    return buffers().used;
}

// Assigns into the existing instance, so references handed out earlier stay valid and see the
// cleared records.
void ResetGmtBuffers() {
    buffers() = Buffers{};
}

int ReadGmtHead(std::string_view path) {
    return readGmt(path, PartHeadBuffer(), PartMachineBuffer(), nullptr) == GmtRead::Ok ? 1 : 0;
}

int LoadGmtHead(std::string_view path) {
    if (ReadGmtHead(path))
        return 1;
    entry::message("Internal Error\nReadGMTFile");
    return 0;
}

int ReadGmtUsedTools(std::string_view path, std::string& machineModel, std::string& versionText) {
    versionText.clear();
    // Local records keep the part head and machine buffers unchanged; only the used-tool table is
    // shared.
    NsGmtHead head;
    _machine machine;
    const GmtRead r = readGmt(path, head, machine, &UsedTools());
    if (r == GmtRead::TooMany)
        showTooMany(path, head.tool_count);
    if (r == GmtRead::Ok || r == GmtRead::Tools || r == GmtRead::TooMany) {
        versionText = nsfield::str(head.version);
        machineModel = nsfield::str(machine.model);
    }
    // A file with no tools gives 0 as well, though the two texts are filled.
    return r == GmtRead::Ok && UsedTools().count > 0 ? 1 : 0;
}

int ReadGmtToolList(std::string_view path) {
    NsGmtHead head;
    _machine machine;
    switch (readGmt(path, head, machine, &UsedTools())) {
    case GmtRead::Ok:
        // An empty tool list also gives 0; a failure differs by the message it shows.
        return UsedTools().count;
    case GmtRead::Open:
        showPathMessage("open error: ", path);
        return 0;
    case GmtRead::Head:
        showPathMessage("read error (header) : ", path);
        return 0;
    case GmtRead::Machine:
        showPathMessage("read error (machine) : ", path);
        return 0;
    case GmtRead::Tools:
        showPathMessage("read error (used tool) : ", path);
        return 0;
    case GmtRead::TooMany:
        showTooMany(path, head.tool_count);
        return 0;
    }
    return 0;
}

int WriteGmtToolList(std::string_view path) {
    // The file is read whole and replaced whole, so that a failed write keeps the old file.
    std::string bytes;
    if (!textfile::readAll(path, bytes)) {
        showPathMessage("open error: ", path);
        return 0;
    }
    NsGmtHead head;
    if (bytes.size() >= sizeof head)
        std::memcpy(&head, bytes.data(), sizeof head);
    if (bytes.size() < sizeof head || head.tool_count < 0) {
        showPathMessage("read error (header) : ", path);
        return 0;
    }
    if (bytes.size() < static_cast<std::size_t>(kNsGmtToolsAt)) {
        showPathMessage("read error (machine) : ", path);
        return 0;
    }
    // The count comes from the file's head, not from the table, so the table must already hold
    // that many tools for this file.
    const int count = head.tool_count;
    if (count > kNsToolTableSize) {
        showTooMany(path, count);
        return 0;
    }
    // The records follow the machine record directly; what lies after them stays.
    const std::size_t size = sizeof(_tools) * static_cast<std::size_t>(count);
    // A file cut short inside its tool records is lengthened; otherwise the size stays, and the
    // bytes after the records are written back as read.
    if (bytes.size() < kNsGmtToolsAt + size)
        bytes.resize(kNsGmtToolsAt + size);
    if (count > 0)
        std::memcpy(bytes.data() + kNsGmtToolsAt, UsedTools().tools, size);
    textfile::Replacement out;
    // A step that fails stops the ones after it, and only the commit puts the new file in place of
    // the old.
    bool ok = out.begin(path, "wb") &&
              std::fwrite(bytes.data(), 1, bytes.size(), out.file()) == bytes.size();
    ok = ok && out.commit();
    if (!ok) {
        out.abandon();
        showPathMessage("write error (used tool) : ", path);
        return 0;
    }
    return 1;
}

int HasToolChange(std::string_view path) {
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 0;
    NsGmtHead head;
    const bool read = readRecord(f, head);
    std::fclose(f);
    if (!read)
        return 0;
    // The field is viewed by length, so it needs no end mark; a head without this tag gives 0
    // whatever its flag says.
    const std::string_view version(head.version, 3);
    return entry::equalsNoCase(version, "ver") && head.tool_change == 1 ? 1 : 0;
}
