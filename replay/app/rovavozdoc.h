// The document CRovAvozDoc of NcReplay: it holds no data of its own beyond its modified flag; its
// Save and Save As write the edited work copy back to the operator's program with the program's
// companion files, the single sheet of a pattern with its quantity file, and its close asks
// whether to save. The file chooser of Save As is the window program's.
#pragma once

#include <functional>
#include <string>

class CRovAvozDoc {
  public:
    bool IsModified() const { return modified_ != 0; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified ? 1 : 0; }
    // The operator's program cannot be opened for reading and writing: Save is disabled.
    bool IsReadOnly() const;

    // The quantity file (the program path without extension plus ".qt"), read once at the first
    // update: single-sheet edit is on when a title was given, the suffix is not empty and the
    // quantity exceeds 1.
    void ReadQuantityFile();
    int quantity() const { return quantity_; }
    const std::string& suffix() const { return suffix_; }
    bool singleSheetEdit() const { return singleSheet_; }

    // Save copies the work copy's tool file back too (set by the view's first update).
    bool copyBackGmt = false;

    // Save ("&Save"): false when a copy failed (the message shown; the document stays modified).
    bool OnSaveDocument();
    // Before closing: true to go on (saved, not saved, or nothing to save), false when cancelled.
    bool SaveModified();
    // Save As ("Save &As...").
    void OnFileSaveAs();

    // The file chooser of Save As: filter, folder and the proposed name in, the chosen path out;
    // false when cancelled.
    std::function<bool(const std::string& filter, const std::string& folder,
                       const std::string& name, std::string& path)>
        chooseFile;
    // The title follows a new program name.
    std::function<void(const std::string& name)> titleChanged;

  private:
    bool copyOver(const std::string& source, const std::string& target);
    bool saveSingleSheet();

    int modified_ = 0;
    int quantity_ = 0;
    std::string suffix_;
    bool singleSheet_ = false;
    int patternAnswer_ = 0; // 0 not asked yet, else the answer (yes: the pattern)
    std::string saveAsFolder_;
};
