// The M-code flags of source lines. The converter writes one line behind, so a block's M code
// marks two lines: before its statement it marks the pending line (the previous statement's),
// after it it sets the statement bytes that the next line built takes over.
#include "prestage/unfold/unfoldsteps.h"

namespace {

// Line byte n (1-4) of item 101, as the flag bytes hold it.
std::uint8_t& lineByte(UnfoldFlags& f, int n) {
    return f.line[n - 1];
}

} // namespace

void UnfoldFlagsBeforeStatement() {
    UnfoldState& s = Unfold();
    // The feed code of a block outside contour mode travels with every later line.
    if (!s.contour && s.statement != 1 && UnfoldPresent('F'))
        s.statementFlags.item102Low = static_cast<std::uint16_t>(s.feedIndex);
    if (!s.mPresent)
        return;
    UnfoldFlags& p = s.pendingFlags;
    switch (s.mCode) {
    case 0:
        if (s.contour)
            p.m00 = 1;
        else
            lineByte(p, 2) |= 1;
        break;
    case 1:
        lineByte(p, 2) |= 4;
        break;
    case 13:
        lineByte(p, 3) |= 4;
        break;
    case 80:
        if (s.contour)
            p.m80 |= 1;
        else
            lineByte(p, 1) |= 2;
        break;
    case 81:
        if (s.contour)
            p.m80 |= 4;
        else
            lineByte(p, 1) |= 8;
        break;
    default:
        break;
    }
}

void UnfoldFlagsAfterStatement() {
    UnfoldState& s = Unfold();
    const bool present = s.mPresent;
    const int m = s.mCode;
    // The M code is consumed here: no later step sees it.
    s.mPresent = false;
    s.mCode = 0;
    if (s.status != 0)
        return;
    if (present && m >= 500 && !s.setup.kalder) {
        UnfoldNumberedError(10);
        return;
    }
    UnfoldFlags& f = s.statementFlags;
    lineByte(f, 2) = 0;
    if (!present)
        return;
    std::uint8_t& byte1 = lineByte(f, 1);
    switch (m) {
    case 0:
        if (s.contour)
            f.m00 |= 2;
        else
            lineByte(f, 2) = 2;
        break;
    case 1:
        lineByte(f, 2) = 8;
        break;
    case 8:
        lineByte(f, 4) |= 1;
        break;
    case 9:
        lineByte(f, 4) &= static_cast<std::uint8_t>(~1u);
        break;
    case 12:
        lineByte(f, 3) |= 3;
        break;
    case 13:
        lineByte(f, 3) = 0;
        break;
    case 80:
        if (s.contour)
            f.m80 |= 2;
        else
            byte1 |= 1 | 4;
        break;
    case 81:
        if (s.contour)
            f.m80 |= 8;
        else
            byte1 = static_cast<std::uint8_t>((byte1 & ~1u) | 16);
        break;
    case 82:
        byte1 = static_cast<std::uint8_t>((byte1 & 0x3f) | 0x80);
        break;
    case 83:
        byte1 = static_cast<std::uint8_t>((byte1 & 0x3f) | 0x40);
        break;
    case 690:
        f.m69x |= 1;
        break;
    case 691:
        f.m69x &= static_cast<std::uint8_t>(~1u);
        break;
    default:
        if (m >= 500 && m <= 569) {
            f.toolM = static_cast<std::uint8_t>(m - 500);
            // M506-M509 start the hit combining, unless G28 punches single hits.
            if (m >= 506 && m <= 509 && !(s.setup.singleHits & kSingleHitG28))
                s.combine |= kCombineArmed;
        } else if (m >= 681 && m <= 685) {
            f.m68x = static_cast<std::uint8_t>(m - 680);
        }
        break;
    }
}
