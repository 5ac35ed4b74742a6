// The whole part machine/tool file (.GMT/.LMT): read and written as one, so that the generators'
// copy and refresh never lose the entries and tail blocks after the tool records.
#include "datalib/nsinternal.h"

#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Closes the stream on each return of the two readers; after a failed open the pointer is null and
// nothing is closed.
struct StreamCloserGmtfile {
    FILE* stream;
    ~StreamCloserGmtfile() {
        if (stream)
            std::fclose(stream);
    }
};

} // namespace

// Reads head, machine, tools, entries and tail in file order and returns the first part that
// failed, or None. The parts read before it stay in out, so after a failure the counts in the head
// can differ from the vector sizes.
NsGmtPart NsReadGmtWhole(std::string_view path, NsGmtFile& out) {
    out = NsGmtFile{};
    StreamCloserGmtfile file{textfile::open(path, "rb")};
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
    // The count comes from the file, so it is checked before the resize: -1 cast to size_t would
    // ask for a huge vector. No read has failed here, so errno is set by hand.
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
    // Only a negative count is refused here, while NsReadGmtFull also refuses more than
    // kNsGmtEntryCapacity.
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
    // Read in units of one byte so that got tells an absent tail from a cut one: 0 bytes without a
    // stream error ends in None with hasTail false, a partial count ends in Tail.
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

// Writes the parts in the order NsReadGmtWhole reads them and returns 1, or 0 with errno set and
// the failed part in failedAt. The variable failed acts as a latch: once set, the remaining writes
// and the commit are skipped.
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
    // The counts are taken from the vectors, not from in.head: a head that says 5 with 3 tools in
    // the vector is stored with 3. For vectors over the limit the cast values are never written,
    // because failed is already set.
    NsGmtHead head;
    std::memcpy(&head, &in.head, sizeof head);
    head.tool_count = static_cast<std::int16_t>(in.tools.size());
    head.entry_count = static_cast<std::int16_t>(in.entries.size());
    textfile::Replacement file;
    // A size of 0 is skipped, so the possibly null data pointer of an empty vector is not handed
    // on.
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
    // A file that was read without a tail is written back without one.
    if (in.hasTail)
        write(NsGmtPart::Tail, &in.tail, sizeof in.tail);
    // A failed commit has no part of its own and is reported as Open.
    if (failed == NsGmtPart::None && !file.commit())
        failed = NsGmtPart::Open;
    if (failedAt)
        *failedAt = failed;
    if (failed != NsGmtPart::None) {
        // Saved because abandon may change errno before the caller reads it.
        const int err = errno;
        file.abandon();
        errno = err;
        return 0;
    }
    return 1;
}

// ---- the simulator's whole-file pair ----------------------------------------------------------

int NsReadGmtFull(std::string_view path, NsGmtHead* head, _machine* machine, _tools* tools,
                  NsGmtEntry* entries, NsGmtBlock1* block1, NsGmtBlock2* block2,
                  NsGmtBlock3* block3) {
    NsGmtHead localHead{};
    _machine localMachine{};
    NsGmtHead* h = head ? head : &localHead;
    _machine* m = machine ? machine : &localMachine;
    int result = 0;
    StreamCloserGmtfile file{textfile::open(path, "rb")};
    if (!file.stream) {
        NsSetPendingError(kNsErrReadGmt, kNsErrValue);
        return -1;
    }
    // A failed read here does not return at once, but result stays -1 and the blocks at the end
    // are then not read.
    if (!nsdata::readExact(file.stream, h, sizeof *h))
        result = -1;
    if (!nsdata::readExact(file.stream, m, sizeof *m))
        result = -1;
    const int n = h->tool_count;
    const int count = h->entry_count;
    // The callers' tables hold 99 tools and 64 entries: a head that declares more is broken.
    if (n < 0 || n > kNsToolTableSize || count < 0 || count > kNsGmtEntryCapacity) {
        NsSetPendingError(kNsErrReadGmt, kNsErrValue);
        return -1;
    }
    if (tools && n > 0) {
        // Counts whole records, so a short table keeps what was read: with 10 declared and 7
        // present, the rule is applied to 7 tools and the result is -1.
        const std::size_t got =
            std::fread(tools, sizeof(_tools), static_cast<std::size_t>(n), file.stream);
        if (got != static_cast<std::size_t>(n))
            result = -1;
        NsApplyAutoIndexRule(*m, tools, static_cast<int>(got));
    }
    if (entries && count > 0) {
        // An absolute position, because the tool records were not read past when the caller gave
        // no tools table.
        const long at = kNsGmtToolsAt + static_cast<long>(sizeof(_tools)) * n;
        if (std::fseek(file.stream, at, SEEK_SET) != 0 ||
            !nsdata::readExact(file.stream, entries, sizeof(NsGmtEntry) * count))
            result = -1;
    }
    if (result == 0) {
        // Each block lies at its place after the entries; reading stops at the first one the file
        // does not hold whole, and a block is only copied out once it was read whole.
        const long blocksAt = kNsGmtToolsAt + static_cast<long>(sizeof(_tools)) * n +
                              static_cast<long>(sizeof(NsGmtEntry)) * count;
        struct Block {
            // Null when the caller does not want the block; it is still read, to prove that it is
            // whole before moving to the next.
            void* out;
            std::size_t size;
        };
        const Block blocks[] = {{block1, sizeof(NsGmtBlock1)},
                                {block2, sizeof(NsGmtBlock2)},
                                {block3, sizeof(NsGmtBlock3)}};
        long at = blocksAt;
        for (const Block& b : blocks) {
            // Sized for NsGmtBlock1 but used for all three, so the other two blocks must not
            // become larger than it.
            unsigned char bytes[sizeof(NsGmtBlock1)];
            // A block that is not there is no error: result stays 0 and the caller's struct keeps
            // what it held.
            if (std::fseek(file.stream, at, SEEK_SET) != 0 ||
                std::fread(bytes, 1, b.size, file.stream) != b.size)
                break;
            if (b.out)
                std::memcpy(b.out, bytes, b.size);
            at += static_cast<long>(b.size);
        }
    }
    if (result != 0)
        NsSetPendingError(kNsErrReadGmt, kNsErrValue);
    return result;
}

// Returns 0 or -1, unlike the 1 and 0 of NsWriteGmtWhole, and sets no pending error. The counts
// come from the head, so the tables must hold at least that many records.
int NsWriteGmtFull(std::string_view path, const NsGmtHead* head, const _machine* machine,
                   const _tools* tools, const NsGmtEntry* entries, const NsGmtBlock1* block1,
                   const NsGmtBlock2* block2, const NsGmtBlock3* block3) {
    if (!head || !machine)
        return -1;
    const int n = head->tool_count;
    const int count = head->entry_count;
    if (n < 0 || n > kNsToolTableSize || count < 0 || count > kNsGmtEntryCapacity ||
        (n > 0 && !tools) || (count > 0 && !entries))
        return -1;
    textfile::Replacement file;
    if (!file.begin(path, "wb"))
        return -1;
    bool ok = nsdata::writeExact(file.file(), head, sizeof *head) &&
              nsdata::writeExact(file.file(), machine, sizeof *machine) &&
              (n == 0 || nsdata::writeExact(file.file(), tools, sizeof(_tools) * n)) &&
              (count == 0 || nsdata::writeExact(file.file(), entries, sizeof(NsGmtEntry) * count));
    // Blocks up to the last one given; a block left out before it is written as zeros.
    const NsGmtBlock1 zero1{};
    const NsGmtBlock2 zero2{};
    const NsGmtBlock3 zero3{};
    // With only block3 given, last is 2 and two zero blocks go before it, which keeps it at the
    // place where NsReadGmtFull looks. With none given, last stays -1 and nothing is added.
    const void* given[] = {block1, block2, block3};
    const void* zeros[] = {&zero1, &zero2, &zero3};
    const std::size_t sizes[] = {sizeof zero1, sizeof zero2, sizeof zero3};
    int last = -1;
    for (int k = 0; k < 3; ++k)
        if (given[k])
            last = k;
    for (int k = 0; ok && k <= last; ++k)
        ok = nsdata::writeExact(file.file(), given[k] ? given[k] : zeros[k], sizes[k]);
    if (!ok || !file.commit()) {
        file.abandon();
        return -1;
    }
    return 0;
}
