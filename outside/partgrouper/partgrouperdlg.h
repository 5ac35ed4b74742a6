// The nesting-group stand-in's dialog "Nesting Group": the regular parts in a list of several
// selections (the selected ones make the storage group), the storage database's path, the two
// counts, and OK and Cancel.
#pragma once

#include "outside/partgrouper/groupcore.h"

#include "platform/ui/dialog.h"

#include <string>
#include <vector>

namespace partgrouper {

enum : int {
    kIdcGroupParts = 1001,
    kIdcGroupStorage = 1002,
    kIdcGroupCounts = 1003,
    kIdcGroupAll = 1004,
    kIdcGroupNone = 1005,
};

class CPartGrouperDlg : public ui::Dialog {
  public:
    CPartGrouperDlg(std::vector<GroupLine> lines, std::string storagePath);

    // After OK: the lines of the storage group (indices from 0) and the path as typed (trimmed).
    const std::vector<int>& storageLines() const { return chosen_; }
    const std::string& storagePath() const { return path_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;

  private:
    void showCounts();

    std::vector<GroupLine> lines_;
    std::string path_;
    std::vector<int> chosen_;
};

// "Storage: <n>   Nesting: <m>" of a group.
std::string CountsText(int storage, int nesting);

} // namespace partgrouper
