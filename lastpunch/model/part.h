// What the operator picks on the last-hit program's canvas: the parts of the loaded program
// (Part: its contours and the hits assigned to it, corner hits and one last hit), their list, and
// the punch-block record (PunchGeo: a geometry record with the block's tool, angle and hit points).
#pragma once

#include "lastpunch/rewrite/gcodegeo.h"
#include "ncshape/ncshapelib.h"

#include <array>
#include <memory>
#include <vector>

class LastHitView;

// The limit of a part's hit list outside the "Assign last hit" mode.
constexpr int kMaxCornerHits = 19;

// Groups of suction cups that act together: up to 8, each of 2 or 3 cup numbers (1-based
// positions in a cup array).
struct CupGroup {
    int count = 0; // 2 or 3
    std::array<int, 8> cups{};
};
constexpr int kMaxCupGroups = 8;
using CupGroups = std::vector<CupGroup>;

class Part {
  public:
    // Takes ownership of both: the contours (outer first, then the holes) and the outer boundary.
    Part(ElementList* contours, Element* outerBoundary);
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
    virtual ~Part();

    void GetBox(BoundingBox& box) const;
    // 1 when the first vertex of the hit's outline lies in the outer contour (the Boolean epsilon
    // set to 0.0001 for the test and put back).
    int ContainsHit(Element* hit) const;
    // Adds a corner hit (isLast 0) or sets the last hit; the last hit the call replaced, else null.
    // Refuses a hit off the part, and a 20th entry (with "You cannot assign more than 19 corner
    // hits! ") unless the canvas is in "Assign last hit" mode alone.
    Element* AddHit(Element* hit, int isLast);
    // Removes the hit if present; the view redraws its box.
    void RemoveHit(Element* hit, LastHitView* view);
    int GetHitCount() const { return static_cast<int>(hits_.size()); }
    const std::vector<Element*>& GetHits() const { return hits_; }
    bool HasLast() const { return hasLast_ != 0; }
    // Selects every cup circle that rests wholly on the part (the callers deselect them first);
    // then a group with a member not selected has all its members deselected.
    void PlaceCups(Circle* cups, int count, const CupGroups& groups);
    // The hits with the canvas's hit pen, the last entry with its last-hit pen when no mode bit is
    // set or the cup masks were computed once.
    void DrawHits(DoubleDC* dc, LastHitView* canvas) const;

    short GetUnitFlag() const { return unitFlag_; }
    void SetUnitFlag(short flag) { unitFlag_ = flag; }
    ElementList* GetContours() const { return contours_.get(); }
    Element* GetOuterBoundary() const { return outer_.get(); }

  private:
    int hasLast_ = 0;
    std::vector<Element*> hits_;
    short unitFlag_ = 0;
    std::unique_ptr<ElementList> contours_;
    std::unique_ptr<Element> outer_;
};

class PartList {
  public:
    PartList() = default;
    PartList(const PartList&) = delete;
    PartList& operator=(const PartList&) = delete;
    virtual ~PartList();

    // Takes ownership; the new count.
    int Append(Part* part);
    int GetCount() const { return static_cast<int>(parts_.size()); }
    void RemoveAll();
    // The part at a 0-based index; null past the end.
    Part* GetAt(int index) const;
    int GetHitTotal() const;
    // The first part that contains the hit.
    Part* FindPart(Element* hit) const;

  private:
    std::vector<std::unique_ptr<Part>> parts_;
};

class PunchGeo : public GcodeGeo {
  public:
    // Takes ownership of the tool copy (may be null).
    PunchGeo(Tool* tool, double angle);
    // The record, its hit points, a copy of the tool and the angle; not the primitives.
    PunchGeo(const PunchGeo& other);
    ~PunchGeo() override;

    PunchGeo* Clone() const override;
    void Draw(DoubleDC* dc) override;
    int GetType() const override { return 0; }

    void AddHitPoint(double x, double y) { hitPoints_.emplace_back(x, y); }
    int GetHitPointCount() const { return static_cast<int>(hitPoints_.size()); }
    // The hit point at a 0-based index; the caller keeps n below the count.
    void GetHitPoint(int n, Point& point) const { point = hitPoints_[static_cast<size_t>(n)]; }
    // The hit point of the element's place in the block; false when it is not the block's.
    bool FindHitPoint(const Element* element, Point& point) const;
    // The elements that carry the last mark or are selected.
    int CountMarked() const;
    // The distance between the first two hits (times 10 for a metric program); false with fewer.
    bool GetPitch(double& pitch) const;
    // Takes ownership.
    void AddPrimitive(drawPrim::Prim* primitive);
    int GetPrimitiveCount() const { return static_cast<int>(primitives_.size()); }

    const Tool* GetTool() const { return tool_.get(); }
    double GetAngle() const { return angle_; }

  private:
    std::vector<Point> hitPoints_;
    std::unique_ptr<Tool> tool_;
    double angle_ = 0;
    std::vector<std::unique_ptr<drawPrim::Prim>> primitives_;
};
