// The program structure pane (GCodeStructureView): the program of the part selected in the info
// grid, block by block, fitted into the pane with a margin; special-tool blocks dotted. It has no
// mouse handling; the print and reference-grid commands it receives act on the canvas.
#pragma once

#include "geometry/wnddriver.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dialog.h"
#include "unloadlayout/core/layoutdoc.h"
#include "unloadlayout/core/layoutview.h"

#include <memory>

class Canvas;

class GCodeStructureView : public ui::FormView, public LayoutView {
  public:
    explicit GCodeStructureView(CTrayRizeroDoc& document);
    ~GCodeStructureView() override;

    // Hint 8: the document's current structure fitted into the pane (margin on); nothing when
    // the selected part has no program geometry.
    void OnUpdate(LayoutView* sender, int hint, void* object) override;
    void OnDraw(ui::Canvas& surface);
    // The commands routed to the canvas: print (57607, 57608), print preview (57609) and the
    // reference grid (32777); false for others.
    bool RouteCommand(int id);

    ui::Canvas& Surface() const { return *surface_; }
    WndDriver& GetDriver() const { return *driver_; }
    const BoundingBox& GetBox() const { return box_; }
    void UpdateWindow();

  protected:
    void onSize(int cx, int cy) override;
    void onCommand(int id) override;

  private:
    void Fit();
    CTrayRizeroDoc& document_;
    ui::Canvas* surface_ = nullptr;
    BoundingBox box_;
    std::unique_ptr<WndDriver> driver_;
};
