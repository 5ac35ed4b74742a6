// Fixed-layout records of the nest data files: configuration records, count-prefixed record files,
// the pattern schedule file and the batch pattern error file.
//
// Every record is a packed struct of fixed-width little-endian fields with a size and offset check
// on each placed field. Fields are read and written by value (or with memcpy); never take the
// address of a multi-byte field. Text fields go through nsfield (nsfield.h). Unnamed bytes are
// reserved_<offset> and are carried unchanged. Where two programs of the system read one byte two
// ways, both readings are documented beside the field; where the two readings differ in width or
// are both named, an anonymous union holds them side by side.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the records are little-endian");

#define NS_FIELD_AT(Type, field, offset)                                                           \
    static_assert(offsetof(Type, field) == (offset), #Type "." #field " is not at " #offset)

#pragma pack(push, 1)

// ---------------------------------------------------------------------------------------------
// NSTSETUP.DAT: the nesting configuration record (256 bytes, no count). Lengths are thousandths of
// the machine's unit; a switch is one byte, 1 yes, 0 no. Only the configuration sheet edits it;
// the engine (FnPlace), the post-processors and the generators read some bytes in their own way,
// noted as "engine:" and "post:" below.
struct NsSetupRecord {
    char input_drive;               // 0: drive letter of the nest input folder
    char input_dir[41];             // 1: input folder text; empty = last element of FMS_INP
    char output_dir[42];            // 42: output folder text; empty = last element of FMS_OUT.
                                    //     engine: the work folder name ("~SYS"); post: the output
                                    //     sub-folder
    std::int32_t clamp1;            // 84: clamp 1 location; 0 = none.
    std::int32_t clamp2;            // 88: clamp 2. engine: 84/88/92 are the clamp list, ended by 0
    std::int32_t clamp3;            // 92: clamp 3 (clamp 4 is in FNCONF.DAT). The shear-line
                                    //     post-processor reads 84/88/92 as the L-shear lengths A-C
    std::uint8_t nest_in_dead_zone; // 96: nest parts in the clamp dead zone
    std::uint8_t optimize;          // 97: bits: 0 path sort, 1 linear parting path, 2 parting
                                    //     deviation given by "Use This :", 3 one-direction path
    std::uint8_t time_study;        // 98
    std::uint8_t loader;            // 99: 0 no, 1 yes, 2 QNF-L/UL (generators: 2 writes "/M33")
    std::uint8_t unloader;          // 100: 0 no, 1 yes, 2 QVT, 4 KZ, 5 KZUL
    std::uint8_t manipulator;       // 101: XQ-L/UL present
    std::uint8_t across_station;    // 102: across station size
    std::uint8_t reserved_103;
    std::int32_t zrn_dead_zone_x;      // 104: 0-9999. engine: the ZRN X bound
    std::int32_t zrn_dead_zone_y;      // 108: 0-9999. engine: the ZRN Y floor; post: clamp zone Y
    std::int32_t hold_down_y;          // 112: hold-down location Y
    std::int32_t zrn_holddown_width;   // 116: engine: the clamp start
    std::uint8_t nest_y_oversized;     // 120: ZRN switch of the engine as well
    std::uint8_t trim_low_left;        // 121: ZRN switch of the engine as well
    std::uint8_t nest_low_left;        // 122
    std::uint8_t nest_filler;          // 123: filler parts are nested
    std::uint8_t rotation_default;     // 124: 0 no, 1 yes, 2 180 degrees only
    std::uint8_t global_tool_priority; // 125
    std::uint8_t original_only;        // 126
    std::uint8_t ai_angle_sort;        // 127
    std::uint8_t ai_angle_sizes;       // 128: bits 0x01 A, 0x02 B, 0x04 C, 0x10 E
    std::uint8_t reserved_129;
    std::int32_t engine_value_1;      // 130: read by the engine only
    std::uint8_t bypass_confirmation; // 134
    std::uint8_t laser_code_flags;    // 135: bit 0 eliminate same X or Y; bit 1 G93 Y offset
    std::uint8_t first_reposition;    // 136: 1 G25, 0 G27
    std::uint8_t eliminate_m00;       // 137
    std::uint8_t one_sheet_size;      // 138: engine: sheet pre-selection (one size for the job)
    std::uint8_t thickness_detector;  // 139
    std::int32_t bottom_trim;         // 140: 0-9999. engine: the clamp height
    std::uint8_t remnant_scrap;       // 144: post: the edge-trim switch
    std::uint8_t zrn_unloader;        // 145: 0 no, 1 yes. post: the last-cut mode
    std::int32_t table_x;             // 146: ZRN table size X
    std::int32_t table_y;             // 150
    std::int32_t blade_x;             // 154: engine: ZRN length limit
    std::int32_t blade_y;             // 158: engine: ZRN length limit
    std::int32_t scrap_max_y;         // 162: post: edge-trim width limit
    std::int32_t min_unload_x;        // 166: post: edge-trim length limit
    std::uint8_t nest_type;           // 170: 0 Rect, 1 ZRN, 2 Shape, 3 Combi
    std::uint8_t nest_filler_copy;    // 171: copy of nest_filler. engine: yield includes filler
    std::int32_t part_gap_x;          // 172
    std::int32_t part_gap_y;          // 176
    std::uint8_t o_number;            // 180
    std::uint8_t filler_tool_assign;  // 181
    char output_drive;                // 182: drive letter of the nest output folder
    std::uint8_t auto_tool_assign;    // 183
    std::uint8_t fms_schedule; // 184: engine: schedule mode (patterns named after the schedule)
    std::uint8_t batch_conditional;      // 185: 1 conditional, 0 registered. engine: variable sheet
    std::int32_t batch_min_ratio;        // 186: thousandths of a percent. engine: minimum ratio
    std::int32_t primary_x;              // 190: engine: shortest length of the variable sheet
    std::int32_t primary_y;              // 194: engine: width of the variable sheet
    std::int32_t batch_trimming;         // 198: engine: trim of the variable sheet
    std::int32_t batch_min_x;            // 202: engine: first stepped length
    std::int32_t batch_max_x;            // 206: engine: longest length
    std::int32_t batch_increment;        // 210: engine: length step
    std::int32_t primary_min_ratio;      // 214: engine: variable-sheet ratio
    std::int32_t engine_value_2;         // 218: read by the engine only
    std::uint8_t shift_parts;            // 222: engine: ZRN shift switch
    std::uint8_t zrn_thickness_detector; // 223: post: thickness-code switch
    std::int32_t zrn_clamp_left;         // 224
    std::int32_t zrn_clamp_second;       // 228
    std::int32_t zrn_clamp_right;        // 232: post: clamp zone X base
    std::int16_t default_bin;            // 236: 0-50. post: part M-code base
    std::uint8_t mcode_from_part;        // 238
    std::uint8_t wkt_tool_change;        // 239: engine: parts use the current machine file
    std::int32_t slitting_length;        // 240: post: slitting step
    std::int32_t parting_deviation;      // 244: post: parting width
    std::uint8_t source_input;           // 248: part programs are taken as source files
    std::uint8_t auto_tool_priority;     // 249
    std::uint8_t setup_sheet_in_nc;      // 250
    char common_cut_priority;            // 251: 'U' utilization, 'S' share
    std::uint8_t laser_path_layout;      // 252: corner + 10 keep grid + 20 vertical
    std::uint8_t legacy_flags;           // 253: bit 0 XW machine; bit 1 an old bypass ZRN setting
    std::uint8_t engine_value_3;         // 254: engine: the no-compaction switch
    std::uint8_t punch_over_sheet;       // 255
};
static_assert(sizeof(NsSetupRecord) == 256);
NS_FIELD_AT(NsSetupRecord, input_drive, 0);
NS_FIELD_AT(NsSetupRecord, input_dir, 1);
NS_FIELD_AT(NsSetupRecord, output_dir, 42);
NS_FIELD_AT(NsSetupRecord, clamp1, 84);
NS_FIELD_AT(NsSetupRecord, clamp2, 88);
NS_FIELD_AT(NsSetupRecord, clamp3, 92);
NS_FIELD_AT(NsSetupRecord, nest_in_dead_zone, 96);
NS_FIELD_AT(NsSetupRecord, optimize, 97);
NS_FIELD_AT(NsSetupRecord, time_study, 98);
NS_FIELD_AT(NsSetupRecord, loader, 99);
NS_FIELD_AT(NsSetupRecord, unloader, 100);
NS_FIELD_AT(NsSetupRecord, manipulator, 101);
NS_FIELD_AT(NsSetupRecord, across_station, 102);
NS_FIELD_AT(NsSetupRecord, reserved_103, 103);
NS_FIELD_AT(NsSetupRecord, zrn_dead_zone_x, 104);
NS_FIELD_AT(NsSetupRecord, zrn_dead_zone_y, 108);
NS_FIELD_AT(NsSetupRecord, hold_down_y, 112);
NS_FIELD_AT(NsSetupRecord, zrn_holddown_width, 116);
NS_FIELD_AT(NsSetupRecord, nest_y_oversized, 120);
NS_FIELD_AT(NsSetupRecord, trim_low_left, 121);
NS_FIELD_AT(NsSetupRecord, nest_low_left, 122);
NS_FIELD_AT(NsSetupRecord, nest_filler, 123);
NS_FIELD_AT(NsSetupRecord, rotation_default, 124);
NS_FIELD_AT(NsSetupRecord, global_tool_priority, 125);
NS_FIELD_AT(NsSetupRecord, original_only, 126);
NS_FIELD_AT(NsSetupRecord, ai_angle_sort, 127);
NS_FIELD_AT(NsSetupRecord, ai_angle_sizes, 128);
NS_FIELD_AT(NsSetupRecord, reserved_129, 129);
NS_FIELD_AT(NsSetupRecord, engine_value_1, 130);
NS_FIELD_AT(NsSetupRecord, bypass_confirmation, 134);
NS_FIELD_AT(NsSetupRecord, laser_code_flags, 135);
NS_FIELD_AT(NsSetupRecord, first_reposition, 136);
NS_FIELD_AT(NsSetupRecord, eliminate_m00, 137);
NS_FIELD_AT(NsSetupRecord, one_sheet_size, 138);
NS_FIELD_AT(NsSetupRecord, thickness_detector, 139);
NS_FIELD_AT(NsSetupRecord, bottom_trim, 140);
NS_FIELD_AT(NsSetupRecord, remnant_scrap, 144);
NS_FIELD_AT(NsSetupRecord, zrn_unloader, 145);
NS_FIELD_AT(NsSetupRecord, table_x, 146);
NS_FIELD_AT(NsSetupRecord, table_y, 150);
NS_FIELD_AT(NsSetupRecord, blade_x, 154);
NS_FIELD_AT(NsSetupRecord, blade_y, 158);
NS_FIELD_AT(NsSetupRecord, scrap_max_y, 162);
NS_FIELD_AT(NsSetupRecord, min_unload_x, 166);
NS_FIELD_AT(NsSetupRecord, nest_type, 170);
NS_FIELD_AT(NsSetupRecord, nest_filler_copy, 171);
NS_FIELD_AT(NsSetupRecord, part_gap_x, 172);
NS_FIELD_AT(NsSetupRecord, part_gap_y, 176);
NS_FIELD_AT(NsSetupRecord, o_number, 180);
NS_FIELD_AT(NsSetupRecord, filler_tool_assign, 181);
NS_FIELD_AT(NsSetupRecord, output_drive, 182);
NS_FIELD_AT(NsSetupRecord, auto_tool_assign, 183);
NS_FIELD_AT(NsSetupRecord, fms_schedule, 184);
NS_FIELD_AT(NsSetupRecord, batch_conditional, 185);
NS_FIELD_AT(NsSetupRecord, batch_min_ratio, 186);
NS_FIELD_AT(NsSetupRecord, primary_x, 190);
NS_FIELD_AT(NsSetupRecord, primary_y, 194);
NS_FIELD_AT(NsSetupRecord, batch_trimming, 198);
NS_FIELD_AT(NsSetupRecord, batch_min_x, 202);
NS_FIELD_AT(NsSetupRecord, batch_max_x, 206);
NS_FIELD_AT(NsSetupRecord, batch_increment, 210);
NS_FIELD_AT(NsSetupRecord, primary_min_ratio, 214);
NS_FIELD_AT(NsSetupRecord, engine_value_2, 218);
NS_FIELD_AT(NsSetupRecord, shift_parts, 222);
NS_FIELD_AT(NsSetupRecord, zrn_thickness_detector, 223);
NS_FIELD_AT(NsSetupRecord, zrn_clamp_left, 224);
NS_FIELD_AT(NsSetupRecord, zrn_clamp_second, 228);
NS_FIELD_AT(NsSetupRecord, zrn_clamp_right, 232);
NS_FIELD_AT(NsSetupRecord, default_bin, 236);
NS_FIELD_AT(NsSetupRecord, mcode_from_part, 238);
NS_FIELD_AT(NsSetupRecord, wkt_tool_change, 239);
NS_FIELD_AT(NsSetupRecord, slitting_length, 240);
NS_FIELD_AT(NsSetupRecord, parting_deviation, 244);
NS_FIELD_AT(NsSetupRecord, source_input, 248);
NS_FIELD_AT(NsSetupRecord, auto_tool_priority, 249);
NS_FIELD_AT(NsSetupRecord, setup_sheet_in_nc, 250);
NS_FIELD_AT(NsSetupRecord, common_cut_priority, 251);
NS_FIELD_AT(NsSetupRecord, laser_path_layout, 252);
NS_FIELD_AT(NsSetupRecord, legacy_flags, 253);
NS_FIELD_AT(NsSetupRecord, engine_value_3, 254);
NS_FIELD_AT(NsSetupRecord, punch_over_sheet, 255);

// ---------------------------------------------------------------------------------------------
// FNCONF.DAT: the free-shape nesting configuration record (320 bytes, no count). The configuration
// sheet edits the named fields and keeps the engine's values; the engine reads the first bytes as
// its raster settings. Nine values are stored twice, at N and N + 128 (kFnConfSecondCopy): the
// sheet writes both, inch readers take the first copy and metric readers the second.
constexpr std::size_t kFnConfSecondCopy = 128;

struct NsFnConfRecord {
    std::int16_t grid_scale; // 0: coarse grid scale in cells (the sheet's engine value 1)
    std::int16_t gap_b;      // 2: part spacing in cells (the sheet's engine value 2)
    union {
        std::int32_t engine_value_3; // 4: as the configuration sheet keeps it (int32)
        std::int16_t array_margin;   // 4: engine: array margin, 16-bit thousandths, added to the
                                     //    extent of non-staggered arrays
    };
    std::int16_t gap_a;             // 8: part spacing in cells (the sheet's engine value 4)
    char combi_laser_par[9];        // 10: laser machine parameter name for the Combi nest type
    std::uint8_t export_type;       // 19: 0 "NO", 1 "VOXA-IT (.LI1)"
    std::uint8_t kz_feed_rate;      // 20: 0 F1 .. 2 F3
    std::uint8_t window_nest_later; // 21
    std::uint8_t manual_unload;     // 22: gen: 1 with NSTSETUP.DAT byte 100 = 1 the combined switch
    std::uint8_t export_material;   // 23: 0 type, 1 type + thickness, 2 material ID
    std::int32_t sheet_return_x;    // 24: gen: X of the program-end "G70"
    std::int32_t sheet_return_y;    // 28: gen: Y of the program-end "G70"
    std::int32_t small_part_x;      // 32
    std::int32_t small_part_y;      // 36
    std::uint8_t small_parts_first; // 40
    std::uint8_t corner_feed_rate;  // 41: 0 F1 .. 3 F4
    std::uint8_t lin_version;       // 42: 0, 2 or 5
    std::uint8_t shuttle_m707;      // 43: 0 no, 1 at top, 2 at bottom
    std::uint8_t kz_type;           // 44: 0 KZ-P V1, 1 KZ-P V2, 2 ZE-V V2
    std::uint8_t kz_layout_with_mrp; // 45
    std::uint8_t reserved_46[18];    // 46: set to zero by every save of the sheet
    std::int32_t grid_unit;          // 64: grid unit (inch work: the side of one raster cell)
    std::int16_t laser_station;      // 68: gen: the head-change station
    std::int32_t qvt_min_part;       // 70
    std::int32_t trapdoor_max;       // 74
    std::uint8_t arc_ij;             // 78: gen: signed, the cutting switch of inch jobs
    std::uint8_t reposition_after;   // 79
    std::int32_t window_min_hole;    // 80
    std::uint8_t use_cut_condition;  // 84: gen: signed, the condition-number switch (inch)
    std::uint8_t sub_program_mode;   // 85: 0 none, 1 sub program, 2 macro
    std::uint8_t reserved_86;
    std::uint8_t sub_program_seq; // 87
    std::int32_t clamp4;          // 88: clamp 4 (clamps 1-3 are in NSTSETUP.DAT)
    union {
        std::uint8_t tool_conflict;           // 92: tool conflict rule 0-5 (configuration sheet)
        std::uint8_t turret_generation_value; // 92: engine: passed to the turret generation
    };
    std::uint8_t press_mcode_overwrite; // 93
    std::int32_t m228_max_x;            // 94
    std::int32_t m228_max_y;            // 98
    std::int32_t m229_max_x;            // 102
    std::int32_t m229_max_y;            // 106
    std::int16_t xw_machine;            // 110
    std::int16_t sort_bin;              // 112
    std::int32_t max_chop;              // 114
    std::int32_t chop_size;             // 118
    std::int32_t min_supported;         // 122
    std::int32_t box_scrap_max;         // 126
    std::int32_t scrap_hits_max;        // 130: a count
    std::uint8_t right_scrap_mode;      // 134
    std::uint8_t bypass_zrn;            // 135
    std::uint8_t left_edge_scrap;       // 136
    union {
        std::uint8_t keep_bottom;      // 137: keep parts at the bottom (configuration sheet)
        std::uint8_t no_pattern_shift; // 137: engine: no pattern shift in a punch run
    };
    std::int32_t wire_joint_max;          // 138
    std::int32_t max_entities;            // 142: a count
    std::uint8_t grid_analysis;           // 146
    std::uint8_t airblow_mcode_overwrite; // 147
    std::uint8_t edge_detect;             // 148
    std::uint8_t edge_mode;               // 149
    std::int32_t edge_value1;             // 150: lengths 1-6 of the edge-detection block
    std::int32_t edge_value2;             // 154
    std::int32_t edge_value3;             // 158
    std::int32_t edge_value4;             // 162
    std::int32_t edge_value5;             // 166
    std::int32_t edge_value6;             // 170
    std::uint8_t shape_options;        // 174: bits 0+1 long-part priority off; bit 2 circular parts
    std::uint8_t laser_seq_flags;      // 175
    std::int32_t remnant_x_pct;        // 176: thousandths of a percent
    std::int32_t remnant_y_pct;        // 180
    std::uint8_t limit_filler;         // 184
    std::uint8_t auto_pickup_sequence; // 185
    std::uint8_t unload_sheet_to;      // 186
    std::uint8_t fill_window_first;    // 187
    std::int32_t edge_value7;          // 188
    std::int32_t grid_unit_2; // 192: second copy (metric work: the side of one raster cell)
    std::uint8_t reserved_196[2];
    std::int32_t qvt_min_part_2; // 198
    std::int32_t trapdoor_max_2; // 202
    std::uint8_t arc_ij_2;       // 206: gen: signed, the cutting switch of metric jobs
    std::uint8_t reserved_207;
    std::int32_t window_min_hole_2;   // 208
    std::uint8_t use_cut_condition_2; // 212: gen: signed, the condition-number switch (metric)
    std::uint8_t sub_program_mode_2;  // 213
    std::uint8_t reserved_214;
    std::uint8_t sub_program_seq_2; // 215
    std::int32_t clamp4_2;          // 216
    std::uint8_t reserved_220[96];
    std::int32_t engine_value_5; // 316: read by the engine only
};
static_assert(sizeof(NsFnConfRecord) == 320);
NS_FIELD_AT(NsFnConfRecord, grid_scale, 0);
NS_FIELD_AT(NsFnConfRecord, gap_b, 2);
NS_FIELD_AT(NsFnConfRecord, engine_value_3, 4);
NS_FIELD_AT(NsFnConfRecord, array_margin, 4);
NS_FIELD_AT(NsFnConfRecord, gap_a, 8);
NS_FIELD_AT(NsFnConfRecord, combi_laser_par, 10);
NS_FIELD_AT(NsFnConfRecord, export_type, 19);
NS_FIELD_AT(NsFnConfRecord, kz_feed_rate, 20);
NS_FIELD_AT(NsFnConfRecord, window_nest_later, 21);
NS_FIELD_AT(NsFnConfRecord, manual_unload, 22);
NS_FIELD_AT(NsFnConfRecord, export_material, 23);
NS_FIELD_AT(NsFnConfRecord, sheet_return_x, 24);
NS_FIELD_AT(NsFnConfRecord, sheet_return_y, 28);
NS_FIELD_AT(NsFnConfRecord, small_part_x, 32);
NS_FIELD_AT(NsFnConfRecord, small_part_y, 36);
NS_FIELD_AT(NsFnConfRecord, small_parts_first, 40);
NS_FIELD_AT(NsFnConfRecord, corner_feed_rate, 41);
NS_FIELD_AT(NsFnConfRecord, lin_version, 42);
NS_FIELD_AT(NsFnConfRecord, shuttle_m707, 43);
NS_FIELD_AT(NsFnConfRecord, kz_type, 44);
NS_FIELD_AT(NsFnConfRecord, kz_layout_with_mrp, 45);
NS_FIELD_AT(NsFnConfRecord, reserved_46, 46);
NS_FIELD_AT(NsFnConfRecord, grid_unit, 64);
NS_FIELD_AT(NsFnConfRecord, laser_station, 68);
NS_FIELD_AT(NsFnConfRecord, qvt_min_part, 70);
NS_FIELD_AT(NsFnConfRecord, trapdoor_max, 74);
NS_FIELD_AT(NsFnConfRecord, arc_ij, 78);
NS_FIELD_AT(NsFnConfRecord, reposition_after, 79);
NS_FIELD_AT(NsFnConfRecord, window_min_hole, 80);
NS_FIELD_AT(NsFnConfRecord, use_cut_condition, 84);
NS_FIELD_AT(NsFnConfRecord, sub_program_mode, 85);
NS_FIELD_AT(NsFnConfRecord, reserved_86, 86);
NS_FIELD_AT(NsFnConfRecord, sub_program_seq, 87);
NS_FIELD_AT(NsFnConfRecord, clamp4, 88);
NS_FIELD_AT(NsFnConfRecord, tool_conflict, 92);
NS_FIELD_AT(NsFnConfRecord, turret_generation_value, 92);
NS_FIELD_AT(NsFnConfRecord, press_mcode_overwrite, 93);
NS_FIELD_AT(NsFnConfRecord, m228_max_x, 94);
NS_FIELD_AT(NsFnConfRecord, m228_max_y, 98);
NS_FIELD_AT(NsFnConfRecord, m229_max_x, 102);
NS_FIELD_AT(NsFnConfRecord, m229_max_y, 106);
NS_FIELD_AT(NsFnConfRecord, xw_machine, 110);
NS_FIELD_AT(NsFnConfRecord, sort_bin, 112);
NS_FIELD_AT(NsFnConfRecord, max_chop, 114);
NS_FIELD_AT(NsFnConfRecord, chop_size, 118);
NS_FIELD_AT(NsFnConfRecord, min_supported, 122);
NS_FIELD_AT(NsFnConfRecord, box_scrap_max, 126);
NS_FIELD_AT(NsFnConfRecord, scrap_hits_max, 130);
NS_FIELD_AT(NsFnConfRecord, right_scrap_mode, 134);
NS_FIELD_AT(NsFnConfRecord, bypass_zrn, 135);
NS_FIELD_AT(NsFnConfRecord, left_edge_scrap, 136);
NS_FIELD_AT(NsFnConfRecord, keep_bottom, 137);
NS_FIELD_AT(NsFnConfRecord, no_pattern_shift, 137);
NS_FIELD_AT(NsFnConfRecord, wire_joint_max, 138);
NS_FIELD_AT(NsFnConfRecord, max_entities, 142);
NS_FIELD_AT(NsFnConfRecord, grid_analysis, 146);
NS_FIELD_AT(NsFnConfRecord, airblow_mcode_overwrite, 147);
NS_FIELD_AT(NsFnConfRecord, edge_detect, 148);
NS_FIELD_AT(NsFnConfRecord, edge_mode, 149);
NS_FIELD_AT(NsFnConfRecord, edge_value1, 150);
NS_FIELD_AT(NsFnConfRecord, edge_value2, 154);
NS_FIELD_AT(NsFnConfRecord, edge_value3, 158);
NS_FIELD_AT(NsFnConfRecord, edge_value4, 162);
NS_FIELD_AT(NsFnConfRecord, edge_value5, 166);
NS_FIELD_AT(NsFnConfRecord, edge_value6, 170);
NS_FIELD_AT(NsFnConfRecord, shape_options, 174);
NS_FIELD_AT(NsFnConfRecord, laser_seq_flags, 175);
NS_FIELD_AT(NsFnConfRecord, remnant_x_pct, 176);
NS_FIELD_AT(NsFnConfRecord, remnant_y_pct, 180);
NS_FIELD_AT(NsFnConfRecord, limit_filler, 184);
NS_FIELD_AT(NsFnConfRecord, auto_pickup_sequence, 185);
NS_FIELD_AT(NsFnConfRecord, unload_sheet_to, 186);
NS_FIELD_AT(NsFnConfRecord, fill_window_first, 187);
NS_FIELD_AT(NsFnConfRecord, edge_value7, 188);
NS_FIELD_AT(NsFnConfRecord, grid_unit_2, 192);
NS_FIELD_AT(NsFnConfRecord, reserved_196, 196);
NS_FIELD_AT(NsFnConfRecord, qvt_min_part_2, 198);
NS_FIELD_AT(NsFnConfRecord, trapdoor_max_2, 202);
NS_FIELD_AT(NsFnConfRecord, arc_ij_2, 206);
NS_FIELD_AT(NsFnConfRecord, reserved_207, 207);
NS_FIELD_AT(NsFnConfRecord, window_min_hole_2, 208);
NS_FIELD_AT(NsFnConfRecord, use_cut_condition_2, 212);
NS_FIELD_AT(NsFnConfRecord, sub_program_mode_2, 213);
NS_FIELD_AT(NsFnConfRecord, reserved_214, 214);
NS_FIELD_AT(NsFnConfRecord, sub_program_seq_2, 215);
NS_FIELD_AT(NsFnConfRecord, clamp4_2, 216);
NS_FIELD_AT(NsFnConfRecord, reserved_220, 220);
NS_FIELD_AT(NsFnConfRecord, engine_value_5, 316);
// The nine values written twice.
#define NS_SECOND_COPY(first, second)                                                              \
    static_assert(offsetof(NsFnConfRecord, second) ==                                              \
                      offsetof(NsFnConfRecord, first) + kFnConfSecondCopy &&                       \
                  sizeof(NsFnConfRecord::second) == sizeof(NsFnConfRecord::first))
NS_SECOND_COPY(grid_unit, grid_unit_2);
NS_SECOND_COPY(qvt_min_part, qvt_min_part_2);
NS_SECOND_COPY(trapdoor_max, trapdoor_max_2);
NS_SECOND_COPY(arc_ij, arc_ij_2);
NS_SECOND_COPY(window_min_hole, window_min_hole_2);
NS_SECOND_COPY(use_cut_condition, use_cut_condition_2);
NS_SECOND_COPY(sub_program_mode, sub_program_mode_2);
NS_SECOND_COPY(sub_program_seq, sub_program_seq_2);
NS_SECOND_COPY(clamp4, clamp4_2);
#undef NS_SECOND_COPY

// ---------------------------------------------------------------------------------------------
// NSTPARTS.DAT / PARTSBENCH.DAT: one part of the entry list (128 bytes; the first 128 bytes of the
// workbench's 384-byte PartsData). Texts NUL-terminated; lengths in thousandths.
struct NsPartsRecord {
    char work_name[41];     // 0: staged work name "D:~SYS\~N001" (engine: byte 0 the drive
                            //    letter, from byte 2 the name relative to the input folder)
    char part_name[21];     // 41: "Parts No."
    char material[8];       // 62
    std::int32_t thickness; // 70
    char machine[10];       // 74: machine name of the part program
    std::int32_t quantity;  // 84: quantity to make
    std::int16_t bin;       // 88: sorting bin (engine: unloading code, 0 = not unloaded)
    std::uint8_t reserved_90[4];
    std::uint8_t rotation; // 94: 0 no, 1 allowed, 2 180 degrees only
    std::uint8_t reserved_95;
    std::int32_t nested;  // 96: quantity already nested
    std::int8_t priority; // 100: 0 off, 1 highest .. 9
    union {
        std::uint8_t reserved_101; // 101: zero as the workbench writes it
        std::uint8_t orientation;  // 101: preprocessing: orientation code 1, 3, 7, 15; 31 = part
                                   //      program missing
    };
    char common_cut; // 102: 'Y', 'N', 'X', 'Z' (shear-line nesting: code 0-8)
    char sequence;   // 103: 'P' punch first, 'O' the program's own order
    std::uint8_t reserved_104[14];
    std::uint8_t unloading_flags; // 118: bits 0-1 1 suction cup, 2 clamp; bit 2 support table
    std::uint8_t reserved_119[9];
};
static_assert(sizeof(NsPartsRecord) == 128);
NS_FIELD_AT(NsPartsRecord, work_name, 0);
NS_FIELD_AT(NsPartsRecord, part_name, 41);
NS_FIELD_AT(NsPartsRecord, material, 62);
NS_FIELD_AT(NsPartsRecord, thickness, 70);
NS_FIELD_AT(NsPartsRecord, machine, 74);
NS_FIELD_AT(NsPartsRecord, quantity, 84);
NS_FIELD_AT(NsPartsRecord, bin, 88);
NS_FIELD_AT(NsPartsRecord, reserved_90, 90);
NS_FIELD_AT(NsPartsRecord, rotation, 94);
NS_FIELD_AT(NsPartsRecord, reserved_95, 95);
NS_FIELD_AT(NsPartsRecord, nested, 96);
NS_FIELD_AT(NsPartsRecord, priority, 100);
NS_FIELD_AT(NsPartsRecord, reserved_101, 101);
NS_FIELD_AT(NsPartsRecord, orientation, 101);
NS_FIELD_AT(NsPartsRecord, common_cut, 102);
NS_FIELD_AT(NsPartsRecord, sequence, 103);
NS_FIELD_AT(NsPartsRecord, reserved_104, 104);
NS_FIELD_AT(NsPartsRecord, unloading_flags, 118);
NS_FIELD_AT(NsPartsRecord, reserved_119, 119);

// ---------------------------------------------------------------------------------------------
// STOCKENROLL.DAT: one blank sheet size of the stock (64 bytes).
struct NsStockRecord {
    char material[8];            // 0: may fill all 8 bytes (Terminator::Optional)
    std::int32_t thickness;      // 8
    std::int32_t sheet_x;        // 12
    std::int32_t sheet_y;        // 16
    std::int32_t trim;           // 20: edge trim
    std::int32_t quantity;       // 24: sheets in stock
    std::uint8_t reserved_28[2]; // 28: not set by the writers (zero in new records)
    std::int32_t min_ratio;      // 30: engine: minimum ratio of the sheet, thousandths of a
                                 //     percent; the blank-sheet writers leave it zero
    std::int16_t shelf;          // 34: 0-9
    std::uint8_t selected;       // 36: 1 = chosen for the current run
    char material_id[21];        // 37: at most 20 characters (engine: the sheet name)
    std::uint8_t reserved_58[6];
};
static_assert(sizeof(NsStockRecord) == 64);
NS_FIELD_AT(NsStockRecord, material, 0);
NS_FIELD_AT(NsStockRecord, thickness, 8);
NS_FIELD_AT(NsStockRecord, sheet_x, 12);
NS_FIELD_AT(NsStockRecord, sheet_y, 16);
NS_FIELD_AT(NsStockRecord, trim, 20);
NS_FIELD_AT(NsStockRecord, quantity, 24);
NS_FIELD_AT(NsStockRecord, reserved_28, 28);
NS_FIELD_AT(NsStockRecord, min_ratio, 30);
NS_FIELD_AT(NsStockRecord, shelf, 34);
NS_FIELD_AT(NsStockRecord, selected, 36);
NS_FIELD_AT(NsStockRecord, material_id, 37);
NS_FIELD_AT(NsStockRecord, reserved_58, 58);

// ---------------------------------------------------------------------------------------------
// BLANKRUN.DAT: one record of the outside blank nesting program (64 bytes); the workbench reads
// the material and thickness, every other byte is the writer's.
struct NsBlankRunRecord {
    std::uint8_t reserved_0[38];
    char material[8];       // 38
    std::int32_t thickness; // 46
    std::uint8_t reserved_50[14];
};
static_assert(sizeof(NsBlankRunRecord) == 64);
NS_FIELD_AT(NsBlankRunRecord, reserved_0, 0);
NS_FIELD_AT(NsBlankRunRecord, material, 38);
NS_FIELD_AT(NsBlankRunRecord, thickness, 46);
NS_FIELD_AT(NsBlankRunRecord, reserved_50, 50);

// ---------------------------------------------------------------------------------------------
// NSTZRN.DAT: growth compensation of the shear-line programs (32 bytes).
struct NsZrnRecord {
    char material[8];       // 0
    std::int32_t thickness; // 8
    std::int32_t growth_x;  // 12
    std::int32_t growth_y;  // 16
    std::uint8_t reserved_20[12];
};
static_assert(sizeof(NsZrnRecord) == 32);
NS_FIELD_AT(NsZrnRecord, material, 0);
NS_FIELD_AT(NsZrnRecord, thickness, 8);
NS_FIELD_AT(NsZrnRecord, growth_x, 12);
NS_FIELD_AT(NsZrnRecord, growth_y, 16);
NS_FIELD_AT(NsZrnRecord, reserved_20, 20);

// ---------------------------------------------------------------------------------------------
// NSTTMP.DAT: the part shapes of a run (160 bytes). A file of count 2n holds n parts followed by
// their n rotated twins. The engine reads it and never writes it.
struct NsTmpRecord {
    char program_name[41]; // 0: part program path (engine: compared with the part names
                           //    of the part geometry file)
    char part_name[21];    // 41: part number text
    std::int32_t size_x;   // 62: the part's rectangle (post: including the spacing)
    std::int32_t size_y;   // 66
    std::int32_t quantity; // 70: to nest; in a rotated twin nonzero allows the rotation
    std::int16_t unloader; // 74: unloader flag (engine: bin code, 99 = parts that share
                           //     one sheet by name; post: unloading kind / M code)
    std::uint8_t reserved_76[4];
    std::int32_t trim_x0;      // 80: shear-line trims = the engine's spacing at the x0,
    std::int32_t trim_y1;      // 84: y1, x1 and y0 sides of the part
    std::int32_t trim_x1;      // 88
    std::int32_t trim_y0;      // 92
    std::int32_t top_limit;    // 96: highest y the part may take
    std::int32_t bottom_limit; // 100: lowest y
    std::uint8_t filler;       // 104: filler flag
    std::uint8_t reserved_105;
    std::int16_t order_number; // 106: key into the file-name lists (engine: index into the
                               //      batch status table)
    std::uint8_t reserved_108[8];
    std::int32_t raise_to;        // 116: engine: a length the lowest y is raised to
    std::uint8_t rotation_option; // 120: 1-5
    std::uint8_t priority;        // 121: nesting priority (engine: group letter)
    std::uint8_t reserved_122;
    std::uint8_t option_bits; // 123: post: 'O' = sequence option; bit 2 extra code, bits 3
                              //      and 4 sort code
    std::uint8_t reserved_124[36];
};
static_assert(sizeof(NsTmpRecord) == 160);
NS_FIELD_AT(NsTmpRecord, program_name, 0);
NS_FIELD_AT(NsTmpRecord, part_name, 41);
NS_FIELD_AT(NsTmpRecord, size_x, 62);
NS_FIELD_AT(NsTmpRecord, size_y, 66);
NS_FIELD_AT(NsTmpRecord, quantity, 70);
NS_FIELD_AT(NsTmpRecord, unloader, 74);
NS_FIELD_AT(NsTmpRecord, reserved_76, 76);
NS_FIELD_AT(NsTmpRecord, trim_x0, 80);
NS_FIELD_AT(NsTmpRecord, trim_y1, 84);
NS_FIELD_AT(NsTmpRecord, trim_x1, 88);
NS_FIELD_AT(NsTmpRecord, trim_y0, 92);
NS_FIELD_AT(NsTmpRecord, top_limit, 96);
NS_FIELD_AT(NsTmpRecord, bottom_limit, 100);
NS_FIELD_AT(NsTmpRecord, filler, 104);
NS_FIELD_AT(NsTmpRecord, reserved_105, 105);
NS_FIELD_AT(NsTmpRecord, order_number, 106);
NS_FIELD_AT(NsTmpRecord, reserved_108, 108);
NS_FIELD_AT(NsTmpRecord, raise_to, 116);
NS_FIELD_AT(NsTmpRecord, rotation_option, 120);
NS_FIELD_AT(NsTmpRecord, priority, 121);
NS_FIELD_AT(NsTmpRecord, reserved_122, 122);
NS_FIELD_AT(NsTmpRecord, option_bits, 123);
NS_FIELD_AT(NsTmpRecord, reserved_124, 124);

// ---------------------------------------------------------------------------------------------
// NSTQNTY.DAT: parts of one number on one sheet of a pattern (16 bytes).
struct NsQntyRecord {
    std::int16_t pattern;     // 0: pattern number, from 1
    std::int16_t part;        // 2: part number, from 1 (index into NSTTMP.DAT)
    std::int32_t per_sheet;   // 4: copies on one sheet
    std::int32_t reserved_8;  // 8: written 0
    std::int32_t reserved_12; // 12: written 0
};
static_assert(sizeof(NsQntyRecord) == 16);
NS_FIELD_AT(NsQntyRecord, pattern, 0);
NS_FIELD_AT(NsQntyRecord, part, 2);
NS_FIELD_AT(NsQntyRecord, per_sheet, 4);
NS_FIELD_AT(NsQntyRecord, reserved_8, 8);
NS_FIELD_AT(NsQntyRecord, reserved_12, 12);

// ---------------------------------------------------------------------------------------------
// NSTPTRN.DAT: one pattern (128 bytes). Yields are thousandths of a percent.
struct NsPtrnRecord {
    char pattern_name[9];        // 0: at most 8 characters and a NUL, as every reader takes it
                                 //    (engine: prefix + "%02d", the prefix cut for numbers of
                                 //    three digits: "NCTDAT99", "NCTDA100"; "~TEMP%02d" from the
                                 //    layout editor)
    char material[7];            // 9: from the sheet record
    std::int32_t thickness;      // 16
    std::int32_t sheet_count;    // 20: sheets cut with the pattern
    std::int32_t sheet_x;        // 24
    std::int32_t sheet_y;        // 28
    std::int32_t trim;           // 32
    std::int32_t net_yield;      // 36: (parts area - holes) / sheet area x 100, x 1000
    std::int16_t shelf;          // 40
    std::int16_t reserved_42;    // 42: the engine writes 0
    std::int16_t location_count; // 44: NSTLOC.DAT records of the pattern
    std::int16_t kind_count;     // 46: NSTQNTY.DAT records of the pattern
    std::uint8_t present;        // 48: 0 = skipped by readers (engine: accepted flag; post:
                                 //     output flag)
    std::uint8_t reserved_49;
    std::int32_t shift_cells; // 50: engine: the pattern shift in cells
    std::uint8_t reserved_54; // 54: the engine writes 0
    char material_id[21];     // 55: from the sheet record (engine: the sheet name)
    std::int32_t used_x;      // 76: largest X reached by a placed part
    std::int32_t used_y;      // 80
    std::int32_t gross_yield; // 84: parts area / sheet area x 100, x 1000
    std::uint8_t reserved_88[40];
};
static_assert(sizeof(NsPtrnRecord) == 128);
NS_FIELD_AT(NsPtrnRecord, pattern_name, 0);
NS_FIELD_AT(NsPtrnRecord, material, 9);
NS_FIELD_AT(NsPtrnRecord, thickness, 16);
NS_FIELD_AT(NsPtrnRecord, sheet_count, 20);
NS_FIELD_AT(NsPtrnRecord, sheet_x, 24);
NS_FIELD_AT(NsPtrnRecord, sheet_y, 28);
NS_FIELD_AT(NsPtrnRecord, trim, 32);
NS_FIELD_AT(NsPtrnRecord, net_yield, 36);
NS_FIELD_AT(NsPtrnRecord, shelf, 40);
NS_FIELD_AT(NsPtrnRecord, reserved_42, 42);
NS_FIELD_AT(NsPtrnRecord, location_count, 44);
NS_FIELD_AT(NsPtrnRecord, kind_count, 46);
NS_FIELD_AT(NsPtrnRecord, present, 48);
NS_FIELD_AT(NsPtrnRecord, reserved_49, 49);
NS_FIELD_AT(NsPtrnRecord, shift_cells, 50);
NS_FIELD_AT(NsPtrnRecord, reserved_54, 54);
NS_FIELD_AT(NsPtrnRecord, material_id, 55);
NS_FIELD_AT(NsPtrnRecord, used_x, 76);
NS_FIELD_AT(NsPtrnRecord, used_y, 80);
NS_FIELD_AT(NsPtrnRecord, gross_yield, 84);
NS_FIELD_AT(NsPtrnRecord, reserved_88, 88);

// ---------------------------------------------------------------------------------------------
// NSTLOC.DAT: one part location (64 bytes), in pattern order.
struct NsLocRecord {
    std::int16_t pattern;     // 0: pattern number, from 1
    std::int16_t part;        // 2: part number, from 1; above the part count n it names the
                              //    rotated twin n + i
    std::int32_t x;           // 4
    std::int32_t y;           // 8
    std::uint8_t window_nest; // 12
    std::uint8_t reserved_13;
    std::int16_t count_x;     // 14: block count along X (post: columns of an array)
    std::int16_t count_y;     // 16: rows
    std::int16_t common_line; // 18: nonzero = shear-line common line (post: array flag)
    std::uint8_t reserved_20[24];
    std::int32_t pitch_x; // 44: block pitch
    std::int32_t pitch_y; // 48
    std::uint8_t reserved_52[12];
};
static_assert(sizeof(NsLocRecord) == 64);
NS_FIELD_AT(NsLocRecord, pattern, 0);
NS_FIELD_AT(NsLocRecord, part, 2);
NS_FIELD_AT(NsLocRecord, x, 4);
NS_FIELD_AT(NsLocRecord, y, 8);
NS_FIELD_AT(NsLocRecord, window_nest, 12);
NS_FIELD_AT(NsLocRecord, reserved_13, 13);
NS_FIELD_AT(NsLocRecord, count_x, 14);
NS_FIELD_AT(NsLocRecord, count_y, 16);
NS_FIELD_AT(NsLocRecord, common_line, 18);
NS_FIELD_AT(NsLocRecord, reserved_20, 20);
NS_FIELD_AT(NsLocRecord, pitch_x, 44);
NS_FIELD_AT(NsLocRecord, pitch_y, 48);
NS_FIELD_AT(NsLocRecord, reserved_52, 52);

// ---------------------------------------------------------------------------------------------
// <name>.SCH: the pattern schedule file, an 80-byte head and records of 400 bytes (388 bytes in
// the old form of version 1000).
constexpr std::int32_t kSchVersionCurrent = 5000;
constexpr std::int32_t kSchVersionOld = 1000;
constexpr std::size_t kSchOldRecordSize = 388;

struct NsSchHead {
    std::int32_t version;          // 0: 5000 current, 1000 old
    std::int32_t created;          // 4: creation time, seconds since 1970
    char material[8];              // 8: 6 characters used
    std::int32_t thickness;        // 16
    std::int32_t pattern_quantity; // 20: sheets of the pattern
    std::int32_t sheet_x;          // 24
    std::int32_t sheet_y;          // 28
    std::int32_t trim;             // 32
    std::int32_t ratio;            // 36: thousandths of a percent
    std::int16_t shelf;            // 40
    std::uint16_t punch_time;      // 42: punching time per sheet, seconds
    std::uint8_t reserved_44[2];
    std::int16_t record_count; // 46
    union {
        std::uint8_t names_only;    // 48: nonzero when the records carry no program path
        std::uint8_t shear_pattern; // 48: data manager: nonzero for a shear-line pattern
    };
    char material_id[21];    // 49
    std::int16_t o_number;   // 70
    std::int16_t shear_time; // 72: seconds per sheet
    char unit;               // 74: 'E' = inch
    std::uint8_t reserved_75;
    std::int32_t gross_ratio; // 76: thousandths of a percent
};
static_assert(sizeof(NsSchHead) == 80);
NS_FIELD_AT(NsSchHead, version, 0);
NS_FIELD_AT(NsSchHead, created, 4);
NS_FIELD_AT(NsSchHead, material, 8);
NS_FIELD_AT(NsSchHead, thickness, 16);
NS_FIELD_AT(NsSchHead, pattern_quantity, 20);
NS_FIELD_AT(NsSchHead, sheet_x, 24);
NS_FIELD_AT(NsSchHead, sheet_y, 28);
NS_FIELD_AT(NsSchHead, trim, 32);
NS_FIELD_AT(NsSchHead, ratio, 36);
NS_FIELD_AT(NsSchHead, shelf, 40);
NS_FIELD_AT(NsSchHead, punch_time, 42);
NS_FIELD_AT(NsSchHead, reserved_44, 44);
NS_FIELD_AT(NsSchHead, record_count, 46);
NS_FIELD_AT(NsSchHead, names_only, 48);
NS_FIELD_AT(NsSchHead, shear_pattern, 48);
NS_FIELD_AT(NsSchHead, material_id, 49);
NS_FIELD_AT(NsSchHead, o_number, 70);
NS_FIELD_AT(NsSchHead, shear_time, 72);
NS_FIELD_AT(NsSchHead, unit, 74);
NS_FIELD_AT(NsSchHead, reserved_75, 75);
NS_FIELD_AT(NsSchHead, gross_ratio, 76);

struct NsSchRecord {
    char part_path[301];   // 0: part program path, NUL-terminated
    char part_number[21];  // 301
    std::int32_t quantity; // 322
    std::int16_t bin;      // 326
    std::uint8_t reserved_328[20];
    std::uint8_t turned;       // 348: size X and Y swapped (the rotation flag)
    std::uint8_t filler;       // 349: as NSTTMP.DAT byte 104
    std::int16_t order_number; // 350: as NSTTMP.DAT byte 106 (the sequence number)
    std::int32_t size_x;       // 352
    std::int32_t size_y;       // 356
    std::int32_t part_area;    // 360
    std::uint8_t reserved_364[24];
    std::uint8_t reserved_388[12]; // 388: added by version 5000; zero in converted records
};
static_assert(sizeof(NsSchRecord) == 400);
NS_FIELD_AT(NsSchRecord, part_path, 0);
NS_FIELD_AT(NsSchRecord, part_number, 301);
NS_FIELD_AT(NsSchRecord, quantity, 322);
NS_FIELD_AT(NsSchRecord, bin, 326);
NS_FIELD_AT(NsSchRecord, reserved_328, 328);
NS_FIELD_AT(NsSchRecord, turned, 348);
NS_FIELD_AT(NsSchRecord, filler, 349);
NS_FIELD_AT(NsSchRecord, order_number, 350);
NS_FIELD_AT(NsSchRecord, size_x, 352);
NS_FIELD_AT(NsSchRecord, size_y, 356);
NS_FIELD_AT(NsSchRecord, part_area, 360);
NS_FIELD_AT(NsSchRecord, reserved_364, 364);
NS_FIELD_AT(NsSchRecord, reserved_388, 388);

// ---------------------------------------------------------------------------------------------
// BATPTRN.ERR (FMS_TEMP): 999 slots of three int16 error codes, slot k at 6 (k - 1); 0 is free.
constexpr int kBatPtrnErrSlots = 999;

struct NsBatPtrnErrSlot {
    std::int16_t code1;
    std::int16_t code2;
    std::int16_t code3;
};
static_assert(sizeof(NsBatPtrnErrSlot) == 6);
NS_FIELD_AT(NsBatPtrnErrSlot, code1, 0);
NS_FIELD_AT(NsBatPtrnErrSlot, code2, 2);
NS_FIELD_AT(NsBatPtrnErrSlot, code3, 4);

// ---------------------------------------------------------------------------------------------
// NSTSRLST.DAT (FMS_TEMP): the list of part program sources handed to the outside source tools,
// records of 372 bytes back to back (no count), read in file order. Every writer clears the whole
// record first; bytes it does not name stay 0. Three writers fill it three ways:
// - the run's preprocessing: one record per part program, its path without extension, 'P' (or
//   'L'), rotation index -1; the converters read path, kind and rotation index;
// - the source rotation of the G-code interpreter library: one record, path, 'P' or 'L', the two
//   shifts, the angle and 255 (-1) at 356;
// - the layout post-processor's common-line step: the path of a common-line source (with its
//   extension), 'B', and the two extents.
constexpr std::size_t kNsSrcListPathMax = 310; // characters of the path before its NUL

struct NsSrcListRecord {
    char source_path[311]; // 0: NUL-terminated (at most 310 characters): a part program or
                           //    source path without extension; post: a common-line source
                           //    path with its extension
    char kind;             // 311: 'P' punch, 'L' laser; post: 'B' common-line source to split
    std::int32_t shift_x;  // 312: interp: X shift of the rotated part, ten-thousandths
    std::int32_t shift_y;  // 316: interp: Y shift, ten-thousandths
    std::int32_t angle;    // 320: interp: rotation, ten-thousandths of a radian (truncated)
    std::uint8_t reserved_324[24];
    std::int32_t extent_x;      // 348: post: X extent of a common-line source, thousandths
    std::int32_t extent_y;      // 352: post: Y extent, thousandths
    std::int8_t rotation_index; // 356: quarter turns 0-3 of the part program; -1 none (the byte
                                //      255 of the source rotation)
    std::uint8_t reserved_357[15];
};
static_assert(sizeof(NsSrcListRecord) == 372);
NS_FIELD_AT(NsSrcListRecord, source_path, 0);
NS_FIELD_AT(NsSrcListRecord, kind, 311);
NS_FIELD_AT(NsSrcListRecord, shift_x, 312);
NS_FIELD_AT(NsSrcListRecord, shift_y, 316);
NS_FIELD_AT(NsSrcListRecord, angle, 320);
NS_FIELD_AT(NsSrcListRecord, reserved_324, 324);
NS_FIELD_AT(NsSrcListRecord, extent_x, 348);
NS_FIELD_AT(NsSrcListRecord, extent_y, 352);
NS_FIELD_AT(NsSrcListRecord, rotation_index, 356);
NS_FIELD_AT(NsSrcListRecord, reserved_357, 357);
static_assert(sizeof(NsSrcListRecord::source_path) == kNsSrcListPathMax + 1);

// ---------------------------------------------------------------------------------------------
// Special-tool outline files (".SPT", ".SPO", "default.spo"): a 16-bit record count (at most 512),
// then drawing records of 30 bytes; only the first 15362 bytes are ever read. The same record is
// the G-code interpreter's drawing primitive. Two readings of one record:
// - the interpreter's primitive: type 1 line (a, b)-(c, d); 2 arc, centre (a, b), start (c, d),
//   end (e, f), counter-clockwise, radius r; 3 circle, centre (a, b), radius r; 4 laser line.
//   In an outline file types 1 and 2 are in length units with start and end of an arc as
//   offsets from its centre (c, d) and (e, f).
// - the outline file as the workbench reads and writes it: kind 101 line from (a, b) to (c, d),
//   e, f, r 0 and not read; kind 102 arc, centre (a, b), start and end offsets from the centre
//   (c, d) and (e, f), radius r; values in ten-thousandths of an inch (the interpreter) or of the
//   length unit (the workbench's measurement). Equal start and end: a full circle.
constexpr int kNsSpoRecordMax = 512;

struct NsDrawPrimRecord {
    std::int16_t type; // 0
    std::int32_t a;    // 2
    std::int32_t b;    // 6
    std::int32_t c;    // 10
    std::int32_t d;    // 14
    std::int32_t e;    // 18
    std::int32_t f;    // 22
    std::int32_t r;    // 26
};
static_assert(sizeof(NsDrawPrimRecord) == 30);
NS_FIELD_AT(NsDrawPrimRecord, type, 0);
NS_FIELD_AT(NsDrawPrimRecord, a, 2);
NS_FIELD_AT(NsDrawPrimRecord, b, 6);
NS_FIELD_AT(NsDrawPrimRecord, c, 10);
NS_FIELD_AT(NsDrawPrimRecord, d, 14);
NS_FIELD_AT(NsDrawPrimRecord, e, 18);
NS_FIELD_AT(NsDrawPrimRecord, f, 22);
NS_FIELD_AT(NsDrawPrimRecord, r, 26);

struct NsSpoFile {
    std::int16_t count; // 0: records in use; the file may claim more than the 512 it can hold
    NsDrawPrimRecord records[kNsSpoRecordMax]; // 2
};
static_assert(sizeof(NsSpoFile) == 15362);
NS_FIELD_AT(NsSpoFile, count, 0);
NS_FIELD_AT(NsSpoFile, records, 2);

#pragma pack(pop)
