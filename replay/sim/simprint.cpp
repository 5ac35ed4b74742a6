// The printed sheet image and the report pages.
#include "replay/sim/simprint.h"

#include "datalib/nslists.h"
#include "platform/nstnotice/nstnotice.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Draws the printed sheet image and the report pages on a drawing context, taking the program,
// settings and part locations from the shared replay state. Paper y is negative and falls towards
// the foot of the page. For the image, each record goes through the view's mapping to device units
// and from there to paper units. For the report, CountReportPages plans which rows and pictures go
// on which page in a shared table, and PrintReportPage draws one page from it, so the count has to
// run first and again after the locations or settings change.
constexpr double kPrintDegToRad = 0.017453292464387725;

const draw::Font kCourier{"Courier New", 40, false, false};
const draw::Font kTimes{"Times New Roman", 30, false, false};

// Both ends are inclusive. The test applies to mapped units, before the paper offsets are added;
// the arc drawing passes a tighter 10000 for its chord ends.
bool inPrintRange(double v, double limit = 30000) {
    return v >= -limit && v <= limit;
}

// The print transform: the view's mapping, its units per pixel grown with the blank width when
// that is on.
void printPoint(const SheetPrint& sheet, double x, double y, int& h, int& v) {
    // Works on a copy, so the growth for printing never reaches the view's own mapping.
    SimMapping m = sheet.map;
    const ReplaySettings& s = ReplayState().settings;
    // A blank width setting of 0 gives the factor 1.05, one of 100 gives 1.05 + 0.075 = 1.125.
    if (s.printReference[4])
        m.unitsPerPixel *= 1.05 + 0.00075 * s.printReference5dot;
    m.ToDevice(x, y, h, v);
}

// The paper point of a transformed point.
double paperX(const SheetPrint& sheet, int h) {
    return h + sheet.viewOffset;
}
// The sign turns because v is subtracted: with an image offset of 100, v = 200 lands at -100 - 200
// - 650 = -950, and a larger v lies lower on the paper.
double paperY(int v) {
    return -ReplayState().settings.imageOffset - v - 650;
}

// A radius that came out as 0 or 1 after rounding gets a short stroke or a small corner instead of
// an arc, so that tiny holes still leave a mark.
void paperCircle(draw::Context& dc, double x, double y, int radius) {
    if (radius == 0) {
        dc.line(x, y, x + 1, y);
    } else if (radius == 1) {
        dc.moveTo(x, y);
        dc.lineTo(x + 1, y);
        dc.lineTo(x, y + 1);
    } else {
        dc.arc(x, y, radius, 0, 360);
    }
}

} // namespace

// The result for a full path has at most 101 characters: 101 pass unchanged, 150 become the first
// 100 and a tilde. The short form starts after the last backslash, slash or colon, so a path
// ending in one of them gives an empty name.
std::string TopLineName(const std::string& path, bool fullPath) {
    if (fullPath)
        return path.size() > 101 ? path.substr(0, 100) + "~" : path;
    const std::size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Uses the font and text colour that are current in the context, so a page has to set them before
// calling this. The date is the local day of printing, not that of the program.
void PrintTopLine(draw::Context& dc) {
    const NcReplayState& st = ReplayState();
    const int b = st.settings.blankOffset;
    dc.setTextAlign(draw::TextAlign::LeftTop);
    dc.textOut(20, -b, TopLineName(st.prepare.programName, st.settings.printReference[1] != 0));
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%m/%d/%y", std::localtime(&now));
    dc.textOut(2495, -b, date);
}

// ---- the report pages ----

namespace {

// A page of the report: [0] exists, [1] first and [2] last part row, [3] part rows, [4] first and
// [5] last picture, [6] pictures, [7] first and [8] last tool row (-1 none), [9] tool rows. The
// table grows with the report, so a long one never runs past its end.
std::vector<std::array<int, 10>>& pageTable() {
    static std::vector<std::array<int, 10>> table;
    return table;
}

// A cursor for table rows: cy is the height already used and grows down the page, while the paper
// y is its negative. The texts of a row have to be written before its boxes, since drawing the
// boxes moves on to the next row.
struct ReportRow {
    draw::Context& dc;
    int originX;
    int cy;
    // A text of the row at a column offset.
    void text(int column, const std::string& t) {
        dc.setTextAlign(draw::TextAlign::LeftTop);
        dc.textOut(20 + originX + column, -51 - cy, t);
    }
    // The row's boxes of the given widths, then the next row.
    void boxes(std::initializer_list<int> widths) {
        // The boxes of a row overlap, so a filling brush would paint over the row's texts and the
        // narrower boxes.
        dc.setNullBrush();
        // Each width is a right edge measured from the row's left, not a cell width: 120 and 240
        // give one cell from 0 to 120 and another from 120 to 240.
        for (int w : widths)
            dc.rectangle(originX, -50 - cy, originX + w, -100 - cy);
        cy += 50;
    }
};

std::string cutName(const std::string& name) {
    return name.substr(0, 41);
}

// Order 7 prints as " 7", or as " 7F" when the flag is set.
std::string orderText(const LocPartRecord& p) {
    char t[24];
    std::snprintf(t, sizeof t, p.flag ? "%2dF" : "%2d", p.order);
    return t;
}

// A name that fills its field has no closing zero, so the length search stops at the field's
// width.
std::string fieldText(const char* field, std::size_t width) {
    return std::string(field, ::strnlen(field, width));
}

// Makes names comparable: "Plate(2)" and "PLATE" both give "PLATE". A blank before the parenthesis
// is kept and would make them differ. The cast to unsigned char is needed because toupper is
// undefined for negative values.
std::string upperCut(const std::string& name) {
    std::string out = name.substr(0, name.find('('));
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The multi-tool index of each used tool (0 none): tools sharing a station are numbered 1, 2, ...
// in table order, the tool whose number is the station first.
std::vector<int> multiToolIndex(const std::vector<_tools>& tools) {
    const std::size_t n = tools.size();
    std::vector<int> station(n), index(n, 0);
    // A nonzero other_tool names the station; otherwise the tool's own number does. Tool 205 with
    // other_tool 5 and tool 5 with 0 share station 5.
    for (std::size_t i = 0; i < n; ++i)
        station[i] = tools[i].other_tool ? tools[i].other_tool : tools[i].tool_no;
    std::vector<bool> marked(n, false);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            if (i != j && station[i] == station[j])
                marked[i] = true;
    // Numbers each shared station in table order. A tool that already has an index belongs to a
    // group numbered from an earlier member and is passed over.
    for (std::size_t i = 0; i < n; ++i) {
        if (!marked[i] || index[i])
            continue;
        int next = 1;
        for (std::size_t j = i; j < n; ++j)
            if (marked[j] && station[j] == station[i])
                index[j] = next++;
    }
    // Renumbers a group that contains the station's own tool: for the table order 205, 5 on
    // station 5 the first pass gives 1, 2 and this one gives 2, 1. A group without such a tool
    // keeps its table order.
    for (std::size_t i = 0; i < n; ++i) {
        if (!marked[i] || tools[i].tool_no != station[i])
            continue;
        int next = 2;
        for (std::size_t j = 0; j < n; ++j)
            if (marked[j] && station[j] == station[i])
                index[j] = j == i ? 1 : next++;
    }
    return index;
}

void drawRecordInBox(draw::Context& dc, const SimDrawRecord& r, const LocPartPicture& pic,
                     int originX, int cy) {
    const double s = pic.scale;
    // Scales the distance from the picture's origin and truncates it before placing it in the box:
    // with scale 20 and origin 10, x = 12.26 gives 45 units from originX. Truncating first makes a
    // picture look the same in whichever box it stands.
    auto X = [&](double x) { return std::trunc(s * (x - pic.originX)) + originX; };
    auto Y = [&](double y) { return std::trunc(s * (y - pic.originY)) - 100 - cy; };
    switch (r.type) {
    case kSimPoint:
        dc.line(X(r.start_x), Y(r.start_y), X(r.start_x), Y(r.start_y));
        break;
    case kSimLine:
        dc.line(X(r.start_x), Y(r.start_y), X(r.end_x), Y(r.end_y));
        break;
    case kSimArc: {
        // Coinciding ends mean a full circle. The angles can't tell this, as equal start and end
        // degrees would give a sweep of 0.
        if (std::fabs(r.start_x - r.end_x) < 1e-6 && std::fabs(r.start_y - r.end_y) < 1e-6) {
            paperCircle(dc, X(r.centre_x), Y(r.centre_y),
                        static_cast<int>(std::trunc(s * std::fabs(r.radius))));
            break;
        }
        // An arc across zero degrees has a smaller end angle: from 350 to 10 the difference is
        // -340, which becomes a sweep of 20.
        double sweep = r.end_degrees - r.start_degrees;
        if (sweep < 0)
            sweep += 360;
        // A sweep of 90 gives 10 chords of 9 degrees, or 20 of 4.5 when the ends lie 51 or more
        // paper units apart. The added 1 keeps the count from being 0, which the division below
        // relies on.
        int n = static_cast<int>(sweep * 0.1 + 1);
        if (std::hypot(X(r.end_x) - X(r.start_x), Y(r.end_y) - Y(r.start_y)) >= 51)
            n *= 2;
        const double step = sweep / n;
        double angle = r.start_degrees;
        dc.moveTo(X(r.start_x), Y(r.start_y));
        // Stops one chord early; the last one goes to the recorded end point, so the arc meets the
        // next record without a gap from summed angles.
        for (int i = 1; i < n; ++i) {
            angle += step;
            dc.lineTo(X(r.centre_x + r.radius * std::cos(angle * kPrintDegToRad)),
                      Y(r.centre_y + r.radius * std::sin(angle * kPrintDegToRad)));
        }
        dc.lineTo(X(r.end_x), Y(r.end_y));
        break;
    }
    case kSimCircle:
        paperCircle(dc, X(r.centre_x), Y(r.centre_y), static_cast<int>(std::trunc(s * r.radius)));
        break;
    case kSimText:
        dc.setTextAlign(draw::TextAlign::LeftTop);
        dc.textOut(X(r.start_x) + 1, Y(r.start_y) - 59, SimRecordText(r));
        break;
    default:
        break;
    }
}

} // namespace

int CountReportPages() {
    const NcReplayState& st = ReplayState();
    const LocationState& loc = st.locations;
    std::vector<std::array<int, 10>>& pages = pageTable();
    // Cleared before the early return, so that a count of 0 leaves no old pages for
    // PrintReportPage to draw.
    pages.clear();
    if (!loc.HasPartLocations() || st.settings.printReference[2])
        return 0;
    const int b = st.settings.blankOffset;
    const int parts = static_cast<int>(loc.parts.size());
    const int tools = static_cast<int>(loc.tools.size());
    auto newPage = [&] {
        // The last indexes start at -1, below the first ones, so a section that is not filled in
        // gives loops that don't run. The position is returned rather than a reference because
        // adding a page may move the table.
        pages.push_back({1, 0, -1, 0, 0, -1, 0, -1, -1, 0});
        return pages.size() - 1;
    };
    std::size_t cur = newPage();
    // The height used before the first part row: with no extra lines and a blank offset of 0 it is
    // 5 * 50 + 100 = 350. It has to follow the heading that PrintReportPage draws on page 0.
    int y = (static_cast<int>(loc.extraLines.size()) + 5) * 50 + b + 100;
    for (int k = 0; k < parts; ++k) {
        y += 50;
        ++pages[cur][3];
        // The row that passes the limit still stays on this page. Starting at 350, the 30th row
        // reaches 1850, so parts 0 to 29 stand here and the next page begins with part 30.
        if (y > 1800) {
            pages[cur][2] = k;
            cur = newPage();
            pages[cur][1] = k + 1;
            y = b;
        }
    }
    pages[cur][2] = parts - 1;
    // A row of pictures is 260 high, so from above 1550 it would pass 1800; the pictures then
    // begin on a page of their own.
    if (y > 1550) {
        cur = newPage();
        y = b;
    }
    const std::size_t firstPicturePage = cur;
    pages[cur][4] = 0;
    for (int r = 0; r < parts / 10; ++r) {
        y += 260;
        // A picture row that would pass the limit moves to the next page whole: at r = 3 this page
        // ends with picture 29 and the next begins with 30. Pages therefore always start at a
        // multiple of ten, which the drawing relies on to set its first row.
        if (y > 1800) {
            pages[cur][5] = 10 * r - 1;
            cur = newPage();
            pages[cur][4] = 10 * r;
            y = b + 100;
        }
    }
    pages[cur][5] = parts - 1;
    // The lower bound covers a page whose first picture row moved on at once, leaving its last
    // index at -1.
    for (std::size_t p = firstPicturePage; p <= cur; ++p)
        pages[p][6] = std::max(0, pages[p][5] - pages[p][4] + 1);
    // Tool rows never share a page with parts or pictures. The first tool page counts from 0, so
    // its 37th row, at 1850, is the last one on it.
    if (tools > 0) {
        cur = newPage();
        pages[cur][7] = 0;
        y = 0;
        for (int t = 0; t < tools; ++t) {
            y += 50;
            ++pages[cur][9];
            if (y > 1800) {
                pages[cur][8] = t;
                cur = newPage();
                pages[cur][7] = t + 1;
                y = b;
            }
        }
        pages[cur][8] = tools - 1;
    }
    // A page of the tool rows shows no part rows and no pictures.
    for (auto& p : pages)
        if (p[9] > 0)
            p[3] = p[6] = 0;
    return static_cast<int>(pages.size());
}

// Draws one record of either list, the program's or the background's, in the pen that is set.
// Points are mapped to device units, range tested there where a test applies, and only then moved
// to paper.
void PrintSimRecord(draw::Context& dc, const SheetPrint& sheet, int index,
                    const SimDrawRecord* records) {
    const SimDrawRecord& r = records[index];
    int x0, y0, x1, y1;
    switch (r.type) {
    case kSimPoint:
        printPoint(sheet, r.start_x, r.start_y, x0, y0);
        // A diagonal of one unit, so that a single point leaves a mark.
        dc.line(paperX(sheet, x0), paperY(y0), paperX(sheet, x0) + 1, paperY(y0) + 1);
        break;
    case kSimLine:
        printPoint(sheet, r.start_x, r.start_y, x0, y0);
        printPoint(sheet, r.end_x, r.end_y, x1, y1);
        // A line with either end out of range is left out whole; it is not clipped.
        if (inPrintRange(x0) && inPrintRange(y0) && inPrintRange(x1) && inPrintRange(y1))
            dc.line(paperX(sheet, x0), paperY(y0), paperX(sheet, x1), paperY(y1));
        break;
    case kSimArc: {
        int cx, cy;
        printPoint(sheet, r.centre_x, r.centre_y, cx, cy);
        if (std::fabs(r.start_x - r.end_x) < 1e-6 && std::fabs(r.start_y - r.end_y) < 1e-6) {
            int rx, ry;
            // The radius is measured between two mapped points, so it takes on the scale of the
            // mapping and the growth for the blank width. The absolute value covers a negative
            // radius.
            printPoint(sheet, r.centre_x + r.radius, r.centre_y, rx, ry);
            paperCircle(dc, paperX(sheet, cx), paperY(cy), std::abs(rx - cx));
            break;
        }
        printPoint(sheet, r.start_x, r.start_y, x0, y0);
        printPoint(sheet, r.end_x, r.end_y, x1, y1);
        if (!(inPrintRange(x0) && inPrintRange(y0) && inPrintRange(x1) && inPrintRange(y1) &&
              inPrintRange(cx) && inPrintRange(cy)))
            break;
        double sweep = r.end_degrees - r.start_degrees;
        if (sweep < 0)
            sweep += 360;
        int n = static_cast<int>(sweep * 0.1 + 1);
        // The distance is in device units here, where the small part pictures measure it on paper.
        if (std::hypot(x1 - x0, y1 - y0) > 50)
            n *= 2;
        const double step = sweep / n;
        double angle = r.start_degrees;
        dc.moveTo(paperX(sheet, x0), paperY(y0));
        for (int i = 1; i <= n; ++i) {
            // Preset to the recorded end, which the last chord uses unchanged, so rounding in the
            // summed angles can't leave the arc open.
            int h = x1, v = y1;
            if (i < n) {
                angle += step;
                printPoint(sheet, r.centre_x + r.radius * std::cos(angle * kPrintDegToRad),
                           r.centre_y + r.radius * std::sin(angle * kPrintDegToRad), h, v);
            }
            // Ends the arc at the first chord that leaves the tighter range; the chords before it
            // are already on the paper.
            if (!inPrintRange(h, 10000) || !inPrintRange(v, 10000))
                break;
            dc.lineTo(paperX(sheet, h), paperY(v));
        }
        break;
    }
    case kSimCircle: {
        int cx, cy, rx, ry;
        printPoint(sheet, r.centre_x, r.centre_y, cx, cy);
        printPoint(sheet, r.centre_x + r.radius, r.centre_y, rx, ry);
        paperCircle(dc, paperX(sheet, cx), paperY(cy), rx - cx);
        break;
    }
    case kSimText:
        printPoint(sheet, r.start_x, r.start_y, x0, y0);
        dc.setTextAlign(draw::TextAlign::LeftTop);
        // Uses 591 where paperY has 650, which puts the top of the text 59 units above the
        // record's point.
        dc.textOut(paperX(sheet, x0) + 1, -ReplayState().settings.imageOffset - y0 - 591,
                   SimRecordText(r));
        break;
    default:
        break;
    }
}

void PrintSheetImagePage(draw::Context& dc, const SheetPrint& sheet) {
    const NcReplayState& st = ReplayState();
    const ReplaySettings& s = st.settings;
    // Font and colour come before the top line because PrintTopLine sets neither.
    dc.setFont(kCourier);
    dc.setTextColor(draw::rgb(0, 0, 0));
    dc.setTextBackground(false);
    PrintTopLine(dc);
    if (s.printReference[5]) {
        dc.setTextAlign(draw::TextAlign::LeftTop);
        dc.textOut(20, -s.blankOffset - 50, "COMMENT: " + st.prepare.head.comment);
    }
    // The records in black, the background records in dark grey; the record texts dark magenta.
    dc.setTextColor(draw::rgb(128, 0, 128));
    dc.setNullBrush();
    dc.setPen(draw::rgb(0, 0, 0), 1);
    for (int i = 0; i < st.sim.recordCount; ++i)
        PrintSimRecord(dc, sheet, i, st.sim.records);
    // Drawn after the program, so grey lies over black where the two coincide. Entries with a
    // nonzero background value are skipped.
    dc.setPen(draw::rgb(128, 128, 128), 1);
    for (std::size_t i = 0; i < st.sim.background.size(); ++i)
        if (st.sim.background[i].background == 0)
            PrintSimRecord(dc, sheet, static_cast<int>(i), st.sim.background.data());
    // Part reference numbers of a nested sheet.
    if (st.locations.HasPartLocations() && st.cmd.mode() != '1' && s.printReference[0]) {
        dc.setFont(kTimes);
        dc.setTextColor(draw::rgb(0, 0, 0));
        for (const LocPosition& p : st.locations.positions) {
            double x = p.x, y = p.y;
            // Without the inch setting the positions are brought to a tenth, 250 to 25, before
            // mapping. The label's shift of 0.3 and 1.5 is applied afterwards and so is not
            // scaled.
            if (!st.sim.inch)
                x *= 0.1, y *= 0.1;
            int h, v;
            printPoint(sheet, x - 0.3, y - 1.5, h, v);
            char text[24];
            // The part number is the fallback. With the order setting on, the matching part record
            // replaces it, the last one if several carry the number; a position without a match
            // keeps its number.
            std::snprintf(text, sizeof text, "%d", p.part);
            if (s.printReference[3])
                for (const LocPartRecord& part : st.locations.parts)
                    if (part.number == p.part)
                        std::snprintf(text, sizeof text, part.flag ? "%2dF" : "%d", part.order);
            dc.setTextAlign(draw::TextAlign::LeftTop);
            dc.textOut(h + sheet.viewOffset + 1, -s.imageOffset - v - 591, text);
        }
    }
}

void PrintReportPage(draw::Context& dc, int index) {
    const NcReplayState& st = ReplayState();
    const LocationState& loc = st.locations;
    const std::vector<std::array<int, 10>>& pages = pageTable();
    // The valid indexes are those of the last count, so after a count of 0 even page 0 ends here
    // with nothing drawn.
    if (index < 0 || index >= static_cast<int>(pages.size())) {
        disp_error("");
        return;
    }
    const std::array<int, 10>& page = pages[static_cast<std::size_t>(index)];
    const int b = st.settings.blankOffset;
    dc.setFont(kCourier);
    dc.setTextColor(draw::rgb(0, 0, 0));
    dc.setTextBackground(false);
    dc.setPen(draw::rgb(0, 0, 0), 1);
    PrintTopLine(dc);
    // One cursor runs through the heading, the part rows and the pictures, so each block starts
    // where the one before it ended.
    ReportRow row{dc, 50, b};
    char text[160];
    // CountReportPages allows for the height of this heading in its starting value; a row added
    // here has to be added there too, or the page breaks no longer fit.
    if (index == 0) {
        row.text(0, "Nesting Sheet Pattern");
        row.boxes({600});
        row.text(0, "Name");
        row.text(600, loc.patternName.empty() ? TopLineName(st.prepare.programName, false)
                                              : loc.patternName);
        row.boxes({600, 2600});
        row.text(0, "Quantity");
        std::snprintf(text, sizeof text, "%d", loc.sheetQuantity);
        row.text(600, text);
        row.text(1800, "Date");
        char date[16];
        const std::time_t now = std::time(nullptr);
        std::strftime(date, sizeof date, "%m/%d/%y", std::localtime(&now));
        row.text(2000, date);
        row.boxes({600, 1800, 2000, 2600});
        row.text(0, "Material");
        std::snprintf(text, sizeof text, "%.3f x %.3f %s %.3f", loc.sheetX, loc.sheetY,
                      loc.material.c_str(), loc.thickness);
        row.text(600, text);
        row.boxes({600, 2600});
        row.cy += 50;
        if (!loc.extraLines.empty()) {
            row.cy += 50;
            for (const std::string& line : loc.extraLines) {
                row.text(0, line);
                row.boxes({2600});
            }
        }
        row.cy += 50;
    }
    if (page[3] > 0) {
        const bool orders = !loc.orders.empty() && loc.hasTitles;
        // Marks the orders already given to a row of this page, so two parts with the same name
        // and quantity take different order records.
        std::vector<bool> taken(loc.orders.size(), false);
        row.text(0, "No.");
        row.text(120, "Ord");
        if (orders) {
            row.text(240, loc.titles[0] + " (" + loc.titles[1] + ")");
            row.text(1212, loc.titles[2]);
            row.text(1362, loc.titles[3]);
            row.text(1512, loc.titles[4]);
            row.text(1802, loc.titles[5]);
            row.text(2150, "Size");
            row.text(2470, "Qty");
            row.boxes({120, 240, 1240, 1390, 1540, 1830, 1980, 2450, 2600});
        } else {
            row.text(240, "Part Name");
            row.text(1950, "Size");
            row.text(2270, "Qty in Sheet");
            row.boxes({120, 240, 1800, 2270, 2600});
        }
        for (int k = page[1]; k <= page[2] && k < static_cast<int>(loc.parts.size()); ++k) {
            const LocPartRecord& p = loc.parts[static_cast<std::size_t>(k)];
            std::snprintf(text, sizeof text, "%2d", p.number);
            row.text(10, text);
            row.text(120, orderText(p));
            const std::string name = fieldText(p.name, sizeof p.name);
            char size[64];
            std::snprintf(size, sizeof size, "%7.3f x%8.3f", p.width, p.height);
            std::snprintf(text, sizeof text, "%4d", p.quantity);
            if (orders) {
                const LocOrderRecord* match = nullptr;
                // Takes the first free order whose quantity is equal and whose name agrees up to
                // the first parenthesis, ignoring case. The loop ends at the match, so later equal
                // orders stay free for later parts.
                for (std::size_t i = 0; i < loc.orders.size() && !match; ++i) {
                    const LocOrderRecord& o = loc.orders[i];
                    if (!taken[i] && upperCut(o.name) == upperCut(name) &&
                        o.quantity == p.quantity) {
                        taken[i] = true;
                        match = &o;
                    }
                }
                // A part without an order shows its own name, and its four order columns stay
                // blank.
                row.text(240, cutName(match ? match->composed : name));
                if (match) {
                    row.text(1212, match->fields[1].substr(0, 7));
                    row.text(1362, match->fields[2].substr(0, 7));
                    row.text(1512, match->fields[3].substr(0, 13));
                    row.text(1802, match->fields[4].substr(0, 7));
                }
                row.text(2000, size);
                row.text(2470, text);
                row.boxes({120, 240, 1240, 1390, 1540, 1830, 1980, 2450, 2600});
            } else {
                row.text(240, name);
                row.text(1800, size);
                row.text(2460, text);
                row.boxes({120, 240, 1800, 2270, 2600});
            }
        }
    }
    if (page[6] > 0) {
        dc.setFont(kTimes);
        // Pictures follow the part rows when the page has some, otherwise they start at the blank
        // offset.
        int cy = page[3] > 0 ? row.cy : b;
        int originX = 83;
        for (int i = page[4]; i <= page[5] && i < static_cast<int>(loc.pictures.size()); ++i) {
            // Ten pictures to a row. The first picture of a page is a multiple of ten, so this
            // also runs before the first box is placed.
            if (i % 10 == 0) {
                originX = 83;
                cy += 260;
            }
            // The box is 260 square and reaches 33 left of and 25 below the zero point that
            // drawRecordInBox uses. Picture 12 is third in its row: originX is 83 + 2 * 260 = 603
            // and the left edge 570.
            const double left = originX - 33, bottom = -100 - cy - 25;
            dc.setNullBrush();
            dc.rectangle(left, bottom + 260, left + 260, bottom);
            // The caption counts from 1; with the order setting on, the part's order text replaces
            // it.
            std::snprintf(text, sizeof text, "%d", i + 1);
            if (st.settings.printReference[3] && i < static_cast<int>(loc.parts.size()))
                std::snprintf(text, sizeof text, "%s",
                              orderText(loc.parts[static_cast<std::size_t>(i)]).c_str());
            dc.setTextAlign(draw::TextAlign::LeftTop);
            dc.textOut(left + 10, bottom + 260 - 5, text);
            const LocPartPicture& pic = loc.pictures[static_cast<std::size_t>(i)];
            for (const SimDrawRecord& r : pic.records)
                drawRecordInBox(dc, r, pic, originX, cy);
            originX += 260;
        }
    }
    if (page[9] > 0) {
        dc.setFont(kCourier);
        ReportRow t{dc, 50, b};
        t.text(0, "Used Tool");
        t.boxes({300});
        const char* heads[] = {"No.",    "AI",    "Key",    "St",     "Typ", "X-Size",
                               "Y-Size", "Angle", "Radius", "DieClr", "Air"};
        // Runs parallel to the headings, one column offset for each; the loop's 11 has to change
        // with both lists.
        const int at[] = {0, 200, 300, 400, 500, 600, 800, 1000, 1200, 1400, 1600};
        for (int i = 0; i < 11; ++i)
            t.text(at[i], heads[i]);
        if (loc.kalder) {
            t.text(1700, "Mcd");
            t.text(1800, "SP-file");
        } else {
            t.text(1700, "SP-file");
        }
        t.text(2400, "Sto");
        // Shared by the heading and the tool rows so that their cell edges line up. The kalder
        // form has one more edge, at 1800, for its Mcd column. Call it after the row's texts,
        // because it moves to the next row.
        auto toolBoxes = [&] {
            if (loc.kalder)
                t.boxes(
                    {200, 300, 400, 500, 600, 800, 1000, 1200, 1400, 1600, 1700, 1800, 2400, 2500});
            else
                t.boxes({200, 300, 400, 500, 600, 800, 1000, 1200, 1400, 1600, 1700, 2400, 2500});
        };
        toolBoxes();
        // True only when the marker begins with "ver", not when it merely contains it.
        const bool newer = loc.marker.rfind("ver", 0) == 0;
        const std::vector<int> mti = multiToolIndex(loc.tools);
        std::string base = st.prepare.programName;
        const std::size_t dot = base.find_last_of('.');
        if (dot != std::string::npos)
            base.erase(dot);
        for (int k = page[7]; k <= page[8] && k < static_cast<int>(loc.tools.size()); ++k) {
            const _tools& tool = loc.tools[static_cast<std::size_t>(k)];
            const int station = tool.other_tool ? tool.other_tool : tool.tool_no;
            // In falling priority: the running number, the shared station with its index, a
            // station that differs from the tool number, the tool number itself. The second tool
            // on station 5 prints as "005-2", a lone tool 205 placed on station 5 as "005".
            if (loc.numbering)
                std::snprintf(text, sizeof text, "%5d", k + 1);
            else if (newer && mti[static_cast<std::size_t>(k)])
                std::snprintf(text, sizeof text, "%03d-%d ", station,
                              mti[static_cast<std::size_t>(k)]);
            else if (newer && station != tool.tool_no)
                std::snprintf(text, sizeof text, "%03d", station);
            else
                std::snprintf(text, sizeof text, "%03d", tool.tool_no);
            t.text(10, text);
            if (tool.auto_index == 'A')
                t.text(210, "AI");
            t.text(310, std::string(1, tool.key));
            t.text(410, std::string(1, tool.station));
            t.text(510, std::string(tool.shape, 2));
            // In the order of the five headings from X-Size to DieClr. The values are whole
            // thousandths, so 12500 prints as 12.500.
            const std::int32_t sizes[5] = {tool.size_x, tool.size_y, tool.angle, tool.size3,
                                           tool.size4};
            for (int i = 0; i < 5; ++i) {
                std::snprintf(text, sizeof text, "%6.3f", sizes[i] * 0.001);
                t.text(610 + 200 * i, text);
            }
            t.text(1610, std::string(1, tool.tool_flag));
            if (loc.kalder)
                t.text(1710, std::string(tool.numeric, ::strnlen(tool.numeric, 3)));
            const std::string shape(tool.shape, 2);
            if (shape == "SP" || shape == "sp") {
                // Starts from the name in the tool record, at most 10 characters, and passes it to
                // the lookup together with the program's .gsp path and the tool number.
                std::string name = fieldText(tool.sp_name, 10);
                NsLookupSpToolName(base + ".gsp", tool.tool_no, name);
                // With kalder the name column starts 100 further right and ends at the same edge,
                // so fewer characters are kept before the two dots.
                const std::size_t keep = loc.kalder ? 21 : 25;
                if (name.size() > keep)
                    name = name.substr(0, keep) + "..";
                t.text(loc.kalder ? 1810 : 1710, name);
            }
            if (newer && tool.extra != 0) {
                std::snprintf(text, sizeof text, "%3d", tool.extra);
                t.text(2410, text);
            }
            toolBoxes();
        }
    }
}
