// NcShapeLib: a part program interpreted into the exported blocks, tools and shapes.
#include "ncshape/ncshapelib.h"

#include "ncshape/core/ncshapecore.h"
#include "ncshape/lib/modelpool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns a part program into lists of blocks, tools and shapes that callers read from an NcShapeLib
// object. The core interpreter fills the global run state gNc, and GCode2Geometry then copies its
// records into new objects, scaling the integers to real units. Settings and the error text pass
// through the global gNcKeep, so they are shared between objects. AnalyzeGCode frees the run's
// buffers once the copy is finished. With a position bound set, a hook watches the positions and
// can end the run early, leaving the offending line and its text.
const char kDefaultFailure[] =
    "Fail to convert gcode to drawing primitives\nPosible error in gcd/gmt files.";

// The path without the extension of its file name.
std::string withoutExtension(const std::string& path) {
    const std::size_t name = path.find_last_of("\\/");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "C:\a.b\prog" comes back unchanged,
    // while "C:\a.b\prog.gcd" loses ".gcd".
    if (dot == std::string::npos || (name != std::string::npos && dot < name))
        return path;
    return path.substr(0, dot);
}

Tool::SHAPE_TYPE shapeType(int shape) {
    switch (shape) {
    case kShapeRO:
        return Tool::RO;
    case kShapeSQ:
        return Tool::SQ;
    case kShapeRE:
        return Tool::RE;
    case kShapeOB:
        return Tool::OB;
    case kShapeSD:
        return Tool::SD;
    case kShapeDD:
        return Tool::DD;
    case kShapeRC:
        return Tool::RC;
    case kShapeTR:
        return Tool::TR;
    case kShapeCP:
        return Tool::CP;
    case kShapeCR:
        return Tool::CR;
    case kShapeSP:
        return Tool::SP;
    default:
        return Tool::NONE;
    }
}

void deleteBlocks(std::list<GCode*>& blocks) {
    for (GCode* block : blocks)
        delete block;
    // Clearing drops the dangling pointers, so the list can be deleted again or refilled.
    blocks.clear();
}

// The heap taken by the list nodes of the model of a run: one per block, shape and primitive,
// each two links and a pointer with the heap's own header.
std::size_t listNodeBytes(const BlockResultTable& table) {
    std::size_t nodes = 0;
    for (int i = 0; i < table.count(); ++i) {
        const BlockResult& entry = table.at(i);
        if (entry.text[0] == '\0')
            continue;
        ++nodes;
        // A node with 3 primitives adds 4: one for the shape in its block's list and three for the
        // primitives in the shape's own list. Empty nodes become no shape and add nothing.
        for (const PrimNode* node = entry.primitives; node; node = node->next)
            nodes += node->count > 0 ? 1 + static_cast<std::size_t>(node->count) : 0;
    }
    return nodes * 4 * sizeof(void*);
}

// Frees whatever the interpreter left, however it ended.
struct RunBuffers {
    ~RunBuffers() { NcFreeRunBuffers(); }
};

// The positions of a bounded analysis: how many so far, and the box of the statement's.
struct PositionCount {
    NcShapeLib::PositionBound bound;
    long count = 0;
    // No statement seen yet, so the first position of a run starts a fresh box.
    int record = -1;
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool byCount = false;
};
// At file scope because the hook is a plain function that receives only the position, not the
// NcShapeLib object.
PositionCount gPositions;

bool withinBound(std::int64_t x, std::int64_t y) {
    PositionCount& p = gPositions;
    const int record = gNc.exec.recordIndex;
    // The box covers one statement only and restarts at its first position, while the count runs
    // on over the whole program.
    if (record != p.record) {
        p.record = record;
        p.x0 = p.x1 = x;
        p.y0 = p.y1 = y;
    }
    p.x0 = std::min(p.x0, x);
    p.y0 = std::min(p.y0, y);
    p.x1 = std::max(p.x1, x);
    p.y1 = std::max(p.y1, y);
    // With a limit of 5 the sixth position ends the run. Without a limit nothing is counted.
    if (p.bound.count > 0 && ++p.count > p.bound.count) {
        p.byCount = true;
        return false;
    }
    if (p.bound.width <= 0 || p.bound.height <= 0)
        return true;
    // Record units: hundredths of a millimetre, thousandths of an inch.
    const double unit = gNc.metric ? 100.0 : 1000.0;
    const double w = static_cast<double>(p.x1 - p.x0) / unit;
    const double h = static_cast<double>(p.y1 - p.y0) / unit;
    // Turned also accepts the box on its side: 40 by 90 fits a bound of 100 by 50 only that way.
    return (w <= p.bound.width && h <= p.bound.height) ||
           (p.bound.turned && h <= p.bound.width && w <= p.bound.height);
}

} // namespace

NcShapeLib::NcShapeLib() : fileName(nullptr), metric(0), sheetWidth(0), sheetHeight(0) {
    gNcKeep.errorText.clear();
}

NcShapeLib::~NcShapeLib() {
    deleteBlocks(blocks);
    std::free(fileName);
}

void NcShapeLib::Simplify() {
    gNcKeep.simplify = 1;
}

void NcShapeLib::CheckSpTool() {
    gNcKeep.checkSpTool = 1;
}

// Also drops the position bound, so the next analysis runs unbounded unless one is set again. The
// simplify setting, the sheet sizes and the unit stay.
void NcShapeLib::Reset() {
    deleteBlocks(blocks);
    std::free(fileName);
    fileName = nullptr;
    gNcKeep.checkSpTool = 0;
    bound_ = PositionBound{};
    boundLine_ = 0;
    boundByCount_ = false;
    boundText_.clear();
}

int NcShapeLib::AnalyzeGCode(const char* path) {
    // Destroyed after GCode2Geometry returns, so gNc's tables stay valid while the model is copied
    // from them.
    RunBuffers buffers;
    return GCode2Geometry(path);
}

int NcShapeLib::GCode2Geometry(const char* path) {
    const std::string name = withoutExtension(path);
    // A text left by an earlier analysis is not this run's.
    gNcKeep.errorText.clear();
    boundLine_ = 0;
    boundByCount_ = false;
    boundText_.clear();
    // The size limit needs both width and height; a count alone is enough.
    const bool bounded = bound_.count > 0 || (bound_.width > 0 && bound_.height > 0);
    if (bounded) {
        gPositions = PositionCount{};
        gPositions.bound = bound_;
        NcSetPositionHook(withinBound);
    }
    const int interpreted = NcInterpretProgram(path);
    if (bounded)
        NcSetPositionHook(nullptr);
    if (interpreted < 0) {
        NcShowBox(gNcKeep.errorText.empty() ? std::string(kDefaultFailure) : gNcKeep.errorText);
        return 0;
    }
    if (NcRunStopped()) {
        const int index = gPositions.record;
        boundLine_ = index >= 0 && index < gNc.store.size() ? gNc.store.at(index).line : 0;
        boundByCount_ = gPositions.byCount;
        if (boundLine_ > 0 && boundLine_ <= gNc.blocks.count())
            boundText_ = gNc.blocks.at(boundLine_ - 1).text;
        // For text that is all blanks the search gives npos, and adding 1 wraps to 0, so the whole
        // text is erased.
        boundText_.erase(boundText_.find_last_not_of(" \t\r\n") + 1);
        return 0;
    }
    // Built apart and swapped in only when whole: a failure keeps the previous blocks and name.
    std::list<GCode*> built;
    const BlockResultTable& table = gNc.blocks;
    const NcListRoom room(listNodeBytes(table));
    for (int i = 0; i < table.count(); ++i) {
        const BlockResult& entry = table.at(i);
        if (entry.text[0] == '\0')
            continue;
        GCode* block = new GCode(entry.text);
        // Listed at once, so that the failure path below can delete it through the list.
        built.push_back(block);
        if (!entry.primitives || !entry.command)
            continue;
        const CommandRecord& r = *entry.command;
        // Blocks of these classes keep their text but get no class, position, tool or shapes.
        if (r.cls == 25 || r.cls == 27 || r.cls == 70)
            continue;
        block->patternType = r.cls;
        block->angle = r.cAngle * 0.01;
        // The class decides which parameter layout the record holds, so cutState is read only for
        // classes 1, 2 and 3.
        if (r.cls == 1)
            block->beamOff = paramsOf<LaserMoveParams>(r).cutState == 0;
        else if (r.cls == 2 || r.cls == 3)
            block->beamOff = paramsOf<LaserArcParams>(r).cutState == 0;
        // The punching position in the record's units scaled; for the other classes the
        // position before the block in the program's own unit, as the callers read it.
        if (r.cls == 101) {
            block->x = r.x * 0.001;
            block->y = r.y * 0.001;
        } else {
            block->x = entry.startX;
            block->y = entry.startY;
        }
        if (r.tool > 0 && entry.toolState) {
            const ToolState& t = *entry.toolState;
            block->tool = new Tool(r.tool, t.dim2 * 0.001, t.dim1 * 0.001, t.angle * 0.01,
                                   r.index != 0 ? 1 : 0);
            block->tool->SetType(shapeType(t.shape));
        }
        // Stays set for the rest of the block: nodes with counts 2, 0, 3 give a first shape with
        // false and a second with true.
        bool afterEmpty = false;
        for (const PrimNode* node = entry.primitives; node; node = node->next) {
            if (node->count == 0 || !node->prims) {
                afterEmpty = true;
                continue;
            }
            GCodePrims* shape = new GCodePrims;
            shape->Select(afterEmpty);
            shape->x = node->refX * 0.001;
            shape->y = node->refY * 0.001;
            block->shapes.push_back(shape);
            for (int k = 0; k < node->count; ++k) {
                const DrawPrimRecord& p = node->prims[k];
                switch (p.type) {
                case kPrimLine:
                case kPrimLaserLine:
                    shape->AddPrim(
                        new drawPrim::Line(p.a * 0.001, p.b * 0.001, p.c * 0.001, p.d * 0.001));
                    break;
                case kPrimArc:
                    shape->AddPrim(new drawPrim::CircArc(p.c * 0.001, p.d * 0.001, p.e * 0.001,
                                                         p.f * 0.001, p.a * 0.001, p.b * 0.001));
                    break;
                case kPrimCircle:
                    // A radius of 1 record unit or less adds no circle, though its shape stays in
                    // the block; 2 units are kept.
                    if (p.r * 0.001 > 0.001)
                        shape->AddPrim(new drawPrim::Circ(p.a * 0.001, p.b * 0.001, p.r * 0.001));
                    break;
                // One unknown type discards the whole new model and reports failure; the object
                // keeps its earlier blocks, sizes and name.
                default:
                    NcShowBox("Invalid drawing primitive");
                    deleteBlocks(built);
                    return 0;
                }
            }
        }
    }
    deleteBlocks(blocks);
    blocks.swap(built);
    sheetWidth = gNc.head.sheet_x * 0.001;
    sheetHeight = gNc.head.sheet_y * 0.001;
    metric = gNc.head.unit == 'M' ? 1 : 0;
    std::free(fileName);
    // Allocated with strdup, hence the std::free here, in Reset and in the destructor.
    fileName = strdup(name.c_str());
    return 1;
}

void NcShapeLib::NameProgram(const char* name) {
    // A null name is stored as an empty one, since a std::string cannot be assigned from null.
    gNcKeep.programName = name ? name : "";
}

int NcShapeLib::HasLaser() {
    for (GCode* block : blocks)
        if (block->HasShape() && block->IsLaserCut())
            return 1;
    return 0;
}

int NcShapeLib::LaserEnd() {
    // Walks back from the end past blocks without shapes; the last block with a shape alone
    // decides, so a laser cut followed by a punched shape gives 0.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        if ((*it)->HasShape())
            return (*it)->IsLaserCut() ? 1 : 0;
    return 0;
}
