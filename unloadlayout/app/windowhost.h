// The windows of TrayRizero's interactive start: the splash while the layout opens, then the main
// frame with its views.
#pragma once

#include "unloadlayout/app/trayrizeroapp.h"

#include <memory>

class CMainFrame;
class CSplashWnd;

class TrayRizeroWindows : public LayoutWindowHost {
  public:
    TrayRizeroWindows();
    ~TrayRizeroWindows() override;

    void CreateSplash(bool visible) override;
    void DestroySplash() override;
    bool CreateFrame(CTrayRizeroDoc& document) override;
    void ShowFrame(const std::string& title) override;
    void DestroyFrame() override;

    CMainFrame* GetFrame() const { return frame_.get(); }
    CSplashWnd* GetSplash() const { return splash_.get(); }

  private:
    std::unique_ptr<CSplashWnd> splash_;
    std::unique_ptr<CMainFrame> frame_;
};
