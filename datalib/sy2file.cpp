// The sections of the SY2 unloading file, line by line in the device's key order.
#include "datalib/nssy2.h"

#include "datalib/nsformat.h"

#include <cstdio>

namespace {

// One line; every line of the file is written on its own so that a full disk stops at it.
bool sy2Line(FILE* file, const std::string& text) {
    // The line break is added here, so the text passed in must not carry one.
    return std::fputs(text.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
}

} // namespace

bool NsWriteSy2Header(FILE* file, const NsSy2Header& h) {
    // The chain stops at the first line that cannot be written, and its order is the order in the
    // file. The empty line separates this section from what stands before it.
    return sy2Line(file, "") && sy2Line(file, "[HEADER_INFO]") && sy2Line(file, "MJC=0") &&
           sy2Line(file, "IJP=0") && sy2Line(file, NsFormat("TK=%d", h.tk)) &&
           sy2Line(file, NsFormat("JOINT=%d", h.joint)) &&
           sy2Line(file, NsFormat("PDNUM=%d", h.pdnum)) && sy2Line(file, "STYPE=2") &&
           sy2Line(file, "VER=1.00");
}

bool NsWriteSy2Part(FILE* file, const NsSy2Part& p) {
    // The number is padded to four digits in the section name only: part 7 gives [PD_0007] but
    // HNO=7. The angle is a whole number with a fixed decimal, so 90 is written as PANG=90.0.
    bool ok = sy2Line(file, "") && sy2Line(file, NsFormat("[PD_%04d]", p.number)) &&
              sy2Line(file, NsFormat("HNO=%d", p.number)) &&
              sy2Line(file, NsFormat("HNAME=%s", p.name.c_str())) && sy2Line(file, "HKIND=1") &&
              sy2Line(file, NsFormat("HSZX=%.3f", p.sizeX)) &&
              sy2Line(file, NsFormat("HSZY=%.3f", p.sizeY)) &&
              sy2Line(file, "P98DT=0,0,0, 0.0, 0.0") &&
              sy2Line(file, NsFormat("PBX=%.3f", p.placedX)) &&
              sy2Line(file, NsFormat("PBY=%.3f", p.placedY)) &&
              sy2Line(file, NsFormat("PANG=%d.0", p.angle)) &&
              sy2Line(file, NsFormat("CFLG=%d", p.cflg)) &&
              sy2Line(file, NsFormat("FCUTX=%.3f", p.cutX)) &&
              sy2Line(file, NsFormat("FCUTY=%.3f", p.cutY));
    // FTOOL is optional and has its place between FCUTY and FTY, which is why the chain is split
    // here. Testing ok first keeps a line from being written after a failed one.
    if (ok && p.writeTool)
        ok = sy2Line(file, NsFormat("FTOOL=%d", p.tool));
    // AID repeats the value already written as CFLG. A false result leaves the lines written so
    // far in the file, so the caller has to treat the file as incomplete.
    return ok && sy2Line(file, NsFormat("FTY=%.3f", p.fty)) &&
           sy2Line(file, NsFormat("RXPICK=%.3f", p.armX)) &&
           sy2Line(file, NsFormat("RYPICK=%.3f", p.armY)) &&
           sy2Line(file, NsFormat("RARMO=%.3f", p.armO)) &&
           sy2Line(file, NsFormat("RACUPS=%d", p.cupsA)) &&
           sy2Line(file, NsFormat("RBCUPS=%d", p.cupsB)) &&
           sy2Line(file, NsFormat("RH1=%d", p.rh1)) && sy2Line(file, NsFormat("RH2=%d", p.rh2)) &&
           sy2Line(file, NsFormat("AID=%d", p.cflg)) && sy2Line(file, NsFormat("AX=%.3f", p.ax)) &&
           sy2Line(file, NsFormat("AY=%.3f", p.ay)) &&
           sy2Line(file, NsFormat("AHIGT=%.3f", p.thickness));
}
