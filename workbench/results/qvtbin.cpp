// The bin files of the bin-sorting unloader: records, conversion, save, load, purge.
#include "workbench/results/qvtbin.h"

#include "workbench/results/resultsinternal.h"

#include "datalib/nsdata.h"
#include "datalib/nsfield.h"
#include "datalib/nsformat.h"
#include "platform/textfile/textfile.h"
#include "platform/winpath/winpath.h"
#include "workbench/entry/partsdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string dataFileQvt(const char* name) {
    // The folder set's FMS_DATA (the installation's data folder by default).
    std::string path;
    NsMakeDataPath(name, path);
    return path;
}

// Writes a counted binary file whole (the old file stays when it fails).
template <typename Record>
bool writeCountedQvt(const std::string& path, const Record* records, int count) {
    textfile::Replacement r;
    if (!r.begin(path, "wb"))
        return false;
    // The header is two bytes, so the count has to fit in 16 bits. Record lists that come from
    // ReadQvtBin2File hold at most kQvtRecordsMax (600) entries and fit.
    const std::int16_t n = static_cast<std::int16_t>(count);
    if (std::fwrite(&n, sizeof n, 1, r.file()) != 1)
        return false;
    // An empty file is just the count. The clear functions pass a null pointer with count 0, so
    // the record write has to be skipped then.
    if (count > 0 && std::fwrite(records, sizeof(Record), static_cast<std::size_t>(count),
                                 r.file()) != static_cast<std::size_t>(count))
        return false;
    return r.commit();
}

// Clamps before narrowing, so 40000 becomes 32767 instead of wrapping to a negative number, and a
// negative share becomes 0.
std::int16_t shortQuantity(int n) {
    // A slot holds 16 bits: a larger share is held at the field's end.
    return static_cast<std::int16_t>(std::clamp(n, 0, 32767));
}

// The record's slots share `quantity`; with `bins` (not null) the slots take those bin numbers.
void shareQuantity(QvtBin2Record& r, int j, int quantity, const std::vector<std::int16_t>* bins) {
    // Every slot is visited so that those from j on are zeroed and no bin of a longer former list
    // stays behind. Quantity 10 over 3 bins gives 4, 3, 3: 10 / 3 is 3 and the remainder 1 goes to
    // the first slot. With j 0 the division is never reached. The put counter of a used slot is
    // left as it was.
    for (int k = 0; k < kQvtSlots; ++k) {
        QvtBinSlot& s = r.slots[k];
        if (k < j) {
            if (bins)
                s.bin = (*bins)[static_cast<std::size_t>(k)];
            s.quantity = shortQuantity(quantity / j + (k < quantity % j ? 1 : 0));
        } else {
            s = QvtBinSlot{};
        }
    }
    r.bin_count = static_cast<std::int16_t>(j);
}

std::string recordName(const QvtBin2Record& r) {
    return std::string(nsfield::text(r.name));
}

} // namespace

void SetQvtBinName(QvtBin2Record& record, std::string_view name) {
    // Zeroing the whole field first supplies the terminator, since at most 255 bytes are copied
    // after it, and leaves nothing of a longer former name.
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name.data(), std::min(name.size(), sizeof record.name - 1));
}

std::string QvtBin2Path() {
    return dataFileQvt("qvtbin2.dat");
}

std::string QvtBinPath() {
    return dataFileQvt("qvtbin.dat");
}

std::string MultiBinPath() {
    return dataFileQvt("multibin.dat");
}

bool QvtBinFilesInUse() {
    const NsSetupRecord& c = NsConfiguration();
    return c.nest_type == 2 && c.unloader == 2;
}

void CreateQvtBinFiles() {
    // Each file is tested on its own, so an existing one keeps its records. ClearQvtBinFile writes
    // nothing while the bin files are not in use, so qvtbin.dat can still be missing afterwards.
    if (!winpath::exists(QvtBin2Path()))
        ClearQvtBin2File();
    if (!winpath::exists(QvtBinPath()))
        ClearQvtBinFile();
}

int ClearQvtBin2File() {
    return writeCountedQvt<QvtBin2Record>(QvtBin2Path(), nullptr, 0) ? 1 : 0;
}

int ClearQvtBinFile() {
    // Having nothing to do counts as success, so 1 here does not mean that the file exists.
    if (!QvtBinFilesInUse())
        return 1;
    return writeCountedQvt<QvtBinShortRecord>(QvtBinPath(), nullptr, 0) ? 1 : 0;
}

int WriteQvtBin2File(const QvtBin2Record* records, int count) {
    return writeCountedQvt(QvtBin2Path(), records, count) ? 1 : 0;
}

bool ReadQvtBin2File(std::vector<QvtBin2Record>& records, bool* missing) {
    records.clear();
    std::string bytes;
    const std::string path = QvtBin2Path();
    // Taken before the read, so that a caller can tell a missing file, which may be created, from
    // a broken one, which must be left alone.
    if (missing)
        *missing = !winpath::exists(path);
    if (!textfile::readAll(path, bytes))
        return false;
    // The start value -1 makes a file shorter than the two count bytes fail the range check below.
    std::int16_t count = -1;
    if (bytes.size() >= sizeof count)
        std::memcpy(&count, bytes.data(), sizeof count);
    // The size must match exactly: 2 records need 2 + 2 * 380 = 762 bytes. A shorter or a longer
    // file is refused.
    if (count < 0 || count > kQvtRecordsMax ||
        bytes.size() != sizeof count + sizeof(QvtBin2Record) * static_cast<std::size_t>(count))
        return false;
    records.resize(static_cast<std::size_t>(count));
    if (count > 0)
        std::memcpy(records.data(), bytes.data() + sizeof count,
                    sizeof(QvtBin2Record) * records.size());
    // Other code uses bin_count as a bound for the slots array, so one record out of range rejects
    // the whole file and the caller gets an empty list.
    for (const QvtBin2Record& r : records)
        if (r.bin_count < 0 || r.bin_count > kQvtSlots) {
            records.clear();
            return false;
        }
    return true;
}

int ConvertQvtBinFile() {
    std::vector<QvtBin2Record> full;
    if (!ReadQvtBin2File(full))
        return 1;
    std::vector<QvtBinShortRecord> compact(full.size());
    for (std::size_t i = 0; i < full.size(); ++i) {
        QvtBinShortRecord& c = compact[i];
        // Clears the reserved byte too, as the copies below do not touch it.
        c = QvtBinShortRecord{};
        c.order_number = full[i].order_number;
        // Takes the size of the short field: nine bytes, without a terminator when the name is
        // longer. Code reading this field must not treat it as a C string.
        std::memcpy(c.name, full[i].name, sizeof c.name);
        c.bin_count = full[i].bin_count;
        std::memcpy(c.slots, full[i].slots, sizeof c.slots);
    }
    writeCountedQvt(QvtBinPath(), compact.data(), static_cast<int>(compact.size()));
    return 1;
}

// One list for the whole program: NsBinLoadData2 fills it and SaveQvtBinRecord reads it. Returning
// a reference to the array keeps its length known to callers.
std::int16_t (&QvtBinList())[kQvtSlots] {
    static std::int16_t list[kQvtSlots] = {};
    return list;
}

int SaveQvtBinRecord(std::string_view name, int orderNumber, int quantity, int keepBins) {
    std::vector<QvtBin2Record> records;
    bool missing = false;
    if (!ReadQvtBin2File(records, &missing)) {
        if (!missing)
            return 0; // a broken file is not written over
        // The record is saved into new files rather than dropped.
        CreateQvtBinFiles();
        records.clear();
    }
    // Entries of 0 or below are dropped and the rest move together, so 5, 0, 7 is saved as 5, 7.
    // The list has kQvtSlots entries, so the result always fits a record.
    std::vector<std::int16_t> bins;
    for (std::int16_t b : QvtBinList())
        if (b > 0)
            bins.push_back(b);
    const auto found = std::find_if(records.begin(), records.end(), [&](const QvtBin2Record& r) {
        return results::equalsNoCase(recordName(r), name);
    });
    if (found != records.end()) {
        // With keepBins only the quantities are shared out anew over the record's stored bin
        // count; the null list leaves its bin numbers alone.
        const int j = keepBins ? found->bin_count : static_cast<int>(bins.size());
        found->order_number = static_cast<std::int16_t>(orderNumber);
        shareQuantity(*found, j, quantity, keepBins ? nullptr : &bins);
    } else {
        // A part without a record has no bins to keep. This is a success, so InitialQvtBin can
        // call it for every regular part without an error message.
        if (keepBins)
            return 1;
        // ReadQvtBin2File refuses a file with more records than this, so one more would make the
        // whole file unreadable.
        if (static_cast<int>(records.size()) >= kQvtRecordsMax)
            return 0;
        QvtBin2Record r{};
        SetQvtBinName(r, name);
        r.order_number = static_cast<std::int16_t>(orderNumber);
        shareQuantity(r, static_cast<int>(bins.size()), quantity, &bins);
        records.push_back(r);
    }
    return WriteQvtBin2File(records.data(), static_cast<int>(records.size()));
}

int NsBinLoadData2(std::string_view name) {
    if (!winpath::exists(QvtBin2Path())) {
        results::message("NsBinLoadData2 - open BIN data file error");
        return 0;
    }
    // Cleared only once the file is known to exist: a missing file leaves the former list in
    // place, while a broken file or an unknown part leaves it all zero.
    std::int16_t(&list)[kQvtSlots] = QvtBinList();
    std::fill(std::begin(list), std::end(list), std::int16_t{0});
    std::vector<QvtBin2Record> records;
    if (!ReadQvtBin2File(records))
        return 0;
    for (const QvtBin2Record& r : records) {
        if (!results::equalsNoCase(recordName(r), name))
            continue;
        // The first slot without a positive bin number ends the list, which works because
        // shareQuantity packs the used slots at the front.
        for (int k = 0; k < kQvtSlots && r.slots[k].bin > 0; ++k)
            list[k] = r.slots[k].bin;
        break;
    }
    return 1;
}

bool QvtPartName(std::string_view partPath, std::string& name) {
    // The colon counts only when there is no backslash, so "C:PART" gives "PART". A path ending in
    // the separator gives an empty name and still true; on false the name is not changed.
    std::size_t at = partPath.rfind('\\');
    if (at == std::string_view::npos)
        at = partPath.rfind(':');
    if (at == std::string_view::npos)
        return false;
    name = std::string(partPath.substr(at + 1));
    return true;
}

void PurgeQvtBinRecords() {
    std::vector<QvtBin2Record> records;
    if (!ReadQvtBin2File(records))
        return;
    const PartsTable& parts = RegularParts();
    std::vector<std::string> names;
    for (int i = 0; i < parts.count; ++i) {
        const std::string_view path = nsfield::text(parts[i].part_path);
        std::string name;
        if (!QvtPartName(path, name)) {
            results::message(
                NsFormat("Internal Error !\nInitialQvtBin\n%s", std::string(path).c_str()));
            name.clear();
        }
        // A name is stored even for a path that failed, as an empty string, because the index in
        // this list has to stay the part's index in the regular list.
        names.push_back(name);
    }
    std::vector<QvtBin2Record> kept;
    for (QvtBin2Record r : records) {
        const std::string name = recordName(r);
        const auto at = std::find_if(names.begin(), names.end(), [&](const std::string& n) {
            return !n.empty() && results::equalsNoCase(n, name);
        });
        if (at == names.end())
            continue;
        // The order number is the 1-based position of the first part with this name: a match at
        // index 2 gives 3.
        r.order_number = static_cast<std::int16_t>(at - names.begin() + 1);
        for (int k = 0; k < r.bin_count; ++k)
            r.slots[k].put = 0;
        kept.push_back(r);
    }
    WriteQvtBin2File(kept.data(), static_cast<int>(kept.size()));
}

int InitialQvtBin() {
    const PartsTable& parts = RegularParts();
    for (int i = 0; i < parts.count; ++i) {
        const NsPartsRecord& r = parts[i].record;
        // More pieces nested than ordered leaves nothing to sort: 10 ordered and 12 nested gives
        // 0, not -2.
        const int quantity = std::max(0, r.quantity - r.nested);
        const std::string_view path = nsfield::text(parts[i].part_path);
        std::string name;
        if (!QvtPartName(path, name)) {
            results::message(
                NsFormat("Internal Error !\nInitialQvtBin\n%s", std::string(path).c_str()));
            // Stops at once, without the purge; the records of the parts before this one are
            // already saved.
            return 0;
        }
        if (!SaveQvtBinRecord(name, i + 1, quantity, 1))
            results::message("Error : can not save QVTBIN2.DAT");
    }
    // Runs last, over the updated file: it removes records whose part has left the list and resets
    // the put counters, which the saves above leave alone.
    PurgeQvtBinRecords();
    return 1;
}

void WriteMultiBinCount(int flag) {
    textfile::Replacement r;
    if (!r.begin(MultiBinPath(), "w"))
        return;
    std::fprintf(r.file(), "%d", flag);
    r.commit();
}
