// The windows of TrayRizero's interactive start.
#include "unloadlayout/app/windowhost.h"

#include "unloadlayout/app/mainframe.h"

#include "platform/ui/app.h"

// Owns the splash and the main frame through two unique pointers, each made on request and freed
// on request or, at the latest, by the destructor, frame first. CreateFrame must come before
// ShowFrame, which uses the frame without a test.
TrayRizeroWindows::TrayRizeroWindows() = default;

TrayRizeroWindows::~TrayRizeroWindows() {
    DestroyFrame();
    DestroySplash();
}

void TrayRizeroWindows::CreateSplash(bool visible) {
    splash_ = std::make_unique<CSplashWnd>();
    if (visible) {
        splash_->show();
        // Handles the pending messages now, so that the splash can paint before the caller goes
        // on.
        ui::pumpMessages();
    }
}

void TrayRizeroWindows::DestroySplash() {
    splash_.reset();
}

bool TrayRizeroWindows::CreateFrame(CTrayRizeroDoc& document) {
    frame_ = std::make_unique<CMainFrame>(document);
    return true;
}

void TrayRizeroWindows::ShowFrame(const std::string& title) {
    frame_->RestorePlacement();
    frame_->InitialUpdate();
    frame_->setCaption(title);
    frame_->GetDocument().UpdateAllViews(nullptr, kHintInitialUpdate);
    // The views' first update is the document's open: the toolbar follows it.
    frame_->updateToolBar();
}

void TrayRizeroWindows::DestroyFrame() {
    frame_.reset();
}
