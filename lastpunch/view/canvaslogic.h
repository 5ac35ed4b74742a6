// What the canvas of the last-hit program does without drawing: the mouse position in world units,
// the highlight of the hit under the mouse and the arm placed at it, the assigning clicks, the
// right button's cup switch, the mode commands and Undo with their enable rules, the zoom steps
// with their limits, and the arm drag with its clamps. The canvas widget feeds it device
// positions and band rectangles and draws what it holds.
#pragma once

#include "geometry/wnddriver.h"
#include "lastpunch/model/processstate.h"

#include <memory>
#include <optional>
#include <string>

class CPartReleaseDoc;
class SuctionCup;

// What the logic needs of the canvas widget and its frame.
class CanvasWindow : public DriverView {
  public:
    // Redraws a device rectangle of the canvas (null: all of it).
    virtual void Invalidate(const DeviceRect* rect) = 0;
    // Status-bar pane 1: the mouse position.
    virtual void SetCoordinateText(double x, double y, int metric) = 0;
    // Status-bar pane 0.
    virtual void SetPaneText(const std::string& text) = 0;
    virtual bool IsArmPanelOpen() const = 0;
    virtual void OpenArmPanel() = 0;
    virtual void CloseArmPanel() = 0;
    // The arm panel shows the arm's values again.
    virtual void RefreshArmPanel() = 0;
};

class CanvasLogic : public LastHitView {
  public:
    // Zoom kinds of ZoomTo.
    enum class Zoom { Box, All, Last };
    static constexpr double kMaxScale = 32000.0;
    static constexpr double kMaxZoomRatio = 80.0;

    CanvasLogic(CanvasWindow& window, CPartReleaseDoc& doc);
    ~CanvasLogic() override;
    CanvasLogic(const CanvasLogic&) = delete;
    CanvasLogic& operator=(const CanvasLogic&) = delete;

    // LastHitView
    unsigned GetModeBits() const override { return m_mode; }
    void RedrawBox(const BoundingBox& box) override;
    void SetStatusText(const std::string& text) override { window_.SetPaneText(text); }
    const CanvasPens& GetPens() const override { return pens_; }

    // Hints 1 (loaded, with the geometry's box), 2 (cleared), 3 (an element changed).
    void OnUpdate(int hint, const BoundingBox* box, Element* element);
    // Keeps the world window's aspect in a new client size.
    void OnSize();

    double ZoomTo(Zoom kind, const BoundingBox* box = nullptr);
    double ZoomIn();
    double ZoomOut();

    void MouseMove(int x, int y);
    // The highlight steps at a world point (device type 7's "Assign last hit").
    void HighlightAt(const Point& world);
    // A left click at a device point (the zoom-window band already taken by the widget). True
    // when the arm drag starts (the widget then captures the mouse and calls DragArmTo).
    bool LeftButtonDown(int x, int y);
    // The zoom-window band (device rectangle): zooms when it is more than 5 pixels both ways.
    void ZoomWindowBand(const DeviceRect& band);
    // The right button's band from its start point: more than 10 pixels both ways zooms, else
    // with the arm panel open the cup under the start switches.
    void RightBand(int startX, int startY, const DeviceRect& band);

    void BeginArmDrag(const Point& world);
    // Every mouse move of the drag; the arm moves on every second one.
    void DragArmTo(const Point& world);
    // The end of the drag; the document is modified when the arm moved.
    void EndArmDrag();

    void OnAssignLastHit();
    void OnAssignCornerHit();
    void OnUndo();
    void OnZoomWindow() { m_mode |= kModeZoomWindow; }

    // Enable rules; std::nullopt: the platform's default state.
    bool CanAssignLastHit() const;
    bool CanAssignCornerHit() const;
    std::optional<bool> CanUndo() const;
    bool CanZoomWindow() const;

    WndDriver& GetDriver() { return *m_pDriver; }
    SuctionCup* GetCups() { return m_pCups.get(); }
    std::unique_ptr<SuctionCup>& CupModel() { return m_pCups; }
    Element* GetHighlighted() const { return m_pHighlighted; }
    bool IsArmShown() const { return m_armShown != 0; }
    int GetArmShownAtClick() const { return m_armShownAtClick; }
    void ForgetArmShownAtClick() { m_armShownAtClick = 0; }
    const BoundingBox& GetExtents() const { return m_extents; }
    double GetBaseScale() const { return m_baseScale; }

  private:
    void redrawElement(Element* element);
    void redrawAll() { window_.Invalidate(nullptr); }
    Point toWorld(int x, int y) const;
    void highlightSteps(const Point& world);

    CanvasWindow& window_;
    CPartReleaseDoc& doc_;
    CanvasPens pens_;

    Element* m_pHighlighted = nullptr;
    BoundingBox m_lastWindow;
    double m_baseScale = 1;
    std::unique_ptr<WndDriver> m_pDriver;
    BoundingBox m_extents;
    int m_armShown = 0;
    std::unique_ptr<SuctionCup> m_pCups;
    Element* m_pClicked = nullptr;
    int m_armShownAtClick = 0;
    unsigned m_mode = 0;

    // The arm drag.
    int dragArm_ = 0;
    Point dragStart_;
    int dragMoves_ = 0;
    bool dragMoved_ = false;
};
