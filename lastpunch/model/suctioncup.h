// The part remover of the last-hit program: a fixed bar of 36 suction cups (device type 0) or two
// suction-cup arms A and B that travel together in X and open and close in Y. The model is placed
// at a part's last hit, selects the cups that rest wholly on the part, moves within the arm
// limits, switches single cups (with their groups), keeps an undo copy and its initial state, and
// gives the masks of the active cups. Lengths are in the model unit: inch, or centimetres for a
// metric program (unit flag 1); the parameter file's millimetres are converted on reading.
#pragma once

#include "lastpunch/model/part.h"

#include <array>
#include <vector>

class LastHitView;

// Fixed lengths, in millimetres.
constexpr double kCupMarginMm = 1.0;
constexpr double kArmStartOffsetMm = 40.0; // also the tool offset
constexpr double kDefaultXMaxMm = 700.0;

constexpr int kCupSlots = 36;
constexpr int kArmOutlinePoints = 7;
constexpr int kArmTemplatePoints = 10;

// One cup of a parameter table: x, y and radius in inch, relative to the arm's reference point.
struct CupSpec {
    double x = 0;
    double y = 0;
    double radius = 0;
};

class SuctionCup {
  public:
    // Builds the model for the unit flag: reads the parameter file named by the second argument
    // of the command line ("File Not Found. (KZP) \n%s " when it cannot be opened, "File Read
    // Error. (KZP) \n%s " when it is damaged: no limits taken, no arm cups), derives the limits
    // and the start position, and lays out the cups.
    explicit SuctionCup(short unitFlag);
    SuctionCup(const SuctionCup&) = delete;
    SuctionCup& operator=(const SuctionCup&) = delete;
    virtual ~SuctionCup();

    // Moves the model's reference corner to the hit and selects the cups that rest on the part.
    void PlaceAt(const Point& hit, LastHitView* view, Part* part, int toolNumber);
    // Moves arm A by (dx, dya) and arm B by (dx, dyb), selects again and computes the masks;
    // nothing before the first placement.
    void MoveArms(double dx, double dya, double dyb);
    // The same moves with every cup deselected and nothing computed.
    void ShiftArms(double dx, double dya, double dyb);
    void SaveState();
    void MoveFromSaved(double dx, double dya, double dyb);
    void SaveInitial();
    void ResetToInitial();
    // Bit i of each mask is set when cup i (i < 16) of that arm is selected; both 0 for the bar.
    void GetCupMasks(unsigned long& maskA, unsigned long& maskB);
    // 1 on arm A, 2 on arm B, 0 elsewhere (a point on an outline's edge is outside).
    int HitArm(double x, double y) const;
    // Switches the cup under the point (and its group) on or off; the arm (1, 2) or 0. `index`
    // gets the cup's number (1-based), 0 for none.
    int ToggleCupAt(double x, double y, int& index);
    void Draw(DoubleDC* dc, LastHitView* canvas) const;

    short GetUnitFlag() const { return unitFlag_; }
    int GetDeviceType() const { return deviceType_; }
    const BoundingBox& GetModelBox() const { return modelBox_; }
    // The reference corner of the model box (min x, max y).
    Point GetReferenceCorner() const;
    // Cup arrays: 0 the bar, 1 arm A, 2 arm B, 3 and 4 the saved arms, 5 and 6 the initial ones.
    Circle* GetCups(int array) { return cups_[static_cast<size_t>(array)].data(); }
    const Circle* GetCups(int array) const { return cups_[static_cast<size_t>(array)].data(); }

  private:
    void BuildCups();
    void MoveCupsAndOutlines(double dx, double dya, double dyb, bool place);

    short unitFlag_ = 0;
    BoundingBox modelBox_;
    std::array<std::array<Circle, kCupSlots>, 7> cups_;
    BoundingBox initialBox_;
    int deviceType_ = 0;
};

// The model's state beside the object, one set per process (the arm position itself is
// ProcessState's armX, armYA, armYB).
struct SuctionCupState {
    std::vector<CupSpec> cupsA; // inch
    std::vector<CupSpec> cupsB; // inch, device type 7
    int cupCount = 0;
    CupGroups groups;
    std::array<Point, kArmTemplatePoints> armTemplate{};
    std::array<Point, kArmOutlinePoints> outlineA{}, outlineB{};
    std::array<Point, kArmTemplatePoints> savedTemplate{};
    std::array<Point, kArmOutlinePoints> savedOutlineA{}, savedOutlineB{};
    std::array<Point, kArmOutlinePoints> initialOutlineA{}, initialOutlineB{};
    double savedX = 0, savedYA = 0, savedYB = 0;
    double initialX = 0, initialYA = 0, initialYB = 0;
    // Limits (model unit); X max is 700 mm until a parameter file gives one.
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, minOpening = 0;
    bool xMaxSet = false;
    double toolOffset = 0;
    Part* placedPart = nullptr;
    LastHitView* placedView = nullptr;
    Point placedHit;
    unsigned long maskA = 0, maskB = 0;
    bool built = false;
    bool masksComputed = false;
    bool type7Placed = false;
};
SuctionCupState& CurrentSuctionCupState();
// Back to the start state (tests).
void ResetSuctionCupState();

// The cup masks were computed at least once (the hits' last pen, Part::DrawHits).
bool SuctionCupMasksComputed();

// A length of the parameter file (millimetres) in the model unit.
double MillimetresToModel(double mm, short unitFlag);
// A point of the program (millimetres for a metric program) in the model unit.
Point ProgramPointToModel(const Point& p, short unitFlag);

double PointDistance(const Point& a, const Point& b);
