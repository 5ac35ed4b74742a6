// nsdump: prints a nest data file field by field (developer tool; host paths as arguments).
//
//   nsdump [--kind=KIND] FILE...
//
// The kind follows from the file name (NSTSETUP.DAT, FNCONF.DAT, NSTPARTS.DAT, PARTSBENCH.DAT,
// STOCKENROLL.DAT, BLANKRUN.DAT, NSTZRN.DAT, NSTTMP.DAT, NSTQNTY.DAT, NSTPTRN.DAT, NSTLOC.DAT,
// *.SCH, BATPTRN.ERR, NSTSRLST.DAT, *.Ncnf, *.Fcnf, NST.PR, *.PAR, *.GMT, *.LMT, the zone
// location files LOCZN*.DAT and ULOZN*.DAT, and the source files *.SRC, *.TRC, *.LRC, *.PRC,
// *.QVT and the part sources *.P00, *.C4A ..., FNLOC.DAT, GCODE.ERR, the special-tool outlines
// *.SPO, *.SPT, the laser condition tables *.TB2, *.TL1, *.TL3 and their templates LPM02.TBL,
// NewLPM01.TBL, NewLPM03.TBL, the parked copies of the nesting modes PUNCH.PR, LASER.PR,
// PNSTPARTS.DAT ...), any other file that holds text line by line, and the engine's part geometry
// and the interpreter's set-up blocks as bytes;
// --kind forces one of the kinds the usage lists. Source files are shown in their readable form
// (datalib/tools/sourceform.h), headed by a comment line, so that the output builds the same source
// again. Each other line is "+offset name = value"; texts are quoted with C escapes, reserved bytes
// are shown in hex. A count that does not fit the file is reported and only the records present are
// shown. Machine files show their parts one after another (the NST.PR or .GMT head, the machine
// record, the tool records, then the offset data block or the .GMT entries and tail blocks), each
// headed by its place in the file; stations and entries with no bytes set are counted, not shown.
// Exit code 0, or 1 when a file could not be read, its kind is unknown or it is broken.
#include "datalib/nsfnparts.h"
#include "datalib/nsmachine.h"
#include "datalib/nsrecords.h"
#include "datalib/tools/sourceform.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// Selects the branch of value() that turns a field's bytes into text. The F macro derives it from
// the member's C++ type through typeOf; the tables written by hand name it themselves.
enum class Type { Signed, Unsigned, Char, Text, Bytes, Ints };

// One line of a dump: where the field lies in its record and how its bytes are read. The offset
// counts from the start of the record, not of the file, and the name is a borrowed pointer, so it
// has to point at text that lives as long as the table.
struct Field {
    const char* name;
    std::size_t offset;
    std::size_t size;
    Type type;
    // An Ints field needs a size above zero here, because value() steps through the array by it
    // and would not advance otherwise.
    std::size_t element = 0; // Ints: the size of one element
    bool elementSigned = false;
};

// Chooses the display form of a member at compile time. The order of the tests matters: arrays
// come first, and plain char is tested before signedness, because whether char is signed depends
// on the platform. An int8_t is a type of its own and so becomes Signed, not Char.
template <class M> constexpr Type typeOf() {
    // remove_extent_t takes off one dimension only. For a two-dimensional table E is therefore a
    // whole row, which is larger than one byte and leads to Ints.
    if constexpr (std::is_array_v<M>) {
        using E = std::remove_extent_t<M>;
        if constexpr (std::is_same_v<E, char>)
            return Type::Text;
        else if constexpr (sizeof(E) > 1)
            return Type::Ints; // the machine record's travel and dead-zone tables
        else
            return Type::Bytes;
    } else if constexpr (std::is_same_v<M, char>)
        return Type::Char;
    else if constexpr (std::is_signed_v<M>)
        return Type::Signed;
    else
        return Type::Unsigned;
}

// Strips all dimensions, unlike typeOf, so that an int16_t table of 3 by 4 gives 2 and not the
// size of a row. For a member that is no array it gives the member's own size, which value() does
// not use.
template <class M> constexpr std::size_t elementOf() {
    return sizeof(std::remove_all_extents_t<M>);
}
// Tells value() whether an element is sign-extended; it is looked at for Ints fields only.
template <class M> constexpr bool elementSigned() {
    return std::is_signed_v<std::remove_all_extents_t<M>>;
}

// Builds a Field from a record type and a member, so offset, size and display form follow the
// struct when it changes. The printed name is the member's own name, which means that renaming a
// member also changes the output. The macro is undefined again after the last table that uses it.
#define F(T, f)                                                                                    \
    Field {                                                                                        \
#f, offsetof(T, f), sizeof(T::f), typeOf < decltype(T::f)>(),                              \
            elementOf < decltype(T::f)>(), elementSigned < decltype(T::f)>()                       \
    }

// Fields are printed in the order of this table, whatever their offsets, and a member that is not
// listed does not appear in the dump. A member added to the record therefore needs a line here as
// well.
const std::vector<Field> kSetup = {
    F(NsSetupRecord, input_drive),
    F(NsSetupRecord, input_dir),
    F(NsSetupRecord, output_dir),
    F(NsSetupRecord, clamp1),
    F(NsSetupRecord, clamp2),
    F(NsSetupRecord, clamp3),
    F(NsSetupRecord, nest_in_dead_zone),
    F(NsSetupRecord, optimize),
    F(NsSetupRecord, time_study),
    F(NsSetupRecord, loader),
    F(NsSetupRecord, unloader),
    F(NsSetupRecord, manipulator),
    F(NsSetupRecord, across_station),
    F(NsSetupRecord, reserved_103),
    F(NsSetupRecord, zrn_dead_zone_x),
    F(NsSetupRecord, zrn_dead_zone_y),
    F(NsSetupRecord, hold_down_y),
    F(NsSetupRecord, zrn_holddown_width),
    F(NsSetupRecord, nest_y_oversized),
    F(NsSetupRecord, trim_low_left),
    F(NsSetupRecord, nest_low_left),
    F(NsSetupRecord, nest_filler),
    F(NsSetupRecord, rotation_default),
    F(NsSetupRecord, global_tool_priority),
    F(NsSetupRecord, original_only),
    F(NsSetupRecord, ai_angle_sort),
    F(NsSetupRecord, ai_angle_sizes),
    F(NsSetupRecord, reserved_129),
    F(NsSetupRecord, engine_value_1),
    F(NsSetupRecord, bypass_confirmation),
    F(NsSetupRecord, laser_code_flags),
    F(NsSetupRecord, first_reposition),
    F(NsSetupRecord, eliminate_m00),
    F(NsSetupRecord, one_sheet_size),
    F(NsSetupRecord, thickness_detector),
    F(NsSetupRecord, bottom_trim),
    F(NsSetupRecord, remnant_scrap),
    F(NsSetupRecord, zrn_unloader),
    F(NsSetupRecord, table_x),
    F(NsSetupRecord, table_y),
    F(NsSetupRecord, blade_x),
    F(NsSetupRecord, blade_y),
    F(NsSetupRecord, scrap_max_y),
    F(NsSetupRecord, min_unload_x),
    F(NsSetupRecord, nest_type),
    F(NsSetupRecord, nest_filler_copy),
    F(NsSetupRecord, part_gap_x),
    F(NsSetupRecord, part_gap_y),
    F(NsSetupRecord, o_number),
    F(NsSetupRecord, filler_tool_assign),
    F(NsSetupRecord, output_drive),
    F(NsSetupRecord, auto_tool_assign),
    F(NsSetupRecord, fms_schedule),
    F(NsSetupRecord, batch_conditional),
    F(NsSetupRecord, batch_min_ratio),
    F(NsSetupRecord, primary_x),
    F(NsSetupRecord, primary_y),
    F(NsSetupRecord, batch_trimming),
    F(NsSetupRecord, batch_min_x),
    F(NsSetupRecord, batch_max_x),
    F(NsSetupRecord, batch_increment),
    F(NsSetupRecord, primary_min_ratio),
    F(NsSetupRecord, engine_value_2),
    F(NsSetupRecord, shift_parts),
    F(NsSetupRecord, zrn_thickness_detector),
    F(NsSetupRecord, zrn_clamp_left),
    F(NsSetupRecord, zrn_clamp_second),
    F(NsSetupRecord, zrn_clamp_right),
    F(NsSetupRecord, default_bin),
    F(NsSetupRecord, mcode_from_part),
    F(NsSetupRecord, wkt_tool_change),
    F(NsSetupRecord, slitting_length),
    F(NsSetupRecord, parting_deviation),
    F(NsSetupRecord, source_input),
    F(NsSetupRecord, auto_tool_priority),
    F(NsSetupRecord, setup_sheet_in_nc),
    F(NsSetupRecord, common_cut_priority),
    F(NsSetupRecord, laser_path_layout),
    F(NsSetupRecord, legacy_flags),
    F(NsSetupRecord, engine_value_3),
    F(NsSetupRecord, punch_over_sheet),
};

// Several settings occur a second time further on under the same name with _2. Both places are
// listed, so that a difference between the two shows in the dump.
const std::vector<Field> kFnConf = {
    F(NsFnConfRecord, grid_scale),
    F(NsFnConfRecord, gap_b),
    F(NsFnConfRecord, engine_value_3),
    F(NsFnConfRecord, array_margin),
    F(NsFnConfRecord, gap_a),
    F(NsFnConfRecord, combi_laser_par),
    F(NsFnConfRecord, export_type),
    F(NsFnConfRecord, kz_feed_rate),
    F(NsFnConfRecord, window_nest_later),
    F(NsFnConfRecord, manual_unload),
    F(NsFnConfRecord, export_material),
    F(NsFnConfRecord, sheet_return_x),
    F(NsFnConfRecord, sheet_return_y),
    F(NsFnConfRecord, small_part_x),
    F(NsFnConfRecord, small_part_y),
    F(NsFnConfRecord, small_parts_first),
    F(NsFnConfRecord, corner_feed_rate),
    F(NsFnConfRecord, lin_version),
    F(NsFnConfRecord, shuttle_m707),
    F(NsFnConfRecord, kz_type),
    F(NsFnConfRecord, kz_layout_with_mrp),
    F(NsFnConfRecord, reserved_46),
    F(NsFnConfRecord, grid_unit),
    F(NsFnConfRecord, laser_station),
    F(NsFnConfRecord, qvt_min_part),
    F(NsFnConfRecord, trapdoor_max),
    F(NsFnConfRecord, arc_ij),
    F(NsFnConfRecord, reposition_after),
    F(NsFnConfRecord, window_min_hole),
    F(NsFnConfRecord, use_cut_condition),
    F(NsFnConfRecord, sub_program_mode),
    F(NsFnConfRecord, reserved_86),
    F(NsFnConfRecord, sub_program_seq),
    F(NsFnConfRecord, clamp4),
    F(NsFnConfRecord, tool_conflict),
    F(NsFnConfRecord, turret_generation_value),
    F(NsFnConfRecord, press_mcode_overwrite),
    F(NsFnConfRecord, m228_max_x),
    F(NsFnConfRecord, m228_max_y),
    F(NsFnConfRecord, m229_max_x),
    F(NsFnConfRecord, m229_max_y),
    F(NsFnConfRecord, xw_machine),
    F(NsFnConfRecord, sort_bin),
    F(NsFnConfRecord, max_chop),
    F(NsFnConfRecord, chop_size),
    F(NsFnConfRecord, min_supported),
    F(NsFnConfRecord, box_scrap_max),
    F(NsFnConfRecord, scrap_hits_max),
    F(NsFnConfRecord, right_scrap_mode),
    F(NsFnConfRecord, bypass_zrn),
    F(NsFnConfRecord, left_edge_scrap),
    F(NsFnConfRecord, keep_bottom),
    F(NsFnConfRecord, no_pattern_shift),
    F(NsFnConfRecord, wire_joint_max),
    F(NsFnConfRecord, max_entities),
    F(NsFnConfRecord, grid_analysis),
    F(NsFnConfRecord, airblow_mcode_overwrite),
    F(NsFnConfRecord, edge_detect),
    F(NsFnConfRecord, edge_mode),
    F(NsFnConfRecord, edge_value1),
    F(NsFnConfRecord, edge_value2),
    F(NsFnConfRecord, edge_value3),
    F(NsFnConfRecord, edge_value4),
    F(NsFnConfRecord, edge_value5),
    F(NsFnConfRecord, edge_value6),
    F(NsFnConfRecord, shape_options),
    F(NsFnConfRecord, laser_seq_flags),
    F(NsFnConfRecord, remnant_x_pct),
    F(NsFnConfRecord, remnant_y_pct),
    F(NsFnConfRecord, limit_filler),
    F(NsFnConfRecord, auto_pickup_sequence),
    F(NsFnConfRecord, unload_sheet_to),
    F(NsFnConfRecord, fill_window_first),
    F(NsFnConfRecord, edge_value7),
    F(NsFnConfRecord, grid_unit_2),
    F(NsFnConfRecord, reserved_196),
    F(NsFnConfRecord, qvt_min_part_2),
    F(NsFnConfRecord, trapdoor_max_2),
    F(NsFnConfRecord, arc_ij_2),
    F(NsFnConfRecord, reserved_207),
    F(NsFnConfRecord, window_min_hole_2),
    F(NsFnConfRecord, use_cut_condition_2),
    F(NsFnConfRecord, sub_program_mode_2),
    F(NsFnConfRecord, reserved_214),
    F(NsFnConfRecord, sub_program_seq_2),
    F(NsFnConfRecord, clamp4_2),
    F(NsFnConfRecord, reserved_220),
    F(NsFnConfRecord, engine_value_5),
};

// Describes one record of a counted file. The offsets start at 0 for each record; dumpCounted adds
// the 4 bytes of the count and the records before it.
const std::vector<Field> kParts = {
    F(NsPartsRecord, work_name),
    F(NsPartsRecord, part_name),
    F(NsPartsRecord, material),
    F(NsPartsRecord, thickness),
    F(NsPartsRecord, machine),
    F(NsPartsRecord, quantity),
    F(NsPartsRecord, bin),
    F(NsPartsRecord, reserved_90),
    F(NsPartsRecord, rotation),
    F(NsPartsRecord, reserved_95),
    F(NsPartsRecord, nested),
    F(NsPartsRecord, priority),
    F(NsPartsRecord, orientation),
    F(NsPartsRecord, common_cut),
    F(NsPartsRecord, sequence),
    F(NsPartsRecord, reserved_104),
    F(NsPartsRecord, unloading_flags),
    F(NsPartsRecord, reserved_119),
};

// Read by dumpCounted, which takes the step from one record to the next from sizeof(NsStockRecord)
// and not from the fields listed here.
const std::vector<Field> kStock = {
    F(NsStockRecord, material),    F(NsStockRecord, thickness),   F(NsStockRecord, sheet_x),
    F(NsStockRecord, sheet_y),     F(NsStockRecord, trim),        F(NsStockRecord, quantity),
    F(NsStockRecord, reserved_28), F(NsStockRecord, min_ratio),   F(NsStockRecord, shelf),
    F(NsStockRecord, selected),    F(NsStockRecord, material_id), F(NsStockRecord, reserved_58),
};

const std::vector<Field> kBlankRun = {
    F(NsBlankRunRecord, reserved_0),
    F(NsBlankRunRecord, material),
    F(NsBlankRunRecord, thickness),
    F(NsBlankRunRecord, reserved_50),
};

const std::vector<Field> kZrn = {
    F(NsZrnRecord, material), F(NsZrnRecord, thickness),   F(NsZrnRecord, growth_x),
    F(NsZrnRecord, growth_y), F(NsZrnRecord, reserved_20),
};

// Reserved members are listed along with the named ones, so that bytes without a known use still
// show up when they are set.
const std::vector<Field> kTmp = {
    F(NsTmpRecord, program_name),    F(NsTmpRecord, part_name),    F(NsTmpRecord, size_x),
    F(NsTmpRecord, size_y),          F(NsTmpRecord, quantity),     F(NsTmpRecord, unloader),
    F(NsTmpRecord, reserved_76),     F(NsTmpRecord, trim_x0),      F(NsTmpRecord, trim_y1),
    F(NsTmpRecord, trim_x1),         F(NsTmpRecord, trim_y0),      F(NsTmpRecord, top_limit),
    F(NsTmpRecord, bottom_limit),    F(NsTmpRecord, filler),       F(NsTmpRecord, reserved_105),
    F(NsTmpRecord, order_number),    F(NsTmpRecord, reserved_108), F(NsTmpRecord, raise_to),
    F(NsTmpRecord, rotation_option), F(NsTmpRecord, priority),     F(NsTmpRecord, reserved_122),
    F(NsTmpRecord, option_bits),     F(NsTmpRecord, reserved_124),
};

const std::vector<Field> kQnty = {
    F(NsQntyRecord, pattern),    F(NsQntyRecord, part),        F(NsQntyRecord, per_sheet),
    F(NsQntyRecord, reserved_8), F(NsQntyRecord, reserved_12),
};

// The pattern records carry their own location_count and kind_count. These are printed as they
// stand and are not compared with the location or quantity files, since each file is dumped by
// itself.
const std::vector<Field> kPtrn = {
    F(NsPtrnRecord, pattern_name), F(NsPtrnRecord, material),       F(NsPtrnRecord, thickness),
    F(NsPtrnRecord, sheet_count),  F(NsPtrnRecord, sheet_x),        F(NsPtrnRecord, sheet_y),
    F(NsPtrnRecord, trim),         F(NsPtrnRecord, net_yield),      F(NsPtrnRecord, shelf),
    F(NsPtrnRecord, reserved_42),  F(NsPtrnRecord, location_count), F(NsPtrnRecord, kind_count),
    F(NsPtrnRecord, present),      F(NsPtrnRecord, reserved_49),    F(NsPtrnRecord, shift_cells),
    F(NsPtrnRecord, reserved_54),  F(NsPtrnRecord, material_id),    F(NsPtrnRecord, used_x),
    F(NsPtrnRecord, used_y),       F(NsPtrnRecord, gross_yield),    F(NsPtrnRecord, reserved_88),
};

const std::vector<Field> kLoc = {
    F(NsLocRecord, pattern),     F(NsLocRecord, part),        F(NsLocRecord, x),
    F(NsLocRecord, y),           F(NsLocRecord, window_nest), F(NsLocRecord, reserved_13),
    F(NsLocRecord, count_x),     F(NsLocRecord, count_y),     F(NsLocRecord, common_line),
    F(NsLocRecord, reserved_20), F(NsLocRecord, pitch_x),     F(NsLocRecord, pitch_y),
    F(NsLocRecord, reserved_52),
};

// dumpSch prints the head through this table and then reads version and record_count again from a
// typed copy, to find the size and number of the records that follow.
const std::vector<Field> kSchHead = {
    F(NsSchHead, version),
    F(NsSchHead, created),
    F(NsSchHead, material),
    F(NsSchHead, thickness),
    F(NsSchHead, pattern_quantity),
    F(NsSchHead, sheet_x),
    F(NsSchHead, sheet_y),
    F(NsSchHead, trim),
    F(NsSchHead, ratio),
    F(NsSchHead, shelf),
    F(NsSchHead, punch_time),
    F(NsSchHead, reserved_44),
    F(NsSchHead, record_count),
    F(NsSchHead, names_only),
    F(NsSchHead, shear_pattern),
    F(NsSchHead, material_id),
    F(NsSchHead, o_number),
    F(NsSchHead, shear_time),
    F(NsSchHead, unit),
    F(NsSchHead, reserved_75),
    F(NsSchHead, gross_ratio),
};

// Describes the current, longer record. For a file with the older record size, printRecord leaves
// out the fields that end beyond that size, so one table serves both.
const std::vector<Field> kSchRecord = {
    F(NsSchRecord, part_path),    F(NsSchRecord, part_number),  F(NsSchRecord, quantity),
    F(NsSchRecord, bin),          F(NsSchRecord, reserved_328), F(NsSchRecord, turned),
    F(NsSchRecord, filler),       F(NsSchRecord, order_number), F(NsSchRecord, size_x),
    F(NsSchRecord, size_y),       F(NsSchRecord, part_area),    F(NsSchRecord, reserved_364),
    F(NsSchRecord, reserved_388),
};

// The file of these records has no count, so their number follows from the file size in
// dumpUncounted.
const std::vector<Field> kSrcList = {
    F(NsSrcListRecord, source_path),    F(NsSrcListRecord, kind),
    F(NsSrcListRecord, shift_x),        F(NsSrcListRecord, shift_y),
    F(NsSrcListRecord, angle),          F(NsSrcListRecord, reserved_324),
    F(NsSrcListRecord, extent_x),       F(NsSrcListRecord, extent_y),
    F(NsSrcListRecord, rotation_index), F(NsSrcListRecord, reserved_357),
};

const std::vector<Field> kPloc = {
    F(cPloc, part),       F(cPloc, shape),       F(cPloc, window),      F(cPloc, reserved_5),
    F(cPloc, zone),       F(cPloc, section),     F(cPloc, x),           F(cPloc, y),
    F(cPloc, sizeX),      F(cPloc, sizeY),       F(cPloc, pickupX),     F(cPloc, pickupY),
    F(cPloc, arrayFlags), F(cPloc, clCountX),    F(cPloc, clCountY),    F(cPloc, clId),
    F(cPloc, clValue),    F(cPloc, clValue5),    F(cPloc, offsetFlag),  F(cPloc, reserved_69),
    F(cPloc, rotation),   F(cPloc, offsetData1), F(cPloc, offsetData2), F(cPloc, offsetX),
    F(cPloc, offsetY),    F(cPloc, gridOffsetX), F(cPloc, gridOffsetY),
};

// The three codes of a slot; dumpBatPtrnErr steps through the file by 6 bytes, so this table and
// that step have to stay in agreement.
const std::vector<Field> kBatSlot = {
    F(NsBatPtrnErrSlot, code1),
    F(NsBatPtrnErrSlot, code2),
    F(NsBatPtrnErrSlot, code3),
};

// This head stands only in front of the current machine file and its parked copies. A .PAR file
// begins directly with the machine record, which is why dumpMachineFile takes a flag for it.
const std::vector<Field> kNstPrHead = {
    F(NsNstPrHead, material),
    F(NsNstPrHead, thickness),
    F(NsNstPrHead, reserved_12),
    F(NsNstPrHead, blank_nesting),
    F(NsNstPrHead, growth_x),
    F(NsNstPrHead, growth_y),
    F(NsNstPrHead, batch),
    F(NsNstPrHead, schedule_name),
    F(NsNstPrHead, combi_laser_machine),
};

// Shared by dumpMachineFile and dumpGmt, which hold the same machine record at different places.
// Offsets are relative to the record, so the output of the two can be compared line by line.
const std::vector<Field> kMachine = {
    F(_machine, machine_name),
    F(_machine, model),
    F(_machine, unit),
    F(_machine, model_digit),
    F(_machine, turret_name),
    F(_machine, reserved_25),
    F(_machine, size_x),
    F(_machine, size_y),
    F(_machine, x_high),
    F(_machine, x_low),
    F(_machine, y_high),
    F(_machine, reserved_166),
    F(_machine, y_low),
    F(_machine, reserved_186),
    F(_machine, reserved_194),
    F(_machine, max_pitch),
    F(_machine, max_angle_step),
    F(_machine, auto_index1),
    F(_machine, auto_index2),
    F(_machine, clamp_kind),
    F(_machine, controller),
    F(_machine, reserved_221),
    F(_machine, type_letter),
    F(_machine, reserved_233),
    F(_machine, reserved_238),
    F(_machine, reposition_square),
    F(_machine, hold_down_width),
    F(_machine, clamp_size1),
    F(_machine, clamp_size2),
    F(_machine, dead_zone_x),
    F(_machine, dead_zone_y),
    F(_machine, common_dz_width),
    F(_machine, common_dz_depth),
    F(_machine, station_dz_width),
    F(_machine, station_dz_depth),
    F(_machine, head_offset_x),
    F(_machine, head_offset_y),
    F(_machine, reserved_374),
    F(_machine, macro_capacity),
    F(_machine, reserved_384),
    F(_machine, sp_tool_name1),
    F(_machine, sp_tool_name2),
    F(_machine, origin_x),
    F(_machine, origin_y),
    F(_machine, version),
    F(_machine, station_count),
    F(_machine, slot_side_angle),
    F(_machine, clamp_reposition),
    F(_machine, mcode_family),
    F(_machine, unloader_tool),
    F(_machine, reserved_422),
    F(_machine, sub_call_kind),
    F(_machine, reserved_425),
    F(_machine, reserved_tools),
    F(_machine, shuttle_clamp),
};

// The special-tool name at 26 is shown in both readings (10 and 8 bytes).
const std::vector<Field> kTool = {
    F(_tools, tool_no),       F(_tools, key),
    F(_tools, station),       F(_tools, shape),
    F(_tools, size_x),        F(_tools, size_y),
    F(_tools, angle),         F(_tools, size3),
    F(_tools, size4),         F(_tools, sp_name),
    F(_tools, sp_short_name), F(_tools, cycle),
    F(_tools, order),         F(_tools, hits),
    F(_tools, mark),          F(_tools, numeric),
    F(_tools, slot_angle),    F(_tools, slot_text),
    F(_tools, tool_flag),     F(_tools, station_code_digit),
    F(_tools, letter_56),     F(_tools, auto_index),
    F(_tools, other_tool),    F(_tools, extra),
    F(_tools, reserved_62),
};

// The bytes read two ways (68, 118, 166, 210) are shown in both readings.
const std::vector<Field> kGmtHead = {
    F(NsGmtHead, reserved_0),     F(NsGmtHead, sheet_x),         F(NsGmtHead, sheet_y),
    F(NsGmtHead, thickness),      F(NsGmtHead, clamp_x),         F(NsGmtHead, pattern_text),
    F(NsGmtHead, date),           F(NsGmtHead, comment),         F(NsGmtHead, unit),
    F(NsGmtHead, unit_text),      F(NsGmtHead, multi_part_kind), F(NsGmtHead, reserved_123),
    F(NsGmtHead, tool_count),     F(NsGmtHead, entry_count),     F(NsGmtHead, programmer),
    F(NsGmtHead, machine_name),   F(NsGmtHead, material),        F(NsGmtHead, part_number),
    F(NsGmtHead, part_text),      F(NsGmtHead, block_delete),    F(NsGmtHead, reserved_199),
    F(NsGmtHead, parts),          F(NsGmtHead, version),         F(NsGmtHead, version_byte),
    F(NsGmtHead, tool_change),    F(NsGmtHead, pattern_tools),   F(NsGmtHead, reserved_211),
    F(NsGmtHead, actual_sheet_x), F(NsGmtHead, actual_sheet_y),  F(NsGmtHead, reserved_220),
};

// One field stands for what is shown of an entry. printRecords does not print the entries with no
// byte set but counts them.
const std::vector<Field> kGmtEntry = {
    F(NsGmtEntry, reserved_0),
};

// The tail is optional in the file: dumpGmt uses this table only when the whole of it is present
// after the last entry.
const std::vector<Field> kGmtTail = {
    F(NsGmtTail, block_98),
    F(NsGmtTail, block_36),
    F(NsGmtTail, block_10),
};

// The head is followed directly by a single kTb2Record record; dumpTb2 relies on that order and
// has no count to read.
const std::vector<Field> kTb2Head = {
    F(NsTb2Head, cut_z),        F(NsTb2Head, rapid_z),     F(NsTb2Head, reserved_8),
    F(NsTb2Head, compensation), F(NsTb2Head, reserved_14), F(NsTb2Head, default_condition),
    F(NsTb2Head, reserved_18),  F(NsTb2Head, a0_flag),     F(NsTb2Head, reserved_40),
};
const std::vector<Field> kTb2Record = {F(NsTb2Record, corner_angle), F(NsTb2Record, reserved_4)};
const std::vector<Field> kTlHead = {F(NsTlHead, version), F(NsTlHead, material_count),
                                    F(NsTlHead, reserved_4)};
// first_record and record_count tie a material to its run of thickness records. dumpTl checks the
// pair against the number of records the file holds.
const std::vector<Field> kTlMaterial = {F(NsTlMaterial, material), F(NsTlMaterial, record_count),
                                        F(NsTlMaterial, first_record),
                                        F(NsTlMaterial, reserved_36)};
// The thickness comes first in the record, and the search in the tool parameter reader depends on
// that position.
const std::vector<Field> kTl1Record = {
    F(NsTl1Record, thickness),      F(NsTl1Record, reserved_4),    F(NsTl1Record, table_c),
    F(NsTl1Record, reserved_440),   F(NsTl1Record, table_b_first), F(NsTl1Record, reserved_724),
    F(NsTl1Record, table_b_second), F(NsTl1Record, reserved_854),
};
// The six groups of a .TL3 record, each its six values and six codes.
const std::vector<Field> kTl3Record = [] {
    // Field keeps only the pointer to a name. These point at string literals, which live for the
    // whole run, so the table stays valid after the lambda has returned.
    static const char* const names[6][2] = {
        {"group0_values", "group0_codes"}, {"group1_values", "group1_codes"},
        {"group2_values", "group2_codes"}, {"group3_values", "group3_codes"},
        {"group4_values", "group4_codes"}, {"group5_values", "group5_codes"}};
    std::vector<Field> fields = {F(NsTl3Record, thickness)};
    for (std::size_t g = 0; g < 6; ++g) {
        // With the first group at 4 and 36 bytes a group, group 2 begins at 4 + 2 * 36 = 76: its
        // values are at 76 and its codes at 100.
        const std::size_t at = offsetof(NsTl3Record, groups) + g * sizeof(NsTl3Group);
        // Written out by hand because the F macro takes a direct member and not a part of an array
        // element. 24 bytes are six signed 4-byte values, and the 12 bytes after them are six
        // signed 2-byte codes.
        fields.push_back({names[g][0], at, 24, Type::Ints, 4, true});
        fields.push_back({names[g][1], at + 24, 12, Type::Ints, 2, true});
    }
    return fields;
}();

#undef F

// Uses the quoting of the source form, so that texts are escaped the same way in field dumps and
// in source dumps.
std::string quoted(std::string_view bytes) {
    return sourceform::quote(bytes);
}

// Turns one field into text. `p` points at the first byte of the field itself, and the caller has
// made sure that f.size bytes are there. Numbers are copied out with memcpy, because a record
// inside the file's byte string need not lie at an aligned address, and they are read in the byte
// order of the host.
std::string value(const unsigned char* p, const Field& f) {
    switch (f.type) {
    // Sizes 1 and 2 have their own case and any other size is read as 4 bytes, so a table may give
    // a Signed or Unsigned field only the sizes 1, 2 and 4.
    case Type::Signed: {
        long long v = 0;
        if (f.size == 1) {
            std::int8_t x;
            std::memcpy(&x, p, 1);
            v = x;
        } else if (f.size == 2) {
            std::int16_t x;
            std::memcpy(&x, p, 2);
            v = x;
        } else {
            std::int32_t x;
            std::memcpy(&x, p, 4);
            v = x;
        }
        return std::to_string(v);
    }
    // The same steps without sign extension: the two bytes ff ff give 65535 here and -1 as a
    // Signed field.
    case Type::Unsigned: {
        unsigned long long v = 0;
        if (f.size == 1)
            v = p[0];
        else if (f.size == 2) {
            std::uint16_t x;
            std::memcpy(&x, p, 2);
            v = x;
        } else {
            std::uint32_t x;
            std::memcpy(&x, p, 4);
            v = x;
        }
        return std::to_string(v);
    }
    case Type::Char:
        // A printable character is shown with its code, 'A' as 'A' (65); a blank counts as
        // printable and shows as ' ' (32). Other bytes give the code alone, so an unset character
        // reads 0.
        if (p[0] >= 0x20 && p[0] < 0x7f)
            return std::string("'") + static_cast<char>(p[0]) + "' (" + std::to_string(p[0]) + ")";
        return std::to_string(p[0]);
    case Type::Text: {
        const char* text = reinterpret_cast<const char*>(p);
        // strnlen stops at the field size, because a text that fills its field has no terminator.
        std::string out = quoted(std::string_view(text, ::strnlen(text, f.size)));
        // Bytes after the terminator that are not zero are shown too: they are carried along.
        const std::size_t used = ::strnlen(text, f.size);
        // The search starts one past the terminator. In a 5-byte field holding A, B, 0, 0, X the
        // text is 2 long, the loop finds X at index 4, and the tail is shown from the terminator
        // on, as bytes 2 to 4. In a full field the loop does not run.
        for (std::size_t i = used + 1; i < f.size; ++i) {
            if (p[i] != 0) {
                out += " tail " + quoted(std::string_view(text + used, f.size - used));
                break;
            }
        }
        return out;
    }
    case Type::Ints: {
        std::string out;
        // Elements are printed in memory order on one line, so a two-dimensional table appears row
        // after row. The condition keeps a last, incomplete element from being read.
        for (std::size_t at = 0; at + f.element <= f.size; at += f.element) {
            long long v = 0;
            // Only the element size 2 is told apart; other sizes are read as 4 bytes, so an Ints
            // field has to have elements of 2 or 4 bytes.
            if (f.element == 2 && f.elementSigned) {
                std::int16_t x;
                std::memcpy(&x, p + at, 2);
                v = x;
            } else if (f.element == 2) {
                std::uint16_t x;
                std::memcpy(&x, p + at, 2);
                v = x;
            } else if (f.elementSigned) {
                std::int32_t x;
                std::memcpy(&x, p + at, 4);
                v = x;
            } else {
                std::uint32_t x;
                std::memcpy(&x, p + at, 4);
                v = x;
            }
            out += (at ? " " : "") + std::to_string(v);
        }
        return out;
    }
    case Type::Bytes: {
        bool zero = true;
        for (std::size_t i = 0; i < f.size; ++i)
            zero = zero && p[i] == 0;
        // Unset bytes are shortened, 12 of them to "zero x 12", which makes a reserved area that
        // holds something stand out as a row of hex.
        if (zero)
            return "zero x " + std::to_string(f.size);
        std::string out;
        for (std::size_t i = 0; i < f.size; ++i) {
            char hex[4];
            // Four characters are exactly enough: a blank, two hex digits and the terminator.
            std::snprintf(hex, sizeof hex, "%s%02x", i ? " " : "", p[i]);
            out += hex;
        }
        return out;
    }
    }
    // Reached only with a value outside the enumeration, since the cases above all return.
    return {};
}

// FNLOC.DAT: the pattern, the engine's placed entry (part from 1, cell position, orientation,
// box in cells, entry type, array data, window-fill flag) and its position and size on the sheet
// in thousandths.
constexpr std::size_t kFnlocRecord = 124;
// Written by hand with plain offsets instead of the F macro. The entries follow each other without
// a gap up to 92 + 32 = 124, the value of kFnlocRecord, so a change of one size has to be balanced
// in its neighbours.
const std::vector<Field> kFnloc = {
    {"pattern", 0, 2, Type::Signed},
    {"reserved_2", 2, 2, Type::Bytes},
    {"part", 4, 2, Type::Signed},
    {"cell_x", 6, 2, Type::Signed},
    {"cell_y", 8, 2, Type::Signed},
    {"shape", 10, 2, Type::Signed},
    {"cells_x", 12, 2, Type::Signed},
    {"cells_y", 14, 2, Type::Signed},
    {"type", 16, 4, Type::Signed},
    {"array", 20, 16, Type::Bytes},
    {"window_fill", 36, 1, Type::Unsigned},
    {"reserved_37", 37, 39, Type::Bytes},
    {"x", 76, 4, Type::Signed},
    {"y", 80, 4, Type::Signed},
    {"size_x", 84, 4, Type::Signed},
    {"size_y", 88, 4, Type::Signed},
    {"reserved_92", 92, 32, Type::Bytes},
};

// Prints the fields of one record that lie within `size` bytes.
void printRecord(const unsigned char* p, std::size_t size, const std::vector<Field>& fields,
                 const char* indent) {
    // A field that would cross the end of the record is left out as a whole and not cut. This is
    // what lets the longer schedule table describe the older, shorter records without reading into
    // the next one.
    for (const Field& f : fields)
        if (f.offset + f.size <= size)
            std::printf("%s+%zu %s = %s\n", indent, f.offset, f.name,
                        value(p + f.offset, f).c_str());
}

// For files that consist of exactly one record. A file that is too short prints no fields at all
// and counts as broken, while extra bytes are only noted and the result stays true.
bool dumpSingle(const std::string& bytes, std::size_t size, const std::vector<Field>& fields) {
    if (bytes.size() < size) {
        std::printf("broken: %zu bytes, the record has %zu\n", bytes.size(), size);
        return false;
    }
    // Not a failure: the record itself is complete and is printed below.
    if (bytes.size() > size)
        std::printf("note: %zu bytes after the record\n", bytes.size() - size);
    printRecord(reinterpret_cast<const unsigned char*>(bytes.data()), size, fields, "");
    return true;
}

// For files with a 4-byte count followed by records of equal size. The count is compared with what
// the file can hold, and the smaller of the two is printed, so a damaged file still shows its
// readable records although the result is false.
bool dumpCounted(const std::string& bytes, std::size_t size, const std::vector<Field>& fields) {
    if (bytes.size() < 4) {
        std::printf("broken: %zu bytes, no count\n", bytes.size());
        return false;
    }
    std::int32_t count;
    std::memcpy(&count, bytes.data(), 4);
    // The division drops an incomplete record at the end: with records of 124 bytes, 252 bytes
    // after the count hold 2 records, and the remaining 4 bytes are not part of the listing.
    const std::size_t held = (bytes.size() - 4) / size;
    std::printf("count = %d\n", count);
    bool ok = true;
    // The negative case has to come first, because the casts below would turn -1 into a huge
    // unsigned number.
    if (count < 0) {
        std::printf("broken: negative count\n");
        ok = false;
    } else if (static_cast<std::size_t>(count) > held) {
        std::printf("broken: the file holds %zu records\n", held);
        ok = false;
    } else if (static_cast<std::size_t>(count) < held) {
        std::printf("note: %zu records after the counted ones\n", held - count);
    }
    // A negative count shows nothing; otherwise the loop never goes past the whole records in the
    // file, which keeps the reads inside the byte string.
    const std::size_t shown = count < 0 ? 0 : std::min<std::size_t>(count, held);
    for (std::size_t i = 0; i < shown; ++i) {
        // Records are numbered from 1 in the output, while the offset below uses i from 0.
        std::printf("[%zu]\n", i + 1);
        printRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + 4 + i * size, size,
                    fields, "  ");
    }
    return ok;
}

// Shows the schedule head and then as many of its records as are present. The size of a record
// depends on the version in the head, so the head must be read before the rest can be divided up.
bool dumpSch(const std::string& bytes) {
    if (bytes.size() < sizeof(NsSchHead)) {
        std::printf("broken: %zu bytes, no head\n", bytes.size());
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    printRecord(p, sizeof(NsSchHead), kSchHead, "");
    NsSchHead head;
    std::memcpy(&head, p, sizeof head);
    // Versions before kSchVersionCurrent use the shorter record. Taking the wrong size would shift
    // every record after the first.
    const std::size_t size =
        head.version >= kSchVersionCurrent ? sizeof(NsSchRecord) : kSchOldRecordSize;
    const int count = head.record_count;
    // Cannot wrap below zero, since files shorter than the head were turned away above.
    const std::size_t held = (bytes.size() - sizeof head) / size;
    bool ok = true;
    if (count < 0) {
        std::printf("broken: negative count\n");
        ok = false;
    } else if (static_cast<std::size_t>(count) > held) {
        std::printf("broken: the file holds %zu records of %zu bytes\n", held, size);
        ok = false;
    }
    // As in dumpCounted, the records present are still shown when the count is wrong, and `ok`
    // carries the failure to the exit code.
    const std::size_t shown = count < 0 ? 0 : std::min<std::size_t>(count, held);
    for (std::size_t i = 0; i < shown; ++i) {
        std::printf("[%zu]\n", i + 1);
        printRecord(p + sizeof head + i * size, size, kSchRecord, "  ");
    }
    return ok;
}

// Records back to back without a count (NSTSRLST.DAT).
bool dumpUncounted(const std::string& bytes, std::size_t size, const std::vector<Field>& fields) {
    // The number of records follows from the file size alone, so there is no count to contradict
    // it; what can be wrong is a remainder at the end.
    const std::size_t held = bytes.size() / size;
    std::printf("records = %zu\n", held);
    for (std::size_t i = 0; i < held; ++i) {
        std::printf("[%zu]\n", i + 1);
        printRecord(reinterpret_cast<const unsigned char*>(bytes.data()) + i * size, size, fields,
                    "  ");
    }
    // Tested after the loop, so the whole records are printed even when the file ends in the
    // middle of one.
    if (bytes.size() % size != 0) {
        std::printf("broken: %zu bytes after the last whole record\n", bytes.size() % size);
        return false;
    }
    return true;
}

// Treats the file as a table of slots in which the position matters. Slots without a code are
// skipped, but the slot number keeps counting: when only the third slot is set, the output shows
// [3].
bool dumpBatPtrnErr(const std::string& bytes) {
    const std::size_t slots = bytes.size() / sizeof(NsBatPtrnErrSlot);
    std::printf("slots = %zu (only slots holding a code are shown)\n", slots);
    for (std::size_t k = 0; k < slots; ++k) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + k * 6;
        // Compares the slot with six zero bytes; the literal holds those six and its own
        // terminator, which is not compared.
        if (std::memcmp(p, "\0\0\0\0\0\0", 6) == 0)
            continue;
        std::printf("[%zu]\n", k + 1);
        printRecord(p, 6, kBatSlot, "  ");
    }
    // A size that is not a multiple of the slot size makes the result false, and with it the exit
    // code 1.
    return bytes.size() % sizeof(NsBatPtrnErrSlot) == 0;
}

// True when no byte of the range is set. The byte at `except` is passed over; the default SIZE_MAX
// matches no index, so without that argument the whole range is tested.
bool allZero(const unsigned char* p, std::size_t size, std::size_t except = SIZE_MAX) {
    for (std::size_t i = 0; i < size; ++i)
        if (i != except && p[i] != 0)
            return false;
    return true;
}

// Prints `count` records of `size` bytes from `at` (as far as the file holds them), each headed
// "[k]"; records with no byte set (but the one at `ignored`) are counted instead. False when the
// file ends before the last record.
bool printRecords(const std::string& bytes, std::size_t at, long long count, std::size_t size,
                  const std::vector<Field>& fields, const char* what,
                  std::size_t ignored = SIZE_MAX) {
    // `at` can lie beyond the end of a short file. Without this test the unsigned subtraction
    // would wrap and promise records that do not exist.
    const std::size_t held = at <= bytes.size() ? (bytes.size() - at) / size : 0;
    bool ok = true;
    // Returns before the casts to unsigned below, and tells the callers not to compute the place
    // of the next block from this count.
    if (count < 0) {
        std::printf("broken: negative count of %s\n", what);
        return false;
    }
    // Goes on after the message, so that the records in the file are still listed; the false
    // result then stops the caller.
    if (static_cast<unsigned long long>(count) > held) {
        std::printf("broken: the file holds %zu %s, %lld declared\n", held, what, count);
        ok = false;
    }
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(count), held);
    std::size_t empty = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    for (std::size_t i = 0; i < shown; ++i, p += size) {
        // An empty record is counted, but the number in brackets still comes from its position, so
        // with station 1 empty and station 2 fitted the list starts with [2].
        if (allZero(p, size, ignored)) {
            ++empty;
            continue;
        }
        std::printf("[%zu]\n", i + 1);
        printRecord(p, size, fields, "  ");
    }
    if (empty)
        std::printf("%zu empty %s not shown\n", empty, what);
    return ok;
}

// The offset data block: 32 bytes a line, lines with no byte set left out.
bool printOffsetData(const std::string& bytes, std::size_t at) {
    std::printf("offset data at %zu\n", at);
    // The block is shown whole or not at all. The comparison adds to `at` instead of subtracting
    // from the size, which could wrap for a file that ends before the block.
    if (bytes.size() < at + sizeof(NsOffsetData)) {
        std::printf("broken: the file ends %zu bytes into the offset data block of %zu\n",
                    bytes.size() > at ? bytes.size() - at : 0, sizeof(NsOffsetData));
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    std::size_t zeroLines = 0;
    // A pass always reads 32 bytes, which requires the size of NsOffsetData to be a multiple of
    // 32.
    for (std::size_t line = 0; line < sizeof(NsOffsetData); line += 32) {
        if (allZero(p + line, 32)) {
            ++zeroLines;
            continue;
        }
        // The printed offset counts from the start of the block; its place in the file is given in
        // the heading line.
        std::printf("  +%zu", line);
        for (std::size_t i = 0; i < 32; ++i)
            std::printf(" %02x", p[line + i]);
        std::printf("\n");
    }
    if (zeroLines)
        std::printf("%zu lines of 32 zero bytes not shown\n", zeroLines);
    // Extra bytes are mentioned but do not make the file broken.
    if (bytes.size() > at + sizeof(NsOffsetData))
        std::printf("note: %zu bytes after the offset data block\n",
                    bytes.size() - at - sizeof(NsOffsetData));
    return true;
}

// The byte of the tool record that the machine file readers fill in themselves.
constexpr std::size_t kAutoIndexAt = offsetof(_tools, auto_index);

// NST.PR (with its head) or a .PAR (without): the machine record, the tool records the station
// rule gives and the offset data block.
bool dumpMachineFile(const std::string& bytes, bool withHead) {
    // Walks through the blocks with `at` as the running place in the file. The sizes are checked
    // before each block is read, and the walk ends at the first block that is not complete, since
    // the place of the next one depends on it.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    if (withHead) {
        if (bytes.size() < sizeof(NsNstPrHead)) {
            std::printf("broken: %zu bytes, no head\n", bytes.size());
            return false;
        }
        std::printf("head\n");
        printRecord(p, sizeof(NsNstPrHead), kNstPrHead, "  ");
        at = sizeof(NsNstPrHead);
    }
    // Covers both layouts: `at` is 0 for a file without a head and the size of the head otherwise.
    if (bytes.size() < at + sizeof(_machine)) {
        std::printf("broken: %zu bytes, no machine record at %zu\n", bytes.size(), at);
        return false;
    }
    std::printf("machine at %zu\n", at);
    printRecord(p + at, sizeof(_machine), kMachine, "  ");
    _machine machine;
    std::memcpy(&machine, p + at, sizeof machine);
    at += sizeof(_machine);
    // The number of tool records is not taken from a head but worked out from the machine record,
    // so that record has to be copied out first. The offset data block is found from the same
    // number.
    const int n = NsStationRecordCount(machine);
    std::printf("tools at %zu: %d records\n", at, n);
    // A station in which only the auto-index byte is set still counts as empty, because readers
    // put a value there even when nothing else is set.
    bool ok = printRecords(bytes, at, n, sizeof(_tools), kTool, "stations", kAutoIndexAt);
    // Without a full set of tool records there is no reliable place for the offset data, so it is
    // not looked for.
    if (!ok)
        return false;
    // The multiplication is done in size_t, after printRecords has ruled out a negative count.
    return printOffsetData(bytes, at + sizeof(_tools) * static_cast<std::size_t>(n));
}

// A part machine/tool file: the head, the machine record, the head's tool records and entries.
bool dumpGmt(const std::string& bytes) {
    // Follows the file from front to back: head, machine record, tools, entries and tail. The two
    // counts in the head fix where the later blocks start, so a false result from printRecords
    // ends the walk before a wrong place is used.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < sizeof(NsGmtHead)) {
        std::printf("broken: %zu bytes, no head\n", bytes.size());
        return false;
    }
    std::printf("head\n");
    printRecord(p, sizeof(NsGmtHead), kGmtHead, "  ");
    NsGmtHead head;
    std::memcpy(&head, p, sizeof head);
    // Tested apart from the head, so that a file cut off after its head still shows the head.
    if (bytes.size() < sizeof(NsGmtHead) + sizeof(_machine)) {
        std::printf("broken: %zu bytes, no machine record at %zu\n", bytes.size(),
                    sizeof(NsGmtHead));
        return false;
    }
    std::printf("machine at %zu\n", sizeof(NsGmtHead));
    printRecord(p + sizeof(NsGmtHead), sizeof(_machine), kMachine, "  ");
    // The tools start at a fixed place of the format and are not found by adding up the blocks
    // before them, as is done in dumpMachineFile.
    std::size_t at = static_cast<std::size_t>(kNsGmtToolsAt);
    std::printf("tools at %zu: %d records\n", at, head.tool_count);
    // With this check passed, tool_count is not negative and its records lie within the file,
    // which the addition below relies on.
    if (!printRecords(bytes, at, head.tool_count, sizeof(_tools), kTool, "tools", kAutoIndexAt))
        return false;
    at += sizeof(_tools) * static_cast<std::size_t>(head.tool_count);
    std::printf("entries at %zu: %d records\n", at, head.entry_count);
    // No byte is left out of the empty test here, so an entry with a single byte set is printed.
    if (!printRecords(bytes, at, head.entry_count, sizeof(NsGmtEntry), kGmtEntry, "entries"))
        return false;
    at += sizeof(NsGmtEntry) * static_cast<std::size_t>(head.entry_count);
    // The generator's tail blocks; a converter's file ends after the entries.
    if (bytes.size() >= at + sizeof(NsGmtTail)) {
        std::printf("tail at %zu\n", at);
        printRecord(p + at, sizeof(NsGmtTail), kGmtTail, "  ");
        at += sizeof(NsGmtTail);
    } else if (bytes.size() > at) {
        // Something between nothing and a full tail is an incomplete file. A file that ends
        // exactly after the entries passes both conditions by and is accepted.
        std::printf("broken: %zu bytes of the %zu-byte tail at %zu\n", bytes.size() - at,
                    sizeof(NsGmtTail), at);
        return false;
    }
    // `at` was moved past the tail only if a full one was there; without a tail it equals the file
    // size and no note appears.
    if (bytes.size() > at)
        std::printf("note: %zu bytes after the tail\n", bytes.size() - at);
    return true;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 0x7f can have.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The size is tested first, because otherwise the subtraction would wrap and compare would throw
// for a start beyond the end. The comparison is exact, so callers pass a name that is already in
// upper case.
bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A digit of the base-20 turn codes ("0"-"9", "A"-"J").
bool isBase20(char c) {
    // Twenty digits, with J standing for 19. Lower-case letters are not accepted, as kindOfName
    // has turned the name to upper case before.
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'J');
}

// Finds the kind from the last part of the path, in any letter case and with either kind of slash.
// The tests run from top to bottom and the first match decides. The strings returned have to be
// the ones dump() compares with; an empty result means that the name says nothing.
std::string kindOfName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = upper(slash == std::string::npos ? path : path.substr(slash + 1));
    // A test on the end of the name and not on the whole of it, so a copy with something in front,
    // such as PNSTSETUP.DAT, is recognized too.
    if (endsWith(name, "NSTSETUP.DAT") || endsWith(name, ".NCNF"))
        return "nstsetup";
    if (endsWith(name, "FNCONF.DAT") || endsWith(name, ".FCNF"))
        return "fnconf";
    // The parts files, also as the nesting modes park them (PNSTPARTS.DAT, LPARTSBENCH.DAT).
    for (const char* parts : {"NSTPARTS.DAT", "PARTSBENCH.DAT"})
        for (const char* prefix : {"", "P", "L"})
            if (name == std::string(prefix) + parts)
                return "nstparts";
    if (name == "STOCKENROLL.DAT")
        return "stockenroll";
    if (name == "BLANKRUN.DAT")
        return "blankrun";
    if (name == "NSTZRN.DAT")
        return "nstzrn";
    if (name == "NSTTMP.DAT")
        return "nsttmp";
    if (name == "NSTQNTY.DAT")
        return "nstqnty";
    if (name == "NSTPTRN.DAT")
        return "nstptrn";
    if (name == "NSTLOC.DAT")
        return "nstloc";
    if (endsWith(name, ".SCH"))
        return "sch";
    if (name == "BATPTRN.ERR")
        return "batptrnerr";
    // The saved copy is named here as well because the comparison takes the full name.
    if (name == "NSTSRLST.DAT" || name == "NSTSRLST_SAVE.DAT")
        return "nstsrlst";
    // The current machine, also as the nesting modes park it.
    if (name == "NST.PR" || name == "PUNCH.PR" || name == "LASER.PR")
        return "nstpr";
    // The laser condition tables of a machine and the templates they are made from.
    if (endsWith(name, ".TB2") || name == "LPM02.TBL")
        return "tb2";
    if (endsWith(name, ".TL1") || name == "NEWLPM01.TBL")
        return "tl1";
    if (endsWith(name, ".TL3") || name == "NEWLPM03.TBL")
        return "tl3";
    if (endsWith(name, ".PAR"))
        return "par";
    // rfind with position 0 finds the text only at the very start, so the name must begin with one
    // of the two prefixes; what stands between prefix and extension is free.
    if ((name.rfind("LOCZN", 0) == 0 || name.rfind("ULOZN", 0) == 0) && endsWith(name, ".DAT"))
        return "cploc";
    if (endsWith(name, ".GMT") || endsWith(name, ".LMT"))
        return "gmt";
    for (const char* ext : {".SRC", ".TRC", ".LRC", ".PRC", ".QVT"})
        if (endsWith(name, ext))
            return "src";
    // The part sources of the preprocessor: ".P" or ".C" and the base-20 code of a turn (P00).
    if (name.size() >= 4 && name[name.size() - 4] == '.' &&
        (name[name.size() - 3] == 'P' || name[name.size() - 3] == 'C') &&
        isBase20(name[name.size() - 2]) && isBase20(name[name.size() - 1]))
        return "src";
    if (name == "FNLOC.DAT")
        return "fnloc";
    if (name == "GCODE.ERR")
        return "gcodeerr";
    if (endsWith(name, ".SPO") || endsWith(name, ".SPT"))
        return "spo";
    // The engine's part geometry and the interpreter's set-up blocks: shown as bytes.
    for (const char* block :
         {"FNPARTS.DAT", "FNPARTSR.DAT", "CONFIG.DAT", "CONFIG-S.DAT", "COSTABLE.DAT"})
        if (name == block)
            return "bytes";
    // No match is not yet an error: dump() looks at the content next and may still show the file
    // as text.
    return {};
}

// Text files (part programs, message files, lists, parts-entry files, settings, logs) hold no NUL
// and few control characters.
bool looksLikeText(const std::string& bytes) {
    // Decides from the content whether a file of unknown name is shown as text. One NUL rules it
    // out at once; other control characters are tolerated up to one in a hundred bytes.
    std::size_t control = 0;
    for (unsigned char c : bytes) {
        if (c == 0)
            return false;
        // Line ends, tabs and 0x1a, the old DOS end-of-file mark, are normal in text files and do
        // not count.
        if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != 0x1a)
            ++control;
    }
    // In a file of 1000 bytes 10 control characters still pass and 11 do not. An empty file passes
    // as well and is then dumped as text with no lines.
    return control * 100 <= bytes.size();
}

// Line by line, numbered; a CR before the line end and other control bytes shown escaped.
bool dumpText(const std::string& bytes) {
    // Splits at LF only. The CR of a CR LF pair stays in the line and shows as \r, which makes
    // mixed line ends visible.
    std::size_t line = 0, at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        const bool last = end == std::string::npos;
        // The last piece has no LF behind it; it is printed to the end of the file and marked.
        if (last)
            end = bytes.size();
        std::string shown;
        for (std::size_t i = at; i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(bytes[i]);
            if (c == '\r')
                shown += "\\r";
            else if (c < 0x20 && c != '\t') {
                // Room for the four characters of an escape such as \x1a and its terminator. Bytes
                // from 0x80 up do not come here and are printed as they are.
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                shown += hex;
            } else
                shown += static_cast<char>(c);
        }
        std::printf("%5zu %s%s\n", ++line, shown.c_str(), last ? "   (no line end)" : "");
        // Steps over the LF. After a final LF this equals the file size and ends the loop, so no
        // empty extra line is shown; after a line without LF it is one beyond.
        at = end + 1;
    }
    return true;
}

// Rows of 32 bytes in hex; rows with no byte set are counted, not shown.
bool dumpBytes(const std::string& bytes) {
    // The fallback for layouts that are not taken apart: it has no rule that a file could break,
    // so the result is always true.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t zeroRows = 0;
    for (std::size_t row = 0; row < bytes.size(); row += 32) {
        // The last row holds what is left: for a file of 70 bytes the rows have 32, 32 and 6
        // bytes.
        const std::size_t n = std::min<std::size_t>(32, bytes.size() - row);
        if (allZero(p + row, n)) {
            ++zeroRows;
            continue;
        }
        std::printf("  +%zu", row);
        for (std::size_t i = 0; i < n; ++i)
            std::printf(" %02x", p[row + i]);
        std::printf("\n");
    }
    if (zeroRows)
        std::printf("%zu rows of zero bytes not shown\n", zeroRows);
    return true;
}

// The interpreter's error texts: records of 81 bytes (a length byte and the text), numbered from
// 0; empty records are counted.
bool dumpGcodeErr(const std::string& bytes) {
    // One length byte and up to 80 bytes of text. Record k begins at k * 81, so record 2 is found
    // at 162.
    constexpr std::size_t kRecord = 81;
    std::size_t empty = 0;
    // Runs while a record begins inside the file; whether it also ends there is tested first thing
    // in the loop, before its length byte is used.
    for (std::size_t k = 0; k * kRecord < bytes.size(); ++k) {
        const std::size_t at = k * kRecord;
        if (at + kRecord > bytes.size()) {
            std::printf("broken: %zu bytes after the last whole record\n", bytes.size() - at);
            return false;
        }
        // Read as unsigned, so that a length byte above 127 fails the test below and does not
        // become negative.
        const std::size_t length = static_cast<unsigned char>(bytes[at]);
        if (length == 0) {
            ++empty;
            continue;
        }
        // A length over 80 would reach into the next record. It means that the records are out of
        // step, so the dump ends here.
        if (length > kRecord - 1) {
            std::printf("[%zu] broken: length %zu\n", k, length);
            return false;
        }
        std::printf("[%zu] \"%s\"\n", k, bytes.substr(at + 1, length).c_str());
    }
    if (empty)
        std::printf("%zu empty records not shown\n", empty);
    return true;
}

// A special-tool outline file: the count, then one line per record (type and its seven values);
// a count beyond the records the file holds, or above 512, is reported.
bool dumpSpo(const std::string& bytes) {
    if (bytes.size() < 2) {
        std::printf("broken: %zu bytes, no count\n", bytes.size());
        return false;
    }
    // The count takes two bytes here, not four as in the files that dumpCounted reads.
    std::int16_t count;
    std::memcpy(&count, bytes.data(), 2);
    std::printf("count %d\n", count);
    const std::size_t held = (bytes.size() - 2) / sizeof(NsDrawPrimRecord);
    // The loop follows the records in the file and not the count, so records beyond the count are
    // shown too and a wrong count hides nothing. The upper limit keeps a large file of another
    // kind from filling the output.
    for (std::size_t k = 0; k < held && k < static_cast<std::size_t>(kNsSpoRecordMax); ++k) {
        NsDrawPrimRecord r;
        // Copied into a local record because the records start at offset 2, which is not aligned
        // for every member type.
        std::memcpy(&r, bytes.data() + 2 + k * sizeof r, sizeof r);
        std::printf("[%zu] type %d  %d %d %d %d %d %d  r %d\n", k, r.type, r.a, r.b, r.c, r.d, r.e,
                    r.f, r.r);
    }
    // The count is judged after the listing. The test for a negative value comes before the cast,
    // which would otherwise turn it into a large number.
    if (count < 0 || count > kNsSpoRecordMax || static_cast<std::size_t>(count) > held) {
        std::printf("broken: count %d, %zu records in the file\n", count, held);
        return false;
    }
    return true;
}

// The laser parameter table: its head and its one record.
bool dumpTb2(const std::string& bytes) {
    // The layout is fixed, so one size check at the start covers both parts.
    constexpr std::size_t size = sizeof(NsTb2Head) + sizeof(NsTb2Record);
    if (bytes.size() < size) {
        std::printf("broken: %zu bytes, the table has %zu\n", bytes.size(), size);
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::printf("head\n");
    printRecord(p, sizeof(NsTb2Head), kTb2Head, "  ");
    std::printf("record at %zu\n", sizeof(NsTb2Head));
    printRecord(p + sizeof(NsTb2Head), sizeof(NsTb2Record), kTb2Record, "  ");
    if (bytes.size() > size)
        std::printf("note: %zu bytes after the record\n", bytes.size() - size);
    return true;
}

// A tool parameter file: head, material entries, then the thickness records of `size` bytes.
bool dumpTl(const std::string& bytes, std::size_t size, const std::vector<Field>& fields) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < sizeof(NsTlHead)) {
        std::printf("broken: %zu bytes, no head\n", bytes.size());
        return false;
    }
    NsTlHead head;
    std::memcpy(&head, p, sizeof head);
    printRecord(p, sizeof head, kTlHead, "");
    // A negative count is taken as 0 so that recordsAt cannot wrap; the test below still refuses
    // the file because it looks at the original value.
    const std::size_t materials = head.material_count < 0 ? 0 : head.material_count;
    const std::size_t recordsAt = sizeof head + materials * sizeof(NsTlMaterial);
    if (head.material_count < 0 || bytes.size() < recordsAt) {
        std::printf("broken: %d materials, the file holds %zu bytes\n", head.material_count,
                    bytes.size());
        return false;
    }
    // What follows the material table is divided into whole records, without regard to what the
    // materials claim to own.
    const std::size_t held = (bytes.size() - recordsAt) / size;
    bool ok = true;
    // An entry with a bad range is reported and the loop goes on, so one damaged material does not
    // hide the others.
    for (std::size_t m = 0; m < materials; ++m) {
        const unsigned char* entry = p + sizeof head + m * sizeof(NsTlMaterial);
        NsTlMaterial material;
        std::memcpy(&material, entry, sizeof material);
        std::printf("material [%zu] at %zu\n", m + 1, sizeof head + m * sizeof(NsTlMaterial));
        printRecord(entry, sizeof material, kTlMaterial, "  ");
        // first_record counts from 0 and the sum is one past the last record: first 5 with count 3
        // covers records 5 to 7 and needs at least 8 in the file. The message names the last
        // record itself, hence its - 1.
        if (material.first_record < 0 || material.record_count < 0 ||
            static_cast<std::size_t>(material.first_record + material.record_count) > held) {
            std::printf("  broken: records %d to %d, the file holds %zu\n", material.first_record,
                        material.first_record + material.record_count - 1, held);
            ok = false;
        }
    }
    // Prints the records in the file, also those that belong to no material. They are numbered
    // from 0, unlike in the other dumps, so that the numbers can be compared with first_record.
    for (std::size_t k = 0; k < held; ++k) {
        std::printf("record [%zu] at %zu\n", k, recordsAt + k * size);
        printRecord(p + recordsAt + k * size, size, fields, "  ");
    }
    // A remainder is noted but does not change the result; the records a material refers to were
    // already checked above.
    if ((bytes.size() - recordsAt) % size != 0)
        std::printf("note: %zu bytes after the last whole record\n",
                    (bytes.size() - recordsAt) % size);
    return ok;
}

// The kinds --kind= takes, in the order of the usage.
struct KindName {
    const char* kind;
};
// Feeds the usage text only. dump() has its own comparisons, so a new kind has to be entered in
// both places, and in kindOfName if a file name should lead to it. A --kind value that is not
// listed here is not caught until the end of dump().
const KindName kKinds[] = {
    {"nstsetup"}, {"fnconf"},   {"nstparts"}, {"stockenroll"}, {"blankrun"}, {"nstzrn"},
    {"nsttmp"},   {"nstqnty"},  {"nstptrn"},  {"nstloc"},      {"sch"},      {"batptrnerr"},
    {"nstsrlst"}, {"nstpr"},    {"par"},      {"gmt"},         {"cploc"},    {"src"},
    {"fnloc"},    {"gcodeerr"}, {"spo"},      {"tb2"},         {"tl1"},      {"tl3"},
    {"bytes"},    {"text"},
};

// Dumps one file; false when it is unreadable, of unknown kind or broken.
bool dump(const std::string& path, std::string kind) {
    // A kind given by the caller wins over the file name. The whole file is then read into memory,
    // the kind is settled, and one of the functions above gets the bytes; its result becomes the
    // result for the file.
    if (kind.empty())
        kind = kindOfName(path);
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is reported on stderr, so that the dump on stdout stays free of
    // messages of this sort.
    if (!in) {
        std::fprintf(stderr, "nsdump: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The content is looked at only if neither the option nor the name gave a kind, so a known
    // data file is never taken for text.
    if (kind.empty() && looksLikeText(bytes))
        kind = "text";
    // Handled before the general heading line is printed, because that line has no # in front and
    // would not be a comment in the source form.
    if (kind == "src") {
        // A comment line, so that the whole output is the form itself.
        std::printf("# %s: src, %zu bytes\n", path.c_str(), bytes.size());
        std::string text;
        // The text is printed even when format returns false, so whatever it produced up to that
        // point can be seen.
        const bool ok = sourceform::format(bytes, text);
        std::fputs(text.c_str(), stdout);
        return ok;
    }
    // A question mark stands for a kind that is still unknown; the message at the end of the
    // function then follows on stderr.
    std::printf("%s: %s, %zu bytes\n", path.c_str(), kind.empty() ? "?" : kind.c_str(),
                bytes.size());
    if (kind == "nstsetup")
        return dumpSingle(bytes, sizeof(NsSetupRecord), kSetup);
    if (kind == "fnconf")
        return dumpSingle(bytes, sizeof(NsFnConfRecord), kFnConf);
    if (kind == "nstparts")
        return dumpCounted(bytes, sizeof(NsPartsRecord), kParts);
    if (kind == "stockenroll")
        return dumpCounted(bytes, sizeof(NsStockRecord), kStock);
    if (kind == "blankrun")
        return dumpCounted(bytes, sizeof(NsBlankRunRecord), kBlankRun);
    if (kind == "nstzrn")
        return dumpCounted(bytes, sizeof(NsZrnRecord), kZrn);
    if (kind == "nsttmp")
        return dumpCounted(bytes, sizeof(NsTmpRecord), kTmp);
    if (kind == "nstqnty")
        return dumpCounted(bytes, sizeof(NsQntyRecord), kQnty);
    if (kind == "nstptrn")
        return dumpCounted(bytes, sizeof(NsPtrnRecord), kPtrn);
    if (kind == "nstloc")
        return dumpCounted(bytes, sizeof(NsLocRecord), kLoc);
    if (kind == "sch")
        return dumpSch(bytes);
    if (kind == "batptrnerr")
        return dumpBatPtrnErr(bytes);
    if (kind == "nstsrlst")
        return dumpUncounted(bytes, sizeof(NsSrcListRecord), kSrcList);
    // The two machine file kinds share one function and differ in the flag for the head.
    if (kind == "nstpr")
        return dumpMachineFile(bytes, true);
    if (kind == "par")
        return dumpMachineFile(bytes, false);
    if (kind == "gmt")
        return dumpGmt(bytes);
    if (kind == "cploc")
        return dumpCounted(bytes, sizeof(cPloc), kPloc);
    // The record size comes from a constant, because this record is described by the hand-written
    // table and not by a struct.
    if (kind == "fnloc")
        return dumpCounted(bytes, kFnlocRecord, kFnloc);
    if (kind == "gcodeerr")
        return dumpGcodeErr(bytes);
    if (kind == "spo")
        return dumpSpo(bytes);
    if (kind == "tb2")
        return dumpTb2(bytes);
    // .TL1 and .TL3 files have the same head and material table; only the size and the fields of
    // their records differ.
    if (kind == "tl1")
        return dumpTl(bytes, sizeof(NsTl1Record), kTl1Record);
    if (kind == "tl3")
        return dumpTl(bytes, sizeof(NsTl3Record), kTl3Record);
    if (kind == "bytes")
        return dumpBytes(bytes);
    if (kind == "text")
        return dumpText(bytes);
    std::fprintf(stderr, "nsdump: unknown kind of file %s (use --kind=)\n", path.c_str());
    return false;
}

// The stream is chosen by the caller: stdout when help was asked for, stderr when the command line
// was wrong.
void usage(FILE* out) {
    std::fputs("usage: nsdump [--kind=KIND] FILE...\n"
               "  Prints a nest data file field by field (host paths). The kind follows from the\n"
               "  file name; --kind= forces one of:\n",
               out);
    std::string line = "   ";
    for (const KindName& k : kKinds) {
        // The line is printed before a name that would take it over the limit. The blank in front
        // of the name is added later and is not counted, so a line can reach 91 characters.
        if (line.size() + std::strlen(k.kind) > 90) {
            std::fprintf(out, "%s\n", line.c_str());
            line = "   ";
        }
        line += std::string(" ") + k.kind;
    }
    // The loop prints a line only when the next name does not fit, so the last one is still
    // waiting here.
    std::fprintf(out, "%s\n", line.c_str());
}

} // namespace

// Reads all arguments before the first file is dumped, so options may also stand after file names,
// and a wrong option stops the program before any output. One kind holds for all files; if --kind=
// is given more than once, the last one counts.
int main(int argc, char** argv) {
    std::string kind;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The prefix is 7 characters long. With nothing after it the kind stays empty, which is
        // the same as leaving the option out.
        if (arg.rfind("--kind=", 0) == 0)
            kind = arg.substr(7);
        else if (arg == "--help" || arg == "-h") {
            // Help ends the program successfully at once, even if files or further options are on
            // the command line.
            usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] == '-') {
            // Anything else that begins with a dash lands here, a single dash included, so
            // standard input cannot be named that way; a file whose name begins with a dash needs
            // a path such as ./ in front.
            std::fprintf(stderr, "nsdump: unknown option %s\n", arg.c_str());
            usage(stderr);
            return 1;
        } else
            files.push_back(arg);
    }
    if (files.empty()) {
        usage(stderr);
        return 1;
    }
    bool ok = true;
    // dump() stands to the left of && so that it runs for each file; the other way round, the
    // first failure would keep the remaining files from being shown.
    for (const std::string& file : files)
        ok = dump(file, kind) && ok;
    return ok ? 0 : 1;
}
