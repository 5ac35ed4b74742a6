// The ZRN page's logic: the size lists, loading from the records or from what the page kept, the
// XW machine's enabling, the checks and the store.
#include "extlibs/setup/zrnpage.h"

#include "datalib/nsdata.h"
#include "extlibs/setup/confcopy.h"

#include <cstdio>

namespace nstsetup {

const char kStrZrnUnloaderChanged[] =
    "Nesting Configuration:\nUnsupported ZRN unloader type \"XV-P\" was found and it has been "
    "changed to standard unloader.\nPlease press OK to display ZRN parameter and save the change.";
const char kStrSlittingLength[] = "Invalid slitting length.\nPlease check slitting length value.";
const char kStrLShearScrap[] = "L shear scrap size is larger than the limit.";
// killActive() adds a blank of its own between this text and the number, so the finished message
// has two blanks there. The test compares the exact text.
const char kStrXwDeadZoneLow[] =
    "Clamp dead zone is too low for XW machine.\nThe minimum value is ";

namespace {

// Applied after the page's own enabling, both in init() and when the XW answer changes.
const CallModeLock kZrnLock{
    {},
    {kIdcBladeSize, kIdcHolddown, kIdcZrnDeadZoneX, kIdcZrnDeadZoneY, kIdcXwMachineYes,
     kIdcXwMachineNo, kIdcGrowthData, kIdcNestYOversizedYes, kIdcNestYOversizedNo,
     kIdcTrimLowLeftYes, kIdcTrimLowLeftNo, kIdcNestLowLeftYes, kIdcNestLowLeftNo,
     kIdcShiftPartsYes, kIdcShiftPartsNo, kIdcPunchOverYes, kIdcPunchOverNo},
};

// Compares in thousandths, so 2500000 and 1830000 find entry 3 of the millimetre tables. A size
// that is not listed is shown as the first entry, and store() then writes that entry's size.
int sizeIndexOf(const std::vector<std::pair<double, double>>& sizes, std::int32_t x,
                std::int32_t y) {
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (ToThousandths(sizes[i].first) == x && ToThousandths(sizes[i].second) == y)
            return static_cast<int>(i);
    return 0;
}

// An index outside the list, such as -1 for no selection, gives the first entry. That needs a list
// with at least one size, which both tables have.
std::pair<double, double> sizeAt(const std::vector<std::pair<double, double>>& sizes, int i) {
    return sizes[static_cast<std::size_t>(i >= 0 && i < static_cast<int>(sizes.size()) ? i : 0)];
}

} // namespace

// The position in this list is what tableIndex means, and init() builds the visible items in the
// same order. A size inserted here also moves the L machine's entry, which init() expects at index
// 4.
std::vector<std::pair<double, double>> ZrnPageLogic::tableSizes(bool inch) {
    if (inch)
        return {{72, 50}, {72, 55.1}, {98.4, 55.1}, {98.4, 72}};
    return {{1830, 1270}, {1830, 1400}, {2500, 1400}, {2500, 1830}};
}

// bladeIndex points into this list, and the width of the chosen blade is the limit for the
// slitting length in killActive().
std::vector<std::pair<double, double>> ZrnPageLogic::bladeSizes(bool inch) {
    if (inch)
        return {{35.433, 23.622}, {39.37, 39.37}, {62.992, 47.244}, {31.496, 49.2}};
    return {{900, 600}, {1000, 1000}, {1600, 1200}, {800, 1250}};
}

std::string ZrnPageLogic::sizeText(bool inch, double x, double y) {
    // The sizes are 32-bit reals in the lists.
    char text[64];
    std::snprintf(text, sizeof text, inch ? "%7.3f x %7.3f" : "%7.2f x %7.2f",
                  static_cast<double>(static_cast<float>(x)),
                  static_cast<double>(static_cast<float>(y)));
    return text;
}

// Runs each time the page opens. The lists and the enabling are rebuilt every time, but the values
// are taken from the records only while loadFromRecords is set. Later openings show what the page
// kept.
void ZrnPageLogic::init(ConfEdit& e) {
    const bool inch = e.inchMachine();
    tableItems.clear();
    bladeItems.clear();
    for (const auto& [x, y] : tableSizes(inch))
        tableItems.push_back(sizeText(inch, x, y));
    for (const auto& [x, y] : bladeSizes(inch))
        bladeItems.push_back(sizeText(inch, x, y));
    // Becomes the fifth item, index 4. It exists only as text: tableSizes() does not contain it,
    // which is why store() leaves the table alone for an L machine.
    if (e.lMachine)
        tableItems.push_back(sizeText(inch, FromThousandths(e.machineRecord.size_x),
                                      FromThousandths(e.machineRecord.size_y)));
    unloaderItems.assign(kZrnUnloaderItems, kZrnUnloaderItems + 4);

    if (loadFromRecords) {
        // Not const, because an old unloader type is corrected in the record itself.
        NsSetupRecord& s = e.nstSetup;
        const NsFnConfRecord& f = e.fnConf;
        tableIndex = e.lMachine ? 4 : sizeIndexOf(tableSizes(inch), s.table_x, s.table_y);
        bladeIndex = sizeIndexOf(bladeSizes(inch), s.blade_x, s.blade_y);
        slitting = FromThousandths(s.slitting_length);
        holddown = FromThousandths(s.zrn_holddown_width);
        thicknessDetector = YesNoFromByte(s.zrn_thickness_detector);
        // Any type from 2 upwards becomes 1, "YES". The record is changed before the message is
        // shown, and the user is told only on this first load.
        if (s.zrn_unloader >= 2) {
            s.zrn_unloader = 1;
            showBox(kStrZrnUnloaderChanged);
        }
        unloaderIndex = s.zrn_unloader;
        minUnloadX = FromThousandths(s.min_unload_x);
        remnantScrap = YesNoFromByte(s.remnant_scrap);
        scrapMaxY = FromThousandths(s.scrap_max_y);
        defaultBin = s.default_bin;
        // The zeros are for display only. store() skips the clamps of an L machine, so the values
        // in the record survive.
        clampLeft = e.lMachine ? 0 : FromThousandths(s.zrn_clamp_left);
        clampSecond = e.lMachine ? 0 : FromThousandths(s.zrn_clamp_second);
        clampRight = e.lMachine ? 0 : FromThousandths(s.zrn_clamp_right);
        deadZoneX = FromThousandths(s.zrn_dead_zone_x);
        deadZoneY = FromThousandths(s.zrn_dead_zone_y);
        nestYOversized = YesNoFromByte(s.nest_y_oversized);
        trimLowLeft = YesNoFromByte(s.trim_low_left);
        nestLowLeft = YesNoFromByte(s.nest_low_left);
        shiftParts = YesNoFromByte(s.shift_parts);
        punchOverSheet = YesNoFromByte(s.punch_over_sheet);
        // Only bit 0 is looked at; the other bits of the byte do not affect the page.
        xwMachine = s.legacy_flags & 0x01;
        m228MaxX = FromThousandths(f.m228_max_x);
        m228MaxY = FromThousandths(f.m228_max_y);
        m229MaxX = FromThousandths(f.m229_max_x);
        m229MaxY = FromThousandths(f.m229_max_y);
        xwIndex = f.xw_machine;
        sortBin = f.sort_bin;
        maxChop = FromThousandths(f.max_chop);
        chopSize = FromThousandths(f.chop_size);
        minSupported = FromThousandths(f.min_supported);
        boxScrapMax = FromThousandths(f.box_scrap_max);
        rightScrapMode = f.right_scrap_mode;
        scrapHitsMax = f.scrap_hits_max;
        leftEdgeScrap = f.left_edge_scrap;
        XwMachineData data;
        // The limit is kept in thousandths. When the machine's data cannot be read it is 0, and
        // the check in killActive() then refuses no dead zone of zero or more.
        xwMinDeadZone = ReadXwMachineData(xwIndex, inch, data) ? data.DEADZONE_Y : 0;
        // From now on the page's own values count. Without this, going to another page and back
        // would replace what the user typed with the stored values.
        loadFromRecords = false;
    }
    // The order of the next calls matters. enableForXwMachine() switches controls both on and off,
    // while lockForLMachine() only switches off. If they changed places, controls locked for the
    // machine type would become available again.
    enables = ControlEnables{};
    enableForXwMachine(xwMachine);
    lockForLMachine(e);
    // All four names were needed only while the list was filled. A loaded unloaderIndex is 0 or 1
    // by now, so it still points to an item.
    unloaderItems.resize(2); // only "NO" and "YES" stay
    LockForCallMode(enables, e.callMode, kZrnLock);
}

// With an XW machine nearly the whole page is switched off. The Y dead zone is left out of this
// list on purpose of the check in killActive(), which compares it with the XW minimum and puts the
// focus there.
void ZrnPageLogic::enableForXwMachine(int xw) {
    enables.enable(
        {kIdcTableSize,         kIdcBladeSize,        kIdcSlitting,       kIdcHolddown,
         kIdcZrnThicknessYes,   kIdcZrnThicknessNo,   kIdcZrnUnloader,    kIdcMinUnloadX,
         kIdcRemnantScrapYes,   kIdcRemnantScrapNo,   kIdcScrapMaxY,      kIdcDefaultBin,
         kIdcClampLeft,         kIdcClampSecond,      kIdcClampRight,     kIdcZrnDeadZoneX,
         kIdcNestYOversizedYes, kIdcNestYOversizedNo, kIdcTrimLowLeftYes, kIdcTrimLowLeftNo,
         kIdcShiftPartsYes,     kIdcShiftPartsNo,     kIdcPunchOverYes,   kIdcPunchOverNo,
         kIdcM228MaxX,          kIdcM228MaxY,         kIdcM229MaxX,       kIdcM229MaxY,
         kIdcGrowthData},
        xw == 0);
    // The opposite of the list above: dialog 148 can be opened only while the XW machine is on.
    enables.enable(kIdcXwParameter, xw != 0);
}

// The two kinds of machine use different fields: the M228 and M229 limits belong to the L machine,
// and the table, clamps, thickness detector and unloader to the others. It never enables anything,
// so it must follow enableForXwMachine().
void ZrnPageLogic::lockForLMachine(const ConfEdit& e) {
    if (e.lMachine)
        enables.disable({kIdcTableSize, kIdcClampLeft, kIdcClampSecond, kIdcClampRight,
                         kIdcZrnThicknessYes, kIdcZrnThicknessNo, kIdcZrnUnloader, kIdcMinUnloadX});
    else
        enables.disable({kIdcM228MaxX, kIdcM228MaxY, kIdcM229MaxX, kIdcM229MaxY});
}

// A click on the answer already chosen does nothing. Otherwise the enabling is worked out again in
// the same order as in init(), so that the locks hold after the switch too.
void ZrnPageLogic::xwMachineClicked(const ConfEdit& e, bool yes) {
    if (yes == (xwMachine != 0))
        return;
    xwMachine = yes ? 1 : 0;
    enableForXwMachine(xwMachine);
    lockForLMachine(e);
    LockForCallMode(enables, e.callMode, kZrnLock);
}

// The minimum dead zone is left at 0 here, because the dialog determines it from the machine
// chosen there.
XwParams ZrnPageLogic::xwParams(const ConfEdit& e) const {
    XwParams p;
    p.machineIndex = xwIndex;
    p.sortBin = sortBin;
    p.maxChop = maxChop;
    p.chopSize = chopSize;
    p.minSupported = minSupported;
    p.boxScrapMax = boxScrapMax;
    p.rightScrapMode = rightScrapMode;
    p.scrapHitsMax = scrapHitsMax;
    p.inch = e.inchMachine() ? 1 : 0;
    p.leftEdgeScrap = leftEdgeScrap;
    return p;
}

// The block carries the dead zone as a length, but the page keeps it in thousandths: 15.5 becomes
// 15500. This replaces the limit read in init(), since another machine may have been chosen.
void ZrnPageLogic::takeXwParams(const XwParams& p) {
    xwIndex = p.machineIndex;
    sortBin = p.sortBin;
    maxChop = p.maxChop;
    chopSize = p.chopSize;
    minSupported = p.minSupported;
    boxScrapMax = p.boxScrapMax;
    rightScrapMode = p.rightScrapMode;
    scrapHitsMax = p.scrapHitsMax;
    leftEdgeScrap = p.leftEdgeScrap;
    xwMinDeadZone = ToThousandths(p.minDeadZone);
}

// Decides whether the page may be left. The checks run in a fixed order and the first failure
// shows its message and names the control for the focus. The L limits or the clamps come first,
// then the slitting length, then the XW dead zone.
PageCheck ZrnPageLogic::killActive(const ConfEdit& e) {
    if (e.lMachine) {
        const bool inch = e.inchMachine();
        const double shortLimit = inch ? 5.905 : 150.0;
        const double longLimit = inch ? 25.59 : 650.0;
        const struct {
            double value, limit;
            // The two functions have mirrored limits: M228 is short in X and long in Y, M229 long
            // in X and short in Y.
            int id;
        } limits[] = {{m228MaxX, shortLimit, kIdcM228MaxX},
                      {m228MaxY, longLimit, kIdcM228MaxY},
                      {m229MaxX, longLimit, kIdcM229MaxX},
                      {m229MaxY, shortLimit, kIdcM229MaxY}};
        // Both sides are rounded to thousandths before comparing, so a typed 150 equals the limit
        // and passes, while 150.001 gives 150001 and fails.
        for (const auto& l : limits)
            if (ToThousandths(l.value) > ToThousandths(l.limit)) {
                showBox(kStrLShearScrap);
                return PageCheck::refuse(l.id);
            }
    } else {
        // This page has three clamps, so the fourth place is filled with 0. Whichever clamp is
        // wrong, the focus goes to the left one.
        if (!ClampsInOrder({ToThousandths(clampLeft), ToThousandths(clampSecond),
                            ToThousandths(clampRight), 0})) {
            showBox(kStrClampLocation);
            return PageCheck::refuse(kIdcClampLeft);
        }
    }
    const auto blade = sizeAt(bladeSizes(e.inchMachine()), bladeIndex);
    // The slitting length must be strictly shorter than the blade: 900 is refused for the 900 x
    // 600 blade.
    if (ToThousandths(slitting) >= ToThousandths(blade.first)) {
        showBox(kStrSlittingLength);
        return PageCheck::refuse(kIdcSlitting);
    }
    if (xwMachine == 1 && ToThousandths(deadZoneY) < xwMinDeadZone) {
        char text[160];
        std::snprintf(text, sizeof text, "%s %.3f", kStrXwDeadZoneLow,
                      FromThousandths(xwMinDeadZone));
        showBox(text);
        return PageCheck::refuse(kIdcZrnDeadZoneY);
    }
    return PageCheck::accept();
}

// Writes the page's values back as the reverse of the loading part of init(). It checks nothing
// itself and relies on killActive() having accepted the values.
void ZrnPageLogic::store(ConfEdit& e) const {
    NsSetupRecord& s = e.nstSetup;
    NsFnConfRecord& f = e.fnConf;
    const bool inch = e.inchMachine();
    // For an L machine tableIndex is 4, which sizeAt() would turn into the first standard size, so
    // the record's table must not be touched.
    if (!e.lMachine) {
        const auto table = sizeAt(tableSizes(inch), tableIndex);
        s.table_x = ToThousandths(table.first);
        s.table_y = ToThousandths(table.second);
    }
    const auto blade = sizeAt(bladeSizes(inch), bladeIndex);
    s.blade_x = ToThousandths(blade.first);
    s.blade_y = ToThousandths(blade.second);
    s.slitting_length = ToThousandths(slitting);
    s.zrn_holddown_width = ToThousandths(holddown);
    s.zrn_thickness_detector = ByteFromYesNo(thicknessDetector);
    // A list without a selection has index -1, which would become 255 in a byte. It is stored as
    // 0, "NO".
    s.zrn_unloader = static_cast<std::uint8_t>(unloaderIndex < 0 ? 0 : unloaderIndex);
    s.min_unload_x = ToThousandths(minUnloadX);
    s.remnant_scrap = ByteFromYesNo(remnantScrap);
    s.scrap_max_y = ToThousandths(scrapMaxY);
    s.default_bin = static_cast<std::int16_t>(defaultBin);
    // The page holds zeros for the clamps of an L machine, and writing them would erase the stored
    // positions.
    if (!e.lMachine) {
        s.zrn_clamp_left = ToThousandths(clampLeft);
        s.zrn_clamp_second = ToThousandths(clampSecond);
        s.zrn_clamp_right = ToThousandths(clampRight);
    }
    s.zrn_dead_zone_x = ToThousandths(deadZoneX);
    s.zrn_dead_zone_y = ToThousandths(deadZoneY);
    s.nest_y_oversized = ByteFromYesNo(nestYOversized);
    s.trim_low_left = ByteFromYesNo(trimLowLeft);
    s.nest_low_left = ByteFromYesNo(nestLowLeft);
    s.shift_parts = ByteFromYesNo(shiftParts);
    s.punch_over_sheet = ByteFromYesNo(punchOverSheet);
    s.legacy_flags = ByteFromYesNo(xwMachine);
    f.m228_max_x = ToThousandths(m228MaxX);
    f.m228_max_y = ToThousandths(m228MaxY);
    f.m229_max_x = ToThousandths(m229MaxX);
    f.m229_max_y = ToThousandths(m229MaxY);
    // The XW values are stored whether or not the XW machine is switched on, so they are there
    // again when it is turned on later.
    f.xw_machine = static_cast<std::int16_t>(xwIndex);
    f.sort_bin = static_cast<std::int16_t>(sortBin);
    f.max_chop = ToThousandths(maxChop);
    f.chop_size = ToThousandths(chopSize);
    f.min_supported = ToThousandths(minSupported);
    f.box_scrap_max = ToThousandths(boxScrapMax);
    f.right_scrap_mode = static_cast<std::uint8_t>(rightScrapMode);
    f.scrap_hits_max = scrapHitsMax;
    f.left_edge_scrap = static_cast<std::uint8_t>(leftEdgeScrap);
}

} // namespace nstsetup
