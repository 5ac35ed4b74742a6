// The suction-cup bar and the two suction-cup arms of the part remover.
#include "lastpunch/model/suctioncup.h"

#include "lastpunch/model/processstate.h"
#include "lastpunch/rewrite/kzpparams.h"
#include "platform/nstnotice/nstnotice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Limits, cup tables, outlines and the last placement are kept here, while the circles (cups_) and
// the box (modelBox_) are not. Every move has to change both sides by the same amount, or the
// drawn outline and the cups drift apart.
SuctionCupState gSuctionCupState;

constexpr double kInchPerMm = 1.0 / 25.4;

// The bar of device type 0: 18 cups a row, two rows, in millimetres from the reference corner.
constexpr int kBarCupsPerRow = 18;
constexpr double kBarCupRadiusMm = 20.0;
constexpr double kBarCupPitchMm = 100.0;
constexpr double kBarFirstXMm = 50.0;
constexpr double kBarRowYMm[2] = {-165.0, -215.0};
constexpr double kModelWidthMm = 1800.0;
// 240 mm. The lower row's cups reach down to -215 - 20 = -235 mm and the last cup of a row ends at
// 50 + 17 * 100 + 20 = 1770 mm, so the whole bar fits in the 1800 by 240 box that is redrawn.
constexpr double kModelDepthMm = 2 * 25.0 + 190.0;

void moveCircle(Circle& c, double dx, double dy) {
    c.SetCentre(c.GetCentre()->GetX() + dx, c.GetCentre()->GetY() + dy);
    c.CalcBoundingBox();
}

template <std::size_t N> void movePoints(std::array<Point, N>& points, double dx, double dy) {
    for (Point& p : points)
        p.Set(p.GetX() + dx, p.GetY() + dy);
}

// Strictly inside the rectangle spanned by two corners: a point on an edge is outside.
bool strictlyInside(double x, double y, const Point& a, const Point& b) {
    // The corners may come in any order; min and max sort them on each axis first.
    const double x0 = std::min(a.GetX(), b.GetX()), x1 = std::max(a.GetX(), b.GetX());
    const double y0 = std::min(a.GetY(), b.GetY()), y1 = std::max(a.GetY(), b.GetY());
    return x > x0 && x < x1 && y > y0 && y < y1;
}

// The cup table of the parameter file (millimetres, diameters) in inch with radii.
std::vector<CupSpec> cupTableInInch(const KzpSuctionCup* cups, int count) {
    // 50.8 is 2 * 25.4, so one division halves the diameter and converts it: 40 mm gives 0.787
    // inch, a radius of 20 mm.
    std::vector<CupSpec> table;
    for (int i = 0; i < count; ++i)
        table.push_back({cups[i].x * kInchPerMm, cups[i].y * kInchPerMm, cups[i].radius / 50.8});
    return table;
}

// The groups of the file; a group naming a cup outside 1..cupCount is dropped with a line in the
// run log, so that no group reaches past the cup arrays.
CupGroups validGroups(const KzpParameters& record, int cupCount) {
    CupGroups groups;
    for (int g = 0; g < record.groupCount && g < KzpParameters::kMaxGroups; ++g) {
        const auto& entry = record.groups[static_cast<std::size_t>(g)];
        CupGroup group;
        // entry[0] is the member count and the cup numbers follow from entry[1]; the clamp keeps m
        // + 1 at 3 or below.
        group.count = std::clamp(entry[0], 0, 3);
        bool valid = true;
        for (int m = 0; m < group.count; ++m) {
            const int cup = entry[static_cast<std::size_t>(m + 1)];
            group.cups[static_cast<std::size_t>(m)] = cup;
            if (cup < 1 || cup > cupCount) {
                char line[160];
                std::snprintf(line, sizeof line,
                              "SuctionCupGroup: group %d names cup %d of %d cups; the group is "
                              "not used",
                              g + 1, cup, cupCount);
                notice::note(line);
                valid = false;
                break;
            }
        }
        if (valid)
            groups.push_back(group);
    }
    return groups;
}

// The cups of arm `array` (1 or 2) and the groups that hold cup number `cup`: every member gets
// the state.
void setGroupOf(Circle* cups, int count, const CupGroups& groups, int cup, bool on) {
    // Only groups that hold `cup` itself are changed; the effect does not chain. With groups {1,2}
    // and {2,3}, cup 1 switches 1 and 2, while cup 2 switches all three.
    for (const CupGroup& g : groups) {
        const auto members = g.cups.begin() + std::clamp(g.count, 0, 8);
        if (std::find(g.cups.begin(), members, cup) == members)
            continue;
        for (auto m = g.cups.begin(); m != members; ++m)
            if (*m >= 1 && *m <= count)
                cups[*m - 1].SetSelect(on);
    }
}

} // namespace

SuctionCupState& CurrentSuctionCupState() {
    return gSuctionCupState;
}

void ResetSuctionCupState() {
    gSuctionCupState = SuctionCupState{};
}

bool SuctionCupMasksComputed() {
    return gSuctionCupState.masksComputed;
}

// The model unit is the centimetre for unitFlag 1 and the inch otherwise: 25.4 mm becomes 2.54 or
// 1.
double MillimetresToModel(double mm, short unitFlag) {
    return unitFlag == 1 ? mm * 0.1 : mm * kInchPerMm;
}

Point ProgramPointToModel(const Point& p, short unitFlag) {
    const double f = unitFlag == 1 ? 0.1 : 1.0;
    return Point(p.GetX() * f, p.GetY() * f);
}

double PointDistance(const Point& a, const Point& b) {
    return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY());
}

// Reads the parameter file into the shared state, sets the arms to their start position and builds
// the circles. The device type is copied here, so a later change in ProcessState does not reach
// this object.
SuctionCup::SuctionCup(short unitFlag)
    : unitFlag_(unitFlag), deviceType_(CurrentProcessState().deviceType) {
    SuctionCupState& st = gSuctionCupState;
    ProcessState& ps = CurrentProcessState();
    const double margin = MillimetresToModel(kCupMarginMm, unitFlag);
    KzpParameters record;
    const std::string& path = ps.argText[2];
    KzpStatus status = KzpStatus::Read;
    KzpDamage damage;
    if (!ReadKzpParameters(path, record, &status, &damage)) {
        // A damaged file is not a missing one; either way nothing of it is taken. A damaged one
        // says where.
        char text[600];
        std::snprintf(text, sizeof text,
                      status == KzpStatus::CannotOpen ? "File Not Found. (KZP) \n%s "
                                                      : "File Read Error. (KZP) \n%s ",
                      path.c_str());
        notice::messageBox(status == KzpStatus::CannotOpen
                               ? std::string(text)
                               : std::string(text) + "\n" + KzpDamageText(damage),
                           "", notice::Buttons::Ok, notice::Icon::None);
        // With no cups and no groups the arm loops run zero times, so the object can still be
        // built and drawn. An xMax from an earlier successful read is kept; the default is used
        // only when none was set.
        st.cupCount = 0;
        st.cupsA.clear();
        st.cupsB.clear();
        st.groups.clear();
        if (!st.xMaxSet)
            st.xMax = MillimetresToModel(kDefaultXMaxMm, unitFlag);
    } else {
        const KzpRecord& inch = record.base;
        const KzpRecord& mm = GlobalKzpParameters().base;
        // An X_Wait of 0 counts as not given, and kDefaultXMaxMm takes its place.
        const bool noWait = path.empty() ? inch.X_Wait == 0 : mm.X_Wait == 0;
        // Both branches end in the model unit: millimetres times 0.1 or inches times 2.54 give
        // centimetres, and the inch values are taken as they are.
        if (unitFlag == 1) {
            st.xMin = mm.Xpickmin * 0.1;
            st.yMin = mm.Ymin * 0.1;
            st.yMax = mm.Ypickmax * 0.1;
            st.minOpening = mm.MinArmOpening * 0.1;
            st.xMax = noWait ? MillimetresToModel(kDefaultXMaxMm, 1) : inch.X_Wait * 2.54;
        } else {
            st.xMin = inch.Xpickmin;
            st.yMin = inch.Ymin;
            st.yMax = inch.Ypickmax;
            st.minOpening = inch.MinArmOpening;
            st.xMax = noWait ? MillimetresToModel(kDefaultXMaxMm, 0) : inch.X_Wait;
        }
        // The margin narrows the travel range from both ends and widens the smallest opening. It
        // is already in the model unit, so it has to be applied after the branches above.
        st.xMin += margin;
        st.yMin += margin;
        st.minOpening += margin;
        st.yMax -= margin;
        st.xMax -= margin;
        st.xMaxSet = true;

        // Arm B starts at the smallest opening above arm A. With yMin 1, a start offset of 4 and
        // minOpening 10, armYA is 5 and armYB is 15. The initial copies serve ResetToInitial and
        // the first type 7 placement.
        ps.armX = st.xMin;
        ps.armYA = st.yMin + MillimetresToModel(kArmStartOffsetMm, unitFlag);
        ps.armYB = ps.armYA + st.minOpening;
        st.initialX = ps.armX;
        st.initialYA = ps.armYA;
        st.initialYB = ps.armYB;

        // The clamp keeps a bad count in the file from running past the record's cup arrays. The
        // tables stay in inch whatever the unit flag; BuildCups does the scaling.
        st.cupCount = std::clamp(inch.suctionCupCount, 0, KzpRecord::kMaxSuctionCups);
        st.cupsA = cupTableInInch(inch.suctionCups.data(), st.cupCount);
        st.cupsB = deviceType_ == 7 ? cupTableInInch(record.suctionCups2.data(), st.cupCount)
                                    : std::vector<CupSpec>{};
        st.groups = validGroups(record, st.cupCount);

        // Points the file does not give stay at the origin, so nothing is left over from an
        // earlier file.
        st.armTemplate.fill(Point());
        const int points = std::clamp(inch.armShapeCount, 0, kArmTemplatePoints);
        for (int i = 0; i < points; ++i)
            st.armTemplate[static_cast<std::size_t>(i)] =
                Point(inch.armShape[static_cast<std::size_t>(i)].x * kInchPerMm,
                      inch.armShape[static_cast<std::size_t>(i)].y * kInchPerMm);
        // Repeating the first point closes the polyline. A type 7 arm is a plain rectangle with
        // corners 0 to 3, so its outline already returns to the start at point 4.
        st.armTemplate[6] = st.armTemplate[0];
        if (deviceType_ == 7)
            st.armTemplate[4] = st.armTemplate[0];
        std::copy_n(st.armTemplate.begin(), kArmOutlinePoints, st.outlineA.begin());
        std::copy_n(st.armTemplate.begin(), kArmOutlinePoints, st.outlineB.begin());
    }
    // Runs after a failed read too, so that the box and the bar's circles exist in either case.
    BuildCups();
    st.built = true;
}

SuctionCup::~SuctionCup() = default;

// The upper-left corner, since y grows upward. BuildCups puts it at (0, 0), and PlaceAt measures
// its offset from it.
Point SuctionCup::GetReferenceCorner() const {
    return Point(modelBox_.GetMin().GetX(), modelBox_.GetMax().GetY());
}

void SuctionCup::BuildCups() {
    SuctionCupState& st = gSuctionCupState;
    const ProcessState& ps = CurrentProcessState();
    auto len = [&](double mm) { return MillimetresToModel(mm, unitFlag_); };
    modelBox_ = BoundingBox(0, -len(kModelDepthMm), len(kModelWidthMm), 0);
    // Slots fill row by row: k = 20 is column 2 of the second row, at x 250 mm and y -215 mm.
    // kBarRowYMm has two entries, so kCupSlots must not exceed 36.
    for (int k = 0; k < kCupSlots; ++k) {
        Circle& c = cups_[0][static_cast<std::size_t>(k)];
        c.SetRadius(len(kBarCupRadiusMm));
        c.SetCentre(len(kBarFirstXMm + (k % kBarCupsPerRow) * kBarCupPitchMm),
                    len(kBarRowYMm[k / kBarCupsPerRow]));
        c.CalcBoundingBox();
    }
    if (deviceType_ != 0) {
        // Table and template are in inch, but ps.armX, armYA and armYB are already in the model
        // unit, so only the former are scaled: a radius of 0.787 inch becomes 2 cm.
        const double scale = unitFlag_ == 1 ? 2.54 : 1.0;
        for (int i = 0; i < st.cupCount && i < kCupSlots; ++i) {
            const CupSpec& a = st.cupsA[static_cast<std::size_t>(i)];
            const CupSpec& b = deviceType_ == 7 ? st.cupsB[static_cast<std::size_t>(i)] : a;
            Circle& ca = cups_[1][static_cast<std::size_t>(i)];
            ca.SetRadius(scale * a.radius);
            ca.SetCentre(scale * a.x + ps.armX, scale * a.y + ps.armYA);
            ca.CalcBoundingBox();
            Circle& cb = cups_[2][static_cast<std::size_t>(i)];
            cb.SetRadius(scale * b.radius);
            cb.SetCentre(scale * b.x + ps.armX, scale * b.y + ps.armYB);
            cb.CalcBoundingBox();
        }
        for (int j = 0; j < kArmOutlinePoints; ++j) {
            const Point& t = st.armTemplate[static_cast<std::size_t>(j)];
            st.outlineA[static_cast<std::size_t>(j)] =
                Point(scale * t.GetX() + ps.armX, scale * t.GetY() + ps.armYA);
            st.outlineB[static_cast<std::size_t>(j)] =
                Point(scale * t.GetX() + ps.armX, scale * t.GetY() + ps.armYB);
        }
    }
    // Has to come last, because it copies the finished circles, outlines and box as the position
    // ResetToInitial returns to.
    SaveInitial();
}

// Moves the model so that its reference corner lands on the hit, then lets the part select the
// cups that rest on it. The offset is taken from the present corner, so repeated calls do not add
// up.
void SuctionCup::PlaceAt(const Point& hit, LastHitView* view, Part* part, int toolNumber) {
    SuctionCupState& st = gSuctionCupState;
    ProcessState& ps = CurrentProcessState();
    const Point corner = GetReferenceCorner();
    if (hit.GetX() == corner.GetX() && hit.GetY() == corner.GetY())
        return;
    Point offset(hit.GetX() - corner.GetX(), hit.GetY() - corner.GetY());
    // Device type 7 is placed by the last point of the program instead of the hit.
    if (deviceType_ == 7) {
        const Point last = ProgramPointToModel(ps.lastProgramPoint, unitFlag_);
        offset.Set(last.GetX() - corner.GetX(), last.GetY() - corner.GetY());
        if (!st.type7Placed) {
            // Lowers both arms by h, keeping their opening. With armYA 5, armYB 15 and initialYA
            // 5, h is 15, giving -10 and 0. type7Placed makes this happen once; a second pass
            // would lower the arms again. ShiftArms does not touch ps, hence the two subtractions.
            const double h = ps.armYB - ps.armYA + st.initialYA;
            ShiftArms(0, -h, -h);
            ps.armYA -= h;
            ps.armYB -= h;
            st.type7Placed = true;
        }
    }
    const double fortyMm = MillimetresToModel(kArmStartOffsetMm, unitFlag_);
    // Tools up to 199 shift the bar down, 300 to 499 shift it up, and 200 to 299 or 500 and above
    // leave it. Only the bar of device type 0 uses the shift below.
    if (toolNumber <= 199)
        st.toolOffset = -fortyMm;
    else if (toolNumber <= 299)
        st.toolOffset = 0;
    else if (toolNumber <= 499)
        st.toolOffset = fortyMm;
    else
        st.toolOffset = 0;
    // MoveArms works with these later. They are plain pointers, so the part and the view must
    // outlive any further arm move.
    st.placedHit = hit;
    st.placedPart = part;
    st.placedView = view;

    // Reads modelBox_ at the time of the call: the call before Translate clears the old place, the
    // one after PlaceCups shows the new one.
    auto redraw = [&] {
        if (view)
            view->RedrawBox(modelBox_);
    };
    if (deviceType_ != 0) {
        for (int arm = 1; arm <= 2; ++arm)
            for (int i = 0; i < st.cupCount; ++i) {
                Circle& c = cups_[static_cast<std::size_t>(arm)][static_cast<std::size_t>(i)];
                moveCircle(c, offset.GetX(), offset.GetY());
                // PlaceCups only adds selections, so a cup that has left the part would stay
                // selected without this.
                c.SetSelect(false);
            }
        redraw();
        modelBox_.Translate(offset);
        if (part) {
            part->PlaceCups(GetCups(1), st.cupCount, st.groups);
            part->PlaceCups(GetCups(2), st.cupCount, st.groups);
        }
        redraw();
        movePoints(st.armTemplate, offset.GetX(), offset.GetY());
        movePoints(st.outlineA, offset.GetX(), offset.GetY());
        movePoints(st.outlineB, offset.GetX(), offset.GetY());
        return;
    }
    // With the corner at (0, 0), a hit at (10, 5) and a toolOffset of -4, the bar moves by (10,
    // 1). The same call again gives 5 - 1 - 4 = 0, so it stays put.
    offset.SetY(offset.GetY() + st.toolOffset);
    for (Circle& c : cups_[0]) {
        moveCircle(c, offset.GetX(), offset.GetY());
        c.SetSelect(false);
    }
    redraw();
    modelBox_.Translate(offset);
    if (part)
        part->PlaceCups(GetCups(0), kCupSlots, st.groups);
    redraw();
}

// Shared step of MoveArms and ShiftArms: both arms move by dx, and each has its own y distance.
// The arm position in ProcessState is not updated here; that is left to the caller. With `place`
// set, placedPart must not be null.
void SuctionCup::MoveCupsAndOutlines(double dx, double dya, double dyb, bool place) {
    SuctionCupState& st = gSuctionCupState;
    for (int i = 0; i < st.cupCount; ++i) {
        Circle& a = cups_[1][static_cast<std::size_t>(i)];
        moveCircle(a, dx, dya);
        a.SetSelect(false);
        Circle& b = cups_[2][static_cast<std::size_t>(i)];
        moveCircle(b, dx, dyb);
        b.SetSelect(false);
    }
    if (place) {
        if (st.placedView)
            st.placedView->RedrawBox(modelBox_);
        st.placedPart->PlaceCups(GetCups(1), st.cupCount, st.groups);
        st.placedPart->PlaceCups(GetCups(2), st.cupCount, st.groups);
        if (st.placedView)
            st.placedView->RedrawBox(modelBox_);
    }
    // The template follows arm A, so it takes dya and not dyb.
    movePoints(st.armTemplate, dx, dya);
    movePoints(st.outlineA, dx, dya);
    movePoints(st.outlineB, dx, dyb);
}

// Does nothing until PlaceAt has stored a part and a view. The masks are recomputed at the end
// because the move can change which cups rest on the part.
void SuctionCup::MoveArms(double dx, double dya, double dyb) {
    SuctionCupState& st = gSuctionCupState;
    if (!st.placedPart || !st.placedView)
        return;
    MoveCupsAndOutlines(dx, dya, dyb, true);
    GetCupMasks(st.maskA, st.maskB);
}

// Moves without consulting the part, so every arm cup ends up deselected until the next PlaceCups.
void SuctionCup::ShiftArms(double dx, double dya, double dyb) {
    MoveCupsAndOutlines(dx, dya, dyb, false);
}

void SuctionCup::SaveState() {
    if (deviceType_ == 0)
        return;
    SuctionCupState& st = gSuctionCupState;
    const ProcessState& ps = CurrentProcessState();
    // Slots 3 and 4 of cups_ hold the saved arms A and B; slots 5 and 6 hold the initial ones.
    cups_[3] = cups_[1];
    cups_[4] = cups_[2];
    st.savedTemplate = st.armTemplate;
    st.savedOutlineA = st.outlineA;
    st.savedOutlineB = st.outlineB;
    st.savedX = ps.armX;
    st.savedYA = ps.armYA;
    st.savedYB = ps.armYB;
}

// The distances count from the saved position, not from the last call: dx 1 followed by dx 3 ends
// 3 away, not 4. SaveState must have run before, as the slots are copied back unchecked.
void SuctionCup::MoveFromSaved(double dx, double dya, double dyb) {
    if (deviceType_ == 0)
        return;
    SuctionCupState& st = gSuctionCupState;
    cups_[1] = cups_[3];
    cups_[2] = cups_[4];
    st.armTemplate = st.savedTemplate;
    st.outlineA = st.savedOutlineA;
    st.outlineB = st.savedOutlineB;
    MoveArms(dx, dya, dyb);
}

void SuctionCup::SaveInitial() {
    if (deviceType_ == 0)
        return;
    SuctionCupState& st = gSuctionCupState;
    cups_[5] = cups_[1];
    cups_[6] = cups_[2];
    st.initialOutlineA = st.outlineA;
    st.initialOutlineB = st.outlineB;
    initialBox_ = modelBox_;
}

void SuctionCup::ResetToInitial() {
    SuctionCupState& st = gSuctionCupState;
    if (deviceType_ == 0 || !st.built)
        return;
    ProcessState& ps = CurrentProcessState();
    cups_[1] = cups_[5];
    cups_[2] = cups_[6];
    st.outlineA = st.initialOutlineA;
    st.outlineB = st.initialOutlineB;
    ps.armX = st.initialX;
    ps.armYA = st.initialYA;
    ps.armYB = st.initialYB;
    // The box goes back with the cups, so the next PlaceAt measures its offset from the starting
    // corner again.
    modelBox_ = initialBox_;
}

void SuctionCup::GetCupMasks(unsigned long& maskA, unsigned long& maskB) {
    SuctionCupState& st = gSuctionCupState;
    maskA = maskB = 0;
    // Set before the device type is checked, so device type 0 also counts as evaluated, although
    // both its masks stay 0.
    st.masksComputed = true;
    CurrentProcessState().armPlaced = true;
    if (deviceType_ == 0)
        return;
    // Bit i stands for cup i + 1, so cups 1 and 3 selected give 1 + 4 = 5. Cups past the sixteenth
    // get no bit.
    for (int i = 0; i < std::min(st.cupCount, 16); ++i) {
        if (cups_[1][static_cast<std::size_t>(i)].GetSelect())
            maskA |= 1ul << i;
        if (cups_[2][static_cast<std::size_t>(i)].GetSelect())
            maskB |= 1ul << i;
    }
}

// Returns 1 for arm A, 2 for arm B and 0 for neither; arm A wins where they overlap.
int SuctionCup::HitArm(double x, double y) const {
    const SuctionCupState& st = gSuctionCupState;
    auto onArm = [&](const std::array<Point, kArmOutlinePoints>& o) {
        if (deviceType_ == 7)
            return strictlyInside(x, y, o[0], o[2]);
        // The outline is tested as two rectangles. For an L with points (0,0), (10,0), (10,2),
        // (4,2), (4,8), (0,8), they are (0,0)-(4,8) and (4,0)-(10,2): (7,1) hits, (7,5) misses.
        return strictlyInside(x, y, o[0], o[4]) ||
               strictlyInside(x, y, Point(o[3].GetX(), o[0].GetY()), o[2]);
    };
    if (onArm(st.outlineA))
        return 1;
    if (onArm(st.outlineB))
        return 2;
    return 0;
}

// Returns the arm and sets the 1-based cup number, or gives 0 for both when no cup is hit. The
// masks are not recomputed here; GetCupMasks has to be called to pick up the change.
int SuctionCup::ToggleCupAt(double x, double y, int& index) {
    const SuctionCupState& st = gSuctionCupState;
    index = 0;
    const int arm = HitArm(x, y);
    if (arm == 0)
        return 0;
    Circle* cups = GetCups(arm);
    const Point p(x, y);
    for (int i = 0; i < st.cupCount; ++i) {
        Circle& c = cups[i];
        if (!(PointDistance(*c.GetCentre(), p) < c.GetRadius()))
            continue;
        index = i + 1;
        const bool on = !c.GetSelect();
        c.SetSelect(on);
        // The whole group takes the clicked cup's new state instead of each member flipping, so a
        // group cannot end up half on.
        setGroupOf(cups, st.cupCount, st.groups, i + 1, on);
        return arm;
    }
    return 0;
}

void SuctionCup::Draw(DoubleDC* dc, LastHitView* canvas) const {
    if (!dc || !canvas)
        return;
    const SuctionCupState& st = gSuctionCupState;
    const CanvasPens& pens = canvas->GetPens();
    // Only the first SelectBrush hands back the caller's brush; later ones return a brush chosen
    // here. Keeping the first lets the end of the method restore the caller's, and with no cups
    // drawn there is nothing to restore.
    const Brush* before = nullptr;
    bool selectedAny = false;
    auto drawCups = [&](const Circle* cups, int count) {
        for (int i = 0; i < count; ++i) {
            const Brush* b =
                dc->SelectBrush(cups[i].GetSelect() ? &pens.selectedCup : &pens.plainCup);
            if (!selectedAny) {
                before = b;
                selectedAny = true;
            }
            dc->DrawCircle(cups[i].GetCentre()->GetX(), cups[i].GetCentre()->GetY(),
                           cups[i].GetRadius());
        }
    };
    if (deviceType_ == 0) {
        drawCups(GetCups(0), kCupSlots);
    } else {
        drawCups(GetCups(1), st.cupCount);
        drawCups(GetCups(2), st.cupCount);
        dc->DrawPolyline(kArmOutlinePoints, st.outlineA.data());
        dc->DrawPolyline(kArmOutlinePoints, st.outlineB.data());
    }
    if (selectedAny && before)
        dc->SelectBrush(before);
}
