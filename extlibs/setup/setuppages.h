// The pages of the configuration sheet (System, Nesting, NCT, Laser, ZRN, Laser G-code, Batch) and
// the XW parameter dialog 148 of the ZRN page: each binds its logic class to its controls by id.
#pragma once

#include "extlibs/setup/batchpage.h"
#include "extlibs/setup/confsheet.h"
#include "extlibs/setup/lasergcodepage.h"
#include "extlibs/setup/laserpage.h"
#include "extlibs/setup/machinepagefuncs.h"
#include "extlibs/setup/nctpage.h"
#include "extlibs/setup/nestingpage.h"
#include "extlibs/setup/systempage.h"
#include "extlibs/setup/xwparams.h"
#include "extlibs/setup/zrnpage.h"

class CSystemPage : public nstsetup::ConfPage {
  public:
    CSystemPage();
    nstsetup::SystemPageLogic logic;

  protected:
    void onInitDialog() override;
    bool onKillActive() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    void pickFolder(int button);
    void refresh();
};

class CNestingPage : public nstsetup::ConfPage {
  public:
    CNestingPage();
    nstsetup::NestingPageLogic logic;

  protected:
    void onInitDialog() override;
    void pageActivated() override;
    bool onKillActive() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    void showRotationItems();
};

// The base of the machine pages (NCT, Laser G-code, Laser): the controls they share, built and
// exchanged one way on each page.
class MachinePage : public nstsetup::ConfPage {
  protected:
    using ConfPage::ConfPage;
    // "Clamp Locations" with clamps 1 to 4 (texts of at most 8 characters).
    void clampGroup(int x, int y, int width);
    static void exchangeClamps(ui::DataExchange& dx, std::array<std::string, 4>& texts);
    // The group "Path": the start corner radios at the corners of a small sheet picture, keep
    // grid and the grid direction.
    void laserPathGroup(int x, int y, int width);
    void exchangeLaserPath(ui::DataExchange& dx, nstsetup::LaserPathLayout& layout);
    // The group "DXF Auto Tool Fit": "ATF Setup :" 1303 with "..." 1304 and "&Edit..." 1305,
    // hidden and disabled, and "Edit &TCF File List..." 1343 (hidden too on the NCT page).
    void toolingFileGroup(int x, int y, int width, bool listShown);
    // Their handlers: the chooser of 1304, the editor of 1305 with its laser flag, the list of
    // 1343.
    void watchToolingFile(nstsetup::ToolingFileControls& tooling, nstsetup::ControlEnables& enables,
                          int laser);
    // A label and a Yes / No pair on one row.
    void yesNoRow(std::string_view text, int yesId, int noId, int x, int y, int labelWidth);
};

class CNCTPage : public MachinePage {
  public:
    CNCTPage();
    nstsetup::NctPageLogic logic;

  protected:
    void onInitDialog() override;
    bool onKillActive() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    void pickStorage();
};

class CLaserGcode : public MachinePage {
  public:
    CLaserGcode();
    nstsetup::LaserGcodePageLogic logic;

  protected:
    void onInitDialog() override;
    bool onKillActive() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;
};

class CLaserPage : public MachinePage {
  public:
    CLaserPage();
    nstsetup::LaserPageLogic logic;

  protected:
    void onInitDialog() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
};

class CZRNPage : public nstsetup::ConfPage {
  public:
    CZRNPage();
    nstsetup::ZrnPageLogic logic;

  protected:
    void onInitDialog() override;
    bool onKillActive() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    void xwParameters();
};

class CBatchPage : public nstsetup::ConfPage {
  public:
    CBatchPage();
    nstsetup::BatchPageLogic logic;

  protected:
    void onInitDialog() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;
};

class CShearParamDlg : public ui::Dialog {
  public:
    CShearParamDlg(XwParams* params, ui::Window* parent);
    nstsetup::ShearParamLogic logic;

  protected:
    bool onInitDialog() override;
    void onOK() override;
    void exchange(ui::DataExchange& dx) override;
    void enablingRules() override;

  private:
    XwParams* params_;
};
