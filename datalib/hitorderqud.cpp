// HITORDER.QUD: reading, writing and the workbench's path of the per-tool sort settings.
#include "datalib/nshitorderqud.h"

#include "datalib/nsinternal.h"

#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cerrno>
#include <cstring>

// Loads the whole file and cuts the records out of memory. On a return of 0, opened, countRead and
// missingField tell how far it got, and the whole records before the cut stay in the list.
int NsReadHitOrderQud(std::string_view path, NsHitOrderQud& qud) {
    qud = NsHitOrderQud{};
    std::string bytes;
    if (!textfile::readAll(path, bytes))
        return 0;
    qud.opened = true;
    if (bytes.size() < sizeof qud.count)
        return 0;
    std::memcpy(&qud.count, bytes.data(), sizeof qud.count);
    qud.countRead = true;
    std::size_t at = sizeof qud.count;
    // A count of zero or less runs no pass and returns 1 with an empty list.
    for (int i = 0; i < qud.count; ++i) {
        const std::size_t left = bytes.size() - at;
        if (left < sizeof(NsHitOrderQudRecord)) {
            // The fields of the cut record that are missing: tool number (2 bytes), quadrant, HVS.
            qud.missingField = left < 2 ? 0 : left < 3 ? 1 : 2;
            return 0;
        }
        NsHitOrderQudRecord record;
        std::memcpy(&record, bytes.data() + at, sizeof record);
        qud.records.push_back(record);
        at += sizeof record;
    }
    return 1;
}

// The count is stored in 16 bits, hence the limit; a count of 0 writes a file that holds the count
// alone.
int NsWriteHitOrderQud(std::string_view path, const NsHitOrderQudRecord* records, int count) {
    if (count < 0 || count > INT16_MAX) {
        errno = EINVAL;
        return 0;
    }
    textfile::Replacement out;
    if (!out.begin(path, "wb"))
        return 0;
    const std::int16_t stored = static_cast<std::int16_t>(count);
    if (!nsdata::writeExact(out.file(), &stored, sizeof stored) ||
        (count > 0 && !nsdata::writeExact(out.file(), records,
                                          sizeof(NsHitOrderQudRecord) * std::size_t(count)))) {
        const int err = errno;
        out.abandon();
        errno = err;
        return 0;
    }
    return out.commit() ? 1 : 0;
}

// The first record wins if a tool is listed twice. The pointer leads into qud.records and is valid
// only while that vector is unchanged.
const NsHitOrderQudRecord* NsFindHitOrderQud(const NsHitOrderQud& qud, int tool) {
    for (const NsHitOrderQudRecord& record : qud.records)
        if (record.tool_no == tool)
            return &record;
    return nullptr;
}

void NsMakeHitOrderQudPath(std::string& out) {
    out = NstRegi_getenv("KTV9R").value_or("C:\\KTV9R");
    // Added only when missing, so "D:\X" and "D:\X\" both give "D:\X\PMET\HITORDER.QUD".
    if (out.empty() || out.back() != '\\')
        out += '\\';
    out += "PMET\\HITORDER.QUD";
}
