// Dialog 171, the save of patterns to the setup-data server: the key-manager control's view on
// top, the restore check box, the display unit, the schedule section (enabled when the dialog
// saves a schedule) and "&Save G-code". Its logic is ServerSaveCore (datamanager/export).
#pragma once

#include "datamanager/export/serversave.h"
#include "datamanager/main/planhost.h"
#include "platform/ui/dialog.h"

#include <memory>

namespace nstplan {

class CServerSaveDlg : public ui::Dialog {
  public:
    enum : int {
        kIdcKeyManager = 1112,
        kIdcRestore = 1100,
        kIdcUnit = 1004,
        kIdcScheduleName = 1103,
        kIdcScheduleComment = 1105,
        kIdcSaveSchedule = 1101,
    };
    explicit CServerSaveDlg(const ServerSaveRequest& request);
    ~CServerSaveDlg() override;

    ServerSaveCore& core() { return *core_; }

  protected:
    bool onInitDialog() override;
    void onOK() override;
    void onCancel() override;

  private:
    void fillView();
    void onViewChanged();
    void onViewOpen();
    // "Save S&chedule": the schedule's programs and then the schedule.
    void onSaveSchedule();
    // The settings go when the window goes, after OK or Cancel.
    void saveSettings();

    std::unique_ptr<stordex::CSTORDEXKeyManager> control_;
    std::unique_ptr<ServerSaveCore> core_;
    std::string scheduleName_;
    bool schedule_ = false;
    bool filling_ = false;
    bool saved_ = false;
};

// Runs dialog 171 for a request: IDOK when every pattern was saved.
int RunServerSaveDialog(const ServerSaveRequest& request);

} // namespace nstplan
