// The pattern choice without its window: the document behind the "Choose Pattern" dialog. It
// works on the pattern table as NsPslInit left it and gives the grid's texts, the selection
// flags, the material usage, the enabling of the buttons, the rules of the two editable columns,
// what each button does and the checks of OK. The dialog (workbench/app) and the headless form
// that nestrun answers both drive it.
#pragma once

#include <string>
#include <vector>

struct PartsAngleEntry;

// Grid columns.
enum PatternColumn : int {
    kPcolNumber = 0,
    kPcolSelect = 1, // check box: the pattern goes on to post-processing
    kPcolName = 2,   // the output name (editable)
    kPcolShelf = 3,
    kPcolQuantity = 4,
    kPcolMaterial = 5,
    kPcolThickness = 6,
    kPcolSizeX = 7,
    kPcolSizeY = 8,
    kPcolTrim = 9,
    kPcolRatio = 10,
};
constexpr int kPatternGridCols = 11;
// The grid's head texts and widths (twips).
extern const char* const kPatternHeads[kPatternGridCols];
extern const int kPatternWidths[kPatternGridCols];

// The longest output name of "Rename All" with its pattern number: the NC generators keep 14
// characters of a job's base name.
constexpr int kOutputNameMax = 14;

class PatternChoice {
  public:
    // What OK leads to.
    enum class OkAnswer {
        Close,           // the dialog closes with OK
        StayOpen,        // refused; the dialog stays open
        AssignUnloading, // the KZ conflict was answered OK: "KZ Unload" runs, the dialog stays
    };

    // Reads the output names and computes the material usage (which rewrites the parts angle
    // list).
    PatternChoice();

    int patternCount() const;
    // 17 rows, or the pattern count + 1 above 16 patterns; row 0 holds the heads.
    int gridRows() const;
    bool isPatternRow(int row) const;
    // The text of a cell ("" for the check-box column and for rows without a pattern).
    std::string cellText(int row, int col) const;
    bool selected(int row) const;

    // ---- usage and enabling ----
    // "%.3f%%" of the usage over the selected patterns, rounded to thousandths.
    std::string usageText() const;
    bool kzUnloadEnabled() const;
    bool editLayoutEnabled() const; // not in shear-line (ZRN) nesting
    bool toolEnabled() const;       // not in laser mode

    // ---- edits ----
    // Before an edit: only the check box and the name of a pattern row.
    bool mayEdit(int row, int col) const;
    // After an edit of the check box: 1 selects, 0 deselects; any other state is refused
    // ("Internal Error \nSelect Flag").
    void setSelection(int row, int state);
    // After an edit of the name: the text the cell must show. A valid name (upper-cased) becomes
    // the pattern's output name and RealOutput.dat is written anew in table order; an empty name,
    // one beginning with a blank or an invalid one leaves the old name.
    std::string rename(int row, const std::string& typed);

    // ---- buttons ----
    void selectAll(bool select);
    // The Rename dialog's check of its text: a valid file name (IsValidFileName, so an empty text
    // is refused) that leaves room for the pattern number within kOutputNameMax.
    bool renameAllTextAcceptable(const std::string& text) const;
    // Every pattern i gets the output name text + "%02d" of i, in its current output folder.
    void renameAll(const std::string& text);
    void drawLayout(int row);
    void editLayout();
    // After the configuration sheet saved a change: NSTSETUP.DAT, the output folder, FNCONF.DAT.
    void configurationChanged();
    // "KZ Unload": false when it stopped at one of its checks.
    bool kzUnload();
    // True when the dialog closes as cancelled on the way back to the blank-sheet selection.
    bool returnToBlankSheet();
    // True when the operator confirms leaving the nesting run.
    bool cancel();
    OkAnswer ok();

    // Recomputes the usage after a change of the selection flags (and rewrites the parts angle
    // list); also after the pattern data were loaded again.
    void refresh();
    // The output names read again (after NsPslInit).
    void reload();

  private:
    int patternIndex(int row) const;
    bool writeOutputNames(const std::vector<std::string>& folders,
                          const std::vector<std::string>& names);
    bool unloadingPositionCheck() const;
    bool kzParameterFileExists() const;
    bool firstUncoveredAngle(const std::vector<PartsAngleEntry>& list, std::string& name,
                             int& angle) const;

    std::vector<std::string> names_; // the output name of each pattern
    double usage_ = 0;
    bool selectedQuantity_ = false;
};

// The step's result once the dialog has closed: after OK the pattern table is written to
// NSTPTRN.DAT and the result is 1 (3 when it could not be written: the run stops rather than go
// on with the old selection); otherwise 100 on the way back to the blank-sheet selection, else 3.
int FinishPatternChoice(bool closedWithOk);
