// The blank-sheet selection's document: the whole stock list STOCKENROLL.DAT in file order, the
// rows shown for the current material and thickness, the sheet values of Add and Edit, the checks
// of OK and the rewrite of the file. No window here; the dialog shows what this class decides.
#pragma once

#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stockpick {

// What the blank-sheet selection needs of the current machine (NST.PR) and the configuration.
struct MachineFacts {
    std::string material;        // the NST.PR head's material, in capitals
    std::int32_t thickness = 0;  // the head's thickness, thousandths
    std::int32_t sizeY = 0;      // the machine record's table size in Y, thousandths
    bool modelEndsWithL = false; // the machine model ends in "L"
    bool blankNesting = false;   // head byte 13 = 1
    std::int32_t tableY = 0;     // configuration: shear-line table size in Y
    int nestType = 0;            // configuration: 1 shear line
    int legacyFlags = 0;         // configuration: the whole byte 253
};

// Reads NST.PR through the data library into the library's current machine; 1 or 0 as the
// reader (the pending error stays pending).
int ReadCurrentMachine();
// The facts of the machine and configuration last read by the data library.
MachineFacts CurrentMachineFacts();

// One sheet as the sheet dialog edits it.
struct SheetValues {
    std::string material;
    std::string thicknessText; // "%.3f" of the thickness
    double x = 0;
    double y = 0;
    double trim = 0;
    int quantity = 1;
    int shelf = 0;
    std::string materialId;
};

// The Y-size limit of OK in thousandths: the machine's Y size on an L machine; during a
// blank-sheet nesting run the shear-line table's; otherwise the machine's, or the shear-line
// table's when that is smaller, the nest type is the shear line and the legacy byte is 0.
std::int32_t YSizeLimit(const MachineFacts& machine);

// The real of a length shown in the list: up to three decimals, no leading or trailing zeros,
// the point always (the column format "####.###": 1.6 -> "1.6", 3000 -> "3000.", 0.5 -> ".5").
std::string FormatSheetReal(double value);

class StockList {
  public:
    enum class Load {
        Loaded,  // the list is read (possibly empty)
        Missing, // no readable file: the data library's message was shown; the list is empty
        Broken,  // the file holds a count that cannot be right, or a record could not be read:
                 // the message was shown and the dialog must end without writing
        NoMemory // the records did not fit into memory: "Insufficient memory" was shown
    };

    // Reads STOCKENROLL.DAT (path of the data library's table) and picks the rows of the
    // machine's material and thickness; the selected flag of every other record is cleared.
    Load load(const MachineFacts& machine);

    std::size_t recordCount() const { return records_.size(); }
    const NsStockRecord& record(std::size_t index) const { return records_[index]; }
    // The shown rows in order: their record indices.
    const std::vector<std::size_t>& shown() const { return shown_; }

    // The sheet dialog's values for Add (the current material and thickness) and for the record
    // of a shown row.
    SheetValues newSheet(const MachineFacts& machine) const;

    // Appends the record of an added sheet (selected) and shows it; false after "Insufficient
    // memory". `row` receives the new shown row (from 0).
    bool add(const SheetValues& sheet, std::size_t& row);
    // Puts X, Y, trim, quantity, shelf and identifier into a record; material, thickness and the
    // selected flag stay.
    void edit(std::size_t recordIndex, const SheetValues& sheet);

    // The OK checks on the check states of the shown rows.
    enum class Verdict {
        Accept,
        NoneChecked,  // string 4
        OverLimit,    // string 7
        AskLargeSheet // string 8: a checked sheet is larger than the Y limit
    };
    static constexpr int kMaxChecked = 99;
    Verdict check(const std::vector<bool>& checked, const MachineFacts& machine) const;

    // Writes the check states into the selected flags of the shown records.
    void applySelection(const std::vector<bool>& checked);

    // Rewrites STOCKENROLL.DAT with every record, through a temporary file in its folder that
    // replaces the old one only when the count and all records are written. False after a
    // message ("Can't open stockenroll.dat for updating" when the file cannot be made); the old
    // file is then unchanged.
    // Another process may have written the list since load(): under the folder's update lock the
    // file is read again and merged with this list: records added meanwhile stay (before the ones
    // added here), a record changed meanwhile keeps that change unless it was edited or its check
    // state changed here (then this list's record wins).
    bool write(const std::string& caption) const;

    // Tests: allocations of more records than this fail as memory running out would.
    void setAllocationLimit(std::size_t records) { allocationLimit_ = records; }

  private:
    bool reserve(std::size_t records);
    // Reads every record of the file as it stands (the messages of load() on failure).
    Load readFile(std::vector<NsStockRecord>& out) const;
    std::vector<NsStockRecord> merged(const std::vector<NsStockRecord>& current) const;
    std::vector<NsStockRecord> records_;
    std::vector<std::size_t> shown_;
    std::vector<NsStockRecord> loaded_; // the records as the file held them at load()
    std::vector<bool> touched_;         // per loaded record: edited or its check state changed
    std::size_t allocationLimit_ = static_cast<std::size_t>(-1);
};

// The dialog's texts.
extern const char* const kCaption;           // string 1
extern const char* const kHelpLine;          // string 2
extern const char* const kConfirmCancel;     // string 3
extern const char* const kSelectASheet;      // string 4
extern const char* const kCannotUpdate;      // string 5
extern const char* const kOverLimit;         // string 7
extern const char* const kLargerThanMachine; // string 8
extern const char* const kSelectSingleLine;  // string 9
extern const char* const kAddTitle;          // string 10
extern const char* const kEditTitle;         // string 11

} // namespace stockpick
