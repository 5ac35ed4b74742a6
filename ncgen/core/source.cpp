// Source reading, the conversion loop and the pattern dispatch.
#include "ncgen/core/source.h"

#include "ncgen/core/handlers.h"
#include "ncgen/core/lasercond.h"
#include "ncgen/core/macros.h"
#include "ncgen/core/mcodes.h"
#include "ncgen/core/ncwords.h"
#include "ncgen/core/statements.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using H = PatHandler;

// The punching rows of both tables.
const PatRow kPunchRows[] = {
    {2, H::SingleHit},
    {3, H::LineOrSlot},
    {4, H::Rectangle},
    {5, H::G16},
    {6, H::BoltCircle},
    {7, H::MacroCallOffset},
    {8, H::Reposition},
    {9, H::MCode},
    {10, H::SubprogramCall},
    {11, H::G05},
    {13, H::Arc},
    {15, H::MoveWithoutPunching},
    {16, H::LineByAngle},
    {18, H::HolesAlongLine},
    {19, H::HolesAlongArc},
    {23, H::MultiplePart},
    {27, H::ProgramStart},
    {28, H::ProgramEnd},
    {29, H::EndStatement},
    {30, H::RoundHole},
    {31, H::Grid},
    {33, H::G15},
    {34, H::Dwell},
    {38, H::SymmetricCalls},
    {80, H::ShearProof},
    {81, H::NibblingLine},
    {82, H::PunchingLine},
    {83, H::RepositionG25G27},
    {85, H::MaterialSetup85},
    {86, H::Marking},
    {90, H::MaterialSetup90},
    {91, H::FeedMode},
    {92, H::HitLine},
};

// Table A's own rows: the moves of 170-203 and the laser rows of the combination machine.
const PatRow kTableAOwn[] = {
    {170, H::G170},           {192, H::M692M693},        {200, H::RapidWithTool},
    {201, H::G01Move},        {202, H::G02G03Move},      {203, H::G00Block},
    {300, H::LaserRapid},     {301, H::LaserLine},       {302, H::LaserArc},
    {303, H::LaserG11G13},    {304, H::LaserG11G13},     {305, H::LaserG11G13},
    {312, H::LaserG25},       {313, H::LaserDwell},      {314, H::LaserG72},
    {315, H::LaserMoveWithM}, {316, H::LaserPattern316}, {318, H::CutterCompensation},
    {321, H::LaserM104},      {330, H::LaserG24},        {331, H::LaserG31},
    {332, H::LaserG30},       {333, H::LaserG32},        {334, H::LaserG33},
};

// Table B's own rows: the laser head on an FS controller (no 170, 192 or 200-203).
const PatRow kTableBOwn[] = {
    {300, H::LaserRapid},         {301, H::LaserLineOrRapid},   {302, H::LaserArcB},
    {303, H::LaserShapeG111G113}, {304, H::LaserShapeG111G113}, {305, H::LaserShapeG111G113},
    {306, H::LaserShapeG114},     {307, H::LaserShapeG115},     {308, H::LaserShapeG126G129},
    {309, H::LaserShapeG128G137}, {312, H::LaserG25},           {313, H::LaserDwell},
    {314, H::LaserG72},           {315, H::ConditionEWord},     {316, H::LaserPattern316B},
    {318, H::CutterCompensation}, {321, H::LaserM104},          {330, H::LaserG24},
    {331, H::LaserMCodes},        {332, H::LaserG30},           {333, H::LaserG32},
    {334, H::LaserM104Statement}, {335, H::LaserG116},          {338, H::LaserG32G33},
};

// Takes the array by reference, so the row count is fixed at compile time; a plain pointer would
// not compile here instead of giving a wrong count.
template <class T, std::size_t N> constexpr int countOf(const T (&)[N]) {
    return static_cast<int>(N);
}

// Reads from the current position of the source. A read cut short by the end of the file counts as
// a failure just like a device error, so callers need one test only.
bool readBytes(void* data, std::size_t size) {
    return std::fread(data, 1, size, gen_job().src) == size;
}

// A row the build handles itself.
bool job_variant_own(PatHandler handler) {
    const auto own = gen_job().variant->ownHandler;
    // The order of the enum decides here: handlers before G34 never reach the variant's function.
    // A new shared handler must stand before G34, and one that a build handles itself at or after
    // it.
    if (!own || handler < PatHandler::G34)
        return false;
    own(handler);
    return true;
}

bool kalderStartSkipped(int pattern) {
    for (std::int16_t skip : gen_job().variant->kalderStartSkips) {
        // The list ends at its first 0, so entries behind a 0 are not looked at; a full list ends
        // with the array.
        if (skip == 0)
            break;
        if (skip == pattern)
            return true;
    }
    return false;
}

} // namespace

const PatRow* const kGenPunchRows = kPunchRows;
const int kGenPunchRowCount = countOf(kPunchRows);

// Both tables point to the same punching rows and differ only in their own rows, so a change in
// kPunchRows reaches both. Pattern 301, for example, gives LaserLine in table A and
// LaserLineOrRapid in table B.
const PatTable kComboTableA = {kPunchRows, countOf(kPunchRows), kTableAOwn, countOf(kTableAOwn)};
const PatTable kComboTableB = {kPunchRows, countOf(kPunchRows), kTableBOwn, countOf(kTableBOwn)};

const PatRow* find_row(const PatTable& table, int pattern) {
    // The table's own rows first: a build's own row takes the place of a shared one.
    for (int i = 0; i < table.ownCount; ++i)
        if (table.own[i].pattern == pattern)
            return &table.own[i];
    for (int i = 0; i < table.sharedCount; ++i)
        if (table.shared[i].pattern == pattern)
            return &table.shared[i];
    return nullptr;
}

// Expects the file at its start, since the first two reads go on from the current position. It
// checks the macro count, loads the line count of each block, then walks the lines behind the head
// to find where each block begins. A failed check goes to gen_source_fail with a text naming the
// place.
void src_header() {
    GenJob& job = gen_job();
    unsigned char countBytes[2];
    std::int16_t usedMacros = 0;
    if (!readBytes(countBytes, sizeof countBytes))
        gen_source_fail(" file data error ( number of used macros )\n");
    // The count is only checked against 0 to 100 and not kept; the block table below is built from
    // the line counts alone. memcpy takes the two bytes in the machine's own byte order, without
    // an alignment demand on the buffer.
    std::memcpy(&usedMacros, countBytes, sizeof usedMacros);
    if (usedMacros < 0 || usedMacros > 100)
        gen_source_fail(" file data error ( number of used macros )\n");
    unsigned char countTable[2 * kGenBlocks];
    if (!readBytes(countTable, sizeof countTable))
        gen_source_fail(" file read error ... header data 1\n");
    // Two bytes per block, read as unsigned, so a block may have up to 65535 lines. Block 0 is the
    // main program and block n is macro n.
    for (int n = 0; n < kGenBlocks; ++n) {
        std::uint16_t count = 0;
        std::memcpy(&count, countTable + 2 * n, sizeof count);
        job.blockLines[n] = count;
        job.blockOffset[n] = 0;
    }
    // The seek is absolute, because the head record may hold more than the count table just read;
    // the lines begin directly behind the record.
    if (std::fseek(job.src, sizeof(NsSourceHead), SEEK_SET) != 0)
        gen_source_fail(" file seek error ... src_header 1\n");
    // The blocks have no stored offsets: each begins where the one before it ended, so all lines
    // must be walked in order. An empty block takes no bytes and keeps offset 0, which is
    // therefore not a usable position.
    for (int n = 0; n < kGenBlocks; ++n) {
        if (job.blockLines[n] == 0)
            continue;
        job.blockOffset[n] = std::ftell(job.src);
        for (int i = 0; i < job.blockLines[n]; ++i) {
            unsigned char length = 0;
            if (!readBytes(&length, 1))
                gen_source_fail(" file read error ... src_header 2\n");
            // A length that cannot hold the line's own head is broken wherever it stands.
            if (length < kNsSourceLineMin)
                gen_source_fail(" file read error ... number of bytes (src_read)\n");
            // Read past the line rather than seek: a seek costs a system call each. A line cut
            // short by the end of the file is found when the lines are read, as after a seek.
            unsigned char rest[256];
            if (std::fread(rest, 1, length - 1u, job.src) != length - 1u && std::ferror(job.src))
                gen_source_fail(" file seek error ... src_header 2\n");
        }
        if (std::ftell(job.src) <= 0)
            gen_source_fail(" file ftell position abnormal ... src_header\n");
    }
    for (GenMacro& macro : job.macros)
        macro = GenMacro{};
    job.totalSize = 0;
    job.totalBlocks = 0;
    job.macroPhase = 'W';
    job.storageCounter = 0;
    job.pattern90 = false;
    // With pattern90 already true, conversion() writes no start block of its own, so the main
    // block is searched for a pattern 90 line in advance. This uses src_read(), which leaves the
    // last main line in the buffer and the file behind the main block; conversion() seeks back
    // before it reads.
    if (job.kalder && job.variant->prescanPattern90 && job.blockLines[0] > 0) {
        if (std::fseek(job.src, job.blockOffset[0], SEEK_SET) != 0)
            gen_source_fail(" file seek error ... src_header 3\n");
        for (int i = 0; i < job.blockLines[0]; ++i) {
            src_read();
            if (current_pattern() == 90)
                job.pattern90 = true;
        }
    }
}

// Loads one line and leaves the file at the start of the next, so successive calls walk a block.
// Byte 0 is the length, which counts itself, and byte 1 is the skip flag. Handlers and the item
// lookup work on this one shared buffer, so another call replaces the line they see.
void src_read() {
    GenJob& job = gen_job();
    unsigned char length = 0;
    if (!readBytes(&length, 1))
        gen_source_fail(" file read error ... number of bytes (src_read)\n");
    // Both limits are tested before the rest is read: the upper one because the bytes go into a
    // fixed buffer, the lower one because length - 1u would wrap round for a length of 0.
    if (length > kGenLineMax)
        gen_source_fail(" file read error ... number of items exceeds max (src_read)\n");
    if (length < kNsSourceLineMin)
        gen_source_fail(" file read error ... number of bytes (src_read)\n");
    // Clears what a longer line before this one left behind the new line's end.
    std::memset(job.line, 0, sizeof job.line);
    job.line[0] = length;
    if (!readBytes(job.line + 1, length - 1u))
        gen_source_fail(" file read error ... one source line\n");
    // Four bytes of line head, then units of six bytes: a line of 16 bytes gives (16 - 4) / 6 = 2.
    // The 42-byte text item counts as seven units here, so this is not always the number of
    // separate items.
    job.itemCount = (length - 4) / 6;
    job.skip = job.line[1] != 0;
}

void src_get_item(int code, std::int32_t& value, bool& found) {
    const GenJob& job = gen_job();
    // Both results are set before the search, so a caller's old values never survive. A value of 0
    // alone does not tell a missing item from a stored zero; test found for that.
    value = 0;
    found = false;
    const int position = sFindSourceItem(job.line, code);
    if (position < 0)
        return;
    const std::int32_t v = nssource::itemValue(job.line, position);
    // The macro number serves as an index into job.macros, as in conversion(), so a number such as
    // 0 or 100 is reported as missing and value stays 0.
    if (code == 29 && (v < 1 || v > 99))
        return;
    value = v;
    found = true;
}

int current_pattern() {
    return nssource::patternCode(gen_job().line);
}

std::string src_line_place() {
    GenJob& job = gen_job();
    if (!job.src)
        return "a line";
    const long here = std::ftell(job.src);
    // Holds only while the file still stands directly behind the line in the buffer: at position
    // 616 with a line of 16 bytes, the line began at 600. A seek since the last src_read() would
    // give a wrong start.
    const long start = here - job.line[0];
    std::string place = "a line";
    // The blocks lie one after another in the file: walk their lines' lengths to the one read
    // last. Only a refusal asks, so the reading never keeps the offsets.
    for (int block = 0; block < kGenBlocks && place == "a line"; ++block) {
        long at = job.blockOffset[block];
        // A block is left as soon as the walk has passed the wanted start; the outer loop ends
        // once place has been set. If no line begins exactly there, or a length cannot be read,
        // the text stays "a line".
        for (int i = 0; i < job.blockLines[block] && at <= start; ++i) {
            if (at == start) {
                place = block == 0 ? "line " + std::to_string(i + 1)
                                   : "line " + std::to_string(i + 1) + " of macro " +
                                         std::to_string(block);
                break;
            }
            unsigned char length = 0;
            if (std::fseek(job.src, at, SEEK_SET) != 0 || !readBytes(&length, 1) || length == 0)
                break;
            at += length;
        }
    }
    // The walk has moved the file, so the position is put back for the next src_read().
    std::fseek(job.src, here, SEEK_SET);
    return place;
}

void src_check_arc_radii(double startRadius, double endRadius) {
    const GenJob& job = gen_job();
    // Source units are 0.001 mm or 0.0001 inch, so one limit of 10 serves both. In metric, radii
    // of 5000 and 5010 pass, while 5000 and 5011 end the run with 5.000 and 5.011 mm in the
    // message.
    if (std::fabs(startRadius - endRadius) <= 10.0)
        return;
    const double unit = job.metric ? 0.001 : 0.0001;
    char text[200];
    std::snprintf(text, sizeof text,
                  job.metric ? "%s: arc radii %.3f and %.3f mm differ by more than 0.01 mm\n"
                             : "%s: arc radii %.4f and %.4f inch differ by more than 0.001 inch\n",
                  src_line_place().c_str(), startRadius * unit, endRadius * unit);
    gen_fail(job.srcPath, text);
}

// Drives the run line by line over block 0: read, write the start block if it is still due, then
// hand the line to macro_ctl() or pat_dispatch(). It needs the block table of src_header(). The
// file position is the only record of the next line, so whatever a handler reads elsewhere must
// end with the file back at that place.
void conversion() {
    GenJob& job = gen_job();
    // An empty main block has offset 0, which would point into the head record, so the end of the
    // head is used instead.
    const long mainOffset = job.blockLines[0] > 0 ? job.blockOffset[0] : sizeof(NsSourceHead);
    if (std::fseek(job.src, mainOffset, SEEK_SET) != 0)
        gen_source_fail(" file seek error ... conversion\n");
    if (job.unloaderMode2) {
        // Only the presence of the file matters; nothing is read from it, and without it no M360
        // is written.
        FILE* qvt = textfile::open(job.dataFolder + "NSTPTRN.QVT", "rb");
        if (qvt) {
            std::fclose(qvt);
            put_code_block("M360");
        }
    }
    for (int i = 0; i < job.blockLines[0]; ++i) {
        src_read();
        // A head switch just before the last line of a plasma section is dropped when no
        // unloader follows: the last line is handled in its place.
        if (current_pattern() == 48 && job.plasmaMode && i == job.blockLines[0] - 2 &&
            job.setup.unloader == 0) {
            src_read();
            // The extra line read must be counted too, or the loop would read one line beyond the
            // main block.
            ++i;
        }
        put_block_tool_mark();
        const int pattern = current_pattern();
        const bool lorkaStart = job.lorka && job.variant->lorkaStart;
        // pattern90 serves as the "start already dealt with" mark: set by the search in
        // src_header() or here after writing, so the start comes at most once from this loop. A
        // skipped pattern leaves it unset, and the start then comes before the first later line
        // that is not skipped.
        if ((job.kalder || lorkaStart) && !job.pattern90 && !kalderStartSkipped(pattern)) {
            if (lorkaStart)
                put_g05_clamps();
            put_kalder_start(false, 0, false, 0);
            job.pattern90 = true;
        }
        std::int32_t macro = 0;
        bool found = false;
        src_get_item(29, macro, found);
        // found is tested first because it guarantees a macro number of 1 to 99 for the index.
        // Once the macro's storage is no longer 0, the same kind of line goes through
        // pat_dispatch() instead. The continue also passes over the multiple-part check below.
        if (found && job.macros[macro].storage == 0 &&
            (pattern == 7 || pattern == 23 || pattern == 38)) {
            macro_ctl(macro);
            continue;
        }
        if (job.multiplePart && pattern != 23) {
            job.multiplePart = false;
            put_g98_clear();
        }
        pat_dispatch();
    }
}

// A variant with its own dispatch function replaces everything below, including the M110 block and
// the update of previousPattern.
int pat_dispatch() {
    GenJob& job = gen_job();
    if (job.variant->dispatch)
        return job.variant->dispatch();
    const int pattern = current_pattern();
    // Pattern 2 lines may follow one another with mTool set; the first other pattern writes M110
    // ahead of its own output, and zeroing mTool keeps it from being repeated.
    if (pattern != 2 && job.mTool != 0) {
        put_code_block("M110");
        job.mTool = 0;
    }
    if (pattern == 48 && job.variant->laserHeadAt48) {
        std::int32_t head = 0;
        bool found = false;
        src_get_item(62, head, found);
        const int station = job.headChangeStation;
        // The station change is written before the head is selected, and only if the station is
        // not already current, so repeated switches give no second T word. It needs item 62
        // present with value 1; a missing item also reads as 0 and changes nothing.
        if (station != 0 && job.curStation != station && found && head == 1 && !job.laserTable) {
            put_text(job.fvoxa ? "G70T" : "T");
            put_text(std::to_string(station).c_str());
            put_block_c();
            job.curStation = station;
        }
        if (job.fs)
            put_material_m102();
        pt48_head_select();
    }
    // Chosen after the head selection above, so a change of laserTable made there already counts
    // for this line. ComboGen's tables have no row for 48, so with them such a line ends with that
    // selection.
    const PatTable& table = job.laserTable ? job.variant->tableB : job.variant->tableA;
    if (const PatRow* row = find_row(table, pattern))
        run_handler(row->handler);
    // Set after the handler, which can therefore still see the pattern of the line before. The
    // local copy is used because a handler that reads further lines changes what current_pattern()
    // returns. A pattern without a row is recorded as well.
    job.previousPattern = pattern;
    return pattern;
}

void run_handler(PatHandler handler) {
    using H = PatHandler;
    switch (handler) {
    case H::SingleHit:
        return pt02_hit();
    case H::LineOrSlot:
        return pt03_line();
    case H::Rectangle:
        return pt04_rectangle();
    case H::G16:
        return pt05_g16();
    case H::BoltCircle:
        return pt06_bolt_circle();
    case H::Reposition:
        return pt08_reposition();
    case H::MCode:
        return pt09_mcode();
    case H::G05:
        return pt11_g05();
    case H::Arc:
        return pt13_arc();
    case H::MoveWithoutPunching:
        return pt15_move();
    case H::LineByAngle:
        return pt16_line();
    case H::HolesAlongLine:
        return pt18_line_holes();
    case H::HolesAlongArc:
        return pt19_arc_holes();
    case H::ProgramStart:
        return pt27_program_start();
    case H::ProgramEnd:
        return pt28_program_end();
    case H::EndStatement:
        return pt29_end_statement();
    case H::RoundHole:
        return pt30_circle();
    case H::Grid:
        return pt31_grid();
    case H::G15:
        return pt33_g15();
    case H::Dwell:
        return pt34_dwell();
    case H::ShearProof:
        return pt80_shear_proof();
    case H::NibblingLine:
        return pt81_nibbling_line();
    case H::PunchingLine:
        return pt82_punching_line();
    case H::RepositionG25G27:
        return pt83_reposition();
    case H::MaterialSetup85:
        return pt85_material();
    case H::Marking:
        return pt86_marking();
    case H::MaterialSetup90:
        return pt90_material();
    case H::FeedMode:
        return pt91_feed_mode();
    case H::HitLine:
        return pt92_hit_line();
    case H::G170:
        return pt170_g170();
    case H::M692M693:
        return pt192_m692();
    case H::RapidWithTool:
        return pt200_rapid();
    case H::G01Move:
        return pt201_g01();
    case H::G02G03Move:
        return pt202_arc_move();
    case H::G00Block:
        return pt203_g00();
    // From the main loop, patterns 7, 23 and 38 arrive here only when the macro number is missing
    // or out of range, or the macro's storage is not 0; the other calls went to macro_ctl().
    case H::MacroCallOffset:
        return pt07_macro_call();
    case H::SubprogramCall:
        return pt10_subprog_call();
    case H::MultiplePart:
        return pt23_multi_part();
    case H::SymmetricCalls:
        return pt38_symmetry();
    case H::LaserRapid:
        return pt300_rapid();
    case H::LaserLine:
        return pt301_line();
    case H::LaserArc:
        return pt302_arc();
    case H::LaserG11G13:
        // One handler value covers three rows, so the line in the buffer decides; pattern 305 is
        // the default branch. The line must still be the one whose row was looked up.
        switch (current_pattern()) {
        case 303:
            return pt303_g11();
        case 304:
            return pt304_g12();
        default:
            return pt305_g13();
        }
    case H::LaserG25:
        return pt312_g25();
    case H::LaserDwell:
        return pt313_dwell();
    case H::LaserG72:
        return pt314_g72();
    case H::LaserMoveWithM:
        return pt315_move_with_m();
    case H::LaserPattern316:
        return pt316_mcode();
    case H::CutterCompensation:
        return pt318_compensation();
    case H::LaserM104:
        return pt321_head_retract();
    case H::LaserG24:
        return pt330_g24();
    case H::LaserG31:
        return pt331_g31();
    case H::LaserG30:
        return pt332_g30();
    case H::LaserG32:
        return pt333_g32();
    case H::LaserG33:
        return pt334_g33();
    case H::LaserLineOrRapid:
        return pt301_fs_line();
    case H::LaserArcB:
        return pt302_fs_arc();
    // Unlike table A's G11 to G13 rows, patterns 303 to 305 of table B all go to one function,
    // which is given no pattern number.
    case H::LaserShapeG111G113:
        return pt303_fs_shape();
    case H::LaserShapeG114:
        return pt306_g114();
    case H::LaserShapeG115:
        return pt307_g115();
    case H::LaserG116:
        return pt335_g116();
    case H::LaserShapeG126G129:
        return pt308_hole_circle();
    case H::LaserShapeG128G137:
        return pt309_hole_line();
    case H::ConditionEWord:
        return pt315_e_word();
    case H::LaserPattern316B:
        return pt316_fs_mcode();
    case H::LaserMCodes:
        return pt331_beam();
    case H::LaserM104Statement:
        return pt334_beam_off();
    case H::LaserG32G33:
        return pt338_g32_g33();
    default:
        // Handler values without a case above are offered to the variant first; the refusal below
        // is reached only if the variant has no such function or the value stands before G34.
        if (job_variant_own(handler))
            return;
        // A row of a build's own handler in a build that has none: the run ends honestly
        // instead of leaving the line out.
        gen_not_available("Pattern " + std::to_string(current_pattern()));
    }
}
