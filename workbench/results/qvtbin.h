// The bin files of the bin-sorting (QVT) unloader in FMS_DATA: qvtbin2.dat, the working file
// with the parts' full names, qvtbin.dat, its compact copy that the layout post-processor reads
// and updates, and multibin.dat, whether some part is spread over several bins. Used only for
// Shape nesting (nest type 2) with the QVT unloader (unloader type 2).
#pragma once

#include "datalib/nsrecords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kQvtSlots = 20;       // bin slots of a record
constexpr int kQvtRecordsMax = 600; // records of a bin file (one per regular part)

#pragma pack(push, 1)
// One bin of a part (6 bytes).
struct QvtBinSlot {
    std::int16_t bin;      // 0: bin number
    std::int16_t quantity; // 2: pieces for this bin
    std::int16_t put;      // 4: pieces already put into it (the post-processor's; 0 here)
};
// A record of qvtbin2.dat (380 bytes).
struct QvtBin2Record {
    std::int16_t order_number;   // 0: the part's 1-based position in the regular parts list
    char name[256];              // 2: the part's file name, NUL-terminated; the key (no case)
    std::int16_t bin_count;      // 258: bins in use
    QvtBinSlot slots[kQvtSlots]; // 260
};
// A record of qvtbin.dat (134 bytes).
struct QvtBinShortRecord {
    std::int16_t order_number;   // 0
    char name[9];                // 2: the first 9 bytes of the name, no terminating zero
    std::uint8_t reserved_11;    // 11: 0
    std::int16_t bin_count;      // 12
    QvtBinSlot slots[kQvtSlots]; // 14
};
#pragma pack(pop)
static_assert(sizeof(QvtBinSlot) == 6);
NS_FIELD_AT(QvtBinSlot, quantity, 2);
NS_FIELD_AT(QvtBinSlot, put, 4);
static_assert(sizeof(QvtBin2Record) == 380);
NS_FIELD_AT(QvtBin2Record, name, 2);
NS_FIELD_AT(QvtBin2Record, bin_count, 258);
NS_FIELD_AT(QvtBin2Record, slots, 260);
static_assert(sizeof(QvtBinShortRecord) == 134);
NS_FIELD_AT(QvtBinShortRecord, name, 2);
NS_FIELD_AT(QvtBinShortRecord, reserved_11, 11);
NS_FIELD_AT(QvtBinShortRecord, bin_count, 12);
NS_FIELD_AT(QvtBinShortRecord, slots, 14);

// The record's name (bounded, zero-padded; a longer name is cut at 255 bytes).
void SetQvtBinName(QvtBin2Record& record, std::string_view name);

// The files' paths in FMS_DATA.
std::string QvtBin2Path();
std::string QvtBinPath();
std::string MultiBinPath();

// True for nest type 2 with unloader type 2.
bool QvtBinFilesInUse();

// Creates qvtbin2.dat and qvtbin.dat where they are missing (count 0).
void CreateQvtBinFiles();
// qvtbin2.dat with count 0.
int ClearQvtBin2File();
// qvtbin.dat with count 0, only when the bin files are in use.
int ClearQvtBinFile();
// qvtbin2.dat: the count, then the records; 0 when it could not be written.
int WriteQvtBin2File(const QvtBin2Record* records, int count);
// qvtbin.dat rebuilt from qvtbin2.dat record by record; nothing when qvtbin2.dat cannot be read.
// 1.
int ConvertQvtBinFile();

// Reads every record of qvtbin2.dat: false for a missing file (`missing` set), and for a broken
// one (a count below 0 or above 600, a size that is not the count's, a record with more than 20
// bins in use), which is never read past.
bool ReadQvtBin2File(std::vector<QvtBin2Record>& records, bool* missing = nullptr);

// The bin list of the QVT Bin Number dialog: the bin numbers of the part shown (positive ones
// packed from the first entry).
std::int16_t (&QvtBinList())[kQvtSlots];

// Saves the part's record: its bins share `quantity` (quantity / bins each, the first
// quantity mod bins one more); with `keepBins` the record's own bins, else the bin list's. A part
// without a record gets one appended (not with `keepBins`). A missing file is created first.
// 1 saved, 0 error (a broken file is left as it is).
int SaveQvtBinRecord(std::string_view name, int orderNumber, int quantity, int keepBins);
// Loads the part's bin numbers into the bin list; 0 after "NsBinLoadData2 - open BIN data file
// error" or when the file is broken.
int NsBinLoadData2(std::string_view name);
// Drops the records of parts no longer in the regular list; the others get the part's position
// as order number and their put counters 0.
void PurgeQvtBinRecords();
// Every regular part's record updated with its remaining quantity, then the purge; 0 after
// "Internal Error !\nInitialQvtBin\n%s" for a part path without a folder.
int InitialQvtBin();
// multibin.dat: "%d" of the flag.
void WriteMultiBinCount(int flag);

// The part name of a regular part as the bin files key it: the text after the last backslash, or
// after the last colon without one; false when the path has neither.
bool QvtPartName(std::string_view partPath, std::string& name);
