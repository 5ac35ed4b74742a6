// The execution loop: each command record is turned into primitive groups by the generator of
// its class and filed, with the tool it was executed with, under its program line.
#include "ncshape/core/ncshapecore.h"

#include "datalib/nsdata.h"
#include "datalib/nslists.h"

#include <cctype>
#include <cstring>

namespace {

// The class-16 tool sizes: the two ints of CONFIG.DAT at bytes 14 and 18 (converted for metric
// programs at set-up). Nothing else reads them.
std::int32_t configInt(std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, &gNc.config[at], 4);
    return v;
}

// Classes whose generator draws the tool's outline: the outline is refreshed for the record's
// tool first.
bool drawsOutline(int cls) {
    switch (cls) {
    case 16:
    case 101:
    case 22:
    case 79:
    case 26:
    case 28:
    case 29:
    case 36:
    case 37:
    case 66:
    case 67:
    case 68:
    case 78:
    case 69:
    case 74:
        return true;
    default:
        return false;
    }
}

void refreshOutline(const ToolState& tool) {
    if (tool.shape >= 0 && tool.shape < kShapeCount)
        ShapeTable[tool.shape].outline(tool);
}

// The laser cuts and the laser-shape patterns.
void laserDispatch(const CommandRecord& r) {
    switch (r.cls) {
    case 126:
        NcShapeCirclePattern(r);
        break;
    case 128:
        NcShapeLinePattern(r);
        break;
    case 129:
        NcShapeArcPattern(r);
        break;
    case 136:
    case 137:
        NcShapeGridPattern(r);
        break;
    default:
        NcLaserPath(r, gNc.fsLaser);
        break;
    }
}

// Runs the generator of the record's class.
void dispatch(CommandRecord& r, ToolState& copy) {
    NcExecState& e = gNc.exec;
    const ToolState& tool = e.tool;
    const int cls = r.cls;
    if (NcIsLaserClass(cls)) {
        copy.shape = -1;
        laserDispatch(r);
        return;
    }
    if (drawsOutline(cls))
        refreshOutline(tool);
    switch (cls) {
    case 0: {
        const auto p = paramsOf<LaserMoveParams>(r);
        e.curX = p.endX;
        e.curY = p.endY;
        break;
    }
    case 16:
    case 101:
        NcSingleHit(r, tool, 0);
        break;
    case 22:
    case 79:
        NcLineOfHits(r, tool, 0);
        break;
    case 69:
        if (e.simplify != 1)
            NcLineOfHits(r, tool, 0);
        else
            NcSimplifiedLine(r, tool, 0);
        break;
    case 28:
        NcHolesOnLine(r, tool, 0);
        break;
    case 36:
        NcGridInRows(r, tool, 0);
        break;
    case 37:
        NcGridInColumns(r, tool, 0);
        break;
    case 98:
        NcLayoutLines(r, tool, 0);
        break;
    case 5:
        NcClampBlock(r, tool, 0, e.curX, e.curY);
        break;
    case 25:
    case 27:
        NcRepositionBlock(r, tool, 0, e.curX, e.curY);
        break;
    case 26:
        NcBoltCircleHits(r, tool, 0);
        break;
    case 29:
        NcHoleArcHits(r, tool, 0);
        break;
    case 66:
        NcShearProofHits(r, tool, 0);
        break;
    case 67:
        NcSquareNibbleHits(r, tool, 0);
        break;
    case 68:
    case 78:
        if (e.simplify != 1)
            NcArcHits(r, tool, 0);
        else
            NcSimplifiedArc(r, tool, 0);
        break;
    case 70:
    case 74:
        NcPositionMarkHit(r, tool, 0);
        break;
    case 103:
        NcMarkingHit(r, tool, 0);
        break;
    case 102:
        break;
    default:
        NcInternalError(74);
        break;
    }
}

// The special tool's check outline: after a separator, the record dispatched again as "SS",
// moved to the centre of the tool's outline and sized to its extent.
void specialToolCheckPass(CommandRecord& r, ToolState& copy) {
    NcExecState& e = gNc.exec;
    AddPrimNode(nullptr, 0, 0, 0);
    e.tool.shape = kShapeSS;
    std::string toolFile;
    NsReplaceExtension(toolFile, gNc.programPath, ".GMT");
    int xMax, yMax, xMin, yMin;
    // An extent beyond any tool (a broken outline) is used like none: the moved hit and the
    // tool's sizes must stay far inside the integer range of the generators' arithmetic.
    constexpr int kLargestExtent = 1 << 27;
    auto sane = [](int v) { return v >= -kLargestExtent && v <= kLargestExtent; };
    if (NcSpToolExtent(r.tool, toolFile, &xMax, &yMax, &xMin, &yMin) == 0 && sane(xMax) &&
        sane(yMax) && sane(xMin) && sane(yMin)) {
        const double h = (double(xMin) + xMax) * 0.5;
        r.x = static_cast<std::int32_t>(r.x + static_cast<std::int64_t>(h * cosF(e.tool.angle)));
        r.y = static_cast<std::int32_t>(r.y + static_cast<std::int64_t>(h * sinF(e.tool.angle)));
        e.tool.dim1 = static_cast<std::int32_t>(std::int64_t{xMax} - xMin);
        e.tool.dim2 = static_cast<std::int32_t>(std::int64_t{yMax} - yMin);
    }
    // The same hits again with the check outline: they are no hits of their own.
    const NcHitHook hits = gNcKeep.hitHook;
    gNcKeep.hitHook = nullptr;
    dispatch(r, copy);
    gNcKeep.hitHook = hits;
}

} // namespace

bool NcIsLaserClass(int cls) {
    switch (cls) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
    case 13:
    case 14:
    case 111:
    case 112:
    case 113:
    case 114:
    case 115:
    case 116:
    case 126:
    case 128:
    case 129:
    case 136:
    case 137:
        return true;
    default:
        return false;
    }
}

std::int16_t FindShapeCode(const char* code) {
    for (int i = 0; ShapeTable[i].code; ++i) {
        const char* c = ShapeTable[i].code;
        if (std::toupper(static_cast<unsigned char>(code[0])) == c[0] &&
            std::toupper(static_cast<unsigned char>(code[1])) == c[1])
            return static_cast<std::int16_t>(i);
    }
    NcInternalError(86);
    return 86;
}

std::int16_t LookupBlockTool(CommandRecord& record, ToolState& tool) {
    NcRunState& s = gNc;
    if (record.cls == 5 || record.cls == 25 || record.cls == 27 || record.cls == 98)
        return 0;
    if (record.tool == 408)
        record.cls = 16;
    if (record.cls == 16) {
        const std::int32_t sizeS = configInt(14), sizeT = configInt(18);
        tool.station = 1;
        tool.sizeClass = 2;
        if (sizeS == 0) {
            tool.shape = kShapeBlank;
            return 1;
        }
        tool.dim1 = sizeS;
        tool.cycle = 1;
        tool.shape = sizeT == 0 ? kShapeSQ : kShapeRE;
        tool.dim2 = sizeT == 0 ? sizeS : sizeT;
        record.tool = 299;
        return 0;
    }
    const _tools* entry = nullptr;
    for (int i = 0; i < s.toolCount && !entry; ++i)
        if (s.tools[static_cast<std::size_t>(i)].tool_no == record.tool)
            entry = &s.tools[static_cast<std::size_t>(i)];
    if (!entry) {
        tool.shape = kShapeBlank;
        tool.sizeClass = 1;
        return record.cls == 70 ? 0 : 1;
    }
    tool.station = static_cast<std::int16_t>(entry->station - 'A');
    tool.shape = FindShapeCode(entry->shape);
    // A shape code outside the table draws the blank shape's mark.
    if (tool.shape < 0 || tool.shape >= kShapeCount)
        tool.shape = kShapeBlank;
    tool.dim1 = entry->size_x;
    tool.dim2 = tool.shape == kShapeRO || tool.shape == kShapeSQ ? entry->size_x : entry->size_y;
    if (tool.shape == kShapeSP) {
        std::string name;
        if (NsFindSpToolInGsp(s.programPath, record.tool, 0, name) != 1)
            name.assign(entry->sp_name, strnlen(entry->sp_name, sizeof entry->sp_name));
        s.exec.spToolName = name.substr(0, 255);
        std::memset(tool.spName, 0, sizeof tool.spName);
        std::memcpy(tool.spName, s.exec.spToolName.data(),
                    std::min(sizeof tool.spName, s.exec.spToolName.size()));
    }
    tool.angle = entry->angle + (record.index != 0 ? record.cAngle : 0);
    tool.dim3 = entry->size3;
    tool.dim4 = entry->size4;
    int sizeClass;
    if (s.variant89) {
        sizeClass = record.tool - 1;
    } else {
        const int h = record.tool / 100;
        sizeClass = h == 5 || h == 6 ? 1 : h - 1;
    }
    tool.sizeClass = static_cast<std::int16_t>(sizeClass < 0 ? 1 : sizeClass);
    tool.cycle = entry->cycle;
    if (tool.shape == kShapeBlank) {
        tool.sizeClass = 1;
        return 1;
    }
    return 0;
}

DrawPrimRecord* NcNewPrims(int count) {
    if (count <= 0)
        return nullptr;
    const std::size_t bytes = sizeof(DrawPrimRecord) * static_cast<std::size_t>(count);
    void* array = gNc.blocks.arena.allocate(bytes);
    if (array)
        std::memset(array, 0, bytes);
    return static_cast<DrawPrimRecord*>(array);
}

PrimNode* NcNewPrimNode() {
    return gNc.blocks.arena.make<PrimNode>();
}

PrimNode* AddPrimNode(DrawPrimRecord* prims, int count, int refX, int refY) {
    PrimNode* node = NcNewPrimNode();
    if (!node)
        return nullptr;
    node->count = count;
    node->refX = refX;
    node->refY = refY;
    node->prims = prims;
    NcExecState& e = gNc.exec;
    if (!gNc.blocks.currentNodes)
        gNc.blocks.currentNodes = node;
    else
        e.tail->next = node;
    e.tail = node;
    return node;
}

bool StoreBlockResult(int lineIndex, CommandRecord* record, ToolState* tool) {
    BlockResultTable& table = gNc.blocks;
    // A record whose line has no entry (0, or past the lines read) files nothing.
    if (!table.currentNodes || lineIndex < 0 || lineIndex >= table.count())
        return false;
    // An earlier record of the same line gives way to the last one that drew (its groups stay
    // in the run's storage until the run's buffers are freed).
    BlockResult& entry = table.at(lineIndex);
    entry.primitives = table.currentNodes;
    entry.toolState = tool;
    entry.command = record;
    table.currentNodes = nullptr;
    gNc.exec.tail = nullptr;
    return true;
}

int RunCommands() {
    NcRunState& s = gNc;
    NcExecState& e = s.exec;
    e.simplify = gNcKeep.simplify;
    e.recordIndex = 0;
    if (s.store.empty() || s.store.at(0).cls == 50)
        return 0;
    for (; e.recordIndex < s.store.size(); ++e.recordIndex) {
        CommandRecord& r = s.store.at(e.recordIndex);
        if (r.cls == 50 || e.stopped)
            break;
        if (r.skip == 1)
            continue;
        const std::uint16_t index = static_cast<std::uint16_t>(r.index);
        e.offsetClamp = (index & kOffsetClampBit) != 0;
        r.index = static_cast<std::int16_t>(index & ~kOffsetClampBit);
        if (r.index == 2)
            r.index = -1;
        e.tool = ToolState{};
        LookupBlockTool(r, e.tool);

        s.blocks.currentNodes = nullptr;
        e.tail = nullptr;
        ToolState copy = e.tool;
        dispatch(r, copy);
        if (gNcKeep.checkSpTool == 1 && r.cls != 102 && e.tool.shape == kShapeSP)
            specialToolCheckPass(r, copy);
        if (gNcKeep.recordHook)
            gNcKeep.recordHook(r, copy, s.blocks.currentNodes);
        if (!s.blocks.currentNodes)
            continue;
        // Records of one tool file one copy between them (the copies are never changed).
        if (!e.filedTool || std::memcmp(e.filedTool, &copy, sizeof copy) != 0) {
            e.filedTool = s.blocks.arena.make<ToolState>();
            if (!e.filedTool)
                continue;
            *e.filedTool = copy;
        }
        StoreBlockResult(r.line - 1, &r, e.filedTool);
    }
    return 0;
}

int ExecuteProgram() {
    if (!NcReadingPass())
        return -1;
    if (gNcKeep.storeHook)
        gNcKeep.storeHook();
    NcBuildCheckTables();
    const int result = RunCommands();
    if (gNcKeep.afterRun)
        gNcKeep.afterRun();
    return result;
}

void NcFreeRunBuffers() {
    gNc.blocks.release();
    gNc.exec.tail = nullptr;
    gNc.store.release();
}

void NcSetAfterRunHook(void (*hook)()) {
    gNcKeep.afterRun = hook;
}

void NcSetStoreHook(void (*hook)()) {
    gNcKeep.storeHook = hook;
}

void NcSetRecordHook(NcRecordHook hook) {
    gNcKeep.recordHook = hook;
}

void NcSetHitHook(NcHitHook hook) {
    gNcKeep.hitHook = hook;
}

void NcSetPositionHook(NcPositionHook hook) {
    gNcKeep.positionHook = hook;
}

void NcSetBlockHook(NcBlockHook hook) {
    gNcKeep.blockHook = hook;
}

bool NcRunStopped() {
    return gNc.exec.stopped;
}

bool NcPositionAllowed(std::int64_t x, std::int64_t y) {
    NcExecState& e = gNc.exec;
    if (!e.stopped && gNcKeep.positionHook && !gNcKeep.positionHook(x, y))
        e.stopped = true;
    return !e.stopped;
}
