// A recording key-manager control of the setup-data server for tests: every operation the host
// calls is recorded with its arguments ("17:1", "16:srv1", "1", "56:P1|JOBS\"), and the answers
// come from a script: the clicked item's kinds and comment, the selected items with their set-up
// data and the programs that operation 56 "copies" into the download folder.
#pragma once

#include "outside/stordex/stordex.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct StordexFakeItem {
    std::string key;
    std::string folder; // the folder name operation 80 gives
    stordex::ItemSetupData data;
    std::string ncd; // the program 56 writes as <key>.ncd
    std::string utl; // the tool list 56 writes as <key>.utl (none when empty)
};

// What the fake controls answer and what they were asked. One script serves every control the
// load dialog makes while it is installed.
struct StordexFakeScript {
    std::string server = "default";
    std::string position; // operation 31: also the base folder of the selected items
    std::vector<std::int16_t> numbers = {100, 50};
    std::vector<std::string> history;
    std::int32_t kinds = 0;          // operation 14
    std::string comment;             // operation 33
    std::vector<StordexFakeItem> selected;
    int selectedCount = -1; // operation 79 when >= 0 (else the number of items)
    bool canRestore = true; // operation 1

    std::vector<std::string> calls;
    std::string downloadFolder;
    stordex::CSTORDEXKeyManager* current = nullptr; // the control that lives now
};

// Installs the fake as the control the load dialog creates; uninstalls on destruction.
class StordexFakeInstall {
  public:
    explicit StordexFakeInstall(StordexFakeScript& script);
    ~StordexFakeInstall();
    StordexFakeInstall(const StordexFakeInstall&) = delete;
    StordexFakeInstall& operator=(const StordexFakeInstall&) = delete;

  private:
    stordex::KeyManagerFactory previous_;
};

} // namespace testsupport
