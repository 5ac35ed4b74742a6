// The documents of the tool information dialogs without their windows: what the "Tool
// Information" dialog's buttons do (the used tools of one, all or the selected patterns shown by
// the tool-change component, the priority edit, the preparation of the Quadrant dialog) and the
// rows of the "Nested Parts List".
//
// "Selected" patterns are those whose box is checked in the pattern-choice grid (NsPtrnRecord
// present = 1). Messages go to the workbench's message box.
#pragma once

#include <string>
#include <vector>

// The version tag the tool-change component gets: "ver5.0" with the WKT tool change (NSTSETUP.DAT
// byte 239), else empty.
std::string ToolVersionTag();
// Whether the current machine's model (8 characters) is on the Kalder list.
int CurrentMachineIsKalder();

class ToolInformationDocument {
  public:
    // `pattern`: the dialog's pattern, from 0.
    explicit ToolInformationDocument(int pattern);
    int pattern() const { return pattern_; }

    // At least one pattern is selected: "&Selected", "&Priority" and "&Quadrant" are enabled at
    // opening only then.
    static bool anyPatternSelected();

    // "&One Pattern", "&All Pattern", "&Selected": the pattern marks, the nested quantities, the
    // used-tool list, then KWBUsedToolSP (parent `parent`) or "No Used Tool". "&Selected" without
    // a selected pattern shows "At least one pattern has to be selected".
    void showOnePattern(void* parent);
    void showAllPatterns(void* parent);
    void showSelectedPatterns(void* parent);
    // "&Priority": the used tools of the selected patterns handed to KWBToolPrioritySP; its answer
    // applied (ApplyToolPriorities).
    void editPriorities(void* parent);
    // "&Quadrant" up to the dialog: the quadrant and direction slots cleared, HITORDER.QUD read,
    // the used tools of the selected patterns. False (after "At least one pattern has to be
    // selected") when the Quadrant dialog is not to run.
    bool prepareQuadrant();

  private:
    // Marks the patterns (1 = taken into account) and computes the nested quantities of `kind`;
    // the used-tool list is then built. The result of BuildUsedToolList.
    int collect(int kind);
    void showUsedTools(void* parent);

    int pattern_;
};

// ---- the nested parts list ----------------------------------------------------------------

// The grid's columns: "No.", "File Name", "Parts No.", "Qnty", "Bin".
constexpr int kNestedPartsCols = 5;
extern const char* const kNestedPartsHeads[kNestedPartsCols];
extern const int kNestedPartsWidths[kNestedPartsCols]; // twips

class NestedPartsList {
  public:
    explicit NestedPartsList(int pattern) : pattern_(pattern) {}
    // The quantities of the dialog's pattern (kind 0), of all patterns (1) or of the selected
    // patterns (2), the used-tool list rebuilt with them, and the rows: one per part with a
    // nested quantity.
    void compute(int kind);
    // Rows of the grid with its head row: 11, or the quantity record count + 1 when there are more
    // than 10.
    int gridRows() const;
    int partCount() const { return static_cast<int>(parts_.size()); }
    // The text of a cell; `row` from 1 (row 0 is the head), empty past the parts.
    std::string cellText(int row, int col) const;

  private:
    int pattern_;
    int records_ = 0;
    std::vector<int> parts_; // indexes into NestedParts()
};

// The date and time of the day as the Quadrant list's print file shows them: "MM/DD/YY HH:MM:SS"
// (local time).
std::string QuadrantPrintDate();
