// The tool parameter files .TL1 and .TL3 of a machine: record search by material and thickness,
// and the three tool parameter tables handed to the automatic tooling library.
#include "datalib/nsinternal.h"

#include "platform/nstnotice/nstnotice.h"
#include "platform/nstsettings/nstsettings.h"
#include "platform/textfile/textfile.h"

#include <cstring>
#include <string>

namespace {

// The two parts are joined without a separator, so callers start `what` with a blank: "TL1" and "
// file open error" give "TL1 file open error".
void showTlError(const char* kind, const char* what) {
    std::string text = kind;
    text += what;
    disp_error(text.c_str());
}

// The search shared by both file kinds: `kind` is "TL1" or "TL3"; `record` has `size` bytes and
// begins with the thickness.
int findRecord(std::string_view path, std::string_view material, std::int32_t thickness,
               const char* kind, void* record, std::size_t size) {
    FILE* stream = textfile::open(path, "rb");
    if (!stream) {
        showTlError(kind, " file open error");
        return 0;
    }
    // Closes the stream on every return from here on; it may only be built after the null test
    // above.
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{stream};

    NsTlHead head;
    if (!nsdata::readExact(stream, &head, sizeof head)) {
        showTlError(kind, " file header read error");
        return 0;
    }
    // The offsets below come from the struct sizes, so a file of another version is refused
    // instead of being read with the wrong layout.
    if (head.version != kNsTlVersion) {
        std::string text = "Unknown version of ";
        text += kind;
        text += " file";
        disp_error(text.c_str());
        return 0;
    }
    const int materials = head.material_count;
    NsTlMaterial entry;
    bool found = false;
    // The loop stops at the first match, which leaves that material in `entry`; a count of zero or
    // less leaves `found` false.
    for (int i = 0; i < materials && !found; ++i) {
        if (!nsdata::readExact(stream, &entry, sizeof entry)) {
            showTlError(kind, " file material read error");
            return 0;
        }
        found = nsdata::equalsNoCase(nsfield::text(entry.material), material);
    }
    if (!found)
        return 0;
    // first_record counts from the end of the whole material table: with 3 materials and
    // first_record 5 the search starts after the head, 3 entries and 5 records. The sum is kept in
    // long long so that a negative result can be tested before the seek.
    const long long offset = static_cast<long long>(sizeof(NsTlHead)) +
                             static_cast<long long>(sizeof(NsTlMaterial)) * materials +
                             static_cast<long long>(size) * entry.first_record;
    if (offset < 0 || std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) {
        showTlError(kind, " file seek error");
        return 0;
    }
    std::string buffer(size, '\0');
    const int records = entry.record_count;
    for (int k = 0; k < records; ++k) {
        if (!nsdata::readExact(stream, buffer.data(), size))
            continue; // a record that cannot be read is skipped
        std::int32_t recordThickness = 0;
        std::memcpy(&recordThickness, buffer.data(), sizeof recordThickness);
        // The thickness must match exactly, without tolerance. `record` is written only here, so
        // it keeps its old content when 0 is returned.
        if (recordThickness == thickness) {
            std::memcpy(record, buffer.data(), size);
            return 1;
        }
    }
    return 0;
}

} // namespace

int NsReadTl1Record(std::string_view path, std::string_view material, std::int32_t thickness,
                    NsTl1Record& record) {
    return findRecord(path, material, thickness, "TL1", &record, sizeof record);
}

int NsReadTl3Record(std::string_view path, std::string_view material, std::int32_t thickness,
                    NsTl3Record& record) {
    return findRecord(path, material, thickness, "TL3", &record, sizeof record);
}

// Returns 1 only when both files give a record for the material and thickness. On 0 the three
// tables stay zeroed, since they are filled after the last check.
int NsReadTlParameters(std::string_view material, double thickness, std::string_view machineName,
                       int laser, NsTlTableA& tableA, NsTlTableB& tableB, NsTlTableC& tableC) {
    std::memset(&tableA, 0, sizeof tableA);
    std::memset(&tableB, 0, sizeof tableB);
    std::memset(&tableC, 0, sizeof tableC);
    // Thousandths by adding 0.00055 and cutting off: 1.2 becomes 1200.55 and then 1200, 1.0005
    // becomes 1001.05 and then 1001.
    const std::int32_t t = static_cast<std::int32_t>((thickness + 0.00055) * 1000);

    std::string folder;
    if (!NstGetRegistryCharStrValue("File Path", laser ? "LASER" : "Save Punch KTV9R", folder))
        return 0;
    std::string base = folder;
    base += "\\PARAM\\";
    base += machineName;
    const std::string tl1Path = base + ".TL1";
    {
        // A machine without a .TL1 file ends here without the message that findRecord would show;
        // .TL3 is not probed, so its absence is reported.
        FILE* probe = textfile::open(tl1Path, "rb");
        if (!probe)
            return 0;
        std::fclose(probe);
    }
    NsTl1Record tl1;
    if (!NsReadTl1Record(tl1Path, material, t, tl1))
        return 0;
    NsTl3Record tl3;
    if (!NsReadTl3Record(base + ".TL3", material, t, tl3))
        return 0;

    // Rows 2 and 3 take the groups at 112 and 76: the reverse of their file order.
    constexpr int kGroupOfRow[6] = {0, 1, 3, 2, 4, 5};
    // Row 2 reads groups[3] and row 3 reads groups[2]. Values are held in thousandths, so 1500
    // gives 1.5; codes are copied unscaled.
    for (int row = 0; row < 6; ++row) {
        const NsTl3Group group = tl3.groups[kGroupOfRow[row]];
        for (int col = 0; col < 6; ++col) {
            const std::int32_t value = group.values[col];
            const std::int16_t code = group.codes[col];
            tableA.values[row][col] = value * 0.001;
            tableA.codes[row][col] = code;
        }
    }
    // These values are held in ten-thousandths, so 2500 gives 0.25; the numbers run from 201 to
    // 205.
    for (int i = 0; i < 5; ++i) {
        const std::int32_t first = tl1.table_b_first[i];
        const std::int32_t second = tl1.table_b_second[i];
        tableB.first[i] = first * 0.0001;
        tableB.numbers[i] = 201 + i;
        tableB.second[i] = second * 0.0001;
    }
    for (int i = 0; i < 10; ++i) {
        const std::int32_t value = tl1.table_c[i];
        tableC.values[i] = value * 0.0001;
    }
    return 1;
}
