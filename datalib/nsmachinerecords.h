// Fixed-layout records of the machine and tool files: the machine record `_machine`, the tool
// record `_tools`, the NST.PR head, the .GMT/.LMT head, the offset data block, the .TL1/.TL3 tool
// parameter files and their tables, the laser parameter table .TB2, and the compact tool entry of
// the layout post-processor.
//
// The machine record and the tool record are shared by the whole system: every program reads
// them from NST.PR, the machine .PAR files and the part machine/tool files. Several programs read
// one byte in their own way; each reading is written beside its field ("workbench:", "engine:",
// "post:" (the post-processors and the shear-line post-processor), "gen:" (the NC program
// generators), "interp:" (the G-code interpreter library), "dm:" (the simulator, the data manager
// and the stack editor)). The rules of nsrecords.h hold: fields by value or memcpy, text through
// nsfield, unnamed bytes reserved_<offset> and carried unchanged.
#pragma once

#include "datalib/nsrecords.h"

#include <cstddef>
#include <cstdint>

// The tool table of every program holds this many tool records.
constexpr int kNsToolTableSize = 99;
// A machine file holds at least this many tool records (see NsStationRecordCount).
constexpr int kNsMinToolRecords = 72;

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------------
// The machine record (434 bytes): the first record of a .PAR file, at 64 in NST.PR and at 252 in
// a .GMT/.LMT. Lengths are int32 thousandths of the machine's unit (the ints every 4 bytes from 26
// to 190 and from 238 to 378, and those at 200, 400 and 404 are lengths for a unit change); angles
// are thousandths of a degree.
struct _machine {
    char machine_name[8]; // 0: the .PAR file's base name; may fill all 8 bytes. engine: its first
                          //    two characters are the machine prefix
    char model[8];        // 8: machine model; may fill all 8 bytes. Its prefixes ("XJ", "VJ",
                          //    "JWN", "CRVXJ"; post: also "VESK", "LORKA", "CRV", "CRV245") and
                          //    the family lists select the machine type. post, interp and dm call
                          //    it the machine name; post: ends in 'L' for an L-shear
    char unit[4];         // 16: unit: first byte 'E' = inch, anything else millimetre. engine:
                          //     tested for the text "engl"; dm: "ENGL" / "METR", 4 bytes, no NUL;
                          //     interp: read as the 9th character of the model
    union {
        char model_digit;    // 20: post, interp: '8' or '9' selects the per-head X travel;
                             //     gen (laser): '3' or '4' decimals of lengths
        char turret_name[5]; // 20: dm: the turret's name, 5 characters (the tool change's
                             //     station list PARAM\<name>.TUR); may fill all 5 bytes
    };
    std::uint8_t reserved_25[1];
    std::int32_t size_x; // 26: workbench: machine (table) size in X. engine: the piece length for
                         //     splitting parts longer than the reposition stroke. gen: reach limit
                         //     of the program-end "G70"; gen (laser) and post: program origin X;
                         //     shear post: table length of an L-shear
    std::int32_t size_y; // 30: workbench: table size in Y. gen: reach limit in Y; shear post:
                         //     table width of an L-shear; dm: a length kept for the drawing
    std::int32_t x_high[15]; // 34 + 4k: X travel (high end) of head / table k; engine: 34 is the
                             //     x travel; post: 34 also the high end of the safe X range for
                             //     tool changes; interp reads k = 0..8
    std::int32_t x_low[15];  // 94 + 4k: X minimum of head / table k. engine: 94 is the length
                             //     subtracted from the travel in the second-clamp test; post: 94
                             //     also the low end of the safe X range; post: k = 12 and 13
                             //     (142, 146) are the tapping dead-zone depth and width
    std::int32_t y_high[3];  // 154 + 4k: high ends of the tool-change bands for stations below
                             //     200, 200-299, 300 and above (interp: Y high of tables 0-2).
                             //     engine: 162 (k = 2) is the Y stroke
    std::int32_t reserved_166[2]; // 166, 170: lengths
    std::int32_t y_low[3];        // 174 + 4k: low ends of the tool-change bands
    std::int32_t reserved_186[2]; // 186, 190: lengths
    std::uint8_t reserved_194[6];
    std::int32_t max_pitch;      // 200: maximum nibbling (M12) pitch
    std::int32_t max_angle_step; // 204: maximum auto-index angle step (thousandths of a degree)
    std::int16_t auto_index1;    // 208: tool number of the first auto-index station
    std::int16_t auto_index2;    // 210: tool number of the second auto-index station
    char clamp_kind;             // 212: 'H' = one dead-zone size for all stations (engine:
                                 //      selects the first clamp-size pair)
    char controller[8];          // 213: controller kind. workbench: "FS" in the first two bytes
                                 //      marks the FS controller family. engine: one character,
                                 //      or "FS" / "VO"; post: a text ("VO", "FS", "JQ", "F-VOXA",
                                 //      "FS-VOXA", "480T", "5170N", "62K8"); interp: "FS" or a
                                 //      first character "2", "3" or "G"; dm: an 8-character text
    std::uint8_t reserved_221[11];
    char type_letter; // 232: machine type letter 'L', 'Y' or 'P' (engine: series letter; interp:
                      //      'Y' = the machine has the offset station; gen: 'Y' or 'P' select
                      //      the plasma thickness M-codes; dm: programs shown as tool hits only)
    std::uint8_t reserved_233[5];
    std::int32_t reserved_238[8];   // 238-269: lengths
    std::int32_t reposition_square; // 270: engine: side of a reposition-point square
    std::int32_t hold_down_width;   // 274: post: hold-down width; engine: the first clamp width;
                                    //      interp: a width
    std::int32_t clamp_size1;       // 278: workbench: first clamp size. engine: the second clamp
                                    //      width; post: clamp width (also given to the edge-
                                    //      detection library); dm: a limit value
    std::int32_t clamp_size2;       // 282: workbench: second clamp size. post: clamp depth; dm: a
                                    //      limit value
    std::int32_t dead_zone_x;       // 286: workbench: clamp dead zone X (on shuttle-clamp machines
                                    //      also the least first edge trim). engine, post: laser
                                    //      clamp(-zone) half-width; interp: offset-station clamp
                                    //      half-width. dm clears 286-365 on a unit change
    std::int32_t dead_zone_y;       // 290: clamp dead zone Y (engine, post: laser clamp height /
                                    //      depth; interp: offset-station clamp height)
    std::int32_t common_dz_width;   // 294: the common dead-zone (clamp) half-width
    std::int32_t common_dz_depth;   // 298: the common dead-zone depth (engine: clamp height)
    std::int32_t station_dz_width[8]; // 302 + 4k: dead-zone widths of stations A-H (size
                                      //     classes 0-7); engine: 318 by machine type and letter
    std::int32_t station_dz_depth[8]; // 334 + 4k: their depths; engine: 350 a clamp height
    std::int32_t head_offset_x;       // 366: engine: second clamp offset; post: laser head offset;
                                      //      interp: offset-station X offset
    std::int32_t head_offset_y;       // 370: interp: offset-station Y offset
    std::int32_t reserved_374[2];     // 374, 378: lengths
    std::int16_t macro_capacity;      // 382: controller memory for stored macros (engine: macro
                                      //      text limit)
    std::uint8_t reserved_384[4];
    char sp_tool_name1[6]; // 388: full name of the first named special tool (station "G" of the
                           //      compact tool table); may fill all 6 bytes
    char sp_tool_name2[6]; // 394: the second (station "H")
    std::int32_t origin_x; // 400: gen (laser): program origin X, ten-thousandths
    std::int32_t origin_y; // 404: program origin Y
    char version[4];       // 408: version text of the layout: "2.00", "2.50" or older; 4 bytes,
                           //      no NUL, compared on 4 characters
    std::int16_t station_count;    // 412: number of tool stations, used from "2.00" on
    std::int32_t slot_side_angle;  // 414: gen: slot side angle (thousandths of a degree)
    std::uint8_t clamp_reposition; // 418: gen: clamp repositioning
    std::uint8_t mcode_family;     // 419: punch M-code family 1 or 2 (engine: M-code pair
                                   //      selector)
    std::int16_t unloader_tool;    // 420: gen: unloader tool number
    std::uint8_t reserved_422[2];
    char sub_call_kind; // 424: gen (laser): 'b' for "M98P"/"M99" sub-program calls
    std::uint8_t reserved_425[7];
    char reserved_tools; // 432: 'Y': tool numbers of 900 and above are reserved (the tapping
                         //      tools; engine: special-tool M-code flag; dm: only tools 1-799
                         //      count as used tools)
    std::uint8_t shuttle_clamp; // 433: 1 = the machine has a shuttle clamp (QY-list machines
                                //      only; engine: enables the QY trim rule; gen: clamp
                                //      avoidance off)
};
static_assert(sizeof(_machine) == 434);
NS_FIELD_AT(_machine, machine_name, 0);
NS_FIELD_AT(_machine, model, 8);
NS_FIELD_AT(_machine, unit, 16);
NS_FIELD_AT(_machine, model_digit, 20);
NS_FIELD_AT(_machine, turret_name, 20);
NS_FIELD_AT(_machine, reserved_25, 25);
NS_FIELD_AT(_machine, size_x, 26);
NS_FIELD_AT(_machine, size_y, 30);
NS_FIELD_AT(_machine, x_high, 34);
NS_FIELD_AT(_machine, x_low, 94);
NS_FIELD_AT(_machine, y_high, 154);
NS_FIELD_AT(_machine, reserved_166, 166);
NS_FIELD_AT(_machine, y_low, 174);
NS_FIELD_AT(_machine, reserved_186, 186);
NS_FIELD_AT(_machine, reserved_194, 194);
NS_FIELD_AT(_machine, max_pitch, 200);
NS_FIELD_AT(_machine, max_angle_step, 204);
NS_FIELD_AT(_machine, auto_index1, 208);
NS_FIELD_AT(_machine, auto_index2, 210);
NS_FIELD_AT(_machine, clamp_kind, 212);
NS_FIELD_AT(_machine, controller, 213);
NS_FIELD_AT(_machine, reserved_221, 221);
NS_FIELD_AT(_machine, type_letter, 232);
NS_FIELD_AT(_machine, reserved_233, 233);
NS_FIELD_AT(_machine, reserved_238, 238);
NS_FIELD_AT(_machine, reposition_square, 270);
NS_FIELD_AT(_machine, hold_down_width, 274);
NS_FIELD_AT(_machine, clamp_size1, 278);
NS_FIELD_AT(_machine, clamp_size2, 282);
NS_FIELD_AT(_machine, dead_zone_x, 286);
NS_FIELD_AT(_machine, dead_zone_y, 290);
NS_FIELD_AT(_machine, common_dz_width, 294);
NS_FIELD_AT(_machine, common_dz_depth, 298);
NS_FIELD_AT(_machine, station_dz_width, 302);
NS_FIELD_AT(_machine, station_dz_depth, 334);
NS_FIELD_AT(_machine, head_offset_x, 366);
NS_FIELD_AT(_machine, head_offset_y, 370);
NS_FIELD_AT(_machine, reserved_374, 374);
NS_FIELD_AT(_machine, macro_capacity, 382);
NS_FIELD_AT(_machine, reserved_384, 384);
NS_FIELD_AT(_machine, sp_tool_name1, 388);
NS_FIELD_AT(_machine, sp_tool_name2, 394);
NS_FIELD_AT(_machine, origin_x, 400);
NS_FIELD_AT(_machine, origin_y, 404);
NS_FIELD_AT(_machine, version, 408);
NS_FIELD_AT(_machine, station_count, 412);
NS_FIELD_AT(_machine, slot_side_angle, 414);
NS_FIELD_AT(_machine, clamp_reposition, 418);
NS_FIELD_AT(_machine, mcode_family, 419);
NS_FIELD_AT(_machine, unloader_tool, 420);
NS_FIELD_AT(_machine, reserved_422, 422);
NS_FIELD_AT(_machine, sub_call_kind, 424);
NS_FIELD_AT(_machine, reserved_425, 425);
NS_FIELD_AT(_machine, reserved_tools, 432);
NS_FIELD_AT(_machine, shuttle_clamp, 433);

// ---------------------------------------------------------------------------------------------
// The tool record (64 bytes), one per tool station. Sizes are int32 thousandths of the unit.
struct _tools {
    std::int16_t tool_no; // 0: tool (station) number; 0 = empty station (post: 0 or less)
    char key;             // 2: engine: key byte; interp: station kind letter ("K"); dm: "Key"
    char station;         // 3: station size letter, "A" (1/2 inch) to "F" (6 inch) upward. dm:
                          //    "St"; post: tool class
    char shape[2];        // 4: shape code, two letters: "RO", "SQ", "OB", "RE", "CP", "DD",
                          //    "SD", "BR", "RC", "SP", "TP", "SE", "KI", "CR", "TR"; two blanks
                          //    (dm) or NUL: no tool mounted
    std::int32_t size_x;  // 6: first size (length or diameter)
    std::int32_t size_y;  // 10: second size (width; 0 for tools without one)
    std::int32_t angle;   // 14: tool angle, thousandths of a degree
    std::int32_t size3;   // 18: third size (the CR tool's second size; engine: radius; post, dm:
                          //     corner radius)
    std::int32_t size4;   // 22: fourth size (post: the value shown after "DC"; dm: die clearance)
    union {
        char sp_name[10];      // 26-35: special-tool name as interp and dm read it (10 bytes;
                               //        post: NUL-terminated, looked up in the special-tool lists)
        char sp_short_name[8]; // 26-33: the same name as the workbench and the .UTL files read it
                               //        (8 bytes; for "SP" tools the short name "?nnn" of
                               //        SpToolNameList.txt). Writing it leaves 34-35 as they are
    };
    std::int16_t cycle;      // 36: interp keeps the tool's cycle value here in memory
    std::int16_t order;      // 38: engine: order (priority) value; dm: the G-P value
    std::uint16_t hits;      // 40: dm: hits per sheet
    std::uint8_t mark;       // 42: dm: 1 = marked
    char numeric[3];         // 43: numeric text, up to three digits (the special-tool M-code
                             //     digits); may fill all 3 bytes
    std::int32_t slot_angle; // 46: gen: slot angle of slot tools (from MCODE.KAL)
    char slot_text[4];       // 50: gen: four characters from MCODE.KAL (names the slot tool)
    char tool_flag;          // 54: "Y" or "N", carried to the tool list files (gen: auto-index
                             //     wanted, the M690 state; dm: the air character)
    char station_code_digit; // 55: dm: the thousands digit of a turret station code
    char letter_56;          // 56: interp: "N" in the dummy tool
    char auto_index;         // 57: "A" when the station is an auto-index station, else " "
    std::int16_t other_tool; // 58: the other tool number of a station in a program with tool
                             //     changes; its station is the number modulo 100 (dm: the
                             //     turret station that holds the tool, 0 = the tool itself)
    std::int16_t extra;      // 60: extra number, carried by the .UTL writer (dm: storage number)
    std::uint8_t reserved_62[2];
};
static_assert(sizeof(_tools) == 64);
NS_FIELD_AT(_tools, tool_no, 0);
NS_FIELD_AT(_tools, key, 2);
NS_FIELD_AT(_tools, station, 3);
NS_FIELD_AT(_tools, shape, 4);
NS_FIELD_AT(_tools, size_x, 6);
NS_FIELD_AT(_tools, size_y, 10);
NS_FIELD_AT(_tools, angle, 14);
NS_FIELD_AT(_tools, size3, 18);
NS_FIELD_AT(_tools, size4, 22);
NS_FIELD_AT(_tools, sp_name, 26);
NS_FIELD_AT(_tools, sp_short_name, 26);
NS_FIELD_AT(_tools, cycle, 36);
NS_FIELD_AT(_tools, order, 38);
NS_FIELD_AT(_tools, hits, 40);
NS_FIELD_AT(_tools, mark, 42);
NS_FIELD_AT(_tools, numeric, 43);
NS_FIELD_AT(_tools, slot_angle, 46);
NS_FIELD_AT(_tools, slot_text, 50);
NS_FIELD_AT(_tools, tool_flag, 54);
NS_FIELD_AT(_tools, station_code_digit, 55);
NS_FIELD_AT(_tools, letter_56, 56);
NS_FIELD_AT(_tools, auto_index, 57);
NS_FIELD_AT(_tools, other_tool, 58);
NS_FIELD_AT(_tools, extra, 60);
NS_FIELD_AT(_tools, reserved_62, 62);

// The house names of the two shared records.
using NsMachineRecord = _machine;
using NsToolRecord = _tools;

// ---------------------------------------------------------------------------------------------
// The head of NST.PR (64 bytes). The workbench writes it; the other bytes are carried.
// (dm describes a version text and a tool count "of the head": it means those of the machine
// record.)
struct NsNstPrHead {
    char material[8];       // 0: material name of the run (engine: 6 characters)
    std::int32_t thickness; // 8: thickness of the run (post: the key of the NSARMAIN.TXT
                            //    lookup; dm: copied into a shear program's head file)
    std::uint8_t reserved_12;
    std::int8_t blank_nesting;    // 13: 1 during a blank-sheet nesting run (forces the rectangular
                                  //     kind; gen: 1 also forces data type 1)
    std::int32_t growth_x;        // 14: first growth compensation value of the shear line (engine:
                                  //     growth X, rewritten by the engine; post: spacing X)
    std::int32_t growth_y;        // 18: second growth value (post: spacing Y)
    std::int8_t batch;            // 22: 1 during batch nesting (NsIsBatchNesting, sign-extended)
    char schedule_name[9];        // 23: schedule name of the run; all zero outside schedule mode
                                  //     (engine: an 8-byte field, its first 6 characters the
                                  //     pattern name prefix)
    char combi_laser_machine[32]; // 32: the laser machine name of a Combi nest (zero-ended)
};
static_assert(sizeof(NsNstPrHead) == 64);
NS_FIELD_AT(NsNstPrHead, material, 0);
NS_FIELD_AT(NsNstPrHead, thickness, 8);
NS_FIELD_AT(NsNstPrHead, reserved_12, 12);
NS_FIELD_AT(NsNstPrHead, blank_nesting, 13);
NS_FIELD_AT(NsNstPrHead, growth_x, 14);
NS_FIELD_AT(NsNstPrHead, growth_y, 18);
NS_FIELD_AT(NsNstPrHead, batch, 22);
NS_FIELD_AT(NsNstPrHead, schedule_name, 23);
NS_FIELD_AT(NsNstPrHead, combi_laser_machine, 32);

// ---------------------------------------------------------------------------------------------
// The offset data block (1024 bytes) after the tool records of NST.PR and of a .PAR; read and
// written whole, never interpreted.
struct NsOffsetData {
    std::uint8_t reserved_0[1024];
};
static_assert(sizeof(NsOffsetData) == 1024);
NS_FIELD_AT(NsOffsetData, reserved_0, 0);

// ---------------------------------------------------------------------------------------------
// The head of a part machine/tool file (.GMT, laser .LMT; 252 bytes), written by the NC program
// generator beside each part program. Then the machine record at 252, the tool records at 686 and
// the 16-byte entries at 686 + 64 x tool_count. The other bytes belong to the generator.
struct NsGmtHead {
    std::uint8_t reserved_0[40];
    std::int32_t sheet_x;    // 40: interp: sheet size X
    std::int32_t sheet_y;    // 44
    std::int32_t thickness;  // 48: thickness (interp: lengths at 48-67)
    std::int32_t clamp_x[4]; // 52: interp: X of up to four work clamps, 0 = no clamp (gen: the
                             //     clamp positions of the clamp checks and header comments)
    union {
        char pattern_text[10]; // 68: gen: pattern text of the header comments
        char date[10];         // 68: dm: the date text of the program
    };
    char comment[40]; // 78: gen: second free text of the header comments; dm: comment
    union {
        char unit;         // 118: 'E' = inch (interp: "M" metric)
        char unit_text[4]; // 118: gen: "METR" (4 characters, any case) for a metric job, any
                           //      other text inch; dm: "ENGL"
    };
    char multi_part_kind; // 122: interp: multiple-part kind, a digit "0"-"4" (the
                          //      converters: the machine kind digit)
    std::uint8_t reserved_123;
    std::int16_t tool_count;  // 124: number of tool records
    std::int16_t entry_count; // 126: number of 16-byte entries
    char programmer[10];      // 128: dm: the programmer's name; may fill all 10 bytes
    char machine_name[8];     // 138: may fill all 8 bytes
    char material[20];        // 146
    union {
        char part_number[30]; // 166: the converters and dm: part number text
        char part_text[32];   // 166: gen: first free text of the header comments, 32 characters
    };
    char block_delete; // 198: 'Y' = block delete
    std::uint8_t reserved_199;
    std::int16_t parts;        // 200: dm: the number of parts of the program
    char version[7];           // 202: a text beginning "ver" marks a head that carries the
                               //      tool-change byte (and makes the .UTL writer carry the
                               //      tools' extra number); dm: also the marker of a nested
                               //      pattern's head
    std::uint8_t version_byte; // 209: dm: the head's version; 7 = the used tools carry their
                               //      storage values
    union {
        std::uint8_t tool_change;   // 210: 1 = the program's tools were changed
        std::uint8_t pattern_tools; // 210: dm: the pattern flag of a head marked "ver": 1 = the
                                    //      nested pattern carries its tools
    };
    std::uint8_t reserved_211;
    std::int32_t actual_sheet_x; // 212: dm: the actual sheet size X (thousandths)
    std::int32_t actual_sheet_y; // 216
    std::uint8_t reserved_220[32];
};
static_assert(sizeof(NsGmtHead) == 252);
NS_FIELD_AT(NsGmtHead, reserved_0, 0);
NS_FIELD_AT(NsGmtHead, sheet_x, 40);
NS_FIELD_AT(NsGmtHead, sheet_y, 44);
NS_FIELD_AT(NsGmtHead, thickness, 48);
NS_FIELD_AT(NsGmtHead, clamp_x, 52);
NS_FIELD_AT(NsGmtHead, pattern_text, 68);
NS_FIELD_AT(NsGmtHead, date, 68);
NS_FIELD_AT(NsGmtHead, comment, 78);
NS_FIELD_AT(NsGmtHead, unit, 118);
NS_FIELD_AT(NsGmtHead, unit_text, 118);
NS_FIELD_AT(NsGmtHead, multi_part_kind, 122);
NS_FIELD_AT(NsGmtHead, reserved_123, 123);
NS_FIELD_AT(NsGmtHead, tool_count, 124);
NS_FIELD_AT(NsGmtHead, entry_count, 126);
NS_FIELD_AT(NsGmtHead, programmer, 128);
NS_FIELD_AT(NsGmtHead, machine_name, 138);
NS_FIELD_AT(NsGmtHead, material, 146);
NS_FIELD_AT(NsGmtHead, part_number, 166);
NS_FIELD_AT(NsGmtHead, part_text, 166);
NS_FIELD_AT(NsGmtHead, block_delete, 198);
NS_FIELD_AT(NsGmtHead, reserved_199, 199);
NS_FIELD_AT(NsGmtHead, parts, 200);
NS_FIELD_AT(NsGmtHead, version, 202);
NS_FIELD_AT(NsGmtHead, version_byte, 209);
NS_FIELD_AT(NsGmtHead, tool_change, 210);
NS_FIELD_AT(NsGmtHead, pattern_tools, 210);
NS_FIELD_AT(NsGmtHead, reserved_211, 211);
NS_FIELD_AT(NsGmtHead, actual_sheet_x, 212);
NS_FIELD_AT(NsGmtHead, actual_sheet_y, 216);
NS_FIELD_AT(NsGmtHead, reserved_220, 220);

// One 16-byte entry after the tool records of a .GMT; its meaning belongs to the generator.
struct NsGmtEntry {
    std::uint8_t reserved_0[16];
};
static_assert(sizeof(NsGmtEntry) == 16);
NS_FIELD_AT(NsGmtEntry, reserved_0, 0);

// The three optional blocks after the 16-byte entries of a .GMT, one by one (older files end
// after the entries, or after block 1 or 2); the generator copies them unchanged.
struct NsGmtBlock1 {
    std::uint8_t reserved_0[2];
    std::int32_t sheet_time; // 2: dm: the sheet's punching time, thousandths of a second
    std::uint8_t reserved_6[92];
};
static_assert(sizeof(NsGmtBlock1) == 98);
NS_FIELD_AT(NsGmtBlock1, reserved_0, 0);
NS_FIELD_AT(NsGmtBlock1, sheet_time, 2);
NS_FIELD_AT(NsGmtBlock1, reserved_6, 6);

struct NsGmtBlock2 {
    std::uint8_t reserved_0[36];
};
static_assert(sizeof(NsGmtBlock2) == 36);
NS_FIELD_AT(NsGmtBlock2, reserved_0, 0);

struct NsGmtBlock3 {
    std::uint8_t reserved_0[10];
};
static_assert(sizeof(NsGmtBlock3) == 10);
NS_FIELD_AT(NsGmtBlock3, reserved_0, 0);

// The three blocks as one (144 bytes), as the whole-file pair reads and writes them.
struct NsGmtTail {
    std::uint8_t block_98[98]; // 0
    std::uint8_t block_36[36]; // 98
    std::uint8_t block_10[10]; // 134
};
static_assert(sizeof(NsGmtTail) == 144);
NS_FIELD_AT(NsGmtTail, block_98, 0);
NS_FIELD_AT(NsGmtTail, block_36, 98);
NS_FIELD_AT(NsGmtTail, block_10, 134);
static_assert(sizeof(NsGmtBlock1) + sizeof(NsGmtBlock2) + sizeof(NsGmtBlock3) == sizeof(NsGmtTail));

// ---------------------------------------------------------------------------------------------
// Tool parameter files .TL1 and .TL3 of a machine: a 32-byte head, m material entries of 64
// bytes, then the thickness records (978 bytes in .TL1, 220 bytes in .TL3); record k lies at
// 32 + 64 m + size x k.
constexpr std::int16_t kNsTlVersion = 200;

struct NsTlHead {
    std::int16_t version;        // 0: must be 200
    std::int16_t material_count; // 2
    std::uint8_t reserved_4[28];
};
static_assert(sizeof(NsTlHead) == 32);
NS_FIELD_AT(NsTlHead, version, 0);
NS_FIELD_AT(NsTlHead, material_count, 2);
NS_FIELD_AT(NsTlHead, reserved_4, 4);

struct NsTlMaterial {
    char material[32];         // 0: material name, compared without regard to case
    std::int16_t record_count; // 32: thickness records of the material
    std::int16_t first_record; // 34: index of its first record
    std::uint8_t reserved_36[28];
};
static_assert(sizeof(NsTlMaterial) == 64);
NS_FIELD_AT(NsTlMaterial, material, 0);
NS_FIELD_AT(NsTlMaterial, record_count, 32);
NS_FIELD_AT(NsTlMaterial, first_record, 34);
NS_FIELD_AT(NsTlMaterial, reserved_36, 36);

// A .TL1 thickness record: the values used are int32 ten-thousandths.
struct NsTl1Record {
    std::int32_t thickness;       // 0: thousandths
    std::uint8_t reserved_4[396]; // gen: a material text at 4 (the "M102" comment)
    std::int32_t table_c[10];     // 400-439: table C
    std::uint8_t reserved_440[264];
    std::int32_t table_b_first[5]; // 704-723: the first five values of table B
    std::uint8_t reserved_724[110];
    std::int32_t table_b_second[5]; // 834-853: the last five values of table B
    std::uint8_t reserved_854[124];
};
static_assert(sizeof(NsTl1Record) == 978);
NS_FIELD_AT(NsTl1Record, thickness, 0);
NS_FIELD_AT(NsTl1Record, reserved_4, 4);
NS_FIELD_AT(NsTl1Record, table_c, 400);
NS_FIELD_AT(NsTl1Record, reserved_440, 440);
NS_FIELD_AT(NsTl1Record, table_b_first, 704);
NS_FIELD_AT(NsTl1Record, reserved_724, 724);
NS_FIELD_AT(NsTl1Record, table_b_second, 834);
NS_FIELD_AT(NsTl1Record, reserved_854, 854);

// One of the six groups of a .TL3 record: six values in thousandths, six codes.
struct NsTl3Group {
    std::int32_t values[6]; // 0
    std::int16_t codes[6];  // 24
};
static_assert(sizeof(NsTl3Group) == 36);
NS_FIELD_AT(NsTl3Group, values, 0);
NS_FIELD_AT(NsTl3Group, codes, 24);

struct NsTl3Record {
    std::int32_t thickness; // 0: thousandths
    NsTl3Group groups[6];   // 4, 40, 76, 112, 148, 184 (gen: the six shape blocks of cutting
                            //    sizes and condition numbers)
};
static_assert(sizeof(NsTl3Record) == 220);
NS_FIELD_AT(NsTl3Record, thickness, 0);
NS_FIELD_AT(NsTl3Record, groups, 4);

// The tool parameter tables of NsReadTlParameters, handed unchanged to the automatic tooling
// library.
struct NsTlTableA {
    double values[6][6];      // 0: row r = the six values of a .TL3 group x 0.001
    std::int32_t codes[6][6]; // 288: row r = its six codes, sign-extended
};
static_assert(sizeof(NsTlTableA) == 432);
NS_FIELD_AT(NsTlTableA, values, 0);
NS_FIELD_AT(NsTlTableA, codes, 288);

struct NsTlTableB {
    double first[5];              // 0: .TL1 704-723 x 0.0001 (doubles 0-4)
    std::uint8_t reserved_40[8];  // zero
    std::int32_t numbers[5];      // 48: 201 to 205
    std::uint8_t reserved_68[4];  // zero
    double second[5];             // 72: .TL1 834-853 x 0.0001 (doubles 9-13)
    std::uint8_t reserved_112[8]; // zero
};
static_assert(sizeof(NsTlTableB) == 120);
NS_FIELD_AT(NsTlTableB, first, 0);
NS_FIELD_AT(NsTlTableB, reserved_40, 40);
NS_FIELD_AT(NsTlTableB, numbers, 48);
NS_FIELD_AT(NsTlTableB, reserved_68, 68);
NS_FIELD_AT(NsTlTableB, second, 72);
NS_FIELD_AT(NsTlTableB, reserved_112, 112);

struct NsTlTableC {
    double values[10]; // 0: .TL1 400-439 x 0.0001
};
static_assert(sizeof(NsTlTableC) == 80);
NS_FIELD_AT(NsTlTableC, values, 0);

// ---------------------------------------------------------------------------------------------
// The laser parameter table <machine>.TB2 of a combination or laser machine (in the parameter
// folder beside its .TL1 and .TL3): a 42-byte head and one 104-byte record. Lengths are int32
// thousandths of the job's unit. Only the fields named here are read; the rest is the laser
// controller's and carried unchanged.
struct NsTb2Head {
    std::int32_t cut_z;   // 0: gen: added to the sheet thickness, the laser head's height when it
                          //    cuts
    std::int32_t rapid_z; // 4: gen: added to the sheet thickness, its height for rapid moves
    std::uint8_t reserved_8[4];
    std::int16_t compensation; // 12: gen: cutter compensation: 0 or less "G41", above 0 "G42";
                               //     its magnitude is the D number
    std::uint8_t reserved_14[2];
    std::int16_t default_condition; // 16: gen: a cutting condition outside 1-10 becomes this + 1
    std::uint8_t reserved_18[20];
    std::int16_t a0_flag; // 38: gen: above 0, the beam goes on with "M103A0" instead of "M103"
    std::uint8_t reserved_40[2];
};
static_assert(sizeof(NsTb2Head) == 42);
NS_FIELD_AT(NsTb2Head, cut_z, 0);
NS_FIELD_AT(NsTb2Head, rapid_z, 4);
NS_FIELD_AT(NsTb2Head, reserved_8, 8);
NS_FIELD_AT(NsTb2Head, compensation, 12);
NS_FIELD_AT(NsTb2Head, reserved_14, 14);
NS_FIELD_AT(NsTb2Head, default_condition, 16);
NS_FIELD_AT(NsTb2Head, reserved_18, 18);
NS_FIELD_AT(NsTb2Head, a0_flag, 38);
NS_FIELD_AT(NsTb2Head, reserved_40, 40);

struct NsTb2Record {
    std::int32_t corner_angle; // 0: gen: thousandths of a degree; a laser path turning by more
                               //    stops at the corner
    std::uint8_t reserved_4[100];
};
static_assert(sizeof(NsTb2Record) == 104);
NS_FIELD_AT(NsTb2Record, corner_angle, 0);
NS_FIELD_AT(NsTb2Record, reserved_4, 4);

// ---------------------------------------------------------------------------------------------
// The compact tool entry of the layout post-processor (24 bytes), built by sBuildToolTable.
struct NsToolEntry {
    std::int16_t tool_no;    // 0
    std::uint8_t shape;      // 2: RO 1, SQ 2, OB 3, RE 4, CP 5, DD 6, SD 7, BR 8, RC 9, TR 10,
                             //    CR 11, SP 12, 0 for any other code
    std::uint8_t auto_index; // 3: 1 when the tool record's byte 57 is "A"
    char station;            // 4: station letter; "G" / "H" for the machine's named special
                             //    tools
    std::uint8_t reserved_5[3];
    float size_x; // 8: units (thousandths x 0.001)
    float size_y; // 12
    float angle;  // 16: degrees
    std::uint8_t reserved_20[2];
    char saved_station; // 22: "0", or the old letter of a named special tool whose name
                        //     begins "SHR" (the rotated-dead-zone letter)
    std::uint8_t reserved_23;
};
static_assert(sizeof(NsToolEntry) == 24);
NS_FIELD_AT(NsToolEntry, tool_no, 0);
NS_FIELD_AT(NsToolEntry, shape, 2);
NS_FIELD_AT(NsToolEntry, auto_index, 3);
NS_FIELD_AT(NsToolEntry, station, 4);
NS_FIELD_AT(NsToolEntry, reserved_5, 5);
NS_FIELD_AT(NsToolEntry, size_x, 8);
NS_FIELD_AT(NsToolEntry, size_y, 12);
NS_FIELD_AT(NsToolEntry, angle, 16);
NS_FIELD_AT(NsToolEntry, reserved_20, 20);
NS_FIELD_AT(NsToolEntry, saved_station, 22);
NS_FIELD_AT(NsToolEntry, reserved_23, 23);

#pragma pack(pop)
