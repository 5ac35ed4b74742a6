// The NC file conversion dialog (102, "&QM540 NC File Conversion..."): foreign NC files chosen
// into a list and converted into the current input folder for the current machine. Its logic is
// workbench/entry/ncimport.h.
#pragma once

#include "platform/ui/dialog.h"

#include <string>
#include <vector>

namespace workbench {

enum : int {
    kIdcNcMachine = 1000,
    kIdcNcOutputDirectory = 1001,
    kIdcNcFileSelect = 1002,
    kIdcNcConvert = 1003,
    kIdcNcMachineName = 1006,
    kIdcNcOutputFolder = 1007,
    kIdcNcClear = 1009,
    kIdcNcFileList = 1059,
};

class CNcImportDlg : public ui::Dialog {
  public:
    CNcImportDlg();

    // The buttons' actions (a click runs them).
    void OnMachine();
    void OnOutputDirectory();
    void OnFileSelect();
    void OnClear();
    void OnConvert();

    // The list box's lines in list order.
    std::vector<std::string> listedLines() const;
    // Puts lines into the list box (what a file selection does after its chooser).
    void takeSelection(const std::vector<std::string>& selected);

  protected:
    bool onInitDialog() override;

  private:
    void showFolders();
};

// Runs the dialog modally.
void RunNcImportDialog();

} // namespace workbench
