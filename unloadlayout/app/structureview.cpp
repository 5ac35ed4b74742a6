// The program structure pane.
#include "unloadlayout/app/structureview.h"

#include "unloadlayout/app/layoutcanvas.h"

namespace {

constexpr int kStructureCanvasId = 1;

} // namespace

// The canvas callbacks capture this and use the driver, which the initializer list has already
// created. Registration with the document comes last, once the surface exists for OnUpdate to use.
GCodeStructureView::GCodeStructureView(CTrayRizeroDoc& document)
    : ui::FormView(100, 60), document_(document),
      driver_(std::make_unique<WndDriver>(DriverBuild::LayoutEditor)) {
    driver_->SetDrawMode(1);
    surface_ = &addCanvas(kStructureCanvasId, 0, 0, 100, 60);
    surface_->onPaint = [this] { OnDraw(*surface_); };
    surface_->onResize = [this](int, int) {
        // A pane without a window yet stays blank.
        if (driver_->GetDrawFlag())
            Fit();
        surface_->invalidate();
    };
    surface_->invalidate();
    document_.AddView(this);
}

GCodeStructureView::~GCodeStructureView() {
    // Pairs with AddView in the constructor, so the document does not keep a pointer to a
    // destroyed view.
    document_.RemoveView(this);
}

// Depends on both the surface size and box_, so it is run again whenever either changes.
void GCodeStructureView::Fit() {
    driver_->SetWindow(surface_->width(), surface_->height(), box_.GetMin().GetX(),
                       box_.GetMin().GetY(), box_.GetMax().GetX(), box_.GetMax().GetY(), 1);
}

void GCodeStructureView::OnUpdate(LayoutView*, int hint, void*) {
    if (hint != kHintPartSelected)
        return;
    Structure* structure = document_.GetCurrentStructure();
    if (!structure)
        return;
    // With no structure or no box, the earlier box and draw flag stay as they are and no repaint
    // is requested.
    const BoundingBox* box = structure->CalcBoundingBox();
    if (!box)
        return;
    // Kept as a copy so that a resize can refit without asking the structure again.
    box_ = *box;
    Fit();
    driver_->SetDrawFlag(1);
    surface_->invalidate();
}

void GCodeStructureView::OnDraw(ui::Canvas& surface) {
    surface.clear(draw::rgb(255, 255, 255));
    if (!driver_->GetDrawFlag())
        return;
    driver_->SetDC(&surface.dc());
    driver_->SelectPen(&StockBlackPen());
    document_.DrawSelection(*driver_);
    // The driver is bound to the surface's context only while painting.
    driver_->SetDC(nullptr);
}

void GCodeStructureView::UpdateWindow() {
    surface_->updateNow();
}

bool GCodeStructureView::RouteCommand(int id) {
    switch (id) {
    case kCmdPrint:
    case kCmdPrintDirect:
    case kCmdPrintPreview:
    case kCmdReferenceGrid:
        if (Canvas* canvas = Canvas::Instance())
            canvas->RunCommand(id);
        // Also true when there is no canvas: the command then counts as handled and does not reach
        // the base class.
        return true;
    default:
        return false;
    }
}

void GCodeStructureView::onSize(int cx, int cy) {
    ui::FormView::onSize(cx, cy);
    item(kStructureCanvasId).setRect(ui::Rect{0, 0, cx, cy});
}

void GCodeStructureView::onCommand(int id) {
    if (!RouteCommand(id))
        ui::FormView::onCommand(id);
}
