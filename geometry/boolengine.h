// The polygon Boolean kit behind ElementList::Operation and ElementList::HasOverlap: one engine per
// call, taking the calls in the order the lists make them (settings, operands of group A and B,
// run by kit code, results one by one, or the crossing test). Internal to the geometry library;
// tests include it for the settings and the engine count.
#pragma once

#include "geometry/chains.h"

#include <cstdint>
#include <memory>
#include <vector>

// The eight values handed to the kit, in the order it takes them, in its integer units where
// scaled (a world length times grid times scale).
struct KitSettings {
    double marge = 0;      // 1: kept; the integer arithmetic needs no snapping margin
    std::int64_t grid = 0; // 2: integer units per scaled unit (100)
    double scale = 0;      // 3: 1 / BoolSettings grid
    double ringWidth = 0;  // 4: width of the ring and step of the smoothing (kit codes 5 and 7)
    double length5 = 0;    // 5: kept, not used
    double correction = 0; // 6: the correction distance (kit code 6)
    double length7 = 0;    // 7: kept, not used
    double value8 = 0;     // 8: unscaled, kept, not used
};

// The settings as the operation derives them from the program's BoolSettings; warns through the
// Message sink when the grid is not below the marge.
KitSettings MakeKitSettings(const BoolSettings& settings);

// Kit codes.
enum KitCode {
    kKitUnion = 0,
    kKitIntersection = 1,
    kKitExclusiveOr = 2,
    kKitAMinusB = 3,
    kKitBMinusA = 4,
    kKitRing = 5,
    kKitCorrection = 6,
    kKitSmooth = 7,
};

class BoolEngine {
  public:
    BoolEngine();
    BoolEngine(const BoolEngine&) = delete;
    BoolEngine& operator=(const BoolEngine&) = delete;
    ~BoolEngine();
    // Engines alive in this process (one while an operation runs, none after it).
    static int LiveCount();

    void SetMarge(double marge) { settings_.marge = marge; }
    void SetGrid(std::int64_t grid) { settings_.grid = grid; }
    void SetScale(double scale) { settings_.scale = scale; }
    void SetRingWidth(double width) { settings_.ringWidth = width; }
    void SetLength5(double value) { settings_.length5 = value; }
    void SetCorrection(double distance) { settings_.correction = distance; }
    void SetLength7(double value) { settings_.length7 = value; }
    void SetValue8(double value) { settings_.value8 = value; }
    // The union gives its largest result whole and every other result as its outer ring
    // (BoolSettings::SetOuterRingsBeyondLargest).
    void SetLargestWhole(bool largestWhole) { largestWhole_ = largestWhole; }
    const KitSettings& GetSettings() const { return settings_; }

    // Copies the vertices of the straight-edged polygon into group 0 (A) or 1 (B).
    void AddPolygon(int group, const G_Polygon& polygon);
    // The operation of the kit code, which uses the operands up; kitFlag is passed through and
    // changes nothing. False for an unknown code.
    bool Run(int kitCode, int kitFlag);
    // The next result polygon (smallest box first), owned by the caller; null after the last.
    G_Polygon* NextResult();
    // True when an edge of group A meets an edge of group B (a touch counts).
    bool Crossing() const;

    // Coordinates in integer units.
    struct IntPoint {
        std::int64_t x;
        std::int64_t y;
    };
    using IntPath = std::vector<IntPoint>;

  private:
    // Runs f, turning a failure of the clipping library into the library's exception after a
    // warning through the Message sink.
    template <class F> auto Guarded(F&& f) -> decltype(f());
    double Factor() const;

    KitSettings settings_;
    bool largestWhole_ = false;
    // The rings an operand stands for (RingsOf), its polygon let go: the operations take each
    // operand once, and a part's hundred thousand hits are held but once.
    std::vector<IntPath> TakeRings(int group, std::size_t index);

    // Each polygon as it came (the crossing test's edges), and its edges' link kinds where it
    // has a link edge (empty otherwise).
    std::vector<IntPath> groups_[2];
    std::vector<std::vector<std::int32_t>> links_[2];
    std::vector<std::unique_ptr<G_Polygon>> results_;
    std::size_t next_ = 0;
};
