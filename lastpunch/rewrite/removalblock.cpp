// The part-removal comment block of a saved program: its writer and its reader.
#include "lastpunch/model/processstate.h"
#include "lastpunch/model/suctioncup.h"
#include "lastpunch/rewrite/programtext.h"
#include "lastpunch/rewrite/rewrite.h"
#include "platform/textfile/textfile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {

// A unique_ptr skips its deleter when it holds null, so a failed open never reaches fclose.
struct BlockFileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Compares only the key's own length and ignores case, and the key must stand at the very start of
// the line: a blank before the "(" prevents a match.
bool beginsWithKey(const std::string& line, const char* key) {
    return strncasecmp(line.c_str(), key, std::strlen(key)) == 0;
}

// The tool of a last-hit line: up to three characters after the first T of its code, ending at a
// "(" or a blank, so that the value never carries the label's parenthesis into the comment.
bool lastHitTool(const std::string& line, std::string& tool) {
    // In "X10.000Y20.000T5(LAST)" the T at 14 comes before the "(" at 16 and gives "5". In a line
    // that is only "(LAST)" the first T belongs to the label, so the caller's tool stays as it
    // was.
    const std::size_t t = line.find('T');
    if (t == std::string::npos || t > line.find('('))
        return false;
    std::string text;
    for (std::size_t i = t + 1; i < line.size() && text.size() < 3; ++i) {
        const char c = line[i];
        if (c == '(' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
            break;
        text += c;
    }
    tool = text;
    return true;
}

// The format must hold exactly one floating-point conversion, since the value is passed as a
// double.
std::string blockLine(const char* format, double value) {
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string maskLine(const char* format, unsigned long mask) {
    char text[64];
    std::snprintf(text, sizeof text, format, mask);
    return text;
}

// The comment block of the process state's device type; lengths in the program's unit.
std::string partRemovalBlock(const std::string& tool) {
    const ProcessState& ps = CurrentProcessState();
    const int metric = CurrentApp().m_bMetric;
    // The small addend lifts a product that ends just short of a half: 12.34499999 becomes
    // 12.34500999 and prints as 12.35 with two decimals.
    const auto written = [&](double v) { return metric ? v * 10 + 0.00001 : v; };
    std::string block;
    block += blockLine("(KZ_PARTRELEASE_OFFSET_X %.3f)\n", written(ps.releaseHitOffsetX));
    block += blockLine("(KZ_PARTRELEASE_OFFSET_Y %.3f)\n", written(ps.releaseHitOffsetY));
    if (ps.deviceType != 7)
        block += "(KZ_PARTRELEASE_T " + tool + ")\n";
    block += blockLine("(KZ_ARM_X %.2f)\n", written(ps.armX));
    block += blockLine("(KZ_ARM_Y %.2f)\n", written(ps.armYB));
    // The block stores arm B and the opening, not arm A. With armYB 50 and armYA 20 in a metric
    // program it holds Y 500.00 and O 300.00, from which ReadPartRemovalBlock gets arm A back as
    // the difference.
    block += blockLine("(KZ_ARM_O %.2f)\n", written(ps.armYB - ps.armYA));
    block += maskLine("(KZ_ARM_IA %lX)\n", ps.cupMaskA);
    block += maskLine("(KZ_ARM_IB %lX)\n", ps.cupMaskB);
    if (ps.deviceType == 7) {
        // The last programmed point and the program's box are the program's numbers: in the
        // model unit beside the arm values and limits.
        const short unit = metric ? 1 : 0;
        const double lastY = ProgramPointToModel(ps.lastProgramPoint, unit).GetY();
        const double minY = ProgramPointToModel(ps.programMin, unit).GetY();
        const double maxY = ProgramPointToModel(ps.programMax, unit).GetY();
        const SuctionCupState& cups = CurrentSuctionCupState();
        // With yMax 100, lastY 40, armYB 30 and maxY 60, arm B reaches 10 past the program's top
        // and leaves 90. With minY 5, armYA -10 and yMin 2, the bottom value is 5 - 30 + 2 = -23.
        const double top = cups.yMax - (lastY + ps.armYB - maxY);
        const double bottom = minY - (lastY + ps.armYA) + cups.yMin;
        block += blockLine("(KZ_L_TOP_LIMIT %.2f)\n", written(top));
        // This value bypasses written() because it has a larger addend of its own, applied after
        // the factor of ten: 12.3445 becomes 12.3454 and prints as 12.35.
        block +=
            blockLine("(KZ_L_BTM_LIMIT %.2f)\n", metric ? bottom * 10 + 0.0009 : bottom + 0.0009);
        char hold[64];
        std::snprintf(hold, sizeof hold, "(KZ_M383_M384 %d)\n", ps.holdCode);
        block += hold;
    }
    return block;
}

} // namespace

// Copies the program without its old block lines and appends a new block, so repeated saves do not
// pile up blocks. The tool for the block is picked up from the last-hit lines during the copy.
int WritePartRemovalBlock(const std::string& path) {
    std::unique_ptr<FILE, BlockFileCloser> in(textfile::open(path, "r"));
    if (!in)
        return -1;
    textfile::Replacement out;
    if (!out.begin(path, "w"))
        return -1;
    // Stays in the block when no last-hit line has a T in its code.
    std::string tool = "xxx";
    std::string line;
    bool ok = true;
    while (ok && textfile::readLine(in.get(), line)) {
        if (beginsWithKey(line, "(KZ_"))
            continue;
        // The open label text also matches "(LAST2)" and higher. A later line with a T overwrites
        // an earlier one, so the last such line in the file decides.
        if (line.find("(LAST") != std::string::npos)
            lastHitTool(line, tool);
        // Without a line end here, the first block line would join the program's last line, and
        // the next save would not recognise it as a block line.
        if (line.empty() || line.back() != '\n')
            line += '\n';
        ok = std::fputs(line.c_str(), out.file()) >= 0;
    }
    // A read error can end the loop just as the end of the file does; a copy cut short must not
    // replace the program.
    ok = ok && !std::ferror(in.get());
    ok = ok && std::fputs(partRemovalBlock(tool).c_str(), out.file()) >= 0;
    if (!ok) {
        out.abandon();
        return -1;
    }
    return out.commit() ? 0 : -1;
}

int ReadPartRemovalBlock(const std::string& path, double& armX, double& armYA, double& armYB) {
    std::unique_ptr<FILE, BlockFileCloser> in(textfile::open(path, "r"));
    if (!in)
        return 0;
    double x = 0, y = 0, opening = 0;
    std::string line;
    while (textfile::readLine(in.get(), line)) {
        // The offset 9 is the length of the key, so atof starts at the blank before the number and
        // stops at the ")". If a key occurs twice, the later line wins.
        if (beginsWithKey(line, "(KZ_ARM_X"))
            x = std::atof(line.c_str() + 9);
        else if (beginsWithKey(line, "(KZ_ARM_Y"))
            y = std::atof(line.c_str() + 9);
        else if (beginsWithKey(line, "(KZ_ARM_O"))
            opening = std::atof(line.c_str() + 9);
        else if (beginsWithKey(line, "(KZ_ARM_IA")) {
            // The mask is hexadecimal, as maskLine writes it. It is stored as soon as it is read,
            // even if the arm values turn out to be zero; a line without hex digits leaves the old
            // mask.
            unsigned mask = 0;
            if (std::sscanf(line.c_str() + 10, "%x", &mask) == 1)
                CurrentProcessState().cupMaskA = mask;
        }
    }
    // Three zeros count the same as no block: the caller's values stay untouched.
    if (std::fabs(x) >= 1e-6 || std::fabs(y) >= 1e-6 || std::fabs(opening) >= 1e-6) {
        // The block holds the program's numbers: millimetres for a metric program.
        const double f = 1.0 / ProgramUnitFactor(CurrentApp().m_bMetric);
        // For a metric program, Y 500 with O 300 gives armYB 50 and armYA 20 in the model unit.
        armX = x * f;
        armYB = y * f;
        armYA = (y - opening) * f;
    }
    return 1;
}
