// Writing, reading and measuring special tool outline files.
#include "workbench/entry/spofiles.h"

#include "geometry/chains.h"
#include "outside/sptimport/sptimport.h"
#include "platform/textfile/textfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One shared instance of this lives for the whole program. ReadSpoFile fills the buffer from a
// file, WriteDefaultSpo builds an outline in it, and GetSpoExtents measures through it, so each of
// these calls replaces what the one before left there.
struct SpoState {
    NsSpoFile buffer{};
    int recordsRead = 0;
};

SpoState& spoState() {
    static SpoState state;
    return state;
}

constexpr double kSpoPi = 3.14159265358979323846;

void extendSpoBox(double box[4], double x, double y) {
    box[0] = std::min(box[0], x);
    box[1] = std::min(box[1], y);
    box[2] = std::max(box[2], x);
    box[3] = std::max(box[3], y);
}

} // namespace

NsSpoFile& SpoOutlineBuffer() {
    return spoState().buffer;
}

int SpoRecordsRead() {
    return spoState().recordsRead;
}

void SetSpoLine(NsSpoFile& buffer, int index, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                std::int32_t y2) {
    // An index outside 0 to kNsSpoRecordMax - 1 is ignored without a report, and the buffer stays
    // as it was.
    if (index < 0 || index >= kNsSpoRecordMax)
        return;
    NsDrawPrimRecord r{};
    r.type = kSpoLine;
    // Thousandths become the file's ten-thousandths: 2500 is stored as 25000. The product must fit
    // 32 bits, so the input has to stay within about 214 million either way.
    r.a = x1 * 10;
    r.b = y1 * 10;
    r.c = x2 * 10;
    r.d = y2 * 10;
    std::memcpy(&buffer.records[index], &r, sizeof r);
}

void SetSpoCircle(NsSpoFile& buffer, int index, std::int32_t x, std::int32_t y, std::int32_t r) {
    if (index < 0 || index >= kNsSpoRecordMax)
        return;
    NsDrawPrimRecord rec{};
    rec.type = kSpoArc;
    rec.a = x * 10;
    rec.b = y * 10;
    rec.c = (x + r) * 10;
    rec.d = y * 10;
    rec.e = (x + r) * 10;
    rec.f = y * 10;
    rec.r = r * 10;
    std::memcpy(&buffer.records[index], &rec, sizeof rec);
}

int WriteSpoFile(std::string_view path, const NsSpoFile& buffer, int count) {
    // The clamped value serves both as the stored count and as the number of records written, so
    // the two agree in the file.
    count = std::clamp(count, 0, kNsSpoRecordMax);
    FILE* f = textfile::open(path, "wb");
    if (!f)
        return 0;
    const std::int16_t n = static_cast<std::int16_t>(count);
    bool written = std::fwrite(&n, sizeof n, 1, f) == 1;
    if (written && count > 0)
        written =
            std::fwrite(buffer.records, sizeof(NsDrawPrimRecord), static_cast<std::size_t>(count),
                        f) == static_cast<std::size_t>(count);
    // The close comes first in the condition, so the file is closed even after a failed write, and
    // buffered data that fails to reach the disk at the close also counts as a failure.
    return std::fclose(f) == 0 && written ? 1 : 0;
}

int WriteDefaultSpo(std::string_view path, std::int32_t size, int shapeIndex) {
    NsSpoFile& buffer = SpoOutlineBuffer();
    // Clears the records of an earlier outline, so that nothing of it remains behind the two or
    // three records set below.
    std::memset(static_cast<void*>(&buffer), 0, sizeof buffer);
    SetSpoCircle(buffer, 0, 0, 0, size);
    int count;
    if (shapeIndex == kSpoShapeBR) {
        // The half is truncated: a size of 25 gives an inner radius of 12.
        SetSpoCircle(buffer, 1, 0, 0, static_cast<std::int32_t>(size * 0.5));
        count = 2;
    } else {
        // With size 500 the cross runs from (0, 500) to (0, -500) and from (500, 0) to (-500, 0),
        // touching the circle of record 0.
        SetSpoLine(buffer, 1, 0, size, 0, -size);
        SetSpoLine(buffer, 2, size, 0, -size, 0);
        count = 3;
    }
    buffer.count = static_cast<std::int16_t>(count);
    WriteSpoFile(path, buffer, count);
    return 1;
}

int ReadSpoFile(std::string_view path) {
    SpoState& s = spoState();
    // Both counts are cleared before the open, so a file that cannot be opened leaves an empty
    // outline and not the previous one.
    s.buffer.count = 0;
    s.recordsRead = 0;
    FILE* f = textfile::open(path, "rb");
    if (!f)
        return 0;
    const std::size_t n = std::fread(&s.buffer, 1, sizeof s.buffer, f);
    std::fclose(f);
    // A file of no or one byte may have overwritten half of the count, so the count is cleared
    // again. The result is still 1, because the file was opened.
    if (n < sizeof s.buffer.count) {
        s.buffer.count = 0;
        return 1;
    }
    // A record cut off at the file's end is not counted. The header's 15362 bytes for 512 records
    // make 30 bytes a record, so a file of 100 bytes gives (100 - 2) / 30 = 3.
    s.recordsRead = static_cast<int>((n - sizeof s.buffer.count) / sizeof(NsDrawPrimRecord));
    return 1;
}

int GetSpoExtents(std::string_view path, double& width, double& height) {
    width = 0;
    height = 0;
    if (!ReadSpoFile(path))
        return 0;
    const NsSpoFile& buffer = SpoOutlineBuffer();
    // The records the file holds: its count, but never past what was read.
    const int count = std::min<int>(std::max<int>(buffer.count, 0), SpoRecordsRead());
    if (count == 0)
        return 0;
    double box[4] = {99999, 99999, -99999, -99999};
    for (int k = 0; k < count; ++k) {
        NsDrawPrimRecord r;
        std::memcpy(&r, &buffer.records[k], sizeof r);
        // Width and height are set after the loop, so they are still 0 here, whatever records came
        // before this one.
        if (r.type == 1 || r.type == 2)
            return 0;
        if (r.type == kSpoLine) {
            extendSpoBox(box, r.a, r.b);
            extendSpoBox(box, r.c, r.d);
        } else if (r.type == kSpoArc) {
            const double cx = r.a, cy = r.b, radius = r.r;
            // The start and end points of an arc record are read as offsets from its centre, while
            // the points of a line record are used as they are.
            const double sx = cx + r.c, sy = cy + r.d, ex = cx + r.e, ey = cy + r.f;
            extendSpoBox(box, sx, sy);
            extendSpoBox(box, ex, ey);
            const double s = GetLineAngle(cx, cy, sx, sy) * 180 / kSpoPi;
            double e = GetLineAngle(cx, cy, ex, ey) * 180 / kSpoPi;
            // Equal start and end angles mean a full circle, and two opposite corners of its
            // bounding square are enough for the box.
            if (std::fabs(e - s) < 0.001) {
                extendSpoBox(box, cx + radius, cy + radius);
                extendSpoBox(box, cx - radius, cy - radius);
                continue;
            }
            // Keeps the end after the start when the arc passes 0 degrees: 350 to 10 becomes 350
            // to 370, and the loop then meets 360, which is the rightmost point.
            if (e < s)
                e += 360;
            // An arc can reach beyond its end points only where it crosses a multiple of 90
            // degrees. From 45 to 200 the loop adds the top at 90 and the left at 180. The 0.001
            // makes an end of 89.9995 count as 90.
            for (int i = static_cast<int>(s + 0.001); i <= static_cast<int>(e + 0.001); ++i) {
                if (i < 0 || i % 90 != 0 || i > 720)
                    continue;
                switch (i % 360) {
                case 0:
                    extendSpoBox(box, cx + radius, cy);
                    break;
                case 90:
                    extendSpoBox(box, cx, cy + radius);
                    break;
                case 180:
                    extendSpoBox(box, cx - radius, cy);
                    break;
                default:
                    extendSpoBox(box, cx, cy - radius);
                    break;
                }
            }
        }
    }
    // Ten-thousandths go back to thousandths: a box 10000 wide gives a width of 1000.
    width = (box[2] - box[0]) * 0.1;
    height = (box[3] - box[1]) * 0.1;
    return 1;
}

int ImportQm540SpecialTool(const char* text) {
    SptImport_QM540G_Dlg(nullptr, text, nullptr);
    return 1;
}
