// The whole part machine/tool file (.GMT/.LMT): read and written as one, so that the generators'
// copy and refresh never lose the entries and tail blocks after the tool records.
#include "datalib/nsinternal.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

struct StreamCloser {
    FILE* stream;
    ~StreamCloser() {
        if (stream)
            std::fclose(stream);
    }
};

} // namespace

NsGmtPart NsReadGmtWhole(std::string_view path, NsGmtFile& out) {
    out = NsGmtFile{};
    StreamCloser file{textfile::open(path, "rb")};
    if (!file.stream)
        return NsGmtPart::Open;
    if (!nsdata::readExact(file.stream, &out.head, sizeof out.head)) {
        out.head = NsGmtHead{};
        return NsGmtPart::Head;
    }
    if (!nsdata::readExact(file.stream, &out.machine, sizeof out.machine)) {
        out.machine = _machine{};
        return NsGmtPart::Machine;
    }
    const int toolCount = out.head.tool_count;
    if (toolCount < 0 || toolCount > kNsToolTableSize) {
        errno = EINVAL;
        return NsGmtPart::Tools;
    }
    out.tools.resize(static_cast<std::size_t>(toolCount));
    if (toolCount > 0 &&
        !nsdata::readExact(file.stream, out.tools.data(), sizeof(_tools) * out.tools.size())) {
        out.tools.clear();
        return NsGmtPart::Tools;
    }
    const int entryCount = out.head.entry_count;
    if (entryCount < 0) {
        errno = EINVAL;
        return NsGmtPart::Entries;
    }
    out.entries.resize(static_cast<std::size_t>(entryCount));
    if (entryCount > 0 && !nsdata::readExact(file.stream, out.entries.data(),
                                             sizeof(NsGmtEntry) * out.entries.size())) {
        out.entries.clear();
        return NsGmtPart::Entries;
    }
    // No tail at all is a file of the converters; a tail cut short is a broken file.
    errno = 0;
    const std::size_t got = std::fread(&out.tail, 1, sizeof out.tail, file.stream);
    if (got == sizeof out.tail) {
        out.hasTail = true;
        return NsGmtPart::None;
    }
    const int err = nsdata::streamErrno(file.stream, errno);
    out.tail = NsGmtTail{};
    if (got == 0 && !std::ferror(file.stream))
        return NsGmtPart::None;
    errno = err;
    return NsGmtPart::Tail;
}

int NsWriteGmtWhole(std::string_view path, const NsGmtFile& in, NsGmtPart* failedAt) {
    NsGmtPart failed = NsGmtPart::None;
    if (in.tools.size() > static_cast<std::size_t>(kNsToolTableSize)) {
        failed = NsGmtPart::Tools;
        errno = EINVAL;
    } else if (in.entries.size() >
               static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
        failed = NsGmtPart::Entries;
        errno = EINVAL;
    }
    NsGmtHead head;
    std::memcpy(&head, &in.head, sizeof head);
    head.tool_count = static_cast<std::int16_t>(in.tools.size());
    head.entry_count = static_cast<std::int16_t>(in.entries.size());
    textfile::Replacement file;
    const auto write = [&](NsGmtPart part, const void* data, std::size_t size) {
        if (failed == NsGmtPart::None && size > 0 && !nsdata::writeExact(file.file(), data, size))
            failed = part;
    };
    if (failed == NsGmtPart::None && !file.begin(path, "wb"))
        failed = NsGmtPart::Open;
    write(NsGmtPart::Head, &head, sizeof head);
    write(NsGmtPart::Machine, &in.machine, sizeof in.machine);
    write(NsGmtPart::Tools, in.tools.data(), sizeof(_tools) * in.tools.size());
    write(NsGmtPart::Entries, in.entries.data(), sizeof(NsGmtEntry) * in.entries.size());
    if (in.hasTail)
        write(NsGmtPart::Tail, &in.tail, sizeof in.tail);
    if (failed == NsGmtPart::None && !file.commit())
        failed = NsGmtPart::Open;
    if (failedAt)
        *failedAt = failed;
    if (failed != NsGmtPart::None) {
        const int err = errno;
        file.abandon();
        errno = err;
        return 0;
    }
    return 1;
}
