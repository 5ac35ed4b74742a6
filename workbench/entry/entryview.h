// The parts-entry view without its window: the 17 columns of the entry grid, which of them are
// shown, the filling of the grid from the current table and the reading of a line back, the checks
// after a cell edit, the grid's keys and the F5 action, and the view's mode flags.
//
// The grid control is reached through EntryCells, which the window host implements on its grid and
// tests on a table in memory. The dialogs the checks open are virtual members with the answers of
// a workbench without windows; the questions of the entry modes are virtual too (tests answer
// them), asked through the message box.
#pragma once

#include "workbench/entry/entryedit.h"
#include "workbench/entry/partsdata.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- columns -----------------------------------------------------------------------------------

enum EntryColumn : int {
    kColNo = 0,
    kColFileName = 1,
    kColPartsNo = 2,
    kColQuantity = 3,
    kColJrw = 4,
    kColReserved = 5,
    kColNested = 6,
    kColUnloading = 7,
    kColSupport = 8,
    kColCommonCut = 9,
    kColBin = 10,
    kColPriority = 11,
    kColRotation = 12,
    kColSequence = 13,
    kColMaterial = 14,
    kColThickness = 15,
    kColMachine = 16,
};
constexpr int kEntryColumns = 17;
// The grid starts with 31 rows (the header and 30 lines) and grows to at most 601.
constexpr int kEntryStartRows = 31;
constexpr int kEntryMaxRows = kPartsTableSize + 1;

// The header texts and default widths (twips) of the columns.
const char* EntryColumnHeader(int col);
int EntryColumnDefaultWidth(int col);
// The grid's format line: the header texts joined by '|'.
std::string EntryGridFormat();

// The grid control as the view uses it: rows and columns from 0, row 0 the header, column 0 the
// row numbers.
class EntryCells {
  public:
    virtual ~EntryCells() = default;
    virtual int rows() const = 0;
    virtual void setRows(int rows) = 0;
    virtual std::string text(int row, int col) const = 0;
    virtual void setText(int row, int col, const std::string& text) = 0;
    virtual int colWidth(int col) const = 0;
    virtual void setColWidth(int col, int twips) = 0;
    virtual bool colHidden(int col) const = 0;
    virtual void setColHidden(int col, bool hidden) = 0;
    virtual void setColComboList(int col, const std::string& list) = 0;
    // The current cell.
    virtual int row() const = 0;
    virtual int col() const = 0;
    virtual void select(int row, int col) = 0;
    // Highlighted rows (grid rows, 1 = the first line).
    virtual std::vector<int> highlightedRows() const = 0;
    virtual void setRedraw(bool on) = 0;
};

// ---- the loader cell's quantities --------------------------------------------------------------

#pragma pack(push, 1)
// One line's entry of the JRW quantity table (16 bytes). The grid and the run's save and restore
// read the word at 4 two ways; both write the same value, so the readings agree.
struct JrwQuantityEntry {
    std::int32_t flag; // 0: the line has a JRW quantity
    union {
        std::int32_t keep;          // 4: nonzero while the line's quantities are kept over a run
        std::int32_t kept_quantity; // 4: the line's quantity kept over a run (a part to nest has
                                    //    one of at least 1, so it is nonzero while kept)
    };
    std::int32_t quantity; // 8: the JRW quantity
    std::int32_t nested;   // 12: the nested quantity kept with it
};
#pragma pack(pop)
static_assert(sizeof(JrwQuantityEntry) == 16);
NS_FIELD_AT(JrwQuantityEntry, kept_quantity, 4);
NS_FIELD_AT(JrwQuantityEntry, quantity, 8);

// The mode label while the loader cell's (JRW) nesting mode is on.
constexpr const char* kJrwModeLabel = "JRW Nesting Mode";

// ---- the view
// ------------------------------------------------------------------------------------

// The four unloading-layout flags of the view and its two entry modes.
struct EntryModeFlags {
    bool qvtLayoutDefined = false;
    bool jrwMode = false;
    bool layoutFromArchive = false;
    bool layoutDefined = false;
    bool groupMode = false;
};

// What the group manager mode keeps aside while it is on (groupmanager.h): the filler table and
// the storage database path stored before the mode.
struct GroupModeState {
    std::unique_ptr<PartsTable> keptFiller;
    std::string keptStoragePath;
};

// Which columns are shown and the "Rot" list, as the configuration and mode choose them.
struct EntryColumnChoice {
    std::array<bool, kEntryColumns> shown{};
    std::string rotationList; // "Y|N" or "Y|N|180"
};
// The choice for the current configuration, machine and nesting mode.
EntryColumnChoice ChooseEntryColumns();

class EntryView : public EntryGrid {
  public:
    EntryView();
    ~EntryView() override;
    EntryView(const EntryView&) = delete;
    EntryView& operator=(const EntryView&) = delete;

    // The grid; nullptr: none (then the view changes only the tables).
    void setCells(EntryCells* cells) { cells_ = cells; }
    EntryCells* cells() const { return cells_; }

    // ---- EntryGrid
    // -------------------------------------------------------------------------------
    int CurrentRow() override;
    std::vector<int> HighlightedLines() override;
    // 1 row, then 31 rows with every cell cleared and rows 1-30 numbered.
    void ResetEntryGrid() override;
    // The grid from the current table, (row, 1) the current cell.
    void FillEntryGrid(int row) override;

    // ---- grid
    // ------------------------------------------------------------------------------------ The
    // grid's columns, headers, widths (the kept ones unless width 0 is 0) and lists.
    void SetUpGrid();
    // The kept column widths (twips; width 0 of 0: the defaults).
    std::array<int, kEntryColumns>& keptWidths() { return keptWidths_; }
    // The widths of the grid's columns now (the nonzero ones replace the kept ones).
    void TakeColumnWidths();
    void ShowEntryColumns();
    void RefreshJrwColumn();
    // Record row - 1 from the cells of `row`.
    void ReadEntryLine(int row);
    // Line-edit step of the edit history around reading the line back, with the cell set to
    // `text`; 1.
    int EditEntryCell(int row, int col, const std::string& text);
    void SetEntryCell(int row, int col, const std::string& text);

    // ---- grid events
    // ----------------------------------------------------------------------------- A cell edit
    // begins: its text is kept for the check after it.
    void BeginEdit(int row, int col);
    // The check after a cell edit (the table of the column rules).
    void AfterEdit(int row, int col);
    // A key on the grid; `key` set to 0 when the grid must not act on it.
    void KeyDown(int& key, int shift);
    // F5 on the current cell (also the F5 button).
    void F5Action();

    // ---- state
    // -----------------------------------------------------------------------------------
    EntryModeFlags& modes() { return modes_; }
    GroupModeState& groupState() { return groupState_; }
    JrwQuantityEntry& jrw(int line) { return jrw_[static_cast<std::size_t>(line)]; }
    void clearJrwTable();
    // True when a regular line has a JRW quantity above 0: the loader cell has parts to take.
    bool HasJrwQuantity() const;
    // The regular lines were put in a new order (line k was line order[k]): their JRW entries
    // follow them.
    void ReorderJrwTable(const std::vector<int>& order);
    // Leaves the JRW nesting mode without asking: the flag cleared, the mode label emptied, the
    // JRW quantity table zeroed and the JRW column marked for a refresh.
    void ClearJrwMode();
    // The JRW column is refreshed before the next check after an edit.
    void requestJrwRefresh() { jrwRefresh_ = true; }
    bool materialChanged() const { return materialChanged_; }
    void setMaterialChanged(bool changed) { materialChanged_ = changed; }
    // The mode label (text 1125).
    const std::string& modeLabel() const { return modeLabel_; }
    virtual void SetModeLabel(const std::string& text) { modeLabel_ = text; }

    // The input folder made current and shown (text 1008); the current machine's name upper-cased
    // and shown (text 1009).
    virtual void ShowInputDirectory();
    virtual void ShowMachineName();
    const std::string& inputLabel() const { return inputLabel_; }
    const std::string& machineLabel() const { return machineLabel_; }
    // The tabs "Regular Parts" and " Filler Parts" (the window's own).
    virtual void InsertTabs() {}

    // ---- what the checks open (the answers until the dialogs exist)
    // ------------------------------ The Bin Size Select dialog: 1 with the chosen number's text, 0
    // on Cancel.
    virtual int RunBinSizeDialog(std::string& out, int changeMode);
    // The material dialog: 1 with the material and the thickness text ("%.3f"), 0 on Cancel.
    virtual int RunMaterialSelectDialog(std::string& material, std::string& thickness);
    // The bin dialog of the bin-sorting unloader for one line.
    virtual void RunQvtBinDialog(int row);
    // The questions of the group manager and JRW modes: 1 to go on, 0 to cancel. Each answers 1
    // while its mode is off; else Yes/No/Cancel "You're in Group Manager mode. ..." (or "... JRW
    // Nesting mode ..."): Yes leaves the mode (GroupManagerMode kind 2, ClearJrwMode) and goes on,
    // No goes on, Cancel cancels.
    virtual int AskLeaveGroupMode();
    virtual int AskLeaveJrwMode();
    // The Delete command (the Delete key): both questions, then with the KZ unloaders (4, 5) every
    // regular bin 0, the layout flags cleared and the layout file emptied; the highlighted lines
    // deleted.
    virtual void DeleteCommand();

  private:
    std::string cellText(int row, int col) const;
    void putCell(int row, int col, const std::string& text);
    void fillLine(int line);
    // The column's message, then the cell's text from before the edit.
    void refuse(int row, int col, const char* text);

    EntryCells* cells_ = nullptr;
    std::array<int, kEntryColumns> keptWidths_{};
    std::array<bool, kEntryColumns> shown_{};
    bool shownKnown_ = false;
    std::vector<JrwQuantityEntry> jrw_;
    EntryModeFlags modes_;
    GroupModeState groupState_;
    bool jrwRefresh_ = false;
    bool keyCheck_ = false;
    bool materialChanged_ = false;
    std::string editText_;
    std::string modeLabel_;
    std::string inputLabel_;
    std::string machineLabel_;
};

// The view installed as the entry grid (SetEntryGrid), or nullptr when the installed grid is no
// view (or none is installed).
EntryView* CurrentEntryView();

// Text helpers of the columns.
// The common-cut cell of a code: "Yes", "No", "X only", "Y only"; in shear-line nesting the
// pattern name of codes 1-8 ("No" for 0).
std::string CommonCutCellText(char code, bool shearLine);
// Digits only (an empty text passes) and within the int range; the value (0 for "").
bool ReadDigits(const std::string& text, std::int32_t& value);
