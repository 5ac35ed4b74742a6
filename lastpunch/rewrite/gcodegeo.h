// The geometry records of a part program: one GcodeGeo per geometry block, tying the block's line
// in the program text to its elements, and the program's list of them (GcdGeoList) with its box,
// drawing and the pick of a hit under the mouse. Punch blocks are PunchGeo records
// (lastpunch/model/part.h); laser-cut blocks plain GcodeGeo records.
#pragma once

#include "geometry/drawdriver.h"
#include "geometry/lists.h"

#include <list>
#include <memory>
#include <string>

// Pattern types of the blocks the last-hit program tells apart.
constexpr int kSingleHitBlock = 101;
constexpr int kPitchPatternBlock = 28;  // G28
constexpr int kLinePatternBlock = 66;   // G66
constexpr int kLinePattern79Block = 79; // G79

class GcodeGeo {
  public:
    // An empty element list, line index -1, empty text.
    GcodeGeo();
    // The element list cloned; line index, text, position, pattern type, tool in force copied.
    GcodeGeo(const GcodeGeo& other);
    GcodeGeo& operator=(const GcodeGeo&) = delete;
    virtual ~GcodeGeo();

    virtual GcodeGeo* Clone() const;
    // Draws the elements (layer 0) with the pen and brush selected.
    virtual void Draw(DoubleDC* dc);
    // 1 a plain (laser) record, 0 a punch record.
    virtual int GetType() const { return 1; }

    const std::string& GetText() const { return text_; }
    void SetText(const std::string& text) { text_ = text; }
    int GetLineIndex() const { return lineIndex_; }
    void SetLineIndex(int index) { lineIndex_ = index; }
    // The block's position as the interpreter reports it: the hit for a single hit, the start of a
    // pattern (a pattern's start in the program's own unit, a hit in the model's).
    const Point& GetPosition() const { return position_; }
    void SetPosition(double x, double y) { position_.Set(x, y); }
    // The interpreter's pattern type: 101, 28, 66, 79 or another.
    int GetPatternType() const { return patternType_; }
    void SetPatternType(int type) { patternType_ = type; }

    ElementList* GetElementList() const { return elements_.get(); }
    int GetElementCount() const { return static_cast<int>(elements_->GetCount()); }
    // Appends an element (the list owns it); the new count.
    int AddElement(Element* element);
    BoundingBox* CalcBoundingBox() { return elements_->CalcBoundingBox(); }
    // The element at a 0-based index; null when the index is not below the count.
    Element* GetElement(int index) const;
    // The first element whose point test accepts the point.
    Element* ElementAt(double x, double y) const;
    // The first unselected Boundary whose outline's first vertex lies inside the polygon.
    Element* FindElementInside(const G_Polygon& outline) const;

    // The tool in force at the block and whether it is a special tool with M code 506 to 509, as
    // the program and its machine/tool file answer when the list is built (GcdGeoList::
    // TakeToolsInForce); 0 and false until then.
    int GetToolInForce() const { return toolInForce_; }
    bool IsM50xTool() const { return m50x_; }
    void SetToolInForce(int tool, bool m50x) {
        toolInForce_ = tool;
        m50x_ = m50x;
    }

  private:
    Point position_;
    int patternType_ = -1;
    int lineIndex_ = -1;
    std::string text_;
    std::unique_ptr<ElementList> elements_;
    int toolInForce_ = 0;
    bool m50x_ = false;
};

// True when the code part of a block text (what stands before its first "(") is not empty and
// holds the letter.
bool CodeContainsLetter(const std::string& text, char letter);

// The records of one program, in program order; the list owns them.
class GcdGeoList {
  public:
    using Records = std::list<std::unique_ptr<GcodeGeo>>;

    GcdGeoList() = default;
    GcdGeoList(const GcdGeoList&) = delete;
    GcdGeoList& operator=(const GcdGeoList&) = delete;
    virtual ~GcdGeoList();

    // Takes ownership; the new count.
    int Append(GcodeGeo* record);
    const Records& GetRecords() const { return records_; }
    int GetCount() const { return static_cast<int>(records_.size()); }
    bool IsEmpty() const { return records_.empty(); }
    GcodeGeo* GetFirst() const { return records_.empty() ? nullptr : records_.front().get(); }
    GcodeGeo* GetLast() const { return records_.empty() ? nullptr : records_.back().get(); }
    // The record after the given one; null at the end or when it is not listed.
    GcodeGeo* GetNext(const GcodeGeo* record) const;
    void DeleteAll();

    void DrawPlain(DoubleDC* dc);
    void DrawPunch(DoubleDC* dc);
    void DrawAll(DoubleDC* dc);

    // The union of the records' boxes (the first copied, the others merged in), marked valid; an
    // empty list keeps the values it had.
    BoundingBox* CalcBoundingBox();
    BoundingBox* GetBoundingBox() { return &box_; }

    // Asks the program (and its machine/tool file) once for the tool in force at every record's
    // line and whether it is an M50X special tool; a program without a machine/tool file gives 0
    // and false everywhere.
    void TakeToolsInForce(const std::string& programPath);

    // The hit under the mouse: the first element at (x, y) of a punch record of kind 28, 79, 101,
    // or 66 without K, whose tool is no M50X special tool. Its block text goes to the view's first
    // status pane ("%s (T%d)" with the tool in force when the text holds no T). Null for none.
    Element* PickHit(double x, double y) const;

    // The reference corner of the current part (partOrigin of the process state).
    Point GetOrigin() const;

  private:
    Records records_;
    BoundingBox box_;
};
