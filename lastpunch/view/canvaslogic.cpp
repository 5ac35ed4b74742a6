// The canvas's logic without drawing: highlight, clicks, modes, zoom and the arm drag.
#include "lastpunch/view/canvaslogic.h"

#include "lastpunch/doc/partdoc.h"
#include "lastpunch/doc/prhost.h"
#include "lastpunch/doc/prmessages.h"
#include "lastpunch/model/suctioncup.h"

#include <cmath>

namespace {

// The area of a box on the canvas, grown by two pixels.
DeviceRect inflatedRect(const DoubleDC& dc, const BoundingBox& box) {
    DeviceRect r = dc.BoxToRect(box);
    r.left -= 2;
    r.top -= 2;
    r.right += 2;
    r.bottom += 2;
    return r;
}

} // namespace

// The window and the document are held by reference, so both must outlive this object.
CanvasLogic::CanvasLogic(CanvasWindow& window, CPartReleaseDoc& doc)
    : window_(window), doc_(doc), m_pDriver(std::make_unique<WndDriver>()) {
    m_pDriver->SetWindowHandle(&window_);
}

// Defined here because the header only forward-declares SuctionCup, and the unique_ptr to it needs
// the full type to delete it.
CanvasLogic::~CanvasLogic() = default;

void CanvasLogic::RedrawBox(const BoundingBox& box) {
    const DeviceRect r = inflatedRect(*m_pDriver, box);
    window_.Invalidate(&r);
}

void CanvasLogic::redrawElement(Element* element) {
    if (element != nullptr)
        RedrawBox(*element->GetBoundingBox());
}

Point CanvasLogic::toWorld(int x, int y) const {
    return Point(m_pDriver->DeviceToWorldX(x), m_pDriver->DeviceToWorldY(y));
}

// ---- updates ----------------------------------------------------------------------------------

void CanvasLogic::OnUpdate(int hint, const BoundingBox* box, Element* element) {
    if (hint == kHintLoaded && box != nullptr) {
        m_extents = *box;
        // The highlight must go because it points to an element of the earlier program.
        m_pHighlighted = nullptr;
        m_armShown = 0;
        m_mode = 0;
        int width = 0, height = 0;
        window_.GetClientSize(width, height);
        const Point lo = box->GetMin(), hi = box->GetMax();
        m_pDriver->SetWindow(width, height, lo.GetX(), lo.GetY(), hi.GetX(), hi.GetY(), 0);
        m_pDriver->SetWorldExtent(lo.GetX(), lo.GetY(), hi.GetX(), hi.GetY());
        m_pDriver->SetDrawFlag(1);
        // Read after SetWindow has fitted the whole program into the client area: ZoomTo divides
        // by this scale, so a ratio of 1 means the program as first shown.
        m_baseScale = m_pDriver->GetXScale();
        // The owning pointer is passed by reference, so the call may replace the cup model; a raw
        // pointer from GetCups should not be kept across a load.
        ApplyLoadedProgram(doc_.GetParts(), m_pCups);
        redrawAll();
    } else if (hint == kHintCleared) {
        m_pHighlighted = nullptr;
        m_armShown = 0;
        m_mode = 0;
        m_pDriver->SetDrawFlag(0);
        redrawAll();
    } else if (hint == kHintElement) {
        redrawElement(element);
    }
}

void CanvasLogic::OnSize() {
    if (!m_pDriver->GetDrawFlag())
        return;
    // The visible world corners are read before SetWindow takes the new size, so the same part of
    // the program stays in view.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_pDriver->GetCorners(&x0, &y0, &x1, &y1);
    int width = 0, height = 0;
    window_.GetClientSize(width, height);
    m_pDriver->SetWindow(width, height, x0, y0, x1, y1, 0);
}

// ---- zoom -------------------------------------------------------------------------------------

double CanvasLogic::ZoomTo(Zoom kind, const BoundingBox* box) {
    // Picks the target window, remembers the current one for Zoom::Last, then tries the target and
    // goes back if a limit is exceeded. Zoom::Last before any zoom, or Zoom::Box without a box,
    // leaves the view alone and returns the present ratio.
    BoundingBox target;
    if (kind == Zoom::All) {
        target = m_extents;
    } else if (kind == Zoom::Last) {
        if (!m_lastWindow.GetValid())
            return m_pDriver->GetXScale() / m_baseScale;
        // Copied before m_lastWindow is overwritten below, so repeating Zoom::Last switches back
        // and forth between two windows.
        target = m_lastWindow;
    } else if (box != nullptr) {
        target = *box;
    } else {
        return m_pDriver->GetXScale() / m_baseScale;
    }
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_pDriver->GetCorners(&x0, &y0, &x1, &y1);
    m_lastWindow = BoundingBox(x0, y0, x1, y1);
    m_lastWindow.SetValid(1);
    const Point lo = target.GetMin(), hi = target.GetMax();
    m_pDriver->SetView(lo.GetX(), lo.GetY(), hi.GetX(), hi.GetY(), 0);
    const double scale = m_pDriver->GetXScale();
    if (scale > kMaxScale) {
        m_pDriver->SetView(x0, y0, x1, y1, 0);
    } else {
        redrawAll();
    }
    // The ratio comes from the scale the target gave, also when the old corners are restored. With
    // a base scale of 2, a scale of 170 gives 85, which is above 80, so the view goes back and 85
    // is returned.
    const double ratio = scale / m_baseScale;
    if (ratio > kMaxZoomRatio)
        m_pDriver->SetView(x0, y0, x1, y1, 0);
    return ratio;
}

double CanvasLogic::ZoomIn() {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_pDriver->GetCorners(&x0, &y0, &x1, &y1);
    const double dx = (x1 - x0) / 8, dy = (y1 - y0) / 8;
    const BoundingBox box(x0 + dx, y0 + dy, x1 - dx, y1 - dy);
    return ZoomTo(Zoom::Box, &box);
}

double CanvasLogic::ZoomOut() {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    m_pDriver->GetCorners(&x0, &y0, &x1, &y1);
    // An eighth of the span is added on each side, so 0 to 80 becomes -10 to 90. This is not the
    // exact inverse of ZoomIn: 10 to 70 widens to 2.5 to 77.5.
    const double dx = (x1 - x0) / 8, dy = (y1 - y0) / 8;
    const BoundingBox box(x0 - dx, y0 - dy, x1 + dx, y1 + dy);
    return ZoomTo(Zoom::Box, &box);
}

void CanvasLogic::ZoomWindowBand(const DeviceRect& band) {
    // Both sides must exceed 5 pixels. A smaller band returns before the mode bit is cleared, so
    // the user can draw again.
    if (std::abs(band.right - band.left) <= 5 || std::abs(band.bottom - band.top) <= 5)
        return;
    const Point a = toWorld(band.left, band.top), b = toWorld(band.right, band.bottom);
    const BoundingBox box(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()),
                          std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY()));
    ZoomTo(Zoom::Box, &box);
    m_mode &= ~kModeZoomWindow;
}

// ---- the mouse --------------------------------------------------------------------------------

void CanvasLogic::MouseMove(int x, int y) {
    const Point world = toWorld(x, y);
    if (m_pDriver->GetDrawFlag())
        window_.SetCoordinateText(world.GetX(), world.GetY(), CurrentApp().m_bMetric);
    if (doc_.GetParts().GetCount() == 0)
        return;
    if ((m_mode & (kModeLastHit | kModeCornerHit)) == 0) {
        window_.Invalidate(nullptr);
        return;
    }
    highlightSteps(world);
}

void CanvasLogic::HighlightAt(const Point& world) {
    highlightSteps(world);
}

void CanvasLogic::highlightSteps(const Point& world) {
    // An open panel freezes the highlight, so moving the mouse cannot carry the arm to another hit
    // while it is being adjusted.
    if (window_.IsArmPanelOpen())
        return;
    if (m_extents.GetValid() && !m_extents.PointInBox(world, 0))
        return;
    if (m_pHighlighted != nullptr && m_pHighlighted->PointOn(world))
        return;
    // Over empty space the old highlight stays, and LeftButtonDown acts on it wherever the pointer
    // is.
    Element* element = doc_.FindElementAt(world.GetX(), world.GetY());
    if (element == nullptr || element == m_pHighlighted)
        return;
    Part* part = doc_.GetParts().FindPart(element);
    if (part == nullptr)
        return;
    redrawElement(m_pHighlighted);
    m_pHighlighted = element;
    redrawElement(element);
    // The whole mode is compared, not one bit: with the zoom-window bit also set, the else branch
    // hides the arm.
    if (m_mode == kModeLastHit) {
        m_armShown = 1;
        // The first punch record that yields a hit point for this element places the arm and ends
        // the loop; other records are passed over. A punch without a tool passes station 0.
        for (const auto& record : doc_.GetGeoList().GetRecords()) {
            auto* punch = dynamic_cast<PunchGeo*>(record.get());
            Point hit;
            if (punch == nullptr || !punch->FindHitPoint(element, hit))
                continue;
            if (m_pCups)
                m_pCups->PlaceAt(hit, this, part, punch->GetTool() ? punch->GetTool()->station : 0);
            break;
        }
    } else {
        m_armShown = 0;
    }
    window_.Invalidate(nullptr);
}

bool CanvasLogic::LeftButtonDown(int x, int y) {
    // Works on the highlighted element; x and y serve only as the start of an arm drag.
    ProcessState& st = CurrentProcessState();
    Element* element = m_pHighlighted;
    if (element == nullptr || element->GetLastMark())
        return false;
    if (st.firstClicked == nullptr)
        st.firstClicked = element;
    // Once the hit is locked, another element is refused unless the panel is open, while the first
    // clicked one may be clicked again. A hit that came from the program refuses any element.
    if ((st.releaseHitLocked && element != st.firstClicked && !window_.IsArmPanelOpen()) ||
        st.releaseHitFromProgram) {
        PrMessage(st.deviceType == 7
                      ? "Last cut has already been assigned to this part. \nIt's not allowed to "
                        "edit the part once last cut is assigned. "
                      : "Last hit has already been assigned to this part. \nIt's not allowed to "
                        "edit the part once last hit is assigned. ");
        return false;
    }
    bool drag = false;
    if (m_mode & kModeLastHit) {
        doc_.AssignReleaseHit(element);
        st.releaseHitLocked = true;
        Point hit = element->GetBoundingBox()->GetCentre();
        if (st.deviceType == 7) {
            // The probe point is held in the program's unit.
            const short unit = m_pCups ? m_pCups->GetUnitFlag() : 0;
            hit = ProgramPointToModel(st.lastProgramPoint, unit);
        }
        // Offsets run from the part origin with a nudge of 0.0001: a hit at x 12.5 and an origin
        // at 10 give 2.5001.
        st.releaseHitOffsetX = hit.GetX() - st.partOrigin.GetX() + 0.0001;
        st.releaseHitOffsetY = hit.GetY() - st.partOrigin.GetY() + 0.0001;
        if (std::abs(st.releaseHitOffsetX) < 0.00001)
            st.releaseHitOffsetX = 0;
        if (std::abs(st.releaseHitOffsetY) < 0.00001)
            st.releaseHitOffsetY = 0;
        if (m_pCups)
            m_pCups->GetCupMasks(st.cupMaskA, st.cupMaskB);
        // Remembered so that OnAssignLastHit can show the arm again when the mode is switched back
        // on.
        m_armShownAtClick = m_armShown;
        m_pClicked = element;
        if (st.deviceType != 0) {
            if (!window_.IsArmPanelOpen())
                window_.OpenArmPanel();
            BeginArmDrag(toWorld(x, y));
            drag = true;
        }
    } else if (m_mode & kModeCornerHit) {
        doc_.AssignCornerHit(element);
    }
    redrawElement(element);
    if (st.deviceType == 0)
        m_pHighlighted = nullptr;
    return drag;
}

void CanvasLogic::RightBand(int startX, int startY, const DeviceRect& band) {
    // Both sides must exceed 10 pixels to zoom; a band of 30 by 8 counts as a click at its start
    // point.
    if (std::abs(band.right - band.left) > 10 && std::abs(band.bottom - band.top) > 10) {
        const Point a = toWorld(band.left, band.top), b = toWorld(band.right, band.bottom);
        const BoundingBox box(std::min(a.GetX(), b.GetX()), std::min(a.GetY(), b.GetY()),
                              std::max(a.GetX(), b.GetX()), std::max(a.GetY(), b.GetY()));
        ZoomTo(Zoom::Box, &box);
        return;
    }
    if (!window_.IsArmPanelOpen() || !m_pCups)
        return;
    m_pCups->SaveState();
    const Point world = toWorld(startX, startY);
    int index = 0;
    if (m_pCups->ToggleCupAt(world.GetX(), world.GetY(), index) != 0) {
        ProcessState& st = CurrentProcessState();
        m_pCups->GetCupMasks(st.cupMaskA, st.cupMaskB);
        redrawAll();
    }
}

// ---- the arm drag -----------------------------------------------------------------------------

void CanvasLogic::BeginArmDrag(const Point& world) {
    dragArm_ = 0;
    dragMoves_ = 0;
    dragMoved_ = false;
    dragStart_ = world;
    if (!m_pCups)
        return;
    // DragArmTo measures from the saved position, so the save belongs at the start of the drag and
    // not at each move.
    m_pCups->SaveState();
    dragArm_ = m_pCups->HitArm(world.GetX(), world.GetY());
}

void CanvasLogic::DragArmTo(const Point& world) {
    // The first move is skipped, the second acts, and so on. Nothing is lost, since the distance
    // below is measured from the start of the drag.
    if (!m_pCups || ++dragMoves_ % 2 != 0)
        return;
    dragMoved_ = true;
    if (dragArm_ != 0) {
        ProcessState& st = CurrentProcessState();
        const SuctionCupState& cs = CurrentSuctionCupState();
        double dx = world.GetX() - dragStart_.GetX();
        double dy = world.GetY() - dragStart_.GetY();
        // The target is clamped first and dx is then recomputed from it, so the model gets only
        // the permitted distance: saved 10, a drag of 5 and a maximum of 12 give x 12 and dx 2.
        double x = cs.savedX + dx;
        if (x <= cs.xMin)
            x = cs.xMin;
        if (x >= cs.xMax)
            x = cs.xMax;
        dx = x - cs.savedX;
        if (dragArm_ == 2) {
            // Arm B. The minimum opening is applied last and so wins over the upper limits. With
            // arm A at 20, a minimum opening of 8 and a target of 25, B stops at 28.
            double yb = cs.savedYB + dy;
            if (st.deviceType == 7 && yb > st.armYA + cs.yMax)
                yb = st.armYA + cs.yMax;
            if (yb > cs.yMax + cs.toolOffset)
                yb = cs.yMax + cs.toolOffset;
            if (yb - st.armYA <= cs.minOpening)
                yb = st.armYA + cs.minOpening;
            m_pCups->MoveFromSaved(dx, 0, yb - cs.savedYB);
            st.armYB = yb;
        } else {
            // Arm A, for a HitArm result other than 0 or 2. The opening to B is kept first, then
            // the lower limit, which has the last word and for type 7 depends on B's position.
            double ya = cs.savedYA + dy;
            if (st.armYB - ya <= cs.minOpening)
                ya = st.armYB - cs.minOpening;
            const double low = st.deviceType == 7 ? st.armYB - cs.yMax : cs.yMin + cs.toolOffset;
            if (ya <= low)
                ya = low;
            m_pCups->MoveFromSaved(dx, ya - cs.savedYA, 0);
            st.armYA = ya;
        }
        // The model moves its cups; the arm values are the canvas's to keep.
        st.armX = x;
    }
    window_.RefreshArmPanel();
    redrawAll();
}

void CanvasLogic::EndArmDrag() {
    if (dragMoved_)
        doc_.SetModifiedFlag(true);
    dragArm_ = 0;
    dragMoved_ = false;
}

// ---- modes and Undo ---------------------------------------------------------------------------

void CanvasLogic::OnAssignLastHit() {
    const ProcessState& st = CurrentProcessState();
    if (m_mode & kModeLastHit) {
        m_mode &= ~kModeLastHit;
    } else {
        m_mode |= kModeLastHit;
        m_mode &= ~kModeCornerHit;
    }
    if (m_armShown == 1) {
        m_armShown = 0;
        if (m_pCups)
            RedrawBox(m_pCups->GetModelBox());
    }
    if ((m_mode & kModeLastHit) && m_armShownAtClick != 0)
        m_armShown = m_armShownAtClick;
    if (m_pHighlighted != nullptr) {
        redrawElement(m_pHighlighted);
        if (st.deviceType == 0)
            m_pHighlighted = nullptr;
    }
    if (m_mode == 0)
        m_pHighlighted = nullptr;
    // Type 7 highlights the element at a stored probe point instead of waiting for the mouse. The
    // mode must be set by now, because highlightSteps reads it to decide on the arm.
    if ((m_mode & kModeLastHit) && st.deviceType == 7)
        HighlightAt(ProgramPointToModel(st.dummyProbe, m_pCups ? m_pCups->GetUnitFlag() : 0));
    redrawAll();
}

void CanvasLogic::OnAssignCornerHit() {
    const ProcessState& st = CurrentProcessState();
    if (m_pHighlighted != nullptr) {
        redrawElement(m_pHighlighted);
        m_pHighlighted = nullptr;
    }
    if (m_mode & kModeCornerHit) {
        m_mode &= ~kModeCornerHit;
        return;
    }
    if (m_armShown == 1) {
        m_armShown = 0;
        if (m_pCups)
            RedrawBox(m_pCups->GetModelBox());
    }
    m_mode |= kModeCornerHit;
    m_mode &= ~kModeLastHit;
    if (st.deviceType != 0)
        window_.CloseArmPanel();
}

void CanvasLogic::OnUndo() {
    // The mode bits go to the document; the flags are then cleared so that LeftButtonDown accepts
    // a new hit.
    doc_.UndoAssignment(m_mode);
    ProcessState& st = CurrentProcessState();
    st.armPlaced = false;
    st.releaseHitLocked = false;
    st.releaseHitFromProgram = false;
    window_.CloseArmPanel();
}

bool CanvasLogic::CanAssignLastHit() const {
    return doc_.GetParts().GetCount() > 0;
}

bool CanvasLogic::CanAssignCornerHit() const {
    const ProcessState& st = CurrentProcessState();
    return st.deviceType != 7 && !st.releaseHitLocked && doc_.GetParts().GetCount() > 0;
}

std::optional<bool> CanvasLogic::CanUndo() const {
    if (CurrentProcessState().releaseHitLocked)
        return false;
    // The whole mode is compared, so an assigning mode with the zoom-window bit added reaches the
    // default case.
    switch (m_mode) {
    case 0:
        return false;
    case kModeLastHit:
        return !doc_.GetReleaseHits().empty();
    case kModeCornerHit:
        return !doc_.GetCornerHits().empty();
    default:
        return std::nullopt;
    }
}

bool CanvasLogic::CanZoomWindow() const {
    return doc_.GetParts().GetCount() > 0;
}
