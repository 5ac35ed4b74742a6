// The pages of the configuration sheet that this library holds (System, Nesting, ZRN, Batch) and
// the XW parameter dialog 148 of the ZRN page: each binds its logic class to its controls by id.
#pragma once

#include "extlibs/setup/batchpage.h"
#include "extlibs/setup/confsheet.h"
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
