// Listing of the exported blocks, tools and shapes.
#include "ncshape/tools/blockdump.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Turns the blocks of an NcShapeLib into an indented text listing. NcBlocksText walks from file to
// block, tool, shape and primitive in list order and hands each primitive to addPrim. Formatted
// pieces go through add, which appends to the caller's string and cuts a piece at 511 characters.
void add(std::string& out, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    out += text;
}

// The block text on one line: its line end dropped, other control characters as \xNN.
std::string oneLine(const char* text) {
    std::string s;
    // A null text gives an empty string.
    for (const char* c = text; c && *c; ++c) {
        if (*c == '\n' || *c == '\r')
            continue;
        // Quote and backslash are escaped too because the result is printed between quotes; a
        // quote becomes \x22. The cast keeps bytes from 0x80 up out of the control range where
        // char is signed.
        if (static_cast<unsigned char>(*c) < 0x20 || *c == '"' || *c == '\\')
            add(s, "\\x%02x", static_cast<unsigned char>(*c));
        else
            s += *c;
    }
    return s;
}

void addPrim(std::string& out, drawPrim::Prim* prim) {
    // A type without a case prints nothing.
    switch (prim->Type()) {
    case drawPrim::LINE: {
        // The line kind is not exported: callers read its four coordinates in member order
        // after the base.
        double c[4];
        // Holds only while the four doubles directly follow the base part; a member placed before
        // them would shift the values without a compile error.
        std::memcpy(c, reinterpret_cast<const char*>(prim) + sizeof(drawPrim::Prim), sizeof c);
        add(out, "    line %.4f %.4f %.4f %.4f\n", c[0], c[1], c[2], c[3]);
        break;
    }
    case drawPrim::CIRCLE: {
        const auto* c = static_cast<const drawPrim::Circ*>(prim);
        add(out, "    circle centre %.4f %.4f radius %.4f\n", c->cx, c->cy, c->r);
        break;
    }
    case drawPrim::ARC: {
        const auto* a = static_cast<const drawPrim::CircArc*>(prim);
        add(out, "    arc centre %.4f %.4f radius %.4f from %.4f %.4f to %.4f %.4f\n", a->cx, a->cy,
            a->r, a->sx, a->sy, a->ex, a->ey);
        break;
    }
    }
}

} // namespace

std::string NcBlocksText(const NcShapeLib& lib) {
    std::string out;
    add(out, "file %s metric %d sheet %.4f %.4f\n", lib.FileName() ? lib.FileName() : "(none)",
        lib.metric, lib.sheetWidth, lib.sheetHeight);
    int n = 0;
    for (const GCode* block : lib.GetGCodeList()) {
        // The temporary from oneLine lives until the whole call ends, so its c_str() stays valid
        // inside add.
        add(out, "block %d pattern %d angle %.4f at %.4f %.4f \"%s\"%s\n", ++n,
            block->GetPatternType(), block->Angle(), block->x, block->y,
            oneLine(block->GetGCodesString()).c_str(), block->beamOff ? " beam off" : "");
        // A block without a tool gets no tool line.
        if (const Tool* t = block->tool)
            add(out, "  tool type %d dims %.4f %.4f angle %.4f station %d ai %d\n",
                static_cast<int>(t->Type()), t->dim1, t->dim2, t->Angle(), t->StationNo(),
                t->IsAITool() ? 1 : 0);
        for (const GCodePrims* shape : block->GetShapes()) {
            add(out, "  shape selected %d at %.4f %.4f\n", shape->IsSelect() ? 1 : 0, shape->x,
                shape->y);
            for (drawPrim::Prim* prim : shape->GetPrimList())
                addPrim(out, prim);
        }
    }
    return out;
}
