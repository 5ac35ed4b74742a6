// The missing special tool dialog (175, "Stordex Load - Missing Special Tool File"): for a
// special tool of a program from the setup-data server whose outline file is missing, the user
// imports the outline, types the tool's size or skips the part.
#pragma once

#include "platform/ui/dialog.h"

#include <string>

namespace workbench {

enum : int {
    kIdcSpToolAnswer = 1016,
    kIdcSpToolX = 1156,
    kIdcSpToolY = 1157,
    kIdcSpToolPartName = 1159,
    kIdcSpToolImport = 1160,
    kIdcSpToolSkip = 1161,
    kIdcSpToolName = 1162,
    kIdcSpToolOk = 1163,
};

class CMissingSpToolDlg : public ui::Dialog {
  public:
    CMissingSpToolDlg(std::string toolName, std::string partName, std::string spoPath);

    double xSize = 0; // shown and typed in the unit (the caller's size over the divisor)
    double ySize = 0;
    std::string answer; // "OK", "SKIP" or "IMPORT"

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;

  private:
    void onImport();
    void onSizes(const char* text);
    std::string toolName_, partName_, spoPath_;
};

// Runs the dialog for a tool whose outline is missing. The sizes are the caller's integers in the
// file's unit (reals here), shown over 100 (inch) or 1000 and rewritten on OK. 0 Cancel (sizes
// unchanged), 1 sizes entered, 2 skip the part, 3 the outline file was imported.
int RunMissingSpToolDialog(const std::string& toolName, double& xSize, double& ySize, int inchFlag,
                           const std::string& partName, const std::string& spoPath);

} // namespace workbench
