// The arm parameter dialog (resource 1000, "KZ/KZUL Parameter Setup") and the edit of a parameter
// file around it, with the settings of the current call.
#pragma once

#include "extlibs/armparam/armparamcore.h"

#include "platform/ui/dialog.h"

#include <string>

// The settings of the current call, beside the record.
struct ArmParamCall {
    bool templateMode = false;
    std::string templatePath;
    int requestedKzType = 0;
    bool templateLoaded = false;
};
ArmParamCall& ArmParamCallSettings();

// Control ids of dialog 1000.
constexpr int kIdcArmXStacking = 1000;
constexpr int kIdcArmYStacking = 1001;
constexpr int kIdcArmXPickMin = 1002;
constexpr int kIdcArmYaHome = 1003;
constexpr int kIdcArmYbPickMax = 1004;
constexpr int kIdcArmMinOpening = 1005;
constexpr int kIdcArmDefault = 1006;
constexpr int kIdcArmXWait = 1007;
constexpr int kIdcArmEditFile = 1008;
constexpr int kIdcArmYbHome = 1009;
constexpr int kIdcArmXHome = 1010;
constexpr int kIdcArmXStack = 1011;

class CArmParamDlg : public ui::Dialog {
  public:
    CArmParamDlg();

    // The ten lengths, as the fields show them.
    double Xhome = 0, X_Wait = 0, Xstack = 0, Xpickmin = 0, YB_Home = 0, Ymin = 0, Ypickmax = 0,
           MinArmOpening = 0, XStackingTable = 0, YStackingTable = 0;
    // The parameter file being edited.
    std::string path;

    void loadFrom(const ArmParamRecord& r);
    void storeTo(ArmParamRecord& r) const;

  protected:
    bool onInitDialog() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    void fieldChanged();
    void onDefault();
    void onEditFile();
    bool changed_ = false;
    bool loading_ = false;
};

// Edits the parameter file: 1 when the dialog ended (saved or cancelled), 0 on failure.
int ArmParamEdit(const std::string& path);
