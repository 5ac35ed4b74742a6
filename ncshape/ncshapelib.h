// The interpreter's exported object model: one GCode per program block, with its Tool and its
// shapes (GCodePrims), each shape a list of drawing primitives. Lengths are the interpreter's
// integers times 0.001 (inches, or centimetres for a metric program); angles in degrees.
// NcShapeLib owns every object it hands out; callers read through const references. The
// objects come from the library's own storage: a copy made by Clone is freed with delete.
#pragma once

#include "platform/nstexport.h"

#include <cstddef>
#include <list>
#include <string>

namespace drawPrim {

enum PRIM_TYPE { LINE = 0, CIRCLE = 1, ARC = 2 };

class NST_EXPORT Point {
  public:
    Point() {}
    Point(double x, double y) : x(x), y(y) {}
    double GetX() const { return x; }
    double GetY() const { return y; }
    void Set(double px, double py) { x = px, y = py; }
    Point& operator=(const Point& other) = default;
    // 1 when both coordinates lie strictly within the tolerance of the other's.
    int Equal(const Point& other, float tolerance) const;

    double x, y;
};

class NST_EXPORT Prim {
  public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    virtual ~Prim();
    virtual PRIM_TYPE Type() const = 0;
    virtual Prim* Clone() = 0;
    virtual void CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) = 0;
};

// Callers see lines through Prim only.
class Line : public Prim {
  public:
    Line(double sx, double sy, double ex, double ey) : sx(sx), sy(sy), ex(ex), ey(ey) {}
    Line(const Line& other) = default;
    ~Line() override;
    PRIM_TYPE Type() const override;
    Prim* Clone() override;
    void CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) override;

    double sx, sy, ex, ey;
};

class NST_EXPORT Circ : public Prim {
  public:
    Circ() : cx(0), cy(0), r(0) {}
    Circ(double cx, double cy, double r) : cx(cx), cy(cy), r(r) {}
    Circ(const Circ& other) = default;
    Circ& operator=(const Circ& other) = default;
    ~Circ() override;
    PRIM_TYPE Type() const override;
    Prim* Clone() override;
    void CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) override;

    double cx, cy, r;
};

// Counter-clockwise from start to end about the centre.
class NST_EXPORT CircArc : public Circ {
  public:
    CircArc() : sx(0), sy(0), ex(0), ey(0) {}
    CircArc(double sx, double sy, double ex, double ey, double cx, double cy);
    CircArc(const CircArc& other) = default;
    CircArc& operator=(const CircArc& other) = default;
    ~CircArc() override;
    PRIM_TYPE Type() const override;
    Prim* Clone() override;
    void CalcBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax) override;
    void GetMidPoint(double& x, double& y) const;

    double sx, sy, ex, ey;
};

} // namespace drawPrim

// One shape: the primitives of one hit, cut or layout element.
class NST_EXPORT GCodePrims {
  public:
    GCodePrims() : selected(false), x(0), y(0) {}
    GCodePrims(const GCodePrims&) = delete;
    GCodePrims& operator=(const GCodePrims&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    virtual ~GCodePrims();
    // Appends a primitive; the shape owns it.
    void AddPrim(drawPrim::Prim* prim);
    void Clear();
    void Select(bool on) { selected = on; }
    bool IsSelect() const { return selected; }
    const std::list<drawPrim::Prim*>& GetPrimList() const { return prims; }

    bool selected;
    double x, y;
    std::list<drawPrim::Prim*> prims;
};

class NST_EXPORT Tool {
  public:
    enum SHAPE_TYPE {
        NONE = 0,
        RO = 1,
        SQ = 2,
        RE = 3,
        OB = 4,
        CP = 5,
        DD = 6,
        SD = 7,
        RC = 9,
        CR = 10,
        TR = 11,
        SP = 12
    };

    Tool() : type(NONE), angle(0), dim1(0), dim2(0), station(0), ai(0) {}
    Tool(short station, double dim1, double dim2, double angle, short ai)
        : type(NONE), angle(angle), dim1(dim1), dim2(dim2), station(station), ai(ai != 0 ? -1 : 0) {
    }
    Tool(const Tool& other) = default;
    Tool& operator=(const Tool& other) = default;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    virtual ~Tool();
    // A copy owned by the caller.
    Tool* Clone() const;
    const SHAPE_TYPE& Type() const { return type; }
    void SetType(const SHAPE_TYPE& t) { type = t; }
    void SetDimension(double d1, double d2, double a) { dim1 = d1, dim2 = d2, angle = a; }
    void GetDimension(double& d1, double& d2, double& a) const { d1 = dim1, d2 = dim2, a = angle; }
    double Angle() const { return angle; }
    short StationNo() const { return station; }
    void SetStationNo(short s) { station = s; }
    // -1 for an auto-index tool (the one-bit flag read as signed), else 0; through a const
    // object, whether the tool is an auto-index tool.
    short IsAITool() { return ai; }
    bool IsAITool() const { return ai != 0; }

    SHAPE_TYPE type;
    double angle;
    double dim1, dim2;
    short station;
    short ai : 1;
};

// One program block.
class NST_EXPORT GCode {
  public:
    GCode(const GCode&) = delete;
    GCode& operator=(const GCode&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
    virtual ~GCode();
    int GetPatternType() const { return patternType; }
    const char* GetGCodesString() const { return text; }
    double Angle() const { return angle; }
    int HasShape() { return shapes.empty() ? 0 : 1; }
    const std::list<GCodePrims*>& GetShapes() const { return shapes; }
    short IsLaserCut() const;

    int patternType;
    char* text;
    Tool* tool;
    double angle;
    double x, y;
    std::list<GCodePrims*> shapes;
    // A laser line or arc (classes 1 to 3) the head ran along with the beam off: a move that
    // cuts nothing, though it has its shape like a cut.
    bool beamOff;

  private:
    friend class NcShapeLib;
    explicit GCode(const char* blockText);
};

// The analysis of one part program. The interpreter's state is process-wide: one analysis at a
// time, and the two switches are shared by every object.
class NST_EXPORT NcShapeLib {
  public:
    NcShapeLib();
    NcShapeLib(const NcShapeLib&) = delete;
    NcShapeLib& operator=(const NcShapeLib&) = delete;
    virtual ~NcShapeLib();

    // The simplified nibbling outlines (never switched off again).
    void Simplify();
    // The special tools' check outlines (until Reset).
    void CheckSpTool();
    void Reset();
    const char* FileName() const { return fileName; }
    const std::list<GCode*>& GetGCodeList() const { return blocks; }
    // 1 when the program was interpreted and its blocks replaced the previous ones, else 0 after
    // a message (the previous blocks stay).
    int AnalyzeGCode(const char* path);
    int HasLaser();
    int LaserEnd();
    // The name the interpreter's refusals give the program in place of its path, for a caller
    // that reads a work copy of a part (nullptr or empty: the path again). Kept until changed.
    void NameProgram(const char* name);

    // A bound on the positions of the next analyses, until Reset: the punch hits and the shapes of
    // the patterns of shapes together at most `count`, and the positions of one statement within
    // `width` x `height` of the program's unit (or `height` x `width` when `turned`); 0: no bound
    // of that kind. An analysis that reaches a bound stops before the shape at that position is
    // made and returns 0 without a message; BoundLine() then gives the program line (1-based) of
    // the statement, BoundText() its text and BoundByCount() whether the count was passed.
    struct PositionBound {
        long count = 0;
        double width = 0, height = 0;
        bool turned = false;
    };
    void SetPositionBound(const PositionBound& bound) { bound_ = bound; }
    int BoundLine() const { return boundLine_; }
    const char* BoundText() const { return boundText_.c_str(); }
    bool BoundByCount() const { return boundByCount_; }

    std::list<GCode*> blocks;
    char* fileName;
    int metric;
    double sheetWidth, sheetHeight;

  private:
    int GCode2Geometry(const char* path);
    PositionBound bound_;
    int boundLine_ = 0;
    bool boundByCount_ = false;
    std::string boundText_;
};
