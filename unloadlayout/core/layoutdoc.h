// The unloading layout document base (no window): the parts of the job with their geometry, the
// placed layout items, the paths of the layout files, and what every mode shares: selecting a
// part, placing and removing items, the checks before saving, saving, drawing, and the readers and
// writers of the unloading layout files. The mode documents derive from it; views attach through
// LayoutView.
#pragma once

#include "geometry/geometry.h"
#include "unloadlayout/core/layoutitems.h"
#include "unloadlayout/core/layoutview.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DoubleDC;

class CTrayRizeroDoc {
  public:
    // Creates the geometry library's settings (grid 1e-6) and message sink for the run, empties
    // the view-data table, publishes the document in the run state and clears the part location.
    CTrayRizeroDoc();
    CTrayRizeroDoc(const CTrayRizeroDoc&) = delete;
    CTrayRizeroDoc& operator=(const CTrayRizeroDoc&) = delete;
    virtual ~CTrayRizeroDoc();

    // ---- the framework's document operations ----
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }
    virtual bool OnNewDocument() { return true; }
    // Keeps the parts file path and builds the paths beside it (layout, reject, view, parameter
    // files, by mode and SY2 edit mode); clears the run's layout flag when the layout file cannot
    // be opened for update. The mode documents read the parts after it.
    virtual bool OnOpenDocument(const std::string& path);
    virtual void OnCloseDocument() {}
    // When modified, asks 61183 (Yes/No/Cancel): Cancel false (closing stops), Yes the save's
    // result, No true.
    virtual bool SaveModified();
    // The save without clearing the modified flag; true when every step passed.
    virtual bool DoSave();
    // The save command (32778): the checks, the layout and view files, the reject file, then
    // exit code 1, the modified flag cleared and the archive question.
    void OnFileSave();
    // 32778 while modified; 32776 (Select All) while the layout holds items; other commands are
    // not the document's (true).
    bool IsCommandEnabled(int command) const;

    // ---- views ----
    void AddView(LayoutView* view);
    void RemoveView(LayoutView* view);
    // Every view but the sender gets the hint.
    void UpdateAllViews(LayoutView* sender, int hint, void* object = nullptr);
    // The first attached canvas; null without one.
    LayoutCanvas* GetCanvas() const;

    // ---- the document's own operations ----
    // 0 read (the items inserted into the layout), -1 when the file cannot be opened or holds no
    // count line.
    virtual int ReadLayoutFile(const std::string& path);
    // Whether every part has a placed piece; the base says no.
    virtual bool AllPartsPlaced() { return false; }
    // Writes the reject file: 0, or -1 when it cannot be created. The base writes nothing.
    virtual int WriteRejectFile() { return 0; }
    // The selected part's program: each block's structure, special-tool blocks dotted.
    virtual void DrawSelection(DoubleDC& driver);
    // Places one new item of the part at the 0-based index; false when nothing was placed.
    virtual bool AddLayoutItem(int partIndex, int count);
    // Takes the item out of the layout (the caller deletes it); false when it is not listed.
    virtual bool RemoveLayoutItem(Layout* item);
    // Every item placed, selected ones with the canvas's highlight pen (not when printing), in SY2
    // edit mode with its label.
    virtual void DrawLayout(DoubleDC& driver, LayoutCanvas* canvas);
    // Every item placed, without highlight or labels (printing and the view file).
    virtual void DrawLayoutPlain(DoubleDC& driver, LayoutCanvas* canvas);

    // The rotation table of the part-remover document: whether one is loaded, and its count for a
    // part name and angle (the parts reader takes it as the quantity). None in the base.
    virtual bool HasRotationTable() const { return false; }
    virtual int AngleAllowed(const std::string& name, int angle);

    // ---- parts and items ----
    Ul_Part* GetPart(int index) const { return parts_->GetAt(index); }
    int PartCount() const { return parts_->GetCount(); }
    // The first part of that number and name (case counts), its position (from 1) in `position`;
    // null (and the number of parts) when none matches.
    Ul_Part* FindPart(const std::string& name, int number, int& position) const;
    // Makes the part selected and its program's structure current (null without its program).
    Structure* SelectPart(int index);
    Structure* GetCurrentStructure() const { return current_; }
    int GetSelectedIndex() const { return selected_; }
    // The first item whose placed outline holds the point.
    Layout* HitLayoutItem(const Point& p) const;
    // Whether the item at the 0-based position of the layout overlaps an item after it.
    bool OverlapsLater(int position) const;
    // Part-in-part quantities, items off the table (40010) and overlaps (40009), and in SY2 edit
    // mode every part placed (61452). False after a No or an error.
    bool CheckBeforeSave();

    // ---- files ----
    // Reads the parts list into records (mode 0: names with their rotation suffix and the rotated
    // twins of the programs). False after "Error in %1" or when the file cannot be opened.
    bool ReadPartsFile(std::vector<PartsListRecord>& records);
    // Writes the layout file and the view file, which replace the old ones together (the layout
    // first); 0, or -1 when either cannot be written (the view file after its message), and then
    // neither is replaced.
    int WriteLayoutFile();
    // Writes the view file from the view-data table; 0, or -1 after "File Write Open Error!! \n%s
    // ".
    int WriteViewFile();
    // After a save: asks whether to archive the files beside the job's parts-entry file (not in SY2
    // edit mode); 1 when the answer was Yes (and the archive was written or not).
    int AskArchive();
    // The four files of the data folder in one archive; 1 written, 0 failed (with its message).
    int WriteArchive(const std::string& path);

    // ---- what the document holds ----
    LayoutList& GetLayout() { return *layout_; }
    const LayoutList& GetLayout() const { return *layout_; }
    Ul_PartList& GetParts() { return *parts_; }
    GcodeStructurLst& GetPrograms() { return *programs_; }
    const BoundingBox& GetTableBox() const { return tableBox_; }
    void SetTableBox(const BoundingBox& box) { tableBox_ = box; }
    const std::string& GetPartsPath() const { return partsPath_; }
    const std::string& GetLayoutPath() const { return layoutPath_; }
    const std::string& GetRejectPath() const { return rejectPath_; }
    const std::string& GetViewPath() const { return viewPath_; }
    const std::string& GetParameterPath() const { return parameterPath_; }

  protected:
    // The one reject writer of the mode documents: 20 characters for the count, then a record
    // "\n%d,%s,%s,%c,%d" per part the predicate picks, in list order. 0, or -1 when the file
    // cannot be written.
    int WriteRejectParts(const std::function<bool(const Ul_Part&)>& rejected);

    // A new item of the part at its position in the part list (from 1), its outline's lower-left
    // corner at (x, y), with the part's comment values and its position as label, inserted into
    // the layout; null when the part has no outline.
    Layout* InsertPlacedItem(Ul_Part& part, int position, double x, double y);

  private:
    bool SaveSteps();
    // The view file's text from the view-data table and the canvas's outlines; false when a
    // write failed.
    bool WriteViewText(FILE* out);

    GeometryScope geometry_;
    Structure* current_ = nullptr;
    std::unique_ptr<GcodeStructurLst> programs_;
    std::unique_ptr<LayoutList> layout_;
    std::unique_ptr<Ul_PartList> parts_;
    BoundingBox tableBox_;
    std::string partsPath_;
    std::string layoutPath_;
    std::string rejectPath_;
    std::string viewPath_;
    std::string parameterPath_;
    int selected_ = -1;
    bool modified_ = false;
    std::vector<LayoutView*> views_;
};

// The placed outlines of the view file: the layout drawn plain through the driver while the run
// state's view export collects the outlines into the open file, then an empty line. The canvases
// that show the part-remover and stacking-cell layouts (and the window-free host) call it from
// their WriteViewOutlines.
void WriteLayoutViewOutlines(CTrayRizeroDoc& document, DoubleDC& driver, LayoutCanvas* canvas,
                             FILE* file);
